/*
 * Runs a camp of soldiers: who stands where, who walks which route, and who comes to help when the
 * player attacks. CacheLocalObjects fills the lists of places, nodes, triggers and spawns, and
 * start rebuilds the patrol routes from the saved nodes. spawnCamp then mans traders, routes and
 * places, and each of these keeps its soldier in currentUser, which the queries read. After
 * onAttackedByPlayer, update sends reinforcements at intervals from the alert areas. Live camps
 * are listed in the shared campAreas, which awake and onDestroy maintain and the searches walk
 * through.
 */
#include "ai/CampArea.h"

#include <algorithm>

#include "ai/AI_Soldier.h"
#include "ai/DevTools.h"
#include "ai/PatrolNode.h"
#include "ai/SpawnPlacement.h"
#include "ai/SpawnScene.h"
#include "ai/ZombieSpawnPoint.h"
#include "characters/FPSInputControllerC.h"
#include "characters/TestVMAnim.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/core/Text.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/DebugDraw.h"
#include "house/Polyline.h"
#include "items/TriggerBase.h"

using host::Vector3;

HOST_REGISTER(CampArea)
HOST_REGISTER(CampAlertSpawn)
HOST_REGISTER(CampAreaObjectsToDeleteOnSpawn)
HOST_REGISTER(CampAlertSpawnArea)
HOST_REGISTER(CampStartEvent)

namespace {

constexpr float kReinforceEvery = 10.0f;  // [Units: s]

// Copies the references that still point to something into plain pointers. Loops run over this
// copy, so a change to the list during a loop does not disturb them. The pointers are for use at
// once, not for keeping.
template <typename T>
std::vector<T*> live(const std::vector<host::Ref<T>>& v) {
    std::vector<T*> out;
    for (const auto& r : v)
        if (T* p = r.get()) out.push_back(p);
    return out;
}

// A null place counts as not occupied, so callers looking for a free one must test for null too.
bool occupied(const HintCampPosition* p) { return p && p->currentUser; }

}  // namespace

const std::vector<ItemType> CampArea::wpns_mudEaters = {ItemType::WP_Makarov, ItemType::WP_Colt, ItemType::WP_MG61};
const std::vector<ItemType> CampArea::wpns_monks = {ItemType::WP_RepeaterRifle, ItemType::WP_DoubleShotgun,
                                                    ItemType::WP_PM40,          ItemType::WP_Colt,
                                                    ItemType::WP_DoubleShotgun, ItemType::WP_AK47,
                                                    ItemType::WP_AK47u};
const std::vector<ItemType> CampArea::wpns_combats = {ItemType::WP_G36C, ItemType::WP_Galil_SR,
                                                      ItemType::WP_GermanCompactSMG, ItemType::WP_M5K,
                                                      ItemType::WP_AWP_Sniper};
const std::vector<ItemType> CampArea::wpns_milits = {ItemType::WP_M4A1, ItemType::WP_M14_Sniper};

// ---- reinforcement areas and markers ----

void CampAlertSpawn::onDrawGizmos() {
    host::DebugDraw::setGizmoColor(host::Color(1.0f, 0.5f, 0.0f, 0.5f));
    host::DebugDraw::drawCube(transform().position(), {0.5f, 1.0f, 0.5f});
}

// Collects the markers below the area and stores the collider's centre, which later serves for the
// distance to the player. Without a box collider centerWorld keeps its old value.
void CampAlertSpawnArea::cacheSpawns() {
    sceneObject().setLayer(host::LayerMask::nameToLayer("OnlyCollideWithPlayer"));
    spawns.clear();
    for (CampAlertSpawn* s : sceneObject().getComponentsInChildren<CampAlertSpawn>(true)) spawns.push_back(s);
    bc = getComponent<host::BoxCollider>();
    if (host::BoxCollider* b = bc.get()) centerWorld = b->bounds().center;
}

// Can give null, for an empty list or for a marker that has since been destroyed, so the caller
// has to check.
CampAlertSpawn* CampAlertSpawnArea::getRandomSpawn() {
    if (spawns.empty()) return nullptr;
    return spawns[size_t(host::Random::range(0, int(spawns.size())))].get();
}

