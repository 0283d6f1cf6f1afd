// FPSInputControllerC turns the player's move input into the character motor's wanted direction and
// jump, once per frame; KeepCameraYaw keeps an object facing along the camera; AirStrafingController
// is the alternative movement of the Skimmer movement type, which the game never selects.
#pragma once

#include "host/core/Object.h"
#include "host/math/Math.h"

class CharacterMotorC;

class FPSInputControllerC : public host::Component {
    HOST_COMPONENT(FPSInputControllerC, host::Component)
public:
    host::Ref<CharacterMotorC> cmotor;  // weak: the motor of the same object, found at creation

    void awake() override;
    void update() override;
    static void describe(host::TypeBuilder<FPSInputControllerC>& t);
};

class KeepCameraYaw : public host::Component {
    HOST_COMPONENT(KeepCameraYaw, host::Component)
public:
    void update() override;  // the object's forward axis becomes the main camera's
};

// Flat movement at moveSpeed along the move input, with gravity, straight on the capsule.
class AirStrafingController : public host::Component {
    HOST_COMPONENT(AirStrafingController, host::Component)
public:
    float moveSpeed = 4.0f;  // [Units: m/s] set by the player every late step
    host::Vector3 velocity;  // [Units: m/s]

    void fixedUpdate() override;
    static void describe(host::TypeBuilder<AirStrafingController>& t) {
        t.field("moveSpeed", &AirStrafingController::moveSpeed);
    }
};
