// Geometry operations of the generator library: vector helpers, polygon fills and walls, texture
// mapping, beams, square tubes and moving the builder's points.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/dPlane.h"
#include "host/core/Log.h"
#include "host/core/Text.h"
#include "procmesh/ProceduralGeneratorLibrary.h"

namespace procmesh {

namespace {

constexpr float kDegToRad = 0.017453292f;    // the single-precision factor the rotations use
constexpr float kTwoPi = 6.2831855f;         // beam perimeter factor, single precision
constexpr float kEdgeWallUPerUnit = 0.15f;   // [Units: texture repeats per metre of outline]
constexpr double kPlaneMapTolerance = 0.1;   // [Units: m] farther in front of the plane stops the mapping
constexpr float kMinDirection = 1e-5f;       // shorter directions count as zero (the host's rule)

// A NaN or infinite vector fails at isFinite before its length is looked at, so one test covers
// both broken and too short directions. Callers run it before they build a frame from the vector.
bool usableDirection(Vector3 v) {
    return v.isFinite() && v.magnitude() > kMinDirection;
}

}  // namespace

// ---- vectors ----

Vector3 ProceduralGeneratorLibrary::getProjected(Vector3 it, Vector3 normal) {
    float nn = Vector3::dot(normal, normal);
    // A zero normal gets a huge finite factor in place of a division by zero. The dot product is
    // then 0 as well, so the vector comes back unchanged and not as NaN.
    float s = nn == 0 ? 1e20f : 1.0f / nn;
    float d = Vector3::dot(it, normal) * s;
    // For a unit normal this takes away the part of the vector that lies along it: (1, 2, 0)
    // against (0, 1, 0) leaves (1, 0, 0).
    return it - (normal * s) * d;
}

// Starts from the world axis that a leans on least and flattens it onto the plane across a. That
// axis keeps the projection well away from zero length, so normalizing it is stable. Expects a
// unit vector.
Vector3 ProceduralGeneratorLibrary::getPerpendicular(Vector3 a) {
    int axis = 0;
    float bound = 1.0f;
    for (int i = 0; i < 3; ++i) {
        float c = std::fabs(a[i]);
        // The strict comparison lets the first axis win a tie. For (0, 1, 0) the x component 0
        // beats the bound 1, z only equals it, and the result is (1, 0, 0).
        if (c < bound) {
            axis = i;
            bound = c;
        }
    }
    Vector3 e = Vector3::zero();
    e[axis] = 1.0f;
    return getProjected(e, a).normalized();
}

void ProceduralGeneratorLibrary::MatrixMultiply(const float in1[3][3], const float in2[3][3], float o[3][3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) o[i][j] = in1[i][0] * in2[0][j] + in1[i][1] * in2[1][j] + in1[i][2] * in2[2][j];
}

// Turns the point right-handed about dir by going into a frame built on dir, rotating there and
// coming back. dir is used at the length it has, so callers pass a unit vector. About (0, 1, 0),
// 90 degrees take (0, 0, 1) to (1, 0, 0).
Vector3 ProceduralGeneratorLibrary::RotatePointAroundVector(Vector3 dir, Vector3 point, float degrees) {
    if (!usableDirection(dir)) {
        host::Log::warning("ProcGenLib::RotatePointAroundVector: zero rotation axis! Point kept as it is");
        return point;
    }
    Vector3 vf = dir;
    Vector3 vr = getPerpendicular(dir);
    Vector3 vup = Vector3::cross(vr, vf);
    // Columns vr, vup, vf: takes the rotation about z in that frame back to world space.
    const float m[3][3] = {{vr.x, vup.x, vf.x}, {vr.y, vup.y, vf.y}, {vr.z, vup.z, vf.z}};
    // The transpose of m, which is also its inverse while the three axes are unit length and
    // square to each other. It takes the point from world space into the frame.
    const float mt[3][3] = {{vr.x, vr.y, vr.z}, {vup.x, vup.y, vup.z}, {vf.x, vf.y, vf.z}};
    float t = degrees * kDegToRad;
    float c = std::cos(t), s = std::sin(t);
    const float zrot[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
    float tmp[3][3], r[3][3];
    MatrixMultiply(m, zrot, tmp);
    MatrixMultiply(tmp, mt, r);
    Vector3 out;
    for (int i = 0; i < 3; ++i) out[i] = r[i][0] * point.x + r[i][1] * point.y + r[i][2] * point.z;
    return out;
}

// Gives a signed value: the cross product of A - B and C - B, whose sign tells which way the
// corner at B turns. A (1, 0), B (0, 0), C (0, 1) gives 1, and swapping A and C gives -1.
float ProceduralGeneratorLibrary::CrossProductLength(float Ax, float Ay, float Bx, float By, float Cx, float Cy) {
    return (Ax - Bx) * (Cy - By) - (Ay - By) * (Cx - Bx);
}

// ---- polygons ----

bool ProceduralGeneratorLibrary::isPolyYConvex(std::span<const Vector3> poly) const {
    // The corner turns are compared in the xz plane, y being ignored. Either winding passes as
    // long as the signs do not mix. Corners on a straight line turn by 0 and count for neither
    // side, so fewer than three points also return true.
    bool negative = false, positive = false;
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector3& a = poly[i];
        const Vector3& b = poly[(i + 1) % n];
        const Vector3& c = poly[(i + 2) % n];
        float turn = (a.x - b.x) * (c.z - b.z) - (a.z - b.z) * (c.x - b.x);
        if (turn < 0) negative = true;
        if (turn > 0) positive = true;
        if (negative && positive) return false;
    }
    return true;
}

namespace {

// Fewer than three points make no polygon: nothing to fill or wall in.
bool enoughPolygonPoints(size_t count, const char* opName) {
    if (count >= 3) return true;
    host::Log::warning(std::string("ProcGenLib::") + opName + ": polygon has " + std::to_string(count) +
                       " points, at least 3 needed! Skipping...");
    return false;
}

}  // namespace

void ProceduralGeneratorLibrary::addPolyZ(std::span<const Vector2> poly, float z, bool bSwapTris) {
    if (!enoughPolygonPoints(poly.size(), "addPolyZ")) return;
    const Vector3 p0(poly[0].x, poly[0].y, z);
    // A fan around point 0, which fits convex outlines: four points give the triangles 0-1-2 and
    // 0-2-3. Writing the bound as k + 1 keeps the unsigned size from being subtracted below zero.
    for (size_t k = 1; k + 1 < poly.size(); ++k)
        addTriangle(bSwapTris, p0, Vector3(poly[k].x, poly[k].y, z), Vector3(poly[k + 1].x, poly[k + 1].y, z));
}

void ProceduralGeneratorLibrary::addPolyListZ(const std::vector<std::vector<Vector2>>& hulls, float z,
                                              bool bSwapTris) {
    // The point count is checked per hull, so a hull with too few points is skipped and the others
    // are still filled.
    for (const auto& hull : hulls) addPolyZ(hull, z, bSwapTris);
}

void ProceduralGeneratorLibrary::addPolyY(std::span<const Vector3> poly, float y, bool bSwapTris) {
    if (!enoughPolygonPoints(poly.size(), "addPolyY")) return;
    // The polygon's own y values are dropped and the fill lies flat at the given y.
    const Vector3 p0(poly[0].x, y, poly[0].z);
    for (size_t k = 1; k + 1 < poly.size(); ++k)
        addTriangle(bSwapTris, p0, Vector3(poly[k].x, y, poly[k].z), Vector3(poly[k + 1].x, y, poly[k + 1].z));
}

void ProceduralGeneratorLibrary::addPolyZ_OnlyEdges(std::span<const Vector2> poly, float minZ, float maxZ,
                                                    bool bSwapTris) {
    if (!enoughPolygonPoints(poly.size(), "addPolyZ_OnlyEdges")) return;
    // Running length of the outline, carried from wall to wall so that the texture goes on round
    // the corners. With sides of 10, the first wall spans u 0 to 1.5 and the second 1.5 to 3. v
    // goes from 0 to 1 whatever the wall height.
    float outline = 0;
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        // The modulo joins the last point to the first, so the outline is closed without repeating
        // its first point.
        Vector2 a = poly[i], b = poly[(i + 1) % n];
        float d = Vector3::distance(Vector3(a.x, a.y, 0), Vector3(b.x, b.y, 0));
        float u0 = outline * kEdgeWallUPerUnit;
        outline += d;
        float u1 = outline * kEdgeWallUPerUnit;
        addQuad(bSwapTris, Vector3(a.x, a.y, minZ), Vector3(b.x, b.y, minZ), Vector3(b.x, b.y, maxZ),
                Vector3(a.x, a.y, maxZ), Vector2(u0, 0), Vector2(u1, 0), Vector2(u1, 1), Vector2(u0, 1));
    }
}

