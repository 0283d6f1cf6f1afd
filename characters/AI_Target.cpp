/*
 * Keeps one list of all registered characters, living or dead, and answers questions about it: who
 * is near a point, how many belong to a team, who should hear an alarm. A character joins through
 * awakeAITarget and leaves in onDestroy. Whole-list walks go through liveTargets, which copies the
 * live pointers and prunes gone entries, while range queries go through targetsNear, which uses a
 * shared position grid. That grid is rebuilt lazily, at the first query after a transform or the
 * list has changed. The rest is per character: neutral defaults for the virtual operations, bone
 * positions with fallbacks, and the frame step that ages a character and removes old bodies.
 */
#include "characters/AI_Target.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/AI_Base.h"
#include "ai/CoverDetector.h"
#include "characters/TargetGrid.h"
#include "characters/TestVMAnim.h"
#include "foundation/Extensions.h"
#include "foundation/GameMode_Base.h"
#include "host/core/World.h"
#include "host/physics/Rigidbody.h"
#include "host/render/Camera.h"
#include "host/render/Primitives.h"
#include "host/render/Renderer.h"
#include "items/MiniInventory.h"

using host::Vector3;

HOST_REGISTER(AI_Target)

std::vector<AITargetEntry> AI_Target::ai_targets;
const host::Ray AI_Target::r_unused{};
const host::RaycastHit AI_Target::rh_unused{};

namespace {

constexpr int kDespawnCheckFrames = 31;    // a dead body is checked every 31st frame
constexpr float kDeadBeforeChecks = 60.0f;  // [Units: s] dead this long before any check
constexpr float kFarDeadSeconds = 120.0f;   // [Units: s] a far body goes after this long dead
constexpr float kFarDistance = 60.0f;       // [Units: m] beyond this only the time counts
constexpr float kNearDistance = 10.0f;      // [Units: m] this close a body always stays
// Compared with sqrMagnitude, so it must stay the square of the wanted range.
constexpr float kTeamAlarmSqDistance = 625.0f;  // [Units: m²] 25 m

bool isTeam(AI_Team filter, AI_Team t) {
    return filter == t;
}

// The positions of the registry as of the last change anywhere in the scene: while no transform
// has moved since, the grid answers exactly what a walk over the registry would.
struct RegistryGrid {
    // Sum of the transform and parent change counters at the last build; a different sum makes the
    // grid stale.
    uint64_t clock = 0;
    uint64_t version = 0;
    bool built = false;
    // Parallel to positions: a grid hit is an index into both, so the two must be filled in the
    // same order.
    std::vector<AITargetEntry> targets;
    std::vector<Vector3> positions;
    TargetGrid grid;
    // Scratch output of the grid query, kept between calls; its contents mean something only
    // inside targetsNear.
    std::vector<uint32_t> hits;
};
// Shared by all range queries and changed without a lock, so those queries must stay on one
// thread.
RegistryGrid g_grid;
uint64_t g_registryVersion = 0;  // bumped whenever a character joins or leaves the registry

}  // namespace

// ---- virtual operations: the neutral base versions ----

