// Cover: the invisible sphere on a character that notices when it stands inside cover volumes
// (colliders on the cover layer), which hides it from the AI's sight, and the crouch cover points
// among which a free one facing away from a threat can be found.
#pragma once

#include <vector>

#include "host/core/Object.h"
#include "host/math/Math.h"

class AI_Base;
class AI_Target;
namespace host {
class Collider;
}

class CoverDetector : public host::Component {
    HOST_COMPONENT(CoverDetector, host::Component)
public:
    static constexpr int kCoverLayer = 13;  // the layer of cover volumes

    host::Ref<AI_Target> ai;                              // weak: the character it belongs to
    std::vector<host::Ref<host::Collider>> currentCovers;  // weak: the volumes the sphere is inside

    void onTriggerEnter(host::Component& other) override;
    void onTriggerExit(host::Component& other) override;
    // A volume destroyed or switched off while the character stood in it never reports its exit:
    // such volumes are dropped here and the cover flag follows what is left.
    void update() override;
    static void describe(host::TypeBuilder<CoverDetector>& t);

private:
    void refreshCoverFlag();
};

class CoverNode_Crouch : public host::Component {
    HOST_COMPONENT(CoverNode_Crouch, host::Component)
public:
    host::Ref<AI_Base> user;  // weak: the character holding the point; none = free
    static inline std::vector<host::Ref<CoverNode_Crouch>> nodes;  // every live point, in creation order

    static constexpr float kNearSq = 100.0f;       // points closer than 10 m (squared)
    static constexpr float kFacingAway = -0.7f;    // the point's forward against the threat direction

    static CoverNode_Crouch* findCoverNode(host::Vector3 position, host::Vector3 dir);  // none
    // dir points from the seeker towards the threat.
    static CoverNode_Crouch* findCoverNodeNear(host::Vector3 position, host::Vector3 dir);
    static CoverNode_Crouch* findCoverNodeNearInternal(host::Vector3 position, host::Vector3 dir,
                                                       bool bSkipNodesInDirectionToEnemy);

    void awake() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<CoverNode_Crouch>& t);
};

class CoverManager {};
