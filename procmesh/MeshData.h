// The single-precision mesh builder: points, texture coordinates and triangles appended by quad and
// triangle operations, optionally sorted into submeshes, then turned into a host mesh of at most
// 65000 vertices with smoothed normals. Front faces are clockwise: (a, b, c) has normal (b - a) x (c - a).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/math/Math.h"
#include "host/render/Mesh.h"

namespace procmesh {

using host::Vector2;
using host::Vector3;

class MeshData {
public:
    static constexpr size_t MaxVertices = 65000;       // [Limit] points a built mesh may hold
    static constexpr float SmoothingAngle = 60.0f;     // [Units: degrees] of the built mesh's normals
    static constexpr float DegenerateEdgeSq = 0.001f;  // [Units: m^2] shorter triangle edges are refused

    std::vector<Vector3> points;             // vertex positions, in append order
    std::vector<Vector2> uvs;                // one per point
    std::vector<int32_t> ids;                // every triangle, three indices each
    std::vector<std::vector<int32_t>> mats;  // one triangle list per submesh
    int32_t curSubmesh = -1;                 // submesh that also receives new triangles; -1 none

    MeshData() = default;
    virtual ~MeshData() = default;

    // ---- indices only (not checked against the point count) ----
    void addTri(int a, int b, int c);          // into ids and, while curSubmesh != -1, mats[curSubmesh]
    void addQuad(int a, int b, int c, int d);  // (a, b, c) then (c, d, a)

    // ---- quads on points: triangles (n, n+1, n+2), (n+2, n+3, n) with n the point count before ----
    void addQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d);  // uv (0,0), (0,1), (1,1), (1,0)
    void addQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, float scaleS, float scaleT);
    void addQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 ta, Vector2 tb, Vector2 tc, Vector2 td);
    void addQuadInv(Vector3 a, Vector3 b, Vector3 c, Vector3 d);  // addQuad(d, c, b, a)
    void addQuadInv(Vector3 a, Vector3 b, Vector3 c, Vector3 d, float scaleS, float scaleT);
    // Reversed, each corner keeping its own coordinate.
    void addQuadInv(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 ta, Vector2 tb, Vector2 tc,
                    Vector2 td);
    void addQuad(bool bi, Vector3 a, Vector3 b, Vector3 c, Vector3 d);  // reversed when bi
    void addQuad(bool bi, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 ta, Vector2 tb, Vector2 tc,
                 Vector2 td);

    // ---- triangles: a triangle with an edge shorter than sqrt(0.001) is skipped and logged ----
    void addTriangle(Vector3 a, Vector3 b, Vector3 c);     // uv (0,0), (0,1), (1,1)
    void addTriangleInv(Vector3 a, Vector3 b, Vector3 c);  // addTriangle(c, b, a)
    void addTriangle(bool bInv, Vector3 a, Vector3 b, Vector3 c);

    // ---- shapes ----
    void addQuadPlaneY(float x, float z, float sizeX, float sizeZ, float yh);  // faces up for positive sizes
    // Wall from (x, z) to (x2, z2), 0..h high, facing the right-hand side of the walk seen from above.
    void addQuadYHeight(float x, float z, float x2, float z2, float h);
    void addQuadYHeight_twoSided(float x, float z, float x2, float z2, float h);
    void addRect3D(float x, float z, float sizeX, float sizeZ, float h);  // closed box on y = 0; 24 points

    // ---- whole builder ----
    void swapYZ();         // mirrors: outward faces turn inward
    void clearMeshData();  // empties the lists; curSubmesh is kept
    // Builds a mesh named s and empties the builder (curSubmesh back to -1). Over 65000 points: null, an
    // error line, and the builder keeps everything.
    std::shared_ptr<host::Mesh> generateVelderMesh(const std::string& s);

protected:
    void swapIndices();  // first and third index of every ids triple; mats untouched
};

}  // namespace procmesh