DialogueType AI_Target::determineDialogueType() { return DialogueType::None; }
bool AI_Target::isAnimal() const { return false; }
ViewWeapon* AI_Target::getCurWeapon() { return nullptr; }
void AI_Target::setupRandomYaw() {}
Vector3 AI_Target::getVelocityForRagdoll() { return Vector3::zero(); }
void AI_Target::setHealth(int32_t) {}
bool AI_Target::isLeaderAlive() { return false; }
bool AI_Target::hasAILeader() { return false; }
bool AI_Target::isZombie() const { return false; }
void AI_Target::onItemTakenOut(UIGridObject*) {}
bool AI_Target::wantsAdvertiseShop() { return false; }
void AI_Target::onPlayerBoughtCheckpointPassFrom(AI_Target*) {}
bool AI_Target::isLeader(AI_Target*) { return false; }
void AI_Target::setPosition(Vector3 p) { transform().setPosition(p); }
bool AI_Target::applyDamage(DamageType, AI_Target*, int32_t, const host::Ray&, const host::RaycastHit&,
                            host::Collider*, host::SceneObject*) {
    return false;
}
TraderSpawn* AI_Target::getMyTraderSpawn() { return nullptr; }
bool AI_Target::isPlayer() const { return false; }
std::string AI_Target::getTopBehName() { return "[NoBehsHere]"; }
void AI_Target::onRagdollGetUpEntirelyFinished(NewRagdoll*) {}
bool AI_Target::hasMyEnemyInTeam(AI_Team) { return false; }
void AI_Target::onSoundEvent(AI_Target*, Vector3, SoundEvent) {}

void AI_Target::notifyMyTeammatesThatIWasShot(AI_Target* atker) {
    alarmTeammatesAbout(atker);
}

void AI_Target::notifyTeamThatIAmShootingAtEnemy(AI_Target* enemy) {
    alarmTeammatesAbout(enemy);
}

// Makes the active, living AI_Base teammates within 25 m take `other` as their enemy. The limit is
// inclusive: a teammate 15 m along x and 20 m along z away gives 225 + 400 = 625 and is still
// alarmed.
void AI_Target::alarmTeammatesAbout(AI_Target* other) {
    // Being shot by one's own side raises no alarm; otherwise a stray bullet would turn the team
    // on its own member.
    if (!other || other->team == team) return;
    Vector3 here = transform().position();
    for (AI_Target* t : liveTargets()) {
        if (t == this || t->team != team || !t->bIsAlive) continue;
        // Only AI_Base has setMyEnemy, so characters of other kinds on the team are passed over.
        auto* body = dynamic_cast<AI_Base*>(t);
        if (!body || !body->sceneObject().activeInHierarchy()) continue;
        if ((t->transform().position() - here).sqrMagnitude() <= kTeamAlarmSqDistance) body->setMyEnemy(other, true);
    }
}

// ---- registry ----

std::vector<AI_Target*> AI_Target::liveTargets() {
    // One look-up per entry: the gone are dropped as the live are listed.
    std::vector<AI_Target*> out;
    out.reserve(ai_targets.size());
    // The predicate also fills `out`, so listing and pruning share one pass. Pruning here does not
    // raise g_registryVersion; targetsNear notices it by the changed entry count instead.
    std::erase_if(ai_targets, [&](const AITargetEntry& r) {
        AI_Target* t = r.get();
        if (t) out.push_back(t);
        return !t;
    });
    return out;
}

// Calling it again for a registered character does nothing, so a character never has two entries
// and is never counted or damaged twice in one walk.
void AI_Target::awakeAITarget() {
    for (const auto& r : ai_targets)
        if (r.get() == this) return;
    ai_targets.push_back(this);
    // The version must rise along with the list. One character leaving and another joining between
    // two queries leaves the size the same, and the size check alone would miss it.
    ++g_registryVersion;
}

void AI_Target::onDestroy() {
    // Drops this character's entry and sweeps out any others whose object is already gone.
    std::erase_if(ai_targets, [this](const AITargetEntry& r) { return !r || r.target == this; });
    ++g_registryVersion;
}