void ProceduralGeneratorLibrary::addPolyListZ_OnlyEdges(const std::vector<std::vector<Vector2>>& hulls,
                                                        float minZ, float maxZ, bool bSwapTris) {
    for (const auto& hull : hulls) addPolyZ_OnlyEdges(hull, minZ, maxZ, bSwapTris);
}

// ---- texture mapping ----

void ProceduralGeneratorLibrary::calcSubmeshTexCoords(int sm, float tileSize, bool useZ, const char* opName) {
    // The sign has to be tested first, because a negative number turned into size_t would become a
    // huge index.
    if (sm < 0 || size_t(sm) >= mats.size()) {
        host::Log::warning(std::string("ProcGenLib::") + opName + ": no submesh " + std::to_string(sm) + "!");
        return;
    }
    const size_t limit = std::min(points.size(), uvs.size());
    size_t skipped = 0;
    // Walks the submesh's index list, so a point used by several triangles is written again with
    // the same value. Texture coordinates belong to points: one shared with another submesh
    // changes there too.
    for (int32_t i : mats[sm]) {
        if (i < 0 || size_t(i) >= limit) {
            // Bad indices are only counted here, so that a broken submesh logs one warning and not
            // one per index.
            ++skipped;
            continue;
        }
        const Vector3& p = points[i];
        uvs[i] = Vector2(p.x * tileSize, (useZ ? p.z : p.y) * tileSize);
    }
    if (skipped)
        host::Log::warning(std::string("ProcGenLib::") + opName + ": " + std::to_string(skipped) +
                           " indices name no point! Skipped");
}

