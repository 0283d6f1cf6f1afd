// The value conventions every property table follows: how written values are read (a missing
// value counts as a Null value, as everywhere in the language) and how results are made.
#pragma once

#include <memory>
#include <string>

#include "host/math/Math.h"
#include "script/ScriptValue.h"

namespace host {
class Transform;
}

namespace SVM {

class SVMObjectAccessor;

namespace props {

const ScriptValue& valueOf(const ValuePtr& v);  // none reads as a Null value
inline float number(const ValuePtr& v) { return valueOf(v).getFloatValue(); }
inline int whole(const ValuePtr& v) { return valueOf(v).getIntValue(); }  // toward zero, saturated
inline std::string text(const ValuePtr& v) { return valueOf(v).getStringValue(); }
inline host::Vector3 vec(const ValuePtr& v) { return valueOf(v).getVec3(); }
inline host::Color color(const ValuePtr& v) { return valueOf(v).getColor(); }
inline bool truth(const ValuePtr& v) { return v && v->isTrue(); }
inline SVMObjectAccessor* handle(const ValuePtr& v) { return v ? v->getAccessor() : nullptr; }

inline ValuePtr num(float f) { return ScriptValue::makeFloat(f); }
inline ValuePtr flag(bool b) { return ScriptValue::makeBool(b); }
inline ValuePtr vector(host::Vector3 v) { return ScriptValue::makeVector(v); }
inline ValuePtr str(const std::string& s) { return ScriptValue::makeString(s); }
ValuePtr handleValue(std::shared_ptr<SVMObjectAccessor> h);  // an object value holding h
ValuePtr emptyHandle();                                      // an object value holding nothing
// A handle to the script object of the transform's object (added when missing); no value for none.
ValuePtr scriptObjectOf(host::Transform* t);

// A callback path written by a script: a text with "::" as it is, else behind the file of the
// function the script manager's current thread runs.
std::string callbackPath(const ValuePtr& v);

// A name among `names` (case-blind), or the number of one as a text; -1 when neither.
int pickName(const std::string& s, const char* const* names, int count);
// The same for a written value; -1 warns "<property>: no <noun> named <text>, unchanged".
int pickNamed(const ValuePtr& v, const char* const* names, int count, const char* property, const char* noun);

}  // namespace props
}  // namespace SVM
