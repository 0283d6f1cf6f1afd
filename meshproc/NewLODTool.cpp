/*
 * Turns the level definitions in lods into child objects with reduced meshes and sets them on the
 * object's level-of-detail group. Each buildLODs run first destroys the earlier result, then
 * computes a collapse order for every submesh, and only then cuts the triangle lists for each
 * definition. The cutting works on permuted indices, which go back to source indices before a mesh
 * receives them. removeLOD and buildSingleLowestLOD rebuild at once, while addLOD only changes the
 * definitions.
 */
#include "meshproc/NewLODTool.h"

#include <algorithm>

#include "host/core/Editor.h"
#include "host/core/Log.h"
#include "host/core/Reflection.h"
#include "host/core/World.h"
#include "host/render/MeshFilter.h"
#include "meshproc/ExtraCollaper.h"
#include "meshproc/ProgressiveMesh.h"
#include "meshproc/SubmeshedMeshDivider.h"

namespace meshproc {

using host::Log;
using host::Mesh;
using host::MeshFilter;
using host::MeshRenderer;
using host::SceneObject;

// Does nothing without a renderer, a filter or the registered type. An existing marker is reused,
// so repeated builds overwrite its field instead of stacking components; a filter without a mesh
// stores an empty handle.
void recordUncombinedSource(MeshRenderer* mr) {
    if (!mr) return;
    auto* mf = mr->getComponent<MeshFilter>();
    const host::TypeInfo* type = host::TypeRegistry::find("UncombinedMeshRef");
    if (!mf || !type) return;
    SceneObject& go = mf->sceneObject();
    host::Component* marker = go.getComponent(*type);
    if (!marker) marker = go.addComponent(*type);
    const host::FieldInfo* field = marker ? type->findField("originalMesh") : nullptr;
    if (field && field->set)
        field->set(static_cast<host::Object*>(marker),
                   host::Value(mf->sharedMesh() ? mf->sharedMesh()->handle() : host::Handle{}));
}

// The percentage is derived from the levels already listed, so it has to be computed before the
// new one is appended.
void NewLODTool::addLOD() {
    LODDef d;
    d.percentage = nextLODPercentage(lods);
    lods.push_back(d);
}

// An index out of range is ignored and does not trigger a rebuild.
void NewLODTool::removeLOD(int i) {
    if (i < 0 || size_t(i) >= lods.size()) return;
    lods.erase(lods.begin() + i);
    buildLODs(true);
}

void NewLODTool::clearConfiguration() {
    lods.clear();
    clearLODs();
}

void NewLODTool::buildSingleLowestLOD() {
    clearConfiguration();
    addLOD();
    // Replaces the percentage addLOD chose; 0 makes buildLODs pass a fraction of 0 to the
    // reduction.
    lods.back().percentage = 0;
    buildLODs(true);
}

void NewLODTool::clearLODs() {
    // Children are found by name prefix alone, so a hand-made child whose name starts with LOD
    // goes too.
    destroyChildrenStartingWith(sceneObject(), "LOD");
    if (auto* g = getComponent<host::LODGroup>()) host::destroyNow(g);
}

int32_t NewLODTool::MapVertex(const std::vector<int32_t>& map, int32_t a, int32_t mx) {
    // The namespace must be spelled out: the plain name would find this member and recurse without
    // end.
    return meshproc::MapVertex(map, a, mx);
}

// The returned indices are still in permuted order; the caller must send them through
// permutedTrisInv before use with the source vertices.
std::vector<int32_t> NewLODTool::buildIndices(float frac, const LODSubmesh& sub) {
    return reduceTriangles(sub.map, sub.permutedTris, levelVertexLimit(sub.map.size(), frac, sub.minResolution));
}

void NewLODTool::buildLODs(bool bParamCanQuitGUI) {
    clearLODs();
    submeshes.clear();
    SceneObject& self = sceneObject();
    auto* ownFilter = getComponent<MeshFilter>();
    auto* ownRenderer = getComponent<MeshRenderer>();
    std::shared_ptr<Mesh> source = ownFilter ? ownFilter->sharedMesh() : nullptr;
    if (!source) {
        Log::warning("NewLODTool: " + self.name() + " has no mesh to reduce");
        return;
    }
    const auto& positions = source->vertices();
    for (int s = 0; s < source->subMeshCount(); ++s) {
        LODSubmesh rec;
        const auto& list = source->submeshTriangles(s);
        LODGen3().ProgressiveMesh(positions, list, rec.map, rec.permutation, rec.minResolution);
        // Only a permutation covering every vertex can be applied and inverted. Otherwise the
        // index lists stay empty.
        if (rec.permutation.size() == positions.size()) {
            rec.permutedTris = list;
            for (int32_t& i : rec.permutedTris) i = rec.permutation[i];
            rec.permutedTrisInv.assign(rec.permutation.size(), 0);
            // With permutation {2, 0, 1} the inverse is {1, 2, 0}: source vertex 0 becomes 2, and
            // entry 2 leads back to 0.
            for (size_t i = 0; i < rec.permutation.size(); ++i) rec.permutedTrisInv[rec.permutation[i]] = int32_t(i);
        }
        // Stored even when its lists are empty, so that record k keeps matching submesh k and its
        // material slot.
        submeshes.push_back(std::move(rec));
    }

    host::LODGroup& group = lodGroupOf(self);
    std::vector<std::vector<host::Ref<host::Renderer>>> levels;
    const auto materials = ownRenderer ? ownRenderer->sharedMaterials() : std::vector<std::shared_ptr<host::Material>>{};
    // Numbering starts at 1 when the original serves as level 0, else at 0. The names need the LOD
    // prefix for clearLODs to find them.
    int number = 0;
    if (useOriginalMeshAsFirstLOD) {
        MeshRenderer* levelRenderer = ownRenderer;
        if (moveOriginalMeshFirstLodToSeparateGameObject) {
            SceneObject* lod0 = createChild(self, "LOD0");
            auto& r = lod0->addComponent<MeshRenderer>();
            r.setSharedMaterials(materials);
            lod0->addComponent<MeshFilter>().setSharedMesh(source);
            lod0->setStatic(true);
            SubmeshedMeshDivider::setGameObjectScaleInLightmap(lod0, 0.1f);
            // The child now draws the source mesh, so leaving the own renderer on would draw it
            // twice.
            if (ownRenderer) ownRenderer->setEnabled(false);
            levelRenderer = &r;
        }
        recordUncombinedSource(levelRenderer);
        levels.push_back({levelRenderer});
        number = 1;
    }
    for (const LODDef& def : lods) {
        SceneObject* child = createChild(self, "LOD" + std::to_string(number));
        auto& r = child->addComponent<MeshRenderer>();
        r.setSharedMaterials(materials);
        r.setCastShadows(false);
        r.setReceiveShadows(false);
        auto& mf = child->addComponent<MeshFilter>();
        auto lm = Mesh::create(source->name() + "_LOD" + std::to_string(number));
        lm->setVertices(positions);
        if (source->hasUV(0)) lm->setUV(0, source->uv(0));
        if (source->hasNormals()) lm->setNormals(source->normals());
        lm->setSubMeshCount(static_cast<int>(submeshes.size()));
        // Out-of-range percentages are clamped: 150 gives 1.0, -5 gives 0 and 40 gives 0.4.
        const float frac = static_cast<float>(std::clamp(def.percentage, 0, 100)) * 0.01f;
        for (size_t k = 0; k < submeshes.size(); ++k) {
            std::vector<int32_t> list = buildIndices(frac, submeshes[k]);
            // The level's vertices were copied in source order, so the permuted indices would
            // otherwise pick the wrong corners.
            for (int32_t& i : list) i = submeshes[k].permutedTrisInv[i];
            lm->setTriangles(std::move(list), static_cast<int>(k));
        }
        // Works on the level's own mesh, after all its submesh lists are set, because the seams
        // lie between submeshes.
        if (bUseExtraCollapser) {
            ExtraCollaper clp;
            clp.minDot = 0.6f;
            clp.meshToUse = lm;
            for (int pass = 0; pass < 3; ++pass) {
                // Rebuilt on each pass, since the previous one has changed the mesh the edges were
                // gathered from.
                clp.BuildBaseData();
                // Each collapse removes a seam edge, so the edge count bounds the pass.
                for (size_t guard = clp.edges.size() + 1; guard > 0 && clp.collapseSingle(); --guard) {
                }
            }
        }
        child->setStatic(true);
        SubmeshedMeshDivider::setGameObjectScaleInLightmap(child, 0.1f);
        // Comes after the last change to the triangles, so the normals fit the reduced surface and
        // not the copied source normals.
        lm->recalculateNormals(normalsSmoothingAngle);
        mf.setSharedMesh(lm);
        levels.push_back({&r});
        ++number;
    }
    std::vector<host::LOD> out;
    const size_t n = levels.size();
    // Heights fall evenly to 0: three levels with multiplier 1 get about 0.67, 0.33 and 0. Without
    // levels the loop is skipped and the group gets an empty list.
    for (size_t k = 0; k < n; ++k)
        out.emplace_back(screenRelativeTransitionHeightMult * (1.0f - float(k + 1) / float(n)), levels[k], 0.0f);
    group.setLODs(std::move(out));
    // Kept last so that the group is complete before the editor pass is ended.
    if (bQuitGUI && bParamCanQuitGUI) host::Editor::endImmediatePass();
}

void NewLODTool::describe(host::TypeBuilder<NewLODTool>& t) {
    using C = NewLODTool;
    // submeshes is not registered, as it is working data that buildLODs clears and computes anew.
    t.field("lods", &C::lods)
        .field("useOriginalMeshAsFirstLOD", &C::useOriginalMeshAsFirstLOD)
        .field("moveOriginalMeshFirstLodToSeparateGameObject", &C::moveOriginalMeshFirstLodToSeparateGameObject)
        .field("normalsSmoothingAngle", &C::normalsSmoothingAngle)
        .field("bQuitGUI", &C::bQuitGUI)
        .field("bUseExtraCollapser", &C::bUseExtraCollapser)
        .field("screenRelativeTransitionHeightMult", &C::screenRelativeTransitionHeightMult);
    t.method("addLOD", &C::addLOD)
        .method("clearConfiguration", &C::clearConfiguration)
        .method("buildSingleLowestLOD", &C::buildSingleLowestLOD)
        .method("clearLODs", &C::clearLODs)
        .method("removeLOD", &C::removeLOD);
}

}  // namespace meshproc
