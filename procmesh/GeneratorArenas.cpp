// Rectangular, triangular and grid arenas, the named arena meshes and the random test arena.
#include <array>

#include "procmesh/GeneratorRefusal.h"
#include "procmesh/ProceduralGeneratorLibrary.h"

namespace procmesh {

namespace {

constexpr int kCells = 20;            // grid arenas: cells per side
constexpr float kCellSize = 12.0f;    // [Units: m]
// Half of the grid's width, 20 * 12 / 2 = 120, so the grid is centred on the origin. Change it
// together with kCells or kCellSize.
constexpr float kGridOrigin = -120.0f;
constexpr float kGridSlab = 2.0f;     // [Units: m] thickness of the grid floor
// An upper limit for both: draws can hit the same cell twice, and a ramp attempt can be skipped.
constexpr int kGridDraws = 20;        // random holes, and ramp attempts

// gridSides and the bottom faces only ask whether a cell is Hole, so a new kind of cell counts as
// solid there.
enum : uint8_t { Hole = 0, Floor = 1, Ramp = 2 };
using Cells = std::array<std::array<uint8_t, kCells>, kCells>;  // [i along x][j along z]

// Takes corner numbers, which run from 0 to kCells inclusive, one more than the cells. Cell (i, j)
// lies between corners (i, j) and (i + 1, j + 1); corner (0, 20) is (-120, 0, 120) and corner (10,
// 10) is the origin.
Vector3 gridPoint(int i, int j) {
    return {kCellSize * i + kGridOrigin, 0, kCellSize * j + kGridOrigin};
}

void drawHoles(Cells& cells, host::RandomSource& rng) {
    for (int n = 0; n < kGridDraws; ++n) {
        // The results index the array directly, so range must leave out its upper bound. Drawing a
        // before b in separate statements keeps the order of draws fixed for a given random
        // sequence.
        int a = rng.range(0, kCells);
        int b = rng.range(0, kCells);
        cells[a][b] = Hole;
    }
}

void fixedHoles(Cells& cells) {
    // A block of 2 by 2 cells between corners (2, 2) and (4, 4), which is a square opening from
    // -96 to -72 in x and z.
    cells[2][2] = cells[2][3] = cells[3][2] = cells[3][3] = Hole;
}

// The side faces of a grid floor: all around the outside, and along every floor-hole edge facing the hole.
void gridSides(MeshData& md, const Cells& cells) {
    const Vector3 o(0, -kGridSlab, 0);
    auto solid = [&](int i, int j) { return cells[i][j] != Hole; };
    auto P = gridPoint;
    // Each cell looks only at its neighbours with the lower i and lower j, so an inner edge is
    // handled once, by the cell on its higher side. The outer edges have their own conditions, and
    // these hold for hole cells too.
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            // The test for j == 0 comes first and keeps solid from being asked about row -1.
            // Otherwise this is the edge where the hole lies at j - 1 and the floor here.
            if (j == 0 || (!solid(i, j - 1) && solid(i, j)))
                md.addQuad(P(i, j), P(i + 1, j), P(i + 1, j) + o, P(i, j) + o);
            // The same test along x: the outer edge at i == 0, or a hole at i - 1 with floor here.
            if (i == 0 || (!solid(i - 1, j) && solid(i, j)))
                md.addQuadInv(P(i, j), P(i, j + 1), P(i, j + 1) + o, P(i, j) + o);
            // The same edge as in the first test with hole and floor swapped, hence the opposite
            // winding. With floor at (2, 1) and a hole at (2, 2), the wall runs from x = -96 to
            // -84 at z = -96.
            if (j > 0 && solid(i, j - 1) && !solid(i, j))
                md.addQuadInv(P(i, j), P(i + 1, j), P(i + 1, j) + o, P(i, j) + o);
            // The far border uses corner number kCells, which no cell has as its own lower corner.
            // These tests are independent, so a corner cell gets a wall on both of its outer
            // sides.
            if (j == kCells - 1)
                md.addQuadInv(P(i, kCells), P(i + 1, kCells), P(i + 1, kCells) + o, P(i, kCells) + o);
            if (i > 0 && solid(i - 1, j) && !solid(i, j))
                md.addQuad(P(i, j), P(i, j + 1), P(i, j + 1) + o, P(i, j) + o);
            if (i == kCells - 1)
                md.addQuad(P(kCells, j), P(kCells, j + 1), P(kCells, j + 1) + o, P(kCells, j) + o);
        }
}

void cellTop(MeshData& md, int i, int j) {
    auto P = gridPoint;
    md.addQuadInv(P(i, j), P(i + 1, j), P(i + 1, j + 1), P(i, j + 1));
}

void cellBottom(MeshData& md, int i, int j) {
    const Vector3 o(0, -kGridSlab, 0);
    auto P = gridPoint;
    // Same corner order as cellTop, lowered by the slab thickness and wound the other way, so the
    // two faces look in opposite directions.
    md.addQuad(P(i, j) + o, P(i + 1, j) + o, P(i + 1, j + 1) + o, P(i, j + 1) + o);
}

}  // namespace

