/*
 * Turns the points and indices collected by the builder into scene objects, and wraps meshes that
 * are already built. The GenerateObject forms go through generateInto, which validates, creates
 * the object and builds the mesh; each form then sets materials on the renderer made there. The
 * createGameObject forms go through objectWithMesh, which skips validation, attaches a collider
 * and leaves the renderer to its caller. Both paths need a current world and return null without
 * one, so a caller has to test the result before using it.
 */
#include "procmesh/ProceduralGeneratorLibrary.h"

#include <cmath>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"

namespace procmesh {

using host::Log;
using host::MeshCollider;
using host::MeshFilter;
using host::MeshRenderer;

// The table is tested before a source is chosen, so a missing or empty table draws no random
// number and leaves a seeded sequence where it was.
Color ProceduralGeneratorLibrary::getRandomCOlor() {
    if (!randomColors || randomColors->empty()) return Color::green();
    host::RandomSource& src = random ? *random : host::Random::source();
    return (*randomColors)[src.range(0, static_cast<int>(randomColors->size()))];
}

// One NaN component is enough and ends the scan. An empty point list gives false here, which is
// why validateAll tests for emptiness separately.
bool ProceduralGeneratorLibrary::validateVerticesData() const {
    for (const Vector3& p : points)
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) return true;
    return false;
}

// Looks at the count only: 7 ids leave a remainder of 1 and report a problem, 6 pass. Zero ids
// pass as well, since 0 % 3 is 0.
bool ProceduralGeneratorLibrary::validateIndicesData() const {
    return ids.size() % 3 != 0;
}

// There is no early return, so one call logs each failed check. A fresh builder with no points and
// no ids gives two lines, because the NaN and count checks both pass on empty lists.
bool ProceduralGeneratorLibrary::validateAll() const {
    bool bad = false;
    if (validateVerticesData()) {
        Log::error("ProcGenLib: ValidateAll - VERTICES HAVE INVALID FLOATS!");
        bad = true;
    }
    if (validateIndicesData()) {
        Log::error("ProcGenLib: ValidateAll - INDICES HAVE INVALID COUNt!");
        bad = true;
    }
    if (points.empty()) {
        Log::error("ProcGenLib: ValidateAll - There are no points!");
        bad = true;
    }
    if (ids.empty()) {
        Log::error("ProcGenLib: ValidateAll - There are no indices!");
        bad = true;
    }
    return bad;
}

SceneObject* ProceduralGeneratorLibrary::generateInto(const std::string& objName, const std::string& meshName,
                                                      bool bWantscollision) {
    // Validation and the world test both come before createObject, so a refusal leaves no
    // half-made object in the scene.
    if (validateAll()) return nullptr;
    host::World* world = host::World::current();
    if (!world) {
        Log::error("ProcGenLib::GenerateObject: no world to create " + objName + " in");
        return nullptr;
    }
    SceneObject* go = world->createObject(objName);
    auto& filter = go->addComponent<MeshFilter>();
    filter.setSharedMesh(generateVelderMesh(meshName));  // null over 65000 points; the builder keeps its data
    go->addComponent<MeshRenderer>();
    // The collider takes its mesh back from the filter, so the mesh is built once and both
    // components use the same one. The filter reference is used here after another component was
    // added, so addComponent must not move existing components.
    if (bWantscollision) go->addComponent<MeshCollider>().setSharedMesh(filter.sharedMesh());
    return go;
}

SceneObject* ProceduralGeneratorLibrary::GenerateObject(const std::string& objName,
                                                        const std::string& meshName,
                                                        std::shared_ptr<Material> obj, bool bWantscollision) {
    SceneObject* go = generateInto(objName, meshName, bWantscollision);
    // The renderer needs no null test, because generateInto adds one to every object it returns.
    if (go) go->getComponent<MeshRenderer>()->setSharedMaterial(std::move(obj));
    return go;
}

SceneObject* ProceduralGeneratorLibrary::GenerateObject(const std::string& name,
                                                        const std::vector<std::shared_ptr<Material>>& obj,
                                                        bool bWantscollision) {
    // This form has a single name, which serves for both the object and its mesh.
    SceneObject* go = generateInto(name, name, bWantscollision);
    if (go) go->getComponent<MeshRenderer>()->setSharedMaterials(obj);
    return go;
}

