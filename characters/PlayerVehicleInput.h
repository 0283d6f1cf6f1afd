// The player's input while driving a car: steering, throttle and brake from the move keys and
// Space, and the camera that follows the car (the main camera while driving).
#pragma once

#include "characters/ButtonAction.h"
#include "host/core/Object.h"

namespace host {
class Camera;
}
class VehicleCar;

class PlayerVehicleInput : public host::Component {
    HOST_COMPONENT(PlayerVehicleInput, host::Component)
public:
    static constexpr float kCameraDistance = 5.0f;  // [Units: m] without scrolling
    static constexpr float kCameraHeight = 2.0f;    // [Units: m] of the pivot above the car
    static constexpr float kCameraRadius = 0.25f;

    static inline host::Ref<PlayerVehicleInput> Singleton;
    host::Ref<VehicleCar> vehicle;  // weak: the car driven
    float pitch = 0;                // [Units: degrees] accumulated look, unclamped
    float yaw = 0;                  // [Units: degrees] relative to the car's heading
    host::Ref<host::Camera> cam;

    // Makes the object "PlayerVehicleInput" with a camera on first use, else switches it on.
    static void activateForVehicle(VehicleCar* vehicleCar);
    static void deactivate();
    static bool isActiveVehicleInput();  // it exists and its object is on
    void onKeyDown(ButtonAction action);  // Use gets the player out
    void onKeyHeld(ButtonAction) {}
    void zeroInputAndDeactivate();
    void zeroInput();  // the car's steering, throttle and brake released

    void awake() override { Singleton = this; }
    void start() override;
    void lateUpdate() override;  // the car's inputs, then the camera
    void onDestroy() override {
        if (Singleton == this) Singleton.reset();
    }
    static void describe(host::TypeBuilder<PlayerVehicleInput>& t);
};
