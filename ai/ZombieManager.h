// The scene's keeper of severed zombie parts: it hands out pooled copies of the limb and head
// templates when a zombie loses a part, and returns them to the pool after a time that depends on
// whether the camera can see them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/ZombieBodyParts.h"
#include "host/core/Object.h"
#include "host/math/Math.h"

namespace host {
class PhysicMaterial;
}

// How long a severed part has been out.
class ObjectTimer : public host::Component {
    HOST_COMPONENT(ObjectTimer, host::Component)
public:
    float spentTime = 0.0f;  // [Units: s]
    static void describe(host::TypeBuilder<ObjectTimer>& t);
};

class ZombieManager : public host::Component {
    HOST_COMPONENT(ZombieManager, host::Component)
public:
    static inline host::Ref<ZombieManager> Singleton;

    static constexpr int kPreload = 10;            // idle instances made of each template at start
    static constexpr int kMaxPerTemplate = 40;     // instances of one template, idle or out
    static constexpr float kMinAge = 15.0f;        // [Units: s] parts younger than this stay
    static constexpr float kInViewAge = 360.0f;    // [Units: s]
    static constexpr float kNearAge = 60.0f;       // [Units: s] out of view within 10 m
    static constexpr float kNearSq = 100.0f;       // [Units: m²]

    std::vector<host::Ref<ObjectTimer>> spawnedPartsToRemoveSoon;  // weak: the parts out in the world
    std::shared_ptr<host::PhysicMaterial> materialFlesh;           // shared: given to severed colliders
    host::Ref<host::SceneObject> Full_Arm_R, Full_Arm_L, Full_Leg_R, Full_Leg_L, Part_Calf_R, Part_Calf_L,
        Part_Thigh_R, Part_Thigh_L, Part_Hand_R, Part_Hand_L, Part_UpperArm_R, Part_UpperArm_L, Part_UpperArmOnly_R,
        Part_UpperArmOnly_L, Part_ForeArm_R, Part_ForeArm_L, Part_ForeArm_NoHand_R, Part_ForeArm_NoHand_L,
        Full_Head;  // weak: templates, each carrying an ObjectTimer
    int32_t checkCounter = 0;

    // A pooled copy of the zone's template at the origin, inactive for the caller to place and show;
    // none without a template, or when the template's pool is used up (a warning).
    host::SceneObject* instantiatePart(HitZone hz, const BodyState& bs);
    host::SceneObject* findPrefabForBodyPart(HitZone hz, const BodyState& bs) const;
    void despawnInternal(host::SceneObject* part);

    // ---- the pool ----
    int idleCount(const host::SceneObject* pfb) const;   // idle instances of a template
    int totalCount(const host::SceneObject* pfb) const;  // idle and out

    void start() override;
    void update() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<ZombieManager>& t);

private:
    struct Pool {
        host::Ref<host::SceneObject> pfb;                 // weak
        std::vector<host::Ref<host::SceneObject>> idle;   // weak
        std::vector<host::Ref<host::SceneObject>> all;    // weak: every instance made
    };
    Pool* poolFor(const host::SceneObject* pfb);
    const Pool* poolFor(const host::SceneObject* pfb) const;
    Pool* poolOfInstance(const host::SceneObject* inst);
    void preload(host::SceneObject* pfb, int n);
    host::SceneObject* makeInstance(Pool& p);
    void removeEntry(size_t i);
    std::vector<Pool> m_pools;
};
