#include "items/GrenadePhysics.h"

#include "characters/AI_Target.h"

HOST_REGISTER(GrenadePhysics)

void GrenadePhysics::describe(host::TypeBuilder<GrenadePhysics>& t) {
    t.field("owner", &GrenadePhysics::owner);
}
