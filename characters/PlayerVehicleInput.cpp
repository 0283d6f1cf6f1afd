#include "characters/PlayerVehicleInput.h"

#include "ai/VehicleCar.h"
#include "characters/InputWrapper.h"
#include "host/core/World.h"
#include "host/render/Camera.h"

HOST_REGISTER(PlayerVehicleInput)

void PlayerVehicleInput::activateForVehicle(VehicleCar* vehicleCar) {
    if (!Singleton) {
        host::SceneObject* go = host::createObject("PlayerVehicleInput");
        go->addComponent<host::Camera>();
        go->setTag("MainCamera");
        go->addComponent<PlayerVehicleInput>();
    } else {
        Singleton->sceneObject().setActive(true);
    }
    Singleton->vehicle = vehicleCar;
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
    if (VehicleCar* car = vehicle.get())
        car->detachPlayer();
    else
        zeroInputAndDeactivate();
}

void PlayerVehicleInput::zeroInputAndDeactivate() {
    vehicle.reset();
    sceneObject().setActive(false);
}

void PlayerVehicleInput::describe(host::TypeBuilder<PlayerVehicleInput>& t) {
    t.field("vehicle", &PlayerVehicleInput::vehicle);
}
