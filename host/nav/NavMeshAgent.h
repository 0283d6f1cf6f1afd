// A navigation agent: a component that walks its object over the navigation mesh through the
// crowd, avoiding other agents. Enabling binds it where its object stands; a destination is
// searched asynchronously under the frame's shared path-finding budget ("path pending" until
// then), and the crowd step moves the transform each frame. It turns towards its velocity only
// while moving, so a rotation set while it stands is kept.
#pragma once

#include <cstdint>

#include "host/core/Object.h"
#include "host/nav/NavMesh.h"

namespace host {

// How carefully an agent steers around other agents and obstacles.
#define HOST_NAV_AVOIDANCE(X) X(None, 0) X(Low, 1) X(Medium, 2) X(Good, 3) X(High, 4)
HOST_ENUM(NavAvoidanceQuality, int32_t, HOST_NAV_AVOIDANCE)

class NavMeshAgent : public Component {
    HOST_COMPONENT(NavMeshAgent, Component)
public:
    NavMeshAgent() = default;
    NavMeshAgent(const NavMeshAgent& other);     // settings only; a copy is unbound
    ~NavMeshAgent() override;

    // ---- settings (non-finite or out-of-limit values refused with a warning) ----
    float speed() const { return m_speed; }                          // [Units: m/s] [Limit: >= 0] top speed
    void setSpeed(float v);
    float acceleration() const { return m_acceleration; }            // [Units: m/s²] [Limit: >= 0]
    void setAcceleration(float v);
    float angularSpeed() const { return m_angularSpeed; }            // [Units: degrees/s] [Limit: >= 0]
    void setAngularSpeed(float v);
    float stoppingDistance() const { return m_stoppingDistance; }    // [Units: m] [Limit: >= 0] stops this short of the end
    void setStoppingDistance(float v);
    float radius() const { return m_radius; }                        // [Units: m] [Limit: > 0] for avoidance
    void setRadius(float v);
    float height() const { return m_height; }                        // [Units: m] [Limit: > 0]
    void setHeight(float v);
    NavAvoidanceQuality obstacleAvoidance() const { return m_avoidance; }
    void setObstacleAvoidance(NavAvoidanceQuality q);
    bool updateRotation() const { return m_updateRotation; }         // turn the transform while moving
    void setUpdateRotation(bool on) { m_updateRotation = on; }

    // ---- movement ----
    // Asks for a path to p (or the nearest reachable point). False, with a warning, when the agent
    // is not on the mesh or p is not finite; otherwise the path is pending until the search ends.
    bool setDestination(Vector3 p);
    Vector3 destination() const;                                     // as asked; the agent's position without one
    bool warp(Vector3 p);                                            // moves there at once, path dropped; false off the mesh
    void resetPath();                                                // drops the destination and the path
    bool isStopped() const { return m_stopped; }                     // holds still but keeps its path
    void setStopped(bool stopped);
    void stop() { setStopped(true); }
    void resume() { setStopped(false); }
    // A path from the agent's position to p, computed now (not under the budget).
    bool calculatePath(Vector3 p, NavMeshPath& path) const;

    // ---- state ----
    bool isOnNavMesh() const;                                        // false while disabled or unbound
    bool pathPending() const;
    bool hasPath() const;
    NavMeshPathStatus pathStatus() const { return m_status; }        // of the last path found
    // [Units: m] along the path to its end; 0 without a path; infinity while bound without one but pending
    float remainingDistance() const;
    Vector3 velocity() const;                                        // [Units: m/s] zero when unbound
    const NavMeshPath& path() const;                                 // corners from the agent to the end
    Vector3 pathEnd() const;                                         // where the path ends; the position without one

    static void describe(TypeBuilder<NavMeshAgent>& t);

    // ---- for the navigation part ----
    int navSlot() const { return m_navSlot; }                        // in the world's agent list; -1 when not in it
    void setNavSlot(int i) { m_navSlot = i; }
    bool hasDestination() const { return m_hasDestination; }
    void setStatus(NavMeshPathStatus s) { m_status = s; }
    void clearDestination() { m_hasDestination = false; }
    Vector3 lastWrittenPosition() const { return m_lastWritten; }
    void setLastWrittenPosition(Vector3 p) { m_lastWritten = p; }

protected:
    void onEnable() override;
    void onDisable() override;
    void onValidate() override;

private:
    bool refuse(float v, float lowest, bool inclusive, const char* what);   // true (with a warning) when v is out of range
    void pushSettings();                                                  // into the crowd when bound

    float m_speed = 3.5f;
    float m_acceleration = 8.0f;
    float m_angularSpeed = 120.0f;
    float m_stoppingDistance = 0.0f;
    float m_radius = 0.5f;
    float m_height = 2.0f;
    NavAvoidanceQuality m_avoidance = NavAvoidanceQuality::Medium;
    bool m_updateRotation = true;

    Vector3 m_destination;
    bool m_hasDestination = false;
    bool m_stopped = false;
    NavMeshPathStatus m_status = NavMeshPathStatus::Invalid;
    int m_navSlot = -1;
    Vector3 m_lastWritten;                                               // position the crowd last gave the transform
};

}  // namespace host