// While the player is inside, the area is not chosen for reinforcements, so nobody appears right
// beside them.
void CampAlertSpawnArea::onTriggerEnter(host::Component& other) {
    if (other.sceneObject().getComponent<FPSInputControllerC>()) bTouchingPlayer = true;
}

void CampAlertSpawnArea::onTriggerExit(host::Component& other) {
    if (other.sceneObject().getComponent<FPSInputControllerC>()) bTouchingPlayer = false;
}

void CampAlertSpawnArea::describe(host::TypeBuilder<CampAlertSpawnArea>& t) {
    t.field("spawns", &CampAlertSpawnArea::spawns)
        .field("bTouchingPlayer", &CampAlertSpawnArea::bTouchingPlayer)
        .field("sortValue", &CampAlertSpawnArea::sortValue)
        .field("centerWorld", &CampAlertSpawnArea::centerWorld)
        .field("spawnedCount", &CampAlertSpawnArea::spawnedCount)
        .field("maxSpawnCount", &CampAlertSpawnArea::maxSpawnCount);
}

// ---- life ----

void CampArea::awake() {
    pl = getComponent<house::Polyline>();
    // References to destroyed camps are cleared out before this camp joins the list.
    std::erase_if(campAreas, [](const host::Ref<CampArea>& r) { return !r; });
    campAreas.push_back(this);
}

void CampArea::start() {
    // Routes are objects of the running game, not of the scene: the camp's patrol nodes, kept in
    // the scene, find theirs once the camp starts.
    if (areaPatrolNodes.empty()) return;
    // The groups must be assigned before collectRoutes, which reads them from the nodes.
    PatrolNode::reassignPatrolGroups();
    collectRoutes();
}

// Builds the list of distinct routes from the camp's nodes: five nodes in two groups give two
// routes. Nodes hold their group weakly, while patrolGroups shares ownership and so keeps the
// routes alive. Sorting puts the node where a patroller starts at index 0.
void CampArea::collectRoutes() {
    patrolGroups.clear();
    for (PatrolNode* node : live(areaPatrolNodes)) {
        std::shared_ptr<PatrolNodesGroup> g = node->patrolGroup.lock();
        if (g && std::find(patrolGroups.begin(), patrolGroups.end(), g) == patrolGroups.end()) patrolGroups.push_back(g);
    }
    for (const auto& g : patrolGroups) g->sortNodes();
}

// Takes this camp off the shared list, along with dead entries met on the way.
void CampArea::onDestroy() {
    std::erase_if(campAreas, [this](const host::Ref<CampArea>& r) { return !r || r.get() == this; });
}

void CampArea::update() {
    float dt = host::Time::deltaTime();
    timeSinceLastGroupLeft += dt;
    // The timer runs before an attack too, so the first timed reinforcement can come at any moment
    // within about ten seconds after it.
    timer_every10Seconds += dt;
    if (timer_every10Seconds > kReinforceEvery) {
        timer_every10Seconds = 0;
        onEvery10Seconds();
    }
}

// ---- queries ----

CampArea* CampArea::findAreaContainingPointXZ(Vector3 position) {
    // Where outlines overlap, the camp registered first wins. Camps without an outline are
    // skipped.
    for (CampArea* c : live(campAreas))
        if (house::Polyline* p = c->pl.get(); p && p->isInsideXZ(position)) return c;
    return nullptr;
}

// minDist acts as an upper limit on the distance, and a negative value means no limit. With 50 the
// bound is 2500 in squared metres, and a camp exactly 50 m away is left out. Height counts in the
// distance.
CampArea* CampArea::findNearestCampByCenter(Vector3 position, float minDist) {
    CampArea* best = nullptr;
    float bestSq = minDist < 0 ? host::mathf::Infinity : minDist * minDist;
    for (CampArea* c : live(campAreas)) {
        float d = (c->center - position).sqrMagnitude();
        if (d < bestSq) {
            bestSq = d;
            best = c;
        }
    }
    return best;
}

// Uses the same limit as findNearestCampByCenter but returns all matches, nearest first. sortValue
// on each camp is scratch space, overwritten by each such search. Camps at equal distance keep
// their registration order.
std::vector<CampArea*> CampArea::findNearestCampsByCenter(Vector3 position, float minDist) {
    std::vector<CampArea*> out;
    float limit = minDist < 0 ? host::mathf::Infinity : minDist * minDist;
    for (CampArea* c : live(campAreas)) {
        float d = (c->center - position).sqrMagnitude();
        if (d >= limit) continue;
        c->sortValue = d;
        out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](CampArea* a, CampArea* b) { return a->sortValue < b->sortValue; });
    return out;
}