void ProceduralGeneratorLibrary::generateArena_rect(Vector3 up, Vector3 f, Vector3 center, float sizeForward,
                                                    float sizeRight, float thickness) {
    // A refusal returns before any point is added, and arenaMesh recognises it by the empty
    // points.
    if (ArgCheck("generateArena_rect")
            .positive("sizeForward", sizeForward)
            .positive("sizeRight", sizeRight)
            .positive("thickness", thickness)
            .refuse())
        return;
    // For up (0, 1, 0) and f (0, 0, 1) this gives (1, 0, 0). The sizes come out as asked only if
    // up and f are of unit length and at right angles to each other.
    const Vector3 r = Vector3::cross(up, f);
    const Vector3 ff = f * (sizeForward / 2), rr = r * (sizeRight / 2), low = up * thickness;
    // The corners go round the outline, which the loops below need to pair C[i] with C[i + 1].
    // With sizeForward 10, sizeRight 6 and center at the origin they are (3, 0, 5), (3, 0, -5),
    // (-3, 0, -5) and (-3, 0, 5).
    const Vector3 C[4] = {center + ff + rr, center - ff + rr, center - ff - rr, center + ff - rr};
    addQuad(C[0], C[1], C[2], C[3]);
    // center lies in the top face; the thickness goes down from it, against up.
    addQuadInv(C[0] - low, C[1] - low, C[2] - low, C[3] - low);
    for (int i = 0; i < 4; ++i) {
        // Wraps round, so the last side joins corner 3 to corner 0.
        const int n = (i + 1) % 4;
        addQuadInv(C[i], C[n], C[n] - low, C[i] - low);
    }
    for (int i = 0; i < 4; ++i) markInvisibleWar(C[i], C[(i + 1) % 4], 0);
}

void ProceduralGeneratorLibrary::generateArena_triangle(Vector3 up, Vector3 f, Vector3 center, float size,
                                                        float thickness) {
    if (ArgCheck("generateArena_triangle").positive("size", size).positive("thickness", thickness).refuse()) return;
    const Vector3 r = Vector3::cross(up, f);
    const Vector3 ff = f * (size / 2), rr = r * (size / 2), low = up * thickness;
    // One tip at the back and a base in front, with size as both base and depth, so the triangle
    // is not equilateral. Size 10 gives (0, 0, -5), (-5, 0, 5) and (5, 0, 5) around the origin.
    // The corners turn the same way as those of generateArena_rect, so top, bottom and sides use
    // the same windings.
    const Vector3 K[3] = {center - ff, center + ff - rr, center + ff + rr};
    addTriangle(K[0], K[1], K[2]);
    addTriangleInv(K[0] - low, K[1] - low, K[2] - low);
    for (int i = 0; i < 3; ++i) {
        const int n = (i + 1) % 3;
        addQuadInv(K[i], K[n], K[n] - low, K[i] - low);
    }
    for (int i = 0; i < 3; ++i) markInvisibleWar(K[i], K[(i + 1) % 3], 0);
}

