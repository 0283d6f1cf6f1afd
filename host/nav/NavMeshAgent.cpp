/*
 * Holds an agent's settings and its wish to go somewhere, while the path, the crowd membership and
 * the motion live in the world's NavWorld. Enabling registers the agent there, which gives it a
 * slot; disabling or destroying takes it out again. Setters check a value, store it and, where the
 * crowd keeps a copy, push it on; a destination is stored first and then queued for a search.
 * State queries are passed to NavWorld through existing(), which does not create one, so they fall
 * back to neutral answers when there is no navigation.
 */
#include "host/nav/NavMeshAgent.h"

#include <cmath>

#include "host/core/Log.h"
#include "host/nav/NavWorld.h"

namespace host {

HOST_REGISTER(NavMeshAgent)

NavMeshAgent::NavMeshAgent(const NavMeshAgent& other)
    : Component(other),
      m_speed(other.m_speed),
      m_acceleration(other.m_acceleration),
      m_angularSpeed(other.m_angularSpeed),
      m_stoppingDistance(other.m_stoppingDistance),
      m_radius(other.m_radius),
      m_height(other.m_height),
      m_avoidance(other.m_avoidance),
      m_updateRotation(other.m_updateRotation),
      m_stopped(other.m_stopped) {}

// NavWorld keeps a plain pointer to the agent, so an agent still holding a slot must be taken out
// before its memory goes. existing() is used so that tearing down does not create a navigation
// world.
NavMeshAgent::~NavMeshAgent() {
    if (m_navSlot >= 0)
        if (NavWorld* w = NavWorld::existing()) w->removeAgent(*this);
}

void NavMeshAgent::onEnable() {
    if (NavWorld* w = NavWorld::get()) w->addAgent(*this);
}

void NavMeshAgent::onDisable() {
    if (NavWorld* w = NavWorld::existing()) w->removeAgent(*this);
    // The destination goes with the binding: NavWorld asks for a path again for a bound agent that
    // still has one, so a kept destination would send the agent off after it is enabled again.
    m_hasDestination = false;
}

void NavMeshAgent::onValidate() { pushSettings(); }

void NavMeshAgent::pushSettings() {
    // Without a slot there is nothing to update. The stored values are read in full when the agent
    // is next bound.
    if (m_navSlot < 0) return;
    if (NavWorld* w = NavWorld::existing()) w->pushSettings(*this);
}

bool NavMeshAgent::refuse(float v, float lowest, bool inclusive, const char* what) {
    // The finite test comes first because infinity would pass the comparison. `inclusive` decides
    // about the limit itself: a speed of 0 is accepted, a radius of 0 is refused.
    if (std::isfinite(v) && (inclusive ? v >= lowest : v > lowest)) return false;
    Log::warning(std::string("NavMeshAgent: ") + what + " " + std::to_string(v) + " refused");
    return true;
}

void NavMeshAgent::setSpeed(float v) {
    if (refuse(v, 0, true, "speed")) return;
    m_speed = v;
    pushSettings();
}
void NavMeshAgent::setAcceleration(float v) {
    if (refuse(v, 0, true, "acceleration")) return;
    m_acceleration = v;
    pushSettings();
}
void NavMeshAgent::setAngularSpeed(float v) {
    if (refuse(v, 0, true, "angular speed")) return;
    // Not pushed, since the crowd holds no turning speed; NavWorld::followAgents() reads it from
    // here each step. The stopping distance is handled the same way.
    m_angularSpeed = v;
}
void NavMeshAgent::setStoppingDistance(float v) {
    if (refuse(v, 0, true, "stopping distance")) return;
    m_stoppingDistance = v;
}
void NavMeshAgent::setRadius(float v) {
    if (refuse(v, 0, false, "radius")) return;
    m_radius = v;
    pushSettings();
}
void NavMeshAgent::setHeight(float v) {
    if (refuse(v, 0, false, "height")) return;
    m_height = v;
    pushSettings();
}
void NavMeshAgent::setObstacleAvoidance(NavAvoidanceQuality q) {
    m_avoidance = q;
    pushSettings();
}

bool NavMeshAgent::isOnNavMesh() const {
    if (!isActiveAndEnabled() || m_navSlot < 0) return false;
    NavWorld* w = NavWorld::existing();
    // ensureBuilt() can build the mesh inside this query, and a build binds the registered agents,
    // so isBound() has to be asked after it.
    return w && w->ensureBuilt() && w->isBound(*this);
}

bool NavMeshAgent::setDestination(Vector3 p) {
    if (!p.isFinite()) {
        Log::warning("NavMeshAgent: a destination that is not finite refused");
        return false;
    }
    if (!isOnNavMesh()) {
        Log::warning(sceneObject().name() + ": setDestination refused; the navigation agent is not on the mesh");
        return false;
    }
    // Stored before the request, because the search reads destination() when it starts, which may
    // be frames later. existing() cannot be null below, as isOnNavMesh() has just needed it.
    m_destination = p;
    m_hasDestination = true;
    NavWorld::existing()->requestPath(*this);
    return true;
}

Vector3 NavMeshAgent::destination() const { return m_hasDestination ? m_destination : transform().position(); }

bool NavMeshAgent::warp(Vector3 p) {
    if (!p.isFinite()) {
        Log::warning("NavMeshAgent: a warp to a point that is not finite refused");
        return false;
    }
    NavWorld* w = NavWorld::existing();
    if (!isActiveAndEnabled() || m_navSlot < 0 || !w) return false;
    // NavWorld drops the request and the destination before it looks for the mesh, so they are
    // gone even when this returns false.
    return w->warp(*this, p);
}

void NavMeshAgent::resetPath() {
    m_hasDestination = false;
    if (NavWorld* w = NavWorld::existing()) w->resetPath(*this);
}

void NavMeshAgent::setStopped(bool stopped) {
    // Stopping reaches the crowd as a top speed of 0, which is why the path and the destination
    // survive it.
    m_stopped = stopped;
    pushSettings();
}

bool NavMeshAgent::calculatePath(Vector3 p, NavMeshPath& path) const {
    return NavMesh::findPath(transform().position(), p, path);
}

bool NavMeshAgent::pathPending() const {
    NavWorld* w = NavWorld::existing();
    return w && w->pathPending(*this);
}

bool NavMeshAgent::hasPath() const {
    NavWorld* w = NavWorld::existing();
    return w && w->hasPath(*this);
}

float NavMeshAgent::remainingDistance() const {
    NavWorld* w = NavWorld::existing();
    return w ? w->remainingDistance(*this) : 0.0f;
}

Vector3 NavMeshAgent::velocity() const {
    NavWorld* w = NavWorld::existing();
    return w ? w->velocity(*this) : Vector3();
}

const NavMeshPath& NavMeshAgent::path() const {
    // Stands in when there is no navigation world, so the reference returned is valid either way.
    // Otherwise it refers to NavWorld's own record, whose corners are refilled as the agent moves;
    // copy them to keep them.
    static const NavMeshPath none;
    NavWorld* w = NavWorld::existing();
    return w ? w->agentPath(*this) : none;
}

Vector3 NavMeshAgent::pathEnd() const {
    NavWorld* w = NavWorld::existing();
    return w ? w->pathEnd(*this) : transform().position();
}

void NavMeshAgent::describe(TypeBuilder<NavMeshAgent>& t) {
    t.field("speed", &NavMeshAgent::m_speed)
        .field("acceleration", &NavMeshAgent::m_acceleration)
        .field("angularSpeed", &NavMeshAgent::m_angularSpeed)
        .field("stoppingDistance", &NavMeshAgent::m_stoppingDistance)
        .field("radius", &NavMeshAgent::m_radius)
        .field("height", &NavMeshAgent::m_height)
        .field("obstacleAvoidance", &NavMeshAgent::m_avoidance)
        .field("updateRotation", &NavMeshAgent::m_updateRotation)
        .field("isStopped", &NavMeshAgent::m_stopped);
    t.method("resetPath", &NavMeshAgent::resetPath).method("stop", &NavMeshAgent::stop).method("resume",
                                                                                              &NavMeshAgent::resume);
}

}  // namespace host