AI_Soldier* CampArea::routeUser(const std::shared_ptr<PatrolNodesGroup>& g) { return g ? g->currentUser.get() : nullptr; }

// Tells whether no trader, place or route has a soldier. Dead places and null routes are dropped
// from the lists along the way, so this query does change the camp. Reinforcements are not
// counted.
bool CampArea::isCampEmpty() {
    for (TraderSpawn* t : live(traderSpawns))
        if (t->currentUser) return false;
    std::erase_if(areaCampPositions, [](const host::Ref<HintCampPosition>& r) { return !r; });
    for (HintCampPosition* p : live(areaCampPositions))
        if (occupied(p)) return false;
    std::erase_if(patrolGroups, [](const std::shared_ptr<PatrolNodesGroup>& g) { return !g; });
    for (const auto& g : patrolGroups)
        if (routeUser(g)) return false;
    return true;
}

// One soldier for each place and one for each route: 6 places and 2 routes give 8. Traders are not
// included.
int CampArea::getMaxCampHumanCount() const { return int(areaCampPositions.size() + patrolGroups.size()); }

int CampArea::countActivePatrollingSoldiers() const {
    int n = 0;
    for (const auto& g : patrolGroups) n += routeUser(g) ? 1 : 0;
    return n;
}

int CampArea::countActiveCampIdleSoldiers() const {
    int n = 0;
    for (const auto& r : areaCampPositions) n += occupied(r.get()) ? 1 : 0;
    return n;
}

// Starts at a random route and goes round once, so a free one is found whenever there is one. With
// 4 routes and a start at 3, the order is 3, 0, 1, 2.
std::shared_ptr<PatrolNodesGroup> CampArea::getRandomFreePatrolPath() {
    if (patrolGroups.empty()) return nullptr;
    int n = int(patrolGroups.size()), s = host::Random::range(0, n);
    for (int i = 0; i < n; ++i)
        if (const auto& g = patrolGroups[size_t((s + i) % n)]; g && !routeUser(g)) return g;
    return nullptr;
}

// Searches in the same way as getRandomFreePatrolPath, also passing over places that no longer
// exist.
HintCampPosition* CampArea::getRandomFreeCampPosition() {
    if (areaCampPositions.empty()) return nullptr;
    int n = int(areaCampPositions.size()), s = host::Random::range(0, n);
    for (int i = 0; i < n; ++i)
        if (HintCampPosition* p = areaCampPositions[size_t((s + i) % n)].get(); p && !occupied(p)) return p;
    return nullptr;
}

// Distances stay squared, as only their order matters. Null means that no place is free.
HintCampPosition* CampArea::getNearestFreeCampPosition(Vector3 at) {
    HintCampPosition* best = nullptr;
    float bestSq = host::mathf::Infinity;
    for (HintCampPosition* p : live(areaCampPositions)) {
        if (occupied(p)) continue;
        float d = (p->transform().position() - at).sqrMagnitude();
        if (d < bestSq) {
            bestSq = d;
            best = p;
        }
    }
    return best;
}

// Places and routes share one range of indexes: with 5 places, index 6 is route 1. Random draws
// come first and give manned entries an equal chance. If 2 * total draws all miss, a scan in order
// makes sure that a lone soldier is still found.
AI_Soldier* CampArea::getRandomCampSoldier() {
    size_t np = areaCampPositions.size(), total = np + patrolGroups.size();
    auto userAt = [&](size_t i) -> AI_Soldier* {
        if (i < np) {
            HintCampPosition* p = areaCampPositions[i].get();
            return p ? p->currentUser.get() : nullptr;
        }
        return routeUser(patrolGroups[i - np]);
    };
    if (total == 0) return nullptr;
    for (size_t k = 0; k < 2 * total; ++k)
        if (AI_Soldier* s = userAt(size_t(host::Random::range(0, int(total))))) return s;
    for (size_t i = 0; i < total; ++i)
        if (AI_Soldier* s = userAt(i)) return s;
    return nullptr;
}

