#include "host/core/Object.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "host/core/HandleSlots.h"
#include "host/core/Log.h"
#include "host/core/World.h"

namespace host {

// ---- object table --------------------------------------------------------------------------

HandleSlots g_handleSlots;

namespace {
using Slot = HandleSlot;
// Never freed: assets held by statics may be released after every other static is gone.
std::vector<Slot>& slots() {
    static auto* s = new std::vector<Slot>(1);   // slot 0 stays empty: it is "none"
    return *s;
}
std::vector<uint32_t>& freeSlots() {
    static auto* f = new std::vector<uint32_t>;
    return *f;
}
size_t g_live = 0;
}  // namespace

Handle ObjectTable::add(Object* object) {
    auto& s = slots();
    uint32_t index;
    if (!freeSlots().empty()) {
        index = freeSlots().back();
        freeSlots().pop_back();
    } else {
        index = static_cast<uint32_t>(s.size());
        s.push_back({});
        g_handleSlots = {s.data(), static_cast<uint32_t>(s.size())};
    }
    s[index].object = object;
    ++g_live;
    return {index, s[index].generation};
}

void ObjectTable::remove(Handle h) {
    auto& s = slots();
    if (h.slot == 0 || h.slot >= s.size() || s[h.slot].generation != h.generation) return;
    s[h.slot].object = nullptr;
    ++s[h.slot].generation;
    freeSlots().push_back(h.slot);
    --g_live;
}

Object* ObjectTable::resolve(Handle h) { return resolveHandle(h); }

size_t ObjectTable::liveCount() { return g_live; }

std::vector<Object*> ObjectTable::live() {
    std::vector<Object*> out;
    out.reserve(g_live);
    for (const Slot& slot : slots())
        if (slot.object) out.push_back(slot.object);
    return out;
}

// ---- object --------------------------------------------------------------------------------

Object::Object() : m_handle(ObjectTable::add(this)) {}
Object::Object(const Object& other) : m_handle(ObjectTable::add(this)), m_name(other.m_name) {}
Object::~Object() { releaseHandle(); }

void Object::releaseHandle() {
    if (!m_handle.isNone()) ObjectTable::remove(m_handle);
    m_handle = {};
}

const TypeInfo* Object::typeInfo() const { return nullptr; }

// ---- component -----------------------------------------------------------------------------

const TypeInfo& Component::staticType() {
    static const TypeInfo* info = detail::buildType<Component>(hostTypeName(), nullptr);
    return *info;
}
HOST_REGISTER(Component)

Component::Component() = default;
Component::Component(const Component& other) : Object(other), m_enabled(other.m_enabled) {}

Component::~Component() {
    if (World* w = World::current(); w && m_worldIndex != SIZE_MAX) w->unregisterComponent(*this);
}

void Component::setEnabled(bool on) {
    if (m_enabled == on) return;
    m_enabled = on;
    World* w = World::current();
    if (!w || !m_owner || !m_awoken || !m_owner->activeInHierarchy()) return;
    if (on) w->enableComponent(*this);
    else w->disableComponent(*this);
}

// ---- transform -----------------------------------------------------------------------------

HOST_REGISTER(Transform)

Transform::Transform(const Transform& other)
    : Component(other),
      m_localPosition(other.m_localPosition),
      m_localRotation(other.m_localRotation),
      m_localScale(other.m_localScale) {}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return m_children[index];
}

Transform* Transform::find(std::string_view name) const {
    for (Transform* c : m_children)
        if (c->sceneObject().name() == name) return c;
    return nullptr;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return t;
}

bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &other) return true;
    return false;
}

bool Transform::reparentedSince(uint64_t count, std::vector<Handle>& out) {
    out.clear();
    if (count > s_parentChanges || s_parentChanges - count > s_reparented.size()) return false;
    out.assign(s_reparented.end() - static_cast<std::ptrdiff_t>(s_parentChanges - count), s_reparented.end());
    return std::none_of(out.begin(), out.end(), [](Handle h) { return h.isNone(); });
}

