/*
 * Holds the parts of drawing that need no graphics library: pixel access for pictures, the table
 * of scene programs, the null renderer and the choice of a back end. Registered scene programs and
 * built-in ones share one id space, so registration, lookup by name and lookup by id all depend on
 * the same table order. A back end comes from the registered provider's factories. When a factory
 * is empty or returns null, a null renderer takes its place, so callers get an object either way.
 */
#include "host/render/RenderBackend.h"

#include <algorithm>
#include <deque>
#include <string_view>

#include "host/core/Log.h"

namespace host {

Color32 RgbaImage::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // Four bytes per pixel, row by row: in a picture 4 wide, pixel (1, 2) starts at byte (2 * 4 +
    // 1) * 4 = 36. Widening to size_t first keeps the product from overflowing int.
    const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void RgbaImage::setPixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void RgbaImage::resize(int w, int h) {
    width = std::max(0, w);
    height = std::max(0, h);
    // assign overwrites every byte, so the old picture is lost even when the size stays the same.
    pixels.assign(size_t(width) * size_t(height) * 4, 0);
}

namespace {

struct RegisteredProgram {
    std::string name;
    std::string body;
    uint64_t revision = 0;
};

// sceneProgramBody hands out pointers into these entries, and push_back on a deque leaves existing
// elements in place.
std::deque<RegisteredProgram>& registeredPrograms() {  // a deque: bodies stay where they are
    static std::deque<RegisteredProgram> programs;
    return programs;
}

constexpr size_t kMaxRegisteredPrograms = 200;  // their ids stay within a byte

}  // namespace

bool registerSceneProgram(const std::string& program, std::string fragmentBody) {
    // One counter serves all programs, so no two registrations share a revision; the first gets 1,
    // leaving 0 for "not registered".
    static uint64_t revisions = 0;
    auto& all = registeredPrograms();
    for (RegisteredProgram& p : all)
        if (p.name == program) {
            // Replacing in place keeps the entry's position and therefore its ProgramId; only the
            // revision tells a holder of the id that the text changed.
            p.body = std::move(fragmentBody);
            p.revision = ++revisions;
            return true;
        }
    // programForName answers Fallback both for unknown names and for "fallback" itself, hence the
    // separate test for that name.
    if (programForName(program) != ProgramId::Fallback || program == "fallback" ||
        all.size() >= kMaxRegisteredPrograms) {
        Log::error("Renderer: scene program '" + program + "' refused (a built-in name, or too many)");
        return false;
    }
    all.push_back({program, std::move(fragmentBody), ++revisions});
    return true;
}

SceneProgramBody sceneProgramBody(ProgramId id) {
    size_t i = size_t(id);
    const auto& all = registeredPrograms();
    // The first test must come first, since the unsigned subtraction would wrap for built-in ids.
    // With Count at 9, id 11 is entry 2, the third program registered.
    if (i < size_t(ProgramId::Count) || i - size_t(ProgramId::Count) >= all.size()) return {};
    const RegisteredProgram& p = all[i - size_t(ProgramId::Count)];
    return {&p.name, &p.body, p.revision};
}

ProgramId programForName(std::string_view program) {
    if (program == "lit") return ProgramId::Lit;
    if (program == "litBumped") return ProgramId::LitBumped;
    if (program == "glass") return ProgramId::Glass;
    if (program == "unlit") return ProgramId::Unlit;
    if (program == "sky") return ProgramId::Sky;
    if (program == "particle") return ProgramId::Particle;
    if (program == "particleAdd") return ProgramId::ParticleAdditive;
    if (program == "crack") return ProgramId::Crack;
    const auto& all = registeredPrograms();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].name == program) return ProgramId(size_t(ProgramId::Count) + i);
    return ProgramId::Fallback;
}

// Registered scene programs answer false here, as only built-in ids are listed.
bool isBlendedProgram(ProgramId id) {
    return id == ProgramId::Glass || id == ProgramId::Particle || id == ProgramId::ParticleAdditive ||
           id == ProgramId::Crack;
}

FrameStats NullRenderBackend::render(const FrameData& frame) {
    m_width = frame.width;
    m_height = frame.height;
    m_clear = Color::black();
    // Only the first camera in the frame's order counts, and a camera that does not clear to a
    // solid colour is represented by its sky's horizon.
    if (!frame.cameras.empty()) {
        const CameraFrame& c = frame.cameras.front();
        m_clear = c.clearSolid ? c.clearColor : c.sky.horizon;
    }
    FrameStats s;
    s.cameras = static_cast<int>(frame.cameras.size());
    return s;
}

bool NullRenderBackend::readPixels(RgbaImage& out) {
    if (m_width <= 0 || m_height <= 0) return false;
    out.resize(m_width, m_height);
    Color32 c = Color32::fromColor(m_clear);
    // The picture is opaque whatever alpha the clear colour carries.
    c.a = 255;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) out.setPixel(x, y, c);
    return true;
}

namespace {

// A function-local static is built on first use, so a provider may be registered even during
// static initialisation.
RenderBackendProvider& provider() {
    static RenderBackendProvider p;
    return p;
}

}  // namespace

void RenderBackends::registerProvider(RenderBackendProvider p) {
    provider() = std::move(p);
}

bool RenderBackends::hasProvider() {
    return provider().headless || provider().currentContext;
}

namespace {

// The provider's back end, or the null renderer with one line saying why.
std::unique_ptr<RenderBackend> orNull(const std::function<std::unique_ptr<RenderBackend>(std::string&)>& make,
                                      const char* what) {
    if (!make) {
        Log::warning("Renderer: no GL back end is built in; drawing with the null renderer");
        return std::make_unique<NullRenderBackend>();
    }
    std::string why;
    if (auto b = make(why)) return b;
    Log::warning(std::string("Renderer: ") + what + " (" + why + "); drawing with the null renderer");
    return std::make_unique<NullRenderBackend>();
}

}  // namespace

std::unique_ptr<RenderBackend> RenderBackends::createHeadless() {
    return orNull(provider().headless, "no GL context");
}

std::unique_ptr<RenderBackend> RenderBackends::createForCurrentContext() {
    return orNull(provider().currentContext, "the window's GL context is unusable");
}

}  // namespace host
