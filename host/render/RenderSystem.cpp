/*
 * Builds each frame from the world and passes it to the attached back end. The Render phase hook
 * draws when every frame is wanted or a screenshot is queued, while capture draws at once; both go
 * through the same build, draw and timing path. Per-world state holds the back end, the reused
 * frame and the queue of screenshots, and the screen pass sources are shared across worlds. attach
 * has to supply a back end before anything is drawn.
 */
#include "host/render/RenderSystem.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "host/core/App.h"
#include "host/core/Log.h"
#include "host/core/QualitySettings.h"
#include "host/core/Screen.h"
#include "host/core/WorldLocal.h"
#include "host/render/Camera.h"
#include "host/render/DebugDraw.h"
#include "host/render/DebugOverlay.h"
#include "host/render/RenderTexture.h"
#include "host/render/SceneCollector.h"
#include "host/render/UiDrawBuilder.h"
#include "host/ui/UiLookup.h"
#include "host/ui/UiRuntime.h"

namespace host {

namespace {

struct RenderState {
    std::unique_ptr<RenderBackend> backend;
    bool drawEveryFrame = false;
    bool hooked = false;
    std::vector<std::string> screenshots;
    FrameStats stats;
    FrameData frame;  // kept between frames so its lists keep their memory
    SceneCollector collector;
    uint64_t stamp = 0;
    // Unset until setDebugOverlay is called; until then the overlay follows whether this is a
    // development build.
    std::optional<bool> overlay;
    bool gizmoModeSet = false;  // the overlay switched the recorder's gizmo mode on
};

RenderState& state() {
    return worldLocal<RenderState>();
}

// Sources belong to the program's parts, not to a world.
std::vector<std::pair<std::string, RenderSystem::ScreenPassSource>>& screenPassSources() {
    static std::vector<std::pair<std::string, RenderSystem::ScreenPassSource>> sources;
    return sources;
}

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Cameras that draw: enabled, on active objects; those drawing into textures first, so the screen's
// cameras show what they drew this frame; then by depth, then creation order.
std::vector<Camera*> drawingCameras(World& w) {
    std::vector<Camera*> cams;
    for (Camera* c : componentsOfType<Camera>(w))
        if (c->enabled() && !c->isPendingDestroy()) cams.push_back(c);
    // The target test outranks depth: a camera with a texture and depth 5 still comes before a
    // screen camera with depth 0. The stable sort keeps the gathered order for equal depths.
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) {
        bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
        if (ta != tb) return ta;
        return a->depth < b->depth;
    });
    return cams;
}

// Needs a back end; both callers check for one first. The two times are written over whatever the
// back end put in those fields.
FrameStats drawFrame(RenderState& s) {
    auto t0 = std::chrono::steady_clock::now();
    RenderSystem::buildFrame(s.frame, Screen::width(), Screen::height());
    double build = msSince(t0);
    auto t1 = std::chrono::steady_clock::now();
    FrameStats stats = s.backend->render(s.frame);
    stats.cpuBuildMs = build;
    stats.drawMs = msSince(t1);
    s.stats = stats;
    return stats;
}

void takeScreenshots(RenderState& s) {
    std::vector<std::string> paths;
    // The queue is emptied before the readback, so a failed capture drops its requests instead of
    // retrying them each frame. One readback serves all the paths.
    paths.swap(s.screenshots);
    if (paths.empty()) return;
    RgbaImage image;
    if (!s.backend->readPixels(image)) {
        Log::error("Screenshot: nothing was drawn to capture");
        return;
    }
    for (const std::string& p : paths)
        if (writePng(p, image))
            Log::info("Screenshot: wrote " + p + " (" + std::to_string(image.width) + "x" +
                      std::to_string(image.height) + ")");
}

void renderPhase() {
    RenderState& s = state();
    // Without a back end, queued screenshots stay queued until one is attached. With
    // drawEveryFrame off, a pending screenshot is enough to draw that one frame.
    if (!s.backend || (!s.drawEveryFrame && s.screenshots.empty())) return;
    drawFrame(s);
    takeScreenshots(s);
}

}  // namespace

void RenderSystem::attach(std::unique_ptr<RenderBackend> backend, bool drawEveryFrame) {
    RenderState& s = state();
    s.backend = std::move(backend);
    s.drawEveryFrame = drawEveryFrame;
    World* w = World::current();
    // The hook is added once per state, so attaching again swaps the back end without drawing
    // twice per frame. It looks the state up on each run, and a null back end simply stops the
    // drawing.
    if (w && !s.hooked) {
        // The interface's layout pass runs in the same phase; it must come first.
        UiRuntime::ensure();
        w->addHook(Phase::Render, [] { renderPhase(); });
        s.hooked = true;
    }
    if (s.backend) Log::info("Renderer: " + s.backend->description());
}

