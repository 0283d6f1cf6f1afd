/*
 * Counts a delay down frame by frame, then places a burst of attackers and disables the component,
 * which also ends the countdown. Each spawn is a chain: a ray down to the ground, the nearest
 * navigation mesh point, a clear spot, then a copy of a random template. The ray and its hit are
 * static, so instances share them and each spawn overwrites the last.
 */
#include "ai/CampAttackManager.h"

#include <cmath>

#include "ai/AI_Base.h"
#include "ai/DevTools.h"
#include "ai/SpawnPlacement.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/nav/NavMesh.h"
#include "host/render/DebugDraw.h"

using host::Vector3;

HOST_REGISTER(CampAttackManager)

void CampAttackManager::update() {
    startDelay -= host::Time::deltaTime();
    if (startDelay <= 0) tryToStartAttack();
}

void CampAttackManager::tryToStartAttack() {
    int a = host::Random::range(0, 360);
    // Ten angles two degrees apart: a = 90 gives 80, 82 and so on up to 98. An angle that finds no
    // ground is not retried.
    for (int k = -10; k <= 8; k += 2) spawnSingle(float(a + k));
    setEnabled(false);
}

bool CampAttackManager::spawnSingle(float approachAngle) {
    if (prefabs.empty()) return false;
    float rad = approachAngle * host::mathf::Deg2Rad;
    Vector3 dir = Vector3(std::cos(rad), 0, std::sin(rad)).normalized();
    Vector3 here = transform().position();
    Vector3 probe = here + dir * radius;
    r = host::Ray{probe + Vector3::up() * kProbeHeight, Vector3::down()};
    if (!host::Physics::raycast(r.origin, r.direction, &rh, kProbeLength, host::LayerMask::getMask({"Default"})))
        return false;
    host::NavMeshHit hit;
    if (!host::NavMesh::nearestPoint(rh.point, kNavReach, &hit)) return false;
    host::DebugDraw::line(probe, hit.position, host::Color::red(), kLineTime);
    host::SceneObject* tpl = prefabs[size_t(host::Random::range(0, int(prefabs.size())))].get();
    Vector3 at;
    // False means no templates, ground or navigation mesh; from here on the result is true even
    // when no attacker is made.
    if (!tpl || DebugTools::bDisabledAISpawn || !SpawnPlacement::findClearSpot(hit.position, at, "CampAttackManager::spawnSingle"))
        return true;
    host::SceneObject* o = host::instantiate(*tpl);
    AI_Base* body = o->getComponent<AI_Base>();
    if (!body) {
        host::destroy(o);  // a template that is no character makes no attacker
        return true;
    }
    DevTools::setIndexedName(o);
    o->setActive(true);
    body->setPosition(at);
    body->sendAlertTowards(here);
    return true;
}

void CampAttackManager::describe(host::TypeBuilder<CampAttackManager>& t) {
    t.field("prefabs", &CampAttackManager::prefabs)
        .field("startDelay", &CampAttackManager::startDelay)
        .field("radius", &CampAttackManager::radius);
}
