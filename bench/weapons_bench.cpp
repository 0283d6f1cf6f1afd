// Shots into a scene of 100 breakable crates and 50 skinned characters: the ray, the hit (matter
// from the render triangles, skinned ones in their pose; damage) and its effects (particles and a
// projected bullet-hole decal) per shot, at 500 shots a second (a frame every 10 shots). Target:
// under 50 us a shot. And a 1 m decal projected over a 10,000-triangle mesh. Target: under 1 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "characters/AI_Target.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/MeshFilter.h"
#include "host/render/Primitives.h"
#include "host/render/Renderer.h"
#include "items/DestroyableBase.h"
#include "items/HitEffectsManager.h"
#include "items/ViewWeapon.h"
#include "meshproc/Decal.h"

using host::Vector3;

namespace {

// Builds its scenes in code and times two things in them: whole shots and a single decal
// projection. The shooting range places the gun at the centre of rings of crates and skinned
// bodies and collects a target point for each; the shot benchmark goes round those points, aiming
// and firing, and steps the world after every tenth shot so that effects age. The decal benchmark
// needs neither gun nor physics and recalculates one decal over a generated ground mesh. Both use
// materials that carry only a name.
std::shared_ptr<host::Material> named(const char* n) {
    auto m = host::Material::create();
    m->setName(n);
    return m;
}

// A skinned body of about 600 triangles on two bones: a subdivided box.
std::shared_ptr<host::Mesh> bodyMesh() {
    // Six faces of 10 by 10 cells, two triangles each, make 1,200 triangles over 726 vertices.
    auto mesh = host::Mesh::create("body");
    std::vector<Vector3> v;
    std::vector<int32_t> tri;
    std::vector<host::BoneWeight> w;
    const int n = 10;
    for (int face = 0; face < 6; ++face) {
        // Faces come in pairs per axis, the odd one on the negative side: face 3 is axis 1 with
        // sign -1, the underside.
        int axis = face / 2;
        float sgn = face % 2 ? -1.0f : 1.0f;
        // Each face starts its own run of vertices, so faces share none and the box keeps hard
        // edges when normals are computed.
        int base = static_cast<int>(v.size());
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j) {
                float a = i / float(n) - 0.5f, b = j / float(n) - 0.5f;
                Vector3 p = axis == 0 ? Vector3{0.5f * sgn, a, b} : axis == 1 ? Vector3{a, 0.5f * sgn, b} : Vector3{a, b, 0.5f * sgn};
                // Scales the unit box to 0.5 x 1.8 x 0.4 and lifts it by 0.9, so it stands on y =
                // 0 and fits the height of the capsule collider added later.
                p = Vector3{p.x * 0.5f, p.y * 1.8f + 0.9f, p.z * 0.4f};
                v.push_back(p);
                host::BoneWeight bw;
                bw.boneIndex = {0, 1, 0, 0};
                // The two weights sum to 1 at each vertex: at i = 3, a is -0.2, which gives 0.7 to
                // bone 0 and 0.3 to bone 1. The other two slots have no influence.
                bw.weight = {1 - (a + 0.5f), a + 0.5f, 0, 0};
                w.push_back(bw);
            }
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                // The cell's first corner; q + 1 is the next in its row, and q + 11 and q + 12 lie
                // in the row after.
                int q = base + i * (n + 1) + j;
                // The winding is reversed on negative sides, as otherwise the two faces of a pair
                // would be turned the same way.
                if (sgn > 0) tri.insert(tri.end(), {q, q + 1, q + n + 2, q, q + n + 2, q + n + 1});
                else tri.insert(tri.end(), {q, q + n + 2, q + 1, q, q + n + 1, q + n + 2});
            }
    }
    mesh->setVertices(v);
    mesh->setBoneWeights(w);
    mesh->setTriangles(tri);
    // Normals are derived from the positions and triangles, so both must be set before this.
    mesh->recalculateNormals();
    mesh->setBindPoses({host::Matrix4x4::identity(), host::Matrix4x4::identity()});
    return mesh;
}

struct ShootingRange {
    host::World world;
    // The world's objects own both components; these pointers are valid only while the world
    // lives.
    ViewWeapon* gun = nullptr;
    AI_Target* shooter = nullptr;
    std::vector<Vector3> aims;