bool Transform::setParent(Transform* parent, bool keepWorld) {
    if (parent == m_parent) return true;
    if (parent && parent->isChildOf(*this)) {
        Log::warning("Transform::setParent: refusing to parent " + sceneObject().name() + " under its own child");
        return false;
    }
    World* w = World::current();
    SceneObject& obj = sceneObject();
    bool wasActive = obj.activeInHierarchy();
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    Scene* scene = obj.scene();

    if (m_parent) {
        auto& sib = m_parent->m_children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else if (w) {
        w->dropRoot(obj);
    }
    m_parent = parent;
    SceneObject::activityChanged();
    touch();
    ++s_parentChanges;
    constexpr size_t kReparentLog = 256;
    if (s_reparented.size() >= 2 * kReparentLog)
        s_reparented.erase(s_reparented.begin(), s_reparented.begin() + kReparentLog);
    s_reparented.push_back(obj.handle());
    if (parent) {
        parent->m_children.push_back(this);
        obj.m_scene = nullptr;
    } else if (w) {
        w->adoptRoot(obj, scene);
    }
    if (keepWorld) {
        setPosition(worldPos);
        setRotation(worldRot);
        Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
        auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
        m_localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
        poseChanged();
    }
    bool nowActive = obj.activeInHierarchy();
    if (w && wasActive != nowActive) {
        if (nowActive) w->onActivated(obj);
        else w->onDeactivated(obj);
    }
    return true;
}

int Transform::siblingIndex() const {
    if (m_parent) {
        auto& sib = m_parent->m_children;
        return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
    }
    if (Scene* s = sceneObject().scene()) {
        auto& r = s->m_roots;
        return static_cast<int>(std::find(r.begin(), r.end(), &sceneObject()) - r.begin());
    }
    return 0;
}

template <typename T>
static void moveInList(std::vector<T>& list, T item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, item);
}

void Transform::setSiblingIndex(int index) {
    if (m_parent) moveInList(m_parent->m_children, this, index);
    else if (Scene* s = sceneObject().scene()) moveInList(s->m_roots, &sceneObject(), index);
}

void Transform::setAsLastSibling() { setSiblingIndex(1 << 30); }

static bool finite(Vector3 v, const char* what) {
    if (v.isFinite()) return true;
    Log::warning(std::string("Transform: refusing a non-finite ") + what);
    return false;
}

void Transform::setLocalPosition(Vector3 p) {
    if (!finite(p, "position")) return;
    m_localPosition = p;
    touch();
}
void Transform::setLocalRotation(Quaternion q) {
    if (std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w)) {
        m_localRotation = q.normalized();
        touch();
    } else {
        Log::warning("Transform: refusing a non-finite rotation");
    }
}
void Transform::setLocalScale(Vector3 s) {
    if (!finite(s, "scale")) return;
    m_localScale = s;
    touch();
}
void Transform::poseChanged() {
    if (!m_worldValid) return;   // nothing below holds a cached value either
    m_worldValid = 0;
    for (Transform* c : m_children) c->poseChanged();
}

// Each cached value is worked out the way the chain walk always did, so it matches it bit for bit.
void Transform::refreshStamp() const {
    m_worldStamp = m_parent ? std::max(m_changeStamp, m_parent->worldChangeStamp()) : m_changeStamp;
    m_worldValid |= StampValid;
}
void Transform::refreshPosition() const {
    m_worldPosition = m_parent ? m_parent->transformPoint(m_localPosition) : m_localPosition;
    if (!(m_worldValid & StampValid)) refreshStamp();
    m_worldValid |= PositionValid;
}
void Transform::refreshRotation() const {
    m_worldRotation = m_parent ? m_parent->rotation() * m_localRotation : m_localRotation;
    if (!(m_worldValid & StampValid)) refreshStamp();
    m_worldValid |= RotationValid;
}
void Transform::refreshScale() const {
    m_worldScale = m_parent ? Vector3::scale(m_parent->lossyScale(), m_localScale) : m_localScale;
    if (!(m_worldValid & StampValid)) refreshStamp();
    m_worldValid |= ScaleValid;
}
void Transform::refreshMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(m_localPosition, m_localRotation, m_localScale);
    m_worldMatrix = m_parent ? m_parent->localToWorldMatrix() * local : local;
    if (!(m_worldValid & StampValid)) refreshStamp();
    m_worldValid |= MatrixValid;
}

