// Small stateless helpers every subsystem uses: descendant search by name, list utilities,
// vector swizzles, box and view tests, and the component copy built on reflection.
#pragma once

#include <algorithm>
#include <cassert>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Object.h"
#include "host/core/Random.h"
#include "host/math/Math.h"
#include "host/render/Camera.h"

class TransformDeepChildExtension {
public:
    // First a direct child by exact name, then each child's subtree in order; the node itself is never
    // tested.
    static host::Transform* FindDeepChild(const host::Transform& node, std::string_view name);
    // Case-blind "name contains text", pre-order with the node itself first.
    static host::Transform* FindDeepChildNameContaining(host::Transform& node, std::string_view text);
    // Every exact match, pre-order with the node itself; null (not empty) when nothing matches.
    static std::unique_ptr<std::vector<host::Transform*>> FindDeepChildren(host::Transform& node,
                                                                           std::string_view name);
    // Every case-sensitive "contains" match, pre-order with the node itself; null when nothing matches.
    static std::unique_ptr<std::vector<host::Transform*>> FindDeepChildrenNameContaining(
        host::Transform& node, std::string_view text);
};

class ListExt {
public:
    template <typename T>
    static void AddUnique(std::vector<T>& list, const T& item) {  // appends when no equal element exists
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    }
    template <typename T>
    static void AddUnique(std::vector<T>& list, const std::vector<T>& other) {
        for (const T& e : other) AddUnique(list, e);
    }
    template <typename T>
    static void Resize(std::vector<T>& list, int size, const T& fill) {  // negative sizes read as 0
        size_t n = static_cast<size_t>(std::max(0, size));
        if (n < list.size()) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(n), list.end());
        } else if (n > list.size()) {
            if (list.capacity() < n) list.reserve(n);
            list.insert(list.end(), n - list.size(), fill);
        }
    }
    template <typename T>
    static void Resize(std::vector<T>& list, int size) {
        Resize(list, size, T{});
    }
    template <typename T>
    static void Swap(std::vector<T>& list, int a, int b) {  // out of range: nothing
        int n = static_cast<int>(list.size());
        assert(a >= 0 && a < n && b >= 0 && b < n);
        if (a < 0 || a >= n || b < 0 || b >= n) return;
        std::swap(list[a], list[b]);
    }
};

class IListExtensions {
public:
    // Fisher-Yates from the front with the global generator: exactly n - 1 draws.
    template <typename T>
    static void Shuffle(std::vector<T>* list) {
        if (!list) return;
        int n = static_cast<int>(list->size());
        for (int i = 0; i < n - 1; ++i) {
            int j = host::Random::range(i, n);
            std::swap((*list)[i], (*list)[j]);
        }
    }
    // A copy of array[index .. index + length - 1]; an out-of-range request gives an empty array.
    template <typename T>
    static std::vector<T> SubArray(const std::vector<T>& array, int index, int length) {
        assert(index >= 0 && length >= 0 && static_cast<size_t>(index) + length <= array.size());
        if (index < 0 || length < 0 ||
            static_cast<size_t>(index) + static_cast<size_t>(length) > array.size())
            return {};
        return std::vector<T>(array.begin() + index, array.begin() + index + length);
    }
};

class Vector3Extensions {
public:
    static host::Vector2 xy(host::Vector3 v) { return {v.x, v.y}; }
    static host::Vector2 xz(host::Vector3 v) { return {v.x, v.z}; }
    static host::Vector2 yz(host::Vector3 v) { return {v.y, v.z}; }
    static host::Vector2 yx(host::Vector3 v) { return {v.y, v.x}; }
    static host::Vector2 zx(host::Vector3 v) { return {v.z, v.x}; }
    static host::Vector2 zy(host::Vector3 v) { return {v.z, v.y}; }
    static float get(host::Vector3 v, int index) {  // any other index gives 0
        return index == 0 ? v.x : index == 1 ? v.y : index == 2 ? v.z : 0.0f;
    }
};

class TransformExt {
public:
    // The axis-aligned world box that encloses a transformed local box.
    static host::Bounds TransformBounds(const host::Transform& t, const host::Bounds& local);
};

class BoundsExt {
public:
    static bool ContainsXZ(const host::Bounds& b, host::Vector3 p) {  // both ends inclusive, y ignored
        host::Vector3 lo = b.min(), hi = b.max();
        return lo.x <= p.x && p.x <= hi.x && lo.z <= p.z && p.z <= hi.z;
    }
};

class BoxColliderExt {
public:
    // A uniform point in a collider's world bounding box: draws x, then y, then z.
    template <typename BoxCollider>
    static host::Vector3 GetPointInCollider(const BoxCollider& collider) {
        return GetPointInBounds(collider.bounds());
    }
    static host::Vector3 GetPointInBounds(const host::Bounds& b) {
        host::Vector3 c = b.center, e = b.extents;
        float x = host::Random::range(c.x - e.x, c.x + e.x);
        float y = host::Random::range(c.y - e.y, c.y + e.y);
        float z = host::Random::range(c.z - e.z, c.z + e.z);
        return {x, y, z};
    }
};

class IsWithinCameraViewUtil : public host::Component {
    HOST_COMPONENT(IsWithinCameraViewUtil, host::Component)
public:
    // In view when 0 < x < 1, 0 < y < 1 and z > 0 in viewport space; no occlusion or far test.
    static bool isWithinCameraView(const host::Camera& camera, host::Vector3 worldPoint);
};

class CopyComponentExtension {
public:
    // Copies every field declared by the target's exact class from source; null when the classes differ.
    static host::Component* GetCopyOf(host::Component* target, const host::Component& source);
    // Adds a component of source's class to obj and copies source into it.
    static host::Component* AddComponent(host::SceneObject& obj, const host::Component& source);
};
