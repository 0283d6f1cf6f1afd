// Base of every world object the player can look at and use: items, containers, campfires, workbenches.
#pragma once

#include <string>

#include "host/core/Object.h"

class TestVMAnim;

class InteractionableBase : public host::Component {
    HOST_COMPONENT(InteractionableBase, host::Component)
public:
    std::string uiName;  // display name, set on the template

    virtual std::string getLabel() const;    // uiName
    virtual std::string getHint() const;     // "Press USE to interact"
    virtual bool isCarryable() const;        // false
    virtual float getPlacingOffset() const;  // 0: height offset when a carried object is put down
    virtual void onPlayerInteraction(TestVMAnim* player);  // nothing
    virtual bool isStorageInventory() const;               // false

    static void describe(host::TypeBuilder<InteractionableBase>& t);
};
