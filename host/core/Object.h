// The host's object model: scene objects with a transform and ordered components, and the
// weak handles that point at them. Everything here runs on the main thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Handle.h"
#include "host/core/Reflection.h"
#include "host/math/Math.h"

namespace host {

class Component;
class Scene;
class SceneObject;
class Transform;
struct Collision;
struct ControllerColliderHit;

// Base of everything attached to a scene object. Behaviours override the hooks they need.
class Component : public Object {
public:
    Component();
    Component(const Component& other);                 // a copy belongs to no object yet
    ~Component() override;

    static const TypeInfo& staticType();
    static constexpr const char* hostTypeName() { return "Component"; }
    const TypeInfo* typeInfo() const override { return &staticType(); }

    SceneObject& sceneObject() const { return *m_owner; }
    inline Transform& transform() const;
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);                          // runs onEnable / onDisable as needed
    inline bool isActiveAndEnabled() const;
    bool hasAwoken() const { return m_awoken; }
    bool hasStarted() const { return m_started; }

    // Lifecycle hooks. awake: first time the object is active in the hierarchy. start: before
    // the first fixed/frame/late callback, never inside the creating call.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // Contacts: `other` is the other object's collider component. The defaults only raise
    // s_defaultContactHookRan, so the physics learns which types never override them and stops
    // calling those (contacts are delivered every step to every component of both objects).
    virtual void onCollisionEnter(const Collision&) { s_defaultContactHookRan = true; }
    virtual void onCollisionStay(const Collision&) { s_defaultContactHookRan = true; }
    virtual void onCollisionExit(const Collision&) { s_defaultContactHookRan = true; }
    virtual void onTriggerEnter(Component& /*other*/) { s_defaultContactHookRan = true; }
    virtual void onTriggerStay(Component& /*other*/) { s_defaultContactHookRan = true; }
    virtual void onTriggerExit(Component& /*other*/) { s_defaultContactHookRan = true; }
    static inline bool s_defaultContactHookRan = false;   // main thread only
    // The frame messages the world sends every frame, one bit each: a component is only listed
    // for those its type overrides.
    enum Message : uint8_t { FixedUpdateMessage = 1, UpdateMessage = 2, LateUpdateMessage = 4, AllMessages = 7 };
    virtual void onControllerColliderHit(const ControllerColliderHit&) {}   // during the capsule's move
    virtual void onApplicationFocus(bool /*focused*/) {}
    virtual void onValidate() {}                       // after a setting was changed through the API
    virtual void onDrawGizmos() {}                     // gizmo mode only

    // Convenience lookups on the owning object.
    template <typename T>
    T* getComponent() const;

private:
    friend class SceneObject;
    friend class World;
    SceneObject* m_owner = nullptr;                    // borrowed: the owner outlives its components
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enabledCalled = false;                      // onEnable ran and onDisable has not
    size_t m_worldIndex = SIZE_MAX;                    // slot in the world's creation-order list
};

namespace detail {

// A hook T leaves alone is still Component's own member. A name T (or a base below Component)
// overloads, hides or makes private counts as overridden, so its objects keep getting the call.
#define HOST_KEEPS_COMPONENT_HOOK_(T, name, Hook) \
    (requires { requires std::is_same_v<decltype(&T::name), Hook>; })

// The frame messages (Component::Message bits) T overrides.
template <typename T>
constexpr uint8_t messagesOverridden() {
    using FrameHook = void (Component::*)();
    uint8_t m = 0;
    if constexpr (!HOST_KEEPS_COMPONENT_HOOK_(T, fixedUpdate, FrameHook)) m |= Component::FixedUpdateMessage;
    if constexpr (!HOST_KEEPS_COMPONENT_HOOK_(T, update, FrameHook)) m |= Component::UpdateMessage;
    if constexpr (!HOST_KEEPS_COMPONENT_HOOK_(T, lateUpdate, FrameHook)) m |= Component::LateUpdateMessage;
    return m;
}

// The contact hooks T overrides (bits: collision enter, stay, exit, then trigger enter, stay, exit).
template <typename T>
constexpr uint8_t contactHooksOf() {
    using CollisionHook = void (Component::*)(const Collision&);
    using TriggerHook = void (Component::*)(Component&);
    uint8_t bits = 0x3f;
    if constexpr (HOST_KEEPS_COMPONENT_HOOK_(T, onCollisionEnter, CollisionHook)) bits &= ~1u;
    if constexpr (HOST_KEEPS_COMPONENT_HOOK_(T, onCollisionStay, CollisionHook)) bits &= ~2u;
    if constexpr (HOST_KEEPS_COMPONENT_HOOK_(T, onCollisionExit, CollisionHook)) bits &= ~4u;
    if constexpr (HOST_KEEPS_COMPONENT_HOOK_(T, onTriggerEnter, TriggerHook)) bits &= ~8u;
    if constexpr (HOST_KEEPS_COMPONENT_HOOK_(T, onTriggerStay, TriggerHook)) bits &= ~16u;
    if constexpr (HOST_KEEPS_COMPONENT_HOOK_(T, onTriggerExit, TriggerHook)) bits &= ~32u;
    return bits;
}
#undef HOST_KEEPS_COMPONENT_HOOK_

}  // namespace detail

