/*
 * Collects points, texture coordinates and triangle indices in lists and turns them into a host
 * mesh. Shapes and reversed forms only arrange corners and pass them on; the point-based quad and
 * triangle calls append new points, and addTri records the indices, also in the current submesh if
 * one is set. A face is turned round by reversing its corner order. generateVelderMesh ends the
 * cycle: it hands the lists to the mesh and, on success, empties them for the next one.
 */
#include "procmesh/MeshData.h"

#include <utility>

#include "host/core/Log.h"
#include "host/core/Text.h"

namespace procmesh {

// Indices may name points that are appended just afterwards, as the point-based addQuad does.
// Setting curSubmesh to 2 while mats is empty creates three lists, the first two of them empty.
void MeshData::addTri(int a, int b, int c) {
    ids.insert(ids.end(), {a, b, c});
    if (curSubmesh != -1) {
        if (curSubmesh < -1) return;  // no list to grow toward; ids already holds the triangle
        while (mats.size() <= size_t(curSubmesh)) mats.emplace_back();
        mats[curSubmesh].insert(mats[curSubmesh].end(), {a, b, c});
    }
}

void MeshData::addQuad(int a, int b, int c, int d) {
    addTri(a, b, c);
    addTri(c, d, a);
}

void MeshData::addQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 ta, Vector2 tb, Vector2 tc,
                       Vector2 td) {
    // Read before the points are appended, so n is the index a will get: with 8 points present the
    // triangles are (8, 9, 10) and (10, 11, 8).
    int n = static_cast<int>(points.size());
    addTri(n, n + 1, n + 2);
    addTri(n + 2, n + 3, n);
    points.insert(points.end(), {a, b, c, d});
    uvs.insert(uvs.end(), {ta, tb, tc, td});
}

void MeshData::addQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    addQuad(a, b, c, d, 1.0f, 1.0f);
}

// The second coordinate runs from 0 to scaleT between a and b, the first from 0 to scaleS between
// b and c.
void MeshData::addQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, float scaleS, float scaleT) {
    addQuad(a, b, c, d, {0, 0}, {0, scaleT}, {scaleS, scaleT}, {scaleS, 0});
}

void MeshData::addQuadInv(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    addQuad(d, c, b, a);
}

// Coordinates go by position, so here d gets (0, 0) and the texture is mirrored compared with
// addQuad.
void MeshData::addQuadInv(Vector3 a, Vector3 b, Vector3 c, Vector3 d, float scaleS, float scaleT) {
    addQuad(d, c, b, a, scaleS, scaleT);
}

void MeshData::addQuadInv(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 ta, Vector2 tb, Vector2 tc,
                          Vector2 td) {
    addQuad(d, c, b, a, td, tc, tb, ta);
}

void MeshData::addQuad(bool bi, Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    if (bi)
        addQuad(d, c, b, a);
    else
        addQuad(a, b, c, d);
}

void MeshData::addQuad(bool bi, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 ta, Vector2 tb,
                       Vector2 tc, Vector2 td) {
    if (bi)
        addQuad(d, c, b, a, td, tc, tb, ta);
    else
        addQuad(a, b, c, d, ta, tb, tc, td);
}

// The limit on squared length refuses edges under about 0.032 m. Only edge lengths are tested, so
// three well-spaced points on one line still pass.
void MeshData::addTriangle(Vector3 a, Vector3 b, Vector3 c) {
    // A NaN length compares false, so such a triangle is added.
    if ((b - a).sqrMagnitude() < DegenerateEdgeSq || (c - a).sqrMagnitude() < DegenerateEdgeSq ||
        (c - b).sqrMagnitude() < DegenerateEdgeSq) {
        host::Log::warning("ProcGenLib::addTriangle: degenerate triangle! Points " +
                           host::text::formatVector(a) + ", " + host::text::formatVector(b) + ", " +
                           host::text::formatVector(c) + "! Skipping...");
        return;
    }
    int n = static_cast<int>(points.size());
    addTri(n, n + 1, n + 2);
    points.insert(points.end(), {a, b, c});
    uvs.insert(uvs.end(), {{0, 0}, {0, 1}, {1, 1}});
}

