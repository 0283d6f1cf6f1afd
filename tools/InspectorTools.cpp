/*
 * Small inspector tools that print mesh data, clear static flags by name and drive a decal, plus
 * static helpers that scale textures and draw text in the scene. The mesh printers share one
 * lookup, findMesh, which logs why it failed and returns null. Scaling works through static
 * fields: ThreadedScale fills them, row slices read them on several threads, and a counter under a
 * mutex tells when the slices are done. The text helper picks a camera and builds its icon table
 * at the first Draw, then reuses both.
 */
#include "tools/InspectorTools.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "host/core/Log.h"
#include "host/core/Text.h"
#include "host/core/World.h"
#include "host/render/Camera.h"
#include "host/render/DebugDraw.h"
#include "host/render/Mesh.h"
#include "host/render/MeshFilter.h"
#include "host/render/Texture2D.h"
#include "meshproc/Decal.h"

HOST_REGISTER(CalcNormalsOnInspectorButton)
HOST_REGISTER(StaticOptionTool)
HOST_REGISTER(NavigationStaticTool)
HOST_REGISTER(MyDecalTester)
HOST_REGISTER(PrintSubmeshStats)

using host::Log;

// ---- CalcNormalsOnInspectorButton ----

void CalcNormalsOnInspectorButton::describe(host::TypeBuilder<CalcNormalsOnInspectorButton>& t) {
    using C = CalcNormalsOnInspectorButton;
    t.field("bRecalcNormals", &C::bRecalcNormals)
        .field("bPrintMeshNormals", &C::bPrintMeshNormals)
        .field("bPrintMeshUVs", &C::bPrintMeshUVs)
        .field("bPrintMeshColors", &C::bPrintMeshColors)
        .field("bPrintMeshInfo", &C::bPrintMeshInfo)
        .field("bClearMeshColors", &C::bClearMeshColors);
    t.method("RecalcNormals", &C::RecalcNormals)
        .method("PrintMeshNormals", &C::PrintMeshNormals)
        .method("PrintMeshUVs", &C::PrintMeshUVs)
        .method("PrintMeshColors", &C::PrintMeshColors)
        .method("PrintMeshInfo", &C::PrintMeshInfo)
        .method("ClearMeshColors", &C::ClearMeshColors);
}

std::shared_ptr<host::Mesh> CalcNormalsOnInspectorButton::findMesh() const {
    auto* mf = getComponent<host::MeshFilter>();
    if (!mf) {
        Log::info("Null mesh filter!");
        return nullptr;
    }
    auto mesh = mf->sharedMesh();
    if (!mesh) Log::info("Null shared mesh!");
    return mesh;
}

void CalcNormalsOnInspectorButton::RecalcNormals() {
    Log::info("[RecalcNormals]!");
}

namespace {

std::string index(size_t i, size_t n) { return "[" + std::to_string(i) + "/" + std::to_string(n) + "] "; }

}  // namespace

void CalcNormalsOnInspectorButton::PrintMeshNormals() {
    Log::info("[PrintMeshNormals]!");
    auto mesh = findMesh();
    if (!mesh) return;
    if (!mesh->hasNormals()) {
        Log::info("Mesh has no normals");
        return;
    }
    const auto& n = mesh->normals();
    for (size_t i = 0; i < n.size(); ++i) Log::info("Normal " + index(i, n.size()) + host::text::formatVector(n[i]));
}

void CalcNormalsOnInspectorButton::PrintMeshUVs() {
    Log::info("[PrintMeshUVs]!");
    auto mesh = findMesh();
    if (!mesh) return;
    if (!mesh->hasUV(0)) {
        Log::info("Mesh has no uv");
        return;
    }
    const auto& uv = mesh->uv(0);
    for (size_t i = 0; i < uv.size(); ++i) Log::info("UV " + index(i, uv.size()) + host::text::formatVector(uv[i]));
}

void CalcNormalsOnInspectorButton::PrintMeshColors() {
    Log::info("[PrintMeshColors]!");
    auto mesh = findMesh();
    if (!mesh) return;
    if (!mesh->hasColors()) {
        Log::info("Mesh has no Color");
        return;
    }
    const auto& c = mesh->colors();
    auto f3 = [](float v) { return host::text::formatFixed(v, 3); };
    for (size_t i = 0; i < c.size(); ++i)
        Log::info("colors " + index(i, c.size()) + "RGBA(" + f3(c[i].r) + ", " + f3(c[i].g) + ", " + f3(c[i].b) +
                  ", " + f3(c[i].a) + ")");
}

