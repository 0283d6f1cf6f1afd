// The stand-in content the developer tool ashgrove-standins writes under content/: skinned models
// built from boxes with the mesh builder, keyframed clips, animator controllers and synthesized sounds.
// Every name here is one the game asks for; the tool also writes the manifest that lists them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/anim/AnimationClip.h"
#include "host/anim/SkinnedModel.h"
#include "items/ItemType.h"

namespace standins {

// A name the game asks for and what it is used for, for the manifest.
struct Entry {
    std::string name;
    std::string use;
};

// ---- models (StandInModels.cpp) ----
host::SkinnedModel humanoid(const std::string& name, const std::string& controller, host::Color color);
// The humanoid as a soldier: an aiming bone in the spine and a "Hand_R" bone that, with the weapon
// mount's offset under it, holds the weapon straight ahead while aiming.
host::SkinnedModel soldierHumanoid(const std::string& name, const std::string& controller, host::Color color,
                                   const host::Vector3& mountPos, const host::Vector3& mountEuler);
host::SkinnedModel viewModel();
host::Quaternion viewModelFrame();  // the hands' root bone: turns the rig's quarter turn back
host::Quaternion itemAhead();       // an item's front is its -x: this turns it to +z
host::Quaternion viewModelGrip();   // the hand bones at rest: an item's front ahead, +y up
host::SkinnedModel quadruped();
// "wolf", "rabbit", "spider" or "tiger" (any other name): the animal skeleton with its own shape.
host::SkinnedModel animalSpecies(const std::string& kind);

// ---- clips and controllers (StandInClips.cpp) ----
std::vector<std::shared_ptr<host::AnimationClip>> humanoidClips();
std::vector<std::shared_ptr<host::AnimationClip>> viewModelClips();
std::vector<std::shared_ptr<host::AnimationClip>> quadrupedClips();
// The first-person clips by their game names ("SMG_Idle", ..., "No_Weapon") -> library clip names.
std::vector<std::pair<std::string, std::string>> viewModelClipNames();
// Legacy clip names of animals ("Idle", "Run", "Attack", "Die") -> library clip names.
std::vector<std::pair<std::string, std::string>> animalClipNames();
// Controller files by name: "zombie", "soldier", "animal".
std::map<std::string, nlohmann::json> controllers();
// Manifest rows: states of each controller and the clips behind them.
std::vector<Entry> controllerEntries();

// ---- item icons (StandInIcons.cpp) ----
constexpr int kIconSize = 96;  // [Units: px] square
std::vector<ItemType> iconKinds();  // every kind but None and Empty
// Writes icons/<kind>.png under root for every kind, icons/House.png and icons/ShoppingCart.png,
// and the grid cells' icons/ui_cell.png; false (with a line on standard error) when nothing can
// draw or a picture cannot be written.
bool writeItemIcons(const std::string& root);

// ---- sounds (StandInSounds.cpp) ----
struct Sound {
    std::string name;             // file stem under content/sounds
    std::string use;              // for the manifest
    std::vector<float> samples;   // mono, -1..1, at kSoundRate
};
constexpr int kSoundRate = 22050;
std::vector<Sound> sounds();
std::vector<uint8_t> wavFile(const std::vector<float>& samples, int rate);  // 16-bit PCM mono

}  // namespace standins
