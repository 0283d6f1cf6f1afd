#include "script/ASTVariableList.h"

#include <cmath>

#include "host/core/Log.h"
#include "script/ObjectBindings.h"

namespace SVM {

namespace {

constexpr float NORMALIZE_BELOW = 0.00001f;  // shorter vectors normalise to zero
constexpr float ASSERT_TOLERANCE = 0.01f;

ValuePtr readVectorMember(const host::Vector3& v, const std::string& member) {
    if (member == "x") return ScriptValue::makeFloat(v.x);
    if (member == "y") return ScriptValue::makeFloat(v.y);
    if (member == "z") return ScriptValue::makeFloat(v.z);
    if (member == "magnitude") return ScriptValue::makeFloat(std::sqrt(v.sqrMagnitude()));
    if (member == "sqrMagnitude") return ScriptValue::makeFloat(v.sqrMagnitude());
    if (member == "normalized") {
        float len = std::sqrt(v.sqrMagnitude());
        return ScriptValue::makeVector(len > NORMALIZE_BELOW ? v / len : host::Vector3::zero());
    }
    host::Log::error("Unknown member of Vector3 " + member);
    return ScriptValue::makeNull();
}

}  // namespace

std::string ASTVariableValue::getStringValue() const {
    return value ? value->getStringValue() : "NULL";
}

ASTVariableValue& ASTVariableList::registerVariable(const std::string& name) {
    auto it = m_index.find(name);
    if (it != m_index.end()) return vars[it->second];
    m_index.emplace(name, vars.size());
    vars.push_back({nullptr, name});
    return vars.back();
}

ASTVariableValue* ASTVariableList::findVariable(const std::string& name) {
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : &vars[it->second];
}

const ASTVariableValue* ASTVariableList::findVariable(const std::string& name) const {
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : &vars[it->second];
}

ValuePtr ASTVariableList::getVariableInternal(const std::string& path) {
    if (path.empty()) return nullptr;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos) {
        if (path[0] == '$') return objectBindings().namedObject(path.substr(1));
        const ASTVariableValue* v = findVariable(path);
        return v ? v->value : nullptr;
    }
    std::string owner = path.substr(0, dot);
    std::string member = path.substr(dot + 1);
    if (!owner.empty() && owner[0] == '$') {
        ValuePtr found;
        if (objectBindings().readNamedMember(owner.substr(1), member, found)) return found;
        // "$Door.position.x": no object is named "Door.position", so read $Door.position and take x.
        if (owner.find('.') == std::string::npos) return ScriptValue::makeNull();
    }
    ValuePtr o = getVariableInternal(owner);
    if (!o) {
        host::Log::error("getVariableInternal: " + owner + " is null (of " + member + ")");
        return ScriptValue::makeNull();
    }
    if (o->type == ValueType::Vector3) return readVectorMember(o->vec3, member);
    if (o->type == ValueType::SVMObject) {
        if (!o->valueGo) return ScriptValue::makeNull();
        return objectBindings().getProperty(*o->valueGo, member);
    }
    host::Log::error(std::string("Owner is not an object, it's ") + valueTypeName(o->type) + ", can't get " +
                     member + "!");
    return ScriptValue::makeNull();
}

void ASTVariableList::setVariableInternal(const std::string& path, const ValuePtr& value) {
    size_t dot = path.find('.');
    if (dot == std::string::npos) {
        registerVariable(path).value = value;
        return;
    }
    std::string owner = path.substr(0, dot);
    std::string member = path.substr(dot + 1);
    if (!owner.empty() && owner[0] == '$') {
        objectBindings().writeNamedMember(owner.substr(1), member, value);
        return;
    }
    ASTVariableValue* v = findVariable(owner);
    if (!v || !v->value) return;
    ValuePtr o = v->value;  // held: the write may replace the variable
    if (o->type == ValueType::SVMObject) {
        if (o->valueGo) objectBindings().setProperty(*o->valueGo, member, value);
    } else if (o->type == ValueType::Vector3) {
        float f = value ? value->getFloatValue() : 0.0f;
        if (member == "x")
            o->setX(f);
        else if (member == "y")
            o->setY(f);
        else if (member == "z")
            o->setZ(f);
    }
}

bool ASTVariableList::assertVariable(const std::string& name, float expected) const {
    const ASTVariableValue* v = findVariable(name);
    if (!v) {
        host::Log::error("assertVariable: " + name + " is not present at all, it should be " +
                         formatNumber(expected));
        return false;
    }
    float actual = v->value ? v->value->getFloatValue() : 0.0f;
    if (std::fabs(actual - expected) <= ASSERT_TOLERANCE) return true;
    host::Log::error("assertVariable: " + name + " has wrong value, has " + v->getStringValue() +
                     ",  should be " + formatNumber(expected));
    return false;
}

bool ASTVariableList::assertVariable(const std::string& name, const std::string& expected) const {
    const ASTVariableValue* v = findVariable(name);
    if (!v) return false;
    if (v->getStringValue() == expected) return true;
    host::Log::error("assertVariable: " + name + " has wrong value, has " + v->getStringValue() +
                     ",  should be " + expected);
    return false;
}

}  // namespace SVM
