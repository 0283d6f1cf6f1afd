// The navigation mesh of the current world: its build settings, path and nearest-point queries,
// the shared path-finding budget, baking and debug drawing. Headers here never include Recast or
// Detour.
//
// The mesh is built from navigation-static sources: enabled, non-trigger colliders on active
// objects marked static, and the meshes of static objects that carry no such collider. It is
// built when a scene has finished loading (or at the first query when none was built yet), as
// tile-cache layers, for one agent type; every area is walkable. A baked blob stored in a loaded
// scene (NavMeshData) is loaded instead when it matches the sources.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "host/core/Reflection.h"
#include "host/math/Math.h"

namespace host {

class BuildContext;

// One agent type and the voxel grid it is built on.
struct NavMeshSettings {
    float agentRadius = 0.5f;     // [Units: m] [Limit: > 0] walls are kept this far off
    float agentHeight = 1.8f;     // [Units: m] [Limit: > 0] the clearance a walkable cell needs
    float agentClimb = 0.4f;      // [Units: m] [Limit: >= 0] steps up to this height are walked over
    float agentSlope = 45.0f;     // [Units: degrees] [Limit: 0..90] steeper surfaces are not walkable
    float cellSize = 0.25f;       // [Units: m] [Limit: > 0] horizontal voxel size
    float cellHeight = 0.2f;      // [Units: m] [Limit: > 0] vertical voxel size
    int tileSize = 48;            // [Units: cells] [Limit: 16..200] edge of one tile-cache tile
    int maxObstacles = 2048;      // [Limit: >= 1] carved obstacles the tile cache holds at once

    bool operator==(const NavMeshSettings&) const = default;
    bool isValid() const;         // every field inside its limits and finite
};

#define HOST_NAV_PATH_STATUS(X) X(Complete, 0) X(Partial, 1) X(Invalid, 2)
HOST_ENUM(NavMeshPathStatus, int32_t, HOST_NAV_PATH_STATUS)

// A path as corners from start to end, reused across queries: a query overwrites it and keeps
// its storage. Partial: the end is the reachable point nearest the goal.
class NavMeshPath {
public:
    NavMeshPathStatus status() const { return m_status; }
    const std::vector<Vector3>& corners() const { return m_corners; }   // empty while Invalid
    void clear();                                                       // Invalid, no corners
    float length() const;                                               // [Units: m] along the corners

    // ---- for the navigation part ----
    void set(NavMeshPathStatus status) { m_status = status; }
    std::vector<Vector3>& editableCorners() { return m_corners; }

private:
    NavMeshPathStatus m_status = NavMeshPathStatus::Invalid;
    std::vector<Vector3> m_corners;
};

// The answer of a nearest-point query.
struct NavMeshHit {
    Vector3 position;             // the point on the mesh
    float distance = std::numeric_limits<float>::infinity();   // [Units: m] from the query point
    bool hit = false;
};

// What the last build did.
struct NavMeshBuildStats {
    int sourceTriangles = 0;
    int tiles = 0;                // tile-cache columns
    int layers = 0;               // tile-cache layers (compressed tiles)
    int polygons = 0;
    bool fromBake = false;        // loaded from a matching baked blob
    double milliseconds = 0;      // wall time of the whole build
};

class NavMesh {
public:
    // ---- settings and build ----
    static const NavMeshSettings& settings();
    static bool setSettings(const NavMeshSettings& s);   // invalid settings refused with a warning; the mesh is rebuilt
    // Builds now from the loaded scenes' sources (or a matching bake); stages log and time
    // themselves through ctx when one is given. True when the mesh has polygons.
    static bool rebuild(BuildContext* ctx = nullptr);
    static bool isBuilt();                               // a build (perhaps empty) is in place
    static NavMeshBuildStats lastBuildStats();
    static uint64_t sourceChecksum();                    // of the current sources and settings

    // ---- baking ----
    // The current mesh as a blob: settings, source checksum, the compressed layers and a checksum
    // of it all. Empty when nothing was built.
    static std::vector<uint8_t> bake();

    // ---- queries (all areas) ----
    // The nearest point on the mesh within maxDistance of p; false, with out->hit false, when none.
    static bool nearestPoint(Vector3 p, float maxDistance, NavMeshHit* out);
    // A path from a to b into `path`: Complete, Partial (to the reachable point nearest b) or
    // Invalid when either end is off the mesh. True unless Invalid.
    static bool findPath(Vector3 a, Vector3 b, NavMeshPath& path);

    // ---- path finding of agents ----
    // Search iterations spent on agents' destinations per frame, shared by every agent.
    static int pathfindingIterationsPerFrame();
    static void setPathfindingIterationsPerFrame(int iterations);   // [Limit: >= 1]; others refused

    // ---- debug drawing, through the debug-draw recorder ----
    static void drawMesh(Color color = Color(0.0f, 0.75f, 1.0f, 1.0f), float duration = 0.0f);
    static void drawPath(const NavMeshPath& path, Color color = Color::yellow(), float duration = 0.0f);
    // Every frame after the crowd step: the mesh and every agent's path.
    static void setDrawEveryFrame(bool on);
};

}  // namespace host
