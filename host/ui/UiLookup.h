// Component lookups for the interface's per-frame walks: by reflected type rather than
// dynamic_cast, which dominated the layout and raycast passes.
#pragma once

#include <vector>

#include "host/core/Object.h"
#include "host/core/World.h"

namespace host {

// The first live component that is a T (T registered with HOST_COMPONENT), or null.
template <typename T>
T* uiComponent(const SceneObject& obj) {
    const TypeInfo* want = &T::staticType();
    for (auto& c : obj.components()) {
        const TypeInfo* ti = c->typeInfo();
        if (ti && ti->isA(want) && !c->isDestroyed()) return static_cast<T*>(c.get());
    }
    return nullptr;
}

template <typename T>
std::vector<T*> uiComponents(const SceneObject& obj) {
    std::vector<T*> out;
    const TypeInfo* want = &T::staticType();
    for (auto& c : obj.components()) {
        const TypeInfo* ti = c->typeInfo();
        if (ti && ti->isA(want) && !c->isDestroyed()) out.push_back(static_cast<T*>(c.get()));
    }
    return out;
}

// Every live T in the world's loaded scenes, in the world's query order (active objects only unless
// asked), found by reflected type.
template <typename T>
std::vector<T*> componentsOfType(const World& world, bool includeInactive = false) {
    std::vector<T*> out;
    for (Component* c : world.findObjectsOfType(T::staticType(), includeInactive))
        if (!c->isDestroyed()) out.push_back(static_cast<T*>(c));
    return out;
}

}  // namespace host
