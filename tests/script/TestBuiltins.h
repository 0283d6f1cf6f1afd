// A small built-in table for the script core's tests: the few built-ins the self-check scripts call.
#pragma once

#include <cmath>
#include <string>

#include "host/core/Log.h"
#include "script/FunctionTable.h"
#include "script/bindings/SVMObjectAccessor.h"
#include "script/ScriptThread.h"

namespace scripttest {

class TestBuiltins final : public SVM::FunctionTable {
public:
    // Takes over as the global table and remembers the one before, which the destructor puts back.
    // Nested instances must therefore be destroyed in the reverse order of their creation.
    TestBuiltins() : m_previous(SVM::functionTable()) { SVM::setFunctionTable(this); }
    ~TestBuiltins() override { SVM::setFunctionTable(m_previous); }

    int calls = 0;

    SVM::ValuePtr callFunction(SVM::ScriptThread* call, const std::string& name, const SVM::ValueList* args,
                               bool& found) override {
        // Taken as known until no name below matches, when the last lines set it back to false. A
        // null result with found true thus means a known built-in without a value. The call count
        // takes in unknown names too.
        found = true;
        ++calls;
        auto arg = [&](size_t i) -> float {
            // A missing or null argument counts as 0, so makeVec3(1) gives (1, 0, 0).
            return args && i < args->size() && (*args)[i] ? (*args)[i]->getFloatValue() : 0.0f;
        };
        if (name == "sin") return SVM::ScriptValue::makeFloat(std::sin(arg(0)));
        if (name == "sqrt") return SVM::ScriptValue::makeFloat(std::sqrt(arg(0)));
        if (name == "asin") return SVM::ScriptValue::makeFloat(std::asin(arg(0)));
        if (name == "breakpoint") return nullptr;
        if (name == "printf") {
            if (args)
                for (const auto& v : *args)
                    host::Log::info("[SVM]: " + (v ? v->getStringValue() : std::string()));
            return nullptr;
        }
        if (name == "makeArray") return SVM::ScriptValue::makeArray(args ? *args : SVM::ValueList{});
        if (name == "makeVec3") return SVM::ScriptValue::makeVector({arg(0), arg(1), arg(2)});
        // Returns at once and leaves the count on the calling thread, cut to a whole number: 2.9
        // gives 2.
        if (name == "delay_frames") {
            if (call) call->curDelayFrames = static_cast<int>(arg(0));
            return nullptr;
        }
        if (name == "five") return SVM::ScriptValue::makeFloat(5);
        found = false;
        return nullptr;
    }

private:
    SVM::FunctionTable* m_previous;
};

}  // namespace scripttest
