// The seam between object handles and the property tables that the script library fills.
#pragma once

#include <string>

#include "script/ScriptValue.h"

namespace SVM {

enum class PropertyTable {
    Common,
    Material,
    Image,
    Text,
    MeshRenderer,
    Rigidbody,
    Camera,
    Texture,
    Sprite,
    Button,
    Collision,
    Array
};

class PropertyTables {
public:
    virtual ~PropertyTables() = default;
    // found is false when the table lacks the name; the answer may be none either way.
    virtual ValuePtr get(PropertyTable table, SVMObjectAccessor& handle, const std::string& name,
                         bool& found) = 0;
    virtual ValuePtr set(PropertyTable table, SVMObjectAccessor& handle, const std::string& name,
                         const ValuePtr& value, bool& found) = 0;
};

void setPropertyTables(PropertyTables* tables);  // borrowed; null restores the empty tables
PropertyTables& propertyTables();                // the installed tables, or ones that know no name

}  // namespace SVM
