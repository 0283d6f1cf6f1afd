// The player's movement type and stance, the speed limit of every frame, the look from the input,
// the field of view and camera offset following their targets, the recoil decay and the hands'
// place in the rig: the late step of the player.
#include <cmath>

#include "characters/CharacterMotorC.h"
#include "characters/FPSInputControllerC.h"
#include "characters/InputWrapper.h"
#include "characters/PlayerSettings.h"
#include "characters/TestVMAnim.h"
#include "host/anim/Animation.h"
#include "host/core/World.h"
#include "host/physics/CharacterController.h"
#include "host/render/Camera.h"
#include "host/ui/Input.h"
#include "items/InteractionableBase.h"
#include "items/OffsetsBase.h"
#include "items/ViewBobbing.h"
#include "items/ViewWeapon.h"
#include "ui/common/CinematicManager.h"
#include "ui/hud/HUDWidgets.h"
#include "ui/inventory/UICanvasGridInventories.h"

using host::Quaternion;
using host::Vector3;

// Switches which controller moves the body. The air controller and capsule are looked up again
// from the motor's object, so without a motor both handles are empty and their users must test
// them. Skimmer and Character leave one controller on, Noclip turns off both and the body, and
// None leaves everything as it was.
void TestVMAnim::setMoveType(MoveType nmt) {
    CharacterMotorC* motor = ch.get();
    host::SceneObject* body = motor ? &motor->sceneObject() : nullptr;
    chQ = body ? body->getComponent<AirStrafingController>() : nullptr;
    cc = body ? body->getComponent<host::CharacterController>() : nullptr;
    AirStrafingController* air = chQ.get();
    switch (nmt) {
        case MoveType::Skimmer:
            if (air) air->setEnabled(true);
            if (motor) motor->setEnabled(false);
            if (body) body->setActive(true);
            break;
        case MoveType::Character:
            if (air) air->setEnabled(false);
            if (motor) motor->setEnabled(true);
            if (body) body->setActive(true);
            break;
        case MoveType::Noclip:
            if (motor) motor->setEnabled(false);
            if (body) body->setActive(false);
            if (air) air->setEnabled(false);
            break;
        case MoveType::None: break;
    }
    moveType = nmt;
}

void TestVMAnim::setMoveStance(MoveStance ns) {
    float rig = 0.0f;
    float height = -1.0f;  // Prone keeps the capsule as it is
    switch (ns) {
        case MoveStance::Stand: height = standHeight, rig = kStandRigHeight; break;
        case MoveStance::Crouch: height = crouchHeight, rig = kCrouchRigHeight; break;
        case MoveStance::Dead: height = crouchHeight, rig = kDeadRigHeight; break;
        case MoveStance::Prone: break;
    }
    if (host::CharacterController* capsule = cc.get()) {
        if (height >= 0) capsule->setHeight(height);
        // Half the height as centre keeps the capsule's bottom at the body's origin: a height of
        // 1.2 gives a centre at 0.6. Otherwise a change of stance would shift the feet.
        capsule->setCenter({0, capsule->height() / 2, 0});
    }
    stance = ns;
    // This is only a target; updateViewHeightLerp moves the view there over the following frames.
    currentCharAttachOfs = {0, rig, 0};
}

// The field of view moves at a fixed 90 degrees a second, so 60 to 45 takes a sixth of a second.
// The offset covers a share of the remaining way each frame and slows down near its target.
// Without an aim offset the camera goes to the origin, tilted by -5 degrees.
void TestVMAnim::updateCameraLerps(float dt) {
    host::Camera* c = cam.get();
    if (!c) return;
    c->setFieldOfView(host::mathf::moveTowards(c->fieldOfView(), targetFov, 90.0f * dt));
    if (DEVELOPER_AimOffsets) return;
    Vector3 targetPos;
    Quaternion targetRot = Quaternion::euler({-5, 0, 0});
    if (Offset* o = curAimOffset.get()) {
        targetPos = o->position;
        targetRot = o->quaternion;
    }
    host::Transform& t = c->transform();
    t.setLocalPosition(Vector3::lerp(t.localPosition(), targetPos, 2.0f * dt));
    t.setLocalRotation(Quaternion::slerp(t.localRotation(), targetRot, 8.0f * dt));
    // The limit is a squared distance, so it means 0.01. The call repeats on every frame spent
    // this close, not just on arrival.
    if ((t.localPosition() - targetPos).sqrMagnitude() < 0.0001f) onAimOffsetReached();
}

void TestVMAnim::updateViewHeightLerp(float dt) {
    if (host::SceneObject* rig = cameraContainer.get()) {
        host::Transform& t = rig->transform();
        t.setLocalPosition(Vector3::moveTowards(t.localPosition(), currentCharAttachOfs, 5.0f * dt));
    }
}

// The first match wins: aiming overrides crouching, and crouching overrides the sprint key.
float TestVMAnim::speedLimit() const {
    if (bAim) return moveSpeed_aim;
    if (stance == MoveStance::Crouch) return moveSpeed_crouch;
    if (host::Input::getKey(host::KeyCode::LeftShift)) return moveSpeed_sprint;
    return moveSpeed_run;
}

void TestVMAnim::refreshAmmoDisplay() {
    refreshBuildableRequirementsAndCounts();
    UIAmmoCounts* display = UIAmmoCounts::Singleton.get();
    ViewWeapon* held = wpn.get();
    if (display) {
        // -1 marks a count that does not apply: all three with empty hands, the last two for an
        // item without an ammo type.
        if (!held)
            display->setAmmoCounts(-1, -1, -1);
        else if (held->ammoType != ItemType::None)
            display->setAmmoCounts(held->curClipSize, held->maxClipSize,
                                   UICanvasGridInventories::safeCountAmmo(held->ammoType));
        else
            display->setAmmoCounts(held->curClipSize, -1, -1);
    }
    bAmmoGuiDirty = false;
}

