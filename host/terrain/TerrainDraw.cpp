// How terrains reach the frame: a draw source that adds, for every active terrain, its patches with
// the splat material, and, while the terrain draws trees and details, its tree instances from their
// prototypes' renderers and the detail grass of the chunks within the detail distance.
#include "host/terrain/TerrainDraw.h"

#include <algorithm>
#include <cmath>

#include "host/core/QualitySettings.h"
#include "host/core/World.h"
#include "host/render/Camera.h"
#include "host/render/MeshFilter.h"
#include "host/render/RenderFrame.h"
#include "host/render/Renderer.h"
#include "host/render/SceneCollector.h"

namespace host {

namespace {

// Blends up to four layers by the weights in _Control. Channels at or beyond _Layers are zeroed
// first, so a slot left over from an earlier layer count cannot show. Dividing by the sum means
// weights need not total 1: 0.2 and 0.2 give a sum of 0.4 and an even mix. A sum under 1e-4 falls
// back to layer 0, which also avoids dividing by zero.
const char* kSplatBody = R"(
uniform sampler2D _Control;
uniform sampler2D _Splat0;
uniform sampler2D _Splat1;
uniform sampler2D _Splat2;
uniform sampler2D _Splat3;
uniform vec4 _Splat0_ST;
uniform vec4 _Splat1_ST;
uniform vec4 _Splat2_ST;
uniform vec4 _Splat3_ST;
uniform float _Layers;
void main() {
    vec4 w = texture(_Control, vUV);
    if (_Layers < 3.5) w.a = 0.0;
    if (_Layers < 2.5) w.b = 0.0;
    if (_Layers < 1.5) w.g = 0.0;
    float sum = w.r + w.g + w.b + w.a;
    if (sum < 1e-4) { w = vec4(1.0, 0.0, 0.0, 0.0); sum = 1.0; }
    vec3 c = texture(_Splat0, vUV * _Splat0_ST.xy).rgb * w.r + texture(_Splat1, vUV * _Splat1_ST.xy).rgb * w.g +
             texture(_Splat2, vUV * _Splat2_ST.xy).rgb * w.b + texture(_Splat3, vUV * _Splat3_ST.xy).rgb * w.a;
    fragColor = vec4(applyFog(litColor(c / sum, surfaceNormal())), 1.0);
}
)";

// Tufts and billboards: the texture's alpha cuts the shape out; lit as if facing up, like the ground.
const char* kGrassBody = R"(
void main() {
    vec4 base = baseColor();
    if (base.a < 0.5) discard;
    fragColor = vec4(applyFog(litColor(base.rgb, vec3(0.0, 1.0, 0.0))), 1.0);
}
)";

std::shared_ptr<Shader> splatShader() {
    // The static's initialiser runs once, so the program is registered on the first call and later
    // calls share the same shader. The program must be registered before the shader that refers to
    // it by name.
    static std::shared_ptr<Shader> s = [] {
        registerSceneProgram("TerrainSplat", kSplatBody);
        return Shader::registerShader("Ashgrove/TerrainSplat", "TerrainSplat");
    }();
    return s;
}

std::shared_ptr<Shader> grassShader() {
    static std::shared_ptr<Shader> s = [] {
        registerSceneProgram("Cutout", kGrassBody);
        return Shader::registerShader("Ashgrove/Cutout", "Cutout");
    }();
    return s;
}

// A few pale blades on transparent ground; the vertex colour tints them.
std::shared_ptr<Texture2D> bladeTexture() {
    constexpr int n = 32;
    auto tex = Texture2D::create(n, n, "TerrainGrassBlades");
    // White with zero alpha: pixels no blade covers fall below the shader's 0.5 alpha test and are
    // discarded.
    std::vector<Color> px(static_cast<size_t>(n) * n, Color{1, 1, 1, 0});
    const float roots[] = {0.15f, 0.3f, 0.45f, 0.6f, 0.75f, 0.88f};
    const float lean[] = {-0.10f, 0.05f, -0.03f, 0.08f, -0.06f, 0.02f};
    const float tall[] = {0.8f, 1.0f, 0.7f, 0.95f, 0.85f, 0.65f};
    for (int b = 0; b < 6; ++b)
        for (int y = 0; y < n; ++y) {
            // Row 0 is the root and the last row the tallest possible tip, matching the tufts'
            // UVs, where v is 0 at the ground.
            float t = y / static_cast<float>(n - 1);
            if (t > tall[b]) break;
            // The lean grows with t squared, so a blade leaves the ground upright and bends
            // towards its tip. The half width tapers from 1.7 pixels at the root to 0.3 at the
            // tip. For the first blade at t = 0, x is 4.8, so pixels 3 to 6 are filled.
            float x = (roots[b] + lean[b] * t * t) * n;
            float half = 1.4f * (1.0f - t / tall[b]) + 0.3f;
            for (int xi = static_cast<int>(x - half); xi <= static_cast<int>(x + half); ++xi)
                if (xi >= 0 && xi < n) px[static_cast<size_t>(y) * n + xi] = Color{0.8f + 0.2f * t, 1, 0.8f, 1};
        }
    tex->setPixels(std::move(px));
    tex->apply();
    return tex;
}

