// The OpenGL 3.3 core back end: draws a FrameData into a window's back buffer or, headless, into a
// framebuffer object of its own context. Meshes, poses and textures are uploaded on first use and
// again when they change; entries of assets that are gone are dropped.
#pragma once

#include <memory>
#include <string>

#include "host/render/RenderBackend.h"

namespace host::gl {

std::unique_ptr<RenderBackend> makeHeadlessBackend(std::string& whyNot);
std::unique_ptr<RenderBackend> makeCurrentContextBackend(std::string& whyNot);

}  // namespace host::gl
