// The flight of a thrown grenade. So far only who threw it; bouncing and the explosion come with
// grenades and explosions.
#pragma once

#include "host/core/Object.h"

class AI_Target;

class GrenadePhysics : public host::Component {
    HOST_COMPONENT(GrenadePhysics, host::Component)
public:
    host::Ref<AI_Target> owner;  // weak: the thrower
    static void describe(host::TypeBuilder<GrenadePhysics>& t);
};
