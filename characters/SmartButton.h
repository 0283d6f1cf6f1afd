// An on-screen action button of the touch controls. So far only its object, which the touch canvas
// shows and hides.
#pragma once

#include "host/core/Object.h"

class SmartButton : public host::Component {
    HOST_COMPONENT(SmartButton, host::Component)
public:
    static void describe(host::TypeBuilder<SmartButton>&) {}
};
