/*
 * Builds coarser versions of a mesh by collapsing its vertices in a fixed order. A generator
 * yields a collapse map and a permutation; once the mesh is reordered, a level needs only a
 * shorter triangle list over the same vertices. buildLODs clears the old output, has
 * generateLODsForSingleObj make the renderers of each object, and gathers them by level into a
 * LODGroup. The map, permutation and triangles are overwritten for each object, so one object's
 * levels must be finished before the next begins. The preview component animates one mesh by the
 * same steps, and the report reads a finished group.
 */
#include "meshproc/LODTool.h"

#include <algorithm>
#include <unordered_map>

#include "host/core/Editor.h"
#include "host/core/Log.h"
#include "host/core/Text.h"
#include "host/core/World.h"
#include "host/math/Mathf.h"
#include "meshproc/MeshCleanup.h"
#include "meshproc/ProgressiveMesh.h"
#include "meshproc/SubmeshedMeshDivider.h"

namespace meshproc {

using host::Log;
using host::Mesh;
using host::MeshFilter;
using host::MeshRenderer;
using host::Renderer;
using host::SceneObject;
using host::SkinnedMeshRenderer;

void LODDef::describe(host::StructBuilder<LODDef>& s) {
    s.field("percentage", &LODDef::percentage).field("trianglesCount", &LODDef::trianglesCount);
}

// Repeated adding gives 66, 33, 28, 23, 18, 13, 8, 3, then 1 from there on, because 3 - 5 and 1 -
// 5 are both negative. A last value of exactly 5 gives 0, since zero is not replaced.
int32_t nextLODPercentage(const std::vector<LODDef>& lods) {
    if (lods.empty()) return 66;
    if (lods.size() == 1) return 33;
    int32_t p = lods.back().percentage - 5;
    return p < 0 ? 1 : p;
}

namespace {

// perm[i] is the place element i moves to, not the place it comes from: {a, b, c} with {2, 0, 1}
// becomes {b, c, a}. The order must be as long as src, with targets in range and none repeated, or
// a slot would keep its default value.
template <typename T>
std::vector<T> permuted(const std::vector<T>& src, const std::vector<int32_t>& perm) {
    std::vector<T> out(src.size());
    for (size_t i = 0; i < src.size(); ++i) out[perm[i]] = src[i];
    return out;
}

float clampedFraction(int32_t percentage) {
    return static_cast<float>(std::clamp(percentage, 0, 100)) * 0.01f;
}

}  // namespace

bool permuteMeshVertices(Mesh& m, const std::vector<int32_t>& perm, bool perSubmesh, bool withSkin) {
    const size_t n = size_t(m.vertexCount());
    bool fits = perm.size() == n;
    // The whole order is checked before anything is written, since a bad entry would index outside
    // the arrays below.
    for (size_t i = 0; fits && i < n; ++i) fits = perm[i] >= 0 && size_t(perm[i]) < n;
    if (!fits) {
        Log::warning("PermuteVertices: the order of " + std::to_string(perm.size()) + " does not fit mesh " +
                     m.name() + " of " + std::to_string(n) + " vertices; left as it is");
        return false;
    }
    std::vector<std::vector<int32_t>> lists;
    if (perSubmesh)
        for (int s = 0; s < m.subMeshCount(); ++s) lists.push_back(m.submeshTriangles(s));
    else
        lists.push_back(m.triangles());
    // A corner must follow its vertex: if vertex 4 moves to place 9, each 4 in the triangle lists
    // becomes 9. Positions and triangles therefore have to be changed together.
    for (auto& l : lists)
        for (int32_t& t : l) t = perm[t];
    // All reordered arrays are built before the first set call, so each one is read from the mesh
    // in its old order.
    auto positions = permuted(m.vertices(), perm);
    // An array whose length differs from the vertex count is skipped, as the order has no entry
    // for its extra elements or would read past its end.
    const bool uv = m.hasUV(0) && m.uv(0).size() == n, normals = m.hasNormals() && m.normals().size() == n;
    const bool weights = withSkin && !m.boneWeights().empty(), tangents = withSkin && !m.tangents().empty();
    auto newUV = uv ? permuted(m.uv(0), perm) : std::vector<host::Vector2>{};
    auto newNormals = normals ? permuted(m.normals(), perm) : std::vector<host::Vector3>{};
    auto newWeights = weights ? permuted(m.boneWeights(), perm) : std::vector<host::BoneWeight>{};
    auto newTangents = tangents ? permuted(m.tangents(), perm) : std::vector<host::Vector4>{};
    m.setVertices(std::move(positions));
    if (uv) m.setUV(0, std::move(newUV));
    if (normals) m.setNormals(std::move(newNormals));
    if (weights) m.setBoneWeights(std::move(newWeights));
    if (tangents) m.setTangents(std::move(newTangents));
    if (perSubmesh) {
        for (size_t s = 0; s < lists.size(); ++s) m.setTriangles(std::move(lists[s]), static_cast<int>(s));
    } else {
        m.setTriangles(std::move(lists[0]));
    }
    return true;
}

host::LODGroup& lodGroupOf(SceneObject& go) {
    if (auto* g = go.getComponent<host::LODGroup>()) return *g;
    return go.addComponent<host::LODGroup>();
}

SceneObject* createChild(SceneObject& parent, const std::string& name) {
    SceneObject* go = host::createObject(name);
    go->transform().setParent(&parent.transform(), false);
    go->transform().setLocalPosition(host::Vector3::zero());
    go->transform().setLocalRotation(host::Quaternion::identity());
    go->transform().setLocalScale(host::Vector3::one());
    return go;
}

void destroyChildrenStartingWith(SceneObject& parent, const std::string& prefix) {
    const auto& children = parent.transform().children();
    // Destroying a child shortens the list, so going from the end keeps the remaining indices
    // valid.
    for (int i = static_cast<int>(children.size()) - 1; i >= 0; --i) {
        SceneObject& child = children[i]->sceneObject();
        // Searching backwards from position 0 can match only at the very start of the name, which
        // makes this a prefix test.
        if (child.name().rfind(prefix, 0) == 0) host::destroyNow(&child);
    }
}

// ---- LODTool ----

void LODTool::addLOD() {
    LODDef d;
    d.percentage = nextLODPercentage(lods);
    lods.push_back(d);
}

void LODTool::removeLOD(int i) {
    if (i < 0 || size_t(i) >= lods.size()) return;
    lods.erase(lods.begin() + i);
    // The levels are rebuilt at once so that the scene matches the shortened list.
    buildLODs(true);
}

void LODTool::clearConfiguration() {
    lods.clear();
    clearLODs();
}

void LODTool::buildSingleLowestLOD() {
    clearConfiguration();
    addLOD();
    // The first added level would be 66 percent; 0 asks for the fewest vertices that
    // levelVertexLimit allows.
    lods.back().percentage = 0;
    buildLODs(true);
}

void LODTool::clearLODs() {
    SceneObject& self = sceneObject();
    // The levels of an unskinned source are children named LOD0, LOD1 and so on. The prefix also
    // matches any other direct child whose name begins with LOD, so such names should be kept for
    // generated objects.
    destroyChildrenStartingWith(self, "LOD");
    if (auto* g = self.getComponent<host::LODGroup>()) host::destroyNow(g);
    if (auto* list = self.getComponent<LODToolObjectsList>())
        for (const auto& ref : list->multiLODObjects) {
            SceneObject* o = ref.get();
            // The listed references are weak, so an object destroyed since it was listed is
            // skipped.
            if (!o) continue;
            for (int i = 1; i <= 9; ++i)
                if (host::Transform* t = self.transform().find(o->name() + "_LOD" + std::to_string(i)))
                    host::destroyNow(&t->sceneObject());
        }
}

// Old output goes first, because the new levels reuse the same names and the group is filled
// afresh. A list beside the tool replaces the tool's own object as the source, even when the list
// is empty.
void LODTool::buildLODs(bool bExitGUI) {
    clearLODs();
    SceneObject& self = sceneObject();
    auto* list = self.getComponent<LODToolObjectsList>();
    objList = list;
    std::vector<SceneObject*> objects;
    if (list) {
        for (const auto& ref : list->multiLODObjects)
            if (SceneObject* o = ref.get()) objects.push_back(o);
    } else {
        objects.push_back(&self);
    }
    // levels[k] collects the k-th renderer of every object, so that they switch together. Two
    // objects with three renderers each give three levels of two renderers. An object that
    // returned fewer is simply absent from the later levels.
    std::vector<std::vector<host::Ref<Renderer>>> levels;
    for (SceneObject* o : objects) {
        auto renderers = generateLODsForSingleObj(*o);
        for (size_t k = 0; k < renderers.size(); ++k) {
            if (levels.size() <= k) levels.emplace_back();
            levels[k].push_back(renderers[k]);
        }
    }
    host::LODGroup& group = lodGroupOf(self);
    for (int i = 0; i < group.lodCount(); ++i)
        Log::info("OLD lod " + std::to_string(i) + " screenRelativeTransitionHeight " +
                  host::text::formatFloat(group.getLODs()[i].screenRelativeTransitionHeight));
    std::vector<host::LOD> out;
    const size_t n = levels.size();
    for (size_t k = 0; k < n; ++k) {
        // The heights fall in equal steps to 0: three levels get about 0.667, 0.333 and 0. With no
        // levels the loop is skipped and the group receives an empty list.
        float height = 1.0f - static_cast<float>(k + 1) / static_cast<float>(n);
        Log::info("New lod " + std::to_string(k) + " screenRelativeTransitionHeight " + host::text::formatFloat(height));
        out.emplace_back(height, levels[k], 0.0f);
    }
    group.setLODs(std::move(out));
    if (bExitGUI) host::Editor::endImmediatePass();
}

// Returns an empty list when there is no mesh or the reorder fails, so the object then adds
// nothing to the group. Otherwise the renderers come in order of level, which buildLODs relies on
// when it groups them by position.
std::vector<Renderer*> LODTool::generateLODsForSingleObj(SceneObject& go) {
    auto* mf = go.getComponent<MeshFilter>();
    auto* smr = go.getComponent<SkinnedMeshRenderer>();
    auto* mr = go.getComponent<MeshRenderer>();
    std::shared_ptr<Mesh> working;
    if (mf) {
        if (bMakeVerticesUnique) {
            // The mesh chosen here is itself reordered further down. This branch works on the
            // filter's own copy; the other two change the shared mesh, which other users of that
            // mesh will see too.
            working = mf->mesh();
            MeshRemoveDuplicatedVertices::removeAllDuplicatedVertices(working);
        } else {
            working = mf->sharedMesh();
        }
    } else if (smr) {
        working = smr->sharedMesh();
    } else {
        Log::info("no mr or smr");
        return {};
    }
    if (!working) {
        Log::warning("LODTool: " + go.name() + " has no mesh to reduce");
        return {};
    }

    // These are outputs of the generator and are reset so that nothing from the previous object
    // remains.
    map.clear();
    permutation.clear();
    minResolution = -1;
    LODGen3().ProgressiveMesh(working->vertices(), working->triangles(), map, permutation, minResolution);
    if (!permuteMeshVertices(*working, permutation, false, true)) return {};
    // Read only after the reorder, because the map speaks of vertices by their new numbers.
    // Triangles taken earlier would be collapsed along the wrong vertices.
    origTris = working->triangles();

    std::vector<Renderer*> result;
    // Used in the names of generated levels: they start at 1 when the source itself serves as
    // level 0, and at 0 otherwise.
    int number = 0;
    if (useOriginalMeshAsFirstLOD) {
        if (mr)
            result.push_back(mr);
        else if (smr)
            result.push_back(smr);
        number = 1;
    }
    for (const LODDef& def : lods) {
        const std::string suffix = "_LOD" + std::to_string(number);
        SceneObject* level = nullptr;
        Renderer* levelRenderer = nullptr;
        MeshFilter* levelFilter = nullptr;
        SkinnedMeshRenderer* levelSkin = nullptr;
        // An unskinned level becomes a child with identity placement, so it lies exactly over its
        // source. A skinned one becomes a sibling and copies the source's local placement to the
        // same end.
        if (!smr) {
            level = createChild(go, "LOD" + std::to_string(number));
        } else {
            level = host::createObject(go.name() + suffix);
            level->transform().setParent(go.transform().parent(), false);
            level->transform().setLocalPosition(go.transform().localPosition());
            level->transform().setLocalRotation(go.transform().localRotation());
            level->transform().setLocalScale(go.transform().localScale());
        }
        Log::info("Generated " + level->name() + " for " + go.name());
        if (!smr) {
            auto& r = level->addComponent<MeshRenderer>();
            if (mr) r.setSharedMaterials(mr->sharedMaterials());
            levelFilter = &level->addComponent<MeshFilter>();
            levelRenderer = &r;
        } else {
            levelSkin = &level->addComponent<SkinnedMeshRenderer>();
            levelSkin->setSharedMaterials(smr->sharedMaterials());
            // The level is driven by the source's own bones, so both follow the same animation.
            levelSkin->setRootBone(smr->rootBone());
            levelSkin->setBones(smr->bones());
            levelRenderer = levelSkin;
        }
        // A percentage of 66 becomes the fraction 0.66, and values outside 0 to 100 are clamped
        // first.
        std::vector<int32_t> indices = buildIndices(clampedFraction(def.percentage));
        auto lm = Mesh::create(working->name() + suffix);
        // Each level carries the full vertex array, and only its triangle list is shorter. The
        // indices therefore stay valid without renumbering, and the bone weights and other
        // per-vertex data can be copied as they are.
        lm->setVertices(working->vertices());
        if (working->hasUV(0)) lm->setUV(0, working->uv(0));
        if (working->hasTangents()) lm->setTangents(working->tangents());
        if (working->hasNormals()) lm->setNormals(working->normals());
        lm->setTriangles(std::move(indices));
        if (working->hasBoneWeights()) lm->setBoneWeights(working->boneWeights());
        lm->setBindPoses(working->bindPoses());
        if (!smr) level->setStatic(true);
        SubmeshedMeshDivider::setGameObjectScaleInLightmap(level, 0.1f);
        // Done once the reduced triangles are in place, because the normals copied above belong to
        // the full surface.
        lm->recalculateNormals(normalsSmoothingAngle);
        if (levelFilter) levelFilter->setSharedMesh(lm);
        if (levelSkin) levelSkin->setSharedMesh(lm);
        result.push_back(levelRenderer);
        ++number;
    }
    return result;
}

// Relies on map, origTris and minResolution as left by the object generated last, so it has
// meaning only after the generator and the reorder have run for that object.
std::vector<int32_t> LODTool::buildIndices(float frac) const {
    int32_t mx = levelVertexLimit(map.size(), frac, minResolution, bIgnoreMinResolution);
    return reduceTriangles(map, origTris, mx);
}

bool LODTool::PermuteVertices(const std::vector<int32_t>& perm, Mesh& m_orig) {
    return permuteMeshVertices(m_orig, perm, false, true);
}

int32_t LODTool::MapVertex(int32_t a, int32_t mx) const {
    // The namespace is needed: inside the class the plain name would find this member and not the
    // free function.
    return meshproc::MapVertex(map, a, mx);
}

void LODTool::describe(host::TypeBuilder<LODTool>& t) {
    t.field("lods", &LODTool::lods)
        .field("useOriginalMeshAsFirstLOD", &LODTool::useOriginalMeshAsFirstLOD)
        .field("normalsSmoothingAngle", &LODTool::normalsSmoothingAngle)
        .field("bIgnoreMinResolution", &LODTool::bIgnoreMinResolution)
        .field("bMakeVerticesUnique", &LODTool::bMakeVerticesUnique);
    t.method("addLOD", &LODTool::addLOD)
        .method("clearConfiguration", &LODTool::clearConfiguration)
        .method("buildSingleLowestLOD", &LODTool::buildSingleLowestLOD)
        .method("clearLODs", &LODTool::clearLODs)
        .method("removeLOD", &LODTool::removeLOD);
}

void LODToolObjectsList::describe(host::TypeBuilder<LODToolObjectsList>& t) {
    t.field("multiLODObjects", &LODToolObjectsList::multiLODObjects);
}

// ---- LODGenTester1 ----

void LODGenTester1::start() {
    auto* mf = getComponent<MeshFilter>();
    if (!mf) return;
    mf_orig = mf;
    // Taking the filter's own copy keeps the reorder and the triangle changes of each frame away
    // from the shared mesh.
    m_orig = mf->mesh();
    // Time is counted from here, so the sweep begins at its lowest level whenever the component
    // starts.
    m_startTime = host::Time::time();
    setupLOD();
}

void LODGenTester1::setupLOD() {
    if (!m_orig) return;
    map.clear();
    permutation.clear();
    minResolution = -1;
    LODGen3().ProgressiveMesh(m_orig->vertices(), m_orig->triangles(), map, permutation, minResolution);
    // If this fails during the first setup, origTris stays empty and update does nothing.
    if (!permuteMeshVertices(*m_orig, permutation, false, false)) return;
    origTris = m_orig->triangles();
}

void LODGenTester1::update() {
    if (origTris.empty() || !m_orig) return;
    // At the default speed of 0.25, t rises from 0 to 1 in four seconds and falls back in the next
    // four; after six seconds it is 0.5.
    float t = host::mathf::pingPong((host::Time::time() - m_startTime) * speed, 1.0f);
    int32_t mx = levelVertexLimit(map.size(), t, minResolution);
    // Each frame starts again from the full triangle list. Reducing the previous result would lose
    // triangles that have to return on the way up.
    m_orig->setTriangles(reduceTriangles(map, origTris, mx));
    if (MeshFilter* mf = mf_orig.get()) mf->setMesh(m_orig);
}

void LODGenTester1::MergeVertices() {
    if (!m_orig) return;
    const auto& pos = m_orig->vertices();
    std::vector<int32_t> tris = m_orig->triangles();
    std::unordered_map<VertexKey, int32_t, VertexKeyHash> first;
    // try_emplace keeps an existing entry, so the corner met first decides: if vertices 4 and 9
    // share a key and 4 comes first, both corners become 4. The vertex arrays are untouched, and 9
    // merely goes unused.
    for (int32_t& i : tris) i = first.try_emplace(VertexKey(pos[i]), i).first->second;
    m_orig->setTriangles(std::move(tris));
}

void LODGenTester1::describe(host::TypeBuilder<LODGenTester1>& t) {
    t.field("speed", &LODGenTester1::speed);
    t.method("MergeVertices", &LODGenTester1::MergeVertices);
}

// ---- InspectorPrintLodInfo ----

void InspectorPrintLodInfo::PrintLODInfo() {
    auto* group = getComponent<host::LODGroup>();
    if (!group) {
        Log::info(sceneObject().name() + " has no LODGroup!");
        return;
    }
    const int count = group->lodCount();
    for (int i = 0; i < count; ++i) {
        int indices = 0;
        for (const auto& ref : group->getLODs()[i].renderers) {
            // The cast gives null for an empty reference as well as for other renderer kinds, so
            // skinned levels are not counted.
            auto* r = dynamic_cast<MeshRenderer*>(ref.get());
            if (!r) continue;
            auto* mf = r->getComponent<MeshFilter>();
            // Indices are summed over all renderers of the level and divided by three once: 300
            // and 150 indices are reported as 150 triangles.
            if (mf && mf->sharedMesh()) indices += mf->sharedMesh()->indexCount();
        }
        Log::info("LOD " + std::to_string(i) + "/" + std::to_string(count) + " - " + std::to_string(indices / 3) +
                  " triangles.");
    }
}

void InspectorPrintLodInfo::describe(host::TypeBuilder<InspectorPrintLodInfo>& t) {
    t.field("bPrintLODInfo", &InspectorPrintLodInfo::bPrintLODInfo);
    t.method("PrintLODInfo", &InspectorPrintLodInfo::PrintLODInfo);
}

}  // namespace meshproc