RenderBackend* RenderSystem::backend() {
    return state().backend.get();
}

void RenderSystem::requestScreenshot(std::string path) {
    state().screenshots.push_back(std::move(path));
}

bool RenderSystem::screenshotPending() {
    return !state().screenshots.empty();
}

// Draws a fresh frame immediately, outside the Render phase, and leaves queued screenshots alone.
bool RenderSystem::capture(RgbaImage& out) {
    RenderState& s = state();
    if (!s.backend) return false;
    drawFrame(s);
    return s.backend->readPixels(out);
}

void RenderSystem::buildFrame(FrameData& out, int width, int height) {
    RenderState& s = state();
    out.width = width;
    out.height = height;
    out.antiAliasing = QualitySettings::current().antiAliasing;
    World* w = World::current();
    size_t camCount = 0;
    out.overlay.clear();
    out.debugLabels.clear();
    if (!w) {
        out.cameras.clear();
        return;
    }
    std::vector<Camera*> cams = drawingCameras(*w);
    // Grown before the loop and trimmed after it, so the references to camera frames taken inside
    // stay valid, and existing entries are reused with their memory.
    if (out.cameras.size() < cams.size()) out.cameras.resize(cams.size());
    s.collector.gather(*w);
    UiDrawList worldUi;
    // World canvases are built once and copied to each camera that takes them.
    UiDrawBuilder::buildWorld(worldUi);
    for (Camera* c : cams) {
        CameraFrame& cf = out.cameras[camCount++];
        // A camera drawing into a texture is set up with the texture's size, not the screen's.
        if (const RenderTexture* t = c->targetTexture.get())
            setupCameraFrame(*c, t->width(), t->height(), cf);
        else
            setupCameraFrame(*c, width, height, cf);
        // Set before collecting and before the pass sources run, so code called from either can
        // ask which camera is being drawn; cleared after the loop.
        Camera::setCurrent(c);
        // The stamp rises before each use, so every camera in every frame collects under a number
        // of its own, starting at 1.
        s.collector.collect(*c, ++s.stamp, cf);
        if (!c->drawOnlyUnder) cf.worldUi = worldUi;
        auto& sources = screenPassSources();
        for (size_t i = 0; i < sources.size(); ++i) {  // by index: a source may set another
            // A copy, because a source that calls setScreenPassSource may reallocate the list or
            // replace its own entry while it is still running.
            RenderSystem::ScreenPassSource source = sources[i].second;
            source(*c, cf.screenPasses);
        }
    }
    Camera::setCurrent(nullptr);
    out.cameras.resize(camCount);
    UiDrawBuilder::buildScreen(out.overlay);

    if (debugOverlay()) {
        // Gizmo callbacks draw into the recorder now, for the camera that shows the overlay.
        DebugDraw::setGizmoMode(true);
        s.gizmoModeSet = true;
        // Gizmos are recorded once per frame, after the camera loop, and not once per camera.
        for (Component* c : componentsOfType<Component>(*w))
            if (c->enabled() && !c->isPendingDestroy()) c->onDrawGizmos();
        // Falls back to the first drawing camera when the main one is not among those drawn. The
        // index fits out.cameras because both lists share one order.
        size_t shown = 0;
        Camera* main = Camera::main();
        for (size_t i = 0; i < cams.size(); ++i)
            if (cams[i] == main) shown = i;
        if (!out.cameras.empty()) buildDebugGeometry(out.cameras[shown].debug);
        buildDebugLabels(height, out.debugLabels);
    } else if (s.gizmoModeSet) {
        // Reached on the first frame built after the overlay goes off. The flag limits this to a
        // mode the overlay itself switched on, leaving one set elsewhere untouched.
        DebugDraw::setGizmoMode(false);
        s.gizmoModeSet = false;
    }
}

const FrameStats& RenderSystem::lastStats() {
    return state().stats;
}

// An empty source removes the entry of that name, or does nothing if there is none. Replacing
// keeps the entry's place, which matters because passes are added to each camera in list order.
void RenderSystem::setScreenPassSource(const std::string& name, ScreenPassSource source) {
    auto& sources = screenPassSources();
    auto it = std::find_if(sources.begin(), sources.end(), [&](const auto& s) { return s.first == name; });
    if (!source) {
        if (it != sources.end()) sources.erase(it);
    } else if (it != sources.end()) {
        it->second = std::move(source);
    } else {
        sources.emplace_back(name, std::move(source));
    }
}

void RenderSystem::setDebugOverlay(bool on) {
    state().overlay = on;
}

bool RenderSystem::debugOverlay() {
    const RenderState& s = state();
    return s.overlay ? *s.overlay : App::isDevelopmentBuild();
}

}  // namespace host
