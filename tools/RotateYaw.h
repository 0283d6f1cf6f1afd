// Turns its object about the vertical axis at a steady rate; the save icon above a sleeping bag spins with it.
#pragma once

#include "host/core/Object.h"

class RotateYaw : public host::Component {
    HOST_COMPONENT(RotateYaw, host::Component)
public:
    float speed = 90.0f;  // [Units: degrees/s]

    void update() override;
    static void describe(host::TypeBuilder<RotateYaw>& t) {
        t.field("speed", &RotateYaw::speed, host::MarkScriptVisible);
    }
};
