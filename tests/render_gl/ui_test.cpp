// The interface over the scene: images and fills, masks, canvas groups, sort order, text ink
// against the measured layout, rich-text colours and world-space canvases.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "host/core/Log.h"
#include "host/render/TextMesh.h"
#include "host/render/Texture2D.h"
#include "host/render/UiDrawBuilder.h"
#include "host/ui/Canvas.h"
#include "host/ui/Graphic.h"
#include "host/ui/InputField.h"

using namespace host;

namespace {

struct UiTest : RenderFixture {
    SceneObject* canvasObj = nullptr;
    Canvas* canvas = nullptr;

    explicit UiTest(int w = 64, int h = 64) : RenderFixture(w, h) {
        Camera& cam = camera({0, 0, -5});
        cam.clearSolid = true;
        cam.backgroundColor = Color::black();
        canvasObj = world.createObject("Canvas");
        canvas = &canvasObj->addComponent<Canvas>();
    }
    // A rect centred at `centre` (canvas pixels from the bottom-left) of the given size.
    SceneObject* box(const char* name, SceneObject* parent, Vector2 centre, Vector2 size) {
        SceneObject* o = world.createObject(name);
        o->transform().setParent(&(parent ? parent : canvasObj)->transform(), false);
        RectTransform& rt = RectTransform::of(*o);
        rt.setAnchorMin({0, 0});
        rt.setAnchorMax({0, 0});
        rt.setAnchoredPosition(centre);
        rt.setSizeDelta(size);
        return o;
    }
    Image& image(const char* name, SceneObject* parent, Vector2 centre, Vector2 size, Color c) {
        Image& img = box(name, parent, centre, size)->addComponent<Image>();
        img.color = c;
        return img;
    }
    // An image stretched over the whole of its parent.
    Image& fill(SceneObject* parent, Color c) {
        SceneObject* o = world.createObject("Fill");
        o->transform().setParent(&parent->transform(), false);
        RectTransform& rt = RectTransform::of(*o);
        rt.setAnchorMin({0, 0});
        rt.setAnchorMax({1, 1});
        rt.setSizeDelta({0, 0});
        Image& img = o->addComponent<Image>();
        img.color = c;
        return img;
    }
    RgbaImage frame() {
        world.step();  // layouts and canvas sizes
        return draw();
    }
};

// The box of pixels brighter than the background, or an empty rect.
Rect inkBox(const RgbaImage& img, int threshold = 40) {
    int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            Color32 p = img.pixel(x, y);
            if (int(p.r) + p.g + p.b < threshold) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    if (x1 < 0) return {};
    return Rect::minMax(float(x0), float(y0), float(x1 + 1), float(y1 + 1));
}

TEST_F(UiTest, ImageCoversItsRectOverTheScene) {
    ASSERT_TRUE(expectGl());
    image("Red", nullptr, {20, 20}, {20, 20}, Color::red());
    RgbaImage img = frame();
    EXPECT_TRUE(near(img.pixel(20, 20), Color::red(), 2));
    EXPECT_TRUE(near(img.pixel(40, 40), Color::black(), 2));
    Rect ink = inkBox(img);
    EXPECT_EQ(ink, Rect(10, 10, 20, 20));
}

TEST_F(UiTest, SpritesShowTheirPartOfTheTextureAndKeepTheirAspect) {
    ASSERT_TRUE(expectGl());
    auto tex = Texture2D::create(4, 1, "strip");
    tex->setPixels({Color::red(), Color::red(), Color::green(), Color::blue()});
    auto sprite = Sprite::create(tex, {2, 0, 2, 1});  // the green and blue texels
    Image& img = image("Sprite", nullptr, {32, 32}, {40, 20}, Color::white());
    img.sprite = sprite.get();
    RgbaImage pic = frame();
    EXPECT_TRUE(near(pic.pixel(22, 32), Color::green(), 12));  // the centre of the green texel
    EXPECT_TRUE(near(pic.pixel(42, 32), Color::blue(), 12));
    // Kept to the sprite's 2:1 in a square rect: a 40 x 20 band across the middle.
    RectTransform::of(img.sceneObject()).setSizeDelta({40, 40});
    img.preserveAspect = true;
    pic = frame();
    EXPECT_TRUE(near(pic.pixel(32, 48), Color::black(), 2));
    EXPECT_TRUE(near(pic.pixel(22, 32), Color::green(), 12));  // the centre of the green texel
}

TEST_F(UiTest, MasksClipTheirChildrenUprightByScissorAndTurnedByStencil) {
    ASSERT_TRUE(expectGl());
    SceneObject* maskObj = box("Mask", nullptr, {32, 32}, {24, 24});
    maskObj->addComponent<Image>().color = Color::white();
    maskObj->addComponent<Mask>().showMaskGraphic = false;
    SceneObject* child = &image("Child", maskObj, {12, 12}, {64, 64}, Color::green()).sceneObject();  // larger
    struct Row {
        const char* name;
        float turn;
        std::pair<int, int> inside, outside;
    } rows[] = {
        {"upright", 0, {25, 25}, {8, 32}},
        {"turned 45 degrees", 45, {32, 46}, {22, 22}},  // a diamond: its corner-box's corner is outside
    };
    for (const Row& r : rows) {
        maskObj->transform().setLocalEulerAngles({0, 0, r.turn});
        RgbaImage img = frame();
        EXPECT_TRUE(near(img.pixel(r.inside.first, r.inside.second), Color::green(), 2)) << r.name;
        EXPECT_TRUE(near(img.pixel(r.outside.first, r.outside.second), Color::black(), 2)) << r.name;
        EXPECT_TRUE(near(img.pixel(2, 2), Color::black(), 2)) << r.name;
    }
    // With its graphic shown the mask draws itself under the clipped child.
    maskObj->getComponent<Mask>()->showMaskGraphic = true;
    maskObj->getComponent<Image>()->color = Color::blue();
    maskObj->transform().setLocalEulerAngles({0, 0, 0});
    child->setActive(false);
    EXPECT_TRUE(near(frame().pixel(32, 32), Color::blue(), 2));
}

TEST_F(UiTest, FilledImagesShowTheirFillAmount) {
    ASSERT_TRUE(expectGl());
    Image& bar = image("Bar", nullptr, {32, 32}, {40, 40}, Color::white());
    bar.type = ImageType::Filled;
    struct Row {
        const char* name;
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        std::pair<int, int> lit, dark;
    } rows[] = {
        {"a quarter from the left", FillMethod::Horizontal, 0, true, 0.25f, {14, 32}, {26, 32}},
        {"a quarter from the right", FillMethod::Horizontal, 1, true, 0.25f, {50, 32}, {38, 32}},
        {"half from the bottom", FillMethod::Vertical, 0, true, 0.5f, {32, 20}, {32, 44}},
        {"half a turn clockwise from the bottom", FillMethod::Radial360, 0, true, 0.5f, {20, 32}, {44, 32}},
        {"half a turn anticlockwise from the bottom", FillMethod::Radial360, 0, false, 0.5f, {44, 32}, {20, 32}},
        {"nothing", FillMethod::Horizontal, 0, true, 0.0f, {0, 0}, {32, 32}},
    };
    for (const Row& r : rows) {
        bar.fillMethod = r.method;
        bar.fillOrigin = r.origin;
        bar.fillClockwise = r.clockwise;
        bar.setFillAmount(r.amount);
        RgbaImage img = frame();
        if (r.amount > 0) {
            EXPECT_TRUE(near(img.pixel(r.lit.first, r.lit.second), Color::white(), 2)) << r.name;
        }
        EXPECT_TRUE(near(img.pixel(r.dark.first, r.dark.second), Color::black(), 2)) << r.name;
    }
}

TEST_F(UiTest, CanvasGroupAlphaAndSortOrderComposeTheCanvases) {
    ASSERT_TRUE(expectGl());
    image("Under", nullptr, {32, 32}, {64, 64}, Color::red());
    SceneObject* topObj = world.createObject("Top canvas");
    Canvas& top = topObj->addComponent<Canvas>();
    canvas->sortingOrder = 5;  // the first canvas now draws above the second
    top.sortingOrder = 1;
    fill(topObj, Color::blue());
    EXPECT_TRUE(near(frame().pixel(32, 32), Color::red(), 2));
    canvas->sortingOrder = 0;
    EXPECT_TRUE(near(frame().pixel(32, 32), Color::blue(), 2));
    // Half the group's alpha: the blue over the red blends half and half.
    topObj->addComponent<CanvasGroup>().alpha = 0.5f;
    EXPECT_TRUE(near(frame().pixel(32, 32), {0.5f, 0, 0.5f, 1}, 4));
    // A disabled canvas hides its tree.
    top.setEnabled(false);
    EXPECT_TRUE(near(frame().pixel(32, 32), Color::red(), 2));
}

TEST_F(UiTest, NestedCanvasWithItsOwnOrderDrawsAsItsOwnLayer) {
    ASSERT_TRUE(expectGl());
    SceneObject* popup = world.createObject("Popup");  // like a dropdown's list inside the first canvas
    popup->transform().setParent(&canvasObj->transform(), false);
    Canvas& nested = popup->addComponent<Canvas>();
    nested.overrideSorting = true;
    nested.sortingOrder = 100;
    fill(popup, Color::green());
    SceneObject* otherObj = world.createObject("Other canvas");
    otherObj->addComponent<Canvas>().sortingOrder = 10;
    fill(otherObj, Color::red());
    EXPECT_TRUE(near(frame().pixel(32, 32), Color::green(), 2));
    nested.overrideSorting = false;  // part of its canvas again, which draws below the other
    EXPECT_TRUE(near(frame().pixel(32, 32), Color::red(), 2));
    nested.overrideSorting = true;
    otherObj->setActive(false);
    canvas->setEnabled(false);  // hiding the outer canvas hides the layer inside it
    EXPECT_TRUE(near(frame().pixel(32, 32), Color::black(), 2));
}

struct UiTextTest : UiTest {
    UiTextTest() : UiTest(320, 120) {}
};

TEST_F(UiTextTest, TextInkMatchesTheMeasuredLayoutWithinTwoPixels) {
    ASSERT_TRUE(expectGl());
    SceneObject* label = box("Label", nullptr, {160, 60}, {300, 100});
    Text& t = label->addComponent<Text>();
    t.setText("\u2588\u2588\u2588 \u2588\u2588");  // full blocks ink their whole advance and line
    t.fontSize = 32;
    t.color = Color::white();
    for (TextAnchor a : {TextAnchor::UpperLeft, TextAnchor::MiddleCenter, TextAnchor::LowerRight}) {
        t.alignment = a;
        Rect ink = inkBox(frame());
        const std::vector<TextLine>& lines = t.layout(300);
        ASSERT_EQ(lines.size(), 1u);
        TextPlacement p = placeText(t);
        // The rect's local space is centred at (160, 60) on screen.
        float left = 160 + p.lineLeft[0], top = 60 + p.top;
        float right = left + lines[0].width, bottom = top - lines[0].height;
        std::string where = enumTable<TextAnchor>().nameOf(static_cast<int>(a));
        EXPECT_NEAR(ink.xMin(), left, 2) << where;
        EXPECT_NEAR(ink.xMax(), right, 2) << where;
        EXPECT_NEAR(ink.yMax(), top, 2) << where;
        EXPECT_NEAR(ink.yMin(), bottom, 2) << where;
    }
}

TEST_F(UiTextTest, RichTextColoursEachRunAndWrapsToTheRect) {
    ASSERT_TRUE(expectGl());
    SceneObject* label = box("Label", nullptr, {160, 60}, {300, 100});
    Text& t = label->addComponent<Text>();
    t.setText("<color=#ff0000>\u2588\u2588</color><color=blue>\u2588\u2588</color>");
    t.fontSize = 40;
    t.alignment = TextAnchor::MiddleCenter;
    RgbaImage img = frame();
    const TextLine& line = t.layout(300)[0];
    float left = 160 - line.width / 2;
    EXPECT_TRUE(near(img.pixel(int(left + line.width * 0.125f), 60), Color::red(), 4));  // inside a block
    EXPECT_TRUE(near(img.pixel(int(left + line.width * 0.875f), 60), Color::blue(), 4));
    // Narrow the rect: the words wrap to a second line and the ink grows downward.
    RectTransform::of(*label).setSizeDelta({60, 100});
    t.setText("\u2588\u2588 \u2588\u2588");
    t.fontSize = 24;  // one word fits in 60 px, two do not
    t.alignment = TextAnchor::UpperLeft;
    Rect ink = inkBox(frame());
    ASSERT_EQ(t.layout(60).size(), 2u);
    EXPECT_NEAR(ink.height, t.layout(60)[0].height * 2, 3);
}

TEST_F(UiTextTest, FocusedInputFieldShowsItsCaretOrItsSelection) {
    ASSERT_TRUE(expectGl());
    SceneObject* label = box("Name", nullptr, {160, 60}, {300, 100});
    Text& t = label->addComponent<Text>();
    t.fontSize = 32;
    t.color = Color::white();
    InputField& field = label->addComponent<InputField>();
    field.textComponent = &t;
    field.setText("\u2588\u2588  \u2588");  // a gap of two spaces between the blocks
    const TextLine& line = t.layout(300)[0];
    ASSERT_EQ(line.glyphs.size(), 5u);
    TextPlacement p = placeText(t);
    float left = 160 + p.lineLeft[0], mid = 60 + p.top - line.height / 2;
    int caretX = int(std::lround(left + line.glyphs[3].x));  // between the two spaces
    int gapX = int(left + line.glyphs[2].x + 2);  // inside the first space, off the caret
    struct Row {
        const char* name;
        bool focused, selectAll;
        Color atCaret, inGap;
    } rows[] = {
        {"not focused", false, false, Color::black(), Color::black()},
        {"focused, caret between the spaces", true, false, Color::white(), Color::black()},
        // Light blue at three quarters over black, and no caret.
        {"focused, all selected", true, true, {0.5f, 0.61f, 0.75f, 1}, {0.5f, 0.61f, 0.75f, 1}},
    };
    for (const Row& r : rows) {
        if (r.focused) {
            field.activateInputField();
            if (!r.selectAll) field.setCaretPosition(3);
        } else {
            field.deactivateInputField();
        }
        ASSERT_EQ(field.isFocused(), r.focused) << r.name;
        RgbaImage img = frame();
        Color32 caret = img.pixel(caretX, int(mid));
        EXPECT_TRUE(near(caret, r.atCaret, 40) || near(img.pixel(caretX - 1, int(mid)), r.atCaret, 40)) << r.name;
        EXPECT_TRUE(near(img.pixel(gapX, int(mid)), r.inGap, 8)) << r.name;
    }
}

TEST_F(UiTest, TextMeshSitsByItsAnchorAtItsSize) {
    ASSERT_TRUE(expectGl());
    TextMesh& t = world.createObject("Label")->addComponent<TextMesh>();
    t.text = "\u2588\u2588";  // full blocks ink their whole advance and line
    t.color = Color::red();
    t.setFontSize(20);
    t.setCharacterSize(0.5f);  // a pixel of the font is 0.05 units
    const float pxPerUnit = 64 / (2 * 5 * std::tan(30 * mathf::Deg2Rad));
    auto font = Font::defaultFont();
    ASSERT_TRUE(font);
    float width = 2 * font->advance(0x2588, 20, FontStyle::Normal) * 0.05f * pxPerUnit;
    float height = font->lineHeight(20) * 0.05f * pxPerUnit;
    struct Row {
        TextAnchor anchor;
        float x0, y1;  // the ink's left and top
    } rows[] = {{TextAnchor::UpperLeft, 32, 32},
                {TextAnchor::MiddleCenter, 32 - width / 2, 32 + height / 2},
                {TextAnchor::LowerRight, 32 - width, 32 + height}};
    for (const Row& r : rows) {
        t.anchor = r.anchor;
        RgbaImage img = frame();
        Rect ink = inkBox(img);
        std::string where = enumTable<TextAnchor>().nameOf(static_cast<int>(r.anchor));
        EXPECT_NEAR(ink.xMin(), r.x0, 2) << where;
        EXPECT_NEAR(ink.yMax(), r.y1, 2) << where;
        EXPECT_NEAR(ink.width, width, 2) << where;
        EXPECT_NEAR(ink.height, height, 2) << where;
        EXPECT_TRUE(near(img.pixel(int(ink.x + ink.width / 4), int(ink.center().y)), Color::red(), 4)) << where;
    }
    LogCapture log;
    t.setCharacterSize(-1);
    EXPECT_FLOAT_EQ(t.characterSize(), 0.5f);
    EXPECT_TRUE(log.containsPart(LogLevel::Warning, "refusing character size"));
}

TEST_F(UiTest, WorldSpaceCanvasDrawsInTheSceneBehindNearerThings) {
    ASSERT_TRUE(expectGl());
    canvas->renderMode = RenderMode::WorldSpace;
    RectTransform& canvasRect = RectTransform::of(*canvasObj);
    canvasRect.setSizeDelta({100, 100});
    canvasRect.setAnchoredPosition({0, 0});  // it was placed on the screen while it was an overlay
    canvasObj->transform().setLocalScale({0.01f, 0.01f, 0.01f});
    fill(canvasObj, Color::green());
    sunAlongZ(world);
    RgbaImage img = frame();
    EXPECT_TRUE(near(img.pixel(32, 32), Color::green(), 2));  // a 1 m panel at 5 m
    EXPECT_TRUE(near(img.pixel(2, 2), Color::black(), 2));
    meshObject(world, facingQuad(0.5f), colored(Color::red()), {0, 0, -1});
    EXPECT_TRUE(near(frame().pixel(32, 32), Color::red(), 8));
}

}  // namespace
