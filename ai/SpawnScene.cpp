/*
 * Places characters in a map: zones hand out random points, a template-based maker builds a body
 * for a team, and the spawners each put an animal or a zombie near their own position. The
 * spawners share one path: SpawnPlacement finds a clear spot, DevTools makes the character, and
 * only then is it moved there, so a blocked spot creates nothing. They differ in what follows: two
 * destroy their own object after success, the others stay and can be triggered again. The
 * visibility tests near the end judge a point from the main camera.
 */
#include "ai/SpawnScene.h"

#include "ai/AI_Animal.h"
#include "ai/AI_Zombie.h"
#include "ai/DevTools.h"
#include "ai/SpawnPlacement.h"
#include "foundation/Extensions.h"
#include "foundation/SleepingBag.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/nav/NavMesh.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/render/Camera.h"
#include "host/render/DebugDraw.h"

using host::Vector3;

HOST_REGISTER(SpawnZone)
HOST_REGISTER(AISpawner_Base)
HOST_REGISTER(AISpawner_Simple)
HOST_REGISTER(SpawnAnimalHereOnRoundStart)
HOST_REGISTER(SpawnZombieHereOnRoundStart)
HOST_REGISTER(StartEventSpawn)
HOST_REGISTER(MultiEnemySpawner)
HOST_REGISTER(SmartZombieSpawner)
HOST_REGISTER(SpawnerZombieCrowd)

namespace {

constexpr float kZombieSpawnDelay = 0.5f;  // [Units: s]

void markerGizmo(const host::Transform& t, Vector3 size) {
    host::DebugDraw::setGizmoColor(host::Color(1.0f, 0.5f, 0.0f, 1.0f));
    // Raised by half its height so that the box stands on the position instead of being centred on
    // it: a 1 m marker spans 0 to 1 m.
    host::DebugDraw::drawWireCube(t.position() + Vector3::up() * (size.y * 0.5f), size);
}

const Vector3 kMarker{0.25f, 1.0f, 0.25f};

}  // namespace

// ---- spawn zones ----

void SpawnZone::awake() { bc = getComponent<host::BoxCollider>(); }

Vector3 SpawnZone::getRandomPointInsideZoneWorld() const {
    // A zone without a box shrinks to its own position, so callers still get a usable point.
    if (host::BoxCollider* b = bc.get()) return BoxColliderExt::GetPointInCollider(*b);
    return transform().position();
}

Vector3 SpawnZone::getRandomPointInsideZoneLocal() const {
    return transform().inverseTransformPoint(getRandomPointInsideZoneWorld());
}

bool SpawnZone::getRandomNavPointInsideZoneWorld(Vector3& o) const {
    host::NavMeshHit hit;
    // On failure o is left untouched, so the result must be checked. The point found may lie
    // outside the box, because the mesh is accepted up to 50 m away.
    if (!host::NavMesh::nearestPoint(getRandomPointInsideZoneWorld(), kNavReach, &hit)) return false;
    o = hit.position;
    return true;
}

Vector3 SpawnZone::getRandomSpawnPosFarFromAIs() const {
    // Keeps the best of ten random mesh points, the one whose nearest living AI is furthest off:
    // distances of 4, 9 and 6 m pick the second. This first point, which isn't moved onto the
    // mesh, is the answer when no try finds the mesh or none has a distance above 0.
    Vector3 result = getRandomPointInsideZoneWorld();
    float best = 0.0f;
    for (int i = 0; i < kFarTries; ++i) {
        Vector3 p;
        if (!getRandomNavPointInsideZoneWorld(p)) continue;
        float d = AI_Target::calcDistanceToNearestAliveAI(p);
        if (d > best) {
            best = d;
            result = p;
        }
    }
    return result;
}

void SpawnZone::describe(host::TypeBuilder<SpawnZone>& t) {
    t.field("team", &SpawnZone::team, host::MarkScriptVisible);
}

// ---- character makers ----

AI_Base* AISpawner_Base::spawnAIForTeam(AI_Team) { return nullptr; }

