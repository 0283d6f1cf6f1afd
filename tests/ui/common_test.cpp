/*
 * Checks the shared UI helpers: canvas scaling, growing a rectangle to a point, sizing a rect that
 * a layout drives, and button styling. The scaling tests compare a canvas's reference resolution
 * with its design size times the current factor, which lives in the static UIScaler::uiScale and
 * is read from the "guiScale" preference. ScreenFixture sets that static back to 1 and keeps
 * preferences in memory, so the tests do not depend on each other's factor. The other tests build
 * small canvases by hand or load the message box module.
 */
#include <cmath>

#include "ScreenFixture.h"
#include "host/ui/Layout.h"
#include "ui/common/UIExtensions.h"
#include "ui/common/UIMessageBox.h"
#include "ui/common/UIStyle.h"

using namespace host;

namespace {

struct Scale : ScreenFixture {
    CanvasScaler& scaledCanvas(const char* name, Vector2 design) {
        SceneObject* o = world.createObject(name);
        // The object stays inactive until the scaler has its mode and design size, so its
        // components come alive already configured.
        o->setActive(false);
        o->addComponent<Canvas>();
        CanvasScaler& s = o->addComponent<CanvasScaler>();
        s.uiScaleMode = ScaleMode::ScaleWithScreenSize;
        s.setReferenceResolution(design);
        o->setActive(true);
        return s;
    }
};

TEST_F(Scale, RepeatedScalesNeverCompound) {
    CanvasScaler& s = scaledCanvas("menu", {1280, 720});
    UIScaler::applyUIScale(s.getComponent<Canvas>());
    // Only the last factor may count: 1280 * 1.25 = 1600 and 720 * 1.25 = 900. Scaling the already
    // scaled size would multiply all five factors together.
    for (float v : {1.25f, 1.5f, 1.1f, 1.75f, 1.25f}) UIScaler::setUIScale(v);
    EXPECT_EQ(s.referenceResolution(), Vector2(1600, 900));
    UIScaler::setUIScale(1.0f);
    EXPECT_EQ(s.referenceResolution(), Vector2(1280, 720));
    // This component keeps the unscaled design size, which gives every later factor the same
    // starting point.
    DefaultCanvasScale* def = s.getComponent<DefaultCanvasScale>();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->defaultReferenceResolution, Vector2(1280, 720));
    EXPECT_EQ(def->appliedScale, 1.0f);
}

TEST_F(Scale, StoredScaleAppliesToNewCanvasesAndHiddenOnes) {
    Prefs::setFloat("guiScale", 1.5f);
    CanvasScaler& shown = scaledCanvas("a", {1280, 720});
    CanvasScaler& hidden = scaledCanvas("b", {800, 600});
    hidden.sceneObject().setActive(false);
    // Applying to one canvas also loads the stored 1.5 into uiScale, so 1280x720 becomes
    // 1920x1080.
    UIScaler::applyUIScale(&shown.sceneObject());
    EXPECT_EQ(UIScaler::uiScale, 1.5f);
    EXPECT_EQ(shown.referenceResolution(), Vector2(1920, 1080));
    // The reset reaches the inactive canvas too: 800x600 times 1.5 is 1200x900.
    UIScaler::resetUIScale();
    EXPECT_EQ(hidden.referenceResolution(), Vector2(1200, 900));
    // A canvas without a scaler is left alone.
    SceneObject* plain = world.createObject("plain");
    plain->addComponent<Canvas>();
    UIScaler::applyUIScale(plain);
    EXPECT_EQ(plain->getComponent<DefaultCanvasScale>(), nullptr);
}

TEST_F(Scale, BadStoredScalesReadAsOneAndRangeIsClamped) {
    struct Case {
        float stored, used;
    } cases[] = {{0.0f, 1.0f}, {-2.0f, 1.0f}, {0.5f, 1.0f}, {3.0f, 1.75f}, {1.3f, 1.3f}};
    CanvasScaler& s = scaledCanvas("c", {1280, 720});
    for (const Case& c : cases) {
        Prefs::setFloat("guiScale", c.stored);
        UIScaler::applyUIScale(&s.sceneObject());
        EXPECT_FLOAT_EQ(UIScaler::uiScale, c.used) << c.stored;
        // The same canvas serves all cases, so a leftover factor would show: after 1.75 the last
        // case must give 1280 * 1.3 = 1664.
        EXPECT_FLOAT_EQ(s.referenceResolution().x, 1280 * c.used) << c.stored;
    }
    Prefs::setString("guiScale", "big");  // another type reads as the default
    EXPECT_EQ(UIScaler::readStoredScale(), 1.0f);
}

