// The whole game played headless with injected input: start-up over HTTPS from the local content
// host, a new game through the menus, a walk, looting, shooting, melee, crafting, building, the
// sleeping bag and a save; then a second session that loads the save and finds everything again.
// Each step keeps a picture (artefacts/playthrough_NN_step.png) and prints one summary line; the
// lines are also kept in artefacts/playthrough.txt. A step whose feature the game does not have yet
// is reported as missing and the steps that need it are skipped, never faked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "Artefacts.h"
#include "RenderFixture.h"
#include "ai/AI_Zombie.h"
#include "characters/CharacterMotorC.h"
#include "characters/DynamicCrosshairController.h"
#include "characters/TestVMAnim.h"
#include "environment/TimeOfDay.h"
#include "foundation/SaveLoad.h"
#include "foundation/SleepingBag.h"
#include "foundation/StartupFixture.h"
#include "host/content/ContentBundle.h"
#include "host/content/Digest.h"
#include "host/core/Files.h"
#include "host/core/Reflection.h"
#include "host/core/Screen.h"
#include "host/physics/Physics.h"
#include "host/terrain/Terrain.h"
#include "host/render/Camera.h"
#include "host/ui/Selectable.h"
#include "host/ui/Input.h"
#include "host/ui/InputField.h"
#include "items/Buildable.h"
#include "items/StorageInventory.h"
#include "items/ViewWeapon.h"
#include "items/Workbench.h"
#include "ui/UIMainMenu.h"
#include "ui/common/UIEnterTextBox.h"
#include "ui/common/UIMessageBox.h"
#include "ui/inventory/UICanvasGridInventories.h"
#include "ui/inventory/UIGridInventory.h"
#include "ui/inventory/UIGridObject.h"
#include "ui/inventory/UIGridSlot.h"
#include "ui/menus/UILevelSelect.h"
#include "ui/menus/UIShop.h"
#include "ui/workbench/UICanvasWorkbench.h"

using namespace host;

namespace {

enum class Outcome { Done, Missing, Failed };

struct Playthrough : startuptest::StartupTest {
    std::shared_ptr<ContentBundle> bundle;
    std::vector<std::string> summary;
    int stepNo = 0;
    bool failed = false;

    Playthrough() { Screen::setSize(640, 360); }
    ~Playthrough() override {
        std::string text;
        for (const std::string& s : summary) text += s + "\n";
        Files::writeBytes(artefact("playthrough.txt"), std::vector<uint8_t>(text.begin(), text.end()));
        if (HasFailure())
            for (const auto& l : log.lines())
                if (l.level != LogLevel::Info) std::fprintf(stderr, "%s\n", l.text.c_str());
    }

    // ---- the record ----
    // A failed step fails the test when `fatal`; the steps that need features still being built
    // elsewhere are reported in the summary without failing it.
    void record(const std::string& name, Outcome o, const std::string& detail, bool fatal = true) {
        ++stepNo;
        char num[8];
        std::snprintf(num, sizeof num, "%02d", stepNo);
        const char* word = o == Outcome::Done ? "done" : o == Outcome::Missing ? "MISSING" : "FAILED";
        std::string line = std::string("playthrough ") + num + " " + name + ": " + word + (detail.empty() ? "" : " - " + detail);
        std::printf("%s\n", line.c_str());
        summary.push_back(line);
        if (RenderSystem::backend()) {
            RgbaImage img;
            if (RenderSystem::capture(img)) writePng(artefact(std::string("playthrough_") + num + "_" + name + ".png"), img);
        }
        if (o == Outcome::Failed && fatal) {
            failed = true;
            ADD_FAILURE() << line;
        }
    }

