/*
 * Decides whether a standing body fits at a point and, when it doesn't, looks for a nearby point
 * where it does. A spot passes three tests in order: finite coordinates, not below an active
 * terrain, and no Default-layer collider inside a body-sized box. The search tries the wanted
 * point, then that point moved onto the navigation mesh, then two rings of eight points, and stops
 * at the first clear one.
 */
#include "ai/SpawnPlacement.h"

#include <cmath>
#include <string>

#include "host/core/Log.h"
#include "host/core/Text.h"
#include "host/nav/NavMesh.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/terrain/Terrain.h"

using host::Vector3;

namespace {

constexpr float kUnderTerrainSlack = 0.1f;  // [Units: m]
constexpr float kSnapReach = 2.0f;          // [Units: m] navigation-mesh snap of a retry

bool underTerrain(Vector3 p) {
    for (host::Terrain* t : host::Terrain::activeTerrains()) {
        auto data = t->terrainData();
        if (!data) continue;
        Vector3 o = t->getPosition(), s = data->size();
        // Outside this terrain's footprint its height says nothing about the point, and a point
        // over no terrain counts as not under one.
        if (p.x < o.x || p.z < o.z || p.x > o.x + s.x || p.z > o.z + s.z) continue;
        if (p.y < t->sampleHeight(p) - kUnderTerrainSlack) return true;
    }
    return false;
}

std::string at(Vector3 p) {
    return "(" + host::text::formatFloat(p.x) + ", " + host::text::formatFloat(p.y) + ", " + host::text::formatFloat(p.z) +
           ")";
}

}  // namespace

bool SpawnPlacement::isClear(Vector3 feet) {
    if (!std::isfinite(feet.x) || !std::isfinite(feet.y) || !std::isfinite(feet.z)) return false;
    if (underTerrain(feet)) return false;
    // The box spans 0.4 m to 1.7 m above the feet, so half is 0.65 and the centre sits 1.05 m up.
    float half = (kBodyTop - kBodyBottom) * 0.5f;
    Vector3 c = feet + Vector3::up() * (kBodyBottom + half);
    int walls = host::LayerMask::getMask({"Default"});
    return host::Physics::overlapBox(c, {kBodyRadius, half, kBodyRadius}, host::Quaternion::identity(), walls,
                                     host::TriggerPolicy::Ignore)
        .empty();
}

bool SpawnPlacement::findClearSpot(Vector3 wanted, Vector3& out, const char* who) {
    if (isClear(wanted)) {
        out = wanted;
        return true;
    }
    // Retries: the mesh under the spot, then rings around it, each moved onto the mesh when one is near.
    auto tryAt = [&](Vector3 p) {
        host::NavMeshHit hit;
        if (host::NavMesh::nearestPoint(p, kSnapReach, &hit)) p = hit.position;
        // Measured after the snap, which can carry a ring point further out: the limit is 4 + 2 =
        // 6 m from the wanted spot.
        if ((p - wanted).magnitude() > kRetryReach + kSnapReach || !isClear(p)) return false;
        out = p;
        return true;
    };
    if (tryAt(wanted)) return true;
    for (float r : {1.5f, kRetryReach})
        for (int k = 0; k < 8; ++k) {
            float a = float(k) * host::mathf::PI / 4.0f;
            if (tryAt(wanted + Vector3(std::cos(a), 0, std::sin(a)) * r)) return true;
        }
    host::Log::debug(std::string(who) + ": no clear place near " + at(wanted) + ", nobody spawned there");
    return false;
}
