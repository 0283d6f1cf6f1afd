// Destroying objects, components and assets: deferred to the end of the frame, or at once.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/core/Log.h"
#include "host/core/World_local.h"

namespace host {

// ---- destruction ---------------------------------------------------------------------------

void World::markPending(Object& target) {
    // A component or asset gets only its own mark; for a scene object the mark spreads over the
    // whole tree, inactive objects and their components included.
    target.markPendingDestroy();
    if (auto* obj = dynamic_cast<SceneObject*>(&target)) {
        std::vector<SceneObject*> objs;
        obj->collectPreOrder(objs, true);
        for (SceneObject* o : objs) {
            o->markPendingDestroy();
            for (auto& c : o->components()) c->markPendingDestroy();
        }
    }
}

// A positive finite delay only queues a handle and leaves the target unmarked: at time 10 a delay
// of 2 falls due at 12. A zero, negative, NaN or infinite delay marks the target now and queues it
// with due time 0.0 for the coming endOfFrame. Null and destroyed targets are ignored.
void World::destroy(Object* target, float delaySeconds) {
    if (!target || target->isDestroyed()) return;
    if (dynamic_cast<Transform*>(target)) {
        Log::warning("Destroying the transform component is not allowed: destroy its object instead");
        return;
    }
    if (delaySeconds > 0.0f && std::isfinite(delaySeconds)) {
        // The queue holds a handle, not the pointer, because the target may be gone before its
        // time; endOfFrame then resolves it to null and skips it.
        m_pendingDestroy.push_back({target->handle(), m_clock.time + delaySeconds});
        return;
    }
    // A target that is already marked is not queued a second time.
    if (target->isPendingDestroy()) return;
    markPending(*target);
    m_pendingDestroy.push_back({target->handle(), 0.0});
}

// Runs disabling, onDestroy and freeing inside this call, so a caller must not use its pointer to
// a scene object or component afterwards.
void World::destroyNow(Object* target) {
    if (!target || target->isDestroyed()) return;
    if (dynamic_cast<Transform*>(target)) {
        Log::warning("Destroying the transform component is not allowed: destroy its object instead");
        return;
    }
    markPending(*target);
    destroyTarget(*target);
}

void World::destroyTarget(Object& target) {
    if (auto* obj = dynamic_cast<SceneObject*>(&target)) destroyObjectTree(*obj);
    else if (auto* c = dynamic_cast<Component*>(&target)) destroyComponent(*c);
    else target.releaseHandle();   // an asset: shared owners keep the memory, handles read none
}

// Also ends routines whose owner no longer resolves to a component, whichever objects were passed.
// finishRoutine leaves the entry in m_routines, so the loop stays valid.
void World::stopRoutinesOf(const std::vector<SceneObject*>& objects) {
    for (auto& e : m_routines) {
        if (e->finished) continue;
        auto* owner = dynamic_cast<Component*>(ObjectTable::resolve(e->owner));
        if (!owner) {
            finishRoutine(*e);
            continue;
        }
        if (std::find(objects.begin(), objects.end(), &owner->sceneObject()) != objects.end()) finishRoutine(*e);
    }
}

// The order matters: mark the tree, stop its routines, disable the components, call onDestroy,
// unlink the root, then free the objects.
void World::destroyObjectTree(SceneObject& obj) {
    std::vector<SceneObject*> objs;
    obj.collectPreOrder(objs, true);
    for (SceneObject* o : objs) o->markPendingDestroy();
    stopRoutinesOf(objs);
    // Refs instead of raw pointers, because a callback may free a component further down the list;
    // both loops below test for that.
    std::vector<Ref<Component>> comps;
    for (SceneObject* o : objs)
        for (auto& c : o->components()) comps.emplace_back(c.get());
    for (auto& r : comps)
        if (Component* c = r.get()) {
            c->markPendingDestroy();
            disableComponent(*c);
        }
    for (auto& r : comps)
        if (Component* c = r.get(); c && c->m_awoken && c != &c->m_owner->transform()) c->onDestroy();
    // onDestroy may have destroyed parts of the tree already: collect again what is left.
    if (!m_objects.count(&obj)) return;
    // The parent's child list, or the root list, must let go of this object before it is freed.
    // m_parent is written directly, so the pose and activity notices have to be given by hand.
    if (Transform* p = obj.transform().parent()) {
        auto& sib = p->m_children;
        sib.erase(std::remove(sib.begin(), sib.end(), &obj.transform()), sib.end());
        obj.transform().m_parent = nullptr;
        obj.transform().poseChanged();
        SceneObject::activityChanged();
    } else {
        dropRoot(obj);
    }
    objs.clear();
    obj.collectPreOrder(objs, true);
    // Erasing from m_objects frees the object. Reverse pre-order takes children before their
    // parent: A, B, C, D goes as D, C, B, A.
    for (auto it = objs.rbegin(); it != objs.rend(); ++it) m_objects.erase(*it);
}

void World::destroyComponent(Component& c) {
    if (&c == &c.m_owner->transform()) return;
    // disableComponent and onDestroy can lead to this component being destroyed already, so this
    // Ref is tested before c is touched again.
    Ref<Component> alive(&c);
    c.markPendingDestroy();
    for (auto& e : m_routines)
        if (!e->finished && e->owner == c.handle()) finishRoutine(*e);
    disableComponent(c);
    if (alive && c.m_awoken) c.onDestroy();
    if (!alive) return;
    SceneObject& owner = *c.m_owner;
    auto& list = owner.m_components;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (it == list.end()) return;
    // The list owns the component, so c is freed here and only the owner may be used below.
    // Physics is told afterwards and so finds the list without it.
    list.erase(it);
    if (m_physics) m_physics->componentsChanged(owner);
}

void World::endOfFrame() {
    // Timed destroys that fell due join this frame's list.
    std::vector<PendingDestroy> due, later;
    if (!m_pendingDestroy.empty()) {
        for (auto& p : m_pendingDestroy) (p.due <= m_clock.time ? due : later).push_back(p);
        m_pendingDestroy = std::move(later);
    }
    // Looped by index because entries are appended to due while it runs.
    for (size_t i = 0; i < due.size(); ++i) {
        Object* o = ObjectTable::resolve(due[i].target);
        if (o) {
            // A timed target was not marked when it was queued. For the others, marking again also
            // takes in children attached since.
            markPending(*o);
            destroyTarget(*o);
        }
        // Destroys asked for inside onDestroy run in this same pass.
        for (auto it = m_pendingDestroy.begin(); it != m_pendingDestroy.end();) {
            if (it->due <= m_clock.time) {
                due.push_back(*it);
                it = m_pendingDestroy.erase(it);
            } else {
                ++it;
            }
        }
    }
    runHooks(Phase::EndOfFrame);

    // Compact the creation-order list (only once a component has gone) and the routine list.
    if (m_componentsGone) {
        m_componentsGone = false;
        // Slides the living components over the gaps: [A, null, B] becomes [A, B], B's
        // m_worldIndex goes from 2 to 1, and an index list {0, 2} becomes {0, 1}.
        size_t w = 0;
        // The type index keeps creation-order slots: they move with the components (the map of
        // where each went is only made once one has gone).
        std::vector<size_t> movedTo;
        for (size_t i = 0; i < m_components.size(); ++i) {
            Component* c = m_components[i];
            if (!c) {
                if (movedTo.empty()) {
                    movedTo.assign(m_components.size(), SIZE_MAX);
                    // Nothing before the first gap has moved, so those slots map to themselves;
                    // the rest stay SIZE_MAX until a component is found there.
                    for (size_t j = 0; j < i; ++j) movedTo[j] = j;
                }
                continue;
            }
            c->m_worldIndex = w;
            if (!movedTo.empty()) movedTo[i] = w;
            m_components[w++] = c;
        }
        if (!movedTo.empty()) {
            auto remap = [&](std::vector<size_t>& slots) {
                // Filters in place: k never passes the slot being read, and the creation order is
                // kept.
                size_t k = 0;
                for (size_t slot : slots)
                    if (slot < movedTo.size() && movedTo[slot] != SIZE_MAX) slots[k++] = movedTo[slot];
                slots.resize(k);
            };
            for (auto& [type, slots] : m_typeIndex) remap(slots);
            for (auto& slots : m_messageSlots) remap(slots);
        }
        m_components.resize(w);
    }
    // An entry that is still running stays, because the code that resumed it has yet to clear its
    // flag and destroy the coroutine.
    std::erase_if(m_routines, [](const auto& e) { return e->finished && !e->running; });
    ++m_clock.frame;
}

}  // namespace host
