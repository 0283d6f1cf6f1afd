/*
 * Shows a text-entry box and hands the typed text to one of two callbacks supplied by the caller.
 * Each show replaces both callbacks, empties the field and sets its limits again; a click on OK or
 * Cancel then calls the matching one. The box does not close itself on a click, so the callback
 * has to call hideEnterTextBox.
 */
#include "ui/common/UIEnterTextBox.h"

#include "ui/common/UIModalCanvas.h"

using namespace host;

HOST_REGISTER(UIEnterTextBox)
HOST_REGISTER(UICanvasEnterTextBox)

void UIEnterTextBox::describe(TypeBuilder<UIEnterTextBox>& t) {
    t.field("txtLabel", &UIEnterTextBox::txtLabel)
        .field("txtBody", &UIEnterTextBox::txtBody)
        .field("myCanvs", &UIEnterTextBox::myCanvs)
        .field("inField", &UIEnterTextBox::inField)
        .field("bt_yes", &UIEnterTextBox::bt_yes)
        .method("onClicked_ok", &UIEnterTextBox::onClicked_ok, MarkBindable)
        .method("onClicked_cancel", &UIEnterTextBox::onClicked_cancel, MarkBindable)
        .method("hideEnterTextBox", &UIEnterTextBox::hideEnterTextBox, MarkBindable);
}

void UIEnterTextBox::showEnterTextBox(const std::string& title, const std::string& text,
                                      EnterTextBoxResultHandler ok, EnterTextBoxResultHandler cancel) {
    on_ok = std::move(ok);
    on_cancel = std::move(cancel);
    if (Text* t = txtLabel.get()) t->setText(title);
    if (Text* t = txtBody.get()) t->setText(text);
    if (UICanvasEnterTextBox* c = myCanvs.get()) c->sceneObject().setActive(true);
    if (InputField* f = inField.get()) {
        // Clearing the field here keeps a name from an earlier showing out of the new one.
        f->setText("");
        f->lineType = LineType::SingleLine;
        f->characterLimit = kMaxNameLength;
        f->contentType = ContentType::Alphanumeric;
        f->activateInputField();  // the player types the name at once, without clicking the field first
    }
}

void UIEnterTextBox::hideEnterTextBox() {
    if (UICanvasEnterTextBox* c = myCanvs.get()) c->sceneObject().setActive(false);
}

std::string UIEnterTextBox::fieldText() const {
    InputField* f = inField.get();
    // Without a field the handlers receive an empty string.
    return f ? f->text() : std::string();
}

void UIEnterTextBox::onClicked_ok() {
    if (on_ok) {
        // The copy keeps the running handler alive if it shows the box again and so replaces
        // on_ok.
        EnterTextBoxResultHandler h = on_ok;
        h(fieldText());
    }
}

void UIEnterTextBox::onClicked_cancel() {
    if (on_cancel) {
        // Copied for the same reason as in onClicked_ok.
        EnterTextBoxResultHandler h = on_cancel;
        h(fieldText());
    }
}

bool UIEnterTextBox::isEnterTextBoxVisibleSafe() {
    UIEnterTextBox* b = Singleton.get();
    return b && b->sceneObject().activeInHierarchy();
}

void UICanvasEnterTextBox::describe(TypeBuilder<UICanvasEnterTextBox>& t) {
    t.field("box", &UICanvasEnterTextBox::box);
}

void UICanvasEnterTextBox::awake() {
    publishModalCanvas<UICanvasEnterTextBox, UIEnterTextBox>(*this);
}
