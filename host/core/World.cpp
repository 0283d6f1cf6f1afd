#include "host/core/World.h"

#include <algorithm>
#include <cmath>

#include "host/core/Log.h"

namespace host {

namespace {
World* g_current = nullptr;

struct QueuedAction {
    bool bound = false;
    Handle target;
    std::function<void()> fn;
};
std::mutex g_queueMutex;
std::vector<QueuedAction> g_queue;
}  // namespace

struct World::RoutineEntry {
    RoutineId id = 0;
    Handle owner;
    Routine::HandleType handle;
    bool running = false;
    bool finished = false;
};

struct World::InvokeEntry {
    Handle owner;
    std::string method;
    double due = 0;
    float period = 0;
    bool repeating = false;
    uint64_t seq = 0;
    uint64_t scheduledFrame = 0;
    bool removed = false;
};

// ---- time ----------------------------------------------------------------------------------

static const World::Clock& clockOf() {
    static const World::Clock none;
    return g_current ? g_current->clock() : none;
}
float Time::deltaTime() { return clockOf().inFixed ? clockOf().fixedDt : clockOf().dt; }
float Time::unscaledDeltaTime() { return clockOf().unscaledDt; }
float Time::time() { return static_cast<float>(clockOf().time); }
double Time::timeAsDouble() { return clockOf().time; }
float Time::unscaledTime() { return static_cast<float>(clockOf().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(clockOf().realtime); }
float Time::fixedDeltaTime() { return clockOf().fixedDt; }
float Time::timeScale() { return clockOf().timeScale; }
uint64_t Time::frameCount() { return clockOf().frame; }
bool Time::inFixedStep() { return clockOf().inFixed; }
void Time::setTimeScale(float s) {
    if (!std::isfinite(s) || s < 0.0f) {
        Log::warning("Time::setTimeScale: refusing " + std::to_string(s));
        return;
    }
    if (g_current) const_cast<World::Clock&>(g_current->clock()).timeScale = s;
}

// ---- routines: awaiters --------------------------------------------------------------------

void Routine::WaitAwaiter::await_suspend(HandleType) noexcept {
    const World::Clock& c = clockOf();
    promise->suspendFrame = c.frame;
    if (wait->kind == Wait::Kind::Seconds) promise->resumeAt = c.time + wait->seconds;
    else if (wait->kind == Wait::Kind::SecondsRealtime) promise->resumeAt = c.realtime + wait->seconds;
    else if (wait->kind == Wait::Kind::FixedStep) promise->resumeAt = 0;
    promise->wait = *wait;   // a copy: the operand is destroyed by the routine itself
}

Routine::NestedAwaiter Routine::promise_type::await_transform(Routine&& child) {
    NestedAwaiter a{this, 0};
    if (g_current) a.child = g_current->startRoutineFor({ownerSlot, ownerGeneration}, std::move(child));
    return a;
}

bool Routine::NestedAwaiter::await_ready() const noexcept {
    return !g_current || !g_current->isRoutineRunning(child);
}

void Routine::NestedAwaiter::await_suspend(HandleType) noexcept {
    promise->suspendFrame = clockOf().frame;
    promise->wait = waitForRoutine(child);
}

// ---- world ---------------------------------------------------------------------------------

World* World::current() { return g_current; }

World& world() { return *g_current; }

World::World() {
    if (g_current) Log::error("World: a second world was created while one is current");
    g_current = this;
    m_keptScene = std::make_unique<Scene>();
    m_keptScene->m_name = "KeptAcrossLoads";
    m_activeScene = newScene("Untitled");
}

World::~World() {
    for (auto& r : m_routines)
        if (r->handle) r->handle.destroy();
    m_routines.clear();
    std::vector<SceneObject*> roots;
    for (auto& s : m_scenes) roots.insert(roots.end(), s->m_roots.begin(), s->m_roots.end());
    roots.insert(roots.end(), m_keptScene->m_roots.begin(), m_keptScene->m_roots.end());
    for (SceneObject* r : roots)
        if (m_objects.count(r)) destroyObjectTree(*r);
    m_objects.clear();
    m_physics.reset();   // after the objects: their colliders leave it as they go
    {
        std::lock_guard lock(g_queueMutex);
        g_queue.clear();
    }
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
    return id;
}

void World::setPhysicsScene(std::unique_ptr<PhysicsScene> scene) { m_physics = std::move(scene); }

void World::removeHook(int id) {
    m_hooks.erase(std::remove_if(m_hooks.begin(), m_hooks.end(), [&](const Hook& h) { return h.id == id; }),
                  m_hooks.end());
}

void World::runHooks(Phase phase) {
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
    m_clock.realtime += unscaledDt;
    m_clock.unscaledDt = std::min(unscaledDt, 0.1f);
    m_clock.dt = m_clock.unscaledDt * m_clock.timeScale;
    m_clock.time += m_clock.dt;
    m_clock.unscaledTime += m_clock.unscaledDt;

    // 2. main-thread queue: what is queued meanwhile waits a frame
    std::vector<QueuedAction> actions;
    {
        std::lock_guard lock(g_queueMutex);
        actions.swap(g_queue);
    }
    for (auto& a : actions) {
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
    while (m_clock.fixedAccumulator + 1e-9 >= m_clock.fixedDt && steps < 10) {
        m_clock.fixedAccumulator -= m_clock.fixedDt;
        ++steps;
        m_clock.inFixed = true;
        forEachComponent(&Component::fixedUpdate);
        if (m_physics) m_physics->simulate(m_clock.fixedDt);
        runHooks(Phase::Physics);
        if (m_physics) m_physics->dispatchContacts();
        runHooks(Phase::Contacts);
        ++m_fixedStepCount;
        runRoutines(true);
        m_clock.inFixed = false;
    }
    if (steps == 10) m_clock.fixedAccumulator = 0;   // far behind: drop the backlog

    // 6. update
    startPass();
    forEachComponent(&Component::update);

    // 7. routines, after the download poll
    runHooks(Phase::NetPoll);
    runRoutines(false);

    // 8. delayed calls
    runInvokes();

    // 9, 10. navigation, animation
    runHooks(Phase::Navigation);
    runHooks(Phase::Animation);

    // 11. late update
    startPass();
    forEachComponent(&Component::lateUpdate);

    // 12. render
    runHooks(Phase::Render);

    // 13. end of frame
    endOfFrame();
}

void World::startPass() {
    std::vector<Handle> pending;
    pending.swap(m_pendingStart);
    std::vector<Handle> waiting;
    for (size_t i = 0; i < pending.size(); ++i) {
        auto* c = static_cast<Component*>(ObjectTable::resolve(pending[i]));
        if (!c || c->m_started) continue;
        if (!c->isActiveAndEnabled()) {
            if (!c->isPendingDestroy()) waiting.push_back(pending[i]);
            continue;
        }
        c->m_started = true;
        c->start();
        // Components created inside start() start in this same pass.
        if (!m_pendingStart.empty()) {
            pending.insert(pending.end(), m_pendingStart.begin(), m_pendingStart.end());
            m_pendingStart.clear();
        }
    }
    waiting.insert(waiting.end(), m_pendingStart.begin(), m_pendingStart.end());
    m_pendingStart = std::move(waiting);
}

void World::forEachComponent(void (Component::*hook)()) {
    size_t n = m_components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = m_components[i];
        if (c && c->m_started && c->isActiveAndEnabled()) (c->*hook)();
    }
}

// ---- lifecycle -----------------------------------------------------------------------------

void World::registerComponent(Component& c) {
    c.m_worldIndex = m_components.size();
    m_components.push_back(&c);
}

void World::unregisterComponent(Component& c) {
    if (c.m_worldIndex < m_components.size() && m_components[c.m_worldIndex] == &c)
        m_components[c.m_worldIndex] = nullptr;
    c.m_worldIndex = SIZE_MAX;
}

void World::awakeComponent(Component& c) {
    if (c.m_awoken) return;
    c.m_awoken = true;
    Ref<Component> alive(&c);
    c.awake();
    if (!alive || c.isPendingDestroy()) return;
    if (c.m_enabled && c.m_owner->activeInHierarchy()) enableComponent(c);
}

void World::enableComponent(Component& c) {
    if (c.m_enabledCalled) return;
    c.m_enabledCalled = true;
    if (!c.m_started) m_pendingStart.push_back(c.handle());
    c.onEnable();
}

void World::disableComponent(Component& c) {
    if (!c.m_enabledCalled) return;
    c.m_enabledCalled = false;
    c.onDisable();
}

static void collectActiveSubtree(SceneObject& obj, std::vector<SceneObject*>& out) {
    out.push_back(&obj);
    for (Transform* t : obj.transform().children())
        if (t->sceneObject().activeSelf()) collectActiveSubtree(t->sceneObject(), out);
}

void World::onActivated(SceneObject& obj) {
    if (m_buildDepth > 0) return;
    std::vector<SceneObject*> objs;
    collectActiveSubtree(obj, objs);
    std::vector<Ref<Component>> comps;
    for (SceneObject* o : objs)
        for (auto& c : o->components()) comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c || c->isPendingDestroy() || !c->m_owner->activeInHierarchy()) continue;
        if (!c->m_awoken) awakeComponent(*c);
        else if (c->m_enabled) enableComponent(*c);
    }
}

