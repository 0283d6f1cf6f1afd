/*
 * Keeps a pool of birds around the camera. The pool is built inactive in start, and afterwards
 * birds are only switched on by SpawnBird and off by Unspawn, which together keep activeBirds
 * equal to the number switched on. UpdateBirds spawns and retires them on a timer, while the
 * UpdateTargets routine keeps the lists of ground and perch targets matched to the camera's
 * surroundings. BirdFindTarget picks from these lists and sends the point to the bird, which calls
 * back when it wants to leave. The player's input flag pauses and resumes the flock.
 */
#include "environment/ZirkBirdController.h"

#include <algorithm>
#include <limits>

#include "characters/TestVMAnim.h"
#include "environment/ZirkBird.h"
#include "host/core/Resources.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/render/Camera.h"

HOST_REGISTER(ZirkBirdController)

using namespace host;

namespace {

constexpr const char* kGroundTag = "ZirkgroundTarget";
constexpr const char* kPerchTag = "ZirkperchTarget";
// At most this many feather bursts show at once.
constexpr int kFeathers = 3;

ZirkBird* birdOf(SceneObject* o) {
    return o ? o->getComponent<ZirkBird>() : nullptr;
}

// UpdateTargets finds the same targets on every sweep. Without this test the lists would keep
// growing, and a repeated target would be chosen more often.
void addUnique(std::vector<Ref<SceneObject>>& list, SceneObject* o) {
    for (const auto& r : list)
        if (r.get() == o) return;
    list.emplace_back(o);
}

}  // namespace

// Falls back to the main camera when the chosen one is unset or destroyed. The result can still be
// null, so callers test it.
Camera* ZirkBirdController::camera() const {
    if (Camera* c = currentCamera.get()) return c;
    return Camera::main();
}

void ZirkBirdController::start() {
    Singleton = this;
    if (!currentCamera) currentCamera = Camera::main();
    Camera* cam = currentCamera.get();
    // Without a camera nothing is built: the pool stays empty and UpdateBirds returns at once.
    if (!cam) return;
    // Keeps the ideal number below the maximum, 19 for a maximum of 20, so there is room left for
    // the occasional extra bird.
    if (idealNumberOfBirds >= maximumNumberOfBirds) idealNumberOfBirds = maximumNumberOfBirds - 1;

    myBirdTypes.clear();
    const std::pair<bool, const char*> kinds[] = {{robin, "Zirkrobin"},         {blueJay, "ZirkblueJay"},
                                                  {cardinal, "Zirkcardinal"},   {chickadee, "Zirkchickadee"},
                                                  {sparrow, "Zirksparrow"},     {goldFinch, "ZirkgoldFinch"},
                                                  {crow, "Zirkcrow"}};
    for (auto [on, name] : kinds)
        if (on) myBirdTypes.emplace_back(name);

    myBirds.clear();
    // Each place in the pool gets a random kind among those enabled. A missing template is
    // skipped, so the pool can end up smaller than the maximum, and with no kind enabled it is
    // empty.
    for (int i = 0; i < maximumNumberOfBirds && !myBirdTypes.empty(); ++i) {
        std::string name = myBirdTypes[size_t(Random::range(0, int(myBirdTypes.size())))];
        if (highQuality) name += "HQ";
        SceneObject* pfb = Resources::loadTemplate(name);
        if (!pfb) continue;
        SceneObject* b = world().instantiate(*pfb, Vector3::zero(), Quaternion::identity());
        b->transform().setLocalScale(b->transform().localScale() * birdScale);
        b->transform().setParent(&transform(), true);
        // The copy is inactive like its template, and messages reach no inactive object: told directly.
        if (ZirkBird* zb = b->getComponent<ZirkBird>()) zb->SetController(this);
        b->setActive(false);
        myBirds.emplace_back(b);
    }

    const Vector3 camPos = cam->transform().position();
    // Fills the lists once up front, so that the first spawns need not wait for UpdateTargets.
    for (auto [tag, list] : {std::pair{kGroundTag, &birdGroundTargets}, std::pair{kPerchTag, &birdPerchTargets}})
        for (SceneObject* o : world().findWithTag(tag))
            if (Vector3::distance(o->transform().position(), camPos) < unspawnDistance) addUnique(*list, o);

    featherEmitters.clear();
    // Without this template the list stays empty and FeatherEmit shows nothing.
    if (SceneObject* pfb = Resources::loadTemplate("featherEmitter"))
        for (int i = 0; i < kFeathers; ++i) {
            SceneObject* f = world().instantiate(*pfb);
            f->transform().setParent(&transform(), true);
            f->setActive(false);
            featherEmitters.emplace_back(f);
        }
    m_started = true;
}

