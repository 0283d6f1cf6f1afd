#include "host/core/Reflection.h"

#include <map>

#include "host/core/Log.h"
#include "host/core/Text.h"

namespace host {

bool TypeInfo::isA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == other) return true;
    return false;
}

const FieldInfo* TypeInfo::findField(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::findMethod(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const MethodInfo& m : t->methods)
            if (m.name == n) return &m;
    return nullptr;
}

void TypeInfo::forEachField(const std::function<void(const FieldInfo&)>& fn) const {
    if (base) base->forEachField(fn);
    for (const FieldInfo& f : fields) fn(f);
}

namespace {
std::map<std::string, TypeInfo*, std::less<>>& registry() {
    static std::map<std::string, TypeInfo*, std::less<>> types;
    return types;
}
}  // namespace

void TypeRegistry::add(TypeInfo* type) {
    auto& r = registry();
    auto [it, inserted] = r.emplace(type->name, type);
    if (!inserted && it->second != type) Log::error("TypeRegistry: duplicate type name " + type->name);
}

const TypeInfo* TypeRegistry::find(std::string_view name) {
    auto& r = registry();
    if (auto it = r.find(name); it != r.end()) return it->second;
    for (const auto& [n, t] : r)
        if (t->hostName == name) return t;
    return nullptr;
}

const TypeInfo* TypeRegistry::findByLastSegment(std::string_view name) {
    if (const TypeInfo* t = find(name)) return t;
    for (const auto& [n, t] : registry()) {
        size_t dot = n.find_last_of(".:");
        if (dot != std::string::npos && std::string_view(n).substr(dot + 1) == name) return t;
    }
    return nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::all() {
    std::vector<const TypeInfo*> out;
    for (const auto& [n, t] : registry()) out.push_back(t);
    return out;
}

}  // namespace host
