// One world's navigation: building and loading the mesh, binding agents to the crowd, their path
// searches under the shared budget, carved obstacles and the per-frame crowd step.
//
// The crowd only follows corridors here: every search (first paths and re-plans alike) runs in
// our request queue under the frame's iteration budget, and a finished path is handed to the
// crowd agent as its corridor. The crowd's own target requests are never used.
#include "host/nav/NavWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "host/core/BuildContext.h"
#include "host/core/Log.h"
#include "host/math/Mathf.h"

namespace host {

namespace {

// bind() doubles this when the crowd is full: 64, 128, 256 and so on. Uncarved obstacles take
// places in the same crowd.
constexpr int kCrowdInitialCapacity = 64;
constexpr float kMaxAgentRadius = 2.0f;       // [Units: m] the crowd's neighbour grid is sized for it
constexpr int kObstacleBatch = 8;             // changes per tile-cache pass: 8 x 8 touched tiles fit its update list
constexpr int kTileCachePasses = 4096;        // bound on the passes of one obstacle batch
constexpr float kMoveTolerance = 1e-3f;       // [Units: m] a transform moved this far by others is warped
constexpr float kTurnSpeed = 0.1f;            // [Units: m/s] slower agents keep their heading
constexpr float kRearriveMargin = 0.1f;       // [Units: m] an arrived agent pushed this much further walks back
constexpr int kReplanLookahead = 10;          // a truncated corridor shorter than this asks for the rest
constexpr int kQueryNodes = 4096;             // search nodes of the queries
constexpr int kMaxCorners = 256;              // corners of an agent's path as read
constexpr float kGoalSearch = 10.0f;          // [Units: m] a destination off the mesh snaps to the mesh this near

// Detour takes points as three floats in a row, so this relies on x, y and z lying next to each
// other in Vector3.
inline const float* fp(const Vector3& v) { return &v.x; }
inline Vector3 vec(const float* p) { return {p[0], p[1], p[2]}; }

// Rounds down, and gives 0 for both 0 and 1. Fed by nextPow2() it is exact: 5 layers become 8,
// which gives 3 bits.
int ilog2(unsigned v) {
    int r = 0;
    while (v > 1) {
        v >>= 1;
        ++r;
    }
    return r;
}
unsigned nextPow2(unsigned v) {
    unsigned p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Heading in degrees about the vertical axis: 0 along +z, 90 along +x. That is why x comes before
// z in atan2.
float yawOf(const Transform& t) {
    Vector3 f = t.forward();
    return std::atan2(f.x, f.z) * mathf::Rad2Deg;
}

}  // namespace

// ---- lifetime ----------------------------------------------------------------------------------

NavWorld::NavWorld() : m_alloc(std::make_unique<dtTileCacheAlloc>()) {
    // Detour's filter passes a polygon that has at least one included flag and no excluded one, so
    // polygons whose flags are 0 stay out.
    m_filter.setIncludeFlags(0xffff);
    m_filter.setExcludeFlags(0);
}

// Components can outlive this world. With their slots back at -1, their destructors and setters no
// longer call into it.
NavWorld::~NavWorld() {
    for (AgentRecord& r : m_agents)
        if (r.agent) r.agent->setNavSlot(-1);
    for (ObstacleRecord& r : m_obstacles)
        if (r.obstacle) r.obstacle->setSlot(-1);
    freeMesh();
}

// The crowd, the queries and the tile cache go before the mesh they work on. Agent and obstacle
// records stay, so that the next build can bind and place them again; only what referred to the
// freed objects is reset.
void NavWorld::freeMesh() {
    dtFreeCrowd(m_crowd);
    m_crowd = nullptr;
    m_crowdCapacity = 0;
    dtFreeNavMeshQuery(m_query);
    m_query = nullptr;
    dtFreeNavMeshQuery(m_sliceQuery);
    m_sliceQuery = nullptr;
    dtFreeTileCache(m_cache);
    m_cache = nullptr;
    dtFreeNavMesh(m_mesh);
    m_mesh = nullptr;
    for (AgentRecord& r : m_agents) {
        r.crowdIndex = -1;
        r.hasPath = r.requested = r.searching = r.arrived = false;
    }
    m_requests.clear();
    // The carved handles belonged to the freed tile cache, so they are forgotten, not removed.
    // `dirty` makes syncObstacles() place each obstacle in the new one.
    for (ObstacleRecord& r : m_obstacles) {
        r.carved = 0;
        r.crowdIndex = -1;
        r.offMesh = false;
        r.dirty = true;
    }
}

NavWorld* NavWorld::existing() {
    World* w = World::current();
    // The cast relies on the world's navigation scene being a NavWorld, which is what get()
    // installs.
    return w ? static_cast<NavWorld*>(w->navigationScene()) : nullptr;
}

NavWorld* NavWorld::get() {
    World* w = World::current();
    if (!w) return nullptr;
    if (!w->navigationScene()) w->setNavigationScene(std::make_unique<NavWorld>());
    return static_cast<NavWorld*>(w->navigationScene());
}

void NavWorld::sceneLoaded() { rebuild(nullptr); }

// ---- build -------------------------------------------------------------------------------------

bool NavWorld::ensureBuilt() {
    // m_built is set even when a build ends without a mesh, so a failed build is not repeated on
    // each query; a call to rebuild() tries again.
    if (!m_built) rebuild(nullptr);
    return m_mesh != nullptr;
}

uint64_t NavWorld::currentSourceChecksum() const { return navSourceChecksum(gatherNavSources(), m_settings); }

// Runs at most two builds. A bake can match its checksums and still hold a layer that does not
// unpack; build() then reports bakeFailed, and the second run ignores bakes and so cannot report
// it.
bool NavWorld::rebuild(BuildContext* given) {
    BuildContextOrLog ctx(given);
    bool bakeFailed = false;
    bool ok = build(*ctx, true, bakeFailed);
    return bakeFailed ? build(*ctx, false, bakeFailed) : ok;
}

// Gathers the sources, takes the tiles from a matching bake or builds them, then sets up mesh,
// tile cache, queries and crowd, and last binds the agents. False also covers a mesh that was set
// up but has no polygons, so it does not by itself mean that m_mesh is null.
bool NavWorld::build(BuildContext& ctx, bool useBake, bool& bakeFailed) {
    const auto started = std::chrono::steady_clock::now();
    bakeFailed = false;
    NavSource src;
    {
        ScopedBuildTimer timer(&ctx, "navigation: sources");
        src = gatherNavSources();
    }
    const uint64_t checksum = navSourceChecksum(src, m_settings);

    NavTileSet tiles;
    bool fromBake = false;
    std::string bakeOwner;
    // A map can carry a bake for each stage of its loading: one that is out of date is only worth
    // a word when none matches.
    std::vector<std::string> outOfDate;
    if (World* w = useBake ? World::current() : nullptr) {
        for (NavMeshData* d : w->findObjectsOfType<NavMeshData>()) {
            if (d->data().empty()) continue;
            const std::string owner = d->sceneObject().name();
            std::vector<uint8_t> blob;
            if (!base64Decode(d->data(), blob)) {
                ctx.error("Navigation: the baked mesh of " + owner + " is corrupt (it is not base64); building anew");
                continue;
            }
            std::string why;
            NavBlobCheck check = readNavBlob(blob, checksum, m_settings, tiles, why);
            // The first match ends the search. Corrupt bakes are reported on the spot, while
            // out-of-date ones are collected, each text once, until it is known whether another
            // one matches.
            if (check == NavBlobCheck::Matches) {
                fromBake = true;
                bakeOwner = owner;
                break;
            }
            if (check == NavBlobCheck::Corrupt)
                ctx.error("Navigation: the baked mesh of " + owner + " is corrupt (" + why + "); building anew");
            else if (std::string text = "Navigation: the baked mesh of " + owner + " is out of date (" + why + "); building anew";
                     std::find(outOfDate.begin(), outOfDate.end(), text) == outOfDate.end())
                outOfDate.push_back(std::move(text));
        }
    }
    if (!fromBake)
        for (const std::string& line : outOfDate) ctx.info(line);
    if (!fromBake) buildNavTiles(src, m_settings, ctx, tiles);
    tiles.sourceChecksum = checksum;

    // The old mesh stays in use until the new tiles are ready. From here to bindAll() no agent is
    // bound.
    freeMesh();
    m_tiles = std::move(tiles);
    // Must be set before bindAll(): bind() calls ensureBuilt(), which would otherwise start
    // another build from inside this one.
    m_built = true;
    m_meshChanged = true;

    ScopedBuildTimer timer(&ctx, "navigation: tiles");
    const int layerCount = static_cast<int>(m_tiles.layers.size());
    const float tileWorld = m_settings.tileSize * m_settings.cellSize;
    // A polygon reference shares its bits between tile and polygon. With 100 layers the tiles need
    // 7 bits (128), which leaves 22 - 7 = 15 bits, or 32768 polygons a tile. In a 32-bit reference
    // the other 10 bits are the salt, the least Detour accepts.
    const int tileBits = ilog2(nextPow2(static_cast<unsigned>(std::max(1, layerCount))));
    if (tileBits > 16) {
        ctx.error("Navigation: " + std::to_string(layerCount) + " tile layers are more than one mesh holds; the mesh is empty");
        m_tiles.layers.clear();
    }
    dtNavMeshParams np{};
    std::memcpy(np.orig, fp(m_tiles.origin), sizeof(np.orig));
    np.tileWidth = tileWorld;
    np.tileHeight = tileWorld;
    np.maxTiles = 1 << std::min(tileBits, 16);
    np.maxPolys = 1 << (22 - std::min(tileBits, 16));
    m_mesh = dtAllocNavMesh();
    if (!m_mesh || dtStatusFailed(m_mesh->init(&np))) {
        ctx.error("Navigation: could not set up the navigation mesh");
        // Only the mesh needs undoing here, since freeMesh() above has already cleared the rest.
        dtFreeNavMesh(m_mesh);
        m_mesh = nullptr;
        return false;
    }

    dtTileCacheParams tp{};
    std::memcpy(tp.orig, fp(m_tiles.origin), sizeof(tp.orig));
    tp.cs = m_settings.cellSize;
    tp.ch = m_settings.cellHeight;
    tp.width = m_settings.tileSize;
    tp.height = m_settings.tileSize;
    tp.walkableHeight = m_settings.agentHeight;
    tp.walkableRadius = m_settings.agentRadius;
    tp.walkableClimb = m_settings.agentClimb;
    tp.maxSimplificationError = 1.3f;
    tp.maxTiles = std::max(1, static_cast<int>(m_tiles.layers.size()));
    tp.maxObstacles = m_settings.maxObstacles;
    m_cache = dtAllocTileCache();
    // The tile cache keeps the pointers to the allocator, the compressor and the mesh process, so
    // these members have to live as long as it does.
    if (!m_cache || dtStatusFailed(m_cache->init(&tp, m_alloc.get(), &m_compressor, &m_process))) {
        ctx.error("Navigation: could not set up the tile cache");
        freeMesh();
        return false;
    }
    for (const auto& layer : m_tiles.layers) {
        // The cache takes over this memory and frees it with dtFree, hence dtAlloc and a copy;
        // m_tiles keeps its own layers for bake(). When addTile() refuses, the ownership stays
        // here, so the copy is freed below.
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(layer.size()), DT_ALLOC_PERM));
        std::memcpy(data, layer.data(), layer.size());
        if (dtStatusFailed(m_cache->addTile(data, static_cast<int>(layer.size()), DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
            dtFree(data);
            ctx.error("Navigation: a tile layer was refused by the tile cache");
        }
    }

    // Two queries, because a sliced search keeps its nodes in the query from frame to frame. An
    // ordinary findPath() on the same one would overwrite them.
    m_query = dtAllocNavMeshQuery();
    m_sliceQuery = dtAllocNavMeshQuery();
    if (!m_query || !m_sliceQuery || dtStatusFailed(m_query->init(m_mesh, kQueryNodes)) ||
        dtStatusFailed(m_sliceQuery->init(m_mesh, kQueryNodes)) || !makeCrowd(kCrowdInitialCapacity)) {
        ctx.error("Navigation: could not set up the queries and the crowd");
        freeMesh();
        return false;
    }

    // Carved obstacles first, so the tiles they touch are built once with them.
    syncObstacles();
    for (int i = 0; i < m_cache->getTileCount(); ++i) {
        const dtCompressedTile* t = m_cache->getTile(i);
        if (!t || !t->header) continue;
        // Tiles that syncObstacles() has already built are found in the mesh and skipped; building
        // the others here covers the ground without obstacles.
        if (!m_mesh->getTileAt(t->header->tx, t->header->ty, t->header->tlayer) &&
            dtStatusFailed(m_cache->buildNavMeshTile(m_cache->getTileRef(t), m_mesh)) && fromBake) {
            ctx.error("Navigation: the baked mesh of " + bakeOwner + " is corrupt (a layer does not unpack); building anew");
            bakeFailed = true;
            return false;
        }
    }

    m_stats = NavMeshBuildStats{};
    m_stats.sourceTriangles = src.triangleCount();
    m_stats.tiles = m_tiles.tilesX * m_tiles.tilesZ;
    m_stats.layers = static_cast<int>(m_tiles.layers.size());
    // Through a const pointer the call picks Detour's public getTile(); the non-const overload is
    // private.
    const dtNavMesh* mesh = m_mesh;
    for (int i = 0; i < mesh->getMaxTiles(); ++i)
        if (const dtMeshTile* t = mesh->getTile(i); t && t->header) m_stats.polygons += t->header->polyCount;
    m_stats.fromBake = fromBake;
    if (m_stats.polygons == 0) ctx.warning("Navigation: no walkable geometry; the navigation mesh is empty");

    bindAll();
    m_stats.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return m_stats.polygons > 0;
}

std::vector<uint8_t> NavWorld::bake() const {
    // Does not start a build: before the first one, or after one that left no mesh, the result is
    // empty.
    if (!m_built || !m_mesh) return {};
    return writeNavBlob(m_tiles);
}

// Replaces the crowd, so crowd indices handed out earlier mean nothing afterwards; a caller that
// still needs its members must note them first and add them again. On failure the crowd is null
// and the capacity 0.
bool NavWorld::makeCrowd(int capacity) {
    dtFreeCrowd(m_crowd);
    m_crowd = dtAllocCrowd();
    m_crowdCapacity = 0;
    if (!m_crowd || !m_crowd->init(capacity, kMaxAgentRadius, m_mesh)) {
        dtFreeCrowd(m_crowd);
        m_crowd = nullptr;
        return false;
    }
    m_crowdCapacity = capacity;
    // Low, Medium, Good, High: more sample rings and refinement steps each.
    static const unsigned char shapes[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    // Set i serves quality i + 1, as crowdParams() subtracts 1: Low uses set 0, High set 3. Each
    // starts from a copy of set 0, which the first round has already changed; that does no harm,
    // because the four fields changed are assigned anew each time.
    for (int i = 0; i < 4; ++i) {
        dtObstacleAvoidanceParams p = *m_crowd->getObstacleAvoidanceParams(0);
        p.velBias = 0.5f;
        p.adaptiveDivs = shapes[i][0];
        p.adaptiveRings = shapes[i][1];
        p.adaptiveDepth = shapes[i][2];
        m_crowd->setObstacleAvoidanceParams(i, &p);
    }
    return true;
}

void NavWorld::bindAll() {
    for (AgentRecord& r : m_agents) {
        if (!r.agent) continue;
        // Cleared before bind(), whose unbind() would otherwise remove whatever member of the new
        // crowd has the old index.
        r.crowdIndex = -1;
        // Agents with no mesh near them stay registered but unbound. Bound ones search again from
        // scratch, since paths through the old mesh are gone.
        if (bind(*r.agent, r.agent->transform().position()) && r.agent->hasDestination()) requestPath(*r.agent);
    }
}

// ---- queries -----------------------------------------------------------------------------------

Vector3 NavWorld::bindExtents() const {
    // Half extents, so an agent radius of 0.5 gives max(1, 1) = 1 and a box 2 m wide, while 0.8
    // gives 1.6. Small on purpose compared with the goal's: binding moves the agent to the point
    // found.
    float h = std::max(1.0f, m_settings.agentRadius * 2.0f);
    return {h, m_settings.agentHeight, h};
}

Vector3 NavWorld::goalExtents() const { return {kGoalSearch, kGoalSearch, kGoalSearch}; }

// Returns 0 when nothing is in reach, and `nearest` is then left as it was. Detour can report
// success without finding a polygon, so the reference is tested as well as the status.
dtPolyRef NavWorld::nearestPoly(Vector3 p, Vector3 halfExtents, Vector3* nearest) const {
    if (!m_query || !p.isFinite()) return 0;
    dtPolyRef ref = 0;
    Vector3 at = p;
    if (dtStatusFailed(m_query->findNearestPoly(fp(p), fp(halfExtents), &m_filter, &ref, &at.x))) return 0;
    if (ref && nearest) *nearest = at;
    return ref;
}

namespace {
// The polygon point nearest a query point among those a box query visits.
class NearestQuery : public dtPolyQuery {
public:
    NearestQuery(const dtNavMeshQuery& q, Vector3 p) : m_q(q), m_p(p) {}
    // Detour hands over the polygons in batches, so the best one is kept across calls. Squared
    // distances are enough for comparing, and on a tie the first polygon stays.
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            Vector3 c;
            if (dtStatusFailed(m_q.closestPointOnPoly(refs[i], fp(m_p), &c.x, nullptr))) continue;
            float d = (c - m_p).sqrMagnitude();
            if (d < m_best) {
                m_best = d;
                ref = refs[i];
                at = c;
            }
        }
    }
    dtPolyRef ref = 0;
    Vector3 at;

private:
    const dtNavMeshQuery& m_q;
    Vector3 m_p;
    float m_best = INFINITY;
};
}  // namespace

bool NavWorld::nearestPoint(Vector3 p, float maxDistance, Vector3& out) const {
    if (!m_query || m_tiles.layers.empty()) return false;
    // The search box is clipped to the mesh's own box, so a huge reach costs no more than the mesh.
    const float tileWorld = m_settings.tileSize * m_settings.cellSize;
    Vector3 lo(m_tiles.origin.x, m_tiles.heightMin - m_settings.agentHeight, m_tiles.origin.z);
    Vector3 hi(lo.x + m_tiles.tilesX * tileWorld, m_tiles.heightMax + m_settings.agentHeight, lo.z + m_tiles.tilesZ * tileWorld);
    Vector3 boxLo = Vector3::max(lo, p - Vector3::one() * maxDistance);
    Vector3 boxHi = Vector3::min(hi, p + Vector3::one() * maxDistance);
    // The clipped box is turned inside out on an axis where the reach and the mesh do not meet, so
    // nothing can be near enough.
    if (boxLo.x > boxHi.x || boxLo.y > boxHi.y || boxLo.z > boxHi.z) return false;
    Vector3 center = (boxLo + boxHi) * 0.5f, half = (boxHi - boxLo) * 0.5f;
    NearestQuery q(*m_query, p);
    m_query->queryPolygons(fp(center), fp(half), &m_filter, &q);
    // The query covers a box, but maxDistance is a radius. With a reach of 1, a point offset by
    // (0.9, 0, 0.9) is inside the box and yet about 1.27 away, so the real distance is checked
    // again.
    if (!q.ref || Vector3::distance(q.at, p) > maxDistance) return false;
    out = q.at;
    return true;
}

// Searches in one go on m_query, apart from the request queue. The path is cleared first, so a
// false result leaves it without corners.
bool NavWorld::findPath(Vector3 a, Vector3 b, NavMeshPath& path) const {
    path.clear();
    Vector3 start, goal;
    dtPolyRef startRef = nearestPoly(a, bindExtents(), &start);
    dtPolyRef goalRef = nearestPoly(b, goalExtents(), &goal);
    if (!startRef || !goalRef) return false;
    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int n = 0;
    dtStatus st = m_query->findPath(startRef, goalRef, fp(start), fp(goal), &m_filter, polys.data(), &n, kMaxPathPolys);
    if (dtStatusFailed(st) || n == 0) return false;
    // When the goal cannot be reached, Detour returns the way to the polygon it found nearest to
    // it. The last polygon then differs from the goal's, and the path ends at that polygon's point
    // closest to the goal.
    const bool complete = polys[n - 1] == goalRef;
    Vector3 end = goal;
    if (!complete) m_query->closestPointOnPoly(polys[n - 1], fp(goal), &end.x, nullptr);
    std::vector<float> verts(kMaxCorners * 3);
    int count = 0;
    // Turns the polygon corridor into the corner points of the shortest line through it, at most
    // kMaxCorners of them.
    m_query->findStraightPath(fp(start), fp(end), polys.data(), n, verts.data(), nullptr, nullptr, &count, kMaxCorners);
    auto& corners = path.editableCorners();
    for (int i = 0; i < count; ++i) corners.push_back(vec(&verts[i * 3]));
    path.set(complete ? NavMeshPathStatus::Complete : NavMeshPathStatus::Partial);
    return true;
}

// ---- agents ------------------------------------------------------------------------------------

NavWorld::AgentRecord* NavWorld::recordOf(const NavMeshAgent& a) {
    int s = a.navSlot();
    // A slot counts only if its record points back at this very agent. An agent with a stale slot,
    // or one from another world, is treated as unknown.
    return s >= 0 && s < static_cast<int>(m_agents.size()) && m_agents[s].agent == &a ? &m_agents[s] : nullptr;
}

const NavWorld::AgentRecord* NavWorld::recordOf(const NavMeshAgent& a) const {
    return const_cast<NavWorld*>(this)->recordOf(a);
}

void NavWorld::addAgent(NavMeshAgent& a) {
    if (recordOf(a)) return;
    int slot = -1;
    // Free records are reused and the others keep their places, because agents and the request
    // queue refer to records by index.
    for (int i = 0; i < static_cast<int>(m_agents.size()); ++i)
        if (!m_agents[i].agent) {
            slot = i;
            break;
        }
    if (slot < 0) {
        slot = static_cast<int>(m_agents.size());
        m_agents.emplace_back();
    }
    m_agents[slot] = AgentRecord{};
    m_agents[slot].agent = &a;
    a.setNavSlot(slot);
    // Registering does not start a build. Without one the agent waits for bindAll(), set off by
    // step() or by the first call to ensureBuilt().
    if (m_built) bind(a, a.transform().position());
}

void NavWorld::removeAgent(NavMeshAgent& a) {
    AgentRecord* r = recordOf(a);
    if (!r) return;
    // The queue is cleaned while the agent still has its slot, and the crowd index is given up
    // before the record is wiped; after that neither could be found from here.
    cancelRequest(a.navSlot());
    unbind(*r);
    *r = AgentRecord{};
    a.setNavSlot(-1);
}

// Leaves a queued request alone; callers that want it gone call cancelRequest() first.
void NavWorld::unbind(AgentRecord& r) {
    if (r.crowdIndex >= 0 && m_crowd) m_crowd->removeAgent(r.crowdIndex);
    r.crowdIndex = -1;
    r.hasPath = r.arrived = r.truncated = false;
}

void NavWorld::cancelRequest(int slot) {
    if (slot < 0 || slot >= static_cast<int>(m_agents.size())) return;
    AgentRecord& r = m_agents[slot];
    if (!r.requested) return;
    // Removing the head in the middle of its search is fine: the next head has `searching` false,
    // so it initialises the sliced query again and replaces the abandoned state.
    m_requests.erase(std::remove(m_requests.begin(), m_requests.end(), slot), m_requests.end());
    r.requested = r.searching = false;
}

// Translates an agent's settings for the crowd. `holdStill` sets the top speed to 0, which keeps a
// stopped or arrived agent in place while its corridor stays.
static dtCrowdAgentParams crowdParams(const NavMeshAgent& a, bool holdStill) {
    dtCrowdAgentParams p{};
    p.radius = std::min(a.radius(), kMaxAgentRadius);
    p.height = a.height();
    p.maxAcceleration = a.acceleration();
    p.maxSpeed = holdStill ? 0.0f : a.speed();
    // Ranges grow with the clamped radius: 0.5 looks 6 m around for neighbours, while a radius of
    // 3 counts as 2 and looks 24 m.
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_SEPARATION;
    if (a.obstacleAvoidance() != NavAvoidanceQuality::None) {
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        p.obstacleAvoidanceType = static_cast<unsigned char>(static_cast<int>(a.obstacleAvoidance()) - 1);
    }
    return p;
}

// Puts the agent into the crowd at the mesh point nearest to `position` and moves its transform
// there. Afterwards it is bound without a path; the caller asks for one if there is a destination.
// When no mesh is near, it is left unbound and false is returned.
bool NavWorld::bind(NavMeshAgent& a, Vector3 position) {
    AgentRecord* r = recordOf(a);
    if (!r) return false;
    if (!ensureBuilt()) return false;
    r = recordOf(a);   // a build binds every agent anew; this one is bound again below
    unbind(*r);
    Vector3 at;
    if (!nearestPoly(position, bindExtents(), &at)) {
        Log::warning(a.sceneObject().name() + ": the navigation agent is not on the mesh");
        return false;
    }
    dtCrowdAgentParams p = crowdParams(a, a.isStopped());
    int idx = m_crowd->addAgent(fp(at), &p);
    if (idx < 0) {
        // Full: a crowd twice the size, every bound agent moved over where it stands.
        std::vector<std::pair<int, Vector3>> bound;
        // Positions are read before makeCrowd(), which frees the crowd that holds them.
        for (int i = 0; i < static_cast<int>(m_agents.size()); ++i)
            if (m_agents[i].agent && m_agents[i].crowdIndex >= 0)
                bound.emplace_back(i, vec(m_crowd->getAgent(m_agents[i].crowdIndex)->npos));
        std::vector<int> obstacles;
        for (int i = 0; i < static_cast<int>(m_obstacles.size()); ++i)
            if (m_obstacles[i].crowdIndex >= 0) obstacles.push_back(i);
        if (!makeCrowd(m_crowdCapacity * 2)) return false;
        for (auto& [slot, pos] : bound) {
            AgentRecord& o = m_agents[slot];
            // Added with the new agent's parameters just to get a place; its own follow at once.
            // Its old path does not move over, so one with a destination is queued again.
            o.crowdIndex = m_crowd->addAgent(fp(pos), &p);
            dtCrowdAgentParams op = crowdParams(*o.agent, o.agent->isStopped() || o.arrived);
            m_crowd->updateAgentParameters(o.crowdIndex, &op);
            o.hasPath = o.arrived = false;
            cancelRequest(slot);
            if (o.agent->hasDestination()) requestPath(*o.agent);
        }
        for (int i : obstacles) {
            // The old index is dropped without a removal, since that crowd is gone.
            // syncObstacles() adds the obstacle to the new one because it is dirty.
            m_obstacles[i].crowdIndex = -1;
            m_obstacles[i].dirty = true;
        }
        idx = m_crowd->addAgent(fp(at), &p);
        if (idx < 0) return false;
    }
    r->crowdIndex = idx;
    r->hasPath = r->arrived = r->truncated = false;
    r->end = at;
    // Marks the cached corners as stale: no frame count reaches this value, so refreshCorners()
    // works them out at the next query.
    r->cornersFrame = UINT64_MAX;
    a.transform().setPosition(at);
    // Read back from the transform instead of copied from `at`, so that step() later compares like
    // with like when it looks for moves made by others.
    a.setLastWrittenPosition(a.transform().position());
    return true;
}

bool NavWorld::warp(NavMeshAgent& a, Vector3 position) {
    AgentRecord* r = recordOf(a);
    if (!r) return false;
    cancelRequest(a.navSlot());
    a.clearDestination();
    return bind(a, position);
}

// A slot is in the queue at most once, with `requested` as the mark. Asking again keeps the
// agent's place, so a destination changed every frame does not push it to the back. Unbound agents
// are not queued; a later bind is followed by a new request.
void NavWorld::requestPath(NavMeshAgent& a) {
    AgentRecord* r = recordOf(a);
    if (!r || r->crowdIndex < 0) return;
    r->arrived = false;
    if (r->requested) {
        r->searching = false;   // the head starts over with the new destination
        return;
    }
    r->requested = true;
    m_requests.push_back(a.navSlot());
}

void NavWorld::resetPath(NavMeshAgent& a) {
    AgentRecord* r = recordOf(a);
    if (!r) return;
    cancelRequest(a.navSlot());
    // The agent stays in the crowd and bound; it merely has no target any more.
    if (r->crowdIndex >= 0) m_crowd->resetMoveTarget(r->crowdIndex);
    r->hasPath = r->arrived = r->truncated = false;
    r->cornersFrame = UINT64_MAX;
}

void NavWorld::pushSettings(NavMeshAgent& a) {
    AgentRecord* r = recordOf(a);
    if (!r || r->crowdIndex < 0) return;
    // Arrival is included, or changing a setting on an agent that stands at its end would give it
    // back its speed.
    dtCrowdAgentParams p = crowdParams(a, a.isStopped() || r->arrived);
    m_crowd->updateAgentParameters(r->crowdIndex, &p);
}

bool NavWorld::isBound(const NavMeshAgent& a) const {
    const AgentRecord* r = recordOf(a);
    return r && r->crowdIndex >= 0;
}

bool NavWorld::pathPending(const NavMeshAgent& a) const {
    const AgentRecord* r = recordOf(a);
    return r && r->requested;
}

bool NavWorld::hasPath(const NavMeshAgent& a) const {
    const AgentRecord* r = recordOf(a);
    return r && r->crowdIndex >= 0 && r->hasPath;
}

Vector3 NavWorld::velocity(const NavMeshAgent& a) const {
    const AgentRecord* r = recordOf(a);
    if (!r || r->crowdIndex < 0) return {};
    return vec(m_crowd->getAgent(r->crowdIndex)->vel);
}

void NavWorld::refreshCorners(const AgentRecord& r) const {
    uint64_t frame = Time::frameCount();
    // Corners and remaining distance are worked out at most once a frame for each agent, and then
    // only when asked for. Code that changes the path or the position sets cornersFrame to
    // UINT64_MAX to force a new reading within the frame.
    if (r.cornersFrame == frame) return;
    r.cornersFrame = frame;
    auto& corners = r.path.editableCorners();
    corners.clear();
    r.remaining = 0;
    r.path.set(r.agent->pathStatus());
    if (r.crowdIndex < 0 || !r.hasPath) return;
    dtCrowdAgent* ag = m_crowd->getEditableAgent(r.crowdIndex);
    std::vector<float> verts(kMaxCorners * 3);
    std::vector<unsigned char> flags(kMaxCorners);
    std::vector<dtPolyRef> polys(kMaxCorners);
    int n = ag->corridor.findCorners(verts.data(), flags.data(), polys.data(), kMaxCorners, m_query,
                             m_crowd->getFilter(0));
    Vector3 prev = vec(ag->npos);
    // The agent's own position leads the list, and the remaining distance adds up the legs from
    // there: (0,0,0), (3,0,0), (3,0,4) gives 3 + 4 = 7.
    corners.push_back(prev);
    for (int i = 0; i < n; ++i) {
        Vector3 c = vec(&verts[i * 3]);
        r.remaining += Vector3::distance(prev, c);
        corners.push_back(c);
        prev = c;
    }
    // An agent counted as arrived may stand a hair off the end; it reports exactly 0, so callers
    // can compare with that.
    if (r.arrived && r.remaining <= kArrivalTolerance) r.remaining = 0;
}

float NavWorld::remainingDistance(const NavMeshAgent& a) const {
    const AgentRecord* r = recordOf(a);
    if (!r || r->crowdIndex < 0) return 0;
    // Infinity is reported only while the first path is pending, so that "distance below x" does
    // not hold too early. An agent that re-plans still has its old path and reports the length of
    // that.
    if (!r->hasPath) return r->requested ? std::numeric_limits<float>::infinity() : 0.0f;
    refreshCorners(*r);
    return r->remaining;
}

const NavMeshPath& NavWorld::agentPath(const NavMeshAgent& a) const {
    static const NavMeshPath none;
    const AgentRecord* r = recordOf(a);
    if (!r) return none;
    refreshCorners(*r);
    return r->path;
}

Vector3 NavWorld::pathEnd(const NavMeshAgent& a) const {
    const AgentRecord* r = recordOf(a);
    if (!r || !r->hasPath) return a.transform().position();
    return r->end;
}

// ---- path requests -----------------------------------------------------------------------------

void NavWorld::applyPath(AgentRecord& r, const dtPolyRef* polys, int count, Vector3 startPos, bool reachesGoal) {
    // The found path is written straight into the crowd's agent. `count` must be at least 1, as
    // the first and the last polygon are read; runRequests() drops empty results before this.
    dtCrowdAgent* ag = m_crowd->getEditableAgent(r.crowdIndex);
    Vector3 end = r.goal;
    if (!reachesGoal) m_sliceQuery->closestPointOnPoly(polys[count - 1], fp(r.goal), &end.x, nullptr);
    // The agent may have walked on while the search ran: the corridor starts where the search
    // did and is then moved to where the agent stands, which merges the polygons it crossed.
    const bool startsHere = ag->corridor.getFirstPoly() == polys[0];
    ag->corridor.reset(polys[0], startsHere ? ag->npos : fp(startPos));
    // A longer path is cut to kCornerPolys polygons and marked as truncated below; followAgents()
    // asks for the rest when the agent nears the end of the piece.
    ag->corridor.setCorridor(fp(end), polys, std::min(count, kCornerPolys));
    if (!startsHere) {
        ag->corridor.movePosition(ag->npos, m_query, m_crowd->getFilter(0));
        std::memcpy(ag->npos, ag->corridor.getPos(), sizeof(ag->npos));
    }
    // The cached walls around the agent were gathered for the old corridor; clearing them makes
    // the crowd collect them anew.
    ag->boundary.reset();
    // These fields tell the crowd that it has a target and a finished path. With no queue
    // reference and no replan flag it follows the corridor without starting a search of its own.
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    ag->targetRef = ag->corridor.getLastPoly();
    std::memcpy(ag->targetPos, ag->corridor.getTarget(), sizeof(ag->targetPos));
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0;
    r.truncated = count > kCornerPolys;
    r.hasPath = true;
    r.arrived = false;
    r.end = end;
    r.cornersFrame = UINT64_MAX;
    r.agent->setStatus(reachesGoal ? NavMeshPathStatus::Complete : NavMeshPathStatus::Partial);
}

// Serves the queue in order, one search at a time, so only the head can be in the middle of a
// search. Starting costs 1 and each iteration 1: with a budget of 100, a search of 30 iterations
// leaves 69 for the next agent.
void NavWorld::runRequests() {
    int budget = m_iterationsPerFrame;
    std::vector<dtPolyRef> polys;
    while (budget > 0 && !m_requests.empty()) {
        const int slot = m_requests.front();
        AgentRecord& r = m_agents[slot];
        // The agent may have been unbound since it asked; its entry is then dropped without
        // costing budget.
        if (!r.agent || r.crowdIndex < 0 || !r.requested) {
            m_requests.pop_front();
            r.requested = r.searching = false;
            continue;
        }
        if (!r.searching) {
            const dtCrowdAgent* ag = m_crowd->getAgent(r.crowdIndex);
            r.searchStart = vec(ag->npos);
            // The corridor's first polygon is where the crowd has the agent, and applyPath()
            // compares the result with it. A nearest search is needed only if a tile rebuild has
            // removed that polygon.
            dtPolyRef startRef = ag->corridor.getFirstPoly();
            if (!m_mesh->isValidPolyRef(startRef)) startRef = nearestPoly(r.searchStart, bindExtents(), &r.searchStart);
            r.goalRef = nearestPoly(r.agent->destination(), goalExtents(), &r.goal);
            // Charged even when the search cannot start, so a long queue of unreachable
            // destinations is still spread over frames.
            --budget;
            if (!startRef || !r.goalRef) {
                // No goal on the mesh near the destination: the agent stands where it is.
                m_requests.pop_front();
                r.requested = false;
                m_crowd->resetMoveTarget(r.crowdIndex);
                r.hasPath = r.arrived = r.truncated = false;
                r.cornersFrame = UINT64_MAX;
                r.agent->setStatus(NavMeshPathStatus::Invalid);
                continue;
            }
            // Overwrites whatever search the sliced query held before. From now on
            // updateSlicedFindPath() continues this one, in later frames too.
            m_sliceQuery->initSlicedFindPath(startRef, r.goalRef, fp(r.searchStart), fp(r.goal), &m_filter);
            r.searching = true;
        }
        int done = 0;
        // The start may have used up the last of the budget; at least one iteration runs all the
        // same, so even a budget of 1 makes progress.
        dtStatus st = m_sliceQuery->updateSlicedFindPath(std::max(1, budget), &done);
        budget -= std::max(1, done);
        // The entry stays at the head with `searching` set, so the next frame resumes at the
        // update instead of starting over.
        if (dtStatusInProgress(st)) break;   // the budget ran out; it goes on next frame
        polys.resize(kMaxPathPolys);
        int n = 0;
        if (dtStatusSucceed(st)) st = m_sliceQuery->finalizeSlicedFindPath(polys.data(), &n, kMaxPathPolys);
        m_requests.pop_front();
        r.requested = r.searching = false;
        if (dtStatusFailed(st) || n == 0) {
            m_crowd->resetMoveTarget(r.crowdIndex);
            r.hasPath = r.arrived = r.truncated = false;
            r.cornersFrame = UINT64_MAX;
            r.agent->setStatus(NavMeshPathStatus::Invalid);
            continue;
        }
        // If the last polygon is not the goal's, the goal was out of reach or the path longer than
        // kMaxPathPolys; either way it counts as partial.
        applyPath(r, polys.data(), n, r.searchStart, polys[n - 1] == r.goalRef);
    }
}

// ---- obstacles ---------------------------------------------------------------------------------

void NavWorld::addObstacle(NavMeshObstacle& o) {
    if (o.slot() >= 0) return;
    // A record is free only when it has no obstacle and nothing left in the tile cache or the
    // crowd. Reusing it sooner would lose the handle needed to take the old box out.
    int slot = -1;
    for (int i = 0; i < static_cast<int>(m_obstacles.size()); ++i)
        if (!m_obstacles[i].obstacle && !m_obstacles[i].carved && m_obstacles[i].crowdIndex < 0) {
            slot = i;
            break;
        }
    if (slot < 0) {
        slot = static_cast<int>(m_obstacles.size());
        m_obstacles.emplace_back();
    }
    m_obstacles[slot] = ObstacleRecord{};
    m_obstacles[slot].obstacle = &o;
    o.setSlot(slot);
}

void NavWorld::removeObstacle(NavMeshObstacle& o) {
    int s = o.slot();
    if (s < 0 || s >= static_cast<int>(m_obstacles.size()) || m_obstacles[s].obstacle != &o) return;
    // The record stays until the next pass takes the obstacle out of the mesh and the crowd.
    m_obstacles[s].obstacle = nullptr;
    m_obstacles[s].dirty = true;
    o.setSlot(-1);
}

bool NavWorld::placeObstacle(ObstacleRecord& r) {
    const NavMeshObstacle& o = *r.obstacle;
    const Transform& t = o.transform();
    Vector3 scale = t.lossyScale();
    // Absolute values make mirrored scales and negative sizes harmless: size (-2, 1, 4) with scale
    // (1, 2, 1) gives half extents (1, 1, 2).
    Vector3 half = Vector3(std::abs(o.size().x * scale.x), std::abs(o.size().y * scale.y),
                           std::abs(o.size().z * scale.z)) * 0.5f;
    r.position = t.transformPoint(o.center());
    r.yaw = yawOf(t);
    // Position, yaw and version are noted before anything can fail. syncObstacles() compares the
    // version, so a refused obstacle is not tried again on every pass.
    r.version = o.version();
    if (!r.position.isFinite() || !half.isFinite()) return false;
    if (o.carving()) {
        // Widened by the agent radius, since the tile cache does not erode around obstacles, and
        // reaching down past the floor it stands on.
        Vector3 grown = half + Vector3(m_settings.agentRadius, m_settings.agentClimb + m_settings.cellHeight,
                                       m_settings.agentRadius);
        Vector3 center = r.position;
        if (!clipToGrid(center, grown, r.yaw)) {
            r.offMesh = true;   // nothing of the mesh to carve; placed all the same
            return true;
        }
        dtStatus st = m_cache->addBoxObstacle(fp(center), fp(grown), r.yaw * mathf::Deg2Rad, &r.carved);
        if (dtStatusFailed(st)) {
            r.carved = 0;
            return false;
        }
        return true;
    }
    // An uncarved box joins the crowd as a member with no speed or acceleration, its radius that
    // of the circle round its footprint. Half extents of 3 by 4 would give 5, which is cut to
    // kMaxAgentRadius.
    dtCrowdAgentParams p{};
    p.radius = std::min(std::sqrt(half.x * half.x + half.z * half.z), kMaxAgentRadius);
    p.height = std::max(half.y * 2.0f, 0.1f);
    p.collisionQueryRange = p.radius;
    p.pathOptimizationRange = p.radius;
    r.crowdIndex = m_crowd->addAgent(fp(r.position), &p);
    return r.crowdIndex >= 0;
}

// The part of a carved box over the tile grid, as a box of the same yaw. The tile cache visits
// every tile column a box's bounds span, so a box kilometres wide would stall the frame. The box
// is cut, in its own frame, to the square about the circle round the grid: what it covers of the
// grid is unchanged. False when it misses the grid (or lies too far out to cut in doubles).
bool NavWorld::clipToGrid(Vector3& center, Vector3& half, float yawDegrees) const {
    if (m_tiles.tilesX <= 0 || m_tiles.tilesZ <= 0) return false;
    const double tile = static_cast<double>(m_settings.tileSize) * m_settings.cellSize;
    const double sizeX = m_tiles.tilesX * tile, sizeZ = m_tiles.tilesZ * tile;
    const double gx = m_tiles.origin.x + sizeX / 2, gz = m_tiles.origin.z + sizeZ / 2;
    // Radius of the circle round the grid, plus a metre to spare: a grid of 30 by 40 m gives 25 +
    // 1 = 26.
    const double reach = std::hypot(sizeX, sizeZ) / 2 + 1.0;
    const double yaw = static_cast<double>(yawDegrees) * M_PI / 180.0;
    const double rx = std::cos(yaw), rz = -std::sin(yaw);   // the box's local x in the world
    const double fx = std::sin(yaw), fz = std::cos(yaw);    // its local z
    const double dx = gx - center.x, dz = gz - center.z;
    const double gu = dx * rx + dz * rz, gv = dx * fx + dz * fz;   // the grid's middle, in the box's frame
    // Overlap of the box with that square along the box's own axes, measured from its centre. A
    // box reaching 1000 m each way and centred on the grid is cut to -26..26 in the example above.
    const double u0 = std::max<double>(-half.x, gu - reach), u1 = std::min<double>(half.x, gu + reach);
    const double v0 = std::max<double>(-half.z, gv - reach), v1 = std::min<double>(half.z, gv + reach);
    const double y0 = std::max<double>(center.y - half.y, m_tiles.heightMin - m_settings.agentHeight);
    const double y1 = std::min<double>(center.y + half.y, m_tiles.heightMax + m_settings.agentHeight);
    // Written as a negated "all in order", so that a NaN, which fails each comparison, also counts
    // as a miss.
    if (!(u0 <= u1 && v0 <= v1 && y0 <= y1)) return false;
    const double mu = (u0 + u1) / 2, mv = (v0 + v1) / 2;
    // Shifts the centre along the box's own axes to the middle of what is left. The yaw is
    // unchanged, so the caller can go on using it.
    const double cx = center.x + rx * mu + fx * mv, cz = center.z + rz * mu + fz * mv;
    // The middle of the cut lies within `reach` of the grid's centre on both axes, so at most
    // about 1.41 times `reach` away. More than twice that means the doubles have lost their
    // precision.
    if (!std::isfinite(cx) || !std::isfinite(cz) || std::hypot(cx - gx, cz - gz) > 2 * reach) return false;
    center = Vector3(static_cast<float>(cx), static_cast<float>((y0 + y1) / 2), static_cast<float>(cz));
    half = Vector3(static_cast<float>((u1 - u0) / 2), static_cast<float>((y1 - y0) / 2), static_cast<float>((v1 - v0) / 2));
    return true;
}

void NavWorld::unplaceObstacle(ObstacleRecord& r) {
    // This only queues the removal; the mesh changes, and the place in the cache is freed, when
    // updateTileCache() runs.
    if (r.carved && m_cache) m_cache->removeObstacle(r.carved);
    r.carved = 0;
    r.offMesh = false;
    if (r.crowdIndex >= 0 && m_crowd) m_crowd->removeAgent(r.crowdIndex);
    r.crowdIndex = -1;
}

// The crowd pushes its members apart, uncarved obstacles too; they go back where their boxes are.
void NavWorld::holdObstacles() {
    for (ObstacleRecord& r : m_obstacles) {
        if (r.crowdIndex < 0) continue;
        dtCrowdAgent* ag = m_crowd->getEditableAgent(r.crowdIndex);
        std::memcpy(ag->npos, fp(r.position), sizeof(ag->npos));
        // The corridor must be put back along with the position, because the crowd moves a member
        // from where its corridor says it is.
        ag->corridor.reset(ag->corridor.getFirstPoly(), ag->npos);
        std::memset(ag->vel, 0, sizeof(ag->vel));
    }
}

void NavWorld::updateTileCache() {
    bool upToDate = false;
    // One update() call does a limited piece of work, so it is repeated until the cache reports
    // that it is up to date. The bound keeps a cache that does not settle from hanging the frame.
    for (int pass = 0; pass < kTileCachePasses && !upToDate; ++pass) {
        if (dtStatusFailed(m_cache->update(0.0f, m_mesh, &upToDate))) break;
        // Tells step() that polygons may be gone, so that it repairs corridors and restarts a
        // search under way.
        m_meshChanged = true;
    }
}

// Brings the tile cache and the crowd in line with the obstacle records. Untouched obstacles are
// skipped; those changed, moved far enough or removed are taken out and, if they still exist,
// placed again.
void NavWorld::syncObstacles() {
    if (!m_cache || !m_crowd) return;
    int batch = 0;
    bool freed = false;
    for (ObstacleRecord& r : m_obstacles) {
        if (r.obstacle) {
            const NavMeshObstacle& o = *r.obstacle;
            const Transform& t = o.transform();
            Vector3 p = t.transformPoint(o.center());
            bool placed = r.carved || r.offMesh || r.crowdIndex >= 0;
            if (!placed && r.refused && !r.dirty && r.version == o.version()) continue;   // warned once
            if (placed && !r.dirty && r.version == o.version()) {
                if (r.carved || r.offMesh) {
                    // A carved obstacle keeps the position it was carved at, so slow drift adds
                    // up: with a threshold of 0.1, steps of 0.04 m carve it anew at the third
                    // (0.12). deltaAngle() takes the short way round, so 359 to 1 degrees counts
                    // as 2.
                    if (Vector3::distance(p, r.position) < o.carvingMoveThreshold() &&
                        std::abs(mathf::deltaAngle(r.yaw, yawOf(t))) < 5.0f)
                        continue;
                } else {
                    // Not carved: small moves are followed in place, larger ones placed anew.
                    if (Vector3::distance(p, r.position) < o.carvingMoveThreshold()) {
                        // Here the recorded position follows at once, as nothing has to be
                        // rebuilt; holdObstacles() puts the crowd member there after the crowd
                        // step.
                        r.position = p;
                        continue;
                    }
                }
            }
        } else if (!r.carved && !r.offMesh && r.crowdIndex < 0) {
            continue;
        }
        bool carvedBefore = r.carved != 0;
        // Only a carved obstacle that is gone for good makes room. One that merely moves takes its
        // place again.
        freed = freed || (carvedBefore && !r.obstacle);
        unplaceObstacle(r);
        r.dirty = false;
        r.refused = r.obstacle && !placeObstacle(r);
        if (r.refused && (batch > 0 || carvedBefore)) {
            // Removals queued in this pass free their places only once the tile cache has run.
            updateTileCache();
            batch = 0;
            r.refused = !placeObstacle(r);
        }
        if (r.refused)
            Log::warning(r.obstacle->sceneObject().name() +
                         (r.obstacle->carving() ? ": the navigation obstacle could not be carved (the tile cache holds " +
                                                      std::to_string(m_settings.maxObstacles) + " at most)"
                                                : std::string(": the navigation obstacle could not join the crowd")));
        if (carvedBefore || r.carved) ++batch;
        // Changes are flushed in small groups, and the rest of the last group after the loop.
        if (batch >= kObstacleBatch) {
            updateTileCache();
            batch = 0;
        }
    }
    if (batch) updateTileCache();
    // Room was made in the tile cache: the refused ones try again next frame.
    if (freed)
        for (ObstacleRecord& r : m_obstacles) r.refused = false;
}

// ---- the frame ---------------------------------------------------------------------------------

void NavWorld::repairCorridors() {
    // Rebuilding a tile makes the references to its old polygons invalid, so after a mesh change
    // each bound agent's corridor is checked before the crowd uses it again.
    for (AgentRecord& r : m_agents) {
        if (!r.agent || r.crowdIndex < 0) continue;
        dtCrowdAgent* ag = m_crowd->getEditableAgent(r.crowdIndex);
        bool replan = false;
        dtPolyRef first = ag->corridor.getFirstPoly();
        // The polygon under the agent is gone: it is set on the nearest one, or leaves the crowd
        // if there is none in reach.
        if (!m_mesh->isValidPolyRef(first)) {
            Vector3 at;
            first = nearestPoly(vec(ag->npos), bindExtents(), &at);
            if (!first) {
                Log::warning(r.agent->sceneObject().name() + ": the navigation agent is not on the mesh");
                cancelRequest(r.agent->navSlot());
                unbind(r);
                continue;
            }
            std::memcpy(ag->npos, fp(at), sizeof(ag->npos));
            ag->corridor.reset(first, ag->npos);
            ag->boundary.reset();
            replan = true;
        }
        if (r.hasPath) {
            dtNavMeshQuery* query = m_query;
            if (!ag->corridor.isValid(ag->corridor.getPathCount(), query, m_crowd->getFilter(0))) {
                // Keeps the part of the corridor that is still valid, and the target moves to its
                // end. The agent can follow that piece until the new search is done.
                ag->corridor.trimInvalidPath(first, ag->npos, query, m_crowd->getFilter(0));
                ag->boundary.reset();
                ag->targetRef = ag->corridor.getLastPoly();
                std::memcpy(ag->targetPos, ag->corridor.getTarget(), sizeof(ag->targetPos));
                replan = true;
            }
            // Re-planned even when its corridor is intact, because the change may have opened the
            // way that was closed.
            if (r.agent->pathStatus() == NavMeshPathStatus::Partial) replan = true;
        }
        r.cornersFrame = UINT64_MAX;
        // An agent without a destination has nothing to search for.
        if (replan && r.agent->hasDestination()) requestPath(*r.agent);
    }
}

// Carries the crowd's result back to the components: arrival first, since it can still shift the
// position, then the transform's position, then its heading.
void NavWorld::followAgents(float dt) {
    for (AgentRecord& r : m_agents) {
        if (!r.agent || r.crowdIndex < 0) continue;
        NavMeshAgent& a = *r.agent;
        dtCrowdAgent* ag = m_crowd->getEditableAgent(r.crowdIndex);
        if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
            Log::warning(a.sceneObject().name() + ": the navigation agent is not on the mesh");
            cancelRequest(a.navSlot());
            unbind(r);
            continue;
        }
        r.cornersFrame = UINT64_MAX;
        // Arrival, from the corners the crowd steered by this step.
        if (r.hasPath && !r.requested) {
            // A stopping distance of 0 could hardly be met exactly, so the tolerance is the least
            // reach.
            float reach = std::max(a.stoppingDistance(), kArrivalTolerance);
            float left = 0;
            Vector3 prev = vec(ag->npos);
            for (int i = 0; i < ag->ncorners; ++i) {
                Vector3 c = vec(&ag->cornerVerts[i * 3]);
                left += Vector3::distance(prev, c);
                prev = c;
            }
            // The crowd keeps just the next few corners, so their sum is the whole remaining way
            // only if the last one is flagged as the end of the path.
            bool endKnown = ag->ncorners == 0 || (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
            // With the end out of sight, the distance is lifted past both limits: for a reach of 2
            // it is at least 3.1, so the agent cannot count as arrived.
            if (!endKnown) left = std::max(left, reach + kRearriveMargin + 1.0f);
            bool was = r.arrived;
            // Two limits keep the state from flickering: with a stopping distance of 2 the agent
            // arrives at 2 and stays arrived until it is more than 2.1 away.
            if (!r.arrived && left <= reach) r.arrived = true;
            else if (r.arrived && left > reach + kRearriveMargin) r.arrived = false;
            // An agent meant to stop short must not be pulled onto the end, and a truncated
            // corridor does not reach it, so both are left where they stand.
            if (r.arrived && !was && a.stoppingDistance() < kArrivalTolerance && !r.truncated) {
                // Close enough to stand on the end itself.
                ag->corridor.movePosition(fp(r.end), m_query, m_crowd->getFilter(0));
                std::memcpy(ag->npos, ag->corridor.getPos(), sizeof(ag->npos));
                // Without this, leftover speed could still turn the agent below although it has
                // just been put in place.
                std::memset(ag->vel, 0, sizeof(ag->vel));
                std::memset(ag->nvel, 0, sizeof(ag->nvel));
                std::memset(ag->dvel, 0, sizeof(ag->dvel));
            }
            // crowdParams() takes arrival into account, so the crowd is told when the state
            // changes, and not on every step.
            if (r.arrived != was) pushSettings(a);
            if (r.truncated && !r.requested && ag->corridor.getPathCount() < kReplanLookahead && a.hasDestination())
                requestPath(a);
        }
        Transform& t = a.transform();
        Vector3 p = vec(ag->npos);
        // A transform is written only when the crowd has moved the agent, so one that stands still
        // is left alone.
        if (p != a.lastWrittenPosition()) {
            t.setPosition(p);
            a.setLastWrittenPosition(t.position());
        }
        // The vertical part is left out, so climbing a slope affects neither the heading nor the
        // speed test.
        Vector3 v(ag->vel[0], 0.0f, ag->vel[2]);
        float speed = v.magnitude();
        if (a.updateRotation() && speed > kTurnSpeed && a.angularSpeed() > 0) {
            float want = std::atan2(v.x, v.z) * mathf::Rad2Deg;
            // Turns the short way, by at most one step's share: at 120 degrees/s and dt 0.02 that
            // is 2.4 degrees.
            float turn = std::clamp(mathf::deltaAngle(yawOf(t), want), -a.angularSpeed() * dt, a.angularSpeed() * dt);
            // Multiplying from the left turns about the world's vertical axis and keeps whatever
            // tilt the object has.
            if (turn != 0) t.setRotation(Quaternion::angleAxis(turn, Vector3::up()) * t.rotation());
        }
    }
}

// One frame, in an order that matters: moves made by others, then obstacles, then corridor repair,
// so that searches and the crowd work on the current mesh. After the crowd step the obstacles are
// put back and the transforms written.
void NavWorld::step(float dt) {
    // A world without agents, obstacles or debug drawing is not built, so scenes that do not use
    // navigation pay nothing for it.
    if (!m_built) {
        bool used = m_drawEveryFrame || !m_obstacles.empty();
        for (const AgentRecord& r : m_agents) used = used || r.agent;
        if (!used) return;
        ensureBuilt();
    }
    if (!m_mesh || !m_crowd) return;
    // Agents whose transforms someone else moved are warped there, keeping their destination.
    for (AgentRecord& r : m_agents) {
        if (!r.agent || r.crowdIndex < 0) continue;
        Vector3 p = r.agent->transform().position();
        // The comparison is with the position last written here, so the agent's own walking does
        // not count. bind() may set it at a nearby mesh point instead of exactly at p.
        if (Vector3::distance(p, r.agent->lastWrittenPosition()) > kMoveTolerance) {
            cancelRequest(r.agent->navSlot());
            if (bind(*r.agent, p) && r.agent->hasDestination()) requestPath(*r.agent);
        }
    }
    syncObstacles();
    if (m_meshChanged) {
        // A search under way may hold polygons that are gone: it starts over, keeping its place.
        if (!m_requests.empty()) m_agents[m_requests.front()].searching = false;
        repairCorridors();
    }
    // Cleared after the repair, which also takes care of changes made by a build before this
    // frame.
    m_meshChanged = false;
    runRequests();
    // With a dt of 0 the crowd stands still, but obstacles and path searches have been served all
    // the same.
    if (dt > 0) m_crowd->update(dt, nullptr);
    holdObstacles();
    followAgents(dt);
    if (m_drawEveryFrame) {
        drawMesh(Color(0.0f, 0.75f, 1.0f, 1.0f), 0.0f);
        for (const AgentRecord& r : m_agents)
            if (r.agent && r.hasPath) NavMesh::drawPath(agentPath(*r.agent), Color::yellow(), 0.0f);
    }
}

}  // namespace host
