// The seam to the built-in functions: the script library installs its table here.
#pragma once

#include <cstdint>
#include <string>

#include "script/ScriptValue.h"

namespace SVM {

// Built-ins a thread may do itself when their arguments are plain: an array handle, an index in
// range (ArraySize: an array). Anything else goes to the built-in, which reports what is wrong.
enum class Intrinsic : uint8_t {
    None,
    ArrayGet,     // (array, index): the element itself
    ArraySet,     // (array, index, value): no value
    ArrayAppend,  // (array, value): no value
    ArraySize     // (array): the element count
};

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
    // What the built-in of a handle does, when it is one a thread may do itself.
    virtual Intrinsic intrinsic(const void* /*handle*/) { return Intrinsic::None; }
};

namespace detail {
inline FunctionTable* g_functionTable = nullptr;
inline uint64_t g_functionTableGeneration = 1;
}  // namespace detail

void setFunctionTable(FunctionTable* table);  // borrowed; null: no built-ins
inline FunctionTable* functionTable() {  // null when none is installed
    return detail::g_functionTable;
}
inline uint64_t functionTableGeneration() {  // changes whenever a table is installed: handles expire
    return detail::g_functionTableGeneration;
}
}  // namespace SVM