AI_Base* AISpawner_Simple::spawnAIForTeam(AI_Team t) {
    host::SceneObject* tpl = pfb.get();
    // Tested before anything is instantiated, so a refusal leaves no object behind. Callers have
    // to allow for null.
    if (!tpl || DebugTools::bDisabledAISpawn) return nullptr;
    host::SceneObject* o = host::instantiate(*tpl);
    AI_Base* b = o->getComponent<AI_Base>();
    if (!b) {
        host::destroy(o);  // a template without a body makes no member
        return nullptr;
    }
    DevTools::setIndexedName(o);
    // The team goes in before the activation, so whatever setActive(true) runs already finds it
    // set.
    b->team = t;
    o->setActive(true);
    return b;
}

void AISpawner_Simple::describe(host::TypeBuilder<AISpawner_Simple>& t) {
    t.field("pfb", &AISpawner_Simple::pfb, host::MarkScriptVisible);
}

// ---- one-shot spawners ----

void SpawnAnimalHereOnRoundStart::update() {
    Vector3 at;
    if (!SpawnPlacement::findClearSpot(transform().position(), at, "SpawnAnimalHereOnRoundStart")) {
        setEnabled(false);  // a blocked spot never clears: tried once
        return;
    }
    AI_Animal* a = DevTools::spawnAnimal(AI_Team::Animals, code);
    if (!a) return;  // again next frame
    a->setPosition(at);
    // Switched off before the destroy call, so that no further update places a second animal
    // should the object outlive this frame.
    sceneObject().setActive(false);
    setEnabled(false);
    host::destroy(&sceneObject());
}

void SpawnAnimalHereOnRoundStart::onDrawGizmos() { markerGizmo(transform(), kMarker); }

void SpawnAnimalHereOnRoundStart::describe(host::TypeBuilder<SpawnAnimalHereOnRoundStart>& t) {
    t.field("code", &SpawnAnimalHereOnRoundStart::code, host::MarkScriptVisible);
}

// The delayed call names its method by string, which has to stay equal to the name registered in
// describe.
void SpawnZombieHereOnRoundStart::start() { host::world().invoke(*this, "DoSpawn", kZombieSpawnDelay); }

void SpawnZombieHereOnRoundStart::DoSpawn() {
    Vector3 at;
    // Only success destroys this object. After a blocked spot or a missing zombie it stays in the
    // scene, and nothing here schedules another try.
    if (!SpawnPlacement::findClearSpot(transform().position(), at, "SpawnZombieHereOnRoundStart::DoSpawn")) return;
    AI_Zombie* z = DevTools::spawnZombie();
    if (!z) return;
    z->proximityTrigger = proximityDist;
    z->setPosition(at);
    host::destroy(&sceneObject());
}

void SpawnZombieHereOnRoundStart::onDrawGizmos() { markerGizmo(transform(), kMarker); }

void SpawnZombieHereOnRoundStart::describe(host::TypeBuilder<SpawnZombieHereOnRoundStart>& t) {
    t.field("proximityDist", &SpawnZombieHereOnRoundStart::proximityDist, host::MarkScriptVisible)
        .method("DoSpawn", &SpawnZombieHereOnRoundStart::DoSpawn, host::MarkScriptVisible);
}

void StartEventSpawn::doSpawn(CampArea*, SpawnCampMode) {
    Vector3 here = transform().position();
    // The bed-area test uses the spawner's own position and comes first, so a point refused here
    // never reaches the placement search.
    if (SleepingBedAreaTracker::isWithinBedArea(here, 1.0f)) return;
    Vector3 at;
    if (!SpawnPlacement::findClearSpot(here, at, "StartEventSpawn::doSpawn")) return;
    AI_Zombie* z = DevTools::spawnZombie();
    if (!z) return;
    z->setPosition(at);
    z->transform().setRotation(transform().rotation());
    // The alert goes out only once the zombie stands in its place; without a target none is sent.
    if (host::SceneObject* tg = goToTarget.get()) z->sendAlertTowards(tg->transform().position());
}

