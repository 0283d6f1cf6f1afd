// The whole game played headless as a player plays it, only through the host's input events as the
// window delivers them: keys and mouse buttons, mouse movement to look, the pointer for the menus.
// Start-up over HTTPS from the local content host, the consent notice, a new game through the
// menus, a walk, looting, shooting, melee, crafting, building, the sleeping bag and a save; then a
// second session that loads the save and finds everything again. Steps read the game's state to
// decide what to press and to check what came of it, never to act. Each step keeps a picture
// (artefacts/playthrough_NN_step.png) and one line that says what it pressed; the lines are also
// kept in artefacts/playthrough.txt. Random draws are seeded, so the game is played twice and both
// runs must give the same lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "Artefacts.h"
#include "RenderFixture.h"
#include "ai/AI_Zombie.h"
#include "characters/CharacterMotorC.h"
#include "characters/PlayerHealth.h"
#include "characters/PlayerSettings.h"
#include "characters/TestVMAnim.h"
#include "host/core/App.h"
#include "environment/TimeOfDay.h"
#include "foundation/SaveLoad.h"
#include "foundation/SleepingBag.h"
#include "foundation/StartupFixture.h"
#include "host/content/ContentBundle.h"
#include "host/content/Digest.h"
#include "host/core/Files.h"
#include "host/core/Random.h"
#include "host/core/Screen.h"
#include "host/net/Http.h"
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
#include "ui/menus/CanvasGDPR.h"
#include "ui/menus/UILevelSelect.h"
#include "ui/menus/UIShop.h"
#include "ui/workbench/UICanvasWorkbench.h"

using namespace host;

namespace {

// Missing: a step that could not be tried because an earlier one failed.
enum class Outcome { Done, Missing, Failed };

struct PlaythroughRun : startuptest::StartupTest {
    const bool keepPictures;  // the first run keeps its pictures and lines; the second only plays
    std::vector<std::string> summary;
    int stepNo = 0;
    long framesRun = 0, framesAtLastStep = 0;
    // What this step pressed, in the order first pressed: a name and how often (or how long).
    struct Pressed {
        std::string what;
        int count = 0;
        const char* unit = "";  // "" counts presses; else the unit of a hold ("frames")
    };
    std::vector<Pressed> pressed;

    explicit PlaythroughRun(bool pictures) : keepPictures(pictures) {
        Screen::setSize(640, 360);
        // A player who chose Easy in the options: the fights are the game's, the margin is wider.
        Prefs::setInt("difficultyIndex", 0);
        // The first start on this machine: the consent notice asks.
        Prefs::deleteKey("AgreedGDPR");
    }
    ~PlaythroughRun() override {
        PlayerSettings::cached_difficulty = 1;
        Input::reset();
        App::clearQuitRequest();
        if (keepPictures) {
            std::string text;
            for (const std::string& s : summary) text += s + "\n";
            Files::writeBytes(artefact("playthrough.txt"), std::vector<uint8_t>(text.begin(), text.end()));
        }
        if (HasFailure())
            for (const auto& l : log.lines())
                if (l.level != LogLevel::Info) std::fprintf(stderr, "%s\n", l.text.c_str());
    }
    void TestBody() override {}

