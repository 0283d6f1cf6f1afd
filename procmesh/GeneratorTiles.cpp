// Tiles, tile boards, invisible walls, slabs, and straight tunnels and pipes.
#include <cmath>
#include <string>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/math/Noise.h"
#include "host/physics/Collider.h"
#include "host/physics/Rigidbody.h"
#include "host/render/DebugDraw.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "procmesh/GeneratorRefusal.h"
#include "procmesh/ProceduralGeneratorLibrary.h"

namespace procmesh {

namespace {

constexpr float kWallHalfHeight = 10.0f;    // [Units: m] walls reach this far above and below their segment
constexpr float kWallLineLift = 2.0f;       // [Units: m] debug line above the segment
constexpr float kWallLineSeconds = 120.0f;  // how long a wall's debug line stays

}  // namespace

// Lays the tile out flat in x and y with its thickness along z, then swapYZ turns the thickness
// upright along y. Size 2 and thickness 0.2 give a slab from -1 to 1 in x and z and from -0.1 to
// 0.1 in y, made of six quads with 24 points. The lists must be empty on entry, because swapYZ and
// generateVelderMesh work on whatever they already hold.
ProceduralGeneratorLibrary::MeshPtr ProceduralGeneratorLibrary::CreateTile(float size, float thickness) {
    // Written as a negated comparison so that a NaN is refused as well.
    if (!(size > 0) || !(thickness > 0)) {
        refused("CreateTile", "size and thickness must be above 0");
        return nullptr;
    }
    const float s = size * 0.5f, h = thickness * 0.5f;
    const Vector3 F[4] = {{-s, -s, h}, {s, -s, h}, {s, s, h}, {-s, s, h}};
    const Vector3 B[4] = {{-s, -s, -h}, {s, -s, -h}, {s, s, -h}, {-s, s, -h}};
    addQuadInv(F[0], F[1], F[2], F[3]);
    addQuad(B[0], B[1], B[2], B[3]);
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        // Side i joins edge i of both faces; j wraps from 3 back to 0 to close the rim.
        addQuad(F[i], F[j], B[j], B[i]);
    }
    swapYZ();  // the mirror turns the faces built inward above to face out
    return generateVelderMesh("ScriptedTileMesh");
}

SceneObject* ProceduralGeneratorLibrary::CreateTileObject(float size, float thickness) {
    return CreateTileObject(size, thickness, nullptr);
}

SceneObject* ProceduralGeneratorLibrary::CreateTileObject(float size, float thickness,
                                                          std::shared_ptr<Material> mat) {
    // Checked here as well as in CreateTile, so that a refused size leaves no object behind in the
    // world.
    if (!(size > 0) || !(thickness > 0)) {
        refused("CreateTileObject", "size and thickness must be above 0");
        return nullptr;
    }
    host::World* world = host::World::current();
    if (!world) {
        host::Log::error("ProcGenLib: no world to create SingleTile in");
        return nullptr;
    }
    SceneObject* go = world->createObject("SingleTile");
    go->setLayer(TileLayer);
    auto& filter = go->addComponent<host::MeshFilter>();
    filter.setSharedMesh(CreateTile(size, thickness));
    auto& col = go->addComponent<host::MeshCollider>();
    col.setConvex(true);
    // Reusing the filter's mesh keeps the drawn and the solid shape the same and runs CreateTile
    // only once.
    col.setSharedMesh(filter.sharedMesh());
    auto& r = go->addComponent<host::MeshRenderer>();
    if (mat) {
        r.setSharedMaterial(std::move(mat));
    } else {
        auto tex = Texture2D::create(1, 1);
        tex->setPixel(0, 0, Color::green());
        tex->apply();
        r.material()->setMainTexture(tex);
        r.material()->setColor(Color::green());
    }
    return go;
}

