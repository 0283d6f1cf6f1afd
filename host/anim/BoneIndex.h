// Bones by object name below a root (the root included), the first in depth-first pre-order
// winning: how clips, controllers and humanoid maps find the transforms they pose.
#pragma once

#include <string>
#include <unordered_map>

#include "host/core/Object.h"

namespace host {

inline void indexBonesByName(Transform& t, std::unordered_map<std::string, Transform*>& out) {
    out.emplace(t.sceneObject().name(), &t);
    for (Transform* c : t.children()) indexBonesByName(*c, out);
}

}  // namespace host
