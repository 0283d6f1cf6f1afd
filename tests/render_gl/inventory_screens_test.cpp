// The inventory, trading, workbench, missions and building screens loaded from their scene files,
// filled and drawn headless. Their PNGs are kept under the build folder (artefacts/) for a person to
// look at; the checks only make sure each picture shows a panel with text on it.
#include <gtest/gtest.h>

#include "Artefacts.h"
#include "characters/AI_Target.h"
#include "host/core/Files.h"
#include "host/core/Paths.h"
#include "host/ui/Sprite.h"
#include "host/render/RenderSystem.h"
#include "inventory/screen_fixture.h"
#include "items/Buildable.h"
#include "items/StorageInventory.h"
#include "items/Workbench.h"
#include "ui/inventory/UIBuilding.h"
#include "ui/missions/MissionManager.h"
#include "ui/missions/UICanvasMissions.h"
#include "ui/workbench/UICanvasWorkbench.h"

using namespace host;

namespace {

// Fills the inventory, workbench, missions and building screens with scripted content and saves
// one headless picture per test. The constructor adds four item templates, points the assets
// folder at the source tree and gives the templates their icons; the destructor clears the folder
// again. Each test loads its modules, hands out items with give() or fills a second list by hand,
// opens the screen and ends in snap(). That last call steps the world, captures the picture,
// writes it out and counts its edges.
struct PicturesTest : ScreenWorld {
    PicturesTest() {
        addTemplate(ItemType::Wood, WPAnimGroup::SMG, 1, 50, 2, 1, "Wood");
        addTemplate(ItemType::MetalPipe, WPAnimGroup::SMG, 1, 20, 2, 1, "Metal pipe");
        addTemplate(ItemType::Matchbox, WPAnimGroup::SMG, 1, 20, 1, 1, "Matchbox");
        addTemplate(ItemType::Food_Bread, WPAnimGroup::SMG, 1, 10, 1, 1, "Bread");
        // Every kind's icon from the stand-ins, as the game's templates name them.
        Paths::setStreamingAssetsFolder(ASHGROVE_SOURCE_DIR "/content");
        // The assets folder has to be set before this loop, because Sprite::load is given only the
        // item type's name. Children without a ViewWeapon are passed over.
        for (Transform* t : templates->transform().children())
            if (ViewWeapon* vw = t->sceneObject().getComponent<ViewWeapon>()) vw->icon = Sprite::load(enumName(vw->itemType)).get();
    }
    ~PicturesTest() override { Paths::setStreamingAssetsFolder(""); }
    // minEdges is a floor for the edge count, and the count must be greater than it: exactly 800
    // fails.
    void snap(const char* file, int minEdges = 800) {
        for (int i = 0; i < 3; ++i) world.step();
        // A backend that is already attached is reused; one is created only when none is found.
        if (!RenderSystem::backend()) RenderSystem::attach(RenderBackends::createHeadless(), false);
        // A failed ASSERT_ leaves snap() but not the test that called it. Each test here calls
        // snap() last, so nothing runs on after the failure.
        ASSERT_TRUE(RenderSystem::backend() && !RenderSystem::backend()->isNull());
        RgbaImage img;
        ASSERT_TRUE(RenderSystem::capture(img));
        ASSERT_TRUE(writePng(artefact(file), img)) << file;
        EXPECT_GT(edges(img), minEdges) << file;
    }
    // A refused item is recorded as a failure and ends give() only; the test itself goes on.
    void give(ItemType t, int n) { ASSERT_TRUE(screen().addToPlayerInv(make(t, n))) << enumName(t); }
};

TEST_F(PicturesTest, InventoryWithAContainerAndTheContextMenu) {
    loadInventory();
    PlayerSettings::addMoney(250);
    give(ItemType::WP_AK47, 24);
    give(ItemType::Ammo_SMG, 45);
    give(ItemType::Medical_Bandage, 3);
    give(ItemType::Food_Bread, 2);
    screen().inv->setCurWeapon(make(ItemType::WP_Colt, 7));
    SceneObject* crate = world.createObject("Crate");
    StorageInventory& box = crate->addComponent<StorageInventory>();
    box.uiName = "Wooden crate";
    MiniInventory& list = crate->addComponent<MiniInventory>();
    // Only the first entry names std::pair. It fixes the element type of the list, and the bare
    // braces after it convert to that type.
    for (auto [t, n] :
         {std::pair{ItemType::Ammo_Pistol_9mm, 12}, {ItemType::Wood, 6}, {ItemType::WP_M4A1, 30}}) {
        ViewWeapon* vw = make(t, n);
        // These items bypass addToPlayerInv() and go straight into the crate's list, so the test
        // sets their owner itself.
        list.items.push_back(vw);
        vw->setOwner(crate);
    }
    screen().beginExamine(&box);
    // Index 2 counts on the grid keeping the order of the give() calls: rifle 0, ammunition 1,
    // bandage 2. A new give() above the bandage would shift it.
    UIGridObject* bandage = screen().inv->objects[2].get();
    tap(cellPoint(*screen().inv, bandage->insideSlot->gridX, bandage->insideSlot->gridY));
    // The point is worked out again from the item's own slot, so this tap follows the bandage if
    // the first one moved it.
    tap(cellPoint(*screen().inv, bandage->insideSlot->gridX, bandage->insideSlot->gridY));
    snap("inventory_container.png");
}

TEST_F(PicturesTest, TradingWithPrices) {
    loadInventory();
    PlayerSettings::addMoney(700);
    give(ItemType::Ammo_SMG, 20);
    give(ItemType::WP_AK47, 30);
    SceneObject* o = world.createObject("Trader");
    AI_Target& trader = o->addComponent<AI_Target>();
    trader.uiName = "Trader Joe";
    trader.bIsAlive = true;
    MiniInventory* list = &o->addComponent<MiniInventory>();  // hand-filled: no loot rolled
    for (auto [t, n] :
         {std::pair{ItemType::Food_Bread, 4}, {ItemType::Grenade_Pineapple, 2}, {ItemType::WP_M4A1, 30}}) {
        ViewWeapon* vw = make(t, n);
        list->items.push_back(vw);
        vw->setOwner(o);
    }
    screen().beginExamine(&trader);
    snap("inventory_trade.png");
}

TEST_F(PicturesTest, WorkbenchRecipe) {
    loadInventory();
    loadModule("Module_UI_Workbench");
    give(ItemType::Matchbox, 3);
    give(ItemType::MetalPipe, 2);
    Workbench& wb = world.createObject("Bench")->addComponent<Workbench>();
    wb.type = WorkbenchType::Workbench_Creating;
    UICanvasWorkbench::showUIWorkbenchSafe(&wb);
    snap("workbench.png");
}

TEST_F(PicturesTest, MissionsWithAStepSelected) {
    loadModule("Module_UI_Mission");
    MissionManager::completeTaskSafe(MissionTask::FindStorageBox, 1);
    MissionManager::completeTaskSafe(MissionTask::OpenStorageBox, 1);
    UICanvasMissions::showMissionsSafe();
    world.step();
    UICanvasMissions* w = UICanvasMissions::Singleton.get();
    ASSERT_NE(w, nullptr);
    // Stopping here on a wrong count also keeps groups[0] below from reading an empty list.
    ASSERT_EQ(w->groups.size(), 6u);
    UIMissionSubItem* first = w->groups[0]->subItems[0].get();
    tapOn(first->sceneObject());
    snap("missions.png");
}

TEST_F(PicturesTest, BuildingPanel) {
    loadInventory();
    give(ItemType::Wood, 2);
    give(ItemType::MetalPipe, 6);
    Buildable& b = world.createObject("Wall")->addComponent<Buildable>();
    b.uiName = "Wooden wall";
    // Wood is short, with 2 held of 4 needed, while metal pipe is covered, with 6 held of 2
    // needed, so the picture has both cases.
    b.reqs = {{ItemType::Wood, 4}, {ItemType::MetalPipe, 2}};
    UIBuilding::showForSafe(&b);
    snap("building_panel_rows.png", 150);  // the panel alone on a clear screen; in the game: building_panel.png
}

}  // namespace
