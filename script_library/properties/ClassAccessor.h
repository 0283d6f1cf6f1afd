// Property tables: a fixed list of named read and write functions over one target type, looked up
// by exact name. Tables are built once on first use and never change.
#pragma once

#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "script/ScriptValue.h"

namespace SVM {

// One entry: the name exactly as scripts write it (it may hold a point: "position.x").
class ClassAccessorBase {
public:
    ClassAccessorBase(std::string n, const std::type_info& t) : name(std::move(n)), myType(&t) {}
    std::string name;
    const std::type_info* myType;  // the table's target type; kept for diagnostics only
};

template <typename T>
class ClassAccessor : public ClassAccessorBase {
public:
    using DelegateGetProperty = ValuePtr (*)(T& target);                      // none: no value
    using DelegateSetProperty = ValuePtr (*)(T& target, const ValuePtr& sv);  // sv may be none

    ClassAccessor(std::string n, DelegateGetProperty get, DelegateSetProperty set)
        : ClassAccessorBase(std::move(n), typeid(T)), GetProperty(get), SetProperty(set) {}

    DelegateGetProperty GetProperty;
    DelegateSetProperty SetProperty;  // null in read-only entries
};

// The lookup of one table. Unknown names answer "not found" and log nothing: the handle's
// router decides what to try next.
template <typename T>
class ClassAccessorManager {
public:
    explicit ClassAccessorManager(const std::vector<ClassAccessor<T>>& list) { registerHandlers(list); }

    ValuePtr getPropertyValue(T& t, const std::string& n, bool& bFound) const {
        auto it = dict.find(n);
        bFound = it != dict.end();
        return bFound ? it->second->GetProperty(t) : nullptr;
    }
    ValuePtr getPropertyValue(T& t, const std::string& n) const {
        bool found = false;
        return getPropertyValue(t, n, found);
    }
    // A read-only entry answers "found", changes nothing and gives no value.
    ValuePtr setPropertyValue(T& t, const std::string& n, const ValuePtr& sv, bool& bFound) const {
        auto it = dict.find(n);
        bFound = it != dict.end();
        if (!bFound || !it->second->SetProperty) return nullptr;
        return it->second->SetProperty(t, sv);
    }
    ValuePtr setPropertyValue(T& t, const std::string& n, const ValuePtr& sv) const {
        bool found = false;
        return setPropertyValue(t, n, sv, found);
    }
    size_t size() const { return dict.size(); }

private:
    void registerHandlers(const std::vector<ClassAccessor<T>>& list) {
        for (const ClassAccessor<T>& e : list) dict.emplace(e.name, &e);  // entries outlive the map
    }
    std::unordered_map<std::string, const ClassAccessor<T>*> dict;  // exact, case-sensitive names
};

// The lookup of a table class, built from its list on first use.
template <typename Table>
const ClassAccessorManager<typename Table::Target>& tableApi() {
    static const ClassAccessorManager<typename Table::Target> manager(Table::list());
    return manager;
}

}  // namespace SVM