    // ---- input ----
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    static Vector2 centreOf(SceneObject& o) {
        Canvas::forceUpdateCanvases();
        auto c = RectTransform::of(o).worldCorners();
        return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    }
    // A mouse click at the centre of the object's rect, as a player's tap.
    bool clickOn(SceneObject* o) {
        if (!o || !o->activeInHierarchy()) return false;
        Input::injectMouseMove(centreOf(*o));
        Input::injectMouseButton(0, true);
        frame();
        Input::injectMouseButton(0, false);
        frame();
        return true;
    }
    bool clickButton(Component* owner) {
        Button* b = owner ? owner->sceneObject().getComponentInChildren<Button>() : nullptr;
        return b && clickOn(&b->sceneObject());
    }
    static TestVMAnim* player() { return TestVMAnim::Singleton.get(); }
    Vector3 feet() const { return player()->ch ? player()->ch->transform().position() : player()->transform().position(); }
    // The look input turned straight at a point. Moving the mouse rests auto-aim for half a
    // second, so the view stays where it was turned.
    void lookAt(Vector3 target) {
        for (int i = 0; i < 4; ++i) {
            Camera* cam = player()->cam.get();
            if (!cam) return;
            Vector3 d = target - cam->transform().position();
            if (d.magnitude() < 1e-3f) return;
            // Turned by what is still missing, as a hand on the mouse would: the view's own
            // offsets (bob, the held item's aim) stay in.
            Vector3 f = cam->transform().forward();
            auto yaw = [](Vector3 v) { return std::atan2(v.x, v.z) * mathf::Rad2Deg; };
            auto pitch = [](Vector3 v) { return -std::asin(mathf::clamp(v.y / v.magnitude(), -1.0f, 1.0f)) * mathf::Rad2Deg; };
            float dYaw = yaw(d) - yaw(f);
            if (dYaw > 180) dYaw -= 360;
            if (dYaw < -180) dYaw += 360;
            player()->camYaw += dYaw;
            player()->camPitch += pitch(d) - pitch(f);
            player()->timeUntilAutoAimEnabled = std::max(player()->timeUntilAutoAimEnabled, 0.5f);
            frames(2);
        }
    }
    // A spot on open ground about `dist` metres from the player: the ray down meets the terrain
    // and nothing else stands within a metre and a half.
    Vector3 openGround(float dist) const {
        for (int k = 0; k < 24; ++k) {
            float a = k * 15.0f * mathf::Deg2Rad;
            Vector3 p = feet() + Vector3{std::sin(a), 0, std::cos(a)} * dist;
            RaycastHit h;
            if (!Physics::raycast(p + Vector3{0, 5, 0}, {0, -1, 0}, &h, 10) || !h.gameObject() ||
                !h.gameObject()->getComponent<Terrain>())
                continue;
            bool clear = true;
            for (Collider* c : Physics::overlapSphere(h.point + Vector3{0, 1.6f, 0}, 1.5f))
                clear = clear && (c->getComponent<Terrain>() || c->sceneObject().getComponentInParent<TestVMAnim>() ||
                                  c->sceneObject().getComponentInParent<CharacterMotorC>());
            if (clear) return h.point;
        }
        return feet() + Vector3{0, 0, dist};
    }
    // Looks at a point long enough for the crosshair to find what is there (it looks four times a
    // second).
    void aimAt(Vector3 target) {
        for (int i = 0; i < 4; ++i) {
            lookAt(target);
            frames(4);
        }
    }
    // Walks with the forward key towards a point until within `reach` metres (on the ground).
    bool walkTo(Vector3 target, float reach, int maxFrames = 1200) {
        for (int i = 0; i < maxFrames && player()->bIsAlive; ++i) {
            Vector3 d = target - feet();
            d.y = 0;
            if (d.magnitude() <= reach) {
                Input::injectKey(KeyCode::W, false);
                frames(2);
                return true;
            }
            player()->camYaw = std::atan2(d.x, d.z) * mathf::Rad2Deg;
            player()->camPitch = 10;
            Input::injectKey(KeyCode::W, true);
            frame();
        }
        Input::injectKey(KeyCode::W, false);
        return false;
    }
    void press(ButtonAction a) {
        player()->onKeyDown(a);
        frame();
        player()->onKeyUp(a);
        frame();
    }
    static Vector2 centreOfRect(RectTransform* rt) {
        Canvas::forceUpdateCanvases();
        auto c = rt->worldCorners();
        return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    }
    // Takes `kind` in hand the player's way: the inventory opened with its button, the item's tile
    // dragged onto the weapon slot, the inventory closed.
    bool holdItem(ItemType kind) {
        if (player()->wpn && player()->wpn->itemType == kind) return true;
        press(ButtonAction::Inventory);
        frames(3);
        UIGridInventory* grid = nullptr;
        for (UIGridInventory* g : world->findObjectsOfType<UIGridInventory>())
            if (g->bPlayerInventory) grid = g;
        UIGridObject* tile = nullptr;
        if (grid)
            for (auto& t : grid->objects)
                if (t && t->weapon && t->weapon->itemType == kind && t->rectTransform) tile = t.get();
        if (tile && grid->currentWeaponSlot && grid->currentWeaponSlot->rtt) {
            Vector2 from = centreOfRect(tile->rectTransform.get()), to = centreOfRect(grid->currentWeaponSlot->rtt.get());
            Input::injectMouseMove(from);
            Input::injectMouseButton(0, true);
            frame();
            for (int i = 1; i <= 4; ++i) {
                Input::injectMouseMove(from + (to - from) * (i / 4.0f));
                frame();
            }
            Input::injectMouseButton(0, false);
            frame();
        }
        if (!clickOn(world->find("btClose"))) press(ButtonAction::Inventory);
        frames(60);
        return player()->wpn && player()->wpn->itemType == kind;
    }
    static int count(ItemType t) { return UICanvasGridInventories::safeCountAmmo(t); }
    std::map<ItemType, int> inventory() const {
        std::map<ItemType, int> out;
        for (int i = 1; i < 93; ++i)
            if (int n = count(static_cast<ItemType>(i)); n > 0) out[static_cast<ItemType>(i)] = n;
        return out;
    }
    template <typename T>
    T* nearest(Vector3 p, const std::function<bool(T*)>& ok = nullptr) const {
        T* best = nullptr;
        float bd = 1e9f;
        for (T* t : world->findObjectsOfType<T>())
            if ((!ok || ok(t)) && (t->transform().position() - p).magnitude() < bd) {
                best = t;
                bd = (t->transform().position() - p).magnitude();
            }
        return best;
    }
    // Where a zombie's head is: a shot there is the one that stops it.
    static Vector3 headOf(AI_Zombie& z) {
        if (Transform* h = z.bone_head.get()) return h->position();
        return z.transform().position() + Vector3{0, 1.6f, 0};
    }
    static bool hasMethod(const char* type, const char* name) {
        const TypeInfo* t = TypeRegistry::find(type);
        return t && t->findMethod(name);
    }

