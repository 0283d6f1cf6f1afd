/*
 * Builds a house by subtracting solids. House::start snaps the outlines below it, extrudes shells
 * into brushes, cuts the room and door brushes out of them and shows each remaining brush as a
 * "DebugBrush" child. buildBSP later merges the brushes that start left behind into one object, so
 * start has to run first.
 */
#include "house/PolylineHouse.h"

#include "geometry/dBSPSimple.h"
#include "host/core/World.h"
#include "host/render/DebugDraw.h"
#include "house/BrushMaterials.h"
#include "house/BrushObjects.h"
#include "house/HouseDefs.h"
#include "house/Polyline.h"

namespace house {

HOST_REGISTER(HouseDoor)
HOST_REGISTER(House)

using geom::Brush;
using geom::BrushList;
using geom::BrushPtr;

void HouseDoor::describe(host::TypeBuilder<HouseDoor>& t) {
    t.field("nodes", &HouseDoor::nodes);
}

void HouseDoor::allocNodesIfNeeded() {
    // Any count other than 4 is replaced by the unit square, so a door cannot keep a different
    // number of corners.
    if (nodes.size() == 4) return;
    nodes = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}};
}

std::vector<host::Vector3> HouseDoor::getWorldNodes() {
    allocNodesIfNeeded();
    std::vector<host::Vector3> out;
    out.reserve(nodes.size());
    for (const host::Vector3& p : nodes) out.push_back(transform().transformPoint(p));
    return out;
}

void HouseDoor::onDrawGizmos() {
    allocNodesIfNeeded();
    host::DebugDraw::setGizmoMatrix(transform().localToWorldMatrix());
    host::DebugDraw::setGizmoColor(host::Color::gray());
    for (size_t i = 0; i < nodes.size(); ++i) host::DebugDraw::drawLine(nodes[i], nodes[(i + 1) % nodes.size()]);
    host::DebugDraw::setGizmoMatrix(host::Matrix4x4::identity());
    host::DebugDraw::setGizmoColor(host::Color::white());
}

void House::start() {
    // Snap before extruding, because the brushes below are built from the snapped nodes.
    for (Polyline* p : sceneObject().getComponentsInChildren<Polyline>()) p->snapToGrid(kGridSnap);

    brushes.clear();
    for (HouseShell* s : sceneObject().getComponentsInChildren<HouseShell>()) {
        const Polyline* p = s->getComponent<Polyline>();
        if (!p) continue;
        BrushPtr b = fromPathConvex(*p, kShellHeight, 0);
        tryToApplyMaterialsFrom(*b, p);
        brushes.push_back(b);
    }
    BrushList cutters;
    for (HouseRoom* r : sceneObject().getComponentsInChildren<HouseRoom>()) {
        const Polyline* p = r->getComponent<Polyline>();
        if (!p) continue;
        BrushPtr b = fromPathConvex(*p, kRoomHeight, 0);
        // For an outline at y 0 the room spans 0.2 to 2.8 inside a shell of 0 to 3, which leaves a
        // floor and a ceiling of 0.2 each.
        b->translate(0, kCutterLift, 0);
        tryToApplyMaterialsFrom(*b, p);
        cutters.push_back(b);
    }
    for (HouseDoor* d : sceneObject().getComponentsInChildren<HouseDoor>()) {
        BrushPtr b = Brush::fromPathConvex(d->getWorldNodes(), kDoorHeight, 0);
        // The same lift as for rooms, so a door starts level with the room floor and ends at 2.2.
        b->translate(0, kCutterLift, 0);
        cutters.push_back(b);
    }
    brushes = geom::cutBrushListFromBrushList(brushes, cutters);

    for (const BrushPtr& b : brushes)
        if (host::SceneObject* o = getGameObject(*b, nullptr, "DebugBrush", true))
            o->transform().setParent(&transform(), true);
}

void House::buildBSP() {
    // Collected first, since destroying children while walking the child list would change it
    // underfoot.
    std::vector<host::SceneObject*> old;
    for (host::Transform* c : transform().children())
        if (c->sceneObject().name() == "DebugBrush") old.push_back(&c->sceneObject());
    for (host::SceneObject* o : old) host::destroyNow(o);
    geom::SideList sides = geom::dBSPSimple::buildBSP(brushes, true)->getAllGeometry();
    if (host::SceneObject* o = convertBrushSidesToGameObject(sides, "SidesObject", true))
        o->transform().setParent(&transform(), true);
}

}  // namespace house
