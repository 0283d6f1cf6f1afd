/*
 * Shows short-lived notices of items, experience and messages as rows copied from a hidden
 * template. The public add calls build a text and pass it to addRow, which makes the row and keeps
 * the list, oldest first, within its limit. Update then ages the rows and destroys those past
 * their time.
 */
#include "ui/hud/UITakenItems.h"

#include "host/core/World.h"
#include "items/ViewWeapon.h"

using namespace host;

HOST_REGISTER(UITakenItem)
HOST_REGISTER(UITakenItems)

void UITakenItem::describe(TypeBuilder<UITakenItem>& t) {
    t.field("txt", &UITakenItem::txt)
        .field("img", &UITakenItem::img)
        .field("spentTime", &UITakenItem::spentTime);
}

void UITakenItems::describe(TypeBuilder<UITakenItems>& t) {
    t.field("list", &UITakenItems::list)
        .field("pfb", &UITakenItems::pfb)
        .field("maxListSize", &UITakenItems::maxListSize);
}

void UITakenItems::awake() {
    Singleton = this;
    if (UITakenItem* p = pfb.get()) p->sceneObject().setActive(false);
}

// "+<n><rest>", built by appending (gcc 12 warns falsely on chained string concatenation).
static std::string plusText(int n, const std::string& rest) {
    std::string s = "+";
    s += std::to_string(n);
    s += rest;
    return s;
}

void UITakenItems::addItem(ViewWeapon* item) {
    // Without an explicit count, the item's current clip size serves as the amount.
    if (item) addItem(item, item->curClipSize);
}

void UITakenItems::addItem(ViewWeapon* item, int count) {
    if (!item) return;
    // A weapon counts as one whatever count is passed; other items show it, so 30 of an item named
    // "Shells" reads "+30 Shells".
    int n = item->isWeapon() ? 1 : count;
    addRow(plusText(n, " " + item->uiName), item->icon.get());
}

void UITakenItems::addExp(int amount) {
    addRow(plusText(amount, " EXP"), nullptr);
}

void UITakenItems::addMsg(const std::string& text) {
    addRow(text, nullptr);
}

void UITakenItems::addRow(const std::string& text, Sprite* icon) {
    UITakenItem* tmpl = pfb.get();
    if (!tmpl) return;
    SceneObject* copy = instantiate(tmpl->sceneObject());
    copy->transform().setParent(tmpl->transform().parent(), false);
    copy->transform().setAsFirstSibling();  // drawn on top
    copy->transform().setLocalScale(Vector3::one());
    copy->setActive(true);
    UITakenItem* row = copy->getComponent<UITakenItem>();
    row->spentTime = 0.0f;
    if (Text* t = row->txt.get()) t->setText(text);
    if (Image* img = row->img.get()) {
        img->sprite = icon;
        // Rows without an icon, such as experience and messages, hide the image.
        img->sceneObject().setActive(icon != nullptr);
    }
    // Rows already gone are dropped before the size check, so they neither use up the limit nor
    // get dereferenced as the front.
    std::erase_if(list, [](const Ref<UITakenItem>& r) { return !r || r->isPendingDestroy(); });
    // One removal makes room for the one row added below. The empty check protects front() when
    // the limit is zero.
    if (static_cast<int>(list.size()) >= maxListSize && !list.empty()) {
        destroy(&list.front()->sceneObject());
        list.erase(list.begin());
    }
    list.emplace_back(row);
}

void UITakenItems::update() {
    float dt = Time::deltaTime();
    // Runs backwards so that erasing a row does not shift those still to be visited.
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
        UITakenItem* row = list[i].get();
        if (!row || row->isPendingDestroy()) {
            list.erase(list.begin() + i);
            continue;
        }
        row->spentTime += dt;
        if (row->spentTime > kRowSeconds) {
            destroy(&row->sceneObject());
            list.erase(list.begin() + i);
        }
    }
}
