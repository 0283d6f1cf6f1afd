// The places of a camp that a soldier occupies: camp positions where it sits or stands, trader
// places, and the optional attachments of a soldier body. A place counts as occupied while its
// `currentUser` still exists.
#pragma once

#include <vector>

#include "host/core/Object.h"

class AI_Soldier;

#define CAMP_AREA_TYPE_LIST(X) X(Normal, 0) X(Checkpoint, 1) X(Shop, 2)
HOST_ENUM(CampAreaType, int32_t, CAMP_AREA_TYPE_LIST)

#define CAMP_POSITION_TYPE_LIST(X) X(Bad, 0) X(Sit, 1) X(Stand, 2) X(StandCheckpoint, 3)
HOST_ENUM(CampPositionType, int32_t, CAMP_POSITION_TYPE_LIST)

#define ADDON_GROUP_TYPE_LIST(X) X(None, 0) X(Helmet, 1) X(Vest, 2)
HOST_ENUM(AddonGroupType, int32_t, ADDON_GROUP_TYPE_LIST)

// One group of alternative attachments of a soldier body (helmets, vests).
struct AddonGroup {
    HOST_STRUCT(AddonGroup)
    AddonGroupType type = AddonGroupType::None;
    std::vector<host::Ref<host::SceneObject>> addons;  // weak: the alternatives, children of the body
    static void describe(host::StructBuilder<AddonGroup>& b) {
        b.field("type", &AddonGroup::type).field("addons", &AddonGroup::addons);
    }
};

// A place in a camp where one soldier sits or stands; its forward is the guarding direction.
class HintCampPosition : public host::Component {
    HOST_COMPONENT(HintCampPosition, host::Component)
public:
    CampPositionType type = CampPositionType::Bad;
    host::Ref<AI_Soldier> currentUser;  // weak: the occupant, none when free
    void start() override;  // the editor's marker goes: no collider, no mesh shown
    static void describe(host::TypeBuilder<HintCampPosition>& t);
};

// What a trader at a trader place sells; it picks the trader's stock.
#define TRADER_OFFER_LIST(X) X(OfferDefault, 0) X(OfferMedical, 1) X(OfferMaterials, 2) X(OfferBadGuns, 3) \
    X(OfferWood, 4) X(OfferFood, 5) X(None, 255)
HOST_ENUM(TraderOffer, uint8_t, TRADER_OFFER_LIST)

// A place in a camp where a trader stands.
class TraderSpawn : public host::Component {
    HOST_COMPONENT(TraderSpawn, host::Component)
public:
    host::Ref<AI_Soldier> currentUser;  // weak: the trader, none when free
    TraderOffer offerType = TraderOffer::OfferDefault;
    void onDrawGizmos() override;
    static void describe(host::TypeBuilder<TraderSpawn>& t);
};
