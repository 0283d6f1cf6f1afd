// A car the player can drive. So far only getting in and out; its physics and the AI drivers come
// with the cars.
#pragma once

#include "host/core/Object.h"

class VehicleCar : public host::Component {
    HOST_COMPONENT(VehicleCar, host::Component)
public:
    host::Ref<host::SceneObject> owner;  // weak: the driver's body object, switched off while driving

    void attachPlayer();  // the player's body goes off and the vehicle input takes over
    void detachPlayer();  // the body comes back on and the vehicle input goes off
    static void describe(host::TypeBuilder<VehicleCar>& t) { t.field("owner", &VehicleCar::owner); }
};
