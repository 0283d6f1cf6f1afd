/*
 * Builds reduced clones of the listed renderers' objects and puts them in one level-of-detail
 * group. For each target, fGenLODs copies the mesh, computes a collapse map and a vertex order,
 * reorders the copy, and then cuts one mesh per level from it. Each surviving mesh goes onto a
 * clone of the target placed beside it. The generated list ties the methods together: a build
 * fills it, fClearLODs destroys what it holds and brings the targets back, and the statistics read
 * it. Every build clears the previous one first.
 */
#include "meshproc/AnimatedLODGen.h"

#include <algorithm>

#include "host/core/Log.h"
#include "host/core/Text.h"
#include "host/core/World.h"
#include "host/render/MeshFilter.h"
#include "meshproc/LODTool.h"
#include "meshproc/MeshCleanup.h"
#include "meshproc/ProgressiveMesh.h"
#include "meshproc/RemoveSkinnedMeshIslands.h"

namespace meshproc {

using host::Log;
using host::Mesh;
using host::MeshFilter;
using host::MeshRenderer;
using host::Renderer;
using host::SceneObject;
using host::SkinnedMeshRenderer;

namespace {

// A skinned renderer takes precedence over a mesh filter; the result is null when the object has
// neither.
std::shared_ptr<Mesh> sourceMeshOf(SceneObject& go) {
    if (auto* smr = go.getComponent<SkinnedMeshRenderer>()) return smr->sharedMesh();
    auto* mf = go.getComponent<MeshFilter>();
    return mf ? mf->sharedMesh() : nullptr;
}

// A zero base would divide by zero, so it gives "n/a". Otherwise 150 of 600 gives 25, with two
// decimals.
std::string percentText(int n, int b) {
    if (b == 0) return "n/a";
    return host::text::formatFixed(double(n) / double(b) * 100.0, 2);
}

}  // namespace

int32_t AnimatedLODGenForSingle::MapVertex(int32_t a, int32_t mx) const {
    return meshproc::MapVertex(map, a, mx);
}

// The vertex limit comes from the size of the whole map, not of a submesh. All submeshes are
// therefore reduced with the same map and limit.
void AnimatedLODGenForSingle::setupLOD(Mesh& m, float frac) const {
    const int32_t mx = levelVertexLimit(map.size(), frac, minResolution);
    for (int s = 0; s < m.subMeshCount(); ++s) m.setTriangles(reduceTriangles(map, m.submeshTriangles(s), mx), s);
}

void AnimatedLODGenForSingle::setupLOD_OLD(Mesh& m, float frac) const {
    m.setTriangles(reduceTriangles(map, origTris, levelVertexLimit(map.size(), frac, minResolution)));
}

// Loops because a clone of a clone carries the mark more than once: "Guard(Clone)(Clone)" becomes
// "Guard". Only marks at the very end are removed.
std::string AnimatedLODGen::removeCloneString(std::string name) {
    static const std::string clone = "(Clone)";
    while (name.size() >= clone.size() && name.compare(name.size() - clone.size(), clone.size(), clone) == 0)
        name.erase(name.size() - clone.size());
    return name;
}

bool AnimatedLODGen::PermuteVertices(Mesh& m_orig, const std::vector<int32_t>& permutation) {
    return permuteMeshVertices(m_orig, permutation, true, true);
}

// Destroys the clones still alive, then enables every surviving target and its object, whatever
// their state was before the build. References to objects already gone are skipped, so a repeated
// call does no harm.
void AnimatedLODGen::fClearLODs() {
    for (const auto& ref : generated)
        if (SceneObject* o = ref.get()) host::destroyNow(o);
    for (const auto& ref : tgs)
        if (Renderer* r = ref.get()) {
            r->setEnabled(true);
            r->sceneObject().setActive(true);
        }
    generated.clear();
}

void AnimatedLODGen::fGenLODs() {
    fClearLODs();
    if (levels.empty()) {
        levels = {1.0f, 0.5f, 0.25f, 0.1f};
        maxIslandVerts = {0, 10, 20, 30};
        for (int i = 0; i < 4; ++i) {
            minEdgeLens.push_back(0.000001f);
            minTriangleAreas.push_back(0.000001f);
        }
    }
    const size_t n = levels.size();
    // The loop below indexes all three lists by level, so each needs at least n entries; longer
    // ones are accepted. The old clones are already cleared at this point.
    if (maxIslandVerts.size() < n || minEdgeLens.size() < n || minTriangleAreas.size() < n) {
        Log::error("AnimatedLODGen: " + std::to_string(n) + " levels need as many island, edge and area limits (have " +
                   std::to_string(maxIslandVerts.size()) + ", " + std::to_string(minEdgeLens.size()) + ", " +
                   std::to_string(minTriangleAreas.size()) + "); nothing built");
        return;
    }
    std::vector<std::vector<host::Ref<Renderer>>> perLevel(n);
    host::LODGroup& group = lodGroupOf(sceneObject());
    host::World* world = host::World::current();

    for (const auto& ref : tgs) {
        Renderer* t = ref.get();
        if (!t || !world) continue;
        SceneObject& target = t->sceneObject();
        auto source = sourceMeshOf(target);
        if (!source) {
            Log::warning("AnimatedLODGen: " + target.name() + " has no mesh");
            continue;
        }
        // Everything below works on this copy, which leaves the shared source mesh untouched.
        auto m = source->copy();
        AnimatedLODGenForSingle single;
        // The lists serve only the levels below, so the removals stop at the smallest of them.
        int32_t lowest = m->vertexCount();
        for (float frac : levels) lowest = std::min(lowest, levelVertexLimit(size_t(m->vertexCount()), frac, 0));
        LODGen3().ProgressiveMesh(m->vertices(), m->triangles(), single.map, single.permutation, single.minResolution,
                                  lowest);
        // The target is switched off only after this succeeds, so one whose reordering is refused
        // stays visible and gets no clones.
        if (!PermuteVertices(*m, single.permutation)) continue;
        // Taken after the reordering, so these indices refer to the new vertex order, as the map
        // does.
        single.origTris = m->triangles();
        target.setActive(false);

        for (size_t i = 0; i < n; ++i) {
            const std::string suffix = "_LOD" + std::to_string(i);
            auto levelMesh = m->copy();
            levelMesh->setName(removeCloneString(m->name()) + suffix);
            single.setupLOD(*levelMesh, levels[i]);
            const std::string skipping = "Skipping mesh " + levelMesh->name() +
                                         " because it has 0 tris (was stripped down to 0 by LOD)";
            if (levelMesh->indexCount() == 0) {
                Log::info(skipping);
                continue;
            }
            auto* twin = dynamic_cast<Renderer*>(world->instantiate(*t));
            if (!twin) continue;
            SceneObject& clone = twin->sceneObject();
            // The clone becomes a sibling of the target with the same local placement, so it
            // stands exactly where the target stood.
            clone.transform().setParent(target.transform().parent(), false);
            clone.transform().setLocalPosition(target.transform().localPosition());
            clone.transform().setLocalRotation(target.transform().localRotation());
            clone.transform().setLocalScale(target.transform().localScale());
            clone.setName(removeCloneString(clone.name()) + suffix);
            // Recorded at once so that fClearLODs can find the clone later; the discard branch
            // below takes it off again.
            generated.push_back(&clone);
            auto* smr = clone.getComponent<SkinnedMeshRenderer>();
            auto* mr = clone.getComponent<MeshRenderer>();
            auto* mf = clone.getComponent<MeshFilter>();
            for (int pass = 0; pass < 2; ++pass)
                RemoveSkinnedMeshIslands().removeSkinnedMeshIslands(levelMesh, maxIslandVerts[i], minTriangleAreas[i],
                                                                    minEdgeLens[i]);
            if (smr)
                smr->setSharedMesh(levelMesh);
            else if (mf)
                mf->setSharedMesh(levelMesh);
            // The target was inactive when it was cloned, so the clone has to be switched on
            // explicitly.
            twin->setEnabled(true);
            clone.setActive(true);
            if (smr)
                RemoveEmptySubmeshes::removeEmptySubmeshes(*smr);
            else if (mr)
                RemoveEmptySubmeshes::removeEmptySubmeshes(*mr);
            // Counted a second time because the island and small-triangle removal can empty a mesh
            // that survived the reduction.
            if (levelMesh->indexCount() > 0) {
                perLevel[i].push_back(twin);
            } else {
                Log::info(skipping);
                // This clone was the last one added, so dropping the last entry removes exactly it
                // before it is destroyed.
                generated.pop_back();
                host::destroyNow(twin);
                host::destroyNow(&clone);
            }
        }
    }
    std::vector<host::LOD> out;
    // Each level's height is three quarters of its vertex share: the default shares 1, 0.5, 0.25
    // and 0.1 give 0.75, 0.375, 0.1875 and 0.075. A level whose clones were all skipped still gets
    // its entry, with no renderers.
    for (size_t i = 0; i < n; ++i) out.emplace_back(levels[i] * 0.75f, perLevel[i], 0.0f);
    group.setLODs(std::move(out));
}

void AnimatedLODGen::fPrintLODstats() {
    for (const auto& ref : tgs) {
        // Only skinned targets are reported; the cast also yields null for a target that is gone.
        auto* t = dynamic_cast<SkinnedMeshRenderer*>(ref.get());
        if (!t || !t->sharedMesh()) continue;
        // Index counts are divided by three to get triangles: 1500 indices are 500 triangles.
        const int b = t->sharedMesh()->indexCount();
        Log::info("Base has " + std::to_string(b / 3) + " tris ");
        for (size_t i = 0; i < generated.size(); ++i) {
            SceneObject* o = generated[i].get();
            auto* smr = o ? o->getComponent<SkinnedMeshRenderer>() : nullptr;
            const int c = smr && smr->sharedMesh() ? smr->sharedMesh()->indexCount() : 0;
            Log::info("LOD " + std::to_string(i) + " has " + std::to_string(c / 3) + " tris - " + percentText(c, b) + "%");
        }
    }
}

void AnimatedLODGen::fPrintLODstats_Submeshes() {
    for (const auto& ref : tgs) {
        auto* t = dynamic_cast<SkinnedMeshRenderer*>(ref.get());
        if (!t || !t->sharedMesh()) continue;
        const Mesh& base = *t->sharedMesh();
        for (int k = 0; k < base.subMeshCount(); ++k) {
            const auto& mats = t->sharedMaterials();
            // A mesh can have more submeshes than the renderer has materials, and a slot can be
            // empty; both give an empty name.
            const std::string matName = size_t(k) < mats.size() && mats[k] ? mats[k]->name() : "";
            Log::info("Base[" + std::to_string(k) + "] with " + matName + " has " +
                      std::to_string(base.submeshTriangles(k).size() / 3) + " tris ");
        }
        for (size_t i = 0; i < generated.size(); ++i) {
            SceneObject* o = generated[i].get();
            auto* smr = o ? o->getComponent<SkinnedMeshRenderer>() : nullptr;
            if (!smr || !smr->sharedMesh()) continue;
            const Mesh& lod = *smr->sharedMesh();
            for (int k = 0; k < lod.subMeshCount(); ++k) {
                const int c = static_cast<int>(lod.submeshTriangles(k).size());
                const int b = static_cast<int>(base.submeshTriangles(k).size());
                Log::info("LOD " + std::to_string(i) + " SM " + std::to_string(k) + " has " + std::to_string(c / 3) +
                          " tris - " + percentText(c, b) + "%");
            }
        }
    }
}

void AnimatedLODGen::describe(host::TypeBuilder<AnimatedLODGen>& t) {
    using C = AnimatedLODGen;
    t.field("tgs", &C::tgs)
        .field("levels", &C::levels)
        .field("maxIslandVerts", &C::maxIslandVerts)
        .field("minEdgeLens", &C::minEdgeLens)
        .field("minTriangleAreas", &C::minTriangleAreas)
        .field("genLODs", &C::genLODs)
        .field("clearLODs", &C::clearLODs)
        .field("printLODstats", &C::printLODstats)
        .field("printLODstats_Submeshes", &C::printLODstats_Submeshes);
    t.method("fGenLODs", &C::fGenLODs)
        .method("fClearLODs", &C::fClearLODs)
        .method("fPrintLODstats", &C::fPrintLODstats)
        .method("fPrintLODstats_Submeshes", &C::fPrintLODstats_Submeshes);
}

}  // namespace meshproc