TEST(Extensions, GetExtendedGrowsToThePoint) {
    // Only the sides the point lies beyond move. For (3, -1) the right edge goes from 2 to 3 and
    // the lower y from 0 to -1, while an inside point changes nothing.
    struct Case {
        Rect r;
        Vector2 p;
        Rect out;
    } cases[] = {
        {Rect::minMax(0, 0, 2, 2), {3, -1}, Rect::minMax(0, -1, 3, 2)},
        {Rect::minMax(0, 0, 2, 2), {1, 1}, Rect::minMax(0, 0, 2, 2)},
        {Rect::minMax(-1, -1, 0, 0), {-5, 4}, Rect::minMax(-5, -1, 0, 4)},
    };
    for (const Case& c : cases) EXPECT_EQ(RectExtensions::GetExtended(c.r, c.p), c.out);
}

TEST_F(ScreenFixture, ProperSizeFallsBackToPreferredSizes) {
    SceneObject* cv = world.createObject("canvas");
    cv->addComponent<Canvas>();
    SceneObject* log = world.createObject("log");
    log->transform().setParent(&cv->transform());
    RectTransform& rt = RectTransform::of(*log);
    rt.setSizeDelta({200, 90});
    EXPECT_EQ(RectTransformExtension::GetProperSize(rt), Vector2(200, 90));
    rt.setSizeDelta({0, 0});
    auto& group = log->addComponent<VerticalLayoutGroup>();
    group.childForceExpandHeight = false;
    for (int i = 0; i < 3; ++i) {
        SceneObject* row = world.createObject("row");
        row->transform().setParent(&log->transform());
        auto& e = row->addComponent<LayoutElement>();
        e.preferredHeightValue = 30;
        e.preferredWidthValue = 120;
    }
    LayoutRebuilder::forceRebuildLayoutImmediate(rt);
    // The rebuild may have sized the rect, so it is zeroed again. The answer must then come from
    // the rows: the shared width of 120 and a height of 3 * 30 = 90.
    rt.setSizeDelta({0, 0});  // a zero-size rect inside a layout
    EXPECT_EQ(RectTransformExtension::GetProperSize(rt), Vector2(120, 90));
}

TEST_F(ScreenFixture, StyleSkipsMarkedButtonsAndScreensWithTheirOwnLook) {
    SceneObject* cv = world.createObject("canvas");
    cv->addComponent<Canvas>();
    auto button = [&](const char* name, SceneObject* parent) {
        SceneObject* b = world.createObject(name);
        b->transform().setParent(&parent->transform());
        b->addComponent<Image>();
        b->addComponent<Button>();
        SceneObject* caption = world.createObject("Text");
        caption->transform().setParent(&b->transform());
        caption->addComponent<Text>();
        return b;
    };
    SceneObject* plain = button("plain", cv);
    SceneObject* marked = button("marked", cv);
    // The presence of this component is enough to exempt the button; no name is set on it.
    marked->addComponent<StyleName>();
    loadModule("Module_MessageBox");
    // The box is shown first, so its Yes button is active and cannot be passed over merely for
    // being hidden.
    UIMessageBox::Singleton->showInfoBox("t", "b", nullptr);

    auto sprite = Sprite::create(nullptr, Rect(0, 0, 16, 16));
    SceneObject* so = world.createObject("style");
    UIStyle& style = so->addComponent<UIStyle>();
    style.button_background = sprite.get();
    style.button_textColor = Color::red();
    world.step();  // applies when it starts
    EXPECT_EQ(plain->getComponent<Image>()->sprite.get(), sprite.get());
    EXPECT_EQ(plain->transform().child(0)->sceneObject().getComponent<Text>()->color, Color::red());
    EXPECT_EQ(marked->getComponent<Image>()->sprite.get(), nullptr);
    Button* yes = UIMessageBox::Singleton->bt_yes.get();
    EXPECT_EQ(yes->getComponent<Image>()->sprite.get(), nullptr);
}

}  // namespace