// Rebuilds the grid if it is stale, then turns the hits back into characters. The radius test is
// inclusive and applies no team, alive or player filter; callers add their own.
std::vector<AI_Target*> AI_Target::targetsNear(Vector3 center, float radius) {
    RegistryGrid& g = g_grid;
    // Moving a parent or hanging an object under a new one can change a world position too, hence
    // both counters. The sum is read before the positions, so a change made during the rebuild
    // causes another rebuild rather than being missed.
    const uint64_t clock = host::Transform::changeClock() + host::Transform::parentChangeCount();
    bool stale = !g.built || g.clock != clock || g.version != g_registryVersion || g.targets.size() != ai_targets.size();
    // The list is a public static, so it can change without the version rising. This walk compares
    // entry by entry and stops at the first difference.
    for (size_t i = 0; !stale && i < g.targets.size(); ++i) stale = g.targets[i].get() != ai_targets[i].get();
    if (stale) {
        // This also prunes ai_targets, so g.targets ends up with the same length and order as the
        // list, which the staleness checks above rely on.
        std::vector<AI_Target*> live = liveTargets();
        g.targets.clear();
        for (AI_Target* t : live) g.targets.push_back(t);
        g.positions.clear();
        for (AI_Target* t : live) g.positions.push_back(t->transform().position());
        g.grid.build(g.positions);
        g.clock = clock;
        g.version = g_registryVersion;
        g.built = true;
    }
    g.grid.query(center, radius, g.hits);
    std::vector<AI_Target*> out;
    out.reserve(g.hits.size());
    // Copies the hits out before returning, so a caller may start another range query while
    // walking its result. An entry whose character has gone since the build is skipped.
    for (uint32_t i : g.hits)
        if (AI_Target* t = g.targets[i].get()) out.push_back(t);
    return out;
}

std::vector<AI_Target*> AI_Target::getAllWithinSphere(Vector3 center, float radius, AI_Team skipTeam,
                                                      AI_Team requireTeam) {
    std::vector<AI_Target*> out;
    // With both filters on, a character must pass both: asking to skip and to require the same
    // team gives an empty list.
    for (AI_Target* t : targetsNear(center, radius)) {
        if (skipTeam != AI_Team::SpecialTeamSkip && isTeam(skipTeam, t->team)) continue;
        if (requireTeam != AI_Team::SpecialTeamSkip && !isTeam(requireTeam, t->team)) continue;
        out.push_back(t);
    }
    return out;
}

std::vector<AI_Target*> AI_Target::getEnemiesOf(AI_Team side, Vector3 from) {
    std::vector<AI_Target*> out;
    // Every ordinary distance passes this limit. Only a NaN distance fails it, so a character with
    // a broken position is left out.
    const float unbounded = std::numeric_limits<float>::infinity();
    for (AI_Target* t : liveTargets())
        if (TeamRelations::isEnemy(side, t->team) && (t->transform().position() - from).sqrMagnitude() <= unbounded)
            out.push_back(t);
    return out;
}

// Compares squared distances and takes a single root at the end. The player counts as well, so
// asking at a living player's own position gives 0.
float AI_Target::calcDistanceToNearestAliveAI(Vector3 p) {
    float best = std::numeric_limits<float>::max();
    for (AI_Target* t : liveTargets())
        if (t->bIsAlive) best = std::min(best, (t->transform().position() - p).sqrMagnitude());
    return std::sqrt(best);
}

// The grid includes characters exactly at distance d, but the test here is strict: with d = 10,
// someone exactly 10 m away gives 100 < 100 and does not count.
bool AI_Target::isAnyAliveAIWithinRange(Vector3 point, float d) {
    for (AI_Target* t : targetsNear(point, d))
        if (t->bIsAlive && !t->isPlayer() && (t->transform().position() - point).sqrMagnitude() < d * d) return true;
    return false;
}

// The relation is asked from the character's side toward the player's team; the distance limit is
// strict here too.
bool AI_Target::isAnyAlivePlayerEnemyWithinRange(Vector3 point, float d) {
    for (AI_Target* t : targetsNear(point, d))
        if (t->bIsAlive && !t->isPlayer() && TeamRelations::isEnemy(t->team, AI_Team::Player) &&
            (t->transform().position() - point).sqrMagnitude() < d * d)
            return true;
    return false;
}

