/*
 * Turns clicks and drags into changed values, updated graphics and calls to listeners. Toggle,
 * Slider and Dropdown each pass their setters through a private set(), which stores a new value,
 * updates the visuals and invokes onValueChanged last, so a listener reads a finished control. A
 * toggle and its group call into each other: one going on makes the group turn the others off.
 * Clicks and drags change a value only while the control is active, enabled and interactable;
 * setters called from code skip that test.
 */
#include "host/ui/Selectable.h"

#include <cmath>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/ui/Canvas.h"

namespace host {

HOST_REGISTER(Button)
HOST_REGISTER(Toggle)
HOST_REGISTER(ToggleGroup)
HOST_REGISTER(Slider)
HOST_REGISTER(Dropdown)

// ---- selectable ----

void Selectable::describe(TypeBuilder<Selectable>& t) {
    t.field("interactable", &Selectable::interactable).field("targetGraphic", &Selectable::targetGraphic);
}

bool Selectable::isInteractable() const {
    return interactable && CanvasGroup::interactableFor(sceneObject());
}

// ---- button ----

void Button::describe(TypeBuilder<Button>& t) {
    t.field("onClick", &Button::onClickCalls);
}

void Button::press() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    // A listener added in code may destroy this button, so the reference is tested before the
    // member onClickCalls is read.
    Ref<Button> self(this);
    onClick.invoke();
    if (self) invokePersistentCalls(onClickCalls);
}

Text* Button::caption() const {
    Transform* first = transform().child(0);
    return first ? first->sceneObject().getComponent<Text>() : nullptr;
}

void invokePersistentCalls(const std::vector<PersistentCall>& calls, const Value* arg) {
    // Iterates over a copy, since a handler may change the list or destroy the component that
    // holds it.
    std::vector<PersistentCall> copy = calls;
    for (const PersistentCall& c : copy) {
        Component* target = c.target.get();
        if (!target || !target->typeInfo()) continue;
        const MethodInfo* m = target->typeInfo()->findMethod(c.method);
        // Scene data can name any method, so a routine, a method not marked bindable and one
        // marked for development only are refused just like an unknown name.
        if (!m || m->isRoutine || !(m->marks & MarkBindable) || (m->marks & MarkDevOnly)) {
            Log::warning("UI: " + target->typeInfo()->name + "." + c.method + " is not a bindable handler");
            continue;
        }
        // Only a method with exactly one parameter receives the value, so a handler without
        // parameters can be bound too.
        m->call(*target, m->argCount == 1 ? arg : nullptr);
    }
}

// ---- toggle ----

void Toggle::describe(TypeBuilder<Toggle>& t) {
    t.field("isOn", &Toggle::m_isOn).field("graphic", &Toggle::graphic).field("group", &Toggle::group);
}

void Toggle::set(bool on, bool notify) {
    if (m_isOn == on) return;
    ToggleGroup* g = group.get();
    // A group that may not be empty keeps its last toggle on.
    if (!on && g && g->enabled() && !g->allowSwitchOff && isActiveAndEnabled()) {
        // With A on and B off, switching A off returns here: m_isOn, the graphic and the listeners
        // stay untouched.
        bool otherOn = false;
        for (Toggle* t : g->toggles()) otherOn = otherOn || (t != this && t->isOn());
        if (!otherOn) return;
    }
    // Stored before the group is told, so listeners of the toggles going off already find this one
    // on.
    m_isOn = on;
    // The others go off through setIsOn(), so their listeners fire even when this toggle was set
    // without notifying.
    if (on && g && g->enabled() && isActiveAndEnabled()) g->notifyToggleOn(*this);
    if (Graphic* gr = graphic.get()) gr->setRendererAlpha(on ? 1.0f : 0.0f);
    if (notify) onValueChanged.invoke(on);
}

void Toggle::setIsOn(bool on) {
    set(on, true);
}
void Toggle::setIsOnWithoutNotify(bool on) {
    set(on, false);
}

void Toggle::onPointerClick(PointerEventData&) {
    if (isActiveAndEnabled() && isInteractable()) setIsOn(!m_isOn);
}

