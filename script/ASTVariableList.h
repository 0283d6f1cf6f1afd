// An ordered list of named variables (a frame's locals, a file's statics) with the path rules
// for vector members, object properties and "$" scene-object names.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/ScriptValue.h"

namespace SVM {

class SVMObject;
class SVMObjectAccessor;
struct MemberHit;

struct ASTVariableValue {
    ValuePtr value;         // none: the variable has no value
    std::string_view name;  // kept by the list (or its layout) for as long as the variable
    // 0: a slot not created yet; a name outside the layout: its place in their creation order, from 1
    uint32_t created = 0;
    std::string getStringValue() const;  // the value's text form, "NULL" without value
};

// The names that the frames of one function keep in fixed slots, laid out once when the file is
// linked, so a name in the code is a slot number instead of a search.
class VariableLayout {
public:
    VariableLayout();
    uint64_t id() const { return m_id; }    // unique to this layout, so frames know theirs again
    int add(std::string_view name);         // its slot; a name laid out before keeps its slot
    int find(std::string_view name) const;  // -1 when not laid out
    int size() const { return m_size; }
    std::string_view name(int slot) const { return m_names[static_cast<size_t>(slot)]; }

private:
    uint64_t m_id;
    int m_size = 0;                   // m_names' count, kept at hand for every frame's reset
    std::deque<std::string> m_names;  // a deque: the index's keys point into it
    std::unordered_map<std::string_view, int> m_index;
};

class ASTVariableList {
public:
    ASTVariableList() = default;
    explicit ASTVariableList(const VariableLayout* layout) { reset(layout); }
    ASTVariableList(const ASTVariableList& other) { *this = other; }
    ASTVariableList& operator=(const ASTVariableList& other);
    ~ASTVariableList();  // its variables leave the script memory's count
    // Empty again, with the slots of a layout (none: names only). A frame's list is reused.
    void reset(const VariableLayout* layout) {
        clear();
        resetEmpty(layout);
    }
    // reset for a list that holds nothing (a frame taken for another call, emptied when it ended).
    void resetEmpty(const VariableLayout* layout) {
        if (layout && m_layoutId == layout->id() && m_slotCount == layout->size()) {
            m_layout = layout;  // its slots named for this layout already
            return;
        }
        relayout(layout);
    }
    void clear() {  // every variable gone, the layout kept
        if (m_hasExtra) {
            clearAll();
            return;
        }
        for (ASTVariableValue& v : m_slots) {
            if (v.value) v.value.reset();
            v.created = 0;
        }
    }

    ASTVariableValue& registerVariable(const std::string& name);  // appended without value when absent
    ASTVariableValue* findVariable(const std::string& name);
    const ASTVariableValue* findVariable(const std::string& name) const;
    bool hasVariableNamed(const std::string& name) const { return findVariable(name) != nullptr; }
    int Count() const;
    ASTVariableValue& getByIndex(int i);  // the slots created in slot order, then the other names
    const ASTVariableValue& getByIndex(int i) const;

    // Slots of the layout: a slot not yet created reads no value; writing creates it.
    const ValuePtr& slotValue(int slot) const { return m_slots[static_cast<size_t>(slot)].value; }
    ValuePtr& slotForWrite(int slot) {
        ASTVariableValue& v = m_slots[static_cast<size_t>(slot)];
        v.created = 1;
        return v.value;
    }
    ValuePtr* slotIfSet(int slot) {  // the slot when it holds a value, for a change in place
        ValuePtr& v = m_slots[static_cast<size_t>(slot)].value;
        return v ? &v : nullptr;
    }
    // The slots side by side, for code that reaches them by their place; they stay where they are
    // until the list is laid out again. created() marks a slot written through its place.
    ASTVariableValue* slots() { return m_slots.data(); }
    static void created(ASTVariableValue& v) {
        if (!v.created) v.created = 1;  // a slot written again is not stored to: the test costs less
    }

    ValuePtr getVariableInternal(const std::string& path);                     // reads split at the last "."
    void setVariableInternal(const std::string& path, const ValuePtr& value);  // writes at the first "."
    // The member step of those paths on the owner's value (held: the access may replace the variable).
    // hit: told where the member was when a script object's variables answered it.
    static ValuePtr readMember(ValuePtr owner, std::string_view ownerName, const std::string& member,
                               MemberHit* hit = nullptr);
    static void writeMember(ValuePtr owner, const std::string& member, const ValuePtr& value,
                            MemberHit* hit = nullptr);

    // Scene lookups of "$" names, defined with the bindings (script/bindings).
    // The script object for a "$" name: the registry, then active objects, then the active
    // scene with inactive ones; a scene object found gets a script object. None when nothing matches.
    static SVMObject* getSVMObjectForGetterName(const std::string& name);
    static SVMObject* FindIncludingInactive(const std::string& name);
    static host::SceneObject* FindInChildrenIncludingInactive(host::SceneObject& object,
                                                              const std::string& name);
    // The script manager's registry of script objects, asked first.
    static void setScriptObjectRegistry(std::function<SVMObject*(const std::string&)> registry);
    static SVMObjectAccessor& temp_hack_accessor();  // the one handle shared for "$" member access

    bool assertVariable(const std::string& name, float expected) const;               // within 0.01
    bool assertVariable(const std::string& name, const std::string& expected) const;  // exact text

private:
    void relayout(const VariableLayout* layout);
    void clearAll();
    template <class Self>
    static auto nth(Self& self, int i) -> decltype(&self.m_slots[0]);
    template <class Self>
    static auto find(Self& self, const std::string& name) -> decltype(&self.m_slots[0]);

    const VariableLayout* m_layout = nullptr;  // borrowed: the function's, which outlives its frames
    uint64_t m_layoutId = 0;                   // of the layout whose names the slots carry
    std::vector<ASTVariableValue> m_slots;     // one per name of the layout
    int m_slotCount = 0;                       // m_slots' size, at hand for every frame's reset
    std::deque<ASTVariableValue> m_extra;      // names outside the layout; a deque keeps them in place
    std::deque<std::string> m_extraNames;
    std::unordered_map<std::string_view, ASTVariableValue*> m_extraIndex;
    bool m_hasExtra = false;  // m_extra holds a name: at hand for every frame's end
    uint32_t m_count = 0;  // names outside the layout created (their creation numbers run 1..count)
    size_t m_counted = 0;  // [Units: bytes] what this list holds in the script memory's count
};

}  // namespace SVM
