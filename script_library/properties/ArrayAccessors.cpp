/*
 * Gives scripts named properties on a handle that holds a value list. list() ties each name to a
 * plain getter and setter, and api() wraps that table in a lookup. The functions index h.array
 * without a null check, so they first make sure that getArraySize() is above zero. Setters return
 * no value, whether or not they wrote anything.
 */
#include "script_library/properties/ArrayAccessors.h"

#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/render/Camera.h"
#include "script/bindings/SVMObjectAccessor.h"
#include "script_library/properties/PropertyValues.h"

namespace SVM {

using AA = ArrayAccessors;
using H = SVMObjectAccessor;

ValuePtr AA::Get_size(H& h) { return props::num(static_cast<float>(h.getArraySize())); }
ValuePtr AA::Set_size(H&, const ValuePtr&) {
    host::Log::error("Size is read only.");
    return nullptr;
}

ValuePtr AA::Get_first(H& h) {
    return h.getArraySize() > 0 ? (*h.array)[0] : nullptr;
}
// An empty list stays empty: the write replaces an existing element and does not append one.
ValuePtr AA::Set_first(H& h, const ValuePtr& sv) {
    if (h.getArraySize() > 0) (*h.array)[0] = sv;
    return nullptr;
}
ValuePtr AA::Get_last(H& h) {
    int n = h.getArraySize();
    return n > 0 ? (*h.array)[static_cast<size_t>(n - 1)] : nullptr;
}
ValuePtr AA::Set_last(H& h, const ValuePtr& sv) {
    int n = h.getArraySize();
    if (n > 0) (*h.array)[static_cast<size_t>(n - 1)] = sv;
    return nullptr;
}

ValuePtr AA::Get_random(H& h) {
    int n = h.getArraySize();
    // The index is used unchecked, so this relies on range(0, n) staying below n.
    return n > 0 ? (*h.array)[static_cast<size_t>(host::Random::range(0, n))] : nullptr;
}
ValuePtr AA::Set_random(H&, const ValuePtr&) {
    host::Log::error("Random is read only.");
    return nullptr;
}

ValuePtr AA::Get_randomOutsideCameraViewDistance(H& h) {
    int n = h.getArraySize();
    if (n == 0) return nullptr;
    host::Camera* cam = host::Camera::main();
    if (!cam) return nullptr;
    float f = cam->farClipPlane();
    host::Vector3 p = cam->transform().position();
    int s = host::Random::range(0, n);
    // Looks at each element at most once from the random start and wraps at the end: with n = 4
    // and s = 2 the order is 2, 3, 0, 1.
    for (int k = 0; k < n; ++k) {
        const ValuePtr& e = (*h.array)[static_cast<size_t>((s + k) % n)];
        host::Transform* t = e ? e->getTransform() : nullptr;
        if (!t) continue;
        // Squared lengths are compared to save a square root: with a far distance of 100 the
        // squared distance must exceed 10000. Only distance counts, so a near object behind the
        // camera does not qualify.
        if ((p - t->position()).sqrMagnitude() > f * f) return props::scriptObjectOf(t);
    }
    return nullptr;
}
ValuePtr AA::Set_randomOutsideCameraViewDistance(H&, const ValuePtr&) {
    host::Log::error("Random is read only.");
    return nullptr;
}

const std::vector<ClassAccessor<H>>& AA::list() {
    static const std::vector<ClassAccessor<H>> entries = {
        {"size", Get_size, Set_size},
        {"Count", Get_size, Set_size},
        {"Length", Get_size, Set_size},
        {"count", Get_size, Set_size},
        {"length", Get_size, Set_size},
        {"first", Get_first, Set_first},
        {"last", Get_last, Set_last},
        {"random", Get_random, Set_random},
        {"randomOutsideCameraViewDistance", Get_randomOutsideCameraViewDistance,
         Set_randomOutsideCameraViewDistance},
    };
    return entries;
}

const ClassAccessorManager<H>& AA::api() {
    return tableApi<AA>();
}

}  // namespace SVM