// Integer mixer that makes grass placement repeatable: the same input gives the same output, with
// no generator state to keep between chunks.
uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}
// Maps the low 24 bits to 0..1 with both ends reachable, since 0xffffff is 16777215. Callers must
// allow for a result of exactly 1.
float unit(uint32_t h) { return (h & 0xffffff) / 16777215.0f; }

// Rebuilds the control texture and material settings from the alphamap. The control texture is
// recreated when the resolution differs, while the material is made once and updated in place, so
// the pointer handed to the sink stays the same.
void refreshSplat(const TerrainData& d, Terrain::DrawCache& c) {
    int n = d.alphamapResolution(), layers = d.alphamapLayers();
    if (!c.control || c.control->width() != n) c.control = Texture2D::create(n, n, "TerrainControl");
    std::vector<float> w = d.getAlphamaps(0, 0, n, n);
    // Starts with full weight on layer 0, which is what remains when the terrain has no layers and
    // the loop below is skipped.
    std::vector<Color> px(static_cast<size_t>(n) * n, Color{1, 0, 0, 0});
    for (size_t i = 0; layers > 0 && i < px.size(); ++i) {
        // Weights are interleaved by layer, so cell i starts at i * layers: with 3 layers, cell 2
        // reads entries 6, 7 and 8. Layers past the fourth have no channel and are not drawn.
        const float* p = &w[i * layers];
        px[i] = {p[0], layers > 1 ? p[1] : 0.0f, layers > 2 ? p[2] : 0.0f, layers > 3 ? p[3] : 0.0f};
    }
    c.control->setPixels(std::move(px));
    c.control->apply();
    if (!c.splat) c.splat = Material::create(splatShader());
    c.splat->setTexture("_Control", c.control);
    c.splat->setFloat("_Layers", static_cast<float>(std::min(layers, 4)));
    Vector3 size = d.size();
    for (int l = 0; l < 4; ++l) {
        std::string name = "_Splat" + std::to_string(l);
        if (l < layers && d.splatPrototypes()[l].texture) {
            const SplatPrototype& sp = d.splatPrototypes()[l];
            c.splat->setTexture(name, sp.texture);
            // UVs run 0..1 across the whole terrain, so the scale is the number of repeats: 100 m
            // with 15 m tiles gives about 6.67. The tile's y applies along z. The 0.01 floor keeps
            // a zero tile size from dividing by zero.
            c.splat->setTextureScale(name, {size.x / std::max(sp.tileSize.x, 0.01f), size.z / std::max(sp.tileSize.y, 0.01f)});
        } else if (l < layers || l == 0) {
            // Drops a texture set earlier when the layer no longer has one. Slot 0 is cleared even
            // without layers because the shader still samples it at full weight.
            c.splat->setTexture(name, nullptr);
        }
    }
    c.alphaVersion = d.alphaVersion();
}

void refreshPatches(const TerrainData& d, Terrain::DrawCache& c) {
    c.patches.clear();
    // Counts quads, one fewer than samples: 33 samples give 32. Each patch ends on the sample
    // where its neighbour starts, so their shared edges have identical vertices and leave no
    // cracks.
    int last = d.heightmapResolution() - 1;
    for (int r0 = 0; r0 < last; r0 += Terrain::DrawCache::kPatchQuads)
        for (int c0 = 0; c0 < last; c0 += Terrain::DrawCache::kPatchQuads)
            c.patches.push_back(buildTerrainPatch(d, c0, r0, std::min(c0 + Terrain::DrawCache::kPatchQuads, last),
                                                  std::min(r0 + Terrain::DrawCache::kPatchQuads, last)));
    c.heightsVersion = d.heightsVersion();
}

