// A one-shot set-up component: when it starts, every collider of its object and the object's
// active descendants gets one physic material (none included), then the component removes itself.
#pragma once

#include <memory>

#include "host/core/Object.h"

namespace host {
class PhysicMaterial;
}

class AutoSetPhysicsMaterialAndRemove : public host::Component {
    HOST_COMPONENT(AutoSetPhysicsMaterialAndRemove, host::Component)
public:
    std::shared_ptr<host::PhysicMaterial> materialToSet;  // shared; none clears the colliders' material

    void start() override;
    static void describe(host::TypeBuilder<AutoSetPhysicsMaterialAndRemove>& t);
};
