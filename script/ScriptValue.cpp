#include "script/ScriptValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "host/core/Log.h"
#include "host/core/Text.h"
#include "script/ASTInput.h"
#include "script/ObjectBindings.h"
#include "script/ScriptBinaryStream.h"
#include "script/ScriptThread.h"

namespace SVM {

namespace {

constexpr double FALSE_BELOW = 0.0001;  // a number this close to 0 is false
constexpr double EQUAL_BELOW = 0.001;   // == on numbers
constexpr int MAX_VARIABLE_HOPS = 64;   // a static may name a static that names it back

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

float toFloatSaturated(double d) {
    if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
    if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (d < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

}  // namespace

std::string valueTypeName(ValueType t) {
    return host::enumName(t);
}

std::optional<float> readNumberText(std::string_view s) {
    s = host::text::trim(s);
    std::string clean;
    clean.reserve(s.size());
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean.push_back(s[i++]);
    std::string_view rest = s.substr(i);
    if (rest == "Infinity")
        return clean == "-" ? -std::numeric_limits<float>::infinity()
                            : std::numeric_limits<float>::infinity();
    if (rest == "NaN" && clean.empty()) return std::numeric_limits<float>::quiet_NaN();
    if (!clean.empty() && clean[0] == '+') clean.clear();
    bool digits = false;
    // Integer part: group separators are allowed once a digit was seen.
    for (; i < s.size(); ++i) {
        if (isDigit(s[i])) {
            clean.push_back(s[i]);
            digits = true;
        } else if (s[i] == ',' && digits) {
            continue;
        } else {
            break;
        }
    }
    if (i < s.size() && s[i] == '.') {
        clean.push_back('.');
        for (++i; i < s.size() && isDigit(s[i]); ++i) {
            clean.push_back(s[i]);
            digits = true;
        }
    }
    if (!digits) return std::nullopt;
    bool exponentUp = true;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        clean.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            exponentUp = s[i] == '+';
            clean.push_back(s[i++]);
        }
        bool expDigits = false;
        for (; i < s.size() && isDigit(s[i]); ++i) {
            clean.push_back(s[i]);
            expDigits = true;
        }
        if (!expDigits) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    double d = 0;
    auto r = std::from_chars(clean.data(), clean.data() + clean.size(), d);
    if (r.ec == std::errc::result_out_of_range) {
        bool negative = !clean.empty() && clean[0] == '-';
        if (!exponentUp) return negative ? -0.0f : 0.0f;
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    if (r.ec != std::errc() || r.ptr != clean.data() + clean.size()) return std::nullopt;
    return toFloatSaturated(d);
}

std::string formatNumber(float v) {
    return host::text::formatFloat(v);
}

// ---- constructors ----

ValuePtr ScriptValue::makeNull() {
    return std::make_shared<ScriptValue>();
}

ValuePtr ScriptValue::makeFloat(float v) {
    auto p = std::make_shared<ScriptValue>();
    p->type = ValueType::Float;
    p->valueFloat = v;
    return p;
}

ValuePtr ScriptValue::makeBool(bool v) {
    return makeFloat(v ? 1.0f : 0.0f);
}

ValuePtr ScriptValue::makeString(std::string s) {
    return makeKind(ValueType::String, std::move(s));
}

ValuePtr ScriptValue::makeKind(ValueType t, std::string s) {
    auto p = std::make_shared<ScriptValue>();
    p->type = t;
    p->valueString = std::move(s);
    return p;
}

ValuePtr ScriptValue::makeVariable(std::string name, ASTInput* src) {
    auto p = makeKind(ValueType::Variable, std::move(name));
    p->src = src;
    return p;
}

ValuePtr ScriptValue::makeVector(host::Vector3 v) {
    auto p = std::make_shared<ScriptValue>();
    p->type = ValueType::Vector3;
    p->vec3 = v;
    return p;
}

ValuePtr ScriptValue::makeThread(std::shared_ptr<ScriptThread> t) {
    auto p = std::make_shared<ScriptValue>();
    p->type = ValueType::ScriptThread;
    p->scriptThread = std::move(t);
    return p;
}

ValuePtr ScriptValue::makeStream(std::shared_ptr<ScriptBinaryStream> s) {
    auto p = std::make_shared<ScriptValue>();
    p->type = ValueType::BinaryStream;
    p->binaryStream = std::move(s);
    return p;
}

ValuePtr ScriptValue::makeObject(std::shared_ptr<SVMObjectAccessor> handle) {
    auto p = std::make_shared<ScriptValue>();
    p->type = ValueType::SVMObject;
    p->valueGo = std::move(handle);
    return p;
}

ValuePtr ScriptValue::makeArray(ValueList elements) {
    return makeObject(objectBindings().arrayHandle(std::make_shared<ValueList>(std::move(elements))));
}

// ---- readers ----

host::Vector3 ScriptValue::getVec3OrPosition() const {
    if (type == ValueType::Vector3) return vec3;
    SVMObjectAccessor* h = getAccessor();
    return h ? objectBindings().position(*h) : host::Vector3::zero();
}

host::Transform* ScriptValue::getTransform() const {
    SVMObjectAccessor* h = getAccessor();
    return h ? objectBindings().transform(*h) : nullptr;
}

host::SceneObject* ScriptValue::getGameObject() const {
    SVMObjectAccessor* h = getAccessor();
    return h ? objectBindings().gameObject(*h) : nullptr;
}

SVMObject* ScriptValue::getSVMObject() const {
    SVMObjectAccessor* h = getAccessor();
    return h ? objectBindings().scriptObject(*h) : nullptr;
}

std::string ScriptValue::getFullFunctionName(const ScriptThread* caller) const {
    std::string text = getStringValue();
    if (text.empty() || text.find("::") != std::string::npos) return text;
    const ScriptThreadCall* frame = caller ? caller->getTopCall() : nullptr;
    if (!frame || !frame->function) {
        host::Log::warning("getFullFunctionName: no running script function to take the file of " + text +
                           " from, kept as it is");
        return text;
    }
    return frame->getFileName() + "::" + text;
}

std::string ScriptValue::getStringValue() const {
    switch (type) {
        case ValueType::Float:
            return formatNumber(valueFloat);
        case ValueType::String:
            return valueString;
        case ValueType::SVMObject:
            return "[Object=" + (valueGo ? objectBindings().shortName(*valueGo) : std::string("GenericSVMObject")) +
                   "]";
        case ValueType::Vector3:
            return host::text::formatVector(vec3);
        default:
            return "";
    }
}

float ScriptValue::getFloatValue() const {
    const ScriptValue* v = this;
    ValuePtr hold;  // keeps each looked-up value alive while it is read
    for (int hop = 0; hop <= MAX_VARIABLE_HOPS; ++hop) {
        switch (v->type) {
            case ValueType::Float:
                return v->valueFloat;
            case ValueType::String:
                return readNumberText(v->valueString).value_or(0.0f);
            case ValueType::Variable:
                if (!v->src) return 0;
                hold = v->src->getVariable(v->valueString);
                if (!hold) return 0;
                v = hold.get();
                break;
            default:
                return 0;
        }
    }
    host::Log::warning("ScriptValue::getFloatValue: variable " + valueString + " names itself, read as 0");
    return 0;
}

int ScriptValue::getIntValue() const {
    float f = getFloatValue();
    if (std::isnan(f)) return 0;
    if (f >= 2147483647.0f) return std::numeric_limits<int>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}

bool ScriptValue::isFalse() const {
    switch (type) {
        case ValueType::Float:
            return std::fabs(static_cast<double>(valueFloat)) < FALSE_BELOW;
        case ValueType::String:
            return valueString.empty();
        case ValueType::SVMObject:
            return !valueGo;
        default:
            return true;
    }
}

host::Color ScriptValue::getColor() const {
    if (type == ValueType::Vector3) return {vec3.x, vec3.y, vec3.z, 1};
    if (type == ValueType::String) {
        const std::string& s = valueString;
        if (s == "red") return {1, 0, 0, 1};
        if (s == "green") return {0, 1, 0, 1};
        if (s == "gray") return {0.5f, 0.5f, 0.5f, 1};
        if (s == "blue") return {0, 0, 1, 1};
        if (s == "black") return {0, 0, 0, 1};
        if (s == "yellow") return {1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
    }
    return {1, 1, 1, 1};
}

std::string ScriptValue::getVariableName() const {
    return type == ValueType::Variable ? valueString : "";
}

bool ScriptValue::isArray() const {
    return type == ValueType::SVMObject && valueGo && objectBindings().arraySize(*valueGo) >= 0;
}

bool ScriptValue::isNonNumericalString() const {
    return type == ValueType::String && !readNumberText(valueString).has_value();
}

int ScriptValue::getStreamSize() const {
    return binaryStream ? binaryStream->getSize() : 0;
}
int ScriptValue::getStreamPosition() const {
    return binaryStream ? binaryStream->getPosition() : 0;
}

int ScriptValue::getArraySize() const {
    return type == ValueType::SVMObject && valueGo ? std::max(0, objectBindings().arraySize(*valueGo)) : 0;
}

void ScriptValue::shuffleArray() const {
    if (type == ValueType::SVMObject && valueGo) objectBindings().shuffleArray(*valueGo);
}

void ScriptValue::setX(float f) {
    if (type == ValueType::Vector3) vec3.x = f;
}
void ScriptValue::setY(float f) {
    if (type == ValueType::Vector3) vec3.y = f;
}
void ScriptValue::setZ(float f) {
    if (type == ValueType::Vector3) vec3.z = f;
}

// ---- operators ----

ValuePtr ScriptValue::opAdd(const ValuePtr& l, const ValuePtr& r) {
    if (!l) {
        if (r->type == ValueType::String) return makeString("NULL" + r->valueString);
        return r;
    }
    if (l->type == ValueType::String || r->type == ValueType::String)
        return makeString(l->getStringValue() + r->getStringValue());
    if (l->type == ValueType::Vector3 && r->type == ValueType::Vector3) return makeVector(l->vec3 + r->vec3);
    return makeFloat(l->valueFloat + r->valueFloat);
}

ValuePtr ScriptValue::opSub(const ScriptValue& l, const ScriptValue& r) {
    if (l.type == ValueType::Vector3 && r.type == ValueType::Vector3) return makeVector(l.vec3 - r.vec3);
    return makeFloat(l.valueFloat - r.getFloatValue());
}

ValuePtr ScriptValue::opMul(const ScriptValue& l, const ScriptValue& r) {
    if (l.type == ValueType::Vector3) return makeVector(l.vec3 * r.getFloatValue());
    if (r.type == ValueType::Vector3) return makeVector(r.vec3 * l.getFloatValue());
    return makeFloat(l.valueFloat * r.getFloatValue());
}

ValuePtr ScriptValue::opDiv(const ScriptValue& l, const ScriptValue& r) {
    if (l.type == ValueType::Vector3) return makeVector(l.vec3 / r.getFloatValue());
    return makeFloat(l.valueFloat / r.getFloatValue());
}

ValuePtr ScriptValue::opLess(const ScriptValue& l, const ScriptValue& r) {
    return makeBool(l.getFloatValue() < r.getFloatValue());
}
ValuePtr ScriptValue::opMore(const ScriptValue& l, const ScriptValue& r) {
    return makeBool(l.getFloatValue() > r.getFloatValue());
}
ValuePtr ScriptValue::opLessEq(const ScriptValue& l, const ScriptValue& r) {
    return makeBool(l.getFloatValue() <= r.getFloatValue());
}
ValuePtr ScriptValue::opMoreEq(const ScriptValue& l, const ScriptValue& r) {
    return makeBool(l.getFloatValue() >= r.getFloatValue());
}

ValuePtr ScriptValue::myEquals(const ScriptValue& b) const {
    if (type == ValueType::SVMObject) return makeBool(b.isTrue());
    if (b.type == ValueType::SVMObject) return makeBool(isTrue());
    if (isNonNumericalString() || b.isNonNumericalString() ||
        (type == ValueType::String && b.type == ValueType::String))
        return makeBool(getStringValue() == b.getStringValue());
    float diff = getFloatValue() - b.getFloatValue();
    return makeBool(std::fabs(static_cast<double>(diff)) < EQUAL_BELOW);
}

ValuePtr ScriptValue::opNot(const ScriptValue& v) {
    return makeBool(std::fabs(static_cast<double>(v.valueFloat)) < FALSE_BELOW);
}

}  // namespace SVM
