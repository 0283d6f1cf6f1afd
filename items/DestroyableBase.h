// Breakable objects (doors, planks, crates, panes): integer health, one damage entry that reports a
// kill, and a kill operation each kind replaces. A static registry of live breakables lets zombies
// pick the nearest obstacle to break, approaching it from its marker points.
#pragma once

#include <cstdint>
#include <vector>

#include "host/core/Object.h"
#include "host/math/Math.h"
#include "items/DamageType.h"
#include "items/ItemType.h"

class AI_Target;
namespace host {
class Collider;
}

// A marker around a breakable object from which attackers approach it.
class ApproachPos : public host::Component {
    HOST_COMPONENT(ApproachPos, host::Component)
};

class DestroyableBase : public host::Component {
    HOST_COMPONENT(DestroyableBase, host::Component)
public:
    int32_t health = 1;       // -1 once killed
    int32_t startHealth = 0;  // full health
    host::Ref<host::Collider> col;                        // weak: the object's own collider
    std::vector<host::Ref<ApproachPos>> approachPositions;  // weak: scene data

    static std::vector<host::Ref<DestroyableBase>> destroyables;  // every live breakable, in creation order

    virtual void onDestroyableKilled();  // base: the object is removed
    // True when this call killed the object.
    virtual bool applyDamage(ItemType atkItem, AI_Target* attacker, int32_t dmg, DamageType dmgType);

    host::Vector3 getPosOrCenter() const;            // the collider's bounds centre, else the position
    host::Vector3 getApproachPos(int index) const;   // the marker's position, else getPosOrCenter
    float getApprochDistSq(host::Vector3 t, int i) const;
    int findNearest(host::Vector3 to) const;         // 0..3, the lower index on ties
    // The registered breakable nearest to lastPoint, skipping ignoreList; none when none remain.
    static DestroyableBase* findNearest(host::Vector3 lastPoint, const std::vector<host::Ref<DestroyableBase>>* ignoreList);

    void awake() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<DestroyableBase>& t);
};
