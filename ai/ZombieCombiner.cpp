/*
 * Replaces the separate skinned pieces of a zombie with one merged renderer per level of detail.
 * awake copies the levels from the LOD group; buildCombinedInstance then filters out cut-off
 * pieces, takes a matching mesh from the cache or merges a new one, and hands the changed levels
 * back to the group. The body state is the cache key while the bRemoved marks decide what gets
 * merged, so both must be up to date before a build, or a mesh is stored under the wrong key.
 */
#include "ai/ZombieCombiner.h"

#include "ai/AI_Zombie.h"
#include "foundation/Extensions.h"
#include "host/anim/SkinnedMeshCombiner.h"
#include "host/core/World.h"
#include "host/render/Renderer.h"

HOST_REGISTER(ZombieCombiner)
HOST_REGISTER(ZombieCombinerCache)

namespace {

// A piece of a lower level counts as cut off through its own mark or that of its level-0 piece, so
// marking level 0 is enough for the levels that refer to it. A renderer without a marker counts as
// attached.
bool isCutOff(const host::Renderer& r) {
    if (auto* p = r.getComponent<ZombieBodyPartMesh>()) {
        if (p->bRemoved) return true;
        if (host::SceneObject* lod0 = p->lod0ref.get())
            if (auto* q = lod0->getComponent<ZombieBodyPartMesh>(); q && q->bRemoved) return true;
    }
    return false;
}

}  // namespace

void ZombieCombiner::awake() {
    myZ = getComponent<AI_Zombie>();
    lg = getComponent<host::LODGroup>();
    zLods.clear();
    if (host::LODGroup* g = lg.get()) {
        lods = g->getLODs();
        // zLods keeps the original pieces because a build overwrites the renderers in lods with
        // the merged one. A rebuild after another lost limb must start from the pieces again.
        for (const host::LOD& l : lods) zLods.push_back({l.renderers, nullptr});
        m_lodsRead = true;
    }
}

std::vector<std::string> ZombieCombiner::getBoneNames(const host::SkinnedMeshRenderer& mr) {
    std::vector<std::string> out;
    // A missing bone still gets an entry, so each position in the list matches the bone index the
    // mesh uses.
    for (const auto& b : mr.bones()) out.push_back(b ? b->sceneObject().name() : std::string());
    return out;
}

void ZombieCombiner::buildCombinedInstance() {
    if (!m_lodsRead) return;
    AI_Zombie* z = myZ.get();
    bool madeNew = false;
    for (size_t i = 0; i < zLods.size() && i < lods.size(); ++i) {
        ZCLod& level = zLods[i];
        std::vector<host::Ref<host::SkinnedMeshRenderer>> pieces;
        for (const auto& r : level.renderers)
            if (auto* smr = dynamic_cast<host::SkinnedMeshRenderer*>(r.get()); smr && !isCutOff(*smr)) pieces.push_back(smr);
        // The merged object is made once per level and reused by later builds, which swap the mesh
        // on it.
        if (!level.combined) {
            host::SceneObject* o = host::createObject("LOD" + std::to_string(i) + "_combined");
            o->transform().setParent(&transform(), false);
            o->transform().setLocalEulerAngles({-90, 0, 0});
            o->transform().setLocalPosition(host::Vector3::zero());
            level.combined = o;
            madeNew = true;
        }
        host::SceneObject* co = level.combined.get();
        auto* comb = co->getComponent<host::SkinnedMeshCombiner>();
        if (!comb) comb = &co->addComponent<host::SkinnedMeshCombiner>();
        comb->smRenderers = pieces;
        host::SkinnedMeshRenderer* merged = nullptr;
        const BodyState bs = z ? z->bs : BodyState();
        // The hit points into the cache's vector and is used up inside this block, since addCached
        // below may move the entries.
        if (const ZCCached* hit = ZombieCombinerCache::findCached(int32_t(i), bs)) {
            // Every cached bone must be found again, else the mesh would skin to a missing bone.
            std::vector<host::Ref<host::Transform>> bones;
            bool complete = true;
            for (const std::string& n : hit->bones) {
                host::Transform* b = TransformDeepChildExtension::FindDeepChild(transform(), n);
                if (!b) {
                    complete = false;
                    break;
                }
                bones.push_back(b);
            }
            if (complete) {
                merged = co->getComponent<host::SkinnedMeshRenderer>();
                if (!merged) merged = &co->addComponent<host::SkinnedMeshRenderer>();
                // The mesh is shared between zombies, but the bones are looked up by name under
                // this zombie, so it follows its own skeleton.
                merged->setBones(bones);
                merged->setRootBone(TransformDeepChildExtension::FindDeepChild(transform(), "Bip01"));
                merged->setSharedMesh(hit->m);
                merged->setSharedMaterial(hit->mat);
            }
        }
        if (!merged) {
            merged = comb->doMerge(false, true);
            if (merged)
                ZombieCombinerCache::addCached(int32_t(i), bs, merged->sharedMesh(), getBoneNames(*merged),
                                               merged->sharedMaterial());
        }
        // With no merged renderer the level keeps its pieces active and its LOD entry unchanged.
        if (!merged) continue;
        merged->setUpdateWhenOffscreen(true);
        for (const auto& r : level.renderers)
            if (host::Renderer* pr = r.get()) pr->sceneObject().setActive(false);
        lods[i].renderers = {host::Ref<host::Renderer>(merged)};
    }
    if (host::LODGroup* g = lg.get()) g->setLODs(lods);
    // An inactive zombie is left alone, because the second call would switch it on.
    if (madeNew && sceneObject().activeSelf()) {
        sceneObject().setActive(false);
        sceneObject().setActive(true);
    }
}

void ZombieCombiner::describe(host::TypeBuilder<ZombieCombiner>& t) {
    t.field("testBuildCombinedInstance", &ZombieCombiner::testBuildCombinedInstance)
        .method("fbuildCombinedInstance", &ZombieCombiner::fbuildCombinedInstance);
}

// The reference is weak, so if the cache object is destroyed the next call makes a new, empty one.
ZombieCombinerCache* ZombieCombinerCache::getSingleton() {
    if (ZombieCombinerCache* c = Singleton.get()) return c;
    host::SceneObject* o = host::createObject("ZombieCombinerCache");
    host::keepAcrossLoads(o);
    Singleton = &o->addComponent<ZombieCombinerCache>();
    return Singleton.get();
}

// The earliest match wins. The returned pointer holds until the next addCached.
const ZCCached* ZombieCombinerCache::findCached(int32_t lod, const BodyState& bs) {
    ZombieCombinerCache* c = getSingleton();
    for (const ZCCached& e : c->cached)
        if (e.lod == lod && e.bs.isTheSame(bs)) return &e;
    return nullptr;
}

void ZombieCombinerCache::addCached(int32_t lod, const BodyState& bs, std::shared_ptr<host::Mesh> m,
                                    std::vector<std::string> bones, std::shared_ptr<host::Material> mat) {
    getSingleton()->cached.push_back({BodyState(bs), lod, std::move(m), std::move(bones), std::move(mat)});
}
