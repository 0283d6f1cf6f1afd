/*
 * Holds a scene object's mesh and replaces it with a private copy when an editable one is first
 * requested.
 */
#include "host/render/MeshFilter.h"

namespace host {

HOST_REGISTER(MeshFilter)

MeshFilter::MeshFilter(const MeshFilter& other) : Component(other), m_sharedMesh(other.m_sharedMesh) {}

void MeshFilter::setSharedMesh(std::shared_ptr<Mesh> m) {
    m_sharedMesh = std::move(m);
    m_ownsMesh = false;
}

std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (!m_ownsMesh || !m_sharedMesh) {
        m_sharedMesh = m_sharedMesh ? m_sharedMesh->copy() : Mesh::create();
        m_ownsMesh = true;
    }
    return m_sharedMesh;
}

void MeshFilter::setMesh(std::shared_ptr<Mesh> m) {
    m_sharedMesh = std::move(m);
    // Null is not owned, so the next mesh() call creates an empty mesh.
    m_ownsMesh = m_sharedMesh != nullptr;
}

void MeshFilter::describe(TypeBuilder<MeshFilter>& t) {
    assetField(t, "sharedMesh", &MeshFilter::m_sharedMesh);
}

}  // namespace host