void ProceduralGeneratorLibrary::CreateTilesBoard(int tilesX, int tilesY, float tileSize, float tileMargin,
                                                  float thickness, bool bDebugDrawWalls,
                                                  std::shared_ptr<Material> mat) {
    if (tilesX < 0 || tilesY < 0) {
        refused("CreateTilesBoard", "tile counts must not be negative");
        return;
    }
    if (!(tileSize > 0) || !(thickness > 0) || tileMargin < 0) {
        refused("CreateTilesBoard", "tile size and thickness must be above 0 and the margin not below 0");
        return;
    }
    const float pitch = tileSize + tileMargin;
    const float hx = tilesX * pitch * 0.5f, hz = tilesY * pitch * 0.5f, e = tileSize * 0.5f;
    // Both loops include their upper bound, so tilesX counts the gaps between tiles. With tilesX
    // 4, tile size 1 and margin 0.5 the pitch is 1.5, hx is 3, and five tiles stand at x = -3,
    // -1.5, 0, 1.5 and 3.
    for (int i = 0; i <= tilesX; ++i)
        for (int j = 0; j <= tilesY; ++j) {
            SceneObject* tile = CreateTileObject(tileSize, thickness, mat);
            if (!tile) continue;
            tile->transform().setPosition({-hx + i * pitch, 0, -hz + j * pitch});
            tile->addComponent<host::Rigidbody>().setKinematic(true);
        }
    // Adding half a tile puts the walls on the outer tile edges, at x = 3.5 in the example above.
    // The corners run in the order that makes the walls face the board; the reverse order would
    // turn them outward.
    const Vector3 c0(hx + e, 0, -hz - e), c1(-hx - e, 0, -hz - e), c2(-hx - e, 0, hz + e), c3(hx + e, 0, hz + e);
    markInvisibleWar(c0, c1, 0);
    markInvisibleWar(c1, c2, 0);
    markInvisibleWar(c2, c3, 0);
    markInvisibleWar(c3, c0, 0);
    buildInvisibleWalls(bDebugDrawWalls);
}

// Appends one upright quad to colData, a builder separate from the generator's own lists, where
// walls collect until buildInvisibleWalls. The direction from a to b fixes the facing: a wall
// walked toward +z faces +x. The family value only picks the line colour.
void ProceduralGeneratorLibrary::markInvisibleWar(Vector3 a, Vector3 b, int family) {
    const Vector3 lift(0, kWallLineLift, 0), up(0, kWallHalfHeight, 0);
    // Drawn for each wall, whatever debug flag is later handed to buildInvisibleWalls.
    host::DebugDraw::line(a + lift, b + lift, family != 0 ? Color::blue() : Color::red(), kWallLineSeconds);
    colData.addQuad(a + up, b + up, b - up, a - up);
}

void ProceduralGeneratorLibrary::markInvisibleWar(bool bSwap, Vector3 a, Vector3 b, int family) {
    if (bSwap)
        markInvisibleWar(b, a, family);
    else
        markInvisibleWar(a, b, family);
}

// The walls face into the box, or outward with bSwap. Their height depends on the box centre
// alone: a centre at y = 3 gives walls from -7 to 13, however tall the box is.
void ProceduralGeneratorLibrary::spawnInvisibleWallsAround(const host::Bounds& bb, bool bSwap, bool bDebugDraw) {
    const Vector3 mn = bb.min(), mx = bb.max();
    const float cy = bb.center.y;
    const Vector3 p0(mn.x, cy, mn.z), p1(mn.x, cy, mx.z), p2(mx.x, cy, mx.z), p3(mx.x, cy, mn.z);
    markInvisibleWar(bSwap, p0, p1, 0);
    markInvisibleWar(bSwap, p1, p2, 0);
    markInvisibleWar(bSwap, p2, p3, 0);
    markInvisibleWar(bSwap, p3, p0, 0);
    buildInvisibleWalls(bDebugDraw);
}

