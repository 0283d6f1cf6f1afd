// Brush faces as mesh data: one submesh per run of equal material, texture coordinates projected
// automatically or from a projection stored on the face.
#include <algorithm>
#include <cmath>
#include <map>

#include "geometry/Brush.h"
#include "host/render/Mesh.h"

namespace geom {

namespace {

constexpr double kTexScale = 2.8;    // [Units: m] per texture repeat
constexpr double kStoreyBand = 3.2;  // [Units: m] walls restart V at the bottom of each band

TexCoords project(const dWinding& w, const dVec3& axisU, const dVec3& axisV, const dVec3& origin,
                  double scale) {
    TexCoords r;
    r.reserve(w.size());
    for (const dVec3& p : w.p) {
        dVec3 d = p - origin;
        r.emplace_back(static_cast<float>(axisU.dotProduct(d) / scale),
                       static_cast<float>(axisV.dotProduct(d) / scale));
    }
    return r;
}

}  // namespace

MeshArrays Brush::convertBrushSidesToMesh(SideList& sides, std::vector<MaterialPtr>& matsFromSides) {
    MeshArrays mesh;
    mesh.name = "BrushMesh";
    if (sides.empty()) return mesh;

    // Stable sort by name, then by the first appearance of each material, so that two materials
    // sharing a name still form one run each.
    std::map<const SurfaceMaterial*, size_t> firstSeen;
    for (size_t i = 0; i < sides.size(); ++i) firstSeen.emplace(sides[i]->material.get(), i);
    std::stable_sort(sides.begin(), sides.end(), [&](const BrushSidePtr& a, const BrushSidePtr& b) {
        std::string na = a->getMatName(), nb = b->getMatName();
        if (na != nb) return na < nb;
        return firstSeen[a->material.get()] < firstSeen[b->material.get()];
    });

    MaterialPtr current = sides.front()->material;
    matsFromSides = {current};
    std::vector<int32_t> ids;
    for (const BrushSidePtr& s : sides) {
        if (s->material != current) {
            mesh.submeshes.push_back(std::move(ids));
            ids.clear();
            current = s->material;
            matsFromSides.push_back(current);
        }
        if (!s->winding) continue;
        const dWinding& w = *s->winding;
        // A sliver too thin to give a plane of its own shows the normal of the face it came from.
        host::Vector3 outward = static_cast<host::Vector3>(-w.tryGetPlane().value_or(s->plane).normal);
        TexCoords tc = s->externalTexCoords && !s->externalTexCoords->empty() ? *s->externalTexCoords
                                                                              : computeSideTexCoords(*s);
        const int32_t base = static_cast<int32_t>(mesh.positions.size());
        for (size_t i = 0; i < w.size(); ++i) {
            mesh.positions.push_back(static_cast<host::Vector3>(w.p[i]));
            mesh.normals.push_back(outward);
            mesh.uv.push_back(i < tc.size() ? tc[i] : host::Vector2(0, 0));
        }
        for (int32_t i = 0; i + 2 < static_cast<int32_t>(w.size()); ++i)
            ids.insert(ids.end(), {base, base + i + 1, base + i + 2});
    }
    if (!ids.empty()) {
        mesh.submeshes.push_back(std::move(ids));
    } else {
        matsFromSides.pop_back();  // the last run had no polygon: its material has no submesh
    }
    return mesh;
}

TexCoords Brush::computeSideTexCoords(const BrushSide& bs) {
    if (!bs.winding) return {};
    const dWinding& w = *bs.winding;
    if (w.size() < 2) return TexCoords(w.size(), host::Vector2(0, 0));
    const dVec3& n = bs.plane.normal;
    const dVec3& p0 = w.p[0];
    dVec3 axis1, origin;
    if (bs.plane.isWallPlane()) {
        dVec3 c = bs.plane.getCenterPoint();
        axis1 = dVec3::up;
        origin = {c.x, std::floor(p0.y / kStoreyBand) * kStoreyBand, c.z};
    } else if (bs.plane.isUpFacing()) {
        axis1 = dVec3::const001;
    } else {
        axis1 = (p0 - w.p[1]).normalized();
        origin = p0;
    }
    dVec3 axis2 = axis1.crossProduct(n);
    return project(w, axis2, axis1, origin, kTexScale);
}

void Brush::calcTexCoords2(BrushSide& bs, const dVec3& corner, double /*traveled*/) {
    auto td = std::make_shared<TexCoordsDef>();
    bs.savedTexCoordsDef = td;
    td->corner = corner;
    td->scale = kTexScale;
    if (bs.plane.isWallPlane())
        td->axis1 = dVec3::up;
    else if (bs.winding && bs.winding->size() >= 2)
        td->axis1 = (bs.winding->p[0] - bs.winding->p[1]).normalized();
    td->axis2 = td->axis1.crossProduct(bs.plane.normal);
    calcSideTexCoordsForTexDef(bs, *td);
}

void Brush::calcSideTexCoordsForTexDef(BrushSide& bs, const TexCoordsDef& td) {
    if (!bs.winding) return;
    if (td.scale == 0) {
        bs.externalTexCoords = TexCoords(bs.winding->size(), host::Vector2(0, 0));
        return;
    }
    bs.externalTexCoords = project(*bs.winding, td.axis2, td.axis1, td.corner, td.scale);
}

std::shared_ptr<host::Mesh> toHostMesh(const MeshArrays& arrays) {
    auto mesh = host::Mesh::create(arrays.name);
    mesh->setVertices(arrays.positions);
    if (!arrays.normals.empty()) mesh->setNormals(arrays.normals);
    if (!arrays.uv.empty()) mesh->setUV(0, arrays.uv);
    mesh->setSubMeshCount(static_cast<int>(arrays.submeshes.size()));
    for (size_t i = 0; i < arrays.submeshes.size(); ++i)
        mesh->setTriangles(arrays.submeshes[i], static_cast<int>(i));
    return mesh;
}

}  // namespace geom
