// The item list of a container or character. So far only what a grid showing it needs: the list
// and the two reports of a tile entering or leaving it.
#pragma once

#include <vector>

#include "host/core/Object.h"

class UIGridObject;
class ViewWeapon;

class MiniInventory : public host::Component {
    HOST_COMPONENT(MiniInventory, host::Component)
public:
    std::vector<host::Ref<ViewWeapon>> items;  // weak, in order

    void onItemAdded(UIGridObject* obj);     // the item joins the list, owned by this object
    void onItemTakenOut(UIGridObject* obj);  // the item leaves, hidden and without owner

    static void describe(host::TypeBuilder<MiniInventory>& t);
};
