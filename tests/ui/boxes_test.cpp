/*
 * Drives the message box and the text-entry box through their module scenes and checks what a
 * player would see: visibility, captions, the text taken and which handler a press runs. Each
 * fixture loads its scene in the constructor and keeps the pointer that the scene publishes in the
 * box's Singleton. The tests then show the box, click through the simulated mouse and read the
 * widgets back. Handlers are lambdas that record their calls, and a box stays open after a press
 * unless its handler hides it.
 */
#include "ScreenFixture.h"
#include "host/core/Log.h"
#include "ui/common/UIEnterTextBox.h"
#include "ui/common/UIMessageBox.h"

using namespace host;

namespace {

struct MessageBox : ScreenFixture {
    UIMessageBox* box = nullptr;
    // A failed ASSERT inside loadModule only leaves that function, so construction goes on and box
    // may be null. The first test checks for this.
    MessageBox() {
        loadModule("Module_MessageBox");
        box = UIMessageBox::Singleton.get();
    }
    std::string caption(Ref<Button>& b) { return b->caption()->text(); }
};

TEST_F(MessageBox, ModuleLoadsHiddenAndPublishesBoxAndCanvas) {
    ASSERT_NE(box, nullptr);
    ASSERT_NE(UICanvasMessageBox::Singleton.get(), nullptr);
    EXPECT_EQ(UICanvasMessageBox::Singleton->box.get(), box);
    EXPECT_EQ(box->myCanvs.get(), UICanvasMessageBox::Singleton.get());
    EXPECT_FALSE(UIMessageBox::isMessageBoxVisibleSafe());
    EXPECT_EQ(box->sceneObject().name(), "MessageBox");
}

TEST_F(MessageBox, QuestionRunsTheHandlerOfTheButtonPressed) {
    std::vector<std::string> calls;
    box->showMessageBox(
        false, "Save Game?", "Only objects near the bag are saved.",
        [&] {
            calls.push_back("yes");
            box->hideMessageBox();
        },
        [&] {
            calls.push_back("no");
            box->hideMessageBox();
        },
        "Save", "Cancel");
    EXPECT_TRUE(UIMessageBox::isMessageBoxVisibleSafe());
    EXPECT_EQ(box->txtLabel->text(), "Save Game?");
    EXPECT_EQ(box->txtBody->text(), "Only objects near the bag are saved.");
    EXPECT_EQ(caption(box->bt_yes), "Save");
    EXPECT_EQ(caption(box->bt_no), "Cancel");
    EXPECT_TRUE(box->bt_no->sceneObject().activeInHierarchy());
    EXPECT_FALSE(box->bt_ad->sceneObject().activeInHierarchy());
    clickOn(box->bt_no->sceneObject());
    EXPECT_EQ(calls, (std::vector<std::string>{"no"}));
    EXPECT_FALSE(UIMessageBox::isMessageBoxVisibleSafe());
}

TEST_F(MessageBox, InfoBoxResetsCaptionsAndHidesNo) {
    // Leaves "Buy" and "Later" on the buttons and No showing, so the info box below has something
    // to reset.
    box->showMessageBox(false, "a", "b", nullptr, nullptr, "Buy", "Later");
    int yes = 0;
    box->showInfoBox("Info", "Text", [&] { ++yes; });
    EXPECT_EQ(caption(box->bt_yes), "Yes");
    EXPECT_EQ(caption(box->bt_no), "No");
    EXPECT_FALSE(box->bt_no->sceneObject().activeInHierarchy());
    EXPECT_FALSE(box->on_no);
    box->onClicked_no();  // no handler: nothing happens
    // A handler that does not hide the box is called on every press.
    clickOn(box->bt_yes->sceneObject());
    clickOn(box->bt_yes->sceneObject());
    EXPECT_EQ(yes, 2);
    EXPECT_TRUE(UIMessageBox::isMessageBoxVisibleSafe());
}

TEST_F(MessageBox, ABoxShownWithoutHandlersCannotAct) {
    box->showMessageBox(false, "t", "b", nullptr, nullptr, "Yes", "No");
    // Capturing starts after the box is shown, so only warnings caused by the two presses are
    // counted.
    LogCapture log;
    clickOn(box->bt_yes->sceneObject());
    clickOn(box->bt_no->sceneObject());
    EXPECT_TRUE(UIMessageBox::isMessageBoxVisibleSafe());
    EXPECT_EQ(log.count(LogLevel::Warning), 0u);
}

TEST(MessageBoxAbsent, SafeChecksAnswerFalseWithoutTheModule) {
    // A bare world with no module loaded, so neither box has an instance to ask.
    World world;
    EXPECT_FALSE(UIMessageBox::isMessageBoxVisibleSafe());
    EXPECT_FALSE(UIEnterTextBox::isEnterTextBoxVisibleSafe());
}

struct EnterText : ScreenFixture {
    UIEnterTextBox* box = nullptr;
    std::vector<std::string> ok, cancelled;
    EnterText() {
        loadModule("Module_EnterTextBox");
        box = UIEnterTextBox::Singleton.get();
    }
    void show() {
        box->showEnterTextBox(
            "New game", "Enter game name:", [this](const std::string& s) { ok.push_back(s); },
            [this](const std::string& s) {
                cancelled.push_back(s);
                box->hideEnterTextBox();
            });
    }
};

TEST_F(EnterText, TakesLettersAndDigitsUpToFifteen) {
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(UIEnterTextBox::isEnterTextBoxVisibleSafe());
    show();
    EXPECT_TRUE(UIEnterTextBox::isEnterTextBoxVisibleSafe());
    EXPECT_EQ(box->txtLabel->text(), "New game");
    clickOn(box->inField->sceneObject());
    ASSERT_TRUE(box->inField->isFocused());
    // Spaces and punctuation are dropped, letters and digits stay: 15 typed characters leave 9 in
    // the field.
    Input::injectText("My game, no. 1!");
    world.step();
    EXPECT_EQ(box->inField->text(), "Mygameno1");
    // With 9 characters present only 6 of these 10 fit, "abcdef", which makes 15.
    Input::injectText("abcdefghij");
    world.step();
    EXPECT_EQ(box->inField->text(), "Mygameno1abcdef");  // a sixteenth character is refused
    clickOn(box->bt_yes->sceneObject());
    EXPECT_EQ(ok, (std::vector<std::string>{"Mygameno1abcdef"}));
    EXPECT_TRUE(UIEnterTextBox::isEnterTextBoxVisibleSafe());  // the OK handler did not hide it
}

TEST_F(EnterText, ShowingAgainEmptiesTheFieldAndCancelPassesTheText) {
    show();
    // Gives the second show() some text to clear; a field that was already empty would prove
    // nothing.
    box->inField->setText("Old");
    show();
    EXPECT_EQ(box->inField->text(), "");
    box->inField->setText("abc");
    SceneObject* cancel = world.find("bt_cancel");
    ASSERT_NE(cancel, nullptr);
    // The cancel handler gets the text as it stood at the press, and hides the box itself.
    clickOn(*cancel);
    EXPECT_EQ(cancelled, (std::vector<std::string>{"abc"}));
    EXPECT_FALSE(UIEnterTextBox::isEnterTextBoxVisibleSafe());
}

}  // namespace