void ZirkBirdController::onEnable() {
    // Called by name, which works only while describe lists UpdateBirds under this string.
    world().invokeRepeating(*this, "UpdateBirds", 1, 1);
    world().startRoutine(*this, UpdateTargets());
}

void ZirkBirdController::onDestroy() {
    // Cleared only if it still points here, so that destroying an old controller does not drop a
    // newer one.
    if (Singleton == this) Singleton.reset();
}

// Each round adds the targets near the camera, then checks the lists one entry a frame. With 40
// targets a round takes about 41 frames.
Routine ZirkBirdController::UpdateTargets() {
    for (;;) {
        if (Camera* cam = camera()) {
            const Vector3 camPos = cam->transform().position();
            // Trigger colliders are included, so targets that are mere volumes are found too.
            for (Collider* c : Physics::overlapSphere(camPos, unspawnDistance, Physics::kAllLayers, TriggerPolicy::Collide)) {
                SceneObject& o = c->sceneObject();
                if (o.tag() == kGroundTag)
                    addUnique(birdGroundTargets, &o);
                else if (o.tag() == kPerchTag)
                    addUnique(birdPerchTargets, &o);
            }
        }
        // One target a frame: drop the destroyed ones and those the camera has left behind.
        for (auto* list : {&birdGroundTargets, &birdPerchTargets}) {
            // The size is read again in every pass, because other methods can shorten the list
            // while this routine waits. After a removal the index stays, since the next entry has
            // moved into its place.
            for (size_t i = 0; i < list->size();) {
                SceneObject* o = (*list)[i].get();
                Camera* cam = camera();
                // Without a camera nothing counts as far, and only destroyed targets are dropped.
                bool far = o && cam &&
                           Vector3::distance(o->transform().position(), cam->transform().position()) > unspawnDistance;
                if (!o || far)
                    list->erase(list->begin() + long(i));
                else
                    ++i;
                co_await nextFrame();
            }
        }
        // Also needed when both lists are empty: without this wait the endless loop would never
        // give the frame back.
        co_await nextFrame();
    }
}

void ZirkBirdController::UpdateBirds() {
    if (myBirds.empty()) return;
    const bool anyTarget = !birdGroundTargets.empty() || !birdPerchTargets.empty();
    // Below the ideal number a bird is tried at each call. From there up to the maximum the chance
    // is 5 percent a call, about one in twenty calls. Nothing is spawned without a target to fly
    // to.
    if (activeBirds < idealNumberOfBirds && anyTarget)
        SpawnBird();
    else if (activeBirds < maximumNumberOfBirds && Random::value() < 0.05f && anyTarget)
        SpawnBird();

    if (birdIndex >= int(myBirds.size())) birdIndex = 0;
    SceneObject* b = myBirds[size_t(birdIndex)].get();
    Camera* cam = camera();
    if (b && cam && b->activeSelf()) {
        Vector3 vp = cam->worldToViewportPoint(b->transform().position());
        bool outOfView = vp.x < 0 || vp.x > 1 || vp.y < 0 || vp.y > 1;
        // Both must hold, so that no bird vanishes in view and none close by is taken away just
        // because the camera turned.
        if (outOfView && Vector3::distance(b->transform().position(), cam->transform().position()) > unspawnDistance)
            Unspawn(b);
    }
    // One bird is checked per call, in turn, so a pool of 20 takes 20 calls to go round.
    birdIndex = birdIndex + 1 >= int(myBirds.size()) ? 0 : birdIndex + 1;
}

