/*
 * Drives a car along the nodes of a polyline by writing the car's inputs in update.
 * startFollowingPath sets the line, the direction and the first target. update probes ahead with
 * three rays, works out speed and steering, and calls onTargetReached at a node, which moves on to
 * the next node or, at a crossroad, onto another road. A stuck detector switches the car between
 * forward and reverse. start has to bind the car first, as update does nothing without it.
 */
#include "ai/VehicleAI.h"

#include <algorithm>
#include <cmath>

#include "ai/VehicleCar.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/math/Mathf.h"
#include "host/physics/Collision.h"
#include "host/render/DebugDraw.h"
#include "house/Polyline.h"
#include "house/PolylineRoad.h"

HOST_REGISTER(VehicleAI)
HOST_REGISTER(VehicleAIFollowPathOnStart)

using host::Vector3;

void VehicleAI::describe(host::TypeBuilder<VehicleAI>& t) {
    t.field("veh", &VehicleAI::veh)
        .field("curLine", &VehicleAI::curLine)
        .field("curRoad", &VehicleAI::curRoad)
        .field("curIndex", &VehicleAI::curIndex)
        .field("currentTarget", &VehicleAI::currentTarget)
        .field("bReversedFollow", &VehicleAI::bReversedFollow)
        .field("reachDistance", &VehicleAI::reachDistance)
        .field("stuckInterval", &VehicleAI::stuckInterval)
        .field("maxSpeed", &VehicleAI::maxSpeed);
}

void VehicleAI::start() { veh = getComponent<VehicleCar>(); }

void VehicleAI::startFollowingPath(house::Polyline* pl, bool newbReversedFollow, int index) {
    curLine = pl;
    curRoad = pl ? pl->getComponent<house::PolylineRoad>() : nullptr;
    bReversedFollow = newbReversedFollow;
    // An empty polyline gives no target: the driver keeps what it had.
    if (!pl || pl->nodes.empty()) return;
    // -1 asks for the end where the run begins: the last node when reversed, otherwise node 0.
    if (index == -1) index = newbReversedFollow ? pl->getLastPointIndex() : 0;
    if (!pl->isValidIndex(index)) return;
    curIndex = index;
    currentTarget = pl->getWorldPoint(index);
}

void VehicleAI::onTargetReached() {
    house::Polyline* line = curLine.get();
    if (!line) return;
    // Kept because curIndex is about to step off the line, while the crossroad lookup needs the
    // end node just reached.
    const int oldIndex = curIndex;
    curIndex += bReversedFollow ? -1 : 1;
    if (line->isValidIndex(curIndex)) {
        currentTarget = line->getWorldPoint(curIndex);
        bDriveBackwards = false;
        return;
    }
    // The road ends here; without a road or an exit the driver keeps its last target.
    house::PolylineRoad* road = curRoad.get();
    house::PolylineCrossroad* cross = road ? road->getCrossroadFor(oldIndex) : nullptr;
    if (!cross) return;
    std::vector<house::PolylineRoad*> exits = cross->findExitsFor(road);
    if (exits.empty()) return;
    house::PolylineRoad* next = exits[host::Random::range(0, static_cast<int>(exits.size()))];
    house::Polyline* nextLine = next->polyline.get();
    if (!nextLine) return;
    host::Log::info("Changing path from " + road->sceneObject().name() + " to " + nextLine->sceneObject().name());
    // The next road is entered at the end that touches this crossroad: forward from node 0 if it
    // starts here, otherwise reversed from its last node.
    startFollowingPath(nextLine, next->start.get() != cross, -1);
}

void VehicleAI::updateStuckDetector() {
    stuckIntervalLeft -= host::Time::deltaTime();
    if (stuckIntervalLeft > 0) return;
    // The position is compared once per stuckInterval. A move of more than 0.25 m saves the new
    // place and puts stuckSince back to -1; otherwise it rises by 0.1 from 0, so three checks in a
    // row without movement give 0.3.
    stuckIntervalLeft = stuckInterval;
    const Vector3 p = transform().position();
    if (Vector3::distance(p, lastSavedPos) > 0.25f) {
        lastSavedPos = p;
        stuckSince = -1;
    } else {
        stuckSince = std::max(stuckSince, 0.0f) + 0.1f;
    }
}

void VehicleAI::debugDrawRay(const host::Ray& r, const host::RaycastHit* h, float lookAhead) {
    if (h)
        host::DebugDraw::line(r.origin, h->point, host::Color::red(), 0.1f);
    else
        host::DebugDraw::line(r.origin, r.getPoint(lookAhead), host::Color::green(), 0.1f);
}

float VehicleAI::nextSteerAngleBias(float bias, float dt, float rightDist, float leftDist) {
    // The bias fades at 120 degrees per second, so 30 degrees are gone 0.25 s after both sides are
    // free. A hit on either side sets it afresh, 30 degrees towards the side with more room;
    // positive is right, and equal distances steer left.
    bias = host::mathf::moveTowardsAngle(bias, 0.0f, 120.0f * dt);
    if (rightDist < kProbeLength || leftDist < kProbeLength) bias = rightDist > leftDist ? 30.0f : -30.0f;
    return bias;
}

