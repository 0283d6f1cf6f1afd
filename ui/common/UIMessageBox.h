// The modal question box with yes and no buttons (or an information box with one), on its own
// canvas in the scene "Module_MessageBox". The box never closes itself: each handler hides it.
#pragma once

#include <functional>
#include <string>

#include "host/ui/Selectable.h"

class UICanvasMessageBox;

class UIMessageBox : public host::Component {
    HOST_COMPONENT(UIMessageBox, host::Component)
public:
    using MessageBoxResultHandler = std::function<void()>;

    host::Ref<host::Text> txtLabel;
    host::Ref<host::Text> txtBody;
    static inline host::Ref<UIMessageBox> Singleton;
    host::Ref<UICanvasMessageBox> myCanvs;
    host::Ref<host::Button> bt_yes;  // each caption is the text of the button's first child
    host::Ref<host::Button> bt_no;
    host::Ref<host::Button> bt_ad;
    MessageBoxResultHandler on_yes;  // empty: the button does nothing
    MessageBoxResultHandler on_no;

    // includeAd has no effect: the ad button stays hidden.
    void showMessageBox(bool includeAd, const std::string& title, const std::string& text,
                        MessageBoxResultHandler yes, MessageBoxResultHandler no,
                        const std::string& yesCaption, const std::string& noCaption);
    void showInfoBox(const std::string& title, const std::string& text, MessageBoxResultHandler yes);
    void hideMessageBox();
    void onClicked_yes();
    void onClicked_no();
    void onClicked_ad() {}
    static bool isMessageBoxVisibleSafe();
    static void hideMessageBoxSafe();  // nothing without the box

    void awake() override { Singleton = this; }
    static void describe(host::TypeBuilder<UIMessageBox>& t);

private:
    void setTexts(const std::string& title, const std::string& text);
    void showCanvas();
};

// The message box's canvas: scales itself, publishes itself and its box, and starts hidden.
class UICanvasMessageBox : public host::Component {
    HOST_COMPONENT(UICanvasMessageBox, host::Component)
public:
    static inline host::Ref<UICanvasMessageBox> Singleton;
    host::Ref<UIMessageBox> box;

    void awake() override;
    static void describe(host::TypeBuilder<UICanvasMessageBox>& t);
};

// Writes a button's caption: the text on its first child.
void setButtonCaption(host::Button* button, const std::string& caption);
