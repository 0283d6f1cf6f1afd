#include "tools/RotateYaw.h"

#include "host/core/World.h"

HOST_REGISTER(RotateYaw)

void RotateYaw::update() {
    transform().rotate({0, speed * host::Time::deltaTime(), 0});  // about its own y axis
}
