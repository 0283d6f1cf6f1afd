/*
 * Checks the text and input side of the UI toolkit from outside: rich-text tags, measuring and
 * wrapping, fonts, the input field, scroll views, key and mouse state, and opening addresses.
 * Tests that need a scene build it through UiFixture, and Field adds a ready input field whose
 * finished edits it records. Injected keys, text and mouse moves take effect when the world steps,
 * so the helpers inject, step, and only then let a test look at the result. Input is static and
 * outlives a test, which is why the tests that inject anything start from Input::reset.
 */
#include "UiFixture.h"
#include "host/core/Log.h"
#include "host/ui/Browser.h"
#include "host/ui/Clipboard.h"
#include "host/ui/InputField.h"
#include "host/ui/RichText.h"
#include "host/ui/ScrollRect.h"

using namespace host;

namespace {

// A tag is hidden only when its name is known, its value parses and, for a closing tag, something
// is open to close. Anything else stays in the text as typed, so "a < b and c > d" comes through
// unchanged. An opening tag that is never closed still counts as a tag.
TEST(RichText, TagsNestAndBadTagsShowAsText) {
    struct Case {
        const char* in;
        const char* shown;
    } cases[] = {
        {"<b>bold</b> plain", "bold plain"},
        {"<color=green>Game saved.</color> Remember", "Game saved. Remember"},
        {"<color=#FF000080>x</color>", "x"},
        {"<size=20><i>a</i></size>", "a"},
        {"a < b and c > d", "a < b and c > d"},
        {"<blink>x</blink>", "<blink>x</blink>"},
        {"</b>closes nothing", "</b>closes nothing"},
        {"<color=nocolour>x</color>", "<color=nocolour>x</color>"},
        {"<b>never closed", "never closed"},
        {"<size=abc>x", "<size=abc>x"},
        {"<", "<"},
    };
    // The input is streamed into the failure message, since the loop gives each case the same
    // source line.
    for (const Case& c : cases) EXPECT_EQ(stripRichText(c.in), c.shown) << c.in;

    // A run ends wherever the style changes, so this gives "a" in bold, "b" in bold and green, and
    // "c" in neither.
    auto runs = parseRichText("<b>a<color=#00FF00>b</color></b><size=9999>c</size>");
    // A wrong count has to stop the test here, because the lines below index the runs directly.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_TRUE(runs[0].bold);
    EXPECT_FALSE(runs[0].color.has_value());
    EXPECT_TRUE(runs[1].bold);
    ASSERT_TRUE(runs[1].color.has_value());
    EXPECT_EQ(*runs[1].color, Color(0, 1, 0, 1));
    EXPECT_FALSE(runs[2].bold);
    // A size of 9999 is cut down to the limit; the tag is not rejected as it would be for a value
    // that isn't a number.
    EXPECT_EQ(runs[2].size, kMaxRichTextSize);
}

TEST_F(UiFixture, TextMeasuresWithTheRealFontAndWrapsAtSpaces) {
    RectTransform& r = box("t", nullptr, {0, 0}, {0, 0});
    Text& t = r.sceneObject().addComponent<Text>();
    t.fontSize = 20;
    t.setText("iiii");
    float narrow = t.preferredWidth();
    t.setText("WWWW");
    float wide = t.preferredWidth();
    EXPECT_GT(wide, 2 * narrow);  // proportional glyphs, not a fixed cell
    t.setText("<b>WWWW</b>");
    EXPECT_GT(t.preferredWidth(), wide);  // the bold face is wider
    t.supportRichText = false;
    // With rich text off, the seven characters of the two tags are measured along with the four
    // letters.
    EXPECT_GT(t.preferredWidth(), wide * 1.5f);  // the tags are shown

    t.supportRichText = true;
    t.setText("alpha beta gamma");
    float one = t.layoutLines(0)[0].height;
    // At 60% of the full width "alpha beta" still fits but "gamma" doesn't. The space at the break
    // belongs to neither line.
    auto lines = t.layoutLines(t.layoutLines(0)[0].width * 0.6f);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "alpha beta");
    EXPECT_EQ(lines[1].text, "gamma");
    // preferredHeight wraps at the rectangle's own width, so the same 60% has to be set on the
    // transform to get two lines.
    r.setSizeDelta({t.preferredWidth() * 0.6f, 0});
    EXPECT_NEAR(t.preferredHeight(), 2 * one, 1e-3);
    // An anchor can be given by name in any letter case or by its number; half a name such as
    // "middle" gives no value.
    EXPECT_EQ(Text::parseAlignment("middlecenter"), TextAnchor::MiddleCenter);
    EXPECT_EQ(Text::parseAlignment("8"), TextAnchor::LowerRight);
    EXPECT_EQ(Text::parseAlignment("middle"), std::nullopt);
}

