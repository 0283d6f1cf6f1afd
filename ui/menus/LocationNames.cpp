/*
 * Maps start locations to display texts through a switch; a value without a case falls back to its
 * enumerator name, so a newly added location still gets a readable label.
 */
#include "ui/menus/LocationNames.h"

std::string LocationNames::toName(SpawnLocation l) {
    switch (l) {
        case SpawnLocation::PavlovTunnelEntrance: return "Pavlov Tunnel";
        case SpawnLocation::Lighthouse: return "Lighthouse";
        case SpawnLocation::Farmhouse: return "Farmhouse";
        case SpawnLocation::TrainBridge: return "Train Bridge";
        case SpawnLocation::EarthCracks: return "Earth Cracks";
        case SpawnLocation::ArmyTunnelOutpost: return "Army Tunnel Outpost";
        case SpawnLocation::Church: return "Church";
        case SpawnLocation::OldCoalMine: return "Old Coal Mine";
        default: return host::enumName(l);
    }
}
