// Screens that open over others, drawn headless as a player sees them: the lists and the help hide
// the menu under their panels, the "Name too short" box shows its one button in the middle, and an
// open drop-down writes its options. The pictures are kept under the build folder (artefacts/).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "Artefacts.h"
#include "host/render/RenderSystem.h"
#include "host/ui/Canvas.h"
#include "host/ui/Selectable.h"
#include "ui/FrontEndFixture.h"
#include "ui/common/UIEnterTextBox.h"
#include "ui/menus/UIHelp.h"
#include "ui/menus/UIOptions.h"

using namespace host;

namespace {

// A screen rectangle in whole pixels, from an interface element's corners.
struct PixelRect {
    // x0 and y0 are inside the area, x1 and y1 just past it: the loops below stop before them, and
    // the width is a plain difference.
    int x0, y0, x1, y1;
    static PixelRect of(SceneObject& o) {
        // The layout is brought up to date first, as the corners would otherwise be those from
        // before the latest change.
        Canvas::forceUpdateCanvases();
        auto c = RectTransform::of(o).worldCorners();
        // Corner 0 is the low one and corner 2 the one opposite. Both are rounded inward so that
        // partly covered border pixels stay out: corners at 10.3 and 50.7 give x0 = 11 and x1 =
        // 50.
        return {int(std::ceil(c[0].x)), int(std::ceil(c[0].y)), int(std::floor(c[2].x)), int(std::floor(c[2].y))};
    }
    int width() const { return x1 - x0; }
    float centreX() const { return (x0 + x1) * 0.5f; }
};

// The largest difference in a single colour channel, with alpha left out. Colours (200, 100, 50)
// and (190, 160, 50) differ by 10, 60 and 0, which gives 60.
int channelGap(Color32 a, Color32 b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// Pixels of `r` that stand out from `ground`: writing on a plain background.
int inkIn(const RgbaImage& img, const PixelRect& r, Color32 ground) {
    int n = 0;
    // Each comparison adds 1 or 0, and a gap of exactly 60 is not counted. The loops do not clip
    // `r` to the picture, so it has to lie inside; an empty rectangle gives 0.
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) n += channelGap(img.pixel(x, y), ground) > 60;
    return n;
}

// Each test gets freshly loaded screens and its own headless backend, which the destructor
// detaches again. The tests ask canDraw() first and are skipped, not failed, where no real backend
// can be had.
struct ModalScreens : FrontEndFixture {
    ModalScreens() {
        loadModule("Module_MessageBox");
        loadModule("Module_EnterTextBox");
        loadModule("Module_LevelSelect");
        loadModule("Module_Shop");
        loadModule("Module_Options");
        loadModule("Module_UI_Help");
        loadModule("Module_Menu");
        RenderSystem::attach(RenderBackends::createHeadless(), false);
    }
    ~ModalScreens() override { RenderSystem::attach(nullptr, false); }
    bool canDraw() const { return RenderSystem::backend() && !RenderSystem::backend()->isNull(); }
    // Uses EXPECT_ because ASSERT_ needs a function that returns void. After a failed capture the
    // image is still returned, and the caller's checks run on it.
    RgbaImage picture(const char* keep = nullptr) {
        // Taking a picture also moves the world on by three steps, which gives the interface time
        // to settle after a change.
        for (int i = 0; i < 3; ++i) world.step();
        RgbaImage img;
        EXPECT_TRUE(RenderSystem::capture(img));
        if (keep) {
            EXPECT_TRUE(writePng(artefact(keep), img)) << keep;
        }
        return img;
    }
    // The most any pixel of `r` changes between the two pictures.
    static int largestChange(const RgbaImage& a, const RgbaImage& b, const PixelRect& r) {
        // Keeps the maximum and not an average, so a single pixel that shows through is enough to
        // be noticed. Both pictures are read at the same coordinates and need the same size.
        int worst = 0;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x) worst = std::max(worst, channelGap(a.pixel(x, y), b.pixel(x, y)));
        return worst;
    }
};

TEST_F(ModalScreens, ListsAndTheHelpHideTheMenuUnderTheirPanels) {
    if (!canDraw()) GTEST_SKIP() << "nothing can draw here";
    struct Case {
        const char* name;
        std::function<void()> open;
        // The panel is a function because its singleton is read when the case runs, after open(),
        // and not while the table is being built.
        std::function<SceneObject*()> panel;
        const char* picture;
    } cases[] = {
        {"help", [] { UIHelp::showHelpSafe(); }, [] { return &UIHelp::Singleton->transform().find("Panel")->sceneObject(); },
         "help_over_menu.png"},
        {"level select", [] { UILevelSelect::showLevelSelect("Hilda"); },
         [] { return &UILevelSelect::Singleton->transform().find("Panel")->sceneObject(); }, "level_select_over_menu.png"},
        {"saved games, none yet", [] { UILevelSelect::showLevelLoad(); },
         [] { return &UILevelSelect::Singleton->transform().find("Panel")->sceneObject(); }, "saved_games_empty.png"},
    };
    for (const Case& c : cases) {
        UIMainMenu::showMainMenu();
        c.open();
        RgbaImage overMenu = picture(c.picture);
        // Only the menu goes away between the two pictures and the screen under test stays open. A
        // change inside the panel's rectangle therefore comes from the menu behind it.
        UIMainMenu::Singleton()->hideMainMenu();
        RgbaImage alone = picture();
        SceneObject* panel = c.panel();
        ASSERT_NE(panel, nullptr) << c.name;
        // A channel may differ by up to 2 of 255 as drawing noise; 3 fails.
        EXPECT_LE(largestChange(overMenu, alone, PixelRect::of(*panel)), 2) << c.name << ": the menu shows through";
        // Both screens are closed after each case, whichever was opened, so that neither covers
        // the next one.
        UIHelp::Singleton->onClickedClose();
        UILevelSelect::hideLevelSelect();
    }
    // The empty list still says what it is.
    UILevelSelect::showLevelLoad();
    RgbaImage empty = picture();
    SceneObject& title = UILevelSelect::Singleton->txtLabel->sceneObject();
    EXPECT_EQ(UILevelSelect::Singleton->txtLabel->text(), "Continue Game");
    PixelRect tr = PixelRect::of(title);
    // The pixel just inside the low corner of the title's rectangle stands for the plain
    // background, so no letter may reach it.
    EXPECT_GT(inkIn(empty, tr, empty.pixel(tr.x0 + 1, tr.y0 + 1)), 200);
}

