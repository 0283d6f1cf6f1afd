/*
 * Keeps script variables by name and resolves dotted paths to values and their members. A name
 * known to the current layout lives in a fixed slot, where a nonzero created mark means the
 * variable exists; any other name gets an entry in m_extra, found through m_extraIndex. Path reads
 * and writes split off the owner, send names starting with '$' to the object bindings, and hand
 * the rest to readMember or writeMember. Storage reported to ScriptMemory is also added to
 * m_counted, so that the destructor can give back exactly what is still held.
 */
#include "script/ASTVariableList.h"

#include <cmath>

#include "host/core/Log.h"
#include "script/ObjectBindings.h"

namespace SVM {

namespace {

constexpr float NORMALIZE_BELOW = 0.00001f;  // shorter vectors normalise to zero
// An absolute tolerance, not a relative one: 2.005 passes for an expected 2, while 1000.02 fails
// for an expected 1000.
constexpr float ASSERT_TOLERANCE = 0.01f;

ValuePtr readVectorMember(const host::Vector3& v, const std::string& member) {
    if (member == "x") return ScriptValue::makeFloat(v.x);
    if (member == "y") return ScriptValue::makeFloat(v.y);
    if (member == "z") return ScriptValue::makeFloat(v.z);
    if (member == "magnitude") return ScriptValue::makeFloat(std::sqrt(v.sqrMagnitude()));
    if (member == "sqrMagnitude") return ScriptValue::makeFloat(v.sqrMagnitude());
    if (member == "normalized") {
        float len = std::sqrt(v.sqrMagnitude());
        // Dividing by a length near zero would give huge or non-finite components. For (3, 0, 4)
        // the length is 5 and the result (0.6, 0, 0.8).
        return ScriptValue::makeVector(len > NORMALIZE_BELOW ? v / len : host::Vector3::zero());
    }
    host::Log::error("Unknown member of Vector3 " + member);
    return ScriptValue::makeNull();
}

}  // namespace

std::string ASTVariableValue::getStringValue() const {
    return value ? value->getStringValue() : "NULL";
}

// Ids start at 1, which leaves 0 to mean "no layout" in relayout. Comparing ids also tells apart
// two layouts that happen to occupy the same address one after the other, which comparing pointers
// could not.
VariableLayout::VariableLayout() {
    static uint64_t next = 0;
    m_id = ++next;
}

// Slots are numbered densely in the order of first appearance, and a repeated name keeps its slot:
// adding a, b, a returns 0, 1, 0.
int VariableLayout::add(std::string_view name) {
    int slot = find(name);
    if (slot >= 0) return slot;
    slot = m_size++;
    m_names.emplace_back(name);
    m_index.emplace(m_names.back(), slot);
    return slot;
}

int VariableLayout::find(std::string_view name) const {
    auto it = m_index.find(name);
    return it == m_index.end() ? -1 : it->second;
}

namespace {

// [Units: bytes] a variable kept by name: its entry, its name and its index node.
size_t extraBytes(const std::string& name) {
    return sizeof(ASTVariableValue) + name.size() + 64;
}

}  // namespace

ASTVariableList::~ASTVariableList() {
    ScriptMemory::give(m_counted);
}

// The slots keep their names and storage for reuse; setting created to 0 is what makes a variable
// absent. Values are released so that the list no longer holds on to them.
void ASTVariableList::clearAll() {
    for (ASTVariableValue& v : m_slots) {
        if (v.value) v.value.reset();
        v.created = 0;
    }
    if (!m_extra.empty()) {
        for (const std::string& name : m_extraNames) {
            // Must come to the same figure that registerVariable took for this name, and must be
            // computed before the names are cleared. Lowering m_counted as well keeps the
            // destructor from giving these bytes back a second time.
            const size_t bytes = extraBytes(name);
            ScriptMemory::give(bytes);
            m_counted -= bytes;
        }
        m_extra.clear();
        m_extraNames.clear();
        m_extraIndex.clear();
        m_hasExtra = false;
    }
    m_count = 0;
}

void ASTVariableList::relayout(const VariableLayout* layout) {
    clear();
    m_layout = layout;
    size_t n = layout ? static_cast<size_t>(layout->size()) : 0;
    uint64_t id = layout ? layout->id() : 0;
    // The size is compared along with the id because a layout can gain names after it was first
    // used here; the id then still matches, but the new slots have to be made and named.
    if (m_slots.size() == n && m_layoutId == id) return;  // the slots carry this layout's names already
    const size_t before = m_slots.capacity();
    m_slots.resize(n);
    m_slotCount = static_cast<int>(n);
    // Only growth in capacity is reported, since resizing a vector to fewer elements keeps its
    // storage. Once the capacity is 8, going down to 5 slots and back to 8 takes nothing more.
    if (m_slots.capacity() > before) {
        const size_t bytes = (m_slots.capacity() - before) * sizeof(ASTVariableValue);
        ScriptMemory::take(bytes);
        m_counted += bytes;
    }
    for (size_t i = 0; i < n; ++i) m_slots[i].name = layout->name(static_cast<int>(i));
    m_layoutId = id;
}

// Copies the value pointers, not the values, so both lists then refer to the same ScriptValue
// objects and an in-place change to a vector shows in both. The layout pointer is shared too and
// has to outlive both lists.
ASTVariableList& ASTVariableList::operator=(const ASTVariableList& other) {
    if (this == &other) return *this;
    reset(other.m_layout);
    for (int i = 0; i < other.Count(); ++i) {
        const ASTVariableValue& v = other.getByIndex(i);
        registerVariable(std::string(v.name)).value = v.value;
    }
    return *this;
}

// Finds or creates: an existing variable comes back with its value untouched, a new entry outside
// the layout starts with a null value. The layout is asked first, so a name it knows goes to its
// slot and not to m_extra.
ASTVariableValue& ASTVariableList::registerVariable(const std::string& name) {
    if (m_layout) {
        int slot = m_layout->find(name);
        if (slot >= 0) {
            slotForWrite(slot);
            return m_slots[static_cast<size_t>(slot)];
        }
    }
    auto it = m_extraIndex.find(name);
    if (it != m_extraIndex.end()) return *it->second;
    const size_t bytes = extraBytes(name);
    ScriptMemory::take(bytes);
    m_counted += bytes;
    m_extraNames.push_back(name);
    m_extra.push_back({nullptr, m_extraNames.back(), ++m_count});
    m_hasExtra = true;
    // The index stores this address, so m_extra has to be a container that does not move its
    // elements when it grows at the end.
    ASTVariableValue* v = &m_extra.back();
    m_extraIndex.emplace(m_extraNames.back(), v);
    return *v;
}

// Templated on Self so that the const and non-const lookups share one body. For a name in the
// layout the slot alone decides: if it has not been written the result is null, without a search
// among the extra entries.
template <class Self>
auto ASTVariableList::find(Self& self, const std::string& name) -> decltype(&self.m_slots[0]) {
    if (self.m_layout) {
        int slot = self.m_layout->find(name);
        if (slot >= 0)
            return self.m_slots[static_cast<size_t>(slot)].created ? &self.m_slots[static_cast<size_t>(slot)]
                                                                   : nullptr;
    }
    auto it = self.m_extraIndex.find(name);
    return it == self.m_extraIndex.end() ? nullptr : it->second;
}

// Counts existing slots first, then the extra entries. The && lowers i only for created slots, so
// after the loop i is the index into m_extra. With slots created, free, created and i = 3, it
// drops to 2, then 1, and the result is m_extra[1].
template <class Self>
auto ASTVariableList::nth(Self& self, int i) -> decltype(&self.m_slots[0]) {
    for (auto& v : self.m_slots)
        if (v.created && i-- == 0) return &v;
    // The others come in their creation order.
    const size_t k = static_cast<size_t>(i);
    // A negative i stays negative through the loop and is rejected before the converted k is used.
    return i >= 0 && k < self.m_extra.size() ? &self.m_extra[k] : nullptr;
}

// The sum holds only while m_count covers just the entries outside the layout, so writing a slot
// must not raise it. Two extra entries and three created slots give 5.
int ASTVariableList::Count() const {
    int n = static_cast<int>(m_count);
    for (const ASTVariableValue& v : m_slots) n += v.created ? 1 : 0;
    return n;
}

// Requires 0 <= i < Count(), as the null that nth returns outside this range is not tested. Each
// call walks the slots again.
ASTVariableValue& ASTVariableList::getByIndex(int i) {
    return *nth(*this, i);
}

const ASTVariableValue& ASTVariableList::getByIndex(int i) const {
    return *nth(*this, i);
}

ASTVariableValue* ASTVariableList::findVariable(const std::string& name) {
    return find(*this, name);
}

const ASTVariableValue* ASTVariableList::findVariable(const std::string& name) const {
    return find(*this, name);
}

// Splits at the last dot and resolves the owner by recursion, so "a.position.x" reads a, then its
// position, then x. An empty path or an unset plain name gives a null pointer without a log line,
// whereas a member of a missing owner is logged and gives a script null.
ValuePtr ASTVariableList::getVariableInternal(const std::string& path) {
    if (path.empty()) return nullptr;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos) {
        if (path[0] == '$') return objectBindings().namedObject(path.substr(1));
        const ASTVariableValue* v = findVariable(path);
        return v ? v->value : nullptr;
    }
    std::string owner = path.substr(0, dot);
    std::string member = path.substr(dot + 1);
    if (!owner.empty() && owner[0] == '$') {
        ValuePtr found;
        // The whole owner is tried as one object name first, because object names may themselves
        // contain dots.
        if (objectBindings().readNamedMember(owner.substr(1), member, found)) return found;
        // "$Door.position.x": no object is named "Door.position", so read $Door.position and take x.
        if (owner.find('.') == std::string::npos) return ScriptValue::makeNull();
    }
    return readMember(getVariableInternal(owner), owner, member);
}