// set() leaves the group alone while the toggle is inactive, so one that is enabled while on
// claims its group here. Of two that start on, the one enabled later stays on.
void Toggle::onEnable() {
    if (Graphic* gr = graphic.get()) gr->setRendererAlpha(m_isOn ? 1.0f : 0.0f);
    if (m_isOn)
        if (ToggleGroup* g = group.get(); g && g->enabled()) g->notifyToggleOn(*this);
}

void ToggleGroup::describe(TypeBuilder<ToggleGroup>& t) {
    t.field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
}

// Membership is not stored: each call searches the world for toggles whose group is this one, so a
// reassigned toggle needs no bookkeeping.
std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    if (!World::current()) return out;
    for (Toggle* t : World::current()->findObjectsOfType<Toggle>(false))
        if (t->group.get() == this && t->isActiveAndEnabled()) out.push_back(t);
    return out;
}

bool ToggleGroup::anyTogglesOn() const {
    for (Toggle* t : toggles())
        if (t->isOn()) return true;
    return false;
}

// Switching a toggle off does not call back here, so the exchange ends after one pass unless a
// listener turns something on.
void ToggleGroup::notifyToggleOn(Toggle& on) {
    for (Toggle* t : toggles())
        if (t != &on && t->isOn()) {
            bool keep = allowSwitchOff;
            allowSwitchOff = true;  // let it go off even though the group may not be empty
            t->setIsOn(false);
            allowSwitchOff = keep;
        }
}

// The last toggle on would refuse to go off while allowSwitchOff is false, so the flag is raised
// for the whole sweep and then restored.
void ToggleGroup::setAllTogglesOff() {
    bool keep = allowSwitchOff;
    allowSwitchOff = true;
    for (Toggle* t : toggles()) t->setIsOn(false);
    allowSwitchOff = keep;
}

// ---- slider ----

void Slider::describe(TypeBuilder<Slider>& t) {
    t.field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("direction", &Slider::direction)
        .field("minValue", &Slider::m_min)
        .field("maxValue", &Slider::m_max)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("value", &Slider::m_value);
}

// Scene data fills the range and the value directly, past the setters' checks. A value of 5 in a
// range of 0 to 1 becomes 1 here, without an event.
void Slider::awake() {
    Selectable::awake();
    set(m_value, false);
    updateVisuals();
}

static bool finiteOrWarn(float v, const char* what) {
    if (std::isfinite(v)) return true;
    Log::warning(std::string("Slider.") + what + ": refused a non-finite value");
    return false;
}

// Moving a limit can move the value: with 0 to 10 and a value of 2, a minimum of 5 makes it 5 and
// fires.
void Slider::setMinValue(float v) {
    if (!finiteOrWarn(v, "minValue")) return;
    m_min = v;
    set(m_value, true);
}

void Slider::setMaxValue(float v) {
    if (!finiteOrWarn(v, "maxValue")) return;
    m_max = v;
    set(m_value, true);
}

void Slider::setValue(float v) {
    if (finiteOrWarn(v, "value")) set(v, true);
}

void Slider::setValueWithoutNotify(float v) {
    if (finiteOrWarn(v, "value")) set(v, false);
}

void Slider::set(float v, bool notify) {
    // The limits may be given in reverse. 10 to 0 still clamps to 0..10, while normalizedValue()
    // keeps the given order.
    float lo = std::min(m_min, m_max), hi = std::max(m_min, m_max);
    float nv = mathf::clamp(v, lo, hi);
    if (wholeNumbers) nv = std::round(nv);
    // An unchanged value still needs a redraw, as the range may have moved: 5 sits halfway in 0 to
    // 10 but a quarter along in 0 to 20.
    if (nv == m_value) {
        updateVisuals();
        return;
    }
    m_value = nv;
    updateVisuals();
    if (notify) onValueChanged.invoke(m_value);
}

float Slider::normalizedValue() const {
    // An empty range has no width to divide by, so it counts as the start.
    return m_min == m_max ? 0.0f : mathf::inverseLerp(m_min, m_max, m_value);
}

void Slider::setNormalizedValue(float t) {
    if (finiteOrWarn(t, "normalizedValue")) setValue(mathf::lerp(m_min, m_max, t));
}