// The three vectors are ignored: the grid is fixed around the origin with its top at y = 0.
void ProceduralGeneratorLibrary::generateArena_quadraholes(Vector3, Vector3, Vector3) {
    Cells cells;
    for (auto& row : cells) row.fill(Floor);
    drawHoles(cells, rng());
    // Makes sure the arena has at least this opening, wherever the random draws fell.
    fixedHoles(cells);
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j)
            if (cells[i][j] == Floor) {
                cellTop(*this, i, j);
                cellBottom(*this, i, j);
            }
    // Compares neighbouring cells, so it must run after the last change to cells.
    gridSides(*this, cells);
}

void ProceduralGeneratorLibrary::generateArena_quadraholesAndJumps(Vector3, Vector3, Vector3) {
    Cells cells;
    for (auto& row : cells) row.fill(Floor);
    drawHoles(cells, rng());
    // The range checks come before the array access, so a neighbour outside the grid counts as no
    // ramp.
    auto isRamp = [&](int b, int c) { return b >= 0 && c >= 0 && b < kCells && c < kCells && cells[b][c] == Ramp; };
    for (int n = 0; n < kGridDraws; ++n) {
        int b = rng().range(0, kCells);
        int c = rng().range(0, kCells);
        // Keeps two ramps from sharing an edge; touching at a corner is allowed. The draw is used
        // up and not repeated, so the number of ramps varies.
        if (isRamp(b - 1, c) || isRamp(b, c - 1) || isRamp(b + 1, c) || isRamp(b, c + 1)) continue;
        // Also overwrites a random hole, which turns that opening back into solid ground.
        cells[b][c] = Ramp;
    }
    // Has to follow the ramps here, or one of them could fill part of the fixed opening.
    fixedHoles(cells);
    // Height of a ramp at its high end: it climbs 2 over the 12 of one cell, in the direction of
    // growing z.
    const Vector3 u(0, 2, 0);
    auto P = gridPoint;
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            if (cells[i][j] == Floor) {
                cellTop(*this, i, j);
            } else if (cells[i][j] == Ramp) {
                // The slope starts level with the floor at j and ends raised at j + 1. The next
                // quad closes the upright face under its high end, and the two triangles close the
                // flanks, wound oppositely because they face opposite ways.
                addQuadInv(P(i, j), P(i + 1, j), P(i + 1, j + 1) + u, P(i, j + 1) + u);
                addQuad(P(i, j + 1), P(i + 1, j + 1), P(i + 1, j + 1) + u, P(i, j + 1) + u);
                addTriangleInv(P(i + 1, j), P(i + 1, j + 1), P(i + 1, j + 1) + u);
                addTriangle(P(i, j), P(i, j + 1), P(i, j + 1) + u);
            }
            // Ramps need an underside as well, so this tests for Hole instead of Floor.
            if (cells[i][j] != Hole) cellBottom(*this, i, j);
        }
    // Ramps count as solid: they get slab walls towards holes and none towards the floor.
    gridSides(*this, cells);
}

// ---- arena meshes ----

namespace {

template <typename Gen>
ProceduralGeneratorLibrary::MeshPtr arenaMesh(ProceduralGeneratorLibrary& lib, const char* name, Gen gen) {
    // The generators append to the library's own mesh data. Without clearing, the previous arena
    // would be part of the new mesh, and the check for empty points would miss a refusal.
    lib.clearMeshData();
    gen();
    if (lib.points.empty()) return nullptr;  // the generator refused its arguments
    return lib.generateVelderMesh(name);
}

}  // namespace

using MeshPtr = ProceduralGeneratorLibrary::MeshPtr;

MeshPtr ProceduralGeneratorLibrary::CreateMeshArena_Round(Vector3 up, Vector3 f, Vector3 center, float otherRadius,
                                                          float otherHeightDelta, int segments, float thickness) {
    // The lambda captures by reference, which holds because arenaMesh calls it before returning.
    // The other CreateMeshArena_ methods follow the same pattern, so each of them replaces the
    // mesh data left by the one before.
    return arenaMesh(*this, "MeshArena_Round", [&] {
        generateArena_round(up, f, center, otherRadius, otherHeightDelta, segments, thickness);
    });
}