void MeshData::addTriangleInv(Vector3 a, Vector3 b, Vector3 c) {
    addTriangle(c, b, a);
}

void MeshData::addTriangle(bool bInv, Vector3 a, Vector3 b, Vector3 c) {
    if (bInv)
        addTriangle(c, b, a);
    else
        addTriangle(a, b, c);
}

void MeshData::addQuadPlaneY(float x, float z, float sizeX, float sizeZ, float yh) {
    Vector3 p0(x, yh, z), p1(x + sizeX, yh, z), p2(x + sizeX, yh, z + sizeZ), p3(x, yh, z + sizeZ);
    addQuad(p3, p2, p1, p0);
}

void MeshData::addQuadYHeight(float x, float z, float x2, float z2, float h) {
    addQuad(Vector3(x, 0, z), Vector3(x, h, z), Vector3(x2, h, z2), Vector3(x2, 0, z2));
}

void MeshData::addQuadYHeight_twoSided(float x, float z, float x2, float z2, float h) {
    Vector3 p0(x, 0, z), p1(x, h, z), p2(x2, h, z2), p3(x2, 0, z2);
    addQuad(p0, p1, p2, p3);
    addQuad(p3, p2, p1, p0);
}

// Faces point outward when both sizes and h are positive; a single negative one turns the box
// inside out.
void MeshData::addRect3D(float x, float z, float sizeX, float sizeZ, float h) {
    const Vector3 b[4] = {{x, 0, z}, {x + sizeX, 0, z}, {x + sizeX, 0, z + sizeZ}, {x, 0, z + sizeZ}};
    Vector3 t[4];
    for (int i = 0; i < 4; ++i) t[i] = {b[i].x, h, b[i].z};
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        addQuad(t[i], t[j], b[j], b[i]);
    }
    addQuad(t[3], t[2], t[1], t[0]);
    addQuad(b[0], b[1], b[2], b[3]);
}

// Moves every point in the builder but leaves the index order alone, and that is what flips the
// faces.
void MeshData::swapYZ() {
    for (Vector3& p : points) std::swap(p.y, p.z);
}

// Once mats holds lists, the built mesh takes its triangles from them, so this swap does not show
// in it.
void MeshData::swapIndices() {
    for (size_t i = 0; i + 2 < ids.size(); i += 3) std::swap(ids[i], ids[i + 2]);
}

void MeshData::clearMeshData() {
    points.clear();
    uvs.clear();
    ids.clear();
    mats.clear();
}

std::shared_ptr<host::Mesh> MeshData::generateVelderMesh(const std::string& s) {
    // Tested before anything is handed over, so a refused build leaves the lists intact. The
    // message spells out the limit and must change with MaxVertices.
    if (points.size() > MaxVertices) {
        host::Log::error("TOO MANY VERTICES. MAXIMUM IS 65000. THERE ARE " + std::to_string(points.size()));
        return nullptr;
    }
    auto mesh = host::Mesh::create(s);
    mesh->setVertices(points);
    mesh->setUV(0, uvs);
    mesh->setTriangles(ids);
    // Runs while the mesh still holds the full ids list, before any submesh lists replace it.
    mesh->recalculateNormals(SmoothingAngle);
    if (!mats.empty()) {
        // Replaces the single list: triangles added while curSubmesh was -1 are in no submesh.
        mesh->setSubMeshCount(static_cast<int>(mats.size()));
        for (size_t k = 0; k < mats.size(); ++k) mesh->setTriangles(mats[k], static_cast<int>(k));
    }
    clearMeshData();
    // clearMeshData keeps the submesh choice, so it is reset here; otherwise the next mesh would
    // start sorting into the old submesh.
    curSubmesh = -1;
    return mesh;
}

}  // namespace procmesh
