/*
 * Runs the AI cars on the roads found below this object. awake collects the roads, onPlayerSpawn
 * places the first cars round the player, and update then works in periods: it removes cars and
 * tries to add one on each road that contains the camera position. Both ways of adding end in
 * spawnCarOnRoad, which records the new car in cars. Removal and the choice of a node measure from
 * the shared eye and farSq, so these have to be set first.
 */
#include "ai/TrafficSystem.h"

#include <limits>
#include <string>

#include "ai/VehicleAI.h"
#include "ai/VehicleCar.h"
#include "characters/TestVMAnim.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/physics/Physics.h"
#include "host/render/Camera.h"
#include "host/render/DebugDraw.h"
#include "house/Polyline.h"
#include "house/PolylineRoad.h"

HOST_REGISTER(TrafficCar)
HOST_REGISTER(TrafficSystem)

using host::Vector3;
using house::Polyline;
using house::PolylineRoad;

void TrafficSystem::describe(host::TypeBuilder<TrafficSystem>& t) {
    t.field("prefabs", &TrafficSystem::prefabs)
        .field("roads", &TrafficSystem::roads)
        .field("cars", &TrafficSystem::cars)
        .field("eye", &TrafficSystem::eye)
        .field("far", &TrafficSystem::far)
        .field("farSq", &TrafficSystem::farSq)
        .field("updateDelay", &TrafficSystem::updateDelay)
        .field("RemoveAllCars", &TrafficSystem::RemoveAllCars);
    t.method("fRemoveAllCars", &TrafficSystem::fRemoveAllCars);
}

void TrafficSystem::awake() {
    Singleton = this;
    // The lines are processed before the crossroads, so the roads already exist when the
    // crossroads are handled.
    for (Polyline* p : sceneObject().getComponentsInChildren<Polyline>(true)) processLine(*p);
    for (house::PolylineCrossroad* c : sceneObject().getComponentsInChildren<house::PolylineCrossroad>(true))
        processNode(*c);
}

void TrafficSystem::onDestroy() {
    // Only the instance still published clears the reference; an older system going away doesn't
    // unpublish a newer one.
    if (Singleton == this) Singleton.reset();
}

void TrafficSystem::processLine(Polyline& pl) { roads.emplace_back(&house::processLine(pl)); }

void TrafficSystem::processNode(house::PolylineCrossroad& n) { house::processNode(n); }

std::vector<PolylineRoad*> TrafficSystem::findPointRoads(Vector3 p) const {
    std::vector<PolylineRoad*> out;
    for (const auto& r : roads)
        if (r && r->containsPointXZ(p)) out.push_back(r.get());
    return out;
}

std::vector<PolylineRoad*> TrafficSystem::findCameraRoads() const {
    host::Camera* cam = host::Camera::main();
    if (!cam) return {};
    return findPointRoads(cam->transform().position());
}

VehicleCar* TrafficSystem::getRandomCarPrefab() const {
    if (prefabs.empty()) return nullptr;
    // The chosen entry can itself be a dead reference, so null is possible even with a filled
    // list; spawnCarOnRoad checks for it.
    return prefabs[host::Random::range(0, static_cast<int>(prefabs.size()))].get();
}

void TrafficSystem::onPlayerSpawn(TestVMAnim* player) {
    // The argument only gates the call; the position comes from getPositionSafe.
    if (player) onPlayerSpawnAt(TestVMAnim::getPositionSafe());
}

void TrafficSystem::onPlayerSpawnAt(Vector3 playerPos) {
    eye = playerPos;
    std::vector<CarSpawnPos> candidates;
    for (PolylineRoad* r : findPointRoads(eye)) {
        Polyline* pl = r->polyline.get();
        if (!pl) continue;
        const std::vector<Vector3> nodes = pl->getWorldNodes();
        // The last node is left out because a car takes its direction from the node after it.
        // Writing i + 1 < size, not i < size - 1, keeps an empty list from wrapping round.
        for (size_t i = 0; i + 1 < nodes.size(); ++i)
            if (Vector3::distance(nodes[i], eye) < kStartRadius)
                candidates.push_back({nodes[i], (nodes[i + 1] - nodes[i]).normalized(), r, static_cast<int>(i)});
    }
    // Candidates are drawn without being put back, so no node entry is used twice: three
    // candidates give at most three cars, not five.
    for (int n = 0; n < kStartCars && !candidates.empty(); ++n) {
        const int k = host::Random::range(0, static_cast<int>(candidates.size()));
        const CarSpawnPos c = candidates[k];
        candidates.erase(candidates.begin() + k);
        spawnCarOnRoad(*c.r, c.pos, c.dir, c.index);
    }
}

