/*
 * Registers the two kinds of camp place with their described fields, clears the marker from a camp
 * position at start and draws a trader place as a wire cube.
 */
#include "ai/CampPlaces.h"

#include "ai/AI_Soldier.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/DebugDraw.h"
#include "host/render/Renderer.h"

HOST_REGISTER(HintCampPosition)
HOST_REGISTER(TraderSpawn)

void HintCampPosition::describe(host::TypeBuilder<HintCampPosition>& t) {
    t.field("type", &HintCampPosition::type).field("currentUser", &HintCampPosition::currentUser);
}

void TraderSpawn::describe(host::TypeBuilder<TraderSpawn>& t) {
    t.field("currentUser", &TraderSpawn::currentUser).field("offerType", &TraderSpawn::offerType);
}

void HintCampPosition::start() {
    // The collider is destroyed, while the renderer is only disabled; whichever is absent is
    // skipped.
    if (auto* c = getComponent<host::Collider>()) host::destroy(c);
    if (auto* r = getComponent<host::Renderer>()) r->setEnabled(false);
}

void TraderSpawn::onDrawGizmos() {
    host::DebugDraw::setGizmoColor(host::Color::cyan());
    host::DebugDraw::drawWireCube(transform().position(), {1, 1, 1});
}
