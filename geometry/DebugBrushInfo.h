// Keeps the brush a debug scene object was made from, so tools can look at it.
#pragma once

#include "geometry/Brush.h"
#include "host/core/Object.h"

namespace geom {

class DebugBrushInfo : public host::Component {
    HOST_COMPONENT(DebugBrushInfo, host::Component)
public:
    BrushPtr brush;  // shared with whoever made the object
};

}  // namespace geom
