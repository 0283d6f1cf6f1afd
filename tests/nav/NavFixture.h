// Small navigation scenes for the tests: static ground and walls, and a walled room split by a
// wall with one door, stepped at 60 frames a second.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/nav/NavMesh.h"
#include "host/nav/NavMeshAgent.h"
#include "host/nav/NavMeshObstacle.h"
#include "host/physics/Collider.h"

namespace navtest {

using namespace host;

constexpr float kFrame = 1.0f / 60.0f;

struct NavTest : ::testing::Test {
    World world;

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }

    SceneObject* staticBox(const std::string& name, Vector3 pos, Vector3 size) {
        SceneObject* o = world.createObject(name);
        o->transform().setPosition(pos);
        o->setStatic(true);
        o->addComponent<BoxCollider>().setSize(size);
        return o;
    }

    // Ground of w x d metres whose top is at y = 0.
    SceneObject* ground(float w = 20.0f, float d = 20.0f) { return staticBox("Ground", {0, -0.5f, 0}, {w, 1, d}); }

    // A 20 x 20 room with walls round it and a wall along x = 0 from one side to the other, with
    // a door `door` metres wide centred on z = 0.
    void walledRoom(float door = 2.0f) {
        ground();
        const float h = 2.0f, t = 0.4f;
        staticBox("WallN", {0, h / 2, 10}, {20, h, t});
        staticBox("WallS", {0, h / 2, -10}, {20, h, t});
        staticBox("WallE", {10, h / 2, 0}, {t, h, 20});
        staticBox("WallW", {-10, h / 2, 0}, {t, h, 20});
        float half = door / 2, len = 10 - half;
        staticBox("MiddleA", {0, h / 2, half + len / 2}, {t, h, len});
        staticBox("MiddleB", {0, h / 2, -half - len / 2}, {t, h, len});
    }

    NavMeshAgent& agentAt(const std::string& name, Vector3 pos) {
        SceneObject* o = world.createObject(name);
        o->transform().setPosition(pos);
        return o->addComponent<NavMeshAgent>();
    }

    NavMeshObstacle& obstacleAt(const std::string& name, Vector3 pos, Vector3 size, bool carve = true) {
        SceneObject* o = world.createObject(name);
        o->transform().setPosition(pos);
        auto& ob = o->addComponent<NavMeshObstacle>();
        ob.setSize(size);
        ob.setCarving(carve);
        return ob;
    }

    // Frames until the predicate holds, at most `limit`; answers the frames stepped, or -1.
    template <typename F>
    int framesUntil(F done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            world.step(kFrame);
        }
        return done() ? limit : -1;
    }
};

}  // namespace navtest
