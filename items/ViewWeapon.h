// The one component of every item: weapons, tools, grenades, ammunition, food, medicine, materials,
// helmets. Its kind is `itemType`; `curClipSize` holds a weapon's loaded rounds or any other item's
// stack size. Items are clones of templates registered with WeaponManager.
#pragma once

#include <string>
#include <vector>

#include "host/core/Object.h"
#include "host/ui/Sprite.h"
#include "items/InteractionableBase.h"
#include "items/ItemType.h"

class UIGridObject;

class ViewWeapon : public InteractionableBase {
    HOST_COMPONENT(ViewWeapon, InteractionableBase)
public:
    static std::vector<host::Ref<ViewWeapon>> instances;  // every registered live item

    ItemType itemType = ItemType::None;
    WPAnimGroup animGroup = WPAnimGroup::SMG;
    int32_t curClipSize = 15;  // loaded rounds, or the stack size
    int32_t maxClipSize = 30;  // clip capacity, or the largest stack
    int32_t price = 15;        // of one unit
    int32_t gridW = 2;         // [Units: grid cells]
    int32_t gridH = 1;
    host::Ref<host::Sprite> icon;          // inventory and shop picture; none until content sets it
    int32_t param_addFood = 0;             // food one unit gives when consumed
    int32_t param_addHealth = 0;           // health one unit gives when consumed
    host::Ref<host::SceneObject> owner;    // weak: the holder, none while it lies loose
    host::Ref<UIGridObject> linkedUISlot;  // weak: the inventory tile showing it (set by the tile)
    host::Ref<ViewWeapon> bolt;            // weak: the crossbow's visible bolt
    host::Ref<host::Transform> tag_arrow;  // weak: where the crossbow's visible bolt sits

    // Registry.
    void addSelfToInstancesList();  // once
    void removeSelfFromInstancesList();

    // Owner and links.
    void setOwner(host::SceneObject* no);  // nothing when already the owner
    void refreshLinkedUI();                // the tile refreshes its text

    // Count.
    int32_t getCurClipSize() const { return curClipSize; }
    int32_t getMaxClipSize() const { return maxClipSize; }
    void setCount(int32_t count) { curClipSize = count; }  // nothing else
    bool hasEmptyClip() const { return curClipSize == 0; }
    bool hasFullClip() const { return curClipSize == maxClipSize; }
    void addToClip(int32_t toFill);  // then bolt and tile refresh
    void fillClip();                 // to maxClipSize, then bolt and tile refresh
    void fillClip(int32_t toFill);   // to toFill, then bolt and tile refresh

    // Labels.
    std::string getLabel() const override;      // "Rifle(12/30)" for a weapon with a clip
    std::string getLabelNoMaxClipSize() const;  // "Bandage (3)"; the plain name below 2
    std::string getHint() const override;       // "Press USE to pick up"
    virtual void onPickedUp() {}
    virtual void onPlacedOnGround() {}

    // Category tests on itemType and animGroup.
    bool isWeapon() const { return ItemCategory::isWeapon(itemType); }
    bool isHelmet() const { return ItemCategory::isHelmet(itemType); }
    bool isWeaponWithClip() const { return ItemCategory::isWeaponWithClip(itemType, animGroup); }
    bool isAmmo() const { return ItemCategory::isAmmo(itemType); }
    bool isFood() const { return ItemCategory::isFood(itemType); }
    bool isMedical() const { return ItemCategory::isMedical(itemType); }
    bool canBeUsedToHealPlayer() const { return ItemCategory::canBeUsedToHealPlayer(itemType); }
    bool hasAttackCapability() const { return ItemCategory::hasAttackCapability(itemType); }
    bool hasAutoFastReload() const { return ItemCategory::hasAutoFastReload(itemType); }
    bool isNonStackableItem() const { return ItemCategory::isNonStackableItem(itemType, animGroup); }
    bool isGun() const { return ItemCategory::isGun(animGroup); }
    bool isMelee() const { return ItemCategory::isMelee(animGroup); }
    bool isGrenade() const { return ItemCategory::isGrenade(animGroup); }
    int32_t getPrice() const;  // per unit times the count for stacks and grenades

    // Crossbow: shows a bolt on a crossbow holding exactly one and showing none.
    void crossbow_ensureVisualBoltExist();

    void awake() override;
    void onDestroy() override;  // leaves the registry and the inventory tile

    static void describe(host::TypeBuilder<ViewWeapon>& t);
};