// Works like getRandomCampSoldier, but over places only, and leaves out soldiers at
// StandCheckpoint, so that those stay at their posts.
AI_Soldier* CampArea::getRandomCampSoldier_campingOnly() {
    auto campingUser = [](HintCampPosition* p) -> AI_Soldier* {
        return p && p->type != CampPositionType::StandCheckpoint ? p->currentUser.get() : nullptr;
    };
    size_t n = areaCampPositions.size();
    if (n == 0) return nullptr;
    for (size_t k = 0; k < 2 * n; ++k)
        if (AI_Soldier* s = campingUser(areaCampPositions[size_t(host::Random::range(0, int(n)))].get())) return s;
    for (const auto& r : areaCampPositions)
        if (AI_Soldier* s = campingUser(r.get())) return s;
    return nullptr;
}

// Gives up to count soldiers from the camp places, nearest to target first and without target
// itself. Patrollers and those at StandCheckpoint are left out. Each candidate's sortValue is
// overwritten.
std::vector<AI_Soldier*> CampArea::getNearestSoldiers(AI_Soldier* target, int count) {
    std::vector<AI_Soldier*> out;
    if (!target) return out;
    Vector3 at = target->transform().position();
    for (HintCampPosition* p : live(areaCampPositions)) {
        AI_Soldier* s = p->currentUser.get();
        if (!s || s == target || p->type == CampPositionType::StandCheckpoint) continue;
        s->sortValue = (s->transform().position() - at).sqrMagnitude();
        out.push_back(s);
    }
    std::stable_sort(out.begin(), out.end(), [](AI_Soldier* a, AI_Soldier* b) { return a->sortValue < b->sortValue; });
    if (count < 0) count = 0;
    // The list is only ever shortened: with fewer soldiers than asked for, resize would fill it up
    // with null pointers.
    if (out.size() > size_t(count)) out.resize(size_t(count));
    return out;
}

// Picks a random soldier and the ones nearest to him. count includes him, so 3 means two
// neighbours plus the core, who stands last. The group can be smaller than asked, and it is empty
// only when no core is found.
std::vector<AI_Soldier*> CampArea::selectNearSoldiersGroup(int count) {
    AI_Soldier* core = getRandomCampSoldier_campingOnly();
    if (!core) return {};
    std::vector<AI_Soldier*> group = getNearestSoldiers(core, count - 1);
    group.push_back(core);
    return group;
}

SharedPrefabCode CampArea::getCodeForTeam(AI_Team t) {
    switch (t) {
        case AI_Team::Military: return SharedPrefabCode::SoldierSpecial;
        case AI_Team::Monks: return SharedPrefabCode::Monk;
        case AI_Team::Mudeaters: return SharedPrefabCode::Mudeater;
        default: return SharedPrefabCode::SoldierMilitary;
    }
}

// Teams without a case of their own get 50.
int CampArea::getHealthForTeam(AI_Team t) {
    switch (t) {
        case AI_Team::Military: return 110;
        case AI_Team::Monks: return 65;
        case AI_Team::Mudeaters: return 30;
        case AI_Team::Survivors: return 100;
        default: return 50;
    }
}

// The result refers to a shared static list, so it stays valid after the call. Teams without a
// case get wpns_milits.
const std::vector<ItemType>& CampArea::getWeaponsForTeam(AI_Team t) {
    switch (t) {
        case AI_Team::Military: return wpns_combats;
        case AI_Team::Monks: return wpns_monks;
        case AI_Team::Mudeaters: return wpns_mudEaters;
        default: return wpns_milits;
    }
}

// ---- manning ----

AI_Soldier* CampArea::internalSpawnSoldier() {
    // Makes and equips a soldier by team but gives him no place, owner or task; the caller adds
    // what it needs. Null when none could be made.
    AI_Soldier* s = DevTools::spawnSoldier(team, getCodeForTeam(team));
    if (!s) return nullptr;
    s->setSightDistance(kSoldierSight);
    s->setWeapon(getWeaponsForTeam(team));
    s->setHealth(getHealthForTeam(team));
    return s;
}

