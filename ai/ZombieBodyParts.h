// The parts of a zombie's body: the thirteen hit zones, the record of which are still attached (it
// picks the loose limb to throw and keys the cache of merged meshes), and the markers on the bones
// and mesh pieces that tie a bone to its piece and a piece to its cut-off state.
#pragma once

#include <array>
#include <cstdint>

#include "host/core/Object.h"

#define HIT_ZONE_LIST(X)                                                                                    \
    X(None, 0) X(Hand_R, 1) X(ForeArm_R, 2) X(UpperArm_R, 3) X(Calf_R, 4) X(Thigh_R, 5) X(Hand_L, 6)       \
        X(ForeArm_L, 7) X(UpperArm_L, 8) X(Calf_L, 9) X(Thigh_L, 10) X(Head, 11) X(Torso, 12) X(Max, 13)
HOST_ENUM(HitZone, int32_t, HIT_ZONE_LIST)

// Which zones are still attached. Cutting a forearm takes its hand with it; every other cut only
// its own zone (the meshes hanging on an upper arm or thigh are hidden by the zombie itself).
class BodyState {
public:
    std::array<bool, 13> zones;  // indexed by HitZone 0..12; true while attached

    BodyState() { zones.fill(true); }
    BodyState(const BodyState& bs) = default;
    BodyState& operator=(const BodyState& bs) = default;

    void onCutOff(HitZone hz);
    bool isTheSame(const BodyState& bs) const { return zones == bs.zones; }
    bool isAttached(HitZone hz) const;  // false for zones out of range
};

// On a bone: the object carrying the skinned mesh piece of this bone's body part.
class ZombieMeshRef : public host::Component {
    HOST_COMPONENT(ZombieMeshRef, host::Component)
public:
    host::Ref<host::SceneObject> skinMeshObj;  // weak: set in the template
    static void describe(host::TypeBuilder<ZombieMeshRef>& t);
};

// On a skinned mesh piece: whether it was cut off, and for a lower level of detail its level-0 piece.
class ZombieBodyPartMesh : public host::Component {
    HOST_COMPONENT(ZombieBodyPartMesh, host::Component)
public:
    host::Ref<host::SceneObject> lod0ref;  // weak
    bool bRemoved = false;
    static void describe(host::TypeBuilder<ZombieBodyPartMesh>& t);
};

// Animator hashes of a few state names, computed on first use.
class AnimHashes {
public:
    static const int32_t TorsoRifleBlock, FeedingStart, FeedingStop, StandUpBack, StandUpBelly, TorsoRifleReload,
        TorsoPistolReload;
};