// A font that can't be read gives null and an error in the log, not an exception. The capture has
// to exist before the load to see that message.
TEST(Font, AMissingFileIsALoggedNull) {
    LogCapture log;
    EXPECT_EQ(Font::load("no-such-font.ttf"), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "Font: can't read the font file no-such-font.ttf"));
    ASSERT_NE(Font::defaultFont(), nullptr);
    // Asking for Arial gives the very same object as the default font, while an unknown built-in
    // name gives null and no substitute.
    EXPECT_EQ(Font::builtinResource("Arial.ttf"), Font::defaultFont());
    EXPECT_EQ(Font::builtinResource("Comic.ttf"), nullptr);
    EXPECT_GT(Font::defaultFont()->advance('W', 20, FontStyle::Bold),
              Font::defaultFont()->advance('W', 20, FontStyle::Normal));
}

// An input field with its text child, set to letters and digits and to 15 characters. The tests
// click at {200, 200}, the middle of the box, to give it focus.
struct Field : UiFixture {
    InputField* field = nullptr;
    Text* shown = nullptr;
    // The text of every finished edit, in order, so tests can check both what was reported and how
    // often.
    std::vector<std::string> ended;
    Field() {
        // Keys left down by an earlier test would otherwise still count as held here.
        Input::reset();
        RectTransform& r = box("field", nullptr, {200, 200}, {200, 30});
        r.sceneObject().addComponent<Image>();
        RectTransform& tr = rect("Text", &r.sceneObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
        shown = &tr.sceneObject().addComponent<Text>();
        // The text covers the whole field, so it must not take the click meant for the field
        // beneath it.
        shown->raycastTarget = false;
        field = &r.sceneObject().addComponent<InputField>();
        field->textComponent = shown;
        field->contentType = ContentType::Alphanumeric;
        field->characterLimit = 15;
        field->onEndEdit.addListener([this](const std::string& s) { ended.push_back(s); });
    }
    // The world outlives this fixture's members: a field still focused at the end must not report to them.
    ~Field() override { field->onEndEdit.removeAllListeners(); }
    // The characters reach the field during the step; without focus they are dropped.
    void type(const char* s) {
        Input::injectText(s);
        world.step();
    }
    // Control and V go down in one step and come up in another. Without the second step V would
    // still be held, and the next paste would not register as a new press.
    void paste(const char* s) {
        Clipboard::setText(s);
        Input::injectKey(KeyCode::LeftControl, true);
        Input::injectKey(KeyCode::V, true);
        world.step();
        Input::injectKey(KeyCode::V, false);
        Input::injectKey(KeyCode::LeftControl, false);
        world.step();
    }
};

TEST_F(Field, TypingAndPastingPassTheSameChecks) {
    type("abc");
    EXPECT_EQ(field->text(), "");  // not focused yet
    click({200, 200});
    ASSERT_TRUE(field->isFocused());
    // The space and the punctuation are dropped one by one, and the accepted characters around
    // them are kept.
    type("Ab 1!?");
    EXPECT_EQ(field->text(), "Ab1");
    // Pasted tags are plain characters here: the brackets and the slash go, but the letter b stays
    // twice. The accented letter is refused too, so only ASCII letters count.
    paste("x y-z<b>9</b>é");
    EXPECT_EQ(field->text(), "Ab1xyzb9b");
    // Nine characters are in the field, so six of the ten digits fit and the rest are cut off; the
    // paste is not refused as a whole.
    paste("0123456789");
    EXPECT_EQ(field->text(), "Ab1xyzb9b012345");  // 15 characters, the sixteenth refused
    EXPECT_EQ(shown->text(), field->text());
    Input::injectKey(KeyCode::Backspace, true);
    world.step();
    EXPECT_EQ(field->text(), "Ab1xyzb9b01234");
    // Return both ends the edit and takes the focus away, and the listener gets the text as it
    // stands after the Backspace.
    Input::injectKey(KeyCode::Return, true);
    world.step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Ab1xyzb9b01234"}));
}

TEST_F(Field, FocusSelectsAllAndEditsReplaceTheSelection) {
    field->setText("Hello");
    click({200, 200});
    EXPECT_EQ(field->selectedText(), "Hello");
    type("W");
    EXPECT_EQ(field->text(), "W");  // typing replaced the whole text
    type("orld");
    // Presses one key with its modifiers and lets go of everything again. The modifiers are
    // injected before the key so that they are down when it is handled, and the closing step makes
    // the same key count as new next time.
    auto key = [&](KeyCode k, bool shift = false, bool control = false) {
        if (shift) Input::injectKey(KeyCode::LeftShift, true);
        if (control) Input::injectKey(KeyCode::LeftControl, true);
        Input::injectKey(k, true);
        world.step();
        Input::injectKey(k, false);
        Input::injectKey(KeyCode::LeftShift, false);
        Input::injectKey(KeyCode::LeftControl, false);
        world.step();
    };
    // Typing left the caret behind "World", so two steps to the left with Shift held select "ld".
    key(KeyCode::LeftArrow, true);
    key(KeyCode::LeftArrow, true);
    EXPECT_EQ(field->selectedText(), "ld");
    type("!");  // refused: the selection stays
    EXPECT_EQ(field->selectedText(), "ld");
    key(KeyCode::X, false, true);  // cut
    EXPECT_EQ(field->text(), "Wor");
    EXPECT_EQ(Clipboard::text(), "ld");
    // Home puts the caret in front of "Wor", which is why the paste gives "ldWor" and not "World"
    // again.
    key(KeyCode::Home);
    key(KeyCode::V, false, true);  // paste at the caret
    EXPECT_EQ(field->text(), "ldWor");
    key(KeyCode::A, false, true);
    key(KeyCode::Backspace);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(Input::keyFromName("x"), KeyCode::X);
}

TEST_F(Field, TextSetInCodeIsValidatedAndClickingElsewhereEndsTheEdit) {
    field->setText("Hello, World! 2024 and more");
    // The 14 accepted characters of "HelloWorld2024" leave room for one more, the "a" of "and".
    EXPECT_EQ(field->text(), "HelloWorld2024a");
    field->contentType = ContentType::Standard;
    // A limit of 0 does not mean an empty field: the text below is kept in full.
    field->characterLimit = 0;
    field->setText("any text: ok");
    EXPECT_EQ(field->text(), "any text: ok");
    click({200, 200});
    ASSERT_TRUE(field->isFocused());
    // This point is outside the field's box, which spans x 100 to 300 and y 185 to 215.
    click({900, 600});
    EXPECT_FALSE(field->isFocused());
    // Exactly one report: setting the text from code earlier in the test sent none.
    EXPECT_EQ(ended.size(), 1u);
}

// The content is 300 high in a view of 100, so it can travel 200. Position 1 is the top with y at
// 0, position 0 is the bottom with y at 200, and 0.5 gives 100.
TEST_F(UiFixture, ScrollViewNormalisedPositionRunsFromBottomToTop) {
    RectTransform& view = box("view", nullptr, {300, 300}, {200, 100});
    view.sceneObject().addComponent<Image>();
    view.sceneObject().addComponent<Mask>();
    RectTransform& content = rect("content", &view.sceneObject(), {0, 1}, {1, 1}, {0, 0}, {0, 300});
    // With the pivot on the top edge and the anchors at the view's top, y is simply how far the
    // content has been scrolled up.
    content.setPivot({0.5f, 1.0f});
    ScrollRect& sr = view.sceneObject().addComponent<ScrollRect>();
    sr.content = &content;
    sr.horizontal = false;
    EXPECT_NEAR(sr.verticalNormalizedPosition(), 1.0f, 1e-4);  // the top shows
    sr.setVerticalNormalizedPosition(0.0f);
    EXPECT_NEAR(content.anchoredPosition().y, 200.0f, 1e-3);
    EXPECT_NEAR(sr.verticalNormalizedPosition(), 0.0f, 1e-4);
    sr.setNormalizedPosition({0, 0.5f});
    EXPECT_NEAR(content.anchoredPosition().y, 100.0f, 1e-3);
    // Content is hit inside the mask only: rows centred at y 300 (inside the view) and 200 (below it).
    for (float y : {-150.0f, -250.0f}) {
        // The view's top is at y 350 and the content is scrolled up by 100, so its top is at 450;
        // offsets of -150 and -250 put the rows at 300 and 200.
        RectTransform& row = rect("row", &content.sceneObject(), {0, 1}, {1, 1}, {0, y}, {0, 20});
        row.sceneObject().addComponent<Image>();
    }
    ASSERT_NE(EventSystem::raycastTop({300, 300}), nullptr);
    EXPECT_EQ(EventSystem::raycastTop({300, 300})->name(), "row");
    // The second row does lie at this point, so a null result shows that the mask cut it off.
    EXPECT_EQ(EventSystem::raycastTop({300, 200}), nullptr);
}

}  // namespace