namespace {
float probe(const host::Ray& r, int mask) {
    host::RaycastHit hit;
    const bool got = host::Physics::raycast(r, &hit, VehicleAI::kProbeLength, mask);
    VehicleAI::debugDrawRay(r, got ? &hit : nullptr, VehicleAI::kProbeLength);
    // kNoHit must not be below kProbeLength, since callers take a smaller distance for an
    // obstacle.
    return got ? hit.distance : VehicleAI::kNoHit;
}
}  // namespace

void VehicleAI::update() {
    VehicleCar* car = veh.get();
    // The player drives this car now; two drivers would fight over its inputs.
    if (!car || car->hasPlayerDriver()) return;
    const float dt = host::Time::deltaTime();
    const float now = host::Time::time();
    updateStuckDetector();

    const host::Transform& t = transform();
    const Vector3 fwd = t.forward(), right = t.right();
    // The rays start 1.5 m ahead of the origin and 0.5 m up. The side rays begin 1 m to either
    // side and fan out by about 11 degrees, because 0.2 is the tangent of that angle.
    const Vector3 centre = t.position() + fwd * 1.5f + t.up() * 0.5f;
    raCenter = host::Ray(centre, fwd);
    raRight = host::Ray(centre + right, (fwd + right * 0.2f).normalized());
    raLeft = host::Ray(centre - right, (fwd - right * 0.2f).normalized());
    const int mask = host::LayerMask::getMask({"Default", "Vehicle"});
    const float dCentre = probe(raCenter, mask);
    const float dRight = probe(raRight, mask);
    const float dLeft = probe(raLeft, mask);

    // The slowdown holds for 1 s after the last hit, so the limit doesn't jump back the moment an
    // obstacle slips off the ray. With maxSpeed 10 the limit is 1 for an obstacle closer than 1 m
    // and 3 for one further off within probe length.
    if (dCentre < 1.0f) {
        m_AvoidOtherCarTime = now + 1.0f;
        m_AvoidOtherCarSlowdown = 0.1f;
    } else if (dCentre < kProbeLength) {
        m_AvoidOtherCarTime = now + 1.0f;
        m_AvoidOtherCarSlowdown = 0.3f;
    }
    steerAngleBias = nextSteerAngleBias(steerAngleBias, dt, dRight, dLeft);

    float limit = maxSpeed;
    if (now < m_AvoidOtherCarTime) limit *= m_AvoidOtherCarSlowdown;

    car->inputVertical = 0;
    car->inputBrake = false;
    // Reversing takes priority over the speed limit.
    if (bDriveBackwards) {
        car->inputVertical = -1;
    } else if (limit > car->currentSpeed) {
        car->inputVertical = 1;
    } else {
        car->inputBrake = true;
        car->inputVertical = -1;
    }

    if (bDriveBackwards) {
        // Time spent reversing adds up here and ends the reversal after kRearDriveTime; a forward
        // frame sets it back to 0.
        rearDriveTime += dt;
        if (rearDriveTime > kRearDriveTime) bDriveBackwards = false;
    } else {
        rearDriveTime = 0;
    }

    // Brought to the car's own height, so that a node above or below it changes neither the
    // distance nor the heading.
    currentTarget.y = t.position().y;
    Vector3 local = t.inverseTransformPoint(currentTarget);
    local.y = 0;
    const float d = local.magnitude();
    // 0 is straight ahead and positive is right. Full lock comes at 30 degrees: a target at 45 is
    // clamped to 1, while 15 with a bias of -30 gives -0.5.
    const float angle = std::atan2(local.x, local.z) * host::mathf::Rad2Deg;
    car->inputHorizontal = host::mathf::clamp((angle + steerAngleBias) / 30.0f, -1.0f, 1.0f);
    host::DebugDraw::line(t.position(), currentTarget, host::Color::green(), 0.1f);

    // 1 when the target lies straight ahead, and negative once the car has passed it.
    const float dot = Vector3::dot(fwd, (currentTarget - t.position()).normalized());
    if (isTargetReached(d, dot)) onTargetReached();

    // Works both ways: a car stuck while reversing goes forward again. Clearing stuckSince makes
    // the next switch wait for a new count.
    if (stuckSince > kStuckTime) {
        stuckSince = -1;
        bDriveBackwards = !bDriveBackwards;
    }
}

void VehicleAI::onCollisionStay(const host::Collision& c) {
    host::SceneObject* other = c.gameObject.get();
    if (!other || !other->getComponent<VehicleAI>()) return;
    m_AvoidOtherCarTime = host::Time::time() + 1.0f;
    const Vector3 to = other->transform().position() - transform().position();
    // Another car in the front half halves the limit, while one behind leaves it whole, so in a
    // rear contact the leading car pulls away as the following one slows.
    m_AvoidOtherCarSlowdown = Vector3::angle(transform().forward(), to) < 90.0f ? 0.5f : 1.0f;
}

void VehicleAIFollowPathOnStart::describe(host::TypeBuilder<VehicleAIFollowPathOnStart>& t) {
    t.field("path", &VehicleAIFollowPathOnStart::path).field("bReversedFollow", &VehicleAIFollowPathOnStart::bReversedFollow);
}

void VehicleAIFollowPathOnStart::start() {
    // -1 leaves the starting end to startFollowingPath, which picks it by direction.
    if (VehicleAI* ai = getComponent<VehicleAI>()) ai->startFollowingPath(path.get(), bReversedFollow, -1);
}
