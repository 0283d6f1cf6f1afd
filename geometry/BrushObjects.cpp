// Scene objects that show brush faces, windings and planes: a mesh filter, a mesh renderer and
// optionally a mesh collider.
#include "geometry/Brush.h"
#include "geometry/DebugBrushInfo.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "host/render/Texture2D.h"

namespace geom {

std::shared_ptr<host::Mesh> toHostMesh(const MeshArrays& arrays) {
    auto mesh = host::Mesh::create(arrays.name);
    mesh->setVertices(arrays.positions);
    if (!arrays.normals.empty()) mesh->setNormals(arrays.normals);
    if (!arrays.uv.empty()) mesh->setUV(0, arrays.uv);
    // The count is set before the index lists, as each list is stored under its own index: three
    // lists fill submeshes 0 to 2.
    mesh->setSubMeshCount(static_cast<int>(arrays.submeshes.size()));
    for (size_t i = 0; i < arrays.submeshes.size(); ++i)
        mesh->setTriangles(arrays.submeshes[i], static_cast<int>(i));
    return mesh;
}

namespace {

// Every getGameObject in the end comes here. The filter and the optional collider share one mesh,
// and the result is null when the host creates no object, so callers must check it.
host::SceneObject* meshObject(const std::shared_ptr<host::Mesh>& mesh,
                              std::vector<std::shared_ptr<host::Material>> mats, const std::string& name,
                              bool collider) {
    host::SceneObject* obj = host::createObject(name);
    if (!obj) return nullptr;
    obj->addComponent<host::MeshFilter>().setSharedMesh(mesh);
    obj->addComponent<host::MeshRenderer>().setSharedMaterials(std::move(mats));
    if (collider) obj->addComponent<host::MeshCollider>().setSharedMesh(mesh);
    return obj;
}

// Keeps one entry per input, in order, because entry i draws submesh i. A null or name-only
// material becomes a null entry; dropping it would shift the later ones onto the wrong submeshes.
std::vector<std::shared_ptr<host::Material>> hostMaterials(const std::vector<MaterialPtr>& mats) {
    std::vector<std::shared_ptr<host::Material>> r;
    r.reserve(mats.size());
    for (const MaterialPtr& m : mats) r.push_back(toHostMaterial(m));
    return r;
}

}  // namespace

host::SceneObject* Brush::getGameObject(const std::shared_ptr<host::Mesh>& mesh,
                                        const std::vector<MaterialPtr>& mats, const std::string& name,
                                        bool bCollision) {
    return meshObject(mesh, hostMaterials(mats), name, bCollision);
}

// For a mesh drawn with a single material; this overload and the colour one always add a collider.
host::SceneObject* Brush::getGameObject(const std::shared_ptr<host::Mesh>& mesh, const MaterialPtr& mat,
                                        const std::string& name) {
    return meshObject(mesh, {toHostMaterial(mat)}, name, true);
}

host::SceneObject* Brush::getGameObject(const std::shared_ptr<host::Mesh>& mesh, const host::Color& c,
                                        const std::string& name) {
    return meshObject(mesh, {dWinding::getMatforColor(c)}, name, true);
}

// Reorders the caller's list, since the mesh conversion sorts the sides by material name. An empty
// list still gives an object, with an empty mesh and no materials.
host::SceneObject* Brush::convertBrushSidesToGameObject(SideList& sides, const std::string& newName,
                                                        bool bCollision) {
    std::vector<MaterialPtr> mats;
    // Fills mats with one material per submesh, so it must run before mats is used below.
    auto mesh = toHostMesh(convertBrushSidesToMesh(sides, mats));
    return getGameObject(mesh, mats, newName, bCollision);
}

host::SceneObject* Brush::getGameObject(const MaterialPtr& mat, const std::string& objName, bool bCollision) {
    std::vector<MaterialPtr> mats;
    auto mesh = toHostMesh(getMesh(mats));
    // Overwrites the entries but keeps their number: a mesh with three submeshes still gets three
    // materials, all of them mat.
    if (mat) std::fill(mats.begin(), mats.end(), mat);
    host::SceneObject* obj = getGameObject(mesh, mats, objName, bCollision);
    // Locking the weak pointer gives null for a brush that no shared_ptr owns, where
    // shared_from_this would throw. Otherwise the component shares ownership and keeps the brush
    // alive.
    if (obj) obj->addComponent<DebugBrushInfo>().brush = weak_from_this().lock();
    return obj;
}

// The colour is carried by a one-pixel main texture. Each call makes a new material and texture,
// so callers that want to share one must keep it.
std::shared_ptr<host::Material> dWinding::getMatforColor(const host::Color& color) {
    auto mat = host::Material::create("Standard");
    auto tex = host::Texture2D::create(1, 1);
    tex->setPixel(0, 0, color);
    tex->apply();
    mat->setMainTexture(tex);
    return mat;
}

host::SceneObject* dWinding::getGameObject(const std::shared_ptr<host::Material>& material) const {
    return meshObject(toHostMesh(getMesh()), {material}, "DebugWinding", true);
}

host::SceneObject* dWinding::getGameObject(const host::Color& color) const {
    return getGameObject(getMatforColor(color));
}

// A plane has no outline of its own, so the base winding made for it is shown.
host::SceneObject* dPlane::getGameObject(const std::shared_ptr<host::Material>& material) const {
    return meshObject(toHostMesh(dWinding::baseWindingForPlane(*this).getMesh()), {material}, "DebugPlane",
                      true);
}

}  // namespace geom
