/*
 * Builds, reads, combines and destroys the values a script works with. The make functions take a
 * cell, set its tag and construct the one payload that tag stands for; the readers and the
 * destructor then choose by the tag, so tag and payload must agree at all times. Operators turn
 * their operands into numbers, vectors or text through the readers and pass the outcome back to
 * the make functions. Long texts sit in counted buffers, and joins that would pass the length cap
 * leave a shared flag raised for the running thread to find. Buffers, lists and cells report their
 * sizes to ScriptMemory as they are taken and given back.
 */
#include "script/ScriptValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include <sys/mman.h>

#include "host/core/Log.h"
#include "host/core/Text.h"
#include "script/ASTInput.h"
#include "script/ObjectBindings.h"
#include "script/ScriptBinaryStream.h"
#include "script/ScriptThread.h"

namespace SVM {

namespace {

constexpr int MAX_VARIABLE_HOPS = 64;   // a static may name a static that names it back

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Narrowing a finite double beyond the float range is undefined in C++, so those cases are settled
// before the cast: 1e39 becomes infinity and -1e39 minus infinity.
float toFloatSaturated(double d) {
    if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
    if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (d < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

}  // namespace

std::string valueTypeName(ValueType t) {
    return host::enumName(t);
}

// Copies the accepted characters into `clean`, a form std::from_chars can read, and gives no value
// when the text breaks the grammar. "1,234.5" is parsed as "1234.5"; an empty or blank text has no
// digits and so no value.
std::optional<float> readNumberText(std::string_view s) {
    s = host::text::trim(s);
    std::string clean;
    clean.reserve(s.size());
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean.push_back(s[i++]);
    std::string_view rest = s.substr(i);
    // The words are matched against what follows the sign, with exact case. Infinity may carry
    // either sign, while "NaN" counts only without one: "-NaN" falls through and fails for lack of
    // digits.
    if (rest == "Infinity")
        return clean == "-" ? -std::numeric_limits<float>::infinity()
                            : std::numeric_limits<float>::infinity();
    if (rest == "NaN" && clean.empty()) return std::numeric_limits<float>::quiet_NaN();
    // std::from_chars takes a leading minus but no plus, so the plus is dropped once the words
    // above have been ruled out.
    if (!clean.empty() && clean[0] == '+') clean.clear();
    bool digits = false;
    // Integer part: group separators are allowed once a digit was seen.
    for (; i < s.size(); ++i) {
        if (isDigit(s[i])) {
            clean.push_back(s[i]);
            digits = true;
        } else if (s[i] == ',' && digits) {
            // Only a digit somewhere before the comma is required, not groups of three: "1,2"
            // reads as 12, while ",5" stops here and gives no value.
            continue;
        } else {
            break;
        }
    }
    if (i < s.size() && s[i] == '.') {
        clean.push_back('.');
        for (++i; i < s.size() && isDigit(s[i]); ++i) {
            clean.push_back(s[i]);
            digits = true;
        }
    }
    // Digits on either side of the point are enough, so "5." and ".5" are numbers, but "." or a
    // lone sign is not.
    if (!digits) return std::nullopt;
    // Remembered because std::from_chars reports too large and too small with the same error and
    // leaves `d` untouched. The sign of the exponent then picks the result: "1e400" becomes
    // infinity, "1e-400" becomes 0.
    bool exponentUp = true;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        clean.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            exponentUp = s[i] == '+';
            clean.push_back(s[i++]);
        }
        bool expDigits = false;
        for (; i < s.size() && isDigit(s[i]); ++i) {
            clean.push_back(s[i]);
            expDigits = true;
        }
        // An exponent mark must be followed by digits: "1e" and "1e+" give no value.
        if (!expDigits) return std::nullopt;
    }
    // The whole trimmed text has to be used up, so "12px" is no number rather than 12.
    if (i != s.size()) return std::nullopt;
    double d = 0;
    auto r = std::from_chars(clean.data(), clean.data() + clean.size(), d);
    if (r.ec == std::errc::result_out_of_range) {
        bool negative = !clean.empty() && clean[0] == '-';
        if (!exponentUp) return negative ? -0.0f : 0.0f;
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    if (r.ec != std::errc() || r.ptr != clean.data() + clean.size()) return std::nullopt;
    return toFloatSaturated(d);
}

std::string formatNumber(float v) {
    return host::text::formatFloat(v);
}

// ---- storage ----

namespace {

static_assert(sizeof(ScriptValue) == 32, "a value is a count, a tag, a number and one 16-byte payload");

}  // namespace

// Raised by makeText and appendInPlace when a result would be too long. It stays up until
// clearTextRefused, so later operations that succeed do not hide an earlier refusal.
bool ScriptValue::s_textRefused = false;

// Header and characters share one block, sized for the capacity plus a closing 0. The capacity is
// raised to the text's size if it was given smaller, and the caller receives the buffer with one
// count that it must release or hand on.
TextBuffer* TextBuffer::make(std::string_view text, size_t capacity) {
    capacity = std::max(capacity, text.size());
    auto* b = static_cast<TextBuffer*>(std::malloc(offsetof(TextBuffer, data) + capacity + 1));
    if (!b) throw std::bad_alloc();
    ScriptMemory::take(offsetof(TextBuffer, data) + capacity + 1);
    b->refs = 1;
    b->size = static_cast<uint32_t>(text.size());
    b->capacity = static_cast<uint32_t>(capacity);
    if (!text.empty()) std::memcpy(b->data, text.data(), text.size());
    b->data[text.size()] = '\0';
    return b;
}

// Accepts null. The size given back is worked out again from `capacity`, so that field must keep
// the value make stored or the memory count drifts.
void TextBuffer::release(TextBuffer* b) {
    if (!b || --b->refs != 0) return;
    ScriptMemory::give(offsetof(TextBuffer, data) + b->capacity + 1);
    std::free(b);
}

namespace {

constexpr size_t HUGE_PAGE = size_t{1} << 21;  // [Units: bytes] lists this large take huge pages

}  // namespace

void* allocateList(size_t bytes) {
    ScriptMemory::take(bytes);
    if (bytes < HUGE_PAGE) return ::operator new(bytes);
    // Rounds up to a multiple of the huge page size, as aligned_alloc expects: 3,000,000 bytes
    // become 4,194,304. ScriptMemory counts the requested bytes, not the rounded ones.
    const size_t whole = (bytes + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    void* p = std::aligned_alloc(HUGE_PAGE, whole);
    if (!p) throw std::bad_alloc();
    madvise(p, whole, MADV_HUGEPAGE);  // a hint: without huge pages the list works the same
    return p;
}

// `bytes` must be the number given to allocateList: it balances the memory count, and the same
// threshold decides which of the two allocators gets the block back.
void freeList(void* p, size_t bytes) {
    ScriptMemory::give(bytes);
    if (bytes < HUGE_PAGE)
        ::operator delete(p);
    else
        std::free(p);
}

// Returns raw storage for one cell, with no value constructed in it yet; alloc does that.
void* ScriptValue::moreCells() {
    if constexpr (!Cells::POOLED) {
        ScriptMemory::take(sizeof(ScriptValue));
        return ::operator new(sizeof(ScriptValue));
    }
    // Pooled cells are never given back: the count holds the most the pool ever held.
    ScriptMemory::take(Cells::PER_CHUNK * sizeof(ScriptValue));
    auto* chunk = static_cast<ScriptValue*>(::operator new(Cells::PER_CHUNK * sizeof(ScriptValue)));
    // Starts at 1 because cell 0 goes straight to the caller. The other 1023 are pushed one by
    // one, so the last cell of the chunk is the next one handed out.
    for (size_t i = 1; i < Cells::PER_CHUNK; ++i) {
        auto* cell = reinterpret_cast<Cells::Cell*>(chunk + i);
        cell->next = Cells::head;
        Cells::head = cell;
    }
    return chunk;  // the first cell, taken now
}

// A union does not destroy its members, so the tag decides which handle or buffer is let go. A
// handle kind must therefore hold a constructed handle, even an empty one, by the time it gets
// here.
ScriptValue::~ScriptValue() {
    switch (type) {
        case ValueType::SVMObject:
            valueGo.~HandleRef();
            break;
        case ValueType::ScriptThread:
            m_thread.~HandleRef();
            break;
        case ValueType::BinaryStream:
            m_stream.~HandleRef();
            break;
        case ValueType::String:
            // A short text's characters lie over the buffer pointer, so the pointer may be read
            // only when the text is not in place. A Variable's name is in a buffer at any length
            // and needs no such test.
            if (!inlineText()) TextBuffer::release(m_name.buffer);
            break;
        case ValueType::Variable:
            TextBuffer::release(m_name.buffer);
            break;
        default:
            break;
    }
}

// The destructor must run first: with pooled cells, giveCell writes the free-list link over the
// start of the value.
void ScriptValue::destroy(ScriptValue* v) {
    v->~ScriptValue();
    giveCell(v);
}

// ---- constructors ----

ValuePtr ScriptValue::makeNull() {
    return ValuePtr::adopt(alloc(ValueType::Null));
}

const ValuePtr& ScriptValue::shared(bool truth) {
    static const ValuePtr one = makeFloat(1);
    static const ValuePtr zero = makeFloat(0);
    return truth ? one : zero;
}

ValuePtr ScriptValue::makeBool(bool v) {
    return shared(v);
}

// Up to 16 bytes are kept in the cell, without a closing 0. The length is stored plus one, so an
// empty text has 1 there and a full one 17, leaving 0 to mean that the text is in a buffer.
ValuePtr ScriptValue::makeString(std::string_view s) {
    ScriptValue* p = alloc(ValueType::String);
    p->m_name.buffer = nullptr;
    p->m_name.src = nullptr;
    if (s.size() <= INLINE_TEXT) {
        if (!s.empty()) std::memcpy(p->m_chars, s.data(), s.size());
        p->m_inline = static_cast<uint8_t>(s.size() + 1);
    } else {
        p->m_name.buffer = TextBuffer::make(s, s.size());
    }
    return ValuePtr::adopt(p);
}

// Gives a starting value of kind `t`; `s` matters only for String and Variable, and a Float starts
// at 0 whatever the text says. Handle kinds go through their own make functions because a bare
// alloc would leave no constructed handle for the destructor.
ValuePtr ScriptValue::makeKind(ValueType t, std::string_view s) {
    if (t == ValueType::String) return makeString(s);
    if (t == ValueType::Variable) return makeVariable(s, nullptr);
    // The pointer type is spelled out because a plain nullptr would match several makeObject
    // overloads equally well.
    if (t == ValueType::SVMObject) return makeObject(std::shared_ptr<SVMObjectAccessor>());
    if (t == ValueType::ScriptThread) return makeThread(nullptr);
    if (t == ValueType::BinaryStream) return makeStream(nullptr);
    if (t == ValueType::Float) return makeFloat(0);
    return ValuePtr::adopt(alloc(t));  // the other kinds carry no text
}

// The new buffer starts with one count and the other overload adds the value's own, making two.
// Releasing the first leaves the value as the only holder.
ValuePtr ScriptValue::makeVariable(std::string_view name, ASTInput* src) {
    TextBuffer* b = TextBuffer::make(name, name.size());
    ValuePtr v = makeVariable(b, src);
    TextBuffer::release(b);
    return v;
}

ValuePtr ScriptValue::makeVariable(TextBuffer* name, ASTInput* src) {
    ScriptValue* p = alloc(ValueType::Variable);
    p->m_name.buffer = TextBuffer::retain(name);
    p->m_name.src = src;
    return ValuePtr::adopt(p);
}

ValuePtr ScriptValue::makeVector(host::Vector3 v) {
    ScriptValue* p = alloc(ValueType::Vector3);
    p->vec3 = v;
    return ValuePtr::adopt(p);
}

ValuePtr ScriptValue::makeThread(const std::shared_ptr<ScriptThread>& t) {
    ScriptValue* p = alloc(ValueType::ScriptThread);
    // Placement new starts the handle's life in the union, where alloc had left a zero vector.
    // With no thread the handle is an empty one, so the value still has something to destroy.
    new (&p->m_thread) HandleRef<ScriptThread>(t ? t->scriptHandle() : SlotHandle{});
    return ValuePtr::adopt(p);
}

ValuePtr ScriptValue::makeStream(std::shared_ptr<ScriptBinaryStream> s) {
    ScriptValue* p = alloc(ValueType::BinaryStream);
    new (&p->m_stream) HandleRef<ScriptBinaryStream>(handleTable<ScriptBinaryStream>().addOwned(std::move(s)));
    return ValuePtr::adopt(p);
}

ValuePtr ScriptValue::makeObject(std::shared_ptr<SVMObjectAccessor> handle) {
    ScriptValue* p = alloc(ValueType::SVMObject);
    new (&p->valueGo) HandleRef<SVMObjectAccessor>(handleTable<SVMObjectAccessor>().addOwned(std::move(handle)));
    return ValuePtr::adopt(p);
}

ValuePtr ScriptValue::makeArray(ValueList elements) {
    return makeObject(objectBindings().arrayHandle(std::make_shared<ValueList>(std::move(elements))));
}

// A String of a followed by b; no value (and the refusal noted) past the length cap.
ValuePtr ScriptValue::makeText(std::string_view a, std::string_view b) {
    size_t n = a.size() + b.size();
    // A result of exactly MAX_STRING_LENGTH bytes passes. The cap also keeps the sizes stored
    // below within 32 bits.
    if (n > MAX_STRING_LENGTH) {
        s_textRefused = true;
        return nullptr;
    }
    if (n <= INLINE_TEXT) {
        char buf[INLINE_TEXT];
        if (!a.empty()) std::memcpy(buf, a.data(), a.size());
        if (!b.empty()) std::memcpy(buf + a.size(), b.data(), b.size());
        return makeString({buf, n});
    }
    ScriptValue* p = alloc(ValueType::String);
    p->m_name.src = nullptr;
    // The buffer is made with room for both parts but holds only `a` at first; size and closing 0
    // are then moved to the end of `b`. Joining this way takes one allocation.
    TextBuffer* t = TextBuffer::make(a, n);
    if (!b.empty()) std::memcpy(t->data + a.size(), b.data(), b.size());
    t->size = static_cast<uint32_t>(n);
    t->data[n] = '\0';
    p->m_name.buffer = t;
    return ValuePtr::adopt(p);
}

// Needs a String in a buffer with a single holder at both levels, the value and the buffer. Texts
// kept in place are turned down too, even when the sum would still fit there. A false return can
// also mean the length cap was hit, which shows in textRefused.
bool ScriptValue::appendInPlace(ValuePtr& self, const ScriptValue& tail) {
    if (!self.unique() || &tail == self.get() || self->type != ValueType::String || self->inlineText())
        return false;
    TextBuffer* b = self->m_name.buffer;
    // Another value or name may share the buffer though this value has one holder, and would see
    // the text change. With one count and `tail` a different value, `add` cannot point into `b`,
    // so releasing `b` below leaves `add` valid.
    if (!b || b->refs != 1) return false;
    // The tail's text form, without a copy when it is a text itself.
    std::string formed;
    std::string_view add;
    if (tail.type == ValueType::String) {
        add = tail.text();
    } else {
        tail.appendStringValue(formed);
        add = formed;
    }
    size_t n = size_t{b->size} + add.size();
    if (n > MAX_STRING_LENGTH) {
        s_textRefused = true;
        return false;
    }
    // With capacity 40, needing 41 bytes gives a capacity of 60, and needing 100 gives 100. The
    // cap cannot cut the capacity below `n`, which was checked against it above.
    if (n > b->capacity) {
        // Grown by half again: a text built piece by piece is copied a bounded number of times.
        size_t capacity = std::min<size_t>(MAX_STRING_LENGTH, std::max(n, size_t{b->capacity} * 3 / 2));
        TextBuffer* grown = TextBuffer::make(b->view(), capacity);
        // Released only after the copy, since the view passed to make reads from the old buffer.
        TextBuffer::release(b);
        self->m_name.buffer = b = grown;
    }
    if (!add.empty()) std::memmove(b->data + b->size, add.data(), add.size());
    b->size = static_cast<uint32_t>(n);
    b->data[n] = '\0';
    return true;
}

// ---- readers ----

host::Vector3 ScriptValue::getVec3OrPosition() const {
    if (type == ValueType::Vector3) return vec3;
    SVMObjectAccessor* h = getAccessor();
    return h ? objectBindings().position(*h) : host::Vector3::zero();
}

host::Transform* ScriptValue::getTransform() const {
    SVMObjectAccessor* h = getAccessor();
    return h ? objectBindings().transform(*h) : nullptr;
}

host::SceneObject* ScriptValue::getGameObject() const {
    SVMObjectAccessor* h = getAccessor();
    return h ? objectBindings().gameObject(*h) : nullptr;
}

SVMObject* ScriptValue::getSVMObject() const {
    SVMObjectAccessor* h = getAccessor();
    return h ? objectBindings().scriptObject(*h) : nullptr;
}

std::string ScriptValue::getFullFunctionName(const ScriptThread* caller) const {
    std::string text = getStringValue();
    // An empty name stays empty instead of turning into a bare file prefix, and a name that
    // already has "::" keeps the file it names.
    if (text.empty() || text.find("::") != std::string::npos) return text;
    const ScriptThreadCall* frame = caller ? caller->getTopCall() : nullptr;
    if (!frame || !frame->function) {
        host::Log::warning("getFullFunctionName: no running script function to take the file of " + text +
                           " from, kept as it is");
        return text;
    }
    return frame->getFileName() + "::" + text;
}

// The view points into the value or its buffer, so it holds only while the value lives and its
// text is not appended to.
std::string_view ScriptValue::text() const {
    if (type == ValueType::String) {
        if (inlineText()) return {m_chars, static_cast<size_t>(m_inline - 1)};
        return m_name.buffer ? m_name.buffer->view() : std::string_view();
    }
    if (type == ValueType::Variable) return m_name.buffer ? m_name.buffer->view() : std::string_view();
    return {};
}

std::string ScriptValue::getStringValue() const {
    std::string s;
    appendStringValue(s);
    return s;
}

void ScriptValue::appendStringValue(std::string& out) const {
    switch (type) {
        case ValueType::Float:
            out += formatNumber(valueFloat);
            return;
        case ValueType::String:
            out.append(text());
            return;
        case ValueType::SVMObject:
            out += "[Object=";
            // A handle that no longer leads to an object still prints, under the generic name.
            out += valueGo ? objectBindings().shortName(*valueGo) : std::string("GenericSVMObject");
            out += "]";
            return;
        case ValueType::Vector3:
            out += host::text::formatVector(vec3);
            return;
        default:
            return;
    }
}

// Follows a Variable through the context that made it until something other than a Variable turns
// up. Text that is no number, a name with no value and kinds without a number all read as 0.
float ScriptValue::getFloatValue() const {
    const ScriptValue* v = this;
    ValuePtr hold;  // keeps each looked-up value alive while it is read
    for (int hop = 0; hop <= MAX_VARIABLE_HOPS; ++hop) {
        switch (v->type) {
            case ValueType::Float:
                return v->valueFloat;
            case ValueType::String:
                return readNumberText(v->text()).value_or(0.0f);
            case ValueType::Variable:
                if (!v->m_name.src) return 0;
                // The name is copied for the lookup before `hold` is overwritten, which may drop
                // the value `v` points to.
                hold = v->m_name.src->getVariable(std::string(v->text()));
                if (!hold) return 0;
                // For a number this points inside `hold` itself, so `hold` has to outlive the next
                // pass.
                v = hold.get();
                break;
            default:
                return 0;
        }
    }
    // Reached when 65 values in a row were Variables, as with two names that lead to each other; a
    // legitimate chain longer than that reads as 0 too.
    host::Log::warning("ScriptValue::getFloatValue: variable " + std::string(text()) +
                       " names itself, read as 0");
    return 0;
}

int ScriptValue::getIntValue() const {
    return wholeNumber(getFloatValue());
}

// Text is judged by length alone, so "0" is true and only the empty text is false. An object is
// true while its handle leads somewhere. A Variable is not looked up here and counts as false, as
// do vectors, threads and streams.
bool ScriptValue::isFalse() const {
    switch (type) {
        case ValueType::Float:
            return falseNumber(valueFloat);
        case ValueType::String:
            return text().empty();
        case ValueType::SVMObject:
            return !valueGo;
        default:
            return true;
    }
}

// A vector gives red, green and blue with full opacity. Names match in lower case only, and
// whatever is not recognised becomes white.
host::Color ScriptValue::getColor() const {
    if (type == ValueType::Vector3) return {vec3.x, vec3.y, vec3.z, 1};
    if (type == ValueType::String) {
        std::string_view s = text();
        if (s == "red") return {1, 0, 0, 1};
        if (s == "green") return {0, 1, 0, 1};
        if (s == "gray") return {0.5f, 0.5f, 0.5f, 1};
        if (s == "blue") return {0, 0, 1, 1};
        if (s == "black") return {0, 0, 0, 1};
        if (s == "yellow") return {1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
    }
    return {1, 1, 1, 1};
}

std::string ScriptValue::getVariableName() const {
    return type == ValueType::Variable ? std::string(text()) : "";
}

bool ScriptValue::isArray() const {
    // A negative size from the bindings marks an object that is not an array, so an empty array
    // still counts as one. getArraySize turns that negative into 0.
    return type == ValueType::SVMObject && valueGo && objectBindings().arraySize(*valueGo) >= 0;
}

bool ScriptValue::isNonNumericalString() const {
    // The empty text has no digits and so counts as non-numerical, which makes myEquals compare it
    // as text.
    return type == ValueType::String && !readNumberText(text()).has_value();
}

int ScriptValue::getStreamSize() const {
    ScriptBinaryStream* s = getBinaryStream();
    return s ? s->getSize() : 0;
}
int ScriptValue::getStreamPosition() const {
    ScriptBinaryStream* s = getBinaryStream();
    return s ? s->getPosition() : 0;
}

int ScriptValue::getArraySize() const {
    return type == ValueType::SVMObject && valueGo ? std::max(0, objectBindings().arraySize(*valueGo)) : 0;
}

void ScriptValue::shuffleArray() const {
    if (type == ValueType::SVMObject && valueGo) objectBindings().shuffleArray(*valueGo);
}

void ScriptValue::setX(float f) {
    // The kind test protects the payload: in other kinds these bytes belong to a handle, a pointer
    // or characters.
    if (type == ValueType::Vector3) vec3.x = f;
}
void ScriptValue::setY(float f) {
    if (type == ValueType::Vector3) vec3.y = f;
}
void ScriptValue::setZ(float f) {
    if (type == ValueType::Vector3) vec3.z = f;
}

// ---- operators ----

ValuePtr ScriptValue::opAdd(const ValuePtr& l, const ValuePtr& r) {
    if (!l) {
        if (r->type == ValueType::String) return makeText("NULL", r->text());
        return r;
    }
    // One String makes the whole sum a join: 1 + "2" is "12", not 3. A Null, Variable, thread or
    // stream adds no characters.
    if (l->type == ValueType::String || r->type == ValueType::String) {
        if (l->type == ValueType::String && r->type == ValueType::String)
            return makeText(l->text(), r->text());
        std::string a, b;
        l->appendStringValue(a);
        r->appendStringValue(b);
        return makeText(a, b);
    }
    if (l->type == ValueType::Vector3 && r->type == ValueType::Vector3) return makeVector(l->vec3 + r->vec3);
    // Uses the stored numbers directly, which are 0 for kinds other than Float: Null + 5 is 5.
    return makeFloat(l->valueFloat + r->valueFloat);
}

ValuePtr ScriptValue::opSub(const ScriptValue& l, const ScriptValue& r) {
    if (l.type == ValueType::Vector3 && r.type == ValueType::Vector3) return makeVector(l.vec3 - r.vec3);
    // The left side gives its stored number, while the right is converted by getFloatValue: 5 -
    // "3" is 2. opMul and opDiv read two non-vector operands the same way.
    return makeFloat(l.valueFloat - r.getFloatValue());
}

ValuePtr ScriptValue::opMul(const ScriptValue& l, const ScriptValue& r) {
    if (l.type == ValueType::Vector3) return makeVector(l.vec3 * r.getFloatValue());
    if (r.type == ValueType::Vector3) return makeVector(r.vec3 * l.getFloatValue());
    return makeFloat(l.valueFloat * r.getFloatValue());
}

ValuePtr ScriptValue::opDiv(const ScriptValue& l, const ScriptValue& r) {
    if (l.type == ValueType::Vector3) return makeVector(l.vec3 / r.getFloatValue());
    // No test for a zero divisor: float division yields infinity, or NaN for 0 / 0, and the script
    // goes on.
    return makeFloat(l.valueFloat / r.getFloatValue());
}

// The four order comparisons convert both sides to numbers, so "10" < "9" is 0. They have no
// tolerance, unlike ==: 1 and 1.0005 are equal there, yet 1 < 1.0005 also gives 1. A NaN on either
// side gives 0.
ValuePtr ScriptValue::opLess(const ScriptValue& l, const ScriptValue& r) {
    return makeBool(l.getFloatValue() < r.getFloatValue());
}
ValuePtr ScriptValue::opMore(const ScriptValue& l, const ScriptValue& r) {
    return makeBool(l.getFloatValue() > r.getFloatValue());
}
ValuePtr ScriptValue::opLessEq(const ScriptValue& l, const ScriptValue& r) {
    return makeBool(l.getFloatValue() <= r.getFloatValue());
}
ValuePtr ScriptValue::opMoreEq(const ScriptValue& l, const ScriptValue& r) {
    return makeBool(l.getFloatValue() >= r.getFloatValue());
}

// The order of the tests decides the meaning. An SVMObject on the left is settled by the truth of
// `b` alone, and one on the right by the truth of this value, before text or numbers are
// considered.
ValuePtr ScriptValue::myEquals(const ScriptValue& b) const {
    if (type == ValueType::SVMObject) return makeBool(b.isTrue());
    if (b.type == ValueType::SVMObject) return makeBool(isTrue());
    // Two Strings compare as text even if both are numbers, so "1.0" == "1" is 0, while "1.0" == 1
    // goes on to the number rule and is 1. An empty String equals Null, whose text form is empty.
    if (isNonNumericalString() || b.isNonNumericalString() ||
        (type == ValueType::String && b.type == ValueType::String))
        return makeBool(getStringValue() == b.getStringValue());
    return makeBool(sameNumber(getFloatValue(), b.getFloatValue()));
}

// Looks at the stored number, not at isFalse, so a value that is not a Float stores 0 and gives 1.
ValuePtr ScriptValue::opNot(const ScriptValue& v) {
    return makeBool(falseNumber(v.valueFloat));
}

}  // namespace SVM