    ShootingRange() {
        host::Log::setLevel(host::LogLevel::Error);
        host::SceneObject* templates = world.createObject("Templates");
        // The effect objects parented here are templates, and the inactive parent keeps them out
        // of the running scene.
        templates->setActive(false);
        auto& fx = world.createObject("HitEffects")->addComponent<HitEffectsManager>();
        for (host::Ref<host::SceneObject>* slot : {&fx.stoneHitEffect, &fx.woodHitEffect, &fx.metalHitEffect}) {
            host::SceneObject* t = world.createObject("puff");
            t->transform().setParent(&templates->transform(), false);
            // 0.3 s is 15 steps of 0.02 s, short enough for old effects to go while new ones
            // arrive.
            t->addComponent<DecalDestroyer>().lifeTime = 0.3f;
            *slot = t;
        }
        host::SceneObject* flesh = world.createObject("blood");
        flesh->transform().setParent(&templates->transform(), false);
        flesh->addComponent<DecalDestroyer>().lifeTime = 0.3f;
        fx.fleshHitEffects = {flesh};
        fx.decal_bhit_wood = {named("BulletHoleWood")};
        fx.decal_bhit_stone = {named("BulletHole")};
        fx.decal_bhit_flesh = {named("Blood")};
        fx.decal_blood = {named("Blood")};

        auto ground = world.createObject("Ground");
        // The slab is 1 m thick and centred at -0.5, so its top lies at y = 0.
        ground->transform().setPosition({0, -0.5f, 0});
        ground->addComponent<host::BoxCollider>().setSize({400, 1, 400});

        auto cube = host::primitiveMesh(host::PrimitiveType::Cube);
        auto wood = named("crate_wood");
        // A fixed seed makes the random draws repeat from run to run.
        host::Random::seed(7);
        for (int i = 0; i < 100; ++i) {
            host::SceneObject* c = world.createObject("Crate");
            // 100 steps of 0.0628 rad make one full turn. The radius cycles through 15, 18, 21, 24
            // and 27, so crate 7 stands 21 m out.
            float a = i * 0.0628f;
            c->transform().setPosition({std::sin(a) * (15 + i % 5 * 3), 0.5f, std::cos(a) * (15 + i % 5 * 3)});
            c->transform().setRotation(host::Quaternion::euler({0, i * 17.0f, 0}));
            c->setStatic(true);
            c->addComponent<host::BoxCollider>();
            c->addComponent<host::MeshFilter>().setSharedMesh(cube);
            c->addComponent<host::MeshRenderer>().setSharedMaterial(wood);
            DestroyableBase& d = c->addComponent<DestroyableBase>();
            d.health = d.startHealth = 1 << 30;  // they stand for the whole run
            aims.push_back(c->transform().position());
        }
        auto body = bodyMesh();
        auto skin = named("zombie_skin");
        int human = host::LayerMask::nameToLayer("Human");
        for (int i = 0; i < 50; ++i) {
            host::SceneObject* z = world.createObject("Zombie");
            // 50 steps of 0.1257 rad also make a full turn, at 10 m, inside the crates. The 0.03
            // offset puts each body roughly midway between the directions of two crates.
            float a = i * 0.1257f + 0.03f;
            z->transform().setPosition({std::sin(a) * 10, 0, std::cos(a) * 10});
            // nameToLayer gives a negative number for an unknown layer; the body then keeps its
            // default one.
            if (human >= 0) z->setLayer(human);
            auto& col = z->addComponent<host::CapsuleCollider>();
            col.setHeight(1.8f);
            col.setRadius(0.3f);
            col.setCenter({0, 0.9f, 0});
            z->addComponent<AI_Target>().team = AI_Team::Zombies;
            host::SceneObject* hips = world.createObject("Hips");
            hips->transform().setParent(&z->transform(), false);
            host::SceneObject* chest = world.createObject("Chest");
            chest->transform().setParent(&hips->transform(), false);
            // Bends the chest by 10 degrees, so the posed triangles differ from the mesh at rest
            // and skinning has an effect.
            chest->transform().setLocalRotation(host::Quaternion::euler({0, 0, 10}));
            host::SceneObject* mesh = world.createObject("Body");
            mesh->transform().setParent(&z->transform(), false);
            auto& r = mesh->addComponent<host::SkinnedMeshRenderer>();
            r.setSharedMesh(body);
            // The order must match the bone indices in bodyMesh: 0 is the hips, 1 the chest.
            r.setBones({&hips->transform(), &chest->transform()});
            r.setSharedMaterial(skin);
            // The same height as the gun, so shots at bodies fly level.
            aims.push_back(z->transform().position() + Vector3{0, 1.2f, 0});
        }
        host::SceneObject* s = world.createObject("Shooter");
        shooter = &s->addComponent<AI_Target>();
        shooter->team = AI_Team::Player;
        gun = &world.createObject("Gun")->addComponent<ViewWeapon>();
        gun->itemType = ItemType::WP_AK47;
        // With no spread, each shot goes where aimAt points it.
        gun->baseShootSpread = 0.0f;
        world.step(0.02f);
        // Placed after the first step, so that nothing done in that step can leave the gun
        // elsewhere.
        gun->transform().setPosition({0, 1.2f, 0});
    }
    void aimAt(Vector3 p) {
        host::Transform* m = gun->muzzle.get();
        Vector3 from = gun->transform().position();
        gun->transform().setForward(Vector3(p - from).normalized());
        // Clears any rotation of the muzzle's own, so it points the way the gun does. A gun
        // without a muzzle is accepted.
        if (m) m->setLocalEulerAngles({0, 0, 0});
    }
};

