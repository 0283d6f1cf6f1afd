// Navigation: building the mesh of a 200 m x 200 m scene with 20 box houses (doors as gaps) and
// 500 obstacles, and the crowd step of 100 agents crossing it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/nav/NavMesh.h"
#include "host/nav/NavMeshAgent.h"
#include "host/nav/NavMeshObstacle.h"
#include "host/physics/Collider.h"

namespace {

using namespace host;

void staticBox(World& w, Vector3 pos, Vector3 size) {
    SceneObject* o = w.createObject("Box");
    o->transform().setPosition(pos);
    o->setStatic(true);
    o->addComponent<BoxCollider>().setSize(size);
}

// A 10 x 8 m house of 0.3 m walls, 3 m high, with a 1.6 m door in its south wall.
void house(World& w, Vector3 c) {
    const float h = 3, t = 0.3f, wx = 10, wz = 8, door = 1.6f;
    staticBox(w, c + Vector3(0, h / 2, wz / 2), {wx, h, t});
    staticBox(w, c + Vector3(-wx / 2, h / 2, 0), {t, h, wz});
    staticBox(w, c + Vector3(wx / 2, h / 2, 0), {t, h, wz});
    float side = (wx - door) / 2;
    staticBox(w, c + Vector3(-door / 2 - side / 2, h / 2, -wz / 2), {side, h, t});
    staticBox(w, c + Vector3(door / 2 + side / 2, h / 2, -wz / 2), {side, h, t});
}

bool inHouse(Vector3 p, const std::vector<Vector3>& houses) {
    for (Vector3 c : houses)
        if (std::abs(p.x - c.x) < 7 && std::abs(p.z - c.z) < 6) return true;
    return false;
}

// Ground, 20 houses on a 5 x 4 grid, 500 boxes scattered between them: static colliders, or
// carved obstacles.
void buildScene(World& w, bool carved) {
    staticBox(w, {0, -0.5f, 0}, {200, 1, 200});
    std::vector<Vector3> houses;
    for (int i = 0; i < 20; ++i) {
        Vector3 c(-80.0f + (i % 5) * 40.0f, 0, -75.0f + (i / 5) * 50.0f);
        houses.push_back(c);
        house(w, c);
    }
    RandomGenerator rng(7);
    for (int placed = 0; placed < 500;) {
        Vector3 p(rng.range(-95.0f, 95.0f), 0.5f, rng.range(-95.0f, 95.0f));
        if (inHouse(p, houses)) continue;
        ++placed;
        if (carved) {
            SceneObject* o = w.createObject("Obstacle");
            o->transform().setPosition(p);
            auto& ob = o->addComponent<NavMeshObstacle>();
            ob.setSize({1, 1, 1});
            ob.setCarving(true);
        } else {
            staticBox(w, p, {1, 1, 1});
        }
    }
}

void BM_NavBuild(benchmark::State& state) {
    World world;
    buildScene(world, state.range(0) != 0);
    double ms = 0;
    int polys = 0;
    for (auto _ : state) {
        NavMesh::rebuild();
        NavMeshBuildStats s = NavMesh::lastBuildStats();
        ms += s.milliseconds;
        polys = s.polygons;
        state.SetIterationTime(s.milliseconds / 1000.0);
    }
    state.counters["build_ms"] = ms / static_cast<double>(state.iterations());
    state.counters["polygons"] = polys;
    state.SetLabel(state.range(0) ? "500 carved obstacles" : "500 static boxes");
}
BENCHMARK(BM_NavBuild)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// 100 agents in rows on the west side walk to the east side and back; the time is one
// navigation step (the path searches under the default budget, the crowd step, the transforms).
void BM_CrowdStep(benchmark::State& state) {
    World world;
    buildScene(world, false);
    NavMesh::rebuild();
    NavMesh::setPathfindingIterationsPerFrame(500);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 100; ++i) {
        SceneObject* o = world.createObject("Agent" + std::to_string(i));
        o->transform().setPosition({-92.0f + (i % 4) * 1.5f, 0, -90.0f + (i / 4) * 7.2f});
        agents.push_back(&o->addComponent<NavMeshAgent>());
    }
    auto sendAcross = [&](NavMeshAgent& a) {
        Vector3 p = a.transform().position();
        a.setDestination({p.x < 0 ? 90.0f : -90.0f, 0, -p.z});
    };
    for (auto* a : agents) sendAcross(*a);
    NavigationScene* nav = world.navigationScene();
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 120; ++i) nav->step(dt);   // every path found, the crowd under way
    for (auto _ : state) {
        nav->step(dt);
        state.PauseTiming();
        for (auto* a : agents)
            if (!a->pathPending() && a->remainingDistance() < 1.0f) sendAcross(*a);
        state.ResumeTiming();
    }
    int moving = 0;
    for (auto* a : agents) moving += a->velocity().magnitude() > 0.5f;
    state.counters["agents"] = static_cast<double>(agents.size());
    state.counters["moving"] = moving;
}
BENCHMARK(BM_CrowdStep)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
