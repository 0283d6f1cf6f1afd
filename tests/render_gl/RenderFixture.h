// A world drawn headless into small pictures, and pixel checks with tolerances.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/core/Screen.h"
#include "host/core/World.h"
#include "host/render/Camera.h"
#include "host/render/Lighting.h"
#include "host/render/RenderSystem.h"

struct RenderFixture : ::testing::Test {
    host::World world;

    explicit RenderFixture(int width = 64, int height = 64) {
        host::Screen::setSize(width, height);
        host::RenderSystem::attach(host::RenderBackends::createHeadless(), false);
    }

    bool expectGl() const {  // the suite runs where Mesa is installed: a null back end is a failure
        host::RenderBackend* b = host::RenderSystem::backend();
        return b && !b->isNull();
    }
    static bool onOsMesa() {
        const char* v = std::getenv("ASHGROVE_GL");
        return v && std::string(v) == "osmesa";
    }

    host::Camera& camera(host::Vector3 position, host::Vector3 lookAt = {0, 0, 0}) {
        host::SceneObject* o = world.createObject("Camera");
        o->setTag("MainCamera");
        o->transform().setPosition(position);
        o->transform().lookAt(lookAt);
        return o->addComponent<host::Camera>();
    }

    host::RgbaImage draw() {
        host::RgbaImage img;
        EXPECT_TRUE(host::RenderSystem::capture(img));
        return img;
    }
};

// Whether a pixel is within `tol` (0..255 per channel) of a colour.
inline ::testing::AssertionResult near(host::Color32 got, host::Color want, int tol = 6) {
    host::Color32 w = host::Color32::fromColor(want);
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    if (d(got.r, w.r) <= tol && d(got.g, w.g) <= tol && d(got.b, w.b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
                                         << ") is not within " << tol << " of (" << int(w.r) << ", " << int(w.g)
                                         << ", " << int(w.b) << ")";
}