void TestVMAnim::refreshViewModelCamera() {
    host::Camera* vm = viewModelCam.get();
    if (!vm) return;
    // The hands go with the player's own view: not over a cinematic shot or the car's camera.
    host::Camera* c = cam.get();
    CinematicManager* cine = CinematicManager::Singleton.get();
    bool own = c && c->enabled() && c->sceneObject().activeInHierarchy() && host::Camera::main() == c &&
               !(cine && cine->current && cine->current->enabled());
    if (vm->enabled() != own) vm->setEnabled(own);
}

void TestVMAnim::lateUpdate() {
    float dt = host::Time::deltaTime();
    host::Camera* c = cam.get();
    refreshViewModelCamera();
    // A dead player only sinks to the dead stance, drops the weapon animation and clears the ammo
    // counts. Returning here keeps recoil, look, carrying and weapon logic from running.
    if (!bIsAlive) {
        setMoveStance(MoveStance::Dead);
        updateCameraLerps(dt);
        updateViewHeightLerp(dt);
        if (host::Animation* a = an.get(); a && curAnim != "No_Weapon") a->play("No_Weapon");
        curAnim = "No_Weapon";
        processCursorVisiblity();
        if (UIAmmoCounts* display = UIAmmoCounts::Singleton.get()) display->setAmmoCounts(-1, -1, -1);
        return;
    }
    if (bAmmoGuiDirty) refreshAmmoDisplay();

    // Recoil recovery; it may overshoot zero by one step, as the game always did.
    if (std::fabs(viewKickPitchOfsAccum) > 0.01f) {
        // At 60 frames a second s is 0.75: with 0.5 left, the accumulator stops at 0 while
        // camPitch still gets the full 0.75.
        float s = 45.0f * dt;
        float sign = viewKickPitchOfsAccum > 0 ? 1.0f : -1.0f;
        viewKickPitchOfsAccum = host::mathf::moveTowards(viewKickPitchOfsAccum, 0.0f, s);
        camPitch += s * sign;
    }

    if (c) {
        if (moveType != MoveType::Noclip) updateViewHeightLerp(dt);
        // The limit goes to both controllers, whichever is enabled, so a change of movement type
        // finds it already set.
        curMoveSpeed = speedLimit();
        if (CharacterMotorC* motor = ch.get()) {
            motor->movement.maxForwardSpeed = curMoveSpeed;
            motor->movement.maxBackwardsSpeed = curMoveSpeed;
            motor->movement.maxSidewaysSpeed = curMoveSpeed;
        }
        if (AirStrafingController* air = chQ.get()) air->moveSpeed = curMoveSpeed;

        if (ViewBobbing* bob = vb.get()) {
            host::CharacterController* capsule = cc.get();
            bob->bOnGround = capsule && capsule->isGrounded();
            // Brings a negative pitch into the range from 0 to 360: -10 becomes 350.
            bob->CG_CalcViewModelMovement(capsule ? capsule->velocity() : Vector3::zero(), std::fmod(camPitch + 360.0f, 360.0f));
            if (host::SceneObject* b = bobbingContainer.get())
                b->transform().setLocalPosition(bob->vMovement * (bAim ? 0.25f : 1.0f));
        }

        updateCameraLerps(dt);
        // Must come before the test below, which reads the bLastInputEnabled set here.
        processCursorVisiblity();
        if (bLastInputEnabled) {
            InputWrapper::fetchLookInput();
            // A setting of 0.4 gives 3.2, or 0.8 while aiming; the added 2 keeps the look moving
            // even at 0.
            float k = (PlayerSettings::cached_sensivity * 3.0f + 2.0f) * (bAim ? 0.25f : 1.0f);
            camPitch -= k * InputWrapper::my;
            camYaw += k * InputWrapper::mx;
            if (std::fabs(InputWrapper::mx) > 0.01f || std::fabs(InputWrapper::my) > 0.01f)
                timeUntilAutoAimEnabled = 0.5f;
        }
        // Clamped after recoil and look have both changed the pitch, so neither can carry it past
        // the limit.
        camPitch = host::mathf::clamp(camPitch, -kPitchLimit, kPitchLimit);

        // Yaw turns the whole body and pitch only the camera rig, so looking up or down does not
        // tilt the capsule.
        if (CharacterMotorC* motor = ch.get()) motor->transform().setRotation(Quaternion::euler({0, camYaw, 0}));
        if (host::SceneObject* rig = cameraContainer.get())
            rig->transform().setLocalRotation(Quaternion::euler({camPitch, 0, 0}));
        if (host::SceneObject* vm = viewmodelContainer.get())
            vm->transform().setLocalRotation(Quaternion::euler({0, 90, 0}));

        // The eye point sits at the container's origin.
        if (host::Transform* eyes = bone_eyes_fixed.get()) {
            // Shifts the hands so that the eye bone lands on the parent's origin. The bone's
            // offset is scaled and rotated as the hands are, then negated: unrotated, at scale 1
            // and with the eyes at height 1.6, the hands go to -1.6.
            host::Transform& hands = transform();
            Vector3 eyesInHands = hands.inverseTransformPoint(eyes->position());
            Vector3 s = hands.localScale();
            hands.setLocalPosition(-(hands.localRotation() * Vector3{eyesInHands.x * s.x, eyesInHands.y * s.y,
                                                                     eyesInHands.z * s.z}));
        }
    }

    // Comes last because the preview ray starts from the camera posed above. While an object is
    // carried the weapon logic does not run.
    if (carrying)
        updateCarryingPreview();
    else
        updateWeaponLogic();
}
