// The green and red tinted copies of materials that every placement preview wears. A copy is made
// once per untinted material and colour and kept for the whole run, so the preview stops making
// materials after its first frames.
#pragma once

#include <memory>
#include <vector>

#include "host/math/Color.h"

namespace host {
class Material;
class SceneObject;
}  // namespace host

struct ColoredMatVersion {
    std::shared_ptr<host::Material> original;  // untinted
    std::shared_ptr<host::Material> colored;   // a copy of original with the tint as main colour
    host::Color col;
};

class Colorizer {
public:
    static inline std::vector<ColoredMatVersion> coloredMats;  // every copy made so far; never shrinks

    // The tinted copy of in_mat for c (of its untinted material when in_mat is itself a copy); none for none.
    static std::shared_ptr<host::Material> registerColoredMat(const std::shared_ptr<host::Material>& in_mat, host::Color c);
    // The untinted material of a tinted copy, else m itself; none for none.
    static std::shared_ptr<host::Material> decolorizeMat(const std::shared_ptr<host::Material>& m);
    // Every shared material of every mesh renderer of go and its descendants.
    static void colorizeAllMaterials(host::SceneObject& go, host::Color c);
    static void decolorizeAllMaterials(host::SceneObject& go);
};
