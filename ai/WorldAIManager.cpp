/*
 * Populates the surroundings of the main camera and stages zombie attacks on request. Start-up
 * retries until both camera and player exist. After that update caches the camera position and
 * derives the two distances, then runs camp tracking, despawning, camp spawning and zombie
 * spawning in that order; these steps read the cached values, so they belong after that point. The
 * attack and unseen-spawn methods work by rejection: they draw random spots and keep one that
 * passes the ground, navigation mesh and clearance tests, using the hit members as scratch space.
 */
#include "ai/WorldAIManager.h"

#include <algorithm>
#include <cmath>

#include "ai/AI_Soldier.h"
#include "ai/AI_Zombie.h"
#include "ai/CampArea.h"
#include "ai/DevTools.h"
#include "ai/SpawnPlacement.h"
#include "ai/ZombieSpawnPoint.h"
#include "characters/TestVMAnim.h"
#include "foundation/SleepingBag.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/physics/Physics.h"
#include "host/render/Camera.h"
#include "host/render/DebugDraw.h"

using host::Vector3;

HOST_REGISTER(WorldAIManager)

namespace {

constexpr float kSetupRetry = 0.1f;        // [Units: s]
constexpr float kMinMoveSq = 1.0f;         // [Units: m²]
// Despawning reaches further than spawning so that characters near the edge don't flicker in and
// out. At the full 120 m range camps spawn within 108 m and characters go beyond 144 m.
constexpr float kDespawnFactor = 1.2f;
constexpr float kSpawnFactor = 0.9f;
constexpr float kSquadMarkTime = 600.0f;   // [Units: s]
constexpr int kCampAttackTries = 128;
constexpr float kCampAttackRing = 100.0f;  // [Units: m]
// A probe starts this far above the target and is twice as long, so it finds ground down to 5000 m
// below the target's height.
constexpr float kProbeHeight = 5000.0f;    // [Units: m]
constexpr float kProbeLength = 10000.0f;   // [Units: m]
constexpr float kCampAttackSnap = 10.0f;   // [Units: m]
constexpr int kCampAttackZombies = 12;
constexpr int kAttackerTries = 5;
constexpr float kAttackerMin = 2.0f, kAttackerMax = 10.0f;  // [Units: m]
constexpr float kNearMin = 15.0f, kNearMax = 100.0f;        // [Units: m]
constexpr float kFarMin = 100.0f, kFarMax = 200.0f;         // [Units: m]
constexpr float kUnseenSnap = 20.0f;       // [Units: m]
constexpr float kUnseenLineTime = 100.0f;  // [Units: s]

// A flat unit vector, with 0 degrees along +z and 90 along +x.
Vector3 dirOf(float degrees) {
    float a = degrees * host::mathf::Deg2Rad;
    return {std::sin(a), 0, std::cos(a)};
}

float randomAngle() { return host::Random::range(0.0f, 360.0f); }

}  // namespace

void WorldAIManager::awake() { Singleton = this; }

void WorldAIManager::onDestroy() {
    // Only the current holder clears the reference, so destroying an older instance leaves a newer
    // one in place.
    if (Singleton == this) Singleton.reset();
}

// ---- set-up ----

void WorldAIManager::callSetupWorldAI() {
    if (!host::Camera::main() || !TestVMAnim::Singleton) {
        // The retry is looked up by name, which is why describe registers this method; renaming
        // one without the other would break the retry.
        host::world().invoke(*this, "callSetupWorldAI", kSetupRetry);
        return;
    }
    setupWorldAI_AroundPlayer();
}

void WorldAIManager::setupWorldAI_AroundPlayer() {
    host::Camera* c = host::Camera::main();
    if (!c) return;
    Vector3 p = c->transform().position();
    if (CampArea* camp = CampArea::findNearestCampByCenter(p, -1)) camp->spawnCamp(SpawnCampMode::OnPlayerSpawn);
    ZombieSpawnPoint::spawnZombiesInArea(p, kZombieRadius, kZombieChance);
}

// ---- the tick ----

void WorldAIManager::update() {
    host::Camera* c = host::Camera::main();
    if (!c) return;
    cam = c;
    camPos = c->transform().position();
    ZombieSpawnPoint::stepFarSpawnsReset(camPos, kRearmPerFrame);
    updateDelayLeft -= host::Time::deltaTime();
    if (updateDelayLeft > 0) return;
    // The distance is measured from the last tick, not the last frame, so slow movement adds up.
    // While the camera stays put the timer remains expired, and the tick runs on the first frame
    // the metre is reached.
    if ((lastPos - camPos).sqrMagnitude() < kMinMoveSq) return;
    lastPos = camPos;
    updateDelayLeft = updateDelay;
    // A far plane of 100 m gives despawnDist 120 and spawnDist 90; a longer view than 120 m
    // changes nothing.
    float range = std::min(c->farClipPlane(), kMaxRange);
    despawnDist = kDespawnFactor * range;
    spawnDist = kSpawnFactor * range;
    updateCampStayOrChange();
    updateUnspawnFarAIs();
    spawnNearbyCamp();
    ZombieSpawnPoint::spawnZombiesInArea(camPos, kZombieRadius, kZombieChance);
}

