// The one value type of the script machine: a kind tag plus one payload, shared by reference.
// A value is 32 bytes: a count, the tag, the stored number and one payload (a vector, a short
// text in place, or one pointer for a long text, a name, a handle, a thread or a stream).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/core/EnumTable.h"
#include "host/math/Math.h"
#include "script/ScriptHandles.h"
#include "script/ScriptMemory.h"

namespace host {
class Component;
class Object;
class SceneObject;
class Transform;
}  // namespace host

namespace SVM {

class ASTInput;
class SVMObject;
class ScriptBinaryStream;
class ScriptThread;
class SVMObjectAccessor;
class ScriptValue;

// clang-format off
#define SVM_VALUE_TYPE_(X) \
    X(Null, 0) X(Float, 1) X(String, 2) X(Variable, 3) \
    X(SVMObject, 4) X(Vector3, 5) X(ScriptThread, 6) X(BinaryStream, 7)
// clang-format on
HOST_ENUM(ValueType, uint8_t, SVM_VALUE_TYPE_)

std::string valueTypeName(ValueType t);  // "Null", "Float", ...

// Numbers as texts at run time: "." decimal point, "," digit grouping, white space around, a sign,
// an exponent, "Infinity"/"NaN". Out-of-range texts read as infinity or 0.
std::optional<float> readNumberText(std::string_view s);
std::string formatNumber(float v);  // general form, at most 7 significant digits

// A reference to a value; null is "no value", which differs from a Null value. A number is held
// in place, a value of its own (numbers never change where another holder could see it); any
// other kind is a shared cell. Values live on the main thread only, so the count is a plain
// integer.
class ValuePtr {
public:
    ValuePtr() noexcept { setRef(nullptr); }
    ValuePtr(std::nullptr_t) noexcept { setRef(nullptr); }  // NOLINT: "no value" converts implicitly
    ValuePtr(const ValuePtr& o) noexcept { copyFrom(o); }
    ValuePtr(ValuePtr&& o) noexcept {
        take(o);
        o.setRef(nullptr);
    }
    ValuePtr& operator=(const ValuePtr& o) {
        ScriptValue* old = counted();  // dropped last: o may be held only through it
        copyFrom(o);
        drop(old);
        return *this;
    }
    ValuePtr& operator=(ValuePtr&& o) noexcept {
        if (this == &o) return *this;
        ScriptValue* old = counted();
        take(o);
        o.setRef(nullptr);
        drop(old);
        return *this;
    }
    ~ValuePtr() { drop(counted()); }

    static inline ValuePtr number(float v);       // a Float held in place
    static ValuePtr adopt(ScriptValue* fresh) {  // takes the one count of a value just made
        ValuePtr p;
        p.setRef(fresh);
        return p;
    }
    static inline ValuePtr share(ScriptValue* held);  // one more reference to a value held elsewhere

    // The value; for a number, its cell here (valid while this holds it).
    ScriptValue* get() const { return inPlace() ? cell() : ref(); }
    ScriptValue* operator->() const { return get(); }
    ScriptValue& operator*() const { return *get(); }
    explicit operator bool() const { return word() != 1; }
    void reset() {
        ScriptValue* old = counted();
        setRef(nullptr);
        drop(old);
    }
    void swap(ValuePtr& o) noexcept {
        ValuePtr t(std::move(o));
        o.take(*this);
        take(t);
    }
    bool unique() const;  // held by this reference alone (a number always is): it may be changed in place
    bool isNumber() const { return inPlace(); }
    inline float number() const;         // of a number held in place (isNumber)
    inline void setNumberValue(float v);  // holds the number v now, whatever it held before

    friend bool operator==(const ValuePtr& a, const ValuePtr& b) { return a.same(b); }
    friend bool operator==(const ValuePtr& a, std::nullptr_t) { return !a; }

private:
    // The first word tells the forms apart: a number's cell starts with its count, 0, so the
    // word is even; a reference is its pointer plus 1 (cells are 8-byte aligned), 1 for none.
    uintptr_t word() const {
        uintptr_t w;
        std::memcpy(&w, m_bytes, sizeof w);
        return w;
    }
    bool inPlace() const { return (word() & 1) == 0; }
    ScriptValue* ref() const { return reinterpret_cast<ScriptValue*>(word() - 1); }  // reference form
    ScriptValue* counted() const {  // the cell a reference holds; none for a number
        uintptr_t w = word();
        return (w & 1) ? reinterpret_cast<ScriptValue*>(w - 1) : nullptr;
    }
    inline ScriptValue* cell() const;  // defined below, where ScriptValue is complete
    void setRef(ScriptValue* p) {
        uintptr_t w = reinterpret_cast<uintptr_t>(p) + 1;
        std::memcpy(m_bytes, &w, sizeof w);
    }
    inline void setNumber(float v);
    inline void take(const ValuePtr& o);  // o's value, o left as it is
    inline void copyFrom(const ValuePtr& o);
    inline bool same(const ValuePtr& o) const;
    static inline void drop(ScriptValue* p);  // gives up one count of p (none allowed)

