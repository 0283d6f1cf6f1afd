/*
 * Searches the tree under its own object for parts picked by name and changes them in place,
 * logging how many it found of each kind. OptimizeRovelRoads drives the pass: it turns each search
 * result into a plain list of objects and hands that list to a helper that trims materials,
 * switches renderers off or swaps objects. The lists hold raw pointers, so each is gathered just
 * before it is used, and the step that destroys objects comes last.
 */
#include "tools/MyRovelRoadOptimizer.h"

#include "foundation/Extensions.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/Renderer.h"

HOST_REGISTER(MyRovelRoadOptimizer)

namespace {

// A null search result becomes an empty vector, so the callers can log a count of 0 and loop over
// nothing.
std::vector<host::SceneObject*> objectsOf(std::unique_ptr<std::vector<host::Transform*>> found) {
    std::vector<host::SceneObject*> out;
    if (found)  // no list at all when nothing matched
        for (host::Transform* t : *found) out.push_back(&t->sceneObject());
    return out;
}

}  // namespace

void MyRovelRoadOptimizer::describe(host::TypeBuilder<MyRovelRoadOptimizer>& t) {
    t.field("pfb_barrel7", &MyRovelRoadOptimizer::pfb_barrel7)
        .field("bOptimizeRovelRoads", &MyRovelRoadOptimizer::bOptimizeRovelRoads);
    t.method("OptimizeRovelRoads", &MyRovelRoadOptimizer::OptimizeRovelRoads);
}

void MyRovelRoadOptimizer::OptimizeRovelRoads() {
    const struct {
        const char* part;
        const char* what;
    } stripped[] = {{"SCut", "shoulders"}, {"Markers", "markers"}, {"TiledExt", "TiledExts"}};
    for (const auto& s : stripped) {
        auto found = objectsOf(TransformDeepChildExtension::FindDeepChildrenNameContaining(transform(), s.part));
        host::Log::info("There are " + std::to_string(found.size()) + " " + s.what + ".");
        removeDetailOverlay(found);
    }
    auto cuts = objectsOf(TransformDeepChildExtension::FindDeepChildrenNameContaining(transform(), "RoadCut"));
    host::Log::info("There are " + std::to_string(cuts.size()) + " roadCuts.");
    disableMeshRenderers(cuts);
    auto barrels = objectsOf(TransformDeepChildExtension::FindDeepChildren(transform(), "RovelRoadBarrel7_Rigid"));
    host::Log::info("There are " + std::to_string(barrels.size()) + " RovelRoadBarrel7_Rigids.");
    replaceWithPrefab(barrels, pfb_barrel7.get());
}

void MyRovelRoadOptimizer::removeDetailOverlay(const std::vector<host::SceneObject*>& list) {
    for (host::SceneObject* o : list) removeDetailOverlay(*o);
}

void MyRovelRoadOptimizer::removeDetailOverlay(host::SceneObject& t) {
    if (auto* mr = t.getComponent<host::MeshRenderer>()) removeDetailOverlay(*mr);
}

void MyRovelRoadOptimizer::removeDetailOverlay(host::MeshRenderer& mr) {
    if (mr.sharedMaterials().empty()) return;
    // Shortens this renderer's list and edits no material. The empty case has to leave first
    // because element 0 is read here; a second run sets the same single material again.
    mr.setSharedMaterials({mr.sharedMaterials()[0]});
}

void MyRovelRoadOptimizer::disableMeshRenderers(const std::vector<host::SceneObject*>& list) {
    for (host::SceneObject* o : list) disableMeshRenderer(*o);
}

void MyRovelRoadOptimizer::disableMeshRenderer(host::SceneObject& t) {
    if (auto* mr = t.getComponent<host::MeshRenderer>()) mr->setEnabled(false);
}

// Empties barrs from the back, so each erase takes the last element and shifts nothing. The list
// ends up empty even without a template, when the objects stay in the world; without a world it is
// left as it was.
void MyRovelRoadOptimizer::replaceWithPrefab(std::vector<host::SceneObject*>& barrs, const host::SceneObject* pfb) {
    host::World* world = host::World::current();
    if (!world) return;
    if (!pfb && !barrs.empty()) host::Log::warning("MyRovelRoadOptimizer: no barrel template; the barrels stay");
    // Handles, so that a barrel destroyed under another one reads as gone.
    std::vector<host::Ref<host::SceneObject>> refs(barrs.begin(), barrs.end());
    for (size_t i = refs.size(); i-- > 0;) {
        host::SceneObject* barrel = refs[i].get();
        if (barrel && pfb) {
            host::SceneObject* copy = world->instantiate(*pfb);
            host::Transform& from = barrel->transform();
            // The parent comes first because the local values below are relative to it, and all of
            // them must be read before the old barrel is destroyed.
            copy->transform().setParent(from.parent(), false);
            copy->transform().setLocalPosition(from.localPosition());
            copy->transform().setLocalRotation(from.localRotation());
            copy->transform().setLocalScale(from.localScale());
            world->destroyNow(barrel);
        }
        barrs.erase(barrs.begin() + long(i));
    }
}
