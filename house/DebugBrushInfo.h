// Keeps the brush a debug scene object was made from, so tools can look at it.
#pragma once

#include "geometry/Brush.h"
#include "host/core/Object.h"

namespace house {

class DebugBrushInfo : public host::Component {
    HOST_COMPONENT(DebugBrushInfo, host::Component)
public:
    geom::BrushPtr brush;  // shared with whoever made the object
};

}  // namespace house