MeshPtr ProceduralGeneratorLibrary::CreateMeshArena_RoundWithHole(Vector3 up, Vector3 f, Vector3 center,
                                                                  float innerRadius, float otherRadius,
                                                                  float otherHeightDelta, int segments,
                                                                  float thickness) {
    return arenaMesh(*this, "MeshArena_RoundWithHole", [&] {
        generateArena_roundWithHole(up, f, center, innerRadius, otherRadius, otherHeightDelta, segments, thickness);
    });
}

MeshPtr ProceduralGeneratorLibrary::CreateMeshArena_RoundWithHoleWithMargin(Vector3 up, Vector3 f, Vector3 center,
                                                                            float innerRadius, float otherRadius,
                                                                            float marginRadius,
                                                                            float otherHeightDelta, int segments,
                                                                            float thickness) {
    return arenaMesh(*this, "MeshArena_RoundWithHoleWithMargin", [&] {
        generateArena_roundWithHoleWithMargin(up, f, center, innerRadius, otherRadius, marginRadius,
                                              otherHeightDelta, segments, thickness);
    });
}

MeshPtr ProceduralGeneratorLibrary::CreateMeshArena_RoundWithFlat(Vector3 up, Vector3 f, Vector3 center,
                                                                  float innerRadius, float otherRadius,
                                                                  float otherHeightDelta, int segments,
                                                                  float thickness) {
    return arenaMesh(*this, "MeshArena_RoundWithFlat", [&] {
        generateArena_roundWithFlat(up, f, center, innerRadius, otherRadius, otherHeightDelta, segments, thickness);
    });
}

MeshPtr ProceduralGeneratorLibrary::CreateMeshArena_RoundWithRoundBand(Vector3 up, Vector3 f, Vector3 center,
                                                                       float innerRadius, float otherRadius,
                                                                       float otherHeightDelta, int segments,
                                                                       float thickness, float borderRadius,
                                                                       int borderSegments, float midPointUpOfs) {
    return arenaMesh(*this, "MeshArena_RoundWithRoundBand", [&] {
        generateArena_roundWithRoundBand(up, f, center, innerRadius, otherRadius, otherHeightDelta, segments,
                                         thickness, borderRadius, borderSegments, midPointUpOfs);
    });
}

MeshPtr ProceduralGeneratorLibrary::CreateMeshArena_RoundWithRoundBandAndHole(
    Vector3 up, Vector3 f, Vector3 center, float innerRadius, float otherRadius, float otherHeightDelta,
    int segments, float thickness, float borderRadius, int borderSegments, float midPointUpOfs) {
    return arenaMesh(*this, "MeshArena_RoundWithRoundBandAndHole", [&] {
        generateArena_roundWithRoundBandAndHole(up, f, center, innerRadius, otherRadius, otherHeightDelta,
                                                segments, thickness, borderRadius, borderSegments, midPointUpOfs);
    });
}

MeshPtr ProceduralGeneratorLibrary::CreateMeshArena_MultiRings(Vector3 up, Vector3 f, Vector3 center,
                                                               const std::vector<float>& radiuses,
                                                               const std::vector<float>& heights, int segments,
                                                               float thickness) {
    return arenaMesh(*this, "MeshArena_MultiRings",
                     [&] { generateArena_mutiRings(up, f, center, radiuses, heights, segments, thickness); });
}

MeshPtr ProceduralGeneratorLibrary::CreateMeshArena_Star(Vector3 up, Vector3 f, Vector3 center, float innerRadius,
                                                         float otherRadius, float otherHeightDelta, int segments,
                                                         float thickness) {
    return arenaMesh(*this, "MeshArena_Star", [&] {
        generateArena_star(up, f, center, innerRadius, otherRadius, otherHeightDelta, segments, thickness);
    });
}

MeshPtr ProceduralGeneratorLibrary::CreateMeshArena_Fan(Vector3 up, Vector3 f, Vector3 center, float innerRadius,
                                                        float otherRadius, float otherHeightDelta, int segments,
                                                        float thickness) {
    return arenaMesh(*this, "MeshArena_Fan", [&] {
        generateArena_fan(up, f, center, innerRadius, otherRadius, otherHeightDelta, segments, thickness);
    });
}

