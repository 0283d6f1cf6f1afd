// The heads-up display's widgets: ammunition counter, health, food and level bars, the level
// window's skill row and the name under the crosshair. The player's code writes them; they only
// format, and skip redrawing when the values have not changed.
#pragma once

#include <string>

#include "host/ui/Graphic.h"

class UIAmmoCounts : public host::Component {
    HOST_COMPONENT(UIAmmoCounts, host::Component)
public:
    static inline host::Ref<UIAmmoCounts> Singleton;
    host::Ref<host::Text> txt;
    int pr_clip = 0, pr_max = 0, pr_total = 0;  // the values last shown

    // "" for clip -1; the clip alone when max and total are -1; else "17/30 120".
    void setAmmoCounts(int clip, int max, int total);
    void awake() override { Singleton = this; }
    static void describe(host::TypeBuilder<UIAmmoCounts>& t);
};

// Health and food: a caption "<prefix><current>/<maximum>" and a fill of current / maximum,
// redrawn only when a value changed.
class HUDValueBar : public host::Component {
    HOST_COMPONENT(HUDValueBar, host::Component)
public:
    host::Ref<host::Text> textHealth;
    host::Ref<host::Image> imgHealth;
    int current_max = 0, current_cur = 0;  // the values last shown

    void showValue(const char* prefix, int current, int maximum);
    static void describe(host::TypeBuilder<HUDValueBar>& t);
};

class UIHealthBar : public HUDValueBar {
    HOST_COMPONENT(UIHealthBar, HUDValueBar)
public:
    static inline host::Ref<UIHealthBar> Singleton;
    void setHealth(int current, int maximum) { showValue("HP: ", current, maximum); }  // "HP: 40/100"
    void awake() override { Singleton = this; }
};

class UIFoodBar : public HUDValueBar {
    HOST_COMPONENT(UIFoodBar, HUDValueBar)
public:
    static inline host::Ref<UIFoodBar> Singleton;
    void setFood(int current, int maximum) { showValue("Food: ", current, maximum); }  // "Food: 40/100"
    void awake() override { Singleton = this; }
};

class UILevelBar : public host::Component {
    HOST_COMPONENT(UILevelBar, host::Component)
public:
    static inline host::Ref<UILevelBar> Singleton;
    host::Ref<host::Text> txtText;
    host::Ref<host::Image> imgBar;

    void updateLevelBar();  // "LVL n", filled by the share of the level earned
    static void updateLevelBarSafe();
    void awake() override { Singleton = this; }
    static void describe(host::TypeBuilder<UILevelBar>& t);
};

// A row of the level window; the window fills it.
class UISkillRow : public host::Component {
    HOST_COMPONENT(UISkillRow, host::Component)
public:
    host::Ref<host::Text> txtRight;
    host::Ref<host::Text> txtLeft;
    host::Ref<host::Text> txtInsideBar;  // may be absent
    host::Ref<host::Image> imgBar;       // may be absent
    static void describe(host::TypeBuilder<UISkillRow>& t);
};

class UnderCrosshairNameDisplay : public host::Component {
    HOST_COMPONENT(UnderCrosshairNameDisplay, host::Component)
public:
    static inline host::Ref<UnderCrosshairNameDisplay> Singleton;  // set when it starts
    host::Ref<host::Text> txtName;
    host::Ref<host::Text> txtGroup;

    static void setValues(const std::string& name, const std::string& group);
    static void setColors(host::Color color);
    static void show();
    static void hide();
    void setName(const std::string& name);
    void setGroup(const std::string& group);
    void setColorName(host::Color color);
    void setColorGroup(host::Color color);

    void start() override { Singleton = this; }
    static void describe(host::TypeBuilder<UnderCrosshairNameDisplay>& t);
};
