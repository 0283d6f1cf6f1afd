// What a hit finds and shows: the render triangle under the hit point (static and skinned meshes),
// the matter by material names, the effects, decal and sound by matter, and the damage, pushes and
// team alarms of a weapon's ray hit.
#include <cmath>

#include "characters/TeamRelations.h"
#include "host/core/World.h"
#include "host/render/MeshFilter.h"
#include "host/render/ParticleSystem.h"
#include "host/render/Primitives.h"
#include "host/render/Renderer.h"
#include "items/DestroyableBase.h"
#include "items/RayMeshFast.h"
#include "items/combat_fixture.h"
#include "meshproc/Decal.h"

HOST_REGISTER(RecordingSoldier)
HOST_REGISTER(RecordingZombie)

using host::Vector3;

namespace {

struct HitsTest : CombatWorld {
    ~HitsTest() override { Decal::decals.clear(); }

    // A hit as a ray cast would report it.
    static host::RaycastHit hitOn(host::Collider* c, Vector3 point, Vector3 normal) {
        host::RaycastHit h;
        h.point = point;
        h.normal = normal;
        h.collider = c;
        return h;
    }

    // Two one-sided quads around a bone at the origin: one at x = +0.5 facing +x (submesh 0), one at
    // z = +0.5 facing +z (submesh 1), each with its own material.
    host::SkinnedMeshRenderer& skinnedBody(host::SceneObject* root, host::Transform*& bone) {
        bone = &world.createObject("Bone")->transform();
        bone->setParent(&root->transform(), false);
        host::SceneObject* body = world.createObject("Body");
        body->transform().setParent(&root->transform(), false);
        auto mesh = host::Mesh::create("body");
        mesh->setVertices({{0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                           {-0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}});
        std::vector<host::BoneWeight> w(8);
        for (auto& bw : w) bw.weight = {1, 0, 0, 0};
        mesh->setBoneWeights(w);
        mesh->setBindPoses({host::Matrix4x4::identity()});
        mesh->setSubMeshCount(2);
        mesh->setTriangles({0, 1, 2, 0, 2, 3}, 0);
        mesh->setTriangles({4, 5, 6, 4, 6, 7}, 1);
        auto& r = body->addComponent<host::SkinnedMeshRenderer>();
        r.setSharedMesh(mesh);
        r.setBones({bone});
        r.setUpdateWhenOffscreen(true);
        r.setSharedMaterials({namedMat("rusted_plate"), namedMat("Old wood")});
        return r;
    }
};

TEST_F(HitsTest, ARayAgainstARotatedSkinnedMeshFindsTheTriangleOfItsPose) {
    host::SceneObject* root = box("Body", {0, 0, 0}, {1, 1, 1});
    root->transform().setRotation(host::Quaternion::euler({0, 30, 0}));  // the whole character turned
    host::Transform* bone = nullptr;
    skinnedBody(root, bone);
    host::Collider* c = root->getComponent<host::Collider>();
    auto hitAt = [&](Vector3 localDir) {
        Vector3 n = root->transform().transformDirection(localDir);
        return RayMeshFast::getMatterTypeForRaycastHit(hitOn(c, root->transform().position() + n * 0.5f, n));
    };
    EXPECT_EQ(hitAt({1, 0, 0}), MatterType::Metal);  // at rest: the metal quad faces +x
    EXPECT_EQ(hitAt({0, 0, 1}), MatterType::Wood);

    bone->setLocalRotation(host::Quaternion::euler({0, 90, 0}));  // the wood quad now faces +x
    EXPECT_EQ(hitAt({1, 0, 0}), MatterType::Wood);
    EXPECT_EQ(hitAt({0, 0, -1}), MatterType::Metal);
}

TEST_F(HitsTest, MatterByMaterialAndPhysicMaterialNames) {
    struct Row {
        const char* name;
        MatterType render, physic;
    } rows[] = {
        {"Modern Door Glass", MatterType::Glass, MatterType::Glass},
        {"door_diffuse", MatterType::Metal, MatterType::Default},
        {"Antique Door", MatterType::Wood, MatterType::Default},
        {"141_Travertine", MatterType::Wood, MatterType::Default},
        {"Industrial floor", MatterType::Wood, MatterType::Default},
        {"PineBark", MatterType::Wood, MatterType::Default},
        {"RockFace", MatterType::Default, MatterType::Stone},
        {"MetalSheet", MatterType::Metal, MatterType::Metal},
        {"WaterFilled", MatterType::Default, MatterType::Water},
        {"plaster", MatterType::Default, MatterType::Default},
    };
    for (const Row& r : rows) {
        auto m = namedMat(r.name);
        auto p = host::PhysicMaterial::create(r.name);
        EXPECT_EQ(RayMeshFast::getMatterTypeForMaterial(m.get()), r.render) << r.name;
        EXPECT_EQ(RayMeshFast::getMatterTypeForMaterial(p.get()), r.physic) << r.name;
    }
    EXPECT_EQ(RayMeshFast::getMatterTypeForMaterial(static_cast<const host::Material*>(nullptr)), MatterType::Default);
}

TEST_F(HitsTest, WithNoTriangleUnderTheRayOneSharedMaterialStillNamesTheMatter) {
    auto crate = [&](const char* name, Vector3 at, std::vector<const char*> mats, const char* meshName, const char* childName) {
        host::SceneObject* o = box(name, at, {1, 1, 1});
        host::SceneObject* holder = o;
        if (childName) {
            holder = world.createObject(childName);
            holder->transform().setParent(&o->transform(), false);
        }
        auto mesh = host::primitiveMesh(host::PrimitiveType::Cube)->copy();
        mesh->setName(meshName);
        holder->addComponent<host::MeshFilter>().setSharedMesh(mesh);
        std::vector<std::shared_ptr<host::Material>> ms;
        for (const char* m : mats) ms.push_back(namedMat(m));
        holder->addComponent<host::MeshRenderer>().setSharedMaterials(ms);
        return o;
    };
    // A hit far from every triangle (the collider is larger than the mesh).
    auto farHit = [&](host::SceneObject* o) {
        host::Collider* c = o->getComponent<host::Collider>();
        return RayMeshFast::getMatterTypeForRaycastHit(hitOn(c, o->transform().position() + Vector3{0, 5, 0}, {0, 1, 0}));
    };
    EXPECT_EQ(farHit(crate("A", {0, 0, 0}, {"crate_wood"}, "crate", nullptr)), MatterType::Wood);
    EXPECT_EQ(farHit(crate("B", {5, 0, 0}, {"crate_wood", "metal"}, "crate", nullptr)), MatterType::Default);
    // Batched meshes are never tested: the top face right under the ray gives nothing either.
    host::SceneObject* merged = crate("C", {10, 0, 0}, {"metal"}, "Combined Mesh (root: scene)", nullptr);
    host::SceneObject* other = world.createObject("Merged2");  // a second merged renderer, another material
    other->transform().setParent(&merged->transform(), false);
    other->addComponent<host::MeshFilter>().setSharedMesh(merged->getComponent<host::MeshFilter>()->sharedMesh());
    other->addComponent<host::MeshRenderer>().setSharedMaterial(namedMat("glass"));
    host::Collider* c = merged->getComponent<host::Collider>();
    EXPECT_EQ(RayMeshFast::getMaterialForRaycastHit(hitOn(c, {10, 0.5f, 0}, {0, 1, 0})), nullptr);

    // LOD1 two levels down is skipped; directly below the collider it is tested.
    host::SceneObject* lod = crate("D", {15, 0, 0}, {"wood"}, "crate", "Crate_LOD1");
    host::Collider* dc = lod->getComponent<host::Collider>();
    EXPECT_EQ(RayMeshFast::getMatterTypeForRaycastHit(hitOn(dc, {15, 0.5f, 0}, {0, 1, 0})), MatterType::Wood);
    host::SceneObject* mid = world.createObject("Group");
    mid->transform().setParent(&lod->transform(), false);
    lod->transform().child(0)->setParent(&mid->transform(), false);
    EXPECT_FALSE(RayMeshFast::belongsToNon0Lod(&mid->transform(), &lod->transform()));
    EXPECT_TRUE(RayMeshFast::belongsToNon0Lod(mid->transform().child(0), &lod->transform()));

    // Moller-Trumbore: a ray along the triangle's plane misses, both faces are hit.
    host::Ray along({-1, 0, 0.2f}, {1, 0, 0});
    EXPECT_TRUE(std::isnan(RayTriFast::IntersectRayTriangle(along, {0, 0, 0}, {1, 0, 0}, {0, 0, 1})));
    host::Ray up({0.2f, -1, 0.2f}, {0, 1, 0}), down({0.2f, 1, 0.2f}, {0, -1, 0});
    EXPECT_NEAR(RayTriFast::IntersectRayTriangle(up, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}), 1.0f, 1e-6f);
    EXPECT_TRUE(RayTriFast::Intersect({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, down));
}

TEST_F(HitsTest, EffectsDecalAndSoundFollowTheMatter) {
    // A wall with a wooden render material: wood particles and a bullet hole on it.
    host::SceneObject* wall = box("Wall", {0, 0, 2}, {4, 4, 0.2f});
    wall->addComponent<host::MeshFilter>().setSharedMesh(host::primitiveMesh(host::PrimitiveType::Cube));
    wall->addComponent<host::MeshRenderer>().setSharedMaterial(namedMat("planks_wood"));
    wall->transform().setLocalScale({4, 4, 0.2f});
    wall->getComponent<host::BoxCollider>()->setSize({1, 1, 1});
    host::Ray r({0, 0, 0}, {0, 0, 1});
    host::RaycastHit h;
    ASSERT_TRUE(host::Physics::raycast(r, &h, 10));
    ASSERT_TRUE(fx->HandleHit(r, h));
    EXPECT_EQ(count("fx_wood"), 1u);
    std::vector<Decal*> decals = world.findObjectsOfType<Decal>();
    ASSERT_EQ(decals.size(), 1u);
    EXPECT_EQ(decals[0]->decalMaterial->name(), "bhit_wood");
    auto* mf = decals[0]->sceneObject().getComponent<host::MeshFilter>();
    ASSERT_NE(mf, nullptr);
    EXPECT_GT(mf->sharedMesh()->vertexCount(), 2);

    // A zombie whose collider is glass shows glass, not blood.
    RecordingZombie& z = character<RecordingZombie>("Z", {5, 0, 0}, AI_Team::Zombies);
    z.getComponent<host::Collider>()->setSharedMaterial(host::PhysicMaterial::create("Glass"));
    host::RaycastHit zh = hitOn(z.getComponent<host::Collider>(), {5, 0, -0.3f}, {0, 0, -1});
    fx->HandleHit(host::Ray({5, 0, -5}, {0, 0, 1}), zh);
    EXPECT_EQ(count("fx_glass"), 1u);
    EXPECT_EQ(count("fx_flesh"), 0u);
    // "Wooden" is not "Wood": flesh stays, and with blood off only the sound.
    z.getComponent<host::Collider>()->setSharedMaterial(host::PhysicMaterial::create("Wooden"));
    PlayerSettings::cached_blood = 0;
    fx->HandleHit(host::Ray({5, 0, -5}, {0, 0, 1}), zh);
    EXPECT_EQ(count("fx_flesh"), 0u);
    EXPECT_EQ(count("fx_wood"), 1u);
    PlayerSettings::cached_blood = 1;
    fx->HandleHit(host::Ray({5, 0, -5}, {0, 0, 1}), zh);
    EXPECT_EQ(count("fx_flesh"), 1u);

    // Water shows the splash upright and nothing else; decals off make no decal object at all.
    host::SceneObject* pond = box("Pond", {0, -5, 0}, {4, 1, 4});
    pond->setLayer(HitEffectsManager::kWaterLayer);
    PlayerSettings::cached_decals = 0;
    size_t before = world.findObjectsOfType<Decal>().size();
    fx->HandleHit(r, hitOn(pond->getComponent<host::Collider>(), {0, -4.5f, 0}, {0, 1, 0}));
    ASSERT_EQ(count("fx_water"), 1u);
    EXPECT_GT(std::fabs(host::Quaternion::dot(world.findWithTag("fx_water")[0]->transform().rotation(), host::Quaternion::identity())), 0.9999f);
    fx->HandleHit(r, h);
    EXPECT_EQ(world.findObjectsOfType<Decal>().size(), before);
    EXPECT_FALSE(fx->HandleHit(r, host::RaycastHit{}));
}

TEST_F(HitsTest, GunfireIsHeardByEnemiesInRangeAndTheCrossbowIsSilent) {
    TeamRelations::setDefaultTeamRelations();
    RecordingSoldier& shooter = character<RecordingSoldier>("Shooter", {0, 0, 0}, AI_Team::Military);
    RecordingZombie& nearZ = character<RecordingZombie>("Near", {0, 0, 30}, AI_Team::Zombies);
    RecordingZombie& farZ = character<RecordingZombie>("Far", {0, 0, 450}, AI_Team::Zombies);
    ViewWeapon* gun = make(ItemType::WP_AK47, 30);
    gun->sceneObject().setActive(true);
    world.step(0.02f);
    gun->transform().setPosition({0, 1, 0});
    gun->doFire(&shooter, nullptr, 1.0f, AttackType::Shoot);
    EXPECT_EQ(nearZ.heard, std::vector<SoundEvent>{SoundEvent::GunFire});
    EXPECT_TRUE(farZ.heard.empty());  // beyond 400 m
    EXPECT_EQ(gun->curClipSize, 29);
    gun->doFire(&shooter, nullptr, 1.0f, AttackType::Melee);  // a swing alerts too, and uses nothing
    EXPECT_EQ(nearZ.heard.size(), 2u);
    EXPECT_EQ(gun->curClipSize, 29);
    ViewWeapon* crossbow = make(ItemType::WP_AK47, 1);
    crossbow->itemType = ItemType::WP_Crossbow;
    crossbow->sceneObject().setActive(true);
    world.step(0.02f);
    crossbow->doFire(&shooter, nullptr, 1.0f, AttackType::Shoot);
    EXPECT_EQ(nearZ.heard.size(), 2u);
}

TEST_F(HitsTest, AShotDamagesItsTargetPushesBodiesAndAlarmsBothTeams) {
    TeamRelations::setDefaultTeamRelations();
    ViewWeapon* gun = make(ItemType::WP_AK47, 30);
    gun->sceneObject().setActive(true);
    gun->bulletDamage = 12;
    world.step(0.02f);
    RecordingSoldier& shooter = character<RecordingSoldier>("Shooter", {0, 0, -50}, AI_Team::Survivors);
    RecordingSoldier& target = character<RecordingSoldier>("Target", {0, 0, 3}, AI_Team::Military);
    gun->owner_ai = &shooter;
    host::Ray r({0, 0, 0}, {0, 0, 1});
    gun->fireRay = r;
    host::RaycastHit h;
    ASSERT_TRUE(host::Physics::raycast(r, &h, 10, ViewWeapon::mask_shootRay | 1));
    gun->applyWeaponHitEffect(&shooter, AttackType::Shoot, nullptr, h);
    ASSERT_EQ(target.taken.size(), 1u);
    EXPECT_EQ(target.taken[0].type, DamageType::Bullet);
    EXPECT_EQ(target.taken[0].amount, 12);
    bool enemies = TeamRelations::isEnemy(AI_Team::Military, AI_Team::Survivors) ||
                   TeamRelations::isNeutral(AI_Team::Military, AI_Team::Survivors);
    EXPECT_EQ(target.notifiedShot, enemies ? 1 : 0);
    EXPECT_EQ(shooter.notifiedShooting, enemies ? 1 : 0);

    // The same team: an AI's hit on its own team's soldier does nothing at all.
    target.team = AI_Team::Survivors;
    gun->applyWeaponHitEffect(&shooter, AttackType::Shoot, nullptr, h);
    EXPECT_EQ(target.taken.size(), 1u);

    // A shooter that is gone means no team: the damage lands, nobody is told.
    target.team = AI_Team::Military;
    gun->applyWeaponHitEffect(nullptr, AttackType::Shoot, nullptr, h);
    EXPECT_EQ(target.taken.size(), 2u);
    EXPECT_EQ(target.notifiedShot, enemies ? 1 : 0);

    // A breakable takes the weapon's damage; a body is pushed along the ray.
    host::SceneObject* crate = box("Crate", {3, 0, 3}, {1, 1, 1});
    DestroyableBase& d = crate->addComponent<DestroyableBase>();
    d.health = d.startHealth = 30;
    auto& body = crate->addComponent<host::Rigidbody>();
    body.setUseGravity(false);
    world.step(0.02f);
    host::RaycastHit ch = hitOn(crate->getComponent<host::Collider>(), {3, 0, 2.5f}, {0, 0, -1});
    gun->applyWeaponHitEffect(&shooter, AttackType::Shoot, nullptr, ch);
    EXPECT_EQ(d.health, 18);
    world.step(0.02f);
    EXPECT_GT(body.velocity().z, 0.0f);

    // Destroyed in this frame: the hit is skipped.
    host::destroy(crate);
    gun->applyWeaponHitEffect(&shooter, AttackType::Shoot, nullptr, ch);
    EXPECT_EQ(d.health, 18);
}


// Debris leaves the broken object's own surface; a leak sticks to what it sprang from and its
// drops stay behind in the world when that moves.
TEST_F(HitsTest, DebrisEmitsFromTheBrokenMeshAndALeakFollowsItsHitObject) {
    auto emitter = [&](const char* name) {
        host::SceneObject* t = world.createObject(name);
        t->addComponent<host::ParticleSystem>().playOnAwake = false;
        host::SceneObject* chips = world.createObject("Chips");
        chips->transform().setParent(&t->transform(), false);
        chips->addComponent<host::ParticleSystem>().playOnAwake = false;
        t->setActive(false);  // a template
        return t;
    };
    EXPECT_EQ(fx->instantiateGlassMeshEffect(host::primitiveMesh(host::PrimitiveType::Cube)), nullptr) << "no template";
    fx->meshEmitter_glass = emitter("GlassDebris");
    fx->meshEmitter_wood = emitter("WoodDebris");

    host::SceneObject* pane = host::createPrimitive(host::PrimitiveType::Cube);
    pane->transform().setPosition({1, 2, 3});
    pane->transform().setLocalScale({2, 1.5f, 0.1f});
    auto mesh = pane->getComponent<host::MeshFilter>()->sharedMesh();
    host::SceneObject* glass = fx->instantiateGlassMeshEffectAtObject(mesh, *pane);
    ASSERT_NE(glass, nullptr);
    EXPECT_TRUE(glass->activeSelf());
    EXPECT_EQ(glass->transform().position(), Vector3(1, 2, 3));
    EXPECT_EQ(glass->transform().localScale(), Vector3(2, 1.5f, 0.1f));
    for (host::ParticleSystem* s : glass->getComponentsInChildren<host::ParticleSystem>(true)) {
        EXPECT_EQ(s->shapeMesh, mesh);
        EXPECT_EQ(s->shapeType, host::ParticleShape::Mesh);
    }
    EXPECT_EQ(fx->meshEmitter_glass->getComponent<host::ParticleSystem>()->shapeMesh, nullptr) << "the template stays";

    // Wood: the first child's mesh when the object has none of its own; two emitters there.
    host::SceneObject* plank = world.createObject("Plank");
    host::SceneObject* board = host::createPrimitive(host::PrimitiveType::Cube);
    board->transform().setParent(&plank->transform(), false);
    board->transform().setLocalPosition({0, 1, 0});
    size_t before = world.findObjectsOfType<host::ParticleSystem>().size();
    fx->doWoodMeshEffect(*plank);
    std::vector<host::ParticleSystem*> all = world.findObjectsOfType<host::ParticleSystem>();
    EXPECT_EQ(all.size(), before + 4) << "two emitters of two systems each";
    for (size_t i = before; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->shapeMesh, board->getComponent<host::MeshFilter>()->sharedMesh());
        EXPECT_EQ(all[i]->transform().root()->position(), Vector3(0, 1, 0));
    }

    // The leak becomes a child of the hit collider and simulates in the world.
    fx->waterLeakEffect->addComponent<host::ParticleSystem>();
    host::SceneObject* barrel = host::createPrimitive(host::PrimitiveType::Cylinder);
    auto hit = hitOn(barrel->getComponent<host::Collider>(), {0, 0.5f, -0.5f}, {0, 0, -1});
    host::SceneObject* leak = fx->SpawnHitEffect(hit, fx->waterLeakEffect.get(), true, false);
    ASSERT_NE(leak, nullptr);
    EXPECT_EQ(leak->transform().parent(), &barrel->transform());
    EXPECT_EQ(leak->getComponent<host::ParticleSystem>()->simulationSpace, host::ParticleSpace::World);
    host::SceneObject* stone = fx->SpawnHitEffect(hit, fx->waterLeakEffect.get(), false, false);
    EXPECT_EQ(stone->transform().parent(), nullptr);
    EXPECT_EQ(stone->getComponent<host::ParticleSystem>()->simulationSpace, host::ParticleSpace::Local)
        << "only a parented effect switches";
}

}  // namespace