void Transform::setPosition(Vector3 p) {
    if (!finite(p, "position")) return;
    m_localPosition = m_parent ? m_parent->inverseTransformPoint(p) : p;
    touch();
}
void Transform::setRotation(Quaternion q) {
    if (!(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w))) {
        Log::warning("Transform: refusing a non-finite rotation");
        return;
    }
    q = q.normalized();
    m_localRotation = m_parent ? (m_parent->rotation().inverse() * q).normalized() : q;
    touch();
}

Vector3 Transform::transformPoint(Vector3 p) const {
    Vector3 v = m_localRotation * Vector3::scale(m_localScale, p) + m_localPosition;
    return m_parent ? m_parent->transformPoint(v) : v;
}
Vector3 Transform::transformVector(Vector3 v) const {
    Vector3 r = m_localRotation * Vector3::scale(m_localScale, v);
    return m_parent ? m_parent->transformVector(r) : r;
}
Vector3 Transform::transformDirection(Vector3 d) const { return rotation() * d; }

static Vector3 divideSafe(Vector3 v, Vector3 s) {
    auto d = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}

Vector3 Transform::inverseTransformPoint(Vector3 p) const {
    Vector3 v = m_parent ? m_parent->inverseTransformPoint(p) : p;
    return divideSafe(m_localRotation.inverse() * (v - m_localPosition), m_localScale);
}
Vector3 Transform::inverseTransformVector(Vector3 v) const {
    Vector3 r = m_parent ? m_parent->inverseTransformVector(v) : v;
    return divideSafe(m_localRotation.inverse() * r, m_localScale);
}
Vector3 Transform::inverseTransformDirection(Vector3 d) const { return rotation().inverse() * d; }

Bounds Transform::transformBounds(const Bounds& local) const {
    // Each world half-size sums the local half-sizes as the transform turns and scales them.
    Vector3 e = local.extents;
    Vector3 a = transformVector({e.x, 0, 0}), b = transformVector({0, e.y, 0}), c = transformVector({0, 0, e.z});
    Bounds out;
    out.center = transformPoint(local.center);
    out.extents = {std::fabs(a.x) + std::fabs(b.x) + std::fabs(c.x), std::fabs(a.y) + std::fabs(b.y) + std::fabs(c.y),
                   std::fabs(a.z) + std::fabs(b.z) + std::fabs(c.z)};
    return out;
}

void Transform::translate(Vector3 t, Space space) {
    setPosition(position() + (space == Space::Self ? transformDirection(t) : t));
}
void Transform::rotate(Vector3 e, Space space) {
    if (space == Space::Self) setLocalRotation(m_localRotation * Quaternion::euler(e));
    else setRotation(Quaternion::euler(e) * rotation());
}
void Transform::rotateAround(Vector3 point, Vector3 axis, float degrees) {
    Quaternion q = Quaternion::angleAxis(degrees, axis);
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}
void Transform::lookAt(Vector3 target, Vector3 worldUp) {
    Vector3 d = target - position();
    if (d.sqrMagnitude() < 1e-12f) return;
    setRotation(Quaternion::lookRotation(d, worldUp));
}

// ---- scene object --------------------------------------------------------------------------

namespace {
struct SceneObjectTypeTag {};
}

const TypeInfo* SceneObject::typeInfo() const {
    static const TypeInfo* info = [] {
        auto* t = new TypeInfo;
        t->name = "SceneObject";
        t->hostName = "SceneObject";
        TypeRegistry::add(t);
        return t;
    }();
    return info;
}

SceneObject::SceneObject(std::string name) {
    setName(std::move(name));
    auto t = std::make_unique<Transform>();
    t->m_owner = this;
    t->m_awoken = true;
    t->m_started = true;
    m_transform = t.get();
    m_components.push_back(std::move(t));
}

namespace {
// Objects by tag, so that a search by tag does not walk every object of every scene.
constexpr std::string_view kUntagged = "Untagged";
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
std::unordered_map<std::string, std::vector<SceneObject*>, TextHash, std::equal_to<>>& taggedObjects() {
    static std::unordered_map<std::string, std::vector<SceneObject*>, TextHash, std::equal_to<>> byTag;
    return byTag;
}
void untag(SceneObject* o, const std::string& tag) {
    if (tag == kUntagged) return;
    auto& byTag = taggedObjects();
    auto it = byTag.find(tag);
    if (it == byTag.end()) return;
    std::erase(it->second, o);
    if (it->second.empty()) byTag.erase(it);
}
}  // namespace

