/*
 * Feeds the driven car from the keys once per frame and keeps a camera behind it.
 * activateForVehicle makes the single object or switches it back on and hands it the car; from
 * then on lateUpdate writes the car's inputs first and places the camera after.
 * zeroInputAndDeactivate ends the drive by releasing the controls, dropping the car and switching
 * the object off. The object stays for the next drive, and nothing here resets pitch and yaw in
 * between.
 */
#include "characters/PlayerVehicleInput.h"

#include "ai/VehicleCar.h"
#include "characters/InputWrapper.h"
#include "host/core/World.h"
#include "host/math/Mathf.h"
#include "host/physics/Physics.h"
#include "host/render/Camera.h"
#include "host/ui/Input.h"

HOST_REGISTER(PlayerVehicleInput)

using host::Vector3;

void PlayerVehicleInput::activateForVehicle(VehicleCar* vehicleCar) {
    if (!Singleton) {
        host::SceneObject* go = host::createObject("PlayerVehicleInput");
        go->addComponent<host::Camera>();
        go->setTag("MainCamera");
        go->addComponent<PlayerVehicleInput>();
    } else {
        Singleton->sceneObject().setActive(true);
    }
    // Singleton is set in both cases: the first branch relies on awake having run inside
    // addComponent.
    Singleton->vehicle = vehicleCar;
}

void PlayerVehicleInput::start() {
    cam = getComponent<host::Camera>();
    sceneObject().setTag("MainCamera");
}

void PlayerVehicleInput::deactivate() {
    if (PlayerVehicleInput* s = Singleton.get()) s->zeroInputAndDeactivate();
}

bool PlayerVehicleInput::isActiveVehicleInput() {
    PlayerVehicleInput* s = Singleton.get();
    return s && s->sceneObject().activeInHierarchy();
}

void PlayerVehicleInput::onKeyDown(ButtonAction action) {
    if (action != ButtonAction::Use) return;
    // The reference is weak, so the car may be gone; then there is nothing to get out of and only
    // the input is switched off.
    if (VehicleCar* car = vehicle.get())
        car->detachPlayer();
    else
        zeroInputAndDeactivate();
}

void PlayerVehicleInput::zeroInput() {
    VehicleCar* car = vehicle.get();
    if (!car) return;
    car->inputHorizontal = 0;
    car->inputVertical = 0;
    car->inputBrake = false;
}

void PlayerVehicleInput::zeroInputAndDeactivate() {
    // Has to come before the reset, because zeroInput reaches the car through that same reference.
    zeroInput();
    vehicle.reset();
    sceneObject().setActive(false);
}

void PlayerVehicleInput::lateUpdate() {
    VehicleCar* car = vehicle.get();
    if (!car) return;
    InputWrapper::fetchLookInput();
    pitch -= InputWrapper::my;
    yaw += InputWrapper::mx;
    InputWrapper::fetchMoveInput();
    car->inputHorizontal = InputWrapper::directionVector.x;
    car->inputVertical = InputWrapper::directionVector.z;
    car->inputBrake = host::Input::getKey(host::KeyCode::Space);

    host::Transform& t = transform();
    const float heading = car->transform().eulerAngles().y;
    // Yaw turns about the world's up axis and pitch about the right axis turned by it, so the view
    // does not roll. A heading of 90 with a yaw of 10 looks along 100 degrees.
    const host::Quaternion rot = host::Quaternion::angleAxis(heading + yaw, Vector3::up()) *
                                 host::Quaternion::angleAxis(pitch, Vector3::right());
    t.setRotation(rot);
    float dist = host::mathf::clamp(kCameraDistance - host::Input::mouseScrollDelta().y, 2.0f, 32.0f);
    const Vector3 pivot = car->transform().position() + Vector3::up() * kCameraHeight;
    const Vector3 back = -(rot * Vector3::forward());
    host::RaycastHit hit;
    // A sphere instead of a ray keeps some clearance from the wall the camera is pulled in to.
    if (host::Physics::sphereCast(pivot, kCameraRadius, back, &hit, dist, host::LayerMask::getMask({"Default"})))
        dist = hit.distance;
    t.setPosition(pivot + back * dist);
}

void PlayerVehicleInput::describe(host::TypeBuilder<PlayerVehicleInput>& t) {
    t.field("vehicle", &PlayerVehicleInput::vehicle)
        .field("pitch", &PlayerVehicleInput::pitch)
        .field("yaw", &PlayerVehicleInput::yaw)
        .field("cam", &PlayerVehicleInput::cam);
}