// Clears the ground for the camp and then mans it: traders first, then routes, then places. Routes
// and places that already have a soldier are skipped. A soldier that cannot be made leaves his
// post empty and the rest goes on.
void CampArea::spawnCamp(SpawnCampMode) {
    const std::string& n = sceneObject().name();
    host::Log::info("[" + host::text::formatFloat(host::Time::time()) + ", " + n + "] Spawning camp AIs for " + n +
                    "...");
    // Zombie spawn points inside the camp are only switched off, while the objects in the two
    // lists below are destroyed for good.
    for (ZombieSpawnPoint* z : live(zombieSpawnsToDisable)) z->sceneObject().setActive(false);
    for (CampAreaObjectsToDeleteOnSpawn* d : live(deleteOnSpawn)) host::destroy(&d->sceneObject());
    for (host::SceneObject* o : live(destroyItWhenCampIsActive)) host::destroy(o);
    // Each soldier stands at its place, or at the nearest clear spot when the place is blocked.
    auto placeAt = [](AI_Soldier* s, host::Transform& place) {
        Vector3 at;
        // at has no useful value when the search fails, so the place itself is used, even if it is
        // blocked.
        if (!SpawnPlacement::findClearSpot(place.position(), at, "CampArea::spawnCamp")) at = place.position();
        s->setPosition(at);
        s->transform().setRotation(place.rotation());
    };
    // A soldier of the camp at a route's start or a camp place; none when it could not be made.
    auto manPlace = [&](host::Transform& place) -> AI_Soldier* {
        AI_Soldier* s = internalSpawnSoldier();
        if (!s) {
            host::Log::info("Failed to spawn soldier.");
            return nullptr;
        }
        s->ownerArea = this;
        placeAt(s, place);
        return s;
    };
    for (TraderSpawn* t : live(traderSpawns)) {
        AI_Soldier* s = internalSpawnSoldier();
        if (!s) continue;
        s->ownerArea = this;
        placeAt(s, t->transform());
        s->setAI_Advanced_Trader(t);
    }
    for (const auto& g : patrolGroups) {
        if (!g || routeUser(g)) continue;
        PatrolNode* first = g->nodes.empty() ? nullptr : g->nodes[0].get();
        if (!first) {
            // A route without markers has nowhere to walk: it is left unmanned.
            if (!m_warnedEmptyRoute) host::Log::warning("CampArea::spawnCamp: [" + n + "] a patrol route has no nodes");
            // One warning for each camp is enough; further empty routes are skipped silently.
            m_warnedEmptyRoute = true;
            continue;
        }
        if (AI_Soldier* s = manPlace(first->transform())) s->setAI_Advanced_Patrol(g);
    }
    for (HintCampPosition* p : live(areaCampPositions)) {
        if (occupied(p)) continue;
        if (AI_Soldier* s = manPlace(p->transform())) s->setAI_Advanced_Camp(p);
    }
}

// Returns the soldiers of places and routes as a separate list, so callers can give orders that
// change currentUser without upsetting their own loop. Traders and reinforcements are not in it.
std::vector<AI_Soldier*> CampArea::occupants() const {
    std::vector<AI_Soldier*> out;
    for (const auto& r : areaCampPositions)
        if (HintCampPosition* p = r.get(); p && p->currentUser) out.push_back(p->currentUser.get());
    for (const auto& g : patrolGroups)
        if (AI_Soldier* s = routeUser(g)) out.push_back(s);
    return out;
}

void CampArea::setMyEnemyForAllMembers(AI_Target* tg) {
    for (AI_Soldier* s : occupants()) s->setMyEnemy(tg, true);
}

// skip is the soldier who needs no alert; with null everyone at a place or on a route is told.
void CampArea::sendAllGuardsAndPatrollersToPlayer(AI_Soldier* skip) {
    for (AI_Soldier* s : occupants())
        if (s != skip) s->alertAboutPlayer();
}

// ---- reinforcements ----

void CampArea::removeDeadAlertSoldiersFromList() {
    // Walks from the back, so erasing an entry does not shift those still to be visited.
    for (size_t i = alertSoldiersSent.size(); i-- > 0;) {
        AI_Soldier* s = alertSoldiersSent[i].get();
        if (!s || !s->bIsAlive) alertSoldiersSent.erase(alertSoldiersSent.begin() + std::ptrdiff_t(i));
    }
}