void Slider::updateVisuals() {
    int axis =
        (direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft) ? 0 : 1;
    bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    float t = normalizedValue();
    if (RectTransform* f = fillRect.get()) {
        // The fill covers its parent across the other axis and runs from the starting edge to t.
        // At 0.3 it spans 0 to 0.3, or 0.7 to 1 when reversed.
        Vector2 amin = Vector2::zero(), amax = Vector2::one();
        if (reverse)
            amin[axis] = 1.0f - t;
        else
            amax[axis] = t;
        f->setAnchorMin(amin);
        f->setAnchorMax(amax);
    }
    if (RectTransform* h = handleRect.get()) {
        Vector2 amin = Vector2::zero(), amax = Vector2::one();
        // Both anchors meet at one point on the axis, so the handle slides along without
        // stretching.
        amin[axis] = amax[axis] = reverse ? 1.0f - t : t;
        h->setAnchorMin(amin);
        h->setAnchorMax(amax);
    }
}

void Slider::updateDrag(Vector2 screen) {
    // The anchors set in updateVisuals() are fractions of the parent's rectangle, so the pointer
    // is measured against that same parent, the handle's before the fill's.
    RectTransform* area = nullptr;
    if (RectTransform* h = handleRect.get()) area = h->parentRect();
    if (!area)
        if (RectTransform* f = fillRect.get()) area = f->parentRect();
    if (!area) area = &RectTransform::of(sceneObject());
    Vector2 local;
    if (!area->screenPointToLocal(screen, local)) return;
    int axis =
        (direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft) ? 0 : 1;
    bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    Rect r = area->rect();
    float size = r.size()[axis];
    if (size <= 0.0f) return;
    // With an area starting at -100 and 200 wide, a local 50 gives 150 / 200 = 0.75, or 0.25 when
    // reversed. A pointer dragged past an end stays at that end.
    float t = mathf::clamp01((local[axis] - r.position()[axis]) / size);
    setNormalizedValue(reverse ? 1.0f - t : t);
}

void Slider::onPointerDown(PointerEventData& e) {
    Selectable::onPointerDown(e);
    if (isActiveAndEnabled() && isInteractable()) updateDrag(e.position);
}

void Slider::onDrag(PointerEventData& e) {
    if (isActiveAndEnabled() && isInteractable()) updateDrag(e.position);
}

// ---- drop-down ----

void Dropdown::describe(TypeBuilder<Dropdown>& t) {
    t.field("options", &Dropdown::options)
        .field("captionText", &Dropdown::captionText)
        .field("value", &Dropdown::m_value);
}

void Dropdown::set(int v, bool notify) {
    int count = static_cast<int>(options.size());
    // With three options, 7 becomes 2 and -1 becomes 0. An empty list gives 0, which names no
    // option.
    int nv = count == 0 ? 0 : mathf::clamp(v, 0, count - 1);
    if (nv == m_value) {
        refreshShownValue();
        return;
    }
    m_value = nv;
    refreshShownValue();
    if (notify) onValueChanged.invoke(m_value);
}

void Dropdown::setValue(int v) {
    set(v, true);
}
void Dropdown::setValueWithoutNotify(int v) {
    set(v, false);
}

void Dropdown::refreshShownValue() {
    Text* t = captionText.get();
    if (!t) return;
    // The index can lie outside the options, as when the list is empty; the caption is then blank.
    bool has = m_value >= 0 && m_value < static_cast<int>(options.size());
    t->setText(has ? options[m_value].text : std::string());
}

void Dropdown::addOptions(const std::vector<std::string>& texts) {
    for (const std::string& s : texts) options.push_back({s, {}});
    refreshShownValue();
}

// The value returns to 0 without an event.
void Dropdown::clearOptions() {
    options.clear();
    m_value = 0;
    refreshShownValue();
}

void Dropdown::onPointerClick(PointerEventData&) {
    if (isActiveAndEnabled() && isInteractable()) isExpanded() ? hide() : show();
}

namespace {
constexpr float kOptionInset = 10.0f;  // [Units: interface units] writing from each side of an option
}  // namespace

