// Controls: the selectable base, buttons, toggles and their groups, sliders and drop-downs.
#pragma once

#include <string>
#include <vector>

#include "host/ui/EventSystem.h"
#include "host/ui/Graphic.h"
#include "host/ui/UiEvent.h"

namespace host {

class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler {
    HOST_COMPONENT(Selectable, Component)
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;

    bool isInteractable() const;  // its flag and every canvas group above
    bool isPressed() const { return m_pressed; }
    bool isHovered() const { return m_hovered; }

    void onPointerDown(PointerEventData&) override { m_pressed = isInteractable(); }
    void onPointerUp(PointerEventData&) override { m_pressed = false; }
    void onPointerEnter(PointerEventData&) override { m_hovered = true; }
    void onPointerExit(PointerEventData&) override { m_hovered = false; }
    void onDisable() override { m_pressed = m_hovered = false; }
    static void describe(TypeBuilder<Selectable>& t);

private:
    bool m_pressed = false;
    bool m_hovered = false;
};

class Button : public Selectable, public PointerClickHandler {
    HOST_COMPONENT(Button, Selectable)
public:
    UiEvent<> onClick;                         // listeners added in code
    std::vector<PersistentCall> onClickCalls;  // handlers bound by scene data ("onClick")

    void press();  // what a click does: the handlers, when interactable
    void onPointerClick(PointerEventData&) override { press(); }
    Text* caption() const;  // the text on the first child, or null
    static void describe(TypeBuilder<Button>& t);
};

class ToggleGroup;

class Toggle : public Selectable, public PointerClickHandler {
    HOST_COMPONENT(Toggle, Selectable)
public:
    UiEvent<bool> onValueChanged;
    Ref<Graphic> graphic;  // the check mark, shown while on
    Ref<ToggleGroup> group;

    bool isOn() const { return m_isOn; }
    void setIsOn(bool on);  // fires only on a change
    void setIsOnWithoutNotify(bool on);
    void onPointerClick(PointerEventData&) override;
    void onEnable() override;
    static void describe(TypeBuilder<Toggle>& t);

private:
    void set(bool on, bool notify);
    bool m_isOn = true;
};

class ToggleGroup : public Component {
    HOST_COMPONENT(ToggleGroup, Component)
public:
    bool allowSwitchOff = false;
    std::vector<Toggle*> toggles() const;  // enabled toggles naming this group
    bool anyTogglesOn() const;
    void notifyToggleOn(Toggle& on);  // the others go off
    void setAllTogglesOff();
    static void describe(TypeBuilder<ToggleGroup>& t);
};

#define HOST_SLIDER_DIRECTION_(X) X(LeftToRight, 0) X(RightToLeft, 1) X(BottomToTop, 2) X(TopToBottom, 3)
HOST_ENUM(SliderDirection, int32_t, HOST_SLIDER_DIRECTION_)

class Slider : public Selectable, public DragHandler, public BeginDragHandler {
    HOST_COMPONENT(Slider, Selectable)
public:
    UiEvent<float> onValueChanged;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    bool wholeNumbers = false;

    float minValue() const { return m_min; }
    float maxValue() const { return m_max; }
    float value() const { return m_value; }
    void setMinValue(float v);
    void setMaxValue(float v);
    void setValue(float v);  // clamped (rounded for whole numbers); fires on a change
    void setValueWithoutNotify(float v);
    float normalizedValue() const;
    void setNormalizedValue(float t);

    void onPointerDown(PointerEventData& e) override;  // a track click jumps there
    void onBeginDrag(PointerEventData&) override {}
    void onDrag(PointerEventData& e) override;
    void awake() override;
    static void describe(TypeBuilder<Slider>& t);

private:
    void set(float v, bool notify);
    void updateVisuals();
    void updateDrag(Vector2 screen);
    float m_min = 0.0f, m_max = 1.0f, m_value = 0.0f;
};

struct DropdownOption {
    HOST_STRUCT(DropdownOption)
    std::string text;
    Ref<Sprite> image;
    static void describe(StructBuilder<DropdownOption>& s) {
        s.field("text", &DropdownOption::text).field("image", &DropdownOption::image);
    }
};

// A caption and a list of options. A click opens the list above everything, with a full-screen
// blocker behind it that closes it; picking an option sets the value and closes it.
class Dropdown : public Selectable, public PointerClickHandler {
    HOST_COMPONENT(Dropdown, Selectable)
public:
    UiEvent<int> onValueChanged;
    std::vector<DropdownOption> options;
    Ref<Text> captionText;

    int value() const { return m_value; }
    void setValue(int v);  // clamped into the options; fires on a change
    void setValueWithoutNotify(int v);
    void refreshShownValue();  // the caption shows the chosen option
    void addOptions(const std::vector<std::string>& texts);
    void clearOptions();

    bool isExpanded() const { return static_cast<bool>(m_list); }
    void show();  // builds the list and the blocker
    void hide();
    SceneObject* listObject() const { return m_list.get(); }  // "Dropdown List" while shown
    void onPointerClick(PointerEventData&) override;
    void onDisable() override { hide(); }
    static void describe(TypeBuilder<Dropdown>& t);

private:
    void set(int v, bool notify);
    int m_value = 0;
    Ref<SceneObject> m_list;
    Ref<SceneObject> m_blocker;
};

}  // namespace host
