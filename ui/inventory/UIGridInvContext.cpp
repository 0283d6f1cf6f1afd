/*
 * Carries the inventory screen's small widgets: the click handlers of a tile menu, a window that
 * renders one ViewWeapon as text, and a close button. The menu keeps no record of the tile it
 * serves; its clicks go to the UICanvasGridInventories singleton, which is looked up afresh for
 * each click. Item data flows one way, through parameterText into the labels, as a snapshot taken
 * when showItemInfo runs. Unset widget references are skipped, so a layout may leave some out.
 */
#include "ui/inventory/UIGridInvContext.h"

#include "items/ItemDescriptions.h"
#include "items/ViewWeapon.h"
#include "ui/common/UIExtensions.h"
#include "ui/inventory/UICanvasGridInventories.h"
#include "ui/inventory/UIGridInventory.h"

HOST_REGISTER(UIGridInvContext)
HOST_REGISTER(UIItemInfoWindow)
HOST_REGISTER(UICloseGridInventories)

namespace {

// An unset reference arrives here as null and the call does nothing.
void setShown(host::Component* c, bool v) {
    if (c) c->sceneObject().setActive(v);
}

UICanvasGridInventories* screen() {
    return UICanvasGridInventories::Singleton.get();
}

}  // namespace

// ---- the context menu ------------------------------------------------------------------------

void UIGridInvContext::setVisible(bool v) {
    // The blocker is a separate reference, so it must be switched together with the menu; left on,
    // it would go on blocking input after the menu has closed.
    sceneObject().setActive(v);
    setShown(hideBackground.get(), v);
}

void UIGridInvContext::setButtonUseVisible(bool v) {
    setShown(bt_use.get(), v);
}

void UIGridInvContext::setButtonDropVisible(bool v) {
    setShown(bt_drop.get(), v);
}

void UIGridInvContext::setButtonDestroyVisible(bool v) {
    setShown(bt_destroy.get(), v);
}

// Without a screen the menu hides itself and its blocker, so the player is not left behind an open
// menu.
void UIGridInvContext::onClickedExit() {
    if (UICanvasGridInventories* s = screen())
        s->closeContextMenu();
    else
        setVisible(false);
}

// Unlike the exit click, this does nothing when there is no screen, because the menu does not know
// which item is meant.
void UIGridInvContext::onClickedDrop() {
    if (UICanvasGridInventories* s = screen()) s->onContextMenuAction_Drop();
}

void UIGridInvContext::onClickedInfo() {
    if (UICanvasGridInventories* s = screen()) s->onContextMenuAction_Info();
}

void UIGridInvContext::onClickedUse() {
    if (UICanvasGridInventories* s = screen()) s->onContextMenuAction_Use();
}

void UIGridInvContext::onClickedDestroy() {
    if (UICanvasGridInventories* s = screen()) s->onContextMenuAction_Destroy();
}

void UIGridInvContext::describe(host::TypeBuilder<UIGridInvContext>& t) {
    // Only the click handlers are registered as bindable methods; the visibility setters are not
    // registered here.
    t.field("hideBackground", &UIGridInvContext::hideBackground)
        .field("bt_use", &UIGridInvContext::bt_use)
        .field("bt_drop", &UIGridInvContext::bt_drop)
        .field("bt_destroy", &UIGridInvContext::bt_destroy)
        .field("bt_info", &UIGridInvContext::bt_info)
        .method("onClickedExit", &UIGridInvContext::onClickedExit, host::MarkBindable)
        .method("onClickedDrop", &UIGridInvContext::onClickedDrop, host::MarkBindable)
        .method("onClickedInfo", &UIGridInvContext::onClickedInfo, host::MarkBindable)
        .method("onClickedUse", &UIGridInvContext::onClickedUse, host::MarkBindable)
        .method("onClickedDestroy", &UIGridInvContext::onClickedDestroy, host::MarkBindable);
}

// ---- the item window -------------------------------------------------------------------------

std::string UIItemInfoWindow::parameterText(const ViewWeapon& item) {
    // A gun holding 7 of 30 at a price of 250 gives the lines "Type: gun", "Clip size: 7/30" and
    // "Unit price: 250".
    std::string s = "Type: ";
    const auto& eat = UIGridInventory::eatableKinds();
    // The axe must be tested before the plain isWeapon() branch, which would otherwise label it a
    // gun and print a clip line for it.
    if (item.isWeapon() && item.animGroup == WPAnimGroup::Axe) {
        s += "melee\n";
    } else if (item.isGrenade()) {
        s += "grenade\n";
    } else if (item.isWeapon()) {
        s += "gun\n";
        s += "Clip size: " + std::to_string(item.curClipSize) + "/" + std::to_string(item.maxClipSize) + "\n";
    } else if (std::find(eat.begin(), eat.end(), item.itemType) != eat.end()) {
        s += "food\n";
    } else if (item.isAmmo()) {
        s += "ammo\n";
    } else {
        s += "item\n";
    }
    s += "Unit price: " + std::to_string(item.price) + "\n";
    // Effects of zero or below get no line at all.
    if (item.param_addFood > 0) s += "Food regen: " + std::to_string(item.param_addFood) + "\n";
    if (item.param_addHealth > 0) s += "Health regen: " + std::to_string(item.param_addHealth) + "\n";
    return s;
}

void UIItemInfoWindow::showItemInfo(ViewWeapon* item) {
    // A null item leaves the window as it was, shown or hidden.
    if (!item) return;
    if (host::Text* t = txtName.get()) t->setText(item->uiName);
    showIcon(imgIcon.get(), item->icon.get());
    if (host::Text* t = txtParms.get()) t->setText(parameterText(*item));
    if (host::Text* t = txtDesc.get()) t->setText(ItemDescriptions::getDescriptionFor(item));
    // Activation comes last, once the labels hold the new item's values.
    sceneObject().setActive(true);
}

void UIItemInfoWindow::onClickedCloseItemWindow() {
    // The owning screen does the hiding when it is known; otherwise the window switches only
    // itself off.
    if (UICanvasGridInventories* o = owner.get())
        o->hideItemInfoWindow();
    else
        sceneObject().setActive(false);
}

void UIItemInfoWindow::describe(host::TypeBuilder<UIItemInfoWindow>& t) {
    t.field("txtName", &UIItemInfoWindow::txtName)
        .field("txtParms", &UIItemInfoWindow::txtParms)
        .field("txtDesc", &UIItemInfoWindow::txtDesc)
        .field("imgIcon", &UIItemInfoWindow::imgIcon)
        .field("owner", &UIItemInfoWindow::owner)
        .method("onClickedCloseItemWindow", &UIItemInfoWindow::onClickedCloseItemWindow, host::MarkBindable);
}

// ---- the close button ------------------------------------------------------------------------

void UICloseGridInventories::onClickedClose() {
    UICanvasGridInventories::safeClose();
}

void UICloseGridInventories::describe(host::TypeBuilder<UICloseGridInventories>& t) {
    t.method("onClickedClose", &UICloseGridInventories::onClickedClose, host::MarkBindable);
}
