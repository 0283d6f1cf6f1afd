// The seam to the built-in functions: the script library installs its table here.
#pragma once

#include <cstdint>
#include <string>

#include "script/ScriptValue.h"

namespace SVM {

class FunctionTable {
public:
    virtual ~FunctionTable() = default;
    // call is null at parse time; args is null for a call written without arguments.
    virtual ValuePtr callFunction(ScriptThread* call, const std::string& name, const ValueList* args,
                                  bool& found) = 0;
    // A handle on the built-in of that name, for a caller that calls it again and again; none
    // when there is no such built-in or the table can't hand one out (then call by name).
    virtual const void* lookup(const std::string& /*name*/) { return nullptr; }
    virtual ValuePtr callLooked(const void* /*handle*/, ScriptThread* /*call*/, const ValueList* /*args*/) {
        return nullptr;
    }
};

void setFunctionTable(FunctionTable* table);  // borrowed; null: no built-ins
FunctionTable* functionTable();               // null when none is installed
uint64_t functionTableGeneration();           // changes whenever a table is installed: handles expire
}  // namespace SVM