void BM_ShotRayHitAndEffects(benchmark::State& state) {
    ShootingRange range;
    size_t k = 0;
    int64_t shots = 0;
    for (auto _ : state) {
        range.aimAt(range.aims[k++ % range.aims.size()]);
        // The clip is refilled and the cooldown cleared before each shot, so neither an empty gun
        // nor the fire rate can hold one back.
        range.gun->curClipSize = 1000;
        range.gun->canFireAfterTime = 0;
        range.gun->doFire(range.shooter, nullptr, 1.0f, AttackType::Shoot);
        ++shots;
        if (shots % 10 == 0) {  // 500 shots a second at 50 frames a second
            // The step is needed for effects to age but is not part of a shot's cost, so the clock
            // stops for it.
            state.PauseTiming();
            range.world.step(0.02f);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(shots);
    state.counters["decals"] = static_cast<double>(Decal::decals.size());
}
BENCHMARK(BM_ShotRayHitAndEffects)->Unit(benchmark::kMicrosecond);

void BM_DecalOver10000Triangles(benchmark::State& state) {
    host::World world;
    host::Log::setLevel(host::LogLevel::Error);
    // A 71 x 71 cell grid, 10 m across: 10,082 triangles, gently bumped.
    const int n = 71;
    const float step = 10.0f / n;
    std::vector<Vector3> v;
    std::vector<int32_t> tri;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) v.emplace_back(x * step - 5, 0.05f * std::sin(x * 0.7f) * std::cos(z * 0.45f), z * step - 5);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // b is the vertex one row further on: for x = 3, z = 2, a is 147 and b is 219.
            int a = z * (n + 1) + x, b = a + n + 1;
            tri.insert(tri.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    auto mesh = host::Mesh::create("terrain");
    mesh->setVertices(v);
    mesh->setTriangles(tri);
    mesh->recalculateNormals();
    host::SceneObject* ground = world.createObject("Ground");
    ground->setStatic(true);
    ground->addComponent<host::MeshFilter>().setSharedMesh(mesh);
    ground->addComponent<host::MeshRenderer>();
    host::SceneObject* d = world.createObject("Decal");
    d->transform().setPosition({0.3f, 0, 0.2f});
    // Projects straight down; the ground's bumps of at most 0.05 m stay well within the 1 m decal.
    d->transform().setForward({0, -1, 0});
    d->transform().setLocalScale({1, 1, 1});
    Decal& decal = d->addComponent<Decal>();
    decal.decalMaterial = named("BulletHole");
    // The ground is given explicitly as the one object to project onto.
    decal.affectedObjects = {ground};
    int32_t made = 0;
    for (auto _ : state) made = decal.CalculateDecal();
    state.counters["batches"] = made;
    auto* mf = d->getComponent<host::MeshFilter>();
    // Counts the decal's own result, or 0 if no mesh was made, whereas the triangle counter below
    // is the size of the ground mesh, 10,082.
    state.counters["vertices"] = mf && mf->sharedMesh() ? mf->sharedMesh()->vertexCount() : 0;
    state.counters["triangles"] = static_cast<double>(tri.size() / 3);
}
BENCHMARK(BM_DecalOver10000Triangles)->Unit(benchmark::kMicrosecond);

}  // namespace