// A null hit selects the plain property lookup; vectors ignore it. Failures come back as a script
// null, not a null pointer, so a caller can go on to use the result.
ValuePtr ASTVariableList::readMember(ValuePtr o, std::string_view owner, const std::string& member,
                                     MemberHit* hit) {
    if (!o) {
        host::Log::error("getVariableInternal: " + std::string(owner) + " is null (of " + member + ")");
        return ScriptValue::makeNull();
    }
    if (o->type == ValueType::Vector3) return readVectorMember(o->vec3, member);
    if (o->type == ValueType::SVMObject) {
        SVMObjectAccessor* h = o->valueGo.get();
        if (!h) return ScriptValue::makeNull();
        return hit ? objectBindings().getProperty(*h, member, *hit) : objectBindings().getProperty(*h, member);
    }
    host::Log::error(std::string("Owner is not an object, it's ") + valueTypeName(o->type) + ", can't get " +
                     member + "!");
    return ScriptValue::makeNull();
}

// Splits at the first dot, unlike the read: for "a.position.x" the owner is a and the whole rest,
// "position.x", is passed on as the member.
void ASTVariableList::setVariableInternal(const std::string& path, const ValuePtr& value) {
    size_t dot = path.find('.');
    if (dot == std::string::npos) {
        registerVariable(path).value = value;
        return;
    }
    std::string owner = path.substr(0, dot);
    std::string member = path.substr(dot + 1);
    if (!owner.empty() && owner[0] == '$') {
        objectBindings().writeNamedMember(owner.substr(1), member, value);
        return;
    }
    ASTVariableValue* v = findVariable(owner);
    // A plain name is created on assignment, but a member write does not create its owner: when
    // the owner is unset or null, the write is dropped silently.
    if (!v || !v->value) return;
    writeMember(v->value, member, value);
}

