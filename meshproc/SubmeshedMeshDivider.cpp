/*
 * Sorts triangles into boxes by their centroid, so a triangle that crosses a box face goes over
 * whole instead of being cut. DoFullDivide lays a grid over the mesh bounds and calls generateZone
 * per cell, which gets its mesh from generateBoundsMesh and hangs the result under this object.
 * The children are therefore the stored result of a divide, and clearChildren drops them before a
 * new one. The source mesh stays as it is: its renderer is switched off, and DoClear brings it
 * back. SimpleMeshDivider does a single box without submeshes.
 */
#include "meshproc/SubmeshedMeshDivider.h"

#include <algorithm>
#include <cmath>

#include "host/core/Log.h"
#include "host/core/Reflection.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/MeshFilter.h"
#include "host/render/Texture2D.h"
#include "meshproc/ExtraCollaper.h"
#include "meshproc/LODTool.h"
#include "meshproc/NewLODTool.h"

namespace meshproc {

using host::Bounds;
using host::Log;
using host::Mesh;
using host::MeshFilter;
using host::MeshRenderer;
using host::SceneObject;
using host::Vector3;

namespace {

// Compared with raw vertex positions, so this box is in the mesh's local space, not in the world.
// Both test divides use it.
const Bounds kTestBox(Vector3::zero(), Vector3(100, 100, 100));

// The cut meshes keep the source's vertex coordinates, so a child without local offset or rotation
// lines up with the source object.
void placeUnder(SceneObject& child, SceneObject& parent) {
    child.transform().setParent(&parent.transform(), false);
    child.transform().setLocalRotation(host::Quaternion::identity());
    child.transform().setLocalPosition(Vector3::zero());
}

}  // namespace

std::vector<Vector3> SubmeshedMeshDivider::calcCentroids(const Mesh& m, const std::vector<int32_t>& tris) {
    const auto& p = m.vertices();
    std::vector<Vector3> out;
    out.reserve(tris.size() / 3);
    // Entry k belongs to the triangle at tris[3k]; callers rely on this when they go back from a
    // centroid to its corners. Corners (0,0,0), (3,0,0) and (0,3,0) give (1,1,0).
    for (size_t t = 0; t + 2 < tris.size(); t += 3) out.push_back((p[tris[t]] + p[tris[t + 1]] + p[tris[t + 2]]) / 3.0f);
    return out;
}

std::vector<Vector3> SubmeshedMeshDivider::calcCentroids(const Mesh& m) {
    return calcCentroids(m, m.triangles());
}

void SubmeshedMeshDivider::setGameObjectScaleInLightmap(SceneObject* go, float) {
    if (go) (void)go->getComponent<MeshRenderer>();
}

void SubmeshedMeshDivider::clearChildren() {
    const auto& children = transform().children();
    // Goes from the last child to the first, so that removing one does not shift those still to
    // come. Every child goes, not just zones, so keep nothing else under this object.
    for (int i = static_cast<int>(children.size()) - 1; i >= 0; --i) host::destroyNow(&children[i]->sceneObject());
}

std::shared_ptr<Mesh> SubmeshedMeshDivider::generateBoundsMesh(SceneObject& no, int zoneIndex, MeshRenderer* mr,
                                                               const std::shared_ptr<Mesh>& m, const Bounds& b) {
    if (!m) return nullptr;
    const size_t n = size_t(m->vertexCount());
    // The copy loop below reads both uv sets and the normals at each vertex index, so all of them
    // must have n entries.
    if (m->uv(0).size() != n || m->uv(1).size() != n || m->normals().size() != n) {
        Log::error("SubmeshedMeshDivider: mesh " + m->name() +
                   " needs positions, two texture coordinate sets and normals for every vertex");
        return nullptr;
    }
    // Materials are looked up by submesh number further down; one per submesh is the minimum.
    if (!mr || mr->sharedMaterials().size() < size_t(m->subMeshCount())) {
        Log::error("SubmeshedMeshDivider: the renderer of " + m->name() + " has fewer materials than submeshes");
        return nullptr;
    }
    const std::vector<int32_t> all = m->triangles();
    const auto centroids = calcCentroids(*m, all);
    // Counts how many chosen triangles use each vertex; afterwards it matters only whether the
    // count is above 0.
    std::vector<int> uses(n, 0);
    size_t inside = 0;
    for (size_t t = 0; t < centroids.size(); ++t)
        if (b.contains(centroids[t])) {
            ++inside;
            for (int c = 0; c < 3; ++c) ++uses[all[t * 3 + c]];
        }
    // Leaves before a mesh is created or a renderer is added to no.
    if (inside == 0) return nullptr;
    std::vector<int32_t> newIndex(n, -1);
    std::vector<Vector3> pos, nrm;
    std::vector<host::Vector2> uv0, uv1;
    for (size_t i = 0; i < n; ++i)
        if (uses[i] > 0) {
            // The number of vertices kept so far is the new index. Uses {1, 0, 2, 1, 0} give
            // newIndex {0, -1, 1, 2, -1}.
            newIndex[i] = static_cast<int32_t>(pos.size());
            pos.push_back(m->vertices()[i]);
            uv0.push_back(m->uv(0)[i]);
            uv1.push_back(m->uv(1)[i]);
            nrm.push_back(m->normals()[i]);
        }
    auto out = Mesh::create(m->name() + "_zone" + std::to_string(zoneIndex));
    out->setVertices(std::move(pos));
    out->setUV(0, std::move(uv0));
    out->setUV(1, std::move(uv1));
    out->setNormals(std::move(nrm));
    std::vector<SubmeshDef> defs;
    for (int s = 0; s < m->subMeshCount(); ++s) {
        const auto& list = m->submeshTriangles(s);
        // Same formula and same box as in the count above, so a triangle chosen here has had its
        // three vertices kept and no -1 gets into the list. This needs m->triangles() to cover the
        // triangles of all submeshes.
        const auto cs = calcCentroids(*m, list);
        SubmeshDef def{mr->sharedMaterials()[s], {}};
        for (size_t t = 0; t < cs.size(); ++t)
            if (b.contains(cs[t]))
                for (int c = 0; c < 3; ++c) def.tris.push_back(newIndex[list[t * 3 + c]]);
        // Submeshes with nothing in the box are dropped together with their material. If only
        // submeshes 0 and 2 have triangles here, they become 0 and 1, with materials 0 and 2 in
        // that order.
        if (!def.tris.empty()) defs.push_back(std::move(def));
    }
    out->setSubMeshCount(static_cast<int>(defs.size()));
    std::vector<std::shared_ptr<host::Material>> mats;
    for (size_t k = 0; k < defs.size(); ++k) {
        out->setTriangles(std::move(defs[k].tris), static_cast<int>(k));
        mats.push_back(defs[k].mat);
    }
    no.addComponent<MeshRenderer>().setSharedMaterials(std::move(mats));
    return out;
}

SceneObject* SubmeshedMeshDivider::generateZone(int zoneIndes, const Bounds& b) {
    SceneObject* zone = host::createObject("Zone" + std::to_string(zoneIndes));
    // The grass mark belongs to the world environment; it is added by its registered name.
    if (const host::TypeInfo* grass = host::TypeRegistry::find("GrassableMesh")) zone->addComponent(*grass);
    auto* ownFilter = getComponent<MeshFilter>();
    auto mesh = generateBoundsMesh(*zone, zoneIndes, getComponent<MeshRenderer>(),
                                   ownFilter ? ownFilter->sharedMesh() : nullptr, b);
    if (!mesh) {
        // The object had to exist before the mesh, because generateBoundsMesh adds the renderer to
        // it; an empty zone is removed again here.
        host::destroyNow(zone);
        return nullptr;
    }
    zone->setStatic(true);
    zone->addComponent<MeshFilter>().setSharedMesh(mesh);
    if (bAlsoUseDividedColliders) zone->addComponent<host::MeshCollider>().setSharedMesh(mesh);
    placeUnder(*zone, sceneObject());
    if (useNewLodGen) {
        Log::info("Base triangle count of zone " + std::to_string(zoneIndes) + " - " +
                  std::to_string(ExtraCollaper::getMeshFilterTrisCount(*zone)));
        // The options are set before buildSingleLowestLOD because that call starts the work at
        // once; by then the zone has its mesh, renderer and parent.
        auto& tool = zone->addComponent<NewLODTool>();
        tool.screenRelativeTransitionHeightMult = 0.5f;
        tool.bQuitGUI = false;
        tool.bUseExtraCollapser = true;
        tool.buildSingleLowestLOD();
    }
    return zone;
}

void SubmeshedMeshDivider::DoFullDivide() {
    clearChildren();
    if (auto* mr = getComponent<MeshRenderer>()) mr->setEnabled(false);
    Log::info("DoFullDivide");
    auto* mf = getComponent<MeshFilter>();
    if (!mf || !mf->sharedMesh()) {
        Log::warning("DoFullDivide: " + sceneObject().name() + " has no mesh to divide");
        return;
    }
    // Written as a negation so that NaN is turned away too; a zero would divide by zero below.
    if (!(zoneSize > 0)) {
        Log::warning("DoFullDivide: zone size " + std::to_string(zoneSize) + " must be above 0");
        return;
    }
    const Bounds B = mf->sharedMesh()->bounds();
    const Vector3 size = B.size(), lo = B.min(), hi = B.max();
    int count[3];
    Vector3 cell;
    for (int a = 0; a < 3; ++a) {
        // A flat axis still gets one zone, or the piece would vanish.
        count[a] = std::max(1, static_cast<int>(std::ceil(size[a] / zoneSize)));
        // zoneSize is an upper limit, not the exact width: 1200 with zoneSize 500 gives ceil(2.4)
        // = 3 zones of 400.
        cell[a] = size[a] / static_cast<float>(count[a]);
    }
    for (int x = 0; x < count[0]; ++x)
        for (int y = 0; y < count[1]; ++y)
            for (int z = 0; z < count[2]; ++z) {
                const int k[3] = {x, y, z};
                Vector3 zmin, zmax;
                for (int a = 0; a < 3; ++a) {
                    // The upper face of zone k and the lower face of zone k + 1 come from the same
                    // expression, so no rounding gap opens between neighbours. With a single zone
                    // the bounds are taken as they are.
                    zmin[a] = count[a] == 1 ? lo[a] : lo[a] + cell[a] * static_cast<float>(k[a]);
                    zmax[a] = count[a] == 1 ? hi[a] : lo[a] + cell[a] * static_cast<float>(k[a] + 1);
                }
                Bounds box;
                box.setMinMax(zmin, zmax);
                // Gives each cell its own number: with counts {3, 1, 2}, cell (2, 0, 1) becomes (2
                // * 1 + 0) * 2 + 1 = 5. Empty cells leave gaps in the numbering.
                generateZone((x * count[1] + y) * count[2] + z, box);
            }
    // The source collider goes off only when the zones carry their own; otherwise it stays as the
    // one to hit.
    if (bAlsoUseDividedColliders)
        if (auto* c = getComponent<host::Collider>()) c->setEnabled(false);
}

void SubmeshedMeshDivider::DoTestDivide() {
    clearChildren();
    Log::info("DoTestDivide");
    generateZone(2018, kTestBox);
    if (auto* mr = getComponent<MeshRenderer>()) mr->setEnabled(false);
}

void SubmeshedMeshDivider::DoClear() {
    clearChildren();
    // Switches both on whatever their state was before the divide.
    if (auto* mr = getComponent<MeshRenderer>()) mr->setEnabled(true);
    if (auto* c = getComponent<host::Collider>()) c->setEnabled(true);
}

void SubmeshedMeshDivider::describe(host::TypeBuilder<SubmeshedMeshDivider>& t) {
    using C = SubmeshedMeshDivider;
    t.field("bAlsoUseDividedColliders", &C::bAlsoUseDividedColliders)
        .field("zoneSize", &C::zoneSize)
        .field("useNewLodGen", &C::useNewLodGen)
        .field("useExtraCollapser", &C::useExtraCollapser)
        .field("bDoTestDivide", &C::bDoTestDivide)
        .field("bDoFullDivide", &C::bDoFullDivide)
        .field("bDoClear", &C::bDoClear);
    t.method("DoTestDivide", &C::DoTestDivide).method("DoFullDivide", &C::DoFullDivide).method("DoClear", &C::DoClear);
}

// ---- SimpleMeshDivider ----

std::vector<Vector3> SimpleMeshDivider::calcCentroids(const Mesh& m) {
    return SubmeshedMeshDivider::calcCentroids(m);
}

std::shared_ptr<Mesh> SimpleMeshDivider::generateBoundsMesh(int zoneIndex, const Mesh& m,
                                                            const std::vector<Vector3>& centroids, const Bounds& b) {
    const std::vector<int32_t> all = m.triangles();
    const size_t n = size_t(m.vertexCount());
    std::vector<int32_t> newIndex(n, -1);
    std::vector<int32_t> tris;
    // First pass: 0 only marks a vertex as needed, -1 means not needed. The centroids must come
    // from this same mesh, in the order of m.triangles().
    for (size_t t = 0; t < centroids.size() && t * 3 + 2 < all.size(); ++t)
        if (b.contains(centroids[t]))
            for (int c = 0; c < 3; ++c) newIndex[all[t * 3 + c]] = 0;
    std::vector<Vector3> pos, nrm;
    std::vector<host::Vector2> uv;
    const bool hasUV = m.uv(0).size() == n, hasNormals = m.normals().size() == n;
    for (size_t i = 0; i < n; ++i)
        if (newIndex[i] == 0) {
            // Replaces the mark by the real index. Each i is visited once, so a real index of 0 is
            // not taken for a mark.
            newIndex[i] = static_cast<int32_t>(pos.size());
            pos.push_back(m.vertices()[i]);
            if (hasUV) uv.push_back(m.uv(0)[i]);
            if (hasNormals) nrm.push_back(m.normals()[i]);
        }
    // Needs a second pass, because the final indices are known only after all kept vertices have
    // been numbered.
    for (size_t t = 0; t < centroids.size() && t * 3 + 2 < all.size(); ++t)
        if (b.contains(centroids[t]))
            for (int c = 0; c < 3; ++c) tris.push_back(newIndex[all[t * 3 + c]]);
    // Created even when no triangle lies in the box: the result is then an empty mesh, not null.
    auto out = Mesh::create(m.name() + "_zone" + std::to_string(zoneIndex));
    out->setVertices(std::move(pos));
    if (hasUV) out->setUV(0, std::move(uv));
    if (hasNormals) out->setNormals(std::move(nrm));
    out->setTriangles(std::move(tris));
    return out;
}

void SimpleMeshDivider::DoTestDivide() {
    Log::info("DoTestDivide");
    auto* mf = getComponent<MeshFilter>();
    if (!mf || !mf->sharedMesh()) {
        Log::warning("DoTestDivide: " + sceneObject().name() + " has no mesh to divide");
        return;
    }
    const Mesh& m = *mf->sharedMesh();
    auto mesh = generateBoundsMesh(2018, m, calcCentroids(m), kTestBox);
    // Each call adds another TestObj; earlier ones are left in place.
    SceneObject* go = host::createObject("TestObj");
    go->addComponent<MeshFilter>().setSharedMesh(mesh);
    auto& col = go->addComponent<host::MeshCollider>();
    col.setSharedMesh(mesh);
    col.setConvex(true);
    auto& r = go->addComponent<MeshRenderer>();
    auto tex = host::Texture2D::create(1, 1);
    tex->setPixel(0, 0, host::Color::green());
    tex->apply();
    r.material()->setMainTexture(tex);
    r.material()->setColor(host::Color::green());
    placeUnder(*go, sceneObject());
}

void SimpleMeshDivider::describe(host::TypeBuilder<SimpleMeshDivider>& t) {
    t.field("bDoTestDivide", &SimpleMeshDivider::bDoTestDivide);
    t.method("DoTestDivide", &SimpleMeshDivider::DoTestDivide);
}

}  // namespace meshproc
