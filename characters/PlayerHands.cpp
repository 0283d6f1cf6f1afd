// The player's hands: which item is held and how it is switched (lowered, then the next raised),
// the state machine that advances when a first-person clip has played to its end, the clip names,
// the field of view and aim pose of the held item, the scope overlay, the pose of the item in the
// hand; and firing, the dry click, view kick, reloading from the inventory, aiming and zoom.
#include <cmath>
#include <string>

#include "characters/DynamicCrosshairController.h"
#include "characters/PlayerExpSkillsEvents.h"
#include "characters/TestVMAnim.h"
#include "characters/TouchInputCanvas.h"
#include "foundation/Extensions.h"
#include "host/anim/Animation.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/Camera.h"
#include "items/AudioRefs.h"
#include "items/Buildable.h"
#include "items/InteractionableBase.h"
#include "items/OffsetsBase.h"
#include "items/ViewWeapon.h"
#include "items/WeaponViewParts.h"
#include "ui/inventory/UICanvasGridInventories.h"

using host::Vector3;

namespace {

constexpr float kFade = 0.25f;          // [Units: s] cross-fade of the hands' clips
constexpr float kThrowDelay = 0.2f;     // [Units: s] into the throw clip
// [Units: s] Like the other delays here it is meant for normal clip speed and is divided by
// animSpeed when scheduled: at animSpeed 2 the swing sounds after 0.4 s.
constexpr float kSwingSoundDelay = 0.8f;
constexpr float kOldMeleeDelay = 1.2f;  // [Units: s] the single attack of the older melee
// Bounds of fov_scope. A smaller field of view magnifies more, so kZoomMin is the strongest zoom.
constexpr float kZoomMin = 5.0f, kZoomMax = 30.0f;  // [Units: degrees]

}  // namespace

