// A camp of one faction. So far the least its territory trigger needs: the faction and the members
// that go after the player; manning, reinforcements and the outline come with the camps.
#pragma once

#include <cstdint>
#include <vector>

#include "characters/TeamRelations.h"
#include "host/core/Object.h"

class AI_Target;

class CampArea : public host::Component {
    HOST_COMPONENT(CampArea, host::Component)
public:
    AI_Team team = AI_Team::Reds;
    std::vector<host::Ref<AI_Target>> members;  // weak

    void setMyEnemyForAllMembers(AI_Target* enemy);  // every living member takes enemy, alerted
    static void describe(host::TypeBuilder<CampArea>& t);
};

// What a trader at a trader place sells; it picks the trader's stock.
#define TRADER_OFFER_LIST(X) X(OfferDefault, 0) X(OfferMedical, 1) X(OfferMaterials, 2) X(OfferBadGuns, 3) \
    X(OfferWood, 4) X(OfferFood, 5) X(None, 255)
HOST_ENUM(TraderOffer, uint8_t, TRADER_OFFER_LIST)

// A trader place of a camp. So far the least a trader's stock needs: what it offers; its occupant
// comes with the camps.
class TraderSpawn : public host::Component {
    HOST_COMPONENT(TraderSpawn, host::Component)
public:
    TraderOffer offerType = TraderOffer::OfferDefault;
    static void describe(host::TypeBuilder<TraderSpawn>& t) { t.field("offerType", &TraderSpawn::offerType); }
};
