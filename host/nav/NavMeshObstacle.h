// Obstacles on the navigation mesh, and the baked mesh a scene can carry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/Object.h"

namespace host {

// A box that agents keep out of. Carving cuts it out of the mesh as a tile-cache obstacle (the
// box, turned about the vertical axis, widened by the agent radius), so paths go around it or
// come back partial when it closes the only way; the agents whose paths it touches re-plan.
// Without carving it is only steered around by agents near it.
class NavMeshObstacle : public Component {
    HOST_COMPONENT(NavMeshObstacle, Component)
public:
    NavMeshObstacle() = default;
    NavMeshObstacle(const NavMeshObstacle& other);   // settings only; a copy is not in the mesh yet
    ~NavMeshObstacle() override;

    Vector3 center() const { return m_center; }      // [Units: m] local
    void setCenter(Vector3 c);                       // non-finite refused with a warning
    Vector3 size() const { return m_size; }          // [Units: m] local; negative counts as its absolute value
    void setSize(Vector3 s);
    bool carving() const { return m_carving; }
    void setCarving(bool on);
    // [Units: m] a carved obstacle is carved anew once it has moved this far (or turned 5 degrees)
    float carvingMoveThreshold() const { return m_moveThreshold; }
    void setCarvingMoveThreshold(float m);

    static void describe(TypeBuilder<NavMeshObstacle>& t);

    // ---- for the navigation part ----
    int slot() const { return m_slot; }              // in the world's obstacle list; -1 when not in it
    void setSlot(int s) { m_slot = s; }
    uint32_t version() const { return m_version; }   // grows with every setting change

protected:
    void onEnable() override;
    void onDisable() override;
    void onValidate() override { ++m_version; }

private:
    Vector3 m_center;
    Vector3 m_size = Vector3::one();
    bool m_carving = false;
    float m_moveThreshold = 0.1f;
    int m_slot = -1;
    uint32_t m_version = 1;
};

// A baked navigation mesh stored with its scene, as base64 text. The build loads it instead of
// building when its checksum and its source checksum match; otherwise it builds anew.
class NavMeshData : public Component {
    HOST_COMPONENT(NavMeshData, Component)
public:
    const std::string& data() const { return m_data; }   // base64 of NavMesh::bake()
    void setData(std::string base64) { m_data = std::move(base64); }
    void setBlob(const std::vector<uint8_t>& blob);      // stores it as base64
    std::vector<uint8_t> blob() const;                   // empty when the text is not base64
    void bakeNow();                                      // stores the current mesh (button "bake")

    static void describe(TypeBuilder<NavMeshData>& t);

private:
    std::string m_data;
};

}  // namespace host
