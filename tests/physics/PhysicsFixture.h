// Small physics scenes for the tests: a world stepped one fixed step per frame, ground, boxes and
// a component that writes down every contact, trigger and controller callback it gets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/CharacterController.h"
#include "host/physics/Collider.h"
#include "host/physics/Collision.h"
#include "host/physics/Joint.h"
#include "host/physics/Physics.h"
#include "host/physics/Rigidbody.h"
#include "host/physics/WheelCollider.h"

namespace physicstest {

using namespace host;

// Writes "<own object> <event> <other object>" lines into a shared list.
class ContactLog : public Component {
    HOST_COMPONENT(ContactLog, Component)
public:
    std::vector<std::string>* lines = nullptr;
    Collision lastCollision;
    std::vector<ControllerColliderHit> hits;
    bool destroySelfOnEnter = false;

    void onCollisionEnter(const Collision& c) override { note("enter", c); }
    void onCollisionStay(const Collision& c) override { note("stay", c); }
    void onCollisionExit(const Collision& c) override { note("exit", c); }
    void onTriggerEnter(Component& o) override { noteTrigger("trigger enter", o); }
    void onTriggerStay(Component& o) override { noteTrigger("trigger stay", o); }
    void onTriggerExit(Component& o) override { noteTrigger("trigger exit", o); }
    void onControllerColliderHit(const ControllerColliderHit& h) override { hits.push_back(h); }

private:
    void note(const char* what, const Collision& c) {
        lastCollision = c;
        if (lines) lines->push_back(sceneObject().name() + " " + what + " " + (c.gameObject ? c.gameObject->name() : "?"));
        if (destroySelfOnEnter && std::string(what) == "enter") destroyNow(&sceneObject());
    }
    void noteTrigger(const char* what, Component& o) {
        if (lines) lines->push_back(sceneObject().name() + " " + what + " " + o.sceneObject().name());
    }
};

struct PhysicsTest : ::testing::Test {
    World world;

    void steps(int n) {
        for (int i = 0; i < n; ++i) world.step(0.02f);   // one fixed step a frame
    }

    SceneObject* staticBox(const char* name, Vector3 pos, Vector3 size) {
        SceneObject* o = world.createObject(name);
        o->transform().setPosition(pos);
        o->addComponent<BoxCollider>().setSize(size);
        return o;
    }
    // A 40 x 1 x 40 slab whose top is at y = 0.
    SceneObject* ground() { return staticBox("Ground", {0, -0.5f, 0}, {40, 1, 40}); }

    SceneObject* dynamicBox(const char* name, Vector3 pos, Vector3 size = {1, 1, 1}) {
        SceneObject* o = staticBox(name, pos, size);
        o->addComponent<Rigidbody>();
        return o;
    }

    static std::shared_ptr<Mesh> quadMesh(float half) {   // facing up: clockwise seen from above
        auto m = Mesh::create("quad");
        m->setVertices({{-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half}});
        m->setTriangles({0, 1, 2, 0, 2, 3});
        return m;
    }
    static std::shared_ptr<Mesh> cubeMesh() {             // unit cube, outward faces
        auto m = Mesh::create("cube");
        std::vector<Vector3> v;
        for (int i = 0; i < 8; ++i) v.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
        m->setVertices(v);
        m->setTriangles({0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                         2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5});
        return m;
    }
};

}  // namespace physicstest
