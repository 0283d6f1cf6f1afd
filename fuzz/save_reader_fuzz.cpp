// Fuzz target: any bytes as a save file, loaded into a small map with a player, an inventory grid,
// a few item templates and world-object templates of every record layout (door, window, crate,
// scrap car, tree, campfire, wall). A save the reader accepts is applied, and the game saved again.
#include "characters/TestVMAnim.h"
#include "foundation/GameMode_Base.h"
#include "foundation/LoadableObject.h"
#include "foundation/SaveLoad.h"
#include "foundation/SleepingBag.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/PlayerFuzzWorld.h"
#include "host/core/BinaryRecord.h"
#include "host/core/World.h"
#include "host/ui/Canvas.h"
#include "host/ui/Graphic.h"
#include "items/InventoryEventsListener.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"
#include "ui/inventory/UICanvasGridInventories.h"
#include "ui/inventory/UIGridInventory.h"
#include "ui/inventory/UIGridSlot.h"

namespace {

// Builds one world-object template under the given parent. Children are attached in list order,
// and a name containing "frag_" goes under the latest child without it. For BigWindow,
// sw_glass_full and sw_fragments hang directly on the object ("sw_fragments" has no underscore
// after "frag"), and glass_frag_001 lands under sw_fragments.
void addObject(host::SceneObject& parent, SharedPrefabCode kind, std::initializer_list<const char*> children) {
    host::SceneObject* go = host::world().createObject("obj");
    go->transform().setParent(&parent.transform(), false);
    go->addComponent<LoadableObject>().type = kind;
    host::Transform* last = nullptr;
    for (const char* c : children) {
        host::SceneObject* child = host::world().createObject(c);
        bool nested = std::string_view(c).find("frag_") != std::string_view::npos && last;
        child->transform().setParent(nested ? last : &go->transform(), false);
        // Nested children do not become the new parent, so sw_glass_frag_003 and sw_glass_frag_010
        // end up as siblings under sw_fragments.
        if (!nested) last = &child->transform();
    }
    // Cached last, when the type and the whole child tree are in place.
    PrefabCachingSystem::makeSurePrefabIsCached_bySceneObject(go, kind);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietOnce();
    host::World world;
    fuzz::ItemTemplates items;
    items.add(ItemType::Ammo_SMG, WPAnimGroup::SMG, 60);
    items.add(ItemType::WP_AK47, WPAnimGroup::Rifle, 30);
    items.add(ItemType::Food_Bread, WPAnimGroup::SMG, 10);
    // The explicit type puts a SleepingBag component on the template instead of a plain
    // ViewWeapon.
    items.add<SleepingBag>(ItemType::SleepingBag, WPAnimGroup::PlaceOnGround, 1);
    // The world-object templates share the inactive root of the item templates.
    host::SceneObject* templates = items.root;
    using K = SharedPrefabCode;
    addObject(*templates, K::AtlasDoorsAndTwoPartPlanks, {"door", "plankfrag1a", "plankfrag2a", "plankfrag3a"});
    addObject(*templates, K::SingleWindow, {"sw_glass_full", "sw_fragments", "sw_glass_frag_003", "sw_glass_frag_010"});
    addObject(*templates, K::BigWindow, {"sw_glass_full", "sw_fragments", "glass_frag_001"});
    addObject(*templates, K::WoodenCrate, {});
    addObject(*templates, K::RustyCar, {});
    addObject(*templates, K::Baum, {});
    addObject(*templates, K::Buildable_CampFire, {});
    addObject(*templates, K::Buildable_WoodenWall, {});

    world.createObject("Canvas")->addComponent<host::Canvas>();
    world.createObject("Mode")->addComponent<GameMode_Base>();
    world.createObject("Player")->addComponent<TestVMAnim>();
    world.createObject("InventoryEvents")->addComponent<InventoryEventsListener>();
    UIGridInventory& grid = fuzz::makePlayerGrid();
    host::SceneObject* screen = world.createObject("InventoryScreen");
    // Kept inactive until inv points at the grid, so the screen is activated with its reference
    // set.
    screen->setActive(false);
    screen->addComponent<UICanvasGridInventories>().inv = &grid;
    screen->setActive(true);
    world.step();  // the player starts

    // Input that is refused skips the whole block; only an accepted save is applied, stepped and
    // written out again.
    if (SaveLoad::loadGame(std::vector<uint8_t>(data, data + size))) {
        SaveLoad::continueLoadingGame();
        world.step();
        host::BinaryWriter bw;
        SaveLoad::saveGame(bw);
        std::string why;
        // Round trip check: whatever state the accepted input led to, the save written from it has
        // to pass the reader's own check.
        if (!SaveLoad::checkSave(bw.bytes(), why)) __builtin_trap();  // what we write we must read
    }
    // The game name is set through a static call and would outlive this run's world, so it is put
    // back to a fixed value whether or not the load succeeded. Otherwise one input could influence
    // the next.
    SaveLoad::setGameName("defaultgame");
    return 0;
}