    alignas(8) mutable unsigned char m_bytes[32];
};

// The storage of value lists (arrays, argument lists), counted in the script memory. Large lists
// take whole pages asked to be huge ones: an array grown to millions of values is copied into
// fresh memory at each doubling, and small pages make each of those a fault per 4 KiB.
void* allocateList(size_t bytes);
void freeList(void* p, size_t bytes);

template <class T>
struct ValueAllocator {
    using value_type = T;
    ValueAllocator() = default;
    template <class U>
    ValueAllocator(const ValueAllocator<U>&) {}  // NOLINT: allocators of one family convert
    T* allocate(size_t n) { return static_cast<T*>(allocateList(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { freeList(p, n * sizeof(T)); }
    friend bool operator==(const ValueAllocator&, const ValueAllocator&) { return true; }
};

using ValueList = std::vector<ValuePtr, ValueAllocator<ValuePtr>>;

// Whether list can take one more value within the script memory budget (a list grows by
// doubling); when not, the request is refused and the running thread stops after its block.
inline bool roomForOneMore(const ValueList& list) {
    if (list.size() < list.capacity()) return true;
    const size_t grown = list.capacity() + (list.capacity() > 0 ? list.capacity() : 1);
    return ScriptMemory::allows(grown * sizeof(ValuePtr));
}

// A text's characters when they do not fit in place: counted, shared by the values and names
// that hold it, and changed only while one holder has it.
struct TextBuffer {
    uint32_t refs;
    uint32_t size;
    uint32_t capacity;
    char data[1];  // capacity + 1 bytes, the last a 0

    static TextBuffer* make(std::string_view text, size_t capacity);
    static TextBuffer* retain(TextBuffer* b) {
        ++b->refs;
        return b;
    }
    static void release(TextBuffer* b);
    std::string_view view() const { return {data, size}; }
};

class ScriptValue {
public:
    static constexpr size_t INLINE_TEXT = 16;                // [Units: bytes] texts this short need no buffer
    static constexpr uint32_t MAX_STRING_LENGTH = 1u << 20;  // [Units: bytes] a longer text is refused
    // (a megabyte is far above any label, message or datagram a script builds; streams stop
    // there too): the operation gives no value and the thread stops with an error.

private:
    uint32_t m_refs = 1;

public:
    ValueType type = ValueType::Null;

private:
    uint8_t m_inline = 0;  // String in place: its length + 1; 0 otherwise
public:
    float valueFloat = 0;  // the stored number: set for Float only, 0 for every other kind
    // One payload, by kind. The m_ members are the value's own: read them through the readers.
    union {
        host::Vector3 vec3;                            // of a Vector3; zero in Null and Float values
        HandleRef<SVMObjectAccessor> valueGo;    // of an SVMObject: the handle (may be none)
        HandleRef<ScriptThread> m_thread;        // of a ScriptThread: none once it is gone
        HandleRef<ScriptBinaryStream> m_stream;  // of a BinaryStream
        struct {
            TextBuffer* buffer;  // counted; the text of a long String, or the name of a Variable
            ASTInput* src;       // of a Variable: the context that made it; it outlives the value
        } m_name;
        char m_chars[INLINE_TEXT];  // of a short String
    };

    ScriptValue(const ScriptValue&) = delete;  // values are shared, never copied
    ScriptValue& operator=(const ScriptValue&) = delete;

    static ValuePtr makeNull();
    static ValuePtr makeFloat(float v) { return ValuePtr::number(v); }  // held in place, never a cell
    static ValuePtr makeBool(bool v);  // Float 1 or 0
    static ValuePtr makeString(std::string_view s);
    static ValuePtr makeKind(ValueType t, std::string_view s);  // Variable values
    static ValuePtr makeVariable(std::string_view name, ASTInput* src);
    static ValuePtr makeVariable(TextBuffer* name, ASTInput* src);  // shares the name's buffer
    static ValuePtr makeVector(host::Vector3 v);
    static ValuePtr makeThread(const std::shared_ptr<ScriptThread>& t);  // watches t; does not keep it
    static ValuePtr makeStream(std::shared_ptr<ScriptBinaryStream> s);    // held while a value holds it
    static ValuePtr makeObject(std::shared_ptr<SVMObjectAccessor> handle);  // held while a value holds it
    static ValuePtr makeArray(ValueList elements);  // SVMObject holding a new value list
    // Scene constructors, defined with the bindings (script/bindings), which know the scene.
    static ValuePtr makeObject(SVMObject* scriptObject);     // a new handle on it
    static ValuePtr makeObject(host::SceneObject* object);   // none: a Null value; else its script object
    static ValuePtr makeObject(host::Transform* transform);  // its object's script object

    // Readers; none of them changes the value.
    std::string getStringValue() const;
    void appendStringValue(std::string& out) const;  // the text form, added to out
    std::string_view text() const;  // of a String, the name of a Variable; empty for other kinds
    float getFloatValue() const;
    int getIntValue() const;  // truncated toward zero; NaN 0, saturated to int32
    bool isFalse() const;
    bool isTrue() const { return !isFalse(); }
    host::Vector3 getVec3() const { return type == ValueType::Vector3 ? vec3 : host::Vector3::zero(); }
    host::Color getColor() const;
    std::string getVariableName() const;
    ASTInput* source() const { return type == ValueType::Variable ? m_name.src : nullptr; }  // of a name
    bool isVec3() const { return type == ValueType::Vector3; }
    bool isBinaryStream() const { return type == ValueType::BinaryStream; }
    bool isArray() const;
    bool isNonNumericalString() const;
    ScriptBinaryStream* getBinaryStream() const {
        return type == ValueType::BinaryStream ? m_stream.get() : nullptr;
    }
    ScriptThread* getThread() const { return type == ValueType::ScriptThread ? m_thread.get() : nullptr; }
    int getStreamSize() const;
    int getStreamPosition() const;
    int getArraySize() const;
    void shuffleArray() const;

    host::Vector3 getVec3OrPosition() const;  // a vector, else the handle's world position
    // Handle readers: none for a value without a handle.
    host::Transform* getTransform() const;
    host::SceneObject* getGameObject() const;
    SVMObject* getSVMObject() const;
    SVMObjectAccessor* getAccessor() const { return type == ValueType::SVMObject ? valueGo.get() : nullptr; }
    // A callback path: a text with "::" as it is, else prefixed with the caller's file and "::".
    std::string getFullFunctionName(const ScriptThread* caller) const;

    // Writers: the only in-place changes, seen through every holder of the value.
    void setX(float f);
    void setY(float f);
    void setZ(float f);

    // Operators of the language; each makes a new value (see opAdd for the one exception).
    static ValuePtr opAdd(const ValuePtr& l,
                          const ValuePtr& r);  // l may be none: r itself (or "NULL" + text)
    static ValuePtr opSub(const ScriptValue& l, const ScriptValue& r);
    static ValuePtr opMul(const ScriptValue& l, const ScriptValue& r);
    static ValuePtr opDiv(const ScriptValue& l, const ScriptValue& r);
    static ValuePtr opLess(const ScriptValue& l, const ScriptValue& r);
    static ValuePtr opMore(const ScriptValue& l, const ScriptValue& r);
    static ValuePtr opLessEq(const ScriptValue& l, const ScriptValue& r);
    static ValuePtr opMoreEq(const ScriptValue& l, const ScriptValue& r);
    ValuePtr myEquals(const ScriptValue& b) const;  // the script's ==
    static ValuePtr opNot(const ScriptValue& v);    // 1 when the stored number is ~0

    // The shared Float 1 and 0: truth values need no new value (numbers never change in place).
    static const ValuePtr& shared(bool truth);
    // The number rules of == and of truth, for the evaluator's shortcuts on two numbers.
    static constexpr double FALSE_BELOW = 0.0001;  // a number this close to 0 is false
    static constexpr double EQUAL_BELOW = 0.001;   // == on numbers
    static bool sameNumber(float a, float b) {
        float diff = a - b;  // in single precision, compared in double
        return std::fabs(static_cast<double>(diff)) < EQUAL_BELOW;
    }
    static bool falseNumber(float v) { return std::fabs(static_cast<double>(v)) < FALSE_BELOW; }
    // A number as a whole number, as getIntValue reads it: toward zero, NaN 0, saturated.
    static int wholeNumber(float f) {
        if (f != f) return 0;
        if (f >= 2147483647.0f) return INT32_MAX;
        if (f <= -2147483648.0f) return INT32_MIN;
        return static_cast<int>(f);
    }

    // The text of a String joined to another in place, when `self` is its only holder (the
    // evaluator's "+="). False when that can't be done; nothing changes then.
    static bool appendInPlace(ValuePtr& self, const ScriptValue& tail);

    // A text operation refused a result longer than MAX_STRING_LENGTH since the last clear; the
    // running thread stops on it.
    static bool textRefused() { return s_textRefused; }
    static void clearTextRefused() { s_textRefused = false; }

private:
    friend class ValuePtr;

    ScriptValue() : vec3() {}
    explicit ScriptValue(float number) : m_refs(0), type(ValueType::Float), valueFloat(number), vec3() {}
    ~ScriptValue();

    // Values are made and dropped at every step of a script, so their 32-byte cells come from a
    // free list filled a chunk at a time and kept for reuse (under the address checker every
    // value is its own allocation, so it can check them).
    struct Cells {
#if defined(__SANITIZE_ADDRESS__)
        static constexpr bool POOLED = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        static constexpr bool POOLED = false;
#else
        static constexpr bool POOLED = true;
#endif
#else
        static constexpr bool POOLED = true;
#endif
        static constexpr size_t PER_CHUNK = 1024;
        struct Cell {
            Cell* next;
        };
        static inline thread_local Cell* head = nullptr;  // the first free cell
    };
    static void* moreCells();  // a cell when the list is empty (it fills the list)
    static void* takeCell() {
        if constexpr (!Cells::POOLED) return moreCells();
        Cells::Cell* c = Cells::head;
        if (!c) return moreCells();
        Cells::head = c->next;
        return c;
    }
    static void giveCell(void* p) {
        if constexpr (!Cells::POOLED) {
            ScriptMemory::give(sizeof(ScriptValue));
            ::operator delete(p);
        } else {
            auto* c = static_cast<Cells::Cell*>(p);
            c->next = Cells::head;
            Cells::head = c;
        }
    }
    static ScriptValue* alloc(ValueType t) {  // count 1, payload zero
        auto* v = new (takeCell()) ScriptValue();
        v->type = t;
        return v;
    }
    static void destroy(ScriptValue* v);
    bool plain() const {  // nothing to release: a number, a vector, nothing
        return type == ValueType::Float || type == ValueType::Null || type == ValueType::Vector3;
    }
    static ValuePtr makeText(std::string_view a, std::string_view b);  // a String of a + b
    bool inlineText() const { return m_inline != 0; }

    static bool s_textRefused;  // values live on the main thread only
};

static_assert(sizeof(ScriptValue) == 32 && alignof(ScriptValue) <= 8, "a number's cell fits a ValuePtr");

inline ScriptValue* ValuePtr::cell() const {
    return std::launder(reinterpret_cast<ScriptValue*>(m_bytes));
}
inline float ValuePtr::number() const {
    return cell()->valueFloat;
}
inline void ValuePtr::setNumberValue(float v) {
    if (inPlace()) {
        cell()->valueFloat = v;  // the head word already says Float
        return;
    }
    ScriptValue* old = counted();
    setNumber(v);
    drop(old);
}
inline ValuePtr ValuePtr::number(float v) {
    ValuePtr p;
    p.setNumber(v);
    return p;
}
inline void ValuePtr::setNumber(float v) {
    new (m_bytes) ScriptValue(v);  // its count 0 marks the form
    // The count, kind and text length as one word, the width every form test reads it at (a
    // narrower store read back wider stalls the processor).
    const uintptr_t head = uintptr_t{static_cast<uint8_t>(ValueType::Float)} << 32;
    static_assert(sizeof(uintptr_t) == 8, "the head word covers the count, the kind and the text length");
    std::memcpy(m_bytes, &head, sizeof head);
}
inline void ValuePtr::take(const ValuePtr& o) {
    // Field by field, not as 32 bytes: each part is read back at the width it was written.
    const uintptr_t w = o.word();
    if (w & 1)
        std::memcpy(m_bytes, &w, sizeof w);
    else
        setNumber(o.cell()->valueFloat);
}
inline ValuePtr ValuePtr::share(ScriptValue* held) {
    if (!held) return nullptr;
    if (held->m_refs == 0) return number(held->valueFloat);  // a number held in place: copied
    ++held->m_refs;
    ValuePtr p;
    p.setRef(held);
    return p;
}
inline void ValuePtr::copyFrom(const ValuePtr& o) {
    if (o.inPlace()) {
        setNumber(o.cell()->valueFloat);
        return;
    }
    ScriptValue* p = o.ref();
    if (p) ++p->m_refs;
    std::memcpy(m_bytes, o.m_bytes, sizeof(uintptr_t));
}
inline bool ValuePtr::same(const ValuePtr& o) const {
    if (inPlace() != o.inPlace()) return false;
    if (!inPlace()) return ref() == o.ref();
    float a = cell()->valueFloat, b = o.cell()->valueFloat;
    return std::memcmp(&a, &b, sizeof a) == 0;  // the same number, bit for bit
}
inline bool ValuePtr::unique() const {
    if (inPlace()) return true;
    ScriptValue* p = ref();
    return p && p->m_refs == 1;
}
static_assert(alignof(ScriptValue) >= 2, "a cell's address is even: the reference form sets bit 0");
inline void ValuePtr::drop(ScriptValue* p) {
    if (!p || --p->m_refs != 0) return;
    if (p->plain())
        ScriptValue::giveCell(p);  // its payload holds nothing to release
    else
        ScriptValue::destroy(p);
}

}  // namespace SVM