// The part renderers of a tree prefab, relative to its root.
struct TreePart {
    // Borrowed pointers into the prefab's mesh and renderer; the list is rebuilt for each draw and
    // must not outlive the prefab.
    const Mesh* mesh;
    const std::vector<std::shared_ptr<Material>>* materials;
    Matrix4x4 relative;
    DrawFlags flags;
};

void prefabParts(const SceneObject& root, std::vector<TreePart>& out) {
    // Multiplying by the root's inverse cancels where the prefab itself stands. A root at x = 5
    // with a child 2 m above it yields just the 2 m offset, ready to be placed by each tree's own
    // matrix.
    Matrix4x4 toRoot = root.transform().worldToLocalMatrix();
    for (MeshRenderer* r : root.getComponentsInChildren<MeshRenderer>(true, true)) {
        const MeshFilter* f = r->sceneObject().getComponent<MeshFilter>();
        if (!f || !f->sharedMesh()) continue;
        out.push_back({f->sharedMesh().get(), &r->sharedMaterials(), toRoot * r->transform().localToWorldMatrix(),
                       {r->castShadows(), r->receiveShadows()}});
    }
}

// Horizontal distance from a point to the box, 0 when the point is above, below or inside it. For
// a box spanning x 0..10 and p.x = 13, dx is max(-13, 0, 3) = 3.
float distanceXZ(Vector3 p, const Bounds& b) {
    float dx = std::max({b.min().x - p.x, 0.0f, p.x - b.max().x});
    float dz = std::max({b.min().z - p.z, 0.0f, p.z - b.max().z});
    return std::sqrt(dx * dx + dz * dz);
}

// Brings the stale caches up to date, then adds ground, trees and grass in that order. Meshes are
// built in terrain space and placed by the model matrix, so moving the terrain needs no rebuild.
void drawTerrain(Terrain& t, const Camera& cam, DrawSink& sink) {
    std::shared_ptr<TerrainData> data = t.terrainData();
    if (!data) return;
    const TerrainData& d = *data;
    Terrain::DrawCache& c = t.drawCache();
    if (c.heightsVersion != d.heightsVersion()) {
        refreshPatches(d, c);
        // Tufts have the ground height baked into their vertices, so they must be rebuilt with the
        // ground or they would float or sink.
        c.detailChunks.clear();
    }
    if (c.alphaVersion != d.alphaVersion()) refreshSplat(d, c);
    Vector3 origin = t.getPosition();
    Matrix4x4 model = Matrix4x4::translate(origin);
    // The ground takes the shadows of what stands on it but casts none: drawn into the sun's map it
    // would fill the whole map each frame for the little its slopes would shade.
    for (const auto& p : c.patches)
        sink.add(p.get(), 0, c.splat.get(), model, transformBounds(p->bounds(), model), {false, true});
    if (!t.drawTreesAndFoliage) return;

    // Trees, by prototype.
    Vector3 eye = sink.eye(), size = d.size();
    float reach = std::min(t.treeDistance, cam.farClipPlane());
    // Parts are gathered once per prototype rather than per tree. A prototype without a prefab
    // keeps an empty list, so its index stays valid and its trees draw nothing.
    std::vector<std::vector<TreePart>> parts(d.treePrototypes().size());
    for (size_t i = 0; i < parts.size(); ++i)
        if (SceneObject* prefab = d.treePrototypes()[i].prefab.get()) prefabParts(*prefab, parts[i]);
    for (const TreeInstance& tree : d.treeInstances()) {
        if (tree.prototypeIndex < 0 || tree.prototypeIndex >= static_cast<int>(parts.size())) continue;
        Vector3 at = origin + Vector3::scale(tree.position, size);
        // Compares squares to spare a root per tree. The distance is measured in three dimensions
        // to the tree's foot, unlike the horizontal test used for grass.
        if ((at - eye).sqrMagnitude() > reach * reach) continue;
        Matrix4x4 place = Matrix4x4::TRS(at, Quaternion::angleAxis(tree.rotation * mathf::Rad2Deg, Vector3::up()),
                                         {tree.widthScale, tree.heightScale, tree.widthScale});
        for (const TreePart& part : parts[tree.prototypeIndex]) {
            Matrix4x4 m = place * part.relative;
            Bounds wb = transformBounds(part.mesh->bounds(), m);
            // A submesh needs a material at the same index; extra submeshes or extra materials are
            // left out.
            int subs = std::min(part.mesh->subMeshCount(), static_cast<int>(part.materials->size()));
            for (int s = 0; s < subs; ++s) sink.add(part.mesh, s, (*part.materials)[s].get(), m, wb, part.flags);
        }
    }

    // Detail grass near the camera, built per chunk on first sight, as thick as the quality level says.
    float density = std::clamp(QualitySettings::levels()[size_t(QualitySettings::qualityLevel())].detailDensity, 0.0f, 1.0f);
    // Both the densities and the quality level are baked into the chunk meshes, so a change in
    // either discards them all.
    if (c.detailVersion != d.detailVersion() || c.detailDensity != density) {
        c.detailChunks.clear();
        c.detailVersion = d.detailVersion();
        c.detailDensity = density;
    }
    if (d.detailLayerCount() == 0) return;
    if (!c.grass) {
        c.grass = Material::create(grassShader());
        c.grass->setMainTexture(bladeTexture());
    }
    const int chunk = Terrain::DrawCache::kDetailChunk;
    // Rounds up so a partial chunk at the edge is included: were a chunk 8 cells, 20 cells would
    // give 27 / 8 = 3 chunks.
    int chunks = (d.detailResolution() + chunk - 1) / chunk;
    float cw = size.x * chunk / d.detailResolution(), ch = size.z * chunk / d.detailResolution();
    float dist = t.detailObjectDistance;
    for (int cz = 0; cz < chunks; ++cz)
        for (int cx = 0; cx < chunks; ++cx) {
            Bounds area;
            area.setMinMax(origin + Vector3{cx * cw, 0, cz * ch}, origin + Vector3{(cx + 1) * cw, size.y, (cz + 1) * ch});
            int key = cz * chunks + cx;
            if (distanceXZ(eye, area) > dist) {
                // The gap between the two distances stops chunks from being rebuilt as the camera
                // hovers at the limit. At the default 60 m, a chunk is built within 60, kept
                // undrawn up to 120 and dropped beyond.
                if (distanceXZ(eye, area) > 2 * dist) c.detailChunks.erase(key);  // keep the cache near the camera
                continue;
            }
            auto it = c.detailChunks.find(key);
            // An empty chunk is stored as null too, so it is not searched for grass again each
            // frame.
            if (it == c.detailChunks.end()) it = c.detailChunks.emplace(key, buildDetailChunk(d, cx, cz, density)).first;
            if (it->second)  // tufts take the ground's shade but throw none
                sink.add(it->second.get(), 0, c.grass.get(), model, transformBounds(it->second->bounds(), model),
                         {false, true});
        }
}