void CalcNormalsOnInspectorButton::PrintMeshInfo() {
    Log::info("[PrintMeshInfo]!");
    auto mesh = findMesh();
    if (!mesh) return;
    const host::Mesh& m = *mesh;
    // Turns an attribute the mesh lacks into a null pointer, so getArLenSafe can tell it from an
    // empty array. The pointer is used within the same expression and must not be kept.
    auto some = [](bool has, const auto& v) { return has ? &v : nullptr; };
    const int32_t verts = getArLenSafe(&m.vertices());
    const int32_t norms = getArLenSafe(some(m.hasNormals(), m.normals()));
    const int32_t uvs = getArLenSafe(some(m.hasUV(0), m.uv(0)));
    const int32_t uv2s = getArLenSafe(some(m.hasUV(1), m.uv(1)));
    const int32_t colors = getArLenSafe(some(m.hasColors(), m.colors()));
    const int32_t colors32 = getArLenSafe(some(m.hasColors32(), m.colors32()));
    // The last three counts run together, as they always have.
    Log::info("Mesh has " + std::to_string(verts) + " verts, " + std::to_string(norms) + " norms, " +
              std::to_string(uvs) + " uvs, " + std::to_string(uv2s) + " uv2s" + std::to_string(colors) + " colors" +
              std::to_string(colors32) + " colors32");
}

void CalcNormalsOnInspectorButton::ClearMeshColors() {
    Log::info("[ClearMeshColors]!");
    auto mesh = findMesh();
    if (!mesh) return;
    // This edits the shared mesh itself, so other objects that use the same mesh lose their colors
    // too.
    mesh->removeColors();
    mesh->removeColors32();
}

// ---- StaticOptionTool ----

void StaticOptionTool::describe(host::TypeBuilder<StaticOptionTool>& t) {
    t.field("namesToSet", &StaticOptionTool::namesToSet).field("ClearStaticFlags", &StaticOptionTool::ClearStaticFlags);
    t.method("fClearStaticFlags", &StaticOptionTool::fClearStaticFlags);
}

// Case-sensitive substring test: "Wall" matches "Wall_1" but not "wall". An empty entry matches
// every object, and an empty list matches none.
bool StaticOptionTool::hasRequiredName(const host::SceneObject& g) const {
    for (const std::string& n : namesToSet)
        if (g.name().find(n) != std::string::npos) return true;
    return false;
}

void StaticOptionTool::setStatic_r(host::SceneObject& go, bool b) {
    go.setStatic(b);
    for (host::Transform* c : go.transform().children()) setStatic_r(c->sceneObject(), b);
}

void StaticOptionTool::fClearStaticFlags() {
    int count = 0;
    if (host::World* w = host::World::current())
        for (host::SceneObject* o : w->allObjects(false))
            if (hasRequiredName(*o)) {
                // Children are cleared whatever their names, but only objects that match by name
                // are counted. With "Wall" in the list, a "Wall" holding "Wall_1" and "Door"
                // clears three objects and reports 2.
                setStatic_r(*o, false);
                ++count;
            }
    Log::info("Clear static flags - set " + std::to_string(count) + " objects.");
}

// ---- NavigationStaticTool ----

void NavigationStaticTool::describe(host::TypeBuilder<NavigationStaticTool>& t) {
    t.field("clearNavigationFlagOf", &NavigationStaticTool::clearNavigationFlagOf)
        .field("bclearNavigationFlags", &NavigationStaticTool::bclearNavigationFlags);
    t.method("clearNavigationFlags", &NavigationStaticTool::clearNavigationFlags);
}

void NavigationStaticTool::clearNavigationFlags() {
    for (std::string& s : clearNavigationFlagOf) s = host::text::toLower(s);
}

// Compares s as given. Once clearNavigationFlags has lowercased the list, s must be lowercase too
// for a name with letters to match.
bool NavigationStaticTool::qualifiesForClear(const std::string& s) const {
    for (const std::string& n : clearNavigationFlagOf)
        if (s.find(n) != std::string::npos) return true;
    return false;
}

