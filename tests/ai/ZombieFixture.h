// A world with the zombie module (the zombie template, the loose-limb templates and the zombie
// manager) over a static ground slab the navigation mesh is built on, an item registry with a
// helmet, and optionally the player. Frames are stepped at the fixed step.
#pragma once

#include <gtest/gtest.h>

#include "../characters/PlayerFixture.h"
#include "ai/AI_Zombie.h"
#include "ai/BodyPartRemoveOnDespawn.h"
#include "foundation/Extensions.h"
#include "ai/DevTools.h"
#include "ai/NewRagdoll.h"
#include "ai/ZombieAIController.h"
#include "ai/ZombieManager.h"
#include "ai/ZombieSpawnPoint.h"
#include "host/core/Random.h"
#include "host/nav/NavMesh.h"
#include "host/nav/NavMeshAgent.h"
#include "host/physics/Collider.h"

struct ZombieWorld : PlayerWorld {
    ZombieWorld() {
        host::Random::seed(7);
        DevTools::spawnCount = 0;
        DebugTools::bDisabledAISpawn = false;
        host::SceneObject* g = world.createObject("Ground");
        g->transform().setPosition({0, -0.5f, 0});
        g->addComponent<host::BoxCollider>().setSize({80, 1, 80});
        g->setStatic(true);
        loadModule("Module_Zombies");
        addTemplate(ItemType::Helmet_Ornamental, WPAnimGroup::SMG, 1, 1);
        addTemplate(ItemType::Helmet_GasMaskFin, WPAnimGroup::SMG, 1, 1);
        addTemplate(ItemType::Helmet_GasMaskWW2, WPAnimGroup::SMG, 1, 1);
        frames(1);
        host::NavMesh::rebuild();
    }

    AI_Zombie* spawn(host::Vector3 at) {
        AI_Base* b = DevTools::spawnGeneric(SharedPrefabCode::Zombie, at);
        return dynamic_cast<AI_Zombie*>(b);
    }
    // A zombie spawn point with its 2 m trigger on the spawn-zone layer.
    ZombieSpawnPoint* spawnPoint(host::Vector3 at) {
        host::SceneObject* o = world.createObject("ZombieSpawn");
        o->setLayer(host::LayerMask::nameToLayer("SpawnZone"));
        o->transform().setPosition(at);
        auto& box = o->addComponent<host::BoxCollider>();
        box.setSize({2, 2, 2});
        box.setTrigger(true);
        return &o->addComponent<ZombieSpawnPoint>();
    }
    static ZombieAIController_Simple& ctl(AI_Zombie* z) { return *static_cast<ZombieAIController_Simple*>(z->ai.get()); }
    static host::Collider* bone(AI_Zombie* z, const char* name) {
        host::Transform* t = TransformDeepChildExtension::FindDeepChild(z->transform(), name);
        return t ? t->sceneObject().getComponent<host::Collider>() : nullptr;
    }
    // A hit on a bone through the one damage entry.
    static void hit(AI_Zombie* z, const char* boneName, int dmg, AI_Target* attacker = nullptr,
                    DamageType dt = DamageType::Bullet) {
        host::Collider* c = bone(z, boneName);
        ASSERT_TRUE(c) << boneName;
        z->applyDamage(dt, attacker, dmg, host::Ray{}, host::RaycastHit{}, c, &c->sceneObject());
    }
    // Steps until pred holds or the frames run out; answers whether it held.
    template <typename P>
    bool stepUntil(P pred, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            frames(1);
        }
        return pred();
    }
};