void WorldAIManager::updateCampStayOrChange() {
    CampArea* camp = CampArea::findAreaContainingPointXZ(camPos);
    // Outside every camp prevCamp is kept, so coming back to the same camp counts as staying.
    // Entering a different one only records it, and squads can leave from the next tick on.
    if (!camp) return;
    if (camp != prevCamp.get()) {
        onCameraCampChange(camp);
        return;
    }
    onCampStay(camp);
}

void WorldAIManager::onCampStay(CampArea* camp) {
    if (camp && camp->bCanSendSquads) sendGroupOutIfPossible(camp);
}

void WorldAIManager::sendGroupOutIfPossible(CampArea*) {
    // The argument is ignored. On the way here from updateCampStayOrChange, prevCamp has just been
    // found equal to it.
    CampArea* camp = prevCamp.get();
    if (!camp || camp->timeSinceLastGroupLeft <= kSquadEvery) return;
    std::vector<AI_Soldier*> group = camp->selectNearSoldiersGroup(kSquadSize);
    // No group leaves the timer untouched, so the next tick tries again.
    if (group.empty()) return;
    for (AI_Soldier* s : group) debugLinesCircle(s->transform().position(), host::Color::green(), kSquadMarkTime);
    startWanderingGroup(group);
    camp->timeSinceLastGroupLeft = 0;
}

void WorldAIManager::startWanderingGroup(const std::vector<AI_Soldier*>& group) {
    // The first soldier leads, so without him nobody is sent. Gaps further down the list are
    // skipped.
    if (group.empty() || !group[0]) return;
    AI_Soldier* leader = group[0];
    leader->sceneObject().setName("groupLeader");
    for (size_t i = 1; i < group.size(); ++i) {
        if (!group[i]) continue;
        group[i]->sceneObject().setName("groupFollower");
        group[i]->setLeaderAndStartFollowing(leader);
    }
}

void WorldAIManager::updateUnspawnFarAIs() {
    // Squared once so that the loop can compare squared distances.
    float limit = despawnDist * despawnDist;
    // The walk stops at the first young living character, which relies on ai_targets running from
    // oldest to newest. If that order were lost, distant old characters behind a young one would
    // stay. The player and switched-off objects are passed over before the age test, so neither
    // can end the walk.
    for (size_t i = 0; i < AI_Target::ai_targets.size(); ++i) {
        AI_Target* t = AI_Target::ai_targets[i].get();
        if (!t || t->isPlayer()) continue;  // the player's body stays, even parked far behind a car
        if (!t->sceneObject().activeInHierarchy()) continue;  // switched off: not in the world for now
        // Only the living stop the walk: a dead animal never ages and would hold it for good.
        if (t->bIsAlive && t->timeSinceSpawn < kYoungAge) break;
        if ((t->transform().position() - camPos).sqrMagnitude() > limit) host::destroy(&t->sceneObject());
    }
}

void WorldAIManager::spawnNearbyCamp() {
    host::Camera* c = host::Camera::main();
    if (!c) return;
    // A camp the player has attacked is not manned again here, even when it stands empty.
    for (CampArea* camp : CampArea::findNearestCampsByCenter(c->transform().position(), spawnDist))
        if (camp->isCampEmpty() && !camp->wasAttackedByPlayer()) camp->spawnCamp(SpawnCampMode::OnPlayerApproaching);
}

// ---- helpers ----

bool WorldAIManager::isReachable(Vector3 a, Vector3 b) {
    if (!testPath) testPath = std::make_unique<host::NavMeshPath>();
    host::NavMesh::findPath(a, b, *testPath);
    // A partial path counts as unreachable. The path object is shared and overwritten by each
    // call, so its result must be read before the next one.
    return testPath->status() == host::NavMeshPathStatus::Complete;
}

bool WorldAIManager::canCameraSeePoint(Vector3 p) const {
    host::Camera* c = cam.get();
    if (!c) return false;
    Vector3 v = c->worldToViewportPoint(p);
    // The viewport runs from 0 to 1 on both axes, and z is negative behind the camera. This tests
    // the frame only: a point hidden by a wall still counts as seen.
    return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1 && v.z >= 0;
}

bool WorldAIManager::canPlayerSeePointArea(Vector3 p) const {
    // The point itself and six neighbours half a metre away, so something only just outside the
    // frame still counts as visible.
    const Vector3 offsets[] = {{0, 0, 0},  {0, 0.5f, 0},  {0, -0.5f, 0}, {0, 0, 0.5f},
                               {0, 0, -0.5f}, {0.5f, 0, 0}, {-0.5f, 0, 0}};
    for (Vector3 o : offsets)
        if (canCameraSeePoint(p + o)) return true;
    return false;
}

void WorldAIManager::debugLinesCircle(Vector3 p, host::Color co, float time) {
    for (int a = 0; a < 360; a += 45) {
        float rad = float(a) * host::mathf::Deg2Rad;
        Vector3 from = p + Vector3(std::cos(rad), 0, std::sin(rad)) * 0.5f;
        host::DebugDraw::line(from, from + Vector3::up() * 100.0f, co, time);
    }
}

