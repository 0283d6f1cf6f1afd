// The least the player's own Parts need of the hands, firing, building and carrying: taking an
// item in hand, aiming with the field of view it asks for, the scope zoom, the building selection
// and the carry button. The hands' clips, firing, reloading, placement previews and carrying
// itself come with the held weapon.
#include <string>

#include "characters/PlayerExpSkillsEvents.h"
#include "characters/TestVMAnim.h"
#include "host/anim/Animation.h"
#include "host/core/World.h"
#include "host/physics/Rigidbody.h"
#include "items/Buildable.h"
#include "items/InteractionableBase.h"
#include "items/OffsetsBase.h"
#include "items/ViewWeapon.h"

namespace {

// The template name an aim pose is stored under: the object's name without "(Clone)".
std::string weaponName(const ViewWeapon& w) {
    std::string n = w.sceneObject().name();
    if (size_t at = n.find("(Clone)"); at != std::string::npos) n.erase(at);
    return n;
}

ScopeMode scopeModeOf(const ViewWeapon* w) {
    if (!w) return ScopeMode::IronSight;
    if (w->scopeMode != ScopeMode::IronSight) return w->scopeMode;
    return w->getScopeAttachment() ? ScopeMode::SniperScopeBasic : ScopeMode::IronSight;
}

}  // namespace

void TestVMAnim::activateWeapon(ViewWeapon* weapon) {
    targetActivateWeapon = weapon;
    if (weapon) weapon->crossbow_ensureVisualBoltExist();
}

void TestVMAnim::setupWeapon(ViewWeapon* weapon, bool) {
    if (ViewWeapon* old = wpn.get(); old && old != weapon) old->sceneObject().setActive(false);
    wpn = weapon;
    bAmmoGuiDirty = true;
    if (!weapon) {
        // Empty hands, never a raise of nothing.
        wpState = WeaponState::None;
        curAnim = "No_Weapon";
        if (host::Animation* a = an.get()) a->play("No_Weapon");
        return;
    }
    host::Transform* hand = bone_handRight ? bone_handRight.get() : &transform();
    weapon->transform().setParent(hand, false);
    weapon->transform().setLocalPosition(host::Vector3::zero());
    weapon->transform().setLocalRotation(host::Quaternion::identity());
    weapon->disableAllColliders();
    weapon->disableRigidBody();
    weapon->sceneObject().setActive(true);
    wpState = WeaponState::Idle;
    refreshCurrentWeaponCamOffset();
    PlayerExpSkillsEvents::onPlayerActivateWeapon(this, weapon);
}

void TestVMAnim::refreshCurrentWeaponCamOffset() {
    if (bAim) {
        targetFov = scopeModeOf(wpn.get()) != ScopeMode::IronSight ? fov_scope : fov_aim;
        curAimOffset = wpn ? OffsetsBase::registerOffset(weaponName(*wpn)) : nullptr;
    } else {
        curAimOffset.reset();
        targetFov = fov_default;
    }
}

void TestVMAnim::requestFire(bool) {}

void TestVMAnim::requestReload() {}

void TestVMAnim::toggleAim() {
    if (!bIsAlive) return;
    bAim = !bAim;
    curSubAnim = bAim ? "_Aim" : "_Idle";
    wpState = bAim ? WeaponState::Aim : WeaponState::Idle;
    refreshCurrentWeaponCamOffset();
}

void TestVMAnim::changeZoom(float delta) {
    fov_scope = host::mathf::clamp(fov_scope + delta, 5.0f, 30.0f);
    refreshCurrentWeaponCamOffset();
}

void TestVMAnim::scrollBuilds(int32_t dir) {
    int32_t n = static_cast<int32_t>(Buildable::prefabs.size());
    if (n == 0) return;  // nothing to choose from
    curBuildable = ((curBuildable + dir) % n + n) % n;
}

void TestVMAnim::onCarryButton() {}

void TestVMAnim::updateBuilding(bool) {}

void TestVMAnim::refreshBuildRequirements() {}

void TestVMAnim::placeCarriedObject() {}

bool TestVMAnim::isCarryingNow() const {
    return static_cast<bool>(carrying);
}
