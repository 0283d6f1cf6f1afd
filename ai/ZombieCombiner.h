// Merges a zombie's skinned mesh pieces that are still attached into one renderer per level of
// detail, in place of the pieces in its LOD group; rebuilt after every lost limb. Merged meshes are
// cached for the whole game by level and body state, so zombies with the same wounds share a mesh.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ai/ZombieBodyParts.h"
#include "host/core/Object.h"
#include "host/render/LODGroup.h"

namespace host {
class Material;
class Mesh;
class SkinnedMeshRenderer;
}  // namespace host
class AI_Zombie;

// The pieces and the merged object of one level of detail.
struct ZCLod {
    std::vector<host::Ref<host::Renderer>> renderers;  // weak: as the LOD group listed them at creation
    host::Ref<host::SceneObject> combined;             // weak: carries the merged renderer
};

class ZombieCombiner : public host::Component {
    HOST_COMPONENT(ZombieCombiner, host::Component)
public:
    host::Ref<AI_Zombie> myZ;            // weak
    std::vector<ZCLod> zLods;
    host::Ref<host::LODGroup> lg;        // weak
    std::vector<host::LOD> lods;         // working copy of the group's levels
    bool testBuildCombinedInstance = false;  // editor button

    void buildCombinedInstance();
    void fbuildCombinedInstance() { buildCombinedInstance(); }
    static std::vector<std::string> getBoneNames(const host::SkinnedMeshRenderer& mr);

    void awake() override;
    static void describe(host::TypeBuilder<ZombieCombiner>& t);

private:
    bool m_lodsRead = false;
};

// One cached merge.
struct ZCCached {
    BodyState bs;
    int32_t lod = 0;
    std::shared_ptr<host::Mesh> m;          // shared
    std::vector<std::string> bones;         // bone names in bone order
    std::shared_ptr<host::Material> mat;    // shared
};

class ZombieCombinerCache : public host::Component {
    HOST_COMPONENT(ZombieCombinerCache, host::Component)
public:
    static inline host::Ref<ZombieCombinerCache> Singleton;
    std::vector<ZCCached> cached;  // in the order made; never released

    static ZombieCombinerCache* getSingleton();  // made on first use, kept across scene loads
    static const ZCCached* findCached(int32_t lod, const BodyState& bs);
    static void addCached(int32_t lod, const BodyState& bs, std::shared_ptr<host::Mesh> m,
                          std::vector<std::string> bones, std::shared_ptr<host::Material> mat);
};
