/*
 * Stores the settings of box obstacles, and a baked mesh as text. An obstacle does not touch the
 * mesh itself: enabling registers it with NavWorld, and a changed setting raises a version number
 * that NavWorld::syncObstacles() compares with the one it last placed. Baked data goes through
 * base64 in both directions, and NavWorld reads that text when it builds.
 */
#include "host/nav/NavMeshObstacle.h"

#include <cmath>

#include "host/core/Log.h"
#include "host/nav/NavWorld.h"

namespace host {

HOST_REGISTER(NavMeshObstacle)
HOST_REGISTER(NavMeshData)

// ---- obstacle ----------------------------------------------------------------------------------

NavMeshObstacle::NavMeshObstacle(const NavMeshObstacle& other)
    : Component(other),
      m_center(other.m_center),
      m_size(other.m_size),
      m_carving(other.m_carving),
      m_moveThreshold(other.m_moveThreshold) {}

NavMeshObstacle::~NavMeshObstacle() {
    // A slot means NavWorld still points at this obstacle, so that pointer must be cleared before
    // the memory goes.
    if (m_slot >= 0)
        if (NavWorld* w = NavWorld::existing()) w->removeObstacle(*this);
}

void NavMeshObstacle::onEnable() {
    if (NavWorld* w = NavWorld::get()) w->addObstacle(*this);
}

void NavMeshObstacle::onDisable() {
    if (NavWorld* w = NavWorld::existing()) w->removeObstacle(*this);
}

void NavMeshObstacle::setCenter(Vector3 c) {
    if (!c.isFinite()) {
        Log::warning("NavMeshObstacle: a centre that is not finite refused");
        return;
    }
    m_center = c;
    ++m_version;
}

void NavMeshObstacle::setSize(Vector3 s) {
    if (!s.isFinite()) {
        Log::warning("NavMeshObstacle: a size that is not finite refused");
        return;
    }
    m_size = s;
    ++m_version;
}

void NavMeshObstacle::setCarving(bool on) {
    // An unchanged value must not raise the version, or the obstacle would be taken out and placed
    // again for nothing.
    if (m_carving == on) return;
    m_carving = on;
    ++m_version;
}

void NavMeshObstacle::setCarvingMoveThreshold(float m) {
    if (!std::isfinite(m) || m < 0) {
        Log::warning("NavMeshObstacle: carving move threshold " + std::to_string(m) + " refused");
        return;
    }
    // No new version is needed, because syncObstacles() reads the threshold afresh each time. With
    // 0 its test "distance < threshold" cannot hold, so the obstacle is placed anew on each pass.
    m_moveThreshold = m;
}

void NavMeshObstacle::describe(TypeBuilder<NavMeshObstacle>& t) {
    t.field("center", &NavMeshObstacle::m_center)
        .field("size", &NavMeshObstacle::m_size)
        .field("carving", &NavMeshObstacle::m_carving)
        .field("carvingMoveThreshold", &NavMeshObstacle::m_moveThreshold);
}

// ---- baked data --------------------------------------------------------------------------------

void NavMeshData::setBlob(const std::vector<uint8_t>& blob) { m_data = base64Encode(blob); }

std::vector<uint8_t> NavMeshData::blob() const {
    std::vector<uint8_t> out;
    // A failed decode may leave some bytes behind; clearing them makes an empty result the one
    // sign of failure.
    if (!base64Decode(m_data, out)) out.clear();
    return out;
}

void NavMeshData::bakeNow() {
    std::vector<uint8_t> blob = NavMesh::bake();
    // Returning before setBlob() keeps an earlier bake when there is nothing to replace it with.
    if (blob.empty()) {
        Log::warning(sceneObject().name() + ": there is no navigation mesh to bake");
        return;
    }
    setBlob(blob);
}

void NavMeshData::describe(TypeBuilder<NavMeshData>& t) {
    t.field("data", &NavMeshData::m_data);
    t.method("bake", &NavMeshData::bakeNow);
}

}  // namespace host
