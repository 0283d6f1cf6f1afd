// A wild animal's body: wolf, spider, rabbit or tiger, by its `soldierType`. Unlike soldiers and
// zombies it carries its behaviour itself: it wanders, notices enemies close by (far once hit),
// chases and bites them or, when it cannot attack, flees; dead, it is a corpse the player harvests
// with melee hits for meat, bones or fangs.
#pragma once

#include "ai/AI_Base.h"

namespace host {
class Animation;
}

#define GENERIC_ANIM_LIST(X) X(None, 0) X(Idle, 1) X(Run, 2) X(Attack, 3) X(Die, 4)
HOST_ENUM(GenericAnim, int32_t, GENERIC_ANIM_LIST)

class AI_Animal : public AI_Base {
    HOST_COMPONENT(AI_Animal, AI_Base)
public:
    // ---- fields, in declaration order ----
    host::Ref<host::Animation> ani;       // weak: the clip player of animals without an animator
    int32_t hitsTaken = 0;                // after the first hit the animal sees far
    GenericAnim curAnim = GenericAnim::None;
    bool bPlayOnce = false;               // an attack is playing: stand and face the enemy
    int32_t health = 25;
    int32_t harvestHitsTaken = 0;
    int32_t friendlyFireHitsTaken = 0;    // unused
    bool bCanAttack = true;               // false: flees from its enemy
    host::Vector3 lastGotoPos;
    float randomRoamDelay = 0.5f;         // [Units: s]
    host::Ray r;                          // the empty ray and hit of the bite
    host::RaycastHit rh;
    float nextRunAwayDelay = 0.0f;        // [Units: s]

    static constexpr int32_t kBiteDamage = 10;
    static constexpr float kBiteDelay = 0.6f;      // [Units: s] from the attack's start
    static constexpr float kBiteNoise = 20.0f;     // [Units: m]

    // ---- replaced virtual operations ----
    bool isAnimal() const override { return true; }
    bool applyDamage(DamageType damageType, AI_Target* attacker, int32_t damage, const host::Ray& ray,
                     const host::RaycastHit& h, host::Collider* c, host::SceneObject* go) override;

    // ---- operations ----
    void setAnim(GenericAnim ga);
    void startPlayOnce(GenericAnim ga);
    bool hasFinishedAttackAnim();
    void rotateYawTowards(host::Vector3 p, float speed);  // at most speed x frame time degrees
    float getAttackRange() const;                         // 4 for a tiger, else 3
    bool isEnemyWithinLooseAttackRange() const;
    int32_t getTotalHarvestHitsPossible() const;          // 8 for a tiger, else 3
    void giveHarvestedItemInternal(ItemType tt);
    void updateAnimalLook();
    void updateRandomRoam();
    void updateAnimalAI_Attack();
    void doAttackDamage();

    void awake() override;
    void start() override;  // the template keeps its agent off: a copy binds where it was placed
    void update() override;
    static void describe(host::TypeBuilder<AI_Animal>& t);

private:
    void die(AI_Target* attacker);
};
