#include "ai/CampPlaces.h"

#include "ai/AI_Soldier.h"

HOST_REGISTER(HintCampPosition)
HOST_REGISTER(TraderSpawn)

void HintCampPosition::describe(host::TypeBuilder<HintCampPosition>& t) {
    t.field("type", &HintCampPosition::type).field("currentUser", &HintCampPosition::currentUser);
}

void TraderSpawn::describe(host::TypeBuilder<TraderSpawn>& t) {
    t.field("currentUser", &TraderSpawn::currentUser).field("offerType", &TraderSpawn::offerType);
}