void ProceduralGeneratorLibrary::calcSubmeshTexCoordsXZ(int sm, float tileSize) {
    calcSubmeshTexCoords(sm, tileSize, true, "calcSubmeshTexCoordsXZ");
}

void ProceduralGeneratorLibrary::calcSubmeshTexCoordsXY(int sm, float tileSize) {
    calcSubmeshTexCoords(sm, tileSize, false, "calcSubmeshTexCoordsXY");
}

void ProceduralGeneratorLibrary::calcAllTexCoordsXY(float tileSize) {
    const size_t limit = std::min(points.size(), uvs.size());
    for (size_t i = 0; i < limit; ++i) uvs[i] = Vector2(points[i].x * tileSize, points[i].y * tileSize);
}

// Maps the points from firstVert up to, but not including, stopVert by their position on a common
// plane. An empty range passes the check and changes nothing.
void ProceduralGeneratorLibrary::calcPlaneTexCoords(int firstVert, int stopVert, [[maybe_unused]] float scaleU,
                                                    [[maybe_unused]] float scaleV) {
    const size_t limit = std::min(points.size(), uvs.size());
    if (firstVert < 0 || stopVert < firstVert || size_t(stopVert) > limit) {
        host::Log::warning("ProcGenLib::calcPlaneTexCoords: range " + std::to_string(firstVert) + " to " +
                           std::to_string(stopVert) + " is outside the " + std::to_string(limit) +
                           " points! Skipping...");
        return;
    }
    using geom::dPlane;
    using geom::dVec3;
    dPlane plane = dPlane::zero;
    // Slides over three neighbouring points until a triple defines a plane, so points in a line at
    // the start do not spoil the search. For the range 4 to 8 it tries 6-5-4, then 7-6-5.
    for (int i = firstVert + 2; i < stopVert; ++i)
        if (plane.fromThreePoints(dVec3(points[i]), dVec3(points[i - 1]), dVec3(points[i - 2]))) break;
    // Points behind the plane do not stop the mapping, only those in front of it.
    for (int i = firstVert; i < stopVert; ++i)
        if (plane.distanceTo(dVec3(points[i])) > kPlaneMapTolerance) return;
    // By now the whole range has passed the distance test, so the mapping is done for all its
    // points or for none. On walls u follows the up axis. Other planes have no such natural
    // direction and take a perpendicular of the normal.
    dVec3 u = plane.isWallPlane() ? dVec3::up : plane.normal.getPerpendicular();
    dVec3 v = u.crossProduct(plane.normal);
    for (int i = firstVert; i < stopVert; ++i) {
        dVec3 p(points[i]);
        uvs[i] = Vector2(static_cast<float>(u.dotProduct(p)), static_cast<float>(v.dotProduct(p)));
    }
}

// ---- solids and quads ----

