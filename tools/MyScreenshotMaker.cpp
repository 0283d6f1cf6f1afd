/*
 * Builds time-stamped picture paths from a pattern with three numbered slots, and draws a single
 * object into a square image with alpha. The name functions join their text into a pattern and let
 * fillScreenshotPattern insert width, height and time. renderIcon frames the subject with a
 * temporary camera, captures it twice through the render system and works out alpha from the two
 * pictures. While it draws it changes shared state, the screen size and the other cameras, and it
 * puts both back before it looks at the result.
 */
#include "tools/MyScreenshotMaker.h"

#include <algorithm>
#include <cmath>

#include "host/core/Dates.h"
#include "host/core/Screen.h"
#include "host/render/Camera.h"
#include "host/render/Lighting.h"
#include "host/render/RenderSystem.h"
#include "host/render/Renderer.h"

HOST_REGISTER(MyScreenshotMaker)
HOST_REGISTER(NewIconRenderer)

void scrDef::describe(host::StructBuilder<scrDef>& s) {
    s.field("name", &scrDef::name).field("w", &scrDef::w).field("h", &scrDef::h).field("or", &scrDef::or_);
}

// One pass from left to right, so inserted text is not searched again: a value that itself reads
// "{1}" stays as it is. "{0}x{1}" with "4" and "5" gives "4x5".
std::string fillScreenshotPattern(const std::string& pattern, const std::string& a0, const std::string& a1,
                                  const std::string& a2) {
    const std::string* args[3] = {&a0, &a1, &a2};
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '0' &&
            pattern[i + 1] <= '2') {
            out += *args[pattern[i + 1] - '0'];
            // Together with the loop's own step this passes the three characters of the slot.
            i += 2;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

static std::string stampNow() {
    return host::Dates::stamp(host::Dates::localNow());
}

// The numbers come from width and height, not from d.w and d.h. Mode and d.name are part of the
// pattern before it is filled, so a slot written in them is filled too.
std::string MyScreenshotMaker::ScreenShotName(const scrDef& d, int width, int height, const std::string& mode) const {
    std::string pattern = "screenshots/screen_" + mode + "_" + host::enumTable<scrOr>().nameOf(int(d.or_)) + "-" +
                          d.name + "{0}x{1}_{2}.png";
    return fillScreenshotPattern(pattern, std::to_string(width), std::to_string(height), stampNow());
}

std::string MyScreenshotMaker::ScreenShotNameSimple(int width, int height, const std::string& pre) const {
    return fillScreenshotPattern("screenshots/screen_" + pre + "_{0}x{1}_{2}.png", std::to_string(width),
                                 std::to_string(height), stampNow());
}

host::Routine MyScreenshotMaker::TakeScreenshoot() {
    co_await host::nextFrame();
}

host::Routine MyScreenshotMaker::TakeScreenshootSingle() {
    co_await host::nextFrame();
}

void MyScreenshotMaker::describe(host::TypeBuilder<MyScreenshotMaker>& t) {
    t.field("types", &MyScreenshotMaker::types)
        .field("takeHiResShot", &MyScreenshotMaker::takeHiResShot)
        .method("TakeHiResShot", &MyScreenshotMaker::TakeHiResShot)
        .routine("TakeScreenshoot", &MyScreenshotMaker::TakeScreenshoot)
        .routine("TakeScreenshootSingle", &MyScreenshotMaker::TakeScreenshootSingle);
}

void NewIconRenderer::fMakeScreenshot() {
    host::world().startRoutine(*this, "TakeScreenshoot");
}

host::Routine NewIconRenderer::TakeScreenshoot() {
    co_await host::nextFrame();
}

namespace {

// The camera that frames the subject, and what lights it when the world has no sun.
struct IconRig {
    host::SceneObject* camera = nullptr;
    host::SceneObject* light = nullptr;
    // Runs on each return after the rig is made, also when a capture fails. The light is null when
    // the world has a sun, hence the test.
    ~IconRig() {
        for (host::SceneObject* o : {camera, light})
            if (o) host::destroyNow(o);  // a tool may draw many icons within one frame
    }
};

constexpr float kIconFov = 20.0f;     // [Units: degrees] narrow, so the subject is hardly foreshortened
constexpr float kIconMargin = 1.15f;  // the subject's sphere and a little room round it

}  // namespace

bool NewIconRenderer::renderIcon(host::SceneObject& subject, host::Vector3 viewFrom, int size, host::RgbaImage& out) {
    host::RenderBackend* backend = host::RenderSystem::backend();
    if (!backend || backend->isNull() || size <= 0 || viewFrom.sqrMagnitude() == 0) return false;
    bool any = false;
    host::Bounds box;
    for (host::Renderer* r : subject.getComponentsInChildren<host::Renderer>(false)) {
        host::Bounds b = r->bounds();
        // The first box replaces the default one, which would otherwise count as part of the
        // subject.
        if (!any) box = b;
        box.encapsulate(b);
        any = true;
    }
    if (!any) return false;

    // The subject alone: every other camera is switched off while the icon is drawn.
    std::vector<host::Camera*> others;
    // Only cameras that were on are remembered, so those already off stay off afterwards. This
    // runs before the icon camera exists and so cannot switch that one off.
    for (host::Camera* c : host::world().findObjectsOfType<host::Camera>())
        if (c->enabled()) {
            c->setEnabled(false);
            others.push_back(c);
        }
    IconRig rig;
    rig.camera = host::createObject("IconCamera");
    float radius = std::max(box.extents.magnitude(), 0.01f) * kIconMargin;
    // Sine, not tangent, because the edge of the view has to touch the sphere round the box.
    // Extents of (1, 1, 1) give a radius of 1.73 * 1.15 = 1.99 and a distance of 1.99 / sin(10
    // degrees), about 11.5.
    float dist = radius / std::sin(kIconFov * 0.5f * host::mathf::Deg2Rad);
    host::Transform& ct = rig.camera->transform();
    // viewFrom points towards the subject, so the camera steps back against it.
    ct.setPosition(box.center - viewFrom.normalized() * dist);
    ct.lookAt(box.center);
    host::Camera& cam = rig.camera->addComponent<host::Camera>();
    cam.setFieldOfView(kIconFov);
    // The distance is about 5.8 radii, which puts the planes at about 3.8 and 7.8 radii with the
    // sphere between 4.8 and 6.8.
    cam.setNearClipPlane(std::max(0.01f, dist - radius * 2));
    cam.setFarClipPlane(dist + radius * 2);
    cam.clearSolid = true;
    cam.drawOnlyUnder = &subject.transform();
    if (!host::RenderSettings::sun()) {
        rig.light = host::createObject("IconLight");
        // Turned relative to the camera, so the light keeps the same angle to the view whatever
        // viewFrom is.
        rig.light->transform().setRotation(ct.rotation() * host::Quaternion::euler({35, -30, 0}));
        rig.light->addComponent<host::Light>();
    }

    // Drawn on black and on white: where the two agree the subject covers the pixel, and how far
    // they differ tells how much of the background shows through (its edges, smoothed).
    const int w = host::Screen::width(), h = host::Screen::height();
    host::Screen::setSize(size, size);
    host::RgbaImage onBlack, onWhite;
    cam.backgroundColor = host::Color::black();
    bool drawn = host::RenderSystem::capture(onBlack);
    cam.backgroundColor = host::Color::white();
    drawn = drawn && host::RenderSystem::capture(onWhite);
    // Size and cameras are restored before the check below, so a failed capture leaves neither
    // changed.
    host::Screen::setSize(w, h);
    for (host::Camera* c : others) c->setEnabled(true);
    if (!drawn || onBlack.width != size || onWhite.width != size) return false;

    out.resize(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            host::Color32 b = onBlack.pixel(x, y), wh = onWhite.pixel(x, y);
            int through = ((wh.r - b.r) + (wh.g - b.g) + (wh.b - b.b)) / 3;  // 0: covered, 255: background
            int a = std::clamp(255 - through, 0, 255);
            // The colour on black is already weakened by alpha, so it is divided back. Black (100,
            // 50, 0) and white (228, 178, 128) differ by 128, so alpha is 127 and the red becomes
            // 100 * 255 / 127 = 200. Alpha 0 would divide by zero and gives 0 instead.
            auto un = [a](int c) { return uint8_t(a == 0 ? 0 : std::clamp(c * 255 / a, 0, 255)); };
            out.setPixel(x, y, {un(b.r), un(b.g), un(b.b), uint8_t(a)});
        }
    return true;
}

void NewIconRenderer::describe(host::TypeBuilder<NewIconRenderer>& t) {
    t.field("makeScreenshot", &NewIconRenderer::makeScreenshot)
        .method("fMakeScreenshot", &NewIconRenderer::fMakeScreenshot)
        .routine("TakeScreenshoot", &NewIconRenderer::TakeScreenshoot);
}