// Sends one soldier from an alert area to the player and returns true only when he was really
// made. Areas are ranked by distance to the player, and one is usable while the player is outside
// it and its spawn count is below its maximum.
bool CampArea::sendAnotherAlertSoldier(SendAlertSoldierMode mode) {
    std::vector<CampAlertSpawnArea*> areas = live(campAlertAreas);
    if (areas.empty()) return false;
    // The fallen are removed before the size is tested, so they do not block new arrivals.
    removeDeadAlertSoldiersFromList();
    if (int(alertSoldiersSent.size()) > kMaxAliveReinforcements) return false;
    TestVMAnim* player = TestVMAnim::Singleton.get();
    if (!player) return false;  // reinforcements head for the player
    Vector3 pp = TestVMAnim::getPositionSafe();
    for (CampAlertSpawnArea* a : areas) a->sortValue = (pp - a->centerWorld).sqrMagnitude();
    std::stable_sort(areas.begin(), areas.end(),
                     [](CampAlertSpawnArea* a, CampAlertSpawnArea* b) { return a->sortValue < b->sortValue; });
    auto eligible = [](CampAlertSpawnArea* a) { return !a->bTouchingPlayer && a->spawnedCount < a->maxSpawnCount; };
    CampAlertSpawnArea* chosen = nullptr;
    if (mode == SendAlertSoldierMode::Random) {
        // Starts at a random area and goes round once, so a usable area is found if there is one.
        int n = int(areas.size()), s = host::Random::range(0, n);
        for (int i = 0; i < n && !chosen; ++i)
            if (eligible(areas[size_t((s + i) % n)])) chosen = areas[size_t((s + i) % n)];
    } else {
        // Counts usable areas only. If the nearest of three holds the player, Nearest takes the
        // second and SecondNearest the third. With a single usable area SecondNearest finds none,
        // which is why its callers then try Nearest.
        int want = mode == SendAlertSoldierMode::SecondNearest ? 1 : 0, seen = 0;
        for (CampAlertSpawnArea* a : areas) {
            if (!eligible(a)) continue;
            if (seen++ == want) {
                chosen = a;
                break;
            }
        }
    }
    if (!chosen) return false;
    CampAlertSpawn* marker = chosen->getRandomSpawn();
    ++chosen->spawnedCount;
    if (!marker) return false;
    Vector3 at;
    if (!SpawnPlacement::findClearSpot(marker->transform().position(), at, "CampArea::sendAnotherAlertSoldier"))
        return false;
    AI_Soldier* s = internalSpawnSoldier();
    if (!s) return false;
    s->setPosition(at);
    s->alertAboutPlayer();
    // He belongs to this list, not to a place or route, so occupants does not return him.
    alertSoldiersSent.push_back(s);
    return true;
}

// Does nothing until the player has attacked. Draws 0 to 9 use a random area, 10 to 49 the nearest
// and 50 to 99 the second nearest, so the chances are 10, 40 and 50 percent.
void CampArea::onEvery10Seconds() {
    if (!bAttackedByPlayer) return;
    int r = host::Random::range(0, 100);
    if (r < 10)
        sendAnotherAlertSoldier(SendAlertSoldierMode::Random);
    else if (r < 50)
        sendAnotherAlertSoldier(SendAlertSoldierMode::Nearest);
    else if (!sendAnotherAlertSoldier(SendAlertSoldierMode::SecondNearest))
        sendAnotherAlertSoldier(SendAlertSoldierMode::Nearest);
}

// Acts on the first attack only; later calls return at once. It asks for two soldiers straight
// away, from different areas if possible, and opens the way for the timed ones.
void CampArea::onAttackedByPlayer() {
    if (bAttackedByPlayer) return;
    bAttackedByPlayer = true;
    sendAnotherAlertSoldier(SendAlertSoldierMode::Nearest);
    if (!sendAnotherAlertSoldier(SendAlertSoldierMode::SecondNearest)) sendAnotherAlertSoldier(SendAlertSoldierMode::Nearest);
}

// ---- editor preparation ----