void StartEventSpawn::onDrawGizmos() {
    markerGizmo(transform(), {0.5f, 1.0f, 0.5f});
    if (host::SceneObject* tg = goToTarget.get()) host::DebugDraw::drawLine(transform().position(), tg->transform().position());
}

void StartEventSpawn::describe(host::TypeBuilder<StartEventSpawn>& t) {
    t.field("goToTarget", &StartEventSpawn::goToTarget, host::MarkScriptVisible);
}

void MultiEnemySpawner::doTheSpawn() {
    Vector3 at;
    if (!SpawnPlacement::findClearSpot(transform().position(), at, "MultiEnemySpawner::doTheSpawn")) return;
    // Zombies have a maker of their own, and any other code is made as an animal of the Animals
    // team. The casts give both branches the common pointer type that the conditional needs.
    AI_Base* b = code == SharedPrefabCode::Zombie ? static_cast<AI_Base*>(DevTools::spawnZombie())
                                                  : static_cast<AI_Base*>(DevTools::spawnAnimal(AI_Team::Animals, code));
    if (b) b->setPosition(at);
}

void MultiEnemySpawner::onDrawGizmos() { markerGizmo(transform(), kMarker); }

void MultiEnemySpawner::describe(host::TypeBuilder<MultiEnemySpawner>& t) {
    t.field("code", &MultiEnemySpawner::code, host::MarkScriptVisible)
        .field("bdoTheSpawnNow", &MultiEnemySpawner::bdoTheSpawnNow)
        .method("doTheSpawnNow", &MultiEnemySpawner::doTheSpawnNow, host::MarkScriptVisible);
}

// ---- visibility helpers of the smart spawner ----

bool SmartZombieSpawner::canCameraSeePoint(Vector3 v) {
    host::Camera* cam = host::Camera::main();
    if (!cam) return false;
    Vector3 p = cam->worldToViewportPoint(v);
    // Viewport coordinates run from 0 to 1 across the picture and z is the depth, so the last test
    // rejects points behind the camera. Walls play no part: a hidden point inside the frame still
    // counts as seen.
    return p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1 && p.z >= 0;
}

bool SmartZombieSpawner::canCameraRaycastToPoint(Vector3 v) {
    host::Camera* cam = host::Camera::main();
    if (!cam) return false;
    // True when no Default-layer collider lies between the camera and the point, whichever way the
    // camera faces.
    return !host::Physics::linecast(cam->transform().position(), v, nullptr, host::LayerMask::getMask({"Default"}));
}

bool SmartZombieSpawner::isSpawnPosOk(Vector3 v) {
    // A point is refused if it, or the point 1 m above it, is inside the frame, even behind a
    // wall. It is also refused if the camera has a free line to it or to one of six neighbours 1 m
    // away along the axes, so a body standing there doesn't show round a corner. With no main
    // camera both tests say no and the point passes.
    if (canCameraSeePoint(v) || canCameraSeePoint(v + Vector3::up()) || canCameraRaycastToPoint(v)) return false;
    for (float s : {1.0f, -1.0f})
        if (canCameraRaycastToPoint(v + Vector3::up() * s) || canCameraRaycastToPoint(v + Vector3::left() * s) ||
            canCameraRaycastToPoint(v + Vector3::forward() * s))
            return false;
    return true;
}

void SmartZombieSpawner::describe(host::TypeBuilder<SmartZombieSpawner>& t) {
    t.field("pfbs", &SmartZombieSpawner::pfbs).field("loginDelay", &SmartZombieSpawner::loginDelay);
}

void SpawnerZombieCrowd::describe(host::TypeBuilder<SpawnerZombieCrowd>& t) {
    t.field("pfbs", &SpawnerZombieCrowd::pfbs)
        .field("countToSpawn", &SpawnerZombieCrowd::countToSpawn, host::MarkScriptVisible)
        .field("spawnRadius", &SpawnerZombieCrowd::spawnRadius, host::MarkScriptVisible);
}
