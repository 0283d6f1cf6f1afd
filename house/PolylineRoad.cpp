/*
 * Links lane polylines and crossroads into a road network, and plants trees inside an outline.
 * buildRoadNetwork gives each lane a PolylineRoad with widened bounds, then lets each crossroad
 * attach itself to the nearer end of its lanes; getCrossroadFor and findExitsFor read those links
 * afterwards. The forest generator draws spots in its own polyline, drops a ray on each and makes
 * the trees its children, which is also how it measures distance to earlier trees.
 */
#include "house/PolylineRoad.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/render/DebugDraw.h"

namespace house {

using host::Vector3;

HOST_REGISTER(PolylineRoad)
HOST_REGISTER(PolylineCrossroad)
HOST_REGISTER(PolylineForestGen)

namespace {
constexpr float kNetworkMargin = 150;    // [Units: m] lanes match positions this far around them
constexpr int kPlantAttempts = 100;      // spots tried per tree
constexpr int kFarAttempts = 15;         // draws compared for a spot far from the others
constexpr float kRayTop = 10000;         // [Units: m] planting rays start this high
constexpr float kRayLength = 20000;      // [Units: m]
constexpr int kGroundMask = 1;           // the Default layer

bool endsWithB(const std::string& s) {
    return !s.empty() && s.back() == 'b';
}
}  // namespace

void PolylineRoad::describe(host::TypeBuilder<PolylineRoad>& t) {
    t.field("polyline", &PolylineRoad::polyline).field("start", &PolylineRoad::start).field("end", &PolylineRoad::end);
}

void PolylineRoad::recalcBounds() {
    if (polyline) bb = polyline->calcWorldBounds();
}

// Grows the current box in place, so repeated calls add up unless recalcBounds runs in between, as
// processLine does.
void PolylineRoad::extendBounds(float v) {
    bb.expand(v);
}

// Tests the widened box and not the lane's shape; height is ignored and the borders count as
// inside.
bool PolylineRoad::containsPointXZ(Vector3 p) const {
    const Vector3 lo = bb.min(), hi = bb.max();
    return p.x >= lo.x && p.x <= hi.x && p.z >= lo.z && p.z <= hi.z;
}

// Only the two end nodes can have a crossroad. The result is also null for an end that no
// crossroad has claimed, and a one-node lane answers with its start.
PolylineCrossroad* PolylineRoad::getCrossroadFor(int nodeIndex) const {
    if (nodeIndex == 0) return start.get();
    if (polyline && nodeIndex == polyline->getLastPointIndex()) return end.get();
    return nullptr;
}

// Lanes are paired purely by object name: "Road7" and "Road7b" recognise each other, so renaming
// one breaks the pair.
bool PolylineRoad::isSecondVersionOf(const PolylineRoad& r) const {
    const std::string& mine = sceneObject().name();
    const std::string& theirs = r.sceneObject().name();
    if (endsWithB(mine)) return mine == theirs + "b";
    return theirs == mine + "b";
}

void PolylineCrossroad::describe(host::TypeBuilder<PolylineCrossroad>& t) {
    t.field("connected", &PolylineCrossroad::connected)
        .field("connectedRoads", &PolylineCrossroad::connectedRoads)
        .field("types", &PolylineCrossroad::types);
}

// Lists the lanes a vehicle on curRoad may leave by: exits only, without the lane itself and its
// "b" partner. The three lists are matched by index, and a missing type counts as Entrance, so
// that lane is not offered.
std::vector<PolylineRoad*> PolylineCrossroad::findExitsFor(const PolylineRoad* curRoad) const {
    std::vector<PolylineRoad*> exits;
    for (size_t i = 0; i < connected.size() && i < connectedRoads.size(); ++i) {
        PolylineRoad* road = connectedRoads[i].get();
        if (!road || road == curRoad) continue;
        const CrossRoadType type = i < types.size() ? types[i] : CrossRoadType::Entrance;
        if (type != CrossRoadType::Exit) continue;
        if (curRoad && curRoad->isSecondVersionOf(*road)) continue;
        exits.push_back(road);
    }
    return exits;
}

PolylineRoad& processLine(Polyline& p) {
    PolylineRoad* road = p.getComponent<PolylineRoad>();
    // Reusing an existing component lets the network be built again without a second one on the
    // lane.
    if (!road) road = &p.sceneObject().addComponent<PolylineRoad>();
    road->polyline = &p;
    road->recalcBounds();
    road->extendBounds(kNetworkMargin);
    return *road;
}

void processNode(PolylineCrossroad& c) {
    c.connectedRoads.clear();
    const Vector3 at = c.transform().position();
    for (const auto& lane : c.connected) {
        PolylineRoad* road = lane ? lane->getComponent<PolylineRoad>() : nullptr;
        // Added even when null, so that connectedRoads keeps the same indices as connected and
        // types.
        c.connectedRoads.emplace_back(road);
        if (!road || lane->nodes.empty()) continue;
        // The nearer end gets the link, and a tie goes to the end. For a crossroad at x 10 and a
        // lane from x 0 to 9 the distances are 10 and 1, so it becomes the lane's end.
        if (lane->getDistanceToStartWorld(at) < lane->getDistanceToEndWorld(at))
            road->setNodeStart(&c);
        else
            road->setNodeEnd(&c);
    }
}

void buildRoadNetwork(host::SceneObject& root) {
    // All lanes come first, because processNode looks for the PolylineRoad that processLine adds.
    for (Polyline* p : root.getComponentsInChildren<Polyline>()) processLine(*p);
    for (PolylineCrossroad* c : root.getComponentsInChildren<PolylineCrossroad>()) processNode(*c);
}

void PolylineForestGen::describe(host::TypeBuilder<PolylineForestGen>& t) {
    t.field("prefabs", &PolylineForestGen::prefabs)
        .field("treesCount", &PolylineForestGen::treesCount)
        .field("usePrefabsFrom", &PolylineForestGen::usePrefabsFrom)
        .field("useFarFromOthers", &PolylineForestGen::useFarFromOthers)
        .field("scaleVariation", &PolylineForestGen::scaleVariation)
        .field("scaleBaseMult", &PolylineForestGen::scaleBaseMult)
        .field("dontPlaceOnObjectsWithRockInName", &PolylineForestGen::dontPlaceOnObjectsWithRockInName)
        .field("bclearChildren", &PolylineForestGen::bclearChildren)
        .field("bplantTrees", &PolylineForestGen::bplantTrees);
    t.method("clearChildren", &PolylineForestGen::clearChildren).method("plantTrees", &PolylineForestGen::plantTrees);
}

host::SceneObject* PolylineForestGen::selectRandomPrefab() const {
    if (prefabs.empty()) return nullptr;
    // Relies on the integer range leaving out its upper bound. An empty entry gives null, which
    // plantTrees skips.
    return prefabs[host::Random::range(0, static_cast<int>(prefabs.size()))].get();
}

void PolylineForestGen::clearChildren() {
    host::Transform& t = transform();
    for (int i = t.childCount() - 1; i >= 0; --i)
        if (host::Transform* c = t.child(i)) host::destroyNow(&c->sceneObject());
}

float PolylineForestGen::findDistXZToClosestChild(Vector3 p) const {
    // Without children the largest float is returned, so any spot counts as far away and the first
    // draw is kept.
    float best = std::numeric_limits<float>::max();
    for (const host::Transform* c : transform().children()) {
        const Vector3 q = c->position();
        best = std::min(best, std::sqrt((q.x - p.x) * (q.x - p.x) + (q.z - p.z) * (q.z - p.z)));
    }
    return best;
}

// Draws several spots and keeps the one whose closest child is furthest away. This spreads trees
// out but guarantees no minimum distance.
Vector3 PolylineForestGen::getRandomPointFarFromOthers(int maxAttempts) const {
    const Polyline* poly = getComponent<Polyline>();
    if (!poly || maxAttempts <= 0) return Vector3::zero();
    // The first draw is the answer to beat, so a spot is always one of the outline's own.
    Vector3 best = poly->getRandomWorldPointInsideXZ();
    float bestDist = findDistXZToClosestChild(best);
    for (int i = 1; i < maxAttempts; ++i) {
        const Vector3 p = poly->getRandomWorldPointInsideXZ();
        const float d = findDistXZToClosestChild(p);
        if (d > bestDist) {
            best = p;
            bestDist = d;
        }
    }
    return best;
}

bool PolylineForestGen::isDisabledOnThisObject(const host::Collider& c) const {
    if (!dontPlaceOnObjectsWithRockInName) return false;
    std::string name = c.sceneObject().name();
    // Lowercased so that "Rock" matches too, and anywhere in the name, as in "Bedrock". The
    // unsigned char matters because tolower is undefined for negative values.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return name.find("rock") != std::string::npos;
}

void PolylineForestGen::plantTrees() {
    const Polyline* poly = getComponent<Polyline>();
    // Runs before the checks, so a treesCount of 0 simply empties the area. Children placed by
    // hand go as well.
    clearChildren();
    if (!poly || treesCount <= 0) return;
    // Only the prefabs come from the other generator; count, scale and placement rules stay this
    // one's own.
    const PolylineForestGen& source = usePrefabsFrom ? *usePrefabsFrom : *this;
    for (int slot = 0; slot < treesCount; ++slot) {
        host::SceneObject* prefab = source.selectRandomPrefab();
        if (!prefab) continue;
        // Each tree tries spots until a ray hits permitted ground. If all attempts fail, the slot
        // stays empty, so fewer than treesCount trees can result.
        for (int attempt = 0; attempt < kPlantAttempts; ++attempt) {
            const Vector3 spot = useFarFromOthers ? getRandomPointFarFromOthers(kFarAttempts)
                                                  : poly->getRandomWorldPointInsideXZ();
            const Vector3 from(spot.x, kRayTop, spot.z);
            host::DebugDraw::line(from, from - Vector3(0, kRayLength, 0), host::Color::red(), 60);
            host::RaycastHit hit;
            if (!host::Physics::raycast(from, Vector3(0, -1, 0), &hit, kRayLength, kGroundMask)) continue;
            if (!hit.collider || isDisabledOnThisObject(*hit.collider)) continue;
            host::SceneObject* tree = host::instantiate(*prefab);
            if (!tree) break;
            tree->setActive(true);  // a template kept inactive in the scene still plants visible trees
            tree->transform().setPosition(hit.point);
            // As a child, this tree counts in the distance search for the next ones.
            tree->transform().setParent(&transform(), true);
            tree->transform().setRotation(host::Quaternion::euler(0, static_cast<float>(host::Random::range(0, 360)), 0));
            const float r = host::Random::range(-scaleVariation, scaleVariation);
            // Multiplies the prefab's own scale: with scaleVariation 0.2 and scaleBaseMult 1.5 the
            // factor lies between 1.2 and 1.8.
            tree->transform().setLocalScale(tree->transform().localScale() * (scaleBaseMult * (1 + r)));
            break;
        }
    }
}

}  // namespace house
