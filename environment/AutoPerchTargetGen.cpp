/*
 * Keeps a pool of perch objects near the main camera by casting rays down from far above. Each
 * frame update() first counts down a pause, then the period timer; when that runs out it either
 * clears the pool, if something is above the player, or lets updateStep() add or move one perch.
 * Both of those take their spot from findGoodPerchPos(). The flock is told of each perch before it
 * is destroyed, so that the two stay in step.
 */
#include "environment/AutoPerchTargetGen.h"

#include <limits>

#include "characters/TestVMAnim.h"
#include "environment/ZirkBirdController.h"
#include "host/core/Random.h"
#include "host/core/Reflection.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/render/Camera.h"
#include "host/render/Mesh.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"

HOST_REGISTER(AutoPerchTargetGen)

using namespace host;

namespace {

// Rays start 2000 above the base point and run 10000 down, so they reach 8000 below it.
constexpr Vector3 kHigh{0, 2000, 0};
constexpr float kDownRay = 10000;

// The type is looked up once, on the first call, and the answer is kept, even an empty one; a
// terrain type has to be registered before then to count.
bool carriesTerrain(const SceneObject& o) {
    // Terrains come with the terrain part; without it no object carries one.
    static const TypeInfo* terrain = TypeRegistry::find("Terrain");
    return terrain && o.getComponent(*terrain);
}

}  // namespace

void AutoPerchTargetGen::awake() {
    Singleton = this;
}

void AutoPerchTargetGen::onDestroy() {
    if (Singleton == this) Singleton.reset();
}

// The flock is sent off first, and each perch is reported while its object still exists. The given
// time replaces what is left of a pause instead of adding to it.
void AutoPerchTargetGen::pauseAllBirdsFor(float time) {
    ZirkBirdController* flock = ZirkBirdController::Singleton.get();
    if (flock) flock->AllFlee();
    birdsPausedUntil = time;
    for (size_t i = targets.size(); i-- > 0;) {
        SceneObject* t = targets[i].get();
        if (flock && t) flock->onTargetRemoved(t);
        if (t) world().destroy(t);
    }
    targets.clear();
}

// A negative value passes both checks in update(), so the next frame with a camera does a step at
// once, whatever pause was left.
void AutoPerchTargetGen::callBirds() {
    birdsPausedUntil = -1;
    timeUntilNextUpdate = -1;
}

void AutoPerchTargetGen::callBirdsSafe() {
    if (AutoPerchTargetGen* g = Singleton.get()) g->callBirds();
}

// Compares squared distances and takes one root at the end. Perches already destroyed are skipped;
// if none is left the result is null and bestDist stays untouched, so callers set it beforehand.
SceneObject* AutoPerchTargetGen::findNearestTarget(Vector3 to, float& bestDist) const {
    SceneObject* best = nullptr;
    float bestSq = std::numeric_limits<float>::max();
    for (const auto& r : targets)
        if (SceneObject* t = r.get()) {
            float d = (t->transform().position() - to).sqrMagnitude();
            if (d < bestSq) bestSq = d, best = t;
        }
    if (best) bestDist = std::sqrt(bestSq);
    return best;
}

SceneObject* AutoPerchTargetGen::findFarthestTarget(Vector3 to, float& bestDist) const {
    SceneObject* best = nullptr;
    // Starting from zero with a strict comparison means that a perch exactly at `to` is not
    // picked.
    float bestSq = 0;
    for (const auto& r : targets)
        if (SceneObject* t = r.get()) {
            float d = (t->transform().position() - to).sqrMagnitude();
            if (d > bestSq) bestSq = d, best = t;
        }
    if (best) bestDist = std::sqrt(bestSq);
    return best;
}

// Recognises batched scenery by the renderer's batch flag or, failing that, by a mesh name
// containing "Combined", with that capital.
bool AutoPerchTargetGen::hasCombinedStaticMesh(const SceneObject& go) {
    const MeshRenderer* r = go.getComponent<MeshRenderer>();
    if (!r) return false;
    if (r->isPartOfStaticBatch()) return true;
    const MeshFilter* f = go.getComponent<MeshFilter>();
    return f && f->sharedMesh() && f->sharedMesh()->name().find("Combined") != std::string::npos;
}

