// The small parts of the inventory screen: the context menu of a double-tapped tile, the item
// information window and the close button.
#pragma once

#include "host/core/Object.h"
#include "host/ui/Graphic.h"
#include "host/ui/Selectable.h"

class UICanvasGridInventories;
class ViewWeapon;

class UIGridInvContext : public host::Component {
    HOST_COMPONENT(UIGridInvContext, host::Component)
public:
    host::Ref<host::Image> hideBackground;  // weak: blocks other input while the menu is open
    host::Ref<host::Button> bt_use;         // weak
    host::Ref<host::Button> bt_drop;        // weak
    host::Ref<host::Button> bt_destroy;     // weak
    host::Ref<host::Button> bt_info;        // weak

    void setVisible(bool v);  // the menu together with its background blocker
    void setButtonUseVisible(bool v);
    void setButtonDropVisible(bool v);
    void setButtonDestroyVisible(bool v);
    void onClickedExit();
    void onClickedDrop();
    void onClickedInfo();
    void onClickedUse();
    void onClickedDestroy();
    static void describe(host::TypeBuilder<UIGridInvContext>& t);
};

class UIItemInfoWindow : public host::Component {
    HOST_COMPONENT(UIItemInfoWindow, host::Component)
public:
    host::Ref<host::Text> txtName;             // weak
    host::Ref<host::Text> txtParms;            // weak
    host::Ref<host::Text> txtDesc;             // weak
    host::Ref<host::Image> imgIcon;            // weak
    host::Ref<UICanvasGridInventories> owner;  // weak: set by the screen when it starts

    void showItemInfo(ViewWeapon* item);
    void onClickedCloseItemWindow();
    static std::string parameterText(const ViewWeapon& item);  // the lines of the parameter pane
    static void describe(host::TypeBuilder<UIItemInfoWindow>& t);
};

class UICloseGridInventories : public host::Component {
    HOST_COMPONENT(UICloseGridInventories, host::Component)
public:
    void onClickedClose();
    static void describe(host::TypeBuilder<UICloseGridInventories>& t);
};
