/*
 * Checks the arithmetic of canvas scaling, anchored rects and layout groups against numbers worked
 * out by hand. The tests build small rect trees, bring them up to date with a world step or a
 * forced rebuild, and then read sizes in canvas units and corners in screen pixels. Screen y grows
 * upwards, so on the fixture's 1280x720 screen the top edge is y = 720. Corners come in the order
 * bottom left, top left, top right, bottom right.
 */
#include "host/ui/Layout.h"

#include <cmath>

#include "UiFixture.h"
#include "host/core/Log.h"

using namespace host;

namespace {

// The last case shows how the blend works: the width ratio is 2 and the height ratio 1, and
// halfway between them is the square root of 2, not the mean of 1.5, because the ratios are
// blended as powers.
TEST(CanvasScalerMath, ScaleWithScreenSizeBlendsWidthAndHeight) {
    struct Case {
        Vector2 screen, reference;
        float match, scale;
    } cases[] = {
        {{1280, 720}, {1280, 720}, 0.0f, 1.0f},
        {{2560, 1440}, {1280, 720}, 0.5f, 2.0f},
        {{1280, 720}, {640, 720}, 0.0f, 2.0f},  // width only
        {{1280, 720}, {640, 720}, 1.0f, 1.0f},  // height only
        {{1280, 720}, {640, 720}, 0.5f, std::sqrt(2.0f)},
    };
    World world;
    SceneObject* o = world.createObject("c");
    o->addComponent<Canvas>();
    CanvasScaler& s = o->addComponent<CanvasScaler>();
    s.uiScaleMode = ScaleMode::ScaleWithScreenSize;
    for (const Case& c : cases) {
        ASSERT_TRUE(s.setReferenceResolution(c.reference));
        s.matchWidthOrHeight = c.match;
        EXPECT_NEAR(s.computeScale(c.screen), c.scale, 1e-5f);
    }
}

TEST_F(UiFixture, ScalerSizesTheRootAndRefusesAZeroReference) {
    CanvasScaler& s = canvasObj->addComponent<CanvasScaler>();
    s.uiScaleMode = ScaleMode::ScaleWithScreenSize;
    s.matchWidthOrHeight = 0.5f;
    ASSERT_TRUE(s.setReferenceResolution({640, 360}));
    RectTransform& root = RectTransform::of(*canvasObj);
    // 1280 / 640 and 720 / 360 both give scale 2. The root shrinks to the reference size and its
    // local scale brings its corners back to the full screen.
    EXPECT_EQ(root.rect().size(), Vector2(640, 360));
    EXPECT_EQ(canvasObj->transform().localScale(), Vector3(2, 2, 1));
    auto c = root.worldCorners();
    EXPECT_NEAR(c[0].x, 0, 1e-3);
    EXPECT_NEAR(c[2].x, 1280, 1e-3);
    EXPECT_NEAR(c[2].y, 720, 1e-3);

    // Started after the valid call, so the two warnings belong to the two refused sizes. A refused
    // size leaves the old reference in place.
    LogCapture log;
    EXPECT_FALSE(s.setReferenceResolution({0, 360}));
    EXPECT_FALSE(s.setReferenceResolution({640, -1}));
    EXPECT_EQ(log.count(LogLevel::Warning), 2u);
    EXPECT_EQ(s.referenceResolution(), Vector2(640, 360));
}

TEST_F(UiFixture, StretchedAnchorsFollowTheScaledRoot) {
    CanvasScaler& s = canvasObj->addComponent<CanvasScaler>();
    s.uiScaleMode = ScaleMode::ScaleWithScreenSize;
    ASSERT_TRUE(s.setReferenceResolution({640, 360}));  // scale 2
    // Stretched across the top half with 10 units of margin at each side.
    RectTransform& bar = rect("bar", nullptr, {0, 0.5f}, {1, 1}, {0, 0}, {-20, -20});
    // The width is 640 - 20 and the height is half of 360 less 20. Centred in the top half, that
    // leaves 10 units at each side.
    EXPECT_EQ(bar.rect().size(), Vector2(620, 160));
    auto c = bar.worldCorners();  // BL, TL, TR, BR in screen pixels
    // Screen pixels are canvas units times 2: the left edge is 10 * 2 and the bottom edge (180 +
    // 10) * 2 = 380.
    EXPECT_NEAR(c[0].x, 20, 1e-3);
    EXPECT_NEAR(c[0].y, 380, 1e-3);
    EXPECT_NEAR(c[2].x, 1260, 1e-3);
    EXPECT_NEAR(c[2].y, 700, 1e-3);
    EXPECT_EQ(bar.offsetMin(), Vector2(10, 10));
    EXPECT_EQ(bar.offsetMax(), Vector2(-10, -10));

    // A bigger screen keeps the margins in canvas units.
    Screen::setSize(2560, 1440);
    // Applies the new screen size without a frame. The scale becomes 4, so the right edge moves to
    // 630 * 4 = 2520.
    Canvas::forceUpdateCanvases();
    EXPECT_EQ(bar.rect().size(), Vector2(620, 160));
    EXPECT_NEAR(bar.worldCorners()[2].x, 2520, 1e-2);

    Vector2 local;
    // This point is the bar's centre, 320 * 4 and 270 * 4, and local coordinates start at the
    // pivot. The bar now spans y = 760 to 1400, so 1000 is inside and 500 is not.
    ASSERT_TRUE(bar.screenPointToLocal({1280, 1080}, local));
    EXPECT_NEAR(local.x, 0, 1e-3);
    EXPECT_NEAR(local.y, 0, 1e-3);
    EXPECT_TRUE(bar.containsScreenPoint({100, 1000}));
    EXPECT_FALSE(bar.containsScreenPoint({100, 500}));
}

TEST_F(UiFixture, OffsetsAreWritableAndKeepTheOtherCorner) {
    RectTransform& r = rect("r", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    r.setOffsetMin({5, 6});
    EXPECT_EQ(r.offsetMax(), Vector2(0, 0));
    r.setOffsetMax({-7, -8});
    EXPECT_EQ(r.offsetMin(), Vector2(5, 6));
    EXPECT_EQ(r.rect().size(), Vector2(1280 - 12, 720 - 14));
    // A move through the Transform is kept in the anchored position.
    r.sync();
    // The sync before this puts the position up to date, so the 3 is added to the right value. The
    // sync after it takes the move over, and offsetMin.x goes from 5 to 8.
    r.transform().setLocalPosition(r.transform().localPosition() + Vector3(3, 0, 0));
    r.sync();
    EXPECT_EQ(r.offsetMin(), Vector2(8, 6));
}

TEST_F(UiFixture, VerticalGroupWithFitterStacksTextRows) {
    RectTransform& list = rect("list", nullptr, {0, 1}, {0, 1}, {0, 0}, {300, 0});
    // With the pivot at the top left, the list grows downwards when the fitter changes its height.
    list.setPivot({0, 1});
    auto& group = list.sceneObject().addComponent<VerticalLayoutGroup>();
    group.padding = {4, 4, 10, 6};
    group.spacing = 2;
    group.childForceExpandHeight = false;
    auto& fitter = list.sceneObject().addComponent<ContentSizeFitter>();
    fitter.verticalFit = FitMode::PreferredSize;

    std::vector<Text*> rows;
    for (const char* s : {"one", "two lines\nhere", "three"}) {
        RectTransform& row = rect(s, &list.sceneObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
        Text& t = row.sceneObject().addComponent<Text>();
        t.setText(s);
        t.fontSize = 20;
        rows.push_back(&t);
    }
    RectTransform& hidden = rect("hidden", &list.sceneObject(), {0, 0}, {0, 0}, {0, 0}, {50, 500});
    hidden.sceneObject().setActive(false);
    world.step();

    float line = rows[0]->resolvedFont()->lineHeight(20);
    // Makes sure that a real font was found; with heights of 0 the sums below would prove little.
    ASSERT_GT(line, 15.0f);
    float h0 = rows[0]->preferredHeight(), h1 = rows[1]->preferredHeight();
    EXPECT_NEAR(h1, 2 * h0, 1e-3);
    // Top padding 10, three rows with two gaps of 2, and bottom padding 6.
    EXPECT_NEAR(list.rect().height, 10 + h0 + 2 + h1 + 2 + h0 + 6, 1e-3);  // the hidden row takes no space
    // Rows fill the width inside the padding, and stack downwards from the top padding.
    RectTransform& second = RectTransform::of(rows[1]->sceneObject());
    EXPECT_NEAR(second.rect().width, 292, 1e-3);
    auto c = second.worldCorners();
    // The second row starts below the top padding, the first row and one gap. Its width of 292 is
    // 300 less 4 on each side.
    EXPECT_NEAR(c[1].y, 720 - 10 - h0 - 2, 1e-3);
    EXPECT_NEAR(c[1].x, 4, 1e-3);
}

TEST_F(UiFixture, HorizontalGroupSharesSurplusByFlexibleWidth) {
    RectTransform& barRt = box("bar", nullptr, {640, 360}, {300, 40});
    auto& g = barRt.sceneObject().addComponent<HorizontalLayoutGroup>();
    g.childForceExpandWidth = false;
    RectTransform& a = box("a", &barRt.sceneObject(), {0, 0}, {0, 0});
    RectTransform& b = box("b", &barRt.sceneObject(), {0, 0}, {0, 0});
    auto& ea = a.sceneObject().addComponent<LayoutElement>();
    ea.preferredWidthValue = 50;
    auto& eb = b.sceneObject().addComponent<LayoutElement>();
    eb.preferredWidthValue = 50;
    eb.flexibleWidthValue = 1;
    LayoutRebuilder::forceRebuildLayoutImmediate(barRt);
    EXPECT_NEAR(a.rect().width, 50, 1e-3);
    // The preferred widths use 100 of 300. The other 200 go to b, the child with a flexible width,
    // and 50 + 200 = 250.
    EXPECT_NEAR(b.rect().width, 250, 1e-3);
    EXPECT_NEAR(a.rect().height, 40, 1e-3);
}

TEST_F(UiFixture, GridFillsRowsFirstFromTheUpperLeft) {
    RectTransform& gridRt = rect("grid", nullptr, {0, 1}, {0, 1}, {0, 0}, {200, 200});
    gridRt.setPivot({0, 1});
    auto& g = gridRt.sceneObject().addComponent<GridLayoutGroup>();
    g.cellSize = {48, 48};
    g.constraint = GridConstraint::FixedColumnCount;
    g.constraintCount = 3;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(&box("cell", &gridRt.sceneObject(), {0, 0}, {1, 1}));
    LayoutRebuilder::forceRebuildLayoutImmediate(gridRt);
    auto topLeft = [](RectTransform* r) {
        auto c = r->worldCorners();
        return Vector2{c[1].x, c[1].y};
    };
    EXPECT_EQ(topLeft(cells[0]), Vector2(0, 720));
    // Cells are 48 wide with no gap, so the third starts at 2 * 48 = 96. The fourth wraps to the
    // next row at 720 - 48 = 672.
    EXPECT_EQ(topLeft(cells[2]), Vector2(96, 720));
    EXPECT_EQ(topLeft(cells[3]), Vector2(0, 672));
    EXPECT_EQ(cells[4]->rect().size(), Vector2(48, 48));
    // Five cells in three columns need two rows of 48.
    EXPECT_NEAR(LayoutUtility::getPreferredHeight(gridRt), 96, 1e-3);
}

TEST_F(UiFixture, LayoutElementOutranksTextAndIgnoredChildrenTakeNoSpace) {
    RectTransform& r = box("t", nullptr, {0, 0}, {0, 0});
    Text& t = r.sceneObject().addComponent<Text>();
    t.setText("Hello");
    EXPECT_GT(LayoutUtility::getPreferredWidth(r), 20.0f);
    auto& e = r.sceneObject().addComponent<LayoutElement>();
    e.preferredWidthValue = 7;
    EXPECT_EQ(LayoutUtility::getPreferredWidth(r), 7.0f);
    // A negative value counts as not set, so the text's own width is used again.
    e.preferredWidthValue = -1;
    EXPECT_GT(LayoutUtility::getPreferredWidth(r), 20.0f);
    e.ignoreLayout = true;
    EXPECT_TRUE(LayoutUtility::ignoresLayout(r.sceneObject()));

    // An image reports its sprite's size, scaled by the sprite's pixels per unit.
    RectTransform& ir = box("icon", nullptr, {0, 0}, {0, 0});
    Image& img = ir.sceneObject().addComponent<Image>();
    EXPECT_EQ(LayoutUtility::getPreferredWidth(ir), 0.0f);
    auto sprite = Sprite::create(nullptr, Rect(0, 0, 64, 32), {0.5f, 0.5f}, 200.0f);
    img.sprite = sprite.get();
    // 64 pixels at 200 per unit, measured against 100 canvas units per unit, give 32. The height
    // of 32 pixels gives 16 in the same way.
    EXPECT_EQ(LayoutUtility::getPreferredWidth(ir), 32.0f);
    EXPECT_EQ(LayoutUtility::getPreferredHeight(ir), 16.0f);
    // The fill amount is a fraction, so 1.5 is held at 1.
    img.setFillAmount(1.5f);
    EXPECT_EQ(img.fillAmount(), 1.0f);
}

}  // namespace
