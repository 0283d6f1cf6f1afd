/*
 * Registers both components, exposes the door's two indices by name, and gives the plugin
 * callbacks empty bodies to override.
 */
#include "house/Door.h"

namespace house {

HOST_REGISTER(Door)
HOST_REGISTER(HouseGrid_Plugin)

void Door::describe(host::TypeBuilder<Door>& t) {
    t.field("doorIndex", &Door::doorIndex).field("floodIndex", &Door::floodIndex);
}

void HouseGrid_Plugin::onDoorCreated(HouseGrid&, host::SceneObject&, Door&) {}
void HouseGrid_Plugin::onGlassBrushCreated(HouseGrid&, host::SceneObject&, geom::Brush&) {}

}  // namespace house
