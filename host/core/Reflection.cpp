/*
 * Looks up types, fields and methods by name. The registry keeps two maps under one mutex:
 * builders registered by name, and descriptions already made. A look-up tries the descriptions
 * first and runs a builder only when needed; the builder then adds its result through add(). Field
 * and method searches need no lock and walk from a type up its base chain.
 */
#include "host/core/Reflection.h"

#include <map>
#include <mutex>
#include <vector>

#include "host/core/Log.h"
#include "host/core/Text.h"

namespace host {

bool TypeInfo::isA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == other) return true;
    return false;
}

const FieldInfo* TypeInfo::findField(std::string_view n) const {
    // The most derived type is searched first, so a field declared there hides one of the same
    // name in a base.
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
    // Recursion reaches the root before any field is visited, which gives the bases-first order.
    if (base) base->forEachField(fn);
    for (const FieldInfo& f : fields) fn(f);
}

namespace {
struct Registry {
    std::mutex mutex;  // look-ups may come from worker threads while a type is being built
    std::map<std::string, TypeInfo*, std::less<>> types;                   // described
    std::map<std::string, TypeRegistry::Builder, std::less<>> named;       // registered by name
};

Registry& registry() {
    // Built on first use, because HOST_REGISTER calls addNamed() during static initialisation,
    // when a namespace-scope object in this source might not be constructed yet.
    static Registry r;
    return r;
}

// Describes every type registered by name. The builders run unlocked: each builds its bases and
// adds itself.
void buildAll() {
    // Copied out because a builder such as staticType() ends in add(), which takes the same
    // non-recursive mutex.
    std::vector<TypeRegistry::Builder> builders;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        for (const auto& [n, b] : r.named) builders.push_back(b);
    }
    for (TypeRegistry::Builder b : builders) b();
}
}  // namespace

void TypeRegistry::add(TypeInfo* type) {
    Registry& r = registry();
    bool clash = false;
    {
        std::lock_guard lock(r.mutex);
        auto [it, inserted] = r.types.emplace(type->name, type);
        // Adding the same description twice is no clash. With a different one, the first stays in
        // the map and the error is logged after unlocking.
        clash = !inserted && it->second != type;
    }
    if (clash) Log::error("TypeRegistry: duplicate type name " + type->name);
}

bool TypeRegistry::addNamed(const char* name, Builder build) {
    Registry& r = registry();
    bool clash = false;
    {
        std::lock_guard lock(r.mutex);
        auto [it, inserted] = r.named.emplace(name, build);
        clash = !inserted && it->second != build;
    }
    if (clash) Log::error(std::string("TypeRegistry: duplicate type name ") + name);
    return !clash;
}

const TypeInfo* TypeRegistry::find(std::string_view name) {
    Registry& r = registry();
    Builder build = nullptr;
    {
        std::lock_guard lock(r.mutex);
        if (auto it = r.types.find(name); it != r.types.end()) return it->second;
        if (auto it = r.named.find(name); it != r.named.end()) build = it->second;
    }
    // Runs after the lock is released, or add() would deadlock on it. staticType() keeps its
    // result in a static, so threads racing here get the same description.
    if (build) return &build();
    std::lock_guard lock(r.mutex);
    for (const auto& [n, t] : r.types)
        if (t->hostName == name) return t;
    return nullptr;
}

const TypeInfo* TypeRegistry::findByLastSegment(std::string_view name) {
    if (const TypeInfo* t = find(name)) return t;
    // Every registered type must be described first, since the loop below sees only the described
    // ones.
    buildAll();
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (const auto& [n, t] : r.types) {
        // For "a.b.X" the last separator is at 3, leaving "X". When several names end alike, the
        // first in map order wins.
        size_t dot = n.find_last_of(".:");
        if (dot != std::string::npos && std::string_view(n).substr(dot + 1) == name) return t;
    }
    return nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::all() {
    buildAll();
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<const TypeInfo*> out;
    for (const auto& [n, t] : r.types) out.push_back(t);
    return out;
}

}  // namespace host
