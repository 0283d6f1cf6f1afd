// Physics through our host beside plain Bullet with the same shapes (the anchor):
// - 1,000 unit boxes in a 10 x 10 x 10 stack of layers falling onto a static triangle-mesh floor
//   for 300 fixed steps, in both, with the host's time as a ratio of the plain one's;
// - 10,000 rays against a scene of 5,000 static box and sphere colliders, reported per cast.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <time.h>

#include <cmath>
#include <memory>
#include <vector>

#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/physics/Rigidbody.h"

namespace {

using host::Vector3;

constexpr int kBoxes = 1000;
constexpr int kSteps = 300;
constexpr float kStep = 0.02f;
constexpr float kFloorHalf = 40;   // [Units: m]
constexpr int kFloorCells = 40;    // per side, two triangles each

// Bullet multiplies two surfaces' friction where the host averages them (0.6 by default), and
// damps by (1 - d)^dt where the host's angular drag of 0.05 takes 0.1 % a step.
const float kFriction = std::sqrt(0.6f);
const float kAngularDamping = 1.0f - std::pow(1.0f - 0.05f * kStep, 1.0f / kStep);

Vector3 boxStart(int i) { return {(i % 10) * 2.0f - 9.0f, 2.0f + (i / 100) * 1.5f, ((i / 10) % 10) * 2.0f - 9.0f}; }

// The floor: a grid of cells in the y = 0 plane, front faces up.
void floorMesh(std::vector<Vector3>& verts, std::vector<int32_t>& tris) {
    const int n = kFloorCells + 1;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            verts.push_back({-kFloorHalf + 2 * kFloorHalf * x / kFloorCells, 0,
                             -kFloorHalf + 2 * kFloorHalf * z / kFloorCells});
    for (int z = 0; z < kFloorCells; ++z)
        for (int x = 0; x < kFloorCells; ++x) {
            int a = z * n + x, b = (z + 1) * n + x, c = b + 1, d = a + 1;
            tris.insert(tris.end(), {a, b, c, a, c, d});
        }
}

// The thread's own processor time: the machine is shared, so wall time would measure the neighbours.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The scene in plain Bullet.
struct PlainScene {
    std::vector<float> vf;
    std::vector<int> idx;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> floorShape;
    btCollisionObject floor;
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    PlainScene(const std::vector<Vector3>& verts, const std::vector<int32_t>& tris) : idx(tris.begin(), tris.end()) {
        for (const Vector3& v : verts) vf.insert(vf.end(), {v.x, v.y, v.z});
        world.setGravity(btVector3(0, -9.81f, 0));
        arrays = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(idx.size() / 3), idx.data(),
                                                              3 * sizeof(int), static_cast<int>(verts.size()),
                                                              vf.data(), 3 * sizeof(float));
        floorShape = std::make_unique<btBvhTriangleMeshShape>(arrays.get(), true);
        floor.setCollisionShape(floorShape.get());
        floor.setFriction(kFriction);
        world.addCollisionObject(&floor);
        btVector3 inertia;
        box.calculateLocalInertia(1, inertia);
        for (int i = 0; i < kBoxes; ++i) {
            Vector3 p = boxStart(i);
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &box, inertia);
            info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
            bodies.push_back(std::make_unique<btRigidBody>(info));
            // As the host's bodies: its sleep thresholds, its default surface and angular drag.
            bodies.back()->setSleepingThresholds(0.1f, 0.1f);
            bodies.back()->setFriction(kFriction);
            bodies.back()->setDamping(0, kAngularDamping);
            world.addRigidBody(bodies.back().get());
        }
    }
    ~PlainScene() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(&floor);
    }
    void step() { world.stepSimulation(kStep, 0, kStep); }
    double meanHeight() const {
        double y = 0;
        for (auto& b : bodies) y += b->getWorldTransform().getOrigin().y() / kBoxes;
        return y;
    }
};

// The same through our host: a mesh collider floor, box colliders on rigid bodies, whole frames.
struct HostScene {
    host::World world;
    std::vector<host::SceneObject*> boxes;