namespace {

TEST(InputState, KeysAxesAndMouseApplyAtTheNextInputPhase) {
    World world;
    Input::reset();
    Input::injectKey(KeyCode::D, true);
    Input::injectKey(KeyCode::Space, true);
    EXPECT_FALSE(Input::getKey(KeyCode::D));  // not before the frame's input phase
    world.step();
    EXPECT_TRUE(Input::getKeyDown(KeyCode::D));
    EXPECT_EQ(Input::getAxis("Horizontal"), 1.0f);
    EXPECT_EQ(Input::getAxis("Vertical"), 0.0f);
    EXPECT_TRUE(Input::getButton("Jump"));
    // D is still down and pulls to +1 while the left arrow pulls to -1, so the axis comes to 0.
    Input::injectKey(KeyCode::LeftArrow, true);
    Input::injectMouseMove({10, 20});
    world.step();
    EXPECT_FALSE(Input::getKeyDown(KeyCode::D));  // held, not new
    EXPECT_EQ(Input::getAxis("Horizontal"), 0.0f);
    // The axis is a tenth of the movement in pixels: 20 pixels up since the reset give 2.
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse Y"), 2.0f);
    // Mouse movement counts for one frame only, so a step without any brings the axis back to 0.
    world.step();
    EXPECT_EQ(Input::getAxis("Mouse Y"), 0.0f);
    EXPECT_EQ(Input::keyFromName("space"), KeyCode::Space);
    EXPECT_EQ(Input::keyFromName("NoSuchKey"), std::nullopt);
    // Every letter is the key of its own name, with its ASCII code.
    for (char c = 'a'; c <= 'z'; ++c) {
        auto k = Input::keyFromName(std::string(1, c));
        ASSERT_TRUE(k) << c;
        EXPECT_EQ(static_cast<int>(*k), c) << c;
        EXPECT_EQ(enumName(*k), std::string(1, char(c - 'a' + 'A'))) << c;
    }
}

TEST(InputState, ALockedCursorStillTurnsTheViewAndMovesNoPointer) {
    World world;
    Input::reset();
    Input::injectMouseMove({100, 100});
    // This step uses up the first move, so that neither its distance nor its pointer event is
    // counted in the checks below.
    world.step();
    // The window's motion while the cursor is held: the position stays, the movement counts.
    Input::injectMouseMotion({100, 100}, {30, -10});
    // Movements within one frame add up: 30 and 20 make 50 pixels, or 5 on the axis, and -10 and 0
    // make -1.
    Input::injectMouseMotion({100, 100}, {20, 0});
    world.step();
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 5.0f);
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse Y"), -1.0f);
    EXPECT_EQ(Input::mousePosition(), (Vector2{100, 100}));
    EXPECT_TRUE(Input::pointerEvents().empty());
    world.step();
    EXPECT_EQ(Input::getAxis("Mouse X"), 0.0f);
}

