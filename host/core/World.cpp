// The world itself: its scenes and objects, the frame in its fixed order, the component lifecycle
// and the main-thread queue. Time, routines, destruction, copies, queries and delayed calls have
// files of their own (World*.cpp), sharing World_local.h.
#include "host/core/World.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <typeinfo>

#include "host/core/Log.h"
#include "host/core/World_local.h"

namespace host {

namespace {
World* g_current = nullptr;

// `bound` is kept apart from the handle so that a call made without a component runs regardless,
// while one made for a component is skipped once its handle no longer resolves.
struct QueuedAction {
    bool bound = false;
    Handle target;
    std::function<void()> fn;
};
std::mutex g_queueMutex;
std::vector<QueuedAction> g_queue;
std::atomic<bool> g_queued{false};  // g_queue may hold something: a frame with nothing queued takes no lock
}  // namespace

// ---- world ---------------------------------------------------------------------------------

World* World::current() { return g_current; }

// Dereferenced without a test: the free functions at the end all come through here, so they need a
// live world.
World& world() { return *g_current; }

World::World() {
    if (g_current) Log::error("World: a second world was created while one is current");
    g_current = this;
    m_keptScene = std::make_unique<Scene>();
    m_keptScene->m_name = "KeptAcrossLoads";
    m_activeScene = newScene("Untitled");
}

World::~World() {
    // Routine frames go first, while the objects they may refer to still exist.
    for (auto& r : m_routines)
        if (r->handle) r->handle.destroy();
    m_routines.clear();
    // The roots are copied out, and each is looked up in m_objects before use, because destroying
    // one tree runs callbacks that may change the root lists or destroy another tree.
    std::vector<SceneObject*> roots;
    for (auto& s : m_scenes) roots.insert(roots.end(), s->m_roots.begin(), s->m_roots.end());
    roots.insert(roots.end(), m_keptScene->m_roots.begin(), m_keptScene->m_roots.end());
    for (SceneObject* r : roots)
        if (m_objects.count(r)) destroyObjectTree(*r);
    m_objects.clear();
    m_navigation.reset();   // after the objects: their agents and obstacles leave it as they go
    m_physics.reset();      // likewise their colliders
    {
        // The queue belongs to the process, not to this world, so calls left in it would otherwise
        // run in the next world's first frame.
        std::lock_guard lock(g_queueMutex);
        g_queue.clear();
    }
    // A world created later may have taken over as current; its pointer must stay.
    if (g_current == this) g_current = nullptr;
}

Scene* World::newScene(std::string_view name) {
    auto s = std::make_unique<Scene>();
    s->m_name = std::string(name);
    Scene* raw = s.get();
    m_scenes.push_back(std::move(s));
    return raw;
}

int World::addHook(Phase phase, std::function<void()> fn) {
    int id = m_nextHookId++;
    m_hooks.push_back({id, phase, std::move(fn)});
    m_hookPhases |= phaseBit(phase);
    return id;
}

void World::setPhysicsScene(std::unique_ptr<PhysicsScene> scene) { m_physics = std::move(scene); }
void World::setNavigationScene(std::unique_ptr<NavigationScene> scene) { m_navigation = std::move(scene); }

void World::removeHook(int id) {
    m_hooks.erase(std::remove_if(m_hooks.begin(), m_hooks.end(), [&](const Hook& h) { return h.id == id; }),
                  m_hooks.end());
    // The mask is rebuilt from the hooks that are left, since another one may share the removed
    // hook's phase.
    m_hookPhases = 0;
    for (const Hook& h : m_hooks) m_hookPhases |= phaseBit(h.phase);
}

void World::runHooksDue(Phase phase) {
    // The functions are copied before any runs, so a hook may add or remove hooks. One added now
    // waits for the phase's next run; one removed now still runs this time.
    std::vector<std::function<void()>> due;
    for (const Hook& h : m_hooks)
        if (h.phase == phase) due.push_back(h.fn);
    for (auto& fn : due) fn();
}

// ---- the frame -----------------------------------------------------------------------------

void World::stepFrames(int n, float dt) {
    for (int i = 0; i < n; ++i) step(dt);
}

void World::step(float unscaledDt) {
    // 1. clocks
    if (!std::isfinite(unscaledDt) || unscaledDt < 0.0f) unscaledDt = 0.0f;
    // Only realtime takes the whole elapsed time. A frame of 0.5 s at timeScale 0.5 adds 0.5 to
    // realtime, 0.1 to unscaledTime and 0.05 to time.
    m_clock.realtime += unscaledDt;
    m_clock.unscaledDt = std::min(unscaledDt, 0.1f);
    m_clock.dt = m_clock.unscaledDt * m_clock.timeScale;
    m_clock.time += m_clock.dt;
    m_clock.unscaledTime += m_clock.unscaledDt;

    // 2. main-thread queue: what is queued meanwhile waits a frame
    std::vector<QueuedAction> actions;
    {
        if (g_queued.load(std::memory_order_acquire)) {
            std::lock_guard lock(g_queueMutex);
            // Swapped out so that the actions run without the lock: one that enqueues another
            // would otherwise block on the mutex its own thread holds.
            actions.swap(g_queue);
            // Cleared while the lock is held, as enqueue sets it under the same lock; a flag
            // raised for a newer action cannot be wiped here.
            g_queued.store(false, std::memory_order_relaxed);
        }
    }
    for (auto& a : actions) {
        // Resolved just before its own call, because an earlier action may have destroyed the
        // target.
        if (a.bound && !ObjectTable::resolve(a.target)) continue;
        a.fn();
    }

    // 3. scene loads
    runSceneLoads();

    // 4. input
    runHooks(Phase::Input);

    // 5. fixed steps
    startPass();
    m_clock.fixedAccumulator += m_clock.dt;
    int steps = 0;
    // With fixedDt 0.02 and an empty accumulator, a dt of 0.05 runs two steps and carries 0.01
    // over. The tolerance lets a step run when rounding leaves the sum a hair short.
    while (m_clock.fixedAccumulator + 1e-9 >= m_clock.fixedDt && steps < 10) {
        m_clock.fixedAccumulator -= m_clock.fixedDt;
        ++steps;
        m_clock.inFixed = true;
        forEachComponent(Component::FixedUpdateMessage, &Component::fixedUpdate);
        // Component code has run by now, so what it moved counts in this step; contacts are
        // dispatched afterwards, from the step just made.
        if (m_physics) m_physics->simulate(m_clock.fixedDt);
        runHooks(Phase::Physics);
        if (m_physics) m_physics->dispatchContacts();
        runHooks(Phase::Contacts);
        ++m_fixedStepCount;
        runRoutines(true);
        m_clock.inFixed = false;
    }
    // At fixedDt 0.02 and timeScale 3, a capped frame brings 0.3 s, worth 15 steps: 10 run and the
    // other 0.1 s is forgotten.
    if (steps == 10) m_clock.fixedAccumulator = 0;   // far behind: drop the backlog

    // 6. update
    startPass();
    forEachComponent(Component::UpdateMessage, &Component::update);

    // 7. routines, after the download poll
    runHooks(Phase::NetPoll);
    runRoutines(false);

    // 8. delayed calls
    runInvokes();

    // 9, 10. navigation, animation
    if (m_navigation) m_navigation->step(m_clock.dt);
    runHooks(Phase::Navigation);
    runHooks(Phase::Animation);

    // 11. late update
    startPass();
    forEachComponent(Component::LateUpdateMessage, &Component::lateUpdate);

    // 12. render
    runHooks(Phase::Render);

    // 13. end of frame
    endOfFrame();
}

// Calls start() once on each component that has become active and enabled, drawing on
// m_pendingStart for the newly enabled and m_waitingStart for those passed over before.
void World::startPassDue() {
    // Components that were not active and enabled at an earlier pass can only start once an object
    // was activated, a component enabled or an object moved under another parent: until then they
    // are not looked at again. They come first, as the oldest.
    std::vector<Handle> pending;
    // Read before any start() runs, so an activation made inside one changes the sum and the next
    // pass looks at the waiting components again.
    const uint64_t seen = m_activations + Transform::parentChangeCount();
    if (seen != m_waitingSeen) {
        pending.swap(m_waitingStart);
        m_waitingSeen = seen;
    }
    pending.insert(pending.end(), m_pendingStart.begin(), m_pendingStart.end());
    m_pendingStart.clear();
    std::vector<Handle> waiting;
    // Indexed because the list can grow, and so move in memory, during the loop.
    for (size_t i = 0; i < pending.size(); ++i) {
        auto* c = static_cast<Component*>(ObjectTable::resolve(pending[i]));
        // A component disabled and enabled again before its start is queued twice; the m_started
        // test drops the repeat.
        if (!c || c->m_started) continue;
        if (!c->isActiveAndEnabled()) {
            if (!c->isPendingDestroy()) waiting.push_back(pending[i]);
            continue;
        }
        // Set before the call, so a component that disables and enables itself inside start() is
        // not queued for another.
        c->m_started = true;
        c->start();
        // Components created inside start() start in this same pass.
        if (!m_pendingStart.empty()) {
            pending.insert(pending.end(), m_pendingStart.begin(), m_pendingStart.end());
            m_pendingStart.clear();
        }
    }
    // Appended rather than assigned: when the sum had not changed, the earlier waiting components
    // are still in this list.
    m_waitingStart.insert(m_waitingStart.end(), waiting.begin(), waiting.end());
}

void World::forEachComponent(Component::Message message, void (Component::*hook)()) {
    // Components made during the pass are listed after `n` and wait for the next one, as they
    // have not started; the list only grows until the end of the frame.
    const std::vector<size_t>& slots = m_messageSlots[messageList(message)];
    const size_t n = slots.size();
    for (size_t k = 0; k < n; ++k) {
        // Looked up anew each turn: a hook may create components, which can move the storage, or
        // unregister one, which leaves a null in its slot.
        Component* c = m_components[slots[k]];
        if (c && c->m_started && c->isActiveAndEnabled()) (c->*hook)();
    }
}

// ---- lifecycle -----------------------------------------------------------------------------

void World::registerComponent(Component& c) {
    c.m_worldIndex = m_components.size();
    m_components.push_back(&c);
    const TypeInfo* ti = c.typeInfo();
    // The type's own mask counts only when it describes the object's exact class. A subclass known
    // just by its base's type may override more, so it joins the list of every message.
    const uint8_t messages = ti && ti->cppType && *ti->cppType == typeid(c) ? ti->messages : uint8_t(Component::AllMessages);
    for (unsigned bit = Component::FixedUpdateMessage; bit <= Component::LateUpdateMessage; bit <<= 1)
        if (messages & bit) m_messageSlots[messageList(bit)].push_back(c.m_worldIndex);
    // Only types already in the index have a list to keep up; appending the newest slot keeps each
    // in creation order.
    if (ti)
        for (auto& [type, slots] : m_typeIndex)
            if (ti->isA(type)) slots.push_back(c.m_worldIndex);
    if (m_physics && c.m_owner) m_physics->componentsChanged(*c.m_owner);
}

void World::unregisterComponent(Component& c) {
    if (c.m_worldIndex < m_components.size() && m_components[c.m_worldIndex] == &c) {
        // The slot is blanked, not erased, because erasing would shift the numbers held by later
        // components and by the message and type lists.
        m_components[c.m_worldIndex] = nullptr;
        m_componentsGone = true;
    }
    c.m_worldIndex = SIZE_MAX;
}

void World::awakeComponent(Component& c) {
    if (c.m_awoken) return;
    c.m_awoken = true;
    // awake() may destroy the component, so this reference is tested before `c` is touched again.
    Ref<Component> alive(&c);
    c.awake();
    if (!alive || c.isPendingDestroy()) return;
    if (c.m_enabled && c.m_owner->activeInHierarchy()) enableComponent(c);
}

void World::enableComponent(Component& c) {
    // Counted even when onEnable is not due, so the next start pass looks at the waiting
    // components again.
    ++m_activations;
    if (c.m_enabledCalled) return;
    // This flag pairs the callbacks: a second enable does nothing until a disable has come
    // between, and disabling a component that was never enabled calls nothing.
    c.m_enabledCalled = true;
    if (!c.m_started) m_pendingStart.push_back(c.handle());
    c.onEnable();
}

void World::disableComponent(Component& c) {
    if (!c.m_enabledCalled) return;
    c.m_enabledCalled = false;
    c.onDisable();
}

// Lists obj and its descendants, parents before children. obj is taken whatever its own state, but
// an inactive child cuts off everything below it.
static void collectActiveSubtree(SceneObject& obj, std::vector<SceneObject*>& out) {
    out.push_back(&obj);
    for (Transform* t : obj.transform().children())
        if (t->sceneObject().activeSelf()) collectActiveSubtree(t->sceneObject(), out);
}

void World::onActivated(SceneObject& obj) {
    ++m_activations;
    // During a build only the count moves; no awake or onEnable is run from here.
    if (m_buildDepth > 0) return;
    std::vector<SceneObject*> objs;
    collectActiveSubtree(obj, objs);
    // All references are gathered before the first callback, since callbacks may add, destroy or
    // deactivate objects; each is checked again at its turn.
    std::vector<Ref<Component>> comps;
    for (SceneObject* o : objs)
        for (auto& c : o->components()) comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c || c->isPendingDestroy() || !c->m_owner->activeInHierarchy()) continue;
        // The first activation goes through awakeComponent, which enables the component itself;
        // later ones only enable.
        if (!c->m_awoken) awakeComponent(*c);
        else if (c->m_enabled) enableComponent(*c);
    }
}

