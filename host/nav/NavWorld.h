// The Recast/Detour side of one world's navigation: the source geometry, the tile-cache build and
// its baked form, the mesh, the crowd, the agents' path requests and the carved obstacles.
// Internal to host/nav: only its sources include this header (and through it Recast and Detour).
//
// A build (NavWorld::rebuild):
//   1. sources: navigation-static colliders and meshes become one triangle soup (NavSources.cpp);
//   2. its checksum picks a matching baked blob from the loaded scenes, or else
//   3. each tile is voxelized, filtered, eroded by the agent radius and split into height layers,
//      each layer deflated into a tile-cache tile (NavBuild.cpp);
//   4. the tile cache gets the tiles and the carved obstacles and builds the Detour tiles;
//   5. the crowd is made anew and every enabled agent is bound again where it stands.
// A frame (NavWorld::step): moved or changed obstacles are carved anew and the tiles they touch
// rebuilt; agents whose corridors lost polygons re-plan; path requests run under the shared
// iteration budget; then the crowd step, and the transforms follow their agents.
#pragma once

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/core/Base64.h"
#include "host/core/World.h"
#include "host/nav/NavMesh.h"
#include "host/nav/NavMeshAgent.h"
#include "host/nav/NavMeshObstacle.h"

namespace host {

class BuildContext;

// ---- sources -------------------------------------------------------------------------------

// Triangles in world space, wound so that cross(b - a, c - a) points out of the surface.
struct NavSource {
    std::vector<float> verts;   // [(x, y, z) * vertex count]
    std::vector<int> tris;      // [(a, b, c) * triangle count]
    Vector3 bmin, bmax;         // valid while there is a triangle
    int triangleCount() const { return static_cast<int>(tris.size() / 3); }
};

NavSource gatherNavSources();                                             // from the current world
uint64_t navSourceChecksum(const NavSource& src, const NavMeshSettings& s);

// ---- tile-cache layers ---------------------------------------------------------------------

// What a build or a bake gives the tile cache.
struct NavTileSet {
    NavMeshSettings settings;
    uint64_t sourceChecksum = 0;
    Vector3 origin;                             // minimum corner of the tile grid
    float heightMin = 0, heightMax = 0;         // [Units: m] of the sources
    int tilesX = 0, tilesZ = 0;
    std::vector<std::vector<uint8_t>> layers;   // dtTileCache tiles: layer header, then deflated data
};

// Deflates tile-cache layers with zlib (fast level).
class NavCompressor : public dtTileCacheCompressor {
public:
    int maxCompressedSize(const int bufferSize) override;
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override;
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override;
};

// Every area walkable: every polygon gets area 0 and flag 1.
class NavMeshProcess : public dtTileCacheMeshProcess {
public:
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;
};

// Voxelizes the sources into tile-cache layers. False (logged) when the grid is too large.
bool buildNavTiles(const NavSource& src, const NavMeshSettings& s, BuildContext& ctx, NavTileSet& out);

std::vector<uint8_t> writeNavBlob(const NavTileSet& tiles);
enum class NavBlobCheck { Matches, Stale, Corrupt };
// Reads a blob; Stale when intact but made for other sources or settings. `why` says what was wrong.
NavBlobCheck readNavBlob(std::span<const uint8_t> blob, uint64_t sourceChecksum, const NavMeshSettings& s,
                         NavTileSet& out, std::string& why);


// ---- the world's navigation ------------------------------------------------------------------

class NavWorld : public NavigationScene {
public:
    static constexpr int kMaxPathPolys = 2048;        // longest polygon path a search keeps
    static constexpr int kCornerPolys = 256;          // polygons an agent's corridor holds
    static constexpr float kArrivalTolerance = 0.05f; // [Units: m] this close to the end is there

    NavWorld();
    ~NavWorld() override;
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    static NavWorld* existing();                      // the current world's, or null
    static NavWorld* get();                           // made on first use; null without a world

    // ---- NavigationScene ----
    void sceneLoaded() override;
    void step(float dt) override;

    // ---- mesh ----
    bool ensureBuilt();                               // builds when none was built; true when a mesh is in place
    bool rebuild(BuildContext* ctx);
    bool isBuilt() const { return m_built; }
    const NavMeshSettings& settings() const { return m_settings; }
    void setSettings(const NavMeshSettings& s) { m_settings = s; m_built = false; }
    const NavMeshBuildStats& stats() const { return m_stats; }
    std::vector<uint8_t> bake() const;
    uint64_t currentSourceChecksum() const;
    const dtNavMesh* mesh() const { return m_mesh; }
    dtNavMeshQuery* query() const { return m_query; }
    const dtQueryFilter& filter() const { return m_filter; }
    // Nearest polygon within the half extents; 0 when none.
    dtPolyRef nearestPoly(Vector3 p, Vector3 halfExtents, Vector3* nearest) const;
    bool nearestPoint(Vector3 p, float maxDistance, Vector3& out) const;   // true 3D distance
    bool findPath(Vector3 a, Vector3 b, NavMeshPath& path) const;