// ---- MyDecalTester ----

void MyDecalTester::describe(host::TypeBuilder<MyDecalTester>& t) {
    t.field("affected", &MyDecalTester::affected);
}

void MyDecalTester::start() {
    d = getComponent<Decal>();
    if (Decal* decal = d.get()) {
        // Set before the calculation so that it works on this list; without a Decal on the object
        // both steps are skipped.
        decal->affectedObjects = affected;
        decal->CalculateDecal();
    }
}

void MyDecalTester::update() {
    if (Decal* decal = d.get()) (void)decal->HasChanged();
}

// ---- TextureScale ----

std::vector<host::Color> TextureScale::texColors;
// This state describes one scaling at a time. Workers read the sizes, ratios and source without a
// lock and write separate rows of newColors, so two ThreadedScale calls must not overlap.
std::vector<host::Color> TextureScale::newColors;
int32_t TextureScale::w = 0;
int32_t TextureScale::w2 = 0;
float TextureScale::ratioX = 0;
float TextureScale::ratioY = 0;
int32_t TextureScale::finishCount = 0;
std::optional<std::mutex> TextureScale::mutex;
int32_t TextureScale::s_h = 0;

void TextureScale::Point(host::Texture2D& tex, int newWidth, int newHeight) {
    ThreadedScale(tex, newWidth, newHeight, false);
}

void TextureScale::Bilinear(host::Texture2D& tex, int newWidth, int newHeight) {
    ThreadedScale(tex, newWidth, newHeight, true);
}

int TextureScale::processorCount() {
    // hardware_concurrency may return 0 when the count is unknown, and the result is later used as
    // a divisor.
    return std::max(1u, std::thread::hardware_concurrency());
}

void TextureScale::ThreadedScale(host::Texture2D& tex, int newWidth, int newHeight, bool useBilinear) {
    // Beyond rejecting meaningless sizes, this keeps cores above 0 for the division that sets the
    // slice height.
    if (newWidth <= 0 || newHeight <= 0) {
        Log::warning("TextureScale: a size of " + std::to_string(newWidth) + " x " + std::to_string(newHeight) +
                     " leaves the texture unchanged");
        return;
    }
    texColors = tex.getPixels();
    newColors.assign(size_t(newWidth) * size_t(newHeight), host::Color());
    if (useBilinear) {
        // Source steps per target pixel, (width - 1) / newWidth. From 4 to 8 pixels the ratio is
        // 0.375, so x = 7 reads at 2.625, between columns 2 and 3. A one-pixel source divides by
        // zero to infinity, and the ratio becomes 0.
        ratioX = 1.0f / (float(newWidth) / float(tex.width() - 1));
        ratioY = 1.0f / (float(newHeight) / float(tex.height() - 1));
    } else {
        ratioX = float(tex.width()) / float(newWidth);
        ratioY = float(tex.height()) / float(newHeight);
    }
    w = tex.width();
    w2 = newWidth;
    s_h = tex.height();
    // No more slices than rows, so each has at least one. The last slice takes the remainder: 10
    // rows on 4 cores give 0-2, 2-4, 4-6 and, on the calling thread, 6-10.
    const int cores = std::min(processorCount(), newHeight);
    const int slice = newHeight / cores;
    finishCount = 0;
    // Must exist before any slice runs, because sliceDone locks it even when there is only one
    // slice.
    if (!mutex) mutex.emplace();
    auto run = useBilinear ? &BilinearScale : &PointScale;
    if (cores > 1) {
        std::vector<std::thread> workers;
        for (int i = 0; i < cores - 1; ++i) workers.emplace_back(run, ThreadData{slice * i, slice * (i + 1)});
        run(ThreadData{slice * (cores - 1), newHeight});
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(*mutex);
                if (finishCount >= cores) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The slices are finished by now, but a std::thread destroyed while still joinable ends
        // the program.
        for (std::thread& t : workers) t.join();
    } else {
        run(ThreadData{0, newHeight});
    }
    // The size changes first, because newColors holds newWidth * newHeight pixels and would not
    // fit the old one.
    tex.resize(newWidth, newHeight);
    tex.setPixels(std::move(newColors));
    tex.apply();
    texColors.clear();
    newColors.clear();
}