// Tries up to three random columns within 25 of the camera. With the camera at height 10 a ray
// starts between 1985 and 2035, so the random height hardly matters. A miss or a hit on something
// movable uses up one try; if all fail, res is zero and the result false.
bool AutoPerchTargetGen::findGoodPerchPos(Vector3& res) const {
    res = Vector3::zero();
    Camera* cam = Camera::main();
    if (!cam) return false;
    for (int i = 0; i < 3; ++i) {
        Vector3 start = cam->transform().position() + Random::insideUnitSphere() * 25 + kHigh;
        RaycastHit hit;
        if (!Physics::raycast(start, Vector3::down(), &hit, kDownRay, kPerchLayers)) continue;
        SceneObject* o = hit.gameObject();
        if (o && (o->isStatic() || carriesTerrain(*o) || hasCombinedStaticMesh(*o))) {
            res = hit.point;
            return true;
        }
    }
    return false;
}

bool AutoPerchTargetGen::isPlayerUnderRoof() const {
    TestVMAnim* p = TestVMAnim::Singleton.get();
    if (!p) return false;
    // Layer mask 1 is the default layer alone, and triggers are ignored, so a trigger overhead
    // does not count as a roof.
    return Physics::raycast(p->transform().position(), Vector3::up(), nullptr, 2000, 1, TriggerPolicy::Ignore);
}

// Casts down again over every perch after something is built, so that none stays buried. A surface
// 0.3 higher moves the perch; a difference of 0.05 is within the tolerance and leaves it.
void AutoPerchTargetGen::moveUpPerchesIfNeeded() {
    for (const auto& r : targets) {
        SceneObject* t = r.get();
        if (!t) continue;
        RaycastHit hit;
        if (Physics::raycast(t->transform().position() + kHigh, Vector3::down(), &hit, kDownRay, kPerchLayers) &&
            Vector3::distance(hit.point, t->transform().position()) > 0.1f)
            t->transform().setPosition(hit.point);
    }
}

void AutoPerchTargetGen::update() {
    if (!Camera::main()) return;
    const float dt = Time::deltaTime();
    // The period timer stands still during a pause. Under a roof the pool is therefore cleared
    // about every 1.25 seconds: 1 of pause, then 0.25 until the next test.
    if (birdsPausedUntil > 0) {
        birdsPausedUntil -= dt;
        return;
    }
    timeUntilNextUpdate -= dt;
    if (timeUntilNextUpdate > 0) return;
    timeUntilNextUpdate = kUpdatePeriod;
    if (!TestVMAnim::Singleton) return;
    if (isPlayerUnderRoof())
        pauseAllBirdsFor(1);
    else
        updateStep();
}

void AutoPerchTargetGen::updateStep() {
    if (int(targets.size()) < kMaxTargets) {
        spawnNextPerchTarget();
        return;
    }
    Camera* cam = Camera::main();
    float dist = 0;
    SceneObject* far = findFarthestTarget(cam->transform().position(), dist);
    Vector3 p;
    // The distance is tested first, so the rays are cast only for a perch that needs moving: one
    // 60 away is moved, one at exactly 50 stays.
    if (far && dist > kMoveDistance && findGoodPerchPos(p)) far->transform().setPosition(p);
}

void AutoPerchTargetGen::spawnNextPerchTarget() {
    SceneObject* pfb = pfb_perch.get();
    Vector3 p;
    if (!pfb || !findGoodPerchPos(p)) return;
    SceneObject* t = world().instantiate(*pfb);
    // The world position is set after parenting, so the parent's own transform does not shift it,
    // and before activation, so the perch is in place when it is switched on.
    t->transform().setParent(&transform(), false);
    t->transform().setPosition(p);
    t->setActive(true);
    targets.emplace_back(t);
}

void AutoPerchTargetGen::describe(TypeBuilder<AutoPerchTargetGen>& t) {
    t.field("pfb_perch", &AutoPerchTargetGen::pfb_perch)
        .field("targets", &AutoPerchTargetGen::targets)
        .field("timeUntilNextUpdate", &AutoPerchTargetGen::timeUntilNextUpdate)
        .field("birdsPausedUntil", &AutoPerchTargetGen::birdsPausedUntil)
        .method("callBirds", &AutoPerchTargetGen::callBirds)
        .method("onUserCreatedNextBuildable", &AutoPerchTargetGen::onUserCreatedNextBuildable);
}