// Initialising this constant is what hooks terrains into the frame; nothing reads its value. The
// callback does nothing while there is no current world.
const bool kRegistered = [] {
    setDrawSource("terrain", [](const Camera& cam, DrawSink& sink) {
        if (!World::current()) return;
        for (Terrain* t : Terrain::activeTerrains()) drawTerrain(*t, cam, sink);
    });
    return true;
}();

}  // namespace

std::shared_ptr<Shader> Terrain::cutoutShader() { return grassShader(); }

// Takes inclusive sample bounds. Positions, UVs and normals are worked out against the whole grid,
// not the patch, so shading and texture tiling continue across patch borders.
std::shared_ptr<Mesh> buildTerrainPatch(const TerrainData& d, int c0, int r0, int c1, int r1) {
    int n = d.heightmapResolution() - 1;
    Vector3 size = d.size();
    int cols = c1 - c0 + 1, rows = r1 - r0 + 1;
    std::vector<Vector3> pos, nor;
    std::vector<Vector2> uv;
    pos.reserve(static_cast<size_t>(cols) * rows);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            float u = c / static_cast<float>(n), v = r / static_cast<float>(n);
            pos.push_back({u * size.x, d.height(r, c) * size.y, v * size.z});
            nor.push_back(d.getInterpolatedNormal(u, v));
            uv.push_back({u, v});
        }
    std::vector<int32_t> tris;
    tris.reserve(static_cast<size_t>(cols - 1) * (rows - 1) * 6);
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < cols; ++c) {
            // Corners of one quad in the patch's own vertex numbering. With 3 columns, the first
            // quad has a = 0, b = 3, cc = 4, dd = 1, giving triangles 0, 3, 4 and 0, 4, 1.
            int a = r * cols + c, b = (r + 1) * cols + c, cc = b + 1, dd = a + 1;
            tris.insert(tris.end(), {a, b, cc, a, cc, dd});  // clockwise seen from above
        }
    auto mesh = Mesh::create("TerrainPatch");
    mesh->setVertices(std::move(pos));
    mesh->setNormals(std::move(nor));
    mesh->setUV(0, std::move(uv));
    mesh->setTriangles(std::move(tris));
    return mesh;
}

