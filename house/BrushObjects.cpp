/*
 * Turns meshes, brushes, windings and planes into scene objects. The getGameObject overloads
 * convert their input to a host mesh and host materials and end in meshObject, which builds the
 * object and attaches its components. Brush conversions fill a material list while the mesh is
 * built, so the mesh call must come before the list is used. The debug helpers add a flat colour
 * material and draw the surfaces of a BSP tree.
 */
#include "house/BrushObjects.h"

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "host/render/Texture2D.h"
#include "house/DebugBrushInfo.h"
#include "house/Polyline.h"

namespace house {

using geom::MaterialPtr;

namespace {

// A null from createObject goes straight back to the caller, before a component is added. Filter
// and collider share the one mesh, so what is drawn is also what is hit.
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

std::vector<std::shared_ptr<host::Material>> hostMaterials(const std::vector<MaterialPtr>& mats) {
    std::vector<std::shared_ptr<host::Material>> r;
    r.reserve(mats.size());
    for (const MaterialPtr& m : mats) r.push_back(geom::toHostMaterial(m));
    return r;
}

}  // namespace

host::SceneObject* getGameObject(const std::shared_ptr<host::Mesh>& mesh, const std::vector<MaterialPtr>& mats,
                                 const std::string& name, bool bCollision) {
    return meshObject(mesh, hostMaterials(mats), name, bCollision);
}

host::SceneObject* getGameObject(const std::shared_ptr<host::Mesh>& mesh, const MaterialPtr& mat,
                                 const std::string& name) {
    return meshObject(mesh, {geom::toHostMaterial(mat)}, name, true);
}

host::SceneObject* getGameObject(const std::shared_ptr<host::Mesh>& mesh, const host::Color& c,
                                 const std::string& name) {
    return meshObject(mesh, {getMatforColor(c)}, name, true);
}

host::SceneObject* convertBrushSidesToGameObject(geom::SideList& sides, const std::string& newName, bool bCollision) {
    std::vector<MaterialPtr> mats;
    auto mesh = geom::toHostMesh(geom::Brush::convertBrushSidesToMesh(sides, mats));
    return getGameObject(mesh, mats, newName, bCollision);
}

host::SceneObject* getGameObject(geom::Brush& brush, const MaterialPtr& mat, const std::string& objName,
                                 bool bCollision) {
    std::vector<MaterialPtr> mats;
    auto mesh = geom::toHostMesh(brush.getMesh(mats));
    // Overwriting the entries instead of replacing the list keeps its length: three materials from
    // getMesh become three times mat, still matching the mesh's submeshes.
    if (mat) std::fill(mats.begin(), mats.end(), mat);
    host::SceneObject* obj = getGameObject(mesh, mats, objName, bCollision);
    // weak_from_this().lock() yields null for a brush that no shared_ptr owns, where
    // shared_from_this() would throw; the info then holds no brush.
    if (obj) obj->addComponent<DebugBrushInfo>().brush = brush.weak_from_this().lock();
    return obj;
}

// Nothing is cached here: a call creates its own material and texture, so showGeometry, for one,
// makes a pair per winding it shows.
std::shared_ptr<host::Material> getMatforColor(const host::Color& color) {
    auto mat = host::Material::create("Standard");
    auto tex = host::Texture2D::create(1, 1);
    tex->setPixel(0, 0, color);
    tex->apply();
    mat->setMainTexture(tex);
    return mat;
}

host::SceneObject* getGameObject(const geom::dWinding& w, const std::shared_ptr<host::Material>& material) {
    return meshObject(geom::toHostMesh(w.getMesh()), {material}, "DebugWinding", true);
}

host::SceneObject* getGameObject(const geom::dWinding& w, const host::Color& color) {
    return getGameObject(w, getMatforColor(color));
}

host::SceneObject* getGameObject(const geom::dPlane& pl, const std::shared_ptr<host::Material>& material) {
    return meshObject(geom::toHostMesh(geom::dWinding::baseWindingForPlane(pl).getMesh()), {material},
                      "DebugPlane", true);
}

void showGeometry(const geom::dBSPSimple& tree) {
    for (const geom::BrushSidePtr& s : tree.getAllGeometry()) {
        // A side may have no winding; it is skipped because the lines below dereference it.
        if (!s->winding) continue;
        if (s->winding->hasColinearVertex()) host::Log::info("Col vertex!");
        getGameObject(*s->winding, host::Color(1, 0, 0, 1));
    }
}

geom::BrushPtr fromPathConvex(const Polyline& p, float posHeight, float negHeight) {
    return geom::Brush::fromPathConvex(p.getWorldNodes(), posHeight, negHeight);
}

}  // namespace house