SceneObject::~SceneObject() {
    untag(this, m_tag);
    // Components go first (newest first), the transform last.
    while (m_components.size() > 1) m_components.pop_back();
    m_components.clear();
}

void SceneObject::setTag(std::string tag) {
    if (tag == m_tag) return;
    untag(this, m_tag);
    m_tag = std::move(tag);
    if (m_tag != kUntagged) taggedObjects()[m_tag].push_back(this);
}

const std::vector<SceneObject*>* SceneObject::objectsTagged(std::string_view tag) {
    auto& byTag = taggedObjects();
    auto it = byTag.find(tag);
    return it == byTag.end() ? nullptr : &it->second;
}

void SceneObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::warning("SceneObject::setLayer: layer " + std::to_string(layer) + " is outside 0..31");
        return;
    }
    if (m_layer != layer) ++s_layerChanges;
    m_layer = layer;
}

void SceneObject::refreshActiveInHierarchy() const {
    const Transform* parent = m_transform->parent();
    m_activeInHierarchy = m_activeSelf && (!parent || parent->sceneObject().activeInHierarchy());
    m_activeEpoch = s_activityEpoch;
}

void SceneObject::setActive(bool active) {
    if (active == m_activeSelf) return;
    bool was = activeInHierarchy();
    m_activeSelf = active;
    activityChanged();
    bool now = activeInHierarchy();
    World* w = World::current();
    if (!w || was == now) return;
    if (now) w->onActivated(*this);
    else w->onDeactivated(*this);
}

Scene* SceneObject::scene() const {
    const Transform* t = m_transform;
    while (t->parent()) t = t->parent();
    return t->sceneObject().m_scene;
}

bool SceneObject::isKeptAcrossLoads() const {
    World* w = World::current();
    return w && w->isKeptScene(scene());
}

void SceneObject::attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.m_owner = this;
    m_components.push_back(std::move(component));
    World* w = World::current();
    if (!w) return;
    w->registerComponent(c);
    if (!w->isBuildingScene() && activeInHierarchy()) w->awakeComponent(c);
}

Component* SceneObject::addComponent(const TypeInfo& type) {
    if (!type.create) {
        Log::error("SceneObject::addComponent: type " + type.name + " cannot be created");
        return nullptr;
    }
    auto c = type.create();
    Component* raw = c.get();
    attach(std::move(c));
    return raw;
}

Component* SceneObject::getComponent(const TypeInfo& type) const {
    for (auto& c : m_components)
        if (c->typeInfo() && c->typeInfo()->isA(&type)) return c.get();
    return nullptr;
}

void SceneObject::collectPreOrder(std::vector<SceneObject*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    out.push_back(const_cast<SceneObject*>(this));
    for (Transform* c : m_transform->children()) c->sceneObject().collectPreOrder(out, includeInactive);
}

static bool sendTo(SceneObject& obj, std::string_view method, const Value* arg) {
    bool found = false;
    std::vector<Ref<Component>> snapshot;
    for (auto& c : obj.components()) snapshot.emplace_back(c.get());
    for (auto& r : snapshot) {
        Component* c = r.get();
        if (!c || !c->typeInfo()) continue;
        const MethodInfo* m = c->typeInfo()->findMethod(method);
        if (!m || m->isRoutine) continue;
        found = true;
        m->call(*c, arg);
    }
    return found;
}

bool SceneObject::sendMessage(std::string_view method, const Value* arg, bool requireReceiver) {
    bool found = activeInHierarchy() && sendTo(*this, method, arg);
    if (!found && requireReceiver) Log::warning("SendMessage " + std::string(method) + " has no receiver!");
    return found;
}

bool SceneObject::sendMessageUpwards(std::string_view method, const Value* arg, bool requireReceiver) {
    bool found = false;
    Ref<SceneObject> self(this);
    for (Transform* t = m_transform; t; t = t->parent())
        if (t->sceneObject().activeInHierarchy()) found = sendTo(t->sceneObject(), method, arg) || found;
    if (!found && requireReceiver)
        Log::warning("SendMessageUpwards " + std::string(method) + " has no receiver!");
    return found;
}

}  // namespace host
