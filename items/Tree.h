// A tree the player chops with melee tools. Each stage takes three melee hits, each of which may
// yield wood (or plant fibres while the tree has leaves); a broken stage is replaced by the next
// stage of the same tree, down to the last stump, after which the tree is gone. The stage is the
// tree's world-object code, so a saved tree needs no record of its own.
#pragma once

#include "host/core/BinaryRecord.h"
#include "items/DestroyableBase.h"
#include "items/SharedPrefabCode.h"

class LoadableObject;

class Tree : public DestroyableBase {
    HOST_COMPONENT(Tree, DestroyableBase)
public:
    static constexpr int32_t kStageHealth = 3;  // melee hits per stage

    host::Ref<LoadableObject> lo;  // weak: the loadable on this object; its type is the stage

    // Only melee counts, always as one hit; the player's hits may harvest. True when this hit
    // broke the stage.
    bool applyDamage(ItemType atkItem, AI_Target* attacker, int32_t dmg, DamageType dmgType) override;
    // The base kill, then the next stage in this place, or the player's cut-down counter after
    // the last stage.
    void onDestroyableKilled() override;
    void giveHarvestedItem(ItemType tt);  // tells the progress events, then gives it to the player
    SharedPrefabCode stage() const;       // Bad without a loadable
    static bool hasLeaves(SharedPrefabCode stage);      // stages 31 to 33
    static bool isLastStage(SharedPrefabCode stage);    // stages 43 to 45
    static int harvestChance(ItemType atkItem);         // [Units: %] 100 axes, 50 heavy tools, 25 else

    void writeTo(host::BinaryWriter&) const {}  // the stage is the kind: nothing more to keep
    bool readFrom(host::BinaryReader&) { return true; }

    void awake() override;
    static void describe(host::TypeBuilder<Tree>& t) { t.field("lo", &Tree::lo); }
};

// Marks the damage set-up of a tree template; it holds nothing and does nothing.
class TreeDamageDef : public host::Component {
    HOST_COMPONENT(TreeDamageDef, host::Component)
public:
    static void describe(host::TypeBuilder<TreeDamageDef>&) {}
};
