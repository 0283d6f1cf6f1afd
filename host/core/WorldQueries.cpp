// Finding objects and components; deterministic: scenes in load order, roots in order, pre-order.
#include <algorithm>

#include "host/core/World_local.h"

namespace host {

// ---- queries -------------------------------------------------------------------------------

std::vector<Scene*> World::loadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : m_scenes) out.push_back(s.get());
    // The kept scene is put last, so its objects follow those of all other scenes in query
    // results.
    out.push_back(m_keptScene.get());
    return out;
}

Scene* World::findScene(std::string_view name) const {
    // Searches m_scenes only, so the kept scene is not found by name.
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
    // Inactive objects are passed over; among several of the same name the first in query order
    // wins.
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

// Gives the path to an object as indexes: scene, root, then the child index at each level. The
// third child of the first root in scene 1 is {1, 0, 2}. Its own first child, {1, 0, 2, 0}, sorts
// after it and before {1, 0, 3}, which is pre-order.
std::vector<size_t> World::hierarchyPlace(const SceneObject& o, const std::vector<Scene*>& scenes) const {
    std::vector<size_t> place;
    const Transform* t = &o.transform();
    // Climbs from the object to its root, so the indexes come out innermost first and are reversed
    // at the end. When the loop stops, t is the root's transform.
    for (const Transform* p = t->parent(); p; t = p, p = p->parent()) {
        const auto& siblings = p->children();
        place.push_back(size_t(std::find(siblings.begin(), siblings.end(), t) - siblings.begin()));
    }
    const SceneObject& root = t->sceneObject();
    // For a root whose scene is not in the list the scene index is scenes.size(), which sorts
    // behind the listed ones; the callers here filter such objects out first.
    const auto sceneAt = std::find(scenes.begin(), scenes.end(), root.m_scene);
    const auto& roots = sceneAt != scenes.end() ? (*sceneAt)->m_roots : std::vector<SceneObject*>{};
    place.push_back(size_t(std::find(roots.begin(), roots.end(), &root) - roots.begin()));
    place.push_back(size_t(sceneAt - scenes.begin()));
    std::reverse(place.begin(), place.end());
    return place;
}

std::vector<SceneObject*> World::findWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    // "Untagged" is not looked up by tag but answered by walking all active objects.
    const std::vector<SceneObject*>* tagged = tag == "Untagged" ? nullptr : SceneObject::objectsTagged(tag);
    if (tag == "Untagged") {
        for (SceneObject* o : allObjects(false))
            if (o->tag() == tag) out.push_back(o);
        return out;
    }
    if (!tagged) return out;
    // The few objects with the tag, in query order: by scene, root and place below it (pre-order).
    const std::vector<Scene*> scenes = loadedScenes();
    std::vector<std::pair<std::vector<size_t>, SceneObject*>> found;
    for (SceneObject* o : *tagged) {
        // The tag list is not limited to what a query may return, so inactive objects and those
        // outside the loaded scenes are dropped here.
        if (!o->activeInHierarchy() || std::find(scenes.begin(), scenes.end(), o->scene()) == scenes.end()) continue;
        // A single object needs no ordering, so the climb through its parents is saved.
        found.emplace_back(tagged->size() > 1 ? hierarchyPlace(*o, scenes) : std::vector<size_t>{}, o);
    }
    std::sort(found.begin(), found.end());
    for (auto& f : found) out.push_back(f.second);
    return out;
}

std::vector<Component*> World::findObjectsOfType(const TypeInfo& type, bool includeInactive) const {
    std::vector<Component*> out;
    auto walk = [&] {
        for (SceneObject* o : allObjects(includeInactive))
            for (auto& c : o->components())
                if (c->typeInfo() && c->typeInfo()->isA(&type)) out.push_back(c.get());
        return out;
    };
    // Transforms are no registered components, so a search that takes them in walks the objects.
    if (Transform::staticType().isA(&type)) return walk();
    // The first search for a type scans m_components once and keeps the matching slots under that
    // type; later searches start from this list.
    auto [at, fresh] = m_typeIndex.try_emplace(&type);
    std::vector<size_t>& slots = at->second;
    if (fresh)
        for (size_t i = 0; i < m_components.size(); ++i)
            if (const Component* c = m_components[i]; c && c->typeInfo() && c->typeInfo()->isA(&type)) slots.push_back(i);
    // A component that has gone leaves a null slot until endOfFrame compacts the list, so such
    // slots are dropped before use.
    std::erase_if(slots, [&](size_t i) { return !m_components[i]; });
    // A type with many components is found faster by the walk than by ordering them.
    if (slots.size() * 8 > m_objects.size()) return walk();
    // From here the matches are few compared with the objects: with 100 objects up to 12
    // components get this far (12 * 8 = 96), while 13 would have taken the walk.
    const std::vector<Scene*> scenes = loadedScenes();
    std::vector<std::pair<std::vector<size_t>, Component*>> found;
    for (size_t i : slots) {
        Component* c = m_components[i];
        const SceneObject* o = c->m_owner;
        if (!o || (!includeInactive && !o->activeInHierarchy())) continue;
        if (std::find(scenes.begin(), scenes.end(), o->scene()) == scenes.end()) continue;
        std::vector<size_t> place = hierarchyPlace(*o, scenes);
        const auto& own = o->components();
        place.push_back(size_t(std::find_if(own.begin(), own.end(), [&](const auto& p) { return p.get() == c; }) - own.begin()));
        found.emplace_back(std::move(place), c);
    }
    std::sort(found.begin(), found.end());
    for (auto& f : found) out.push_back(f.second);
    return out;
}

}  // namespace host
