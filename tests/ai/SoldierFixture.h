// A zombie world (ground slab with its navigation mesh, the zombie module, the player's world) with
// soldiers built the way the soldier templates are: the stand-in soldier model with its two-layer
// animator, physical bones and ragdoll under the soldier body, and a rifle and a pistol template.
#pragma once

#include <memory>

#include "ZombieFixture.h"
#include "ai/AI_Soldier.h"
#include "ai/CampPlaces.h"
#include "ai/PatrolNode.h"
#include "ai/SoldierAIController.h"
#include "foundation/StandInShape.h"
#include "host/anim/Animator.h"

struct SoldierWorld : ZombieWorld {
    ViewWeapon* rifle = nullptr;
    ViewWeapon* pistol = nullptr;

    SoldierWorld() {
        TeamRelations::setDefaultTeamRelations();
        rifle = &addTemplate(ItemType::WP_AK47, WPAnimGroup::Rifle, 30, 30, ItemType::Ammo_SMG);
        rifle->delayBetweenShots = 0.1f;
        rifle->bulletDamage = 10;
        pistol = &addTemplate(ItemType::WP_Makarov, WPAnimGroup::Pistol, 8, 8, ItemType::Ammo_Pistol_9mm);
    }

    // A soldier standing at `at`, of `team`, holding `wp` (None: unarmed).
    AI_Soldier* soldier(host::Vector3 at, AI_Team team, ItemType wp = ItemType::WP_AK47,
                        SharedPrefabCode kind = SharedPrefabCode::SoldierMilitary) {
        host::SceneObject* o = world.createObject("Soldier");
        o->setActive(false);  // the fields are set before anything wakes
        o->transform().setPosition(at);
        o->addComponent<StandInModel>().model = "soldier";
        o->addComponent<StandInHumanoidRig>().boneLayer = "Human";
        o->addComponent<NewRagdoll>();
        AI_Soldier& s = o->addComponent<AI_Soldier>();
        s.soldierType = kind;
        s.team = team;
        o->setActive(true);
        s.setWeapon(wp);
        return &s;
    }

    // A bare soldier: no bones, no animator, no ragdoll.
    AI_Soldier* bare(host::Vector3 at, AI_Team team) {
        host::SceneObject* o = world.createObject("BareSoldier");
        o->transform().setPosition(at);
        AI_Soldier& s = o->addComponent<AI_Soldier>();
        s.team = team;
        return &s;
    }

    static SoldierAIController_Advanced_CampGame& camp(AI_Soldier* s) {
        return *static_cast<SoldierAIController_Advanced_CampGame*>(s->ai.get());
    }
    static SoldierAIController_Simple& simple(AI_Soldier* s) {
        return *static_cast<SoldierAIController_Simple*>(s->ai.get());
    }

    HintCampPosition* campPosition(host::Vector3 at, CampPositionType type, float yaw = 0) {
        host::SceneObject* o = world.createObject("CampPosition");
        o->transform().setPosition(at);
        o->transform().setEulerAngles({0, yaw, 0});
        HintCampPosition& h = o->addComponent<HintCampPosition>();
        h.type = type;
        return &h;
    }

    PatrolNode* patrolNode(host::Vector3 at, PatrolNode* prev = nullptr) {
        host::SceneObject* o = world.createObject("PatrolNode");
        o->transform().setPosition(at);
        PatrolNode& n = o->addComponent<PatrolNode>();
        if (prev) prev->nextNode = &n;
        return &n;
    }

    static void hitBy(AI_Target* victim, AI_Target* attacker, int dmg, host::SceneObject* go = nullptr) {
        victim->applyDamage(DamageType::Bullet, attacker, dmg, host::Ray{}, host::RaycastHit{}, nullptr, go);
    }
};
