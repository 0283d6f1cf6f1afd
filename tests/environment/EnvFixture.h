// A world with a main camera and an empty preference store, stepped at a fixed frame time.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Artefacts.h"
#include "host/core/Files.h"
#include "host/core/Prefs.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/render/Camera.h"

struct EnvWorld : ::testing::Test {
    host::World world;
    host::Camera* cam = nullptr;

    // The preference store and the random generator are reached through static calls, so both are
    // put in a known state before anything is created; a test then does not depend on which ones
    // ran earlier.
    EnvWorld() {
        host::Prefs::useMemoryOnly();
        host::Random::seed(1234);
        host::SceneObject* o = world.createObject("Main Camera");
        o->setTag("MainCamera");
        cam = &o->addComponent<host::Camera>();
    }
    ~EnvWorld() override { host::Prefs::useMemoryOnly(); }

    void run(float seconds, float dt = 0.05f) {
        // Rounded because a float quotient such as 0.45 / 0.05 can land just under 9, and
        // truncation would then drop a frame.
        int n = static_cast<int>(std::lround(seconds / dt));
        world.stepFrames(n, dt);
    }
};

// The tolerance is inclusive and applies per channel, alpha too; a NaN fails its comparison and
// counts as a mismatch.
inline ::testing::AssertionResult colorNear(host::Color got, host::Color want, float tol = 0.01f) {
    if (std::fabs(got.r - want.r) <= tol && std::fabs(got.g - want.g) <= tol && std::fabs(got.b - want.b) <= tol &&
        std::fabs(got.a - want.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.r << ", " << got.g << ", " << got.b << ", " << got.a
                                         << ") is not (" << want.r << ", " << want.g << ", " << want.b << ", "
                                         << want.a << ")";
}
