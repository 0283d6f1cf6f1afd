// Marker on a severed zombie part: the helmet that must vanish with it.
#pragma once

#include "host/core/Object.h"

class ViewWeapon;

class BodyPartRemoveOnDespawn : public host::Component {
    HOST_COMPONENT(BodyPartRemoveOnDespawn, host::Component)
public:
    host::Ref<ViewWeapon> helmetToRemove;  // weak
    static void describe(host::TypeBuilder<BodyPartRemoveOnDespawn>& t);
};
