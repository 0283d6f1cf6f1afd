// Polylines put to work: driving lanes with a crossroad at each end, the crossroads that join
// them, and an editor tool that plants trees on the ground inside an outline.
#pragma once

#include <vector>

#include "host/core/Object.h"
#include "host/math/Shapes.h"
#include "house/Polyline.h"

namespace host {
class Collider;
}

namespace house {

class PolylineCrossroad;

#define HOUSE_CROSS_ROAD_TYPE(X) X(Entrance, 0) X(Exit, 1)
HOST_ENUM(CrossRoadType, int32_t, HOUSE_CROSS_ROAD_TYPE)

// A lane: node order is its forward direction.
class PolylineRoad : public host::Component {
    HOST_COMPONENT(PolylineRoad, host::Component)
public:
    host::Ref<Polyline> polyline;        // the lane's nodes
    host::Bounds bb;                     // world box of the lane, grown by a margin
    host::Ref<PolylineCrossroad> start;  // at node 0, or none
    host::Ref<PolylineCrossroad> end;    // at the last node, or none

    void recalcBounds();            // the polyline's world bounds; nothing without a polyline
    void extendBounds(float v);     // v on every axis, v / 2 each side
    bool containsPointXZ(host::Vector3 p) const;  // inside bb in x and z, limits included
    PolylineCrossroad* getCrossroadFor(int nodeIndex) const;  // start, end, or none for inner nodes
    void setNodeStart(PolylineCrossroad* c) { start = c; }
    void setNodeEnd(PolylineCrossroad* c) { end = c; }
    // Whether r is this lane's opposite-direction twin (names differing by a trailing "b"), seen
    // from this lane: the test is not symmetric.
    bool isSecondVersionOf(const PolylineRoad& r) const;

    static void describe(host::TypeBuilder<PolylineRoad>& t);
};

// Where lanes meet.
class PolylineCrossroad : public host::Component {
    HOST_COMPONENT(PolylineCrossroad, host::Component)
public:
    std::vector<host::Ref<Polyline>> connected;          // the lanes, set in the editor
    std::vector<host::Ref<PolylineRoad>> connectedRoads;  // their roads, same order; filled by the network
    std::vector<CrossRoadType> types;                     // per lane: may a vehicle leave along it

    // The lanes a vehicle on curRoad may continue on: exits other than its own lane and its twin.
    // A lane without a type counts as an entrance.
    std::vector<PolylineRoad*> findExitsFor(const PolylineRoad* curRoad) const;

    static void describe(host::TypeBuilder<PolylineCrossroad>& t);
};

// The lane network below root, as the traffic system builds it when it starts: every polyline
// gets a road (an existing one is reused) with its bounds grown by 150; every crossroad finds the
// roads of its lanes and becomes the start of each lane whose first node is strictly nearer to
// it than its last, else the end.
void buildRoadNetwork(host::SceneObject& root);
// Its parts: one lane's road (bounds grown by 150), and one crossroad's roads and ends.
PolylineRoad& processLine(Polyline& pl);
void processNode(PolylineCrossroad& n);

// Plants tree templates on the ground inside the outline of the polyline on its object.
class PolylineForestGen : public host::Component {
    HOST_COMPONENT(PolylineForestGen, host::Component)
public:
    std::vector<host::Ref<host::SceneObject>> prefabs;  // tree templates
    int treesCount = 0;                                  // planting slots
    host::Ref<PolylineForestGen> usePrefabsFrom;        // draw templates from that one instead
    bool useFarFromOthers = false;                       // spots far from trees already planted
    float scaleVariation = 0;                            // relative, drawn from -v .. v
    float scaleBaseMult = 1;
    bool dontPlaceOnObjectsWithRockInName = false;
    bool bclearChildren = false, bplantTrees = false;

    host::SceneObject* selectRandomPrefab() const;  // none without templates
    void clearChildren();                           // every child, at once, last first
    void plantTrees();
    // The draw of the outline's random inside points that lies farthest from the planted trees.
    host::Vector3 getRandomPointFarFromOthers(int maxAttempts) const;
    bool isDisabledOnThisObject(const host::Collider& c) const;  // refused "rock" ground
    float findDistXZToClosestChild(host::Vector3 p) const;       // the largest float without children

    static void describe(host::TypeBuilder<PolylineForestGen>& t);
};

}  // namespace house