void TrafficSystem::update() {
    // Handled before the camera check and the timer, so the request works at once and even without
    // a camera.
    if (RemoveAllCars) {
        RemoveAllCars = false;
        fRemoveAllCars();
    }
    host::Camera* cam = host::Camera::main();
    if (!cam) return;
    updateDelay -= host::Time::deltaTime();
    // With the default delay of 0, the first frame that has a camera does a full pass; later
    // passes wait 15 s.
    if (updateDelay > 0) return;
    host::Log::info("There are " + std::to_string(cars.size()) + " cars.");
    updateDelay = kUpdatePeriod;
    // Refreshed before the removal and the spawning, which both measure from it. The player
    // position stored at the start is replaced here.
    eye = cam->transform().position();
    far = cam->farClipPlane();
    farSq = far * far;
    removeCarsTooFar();
    const std::vector<PolylineRoad*> near = findCameraRoads();
    for (PolylineRoad* r : near) tryToSpawnTraffic(*r);
    host::Log::info("Camera roads: " + std::to_string(near.size()));
}

bool TrafficSystem::isWrecked(const VehicleCar& car) {
    // On its side or its roof: it can't right itself standing still.
    if (car.transform().up().y < 0.25f) return true;
    // Fallen through the world: no ground below it any more.
    return !host::Physics::raycast(car.transform().position() + Vector3::up(), Vector3::down(), nullptr, 10000.0f,
                                   host::LayerMask::getMask({"Default"}));
}

void TrafficSystem::removeCarsTooFar() {
    // The index advances only past a car that is kept, because an erase moves the next entry into
    // the same place.
    for (size_t i = 0; i < cars.size();) {
        TrafficCar* tc = cars[i].get();
        if (!tc) {
            cars.erase(cars.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        Vector3 d = tc->transform().position() - eye;
        d.y = 0;
        const VehicleCar* car = tc->getComponent<VehicleCar>();
        // The car the player sits in stays, whatever state it is in.
        const bool driven = car && car->hasPlayerDriver();
        // The margin is added to the square: with far = 500 a car goes beyond the root of 250100,
        // about 500.1 m, measured on the ground plane.
        const bool tooFar = d.sqrMagnitude() > farSq + kRemoveMargin;
        if (!driven && (tooFar || (car && isWrecked(*car)))) {
            host::destroy(&tc->sceneObject());
            cars.erase(cars.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

int TrafficSystem::chooseSpawnNode(const std::vector<Vector3>& nodes, Vector3 eye, float farSq) {
    // Remembers the nearest outside node so far and commits it whenever an inside node follows.
    // Take five nodes, the first four at squared distances 900, 500, 100 and 700, with farSq 400:
    // node 1 is the candidate, node 2 commits it, node 3 is no nearer, and 1 is returned. Without
    // an outside node before an inside one the result is -1. The last node is never examined, so
    // callers can read the node after the result.
    int candidate = -1, chosen = -1;
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        const float dSq = (nodes[i] - eye).sqrMagnitude();
        if (dSq < farSq) {
            chosen = candidate;
        } else if (dSq < best) {
            candidate = static_cast<int>(i);
            best = dSq;
        }
    }
    return chosen;
}

void TrafficSystem::tryToSpawnTraffic(PolylineRoad& r) {
    Polyline* pl = r.polyline.get();
    if (!pl) return;
    const std::vector<Vector3> nodes = pl->getWorldNodes();
    const int i = chooseSpawnNode(nodes, eye, farSq);
    if (i < 0) return;
    host::Log::info("Spawning on road " + r.sceneObject().name());
    spawnCarOnRoad(r, nodes[i], (nodes[i + 1] - nodes[i]).normalized(), i);
}

void TrafficSystem::spawnCarOnRoad(PolylineRoad& r, Vector3 pos, Vector3 dir, int nextPath) {
    VehicleCar* pfb = getRandomCarPrefab();
    if (!pfb) return;
    host::DebugDraw::line(pos, pos + Vector3::up() * 1000.0f, host::Color::red(), 1000.0f);
    host::SceneObject* o = host::instantiate(pfb->sceneObject());
    o->setActive(true);
    // The height has to be set before dropToFloor, which then starts from 1000 m above the node.
    o->transform().setPosition(pos + Vector3::up() * 1000.0f);
    VehicleCar* car = o->getComponent<VehicleCar>();
    car->dropToFloor();
    // Two nodes at the same place give no direction, and the car then keeps the rotation it has.
    if (dir.sqrMagnitude() > 0) o->transform().setForward(dir);
    VehicleAI* ai = car->getOrAllocAI();
    TrafficCar* marker = car->getOrAllocTrafficCar();
    // Followed forward, with the node the car was placed at as its first target.
    ai->startFollowingPath(r.polyline.get(), false, nextPath);
    cars.emplace_back(marker);
}

void TrafficSystem::fRemoveAllCars() {
    // Unlike removeCarsTooFar, this makes no exception for a car the player drives.
    for (const auto& c : cars)
        if (TrafficCar* tc = c.get()) host::destroy(&tc->sceneObject());
    cars.clear();
}