    // ---- the record ----
    // Every step must be done; one that is not fails the test, and the run goes on so the summary
    // shows how far the rest gets.
    void record(const std::string& name, Outcome o, const std::string& detail) {
        ++stepNo;
        char num[8];
        std::snprintf(num, sizeof num, "%02d", stepNo);
        const char* word = o == Outcome::Done ? "done" : o == Outcome::Missing ? "MISSING" : "FAILED";
        std::string line = std::string("playthrough ") + num + " " + name + ": " + word + (detail.empty() ? "" : " - " + detail) +
                           "; pressed " + pressedText() + " (" + std::to_string(framesRun - framesAtLastStep) +
                           " frames" + state() + ")";
        framesAtLastStep = framesRun;
        pressed.clear();
        summary.push_back(line);
        if (keepPictures) {
            std::printf("%s\n", line.c_str());
            RgbaImage img;
            if (RenderSystem::backend() && RenderSystem::capture(img))
                writePng(artefact(std::string("playthrough_") + num + "_" + name + ".png"), img);
        }
        if (o != Outcome::Done) ADD_FAILURE() << line;
    }
    std::string pressedText() const {
        if (pressed.empty()) return "nothing";
        std::string out;
        for (const Pressed& p : pressed) {
            out += out.empty() ? "" : ", ";
            out += p.what;
            if (*p.unit)
                out += " " + std::to_string(p.count) + " " + p.unit;
            else if (p.count > 1)
                out += " x" + std::to_string(p.count);
        }
        return out;
    }
    void note(const std::string& what, int n = 1, const char* unit = "") {
        for (Pressed& p : pressed)
            if (p.what == what) {
                p.count += n;
                return;
            }
        pressed.push_back({what, n, unit});
    }

    // The player's health and the zombies about, for reading a step that went wrong.
    std::string state() const {
        if (!world || !player() || !PlayerHealth::Singleton) return "";
        int near = 0;
        for (AI_Zombie* z : world->findObjectsOfType<AI_Zombie>())
            near += z->bIsAlive && (z->transform().position() - feet()).magnitude() < 25.0f;
        return ", health " + std::to_string(PlayerHealth::Singleton->curHealth) + ", " + std::to_string(near) +
               " zombies within 25 m";
    }

