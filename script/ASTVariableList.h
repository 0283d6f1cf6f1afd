// An ordered list of named variables (a frame's locals, a file's statics) with the path rules
// for vector members, object properties and "$" scene-object names.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <unordered_map>

#include "script/ScriptValue.h"

namespace SVM {

class SVMObject;
class SVMObjectAccessor;

struct ASTVariableValue {
    ValuePtr value;  // none: the variable has no value
    std::string name;
    std::string getStringValue() const;  // the value's text form, "NULL" without value
};

class ASTVariableList {
public:
    ASTVariableValue& registerVariable(const std::string& name);  // appended without value when absent
    ASTVariableValue* findVariable(const std::string& name);
    const ASTVariableValue* findVariable(const std::string& name) const;
    bool hasVariableNamed(const std::string& name) const { return m_index.count(name) != 0; }
    int Count() const { return static_cast<int>(vars.size()); }
    ASTVariableValue& getByIndex(int i) { return vars[static_cast<size_t>(i)]; }

    ValuePtr getVariableInternal(const std::string& path);                     // reads split at the last "."
    void setVariableInternal(const std::string& path, const ValuePtr& value);  // writes at the first "."

    // Scene lookups of "$" names, defined with the bindings (script/bindings).
    // The script object for a "$" name: the registry, then active objects, then the active
    // scene with inactive ones; a scene object found gets a script object. None when nothing matches.
    static SVMObject* getSVMObjectForGetterName(const std::string& name);
    static SVMObject* FindIncludingInactive(const std::string& name);
    static host::SceneObject* FindInChildrenIncludingInactive(host::SceneObject& object,
                                                              const std::string& name);
    // The script manager's registry of script objects, asked first.
    static void setScriptObjectRegistry(std::function<SVMObject*(const std::string&)> registry);
    static SVMObjectAccessor& temp_hack_accessor();  // the one handle shared for "$" member access

    bool assertVariable(const std::string& name, float expected) const;               // within 0.01
    bool assertVariable(const std::string& name, const std::string& expected) const;  // exact text

    std::deque<ASTVariableValue> vars;  // deque: references stay valid as the list grows

private:
    std::unordered_map<std::string, size_t> m_index;
};

}  // namespace SVM
