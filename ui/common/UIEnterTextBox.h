// The modal text-entry box (a short name: letters and digits, at most 15) with OK and Cancel, on
// its own canvas in the scene "Module_EnterTextBox". Each handler hides the box when done.
#pragma once

#include <functional>
#include <string>

#include "host/ui/InputField.h"

class UICanvasEnterTextBox;

class UIEnterTextBox : public host::Component {
    HOST_COMPONENT(UIEnterTextBox, host::Component)
public:
    using EnterTextBoxResultHandler = std::function<void(const std::string&)>;
    static constexpr int kMaxNameLength = 15;

    host::Ref<host::Text> txtLabel;
    host::Ref<host::Text> txtBody;
    static inline host::Ref<UIEnterTextBox> Singleton;
    host::Ref<UICanvasEnterTextBox> myCanvs;
    host::Ref<host::InputField> inField;
    host::Ref<host::Button> bt_yes;
    EnterTextBoxResultHandler on_cancel;
    EnterTextBoxResultHandler on_ok;

    void showEnterTextBox(const std::string& title, const std::string& text, EnterTextBoxResultHandler ok,
                          EnterTextBoxResultHandler cancel);
    void hideEnterTextBox();
    void onClicked_ok();      // the OK handler with the field's text
    void onClicked_cancel();  // the cancel handler with the field's text
    static bool isEnterTextBoxVisibleSafe();

    void awake() override { Singleton = this; }
    static void describe(host::TypeBuilder<UIEnterTextBox>& t);

private:
    std::string fieldText() const;
};

class UICanvasEnterTextBox : public host::Component {
    HOST_COMPONENT(UICanvasEnterTextBox, host::Component)
public:
    static inline host::Ref<UICanvasEnterTextBox> Singleton;
    host::Ref<UIEnterTextBox> box;

    void awake() override;
    static void describe(host::TypeBuilder<UICanvasEnterTextBox>& t);
};