    // ---- the hands: host input events, as the window's event loop delivers them ----
    // Every transfer started so far ends before the frame, and the ad service's thread has handed
    // over every answer it owes: how long the local content host or that thread takes must not
    // change in which frame the game sees a download done or an ad closed.
    void frame() override {
        ++framesRun;
        for (int i = 0; i < 2000 && Http::activeCount() > 0; ++i) {
            Http::waitForActivity(5);
            Http::poll();
        }
        AdsSdk::waitIdle();
        StartupTest::frame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void tapKey(KeyCode k) {
        Input::injectKey(k, true);
        frame();
        Input::injectKey(k, false);
        frame();
        note(enumName(k));
    }
    void clickMouse(int button) {
        Input::injectMouseButton(button, true);
        frame();
        Input::injectMouseButton(button, false);
        frame();
        note(button == 0 ? "left button" : "right button");
    }
    // A click at the centre of the object's rect, as a player's tap on it.
    bool clickOn(SceneObject* o) {
        if (!o || !o->activeInHierarchy()) return false;
        Input::injectMouseMove(centreOf(*o));
        Input::injectMouseButton(0, true);
        frame();
        Input::injectMouseButton(0, false);
        frame();
        note("click " + o->name());
        return true;
    }
    bool clickButton(Component* owner) {
        Button* b = owner ? owner->sceneObject().getComponentInChildren<Button>() : nullptr;
        return b && clickOn(&b->sceneObject());
    }
    void type(const std::string& text) {
        Input::injectText(text);
        note("typed \"" + text + "\"");
    }
    // The mouse moved by whole pixels to turn the view: the look takes 0.1 axis units a pixel at
    // (sensitivity x 3 + 2) degrees each, a quarter of that while aiming. Applied at the next frame.
    void turnBy(float dYaw, float dPitch) {
        const float degreesPerPixel = 0.1f * (PlayerSettings::cached_sensivity * 3.0f + 2.0f) * (player()->bAim ? 0.25f : 1.0f);
        const float px = std::round(dYaw / degreesPerPixel), py = std::round(-dPitch / degreesPerPixel);
        if (px == 0 && py == 0) return;
        Input::injectMouseMotion(Input::mousePosition(), {px, py});  // the cursor is held: only movement
        note("mouse moved");
    }
    static float yawOf(Vector3 v) { return std::atan2(v.x, v.z) * mathf::Rad2Deg; }
    static float pitchOf(Vector3 v) { return -std::asin(mathf::clamp(v.y / v.magnitude(), -1.0f, 1.0f)) * mathf::Rad2Deg; }
    static float wrapped(float a) {
        while (a > 180) a -= 360;
        while (a < -180) a += 360;
        return a;
    }
    static TestVMAnim* player() { return TestVMAnim::Singleton.get(); }
    Vector3 feet() const { return player()->ch ? player()->ch->transform().position() : player()->transform().position(); }
    // The view turned with the mouse straight at a point, by what the camera still misses: the
    // view's own offsets (bob, the held item's aim) stay in. Moving the mouse rests auto-aim.
    void lookAt(Vector3 target) {
        for (int i = 0; i < 4; ++i) {
            Camera* cam = player()->cam.get();
            if (!cam) return;
            Vector3 d = target - cam->transform().position();
            if (d.magnitude() < 1e-3f) return;
            Vector3 f = cam->transform().forward();
            turnBy(wrapped(yawOf(d) - yawOf(f)), pitchOf(d) - pitchOf(f));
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
    // Walks with the forward key towards a point, steering with the mouse, until within `reach`
    // metres (on the ground). A question that comes up on the way (the save icons ask) is answered
    // no, as a player passing by. A player held up by a rock, a crate or a body on the ground steps
    // sideways round it, one side and then the other, and walks on.
    bool walkTo(Vector3 target, float reach, int maxFrames = 1200, bool answerNo = true) {
        constexpr int kStuckFrames = 30;  // this long without 5 cm of way made: held up
        constexpr int kSidestepFrames = 25;
        Vector3 lastMark = feet();
        int sinceMark = 0, sidestep = 0, side = 0;
        int held = 0, stepped = 0;
        auto stop = [&] {
            for (KeyCode k : {KeyCode::W, KeyCode::A, KeyCode::D}) Input::injectKey(k, false);
            if (held) note("W held", held, "frames");
            if (stepped) note("A or D held", stepped, "frames");
        };
        for (int i = 0; i < maxFrames && player()->bIsAlive; ++i) {
            if (UIMessageBox* box = UIMessageBox::Singleton.get();
                answerNo && box && UIMessageBox::isMessageBoxVisibleSafe() && box->bt_no)
                clickOn(&box->bt_no->sceneObject());
            Vector3 d = target - feet();
            d.y = 0;
            if (d.magnitude() <= reach) {
                stop();
                frames(2);
                return true;
            }
            if (sidestep == 0 && ++sinceMark >= kStuckFrames) {
                Vector3 moved = feet() - lastMark;
                moved.y = 0;
                if (moved.magnitude() < 0.05f) sidestep = kSidestepFrames, side ^= 1;
                lastMark = feet();
                sinceMark = 0;
            }
            if (Camera* cam = player()->cam.get()) {
                Vector3 f = cam->transform().forward();
                turnBy(wrapped(yawOf(d) - yawOf(f)), 10 - pitchOf(f));  // a little down, at the path
            }
            Input::injectKey(KeyCode::W, true);
            ++held;
            Input::injectKey(side ? KeyCode::D : KeyCode::A, sidestep > 0);
            stepped += sidestep > 0;
            if (sidestep > 0 && --sidestep == 0) lastMark = feet();
            frame();
        }
        stop();
        return false;
    }
    // Takes `kind` in hand the player's way: the inventory opened with its key, the item's tile
    // dragged onto the weapon slot, the inventory closed with Escape.
    bool holdItem(ItemType kind) {
        if (player()->wpn && player()->wpn->itemType == kind) return true;
        tapKey(KeyCode::I);
        frames(3);
        UIGridInventory* grid = nullptr;
        for (UIGridInventory* g : world->findObjectsOfType<UIGridInventory>())
            if (g->bPlayerInventory) grid = g;
        UIGridObject* tile = nullptr;
        if (grid)
            for (auto& t : grid->objects)
                if (t && t->weapon && t->weapon->itemType == kind && t->rectTransform) tile = t.get();
        if (tile && grid->currentWeaponSlot && grid->currentWeaponSlot->rtt) {
            Vector2 from = centreOf(*tile->rectTransform), to = centreOf(*grid->currentWeaponSlot->rtt);
            Input::injectMouseMove(from);
            Input::injectMouseButton(0, true);
            frame();
            for (int i = 1; i <= 4; ++i) {
                Input::injectMouseMove(from + (to - from) * (i / 4.0f));
                frame();
            }
            Input::injectMouseButton(0, false);
            frame();
            note("drag " + enumName(kind) + " to the hands");
        }
        tapKey(KeyCode::Escape);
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

    // ---- sessions ----
    bool bootServed() {
        return serveDemoWorld(true) && bootToMenu() && stepUntil([] {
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
    static std::string boxTitle() {
        return UIMessageBox::isMessageBoxVisibleSafe() ? UIMessageBox::Singleton->txtLabel->text() : std::string();
    }
    void answerBox(bool yes) {
        if (UIMessageBox* box = UIMessageBox::Singleton.get(); box && UIMessageBox::isMessageBoxVisibleSafe())
            clickOn(yes ? (box->bt_yes ? &box->bt_yes->sceneObject() : nullptr) : (box->bt_no ? &box->bt_no->sceneObject() : nullptr));
    }
    // Yes to the video ad question, then to the "Good job!" box that says what it unlocked (each
    // frame waits for the ad service's answers).
    void watchVideo() {
        frames(2);
        answerBox(true);
        for (int i = 0; i < 200; ++i) {
            frame();
            if (boxTitle() == "Good job!") break;
        }
        answerBox(true);
        frames(2);
    }

    void play();
};

void PlaythroughRun::play() {
    // ---------------- session one ----------------
    ASSERT_TRUE(bootServed());
    RenderSystem::attach(RenderBackends::createHeadless(), false);
    // The consent notice over the menu is answered first, so the picture shows the menu.
    const bool asked = stepUntil([] { return CanvasGDPR::Singleton && CanvasGDPR::Singleton->sceneObject().activeInHierarchy(); }, 120);
    clickOn(world->find("btAgree"));
    const bool agreed = Prefs::getInt("AgreedGDPR", 0) == 1 && !CanvasGDPR::Singleton->sceneObject().activeInHierarchy();
    record("boot", asked && agreed ? Outcome::Done : Outcome::Failed,
           std::string("start-up fetched the world list over HTTPS and reached the main menu; ") +
               (asked ? agreed ? "the consent notice agreed to" : "the consent notice did not take the answer"
                      : "the consent notice did not ask"));

    // The same draws every run (spawn point, the zombies about), however long start-up took.
    Random::seed(38);
    // A new game through the menus: name, map, spawn location, role (a video unlocks the builder).
    std::string stage = "the start button";
    bool menus = clickOn(world->find("btStartGame")) && UIEnterTextBox::isEnterTextBoxVisibleSafe();
    if (menus) {
        stage = "the game name";
        clickOn(&UIEnterTextBox::Singleton->inField->sceneObject());
        type("Walkthrough");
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
        // The old farm, unlocked by a video: the map's one start near the pistol, the bench and the loot.
        stage = "the spawn locations";
        menus = clickButton(shopRow([](UIShopItem* r) { return r->loc == SpawnLocation::Farmhouse; }));
        watchVideo();
        menus = menus && UIShop::Singleton && UIShop::Singleton->chosenLocation == SpawnLocation::Farmhouse;
    }
    if (menus) {
        stage = "the roles";
        menus = clickButton(shopRow([](UIShopItem* r) { return r->role == SpawnRole::Builder; }));
        watchVideo();
        menus = menus && CanvasLoadingScreen::isLoadingMap();
    }
    if (!menus) {
        record("new_game", Outcome::Failed, "the menus stopped at " + stage);
        return;
    }
    ASSERT_TRUE(inMap());
    record("new_game", Outcome::Done, "name, map, location and the builder role chosen in the menus");
    const bool atFarm = world->find("SpawnPoint_Farmhouse") &&
                        (feet() - world->find("SpawnPoint_Farmhouse")->transform().position()).magnitude() < 3.0f;
    record("spawn", SaveLoad::current_game == "Walkthrough" && atFarm ? Outcome::Done : Outcome::Failed,
           "at " + TestVMAnim::transformToString(player()->ch->transform()) + " as " + SaveLoad::current_game);
    // The builder's kit: the hammer, wood and the bag the later steps use.
    const bool kit = count(ItemType::WP_Hammer) > 0 && count(ItemType::Wood) > 0 && count(ItemType::SleepingBag) > 0;
    record("kit", kit ? Outcome::Done : Outcome::Failed,
           std::to_string(inventory().size()) + " kinds of item, " + std::to_string(count(ItemType::Wood)) + " wood" +
               (kit ? "" : "; the hammer, wood or the bag is missing"));

    // Walk.
    Vector3 start = feet();
    walkTo(start + Vector3{0, 0, 4}, 0.3f, 300);
    record("walk", (feet() - start).magnitude() > 2.0f ? Outcome::Done : Outcome::Failed,
           "walked " + std::to_string((feet() - start).magnitude()) + " m");

    // Loot a crate (its loot is rolled when it is first opened): everything in it is taken.
    auto carried = [this] {
        int n = 0;
        for (const auto& [kind, amount] : inventory()) n += amount;
        return n;
    };
    StorageInventory* box =
        nearest<StorageInventory>(feet(), [](StorageInventory* b) { return b->type == StorageInventoryKind::WoodenCrate; });
    if (!box) {
        record("loot", Outcome::Failed, "no loot container in the map");
    } else {
        walkTo(box->transform().position(), 1.6f);
        aimAt(box->transform().position());
        const int before = carried();
        tapKey(KeyCode::E);
        frames(5);
        // Take all leaves guns and blades ("WP" kinds) where they are, by design.
        auto inCrate = [this](bool weapons) {
            int n = 0;
            for (UIGridInventory* g : world->findObjectsOfType<UIGridInventory>())
                if (!g->bPlayerInventory && g->sceneObject().activeInHierarchy())
                    for (auto& t : g->objects)
                        if (t && t->weapon && t->weapon->isWeapon() == weapons) ++n;
            return n;
        };
        const int takeable = inCrate(false), weapons = inCrate(true);
        bool took = clickOn(world->find("btTakeAll"));
        frames(5);
        const int left = inCrate(false);
        clickOn(world->find("btClose"));
        const bool looted = took && left == 0 && (takeable > 0 ? carried() > before : weapons > 0);
        record("loot", looted ? Outcome::Done : Outcome::Failed,
               box->sceneObject().name() + ": items carried " + std::to_string(before) + " -> " + std::to_string(carried()) +
                   ", " + std::to_string(takeable) + " to take and " + std::to_string(weapons) + " weapons in it, " +
                   std::to_string(left) + " left to take");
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
    if (!gun || !target) {
        record("shoot", Outcome::Failed, gun ? "no zombie in the map" : "no pistol lying in the map");
    } else {
        walkTo(gun->transform().position(), 1.2f);
        aimAt(gun->transform().position());
        tapKey(KeyCode::E);
        // The box of rounds beside it, for the reloads.
        if (ViewWeapon* rounds = nearest<ViewWeapon>(feet(), [](ViewWeapon* w) {
                return w->itemType == ItemType::Ammo_Pistol_9mm && !w->owner && w->sceneObject().activeInHierarchy();
            })) {
            aimAt(rounds->transform().position());
            tapKey(KeyCode::E);
        }
        bool inHand = holdItem(ItemType::WP_Makarov);
        for (int i = 0; inHand && i < 60 && standing(target) && player()->bIsAlive; ++i) {
            lookAt(headOf(*target));
            clickMouse(0);
            frames(20);
            if (player()->wpn && player()->wpn->curClipSize == 0) {
                tapKey(KeyCode::R);
                frames(120);
            }
        }
        auto [o, detail] = outcome(target, targetName, "shot dead");
        record("shoot", inHand ? o : Outcome::Failed, inHand ? detail : "the pistol did not reach the hands");
    }

    // Melee another with the fire axe: each swing goes at the nearest zombie, the one a player would
    // have to fight off first.
    auto nearestStanding = [this] { return Ref<AI_Zombie>(nearest<AI_Zombie>(feet(), [](AI_Zombie* z) { return z->bIsAlive; })); };
    if (!nearestStanding()) {
        record("melee", Outcome::Failed, "no zombie left standing");
    } else {
        const int killedBefore = player()->skills.killed_zombies;
        constexpr float kAxeReach = 2.4f;  // a swing reaches 3 m from the eyes
        bool inHand = holdItem(ItemType::WP_Fire_Axe);
        std::string cut;
        // A player with an axe lets the zombies come into reach rather than walking into the crowd:
        // faces the nearest and swings once it is within reach, heals when hurt, and goes after it
        // only when none came for 10 s.
        int waited = 0;  // frames spent facing a zombie out of reach
        for (int i = 0; inHand && i < 400 && cut.empty() && player()->bIsAlive; ++i) {
            Ref<AI_Zombie> z = nearestStanding();
            if (!z) break;
            const std::string name = z->sceneObject().name();
            if (PlayerHealth::Singleton->curHealth < 50 && count(ItemType::Medical_Bandage) + count(ItemType::Medical_Medkit) > 0)
                tapKey(KeyCode::H);
            Vector3 d = z->transform().position() - feet();
            d.y = 0;
            if (d.magnitude() > kAxeReach) {
                if (waited < 600) {
                    lookAt(headOf(*z));
                    frames(4);
                    waited += 12;
                } else {
                    walkTo(z->transform().position(), kAxeReach - 0.5f, 60);
                }
                continue;
            }
            lookAt(headOf(*z));
            clickMouse(0);
            frames(30);
            if (z && !z->bIsAlive && player()->skills.killed_zombies > killedBefore) cut = name;
        }
        record("melee", inHand && !cut.empty() ? Outcome::Done : Outcome::Failed,
               !inHand ? "the axe did not reach the hands"
               : !cut.empty() ? "zombie " + cut + " cut down"
               : player()->bIsAlive ? "no zombie fell to the axe" : "the zombies killed the player first");
    }

    // Craft at the workbench: the first recipe the crafting screen says can be paid for.
    Workbench* bench = nearest<Workbench>(feet());
    if (!bench) {
        record("craft", Outcome::Failed, "no workbench in the map");
    } else {
        walkTo(bench->transform().position(), 1.8f);
        aimAt(bench->transform().position());
        tapKey(KeyCode::E);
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
        tapKey(KeyCode::Escape);
        frames(3);
        record("craft", made != ItemType::None && count(made) > before && !UICanvasWorkbench::isWorkbenchUIVisible()
                            ? Outcome::Done : Outcome::Failed,
               !shown ? "the workbench did not open"
               : made == ItemType::None
                   ? "no recipe the kit can pay for"
                   : "made " + enumName(made) + ", " + std::to_string(before) + " -> " + std::to_string(count(made)));
    }

    // Build a wall with the hammer.
    Vector3 wallPos, bagPos;
    bool wallBuilt = false;
    if (!holdItem(ItemType::WP_Hammer)) {
        record("build_wall", Outcome::Failed, "the hammer did not reach the hands");
    } else {
        const Vector3 spot = openGround(2.2f);
        lookAt(spot);
        frames(10);
        int wood = count(ItemType::Wood);
        clickMouse(0);
        frames(90);
        Buildable* built = nullptr;
        for (Buildable* b : world->findObjectsOfType<Buildable>())
            if (b != player()->creatingBuildable.get() && b->code == SharedPrefabCode::Buildable_WoodenWall) built = b;
        wallBuilt = built != nullptr;
        if (built) wallPos = built->transform().position();
        const bool paid = count(ItemType::Wood) < wood;
        record("build_wall", built && paid ? Outcome::Done : Outcome::Failed,
               built ? "wall at " + std::to_string(wallPos.x) + ", " + std::to_string(wallPos.z) + ", wood " +
                           std::to_string(wood) + " -> " + std::to_string(count(ItemType::Wood))
                     : "no wall after the swing");
    }

    // Put the sleeping bag down.
    bool bagPlaced = false;
    if (!holdItem(ItemType::SleepingBag)) {
        record("sleeping_bag", Outcome::Failed, "the bag did not reach the hands");
    } else {
        lookAt(openGround(2.0f));
        frames(10);
        clickMouse(0);
        frames(10);
        SleepingBag* bag = SleepingBedAreaTracker::getCurBagSafe();
        bagPlaced = bag != nullptr;
        if (bag) bagPos = bag->transform().position();
        record("sleeping_bag", bag ? Outcome::Done : Outcome::Failed,
               bag ? "bag at " + std::to_string(bagPos.x) + ", " + std::to_string(bagPos.z) : "no bag on the ground");
    }

    // Save at the icon over the bag.
    bool saved = false;
    if (bagPlaced) {
        walkTo(bagPos + Vector3{3, 0, 0}, 0.5f, 1200, false);
        auto asking = [] { return boxTitle() == "Save Game?"; };
        for (int i = 0; i < 20 && !asking(); ++i) walkTo(bagPos, 0.2f, 30, false);
        frames(10);
        bool asked = asking();
        if (asked) answerBox(true);
        frames(5);
        saved = asked && Files::isFile(SaveLoad::saveName2SavePath(SaveLoad::current_game));
        record("save", saved ? Outcome::Done : Outcome::Failed,
               asked ? (saved ? "saved as " + SaveLoad::current_game : "no save file after Yes") : "the save question did not come");
    } else {
        record("save", Outcome::Missing, "no bag to save at");
    }

    // What the second session must find.
    const std::map<ItemType, int> items = inventory();
    const PlayerSkills skills = player()->skills;
    const float hour = TimeOfDayManager::Singleton ? TimeOfDayManager::Singleton->timeline : -1;
    const std::string gameName = SaveLoad::current_game;

    // Quit: the pause menu with Escape, then the window closed.
    tapKey(KeyCode::Escape);
    const bool paused = UIMainMenu::isMainMenuVisible();
    App::quit();  // what the window does when it is closed
    note("window closed");
    record("quit", paused && App::quitRequested() ? Outcome::Done : Outcome::Failed,
           paused ? "paused, then the window closed" : "Escape did not pause");
    RenderSystem::attach(nullptr, false);
    world.reset();
    App::clearQuitRequest();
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
    record("start_again", CanvasGDPR::Singleton && !CanvasGDPR::Singleton->sceneObject().activeInHierarchy()
                              ? Outcome::Done : Outcome::Failed,
           "back at the main menu, the consent notice not asked again");

    bool listed = clickOn(world->find("btLoadGame")) && UILevelSelect::isLevelSelectVisible();
    UILevelItem* saveRow = nullptr;
    if (listed)
        for (auto& r : UILevelSelect::Singleton->items)
            if (r && r->sceneObject().activeInHierarchy() && r->internalName == gameName) saveRow = r.get();
    if (!clickButton(saveRow)) {
        record("load", Outcome::Failed, "the save was not listed");
        return;
    }
    ASSERT_TRUE(inMap());
    // A loaded game opens with the base-attack announcement: fought, and the picture after.
    const bool announced = boxTitle() == "Zombies approaching!";
    if (announced) answerBox(false);
    frames(5);
    record("load", announced && !UIMessageBox::isMessageBoxVisibleSafe() ? Outcome::Done : Outcome::Failed,
           "loaded " + gameName + " from the list; " +
               (announced ? "\"Zombies approaching!\" answered Fight" : "no base-attack announcement"));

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

// Played twice with the same seeds: the second run must be the first again, line for line.
TEST(Playthrough, FromBootToASecondSessionThatFindsEverythingAgainTheSameWayTwice) {
    std::vector<std::string> first, second;
    {
        PlaythroughRun run(true);
        run.play();
        first = run.summary;
    }
    if (::testing::Test::HasFatalFailure()) return;
    {
        PlaythroughRun run(false);
        run.play();
        second = run.summary;
    }
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "step " << i + 1 << " differs";
}

}  // namespace