// Builds one mesh for all detail layers of a chunk, in terrain space. Returns null when the chunk
// lies past the grid or no tuft survives, so callers must check.
std::shared_ptr<Mesh> buildDetailChunk(const TerrainData& d, int chunkX, int chunkZ, float density) {
    const int chunk = Terrain::DrawCache::kDetailChunk;
    int res = d.detailResolution();
    Vector3 size = d.size();
    std::vector<Vector3> pos;
    std::vector<Vector2> uv;
    std::vector<Color> col;
    std::vector<int32_t> tris;
    int x0 = chunkX * chunk, z0 = chunkZ * chunk, w = std::min(chunk, res - x0), h = std::min(chunk, res - z0);
    if (w <= 0 || h <= 0) return nullptr;
    for (int layer = 0; layer < d.detailLayerCount(); ++layer) {
        const DetailPrototype& proto = d.detailPrototypes()[layer];
        std::vector<int32_t> dens = d.getDetailLayer(x0, z0, w, h, layer);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                // At most 16 tufts per cell and layer, which bounds the mesh size; zero or
                // negative densities give none.
                int count = std::min(dens[static_cast<size_t>(j) * w + i], 16);
                for (int k = 0; k < count; ++k) {
                    // The seed depends on the cell, tuft and layer, not on the camera or build
                    // order, so a chunk dropped and rebuilt grows the same grass.
                    uint32_t seed = hash32(static_cast<uint32_t>(((z0 + j) * res + x0 + i) * 17 + k * 131 + layer));
                    // Thinning draws its own number, leaving the tuft's place and shape untouched.
                    // Tufts kept at 0.3 are therefore also kept at 0.6. Full density skips the
                    // test because unit can return exactly 1.
                    if (density < 1 && unit(hash32(seed + 5)) >= density) continue;  // thinned by the quality level
                    float fx = (x0 + i + unit(seed)) / res, fz = (z0 + j + unit(hash32(seed))) / res;
                    Vector3 base{fx * size.x, d.getInterpolatedHeight(fx, fz), fz * size.z};
                    float tall = proto.minHeight + (proto.maxHeight - proto.minHeight) * unit(hash32(seed + 1));
                    float wide = proto.minWidth + (proto.maxWidth - proto.minWidth) * unit(hash32(seed + 2));
                    float turn = unit(hash32(seed + 3)) * mathf::PI;
                    Color tint = Color::lerp(proto.healthyColor, proto.dryColor, unit(hash32(seed + 4)));
                    Color foot = tint * 0.6f;
                    // Restores full opacity after the darkening, so the foot differs from the tip
                    // in colour alone.
                    foot.a = 1;
                    for (int q = 0; q < 2; ++q) {  // two crossed blades, each seen from both sides
                        float a = turn + q * mathf::PI * 0.5f;
                        Vector3 side{std::cos(a) * wide * 0.5f, 0, std::sin(a) * wide * 0.5f};
                        int m = static_cast<int>(pos.size());
                        pos.insert(pos.end(), {base - side, base - side + Vector3{0, tall, 0}, base + side + Vector3{0, tall, 0}, base + side});
                        uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
                        col.insert(col.end(), {foot, tint, tint, foot});
                        // Four triangles per blade: two for one side, then the same two with
                        // reversed winding for the other. Indices are relative to m, the blade's
                        // first vertex, so it must be read before the four positions are added.
                        tris.insert(tris.end(), {m, m + 1, m + 2, m, m + 2, m + 3, m + 2, m + 1, m, m + 3, m + 2, m});
                    }
                }
            }
    }
    if (pos.empty()) return nullptr;
    auto mesh = Mesh::create("TerrainDetail");
    // Sized from pos, so it must come before pos is moved into the mesh.
    std::vector<Vector3> up(pos.size(), Vector3::up());
    mesh->setVertices(std::move(pos));
    mesh->setNormals(std::move(up));
    mesh->setUV(0, std::move(uv));
    mesh->setColors(std::move(col));
    mesh->setTriangles(std::move(tris));
    return mesh;
}

}  // namespace host
