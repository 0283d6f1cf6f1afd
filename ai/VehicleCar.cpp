#include "ai/VehicleCar.h"

#include "characters/CharacterMotorC.h"
#include "characters/PlayerVehicleInput.h"
#include "characters/TestVMAnim.h"

HOST_REGISTER(VehicleCar)

void VehicleCar::attachPlayer() {
    detachPlayer();
    TestVMAnim* player = TestVMAnim::Singleton.get();
    if (!player || !player->cc) return;
    owner = &player->cc->sceneObject();
    owner->setActive(false);
    PlayerVehicleInput::activateForVehicle(this);
}

void VehicleCar::detachPlayer() {
    if (host::SceneObject* body = owner.get()) {
        body->transform().setPosition(transform().position() + transform().right() * -2.0f);
        body->setActive(true);
    }
    owner.reset();
    PlayerVehicleInput::deactivate();
}