// Position, rotation and scale in a parent's space, and the ordered children.
class Transform : public Component {
    HOST_COMPONENT(Transform, Component)
public:
    Transform() = default;
    Transform(const Transform& other);
    Transform& operator=(const Transform&) = delete;

    Transform* parent() const { return m_parent; }
    int childCount() const { return static_cast<int>(m_children.size()); }
    Transform* child(int index) const;                 // null when out of range
    const std::vector<Transform*>& children() const { return m_children; }
    Transform* find(std::string_view name) const;      // direct child by exact name, first match
    Transform* root();
    bool isChildOf(const Transform& other) const;      // this is other or below it
    // Refuses cycles with a warning; null detaches to the scene root.
    bool setParent(Transform* parent, bool keepWorld = true);
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();

    Vector3 localPosition() const { return m_localPosition; }
    Quaternion localRotation() const { return m_localRotation; }
    Vector3 localScale() const { return m_localScale; }
    Vector3 localEulerAngles() const { return m_localRotation.eulerAngles(); }
    void setLocalPosition(Vector3 p);                  // non-finite input is refused with a warning
    void setLocalRotation(Quaternion q);
    void setLocalScale(Vector3 s);
    void setLocalEulerAngles(Vector3 e) { setLocalRotation(Quaternion::euler(e)); }

    // World poses are cached until this transform or an ancestor changes.
    Vector3 position() const {
        if (!(m_worldValid & PositionValid)) refreshPosition();
        return m_worldPosition;
    }
    Quaternion rotation() const {
        if (!(m_worldValid & RotationValid)) refreshRotation();
        return m_worldRotation;
    }
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    Vector3 lossyScale() const {
        if (!(m_worldValid & ScaleValid)) refreshScale();
        return m_worldScale;
    }
    void setPosition(Vector3 p);
    void setRotation(Quaternion q);
    void setEulerAngles(Vector3 e) { setRotation(Quaternion::euler(e)); }
    void setPositionAndRotation(Vector3 p, Quaternion q) { setPosition(p); setRotation(q); }

    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    void setRight(Vector3 v) { setRotation(Quaternion::fromToRotation(Vector3::right(), v)); }
    void setUp(Vector3 v) { setRotation(Quaternion::fromToRotation(Vector3::up(), v)); }
    void setForward(Vector3 v) { setRotation(Quaternion::lookRotation(v, Vector3::up())); }

    Matrix4x4 localToWorldMatrix() const {
        if (!(m_worldValid & MatrixValid)) refreshMatrix();
        return m_worldMatrix;
    }
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vector3 transformPoint(Vector3 p) const;           // scale, rotate, translate, up the chain
    Vector3 transformVector(Vector3 v) const;          // with scale, no translation
    Vector3 transformDirection(Vector3 d) const;       // rotation only
    Vector3 inverseTransformPoint(Vector3 p) const;
    Vector3 inverseTransformVector(Vector3 v) const;
    Vector3 inverseTransformDirection(Vector3 d) const;
    Bounds transformBounds(const Bounds& local) const; // the world box enclosing a turned, scaled local box

    enum class Space { Self, World };
    void translate(Vector3 t, Space space = Space::Self);
    void rotate(Vector3 eulers, Space space = Space::Self);
    void rotateAround(Vector3 point, Vector3 axis, float degrees);
    void lookAt(Vector3 target, Vector3 worldUp = Vector3::up());   // a zero direction keeps the rotation

    // Change stamps let caches of world poses skip transforms that did not move. Every local
    // pose, scale or parent change anywhere takes the next value of one clock.
    static uint64_t changeClock() { return s_changeClock; }   // the latest stamp handed out
    uint64_t worldChangeStamp() const {                // the latest stamp on this transform and its ancestors
        if (!(m_worldValid & StampValid)) refreshStamp();
        return m_worldStamp;
    }
    static uint64_t parentChangeCount() { return s_parentChanges; }   // grows with every setParent that moved
    // The objects of the parent changes after the `count`th, oldest first; false once the
    // short log no longer reaches back that far (or holds an object without a handle).
    static bool reparentedSince(uint64_t count, std::vector<Handle>& out);

private:
    friend class SceneObject;
    friend class World;
    Transform* m_parent = nullptr;                     // borrowed
    std::vector<Transform*> m_children;                // borrowed; owned by the world
    Vector3 m_localPosition;
    Quaternion m_localRotation;
    Vector3 m_localScale = Vector3::one();
    uint64_t m_changeStamp = ++s_changeClock;
    void touch() {
        m_changeStamp = ++s_changeClock;
        poseChanged();
    }
    // After a local pose or parent change: drops the cached world values here and below.
    void poseChanged();

