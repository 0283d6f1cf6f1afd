// The player's world over a wide ground slab, with stand-in cars (a body and four named wheels)
// and straight road lanes joined at crossroads.
#pragma once

#include <string>
#include <vector>

#include "../characters/PlayerFixture.h"
#include "ai/TrafficSystem.h"
#include "ai/VehicleAI.h"
#include "ai/VehicleCar.h"
#include "characters/PlayerVehicleInput.h"
#include "foundation/StandInShape.h"
#include "host/core/Random.h"
#include "host/physics/Physics.h"
#include "host/physics/Rigidbody.h"
#include "house/Polyline.h"
#include "house/PolylineRoad.h"

// Builds driving scenes in code on top of PlayerWorld. carModel assembles a body with its wheels,
// and makeCar puts a VehicleCar on that finished tree and steps one frame. Lanes are made before
// the crossroad that joins them, because crossroad takes pointers to them. The pointers handed
// back belong to objects created in `world`, so a test does not delete them.
struct CarWorld : PlayerWorld {
    host::SceneObject* ground = nullptr;

    CarWorld() {
        // A fixed seed makes each test draw the same random sequence.
        host::Random::seed(11);
        // The slab is 1 m thick and centred at y = -0.5, which puts its top at y = 0.
        ground = box("Ground", {0, -0.5f, 0}, {2000, 1, 2000});
        ground->setStatic(true);
    }
    ~CarWorld() override {
        // These singletons are static and would outlive the fixture, so they are cleared here,
        // before the base destructor runs.
        PlayerVehicleInput::Singleton.reset();
        TrafficSystem::Singleton.reset();
    }

    // A car as its model comes: a body box on the vehicle layer and four wheels with meshes.
    host::SceneObject* carModel(const std::string& name, host::Vector3 at) {
        host::SceneObject* car = world.createObject(name);
        car->setLayer(host::LayerMask::nameToLayer("Vehicle"));
        car->transform().setPosition(at);
        car->addComponent<host::BoxCollider>().setSize({1.8f, 0.8f, 4.0f});
        car->addComponent<StandInShape>();
        // Offsets are relative to the car: the front wheels sit at z = +1.3 and the back ones at
        // -1.3, so the car faces +z.
        const struct {
            const char* name;
            host::Vector3 at;
        } wheels[] = {{"wheel_back_left", {-0.8f, -0.3f, -1.3f}},
                      {"wheel_back_right", {0.8f, -0.3f, -1.3f}},
                      {"wheel_front_left", {-0.8f, -0.3f, 1.3f}},
                      {"wheel_front_right", {0.8f, -0.3f, 1.3f}}};
        for (const auto& w : wheels) {
            host::SceneObject* o = world.createObject(w.name);
            o->transform().setParent(&car->transform(), false);
            o->transform().setLocalPosition(w.at);
            o->addComponent<StandInShape>().shape = host::PrimitiveType::Cylinder;
        }
        return car;
    }
    VehicleCar* makeCar(host::Vector3 at, const std::string& name = "Car") {
        VehicleCar* c = &carModel(name, at)->addComponent<VehicleCar>();
        // The frame lets the new component go through its first update before the test touches it.
        frames(1);
        return c;
    }

    // A straight lane from a to b in `nodes` steps, under parent.
    house::Polyline* lane(const std::string& name, host::Vector3 a, host::Vector3 b, int nodes,
                          host::SceneObject* parent = nullptr) {
        host::SceneObject* o = world.createObject(name);
        if (parent) o->transform().setParent(&parent->transform(), false);
        auto& pl = o->addComponent<house::Polyline>();
        pl.nodes.clear();
        // Both ends are included: 5 nodes from z = 0 to z = 20 give 0, 5, 10, 15, 20. At least two
        // nodes are needed, since one would divide zero by zero.
        for (int i = 0; i < nodes; ++i) pl.nodes.push_back(host::Vector3::lerp(a, b, float(i) / float(nodes - 1)));
        return &pl;
    }
    house::PolylineCrossroad* crossroad(host::Vector3 at, std::vector<house::Polyline*> lanes,
                                        std::vector<house::CrossRoadType> types, host::SceneObject* parent = nullptr) {
        host::SceneObject* o = world.createObject("Crossroad");
        if (parent) o->transform().setParent(&parent->transform(), false);
        o->transform().setPosition(at);
        auto& c = o->addComponent<house::PolylineCrossroad>();
        for (house::Polyline* l : lanes) c.connected.emplace_back(l);
        c.types = std::move(types);
        return &c;
    }
};
