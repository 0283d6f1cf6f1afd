// Inside the built-in table: argument readers and the adapters that same-shaped handlers are made
// of. Every adapter reads its arguments through FunctionAccessors::arg, so a missing position is
// "absent", never an index past the list.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "host/core/Log.h"
#include "host/math/Math.h"
#include "script/ScriptThread.h"
#include "script/ScriptValue.h"
#include "script_library/builtins/FunctionAccessors.h"

namespace SVM::builtins {

using FA = FunctionAccessors;

// A built-in's name as a template argument: the adapters log it.
template <size_t N>
struct Name {
    constexpr Name(const char (&s)[N]) { std::copy_n(s, N, text); }  // NOLINT: implicit from a literal
    char text[N];
};

inline float number(const ValueList* args, size_t i) {
    ValuePtr v = FA::arg(args, i);
    return v ? v->getFloatValue() : 0.0f;
}

inline std::string text(const ValueList* args, size_t i) {
    ValuePtr v = FA::arg(args, i);
    return v ? v->getStringValue() : std::string();
}

// The scene object or the handle behind an argument; none when it has none.
inline host::SceneObject* objectArg(const ValueList* args, size_t i) {
    ValuePtr v = FA::arg(args, i);
    return v ? v->getGameObject() : nullptr;
}
inline SVMObjectAccessor* handleArg(const ValueList* args, size_t i) {
    ValuePtr v = FA::arg(args, i);
    return v ? v->getAccessor() : nullptr;
}

inline ValuePtr num(float f) {
    return ScriptValue::makeFloat(f);
}

// Thread-bound built-ins called at parse time, with no thread, say so and give no value.
inline bool needsThread(ScriptThread* call, const char* name) {
    if (call) return true;
    host::Log::warning(std::string(name) + " requires a running script thread");
    return false;
}

// ---- adapters ----

// One number in, one number out: abs, sqrt, sin, ...
template <float (*F)(float)>
ValuePtr numberFunction(ScriptThread*, const ValueList* args) {
    return num(F(number(args, 0)));
}

// A fact of the host as a number or a text; arguments are ignored.
template <float (*F)()>
ValuePtr hostNumber(ScriptThread*, const ValueList*) {
    return num(F());
}
template <std::string (*F)()>
ValuePtr hostText(ScriptThread*, const ValueList*) {
    return ScriptValue::makeString(F());
}

// Accepted for compatibility; does nothing and gives no value.
inline ValuePtr noValue(ScriptThread*, const ValueList*) {
    return nullptr;
}

// Two texts in, a truth value out.
template <bool (*F)(const std::string&, const std::string&)>
ValuePtr textTest(ScriptThread*, const ValueList* args) {
    return ScriptValue::makeBool(F(text(args, 0), text(args, 1)));
}

// One text in, one text out; an absent argument is an error.
template <std::string (*F)(std::string_view), Name N>
ValuePtr textMap(ScriptThread*, const ValueList* args) {
    if (!FA::arg(args, 0)) {
        host::Log::error(std::string("Function_") + N.text + ": requires one argument");
        return nullptr;
    }
    return ScriptValue::makeString(F(text(args, 0)));
}

// A vector from the host, arguments ignored.
template <host::Vector3 (*F)()>
ValuePtr vectorOf(ScriptThread*, const ValueList*) {
    return ScriptValue::makeVector(F());
}

// Makes the thread wait for an event, from the first argument's script object when Source.
template <EventForThreadToWait K, bool Source, Name N>
ValuePtr waitForEvent(ScriptThread* call, const ValueList* args) {
    if (!needsThread(call, N.text)) return nullptr;
    call->waitingFor = K;
    ValuePtr source = Source ? FA::arg(args, 0) : nullptr;
    call->waitingForSource = source ? source->getSVMObject() : nullptr;
    return nullptr;
}

}  // namespace SVM::builtins
