// The player's input while driving a car. So far the least the player's actions need: whether it
// is active, getting in, and the use action that gets the player out; steering and the follow
// camera come with the cars.
#pragma once

#include "characters/ButtonAction.h"
#include "host/core/Object.h"

class VehicleCar;

class PlayerVehicleInput : public host::Component {
    HOST_COMPONENT(PlayerVehicleInput, host::Component)
public:
    static inline host::Ref<PlayerVehicleInput> Singleton;
    host::Ref<VehicleCar> vehicle;  // weak: the car driven

    // Makes the object "PlayerVehicleInput" with a camera on first use, else switches it on.
    static void activateForVehicle(VehicleCar* vehicleCar);
    static void deactivate();
    static bool isActiveVehicleInput();  // it exists and its object is on
    void onKeyDown(ButtonAction action);  // Use gets the player out
    void onKeyHeld(ButtonAction) {}
    void zeroInputAndDeactivate();

    void awake() override { Singleton = this; }
    void onDestroy() override {
        if (Singleton == this) Singleton.reset();
    }
    static void describe(host::TypeBuilder<PlayerVehicleInput>& t);
};
