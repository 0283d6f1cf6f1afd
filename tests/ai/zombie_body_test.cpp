// The zombie body: hit zones by bone name, limbs lost zone by zone with the loose-limb template
// chosen by what is still attached, knock-downs, helmets and the head.
#include "ZombieFixture.h"

#include "ai/ZombieCombiner.h"
#include "host/physics/Physics.h"
#include "host/physics/Rigidbody.h"
#include "host/render/Renderer.h"

using host::Vector3;

TEST(ZombieZones, BoneNamesGiveTheirZone) {
    struct Row {
        const char* bone;
        HitZone zone;
    } rows[] = {
        {"Bip01 Head", HitZone::Head},          {"Bip01 R Calf", HitZone::Calf_R},
        {"Bip01 L Calf", HitZone::Calf_L},      {"Bip01 R Hand", HitZone::Hand_R},
        {"Bip01 L Thigh", HitZone::Thigh_L},    {"Bip01 R Forearm", HitZone::ForeArm_R},
        {"Bip01 L UpperArm", HitZone::UpperArm_L}, {"Bip01 R UpperArm", HitZone::UpperArm_R},
        {"Bip01 Spine2", HitZone::Torso},       {"Bip01 Pelvis", HitZone::Torso},
        {"ExtraZombieHeadCollider", HitZone::Head}, {"Bip01 R Foot", HitZone::Torso},
    };
    // Names without a zone of their own, such as the foot, the pelvis and the spine, count as
    // torso. The extra head collider must count as head although it lacks the usual bone prefix.
    for (const Row& r : rows) EXPECT_EQ(AI_Zombie::hitZoneForName(r.bone), r.zone) << r.bone;
}

TEST(ZombieZones, BodyStateRecordsCutsAndTheirHangers) {
    BodyState a;
    a.onCutOff(HitZone::UpperArm_R);
    EXPECT_FALSE(a.isAttached(HitZone::UpperArm_R));
    EXPECT_TRUE(a.isAttached(HitZone::ForeArm_R)) << "an upper arm cut leaves its forearm in the record";
    EXPECT_TRUE(a.isAttached(HitZone::Hand_R));
    BodyState b;
    // A forearm cut takes the hand with it in the record, while an upper arm cut takes nothing. So
    // the first state lacks one zone and this one ends up lacking three: forearm, hand and upper
    // arm.
    b.onCutOff(HitZone::ForeArm_R);
    b.onCutOff(HitZone::UpperArm_R);
    EXPECT_FALSE(b.isAttached(HitZone::Hand_R));
    EXPECT_FALSE(a.isTheSame(b)) << "the same look by another order of cuts is another state";
    // The copy is independent: cutting its head afterwards leaves the state it came from
    // unchanged, so the two then differ.
    BodyState c(b);
    EXPECT_TRUE(c.isTheSame(b));
    c.onCutOff(HitZone::Head);
    EXPECT_FALSE(c.isTheSame(b));
}

struct ZombieBody : ZombieWorld {};

TEST_F(ZombieBody, LooseLimbTemplateFollowsWhatIsStillAttached) {
    ZombieManager* zm = ZombieManager::Singleton.get();
    ASSERT_TRUE(zm);
    // A zone without a template gives null, which is turned into a word here so that the torso can
    // stand in the same table as the limbs.
    auto name = [&](HitZone hz, const BodyState& bs) {
        host::SceneObject* p = zm->findPrefabForBodyPart(hz, bs);
        return p ? p->name() : std::string("none");
    };
    BodyState whole, noHandR, noForeArmL, noCalfR;
    // Each state loses one piece further down a limb before the limb itself is asked for. With the
    // hand gone, for example, the forearm must fly off as the template without a hand, or the
    // zombie would seem to lose the same hand twice.
    noHandR.onCutOff(HitZone::Hand_R);
    noForeArmL.onCutOff(HitZone::ForeArm_L);
    noCalfR.onCutOff(HitZone::Calf_R);
    struct Row {
        const char* name;
        HitZone zone;
        const BodyState* bs;
        const char* want;
    } rows[] = {
        {"hand", HitZone::Hand_R, &whole, "Part_Hand_R"},
        {"forearm with hand", HitZone::ForeArm_R, &whole, "Part_ForeArm_R"},
        {"forearm without hand", HitZone::ForeArm_R, &noHandR, "Part_ForeArm_NoHand_R"},
        {"whole arm", HitZone::UpperArm_L, &whole, "Full_Arm_L"},
        {"upper arm only", HitZone::UpperArm_L, &noForeArmL, "Part_UpperArmOnly_L"},
        {"whole leg", HitZone::Thigh_R, &whole, "Full_Leg_R"},
        {"thigh only", HitZone::Thigh_R, &noCalfR, "Part_Thigh_R"},
        {"calf", HitZone::Calf_L, &whole, "Part_Calf_L"},
        {"head", HitZone::Head, &whole, "Full_Head"},
        {"torso", HitZone::Torso, &whole, "none"},
    };
    for (const Row& r : rows) EXPECT_EQ(name(r.zone, *r.bs), r.want) << r.name;
}

