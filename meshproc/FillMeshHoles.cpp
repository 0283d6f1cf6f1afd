/*
 * Closes mesh gaps by loading a mesh into a static working set, asking the set for one triangle at
 * a time, and copying its vertices and triangles out into a new mesh. The components differ in
 * when they run this and in how many triangles they allow per mesh. The tester clones its own mesh
 * twice, lets one clone be filled and shows the two in alternation.
 */
#include "meshproc/FillMeshHoles.h"

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"

namespace meshproc {

openedges::WorkingSet& FillMeshHoles::working() {
    // Built on the first call and kept for the life of the program, so its contents can still be
    // inspected after a run.
    static openedges::WorkingSet set(openedges::WorkingSet::Weld::SquaredBelow0001, false);
    return set;
}

std::shared_ptr<host::Mesh> FillMeshHoles::fillMeshHoles(const std::shared_ptr<host::Mesh>& mesh, int maxTrisToAdd) {
    if (!mesh) {
        host::Log::error("fillMeshHoles: no mesh");
        return nullptr;
    }
    openedges::WorkingSet& ws = working();
    ws.addMesh(*mesh);
    ws.logEdgeCounts("[BEFORE]", mesh->name());
    // A limit of zero or less adds nothing, but the result is still the welded mesh.
    for (int i = 0; i < maxTrisToAdd; ++i)
        if (!ws.addNextTri()) break;
    ws.logEdgeCounts("[AFTER]", mesh->name());

    std::vector<host::Vector3> positions;
    positions.reserve(ws.wVerts.size());
    for (const Vertex* v : ws.wVerts) positions.push_back(v->pos.toVector3());
    std::vector<int32_t> ids;
    ids.reserve(ws.wTris.size() * 3);
    // Corners are written as the vertices' own index values, so these must match the order of
    // wVerts in which positions was just filled.
    for (const Tri* t : ws.wTris) ids.insert(ids.end(), {t->a->index, t->b->index, t->c->index});
    auto out = host::Mesh::create(mesh->name());
    out->setVertices(std::move(positions));
    out->setTriangles(std::move(ids));
    return out;
}

void fillHolesBelow(host::Component& root, int maxTrisToAdd) {
    for (host::MeshFilter* mf : root.sceneObject().getComponentsInChildren<host::MeshFilter>()) {
        auto filled = FillMeshHoles::fillMeshHoles(mf->mesh(), maxTrisToAdd);
        // A filter without a mesh gives null here and is left as it was.
        if (filled) mf->setMesh(filled);
    }
}

void FillMeshHolesOnStart::start() {
    // The limit is only a ceiling: the loop normally ends when no further triangle can be added.
    fillHolesBelow(*this, 99999999);
}

void FillMeshHolesOnInspectorButton::fillNextHoles(int cnt) {
    fillHolesBelow(*this, cnt);
}

void FillMeshHolesOnInspectorButton::describe(host::TypeBuilder<FillMeshHolesOnInspectorButton>& t) {
    using C = FillMeshHolesOnInspectorButton;
    t.field("bfillNextHole", &C::bfillNextHole)
        .field("bfillNextHoleX5", &C::bfillNextHoleX5)
        .field("bfillNextHoleX10", &C::bfillNextHoleX10)
        .field("bfillNextHoleX15", &C::bfillNextHoleX15);
    t.method("fillNextHole", &C::fillNextHole)
        .method("fillNextHoleX5", &C::fillNextHoleX5)
        .method("fillNextHoleX10", &C::fillNextHoleX10)
        .method("fillNextHoleX15", &C::fillNextHoleX15);
}

host::SceneObject* HoleFillingTester::cloneMeshObject(const std::string& s) {
    host::SceneObject* go = host::createObject(s);
    auto* srcFilter = getComponent<host::MeshFilter>();
    auto* srcRenderer = getComponent<host::MeshRenderer>();
    auto& mf = go->addComponent<host::MeshFilter>();
    // Each clone gets its own mesh copy, so filling one cannot alter the other or the source.
    if (srcFilter && srcFilter->sharedMesh()) mf.setSharedMesh(srcFilter->sharedMesh()->copy());
    auto& mr = go->addComponent<host::MeshRenderer>();
    if (srcRenderer) mr.setSharedMaterials(srcRenderer->sharedMaterials());
    go->transform().setParent(&transform(), false);
    return go;
}

void HoleFillingTester::start() {
    host::SceneObject* f = cloneMeshObject("filled");
    f->addComponent<FillMeshHolesOnStart>();
    filled = f;
    original = cloneMeshObject("original");
    // The clones have renderers of their own, so hiding the source's leaves just them visible.
    if (auto* mr = getComponent<host::MeshRenderer>()) mr->setEnabled(false);
}

void HoleFillingTester::update() {
    timeLeft -= host::Time::deltaTime();
    if (timeLeft > 0) return;
    // With timeLeft at 0 the first update switches at once: the filled clone, active so far, is
    // hidden and the original stays. A second later they swap.
    timeLeft = 1;
    if (host::SceneObject* f = filled.get()) {
        bool show = !f->activeSelf();
        f->setActive(show);
        if (host::SceneObject* o = original.get()) o->setActive(!show);
    }
}

void HoleFillingTester::describe(host::TypeBuilder<HoleFillingTester>& t) {
    t.field("timeLeft", &HoleFillingTester::timeLeft);
}

}  // namespace meshproc