// Acts only when the flag and pause differ, so each bird gets one message per change. If Pause was
// called by hand, the next step brings the flock back in line with the input flag.
void ZirkBirdController::fixedUpdate() {
    const bool inputOn = TestVMAnim::bLastInputEnabled;
    if (inputOn && pause)
        AllUnPause();
    else if (!inputOn && !pause)
        AllPause();
}

void ZirkBirdController::SpawnBird() {
    if (pause || myBirds.empty()) return;
    const int n = int(myBirds.size());
    const int first = Random::range(0, n);
    SceneObject* free = nullptr;
    // Starts at a random place and wraps round, so the same birds are not always taken first: with
    // 5 birds and a start of 3 the order is 3, 4, 0, 1, 2.
    for (int k = 0; k < n && !free; ++k) {
        SceneObject* b = myBirds[size_t((first + k) % n)].get();
        if (b && !b->activeSelf()) free = b;
    }
    if (!free) return;
    Vector3 pos = FindPositionOffCamera();
    // Zero is the sign that no free place was found. The bird stays in the pool and a later call
    // tries again.
    if (pos == Vector3::zero()) return;
    // Placed before it is switched on, so that it starts from here, and switched on before it gets
    // a target, since messages reach no inactive object.
    free->transform().setPosition(pos);
    free->setActive(true);
    ++activeBirds;
    BirdFindTarget(free);
}

// The number is an upper limit: a try without a free bird or a clear place adds none.
void ZirkBirdController::SpawnAmount(int amt) {
    for (int i = 0; i < amt; ++i) SpawnBird();
}

Vector3 ZirkBirdController::FindPositionOffCamera() {
    Camera* cam = camera();
    if (!cam) return Vector3::zero();
    const Transform& ct = cam->transform();
    // Points behind the camera with up to 0.5 of spread on each axis. The direction stays the same
    // for all 36 tries; only the distance is rolled again, a whole number from 2 to 9.
    Vector3 dir = -ct.forward() +
                  Vector3{Random::range(-0.5f, 0.5f), Random::range(-0.5f, 0.5f), Random::range(-0.5f, 0.5f)};
    float dist = float(Random::range(2, 10));
    for (int i = 0; i < 36; ++i) {
        if (!Physics::raycast(ct.position(), dir, nullptr, dist)) return ct.position() + dir * dist;
        dist = float(Random::range(2, 10));
    }
    return Vector3::zero();
}

// Picks a random point on the top face of the target's bounds and drops a ray through their height
// to find the ground. If the ray meets nothing the top point is used, and without a collider the
// target's own position.
Vector3 ZirkBirdController::FindPointInGroundTarget(SceneObject& target) {
    Collider* c = target.getComponent<Collider>();
    if (!c) return target.transform().position();
    Bounds b = c->bounds();
    Vector3 top{Random::range(b.min().x, b.max().x), b.max().y, Random::range(b.min().z, b.max().z)};
    RaycastHit hit;
    if (Physics::raycast(top, Vector3::down(), &hit, b.size().y, groundLayer)) return hit.point;
    return top;
}