void Dropdown::show() {
    if (isExpanded() || !isActiveAndEnabled() || !isInteractable()) return;
    Canvas* root = nullptr;
    if (Canvas* c = sceneObject().getComponentInParent<Canvas>()) root = c->rootCanvas();
    if (!root) return;
    World& w = *World::current();
    constexpr int kOnTop = 30000;  // above every screen

    // The blocker sits one sorting step below the list, so clicks on options reach the list and
    // clicks elsewhere reach the blocker.
    SceneObject* blocker = w.createObject("Blocker");
    blocker->transform().setParent(&root->transform(), false);
    Canvas& bc = blocker->addComponent<Canvas>();
    bc.overrideSorting = true;
    bc.sortingOrder = kOnTop - 1;
    RectTransform& brt = RectTransform::of(*blocker);
    brt.setAnchorMin(Vector2::zero());
    brt.setAnchorMax(Vector2::one());
    brt.setSizeDelta(Vector2::zero());
    blocker->addComponent<Image>().color = Color::clear();
    // The blocker hangs under the root canvas, not under this control, so its listener holds a
    // reference that can be tested instead of a bare pointer.
    Ref<Dropdown> self(this);
    blocker->addComponent<Button>().onClick.addListener([self] {
        if (Dropdown* d = self.get()) d->hide();
    });

    SceneObject* list = w.createObject("Dropdown List");
    list->transform().setParent(&transform(), false);
    Canvas& lc = list->addComponent<Canvas>();
    lc.overrideSorting = true;
    lc.sortingOrder = kOnTop;
    float itemHeight = RectTransform::of(sceneObject()).rect().height;
    if (itemHeight <= 0.0f) itemHeight = 20.0f;
    RectTransform& lrt = RectTransform::of(*list);
    // Anchored to the field's bottom edge with its pivot at the top, the list hangs below at the
    // field's width. Three options 30 high make it 90 high.
    lrt.setAnchorMin({0, 0});
    lrt.setAnchorMax({1, 0});
    lrt.setPivot({0.5f, 1.0f});
    lrt.setAnchoredPosition(Vector2::zero());
    lrt.setSizeDelta({0, itemHeight * static_cast<float>(options.size())});
    // The list looks like its field: the field's colour behind options written as the caption is,
    // the chosen one lit. Without a caption: dark writing on white.
    const Text* caption = captionText.get();
    const Image* field = getComponent<Image>();
    Color back = field ? field->color : Color::white();
    back.a = 1.0f;
    Color ink = caption ? caption->color : Color::black();
    Color chosen = Color::lerp(back, ink, 0.25f);
    chosen.a = 1.0f;
    list->addComponent<Image>().color = back;
    for (size_t i = 0; i < options.size(); ++i) {
        SceneObject* item = w.createObject("Item " + std::to_string(i) + ": " + options[i].text);
        item->transform().setParent(&list->transform(), false);
        RectTransform& irt = RectTransform::of(*item);
        irt.setAnchorMin({0, 1});
        irt.setAnchorMax({1, 1});
        irt.setPivot({0.5f, 1.0f});
        // Options stack downwards from the list's top: at a height of 30, the third sits at -60.
        irt.setAnchoredPosition({0, -itemHeight * static_cast<float>(i)});
        irt.setSizeDelta({0, itemHeight});
        item->addComponent<Image>().color = static_cast<int>(i) == m_value ? chosen : back;
        int index = static_cast<int>(i);
        item->addComponent<Button>().onClick.addListener([self, index] {
            if (Dropdown* d = self.get()) {
                d->setValue(index);
                d->hide();
            }
        });
        SceneObject* label = w.createObject("Item Label");
        label->transform().setParent(&item->transform(), false);
        RectTransform& trt = RectTransform::of(*label);
        trt.setAnchorMin(Vector2::zero());
        trt.setAnchorMax(Vector2::one());
        trt.setSizeDelta({-kOptionInset * 2, 0});
        Text& t = label->addComponent<Text>();
        t.setText(options[i].text);
        // The writing ignores the pointer, so a click lands on the option behind it, which has the
        // button.
        t.raycastTarget = false;
        t.color = ink;
        t.alignment = TextAnchor::MiddleLeft;
        if (caption) {
            t.font = caption->font;
            t.fontSize = caption->fontSize;
            t.fontStyle = caption->fontStyle;
        }
    }
    m_list = list;
    m_blocker = blocker;
}

// Does nothing when already closed. The blocker must be destroyed separately, as it is not a child
// of this control; clearing the references makes isExpanded() false at once.
void Dropdown::hide() {
    if (SceneObject* l = m_list.get()) destroy(l);
    if (SceneObject* b = m_blocker.get()) destroy(b);
    m_list.reset();
    m_blocker.reset();
}

}  // namespace host