MeshPtr ProceduralGeneratorLibrary::CreateMeshArena_Fan2(Vector3 up, Vector3 f, Vector3 center, float innerRadius,
                                                         float armLen, float otherHeightDelta, int segments,
                                                         float thickness, int gapInterval) {
    return arenaMesh(*this, "MeshArena_Fan2", [&] {
        generateArena_fan2(up, f, center, innerRadius, armLen, otherHeightDelta, segments, thickness, gapInterval);
    });
}

MeshPtr ProceduralGeneratorLibrary::CreateMeshArena_Rect(Vector3 up, Vector3 f, Vector3 center, float sizeX,
                                                         float sizeZ, float thickness) {
    return arenaMesh(*this, "MeshArena_Rect", [&] { generateArena_rect(up, f, center, sizeX, sizeZ, thickness); });
}

MeshPtr ProceduralGeneratorLibrary::CreateMeshArena_Triangle(Vector3 up, Vector3 f, Vector3 center, float size,
                                                             float thickness) {
    return arenaMesh(*this, "MeshArena_Triangle", [&] { generateArena_triangle(up, f, center, size, thickness); });
}

MeshPtr ProceduralGeneratorLibrary::CreateMeshArena_Quadraholes(Vector3 up, Vector3 f, Vector3 center) {
    // This mesh name starts with ArenaMesh_ while the others start with MeshArena_, so a lookup by
    // name has to use this spelling.
    return arenaMesh(*this, "ArenaMesh_Quadraholes", [&] { generateArena_quadraholes(up, f, center); });
}

MeshPtr ProceduralGeneratorLibrary::CreateMeshArena_QuadraholesAndJumps(Vector3 up, Vector3 f, Vector3 center) {
    return arenaMesh(*this, "MeshArena_QuadraholesAndJumps",
                     [&] { generateArena_quadraholesAndJumps(up, f, center); });
}

void ProceduralGeneratorLibrary::CreateTestArena() {
    const Vector3 center(0, 10, 0), up(0, 1, 0), f(0, 0, 1);
    MeshPtr mesh;
    // Yields 0 to 6: six numbered cases, with 6 falling to default. A new case needs the upper
    // bound raised too.
    switch (rng().range(0, 7)) {
        case 0: mesh = CreateMeshArena_Round(up, f, center, 55, 20, 16, 3); break;
        case 1: mesh = CreateMeshArena_RoundWithHole(up, f, center, 8, 55, 20, 32, 3); break;
        case 2: mesh = CreateMeshArena_RoundWithHoleWithMargin(up, f, center, 8, 55, 85, 20, 32, 3); break;
        case 3: mesh = CreateMeshArena_RoundWithRoundBand(up, f, center, 0, 55, 0, 32, 3, 10, 8, 0); break;
        case 4: mesh = CreateMeshArena_RoundWithRoundBandAndHole(up, f, center, 35, 55, 0, 32, 3, 10, 8, 0); break;
        case 5: mesh = CreateMeshArena_RoundWithFlat(up, f, center, 28, 55, 4, 16, 3); break;
        default:
            mesh = CreateMeshArena_MultiRings(up, f, center, {20, 60, 120, 150, 180, 230}, {0, 0, 10, 10, 15, 15, 15},
                                              6, 3);
            break;
    }
    const Color c = getRandomCOlor();
    // A material takes precedence over a texture, and the random colour is used only when neither
    // is set.
    if (mainMaterial)
        createGameObjectForMeshAndMaterial(mesh, "MyArena", mainMaterial, TileLayer);
    else if (mainTexture)
        createGameObjectForMeshAndTexture(mesh, "MyArena", mainTexture, TileLayer);
    else
        createGameObjectForMeshAndColor(mesh, "MyArena", c, TileLayer);
    buildInvisibleWalls(false);
}

// Grows points and uvs together so that one index fits both, and returns that index, 0 for the
// first vertex. Equal positions are not merged: each call makes a new vertex.
int ProceduralGeneratorLibrary::addVertex(Vector3 xyz, Vector2 uv) {
    points.push_back(xyz);
    uvs.push_back(uv);
    return static_cast<int>(points.size()) - 1;
}

}  // namespace procmesh