void ZirkBirdController::BirdFindTarget(Ref<SceneObject> birdRef) {
    SceneObject* bird = birdRef.get();
    if (!bird) return;
    // Destroyed ground targets go first, because the loop below uses each entry without a test.
    std::erase_if(birdGroundTargets, [](const Ref<SceneObject>& r) { return !r; });
    // Tested after the removal: a list of destroyed targets counts as none.
    if (!birdGroundTargets.empty() || !birdPerchTargets.empty()) {
        // A perch counts 0.3 and a ground target its area. Ten perches weigh 3 and one ground of 2
        // by 3 weighs 6, so the ground is chosen in 6 of 9 cases.
        float perchWeight = float(birdPerchTargets.size()) * 0.3f;
        float groundWeight = 0;
        for (const auto& g : birdGroundTargets)
            if (Collider* c = g->getComponent<Collider>()) {
                Vector3 s = c->bounds().size();
                groundWeight += s.x * s.z;
            }
        Vector3 point;
        SceneObject* chosen = nullptr;
        // An empty list is never drawn from: without perches the first test takes the ground, and
        // without ground its weight is 0, which no roll is below.
        if (perchWeight == 0 || Random::value() < groundWeight / (perchWeight + groundWeight)) {
            chosen = birdGroundTargets[size_t(Random::range(0, int(birdGroundTargets.size())))].get();
            if (chosen) point = FindPointInGroundTarget(*chosen);
        } else {
            chosen = birdPerchTargets[size_t(Random::range(0, int(birdPerchTargets.size())))].get();
            if (chosen) point = chosen->transform().position();
        }
        if (!chosen) return;  // the chosen target is gone: nothing is sent
        Value v(point);
        // The string must match the name under which ZirkBird registers the method; the point
        // travels as the message's value.
        bird->sendMessage("FlyToTarget", &v);
        return;
    }
    // No target: off and out of sight.
    Camera* cam = camera();
    Vector3 base = cam ? cam->transform().position() : Vector3::zero();
    // Up to 100 to each side and 5 to 9 above the camera, or around the origin when there is no
    // camera.
    Vector3 away{float(Random::range(-100, 100)), float(Random::range(5, 10)), float(Random::range(-100, 100))};
    Value v(base + away);
    bird->sendMessage("FlyToTarget", &v);
}

// Returns a bird to the pool. A dead one keeps its dead flag there and is revived when it is next
// switched on.
void ZirkBirdController::Unspawn(SceneObject* bird) {
    if (!bird) return;
    ZirkBird* b = birdOf(bird);
    if (b) {
        b->harvestHitsTaken = 0;
        // A bird back from the pool starts its harvest afresh.
        b->deadHarvestHits = 0;
    }
    // Read before the bird is switched off, so that a second call for the same bird does not lower
    // the count again.
    const bool wasActive = bird->activeSelf();
    bird->transform().setPosition(Vector3::zero());
    bird->setActive(false);
    if (wasActive) --activeBirds;
}

// Can be called at any time: without a controller or a bird it does nothing.
void ZirkBirdController::safeUnspawnBird(ZirkBird* birdAI) {
    if (ZirkBirdController* c = Singleton.get(); c && birdAI) c->Unspawn(&birdAI->sceneObject());
}

void ZirkBirdController::callBirdsSafe() {
    if (ZirkBirdController* c = Singleton.get()) c->AllUnPause();
}

// Includes dead birds that still lie in the world. The plain pointers are for immediate use; birds
// are looked up afresh on each call.
std::vector<ZirkBird*> ZirkBirdController::activeBirdList() const {
    std::vector<ZirkBird*> out;
    for (const auto& r : myBirds)
        if (SceneObject* o = r.get(); o && o->activeSelf())
            if (ZirkBird* b = birdOf(o)) out.push_back(b);
    return out;
}

void ZirkBirdController::AllFlee() {
    if (pause) return;
    // Goes through a copy of the list, so a bird that reacts to the message cannot disturb the
    // loop.
    for (ZirkBird* b : activeBirdList()) b->sceneObject().sendMessage("Flee");
}

void ZirkBirdController::AllPause() {
    // While this is set SpawnBird refuses, so no moving bird joins a paused flock. Dead birds
    // ignore the message.
    pause = true;
    for (ZirkBird* b : activeBirdList()) b->sceneObject().sendMessage("PauseBird");
}

void ZirkBirdController::AllUnPause() {
    pause = false;
    for (ZirkBird* b : activeBirdList()) b->sceneObject().sendMessage("UnPauseBird");
}

