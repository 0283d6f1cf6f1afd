// The pickup feed: at most four short rows for items taken, experience gained or a message,
// newest on top, each shown for 5 s.
#pragma once

#include <string>
#include <vector>

#include "host/ui/Graphic.h"

class ViewWeapon;

class UITakenItem : public host::Component {
    HOST_COMPONENT(UITakenItem, host::Component)
public:
    host::Ref<host::Text> txt;
    host::Ref<host::Image> img;
    float spentTime = 0.0f;  // [Units: s] shown so far
    static void describe(host::TypeBuilder<UITakenItem>& t);
};

class UITakenItems : public host::Component {
    HOST_COMPONENT(UITakenItems, host::Component)
public:
    static constexpr float kRowSeconds = 5.0f;

    static inline host::Ref<UITakenItems> Singleton;
    std::vector<host::Ref<UITakenItem>> list;  // oldest first
    host::Ref<UITakenItem> pfb;                // the row template, hidden at creation
    int maxListSize = 4;

    void addItem(ViewWeapon* item);  // "+" n " " name; n is 1 for a weapon, else the count
    void addItem(ViewWeapon* item, int count);  // the same with the count as it was picked up
    void addExp(int amount);         // "+" amount " EXP"
    void addMsg(const std::string& text);

    void awake() override;
    void update() override;
    static void describe(host::TypeBuilder<UITakenItems>& t);

private:
    void addRow(const std::string& text, host::Sprite* icon);
};
