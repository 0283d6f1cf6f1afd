// An AI driver: follows a road polyline node by node, slows for obstacles ahead, steers away from
// obstacles at its front corners, backs up when stuck, and at a road's end turns into a random
// exit of the crossroad there.
#pragma once

#include "host/core/Object.h"
#include "host/math/Shapes.h"
#include "host/physics/Physics.h"

namespace house {
class Polyline;
class PolylineRoad;
}  // namespace house
class VehicleCar;

class VehicleAI : public host::Component {
    HOST_COMPONENT(VehicleAI, host::Component)
public:
    static constexpr float kProbeLength = 15.0f;  // [Units: m]
    static constexpr float kNoHit = 9999.0f;
    static constexpr float kStuckTime = 1.5f;     // [Units: s] without progress before switching
    static constexpr float kRearDriveTime = 2.0f;

    host::Ref<VehicleCar> veh;
    host::Ref<house::Polyline> curLine;
    host::Ref<house::PolylineRoad> curRoad;
    int curIndex = 0;
    host::Vector3 currentTarget;
    bool bReversedFollow = false;
    float reachDistance = 5;
    host::Vector3 lastSavedPos;
    float stuckSince = 0;
    float stuckInterval = 0.1f;
    float stuckIntervalLeft = 0;
    float m_AvoidOtherCarTime = 0;
    float m_AvoidOtherCarSlowdown = 0;
    bool bDriveBackwards = false;
    float maxSpeed = 10;
    float rearDriveTime = 0;
    float steerAngleBias = 0;
    // The three probes, shared by every driver and used within one driver's frame.
    static inline host::Ray raCenter, raRight, raLeft;

    void start() override;
    void update() override;
    void onCollisionStay(const host::Collision& c) override;

    // index -1: the last node when reversed, else node 0.
    void startFollowingPath(house::Polyline* pl, bool newbReversedFollow, int index);
    void onTargetReached();
    void updateStuckDetector();
    static void debugDrawRay(const host::Ray& r, const host::RaycastHit* h, float lookAhead);

    // Whether a target at distance d, with dot = forward · direction to it, counts as reached.
    bool isTargetReached(float d, float dot) const {
        return d < reachDistance || (dot > -0.3f && dot < 0.3f && d < 2 * reachDistance);
    }
    // The bias after a frame: towards 0 by at most 120 degrees a second, then ±30 for a side probe
    // under 15 m, towards the farther side.
    static float nextSteerAngleBias(float bias, float dt, float rightDist, float leftDist);

    static void describe(host::TypeBuilder<VehicleAI>& t);
};

// Starts the driver on its object on a given polyline when the scene starts.
class VehicleAIFollowPathOnStart : public host::Component {
    HOST_COMPONENT(VehicleAIFollowPathOnStart, host::Component)
public:
    host::Ref<house::Polyline> path;
    bool bReversedFollow = false;

    void start() override;
    static void describe(host::TypeBuilder<VehicleAIFollowPathOnStart>& t);
};
