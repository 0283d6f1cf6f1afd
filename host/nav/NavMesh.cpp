// The navigation mesh's public face: settings, queries, baking and debug drawing, each on the
// current world's navigation.
#include "host/nav/NavMesh.h"

#include <cmath>

#include "host/core/Log.h"
#include "host/nav/NavWorld.h"
#include "host/render/DebugDraw.h"

namespace host {

namespace {

// Checks arguments, finds the current NavWorld and forwards to it, with a fallback answer when
// there is none. Calls that need a world go mostly through navOrWarn, which logs the caller's
// name, while plain state reads use NavWorld::existing and stay silent. Queries and baking first
// call ensureBuilt, so a mesh need not have been built beforehand. Output arguments are reset
// before any check, so a refused query leaves no old result behind.
NavWorld* navOrWarn(const char* what) {
    NavWorld* w = NavWorld::get();
    if (!w) Log::warning(std::string("NavMesh::") + what + ": there is no world");
    return w;
}

bool finite(float v) { return std::isfinite(v); }

}  // namespace

bool NavMeshSettings::isValid() const {
    // Finiteness is tested separately because infinity would pass the lower limits. The upper
    // limit on tileSize also keeps a layer's width and height within the single bytes of the
    // tile-cache header.
    return finite(agentRadius) && agentRadius > 0 && finite(agentHeight) && agentHeight > 0 && finite(agentClimb) &&
           agentClimb >= 0 && finite(agentSlope) && agentSlope >= 0 && agentSlope <= 90 && finite(cellSize) &&
           cellSize > 0 && finite(cellHeight) && cellHeight > 0 && tileSize >= 16 && tileSize <= 200 &&
           maxObstacles >= 1 && maxObstacles <= 65535;
}

void NavMeshPath::clear() {
    m_status = NavMeshPathStatus::Invalid;
    m_corners.clear();
}

float NavMeshPath::length() const {
    float sum = 0;
    // Starts at the second corner, so an empty path or a single corner gives 0. Corners (0,0,0),
    // (3,0,0) and (3,0,4) give 3 + 4 = 7.
    for (size_t i = 1; i < m_corners.size(); ++i) sum += Vector3::distance(m_corners[i - 1], m_corners[i]);
    return sum;
}

const NavMeshSettings& NavMesh::settings() {
    // Static because a reference is returned, which must stay valid after the call when there is
    // no world.
    static const NavMeshSettings defaults;
    NavWorld* w = NavWorld::existing();
    return w ? w->settings() : defaults;
}

bool NavMesh::setSettings(const NavMeshSettings& s) {
    if (!s.isValid()) {
        Log::warning("NavMesh::setSettings: a setting is out of its limits; refused");
        return false;
    }
    if (NavWorld* w = navOrWarn("setSettings")) {
        // Noted before the new settings go in. A rebuild follows only if a mesh was in place;
        // otherwise building is left to a later rebuild or query.
        bool was = w->isBuilt();
        w->setSettings(s);
        if (was) w->rebuild(nullptr);
    }
    return true;
}

bool NavMesh::rebuild(BuildContext* ctx) {
    NavWorld* w = navOrWarn("rebuild");
    return w && w->rebuild(ctx);
}

bool NavMesh::isBuilt() {
    NavWorld* w = NavWorld::existing();
    return w && w->isBuilt();
}

NavMeshBuildStats NavMesh::lastBuildStats() {
    NavWorld* w = NavWorld::existing();
    return w ? w->stats() : NavMeshBuildStats{};
}

uint64_t NavMesh::sourceChecksum() {
    NavWorld* w = NavWorld::get();
    return w ? w->currentSourceChecksum() : 0;
}

std::vector<uint8_t> NavMesh::bake() {
    NavWorld* w = navOrWarn("bake");
    if (!w) return {};
    w->ensureBuilt();
    return w->bake();
}

bool NavMesh::nearestPoint(Vector3 p, float maxDistance, NavMeshHit* out) {
    if (out) *out = NavMeshHit{};
    // NaN needs its own test since it is not less than zero. An infinite distance is accepted.
    if (!p.isFinite() || std::isnan(maxDistance) || maxDistance < 0) {
        Log::warning("NavMesh::nearestPoint: the point or the distance is not valid");
        return false;
    }
    NavWorld* w = navOrWarn("nearestPoint");
    if (!w || !w->ensureBuilt()) return false;
    Vector3 at;
    if (!w->nearestPoint(p, maxDistance, at)) return false;
    float d = Vector3::distance(p, at);
    // The caller may pass null when only the yes or no matters.
    if (out) *out = NavMeshHit{at, d, true};
    return true;
}

bool NavMesh::findPath(Vector3 a, Vector3 b, NavMeshPath& path) {
    path.clear();
    if (!a.isFinite() || !b.isFinite()) {
        Log::warning("NavMesh::findPath: an end is not finite");
        return false;
    }
    NavWorld* w = navOrWarn("findPath");
    // Short-circuits from left to right, so no search starts without a world and a successful
    // ensureBuilt. Until then the path stays cleared and Invalid.
    return w && w->ensureBuilt() && w->findPath(a, b, path);
}

int NavMesh::pathfindingIterationsPerFrame() {
    NavWorld* w = NavWorld::existing();
    return w ? w->iterationsPerFrame() : 100;
}

void NavMesh::setPathfindingIterationsPerFrame(int iterations) {
    if (iterations < 1) {
        Log::warning("NavMesh::setPathfindingIterationsPerFrame: " + std::to_string(iterations) + " refused");
        return;
    }
    if (NavWorld* w = navOrWarn("setPathfindingIterationsPerFrame")) w->setIterationsPerFrame(iterations);
}

void NavMesh::drawMesh(Color color, float duration) {
    if (NavWorld* w = NavWorld::existing()) w->drawMesh(color, duration);
}

void NavMesh::drawPath(const NavMeshPath& path, Color color, float duration) {
    const auto& c = path.corners();
    // Joins consecutive corners, so a path with fewer than two draws nothing.
    for (size_t i = 1; i < c.size(); ++i) DebugDraw::line(c[i - 1], c[i], color, duration);
}

void NavMesh::setDrawEveryFrame(bool on) {
    if (NavWorld* w = navOrWarn("setDrawEveryFrame")) w->setDrawEveryFrame(on);
}

// Polygon outlines: the mesh's outer edges in the full colour, edges between polygons dimmer.
void NavWorld::drawMesh(Color color, float duration) const {
    if (!m_mesh) return;
    const dtNavMesh* mesh = m_mesh;
    const Color inner(color.r, color.g, color.b, color.a * 0.35f);
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        // getMaxTiles counts slots, and a slot without a header holds no tile.
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            for (int e = 0; e < poly.vertCount; ++e) {
                // Each inner edge is drawn once, from the polygon with the lower index.
                unsigned short nei = poly.neis[e];
                bool outer = nei == 0;
                // Within a tile a neighbour is stored as its index plus one. Between polygons 4
                // and 6, polygon 6 holds 5 and skips, as 4 < 6, while polygon 4 holds 7 and draws.
                // An edge on a tile border carries DT_EXT_LINK instead of an index, so it is not
                // skipped and is drawn in the dimmer colour.
                if (!outer && !(nei & DT_EXT_LINK) && nei - 1 < p) continue;
                const float* a = &tile->verts[poly.verts[e] * 3];
                // The modulo joins the last vertex back to the first, closing the outline.
                const float* b = &tile->verts[poly.verts[(e + 1) % poly.vertCount] * 3];
                DebugDraw::line({a[0], a[1], a[2]}, {b[0], b[1], b[2]}, outer ? color : inner, duration);
            }
        }
    }
}

}  // namespace host