void World::onDeactivated(SceneObject& obj) {
    std::vector<SceneObject*> objs;
    collectActiveSubtree(obj, objs);
    // Routines stop before the first onDisable runs, so this call does not stop one started from
    // there.
    stopRoutinesOf(objs);
    std::vector<Ref<Component>> comps;
    for (SceneObject* o : objs)
        for (auto& c : o->components()) comps.emplace_back(c.get());
    for (auto& r : comps)
        if (Component* c = r.get()) disableComponent(*c);
}

// ---- objects -------------------------------------------------------------------------------

SceneObject* World::createObject(std::string name) {
    auto obj = std::make_unique<SceneObject>(std::move(name));
    SceneObject* raw = obj.get();
    // The key is the object's own address, which stays the same when its owning pointer moves into
    // the map.
    m_objects.emplace(raw, std::move(obj));
    adoptRoot(*raw, m_buildTarget ? m_buildTarget : m_activeScene);
    return raw;
}

// A null scene means the active one. The object is not taken out of any earlier root list, so a
// move calls dropRoot first.
void World::adoptRoot(SceneObject& obj, Scene* scene) {
    if (!scene) scene = m_activeScene;
    obj.m_scene = scene;
    scene->m_roots.push_back(&obj);
}

void World::dropRoot(SceneObject& obj) {
    if (Scene* s = obj.m_scene) {
        auto& r = s->m_roots;
        // Removal keeps the order of the other roots, which queries follow.
        r.erase(std::remove(r.begin(), r.end(), &obj), r.end());
    }
    obj.m_scene = nullptr;
}

