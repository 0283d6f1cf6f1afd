// Keyboard and mouse on the desktop, through the host's input events as the window delivers them:
// the key and button table, the wheel, the input gate with a screen open, Escape closing the open
// screen as its close button does, the look by mouse movement and the debug line per press.
#include <algorithm>
#include <functional>

#include "PlayerFixture.h"
#include "RecordingPlayer.h"
#include "characters/DesktopInput.h"
#include "items/WeaponViewParts.h"
#include "items/Workbench.h"
#include "ui/UIMainMenu.h"
#include "ui/common/UIEnterTextBox.h"
#include "ui/common/UIMessageBox.h"
#include "ui/inventory/UICanvasGridInventories.h"
#include "ui/level/CanvasLevel.h"
#include "ui/menus/CanvasGDPR.h"
#include "ui/menus/UIOptions.h"
#include "ui/missions/UICanvasMissions.h"
#include "ui/workbench/UICanvasWorkbench.h"

using host::Input;
using host::KeyCode;

namespace {

// A key, or a mouse button when key is None.
struct Press {
    KeyCode key = KeyCode::None;
    // Read only when key is None, so a key press can leave it out and the -1 is not injected.
    int button = -1;
    void operator()(bool down) const {
        if (key != KeyCode::None)
            Input::injectKey(key, down);
        else
            Input::injectMouseButton(button, down);
    }
};

// Fixture for what reaches the player. It loads the modules of the screens the tests open and
// makes the player a RecordingPlayer, whose got list holds one string per action event, such as
// "down Use", in the order they came. Tests compare that list exactly, so one event too many fails
// as surely as a missing one.
struct DesktopKeys : PlayerWorld {
    RecordingPlayer* rec = nullptr;

    DesktopKeys() {
        host::Prefs::setInt("AgreedGDPR", 1);  // the notice is shown by hand below
        box("Ground", {0, -0.5f, 0}, {40, 1, 40});
        for (const char* m :
             {"Module_MessageBox", "Module_EnterTextBox", "Module_UI_Inventory", "Module_UI_Workbench",
              "Module_UI_Mission", "Module_Level", "Module_Options", "Module_Menu", "Module_GDPR_Caution"})
            loadModule(m);
        makePlayer<RecordingPlayer>({0, 0, 0});
        rec = static_cast<RecordingPlayer*>(player);
        frames(2);
        // The menu has to be down before a test starts, because an open screen keeps input from
        // the player. The list is cleared last, so nothing from start-up counts against a test.
        UIMainMenu::Singleton()->hideMainMenu();
        frames(1);
        rec->got.clear();
    }
    // Input is static and outlives the fixture. Without the reset, a key still down when an
    // assertion ended a test early would be down in the next one.
    ~DesktopKeys() override { Input::reset(); }

