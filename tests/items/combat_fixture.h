// Targets that remember the damage they take, and a world with the hit-effects manager whose
// effect templates carry tags, for the hit, breakable and explosion suites.
#pragma once

#include <string>
#include <vector>

#include "ai/AI_Soldier.h"
#include "ai/AI_Zombie.h"
#include "characters/PlayerSettings.h"
#include "host/physics/Collider.h"
#include "host/physics/Rigidbody.h"
#include "items/HitEffectsManager.h"
#include "items/item_fixture.h"

// A material known by its name (as the content names them).
inline std::shared_ptr<host::Material> namedMat(const std::string& name) {
    auto m = host::Material::create();
    m->setName(name);
    return m;
}

// Holds just the arguments the suites compare; the ray, the hit and the collider are dropped. The
// attacker is a bare pointer that keeps nobody alive, so compare it only while that character
// still exists.
struct DamageRecord {
    DamageType type;
    AI_Target* attacker;
    int32_t amount;
};

// A soldier that keeps its damage instead of reacting.
class RecordingSoldier : public AI_Soldier {
    HOST_COMPONENT(RecordingSoldier, AI_Soldier)
public:
    // One entry per applyDamage call, in call order. Nothing here clears it, so a test that hits
    // the same target twice sees both entries.
    std::vector<DamageRecord> taken;
    int notifiedShot = 0, notifiedShooting = 0;
    bool applyDamage(DamageType t, AI_Target* a, int32_t d, const host::Ray&, const host::RaycastHit&, host::Collider*,
                     host::SceneObject*) override {
        taken.push_back({t, a, d});
        // False whatever the damage, and the base class is not called, so this path takes no
        // health from the target.
        return false;
    }
    void notifyMyTeammatesThatIWasShot(AI_Target*) override { ++notifiedShot; }
    void notifyTeamThatIAmShootingAtEnemy(AI_Target*) override { ++notifiedShooting; }
    static void describe(host::TypeBuilder<RecordingSoldier>&) {}
};

class RecordingZombie : public AI_Zombie {
    HOST_COMPONENT(RecordingZombie, AI_Zombie)
public:
    std::vector<DamageRecord> taken;
    bool applyDamage(DamageType t, AI_Target* a, int32_t d, const host::Ray&, const host::RaycastHit&, host::Collider*,
                     host::SceneObject*) override {
        taken.push_back({t, a, d});
        return false;
    }
    static void describe(host::TypeBuilder<RecordingZombie>&) {}
};

struct CombatWorld : ItemWorld {
    HitEffectsManager* fx = nullptr;
    int savedBlood = 0, savedDecals = 0;

    CombatWorld() {
        // These settings are static and outlive the world, so they are saved here and put back in
        // the destructor; otherwise the values set below would leak into later tests of the same
        // process.
        savedBlood = PlayerSettings::cached_blood;
        savedDecals = PlayerSettings::cached_decals;
        PlayerSettings::cached_blood = 1;
        PlayerSettings::cached_decals = 1;
        host::SceneObject* o = world.createObject("HitEffects");
        fx = &o->addComponent<HitEffectsManager>();
        fx->stoneHitEffect = effect("fx_stone");
        fx->metalHitEffect = effect("fx_metal");
        fx->woodHitEffect = effect("fx_wood");
        fx->sandHitEffect = effect("fx_sand");
        fx->waterHitEffect = effect("fx_water");
        fx->waterLeakEffect = effect("fx_leak");
        fx->glassHitEffects = {effect("fx_glass")};
        fx->fleshHitEffects = {effect("fx_flesh")};
        auto mat = [](const char* n) { return namedMat(n); };
        fx->decal_bhit_stone = {mat("bhit_stone")};
        fx->decal_bhit_metal = {mat("bhit_metal")};
        fx->decal_bhit_wood = {mat("bhit_wood")};
        fx->decal_bhit_glass = {mat("bhit_glass")};
        fx->decal_bhit_flesh = {mat("bhit_flesh")};
        fx->decal_blood = {mat("blood")};
        world.step(0.02f);  // the manager starts
    }
    ~CombatWorld() override {
        PlayerSettings::cached_blood = savedBlood;
        PlayerSettings::cached_decals = savedDecals;
    }

    // Name and tag are the same string, and the object hangs under the templates node. Copies that
    // keep the tag can then be counted by it.
    host::SceneObject* effect(const std::string& tag) {
        host::SceneObject* t = world.createObject(tag);
        t->setTag(tag);
        t->transform().setParent(&templates->transform(), false);
        return t;
    }
    // The breakables suite expects 1 after one explosion, so the template itself must stay out of
    // this count.
    size_t count(const std::string& tag) const { return world.findWithTag(tag).size(); }

    // The position is the centre and the size is the full edge length: a box at z = 10.5 that is 1
    // deep has its near face at z = 10.
    host::SceneObject* box(const char* name, host::Vector3 at, host::Vector3 size) {
        host::SceneObject* o = world.createObject(name);
        o->transform().setPosition(at);
        o->addComponent<host::BoxCollider>().setSize(size);
        return o;
    }
    template <typename T>
    T& character(const char* name, host::Vector3 at, AI_Team team) {
        host::SceneObject* o = box(name, at, {0.6f, 1.8f, 0.6f});
        int l = host::LayerMask::nameToLayer("Human");
        // An unknown layer name gives a negative index, which is no valid layer; the object then
        // keeps the layer it was created with.
        if (l >= 0) o->setLayer(l);
        T& c = o->addComponent<T>();
        // Set only after the component is added, so code that runs during addComponent still sees
        // the default team.
        c.team = team;
        return c;
    }
};