void ZirkBirdController::Pause() {
    if (pause)
        AllUnPause();
    else
        AllPause();
}

// A null camera is allowed: camera() then uses the main one.
void ZirkBirdController::ChangeCamera(Ref<Camera> cam) {
    currentCamera = cam;
}

Routine ZirkBirdController::hideLater(Ref<SceneObject> feather) {
    co_await seconds(4.5f);
    if (SceneObject* f = feather.get()) f->setActive(false);
}

void ZirkBirdController::FeatherEmit(Vector3 pos) {
    for (const auto& r : featherEmitters)
        if (SceneObject* f = r.get(); f && !f->activeSelf()) {
            f->transform().setPosition(pos);
            f->setActive(true);
            world().startRoutine(*this, hideLater(r));
            return;
        }
}

// Takes the target out of both lists so that no later choice returns it, then tells each pooled
// bird, active or not.
void ZirkBirdController::onTargetRemoved(Ref<SceneObject> g) {
    SceneObject* target = g.get();
    for (auto* list : {&birdGroundTargets, &birdPerchTargets})
        std::erase_if(*list, [target](const Ref<SceneObject>& r) { return r.get() == target; });
    for (const auto& r : myBirds)
        if (ZirkBird* b = birdOf(r.get())) b->onTargetRemoved(g);
}

// Compares squared distances, which gives the same order without a root. Dead birds and those in
// ignore are passed over; the result is null when none is left.
ZirkBird* ZirkBirdController::findNearestAlive(Vector3 position, const std::vector<ZirkBird*>& ignore) const {
    ZirkBird* best = nullptr;
    float bestD = std::numeric_limits<float>::max();
    for (ZirkBird* b : activeBirdList()) {
        if (!b->isAlive() || std::find(ignore.begin(), ignore.end(), b) != ignore.end()) continue;
        float d = (b->transform().position() - position).sqrMagnitude();
        if (d < bestD) bestD = d, best = b;
    }
    return best;
}

ZirkBird* ZirkBirdController::findNearestAliveSafe(Vector3 position, const std::vector<ZirkBird*>& ignore) {
    ZirkBirdController* c = Singleton.get();
    return c ? c->findNearestAlive(position, ignore) : nullptr;
}

// Besides the settings this registers the methods that can be called by name, UpdateBirds for the
// timer among them.
void ZirkBirdController::describe(TypeBuilder<ZirkBirdController>& t) {
    t.field("idealNumberOfBirds", &ZirkBirdController::idealNumberOfBirds)
        .field("maximumNumberOfBirds", &ZirkBirdController::maximumNumberOfBirds)
        .field("currentCamera", &ZirkBirdController::currentCamera)
        .field("unspawnDistance", &ZirkBirdController::unspawnDistance)
        .field("highQuality", &ZirkBirdController::highQuality)
        .field("collideWithObjects", &ZirkBirdController::collideWithObjects)
        .field("groundLayer", &ZirkBirdController::groundLayer)
        .field("birdScale", &ZirkBirdController::birdScale)
        .field("robin", &ZirkBirdController::robin)
        .field("blueJay", &ZirkBirdController::blueJay)
        .field("cardinal", &ZirkBirdController::cardinal)
        .field("chickadee", &ZirkBirdController::chickadee)
        .field("sparrow", &ZirkBirdController::sparrow)
        .field("goldFinch", &ZirkBirdController::goldFinch)
        .field("crow", &ZirkBirdController::crow)
        .method("BirdFindTarget", &ZirkBirdController::BirdFindTarget)
        .method("FeatherEmit", &ZirkBirdController::FeatherEmit)
        .method("AllFlee", &ZirkBirdController::AllFlee)
        .method("Pause", &ZirkBirdController::Pause)
        .method("SpawnAmount", &ZirkBirdController::SpawnAmount)
        .method("ChangeCamera", &ZirkBirdController::ChangeCamera)
        .method("UpdateBirds", &ZirkBirdController::UpdateBirds);
}
