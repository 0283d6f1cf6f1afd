/*
 * Decides whether a hit triangle of a marked object counts as grass, and answers point queries for
 * the skip zones and the scene-wide hook. Setup copies the mesh's triangle lists and, in colour
 * mode, a grass flag per vertex; the triangle query then works on these copies alone. It runs
 * setup itself only while the copy is empty, so a mesh swapped later goes unnoticed until setup is
 * called again.
 */
#include "environment/GrassableMesh.h"

#include "host/anim/SkinnedMeshCombiner.h"
#include "host/core/Log.h"
#include "host/core/Text.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "host/render/Texture2D.h"
#include "host/terrain/Terrain.h"
#include "house/Polyline.h"

using namespace host;

HOST_REGISTER(GrassableMesh)
HOST_REGISTER(DontPlaceGrassOnMyChildren)
HOST_REGISTER(SkipGrassZoneXZ)
HOST_REGISTER(GrassGenPlugin)

void GrassableMesh::describe(TypeBuilder<GrassableMesh>& t) {
    t.field("bAlwaysIsGrass", &GrassableMesh::bAlwaysIsGrass)
        .field("bUseMeshColors", &GrassableMesh::bUseMeshColors)
        .field("grassMatIndex", &GrassableMesh::grassMatIndex)
        .field("DebugPrintGrassMeshInfo", &GrassableMesh::DebugPrintGrassMeshInfo)
        .field("bautoAddForChildren", &GrassableMesh::bautoAddForChildren);
    t.method("fDebugPrintGrassMeshInfo", &GrassableMesh::fDebugPrintGrassMeshInfo)
        .method("autoAddForChildren", &GrassableMesh::autoAddForChildren)
        .method("detectGrassMatOnTargetMesh", &GrassableMesh::detectGrassMatOnTargetMesh);
}

void GrassableMesh::clearMesh() {
    m.reset();
    meshTris.clear();
    meshSubmeshes.clear();
}

void GrassableMesh::setupGrassable() {
    myTerrain = Ref<Terrain>(getComponent<Terrain>());
    if (myTerrain) return;  // terrains are judged by their paint layer
    // A mesh held by UncombinedMeshRef takes precedence over the one in the mesh filter.
    if (auto* ref = getComponent<UncombinedMeshRef>(); ref && ref->originalMesh) {
        setupForMesh(ref->originalMesh);
        return;
    }
    if (auto* mf = getComponent<MeshFilter>()) {
        setupForMesh(mf->sharedMesh());
        return;
    }
    Log::info("GrassableMesh::setupGrassable: " + sceneObject().name() + " has no mesh filter");
    clearMesh();
}

void GrassableMesh::setupForMesh(std::shared_ptr<Mesh> nm) {
    if (!nm) {
        clearMesh();
        return;
    }
    m = nm;
    meshTris = nm->triangles();
    meshSubmeshes.clear();
    for (int s = 0; s < nm->subMeshCount(); ++s) meshSubmeshes.push_back(nm->submeshTriangles(s));
    // Flags of an earlier mesh must go even when the new one has no colours; in colour mode a
    // vertex without a flag is not grass.
    isGrasVert.clear();
    if (bUseMeshColors && nm->hasColors() && !nm->colors().empty()) {
        const auto& cols = nm->colors();
        isGrasVert.resize(cols.size());
        for (size_t i = 0; i < cols.size(); ++i) isGrasVert[i] = isGrassColor(cols[i]);
    }
}

bool GrassableMesh::isTriangleGrass(int triangleIndex) {
    if (bAlwaysIsGrass) return true;
    // On a terrain, or without a mesh, the list stays empty, so setup is tried again on each such
    // call and the answer is false.
    if (meshTris.empty()) setupGrassable();
    if (meshTris.empty()) return false;
    // A hit index outside the mesh (none, or a stale mesh) is not grass.
    if (triangleIndex < 0 || static_cast<size_t>(triangleIndex) * 3 + 2 >= meshTris.size()) return false;
    // Triangle 4 takes entries 12, 13 and 14, so the check above demands at least 15 entries.
    int32_t a = meshTris[3 * triangleIndex], b = meshTris[3 * triangleIndex + 1], c = meshTris[3 * triangleIndex + 2];
    if (bUseMeshColors) {
        auto grassy = [&](int32_t v) { return v >= 0 && static_cast<size_t>(v) < isGrasVert.size() && isGrasVert[v]; };
        return grassy(a) && grassy(b) && grassy(c);
    }
    // The submesh is found by comparing the three vertex indices in the same order. The break
    // leaves only the inner loop, so if two submeshes hold the same triangle the later one wins;
    // without a match the triangle counts as submesh 0.
    int found = 0;
    for (size_t s = 0; s < meshSubmeshes.size(); ++s) {
        const auto& tris = meshSubmeshes[s];
        for (size_t i = 0; i + 2 < tris.size(); i += 3)
            if (tris[i] == a && tris[i + 1] == b && tris[i + 2] == c) {
                found = static_cast<int>(s);
                break;
            }
    }
    return found == grassMatIndex;
}

void GrassableMesh::detectGrassMatOnTargetMesh() {
    auto* mr = getComponent<MeshRenderer>();
    if (!mr) return;
    // Stays 0 when no main texture has "grass" in its name, in any letter case; otherwise the
    // first match wins.
    grassMatIndex = 0;
    const auto& mats = mr->sharedMaterials();
    for (size_t i = 0; i < mats.size(); ++i) {
        std::shared_ptr<Texture2D> tex = mats[i] ? mats[i]->mainTexture() : nullptr;
        if (tex && text::toLower(tex->name()).find("grass") != std::string::npos) {
            grassMatIndex = static_cast<int32_t>(i);
            return;
        }
    }
}

namespace {
void addMarks(Transform& t) {
    // Recurses over a copy of the child list, children before parent. Objects already marked are
    // skipped, so a second run adds nothing.
    for (Transform* c : std::vector<Transform*>(t.children())) addMarks(*c);
    if (!t.sceneObject().getComponent<GrassableMesh>()) t.sceneObject().addComponent<GrassableMesh>();
}
}  // namespace

void GrassableMesh::autoAddForChildren() { addMarks(transform()); }

void GrassableMesh::fDebugPrintGrassMeshInfo() { Log::info("GrasMatIndex is " + std::to_string(grassMatIndex)); }

void SkipGrassZoneXZ::cachePolylineRef() { pl = Ref<house::Polyline>(getComponent<house::Polyline>()); }

bool SkipGrassZoneXZ::isInsideXZ(float x, float z) const {
    // Until cachePolylineRef has found a polyline, the zone excludes nothing.
    house::Polyline* p = pl.get();
    return p && p->isInsideXZ(x, z);
}


bool GrassGenPlugin::canPlaceGrassSafe(Vector3 p) {
    // With no plugin registered, every point is allowed.
    GrassGenPlugin* g = Singleton.get();
    return !g || g->canPlaceGrass(p);
}
