// A crossbow bolt or a rocket in flight: the item itself flies along its negative right axis once
// per physics step, optionally steering towards the point the shooter aimed at, finds what it runs
// into with a sphere cast and a ray cast ahead, and then applies the hit: damage to a character, a
// bolt left stuck in the world as an item, and for rockets an explosion.
#pragma once

#include <string>
#include <vector>

#include "host/core/Object.h"
#include "host/physics/Physics.h"
#include "items/ItemType.h"

class AI_Target;
class ViewWeapon;

#define PROJECTILE_STATE_LIST(X) X(Flying, 0) X(Hit, 1)
HOST_ENUM(ProjectileState, int32_t, PROJECTILE_STATE_LIST)

class Projectile : public host::Component {
    HOST_COMPONENT(Projectile, host::Component)
public:
    static constexpr float kMaxFlightTime = 30.0f;  // [Units: s] a shot into the sky ends here

    host::Ref<AI_Target> owner;           // weak: the shooter
    ItemType projectileType = ItemType::None;
    host::Ref<ViewWeapon> vw;             // weak: the flying item
    float speed = 20.0f;                  // [Units: m/s]
    float arrowLen = 0.5f;                // [Units: m]
    ProjectileState state = ProjectileState::Flying;
    bool bHasTowardsTarget = false;
    host::Vector3 towardsTarget;
    host::Vector3 d;                      // flight direction: the negative right axis
    bool bExplodeOnHit = false;
    host::Ref<host::SceneObject> pfb_explosion;  // weak: template
    float flightTime = 0.0f;              // [Units: s]

    static inline const std::vector<std::string> arrowsLayerMaskStr = {"Default", "Zombie", "Human", "BirdCol", "Bird"};
    static inline const std::vector<std::string> arrowsLayerMaskStr_easyToHit = {"Zombie", "Human", "BirdCol", "Bird"};
    static inline const std::vector<std::string> arrowsLayerMaskStr_Player = {"Player"};
    static inline int32_t arrowsLayerMask = 0, arrowsLayerMask_easyToHit = 0, arrowsLayerMask_player = 0;
    static inline host::Ray r;  // the last flight ray of any projectile

    bool isArrow() const { return projectileType == ItemType::Ammo_Bolt; }
    void handleProjectileHit(const host::RaycastHit& rh);
    void handleProjectileHit_AI_Target(const host::RaycastHit& rh, AI_Target* tg);
    void handleProjectileHit_Generic(const host::RaycastHit& rh, host::Collider* c);

    void start() override;
    void fixedUpdate() override;
    static void describe(host::TypeBuilder<Projectile>& t);
};