    // Down for two frames, then released.
    void tap(const Press& p) {
        // The first frame gives "down" and "held", the second another "held", and the frame after
        // the release gives "up". The last frame is needed for the release to be seen before the
        // next tap.
        p(true);
        frames(2);
        p(false);
        frames(1);
    }
};

TEST_F(DesktopKeys, EveryKeyAndMouseButtonSendsItsActionDownHeldAndUp) {
    using BA = ButtonAction;
    struct Row {
        const char* name;
        Press press;
        BA want;
    } rows[] = {
        {"left mouse button", {KeyCode::None, 0}, BA::Attack},
        {"right mouse button", {KeyCode::None, 1}, BA::Aim},
        {"E", {KeyCode::E}, BA::Use},
        {"R", {KeyCode::R}, BA::Reload},
        {"I", {KeyCode::I}, BA::Inventory},
        {"Tab", {KeyCode::Tab}, BA::Inventory},
        {"Escape", {KeyCode::Escape}, BA::Pause},
        {"Space", {KeyCode::Space}, BA::Jump},
        {"C", {KeyCode::C}, BA::Crouch},
        {"Left Control", {KeyCode::LeftControl}, BA::Crouch},
        {"G", {KeyCode::G}, BA::Carry},
        {"H", {KeyCode::H}, BA::Heal},
        {"F", {KeyCode::F}, BA::Eat},
        {"Q", {KeyCode::Q}, BA::Rotate},
        {"K", {KeyCode::K}, BA::Skills},
        {"J", {KeyCode::J}, BA::Mission},
        {"X", {KeyCode::X}, BA::WeaponStats},
    };
    for (const Row& r : rows) {
        rec->got.clear();
        tap(r.press);
        const std::string a = host::enumName(r.want);
        // The whole sequence is compared: for E it is "down Use", "held Use", "held Use", "up
        // Use".
        EXPECT_EQ(rec->got, (std::vector<std::string>{"down " + a, "held " + a, "held " + a, "up " + a}))
            << r.name;
    }
    // Keys that send nothing.
    rec->got.clear();
    // W does walk the player, but as movement and not as a button action. The list is cleared once
    // before the loop, so the single check after it covers all three keys.
    for (KeyCode k : {KeyCode::W, KeyCode::LeftShift, KeyCode::Z}) tap({k});
    EXPECT_TRUE(rec->got.empty());
}

TEST_F(DesktopKeys, TheWheelPicksItemsAndZoomsWhileAScopeIsUp) {
    // One notch towards the player is the next item, away the previous one; two notches, two.
    Input::injectScroll({0, -1});
    frames(1);
    EXPECT_EQ(rec->got, (std::vector<std::string>{"down NextWeapon", "up NextWeapon"}));
    rec->got.clear();
    Input::injectScroll({0, 2});
    frames(1);
    // Both notches are played out in the same frame, each as a full press and release, so neither
    // is merged with the other or put off.
    EXPECT_EQ(rec->got, (std::vector<std::string>{"down PrevWeapon", "up PrevWeapon", "down PrevWeapon",
                                                  "up PrevWeapon"}));

    // With a scope up a notch holds a zoom button for a quarter of a second.
    auto& scopes = world.createObject("Scopes")->addComponent<UIScopesCanvas>();
    frames(1);
    // The active scope is what turns the wheel from picking items to zooming.
    scopes.active = &world.createObject("Scope")->addComponent<UIScope>();
    rec->got.clear();
    Input::injectScroll({0, 1});
    // At 0.02 s a frame this is 0.6 s, well past the quarter second of the hold, so the release is
    // in the list too.
    frames(30);
    ASSERT_GE(rec->got.size(), 3u);
    EXPECT_EQ(rec->got.front(), "down ZoomPlus");
    EXPECT_EQ(rec->got.back(), "up ZoomPlus");
    // Each "held" entry stands for one frame. A quarter of a second is 12.5 frames, so 12 entries
    // (0.24 s) or 13 (0.26 s) are both right, hence the tolerance of one frame.
    const float heldFor = float(std::count(rec->got.begin(), rec->got.end(), "held ZoomPlus")) * kDt;
    EXPECT_NEAR(heldFor, DesktopInput::kWheelZoomSeconds, kDt);
    rec->got.clear();
    Input::injectScroll({0, -1});
    frames(30);
    ASSERT_FALSE(rec->got.empty());
    EXPECT_EQ(rec->got.front(), "down ZoomMinus");
}

TEST_F(DesktopKeys, WithAScreenOpenNothingReachesThePlayerAndEscapeClosesItAsItsCloseButton) {
    Workbench& bench = world.createObject("Bench")->addComponent<Workbench>();
    bench.type = WorkbenchType::Workbench_Creating;
    // These two serve as the boxes' callbacks. The text box hands over a string, which is ignored
    // here, and both boxes with two callbacks get the same one twice.
    auto hideBox = [] { UIMessageBox::hideMessageBoxSafe(); };
    auto hideText = [](const std::string&) { UIEnterTextBox::Singleton->hideEnterTextBox(); };
    // Each row is a screen, how to open it, how to ask whether it is open, and the key to try on
    // it. The std::function members let plain static functions and lambdas stand side by side in
    // the table.
    struct Row {
        const char* name;
        std::function<void()> open;
        std::function<bool()> isOpen;
        KeyCode closeKey;
        // False marks a screen that needs an answer: Escape must leave it open and must not open
        // the pause menu either. Other rows leave the field out.
        bool closes = true;
    } rows[] = {
        {"inventory by Escape", [] { UICanvasGridInventories::showSafe_PlayerInventory(); },
         UICanvasGridInventories::isAnyGridInventoryVisible, KeyCode::Escape},
        {"inventory by Tab", [] { UICanvasGridInventories::showSafe_PlayerInventory(); },
         UICanvasGridInventories::isAnyGridInventoryVisible, KeyCode::Tab},
        {"inventory by I", [] { UICanvasGridInventories::showSafe_PlayerInventory(); },
         UICanvasGridInventories::isAnyGridInventoryVisible, KeyCode::I},
        {"missions journal by Escape", UICanvasMissions::showMissionsSafe,
         UICanvasMissions::isMissionMenuVisibleSafe, KeyCode::Escape},
        {"missions journal by J", UICanvasMissions::showMissionsSafe,
         UICanvasMissions::isMissionMenuVisibleSafe, KeyCode::J},
        {"level window by Escape", CanvasLevel::showSafe, CanvasLevel::isLevelMenuVisibleSafe,
         KeyCode::Escape},
        {"level window by K", CanvasLevel::showSafe, CanvasLevel::isLevelMenuVisibleSafe, KeyCode::K},
        {"workbench", [&bench] { UICanvasWorkbench::showUIWorkbenchSafe(&bench); },
         UICanvasWorkbench::isWorkbenchUIVisible, KeyCode::Escape},
        {"options", UIOptions::showOptionsMenu, UIOptions::isAnyOptionsMenuVisible, KeyCode::Escape},
        {"pause menu", UIMainMenu::showMainMenu, UIMainMenu::isMainMenuVisible, KeyCode::Escape},
        {"information box", [hideBox] { UIMessageBox::Singleton->showInfoBox("Note", "text", hideBox); },
         UIMessageBox::isMessageBoxVisibleSafe, KeyCode::Escape},
        {"text box",
         [hideText] { UIEnterTextBox::Singleton->showEnterTextBox("Name", "", hideText, hideText); },
         UIEnterTextBox::isEnterTextBoxVisibleSafe, KeyCode::Escape},
        {"consent notice (waits for its answer)", [] { CanvasGDPR::setVisibleSafe(true); }, CanvasGDPR::isVisibleSafe,
         KeyCode::Escape, false},
        {"question box (waits for its answer)",
         [hideBox] {
             // Two answers make this a question, so Escape has no single meaning here. The
             // information box above has one callback and does close.
             UIMessageBox::Singleton->showMessageBox(false, "Save Game?", "", hideBox, hideBox, "Yes", "No");
         },
         UIMessageBox::isMessageBoxVisibleSafe, KeyCode::Escape, false},
    };
    for (const Row& r : rows) {
        r.open();
        frames(1);
        ASSERT_TRUE(r.isOpen()) << r.name;
        // Everything but the closing keys, and a mouse press held across the closing.
        for (KeyCode k :
             {KeyCode::E, KeyCode::R, KeyCode::C, KeyCode::Q, KeyCode::H, KeyCode::F, KeyCode::G, KeyCode::X})
            tap({k});
        tap({KeyCode::None, 1});
        Input::injectScroll({0, -1});
        // Pressed while the screen is open and released only after the closing key, so the press
        // spans the moment the player gets the input back.
        Input::injectMouseButton(0, true);
        frames(1);
        EXPECT_TRUE(r.isOpen()) << r.name;
        tap({r.closeKey});
        // The same line serves both kinds of row: a closing screen must now report false, a
        // waiting one still true.
        EXPECT_EQ(r.isOpen(), !r.closes) << r.name;

        // The button is still down in these frames. If the press were taken up once the screen has
        // gone, "held Attack" would show here, or "up Attack" after the release below.
        frames(2);
        Input::injectMouseButton(0, false);
        frames(1);
        EXPECT_TRUE(rec->got.empty()) << r.name << ": " << (rec->got.empty() ? "" : rec->got.front());
        EXPECT_FALSE(UIMainMenu::isMainMenuVisible() && r.closeKey == KeyCode::Escape && !r.closes)
            << r.name << ": Escape paused under a question";
        rec->got.clear();
        // Puts the game back for the next row whatever this one left behind: the question box and
        // the notice are still open, and the options row ends in the pause menu. The menu is
        // hidden only if it is visible.
        UIMessageBox::hideMessageBoxSafe();
        CanvasGDPR::setVisibleSafe(false);
        if (UIMainMenu::isMainMenuVisible()) UIMainMenu::Singleton()->hideMainMenu();
        frames(1);
    }
    // Options close to the pause menu they were opened from, and that goes back to the game.
    UIOptions::showOptionsMenu();
    frames(1);
    tap({KeyCode::Escape});
    EXPECT_TRUE(UIMainMenu::isMainMenuVisible());
    tap({KeyCode::Escape});
    EXPECT_FALSE(UIMainMenu::isMainMenuVisible());
    // Two Escapes lead from the options through the pause menu to the game. Neither may reach the
    // player as a Pause, which the empty list below confirms.
    EXPECT_TRUE(TestVMAnim::isInputEnabled());
    EXPECT_TRUE(rec->got.empty());
}

TEST_F(DesktopKeys, AClickThatClosesAScreenWithinOneFrameIsNoAttack) {
    UICanvasGridInventories::showSafe_PlayerInventory();
    frames(1);
    // The pointer must be over the close button before the press, or the click would not close the
    // inventory.
    Input::injectMouseMove(centreOf(*world.find("btClose")));
    Input::injectMouseButton(0, true);  // down and up between two frames, as a quick click
    Input::injectMouseButton(0, false);
    // Press, release and closing all fall close together here, so a gate that looked only at
    // whether a screen is open after the click was handled would let the attack through.
    frames(2);
    EXPECT_FALSE(UICanvasGridInventories::isAnyGridInventoryVisible());
    // The message is built only when the check fails, that is when the list has an entry, so
    // front() is not called on an empty list.
    EXPECT_TRUE(rec->got.empty()) << rec->got.front();
}

// Fixture with the ordinary player instead of the recording one, so that presses have their real
// effect: screens open, the view turns. Only the inventory and the menu are loaded, the two
// screens these tests use.
struct DesktopPlay : PlayerWorld {
    DesktopPlay() {
        box("Ground", {0, -0.5f, 0}, {40, 1, 40});
        loadModule("Module_UI_Inventory");
        loadModule("Module_Menu");
        makePlayer({0, 0, 0});
        frames(2);
        UIMainMenu::Singleton()->hideMainMenu();
        frames(1);
    }
    ~DesktopPlay() override {
        Input::reset();
        // The log level is global as well, and one test raises it to Debug.
        host::Log::setLevel(host::LogLevel::Info);
    }
};

TEST_F(DesktopPlay, EachPressIsOneDebugLineAndOpensWhatItsButtonOpens) {
    host::Log::setLevel(host::LogLevel::Debug);
    host::LogCapture log;
    Input::injectKey(KeyCode::I, true);
    // Held for five frames to show that holding adds no further lines.
    frames(5);
    Input::injectKey(KeyCode::I, false);
    frames(1);
    EXPECT_TRUE(UICanvasGridInventories::isAnyGridInventoryVisible());
    Input::injectKey(KeyCode::Escape, true);  // closes the inventory: no action
    frames(1);
    Input::injectKey(KeyCode::Escape, false);
    frames(1);
    EXPECT_FALSE(UICanvasGridInventories::isAnyGridInventoryVisible());
    Input::injectKey(KeyCode::Escape, true);  // nothing open: pauses
    frames(3);
    Input::injectKey(KeyCode::Escape, false);
    frames(1);
    EXPECT_TRUE(UIMainMenu::isMainMenuVisible());
    std::vector<std::string> lines;
    // Keeps the lines that start with "Input: ", so other debug output does not disturb the
    // comparison.
    for (const auto& l : log.lines())
        if (l.text.rfind("Input: ", 0) == 0) lines.push_back(l.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"Input: Inventory down", "Input: Pause down"}));
}

