// Stages one attack on the place where it stands: once its delay has run out, ten attackers come
// onto the navigation mesh on a narrow arc around it and head, alerted, for its position; then it
// switches itself off. The attackers are copies of the templates it is given.
#pragma once

#include <vector>

#include "host/core/Object.h"
#include "host/math/Math.h"
#include "host/physics/Physics.h"

class CampAttackManager : public host::Component {
    HOST_COMPONENT(CampAttackManager, host::Component)
public:
    std::vector<host::Ref<host::SceneObject>> prefabs;  // weak: attacker templates (an AI_Base on each)
    float startDelay = 0.0f;  // [Units: s]
    float radius = 100.0f;    // [Units: m]
    static inline host::Ray r;
    static inline host::RaycastHit rh;

    static constexpr float kProbeHeight = 4000.0f;  // [Units: m]
    static constexpr float kProbeLength = 10000.0f;  // [Units: m]
    static constexpr float kNavReach = 1000.0f;     // [Units: m]
    static constexpr float kLineTime = 120.0f;      // [Units: s]

    void update() override;
    void tryToStartAttack();
    bool spawnSingle(float approachAngle);
    static void describe(host::TypeBuilder<CampAttackManager>& t);
};
