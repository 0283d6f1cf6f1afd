// Gives its scene object a mesh: the shared one, or an own copy made on the first mesh() call.
#pragma once

#include <memory>

#include "host/core/Object.h"
#include "host/render/Mesh.h"

namespace host {

class MeshFilter : public Component {
    HOST_COMPONENT(MeshFilter, Component)
public:
    MeshFilter() = default;
    MeshFilter(const MeshFilter& other);  // shares the mesh; a copy owns none yet

    const std::shared_ptr<Mesh>& sharedMesh() const { return m_sharedMesh; }  // shared; may be null
    void setSharedMesh(std::shared_ptr<Mesh> m);
    // The filter's own mesh: on first access a copy of the shared mesh (a new empty mesh when there is
    // none) is made and assigned, so edits never reach other users of the shared mesh.
    std::shared_ptr<Mesh> mesh();
    void setMesh(std::shared_ptr<Mesh> m);  // taken as the filter's own

    static void describe(TypeBuilder<MeshFilter>& t);

private:
    std::shared_ptr<Mesh> m_sharedMesh;
    bool m_ownsMesh = false;  // m_sharedMesh is this filter's own copy
};

}  // namespace host
