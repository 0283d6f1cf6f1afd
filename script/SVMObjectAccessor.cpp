/*
 * Lets scripts reach an object through named properties, with an optional shared list behind it
 * when the object is an array. A property access asks the Common table first and then the table
 * that hasTableMember picks; without such a table it logs an error. The tables come from one
 * process-wide pointer set through setPropertyTables, and until that is set an empty set of tables
 * answers. The array methods check the list and the index themselves, so a bad call from a script
 * changes nothing.
 */
#include "script/SVMObjectAccessor.h"

#include <utility>

#include "host/core/Log.h"
#include "script/ScriptRandom.h"

namespace SVM {

namespace {

// Reports each name as not found, so callers of propertyTables() need no null check.
class EmptyTables final : public PropertyTables {
public:
    ValuePtr get(PropertyTable, SVMObjectAccessor&, const std::string&, bool& found) override {
        found = false;
        return nullptr;
    }
    ValuePtr set(PropertyTable, SVMObjectAccessor&, const std::string&, const ValuePtr&, bool& found) override {
        found = false;
        return nullptr;
    }
};

EmptyTables g_emptyTables;
PropertyTables* g_tables = nullptr;

}  // namespace

// Only the pointer is kept, so the tables must outlive their use. Passing null goes back to the
// empty tables.
void setPropertyTables(PropertyTables* tables) { g_tables = tables; }
PropertyTables& propertyTables() { return g_tables ? *g_tables : g_emptyTables; }

SVMObjectAccessor::SVMObjectAccessor(std::shared_ptr<ValueList> list) : array(std::move(list)) {}

std::string SVMObjectAccessor::getStringShortName() const { return "GenericSVMObject"; }

std::string SVMObjectAccessor::getName() const {
    host::Log::warning("Has no name, can't get!");
    return "NoNameFound";
}

void SVMObjectAccessor::setName(const std::string& s) { host::Log::warning("Has no name, can't set " + s + "!"); }

ValuePtr SVMObjectAccessor::getArrayElement(int i) const {
    // A missing list gives null silently, while a bad index is also logged.
    if (!array) return nullptr;
    int size = getArraySize();
    if (i < 0 || i >= size) {
        host::Log::error("getArrayElement: SVM array index out of range (" + std::to_string(i) + ") while size is " +
                         std::to_string(size));
        return nullptr;
    }
    return (*array)[static_cast<size_t>(i)];
}

void SVMObjectAccessor::setArrayElement(int i, const ValuePtr& v) {
    if (!array) return;
    int size = getArraySize();
    if (i < 0 || i >= size) {
        host::Log::error("setArrayElement: SVM array index out of range (" + std::to_string(i) + ") while size is " +
                         std::to_string(size));
        return;
    }
    (*array)[static_cast<size_t>(i)] = v;
}

void SVMObjectAccessor::addToArrayEnd(const ValuePtr& v) {
    if (!array) {
        host::Log::error("addToArrayEnd: this is not an array");
        return;
    }
    array->push_back(v);
}

void SVMObjectAccessor::addToArrayFront(const ValuePtr& v) {
    if (!array) {
        host::Log::error("addToArrayFront: this is not an array");
        return;
    }
    array->insert(array->begin(), v);
}

void SVMObjectAccessor::insertToArray(int i, const ValuePtr& v) {
    if (!array) {
        host::Log::error("insertToArray: this is not an array");
        return;
    }
    int size = getArraySize();
    // An index equal to the size is accepted here, unlike in setArrayElement: with 3 elements, 3
    // appends and 4 is refused.
    if (i < 0 || i > size) {
        host::Log::error("insertToArray: SVM array index out of range (" + std::to_string(i) + ") while size is " +
                         std::to_string(size));
        return;
    }
    array->insert(array->begin() + i, v);
}

void SVMObjectAccessor::shuffleArray() {
    if (!array) return;
    int n = getArraySize();
    // Fisher-Yates from the front: place i gets a pick from places i to n - 1, so settled places
    // aren't touched again. This needs randomRange to exclude n, since j = n would index past the
    // end. The last place has no choice left, so lists of 0 or 1 elements skip the loop.
    for (int i = 0; i + 1 < n; ++i) {
        int j = randomRange(i, n);
        std::swap((*array)[static_cast<size_t>(i)], (*array)[static_cast<size_t>(j)]);
    }
}

// out is written only when the result is true.
bool SVMObjectAccessor::hasTableMember(PropertyTable& out, bool /*forWrite*/) const {
    if (array) {
        out = PropertyTable::Array;
        return true;
    }
    return false;
}

ValuePtr SVMObjectAccessor::getPropertyValue(const std::string& name) {
    PropertyTables& tables = propertyTables();
    bool found = false;
    ValuePtr v = tables.get(PropertyTable::Common, *this, name, found);
    // The flag decides, not the pointer, so a property that exists may still have a null value.
    if (found) return v;
    PropertyTable member;
    if (hasTableMember(member, false)) return tables.get(member, *this, name, found);
    host::Log::error("getPropertyValue: not supported case " + name + "!");
    return ScriptValue::makeFloat(0);
}

ValuePtr SVMObjectAccessor::setPropertyValue(const std::string& name, const ValuePtr& value) {
    PropertyTables& tables = propertyTables();
    bool found = false;
    ValuePtr v = tables.set(PropertyTable::Common, *this, name, value, found);
    if (found) return v;
    PropertyTable member;
    if (hasTableMember(member, true)) return tables.set(member, *this, name, value, found);
    host::Log::error("setPropertyValue Not supported case for " + name + "!");
    return nullptr;
}

}  // namespace SVM
