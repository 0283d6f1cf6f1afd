// The invisible sphere on a character that notices cover volumes. So far only its owner link; the
// overlap bookkeeping comes with cover and patrols.
#pragma once

#include "host/core/Object.h"

class AI_Target;

class CoverDetector : public host::Component {
    HOST_COMPONENT(CoverDetector, host::Component)
public:
    host::Ref<AI_Target> ai;  // weak: the character it belongs to
    static void describe(host::TypeBuilder<CoverDetector>& t);
};
