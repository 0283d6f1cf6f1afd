/*
 * Carries one frame's move input to whatever moves the object. The controller's update refreshes
 * the shared InputWrapper::directionVector, shapes its length and leaves the result in fields of
 * the motor beside it, moving nothing itself. AirStrafingController reads the same shared vector
 * in its fixed step without fetching it, so it acts on whatever the latest fetch left there.
 */
#include "characters/FPSInputControllerC.h"

#include <algorithm>

#include "characters/CharacterMotorC.h"
#include "characters/DualJoystickTouchContoller.h"
#include "characters/InputWrapper.h"
#include "characters/SmartButton.h"
#include "characters/TestVMAnim.h"
#include "host/core/World.h"
#include "host/physics/CharacterController.h"
#include "host/physics/Physics.h"
#include "host/render/Camera.h"
#include "host/ui/Input.h"

HOST_REGISTER(FPSInputControllerC)
HOST_REGISTER(KeepCameraYaw)
HOST_REGISTER(AirStrafingController)

void FPSInputControllerC::awake() {
    cmotor = getComponent<CharacterMotorC>();
}

void FPSInputControllerC::update() {
    InputWrapper::fetchMoveInput();
    TestVMAnim* player = TestVMAnim::Singleton.get();
    host::Vector3 d;
    bool jump = false;
    if (!player || player->bIsAlive) {
        // While the player is dead this is skipped, so a zero direction and no jump still reach
        // the motor and replace the last live input.
        d = {InputWrapper::directionVector.x, 0, InputWrapper::directionVector.z};
        if (DualJoystickTouchContoller* touch = DualJoystickTouchContoller::Singleton.get())
            jump = touch->btJump && touch->btJump->bDown;
        else
            jump = host::Input::getButton("Jump");
    }
    // A zero vector has no direction, and dividing by its length would give NaN.
    if (d != host::Vector3::zero()) {
        // Small stick deflections give slow movement: the length is squared.
        float len = std::min(1.0f, d.magnitude());
        // A deflection of 0.5 comes out as 0.25; a diagonal (1, 0, 1) of length 1.41 is capped and
        // comes out as length 1.
        d = d / d.magnitude() * (len * len);
    }
    if (CharacterMotorC* m = cmotor.get()) {
        // The motor gets the direction turned by the object's rotation, and beside it the same
        // vector before that turn.
        m->inputMoveDirection = transform().rotation() * d;
        m->rawMoveDirection = d;
        m->inputJump = jump;
    }
}

void FPSInputControllerC::describe(host::TypeBuilder<FPSInputControllerC>& t) {
    t.field("cmotor", &FPSInputControllerC::cmotor);
}

void KeepCameraYaw::update() {
    if (host::Camera* cam = host::Camera::main()) transform().setForward(cam->transform().forward());
}

void AirStrafingController::fixedUpdate() {
    auto* cc = getComponent<host::CharacterController>();
    if (!cc) return;
    float dt = host::Time::deltaTime();
    host::Vector3 d = InputWrapper::directionVector;
    host::Vector3 horizontal = transform().rotation() * host::Vector3{d.x, 0, d.z} * moveSpeed;
    // Fall speed builds up step by step in the air and returns to 0 on the ground; the sideways
    // part is replaced at each step, so no momentum carries over.
    velocity = {horizontal.x, cc->isGrounded() ? 0.0f : velocity.y + host::Physics::gravity().y * dt, horizontal.z};
    cc->move(velocity * dt);
}
