/*
 * Builds one mesh of randomly placed upright quads under a child object, then moves that child
 * down each frame and wraps it at the box height. The mesh itself is never touched again, so later
 * changes to the streak count, radius or length have no effect, while the fall speed is read every
 * frame.
 */
#include "environment/RainStreaks.h"

#include <cmath>

#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/render/Material.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"

using namespace host;

HOST_REGISTER(RainStreaks)

void RainStreaks::describe(TypeBuilder<RainStreaks>& t) {
    t.field("streaks", &RainStreaks::streaks)
        .field("radius", &RainStreaks::radius)
        .field("height", &RainStreaks::height)
        .field("fallSpeed", &RainStreaks::fallSpeed)
        .field("length", &RainStreaks::length);
}

void RainStreaks::awake() {
    if (height <= 0 || radius <= 0 || streaks <= 0) return;
    // Two stacked copies of the box, so the scrolled sheet always covers it.
    RandomGenerator rng(7);
    std::vector<Vector3> pos;
    std::vector<int32_t> tris;
    for (int copy = 0; copy < 2; ++copy)
        for (int i = 0; i < streaks; ++i) {
            // With height 24 the lower copy starts streaks from -24 to 0 and the upper from 0 to
            // 24, so a sheet lowered by up to 24 still fills -24 to 0.
            Vector3 p{rng.range(-radius, radius), rng.range(-height, 0.0f) + copy * height, rng.range(-radius, radius)};
            float a = rng.range(0.0f, mathf::PI);
            Vector3 side{0.01f * std::cos(a), 0, 0.01f * std::sin(a)};
            // Taken before the insert, so it is the index of this quad's first corner.
            auto m = static_cast<int32_t>(pos.size());
            pos.insert(pos.end(), {p - side, p - side + Vector3{0, length, 0}, p + side + Vector3{0, length, 0}, p + side});
            // Both windings are listed, so a streak shows from either side.
            tris.insert(tris.end(), {m, m + 1, m + 2, m, m + 2, m + 3, m + 2, m + 1, m, m + 3, m + 2, m});
        }
    auto mesh = Mesh::create("RainStreaks");
    mesh->setVertices(std::move(pos));
    mesh->setTriangles(std::move(tris));
    mesh->recalculateNormals();
    SceneObject* sheet = world().createObject("RainSheet");
    sheet->transform().setParent(&transform(), false);
    sheet->addComponent<MeshFilter>().setSharedMesh(mesh);
    auto mat = Material::create("Standard");
    mat->setColor({0.75f, 0.8f, 0.88f, 0.35f});
    mat->setRenderQueue(Shader::TransparentQueue);
    auto& r = sheet->addComponent<MeshRenderer>();
    r.setSharedMaterial(mat);
    r.setShadowCastingMode(ShadowCastingMode::Off);
    m_sheet = sheet;
}

void RainStreaks::update() {
    SceneObject* sheet = m_sheet.get();
    // There is no sheet if awake returned early, and fmod by a zero height would give NaN.
    if (!sheet || height <= 0) return;
    // At height 24, an offset of 23 plus a fall of 3 wraps to 2.
    offset = std::fmod(offset + fallSpeed * Time::deltaTime(), height);
    sheet->transform().setLocalPosition({0, -offset, 0});
}
