// The drawing back end behind the render system: a GL one registered by the GL part when it is
// linked in, or the null renderer, which draws nothing. The host core never includes the GL part.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/render/RenderFrame.h"

namespace host {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    virtual std::string description() const = 0;  // "null", or the GL version and renderer
    virtual bool isNull() const { return false; }
    // Draws the frame into the target (the window's back buffer or an offscreen picture of
    // frame.width x frame.height). Answers the draw calls and triangles issued.
    virtual FrameStats render(const FrameData& frame) = 0;
    // The last rendered frame; false when there is none.
    virtual bool readPixels(RgbaImage& out) = 0;
};

// Draws nothing; pictures read back as the clear colour of the first camera, or black.
class NullRenderBackend : public RenderBackend {
public:
    std::string description() const override { return "null"; }
    bool isNull() const override { return true; }
    FrameStats render(const FrameData& frame) override;
    bool readPixels(RgbaImage& out) override;

private:
    int m_width = 0, m_height = 0;
    Color m_clear = Color::black();
};

// How the GL part offers itself. Either function may be empty.
struct RenderBackendProvider {
    std::string name;
    // An offscreen context of its own (headless runs and tests); null, with the reason in whyNot,
    // when none can be made.
    std::function<std::unique_ptr<RenderBackend>(std::string& whyNot)> headless;
    // Draws into the context current on this thread (a window's); null on failure.
    std::function<std::unique_ptr<RenderBackend>(std::string& whyNot)> currentContext;
};

class RenderBackends {
public:
    static void registerProvider(RenderBackendProvider p);  // the last one registered wins
    static bool hasProvider();
    // A headless back end, or the null renderer with one log line saying why.
    static std::unique_ptr<RenderBackend> createHeadless();
    // A back end drawing into the current context, or the null renderer with one log line.
    static std::unique_ptr<RenderBackend> createForCurrentContext();
};

}  // namespace host
