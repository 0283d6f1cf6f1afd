// Finding objects and components; deterministic: scenes in load order, roots in order, pre-order.
#include <algorithm>

#include "host/core/World_local.h"

namespace host {

// ---- queries -------------------------------------------------------------------------------

std::vector<Scene*> World::loadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : m_scenes) out.push_back(s.get());
    out.push_back(m_keptScene.get());
    return out;
}

Scene* World::findScene(std::string_view name) const {
    for (auto& s : m_scenes)
        if (s->m_name == name) return s.get();
    return nullptr;
}

std::vector<SceneObject*> World::allObjects(bool includeInactive) const {
    std::vector<SceneObject*> out;
    for (Scene* s : loadedScenes())
        for (SceneObject* r : s->m_roots) r->collectPreOrder(out, includeInactive);
    return out;
}

SceneObject* World::find(std::string_view name) const {
    for (SceneObject* o : allObjects(false))
        if (o->name() == name) return o;
    return nullptr;
}

std::vector<SceneObject*> World::findAll(std::string_view name) const {
    std::vector<SceneObject*> out;
    for (SceneObject* o : allObjects(false))
        if (o->name() == name) out.push_back(o);
    return out;
}

std::vector<SceneObject*> World::findWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (SceneObject* o : allObjects(false))
        if (o->tag() == tag) out.push_back(o);
    return out;
}

std::vector<Component*> World::findObjectsOfType(const TypeInfo& type, bool includeInactive) const {
    std::vector<Component*> out;
    for (SceneObject* o : allObjects(includeInactive))
        for (auto& c : o->components())
            if (c->typeInfo() && c->typeInfo()->isA(&type)) out.push_back(c.get());
    return out;
}

}  // namespace host
