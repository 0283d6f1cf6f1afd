/*
 * Registers the helmet link of a severed part under its field name.
 */
#include "ai/BodyPartRemoveOnDespawn.h"

#include "items/ViewWeapon.h"

HOST_REGISTER(BodyPartRemoveOnDespawn)

void BodyPartRemoveOnDespawn::describe(host::TypeBuilder<BodyPartRemoveOnDespawn>& t) {
    t.field("helmetToRemove", &BodyPartRemoveOnDespawn::helmetToRemove);
}
