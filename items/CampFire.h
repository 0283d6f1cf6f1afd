// A buildable campfire that cooks one piece of raw meat or raw wing at a time. The player uses it
// with the raw item in hand: one unit leaves the hand, a raw piece lies on the cook point and the
// fire burns; after 60 s the piece turns cooked and the fire goes out; using it again hands the
// cooked piece over. The slot is kept in the campfire record of the fire's loadable record.
#pragma once

#include <cstdint>
#include <string>

#include "host/core/BinaryRecord.h"
#include "host/core/Object.h"
#include "items/InteractionableBase.h"
#include "items/ItemType.h"

class ViewWeapon;

#define COOKING_STATE_LIST(X) X(Empty, 0) X(Cooking, 1) X(Ready, 2)
HOST_ENUM(CookingState, int32_t, COOKING_STATE_LIST)

// The campfire's one cooking place.
struct CookingSlot {
    CookingState state = CookingState::Empty;
    host::Ref<ViewWeapon> cookingObject;  // weak: raw while cooking, cooked when ready; owned by the fire
    float time = 0;                       // [Units: s] spent cooking

    ItemType getItemType() const;  // the piece's kind; None without one
};

class CampFire : public InteractionableBase {
    HOST_COMPONENT(CampFire, InteractionableBase)
public:
    static constexpr float kCookingSeconds = 60;
    static constexpr size_t RecordBytes = 7;  // state, item type, time

    host::Ref<host::Transform> tag_simple_cookPoint;  // weak: where the piece lies (scene data)
    host::Ref<host::SceneObject> fire;                // weak: the flames, shown only while cooking
    CookingSlot baseSlot;

    std::string getHint() const override;  // by the slot's state
    void onPlayerInteraction(TestVMAnim* p) override;  // take the cooked piece, or start cooking
    // Starts cooking a unit of `tt` held in the player's hand on an empty slot; false, with nothing
    // changed, otherwise. The piece is made before the unit is taken.
    bool checkForCookingItem(TestVMAnim* p, ItemType tt);
    void beginCooking(CookingSlot& slot, host::Transform* tag, ItemType tt);
    // A new item of the kind lying at `tag`, without colliders and out of the world's item list;
    // none for None or a kind without a template.
    ViewWeapon* instantiateOnSlot(host::Transform* tag, ItemType tt);
    void runCookingSlot(CookingSlot& s, float dt);
    static ItemType getCookedVersion(ItemType tt);  // Meat_Raw and Wing_Raw cook; None for the rest

    void writeTo(host::BinaryWriter& bw);
    // False when cut short. An unknown state, a state that does not fit its piece, or a time that
    // is not a number is read as an empty slot, with a warning.
    bool readFrom(host::BinaryReader& br);

    void awake() override;
    void update() override;
    static void describe(host::TypeBuilder<CampFire>& t);

private:
    void setFireShown(bool shown);
    host::Transform* cookPoint();
};