TEST_F(ZombieBody, TwoHitsOnACalfKnockDownThenSeverAndTheZombieCrawls) {
    AI_Zombie* z = spawn({0, 0, 5});
    ASSERT_TRUE(z);
    frames(2);
    // No shooter is given, so the damage is taken from the zone's health: 30 - 20 leaves 10, and
    // the calf holds.
    hit(z, "Bip01 R Calf", 20);
    EXPECT_FLOAT_EQ(z->zoneHealth[size_t(HitZone::Calf_R)], 10.0f);
    EXPECT_TRUE(z->newRagdoll->IsRagdolled()) << "a hit that severs nothing knocks the zombie down";
    EXPECT_EQ(ctl(z).zombieState, ZombieState::Ragdolled);
    EXPECT_FALSE(z->bHasLegsDamage);
    // The second 20 exceeds the 10 that are left, so the calf comes off. The bone can still be hit
    // while the zombie lies as a ragdoll.
    hit(z, "Bip01 R Calf", 20);
    EXPECT_FALSE(z->bs.isAttached(HitZone::Calf_R));
    EXPECT_TRUE(z->bHasLegsDamage);
    EXPECT_FALSE(bone(z, "Bip01 R Calf")) << "a severed bone keeps no collider";
    ASSERT_EQ(z->spawnedParts.size(), 1u);
    // rfind with start 0 matches only at the beginning of the name, so it works as a prefix test
    // and allows a suffix on the spawned copy.
    EXPECT_EQ(z->spawnedParts[0]->name().rfind("Part_Calf_R", 0), 0u);
    EXPECT_TRUE(z->spawnedParts[0]->activeSelf());
    EXPECT_TRUE(z->bIsAlive);
}

TEST_F(ZombieBody, PlayerHitsSeverAtOnceButTheTorsoNever) {
    makePlayer({0, 0, -5});
    frames(1);
    AI_Zombie* z = spawn({0, 0, 5});
    frames(2);
    // One point against a full zone would not sever by health alone; the player as shooter is what
    // makes the limb come off.
    hit(z, "Bip01 R UpperArm", 1, player);
    EXPECT_FALSE(z->bs.isAttached(HitZone::UpperArm_R));
    // The meshes are asked, and not the body state: after an upper arm cut the record still lists
    // forearm and hand as attached, so only the removed flags show that both went with the arm.
    host::Transform* hand = TransformDeepChildExtension::FindDeepChild(z->transform(), "mesh_R_Hand");
    host::Transform* fore = TransformDeepChildExtension::FindDeepChild(z->transform(), "mesh_R_Forearm");
    ASSERT_TRUE(hand && fore);
    EXPECT_TRUE(hand->sceneObject().getComponent<ZombieBodyPartMesh>()->bRemoved) << "the hand hangs on the upper arm";
    EXPECT_TRUE(fore->sceneObject().getComponent<ZombieBodyPartMesh>()->bRemoved);
    EXPECT_EQ(z->spawnedParts.back()->name().rfind("Full_Arm_R", 0), 0u);
    // Even 1000 points from the player leave the torso on. The zombie is knocked down and lives.
    hit(z, "Bip01 Spine2", 1000, player);
    EXPECT_TRUE(z->bIsAlive);
    EXPECT_TRUE(z->bs.isAttached(HitZone::Torso));
    EXPECT_TRUE(z->newRagdoll->IsRagdolled()) << "a torso hit only knocks down";
}

