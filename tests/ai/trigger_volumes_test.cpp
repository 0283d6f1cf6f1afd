// Trigger volumes that act on any character: the glass-shard trap hurts its first victim and breaks,
// and the ragdoll trigger drops the zombie it sits on.
#include "ZombieFixture.h"
#include "host/render/MeshFilter.h"
#include "host/render/Primitives.h"
#include "items/TriggerBase.h"

using host::Vector3;

namespace {

// Being a character, it is a valid victim, but it only records the damage it is given. It has no
// health to lose, so one probe can show both that it was hit and how often.
class HurtProbe : public AI_Base {
    HOST_COMPONENT(HurtProbe, AI_Base)
public:
    int hits = 0;
    int lastDamage = 0;
    DamageType lastType = DamageType::Default;
    bool applyDamage(DamageType dt, AI_Target*, int32_t d, const host::Ray&, const host::RaycastHit&, host::Collider*,
                     host::SceneObject*) override {
        ++hits;
        lastDamage = d;
        lastType = dt;
        return false;
    }
};

struct TriggerVolumes : ZombieWorld {
    // The trap's visible glass with the trigger as its child.
    TriggerHurt* trap(TriggerHurtType type, Vector3 at) {
        host::SceneObject* glass = world.createObject("GlassShards");
        glass->transform().setPosition(at);
        glass->addComponent<host::MeshFilter>().setSharedMesh(host::primitiveMesh(host::PrimitiveType::Cube));
        host::SceneObject* trig = world.createObject("GlassShardsTrigger");
        // The trigger takes the position of the glass it hangs under. The glass is the object to
        // be destroyed, and its child goes with it.
        trig->transform().setParent(&glass->transform(), false);
        trig->addComponent<host::BoxCollider>().setTrigger(true);
        TriggerHurt& t = trig->addComponent<TriggerHurt>();
        t.type = type;
        return &t;
    }
    HurtProbe* victim(const char* name, Vector3 at) {
        host::SceneObject* o = world.createObject(name);
        o->transform().setPosition(at);
        HurtProbe& p = o->addComponent<HurtProbe>();
        p.team = AI_Team::Animals;
        // The collider sits on a child, as on a real body, so the trap has to look up from the
        // collider it touched to find the character.
        host::SceneObject* leg = world.createObject(std::string(name) + "_Leg");
        leg->transform().setParent(&o->transform(), false);
        leg->addComponent<host::BoxCollider>();
        return &p;
    }
    // Relies on the leg being the first and only child that victim() adds.
    static host::Collider* legOf(HurtProbe* p) {
        return p->transform().child(0)->sceneObject().getComponent<host::Collider>();
    }
};

TEST_F(TriggerVolumes, AGlassTrapHurtsItsFirstVictimOnceAndBreaks) {
    TriggerHurt* t = trap(TriggerHurtType::GlassShardTrap, {3, 0, 3});
    host::SceneObject* glass = &t->transform().parent()->sceneObject();
    HurtProbe* wolf = victim("Wolf", {3, 0, 3});
    HurtProbe* second = victim("Rabbit", {3, 0, 3});
    host::LogCapture log;
    // Two colliders entering in the same step: only the first is a victim.
    t->onTriggerEnter(*legOf(wolf));
    // No frame has run since the first contact, so the trap still exists; only its used state
    // keeps the second victim unhurt.
    t->onTriggerEnter(*legOf(second));
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "TriggerHurt: Wolf_Leg"));
    EXPECT_EQ(wolf->hits, 1);
    EXPECT_EQ(wolf->lastDamage, 10);
    EXPECT_EQ(wolf->lastType, DamageType::Unknown);
    EXPECT_EQ(second->hits, 0);
    EXPECT_TRUE(t->isUsed());
    // The reference turns empty when the object is destroyed, which happens by the end of the next
    // frame.
    host::Ref<host::SceneObject> gone(glass);
    frames(1);
    EXPECT_FALSE(gone);  // the glass went with the trap
}

TEST_F(TriggerVolumes, WhatATrapIgnores) {
    // Each row changes one condition of a working trap, so a failure points to the check that was
    // lost.
    struct Case {
        const char* name;
        TriggerHurtType type;
        bool enabled;
        bool character;
    };
    const Case cases[] = {
        {"a trap of no type", TriggerHurtType::None, true, true},
        {"a disabled trap", TriggerHurtType::GlassShardTrap, false, true},
        {"something that is no character", TriggerHurtType::GlassShardTrap, true, false},
    };
    for (const Case& c : cases) {
        TriggerHurt* t = trap(c.type, {0, 0, 8});
        // The contact is delivered by a direct call below, so a disabled trap has to refuse it by
        // itself.
        t->setEnabled(c.enabled);
        HurtProbe* p = victim("Probe", {0, 0, 8});
        host::SceneObject* crate = world.createObject("Crate");
        // A collider with no character on its object or above it.
        host::Collider& crateCol = crate->addComponent<host::BoxCollider>();
        t->onTriggerEnter(c.character ? *legOf(p) : static_cast<host::Component&>(crateCol));
        host::Ref<host::SceneObject> glass(&t->transform().parent()->sceneObject());
        frames(1);
        EXPECT_EQ(p->hits, 0) << c.name;
        EXPECT_TRUE(glass) << c.name << ": the trap stays";
        EXPECT_FALSE(t->isUsed()) << c.name;
    }
}

TEST_F(TriggerVolumes, AZombieSteppingOnGlassHasItsLegsCut) {
    AI_Zombie* z = spawn({2, 0, 2});
    ASSERT_NE(z, nullptr);
    frames(2);
    // Makes sure the legs are whole beforehand, so the damage found later comes from the trap.
    ASSERT_FALSE(z->bHasLegsDamage);
    TriggerHurt* t = trap(TriggerHurtType::GlassShardTrap, {2, 0, 2});
    // Contact is made with a lower leg bone. The cut must cripple the zombie without killing it,
    // hence both checks below.
    host::Collider* foot = bone(z, "Bip01 L Calf");
    ASSERT_NE(foot, nullptr);
    t->onTriggerEnter(*foot);
    EXPECT_TRUE(z->bHasLegsDamage);
    EXPECT_TRUE(z->bIsAlive);
    EXPECT_TRUE(t->isUsed());
}

TEST_F(TriggerVolumes, TheRagdollTriggerDropsItsZombieATenthOfASecondAfterStart) {
    AI_Zombie* z = spawn({-2, 0, -2});
    ASSERT_NE(z, nullptr);
    z->sceneObject().addComponent<TurnZombieToRagdol>();
    frames(2);  // started, 0.04 s
    EXPECT_NE(z->ani, ZombieAnim::Ragdoll);
    // Seven frames in all are 0.14 s, past the 0.1 s delay that the first two, at 0.04 s, had not
    // reached.
    frames(5);
    EXPECT_EQ(z->ani, ZombieAnim::Ragdoll);

    // On anything but a zombie it does nothing.
    HurtProbe* p = victim("Deer", {5, 0, 5});
    p->sceneObject().addComponent<TurnZombieToRagdol>();
    // Ten frames, 0.2 s, are twice the delay, so the trigger has had its chance to act and left
    // the animal alive.
    frames(10);
    EXPECT_TRUE(p->bIsAlive);
}

}  // namespace
