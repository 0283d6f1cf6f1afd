// Description texts of items, shown by the item information window.
#pragma once

#include <string>

#include "items/ItemType.h"

class ViewWeapon;

struct ItemDescriptions {
    static std::string getDescriptionFor(const ViewWeapon* vw);  // "" for none
    static std::string getDescriptionFor(ItemType t);            // the texts read only the kind
};