TEST_F(DesktopPlay, MouseMovementTurnsTheViewOnlyWhileTheGameHasTheInput) {
    // Default sensitivity 0.5: 3.5 degrees per axis unit, 0.1 unit per pixel.
    const float yaw = player->camYaw, pitch = player->camPitch;
    EXPECT_TRUE(Input::cursorLocked());
    // The position stays as it was and only the movement is given, since the look has to work with
    // a locked cursor. 100 pixels are 10 units, so 35 degrees of yaw; 20 pixels are 2 units, so 7
    // degrees of pitch, negative being upwards.
    Input::injectMouseMotion(Input::mousePosition(), {100, 20});
    frames(1);
    EXPECT_NEAR(player->camYaw - yaw, 35.0f, 0.01f);
    EXPECT_NEAR(player->camPitch - pitch, -7.0f, 0.01f);
    Input::injectKey(KeyCode::Tab, true);
    frames(1);
    Input::injectKey(KeyCode::Tab, false);
    frames(1);
    ASSERT_TRUE(UICanvasGridInventories::isAnyGridInventoryVisible());
    EXPECT_FALSE(Input::cursorLocked());
    Input::injectMouseMotion({300, 300}, {100, 0});
    frames(1);
    // Still measured from the first yaw: the 35 degrees from before remain and the second 100
    // pixels add nothing.
    EXPECT_NEAR(player->camYaw - yaw, 35.0f, 0.01f);
}

}  // namespace
