/*
 * Turns one convex brush into a mesh child with holes cut out of it, and turns an outline into
 * brush objects at start. A mesh build runs in a fixed order: old output goes, br gets its
 * materials and windings, each marked descendant cuts the list of pieces, and the remaining sides
 * become one object. All cutting happens in the local space of the object that owns br, so cutters
 * are brought there first. The same br feeds the gizmo drawing and the material update, and
 * without it these do nothing.
 */
#include "house/UBrush.h"

#include <string>

#include "geometry/dBSPSimple.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/DebugDraw.h"
#include "house/BrushMaterials.h"
#include "house/BrushObjects.h"
#include "house/Polyline.h"
#include "meshproc/MeshTJunctionFixer.h"

namespace house {

using geom::Brush;
using geom::BrushList;
using geom::BrushPtr;

HOST_REGISTER(CutMeFromParent)
HOST_REGISTER(UBrush)
HOST_REGISTER(ConvertPolyLineToBrushOnStart)

void UBrush::describe(host::TypeBuilder<UBrush>& t) {
    t.field("bBuildBSP", &UBrush::bBuildBSP)
        .field("bDeleteMesh", &UBrush::bDeleteMesh)
        .field("bCreateMesh", &UBrush::bCreateMesh)
        .field("bCreateBox111", &UBrush::bCreateBox111)
        .field("bCreateBox121", &UBrush::bCreateBox121)
        .field("bCreateBox141", &UBrush::bCreateBox141)
        .field("bCreateBox444", &UBrush::bCreateBox444)
        .field("bCreateSphereRes3", &UBrush::bCreateSphereRes3)
        .field("bCreateSphereRes4", &UBrush::bCreateSphereRes4)
        .field("bCreateSphereRes5", &UBrush::bCreateSphereRes5)
        .field("bCreateSphereRes6", &UBrush::bCreateSphereRes6);
    t.method("CreateMesh", &UBrush::CreateMesh)
        .method("DeleteMesh", &UBrush::DeleteMesh)
        .method("CreateBox111", &UBrush::CreateBox111)
        .method("CreateBox121", &UBrush::CreateBox121)
        .method("CreateBox141", &UBrush::CreateBox141)
        .method("CreateBox444", &UBrush::CreateBox444)
        .method("CreateSphereRes3", &UBrush::CreateSphereRes3)
        .method("CreateSphereRes4", &UBrush::CreateSphereRes4)
        .method("CreateSphereRes5", &UBrush::CreateSphereRes5)
        .method("CreateSphereRes6", &UBrush::CreateSphereRes6);
}

void UBrush::clearMeshes() {
    // Collected first and destroyed afterwards, because destroying a child at once would change
    // the child list while the loop walks it. Only a direct child's own components are checked, so
    // a plain child goes even when a marker sits deeper below it.
    std::vector<host::SceneObject*> generated;
    for (host::Transform* c : transform().children()) {
        host::SceneObject& o = c->sceneObject();
        if (!o.getComponent<UBrush>() && !o.getComponent<CutMeFromParent>() && !o.getComponent<Polyline>())
            generated.push_back(&o);
    }
    for (host::SceneObject* o : generated) host::destroyNow(o);
}

void UBrush::updateBrushRemap() {
    if (br) tryToApplyMaterialsFrom(*br, this);
}

void UBrush::onDrawGizmos() {
    if (!br) return;
    // The windings are in local space, so the matrix puts them at the object's pose. Matrix and
    // colour are shared drawing state and are put back below, or later gizmos would inherit them.
    host::DebugDraw::setGizmoMatrix(transform().localToWorldMatrix());
    host::DebugDraw::setGizmoColor(host::Color::red());
    br->drawWindingsGizmos();
    host::DebugDraw::setGizmoMatrix(host::Matrix4x4::identity());
    host::DebugDraw::setGizmoColor(host::Color::white());
}

void UBrush::CreateMesh() {
    if (!br) {
        host::Log::info("Brush dont exist");
        return;
    }
    clearMeshes();
    tryToApplyMaterialsFrom(*br, this);
    debugDrawingCutters.clear();
    const int windings = br->createBrushWindings();
    host::Log::info("CreateMeshes: base brush has " + std::to_string(windings) + " correct windings and " +
                    std::to_string(br->sides.size()) + " sides.");
    // The list starts with br itself, not a clone. Its materials and windings are set above so
    // that the pieces are cut from a finished brush.
    BrushList work{br};
    const std::vector<CutMeFromParent*> markers = sceneObject().getComponentsInChildren<CutMeFromParent>();
    host::Log::info("CreateMeshes: Ther are  " + std::to_string(markers.size()) + " holes.");
    const host::Matrix4x4 localToWorld = transform().localToWorldMatrix();
    for (CutMeFromParent* m : markers) {
        host::SceneObject& obj = m->sceneObject();
        // The search includes this object, which may carry a marker to cut its own ancestor.
        // Without the skip the brush would be subtracted from itself.
        if (&obj == &sceneObject()) continue;
        if (UBrush* other = obj.getComponent<UBrush>()) {
            if (!other->br) continue;  // a brush component without a brush cuts nothing
            // Cloned because the transforms below work in place, and the other component's brush
            // must stay in its own local space.
            BrushPtr cutter = other->br->cloneBrush();
            // From the cutter's space to the world, then into this object's space. With both
            // unrotated and unscaled, this object at x = 10 and the hole at x = 12, a cutter point
            // at x = 0.5 goes to 12.5 and then to 2.5.
            cutter->transformBrush(obj.transform().localToWorldMatrix());
            cutter->transformBrushInverse(localToWorld);
            debugDrawingCutters.push_back(cutter);
            // The result replaces the list, so each marker cuts what the earlier ones left and
            // overlapping holes add up.
            work = geom::cutBrushFromList(work, *cutter);
        } else if (const Polyline* poly = obj.getComponent<Polyline>()) {
            // The outline becomes cutters reaching from 25 above it to 25 below, so it cuts right
            // through a brush lying within that height.
            BrushList cutters = poly->convertToBrushes(25, -25);
            for (const BrushPtr& c : cutters) {
                c->debugDrawEdges(host::Color::yellow(), 30);
                // Outline brushes are already in world space, so only the inverse step is needed.
                // The edges are drawn before it, while the coordinates still match the world.
                c->transformBrushInverse(localToWorld);
                debugDrawingCutters.push_back(c);
            }
            work = geom::cutBrushListFromBrushList(work, cutters);
        }
    }
    host::Log::info("CreateMeshes: " + std::to_string(work.size()) + " brushes.");
    geom::SideList sides;
    if (bBuildBSP)
        sides = geom::dBSPSimple::buildBSP(work, true)->getAllGeometry();
    else
        sides = Brush::getAllSides(work);
    host::SceneObject* obj = convertBrushSidesToGameObject(sides, "SidesObject", true);
    // The previous mesh is already gone by now, so when no object comes back this one is left
    // without a mesh.
    if (!obj) return;
    auto& fixer = obj->addComponent<meshproc::FixMyTJunctionsOnStart>();
    // Run by hand so the mesh is finished when this call returns. The helper is then disabled and
    // destroyed, leaving nothing to repeat the work on start.
    fixer.doTheTJunctionsRemoval(-1);
    fixer.setEnabled(false);
    host::destroyNow(&fixer);
    // The sides are already in this object's space, so the child takes an identity local pose.
    // Keeping its world pose instead would shift the mesh off the brush.
    obj->transform().setParent(&transform(), false);
    obj->transform().setLocalPosition(host::Vector3::zero());
    obj->transform().setLocalRotation(host::Quaternion::identity());
    obj->transform().setLocalScale(host::Vector3::one());
}

void ConvertPolyLineToBrushOnStart::describe(host::TypeBuilder<ConvertPolyLineToBrushOnStart>& t) {
    t.field("posHeight", &ConvertPolyLineToBrushOnStart::posHeight)
        .field("negHeight", &ConvertPolyLineToBrushOnStart::negHeight);
}

void ConvertPolyLineToBrushOnStart::start() {
    const Polyline* poly = getComponent<Polyline>();
    if (!poly) return;
    // Each brush of the outline gets its own object. The default heights of 3 and 0 give pieces
    // standing on the outline and rising 3 m.
    for (const BrushPtr& b : poly->convertToBrushes(posHeight, negHeight)) getGameObject(*b, nullptr, "DebugBrush", true);
}

}  // namespace house
