// AI-driven cars on a map's roads: a few near the player at the start, then every 15 s the far
// ones go and each road near the camera gets a new car just beyond the far clip distance, at a
// node from which the road leads into view.
#pragma once

#include <vector>

#include "host/core/Object.h"

namespace house {
class Polyline;
class PolylineCrossroad;
class PolylineRoad;
}  // namespace house
class TestVMAnim;
class VehicleCar;

// Marks a car the traffic system placed.
class TrafficCar : public host::Component {
    HOST_COMPONENT(TrafficCar, host::Component)
public:
    static void describe(host::TypeBuilder<TrafficCar>&) {}
};

struct CarSpawnPos {
    host::Vector3 pos;
    host::Vector3 dir;  // unit, towards the next node
    house::PolylineRoad* r = nullptr;
    int index = 0;      // node index
};

class TrafficSystem : public host::Component {
    HOST_COMPONENT(TrafficSystem, host::Component)
public:
    static constexpr int kStartCars = 5;
    static constexpr float kStartRadius = 100.0f;   // [Units: m] around the player
    static constexpr float kUpdatePeriod = 15.0f;   // [Units: s]
    static constexpr float kRemoveMargin = 100.0f;  // added to the squared far distance

    static inline host::Ref<TrafficSystem> Singleton;

    std::vector<host::Ref<VehicleCar>> prefabs;  // car templates
    std::vector<host::Ref<house::PolylineRoad>> roads;
    std::vector<host::Ref<TrafficCar>> cars;
    host::Vector3 eye;
    float far = 0;
    float farSq = 0;
    float updateDelay = 0;
    bool RemoveAllCars = false;  // editor button

    void awake() override;  // publishes Singleton and binds the roads below
    void onDestroy() override;
    void update() override;

    void processLine(house::Polyline& pl);
    void processNode(house::PolylineCrossroad& n);
    std::vector<house::PolylineRoad*> findPointRoads(host::Vector3 p) const;
    std::vector<house::PolylineRoad*> findCameraRoads() const;
    void onPlayerSpawn(TestVMAnim* player);
    void onPlayerSpawnAt(host::Vector3 playerPos);
    void tryToSpawnTraffic(house::PolylineRoad& r);
    void spawnCarOnRoad(house::PolylineRoad& r, host::Vector3 pos, host::Vector3 dir, int nextPath);
    VehicleCar* getRandomCarPrefab() const;
    void removeCarsTooFar();
    void fRemoveAllCars();

    // The node tryToSpawnTraffic would place a car at, or -1: the outside node nearest to the eye
    // among those before the last inside one.
    static int chooseSpawnNode(const std::vector<host::Vector3>& nodes, host::Vector3 eye, float farSq);

    static void describe(host::TypeBuilder<TrafficSystem>& t);

private:
    static bool isWrecked(const VehicleCar& car);
};