    int iterationsPerFrame() const { return m_iterationsPerFrame; }
    void setIterationsPerFrame(int n) { m_iterationsPerFrame = n; }
    void setDrawEveryFrame(bool on) { m_drawEveryFrame = on; }
    void drawMesh(Color color, float duration) const;

    // ---- agents ----
    void addAgent(NavMeshAgent& a);                   // enabled: bound now when a mesh is in place
    void removeAgent(NavMeshAgent& a);                // disabled or destroyed
    bool bind(NavMeshAgent& a, Vector3 position);     // into the crowd at the nearest point; false off the mesh
    bool warp(NavMeshAgent& a, Vector3 position);
    void requestPath(NavMeshAgent& a);                // queued under the budget
    void resetPath(NavMeshAgent& a);
    void pushSettings(NavMeshAgent& a);
    bool isBound(const NavMeshAgent& a) const;
    bool pathPending(const NavMeshAgent& a) const;
    bool hasPath(const NavMeshAgent& a) const;
    float remainingDistance(const NavMeshAgent& a) const;
    Vector3 velocity(const NavMeshAgent& a) const;
    const NavMeshPath& agentPath(const NavMeshAgent& a) const;
    Vector3 pathEnd(const NavMeshAgent& a) const;

    // ---- obstacles ----
    void addObstacle(NavMeshObstacle& o);
    void removeObstacle(NavMeshObstacle& o);

private:
    struct AgentRecord {
        NavMeshAgent* agent = nullptr;                // borrowed: it leaves before it goes
        int crowdIndex = -1;
        bool requested = false;                       // in the request queue
        bool searching = false;                       // the queue's head, its search under way
        bool arrived = false;                         // within its stopping distance: holds still
        bool truncated = false;                       // the path was longer than the corridor holds
        bool hasPath = false;
        Vector3 end;                                  // where the path ends (the goal, or nearest reachable)
        Vector3 searchStart;                          // where the search under way started
        Vector3 goal;                                 // the destination snapped onto the mesh
        dtPolyRef goalRef = 0;
        mutable uint64_t cornersFrame = UINT64_MAX;   // frame the corners below were computed in
        mutable NavMeshPath path;
        mutable float remaining = 0;
    };
    struct ObstacleRecord {
        NavMeshObstacle* obstacle = nullptr;          // borrowed
        dtObstacleRef carved = 0;                     // in the tile cache; 0 when not carved
        bool offMesh = false;                         // carving, but nothing of the grid under it
        int crowdIndex = -1;                          // not carved: a still crowd member agents steer around
        Vector3 position;                             // pose it was placed at
        float yaw = 0;
        uint32_t version = 0;
        bool dirty = true;
        bool refused = false;                         // could not be placed; tried again once changed
    };

    // One build; `bakeFailed` when the matching bake proved corrupt past its checks (built anew then).
    bool build(BuildContext& ctx, bool useBake, bool& bakeFailed);
    void freeMesh();
    bool makeCrowd(int capacity);
    AgentRecord* recordOf(const NavMeshAgent& a);
    const AgentRecord* recordOf(const NavMeshAgent& a) const;
    void cancelRequest(int slot);
    void unbind(AgentRecord& r);
    void bindAll();
    void applyPath(AgentRecord& r, const dtPolyRef* polys, int count, Vector3 startPos, bool reachesGoal);
    void runRequests();
    void syncObstacles();
    bool placeObstacle(ObstacleRecord& r);
    bool clipToGrid(Vector3& center, Vector3& half, float yawDegrees) const;
    void unplaceObstacle(ObstacleRecord& r);
    void updateTileCache();
    void holdObstacles();
    void repairCorridors();
    void followAgents(float dt);
    void refreshCorners(const AgentRecord& r) const;
    Vector3 bindExtents() const;
    Vector3 goalExtents() const;

    NavMeshSettings m_settings;
    bool m_built = false;
    NavMeshBuildStats m_stats;
    NavTileSet m_tiles;                               // kept for baking
    dtNavMesh* m_mesh = nullptr;                      // owned (dtFreeNavMesh)
    dtTileCache* m_cache = nullptr;                   // owned (dtFreeTileCache)
    dtNavMeshQuery* m_query = nullptr;                // owned: immediate queries
    dtNavMeshQuery* m_sliceQuery = nullptr;           // owned: the agents' searches, sliced over frames
    dtCrowd* m_crowd = nullptr;                       // owned
    int m_crowdCapacity = 0;
    dtQueryFilter m_filter;
    std::unique_ptr<dtTileCacheAlloc> m_alloc;
    NavCompressor m_compressor;
    NavMeshProcess m_process;
    bool m_meshChanged = false;                       // tiles were rebuilt this frame

    std::vector<AgentRecord> m_agents;                // enabled agents by slot; agent null where free
    std::deque<int> m_requests;                       // agent slots; first come, first searched
    std::vector<ObstacleRecord> m_obstacles;          // enabled obstacles by slot; obstacle null where free
    int m_iterationsPerFrame = 100;
    bool m_drawEveryFrame = false;
};

}  // namespace host