// An address needs the https scheme, a host after it, and no spaces or shell characters. In a
// headless run an accepted address is written to the log and still reported as opened.
TEST(BrowserAddress, OnlyPlainHttpsIsOpenedAndHeadlessRunsLogIt) {
    LogCapture log;
    EXPECT_TRUE(Browser::openURL("https://example.org/privacy"));
    EXPECT_TRUE(log.contains(LogLevel::Info, "OpenURL: https://example.org/privacy"));
    for (const char* bad : {"http://example.org", "file:///etc/passwd", "https://a b", "https://x;$(rm -rf)`",
                            "javascript:alert(1)", "https://"})
        EXPECT_FALSE(Browser::openURL(bad)) << bad;
}

}  // namespace

namespace {

TEST_F(UiFixture, ScrollViewDragsAndWheelsInsideItsBounds) {
    Input::reset();
    RectTransform& view = box("view", nullptr, {300, 300}, {200, 100});
    view.sceneObject().addComponent<Image>();
    RectTransform& content = rect("content", &view.sceneObject(), {0, 1}, {1, 1}, {0, 0}, {0, 300});
    content.setPivot({0.5f, 1.0f});
    ScrollRect& sr = view.sceneObject().addComponent<ScrollRect>();
    sr.content = &content;
    sr.horizontal = false;
    press({300, 300});
    moveTo({300, 320});
    // The content has moved by the full 50 pixels since the press, not just by the 30 of this last
    // move.
    moveTo({300, 350});  // 50 px up: the content follows
    release({300, 350});
    EXPECT_NEAR(content.anchoredPosition().y, 50.0f, 1e-3);
    EXPECT_NEAR(content.anchoredPosition().x, 0.0f, 1e-3);  // horizontal scrolling is off
    press({300, 300});
    moveTo({300, 320});
    // The drag asks for 600 more on top of 50, but the content stops at 200, where its lower edge
    // meets the view's.
    moveTo({300, 900});  // far past the end: held at the bottom
    release({300, 900});
    EXPECT_NEAR(sr.verticalNormalizedPosition(), 0.0f, 1e-4);
    // The drag ended far outside the view, and the wheel acts on what is under the pointer, so the
    // mouse has to come back first. From 200, a wheel step of 30 leaves 170.
    Input::injectMouseMove({300, 300});
    Input::injectScroll({0, 30});  // wheel up moves back towards the top
    world.step();
    EXPECT_NEAR(content.anchoredPosition().y, 170.0f, 1e-3);
}

}  // namespace