TEST_F(ZombieBody, NegativeDamageOrNoColliderChangesNothing) {
    AI_Zombie* z = spawn({0, 0, 5});
    frames(2);
    // Subtracted as it stands, -50 would raise the thigh from 30 to 80; the hit must be dropped
    // instead.
    hit(z, "Bip01 L Thigh", -50);
    // Without a collider there is no bone name to turn into a zone, so even 500 points have
    // nowhere to land.
    z->applyDamage(DamageType::Bullet, nullptr, 500, host::Ray{}, host::RaycastHit{}, nullptr, nullptr);
    EXPECT_FLOAT_EQ(z->zoneHealth[size_t(HitZone::Thigh_L)], 30.0f);
    EXPECT_FALSE(z->newRagdoll->IsRagdolled());
    EXPECT_TRUE(z->bs.isAttached(HitZone::Thigh_L));
}

TEST_F(ZombieBody, HelmetTakesFourHeadHitsAndFliesOffWithTheFifth) {
    makePlayer({0, 0, -5});
    frames(1);
    AI_Zombie* z = spawn({0, 0, 5});
    frames(2);
    z->setHelmet(ItemType::Helmet_Ornamental);
    ASSERT_TRUE(z->hasHelmet());
    // Held separately because the zombie gives up its helmet when the head comes off, and the test
    // must still follow it to the pool.
    host::Ref<ViewWeapon> helmet = z->curHelmet;
    for (int i = 0; i < 4; ++i) {
        hit(z, "Bip01 Head", 1, player);
        EXPECT_TRUE(z->bIsAlive) << "hit " << i + 1;
        EXPECT_FALSE(z->newRagdoll->IsRagdolled()) << "a helmet hit knocks nothing down, hit " << i + 1;
    }
    // Four hits used up the helmet's protection. This one has the same single point of damage but
    // reaches the head, so the zombie dies and head and helmet leave together.
    hit(z, "Bip01 Head", 1, player);
    EXPECT_FALSE(z->bIsAlive);
    EXPECT_TRUE(z->bLostHead);
    EXPECT_FALSE(z->hasHelmet());
    host::SceneObject* head = z->spawnedParts.back().get();
    ASSERT_TRUE(head);
    auto* marker = head->getComponent<BodyPartRemoveOnDespawn>();
    ASSERT_TRUE(marker);
    // The helmet is tied to the head twice: by the marker's reference and by being its child,
    // which makes it move with the head.
    EXPECT_EQ(marker->helmetToRemove.get(), helmet.get());
    EXPECT_TRUE(helmet->transform().isChildOf(head->transform())) << "the helmet flies off with the head";
    // Back in the pool, the head takes its helmet with it.
    ZombieManager::Singleton->despawnInternal(head);
    frames(1);
    EXPECT_FALSE(helmet) << "destroyed with the pooled head";
}

TEST_F(ZombieBody, MergedMeshesAreSharedByZombiesWithTheSameWounds) {
    AI_Zombie* a = spawn({0, 0, 5});
    frames(1);
    ZombieCombinerCache* cache = ZombieCombinerCache::getSingleton();
    // One entry after the first zombie also shows that the cache, though a singleton, starts this
    // test empty.
    size_t afterFirst = cache->cached.size();
    EXPECT_EQ(afterFirst, 1u) << "one level of detail, one merge";
    AI_Zombie* b = spawn({3, 0, 5});
    frames(1);
    EXPECT_EQ(cache->cached.size(), afterFirst) << "a second whole zombie reuses the mesh";
    host::Transform* la = TransformDeepChildExtension::FindDeepChild(a->transform(), "LOD0_combined");
    host::Transform* lb = TransformDeepChildExtension::FindDeepChild(b->transform(), "LOD0_combined");
    ASSERT_TRUE(la && lb);
    // The renderers are fetched once and used again after the hits: a wound swaps the mesh on the
    // same renderer, so sharedMesh must be read anew each time.
    auto* ra = la->sceneObject().getComponent<host::SkinnedMeshRenderer>();
    auto* rb = lb->sceneObject().getComponent<host::SkinnedMeshRenderer>();
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(ra->sharedMesh(), rb->sharedMesh());
    int whole = ra->sharedMesh()->vertexCount();
    // 100 points are more than the hand's health, so it comes off at once even without a shooter.
    // The new wound needs its own merge, and the cache grows by one.
    hit(a, "Bip01 R Hand", 100);
    EXPECT_EQ(cache->cached.size(), afterFirst + 1);
    EXPECT_LT(ra->sharedMesh()->vertexCount(), whole) << "the hand's piece left the merged mesh";
    hit(b, "Bip01 R Hand", 100);
    EXPECT_EQ(cache->cached.size(), afterFirst + 1) << "the same wound reuses the cached merge";
    EXPECT_EQ(ra->sharedMesh(), rb->sharedMesh());
}