void ASTVariableList::writeMember(ValuePtr o, const std::string& member, const ValuePtr& value,
                                  MemberHit* hit) {
    if (!o) return;
    if (o->type == ValueType::SVMObject) {
        if (SVMObjectAccessor* h = o->valueGo.get()) {
            if (hit)
                objectBindings().setProperty(*h, member, value, *hit);
            else
                objectBindings().setProperty(*h, member, value);
        }
    } else if (o->type == ValueType::Vector3) {
        // The vector is changed in place, so every holder of this ScriptValue sees the new
        // component. A null value writes 0, and members other than x, y and z, such as magnitude,
        // are ignored.
        float f = value ? value->getFloatValue() : 0.0f;
        if (member == "x")
            o->setX(f);
        else if (member == "y")
            o->setY(f);
        else if (member == "z")
            o->setZ(f);
    }
}

bool ASTVariableList::assertVariable(const std::string& name, float expected) const {
    const ASTVariableValue* v = findVariable(name);
    if (!v) {
        host::Log::error("assertVariable: " + name + " is not present at all, it should be " +
                         formatNumber(expected));
        return false;
    }
    // A variable that exists without a value counts as 0, so it passes when 0 is expected. A NaN
    // fails, because the comparison below is then false.
    float actual = v->value ? v->value->getFloatValue() : 0.0f;
    if (std::fabs(actual - expected) <= ASSERT_TOLERANCE) return true;
    host::Log::error("assertVariable: " + name + " has wrong value, has " + v->getStringValue() +
                     ",  should be " + formatNumber(expected));
    return false;
}

// Compares the exact text with no numeric tolerance. A variable without a value reads as "NULL"
// and therefore matches that expected string.
bool ASTVariableList::assertVariable(const std::string& name, const std::string& expected) const {
    const ASTVariableValue* v = findVariable(name);
    if (!v) return false;
    if (v->getStringValue() == expected) return true;
    host::Log::error("assertVariable: " + name + " has wrong value, has " + v->getStringValue() +
                     ",  should be " + expected);
    return false;
}

}  // namespace SVM
