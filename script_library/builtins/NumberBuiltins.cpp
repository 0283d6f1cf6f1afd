// Built-ins of numbers, random values, texts and arrays.
#include <cmath>

#include "host/core/Random.h"
#include "host/core/Letters.h"
#include "host/core/Text.h"
#include "script/bindings/SVMObjectAccessor.h"
#include "script_library/builtins/FunctionAccessors_local.h"
#include "script_library/properties/StringExtensions.h"

namespace SVM {

using namespace builtins;

namespace {

float absOf(float x) {
    return std::fabs(x);
}
// A negative number gives NaN, with no log entry; rangeBounds is where such a result is refused if
// a script passes it on as a bound.
float sqrtOf(float x) {
    return std::sqrt(x);
}
// The angle functions work in double precision and round once to the script's float.
float sinOf(float x) {
    return static_cast<float>(std::sin(static_cast<double>(x)));
}
float cosOf(float x) {
    return static_cast<float>(std::cos(static_cast<double>(x)));
}
// Outside -1 to 1 the result is NaN, and the same goes for acosOf. A sine that rounding has pushed
// just above 1 is enough to cause it.
float asinOf(float x) {
    return static_cast<float>(std::asin(static_cast<double>(x)));
}
float acosOf(float x) {
    return static_cast<float>(std::acos(static_cast<double>(x)));
}
float atanOf(float x) {
    return static_cast<float>(std::atan(static_cast<double>(x)));
}
// The factor is pi / 180, so 180 gives about 3.1415926. The angle functions above take radians, so
// scripts holding degrees convert first.
float degToRad(float x) {
    return x * 0.017453292f;
}
float radToDeg(float x) {
    return x * 57.29578f;
}

host::Vector3 onUnitSphere() {
    return host::Random::onUnitSphere();
}
host::Vector3 insideUnitSphere() {
    return host::Random::insideUnitSphere();
}
// The point is lifted into the plane z = 0 because vectorOf accepts functions that return a
// Vector3.
host::Vector3 insideUnitCircle() {
    host::Vector2 p = host::Random::insideUnitCircle();
    return {p.x, p.y, 0};
}

// An empty part is found at position 0, so the answer is true; an absent second argument reads as
// an empty text and gives the same.
bool contains(const std::string& s, const std::string& part) {
    return s.find(part) != std::string::npos;
}
bool containsIgnoreCase(const std::string& s, const std::string& part) {
    return StringExtensions::Contains(s, part, StringComparison::OrdinalIgnoreCase);
}
bool startsWith(const std::string& s, const std::string& prefix) {
    return host::text::startsWith(s, prefix);
}

// Number of UTF-16 units the text would take.
size_t utf16Length(const std::string& s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Plain char may be signed, in which case a lead byte such as 0xF0 would be negative and
        // fail the comparison below.
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Bytes of the form 10xxxxxx continue a UTF-8 character whose lead byte has already been
        // counted.
        if ((c & 0xC0) == 0x80) continue;
        // A lead byte from 0xF0 up starts a four-byte character, which takes a surrogate pair in
        // UTF-16. The seven bytes 61, C3 A9, F0 9F 98 80 give 1 + 1 + 2 = 4.
        n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

// The pointer is borrowed from the value and owns nothing, so it must not outlive that value.
// Absent arguments and values of other kinds both give nullptr, and callers wanting separate
// messages test for absence first.
SVMObjectAccessor* arrayOf(const ValuePtr& v) {
    return v && v->isArray() ? v->valueGo.get() : nullptr;
}

// addToArrayEnd and addToArrayFront: the array, then the element.
template <void (SVMObjectAccessor::*Add)(const ValuePtr&), Name N>
ValuePtr addToArray(ScriptThread*, const ValueList* args) {
    // Add is a member pointer fixed at compile time, so both built-ins share this body. An absent
    // element is passed on as an empty pointer, not rejected.
    SVMObjectAccessor* h = arrayOf(FA::arg(args, 0));
    if (!h)
        host::Log::error(std::string("Function_") + N.text + ": first argument should be an array");
    else
        (h->*Add)(FA::arg(args, 1));
    return nullptr;
}

// The two bounds of randomRange and randomRangeInteger: false, after the warning, when they are
// missing, none or not numbers.
bool rangeBounds(const ValueList* args, const char* name) {
    // The checks build on each other: number() turns an absent argument into 0, so absence must be
    // caught before the NaN test. NaN has to be refused because it compares false with everything,
    // which would defeat the ordering of the bounds in the callers.
    const char* problem = nullptr;
    if (FA::argCount(args) < 2)
        problem = "requires two arguments";
    else if (!FA::arg(args, 0) || !FA::arg(args, 1))
        problem = "requires two NON-null arguments";
    else if (std::isnan(number(args, 0)) || std::isnan(number(args, 1)))
        problem = "bounds are not numbers";
    if (problem) host::Log::warning(std::string("Function_") + name + ": " + problem);
    return problem == nullptr;
}

// setArrayElement and insertToArray: the array, the position, then the element.
template <void (SVMObjectAccessor::*Put)(int, const ValuePtr&), Name N>
ValuePtr putInArray(ScriptThread*, const ValueList* args) {
    SVMObjectAccessor* h = arrayOf(FA::arg(args, 0));
    if (!h) {
        host::Log::error(std::string("Function_") + N.text + ": first argument should be an array");
        return nullptr;
    }
    // An absent position counts as 0. A given one is handed on as it is, negative or past the end
    // included.
    ValuePtr i = FA::arg(args, 1);
    (h->*Put)(i ? i->getIntValue() : 0, FA::arg(args, 2));
    return nullptr;
}

}  // namespace

// ---- numbers ----

const FA::Handler FA::Function_abs = numberFunction<absOf>;
const FA::Handler FA::Function_sqrt = numberFunction<sqrtOf>;
const FA::Handler FA::Function_sin = numberFunction<sinOf>;
const FA::Handler FA::Function_cos = numberFunction<cosOf>;
const FA::Handler FA::Function_asin = numberFunction<asinOf>;
const FA::Handler FA::Function_acos = numberFunction<acosOf>;
const FA::Handler FA::Function_Atan = numberFunction<atanOf>;
const FA::Handler FA::Function_deg2rad = numberFunction<degToRad>;
const FA::Handler FA::Function_rad2deg = numberFunction<radToDeg>;

ValuePtr FunctionAccessors::Function_Atan2(ScriptThread*, const ValueList* a) {
    // The order is y, then x, as in std::atan2, and the signs of both choose the quadrant: (1, -1)
    // gives about 2.356, where atan of their quotient would give -0.785.
    const double y = number(a, 0), x = number(a, 1);
    return num(static_cast<float>(std::atan2(y, x)));
}

ValuePtr FunctionAccessors::Function_makeVec3(ScriptThread*, const ValueList* a) {
    // Missing components read as 0, so a single argument of 1 makes (1, 0, 0).
    return ScriptValue::makeVector({number(a, 0), number(a, 1), number(a, 2)});
}

// ---- random values ----

ValuePtr FunctionAccessors::Function_randomRange(ScriptThread*, const ValueList* args) {
    if (!rangeBounds(args, "randomRange")) return nullptr;
    float a = number(args, 0), b = number(args, 1);
    // Equal bounds return the bound itself without drawing a random number.
    if (a == b) return num(a);
    // Bounds may come in either order: 5 and 2 are drawn as 2 to 5.
    return num(host::Random::range(std::min(a, b), std::max(a, b)));
}

ValuePtr FunctionAccessors::Function_randomRangeInteger(ScriptThread*, const ValueList* args) {
    if (!rangeBounds(args, "randomRangeInteger")) return nullptr;
    // Reading through arg without a test is allowed only because rangeBounds has already refused
    // absent bounds.
    int a = arg(args, 0)->getIntValue(), b = arg(args, 1)->getIntValue();
    if (b < a) std::swap(a, b);
    // Results travel as floats, which hold whole numbers exactly up to 16777216; larger ones may
    // be rounded.
    return num(static_cast<float>(host::Random::range(a, b)));
}

const FA::Handler FA::Function_randomVector3OnUnitSphere = vectorOf<onUnitSphere>;
const FA::Handler FA::Function_randomVector3InsideUnitSphere = vectorOf<insideUnitSphere>;
const FA::Handler FA::Function_randomVector2InsideUnitCircle = vectorOf<insideUnitCircle>;

ValuePtr FunctionAccessors::Function_chooseRandomly(ScriptThread*, const ValueList* args) {
    size_t n = argCount(args);
    if (n == 0) return nullptr;
    // With three arguments the index should be 0, 1 or 2, which relies on the integer range
    // leaving out its upper bound. An index of 3 would read as absent.
    return arg(args, static_cast<size_t>(host::Random::range(0, static_cast<int>(n))));
}

// ---- texts ----

ValuePtr FunctionAccessors::Function_strlen(ScriptThread*, const ValueList* a) {
    return num(static_cast<float>(utf16Length(text(a, 0))));
}
const FA::Handler FA::Function_strContains = textTest<contains>;
const FA::Handler FA::Function_strContainsIgnoreCase = textTest<containsIgnoreCase>;
const FA::Handler FA::Function_startsWith = textTest<startsWith>;
// textMap logs an error and gives no value for an absent argument, whereas the text tests above
// treat it as an empty text.
const FA::Handler FA::Function_toUpper = textMap<host::text::toUpperLetters, "toUpper">;
const FA::Handler FA::Function_toLower = textMap<host::text::toLowerLetters, "toLower">;

// ---- arrays ----

ValuePtr FunctionAccessors::Function_makeArray(ScriptThread*, const ValueList* args) {
    // The conditional yields a copy of the argument list, so the new array does not share the
    // caller's list. A null list makes an empty array.
    return ScriptValue::makeArray(args ? *args : ValueList{});
}

ValuePtr FunctionAccessors::Function_getArrayElement(ScriptThread*, const ValueList* args) {
    ValuePtr a = arg(args, 0);
    if (!a) {
        host::Log::error("Function_getArrayElement: first argument is NULL");
        return nullptr;
    }
    SVMObjectAccessor* h = arrayOf(a);
    if (!h) {
        host::Log::error("Function_getArrayElement: first argument should be an array");
        return nullptr;
    }
    ValuePtr i = arg(args, 1);
    // An absent position reads element 0.
    return h->getArrayElement(i ? i->getIntValue() : 0);
}

const FA::Handler FA::Function_setArrayElement = putInArray<&SVMObjectAccessor::setArrayElement, "setArrayElement">;

const FA::Handler FA::Function_addToArrayEnd = addToArray<&SVMObjectAccessor::addToArrayEnd, "addToArrayEnd">;
const FA::Handler FA::Function_addToArrayFront =
    addToArray<&SVMObjectAccessor::addToArrayFront, "addToArrayFront">;

const FA::Handler FA::Function_insertToArray = putInArray<&SVMObjectAccessor::insertToArray, "insertToArray">;

ValuePtr FunctionAccessors::Function_radomizeArrayOrder(ScriptThread*, const ValueList* args) {
    if (argCount(args) == 0) {
        host::Log::error("Function_radomizeArrayOrder - first argument is required");
        return nullptr;
    }
    ValuePtr a = arg(args, 0);
    if (!a) {
        host::Log::error("Function_radomizeArrayOrder - first argument is NULL");
        return nullptr;
    }
    if (!a->isArray()) {
        host::Log::error("Function_radomizeArrayOrder - first argument is not an array");
        return nullptr;
    }
    a->shuffleArray();
    // The shuffle works in place and the same value is returned, so the argument and the result
    // are one array, not two.
    return a;
}

}  // namespace SVM
