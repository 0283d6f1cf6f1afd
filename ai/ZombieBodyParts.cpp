/*
 * Records the loss of body zones, answers whether a zone is still attached, and fills the shared
 * animator hashes.
 */
#include "ai/ZombieBodyParts.h"

#include "host/anim/Animator.h"

HOST_REGISTER(ZombieMeshRef)
HOST_REGISTER(ZombieBodyPartMesh)

void BodyState::onCutOff(HitZone hz) {
    int i = static_cast<int>(hz);
    // Max (13) and values outside 0..12 are dropped here, as they would index past the thirteen
    // flags.
    if (i < 0 || i >= 13) return;
    zones[size_t(i)] = false;
    // Cutting ForeArm_R (2) clears slots 2 and 1. The result equals that of losing the hand first
    // and the forearm later, so isTheSame treats both histories as one state.
    if (hz == HitZone::ForeArm_R) zones[size_t(HitZone::Hand_R)] = false;
    if (hz == HitZone::ForeArm_L) zones[size_t(HitZone::Hand_L)] = false;
}

bool BodyState::isAttached(HitZone hz) const {
    int i = static_cast<int>(hz);
    return i >= 0 && i < 13 && zones[size_t(i)];
}

void ZombieMeshRef::describe(host::TypeBuilder<ZombieMeshRef>& t) { t.field("skinMeshObj", &ZombieMeshRef::skinMeshObj); }

void ZombieBodyPartMesh::describe(host::TypeBuilder<ZombieBodyPartMesh>& t) {
    t.field("lod0ref", &ZombieBodyPartMesh::lod0ref).field("bRemoved", &ZombieBodyPartMesh::bRemoved);
}

const int32_t AnimHashes::TorsoRifleBlock = host::Animator::stringToHash("TorsoRifleBlock");
const int32_t AnimHashes::FeedingStart = host::Animator::stringToHash("FeedingStart");
const int32_t AnimHashes::FeedingStop = host::Animator::stringToHash("FeedingStop");
const int32_t AnimHashes::StandUpBack = host::Animator::stringToHash("StandUpBack");
const int32_t AnimHashes::StandUpBelly = host::Animator::stringToHash("StandUpBelly");
const int32_t AnimHashes::TorsoRifleReload = host::Animator::stringToHash("TorsoRifleReload");
const int32_t AnimHashes::TorsoPistolReload = host::Animator::stringToHash("TorsoPistolReload");
