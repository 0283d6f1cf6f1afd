// The object handle inside object values: a script object, a component, an asset, a collision
// record or a value array, with the property routing to the tables.
#pragma once

#include <memory>
#include <string>

#include "script/PropertyTables.h"
#include "script/ScriptValue.h"

namespace SVM {

class SVMObjectAccessor {
public:
    SVMObjectAccessor() = default;                                  // holds nothing
    explicit SVMObjectAccessor(std::shared_ptr<ValueList> list);    // shares the list, no copy

    std::string getStringShortName() const;     // the object's name, else "GenericSVMObject"
    std::string getName() const;                // warns and answers "NoNameFound" without a name
    void setName(const std::string& s);

    // Arrays
    bool isArray() const { return array != nullptr; }
    int getArraySize() const { return array ? static_cast<int>(array->size()) : 0; }
    ValuePtr getArrayElement(int i) const;              // none (and an error) out of range
    void setArrayElement(int i, const ValuePtr& v);     // out of range: an error, unchanged
    void addToArrayEnd(const ValuePtr& v);
    void addToArrayFront(const ValuePtr& v);
    void insertToArray(int i, const ValuePtr& v);       // i == size appends
    void shuffleArray();

    // Property routing: the common table, then the script object's variables, then the
    // table of the first present member.
    ValuePtr getPropertyValue(const std::string& name);
    ValuePtr setPropertyValue(const std::string& name, const ValuePtr& value);

    std::shared_ptr<ValueList> array;           // the elements of an array; shared with its maker

private:
    bool hasTableMember(PropertyTable& out, bool forWrite) const;
};

}  // namespace SVM
