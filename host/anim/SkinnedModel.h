// A skinned model from content: a skeleton of named bones, skinned mesh pieces bound to the bones they
// cover, a humanoid bone map, and the animator or clip player it comes with. Files are
// "anim/models/<name>.json" under the content folder; instances share the pieces' meshes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "host/anim/Animator.h"
#include "host/render/Mesh.h"

namespace host {

class SceneObject;
class World;

class SkinnedModel {
public:
    struct Bone {
        std::string name;
        int parent = -1;  // index of an earlier bone; -1 for a bone on the model's root object
        Vector3 position;
        Quaternion rotation;
    };
    struct Piece {
        std::string name;                // the piece's object name, e.g. "mesh_R_Hand"
        std::vector<std::string> bones;  // one per bind pose of the mesh
        std::string rootBone;
        std::shared_ptr<Mesh> mesh;      // shared by every instance
    };

    // The model of that name, read once and shared; none, logged, when missing or malformed.
    static std::shared_ptr<const SkinnedModel> load(std::string_view name);
    // A model from its content form (see content/anim/README.md); none with the reason in `error`.
    static std::shared_ptr<SkinnedModel> fromJson(const nlohmann::json& j, std::string& error);
    nlohmann::json toJson() const;
    static void forgetLoaded();  // tests

    // Builds an instance in the current world: a root named after the model carrying the skeleton and
    // one child per piece with a skinned mesh renderer (bones found by name, the model's colour in one
    // shared material), plus an Animator with the model's controller and humanoid map, and an Animation
    // with its named clips, when the file names them. Missing clips or controllers are logged and left out.
    SceneObject* instantiate(World& world) const;

    std::string name;
    std::vector<Bone> bones;
    std::vector<Piece> pieces;
    std::vector<HumanBone> humanoid;
    Color color{0.8f, 0.8f, 0.8f, 1};
    std::string controller;                                     // "" for none
    std::vector<std::pair<std::string, std::string>> legacyClips;  // state name -> library clip
    std::string legacyDefault;                                  // "" for none

    int findBone(std::string_view n) const;  // -1 when none
    // The bone's position and rotation relative to the model's root, at rest.
    Matrix4x4 restMatrix(int bone) const;
};

}  // namespace host
