/*
 * One box serves both questions with two answers and plain notices with a single button. Each show
 * replaces the handlers, texts, buttons and captions, so nothing from an earlier use carries over.
 * A click runs the stored handler but leaves the box open; closing it is up to the handler,
 * through hideMessageBox or hideMessageBoxSafe.
 */
#include "ui/common/UIMessageBox.h"

#include "ui/common/UIModalCanvas.h"

using namespace host;

HOST_REGISTER(UIMessageBox)
HOST_REGISTER(UICanvasMessageBox)

void UIMessageBox::describe(TypeBuilder<UIMessageBox>& t) {
    t.field("txtLabel", &UIMessageBox::txtLabel)
        .field("txtBody", &UIMessageBox::txtBody)
        .field("myCanvs", &UIMessageBox::myCanvs)
        .field("bt_yes", &UIMessageBox::bt_yes)
        .field("bt_no", &UIMessageBox::bt_no)
        .field("bt_ad", &UIMessageBox::bt_ad)
        .method("onClicked_yes", &UIMessageBox::onClicked_yes, MarkBindable)
        .method("onClicked_no", &UIMessageBox::onClicked_no, MarkBindable)
        .method("onClicked_ad", &UIMessageBox::onClicked_ad, MarkBindable)
        .method("hideMessageBox", &UIMessageBox::hideMessageBox, MarkBindable);
}

// A missing button or a button without a caption is passed over, so callers need no checks of
// their own.
void setButtonCaption(Button* button, const std::string& caption) {
    if (!button) return;
    if (Text* t = button->caption()) t->setText(caption);
}

static void showButton(Button* b, bool on) {
    if (b) b->sceneObject().setActive(on);
}

void UIMessageBox::setTexts(const std::string& title, const std::string& text) {
    if (Text* t = txtLabel.get()) t->setText(title);
    if (Text* t = txtBody.get()) t->setText(text);
}

void UIMessageBox::showCanvas() {
    if (UICanvasMessageBox* c = myCanvs.get()) c->sceneObject().setActive(true);
}

// The first argument is ignored, and the ad button is hidden here as well as in showInfoBox.
void UIMessageBox::showMessageBox(bool, const std::string& title, const std::string& text,
                                  MessageBoxResultHandler yes, MessageBoxResultHandler no,
                                  const std::string& yesCaption, const std::string& noCaption) {
    on_yes = std::move(yes);
    on_no = std::move(no);
    setTexts(title, text);
    showButton(bt_no.get(), true);
    showButton(bt_ad.get(), false);
    showCanvas();
    setButtonCaption(bt_yes.get(), yesCaption);
    setButtonCaption(bt_no.get(), noCaption);
}

void UIMessageBox::showInfoBox(const std::string& title, const std::string& text,
                               MessageBoxResultHandler yes) {
    on_yes = std::move(yes);
    // Clearing the handler drops the No of an earlier question, which would otherwise stay stored
    // behind the hidden button.
    on_no = nullptr;
    setTexts(title, text);
    showButton(bt_no.get(), false);
    showButton(bt_ad.get(), false);
    showCanvas();
    // An earlier question may have set other captions, so both go back to the defaults.
    setButtonCaption(bt_yes.get(), "Yes");
    setButtonCaption(bt_no.get(), "No");
}

void UIMessageBox::hideMessageBox() {
    // Only the canvas is switched off; the handlers stay stored until the next show.
    if (UICanvasMessageBox* c = myCanvs.get()) c->sceneObject().setActive(false);
}

void UIMessageBox::onClicked_yes() {
    if (on_yes) {
        MessageBoxResultHandler h = on_yes;  // the handler may show another box and replace it
        h();
    }
}

void UIMessageBox::onClicked_no() {
    if (on_no) {
        // Copied for the same reason as in onClicked_yes.
        MessageBoxResultHandler h = on_no;
        h();
    }
}

bool UIMessageBox::isMessageBoxVisibleSafe() {
    UIMessageBox* b = Singleton.get();
    return b && b->sceneObject().activeInHierarchy();
}

void UIMessageBox::hideMessageBoxSafe() {
    // Usable before a box exists, as when the main menu opens the name box.
    if (UIMessageBox* b = Singleton.get()) b->hideMessageBox();
}

void UICanvasMessageBox::describe(TypeBuilder<UICanvasMessageBox>& t) {
    t.field("box", &UICanvasMessageBox::box);
}

void UICanvasMessageBox::awake() {
    publishModalCanvas<UICanvasMessageBox, UIMessageBox>(*this);
}