void World::onDeactivated(SceneObject& obj) {
    std::vector<SceneObject*> objs;
    collectActiveSubtree(obj, objs);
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
    m_objects.emplace(raw, std::move(obj));
    adoptRoot(*raw, m_buildTarget ? m_buildTarget : m_activeScene);
    return raw;
}

void World::adoptRoot(SceneObject& obj, Scene* scene) {
    if (!scene) scene = m_activeScene;
    obj.m_scene = scene;
    scene->m_roots.push_back(&obj);
}

void World::dropRoot(SceneObject& obj) {
    if (Scene* s = obj.m_scene) {
        auto& r = s->m_roots;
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

void World::markPending(Object& target) {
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

void World::destroy(Object* target, float delaySeconds) {
    if (!target || target->isDestroyed()) return;
    if (dynamic_cast<Transform*>(target)) {
        Log::warning("Destroying the transform component is not allowed: destroy its object instead");
        return;
    }
    if (delaySeconds > 0.0f && std::isfinite(delaySeconds)) {
        m_pendingDestroy.push_back({target->handle(), m_clock.time + delaySeconds});
        return;
    }
    if (target->isPendingDestroy()) return;
    markPending(*target);
    m_pendingDestroy.push_back({target->handle(), 0.0});
}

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

void World::destroyObjectTree(SceneObject& obj) {
    std::vector<SceneObject*> objs;
    obj.collectPreOrder(objs, true);
    for (SceneObject* o : objs) o->markPendingDestroy();
    stopRoutinesOf(objs);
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
    if (Transform* p = obj.transform().parent()) {
        auto& sib = p->m_children;
        sib.erase(std::remove(sib.begin(), sib.end(), &obj.transform()), sib.end());
        obj.transform().m_parent = nullptr;
    } else {
        dropRoot(obj);
    }
    objs.clear();
    obj.collectPreOrder(objs, true);
    for (auto it = objs.rbegin(); it != objs.rend(); ++it) m_objects.erase(*it);
}

void World::destroyComponent(Component& c) {
    if (&c == &c.m_owner->transform()) return;
    Ref<Component> alive(&c);
    c.markPendingDestroy();
    for (auto& e : m_routines)
        if (!e->finished && e->owner == c.handle()) finishRoutine(*e);
    disableComponent(c);
    if (alive && c.m_awoken) c.onDestroy();
    if (!alive) return;
    auto& list = c.m_owner->m_components;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);
}

void World::endOfFrame() {
    // Timed destroys that fell due join this frame's list.
    std::vector<PendingDestroy> due, later;
    for (auto& p : m_pendingDestroy) (p.due <= m_clock.time ? due : later).push_back(p);
    m_pendingDestroy = std::move(later);
    for (size_t i = 0; i < due.size(); ++i) {
        Object* o = ObjectTable::resolve(due[i].target);
        if (o) {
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

    // Compact the creation-order list and the routine list.
    size_t w = 0;
    for (size_t i = 0; i < m_components.size(); ++i)
        if (Component* c = m_components[i]) {
            c->m_worldIndex = w;
            m_components[w++] = c;
        }
    m_components.resize(w);
    m_routines.erase(std::remove_if(m_routines.begin(), m_routines.end(),
                                    [](const auto& e) { return e->finished && !e->running; }),
                     m_routines.end());
    ++m_clock.frame;
}

// ---- instantiate ---------------------------------------------------------------------------

SceneObject* World::cloneTree(const SceneObject& original, Transform* parent, bool forceInactiveRoot) {
    std::unordered_map<Handle, Handle, HandleHash> remap;
    std::vector<Component*> clones;
    ++m_buildDepth;
    std::function<SceneObject*(const SceneObject&, Transform*, bool)> rec = [&](const SceneObject& src,
                                                                                 Transform* par, bool isRoot) {
        auto obj = std::make_unique<SceneObject>(src.name());
        SceneObject* o = obj.get();
        m_objects.emplace(o, std::move(obj));
        o->m_tag = src.m_tag;
        o->m_layer = src.m_layer;
        o->m_static = src.m_static;
        o->m_activeSelf = (isRoot && forceInactiveRoot) ? false : src.m_activeSelf;
        Transform& t = o->transform();
        t.m_localPosition = src.transform().m_localPosition;
        t.m_localRotation = src.transform().m_localRotation;
        t.m_localScale = src.transform().m_localScale;
        remap[src.handle()] = o->handle();
        remap[src.transform().handle()] = t.handle();
        if (par) {
            t.m_parent = par;
            par->m_children.push_back(&t);
        } else {
            adoptRoot(*o, m_buildTarget ? m_buildTarget : m_activeScene);
        }
        for (auto& c : src.components()) {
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
        for (Transform* child : src.transform().children()) rec(child->sceneObject(), &t, false);
        return o;
    };
    SceneObject* root = rec(original, parent, true);
    RemapFn fn = [&](Handle h) {
        auto it = remap.find(h);
        return it != remap.end() ? it->second : h;
    };
    for (Component* c : clones)
        c->typeInfo()->forEachField([&](const FieldInfo& f) {
            if (f.remap) f.remap(static_cast<Object*>(c), fn);
        });
    --m_buildDepth;
    root->setName(original.name() + "(Clone)");
    return root;
}

SceneObject* World::instantiate(const SceneObject& original) {
    SceneObject* root = cloneTree(original, nullptr, false);
    root->transform().m_localPosition = original.transform().position();
    root->transform().m_localRotation = original.transform().rotation();
    if (root->activeInHierarchy()) onActivated(*root);
    return root;
}

SceneObject* World::instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                                Transform* parent) {
    SceneObject* root = cloneTree(original, parent, false);
    root->transform().setPosition(position);
    root->transform().setRotation(rotation);
    if (root->activeInHierarchy()) onActivated(*root);
    return root;
}

SceneObject* World::instantiateInactive(const SceneObject& original) {
    SceneObject* root = cloneTree(original, nullptr, true);
    root->transform().m_localPosition = original.transform().position();
    root->transform().m_localRotation = original.transform().rotation();
    return root;
}

Component* World::instantiate(const Component& original) {
    const SceneObject& src = original.sceneObject();
    size_t index = 0;
    for (; index < src.components().size(); ++index)
        if (src.components()[index].get() == &original) break;
    SceneObject* copy = instantiate(src);
    return index < copy->components().size() ? copy->components()[index].get() : nullptr;
}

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

// ---- routines ------------------------------------------------------------------------------

RoutineId World::startRoutine(Component& owner, Routine routine) { return startRoutineFor(owner.handle(), std::move(routine)); }

RoutineId World::startRoutineFor(Handle ownerHandle, Routine routine) {
    Routine::HandleType h = routine.release();
    if (!h) return 0;
    auto* owner = dynamic_cast<Component*>(ObjectTable::resolve(ownerHandle));
    if (!owner || owner->isPendingDestroy() || !owner->sceneObject().activeInHierarchy()) {
        Log::warning("Routine couldn't be started because the object is inactive or destroyed");
        h.destroy();
        return 0;
    }
    auto e = std::make_unique<RoutineEntry>();
    e->id = m_nextRoutineId++;
    e->owner = ownerHandle;
    e->handle = h;
    h.promise().id = e->id;
    h.promise().ownerSlot = ownerHandle.slot;
    h.promise().ownerGeneration = ownerHandle.generation;
    RoutineEntry* raw = e.get();
    m_routines.push_back(std::move(e));
    raw->running = true;
    h.resume();
    raw->running = false;
    if (h.done() || raw->finished) finishRoutine(*raw);
    return raw->id;
}

RoutineId World::startRoutine(Component& owner, std::string_view method, std::optional<int> arg) {
    const MethodInfo* m = owner.typeInfo() ? owner.typeInfo()->findMethod(method) : nullptr;
    if (!m || !m->isRoutine) {
        Log::warning("startRoutine: no routine named " + std::string(method));
        return 0;
    }
    Value v(arg.value_or(0));
    return startRoutine(owner, m->routine(owner, arg ? &v : nullptr));
}

void World::finishRoutine(RoutineEntry& e) {
    e.finished = true;
    if (e.running || !e.handle) return;   // it ends when it next suspends
    e.handle.destroy();
    e.handle = {};
}

void World::stopRoutine(RoutineId id) {
    for (auto& e : m_routines)
        if (e->id == id && !e->finished) finishRoutine(*e);
}

void World::stopAllRoutines(Component& owner) {
    for (auto& e : m_routines)
        if (e->owner == owner.handle() && !e->finished) finishRoutine(*e);
}

bool World::isRoutineRunning(RoutineId id) const {
    if (id == 0) return false;
    for (auto& e : m_routines)
        if (e->id == id) return !e->finished;
    return false;
}

void World::runRoutines(bool fixedStep) {
    for (size_t i = 0; i < m_routines.size(); ++i) {
        RoutineEntry* e = m_routines[i].get();
        if (e->finished || e->running) continue;
        auto* owner = dynamic_cast<Component*>(ObjectTable::resolve(e->owner));
        if (!owner || owner->isPendingDestroy() || !owner->sceneObject().activeInHierarchy()) {
            finishRoutine(*e);
            continue;
        }
        auto& p = e->handle.promise();
        bool ready = false;
        bool later = m_clock.frame > p.suspendFrame;
        switch (p.wait.kind) {
            case Wait::Kind::FixedStep: ready = fixedStep; break;
            case Wait::Kind::NextFrame: ready = !fixedStep && later; break;
            case Wait::Kind::Frames: ready = !fixedStep && m_clock.frame >= p.suspendFrame + std::max(1, p.wait.frames); break;
            case Wait::Kind::Seconds: ready = !fixedStep && later && m_clock.time >= p.resumeAt; break;
            case Wait::Kind::SecondsRealtime: ready = !fixedStep && later && m_clock.realtime >= p.resumeAt; break;
            case Wait::Kind::Until: ready = !fixedStep && later && (!p.wait.predicate || p.wait.predicate()); break;
            case Wait::Kind::Nested: ready = !fixedStep && !isRoutineRunning(p.wait.nested); break;
        }
        if (!ready) continue;
        e->running = true;
        e->handle.resume();
        e = m_routines[i].get();   // the list may have grown
        e->running = false;
        if (e->handle.done() || e->finished) finishRoutine(*e);
    }
}

// ---- delayed calls -------------------------------------------------------------------------

static const MethodInfo* invokable(const Component& owner, std::string_view method) {
    const MethodInfo* m = owner.typeInfo() ? owner.typeInfo()->findMethod(method) : nullptr;
    if (!m || m->argCount != 0 || m->isRoutine) {
        Log::warning("Trying to Invoke method: " + (owner.typeInfo() ? owner.typeInfo()->name : std::string("?")) +
                     "." + std::string(method) + " couldn't be called.");
        return nullptr;
    }
    return m;
}

bool World::invoke(Component& owner, std::string_view method, float delay) {
    if (!invokable(owner, method)) return false;
    m_invokes.push_back({owner.handle(), std::string(method), m_clock.time + std::max(0.0f, delay), 0, false,
                         m_nextInvokeSeq++, m_clock.frame, false});
    return true;
}

bool World::invokeRepeating(Component& owner, std::string_view method, float first, float period) {
    if (!invokable(owner, method)) return false;
    m_invokes.push_back({owner.handle(), std::string(method), m_clock.time + std::max(0.0f, first), period,
                         period > 0.0f, m_nextInvokeSeq++, m_clock.frame, false});
    return true;
}

void World::cancelInvoke(Component& owner, std::string_view method) {
    for (auto& e : m_invokes)
        if (e.owner == owner.handle() && (method.empty() || e.method == method)) e.removed = true;
}

bool World::isInvoking(const Component& owner, std::string_view method) const {
    for (auto& e : m_invokes)
        if (!e.removed && e.owner == owner.handle() && (method.empty() || e.method == method)) return true;
    return false;
}

void World::runInvokes() {
    std::vector<size_t> due;
    for (size_t i = 0; i < m_invokes.size(); ++i) {
        const auto& e = m_invokes[i];
        if (!e.removed && e.due <= m_clock.time && e.scheduledFrame != m_clock.frame) due.push_back(i);
    }
    std::stable_sort(due.begin(), due.end(), [&](size_t a, size_t b) {
        const auto &x = m_invokes[a], &y = m_invokes[b];
        return x.due != y.due ? x.due < y.due : x.seq < y.seq;
    });
    std::vector<std::pair<Handle, std::string>> calls;
    for (size_t i : due) {
        auto& e = m_invokes[i];
        calls.emplace_back(e.owner, e.method);
        if (e.repeating) {
            e.due += e.period;
            if (e.due <= m_clock.time) e.due = m_clock.time + e.period;   // never twice in a frame
        } else {
            e.removed = true;
        }
    }
    for (auto& [h, method] : calls) {
        auto* c = dynamic_cast<Component*>(ObjectTable::resolve(h));
        if (!c || c->isPendingDestroy()) continue;
        if (const MethodInfo* m = c->typeInfo() ? c->typeInfo()->findMethod(method) : nullptr) m->call(*c, nullptr);
    }
    m_invokes.erase(std::remove_if(m_invokes.begin(), m_invokes.end(),
                                   [](const InvokeEntry& e) { return e.removed || !ObjectTable::resolve(e.owner); }),
                    m_invokes.end());
}

void World::broadcastApplicationFocus(bool focused) {
    size_t n = m_components.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = m_components[i]; c && !c->isPendingDestroy()) c->onApplicationFocus(focused);
}

// ---- main-thread queue ---------------------------------------------------------------------

void World::enqueue(std::function<void()> action) {
    std::lock_guard lock(g_queueMutex);
    g_queue.push_back({false, {}, std::move(action)});
}

void World::enqueue(Ref<Component> boundTo, std::function<void()> action) {
    std::lock_guard lock(g_queueMutex);
    g_queue.push_back({true, boundTo.handle(), std::move(action)});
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