// The demo valley's ground: a terrain of 3.75 m cells, level at y 0 around the zombie.
struct ZombieOnTerrain : ZombieWorld {
    ZombieOnTerrain() {
        // The flat ground is removed at once, so that only the terrain carries the zombie and the
        // new navigation mesh.
        world.destroyNow(world.find("Ground"));
        host::SceneObject* t = world.createObject("Terrain");
        t->transform().setPosition({-240, -3, -240});
        t->setStatic(true);
        const int n = 129;
        // Heights are fractions of the 60 m range: 0.05 gives 3 m, and with the object at y -3 the
        // surface lies at 0. 129 samples make 128 cells over 480 m, hence 3.75 m each.
        std::vector<float> h(n * n, 0.05f);
        // The first 129 samples raise one edge to 0.5 x 60 - 3 = 27 m, far from where the zombie
        // stands.
        for (int i = 0; i < n; ++i) h[i] = 0.5f;
        t->addComponent<host::HeightfieldCollider>().setHeights(n, n, h, {480, 60, 480});
        frames(1);
        host::NavMesh::rebuild();
    }
};

TEST_F(ZombieOnTerrain, ShotsLandAndAKnockedDownBodyLiesWholeOnTheGround) {
    // Where thin items once sank: the far half of a terrain cell.
    AI_Zombie* z = spawn({2.0625f, 0, 2.4375f});
    // Counted from the terrain's corner, the spawn point is 64.55 cells along x and 64.65 along z.
    // The fractions 0.55 and 0.65 add up to 1.2, more than 1, which puts it past the cell's
    // diagonal.
    frames(5);
    host::Collider* head = bone(z, "Bip01 Head");
    ASSERT_TRUE(head);
    // Two close looks from 1.2 m and one from 5 m, each aimed back at the centre of the head. The
    // 10 m ray length covers the longest.
    for (Vector3 from : {Vector3(0, 0, -1.2f), Vector3(1.2f, 0, 0), Vector3(0, 0, 5)}) {
        const Vector3 at = head->bounds().center;
        host::RaycastHit h;
        ASSERT_TRUE(host::Physics::raycast(at + from, (-from).normalized(), &h, 10, host::Physics::kAllLayers,
                                           host::TriggerPolicy::Ignore));
        ASSERT_TRUE(h.collider);
        // A collider hanging under the head bone counts as the head too, so the check walks up the
        // parents and does not ask for one exact collider.
        EXPECT_TRUE(h.collider->transform().isChildOf(head->transform())) << "a look at the head from " << from.x << ", " << from.z;
    }

    hit(z, "Bip01 Spine2", 5);
    NewRagdoll* rag = z->newRagdoll.get();
    ASSERT_TRUE(rag && rag->IsRagdolled());
    // 90 frames are 1.8 s, just short of the 2 s after which the controller starts the get-up.
    // More frames would measure a body already rising.
    frames(90);  // down, before the controller gets it up
    host::Transform* hips = TransformDeepChildExtension::FindDeepChild(z->transform(), "Bip01 Pelvis");
    ASSERT_TRUE(hips);
    // With the ground at y 0, the limits catch three failures: a part sunk through the terrain,
    // one left hanging in the air, and one whose joint let go so that it lies away from the
    // pelvis.
    for (const auto& rc : rag->_rigids) {
        ASSERT_TRUE(rc.RigidBody);
        const Vector3 p = rc.RigidBody->transform().position();
        const std::string name = rc.RigidBody->sceneObject().name();
        EXPECT_GT(p.y, -0.05f) << name << " went into the ground";
        EXPECT_LT(p.y, 1.0f) << name << " did not come down";
        EXPECT_LT((p - hips->position()).magnitude(), 1.2f) << name << " came away from the body";
    }
}