// Hand-tuned poses of the kinds that are not held like a gun; the values fit the templates' meshes.
HandPose handPoseFor(ItemType t) {
    // Each entry is a uniform scale, a local position and local Euler angles in degrees, relative
    // to the hand bone. Angles outside one turn are harmless: 717.375 is the same rotation as
    // -2.625. A kind without an entry gets kDefaultHandPose.
    switch (t) {
        case ItemType::Ammo_Pistol_9mm: return {0.25f, {0.0322f, -0.0128f, -0.0551f}, {717.375f, 90.00001f, -181.061f}};
        case ItemType::Ammo_SMG: return {2.5f, {0.031f, -0.011f, -0.071f}, {-4.865f, 91.372f, 254.231f}};
        case ItemType::Food_CampingBeans: return {0.5f, {0.01105334f, -0.02806557f, -0.04319695f}, {0, 89.242f, -103.571f}};
        case ItemType::Medical_Bandage: return {0.5f, {0.034f, -0.026f, -0.054f}, {0, 90, 90}};
        case ItemType::Medical_Medkit: return {0.25f, {0.006f, -0.021f, -0.05f}, {30.131f, -157.656f, 80.777f}};
        case ItemType::Matchbox: return {0.75f, {0.0131f, -0.0644f, -0.0978f}, {60.903f, 363.185f, 268.781f}};
        case ItemType::Crowbar:
        case ItemType::MetalPipe: return {1, {0.029f, -0.12f, -0.15f}, {-3.666f, 81.19f, -22.417f}};
        case ItemType::HeavyWrench: return {1, {0.017f, -0.058f, -0.069f}, {192.502f, -93.646f, 62.117f}};
        case ItemType::Lighter: return {1, {0.0087f, 0.0016f, 0.0311f}, {29.598f, 171.764f, -2.713f}};
        case ItemType::Medical_Pills: return {0.8f, {0.053f, -0.044f, -0.031f}, {-35.061f, -110.879f, 102.359f}};
        case ItemType::Battery: return {0.5f, {0.023f, -0.0118f, 0.0057f}, {0, -90.00001f, 115.656f}};
        case ItemType::WP_Fire_Axe: return {0.5f, {0.0007f, -0.014f, 0.0076f}, {55.48f, 3.331f, -171.133f}};
        case ItemType::WP_Shovel: return {0.5f, {-0.005f, -0.225f, -0.285f}, {32.159f, 175.776f, 47.965f}};
        case ItemType::ElectricMotor: return {0.5f, {0.069f, -0.135f, 0.343f}, {0, 96.259f, -95.984f}};
        case ItemType::FuelCan: return {0.75f, {0.1032f, 0.1365f, 0.2458f}, {-21.59f, 110.717f, 231.994f}};
        case ItemType::Food_Bread: return {1, {0.044f, 0, -0.046f}, {0, 209.451f, 90.00001f}};
        case ItemType::Food_Sausage: return {1, {0.018f, -0.047f, -0.063f}, {7.875f, 155.849f, -232.525f}};
        case ItemType::Wood: return {1, {0.027f, 0.03f, 0.004f}, {12, 167.09f, 100.89f}};
        case ItemType::WP_Hammer: return {1, {-0.0008494491f, 0.05691735f, 0.08367214f}, {-3.853f, 260.616f, 129.814f}};
        case ItemType::Glass_Shards: return {1, {-0.0345f, 0.1314f, -0.1003f}, {20.734f, 8.235001f, 112.235f}};
        case ItemType::Stone: return {0.2f, {0.0662f, -0.0145f, -0.05f}, {23.048f, -65.5f, -7.65f}};
        case ItemType::Meat_Raw:
        case ItemType::Meat_Cooked: return {0.5f, {0.084f, -0.022f, -0.087f}, {-14.681f, -274.51f, 148.779f}};
        case ItemType::Wing_Raw:
        case ItemType::Wing_Cooked: return {0.8f, {0.061f, -0.017f, -0.11f}, {31.744f, 254.095f, 15.521f}};
        case ItemType::GunBarrel: return {1, {-0.008f, -0.095f, -0.117f}, {0, 90.00001f, 149.113f}};
        case ItemType::GunTriggerMechanism: return {1, {0.017f, -0.062f, -0.082f}, {0, -5.473f, 90.00001f}};
        case ItemType::Lens: return {1, {0.018f, -0.021f, -0.073f}, {-27.992f, 177.927f, 97.675f}};
        case ItemType::Glue: return {0.75f, {0.0072f, 0.0191f, -0.0047f}, {-13.279f, 89.9f, 241.48f}};
        case ItemType::Bone: return {0.5f, {0.023f, -0.051f, -0.052f}, {5.734f, 71.79301f, -37.442f}};
        case ItemType::PlantFibers: return {0.5f, {0.129f, 0.089f, 0.212f}, {-19.198f, 13.587f, 108.746f}};
        case ItemType::WP_Crossbow: return {1, {0.028f, -0.074f, -0.044f}, {0, -90, 90}};
        case ItemType::Ammo_Bolt: return {1, {0.027f, -0.177f, -0.284f}, {0, -90.00001f, 209.151f}};
        case ItemType::Tire: return {1, {-0.167f, 0.02f, -0.005f}, {11.87f, 75.75301f, 159.46f}};
        case ItemType::SpiderFang: return {1, {0.05659715f, -0.08068206f, -0.07761727f}, {39.551f, 190.61f, -54.619f}};
        case ItemType::Food_Corn: return {1.5f, {0.001f, 0.067f, 0.059f}, {0, 90.00001f, 225.815f}};
        case ItemType::WP_BaseballBat_Simple:
        case ItemType::WP_BaseballBat_Nails: return {0.7f, {-0.018f, 0.086f, 0.154f}, {55.48f, 3.331f, -171.133f}};
        case ItemType::Food_CanBeefStew: return {0.6f, {0.01105334f, -0.02806557f, -0.04319695f}, {0, 89.242f, -103.571f}};
        default: return kDefaultHandPose;
    }
}

