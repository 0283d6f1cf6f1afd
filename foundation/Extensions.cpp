/*
 * Implements the helpers for descendant search, box and view tests, and component copying. The
 * name searches walk the tree depth first and either stop at the first hit or collect all hits
 * through one shared template. AddComponent creates the component and leaves the filling to
 * GetCopyOf, which goes through the reflected fields.
 */
#include "foundation/Extensions.h"

#include <cmath>

#include "host/core/DeepChild.h"
#include "host/core/Text.h"

using host::Transform;

HOST_REGISTER(IsWithinCameraViewUtil)

Transform* TransformDeepChildExtension::FindDeepChild(const Transform& node, std::string_view name) {
    return host::findDeepChild(node, name);
}

// Expects lowerText in lower case already, since only the node's name is converted here; the
// public method converts it once for the whole walk. An empty text matches the starting node.
static Transform* findContaining_r(Transform& node, const std::string& lowerText) {
    if (host::text::toLower(node.sceneObject().name()).find(lowerText) != std::string::npos) return &node;
    for (Transform* child : node.children())
        if (Transform* hit = findContaining_r(*child, lowerText)) return hit;
    return nullptr;
}

Transform* TransformDeepChildExtension::FindDeepChildNameContaining(Transform& node, std::string_view text) {
    return findContaining_r(node, host::text::toLower(text));
}

// A list is created only at a match, so null travels up from branches without one. The first child
// list is moved up and later ones are appended: if only children B and C match, B's list becomes
// the result and C is added, giving B, C.
template <typename Match>
static std::unique_ptr<std::vector<Transform*>> findAll_r(Transform& node, const Match& match) {
    std::unique_ptr<std::vector<Transform*>> result;
    if (match(node.sceneObject().name())) {
        result = std::make_unique<std::vector<Transform*>>();
        result->push_back(&node);
    }
    for (Transform* child : node.children()) {
        auto sub = findAll_r(*child, match);
        if (!sub) continue;
        if (!result)
            result = std::move(sub);
        else
            result->insert(result->end(), sub->begin(), sub->end());
    }
    return result;
}

std::unique_ptr<std::vector<Transform*>> TransformDeepChildExtension::FindDeepChildren(
    Transform& node, std::string_view name) {
    return findAll_r(node, [&](const std::string& n) { return n == name; });
}

std::unique_ptr<std::vector<Transform*>> TransformDeepChildExtension::FindDeepChildrenNameContaining(
    Transform& node, std::string_view text) {
    return findAll_r(node, [&](const std::string& n) { return n.find(text) != std::string::npos; });
}

host::Bounds TransformExt::TransformBounds(const Transform& t, const host::Bounds& local) {
    return t.transformBounds(local);
}

// The depth test is needed because a point behind the camera can still project to x and y between
// 0 and 1.
bool IsWithinCameraViewUtil::isWithinCameraView(const host::Camera& camera, host::Vector3 worldPoint) {
    host::Vector3 v = camera.worldToViewportPoint(worldPoint);
    return v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1 && v.z > 0;
}

// Type records are compared by address, so a subclass of the target's class is refused as well.
host::Component* CopyComponentExtension::GetCopyOf(host::Component* target, const host::Component& source) {
    if (!target) return nullptr;
    const host::TypeInfo* type = target->typeInfo();
    if (!type || type != source.typeInfo()) return nullptr;
    // Only what the exact class declares; each field on its own, so one bad field skips alone.
    for (const host::FieldInfo& f : type->fields) {
        host::Value v = f.get(static_cast<const host::Object*>(&source));
        f.set(static_cast<host::Object*>(target), v);
    }
    return target;
}

// The fields are copied only after addComponent returns, so code that runs while the component is
// being added does not see the source's values yet.
host::Component* CopyComponentExtension::AddComponent(host::SceneObject& obj, const host::Component& source) {
    const host::TypeInfo* type = source.typeInfo();
    if (!type) return nullptr;
    host::Component* added = obj.addComponent(*type);
    return added ? GetCopyOf(added, source) : nullptr;
}