// Puts everything marked so far into one mesh, including walls left by buildThickQuad. A
// successful build empties colData, so the next batch starts fresh.
void ProceduralGeneratorLibrary::buildInvisibleWalls(bool bDebugShowWalls) {
    auto mesh = colData.generateVelderMesh("BandsMesh");
    if (bDebugShowWalls)
        createGameObjectForMeshAndColor(std::move(mesh), "BandsObject", Color::red(), WallLayer);
    else
        createGameObjectInvisibleForMesh(std::move(mesh), "BandsObject", WallLayer);
}

// The corners go round as topA, topB, botA, botB, so botB is the neighbour of topA. The shape gets
// a far face at the given depth and four rims, while the face in the original plane is left out.
// Nothing is built here: the quads wait in the generator's lists and the walls in colData, each
// for its own build call.
void ProceduralGeneratorLibrary::buildThickQuad(float len, Vector3 topA, Vector3 topB, Vector3 botA,
                                                Vector3 botB, int /*family*/) {
    // Both factors are unit edges meeting at topA, so the length of n is the sine of the angle
    // between them. A right angle gives a depth of exactly len, a 30 degree corner half of it.
    const Vector3 n = Vector3::cross((topA - topB).normalized(), (topA - botB).normalized());
    const Vector3 topA2 = topA + n * len, topB2 = topB + n * len, botA2 = botA + n * len, botB2 = botB + n * len;
    addQuad(topA2, topA, topB, topB2);
    addQuad(botA2, botA, botB, botB2);
    addQuad(botB, topA, topA2, botB2);
    addQuadInv(botA, topB, topB2, botA2);
    addQuadInv(topA2, botB2, botA2, topB2);
    // Walls follow three edges of the top rim; the edge from topA to topB gets none.
    markInvisibleWar(topB2, topA2, 0);
    markInvisibleWar(topA2, topA, 0);
    markInvisibleWar(topB, topB2, 0);
}

// ---- tunnels and pipes ----

namespace {

// The shared frame of a straight run from f to t: ring centres, the side and the up-ish vector pt.
struct RunFrame {
    Vector3 f, t, dir, side, pt;
    // dir has unit length, but side and pt are only as long as its level part: a level run gets a
    // cross-section of radius 1, one climbing at 60 degrees a radius of 0.5.
    RunFrame(Vector3 from, Vector3 to) : f(from), t(to) {
        dir = (to - from).normalized();
        side = Vector3::cross(dir, Vector3(0, 1, 0));
        pt = Vector3::cross(side, dir);
    }
    // Dividing by rings - 1 puts the first ring on f and the last on t, so rings must be at least
    // 2.
    Vector3 centre(int i, int rings) const { return f + (t - f) * (float(i) / float(rings - 1)); }
    Vector3 rotated(float degrees) const {
        return ProceduralGeneratorLibrary::RotatePointAroundVector(dir, pt, degrees);
    }
};

// Callers give up on a true result, so this relies on refused returning true. The limit applies to
// the squared length, so ends closer than 0.00001 count as equal. NaN and infinite ends are
// refused too.
bool zeroLength(const char* op, Vector3 f, Vector3 t) {
    if ((t - f).sqrMagnitude() > 1e-10f && (t - f).isFinite()) return false;
    return refused(op, "the two ends must differ");
}

}  // namespace

// Joins neighbouring rings with quads; k2 wraps to close each ring, while both ends of the run
// stay open. All rings need the same number of points, because the count of ring i also indexes
// ring i - 1. With twoSided each quad is added again in reverse order, which doubles the points.
SceneObject* ProceduralGeneratorLibrary::tunnelObject(const std::vector<std::vector<Vector3>>& G, bool twoSided,
                                                      const char* mesh, const char* name, Color c) {
    for (size_t i = 1; i < G.size(); ++i) {
        const size_t n = G[i].size();
        for (size_t k = 0; k < n; ++k) {
            const size_t k2 = (k + 1) % n;
            addQuad(G[i - 1][k], G[i - 1][k2], G[i][k2], G[i][k]);
            if (twoSided) addQuad(G[i][k], G[i][k2], G[i - 1][k2], G[i - 1][k]);
        }
    }
    return createGameObjectForMeshAndColor(generateVelderMesh(mesh), name, c, 0);
}