    HostScene(const std::vector<Vector3>& verts, const std::vector<int32_t>& tris) {
        auto mesh = host::Mesh::create("floor");
        mesh->setVertices(verts);
        mesh->setTriangles(tris);
        world.createObject("Floor")->addComponent<host::MeshCollider>().setSharedMesh(mesh);
        for (int i = 0; i < kBoxes; ++i) {
            host::SceneObject* o = world.createObject("Box");
            o->transform().setPosition(boxStart(i));
            o->addComponent<host::BoxCollider>();
            o->addComponent<host::Rigidbody>();
            boxes.push_back(o);
        }
    }
    void step() { world.step(kStep); }   // one fixed step a frame
    double meanHeight() const {
        double y = 0;
        for (host::SceneObject* o : boxes) y += o->transform().position().y / kBoxes;
        return y;
    }
};

// Both scenes run side by side, ten steps of one then ten of the other, so a neighbour's load on
// the shared machine falls on both alike; each round is 300 steps of each, and the best round of
// each counts. The mean heights where the boxes ended show both did the same work.
void BM_FallingBoxes(benchmark::State& state) {
    host::Log::setEchoToStderr(false);
    std::vector<Vector3> verts;
    std::vector<int32_t> tris;
    floorMesh(verts, tris);
    constexpr int kChunk = 10;
    double plain = 1e30, ours = 1e30, plainY = 0, hostY = 0;
    for (auto _ : state) {
        PlainScene p(verts, tris);
        HostScene h(verts, tris);
        double tp = 0, th = 0;
        for (int s = 0; s < kSteps; s += kChunk) {
            double t0 = cpuSeconds();
            for (int k = 0; k < kChunk; ++k) p.step();
            double t1 = cpuSeconds();
            for (int k = 0; k < kChunk; ++k) h.step();
            double t2 = cpuSeconds();
            tp += t1 - t0;
            th += t2 - t1;
        }
        plain = std::min(plain, tp);
        ours = std::min(ours, th);
        plainY = p.meanHeight();
        hostY = h.meanHeight();
        state.SetIterationTime(tp + th);
    }
    state.counters["plain_bullet_ms"] = plain * 1000.0;
    state.counters["host_ms"] = ours * 1000.0;
    state.counters["ratio"] = ours / plain;
    state.counters["plain_mean_y"] = plainY;
    state.counters["host_mean_y"] = hostY;
}
BENCHMARK(BM_FallingBoxes)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// 5,000 static colliders over a 200 m square, 10,000 rays from above at random slants.
void BM_RaycastsIn5000Colliders(benchmark::State& state) {
    host::Log::setEchoToStderr(false);
    host::World world;
    host::Random::seed(7);
    for (int i = 0; i < 5000; ++i) {
        host::SceneObject* o = world.createObject("Rock");
        o->transform().setPosition({host::Random::range(-100.0f, 100.0f), host::Random::range(0.0f, 10.0f),
                                    host::Random::range(-100.0f, 100.0f)});
        if (i % 2) o->addComponent<host::BoxCollider>().setSize(Vector3::one() * host::Random::range(0.5f, 4.0f));
        else o->addComponent<host::SphereCollider>().setRadius(host::Random::range(0.25f, 2.0f));
    }
    std::vector<std::pair<Vector3, Vector3>> rays;
    for (int i = 0; i < 10000; ++i)
        rays.push_back({{host::Random::range(-100.0f, 100.0f), 30, host::Random::range(-100.0f, 100.0f)},
                        Vector3(host::Random::range(-1.0f, 1.0f), -1, host::Random::range(-1.0f, 1.0f)).normalized()});
    host::Physics::syncTransforms();
    int hits = 0;
    double spent = 0;
    for (auto _ : state) {
        double t0 = cpuSeconds();
        for (const auto& [o, d] : rays) {
            host::RaycastHit hit;
            hits += host::Physics::raycast(o, d, &hit, 100) ? 1 : 0;
        }
        spent += cpuSeconds() - t0;
    }
    benchmark::DoNotOptimize(hits);
    state.counters["us_per_cast"] = spent * 1e6 / (10000.0 * static_cast<double>(state.iterations()));
    state.counters["hit_share"] = static_cast<double>(hits) / (10000.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RaycastsIn5000Colliders)->Unit(benchmark::kMillisecond);

}  // namespace