    // Which cached world values are current. A transform holding any of them holds its stamp, and a
    // stamp is only current where the parent's is, so a subtree whose root has none has none at all.
    enum : uint8_t { StampValid = 1, PositionValid = 2, RotationValid = 4, ScaleValid = 8, MatrixValid = 16 };
    mutable uint8_t m_worldValid = 0;
    mutable uint64_t m_worldStamp = 0;
    mutable Vector3 m_worldPosition;
    mutable Quaternion m_worldRotation;
    mutable Vector3 m_worldScale;
    mutable Matrix4x4 m_worldMatrix;
    void refreshStamp() const;
    void refreshPosition() const;
    void refreshRotation() const;
    void refreshScale() const;
    void refreshMatrix() const;
    static inline uint64_t s_changeClock = 0;
    static inline uint64_t s_parentChanges = 0;
    static inline std::vector<Handle> s_reparented;    // the latest parent changes' objects
};

// A named object in a scene with one transform and ordered components.
class SceneObject : public Object {
public:
    explicit SceneObject(std::string name = "New Game Object");
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;

    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag);
    // Every live object with that tag, in no particular order; null when there is none. "Untagged"
    // objects are not listed.
    static const std::vector<SceneObject*>* objectsTagged(std::string_view tag);
    int layer() const { return m_layer; }
    void setLayer(int layer);                          // 0..31; others refused with a warning
    static uint64_t layerChangeCount() { return s_layerChanges; }   // grows with every layer change anywhere
    bool isStatic() const { return m_static; }
    void setStatic(bool s) { m_static = s; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const {   // cached until any object's activity or parent changes
        if (m_activeEpoch != s_activityEpoch) refreshActiveInHierarchy();
        return m_activeInHierarchy;
    }
    static void activityChanged() { ++s_activityEpoch; }   // after a write to an active flag or a parent
    void setActive(bool active);                       // runs awake/onEnable/onDisable below it

    Transform& transform() const { return *m_transform; }
    Scene* scene() const;                              // the scene of its root
    bool isKeptAcrossLoads() const;

    // Adding a registered type always succeeds; on an active object awake and onEnable run
    // before it returns.
    template <typename T>
    T& addComponent() {
        auto c = std::make_unique<T>();
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    // The same, with `setUp` run on the new component before its awake and onEnable: what a scene
    // file would have set, such as a body that is kinematic when it first meets the physics world.
    template <typename T, typename SetUp>
    T& addComponent(SetUp&& setUp) {
        auto c = std::make_unique<T>();
        T& ref = *c;
        setUp(ref);
        attach(std::move(c));
        return ref;
    }
    Component* addComponent(const TypeInfo& type);    // null when the type can't be made

    template <typename T>
    T* getComponent() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->isDestroyed()) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    Component* getComponent(const TypeInfo& type) const;
    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const;   // self first, pre-order
    template <typename T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false, bool includeSelf = true) const;
    template <typename T>
    T* getComponentInParent() const;                   // self, then the nearest ancestor

    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
    void attach(std::unique_ptr<Component> component);   // takes ownership; runs awake if active

    // Names resolve only through the type's method table. Calls every component that has the method.
    // Answers whether any receiver was found.
    bool sendMessage(std::string_view method, const Value* arg = nullptr, bool requireReceiver = false);
    bool sendMessageUpwards(std::string_view method, const Value* arg = nullptr, bool requireReceiver = false);

    const TypeInfo* typeInfo() const override;

private:
    friend class World;
    friend class Transform;
    friend class Component;

    void collectPreOrder(std::vector<SceneObject*>& out, bool includeInactive) const;
    void refreshActiveInHierarchy() const;

    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_static = false;
    bool m_activeSelf = true;
    Transform* m_transform = nullptr;                  // always components[0]
    std::vector<std::unique_ptr<Component>> m_components;
    Scene* m_scene = nullptr;                          // set on roots; children follow their root
    mutable bool m_activeInHierarchy = false;
    mutable uint64_t m_activeEpoch = 0;                // s_activityEpoch when m_activeInHierarchy was worked out
    static inline uint64_t s_layerChanges = 0;
    static inline uint64_t s_activityEpoch = 1;
};

inline Transform& Component::transform() const { return m_owner->transform(); }

inline bool Component::isActiveAndEnabled() const {
    return m_enabled && m_owner && m_owner->activeInHierarchy() && !isPendingDestroy();
}

template <typename T>
T* Component::getComponent() const {
    return m_owner ? m_owner->getComponent<T>() : nullptr;
}

template <typename T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    std::vector<SceneObject*> objs;
    collectPreOrder(objs, includeInactive);
    for (SceneObject* o : objs)
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive, bool includeSelf) const {
    std::vector<SceneObject*> objs;
    collectPreOrder(objs, includeInactive);
    std::vector<T*> out;
    for (SceneObject* o : objs)
        if (includeSelf || o != this)
            for (T* t : o->getComponents<T>()) out.push_back(t);
    return out;
}

template <typename T>
T* SceneObject::getComponentInParent() const {
    for (const Transform* t = m_transform; t; t = t->parent())
        if (T* c = t->sceneObject().getComponent<T>()) return c;
    return nullptr;
}

}  // namespace host