void ProceduralGeneratorLibrary::addBeamFromTo(geom::dVec3 a, geom::dVec3 b, int corners, float radius,
                                               bool bEndCaps) {
    using geom::dVec3;
    if (corners < 2) {
        // One corner would be a zero-width strip; none is nothing at all.
        host::Log::warning("ProcGenLib::addBeamFromTo: a beam needs at least 2 corners, got " +
                           std::to_string(corners) + "! Skipping...");
        return;
    }
    dVec3 dir = b - a;
    dir.normalize();
    const double length = a.distance(b);
    // Written as a negation so that a NaN length is refused too. The direction normalized above is
    // not used before this test has passed.
    if (!(length >= 1e-9)) {
        host::Log::warning("ProcGenLib::addBeamFromTo: beam from " + a.ToString() + " to " + b.ToString() +
                           " has no length! Skipping...");
        return;
    }
    // P and S span the plane across the beam, and each corner is an offset in that plane added to
    // both ends.
    const dVec3 P = dir.getPerpendicular();
    const dVec3 S = dir.crossProduct(P);

    std::vector<Vector3> nearA(corners), nearB(corners);
    std::vector<float> u(corners);
    const int stepDegrees = 360 / corners;  // integer division: the closing side takes the remainder
    // u counts metres along the circle round the corners and v metres along the beam, which keeps
    // the texture's scale alike both ways. Radius 0.5 with 4 corners gives about 0.785 per side.
    const float uStep = radius * kTwoPi / static_cast<float>(corners);
    float uAcc = 0;
    for (int i = 0; i < corners; ++i) {
        // The 45 degree start turns a four-cornered beam so that its sides lie along P and S: the
        // corners fall at 45, 135, 225 and 315 degrees.
        double angle = double(stepDegrees * i + 45) * double(kDegToRad);
        dVec3 offset = (P * std::sin(angle) + S * std::cos(angle)) * double(radius);
        nearA[i] = static_cast<Vector3>(a + offset);
        nearB[i] = static_cast<Vector3>(b + offset);
        uAcc += uStep;
        u[i] = uAcc;
    }
    const float v = static_cast<float>(length);
    for (int i = 0; i < corners; ++i) {
        int e = (i + 1) % corners;
        addQuad(nearA[i], nearB[i], nearB[e], nearA[e], Vector2(u[i], 0), Vector2(u[i], v), Vector2(u[e], v),
                Vector2(u[e], 0));
    }
    // With two corners the beam is a flat strip with a face on either side, and its ends have no
    // area to cap.
    if (bEndCaps && corners > 2) {
        for (int j = 1; j <= corners - 2; ++j) {
            // Both caps are fans from corner 0 with the same point order. The inverted call at the
            // a end makes them face opposite ways.
            addTriangleInv(nearA[j + 1], nearA[j], nearA[0]);
            addTriangle(nearB[j + 1], nearB[j], nearB[0]);
        }
    }
}

void ProceduralGeneratorLibrary::addFourQuadTube(Vector3 a, Vector3 b, float thickness) {
    // Tested before normalizing, since the axes of the cross-section are derived from this
    // direction.
    if (!usableDirection(b - a)) {
        host::Log::warning("ProcGenLib::addFourQuadTube: tube from " + host::text::formatVector(a) + " to " +
                           host::text::formatVector(b) + " has no length! Skipping...");
        return;
    }
    Vector3 dir = (b - a).normalized();
    Vector3 P = getPerpendicular(dir);
    Vector3 Q = Vector3::cross(dir, P);
    // A corner lies half the thickness from the axis along P and Q, on the side given by the sign
    // table. The tube gets four side quads and stays open at both ends.
    auto corner = [&](Vector3 end, int j) {
        return end + P * (fourQuad_signs[j][0] * thickness * 0.5f) + Q * (fourQuad_signs[j][1] * thickness * 0.5f);
    };
    for (int j = 0; j < 4; ++j) {
        int k = (j + 1) % 4;
        addQuad(corner(a, j), corner(a, k), corner(b, k), corner(b, j));
    }
}

// v is 1 along the edge a-d and 0 along b-c, while u goes from 0 at a and b to 1 at c and d.
void ProceduralGeneratorLibrary::addQuadUVMirrorY(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    addQuad(a, b, c, d, Vector2(0, 1), Vector2(0, 0), Vector2(1, 0), Vector2(1, 1));
}

void ProceduralGeneratorLibrary::addQuadUVMirrorY(bool bSwap, Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    if (bSwap)
        addQuadUVMirrorY(d, c, b, a);
    else
        addQuadUVMirrorY(a, b, c, d);
}

void ProceduralGeneratorLibrary::translate(Vector3 p) {
    // Moves what has been built so far and leaves the texture coordinates alone, so a mapping made
    // from positions keeps the values from before the move.
    for (Vector3& q : points) q += p;
}

}  // namespace procmesh