void World::keepAcrossLoads(SceneObject* root) {
    if (!root) return;
    if (root->transform().parent()) {
        Log::warning("keepAcrossLoads only works for root objects: " + root->name());
        return;
    }
    if (isKeptScene(root->m_scene)) return;
    dropRoot(*root);
    adoptRoot(*root, m_keptScene.get());
}

// ---- application events --------------------------------------------------------------------

void World::broadcastApplicationFocus(bool focused) {
    // The count is fixed first, so components created by a callback are not told. Inactive and
    // disabled ones are.
    size_t n = m_components.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = m_components[i]; c && !c->isPendingDestroy()) c->onApplicationFocus(focused);
}

// ---- main-thread queue ---------------------------------------------------------------------

void World::enqueue(std::function<void()> action) {
    std::lock_guard lock(g_queueMutex);
    g_queue.push_back({false, {}, std::move(action)});
    // Raised after the push; the release pairs with the acquire in step(), which then takes the
    // lock and finds the action.
    g_queued.store(true, std::memory_order_release);
}

void World::enqueue(Ref<Component> boundTo, std::function<void()> action) {
    std::lock_guard lock(g_queueMutex);
    // Only the handle is stored, and it is resolved on the main thread when the action's turn
    // comes.
    g_queue.push_back({true, boundTo.handle(), std::move(action)});
    g_queued.store(true, std::memory_order_release);
}

// ---- free functions ------------------------------------------------------------------------

SceneObject* createObject(std::string name) { return world().createObject(std::move(name)); }
void destroy(Object* target, float delaySeconds) { world().destroy(target, delaySeconds); }
void destroyNow(Object* target) { world().destroyNow(target); }
SceneObject* instantiate(const SceneObject& original) { return world().instantiate(original); }
SceneObject* instantiate(const SceneObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
    return world().instantiate(original, position, rotation, parent);
}
SceneObject* instantiateInactive(const SceneObject& original) { return world().instantiateInactive(original); }
void keepAcrossLoads(SceneObject* root) { world().keepAcrossLoads(root); }
void loadScene(std::string_view name, LoadSceneMode mode) { world().loadScene(name, mode); }

}  // namespace host
