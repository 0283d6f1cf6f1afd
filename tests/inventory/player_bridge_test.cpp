/*
 * Checks the links between the grid and the player: the listener that turns grid events into the
 * held weapon and its owner, and the limits on healing and eating. Events are raised by calling
 * the listener directly, so each effect is seen apart from the grid's own logic. The last test
 * covers a component that sets one physics material on a hierarchy and then removes itself. The
 * tests share the same world fixture under two names.
 */
#include <gtest/gtest.h>

#include "host/physics/Collider.h"
#include "inventory/grid_fixture.h"
#include "items/AutoSetPhysicsMaterialAndRemove.h"

namespace {

using BridgeTest = GridWorld;

TEST_F(BridgeTest, ListenerPassesGridChangesToThePlayer) {
    InventoryEventsListener* l = InventoryEventsListener::Singleton.get();
    ASSERT_NE(l, nullptr);
    UIGridInventory& g = makeGrid(2, 2);
    UIGridObject* bare = g.addItem(0, 0, 1, 1, nullptr);
    ViewWeapon* colt = make(ItemType::WP_Colt, 7);
    // Starts with the grid as owner, so the change to the player on equipping can be seen.
    colt->setOwner(&g.sceneObject());

    // A tile without an item changes no owner and equips nothing.
    l->onItemAdded(bare);
    host::LogCapture log;
    l->onItemEquipped(bare);
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "[0] OnItemEquipped: weapon is NULL"));
    EXPECT_EQ(player->targetActivateWeapon.get(), nullptr);

    // The same tile now carries an item, so the only difference from the call above is the weapon.
    bare->weapon = colt;
    l->onItemEquipped(bare);
    EXPECT_EQ(player->targetActivateWeapon.get(), colt);
    EXPECT_EQ(colt->owner.get(), &player->sceneObject());
    l->onItemEquipped(nullptr);  // an empty weapon slot: unarmed
    EXPECT_EQ(player->targetActivateWeapon.get(), nullptr);

    // The unequip above cleared the target, so it is set again and the flag lowered; otherwise the
    // checks after taking out would prove nothing.
    player->targetActivateWeapon = colt;
    player->bAmmoGuiDirty = false;
    l->onItemTakenOut(bare);
    EXPECT_EQ(player->targetActivateWeapon.get(), nullptr);
    EXPECT_TRUE(player->bAmmoGuiDirty);
}

TEST_F(BridgeTest, HealingAndEatingStopAtTheMaximumUnlessAllowedOver) {
    struct Row {
        int cur, amount;
        bool over;
        int expected;
    };
    // Health and food follow one rule with a maximum of 100: 95 + 20 stops at 100, or reaches 115
    // when going over is allowed. 40 + 5 = 45 is untouched by the limit.
    for (Row r :
         {Row{95, 20, false, 100}, Row{100, 20, false, 100}, Row{95, 20, true, 115}, Row{40, 5, false, 45}}) {
        health->curHealth = r.cur;
        health->healPlayer(r.amount, r.over);
        EXPECT_EQ(health->curHealth, r.expected);
        health->curFood = r.cur;
        health->addFood(r.amount, r.over);
        EXPECT_EQ(health->curFood, r.expected);
    }
}

}  // namespace

namespace {

using PhysicsMaterialSetup = GridWorld;

TEST_F(PhysicsMaterialSetup, OneMaterialForEveryActiveColliderThenTheComponentIsGone) {
    host::SceneObject* crate = world.createObject("Crate");
    crate->addComponent<host::BoxCollider>();
    host::SceneObject* lid = world.createObject("Lid");
    lid->transform().setParent(&crate->transform(), false);
    auto& lidCol = lid->addComponent<host::SphereCollider>();
    host::SceneObject* hidden = world.createObject("Hidden");
    hidden->transform().setParent(&crate->transform(), false);
    auto& hiddenCol = hidden->addComponent<host::BoxCollider>();
    auto before = host::PhysicMaterial::create("before");
    // A material of its own makes it visible that the hidden collider was skipped and not merely
    // left without one.
    hiddenCol.setSharedMaterial(before);
    hidden->setActive(false);

    auto ice = host::PhysicMaterial::create("ice", 0.05f);
    auto& setup = crate->addComponent<AutoSetPhysicsMaterialAndRemove>();
    setup.materialToSet = ice;
    // Two frames give the component time to do its work and its removal time to take effect.
    world.step();
    world.step();
    EXPECT_EQ(crate->getComponent<AutoSetPhysicsMaterialAndRemove>(), nullptr);
    EXPECT_EQ(crate->getComponent<host::BoxCollider>()->sharedMaterial(), ice);
    EXPECT_EQ(lidCol.sharedMaterial(), ice);
    EXPECT_EQ(hiddenCol.sharedMaterial(), before);  // inactive descendants keep theirs

    // None clears them.
    lidCol.setSharedMaterial(ice);
    lid->addComponent<AutoSetPhysicsMaterialAndRemove>();
    world.step();
    world.step();
    EXPECT_EQ(lidCol.sharedMaterial(), nullptr);
}

}  // namespace
