// A world with one screen-space canvas on a 1280x720 screen, and helpers to build rect trees.
#pragma once

#include <gtest/gtest.h>

#include "host/core/Screen.h"
#include "host/core/World.h"
#include "host/ui/Canvas.h"
#include "host/ui/Graphic.h"
#include "host/ui/Input.h"

struct UiFixture : ::testing::Test {
    host::World world;
    host::SceneObject* canvasObj = nullptr;
    host::Canvas* canvas = nullptr;

    UiFixture() {
        host::Screen::setSize(1280, 720);
        canvasObj = world.createObject("Canvas");
        canvas = &canvasObj->addComponent<host::Canvas>();
    }

    // A child rect with the given anchors, pivot (0.5, 0.5), anchored position and size.
    host::RectTransform& rect(const char* name, host::SceneObject* parent, host::Vector2 anchorMin,
                              host::Vector2 anchorMax, host::Vector2 pos, host::Vector2 size) {
        host::SceneObject* o = world.createObject(name);
        o->transform().setParent(&(parent ? parent : canvasObj)->transform(), false);
        host::RectTransform& rt = host::RectTransform::of(*o);
        rt.setAnchorMin(anchorMin);
        rt.setAnchorMax(anchorMax);
        rt.setAnchoredPosition(pos);
        rt.setSizeDelta(size);
        return rt;
    }
    host::RectTransform& box(const char* name, host::SceneObject* parent, host::Vector2 centre,
                             host::Vector2 size) {
        return rect(name, parent, {0, 0}, {0, 0}, centre, size);
    }

    // Pointer steps through the frame's input phase, as the mouse would deliver them.
    void press(host::Vector2 p) {
        host::Input::injectMouseMove(p);
        host::Input::injectMouseButton(0, true);
        world.step();
    }
    void moveTo(host::Vector2 p) {
        host::Input::injectMouseMove(p);
        world.step();
    }
    void release(host::Vector2 p) {
        host::Input::injectMouseMove(p);
        host::Input::injectMouseButton(0, false);
        world.step();
    }
    void click(host::Vector2 p) {
        press(p);
        release(p);
    }
};
