// The inventory, workbench and missions modules loaded from their scene files on a 1280x720 screen,
// over the item world with a player, with pointer helpers that go through the frame's input phase:
// the mouse (pointer -1) or a finger.
#pragma once

#include <algorithm>
#include <string>

#include "characters/PlayerSettings.h"
#include "host/core/Prefs.h"
#include "host/ui/EventSystem.h"
#include "host/ui/Input.h"
#include "inventory/grid_fixture.h"
#include "ui/common/UIMessageBox.h"
#include "ui/common/UIScaler.h"
#include "ui/inventory/UICanvasGridInventories.h"

struct ScreenWorld : GridWorld {
    int finger = -1;  // -1: the mouse; otherwise drive this finger

    ScreenWorld() {
        host::Prefs::useMemoryOnly();
        host::Input::reset();
        host::EventSystem::reset();
        UIScaler::uiScale = 1.0f;
        world.addSceneFolder(ASHGROVE_SOURCE_DIR "/content/scenes");
    }
    void loadModule(const char* name) {
        host::LogCapture log;
        ASSERT_TRUE(world.loadSceneNow(name, host::LoadSceneMode::Additive));
        // Every field the scene sets must be known and fit.
        for (const auto& l : log.lines())
            if (l.level != host::LogLevel::Info && l.text.rfind("Scene '", 0) == 0) ADD_FAILURE() << l.text;
    }
    void loadInventory() {
        loadModule("Module_MessageBox");
        loadModule("Module_UI_Inventory");
        world.step();  // the screens start: the second grid is made and everything hides
    }
    UICanvasGridInventories& screen() { return *UICanvasGridInventories::Singleton.get(); }

    static host::Vector2 centreOf(host::SceneObject& o) {
        host::Canvas::forceUpdateCanvases();
        auto c = host::RectTransform::of(o).worldCorners();
        return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    }
    // The centre of a grid's cell (x, y).
    static host::Vector2 cellPoint(UIGridInventory& g, int x, int y) {
        return centreOf(g.findSlotByGridPos(x, y)->sceneObject());
    }
    // Game time passes in short frames (a frame's time is capped).
    void wait(float seconds) {
        for (float left = seconds; left > 1e-6f; left -= 0.05f) world.step(std::min(left, 0.05f));
    }
    void press(host::Vector2 p) {
        if (finger < 0) {
            host::Input::injectMouseMove(p);
            host::Input::injectMouseButton(0, true);
        } else {
            host::Input::injectTouch(finger, host::TouchPhase::Began, p);
        }
        world.step();
    }
    void moveTo(host::Vector2 p) {
        if (finger < 0)
            host::Input::injectMouseMove(p);
        else
            host::Input::injectTouch(finger, host::TouchPhase::Moved, p);
        world.step();
    }
    void release(host::Vector2 p) {
        if (finger < 0) {
            host::Input::injectMouseMove(p);
            host::Input::injectMouseButton(0, false);
        } else {
            host::Input::injectTouch(finger, host::TouchPhase::Ended, p);
        }
        world.step();
    }
    void tap(host::Vector2 p) {
        press(p);
        release(p);
    }
    void tapOn(host::SceneObject& o) { tap(centreOf(o)); }
    // Drags from one point to another in a few moves, as a hand would.
    void drag(host::Vector2 from, host::Vector2 to) {
        press(from);
        for (int i = 1; i <= 4; ++i) moveTo(from + (to - from) * (static_cast<float>(i) / 4.0f));
        release(to);
    }
    void dragTile(UIGridObject* tile, host::Vector2 to) {
        drag(centreOf(tile->insideSlot->sceneObject()), to);
    }
};
