// The evaluation context of an expression: where its calls go and its names live.
#pragma once

#include <string>

#include "script/ScriptValue.h"

namespace SVM {

enum class SVMFunctionCallType { None = 0, Failed = 1, BuiltInFunction = 2, ScriptThread = 3 };

class ASTInput {
public:
    virtual ~ASTInput() = default;
    // vals is null for a call written without arguments; callType says what the call did.
    virtual ValuePtr runFunctionCall(const std::string& name, const ValueList* vals,
                                     SVMFunctionCallType& callType) = 0;
    virtual void setVariable(const std::string& valueString, const ValuePtr& value) = 0;
    virtual ValuePtr getVariable(const std::string& valueString) = 0;  // none when unset
    virtual ValuePtr resolveVariable(const ValuePtr& v) = 0;           // a name by its value, or v
    virtual void setDelayedReturnTarget(const ValuePtr& v) = 0;        // x = f(): where f's value goes
};

}  // namespace SVM