// ---- zombie attacks on demand ----

void WorldAIManager::startZombiesAttackOnPlayerCamp() {
    host::Camera* c = host::Camera::main();
    if (!c) return;
    CampArea* camp = CampArea::findAreaContainingPointXZ(c->transform().position());
    if (!camp || camp->areaCampPositions.empty() || !camp->areaCampPositions[0]) return;
    Vector3 target = camp->areaCampPositions[0]->transform().position();
    int ground = host::LayerMask::getMask({"Default"});
    // Each try picks a direction on the 100 m ring and must find ground, mesh within 10 m of it
    // and a complete path to the camp's first position. The first success launches the whole wave;
    // if all 128 fail, nothing happens.
    for (int i = 0; i < kCampAttackTries; ++i) {
        Vector3 probe = target + dirOf(randomAngle()) * kCampAttackRing + Vector3::up() * kProbeHeight;
        if (!host::Physics::raycast(probe, Vector3::down(), &rh, kProbeLength, ground)) continue;
        if (!host::NavMesh::nearestPoint(rh.point, kCampAttackSnap, &nmh)) continue;
        if (!isReachable(nmh.position, target)) continue;
        startZombiesAttackOnPlayerCampFrom(nmh.position, camp, kCampAttackZombies);
        return;
    }
}

void WorldAIManager::startZombiesAttackOnPlayerCampFrom(Vector3 pos, CampArea* cmp, int numZombies) {
    for (int i = 0; i < numZombies; ++i) {
        // A zombie whose five tries all fail is dropped, so fewer than numZombies may appear. The
        // break below ends the tries once a clear spot was found, whether or not a zombie came out
        // of it.
        for (int k = 0; k < kAttackerTries; ++k) {
            float a = randomAngle();
            Vector3 p = pos + dirOf(a) * host::Random::range(kAttackerMin, kAttackerMax), at;
            if (!isReachable(pos, p)) continue;
            if (!SpawnPlacement::findClearSpot(p, at, "WorldAIManager::startZombiesAttackOnPlayerCampFrom")) continue;
            if (AI_Zombie* z = DevTools::spawnZombie()) {
                z->setPosition(at);
                // Without a camp or a soldier the zombie is still alerted, just with no enemy
                // assigned.
                AI_Soldier* s = cmp ? cmp->getRandomCampSoldier() : nullptr;
                z->alertZombie();
                if (s) z->setMyEnemy(s, true);
            }
            break;
        }
    }
}

AI_Zombie* WorldAIManager::spawnUnseenZombieNearPlayer(ZombieSpawnMode mode, int maxTries) {
    bool found = false;
    Vector3 point;
    for (int i = 0; i < maxTries && !found; ++i) {
        float a = randomAngle();
        bool far = mode == ZombieSpawnMode::FarBehindFog;
        float d = far ? host::Random::range(kFarMin, kFarMax) : host::Random::range(kNearMin, kNearMax);
        Vector3 cand = camPos + dirOf(a) * d;
        // Only this mode looks at the view. The far mode relies on its 100 to 200 m distance, and
        // NearIgnoreFov accepts spots in plain sight.
        if (mode == ZombieSpawnMode::NearButOutsideFov && canPlayerSeePointArea(cand)) continue;
        if (!host::NavMesh::nearestPoint(cand, kUnseenSnap, &nmh)) continue;
        cand = nmh.position;
        // Spots inside any camp are refused, as are those without a complete path from the camera.
        if (!isReachable(camPos, cand) || CampArea::findAreaContainingPointXZ(cand)) continue;
        Vector3 clear;
        if (!SpawnPlacement::findClearSpot(cand, clear, "WorldAIManager::spawnUnseenZombieNearPlayer")) continue;
        point = clear;
        found = true;
    }
    // The bed test comes after the search, so a spot in a bed area ends the call with null instead
    // of using up another try.
    if (!found || SleepingBedAreaTracker::isWithinBedArea(point, 1.0f)) return nullptr;
    AI_Zombie* z = DevTools::spawnZombie();
    if (!z) return nullptr;
    z->setPosition(point);
    host::DebugDraw::line(camPos - Vector3::up() * 0.5f, point, host::Color::red(), kUnseenLineTime);
    z->setupRandomZombieIdle();
    z->setupRandomYaw();
    return z;
}

void WorldAIManager::describe(host::TypeBuilder<WorldAIManager>& t) {
    t.field("prevCamp", &WorldAIManager::prevCamp)
        .field("updateDelayLeft", &WorldAIManager::updateDelayLeft)
        .field("updateDelay", &WorldAIManager::updateDelay)
        .field("lastPos", &WorldAIManager::lastPos)
        .field("despawnDist", &WorldAIManager::despawnDist)
        .field("spawnDist", &WorldAIManager::spawnDist)
        .field("camPos", &WorldAIManager::camPos)
        .method("callSetupWorldAI", &WorldAIManager::callSetupWorldAI);
}
