// The seam to the built-in functions: the script library installs its table here.
#pragma once

#include <string>

#include "script/ScriptValue.h"

namespace SVM {

class FunctionTable {
public:
    virtual ~FunctionTable() = default;
    // call is null at parse time; args is null for a call written without arguments.
    virtual ValuePtr callFunction(ScriptThread* call, const std::string& name, const ValueList* args,
                                  bool& found) = 0;
};

void setFunctionTable(FunctionTable* table);  // borrowed; null: no built-ins
FunctionTable* functionTable();               // null when none is installed

}  // namespace SVM
