/*
 * Turns melee hits on a tree into harvested items and carries the tree from one cutting stage to
 * the next. The stage is read from the type of the LoadableObject on the same object, and the leaf
 * test, the last-stage test and the choice of the next stage all work from that code. A hit rolls
 * for the harvest first and then goes to DestroyableBase as damage; the kill handler puts the next
 * stage where the old one stood.
 */
#include "items/Tree.h"

#include "characters/AI_Target.h"
#include "characters/PlayerExpSkillsEvents.h"
#include "characters/TestVMAnim.h"
#include "foundation/LoadableObject.h"
#include "host/core/Random.h"
#include "items/WeaponManager.h"

HOST_REGISTER(Tree)
HOST_REGISTER(TreeDamageDef)

void Tree::awake() {
    DestroyableBase::awake();
    if (!lo) lo = getComponent<LoadableObject>();
    // Health is not part of what writeTo keeps, so each awake starts the stage at its full three
    // hits.
    health = kStageHealth;
}

SharedPrefabCode Tree::stage() const {
    if (const LoadableObject* l = lo.get()) return l->type;
    // Covers a call made before awake has filled lo.
    if (const LoadableObject* l = getComponent<LoadableObject>()) return l->type;
    return SharedPrefabCode::Bad;
}

bool Tree::hasLeaves(SharedPrefabCode s) {
    auto c = static_cast<int>(s);
    return c >= 31 && c <= 33;
}

bool Tree::isLastStage(SharedPrefabCode s) {
    auto c = static_cast<int>(s);
    return c >= 43 && c <= 45;
}

int Tree::harvestChance(ItemType atkItem) {
    switch (atkItem) {
        case ItemType::WP_Fire_Axe:
        case ItemType::WP_Ice_Axe: return 100;
        case ItemType::Crowbar:
        case ItemType::HeavyWrench:
        case ItemType::MetalPipe: return 50;
        default: return 25;
    }
}

bool Tree::applyDamage(ItemType atkItem, AI_Target* attacker, int32_t, DamageType dmgType) {
    if (dmgType != DamageType::Melee) return false;
    if (attacker && attacker->isPlayer()) {
        // "d <= c": 51 and 26 in 100 for the lesser tools.
        if (host::Random::range(0, 100) <= harvestChance(atkItem)) {
            ItemType tt = ItemType::Wood;
            // The second roll is drawn only for a tree with leaves: 51 to 99 gives fibres, 49 in
            // 100, and the rest wood.
            if (hasLeaves(stage()) && host::Random::range(0, 100) > 50) tt = ItemType::PlantFibers;
            giveHarvestedItem(tt);
        }
    }
    // The base gets 1 in place of the caller's damage, so an axe and a pipe need the same number
    // of hits.
    return DestroyableBase::applyDamage(atkItem, attacker, 1, DamageType::Melee);
}

void Tree::giveHarvestedItem(ItemType tt) {
    TestVMAnim* player = TestVMAnim::Singleton.get();
    PlayerExpSkillsEvents::onPlayerHarvestedSomethingFromTree(player, this, tt);
    if (player) player->giveWeapon(tt, 1);
}

void Tree::onDestroyableKilled() {
    // Read before the kill, because both branches below depend on the stage that was just cut.
    SharedPrefabCode s = stage();
    baseKill();
    if (SharedPrefabCode next = nextTreeCutStage(s); next != SharedPrefabCode::Bad) {
        // A scene template's copy starts inactive as its template; the next stage stands at once.
        if (LoadableObject* n = PrefabCachingSystem::instantiateLoadableObject(next, transform()))
            n->sceneObject().setActive(true);
    } else if (isLastStage(s)) {
        // Reached when there is no next stage; the range test keeps a tree of an unknown stage
        // from counting as cut down.
        PlayerExpSkillsEvents::onTreeFullyCutDown(TestVMAnim::Singleton.get(), this);
    }
}
