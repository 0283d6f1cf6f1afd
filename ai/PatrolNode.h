// Patrol routes: invisible markers chained by `nextNode`, gathered at run time into one
// PatrolNodesGroup per chain, which camp patrollers walk in order and wrap around.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/Object.h"

class AI_Soldier;
class PatrolNodesGroup;

class PatrolNode : public host::Component {
    HOST_COMPONENT(PatrolNode, host::Component)
public:
    host::Ref<PatrolNode> nextNode;              // weak: the next marker of the route; none ends an open route
    host::Ref<PatrolNode> prevNode;              // weak: the marker whose nextNode is this, filled at run time
    int32_t patrolGroupIndex = -1;               // the route's number, filled at run time
    std::weak_ptr<PatrolNodesGroup> patrolGroup; // the route object, filled at run time
    int32_t sortIndex = 0;                       // position along the route, filled by sortNodes
    bool DropTofloor = false;                    // editor button: fDropTofloor

    static inline int32_t nextPatrolGroup = 0;   // the last route number handed out
    // The routes of the last reassignPatrolGroups; routes whose markers are all gone are pruned.
    static inline std::vector<std::shared_ptr<PatrolNodesGroup>> patrolGroups;

    static constexpr float kDropReach = 4000.0f;  // [Units: m]
    static constexpr float kDropLift = 0.5f;      // [Units: m] above the floor hit

    void fDropTofloor();
    static void reassignPatrolGroups();          // every route anew from the markers of the loaded scenes
    void reassignPrevNode();
    void reassignPatrolGroupIndex();
    static std::shared_ptr<PatrolNodesGroup> registerGroup(int32_t index);  // made when missing

    void awake() override;      // the marker is invisible and not solid
    void onDestroy() override;
    void onDrawGizmos() override;
    static void describe(host::TypeBuilder<PatrolNode>& t);
};

// Made with std::make_shared: its nodes point back at it.
class PatrolNodesGroup : public std::enable_shared_from_this<PatrolNodesGroup> {
public:
    int32_t index = 0;
    std::vector<host::Ref<PatrolNode>> nodes;          // weak; in walking order after sortNodes
    std::vector<host::Ref<host::SceneObject>> nodesGO; // weak: the nodes' objects, in the order of nodes
    host::Ref<AI_Soldier> currentUser;                 // weak: the patroller walking it

    void addNode(PatrolNode* node);  // and the node's patrolGroup becomes this route
    void cacheGOs();
    void sortNodes();
    bool hasLiveNodes() const;
};