// Each ring has eight points: two floor corners one pt below the centre, then an arch from -90 to
// 90 degrees in steps of 36, with 0 along pt. Nine gaps of eight quads make 288 points.
SceneObject* ProceduralGeneratorLibrary::createGameObjectForTunnelStraight(Vector3 f, Vector3 t, Color c) {
    if (zeroLength("createGameObjectForTunnelStraight", f, t)) return nullptr;
    const RunFrame fr(f, t);
    constexpr int rings = 10;
    std::vector<std::vector<Vector3>> G(rings);
    for (int i = 0; i < rings; ++i) {
        const Vector3 ci = fr.centre(i, rings);
        G[i].push_back(ci + fr.side - fr.pt);
        G[i].push_back(ci - fr.side - fr.pt);
        for (int j = 0; j <= 5; ++j) G[i].push_back(ci + fr.rotated(float(j) / 5.0f * 180.0f - 90.0f));
    }
    return tunnelObject(G, false, "TunnelMesh", "Tunnel", c);
}

SceneObject* ProceduralGeneratorLibrary::createGameObjectForPipeStraight(Vector3 f, Vector3 t, Color c) {
    if (zeroLength("createGameObjectForPipeStraight", f, t)) return nullptr;
    const RunFrame fr(f, t);
    constexpr int rings = 20;
    std::vector<std::vector<Vector3>> G(rings);
    for (int i = 0; i < rings; ++i) {
        const Vector3 ci = fr.centre(i, rings);
        for (int j = 0; j < 8; ++j) G[i].push_back(ci + fr.rotated(j * 45.0f));
    }
    return tunnelObject(G, false, "PipeMesh", "Pipe", c);
}

SceneObject* ProceduralGeneratorLibrary::createGameObjectForTunnel2Straight(Vector3 f, Vector3 t, Color c) {
    if (zeroLength("createGameObjectForTunnel2Straight", f, t)) return nullptr;
    const RunFrame fr(f, t);
    constexpr int rings = 10;
    std::vector<std::vector<Vector3>> G(rings);
    std::vector<Vector3> centres(rings);
    for (int i = 0; i < rings; ++i) {
        const Vector3 ci = centres[i] = fr.centre(i, rings);
        Vector3 m;
        // The floor takes the lower half, 90 to 270 degrees, moved down by pt.
        for (int j = 0; j <= 5; ++j) {
            G[i].push_back(ci + fr.rotated(float(j) / 5.0f * 180.0f + 90.0f) - fr.pt);
            m += G[i].back();
        }
        m /= 6.0f;
        // On a level run centred at y = 0 the floor lies between -1 and about -1.95 with a mean of
        // -1.51; this step brings it to between about -1.26 and -1.73. The mean must be complete
        // before any point moves.
        for (Vector3& p : G[i]) p.y -= (p.y - m.y) * 0.5f;  // the floor flattens toward its mean height
        // The roof starts at -90 degrees, the same direction as the floor's last 270, so the ring
        // continues without doubling back.
        for (int k = 0; k <= 9; ++k) G[i].push_back(ci + fr.rotated(float(k) / 9.0f * 180.0f - 90.0f));
    }
    // The 16 is six floor points plus ten roof points and must change with them. Points shift
    // along the line from their ring centre by five times the noise. This happens before any quad
    // is made, so neighbouring quads still share their corners.
    for (int j = 0; j < rings; ++j)
        for (int k = 0; k < 16; ++k) {
            Vector3& p = G[j][k];
            p += (p - centres[j]).normalized() * host::perlinNoise(float(k) / 16.0f, j * 0.1f) * 5.0f;
        }
    return tunnelObject(G, true, "TunnelMesh", "Tunnel", c);
}

}  // namespace procmesh
