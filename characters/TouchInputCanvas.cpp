#include "characters/TouchInputCanvas.h"

#include <string>

HOST_REGISTER(SmartButton)
HOST_REGISTER(TouchInputCanvas)

host::Ref<TouchInputCanvas> TouchInputCanvas::Singleton;

namespace {

void setButtonVisible(SmartButton* bt, bool v) {
    if (bt) bt->sceneObject().setActive(v);
}

void setCount(host::Text* txt, int32_t i) {
    if (txt) txt->setText(std::to_string(i));
}

}  // namespace

void TouchInputCanvas::awake() {
    Singleton = this;
}

void TouchInputCanvas::onDestroy() {
    if (Singleton == this) Singleton.reset();
}

void TouchInputCanvas::setHealButtonVisible(bool v) {
    setButtonVisible(bt_heal.get(), v);
}

void TouchInputCanvas::setEatButtonVisible(bool v) {
    setButtonVisible(bt_eat.get(), v);
}

void TouchInputCanvas::setEatablesCount(int32_t i) {
    setCount(txt_eatables_amount.get(), i);
}

void TouchInputCanvas::setHealablesCount(int32_t i) {
    setCount(txt_healables_amount.get(), i);
}

void TouchInputCanvas::showTouchInput() {
    if (TouchInputCanvas* c = Singleton.get()) c->sceneObject().setActive(true);
}

void TouchInputCanvas::describe(host::TypeBuilder<TouchInputCanvas>& t) {
    t.field("bt_heal", &TouchInputCanvas::bt_heal)
        .field("bt_eat", &TouchInputCanvas::bt_eat)
        .field("txt_eatables_amount", &TouchInputCanvas::txt_eatables_amount)
        .field("txt_healables_amount", &TouchInputCanvas::txt_healables_amount);
}
