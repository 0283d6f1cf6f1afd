// A world on a 1280x720 screen with the built-in scenes, an in-memory preference store and
// mouse helpers that go through the frame's input phase.
#pragma once

#include <gtest/gtest.h>

#include "host/core/Log.h"
#include "host/core/Prefs.h"
#include "host/core/Screen.h"
#include "host/core/World.h"
#include "host/ui/EventSystem.h"
#include "host/ui/Graphic.h"
#include "host/ui/Input.h"
#include "ui/common/UIScaler.h"

struct ScreenFixture : ::testing::Test {
    host::World world;

    ScreenFixture() {
        host::Prefs::useMemoryOnly();
        host::Screen::setSize(1280, 720);
        host::Input::reset();
        UIScaler::uiScale = 1.0f;
        world.addSceneFolder(ASHGROVE_SOURCE_DIR "/content/scenes");
    }
    // Loads a built-in module scene; every field in it must be known and fit.
    void loadModule(const char* name) {
        host::LogCapture log;
        ASSERT_TRUE(world.loadSceneNow(name, host::LoadSceneMode::Additive));
        EXPECT_EQ(log.count(host::LogLevel::Warning) + log.count(host::LogLevel::Error), 0u) << name;
    }

    // The screen point at the centre of an object's rect.
    host::Vector2 centreOf(host::SceneObject& o) {
        host::Canvas::forceUpdateCanvases();
        auto c = host::RectTransform::of(o).worldCorners();
        return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    }
    void click(host::Vector2 p) {
        host::Input::injectMouseMove(p);
        host::Input::injectMouseButton(0, true);
        world.step();
        host::Input::injectMouseButton(0, false);
        world.step();
    }
    void clickOn(host::SceneObject& o) { click(centreOf(o)); }
};