// Each living character decides through its own isLeader; the base version answers false, so only
// kinds that override it can appear.
std::vector<AI_Target*> AI_Target::findAITargetsFollowing(AI_Target* leader) {
    std::vector<AI_Target*> out;
    for (AI_Target* t : liveTargets())
        if (t->bIsAlive && t->isLeader(leader)) out.push_back(t);
    return out;
}

// Dead and inactive zombies are included; to count only living ones, bIsAlive must be tested as
// well.
int32_t AI_Target::getZombiesCount() {
    int32_t n = 0;
    for (AI_Target* t : liveTargets()) n += t->isZombie() ? 1 : 0;
    return n;
}

int32_t AI_Target::countAlive() {
    int32_t n = 0;
    for (AI_Target* t : liveTargets()) n += t->sceneObject().activeInHierarchy() && t->bIsAlive ? 1 : 0;
    return n;
}

int32_t AI_Target::countDead() {
    int32_t n = 0;
    for (AI_Target* t : liveTargets()) n += t->sceneObject().activeInHierarchy() && !t->bIsAlive ? 1 : 0;
    return n;
}

// Unlike countAlive and countDead, the team counts do not ask whether the object is active, so
// their sums can exceed those two.
int32_t AI_Target::countTeam(AI_Team team) {
    int32_t n = 0;
    for (AI_Target* t : liveTargets()) n += t->team == team ? 1 : 0;
    return n;
}

int32_t AI_Target::countTeamAlive(AI_Team team) {
    int32_t n = 0;
    for (AI_Target* t : liveTargets()) n += t->team == team && t->bIsAlive ? 1 : 0;
    return n;
}

int32_t AI_Target::countTeamDead(AI_Team team) {
    int32_t n = 0;
    for (AI_Target* t : liveTargets()) n += t->team == team && !t->bIsAlive ? 1 : 0;
    return n;
}

// Counts everybody outside the team, friends and neutrals as well as enemies.
int32_t AI_Target::countNotTeamAlive(AI_Team team) {
    int32_t n = 0;
    for (AI_Target* t : liveTargets()) n += t->team != team && t->bIsAlive ? 1 : 0;
    return n;
}

int32_t AI_Target::countNotTeamDead(AI_Team team) {
    int32_t n = 0;
    for (AI_Target* t : liveTargets()) n += t->team != team && !t->bIsAlive ? 1 : 0;
    return n;
}

AI_Target* AI_Target::targetForCollider(const host::Collider* c) {
    if (!c) return nullptr;
    host::SceneObject& o = c->sceneObject();
    // Tried first, so a character above the collider wins over the player-layer search below it.
    if (AI_Target* t = o.getComponentInParent<AI_Target>()) return t;
    static int playerLayer = -1;  // looked up until found: a lookup reads the layer list
    if (playerLayer < 0) playerLayer = host::LayerMask::nameToLayer("Player");
    // Only the layer of the collider's own object is looked at, so a child collider on another
    // layer does not reach this search.
    if (playerLayer >= 0 && o.layer() == playerLayer) return o.getComponentInChildren<AI_Target>();
    return nullptr;
}

// Works on a snapshot, so characters that register or leave as a result of the damage do not upset
// the loop.
void AI_Target::damageAllAIs(int32_t dmg) {
    for (AI_Target* t : liveTargets())
        if (!t->isPlayer()) t->applyDamage(DamageType::Unknown, nullptr, dmg, r_unused, rh_unused, nullptr, nullptr);
}

void AI_Target::damageAll_AI_Soldiers(int32_t dmg) {
    for (AI_Target* t : liveTargets())
        if (!t->isPlayer() && t->bISAiSoldier)
            t->applyDamage(DamageType::Unknown, nullptr, dmg, r_unused, rh_unused, nullptr, nullptr);
}

void AI_Target::removeAllAIsExceptPlayer() {
    // The snapshot is walked from the newest registration to the oldest, and removals from the
    // registry do not touch it.
    std::vector<AI_Target*> all = liveTargets();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (!(*it)->isPlayer()) host::destroy(&(*it)->sceneObject());
}

