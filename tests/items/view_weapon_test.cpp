/*
 * Checks how carried items describe themselves to the player and how the weapon registry hands
 * them out. The tests take items from the fixture's world, either by filling in a bare component
 * or by having the fixture make one of a given kind, then read back label, price and hint. The
 * registry test goes through template lookup and cloning, and empties the template list as its
 * last step because the earlier lookups depend on it. The crossbow test follows a template's child
 * object into the copy.
 */
#include <gtest/gtest.h>

#include "host/core/Log.h"
#include "items/InteractionableBase.h"
#include "items/item_fixture.h"

namespace {

using host::LogCapture;
using host::LogLevel;

using ViewWeaponTest = ItemWorld;

TEST_F(ViewWeaponTest, LabelsShowTheClipOnlyForWeaponsWithAClip) {
    struct Row {
        ItemType kind;
        WPAnimGroup group;
        int count;
        const char* label;
    };
    // Kind and group both count. A bandage in the SMG group shows no clip, and neither does a
    // weapon kind in the Grenade group. Without a clip the count appears in brackets from 2
    // upwards, so 3 gives "Rifle (3)" and 1 gives the bare name.
    for (Row r : {Row{ItemType::WP_AK47, WPAnimGroup::Rifle, 12, "Rifle(12/30)"},
                  Row{ItemType::Medical_Bandage, WPAnimGroup::SMG, 3, "Rifle (3)"},
                  Row{ItemType::Medical_Bandage, WPAnimGroup::SMG, 1, "Rifle"},
                  Row{ItemType::Grenade_Pineapple, WPAnimGroup::Grenade, 3, "Rifle (3)"},
                  Row{ItemType::WP_SciFiGun, WPAnimGroup::Grenade, 1, "Rifle"}}) {
        host::SceneObject* o = world.createObject("item");
        ViewWeapon& vw = o->addComponent<ViewWeapon>();
        vw.uiName = "Rifle";
        vw.itemType = r.kind;
        vw.animGroup = r.group;
        vw.curClipSize = r.count;
        vw.maxClipSize = 30;
        EXPECT_EQ(vw.getLabel(), r.label);
    }
}

TEST_F(ViewWeaponTest, PriceIsPerUnitForStacksAndGrenadesOnly) {
    ViewWeapon* rifle = make(ItemType::WP_AK47, 12);
    ViewWeapon* ammo = make(ItemType::Ammo_SMG, 12);
    ViewWeapon* grenades = make(ItemType::Grenade_Pineapple, 3);
    // With a unit price of 10, twelve rounds of ammunition cost 120 and three grenades 30, while a
    // rifle holding 12 rounds still costs 10.
    for (ViewWeapon* vw : {rifle, ammo, grenades}) vw->price = 10;
    EXPECT_EQ(rifle->getPrice(), 10);
    EXPECT_EQ(ammo->getPrice(), 120);
    EXPECT_EQ(grenades->getPrice(), 30);
    EXPECT_FALSE(grenades->isWeapon());
    EXPECT_FALSE(grenades->isWeaponWithClip());
    EXPECT_FALSE(grenades->isNonStackableItem());
    EXPECT_EQ(rifle->getHint(), "Press USE to pick up");
}

TEST_F(ViewWeaponTest, BaseInteractableShowsItsNameAndDoesNothing) {
    auto& base = world.createObject("box")->addComponent<InteractionableBase>();
    base.uiName = "Box";
    EXPECT_EQ(base.getLabel(), "Box");
    EXPECT_EQ(base.getHint(), "Press USE to interact");
    EXPECT_FALSE(base.isCarryable());
    EXPECT_EQ(base.getPlacingOffset(), 0.0f);
    EXPECT_FALSE(base.isStorageInventory());
    // There is no player here, so the base handler must cope with null.
    base.onPlayerInteraction(nullptr);
}

TEST_F(ViewWeaponTest, RegistryFindsTemplatesByKindAndNameAndClonesOutOfSight) {
    LogCapture log;
    ViewWeapon* colt = wm->getWeaponPrefabByType(ItemType::WP_Colt);
    ASSERT_NE(colt, nullptr);
    wm->cacheWeapon(colt);
    EXPECT_TRUE(
        log.contains(LogLevel::Info, "WeaponManager::cacheWeapon: Weapon pfb_WP_Colt already cached."));
    // The template is called pfb_WP_Colt, so the lookup by name ignores case.
    EXPECT_EQ(wm->getWeaponPrefabByName("PFB_wp_colt"), colt);
    EXPECT_EQ(wm->getWeaponPrefabByName("nothing"), nullptr);
    ViewWeapon* copy = wm->instantiateWeaponByType(ItemType::WP_Colt);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, colt);
    EXPECT_EQ(copy->transform().position(), host::Vector3(0, -10000, 0));
    EXPECT_EQ(wm->instantiateWeaponByType(ItemType::WP_SciFiGun), nullptr);
    EXPECT_EQ(wm->getWeaponUINameForItemType(ItemType::WP_Colt), "Colt");
    // A kind without a template falls back to its enum name, but once the list is empty even that
    // gives no value.
    EXPECT_EQ(wm->getWeaponUINameForItemType(ItemType::WP_SciFiGun), "WP_SciFiGun");
    wm->weapons.clear();
    EXPECT_EQ(wm->getWeaponUINameForItemType(ItemType::WP_SciFiGun), std::nullopt);
}

TEST_F(ViewWeaponTest, CrossbowShowsABoltOnlyWhenItHoldsExactlyOne) {
    ViewWeapon& pfb = addTemplate(ItemType::WP_Crossbow, WPAnimGroup::Rifle, 0, 1, 3, 1, "Crossbow");
    host::SceneObject* tag = world.createObject("tag_arrow");
    // The tag must sit below the template, so that cloning copies it and the copy's reference can
    // point to its own tag.
    tag->transform().setParent(&pfb.transform(), false);
    pfb.tag_arrow = &tag->transform();
    ViewWeapon* bow = make(ItemType::WP_Crossbow, 0);
    ASSERT_NE(bow->tag_arrow.get(), nullptr);
    EXPECT_NE(bow->tag_arrow.get(), &tag->transform());  // remapped into the copy
    bow->addToClip(2);
    EXPECT_FALSE(bow->bolt);
    bow->fillClip(1);
    ASSERT_TRUE(bow->bolt);
    EXPECT_EQ(bow->bolt->transform().parent(), bow->tag_arrow.get());
    EXPECT_TRUE(bow->bolt->sceneObject().activeSelf());
    // The bolt is a prop on the bow. It must stay out of the list of instances, or code walking
    // that list would meet it as an item.
    for (const auto& r : ViewWeapon::instances) EXPECT_NE(r.get(), bow->bolt.get());
}

}  // namespace
