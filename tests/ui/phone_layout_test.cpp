// The touch controls laid out round the HUD on a phone: at 16:9 and at 4:3, with every control shown
// at once, no control covers a HUD element (the building panel among them) or another control, no HUD
// element covers another, and the heal and eat counts sit on their buttons.
#include <algorithm>
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "characters/SmartButton.h"
#include "characters/TouchInputCanvas.h"
#include "host/core/App.h"
#include "host/ui/Canvas.h"
#include "host/ui/RectTransform.h"
#include "ui/inventory/UIBuilding.h"

using namespace host;

namespace {

struct Box {
    std::string name;
    Rect r;  // [Units: px] screen
};

Box boxOf(SceneObject& o) {
    auto c = RectTransform::of(o).worldCorners();
    return {o.name(), Rect::minMax(c[0].x, c[0].y, c[2].x, c[2].y)};
}

bool overlap(const Rect& a, const Rect& b) {
    const float e = 0.5f;  // [Units: px] touching edges do not count
    return a.xMin() + e < b.xMax() && b.xMin() + e < a.xMax() && a.yMin() + e < b.yMax() && b.yMin() + e < a.yMax();
}

bool inside(const Rect& in, const Rect& out) {
    return in.xMin() >= out.xMin() - 0.5f && in.xMax() <= out.xMax() + 0.5f && in.yMin() >= out.yMin() - 0.5f &&
           in.yMax() <= out.yMax() + 0.5f;
}

struct PhoneLayout : ScreenFixture {
    SceneObject* hud = nullptr;
    SceneObject* touch = nullptr;
    PhoneLayout() {
        App::setPhone(true);
        loadModule("BaseGame");
        loadModule("Module_TouchInput");
        loadModule("Module_UI_Inventory");
        hud = world.find("CanvasHUD");
        touch = world.find("TouchInputCanvas");
    }
    ~PhoneLayout() override { App::setPhone(false); }

    // What the HUD shows: the bars, the ammunition, the log, the pickup feed, the crosshair and the
    // name under it, and the building panel while building.
    std::vector<Box> hudBoxes() {
        std::vector<Box> out;
        for (const char* n : {"AmmoCounts", "HealthBar", "FoodBar", "LevelBar", "GameLog", "TakenItems",
                              "UnderCrosshairNameDisplay"})
            if (Transform* t = hud->transform().find(n)) out.push_back(boxOf(t->sceneObject()));
        // The crosshair's box holds its lines at their widest spread, which reach past the name under it.
        if (Transform* cross = hud->transform().find("Crosshair")) out.push_back(boxOf(cross->sceneObject()));
        if (UIBuilding* b = UIBuilding::Singleton.get()) {
            for (Transform* t = &b->transform(); t; t = t->parent()) t->sceneObject().setActive(true);
            Canvas::forceUpdateCanvases();
            out.push_back(boxOf(b->sceneObject()));
        }
        return out;
    }
    // Every control of the touch canvas, each shown.
    std::vector<Box> controls() {
        std::vector<Box> out;
        for (Transform* t : touch->transform().children()) {
            t->sceneObject().setActive(true);
            out.push_back(boxOf(t->sceneObject()));
        }
        return out;
    }
};

TEST_F(PhoneLayout, NoControlCoversTheHudOrAnotherControlAtSixteenByNineAndFourByThree) {
    ASSERT_TRUE(hud && touch);
    ASSERT_TRUE(touch->activeInHierarchy());
    struct Case {
        const char* name;
        int width, height;
    } screens[] = {{"16:9", 1280, 720}, {"4:3", 960, 720}, {"16:9 small", 854, 480}, {"4:3 large", 2048, 1536}};
    for (const Case& s : screens) {
        Screen::setSize(s.width, s.height);
        world.step();
        Canvas::forceUpdateCanvases();
        std::vector<Box> huds = hudBoxes(), ctl = controls();
        ASSERT_EQ(huds.size(), 9u) << s.name;
        ASSERT_GE(ctl.size(), 20u) << s.name;
        Rect screen = Rect::minMax(0, 0, float(s.width), float(s.height));
        for (size_t i = 0; i < huds.size(); ++i)
            for (size_t j = i + 1; j < huds.size(); ++j)
                if (huds[i].name != "Crosshair" && huds[j].name != "Crosshair") {
                    EXPECT_FALSE(overlap(huds[i].r, huds[j].r)) << s.name << ": " << huds[i].name << " covers " << huds[j].name;
                }
        for (size_t i = 0; i < ctl.size(); ++i) {
            EXPECT_TRUE(inside(ctl[i].r, screen)) << s.name << ": " << ctl[i].name << " is off the screen";
            for (const Box& h : huds) EXPECT_FALSE(overlap(ctl[i].r, h.r)) << s.name << ": " << ctl[i].name << " covers " << h.name;
            for (size_t j = i + 1; j < ctl.size(); ++j)
                EXPECT_FALSE(overlap(ctl[i].r, ctl[j].r)) << s.name << ": " << ctl[i].name << " covers " << ctl[j].name;
        }
        TouchInputCanvas* c = TouchInputCanvas::Singleton.get();
        ASSERT_NE(c, nullptr);
        struct Count {
            Text* txt;
            SmartButton* bt;
        } counts[] = {{c->txt_healables_amount.get(), c->bt_heal.get()}, {c->txt_eatables_amount.get(), c->bt_eat.get()}};
        for (const Count& k : counts) {
            ASSERT_TRUE(k.txt && k.bt);
            EXPECT_TRUE(inside(boxOf(k.txt->sceneObject()).r, boxOf(k.bt->sceneObject()).r))
                << s.name << ": " << k.txt->sceneObject().name() << " is not on its button";
        }
    }
}

TEST_F(PhoneLayout, AHiddenHealOrEatButtonTakesItsCountAlong) {
    TouchInputCanvas* c = TouchInputCanvas::Singleton.get();
    ASSERT_NE(c, nullptr);
    c->setHealButtonVisible(false);
    c->setEatButtonVisible(true);
    c->setEatablesCount(3);
    EXPECT_FALSE(c->txt_healables_amount->sceneObject().activeInHierarchy());
    EXPECT_TRUE(c->txt_eatables_amount->sceneObject().activeInHierarchy());
    EXPECT_EQ(c->txt_eatables_amount->text(), "3");
}

}  // namespace
