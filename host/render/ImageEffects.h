// Camera image effects: screen-space passes that the back end runs over a camera's finished picture,
// in the order the components sit on the camera's object. Each is a component beside the camera,
// drawn only while enabled; the fields are the parameters the passes read. They reach the renderer
// as a source of screen passes named "imageEffects".
#pragma once

#include <vector>

#include "host/render/RenderFrame.h"

#include "host/core/Object.h"
#include "host/math/Math.h"

namespace host {

class Camera;

// The common part: whether the pass runs (the component's enabled flag) on an active camera object.
class ImageEffect : public Component {
    HOST_COMPONENT(ImageEffect, Component)
public:
    // The effects of the camera's object that run this frame, in component order.
    static std::vector<const ImageEffect*> activeOn(const Camera& camera);
    // Appends this effect's passes for that camera; none by default.
    virtual void appendPasses(const Camera& camera, std::vector<ScreenPass>& out) const;
};

// A box blur of the picture, repeated; every pass samples further out by the spread.
class BlurEffect : public ImageEffect {
    HOST_COMPONENT(BlurEffect, ImageEffect)
public:
    int iterations() const { return m_iterations; }
    void setIterations(int n);  // [Limit: 0..10] clamped
    float blurSpread() const { return m_blurSpread; }
    void setBlurSpread(float s);  // [Limit: 0..1] clamped; non-finite refused with a warning

    void appendPasses(const Camera& camera, std::vector<ScreenPass>& out) const override;
    static void describe(TypeBuilder<BlurEffect>& t);

private:
    int m_iterations = 3;
    float m_blurSpread = 0.6f;
};

// Barrel distortion: the picture bulges by strengthX across and strengthY up and down.
class FisheyeEffect : public ImageEffect {
    HOST_COMPONENT(FisheyeEffect, ImageEffect)
public:
    float strengthX = 0.05f;  // [Limit: -1.5..1.5] clamped when drawn
    float strengthY = 0.05f;

    void appendPasses(const Camera& camera, std::vector<ScreenPass>& out) const override;
    static void describe(TypeBuilder<FisheyeEffect>& t);
};

#define HOST_EDGE_DETECT_MODE_(X) \
    X(TriangleDepthNormals, 0) X(RobertsCrossDepthNormals, 1) X(SobelDepth, 2) X(SobelDepthThin, 3) X(TriangleLuminance, 4)
HOST_ENUM(EdgeDetectMode, int32_t, HOST_EDGE_DETECT_MODE_)

// Edges darkened; with edgesOnly above 0 the picture fades towards edgesOnlyBgColor, leaving the edges.
// The back end reads luminance for every mode: it keeps no depth-normal buffer.
class EdgeDetectionEffect : public ImageEffect {
    HOST_COMPONENT(EdgeDetectionEffect, ImageEffect)
public:
    EdgeDetectMode mode = EdgeDetectMode::SobelDepthThin;
    float lumThreshold = 0.2f;  // luminance steps below this are no edge
    float sampleDist = 1.0f;    // [Units: px] how far apart the samples lie (0 reads the pixel itself)
    float edgesOnly = 0.0f;     // [Limit: 0..1] share of the background colour
    Color edgesOnlyBgColor = Color::white();

    void appendPasses(const Camera& camera, std::vector<ScreenPass>& out) const override;
    static void describe(TypeBuilder<EdgeDetectionEffect>& t);
};

// A swirl around `center` (viewport 0..1) turning by `angle` degrees at the centre, fading to none at
// `radius` (viewport units across and up).
class VortexEffect : public ImageEffect {
    HOST_COMPONENT(VortexEffect, ImageEffect)
public:
    Vector2 radius{0.4f, 0.4f};
    float angle = 50.0f;  // [Units: degrees]
    Vector2 center{0.5f, 0.5f};

    void appendPasses(const Camera& camera, std::vector<ScreenPass>& out) const override;
    static void describe(TypeBuilder<VortexEffect>& t);
};

// Light shafts from the sun's place on screen, brighter with the intensity.
class SunShaftsEffect : public ImageEffect {
    HOST_COMPONENT(SunShaftsEffect, ImageEffect)
public:
    float sunShaftIntensity = 1.15f;  // [Limit: >= 0]
    Color sunColor{1, 1, 1, 1};
    float sunShaftBlurRadius = 2.5f;  // [Units: px at 1/4 resolution]

    void appendPasses(const Camera& camera, std::vector<ScreenPass>& out) const override;
    static void describe(TypeBuilder<SunShaftsEffect>& t);
};

}  // namespace host