// Has no player check of its own: the player is spared only because it answers false to isAnimal
// and isZombie. With both flags false nothing is removed.
void AI_Target::removeAllAIsOfType(bool bAnimals, bool bZombies) {
    for (AI_Target* t : liveTargets())
        if ((bAnimals && t->isAnimal()) || (bZombies && t->isZombie())) host::destroy(&t->sceneObject());
}

void AI_Target::changeAllTeamsTo(AI_Team team) {
    for (AI_Target* t : liveTargets())
        if (!t->isPlayer()) t->team = team;
}

void AI_Target::sendAllZombiesTowardsPlayer() {
    TestVMAnim* player = TestVMAnim::Singleton.get();
    for (AI_Target* t : liveTargets())
        if (t->bIsAlive && t->isZombie())
            if (auto* body = dynamic_cast<AI_Base*>(t)) body->setMyEnemy(player, true);
}

// Tells the living characters only, curAI itself among them if it is alive and registered.
void AI_Target::event_onPlayerBoughtCheckpointPassFrom(AI_Target* curAI) {
    for (AI_Target* t : liveTargets())
        if (t->bIsAlive) t->onPlayerBoughtCheckpointPassFrom(curAI);
}

// ---- instance operations ----

void AI_Target::onDeathCallback() {
    if (GameMode_Base* mode = GameMode_Base::Singleton.get()) mode->onAITargetDeath(this);
}

Vector3 AI_Target::getHeadPosOrOrigin() const {
    if (host::Transform* t = tag_head.get()) return t->position();
    return transform().position();
}

Vector3 AI_Target::getSpinePosOrOrigin() const {
    if (host::Transform* t = tag_spine.get()) return t->position();
    return transform().position();
}

// Falls back in two steps, from chest to spine and from spine to the object's origin, so a body
// without bone tags still gives a usable point.
Vector3 AI_Target::getChestPosOrSpineOrOrigin() const {
    if (host::Transform* t = tag_chest.get()) return t->position();
    return getSpinePosOrOrigin();
}

// Matches the object or its direct parent against the head and spine bones. A collider two levels
// below a bone, or one near the chest tag alone, gives Unknown.
HitLocation AI_Target::determineLocation(host::SceneObject* go) const {
    if (!go) return HitLocation::Unknown;
    host::Transform* t = &go->transform();
    host::Transform* parent = t->parent();
    auto is = [&](const host::Ref<host::Transform>& tag) {
        host::Transform* bone = tag.get();
        // The null test on the bone comes first; without it an object with no parent would match a
        // missing tag, null against null.
        return bone && (t == bone || parent == bone);
    };
    if (is(tag_head)) return HitLocation::Head;
    if (is(tag_spine)) return HitLocation::Torso;
    return HitLocation::Unknown;
}

bool AI_Target::isEnemyToPlayer() const { return TeamRelations::isEnemy(team, AI_Team::Player); }
bool AI_Target::isNeutralToPlayer() const { return TeamRelations::isNeutral(team, AI_Team::Player); }
bool AI_Target::isFriendsWithPlayer() const { return TeamRelations::isFriendly(team, AI_Team::Player); }

// Height is ignored, and the limit is squared: for 10 m pass 100. Offsets of 6 and 7 give 36 + 49
// = 85, which is within it. Without a player the answer is false.
bool AI_Target::isPlayerWithinDistanceXZ(float d) const {
    TestVMAnim* player = TestVMAnim::Singleton.get();
    if (!player) return false;
    Vector3 a = player->transform().position(), b = transform().position();
    float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz < d;
}

MiniInventory* AI_Target::registerInventory() {
    if (MiniInventory* inv = getComponent<MiniInventory>()) return inv;
    MiniInventory& inv = sceneObject().addComponent<MiniInventory>();
    // Runs only for a newly added inventory; one that already exists is returned as it is, so
    // repeated calls do not prepare it twice.
    inv.prepareInvForExistingSoldier(this);
    return &inv;
}

