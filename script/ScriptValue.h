// The one value type of the script machine: a kind tag plus its payload, shared by reference.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Reflection.h"
#include "host/math/Math.h"

namespace host {
class Component;
class Object;
class SceneObject;
class Transform;
}  // namespace host

namespace SVM {

class ASTInput;
class SVMObject;
class ScriptBinaryStream;
class ScriptThread;
class SVMObjectAccessor;
class ScriptValue;

using ValuePtr = std::shared_ptr<ScriptValue>;  // null is "no value", which differs from a Null value
using ValueList = std::vector<ValuePtr>;

#define SVM_VALUE_TYPE_(X) \
    X(Null, 0) X(Float, 1) X(String, 2) X(Variable, 3) X(SVMObject, 4) X(Vector3, 5) X(ScriptThread, 6) X(BinaryStream, 7)
HOST_ENUM(ValueType, uint8_t, SVM_VALUE_TYPE_)

std::string valueTypeName(ValueType t);  // "Null", "Float", ...

// Numbers as texts at run time: "." decimal point, "," digit grouping, white space around, a sign,
// an exponent, "Infinity"/"NaN". Out-of-range texts read as infinity or 0.
std::optional<float> readNumberText(std::string_view s);
std::string formatNumber(float v);  // general form, at most 7 significant digits

class ScriptValue {
public:
    std::shared_ptr<ScriptThread> scriptThread;        // of a ScriptThread value
    std::shared_ptr<ScriptBinaryStream> binaryStream;  // of a BinaryStream value
    ValueType type = ValueType::Null;
    float valueFloat = 0;                        // the stored number: set for Float only
    std::string valueString;                     // text of a String, name (path) of a Variable
    host::Vector3 vec3;                          // set for Vector3 only
    std::shared_ptr<SVMObjectAccessor> valueGo;  // the handle of an SVMObject value
    ASTInput* src = nullptr;                     // borrowed: the context that made a literal or name;
                                                 // it outlives every value it made

    static ValuePtr makeNull();
    static ValuePtr makeFloat(float v);
    static ValuePtr makeBool(bool v);  // Float 1 or 0
    static ValuePtr makeString(std::string s);
    static ValuePtr makeKind(ValueType t, std::string s);  // Variable values
    static ValuePtr makeVariable(std::string name, ASTInput* src);
    static ValuePtr makeVector(host::Vector3 v);
    static ValuePtr makeThread(std::shared_ptr<ScriptThread> t);
    static ValuePtr makeStream(std::shared_ptr<ScriptBinaryStream> s);
    static ValuePtr makeObject(std::shared_ptr<SVMObjectAccessor> handle);
    static ValuePtr makeArray(ValueList elements);  // SVMObject holding a new value list
    // Scene constructors, defined with the bindings (script/bindings), which know the scene.
    static ValuePtr makeObject(SVMObject* scriptObject);     // a new handle on it
    static ValuePtr makeObject(host::SceneObject* object);   // none: a Null value; else its script object
    static ValuePtr makeObject(host::Transform* transform);  // its object's script object

    // Readers; none of them changes the value.
    std::string getStringValue() const;
    float getFloatValue() const;
    int getIntValue() const;  // truncated toward zero; NaN 0, saturated to int32
    bool isFalse() const;
    bool isTrue() const { return !isFalse(); }
    host::Vector3 getVec3() const { return vec3; }
    host::Color getColor() const;
    std::string getVariableName() const;
    bool isVec3() const { return type == ValueType::Vector3; }
    bool isBinaryStream() const { return type == ValueType::BinaryStream; }
    bool isArray() const;
    bool isNonNumericalString() const;
    ScriptBinaryStream* getBinaryStream() const { return binaryStream.get(); }
    int getStreamSize() const;
    int getStreamPosition() const;
    int getArraySize() const;
    void shuffleArray() const;

    // Writers: the only in-place changes, seen through every holder of the value.
    host::Vector3 getVec3OrPosition() const;  // a vector, else the handle's world position
    // Handle readers: none for a value without a handle.
    host::Transform* getTransform() const;
    host::SceneObject* getGameObject() const;
    SVMObject* getSVMObject() const;
    SVMObjectAccessor* getAccessor() const { return type == ValueType::SVMObject ? valueGo.get() : nullptr; }
    // A callback path: a text with "::" as it is, else prefixed with the caller's file and "::".
    std::string getFullFunctionName(const ScriptThread* caller) const;

    void setX(float f);
    void setY(float f);
    void setZ(float f);

    // Operators of the language; each makes a new value (see opAdd for the one exception).
    static ValuePtr opAdd(const ValuePtr& l,
                          const ValuePtr& r);  // l may be none: r itself (or "NULL" + text)
    static ValuePtr opSub(const ScriptValue& l, const ScriptValue& r);
    static ValuePtr opMul(const ScriptValue& l, const ScriptValue& r);
    static ValuePtr opDiv(const ScriptValue& l, const ScriptValue& r);
    static ValuePtr opLess(const ScriptValue& l, const ScriptValue& r);
    static ValuePtr opMore(const ScriptValue& l, const ScriptValue& r);
    static ValuePtr opLessEq(const ScriptValue& l, const ScriptValue& r);
    static ValuePtr opMoreEq(const ScriptValue& l, const ScriptValue& r);
    ValuePtr myEquals(const ScriptValue& b) const;  // the script's ==
    static ValuePtr opNot(const ScriptValue& v);    // 1 when the stored number is ~0
};

}  // namespace SVM
