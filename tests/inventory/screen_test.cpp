#include <gtest/gtest.h>

#include "inventory/screen_fixture.h"

namespace {

using ScreenTest = ScreenWorld;

TEST_F(ScreenTest, ModuleLoadsHiddenWithTwoGrids) {
    loadInventory();
    UICanvasGridInventories* s = UICanvasGridInventories::Singleton.get();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(UICanvasGridInventories::isAnyGridInventoryVisible());
    ASSERT_TRUE(s->inv);
    ASSERT_TRUE(s->inv_enemy);
    EXPECT_TRUE(s->inv->isPlayerInventory());
    EXPECT_FALSE(s->inv_enemy->isPlayerInventory());
    EXPECT_EQ(s->inv_enemy->sceneObject().name(), "inventory_enemy");
    EXPECT_EQ(s->inv_enemy->txtLabel->text(), "Enemy inventory");
    EXPECT_EQ(s->inv->slots.size(), 40u);
    EXPECT_EQ(s->inv_enemy->slots.size(), 40u);
}

}  // namespace