SceneObject* ProceduralGeneratorLibrary::GenerateObject(const std::string& objName,
                                                        const std::string& meshName, Color /*c*/,
                                                        bool bWantscollision) {
    SceneObject* go = generateInto(objName, meshName, bWantscollision);
    if (go) go->getComponent<MeshRenderer>()->setSharedMaterial(redMaterial());
    return go;
}

// Created on the first call and kept in m_redMaterial, so objects made through the colour form of
// one generator are given the same material. Changing its colour later would affect them together.
std::shared_ptr<Material> ProceduralGeneratorLibrary::redMaterial() {
    if (!m_redMaterial) {
        m_redMaterial = Material::create("Standard");
        m_redMaterial->setName("RedMaterial");
        m_redMaterial->setColor(Color::red());
    }
    return m_redMaterial;
}

SceneObject* ProceduralGeneratorLibrary::objectWithMesh(std::shared_ptr<host::Mesh> m,
                                                        const std::string& name, int layer) {
    host::World* world = host::World::current();
    if (!world) {
        Log::error("ProcGenLib: no world to create " + name + " in");
        return nullptr;
    }
    SceneObject* go = world->createObject(name);
    go->setLayer(layer);
    auto& filter = go->addComponent<MeshFilter>();
    filter.setSharedMesh(std::move(m));
    // m was moved from in the line above and must not be read again, so the collider gets the mesh
    // from the filter.
    go->addComponent<MeshCollider>().setSharedMesh(filter.sharedMesh());
    return go;
}

SceneObject* ProceduralGeneratorLibrary::createGameObjectForMeshAndColor(std::shared_ptr<host::Mesh> m,
                                                                         const std::string& name, Color c,
                                                                         int layer) {
    SceneObject* go = objectWithMesh(std::move(m), name, layer);
    if (!go) return nullptr;
    // A single pixel is enough for a plain colour: whatever texture coordinates the mesh has, they
    // sample the same texel.
    auto tex = Texture2D::create(1, 1);
    tex->setPixel(0, 0, c);
    tex->apply();
    auto mat = go->addComponent<MeshRenderer>().material();
    mat->setMainTexture(tex);
    mat->setColor(c);
    return go;
}

SceneObject* ProceduralGeneratorLibrary::createGameObjectForMeshAndTexture(std::shared_ptr<host::Mesh> m,
                                                                           const std::string& name,
                                                                           std::shared_ptr<Texture2D> t,
                                                                           int layer) {
    SceneObject* go = objectWithMesh(std::move(m), name, layer);
    if (go) go->addComponent<MeshRenderer>().material()->setMainTexture(std::move(t));
    return go;
}

SceneObject* ProceduralGeneratorLibrary::createGameObjectForMeshAndMaterial(std::shared_ptr<host::Mesh> m,
                                                                            const std::string& name,
                                                                            std::shared_ptr<Material> t,
                                                                            int layer) {
    // Delegates with a list of one, so the object also becomes static and casts no shadows. A null
    // material still makes a list with one null entry, not an empty list.
    return createGameObjectForMeshAndMaterials(std::move(m), name, {std::move(t)}, layer);
}

SceneObject* ProceduralGeneratorLibrary::createGameObjectForMeshAndMaterials(
    std::shared_ptr<host::Mesh> m, const std::string& name, const std::vector<std::shared_ptr<Material>>& t,
    int layer) {
    SceneObject* go = objectWithMesh(std::move(m), name, layer);
    if (!go) return nullptr;
    // Only the material forms set the static flag and turn shadow casting off; the colour and
    // texture forms leave both as the new object and renderer have them.
    go->setStatic(true);
    auto& r = go->addComponent<MeshRenderer>();
    r.setCastShadows(false);
    r.setSharedMaterials(t);
    return go;
}

// Leaving out the renderer is what makes the object invisible: it still has its filter and
// collider, so it can be hit but is not drawn.
SceneObject* ProceduralGeneratorLibrary::createGameObjectInvisibleForMesh(std::shared_ptr<host::Mesh> m,
                                                                          const std::string& name,
                                                                          int layer) {
    return objectWithMesh(std::move(m), name, layer);
}

}  // namespace procmesh