void CampArea::CacheLocalObjects() {
    // Rebuilds all the lists from the scene. Triggers, alert areas, traders and objects to delete
    // are taken from the camp's children. Zombie spawns, patrol nodes and camp places are sought
    // in the whole world and kept if they lie within the outline, so without an outline those
    // three lists stay empty.
    house::Polyline* outline = getComponent<house::Polyline>();
    pl = outline;
    areaCampPositions.clear();
    areaPatrolNodes.clear();
    patrolGroups.clear();
    PatrolNode::reassignPatrolGroups();
    deleteOnSpawn.clear();
    for (auto* d : sceneObject().getComponentsInChildren<CampAreaObjectsToDeleteOnSpawn>(true)) deleteOnSpawn.push_back(d);
    attackTriggers.clear();
    for (auto* t : sceneObject().getComponentsInChildren<TriggerAttackPlayer>(true)) {
        // The trigger gets its camp here, so that it can reach the right one later.
        t->area = this;
        attackTriggers.push_back(t);
    }
    auto inside = [&](host::Component* c) { return outline && outline->isInsideXZ(c->transform().position()); };
    zombieSpawnsToDisable.clear();
    for (auto* z : host::world().findObjectsOfType<ZombieSpawnPoint>(true))
        if (inside(z)) zombieSpawnsToDisable.push_back(z);
    campAlertAreas.clear();
    for (auto* a : sceneObject().getComponentsInChildren<CampAlertSpawnArea>(true)) {
        a->cacheSpawns();
        campAlertAreas.push_back(a);
    }
    traderSpawns.clear();
    for (auto* t : sceneObject().getComponentsInChildren<TraderSpawn>(true)) traderSpawns.push_back(t);
    for (auto* node : host::world().findObjectsOfType<PatrolNode>(true))
        if (inside(node)) areaPatrolNodes.push_back(node);
    // Has to wait until areaPatrolNodes is filled, since the routes are read from it.
    collectRoutes();
    for (auto* p : host::world().findObjectsOfType<HintCampPosition>(true))
        if (inside(p)) areaCampPositions.push_back(p);
    center = outline ? outline->getWorldCenter() : transform().position();
    // The outline gives the centre, but its height is replaced by the average height of the
    // places: heights of 2, 4 and 6 give 4. Without places the height stays, which also avoids a
    // division by zero.
    if (!areaCampPositions.empty()) {
        double sum = 0;
        for (const auto& r : areaCampPositions) sum += double(r->transform().position().y);
        center.y = float(sum / double(areaCampPositions.size()));
    }
}

// Prepares every camp in the world, inactive ones included.
void CampArea::allCacheLocalObjects() {
    for (CampArea* c : host::world().findObjectsOfType<CampArea>(true)) c->CacheLocalObjects();
}

// patrolGroups is not registered, unlike areaPatrolNodes, so the routes have to be rebuilt from
// the nodes in start.
void CampArea::describe(host::TypeBuilder<CampArea>& t) {
    t.field("team", &CampArea::team)
        .field("center", &CampArea::center)
        .field("timeSinceLastGroupLeft", &CampArea::timeSinceLastGroupLeft)
        .field("areaType", &CampArea::areaType)
        .field("bCanSendSquads", &CampArea::bCanSendSquads)
        .field("areaPatrolNodes", &CampArea::areaPatrolNodes)
        .field("areaCampPositions", &CampArea::areaCampPositions)
        .field("attackTriggers", &CampArea::attackTriggers)
        .field("zombieSpawnsToDisable", &CampArea::zombieSpawnsToDisable)
        .field("campAlertAreas", &CampArea::campAlertAreas)
        .field("traderSpawns", &CampArea::traderSpawns)
        .field("destroyItWhenCampIsActive", &CampArea::destroyItWhenCampIsActive)
        .field("deleteOnSpawn", &CampArea::deleteOnSpawn)
        .field("bALLCacheLocalObjects", &CampArea::bALLCacheLocalObjects)
        .field("bCacheLocalObjects", &CampArea::bCacheLocalObjects)
        .field("timer_every10Seconds", &CampArea::timer_every10Seconds)
        .field("bAttackedByPlayer", &CampArea::bAttackedByPlayer)
        .method("CacheLocalObjects", &CampArea::CacheLocalObjects)
        .method("allCacheLocalObjects", &CampArea::allCacheLocalObjects);
}

void CampStartEvent::spawnCampEvent(CampArea* campArea, SpawnCampMode spawnMode) {
    // Each spawn below this object gets the same camp and mode, even when it is inactive.
    for (StartEventSpawn* s : sceneObject().getComponentsInChildren<StartEventSpawn>(true)) s->doSpawn(campArea, spawnMode);
}
