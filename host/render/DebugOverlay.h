// The debug overlay: the recorder's live lines and this frame's gizmos as 3D geometry for the
// camera that shows them, and its label pass (textures, then labels as text) over everything. Label
// rects are immediate-mode GUI rects: pixels from the top-left corner of the screen, y down.
#pragma once

#include "host/render/RenderFrame.h"

namespace host {

void buildDebugGeometry(DebugGeometry& out);
void buildDebugLabels(int screenHeight, UiDrawList& out);

}  // namespace host
