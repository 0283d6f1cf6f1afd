// The building panel: while the player places a buildable with the hammer, the object's name and one
// row per required item (icon, count and, in brackets, what the player has), green when enough and
// red when not. The player's building code asks it whether the requirements are met, takes them
// through it, or lets it log what is missing.
#pragma once

#include <string>
#include <vector>

#include "host/core/Object.h"
#include "host/ui/Graphic.h"
#include "items/ItemType.h"

class Buildable;

#define CHECK_REQUIREMENTS_MODE_LIST(X) X(OnlyCheck, 0) X(PrintMissingStuff, 1)
HOST_ENUM(CheckRequirementsMode, int32_t, CHECK_REQUIREMENTS_MODE_LIST)

// One row of the panel.
class UIBuildRequirement : public host::Component {
    HOST_COMPONENT(UIBuildRequirement, host::Component)
public:
    host::Ref<host::Text> txt;   // weak
    host::Ref<host::Image> img;  // weak: the item's icon
    ItemType itemType = ItemType::None;
    int32_t itemCount = 0;  // required

    void setCount(int32_t count);  // "x4"
    void appendText(const std::string& s);
    void setColor(host::Color c);
    void setSprite(host::Sprite* s);
    static void describe(host::TypeBuilder<UIBuildRequirement>& t);
};

class UIBuilding : public host::Component {
    HOST_COMPONENT(UIBuilding, host::Component)
public:
    static inline host::Ref<UIBuilding> Singleton;
    host::Ref<host::Text> txtName;                     // weak
    host::Ref<UIBuildRequirement> pfb;                 // weak: the hidden row template
    bool bRequirementsMet = false;                     // of the last check
    std::vector<host::Ref<UIBuildRequirement>> items;  // the rows shown

    static void showForSafe(Buildable* bd);  // nothing when the panel does not exist
    static void hideSafe();
    void showFor(Buildable* bd);
    void hide();  // also destroys the rows
    void checkRequirements(CheckRequirementsMode mode);
    void takeRequirementsFromInventory();
    UIBuildRequirement* addReq(ItemType kind, int32_t count);  // none without a catalogue item
    UIBuildRequirement* addReq(host::Sprite* sprite, int32_t count, ItemType kind);
    void clearItems();

    void awake() override;  // publishes itself, hides the template and itself
    void onDestroy() override;
    static void describe(host::TypeBuilder<UIBuilding>& t);
};