// Call it once per character: each call makes another sphere, and coverSample points only at the
// latest.
void AI_Target::setupCoverSample() {
    host::SceneObject* sphere = host::createPrimitive(host::PrimitiveType::Sphere);
    if (!sphere) return;
    if (auto* r = sphere->getComponent<host::Renderer>()) r->setEnabled(false);
    int layer = host::LayerMask::nameToLayer("CoverDetector");
    // A negative index means the project has no such layer; the sphere then keeps the layer it was
    // created with.
    if (layer >= 0) sphere->setLayer(layer);
    // Kinematic, so forces and gravity do not pull the sphere away from the character it hangs
    // under.
    sphere->addComponent<host::Rigidbody>().setKinematic(true);
    sphere->addComponent<CoverDetector>().ai = this;
    sphere->transform().setParent(&transform(), false);
    sphere->transform().setLocalPosition(Vector3::zero());
    sphere->transform().setLocalRotation(host::Quaternion::identity());
    coverSample = sphere->getComponent<CoverDetector>();
}

// A body between 10 and 60 m away goes once it has been dead over 60 s and is out of view; beyond
// 60 m it goes after 120 s, seen or not. At 90 s dead, an unseen body at 40 m is removed, while
// one at 70 m stays.
void AI_Target::updateAITarget() {
    float dt = host::Time::deltaTime();
    timeSinceSpawn += dt;
    if (bIsAlive || isPlayer()) return;
    timeSpentDead += dt;
    if (timeSpentDead <= kDeadBeforeChecks) return;
    // The counter starts moving only after the 60 s have passed, so the first check comes on the
    // 31st frame after that.
    if (++despawnCntr < kDespawnCheckFrames) return;
    // Reset before the camera test, so without a main camera the next attempt is again 31 frames
    // away.
    despawnCntr = 0;
    host::Camera* cam = host::Camera::main();
    if (!cam) return;
    // Distance and view are measured at the spine bone, since a fallen body can lie away from its
    // object's origin.
    Vector3 spine = getSpinePosOrOrigin();
    float dist = (cam->transform().position() - spine).magnitude();
    if (dist > kFarDistance) {
        if (timeSpentDead > kFarDeadSeconds) host::destroy(&sceneObject());
    } else if (dist > kNearDistance) {
        if (!IsWithinCameraViewUtil::isWithinCameraView(*cam, spine)) host::destroy(&sceneObject());
    }
}

// Lists every instance field under its member name; the static registry is left out. A field added
// to the class needs its own line here to be described.
void AI_Target::describe(host::TypeBuilder<AI_Target>& t) {
    t.field("team", &AI_Target::team, host::MarkScriptVisible)
        .field("tag_head", &AI_Target::tag_head)
        .field("tag_spine", &AI_Target::tag_spine)
        .field("tag_chest", &AI_Target::tag_chest)
        .field("whoIsFeedingOnMe", &AI_Target::whoIsFeedingOnMe)
        .field("timeSinceSpawn", &AI_Target::timeSinceSpawn)
        .field("timeSpentDead", &AI_Target::timeSpentDead)
        .field("sightDistance", &AI_Target::sightDistance, host::MarkScriptVisible)
        .field("bISAiSoldier", &AI_Target::bISAiSoldier)
        .field("bISAiZombie", &AI_Target::bISAiZombie)
        .field("despawnCntr", &AI_Target::despawnCntr)
        .field("coverSample", &AI_Target::coverSample)
        .field("uiName", &AI_Target::uiName, host::MarkScriptVisible)
        .field("bIsInCover", &AI_Target::bIsInCover)
        .field("bIsAlive", &AI_Target::bIsAlive, host::MarkScriptVisible);
}