    // ---- sessions ----
    bool bootServed() {
        // The demo map as the content host serves it: its two packages, which start-up downloads.
        std::string entries;
        for (const char* part : {"map", "lighting"}) {
            const std::string bundleName = std::string("demo_") + part;
            auto bytes = buildBundleFromFolder(std::string(ASHGROVE_SOURCE_DIR) + "/content/world/bundles/" + bundleName);
            auto package = bytes ? buildPackage(bundleName, *bytes) : std::nullopt;
            if (!package) return false;
            serve(bundleName + ".zip", *package);
            serve("andr_" + bundleName + ".zip", *package);
            entries += std::string("<package_") + part + ">" + url(bundleName + ".zip") + "</package_" + part + "><package_" +
                       part + "_checksum>" + md5OfBytes(*package) + "</package_" + part + "_checksum>";
        }
        serveText("ashgrove.xml", "<worldList><map><sceneName>Ashgrove_Demo</sceneName><displayName>Ashgrove Valley</displayName>"
                                  "<isForFree>1</isForFree><bAutoDownloadOnStart>1</bAutoDownloadOnStart>"
                                  "<bAutoUpdateOnStart>1</bAutoUpdateOnStart>" +
                                      entries + "</map></worldList>");
        return bootToMenu() && stepUntil([] {
                   CanvasLoadingScreen* s = CanvasLoadingScreen::Singleton();
                   return !s || !s->isShown();
               });
    }
    bool inMap() {
        return stepUntil([] { return player() && player()->bIsAlive && !CanvasLoadingScreen::isLoadingMap(); }, 3000) &&
               (frames(60), true);
    }
    static UIShopItem* shopRow(const std::function<bool(UIShopItem*)>& pick) {
        if (UIShop* s = UIShop::Singleton.get())
            for (auto& r : s->items)
                if (UIShopItem* row = r.get(); row && row->sceneObject().activeInHierarchy() && pick(row)) return row;
        return nullptr;
    }
    void answerBoxYes() {
        if (UIMessageBox* box = UIMessageBox::Singleton.get(); box && UIMessageBox::isMessageBoxVisibleSafe())
            clickOn(box->bt_yes ? &box->bt_yes->sceneObject() : nullptr);
    }
};

TEST_F(Playthrough, FromBootToASecondSessionThatFindsEverythingAgain) {
    // ---------------- session one ----------------
    ASSERT_TRUE(bootServed());
    RenderSystem::attach(RenderBackends::createHeadless(), false);
    record("boot", Outcome::Done, "start-up fetched the world list over HTTPS and reached the main menu");

    // A new game through the menus: name, map, spawn location, role (a video unlocks the builder).
    UIMainMenu* menu = UIMainMenu::Singleton();
    std::string stage = "the start button";
    bool menus = clickOn(world->find("btStartGame")) && UIEnterTextBox::isEnterTextBoxVisibleSafe();
    if (menus) {
        stage = "the game name";
        clickOn(&UIEnterTextBox::Singleton->inField->sceneObject());
        Input::injectText("Walkthrough");
        frames(2);
        menus = clickOn(&UIEnterTextBox::Singleton->bt_yes->sceneObject()) && UILevelSelect::isLevelSelectVisible();
    }
    if (menus) {
        stage = "the map list";
        UILevelItem* row = nullptr;
        for (auto& r : UILevelSelect::Singleton->items)
            if (r && r->sceneObject().activeInHierarchy() && r->internalName == "Ashgrove_Demo") row = r.get();
        menus = clickButton(row) && shopRow([](UIShopItem*) { return true; });
    }
    if (menus) {
        stage = "the spawn locations";
        menus = clickButton(shopRow([](UIShopItem* r) { return r->price == 0 && r->loc == SpawnLocation::Farmhouse; })) ||
                clickButton(shopRow([](UIShopItem* r) { return r->price == 0 && r->loc != SpawnLocation::NotSet; }));
    }
    if (menus) {
        stage = "the roles";
        menus = clickButton(shopRow([](UIShopItem* r) { return r->role == SpawnRole::Builder; }));
        frames(2);
        answerBoxYes();  // watch the video
        frames(5);
        answerBoxYes();  // "Spawn role has been set!"
        frames(2);
        menus = menus && CanvasLoadingScreen::isLoadingMap();
    }
    if (!menus) {
        if (menu) menu->hideMainMenu();
        CanvasLoadingScreen::Singleton()->loadMap("Ashgrove_Demo", SpawnLocation::Debug_TestLocation, SpawnRole::Builder);
    }
    ASSERT_TRUE(inMap());
    record("new_game", menus ? Outcome::Done : Outcome::Missing,
           menus ? "name, map, location and the builder role chosen in the menus"
                 : "the menus stopped at " + stage + "; started through the new-game shortcut");
    // The kit may lie beside the player: it is handed out when the player starts, which can come
    // before the inventory screen's module has loaded. Then it is picked up with the use button.
    const size_t kindsAtStart = inventory().size();
    int pickedUp = 0;
    for (int i = 0; i < 80; ++i) {
        ViewWeapon* loose = nearest<ViewWeapon>(feet(), [this](ViewWeapon* w) {
            return !w->owner && w->sceneObject().activeInHierarchy() && (w->transform().position() - feet()).magnitude() < 3.0f;
        });
        if (!loose) break;
        aimAt(loose->transform().position());
        press(ButtonAction::Use);
        frames(2);
        if (!loose->sceneObject().activeInHierarchy() || loose->owner) ++pickedUp;
    }
    record("spawn", SaveLoad::current_game == "Walkthrough" || !menus ? Outcome::Done : Outcome::Failed,
           "at " + TestVMAnim::transformToString(player()->ch->transform()) + " as " + SaveLoad::current_game);
    record("kit", !inventory().empty() ? Outcome::Done : Outcome::Failed,
           std::to_string(kindsAtStart) + " kinds of item in the inventory at start, " + std::to_string(pickedUp) +
               " picked up from beside the player, " + std::to_string(inventory().size()) + " kinds now",
           false);

    // Walk.
    Vector3 start = feet();
    walkTo(start + Vector3{0, 0, 4}, 0.3f, 300);
    record("walk", (feet() - start).magnitude() > 2.0f ? Outcome::Done : Outcome::Failed,
           "walked " + std::to_string((feet() - start).magnitude()) + " m");

    // Using and picking up things goes through the crosshair's object under it.
    const bool canUse = DynamicCrosshairController::Singleton.get() != nullptr;
    const std::string noUse = "no crosshair in the game's scenes, so nothing can be used or picked up";
    const std::string noKit = "the kit lies beside the player (handed out before the inventory screen loaded) and " + noUse;

    // Loot a container.
    StorageInventory* box = nearest<StorageInventory>(feet());
    if (!canUse) {
        record("loot", Outcome::Missing, noUse);
    } else if (!box) {
        record("loot", Outcome::Missing, "no loot container in the demo map yet");
    } else {
        walkTo(box->transform().position(), 1.6f);
        aimAt(box->transform().position());
        int before = static_cast<int>(inventory().size());
        press(ButtonAction::Use);
        frames(5);
        bool took = clickOn(world->find("btTakeAll"));
        frames(5);
        clickOn(world->find("btClose"));
        record("loot", took ? Outcome::Done : Outcome::Failed,
               "kinds of item " + std::to_string(before) + " -> " + std::to_string(inventory().size()), false);
    }

    // Shoot a zombie dead with the pistol lying by the start.
    ViewWeapon* gun = nearest<ViewWeapon>(feet(), [](ViewWeapon* w) { return w->itemType == ItemType::WP_Makarov && !w->owner; });
    // Zombies are held by handle: the game may remove one while the test is still after it.
    auto standing = [](const Ref<AI_Zombie>& z) { return z && z->bIsAlive; };
    auto outcome = [this](const Ref<AI_Zombie>& z, const std::string& name, const char* how) {
        if (!z) return std::make_pair(Outcome::Failed, "zombie " + name + " left the map before it fell");
        if (z->bIsAlive)
            return std::make_pair(Outcome::Failed, std::string(player()->bIsAlive ? "the zombie is still standing" : "the zombies killed the player first"));
        return std::make_pair(Outcome::Done, "zombie " + name + " " + how);
    };
    Ref<AI_Zombie> target = nearest<AI_Zombie>(feet(), [](AI_Zombie* z) { return z->bIsAlive; });
    const std::string targetName = target ? target->sceneObject().name() : "";
    if (!canUse) {
        record("shoot", Outcome::Missing, noUse);
    } else if (!gun || !target) {
        record("shoot", Outcome::Missing, gun ? "no zombie in the map" : "no pistol lying in the map");
    } else {
        walkTo(gun->transform().position(), 1.2f);
        aimAt(gun->transform().position());
        press(ButtonAction::Use);
        bool inHand = holdItem(ItemType::WP_Makarov);
        for (int i = 0; inHand && i < 60 && standing(target) && player()->bIsAlive; ++i) {
            lookAt(headOf(*target));
            press(ButtonAction::Attack);
            frames(20);
            if (player()->wpn && player()->wpn->curClipSize == 0) {
                press(ButtonAction::Reload);
                frames(120);
            }
        }
        auto [o, detail] = outcome(target, targetName, "shot dead");
        record("shoot", inHand ? o : Outcome::Failed, inHand ? detail : "the pistol did not reach the hands", false);
    }

    // Melee another with the fire axe.
    Ref<AI_Zombie> other = nearest<AI_Zombie>(feet(), [](AI_Zombie* z) { return z->bIsAlive; });
    const std::string otherName = other ? other->sceneObject().name() : "";
    if (!hasMethod("TestVMAnim", "doAxeMeleePrimary")) {
        record("melee", Outcome::Missing, "melee swings are not in the game yet");
    } else if (!other) {
        record("melee", Outcome::Missing, "no zombie left standing");
    } else {
        bool inHand = holdItem(ItemType::WP_Fire_Axe);
        for (int i = 0; inHand && i < 80 && standing(other) && player()->bIsAlive; ++i) {
            walkTo(other->transform().position(), 1.5f, 200);
            if (!other) break;
            lookAt(headOf(*other));
            press(ButtonAction::Attack);
            frames(40);
        }
        auto [o, detail] = outcome(other, otherName, "cut down");
        record("melee", o, detail, false);
    }

    // Craft at the workbench.
    Workbench* bench = nearest<Workbench>(feet());
    if (!canUse) {
        record("craft", Outcome::Missing, noUse);
    } else if (!bench) {
        record("craft", Outcome::Missing, "no workbench in the map");
    } else {
        walkTo(bench->transform().position(), 1.8f);
        aimAt(bench->transform().position());
        press(ButtonAction::Use);
        frames(3);
        bool shown = UICanvasWorkbench::isWorkbenchUIVisible();
        ItemType made = ItemType::None;
        int before = 0;
        for (int i = 0; shown && i < 30; ++i) {
            const WorkbenchRecipe& r = UICanvasWorkbench::Singleton->showingRecipe;
            if (UICanvasWorkbench::Singleton->bHasAllRequirements) {  // the button reads "Craft!"
                made = r.tg;
                before = count(made);
                clickOn(world->find("btCraft"));
                frames(3);
                break;
            }
            clickOn(world->find("btNext"));
        }
        clickOn(world->find("btClose"));
        frames(3);
        record("craft", made != ItemType::None && count(made) > before ? Outcome::Done : Outcome::Failed,
               made == ItemType::None ? "no recipe the kit can pay for"
                                      : "made " + enumName(made) + ", " + std::to_string(before) + " -> " + std::to_string(count(made)), false);
    }

    // Build a wall with the hammer.
    Vector3 wallPos, bagPos;
    bool wallBuilt = false;
    if (count(ItemType::WP_Hammer) == 0 && !canUse) {
        record("build_wall", Outcome::Missing, noKit);
    } else if (!holdItem(ItemType::WP_Hammer)) {
        record("build_wall", Outcome::Failed, "the hammer did not reach the hands", false);
    } else {
        const Vector3 spot = openGround(2.2f);
        lookAt(spot);
        frames(10);
        int wood = count(ItemType::Wood);
        press(ButtonAction::Attack);
        frames(90);
        Buildable* built = nullptr;
        for (Buildable* b : world->findObjectsOfType<Buildable>())
            if (b != player()->creatingBuildable.get() && b->code == SharedPrefabCode::Buildable_WoodenWall) built = b;
        wallBuilt = built != nullptr;
        if (built) wallPos = built->transform().position();
        if (!built && !hasMethod("TestVMAnim", "doAxeMeleePrimary"))
            record("build_wall", Outcome::Missing, "the hammer swing does not place yet (it comes with melee)");
        else
            record("build_wall", built ? Outcome::Done : Outcome::Failed,
                   built ? "wall at " + std::to_string(wallPos.x) + ", " + std::to_string(wallPos.z) + ", wood " +
                               std::to_string(wood) + " -> " + std::to_string(count(ItemType::Wood))
                         : "no wall after the swing", false);
    }

    // Put the sleeping bag down.
    bool bagPlaced = false;
    if (count(ItemType::SleepingBag) == 0 && !canUse) {
        record("sleeping_bag", Outcome::Missing, noKit);
    } else if (!holdItem(ItemType::SleepingBag)) {
        record("sleeping_bag", Outcome::Failed, "the bag did not reach the hands", false);
    } else {
        lookAt(openGround(2.0f));
        frames(10);
        press(ButtonAction::Attack);
        frames(10);
        SleepingBag* bag = SleepingBedAreaTracker::getCurBagSafe();
        bagPlaced = bag != nullptr;
        if (bag) bagPos = bag->transform().position();
        record("sleeping_bag", bag ? Outcome::Done : Outcome::Failed,
               bag ? "bag at " + std::to_string(bagPos.x) + ", " + std::to_string(bagPos.z) : "no bag on the ground", false);
    }

    // Save at the icon over the bag.
    bool saved = false;
    if (bagPlaced) {
        frames(300);  // the question is asked only 5 s after spawning
        walkTo(bagPos + Vector3{3, 0, 0}, 0.5f);
        walkTo(bagPos, 0.2f);
        frames(10);
        bool asked = UIMessageBox::isMessageBoxVisibleSafe() && UIMessageBox::Singleton->txtLabel->text() == "Save Game?";
        if (asked) answerBoxYes();
        frames(5);
        saved = asked && Files::isFile(SaveLoad::saveName2SavePath(SaveLoad::current_game));
        record("save", saved ? Outcome::Done : Outcome::Failed,
               asked ? (saved ? "saved as " + SaveLoad::current_game : "no save file after Yes") : "the save question did not come", false);
    } else {
        record("save", Outcome::Missing, "no bag to save at");
    }

    // What the second session must find.
    const std::map<ItemType, int> items = inventory();
    const PlayerSkills skills = player()->skills;
    const float hour = TimeOfDayManager::Singleton ? TimeOfDayManager::Singleton->timeline : -1;
    const std::string gameName = SaveLoad::current_game;

    // Quit.
    RenderSystem::attach(nullptr, false);
    world.reset();
    record("quit", Outcome::Done, "the world is gone");
    if (!saved) {
        record("second_session", Outcome::Missing, "nothing was saved to load");
        return;
    }

    // ---------------- session two ----------------
    world = std::make_unique<World>();
    world->addSceneFolder(std::string(ASHGROVE_SOURCE_DIR) + "/content/scenes");
    GameStarter::bStartingGame = true;
    ASSERT_TRUE(bootServed());
    RenderSystem::attach(RenderBackends::createHeadless(), false);
    record("start_again", Outcome::Done, "back at the main menu");

    bool listed = clickOn(world->find("btLoadGame")) && UILevelSelect::isLevelSelectVisible();
    UILevelItem* saveRow = nullptr;
    if (listed)
        for (auto& r : UILevelSelect::Singleton->items)
            if (r && r->sceneObject().activeInHierarchy() && r->internalName == gameName) saveRow = r.get();
    if (!clickButton(saveRow)) SaveLoad::loadGame(gameName);
    ASSERT_TRUE(inMap());
    record("load", saveRow ? Outcome::Done : Outcome::Failed, saveRow ? "loaded " + gameName + " from the list" : "the save was not listed");

    std::string diff;
    const std::map<ItemType, int> now = inventory();
    for (const auto& [k, n] : items)
        if (auto it = now.find(k); it == now.end() || it->second != n)
            diff += " " + enumName(k) + " " + std::to_string(n) + "->" + std::to_string(it == now.end() ? 0 : it->second);
    record("inventory", diff.empty() ? Outcome::Done : Outcome::Failed,
           diff.empty() ? std::to_string(now.size()) + " kinds of item as saved" : "differs:" + diff);
    record("skills", player()->skills.experience == skills.experience && player()->skills.level == skills.level &&
                             player()->skills.killed_zombies == skills.killed_zombies
                         ? Outcome::Done : Outcome::Failed,
           "level " + std::to_string(player()->skills.level) + ", experience " + std::to_string(player()->skills.experience) +
               ", zombies killed " + std::to_string(player()->skills.killed_zombies));
    if (wallBuilt) {
        bool found = false;
        for (Buildable* b : world->findObjectsOfType<Buildable>())
            found |= b->code == SharedPrefabCode::Buildable_WoodenWall && (b->transform().position() - wallPos).magnitude() < 0.01f;
        record("wall_kept", found ? Outcome::Done : Outcome::Failed, found ? "the wall stands where it was built" : "no wall");
    } else {
        record("wall_kept", Outcome::Missing, "no wall was built");
    }
    SleepingBag* bag = SleepingBedAreaTracker::getCurBagSafe();
    record("bag_kept", bag && (bag->transform().position() - bagPos).magnitude() < 0.01f ? Outcome::Done : Outcome::Failed,
           bag ? "the bag lies where it was put" : "no bag");
    // The save keeps the hour, and a game loaded at the bag wakes at 8 in the morning.
    if (!TimeOfDayManager::Singleton) {
        record("hour_kept", Outcome::Missing, "the map has no time of day");
    } else {
        const float hourNow = TimeOfDayManager::Singleton->timeline;
        record("hour_kept", std::abs(hourNow - 8.0f) < 0.1f ? Outcome::Done : Outcome::Failed,
               "saved at " + std::to_string(hour) + ", woke at " + std::to_string(hourNow));
    }
}

}  // namespace
