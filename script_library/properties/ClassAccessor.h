// Property tables: a fixed list of named read and write functions over one target type, looked up
// by exact name. Tables are built once on first use and never change.
#pragma once

#include <array>
#include <cstring>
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
        const ClassAccessor<T>* e = find(n);
        bFound = e != nullptr;
        return e ? e->GetProperty(t) : nullptr;
    }
    ValuePtr getPropertyValue(T& t, const std::string& n) const {
        bool found = false;
        return getPropertyValue(t, n, found);
    }
    // A read-only entry answers "found", changes nothing and gives no value.
    ValuePtr setPropertyValue(T& t, const std::string& n, const ValuePtr& sv, bool& bFound) const {
        const ClassAccessor<T>* e = find(n);
        bFound = e != nullptr;
        if (!e || !e->SetProperty) return nullptr;
        return e->SetProperty(t, sv);
    }
    ValuePtr setPropertyValue(T& t, const std::string& n, const ValuePtr& sv) const {
        bool found = false;
        return setPropertyValue(t, n, sv, found);
    }
    size_t size() const { return dict.size(); }
    const ClassAccessor<T>* find(const std::string& n) const {  // none for an unknown name
        // Scripts touch properties in their tightest loops: the few names of one length are
        // compared directly, without hashing the name.
        if (n.size() >= SHORT_NAMES) {
            auto it = dict.find(n);
            return it == dict.end() ? nullptr : it->second;
        }
        for (const ClassAccessor<T>* e : byLength[n.size()])
            if (e->name[0] == n[0] && std::memcmp(e->name.data(), n.data(), n.size()) == 0) return e;
        return nullptr;
    }

private:
    static constexpr size_t SHORT_NAMES = 40;  // [Units: bytes] names below this length are indexed by it

    void registerHandlers(const std::vector<ClassAccessor<T>>& list) {
        for (const ClassAccessor<T>& e : list)  // entries outlive the map
            if (dict.emplace(e.name, &e).second && !e.name.empty() && e.name.size() < SHORT_NAMES)
                byLength[e.name.size()].push_back(&e);
    }
    std::unordered_map<std::string, const ClassAccessor<T>*> dict;  // exact, case-sensitive names
    std::array<std::vector<const ClassAccessor<T>*>, SHORT_NAMES> byLength;  // the same entries by name length
};

// The lookup of a table class, built from its list on first use.
template <typename Table>
const ClassAccessorManager<typename Table::Target>& tableApi() {
    static const ClassAccessorManager<typename Table::Target> manager(Table::list());
    return manager;
}

}  // namespace SVM
