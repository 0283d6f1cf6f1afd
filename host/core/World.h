// The world: loaded scenes, the objects in them and the frame loop that drives their components.
// One world is current at a time (the game's, or a test fixture's); the free functions below act
// on it. Main thread only, except `enqueue`.
#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "host/core/Object.h"
#include "host/core/Routine.h"

namespace host {

class World;

// A loaded scene: a name and its root objects in order.
class Scene {
public:
    const std::string& name() const { return m_name; }
    bool isLoaded() const { return m_loaded; }
    const std::vector<SceneObject*>& roots() const { return m_roots; }

private:
    friend class World;
    friend class SceneObject;
    friend class Transform;
    std::string m_name;
    bool m_loaded = true;
    std::vector<SceneObject*> m_roots;                 // borrowed; owned by the world
};

enum class LoadSceneMode { Single, Additive };

// Where scene descriptions come from besides the built-in files (open content bundles).
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual bool hasScene(std::string_view name) const = 0;
    virtual std::optional<std::string> sceneText(std::string_view name) const = 0;   // JSON
};

enum class Phase { Input, Physics, Contacts, NetPoll, Navigation, Animation, Render, EndOfFrame };

// The physics of one world as the frame loop sees it. The physics part implements it and installs
// it on the world the first time a collider or body appears, so the core never includes it.
class PhysicsScene {
public:
    virtual ~PhysicsScene() = default;
    virtual void simulate(float dt) = 0;               // push moved poses in, one step, write bodies back
    virtual void dispatchContacts() = 0;               // this step's contact and trigger callbacks
    virtual void componentsChanged(SceneObject&) {}    // a component joined or left the object
};

// The navigation of one world as the frame loop sees it. The navigation part implements it and
// installs it on the world the first time an agent, an obstacle or a query needs it.
class NavigationScene {
public:
    virtual ~NavigationScene() = default;
    virtual void sceneLoaded() = 0;                    // a load has finished building its objects
    virtual void step(float dt) = 0;                   // path requests within the budget, then the crowd step
};

// Clocks of the current world. dt is scaled and capped at 0.1 s; inside fixed callbacks it reads
// the fixed step.
class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();                               // scaled game time
    static double timeAsDouble();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static float fixedDeltaTime();                     // 0.02
    static float timeScale();
    static void setTimeScale(float s);                 // negative or non-finite refused
    static uint64_t frameCount();
    static bool inFixedStep();
};

class World {
public:
    World();                                           // becomes the current world
    ~World();                                          // destroys everything; no current world after
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* current();

    // ---- the frame ----
    void step(float unscaledDt = 1.0f / 60.0f);        // one whole frame in the fixed order
    void stepFrames(int n, float unscaledDt = 1.0f / 60.0f);
    int addHook(Phase phase, std::function<void()> fn);   // subsystems plug into the frame
    void removeHook(int id);
    PhysicsScene* physicsScene() const { return m_physics.get(); }   // none until something needs it
    void setPhysicsScene(std::unique_ptr<PhysicsScene> scene);     // owned; lives until the objects are gone
    NavigationScene* navigationScene() const { return m_navigation.get(); }   // none until something needs it
    void setNavigationScene(std::unique_ptr<NavigationScene> scene);   // owned; lives until the objects are gone