void TextureScale::sliceDone() {
    std::lock_guard<std::mutex> lock(*mutex);
    ++finishCount;
}

void TextureScale::PointScale(ThreadData obj) {
    for (int y = obj.start; y < obj.end; ++y) {
        // Index of the first pixel in the nearest lower source row. Scaling 4 x 4 to 2 x 2 has
        // ratios of 2, so target (1, 1) reads 2 * 4 + 2 = 10, column 2 of row 2.
        const float thisY = float(int(ratioY * y) * w);
        const int yw = y * w2;
        for (int x = 0; x < w2; ++x) newColors[yw + x] = texColors[size_t(int(thisY + ratioX * x))];
    }
    sliceDone();
}

void TextureScale::BilinearScale(ThreadData obj) {
    // The +1 neighbours stay on the last column and row, so one-pixel sources read inside the array.
    const int lastX = w - 1, lastY = s_h - 1;
    for (int y = obj.start; y < obj.end; ++y) {
        const int yFloor = int(std::floor(y * ratioY));
        const int y1 = std::min(yFloor, lastY) * w;
        const int y2 = std::min(yFloor + 1, lastY) * w;
        const int yw = y * w2;
        for (int x = 0; x < w2; ++x) {
            const int xFloor = int(std::floor(x * ratioX));
            const float xLerp = x * ratioX - xFloor;
            const int x0 = std::min(xFloor, lastX), x1 = std::min(xFloor + 1, lastX);
            // Blends along x in the upper and lower source rows, then between the two results by
            // the fraction of y. Both fractions stay below 1, so no clamping is needed.
            newColors[yw + x] = ColorLerpUnclamped(
                ColorLerpUnclamped(texColors[y1 + x0], texColors[y1 + x1], xLerp),
                ColorLerpUnclamped(texColors[y2 + x0], texColors[y2 + x1], xLerp), y * ratioY - yFloor);
        }
    }
    sliceDone();
}

// A value of 0 gives c1 and 1 gives c2; values outside that range extrapolate. From 0.2 to 0.6 at
// 0.25 gives 0.3.
host::Color TextureScale::ColorLerpUnclamped(host::Color c1, host::Color c2, float value) {
    return {c1.r + (c2.r - c1.r) * value, c1.g + (c2.g - c1.g) * value, c1.b + (c2.b - c1.b) * value,
            c1.a + (c2.a - c1.a) * value};
}

// ---- TextGizmo ----

std::unique_ptr<TextGizmo> TextGizmo::tg;

void TextGizmo::Init() {
    tg = std::make_unique<TextGizmo>();
    host::Camera* cam = host::Camera::current();
    // Chosen once: later Draw calls keep this camera even if another becomes current, and draw
    // nothing when the reference is null.
    tg->editorCamera = cam ? cam : host::Camera::main();
    for (const char* c = characters; *c; ++c) tg->texturePathLookup[*c] = std::string("TextGizmo/text_") + *c + ".png";
}

void TextGizmo::Draw(host::Vector3 position, const std::string& text) {
    if (!tg) Init();
    host::Camera* cam = tg->editorCamera.get();
    if (!cam) return;
    const std::string lower = host::text::toLower(text);
    const host::Vector3 screen = cam->worldToScreenPoint(position);
    const host::Vector3 camPos = cam->transform().position(), fwd = cam->transform().forward();
    float offset = 20;
    for (char c : lower) {
        auto it = tg->texturePathLookup.find(c);
        // A character without an icon is skipped before offset grows, so it leaves no gap.
        if (it == tg->texturePathLookup.end()) continue;
        // Back to the world at the position's depth, offset to the right on screen.
        const host::Ray ray = cam->screenPointToRay({screen.x + offset, screen.y, screen.z});
        const float along = host::Vector3::dot(ray.direction, fwd);
        // Distance along the ray to the plane at depth screen.z in front of the camera, which
        // keeps the icons in one plane. With depth 10, a ray origin 0.3 ahead and along = 0.97, t
        // = 9.7 / 0.97 = 10. A ray parallel to that plane falls back to its origin.
        const float t = along != 0 ? (screen.z - host::Vector3::dot(ray.origin - camPos, fwd)) / along : 0;
        host::DebugDraw::drawIcon(ray.getPoint(t), it->second);
        offset += CHAR_TEXTURE_WIDTH;
    }
}