namespace {

// Accepts null, so callers can pass wpn.get() without checking for empty hands.
void setShown(ViewWeapon* w, bool on) {
    if (w) w->sceneObject().setActive(on);
}

// Looks through the item's whole child tree for a part named exactly "Clip"; callers must handle
// null, since an item need not have such a part.
host::Transform* findClip(ViewWeapon& w) { return TransformDeepChildExtension::FindDeepChild(w.transform(), "Clip"); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Choosing and switching the held item

void TestVMAnim::activateWeapon(ViewWeapon* weapon) {
    // Only records the wanted item and reports it; the hands themselves change in setupWeapon.
    // Passing null clears the wish and reports nothing.
    targetActivateWeapon = weapon;
    if (weapon) {
        weapon->crossbow_ensureVisualBoltExist();
        PlayerExpSkillsEvents::onPlayerActivateWeapon(this, weapon);
    }
}

// Normally a switch takes two steps: the held item plays _Stop while newW waits in nextWeapon, and
// updateWeaponLogic raises it when that clip ends. With immediateRaiseNew the held item is hidden
// at once and the new one raised in the same call. A null newW means empty hands in either case.
void TestVMAnim::setupWeapon(ViewWeapon* newW, bool immediateRaiseNew) {
    if (ViewWeapon* held = wpn.get()) {
        if (!immediateRaiseNew) {
            host::Log::info("Stopping previous weapon...");
            // A further call while the old item is still going down overwrites this, so the last
            // item asked for is the one raised.
            nextWeapon = newW;
            setSubAnim("_Stop", kFade);
            // Brings the hands and the item back from behind the scope overlay, so that the
            // lowering can be seen.
            disableScopeIfNeeded();
            wpState = WeaponState::Stopping;
            return;
        }
        setShown(held, false);
        wpn.reset();
    }
    if (!newW) {
        // Nothing to raise: empty hands, never a raise of nothing.
        wpn.reset();
        wpState = WeaponState::None;
        myPlay("No_Weapon", kFade);
        bAmmoGuiDirty = true;
        return;
    }
    wpn = newW;
    setupRaiseWeapon(newW);
}

void TestVMAnim::setupRaiseWeapon(ViewWeapon* newWeapon) {
    if (!newWeapon) return;
    // Aim belongs to the item being put away; bAim must be cleared before the refresh, which reads
    // it to choose between the aimed and the default field of view.
    if (bAim) {
        bAim = false;
        refreshCurrentWeaponCamOffset();
    }
    // When updateWeaponLogic calls this after a _Stop clip, wpn still refers to the old item, so
    // it is hidden here unless the same item is being raised again.
    if (ViewWeapon* held = wpn.get(); held && held != newWeapon) setShown(held, false);
    wpn = newWeapon;
    // From here the hand bone carries the item, so its own physics and colliders must not move it
    // or push against the player.
    newWeapon->disableRigidBody();
    newWeapon->disableAllColliders();
    wpn_scope = newWeapon->findScope();
    refreshCurrentWeaponCamOffset();
    if (newWeapon->animGroup == WPAnimGroup::PlaceOnGround) {
        setShown(newWeapon, false);  // shown on the ground by the placement preview
    } else {
        setShown(newWeapon, true);
        refreshWeaponAttachment();
    }
    // Starting lasts until updateWeaponLogic sees the _Start clip end and moves on to Idle.
    wpState = WeaponState::Starting;
    setSubAnim("_Start", kFade);
}

// Puts the held item into the hand: bone first, then the pose from handPoseFor. Since the parent
// is set without keeping the world pose, the local scale, position and angles written afterwards
// fully define where it sits. Without a bone it hangs on the player's own transform.
void TestVMAnim::refreshWeaponAttachment() {
    ViewWeapon* w = wpn.get();
    if (!w) return;
    host::Transform* bone = w->bLeftHanded ? bone_handLeft.get() : bone_handRight.get();
    w->transform().setParent(bone ? bone : &transform(), false);
    HandPose p = handPoseFor(w->itemType);
    w->transform().setLocalScale(Vector3{p.scale, p.scale, p.scale});
    w->transform().setLocalPosition(p.position);
    w->transform().setLocalEulerAngles(p.euler);
}

// Gives the first half of a clip name: an item of group SMG asked for "_Idle" plays "SMG_Idle".
// The text comes from the enum's own names, so renaming a WPAnimGroup value also changes which
// clips are looked for. PlaceOnGround items borrow the Axe clips.
std::string TestVMAnim::getWPAnimGroup() const {
    ViewWeapon* w = wpn.get();
    if (!w) return "SMG";
    if (w->animGroup == WPAnimGroup::PlaceOnGround) return "Axe";
    return std::string(host::enumName(w->animGroup));
}

// Tests for a clip without starting it; doFire uses it to learn whether the item's group has a
// second attack.
bool TestVMAnim::hasSubAnim(const std::string& name) const {
    host::Animation* a = an.get();
    return a && a->hasClip(getWPAnimGroup() + name);
}

void TestVMAnim::setSubAnim(const std::string& name, float crossFade) {
    ViewWeapon* w = wpn.get();
    if (!w) return;
    if (w->animGroup != WPAnimGroup::PlaceOnGround) {
        // Chosen anew on each clip start, so an item held in the left hand during _Reload returns
        // to the right hand with the next clip.
        host::Transform* bone = (name == "_Reload" && w->bReloadHandLeft) ? bone_handLeft.get() : bone_handRight.get();
        if (bone) w->transform().setParent(bone, false);  // the local pose stays
    }
    curSubAnim = name;
    // Show clips exist under one prefix for all groups: "_Show" becomes "MG_Show" whatever is
    // held.
    std::string clip = name.find("Show") != std::string::npos ? "MG" + name : getWPAnimGroup() + name;
    myPlay(clip, crossFade);
}

// Starts a clip at animSpeed. A negative crossFade cuts straight to it, which attacks and throws
// use to react without a blend; zero or more blends over that many seconds.
void TestVMAnim::myPlay(const std::string& s, float crossFade) {
    host::Animation* a = an.get();
    if (!a || !a->hasClip(s)) {
        host::Log::info("There is no anim '" + s + "'!");
        if (a) a->stopAll();
        // curAnim keeps its former name here; the flag alone tells updateWeaponLogic to move on,
        // so an item lacking a clip cannot get stuck in Starting, Stopping or Reloading.
        bCurAnimMissing = true;  // the state machine takes the missing clip as played to its end
        return;
    }
    if (host::AnimationState* st = a->state(s)) {
        st->setSpeed(animSpeed);
        // The clip holds its last frame while its time runs on past 1, which is what
        // updateWeaponLogic tests for; the throw even waits until 2.
        st->setWrapMode(host::WrapMode::ClampForever);
    }
    if (crossFade < 0) {
        a->stopAll();
        a->play(s);
    } else {
        a->crossFade(s, crossFade);
    }
    // Any new clip ends the reload picture, so a magazine left in the hand by an interrupted
    // reload goes away here.
    destroyClipIfPresent();
    curAnim = s;
    bCurAnimMissing = false;
}

// Advances the hands' state once the current clip is over. Timed states such as Firing, Reloading
// and Starting fall back to Idle, Charging turns into Throwing, and Stopping hands over to the
// next item. States without a case, such as Aim and Showing, hold until something else changes
// them.
void TestVMAnim::updateWeaponLogic() {
    ViewWeapon* w = wpn.get();
    if (w && w->animGroup == WPAnimGroup::PlaceOnGround) {
        // The preview appears only in Idle; while the item is being raised or lowered it stays
        // hidden.
        if (wpState != WeaponState::Idle)
            setShown(w, false);
        else
            runPlaceOnGroundFor(&w->sceneObject(), w->getPlacingOffset(), Vector3::zero());  // shown where it would lie
    }
    // Nothing has been played yet, so there is no end to wait for. A missing clip is let through,
    // as it counts as finished.
    if (curAnim.empty() && !bCurAnimMissing) return;
    host::Animation* a = an.get();
    // Copied because the branches below start new clips and change curAnim; both time tests must
    // refer to the clip that was running when this pass began.
    const std::string readClip = curAnim;
    auto timeOf = [&](const std::string& clip) {
        // Far beyond both limits below, so a missing clip passes either test at once.
        if (bCurAnimMissing) return 1e9f;
        host::AnimationState* st = a ? a->state(clip) : nullptr;
        return st ? st->normalizedTime() : 1e9f;
    };
    if (timeOf(readClip) > 1.0f) {
        switch (wpState) {
            case WeaponState::Firing:
            case WeaponState::Reloading:
            case WeaponState::MeleePrimary:
                wpState = WeaponState::Idle;
                setSubAnim("_Idle", kFade);
                break;
            case WeaponState::Charging:
                wpState = WeaponState::Throwing;
                setSubAnim("_Throw", -1.0f);
                // The grenade leaves the hand a moment into the throw clip. Dividing by animSpeed
                // keeps the release in step with the picture: at animSpeed 2 it comes after 0.1 s.
                host::world().invoke(*this, "doGrenadeThrow", kThrowDelay / animSpeed);
                break;
            // The old item is hidden only now, after its lowering has been seen. If nothing waits
            // in nextWeapon, the hands become empty and wpn is released.
            case WeaponState::Stopping:
                bLastFireWasDry = false;
                setShown(wpn.get(), false);
                if (ViewWeapon* next = nextWeapon.get()) {
                    wpState = WeaponState::Starting;
                    setupRaiseWeapon(next);
                } else {
                    wpState = WeaponState::None;
                    wpn.reset();
                    myPlay("No_Weapon", kFade);
                }
                bAmmoGuiDirty = true;
                break;
            case WeaponState::Starting:
                wpState = WeaponState::Idle;
                bLastFireWasDry = false;
                setSubAnim("_Idle", kFade);
                bAmmoGuiDirty = true;
                break;
            default: break;
        }
    }
    // Throwing waits for twice the clip's length, so the hands stay in the final throw frame for
    // one more length before returning to Idle.
    if (wpState == WeaponState::Throwing && timeOf(readClip) > 2.0f) {
        wpState = WeaponState::Idle;
        setSubAnim("_Idle", kFade);
    }
}

// ---------------------------------------------------------------------------------------------
// Field of view, aim pose and the scope

ScopeMode TestVMAnim::getScopeMode() const {
    ViewWeapon* w = wpn.get();
    if (!w) return ScopeMode::IronSight;
    // A mode set on the item itself wins; only an iron-sight item is checked for an attached
    // scope, which turns it into SniperScopeBasic.
    if (w->scopeMode != ScopeMode::IronSight) return w->scopeMode;
    return w->getScopeAttachment() ? ScopeMode::SniperScopeBasic : ScopeMode::IronSight;
}

std::string TestVMAnim::getCurrentWeaponName() const {
    ViewWeapon* w = wpn.get();
    return w ? w->sceneObject().name() : "Unarmed";
}

ItemType TestVMAnim::getItemType() const {
    ViewWeapon* w = wpn.get();
    return w ? w->itemType : ItemType::None;
}

bool TestVMAnim::hasInHand(ItemType tt) const {
    ViewWeapon* w = wpn.get();
    return w && w->itemType == tt;
}

// Derives targetFov and the aim pose from bAim, the held item and fov_scope, so it must run after
// any of these changes. Only the targets are set here, except with DEVELOPER_AimOffsets, which
// also moves the camera directly to the pose or back to zero.
void TestVMAnim::refreshCurrentWeaponCamOffset() {
    host::Camera* c = cam.get();
    if (bAim) {
        targetFov = getScopeMode() != ScopeMode::IronSight ? fov_scope : fov_aim;
        // The aim pose is keyed by the scene object's name, so renaming an item's object selects a
        // different entry.
        curAimOffset = OffsetsBase::registerOffset(getCurrentWeaponName());
        if (DEVELOPER_AimOffsets && c && curAimOffset) {
            c->transform().setLocalPosition(curAimOffset->position);
            c->transform().setLocalEulerAngles(curAimOffset->eulerAngles);
        }
    } else {
        curAimOffset.reset();
        targetFov = fov_default;
        if (DEVELOPER_AimOffsets && c) {
            c->transform().setLocalPosition(Vector3::zero());
            c->transform().setLocalEulerAngles(Vector3::zero());
        }
    }
}

void TestVMAnim::disableAimIfNeeded() {
    if (!bAim) return;
    bAim = false;
    refreshCurrentWeaponCamOffset();
}

// Swaps the first-person view for the overlay: crosshair lines, hands and item disappear, and the
// touch zoom controls come up if both canvases exist. disableScopeIfNeeded is the counterpart and
// must restore whatever is hidden here.
void TestVMAnim::showGUISniperScope() {
    if (DynamicCrosshairController* ch = DynamicCrosshairController::Singleton.get()) ch->setCrosshairLinesVisible(false);
    if (host::SceneObject* h = handsMeshObject.get()) h->setActive(false);
    setShown(wpn.get(), false);
    if (UIScopesCanvas* sc = UIScopesCanvas::Singleton.get()) {
        sc->showScope(0);
        if (TouchInputCanvas* touch = TouchInputCanvas::Singleton.get()) touch->setZoomGuiVisible(true);
    }
    // A step of 0 leaves the zoom level alone but forces it into its limits and refreshes
    // targetFov.
    changeZoom(0);
}

// Runs whenever an item is lowered or aim is toggled off, whether or not an overlay was up, so
// each step has to be harmless when there is nothing to undo.
void TestVMAnim::disableScopeIfNeeded() {
    if (!wpn) return;
    if (DynamicCrosshairController* ch = DynamicCrosshairController::Singleton.get()) ch->setCrosshairLinesVisible(true);
    if (host::SceneObject* h = handsMeshObject.get()) h->setActive(true);
    // PlaceOnGround items are left out because updateWeaponLogic decides when their preview is
    // visible.
    if (wpn->animGroup != WPAnimGroup::PlaceOnGround) setShown(wpn.get(), true);
    if (getScopeMode() == ScopeMode::SniperScopeBasic)
        if (UIScopesCanvas* sc = UIScopesCanvas::Singleton.get()) sc->hideScope();
    if (TouchInputCanvas* touch = TouchInputCanvas::Singleton.get()) touch->setZoomGuiVisible(false);
}

// Any state other than Idle is brought back to Idle first, so showing the item from another state
// takes two calls. Showing has no case in updateWeaponLogic and lasts until the next toggle.
void TestVMAnim::toggleShow() {
    if (wpState != WeaponState::Idle) {
        setSubAnim("_Idle", kFade);
        wpState = WeaponState::Idle;
    } else {
        setSubAnim("_Show", kFade);
        wpState = WeaponState::Showing;
    }
    refreshCurrentWeaponCamOffset();
}

// ---------------------------------------------------------------------------------------------
// Firing

void TestVMAnim::requestFire(bool bHeld) {
    ViewWeapon* w = wpn.get();
    if (!w || !bIsAlive) return;
    if (w->animGroup == WPAnimGroup::PlaceOnGround) {
        // Needs a fresh press, so holding the trigger cannot put down one item after another. The
        // branch returns either way, and such items never reach doFire.
        if (wpState == WeaponState::Idle && bPlaceOnGroundOkPos && !bHeld) placeCurrentItemOnGround_singleCharge();
        return;
    }
    if (!w->hasAttackCapability()) return;
    if (w->bSemiAuto && bHeld) return;
    if (!w->canFireAgain()) return;
    // Relies on the order of WeaponState: states numbered after Aim refuse to fire. A new state
    // must be placed on the correct side of Aim.
    if (static_cast<int32_t>(wpState) > static_cast<int32_t>(WeaponState::Aim)) return;
    doFire();
}

// Melee needs no ammunition; everything else needs a round in the clip, or the pull is treated as
// dry. Grenades only start charging here, and updateWeaponLogic carries them through to the throw.
void TestVMAnim::doFire() {
    ViewWeapon* w = wpn.get();
    if (!w) return;
    if (w->isMelee() || w->curClipSize > 0) {
        bLastFireWasDry = false;
        if (w->isGrenade()) {
            wpState = WeaponState::Charging;
            setSubAnim("_Prethrow", kFade);
        } else {
            // While aiming, neither clip nor state changes, so a gun fires from the aim pose and
            // stays in Aim.
            if (!bAim) {
                if (hasSubAnim("_Secondary")) {
                    ++priSwitch;
                    // Successive attacks alternate: an odd count plays _Primary, an even one
                    // _Secondary.
                    const bool primary = priSwitch % 2 != 0;
                    setSubAnim(primary ? "_Primary" : "_Secondary", -1.0f);
                    startMeleeAttack(primary);
                } else {
                    setSubAnim("_Primary", -1.0f);
                }
                if (w->isMelee()) {
                    wpState = WeaponState::MeleePrimary;
                    host::world().invoke(*this, "playSwingSound", kSwingSoundDelay / animSpeed);
                } else {
                    wpState = WeaponState::Firing;
                }
            }
            // Guns fire in the same call, aimed or not; the effect of a melee hit is scheduled by
            // startMeleeAttack instead.
            if (!w->isMelee()) {
                w->doFire(this, cam.get(), 1.0f, AttackType::Shoot);
                doViewKick(w->viewKickPitch, 0);
            }
        }
        bAmmoGuiDirty = true;
        return;
    }
    // The first pull on an empty clip only clicks; the second tries to reload. If that is refused,
    // for example with no ammunition in the inventory, it clicks again. Finishing a raise or a
    // lowering clears the memory, so each item starts with a click.
    if (bLastFireWasDry && requestReload()) {
        bLastFireWasDry = false;
    } else {
        bLastFireWasDry = true;
        w->handleDryFire();
    }
}

void TestVMAnim::startMeleeAttack(bool primary) {
    // The newer attack runs as a routine told 0 for primary or 1 for secondary; the older one is a
    // single delayed call for each kind.
    if (bNewAxeFire)
        host::world().startRoutine(*this, "axeAttackCoro", primary ? 0 : 1);
    else
        host::world().invoke(*this, primary ? "doAxeMeleePrimary" : "doAxeMeleeSecondary", kOldMeleeDelay / animSpeed);
}

void TestVMAnim::doViewKick(float pitchOfs, float) {
    // The stance factor times 5 is held between 0.1 and 1.5. A factor of 0.2 with a pitch of 3
    // adds 1.0 * 3 * 0.2 = 0.6; a factor of 1 is capped at 1.5 and adds 0.9. Kicks add up in the
    // accumulator over repeated shots.
    float m = host::mathf::clamp(DynamicCrosshairController::lastStanceMult_ExceptViewKick * 5.0f, 0.1f, 1.5f);
    viewKickPitchOfsAccum += m * pitchOfs * 0.2f;
}

// ---------------------------------------------------------------------------------------------
// Reloading

bool TestVMAnim::requestReload() {
    ViewWeapon* w = wpn.get();
    if (!w || !w->isWeaponWithClip()) return false;
    if (wpState != WeaponState::Idle && wpState != WeaponState::Aim) return false;
    if (w->hasFullClip() || !UICanvasGridInventories::hasAmmoOfTypeSafe(w->ammoType)) return false;
    if (w->hasAutoFastReload()) {
        weaponFillClip();
        return true;
    }
    if (bAim) {
        bAim = false;
        refreshCurrentWeaponCamOffset();
    }
    wpState = WeaponState::Reloading;
    setSubAnim("_Reload", kFade);
    // Remembered so that the delayed stages can tell whether the same item is still in hand when
    // they run.
    reloadingWeapon = w;
    // Both stages are called by name after a delay, timed to the moments when the magazine leaves
    // and enters the weapon; the division by animSpeed keeps them in step with a faster or slower
    // clip.
    host::world().invoke(*this, "ReloadStage1", w->time_reloadDetachClip / animSpeed);
    host::world().invoke(*this, "ReloadStage2", w->time_reloadAttachClip / animSpeed);
    return true;
}

// Makes the magazine seem to move into the left hand: the weapon's own part is hidden and a copy
// is hung on the hand bone, so it follows the hand until ReloadStage2. No ammunition moves here.
void TestVMAnim::ReloadStage1() {
    ViewWeapon* w = wpn.get();
    if (!w) return;
    if (ViewWeapon* r = reloadingWeapon.get(); r != w) {
        // The item was switched mid-reload: leave the new one alone and tidy up the old one.
        if (r)
            if (host::Transform* c = findClip(*r)) c->sceneObject().setActive(true);
        destroyClipIfPresent();
        return;
    }
    host::Transform* wpClip = findClip(*w);
    if (wpClip) {
        host::Log::info("hiding wpClip!");
        wpClip->sceneObject().setActive(false);
    } else {
        host::Log::info("wpClip not set!");
    }
    host::Log::info("ReloadStage1");
    // Removes an earlier copy before clip is pointed at a new one, which would otherwise be left
    // in the scene.
    destroyClipIfPresent();
    // An item without a magazine part skips the picture only; ReloadStage2 still fills it.
    if (!wpClip) return;

    host::SceneObject* copy = host::instantiate(wpClip->sceneObject());
    host::SceneObject* holder = host::createObject("ClipParent");
    // Only the holder is tracked; the copy hangs beneath it, so destroying the holder takes the
    // copy along.
    clip = holder;
    // The source was hidden just above, so the copy has to be switched on explicitly.
    copy->setActive(true);
    holder->setActive(true);
    holder->transform().setParent(bone_handLeft ? bone_handLeft.get() : &transform(), false);
    holder->transform().setLocalScale(Vector3::one());
    holder->transform().setLocalPosition(Vector3::zero());
    holder->transform().setLocalEulerAngles({0, 90, 90});
    // Set to the world scale while the copy has no parent yet, then attached keeping its world
    // pose, so the magazine does not change size under the hand bone. The next call lines it up
    // with the hidden original.
    copy->transform().setLocalScale(wpClip->lossyScale());
    copy->transform().setParent(&holder->transform(), true);
    copy->transform().setPositionAndRotation(wpClip->position(), wpClip->rotation());
}

// Shows the weapon's own magazine again, fills it and drops the copy in the hand. Ammunition
// leaves the inventory only at this point, so a reload whose item has been replaced by now costs
// nothing.
void TestVMAnim::ReloadStage2() {
    ViewWeapon* w = wpn.get();
    if (!w) return;
    ViewWeapon* r = reloadingWeapon.get();
    if (r != w) {
        if (r)
            if (host::Transform* c = findClip(*r)) c->sceneObject().setActive(true);
        destroyClipIfPresent();
        return;
    }
    if (host::Transform* c = findClip(*w)) c->sceneObject().setActive(true);
    weaponFillClip();
    destroyClipIfPresent();
    reloadingWeapon.reset();
}

void TestVMAnim::weaponFillClip() {
    ViewWeapon* w = wpn.get();
    if (!w) return;
    // A clip of 30 holding 12 asks for 18. The inventory may hand over fewer, and only the number
    // really taken is added, so no rounds are created or lost.
    int32_t needed = w->maxClipSize - w->curClipSize;
    if (needed <= 0) return;
    int32_t taken = UICanvasGridInventories::safeTakeAmmo(w->ammoType, needed);
    w->addToClip(taken);
    bAmmoGuiDirty = true;
    if (w->itemType == ItemType::WP_Crossbow)
        if (host::AudioClip* c = AudioRef_Crossbow_Reload::getClipSafe()) playSoundSafe(c->sharedSelf());
}

void TestVMAnim::destroyClipIfPresent() {
    if (host::SceneObject* c = clip.get()) {
        // Switched off first so that the magazine vanishes at once, even if the destruction takes
        // effect later.
        c->setActive(false);
        host::destroy(c);
    }
    clip.reset();
}

// ---------------------------------------------------------------------------------------------
// Aiming and zoom

void TestVMAnim::toggleAim() {
    if (!bIsAlive) return;
    bool wasOn = bAim;
    bAim = !bAim;
    if (wasOn) {
        setSubAnim("_Idle", kFade);
        disableScopeIfNeeded();
        wpState = WeaponState::Idle;
    } else {
        setSubAnim("_Aim", kFade);
        wpState = WeaponState::Aim;
    }
    // Must come last, since it reads the new bAim to choose the field of view and the aim pose.
    refreshCurrentWeaponCamOffset();
}

void TestVMAnim::onAimOffsetReached() {
    // The state is checked again because aiming may have ended before the camera reached the pose;
    // iron sights and other scope modes show no overlay.
    if (wpState == WeaponState::Aim && wpn && getScopeMode() == ScopeMode::SniperScopeBasic) showGUISniperScope();
}

void TestVMAnim::changeZoom(float d) {
    // Positive d widens the view and zooms out: from 28 a step of 5 gives 33, held at 30. The
    // level stays in fov_scope when aiming ends, since refreshing the camera only reads it.
    fov_scope = host::mathf::clamp(fov_scope + d, kZoomMin, kZoomMax);
    refreshCurrentWeaponCamOffset();
}
