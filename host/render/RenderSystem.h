// The render phase of the current world: it builds each frame on the CPU (cameras, culling, LOD
// selection, sorting, batching, interface lists, the debug overlay) and hands it to the back end.
// Drawing happens every frame for a window and, headless, only in frames that take a screenshot.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/render/RenderBackend.h"
#include "host/render/RenderFrame.h"

namespace host {

class Camera;

class RenderSystem {
public:
    // Draws the current world through `backend` from now on; null detaches. drawEveryFrame: a window.
    static void attach(std::unique_ptr<RenderBackend> backend, bool drawEveryFrame);
    static RenderBackend* backend();  // null when nothing is attached

    // Writes a PNG of this frame (or, outside a frame, the next one) when its render phase ends.
    static void requestScreenshot(std::string path);
    static bool screenshotPending();
    // Draws the world as it is now and reads the picture back; false without a back end.
    static bool capture(RgbaImage& out);

    // The CPU half of a frame of width x height pixels, as the back end would get it.
    static void buildFrame(FrameData& out, int width, int height);
    static const FrameStats& lastStats();  // of the last drawn frame

    // Passes over a camera's picture (image effects and the like) come from sources: each drawing
    // camera asks every source, in the order they were first set, to append its passes. Setting a
    // name again replaces that source; an empty function removes it.
    using ScreenPassSource = std::function<void(const Camera&, std::vector<ScreenPass>&)>;
    static void setScreenPassSource(const std::string& name, ScreenPassSource source);

    static void setDebugOverlay(bool on);  // the debug recorder's lines, gizmos and labels
    static bool debugOverlay();            // on in development builds unless switched off
};

// PNG through stb_image_write, written by atomic replace; false (logged) on failure.
bool writePng(const std::string& path, const RgbaImage& image);

}  // namespace host
