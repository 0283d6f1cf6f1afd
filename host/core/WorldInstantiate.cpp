// Copies of object trees, with references inside the copy remapped to the copies.
#include <algorithm>

#include "host/core/Log.h"
#include "host/core/World_local.h"

namespace host {

// ---- instantiate ---------------------------------------------------------------------------

SceneObject* World::cloneTree(const SceneObject& original, Transform* parent, bool forceInactiveRoot) {
    // Two passes are needed: a field may refer to an object further on in the tree, so handles can
    // be remapped only once all the copies exist.
    std::unordered_map<Handle, Handle, HandleHash> remap;
    std::vector<Component*> clones;
    ++m_buildDepth;
    std::function<SceneObject*(const SceneObject&, Transform*, bool)> rec = [&](const SceneObject& src,
                                                                                 Transform* par, bool isRoot) {
        auto obj = std::make_unique<SceneObject>(src.name());
        SceneObject* o = obj.get();
        m_objects.emplace(o, std::move(obj));
        o->setTag(src.m_tag);
        o->m_layer = src.m_layer;
        o->m_static = src.m_static;
        // Only the root can be forced inactive; the children keep their own flags.
        o->m_activeSelf = (isRoot && forceInactiveRoot) ? false : src.m_activeSelf;
        Transform& t = o->transform();
        t.m_localPosition = src.transform().m_localPosition;
        t.m_localRotation = src.transform().m_localRotation;
        t.m_localScale = src.transform().m_localScale;
        // The transform comes with the new object and is not cloned below, so its handle is
        // entered here along with the object's.
        remap[src.handle()] = o->handle();
        remap[src.transform().handle()] = t.handle();
        if (par) {
            t.m_parent = par;
            par->m_children.push_back(&t);
        } else {
            // A copy without a parent becomes a root of the build target scene if one is set,
            // otherwise of the active scene.
            adoptRoot(*o, m_buildTarget ? m_buildTarget : m_activeScene);
        }
        SceneObject::activityChanged();   // its own flag and its parent were written directly
        t.poseChanged();
        for (auto& c : src.components()) {
            // The transform's values were copied above, and destroyed components are left out of
            // the copy.
            if (c.get() == &src.transform() || c->isDestroyed()) continue;
            const TypeInfo* ti = c->typeInfo();
            if (!ti || !ti->clone) {
                Log::error("instantiate: component type " + (ti ? ti->name : std::string("?")) + " cannot be copied");
                continue;
            }
            std::unique_ptr<Component> copy = ti->clone(*c);
            copy->m_owner = o;
            Component* raw = copy.get();
            o->m_components.push_back(std::move(copy));
            registerComponent(*raw);
            remap[c->handle()] = raw->handle();
            clones.push_back(raw);
        }
        // Children are attached in the order of the original, so the sibling order is the same in
        // the copy.
        for (Transform* child : src.transform().children()) rec(child->sceneObject(), &t, false);
        return o;
    };
    SceneObject* root = rec(original, parent, true);
    // A handle missing from the map points outside the copied tree and is kept, so the copy shares
    // that reference with the original.
    RemapFn fn = [&](Handle h) {
        auto it = remap.find(h);
        return it != remap.end() ? it->second : h;
    };
    for (Component* c : clones)
        c->typeInfo()->forEachField([&](const FieldInfo& f) {
            if (f.remap) f.remap(static_cast<Object*>(c), fn);
        });
    --m_buildDepth;
    // Only the root is renamed: "Crate" becomes "Crate(Clone)", while its children keep their
    // names.
    root->setName(original.name() + "(Clone)");
    return root;
}

SceneObject* World::instantiate(const SceneObject& original) {
    SceneObject* root = cloneTree(original, nullptr, false);
    // The copy has no parent, so the original's resolved position and rotation become its local
    // ones. An original at local x 1 under an unrotated, unscaled parent at x 10 gives a copy at x
    // 11. The scale stays the local one from cloneTree.
    root->transform().m_localPosition = original.transform().position();
    root->transform().m_localRotation = original.transform().rotation();
    root->transform().poseChanged();
    // Activation comes last, when references and pose are final, so code it runs finds a finished
    // copy.
    if (root->activeInHierarchy()) onActivated(*root);
    return root;
}

SceneObject* World::instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                                Transform* parent) {
    // Position and rotation are set after the copy is attached to its parent and before it is
    // activated.
    SceneObject* root = cloneTree(original, parent, false);
    root->transform().setPosition(position);
    root->transform().setRotation(rotation);
    if (root->activeInHierarchy()) onActivated(*root);
    return root;
}

SceneObject* World::instantiateInactive(const SceneObject& original) {
    // The forced inactive root is why onActivated is not called here; it is left until the object
    // is switched on.
    SceneObject* root = cloneTree(original, nullptr, true);
    root->transform().m_localPosition = original.transform().position();
    root->transform().m_localRotation = original.transform().rotation();
    root->transform().poseChanged();
    return root;
}

Component* World::instantiate(const Component& original) {
    const SceneObject& src = original.sceneObject();
    // The whole object is copied, and the component is picked from the copy by its index: an
    // original at index 2 returns the copy's component at index 2.
    size_t index = 0;
    for (; index < src.components().size(); ++index)
        if (src.components()[index].get() == &original) break;
    SceneObject* copy = instantiate(src);
    return index < copy->components().size() ? copy->components()[index].get() : nullptr;
}

}  // namespace host
