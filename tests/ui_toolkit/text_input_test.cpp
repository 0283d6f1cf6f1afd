#include "UiFixture.h"
#include "host/core/Log.h"
#include "host/ui/InputField.h"
#include "host/ui/RichText.h"
#include "host/ui/ScrollRect.h"

using namespace host;

namespace {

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
    for (const Case& c : cases) EXPECT_EQ(stripRichText(c.in), c.shown) << c.in;

    auto runs = parseRichText("<b>a<color=#00FF00>b</color></b><size=9999>c</size>");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_TRUE(runs[0].bold);
    EXPECT_FALSE(runs[0].color.has_value());
    EXPECT_TRUE(runs[1].bold);
    ASSERT_TRUE(runs[1].color.has_value());
    EXPECT_EQ(*runs[1].color, Color(0, 1, 0, 1));
    EXPECT_FALSE(runs[2].bold);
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
    EXPECT_GT(t.preferredWidth(), wide * 1.5f);  // the tags are shown

    t.supportRichText = true;
    t.setText("alpha beta gamma");
    float one = t.layoutLines(0)[0].height;
    auto lines = t.layoutLines(t.layoutLines(0)[0].width * 0.6f);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "alpha beta");
    EXPECT_EQ(lines[1].text, "gamma");
    r.setSizeDelta({t.preferredWidth() * 0.6f, 0});
    EXPECT_NEAR(t.preferredHeight(), 2 * one, 1e-3);
    EXPECT_EQ(Text::parseAlignment("middlecenter"), TextAnchor::MiddleCenter);
    EXPECT_EQ(Text::parseAlignment("8"), TextAnchor::LowerRight);
    EXPECT_EQ(Text::parseAlignment("middle"), std::nullopt);
}

TEST(Font, AMissingFileIsALoggedNull) {
    LogCapture log;
    EXPECT_EQ(Font::load("no-such-font.ttf"), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "Font: can't read the font file no-such-font.ttf"));
    ASSERT_NE(Font::defaultFont(), nullptr);
    EXPECT_GT(Font::defaultFont()->advance('W', 20, FontStyle::Bold),
              Font::defaultFont()->advance('W', 20, FontStyle::Normal));
}

struct Field : UiFixture {
    InputField* field = nullptr;
    Text* shown = nullptr;
    std::vector<std::string> ended;
    Field() {
        Input::reset();
        RectTransform& r = box("field", nullptr, {200, 200}, {200, 30});
        r.sceneObject().addComponent<Image>();
        RectTransform& tr = rect("Text", &r.sceneObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
        shown = &tr.sceneObject().addComponent<Text>();
        shown->raycastTarget = false;
        field = &r.sceneObject().addComponent<InputField>();
        field->textComponent = shown;
        field->contentType = ContentType::Alphanumeric;
        field->characterLimit = 15;
        field->onEndEdit.addListener([this](const std::string& s) { ended.push_back(s); });
    }
    void type(const char* s) {
        Input::injectText(s);
        world.step();
    }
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
    type("Ab 1!?");
    EXPECT_EQ(field->text(), "Ab1");
    paste("x y-z<b>9</b>é");
    EXPECT_EQ(field->text(), "Ab1xyzb9b");
    paste("0123456789");
    EXPECT_EQ(field->text(), "Ab1xyzb9b012345");  // 15 characters, the sixteenth refused
    EXPECT_EQ(shown->text(), field->text());
    Input::injectKey(KeyCode::Backspace, true);
    world.step();
    EXPECT_EQ(field->text(), "Ab1xyzb9b01234");
    Input::injectKey(KeyCode::Return, true);
    world.step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Ab1xyzb9b01234"}));
}

TEST_F(Field, TextSetInCodeIsValidatedAndClickingElsewhereEndsTheEdit) {
    field->setText("Hello, World! 2024 and more");
    EXPECT_EQ(field->text(), "HelloWorld2024a");
    field->contentType = ContentType::Standard;
    field->characterLimit = 0;
    field->setText("any text: ok");
    EXPECT_EQ(field->text(), "any text: ok");
    click({200, 200});
    ASSERT_TRUE(field->isFocused());
    click({900, 600});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended.size(), 1u);
}

TEST_F(UiFixture, ScrollViewNormalisedPositionRunsFromBottomToTop) {
    RectTransform& view = box("view", nullptr, {300, 300}, {200, 100});
    view.sceneObject().addComponent<Image>();
    view.sceneObject().addComponent<Mask>();
    RectTransform& content = rect("content", &view.sceneObject(), {0, 1}, {1, 1}, {0, 0}, {0, 300});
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
        RectTransform& row = rect("row", &content.sceneObject(), {0, 1}, {1, 1}, {0, y}, {0, 20});
        row.sceneObject().addComponent<Image>();
    }
    ASSERT_NE(EventSystem::raycastTop({300, 300}), nullptr);
    EXPECT_EQ(EventSystem::raycastTop({300, 300})->name(), "row");
    EXPECT_EQ(EventSystem::raycastTop({300, 200}), nullptr);
}

}  // namespace
