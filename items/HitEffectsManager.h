// What a hit shows: the surface matter of the hit point picks impact particles, a bullet-hole decal
// and an impact sound. The matter comes from the render material under the point, is flesh for
// characters, zombies and birds, and a physic material named exactly "Wood" or "Glass" overrides
// it. The same component makes the debris of breaking glass and wood and places decals for others.
// One per map; its templates and materials are set on the scene object.
#pragma once

#include <memory>
#include <vector>

#include "host/core/Object.h"
#include "host/math/Math.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/render/Material.h"
#include "host/render/Mesh.h"
#include "host/render/ParticleSystem.h"
#include "items/MatterType.h"

class HitEffectsManager : public host::Component {
    HOST_COMPONENT(HitEffectsManager, host::Component)
public:
    static inline host::Ref<HitEffectsManager> Singleton;  // set when it starts
    static inline int32_t layer_decals = -1;  // "Decals", looked up when one is created
    static inline int32_t layer_zombie = -1;  // "Zombie"
    static inline int32_t layer_bird = -1;    // "Bird"
    static constexpr int32_t kWaterLayer = 4;

    host::Ref<host::SceneObject> meshEmitter_glass;  // weak: templates, scene data
    host::Ref<host::SceneObject> meshEmitter_wood;
    host::Ref<host::SceneObject> metalHitEffect, sandHitEffect, stoneHitEffect, woodHitEffect;
    host::Ref<host::SceneObject> waterLeakEffect;
    host::Ref<host::SceneObject> waterHitEffect;
    std::vector<host::Ref<host::SceneObject>> fleshHitEffects, glassHitEffects;
    std::vector<std::shared_ptr<host::Material>> decal_blood;  // shared
    std::vector<std::shared_ptr<host::Material>> decal_bhit_metal, decal_bhit_stone, decal_bhit_wood,
        decal_bhit_flesh, decal_bhit_glass;
    std::shared_ptr<host::PhysicMaterial> phys_defaultMat;  // stands in for a collider without one
    host::Quaternion upQ = host::Quaternion::identity();

    // The impact of a hit; false only when the hit has no collider.
    bool HandleHit(const host::Ray& r, const host::RaycastHit& hit);
    // A copy of `effect` at the hit point facing along the normal (or upQ); with bParentToHit it
    // becomes a child of the hit collider. Answers the copy; none for no template.
    host::SceneObject* SpawnHitEffect(const host::RaycastHit& hit, host::SceneObject* effect, bool bParentToHit,
                                      bool bAlwaysUp);
    void applyDecal(const host::Ray& r, const host::RaycastHit& h, float scale,
                    const std::shared_ptr<host::Material>& mat);
    void shootDecal(const host::Ray& r, float scale, const std::shared_ptr<host::Material>& mat);
    static std::shared_ptr<host::Material> getRandDec(const std::vector<std::shared_ptr<host::Material>>& mats);
    static host::SceneObject* getRandomEffect(const std::vector<host::Ref<host::SceneObject>>& gos);
    std::shared_ptr<host::Material> getRandomBloodDecalMat() const { return getRandDec(decal_blood); }
    host::PhysicMaterial* selectMaterialForCollider(const host::Collider* col) const;
    static bool isBloodAllowed();
    static bool isDecalSpawnAllowed();

    host::SceneObject* instantiateGlassMeshEffect(const std::shared_ptr<host::Mesh>& meshToUse);
    host::SceneObject* instantiateWoodMeshEffect(const std::shared_ptr<host::Mesh>& meshToUse);
    host::SceneObject* instantiateGlassMeshEffectAtObject(const std::shared_ptr<host::Mesh>& meshToUse,
                                                          host::SceneObject& at);
    host::SceneObject* instantiateWoodMeshEffectAtObject(const std::shared_ptr<host::Mesh>& meshToUse,
                                                         host::SceneObject& at);
    void doGlassMeshEffect(host::SceneObject& go);
    void doWoodMeshEffect(host::SceneObject& go);
    static void doGlassMeshEffect_safe(host::SceneObject& go);

    void awake() override;
    void start() override { Singleton = this; }
    static void describe(host::TypeBuilder<HitEffectsManager>& t);

private:
    host::SceneObject* meshEffect(host::SceneObject* emitter, const std::shared_ptr<host::Mesh>& meshToUse);
};

// Classifies a collider's physic material by name.
class MatterHelper {
public:
    static MatterType determineType(const host::Collider* c);
    static MatterType determineType(const host::RaycastHit& rh) { return determineType(rh.collider.get()); }
    static MatterType determineType(const host::SceneObject* go);
};