    // ---- objects ----
    SceneObject* createObject(std::string name = "New Game Object");   // in the active scene
    void destroy(Object* target, float delaySeconds = 0.0f);   // deferred to the end of the frame
    void destroyNow(Object* target);                   // callbacks run in the call
    SceneObject* instantiate(const SceneObject& original);
    SceneObject* instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                             Transform* parent = nullptr);
    SceneObject* instantiateInactive(const SceneObject& original);   // the copy's root is inactive
    Component* instantiate(const Component& original); // copies its whole object; answers the copy's twin
    void keepAcrossLoads(SceneObject* root);           // roots only; a child warns and stays

    // ---- scenes ----
    void loadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);   // runs next frame
    bool loadSceneNow(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    void registerSceneBuilder(std::string name, std::function<void(World&)> build);
    void addSceneFolder(std::string folder);           // built-in scene files: <folder>/<name>.json
    void addSceneSource(std::shared_ptr<SceneSource> source);
    void removeSceneSource(const std::shared_ptr<SceneSource>& source);
    bool sceneExists(std::string_view name) const;
    std::vector<std::string> builtInScenes() const;    // built-in files, sorted, then code builders
    Scene* activeScene() const { return m_activeScene; }
    std::vector<Scene*> loadedScenes() const;          // in load order, kept objects' scene last
    Scene* findScene(std::string_view name) const;
    // Builds objects from a scene description into the active scene; false on a malformed text.
    bool buildFromSceneText(std::string_view json, std::string_view sceneName);  // false (logged) on bad text

    // ---- queries (deterministic: scenes in load order, roots in order, pre-order) ----
    std::vector<SceneObject*> allObjects(bool includeInactive) const;
    SceneObject* find(std::string_view name) const;    // first active object with that name
    std::vector<SceneObject*> findAll(std::string_view name) const;
    std::vector<SceneObject*> findWithTag(std::string_view tag) const;
    template <typename T>
    T* findObjectOfType(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    std::vector<Component*> findObjectsOfType(const TypeInfo& type, bool includeInactive = false) const;

    // ---- routines ----
    RoutineId startRoutine(Component& owner, Routine routine);
    RoutineId startRoutine(Component& owner, std::string_view method, std::optional<int> arg = std::nullopt);
    void stopRoutine(RoutineId id);
    void stopAllRoutines(Component& owner);
    bool isRoutineRunning(RoutineId id) const;

    // ---- delayed calls by method name ----
    bool invoke(Component& owner, std::string_view method, float delay);
    bool invokeRepeating(Component& owner, std::string_view method, float first, float period);
    void cancelInvoke(Component& owner, std::string_view method = {});   // empty: all of them
    bool isInvoking(const Component& owner, std::string_view method = {}) const;

    // ---- application events ----
    void broadcastApplicationFocus(bool focused);      // every live component, in creation order

    // ---- main-thread queue (any thread) ----
    static void enqueue(std::function<void()> action);
    static void enqueue(Ref<Component> boundTo, std::function<void()> action);   // skipped when gone

    // ---- internals used by the object model ----
    void registerComponent(Component& c);              // joins the creation-order list
    void unregisterComponent(Component& c);
    void awakeComponent(Component& c);                 // awake, then onEnable when enabled
    bool isKeptScene(const Scene* s) const { return s && s == m_keptScene.get(); }
    RoutineId startRoutineFor(Handle owner, Routine routine);
    void setAssetResolver(std::function<Handle(const TypeInfo* type, std::string_view name)> resolver);
    void onActivated(SceneObject& obj);                // awake/onEnable pass below obj
    void onDeactivated(SceneObject& obj);              // onDisable pass, routines stop
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void adoptRoot(SceneObject& obj, Scene* scene);    // obj becomes a root of scene
    void dropRoot(SceneObject& obj);
    bool isBuildingScene() const { return m_buildDepth > 0; }

    struct Clock {
        double time = 0, unscaledTime = 0, realtime = 0;
        float dt = 0, unscaledDt = 0, timeScale = 1.0f;
        float fixedDt = 0.02f;
        double fixedAccumulator = 0;
        uint64_t frame = 0;
        bool inFixed = false;
    };
    const Clock& clock() const { return m_clock; }

private:
    struct RoutineEntry;
    struct InvokeEntry;
    struct Hook {
        int id;
        Phase phase;
        std::function<void()> fn;
    };
    struct PendingDestroy {
        Handle target;
        double due;                                    // scaled time; 0 = end of this frame
    };

    // Where an object stands in query order: its scene's place, its root's, then the child index
    // at each level down to it.
    std::vector<size_t> hierarchyPlace(const SceneObject& o, const std::vector<Scene*>& scenes) const;
    void runHooks(Phase phase) {  // a phase no hook is for costs one test
        if (m_hookPhases & phaseBit(phase)) runHooksDue(phase);
    }
    void runHooksDue(Phase phase);
    static uint32_t phaseBit(Phase phase) { return uint32_t{1} << static_cast<int>(phase); }
    // A frame's passes over what may be waiting (components to start, routines, delayed calls,
    // scene loads) cost one test each when nothing is.
    void startPass() {
        if (!m_pendingStart.empty() || m_activations + Transform::parentChangeCount() != m_waitingSeen)
            startPassDue();
    }
    void startPassDue();
    void runRoutines(bool fixedStep) {
        if (!m_routines.empty()) runRoutinesDue(fixedStep);
    }
    void runRoutinesDue(bool fixedStep);
    void finishRoutine(RoutineEntry& e);
    void stopRoutinesOf(const std::vector<SceneObject*>& objects);
    void runInvokes() {
        if (!m_invokes.empty()) runInvokesDue();
    }
    void runInvokesDue();
    void runSceneLoads() {
        if (!m_sceneRequests.empty()) runSceneLoadsDue();
    }
    void runSceneLoadsDue();
    void endOfFrame();
    void destroyObjectTree(SceneObject& obj);          // callbacks, unlink, free
    void destroyComponent(Component& c);
    void destroyTarget(Object& target);
    void markPending(Object& target);
    SceneObject* cloneTree(const SceneObject& original, Transform* parent, bool forceInactiveRoot);
    Scene* newScene(std::string_view name);
    void unloadScene(Scene& s);
    std::optional<std::string> sceneTextFor(std::string_view name) const;
    void forEachComponent(Component::Message message, void (Component::*hook)());
    bool resolveSceneValue(const FieldInfo& f, FieldKind kind, const nlohmann::json& j, Value& out,
                           const std::unordered_map<int64_t, Handle>& ids);
    bool buildFromSceneDocument(const nlohmann::json& doc, std::string_view sceneName);  // may throw

    Clock m_clock;
    std::unordered_map<const SceneObject*, std::unique_ptr<SceneObject>> m_objects;
    std::vector<std::unique_ptr<Scene>> m_scenes;       // in load order
    std::vector<std::unique_ptr<Scene>> m_unloadedScenes;   // kept so stale Scene pointers read unloaded
    std::function<Handle(const TypeInfo*, std::string_view)> m_assetResolver;
    uint64_t m_fixedStepCount = 0;
    std::unique_ptr<Scene> m_keptScene;
    Scene* m_activeScene = nullptr;
    Scene* m_buildTarget = nullptr;
    int m_buildDepth = 0;
    std::vector<Component*> m_components;               // creation order; null where destroyed
    bool m_componentsGone = false;                      // m_components has nulls to compact away
    // For each type searched for so far, the creation-order slots of its components (and of its
    // subtypes'); slots emptied since are dropped when met.
    mutable std::unordered_map<const TypeInfo*, std::vector<size_t>> m_typeIndex;
    // For each frame message (indexed by its bit's place), the creation-order slots of the
    // components whose type overrides it; they move with the components like the type index's.
    static int messageList(unsigned message) { return std::countr_zero(message); }
    std::vector<size_t> m_messageSlots[3];
    std::vector<Handle> m_pendingStart;                 // enabled since the last pass, not started
    std::vector<Handle> m_waitingStart;                 // not started, waiting to be active and enabled
    uint64_t m_activations = 0;                         // objects activated and components enabled
    uint64_t m_waitingSeen = ~uint64_t(0);              // m_activations and reparentings when last looked at
    std::vector<std::unique_ptr<RoutineEntry>> m_routines;
    RoutineId m_nextRoutineId = 1;
    std::vector<InvokeEntry> m_invokes;
    uint64_t m_nextInvokeSeq = 1;
    std::vector<PendingDestroy> m_pendingDestroy;
    std::vector<std::shared_ptr<Object>> m_destroyedAssets;
    std::vector<std::pair<std::string, LoadSceneMode>> m_sceneRequests;
    std::vector<std::pair<std::string, std::function<void(World&)>>> m_sceneBuilders;
    std::vector<std::string> m_sceneFolders;
    std::vector<std::shared_ptr<SceneSource>> m_sceneSources;
    std::vector<Hook> m_hooks;
    uint32_t m_hookPhases = 0;  // a bit for each phase some hook is for
    int m_nextHookId = 1;
    std::unique_ptr<PhysicsScene> m_physics;
    std::unique_ptr<NavigationScene> m_navigation;
};

template <typename T>
T* World::findObjectOfType(bool includeInactive) const {
    for (SceneObject* o : allObjects(includeInactive))
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> World::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (SceneObject* o : allObjects(includeInactive))
        for (T* t : o->getComponents<T>()) out.push_back(t);
    return out;
}

// ---- free functions on the current world ----
World& world();                                       // the current world; one must exist
SceneObject* createObject(std::string name = "New Game Object");
void destroy(Object* target, float delaySeconds = 0.0f);
void destroyNow(Object* target);
SceneObject* instantiate(const SceneObject& original);
SceneObject* instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                         Transform* parent = nullptr);
SceneObject* instantiateInactive(const SceneObject& original);
void keepAcrossLoads(SceneObject* root);
void loadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);

}  // namespace host