TEST_F(ModalScreens, NameTooShortShowsOneYesButtonInTheMiddleOfItsBox) {
    if (!canDraw()) GTEST_SKIP() << "nothing can draw here";
    UIMainMenu::showMainMenu();
    UIMainMenu::Singleton()->onClickedStartGame();
    ASSERT_TRUE(UIEnterTextBox::Singleton->inField->isFocused());  // the name is typed at once
    // Hands over the short name directly, in place of typing it and pressing the button.
    UIMainMenu::Singleton()->handler_newGame_proceed("a");
    // The image itself is not needed here; the call keeps the file and steps the world before the
    // box is checked.
    picture("name_too_short.png");
    UIMessageBox* box = UIMessageBox::Singleton.get();
    ASSERT_TRUE(UIMessageBox::isMessageBoxVisibleSafe());
    EXPECT_EQ(box->txtLabel->text(), "Name too short");
    EXPECT_EQ(box->bt_yes->caption()->text(), "Yes");
    EXPECT_FALSE(box->bt_no->sceneObject().activeInHierarchy());
    PixelRect frame = PixelRect::of(box->sceneObject()), yes = PixelRect::of(box->bt_yes->sceneObject());
    // Rounding inward moves a centre by less than half a pixel, so two rectangles with the same
    // true centre end up less than 1 apart.
    EXPECT_NEAR(yes.centreX(), frame.centreX(), 1.0f);

    // Its one button runs the name entry again, and the field takes the keys at once.
    box->onClicked_yes();
    world.step();
    EXPECT_TRUE(UIEnterTextBox::isEnterTextBoxVisibleSafe());
    EXPECT_TRUE(UIEnterTextBox::Singleton->inField->isFocused());
    Input::injectText("Valley7");
    // The injected text is read by the field during a step, so its contents are checked only after
    // this one.
    world.step();
    EXPECT_EQ(UIEnterTextBox::Singleton->inField->text(), "Valley7");

    // A question keeps its two buttons apart, either side of the middle.
    UIEnterTextBox::Singleton->hideEnterTextBox();
    // The same box is used again, now with a caption for the second button, which was hidden
    // before and has to come back.
    box->showMessageBox(false, "Destroy object?", "Do you really want to destroy this object?", nullptr, nullptr, "Yes", "No");
    picture();
    PixelRect a = PixelRect::of(box->bt_yes->sceneObject()), b = PixelRect::of(box->bt_no->sceneObject());
    EXPECT_LT(a.x1, b.x0);
    // The middle of the pair lies halfway between the left edge of the first button and the right
    // edge of the second. `frame` was measured with the one-button message, so the box must keep
    // its centre from one message to the next.
    EXPECT_NEAR((a.x0 + b.x1) * 0.5f, frame.centreX(), 1.0f);
}

TEST_F(ModalScreens, AnOpenDropDownWritesEachOfItsOptions) {
    if (!canDraw()) GTEST_SKIP() << "nothing can draw here";
    struct Case {
        const char* name;
        std::function<Dropdown*()> open;
        const char* picture;
    } cases[] = {
        {"graphics quality",
         [] {
             UIOptions::showOptionsMenu();
             UIOptions::Singleton->onClickedOptionsGraphics();
             return UIOptions::Singleton->dropDownQuality.get();
         },
         "options_quality_open.png"},
        {"help topics",
         [] {
             UIHelp::showHelpSafe();
             return UIHelp::Singleton->dd_select.get();
         },
         "help_topics_open.png"},
    };
    for (const Case& c : cases) {
        Dropdown* dd = c.open();
        ASSERT_NE(dd, nullptr) << c.name;
        // The screen gets a step after opening, before the click is aimed at the drop-down's place
        // in it.
        world.step();
        clickOn(dd->sceneObject());
        ASSERT_TRUE(dd->isExpanded()) << c.name;
        RgbaImage img = picture(c.picture);
        SceneObject* list = dd->listObject();
        ASSERT_NE(list, nullptr) << c.name;
        // The loop below uses an option's index to pick its row, so the two counts must agree
        // before it starts.
        ASSERT_EQ(size_t(list->transform().childCount()), dd->options.size()) << c.name;
        for (size_t i = 0; i < dd->options.size(); ++i) {
            PixelRect row = PixelRect::of(list->transform().child(int(i))->sceneObject());
            // Read anew for each row, so a highlighted row is compared with its own background. A
            // row from y0 = 100 to y1 = 121 is sampled at height 110.
            Color32 ground = img.pixel(row.x1 - 2, (row.y0 + row.y1) / 2);  // right of the writing
            EXPECT_GT(inkIn(img, row, ground), 40) << c.name << ": option " << dd->options[i].text << " is not written";
        }
        // The list is closed before the screens, and both screens are closed whichever the case
        // opened.
        dd->hide();
        UIHelp::Singleton->onClickedClose();
        UIOptions::Singleton->onClickedOptionsBack();
    }
}

}  // namespace
