/*
 * Checks the file names the screenshot maker builds and what its capture routines leave behind.
 * The name tests look for a time stamp in each result, swap it for a fixed marker and compare the
 * rest exactly, so the moment of the run does not matter. The capture test starts the routines in
 * a world, steps it by hand and then looks at their running state and at the disk. The fixture
 * gives each test a fresh world with one maker in it.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "host/core/Editor.h"
#include "host/core/World.h"
#include "tools/MyScreenshotMaker.h"

namespace {

// Where "yyyy-MM-dd_HH-mm-ss" starts in s, or npos.
size_t findStamp(const std::string& s) {
    const std::string shape = "dddd-dd-dd_dd-dd-dd";
    // Adding to at, rather than subtracting from the unsigned s.size(), keeps a text shorter than
    // the 19-character shape from wrapping round: the loop then runs zero times and npos is
    // returned.
    for (size_t at = 0; at + shape.size() <= s.size(); ++at) {
        bool ok = true;
        for (size_t i = 0; i < shape.size() && ok; ++i)
            ok = shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(s[at + i])) != 0 : s[at + i] == shape[i];
        if (ok) return at;
    }
    return std::string::npos;
}

struct ScreenshotNames : ::testing::Test {
    host::World world;
    MyScreenshotMaker* maker = &world.createObject("Shots")->addComponent<MyScreenshotMaker>();

    // The name with its time stamp checked and cut out.
    static std::string withoutStamp(const std::string& name) {
        size_t at = findStamp(name);
        EXPECT_NE(at, std::string::npos) << name;
        // A failed EXPECT does not leave the function, so npos needs its own branch: npos + 19
        // would wrap round to 18. The 19 is the length of shape in findStamp and has to change
        // with it.
        return at == std::string::npos ? name : name.substr(0, at) + "<stamp>" + name.substr(at + 19);
    }
};

TEST_F(ScreenshotNames, FormatsGiveOrientationNameSizeAndStamp) {
    ASSERT_EQ(maker->types.size(), 4u);
    struct Row {
        int type, width, height;
        const char* mode;
        const char* want;
    } rows[] = {
        {1, 2208, 1242, "tab", "screenshots/screen_tab_Landscape-5.5 inch_2208x1242_<stamp>.png"},
        {2, 2048, 2732, "tab", "screenshots/screen_tab_Portrait-12.9 inch_2048x2732_<stamp>.png"},
        {0, 1242, 2208, "phone", "screenshots/screen_phone_Portrait-5.5 inch_1242x2208_<stamp>.png"},
        {3, 2732, 2048, "", "screenshots/screen__Landscape-12.9 inch_2732x2048_<stamp>.png"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(withoutStamp(maker->ScreenShotName(maker->types[size_t(r.type)], r.width, r.height, r.mode)), r.want)
            << r.type;
    EXPECT_EQ(withoutStamp(maker->ScreenShotNameSimple(640, 480, "menu")), "screenshots/screen_menu_640x480_<stamp>.png");
}

TEST_F(ScreenshotNames, BracesInTheTextsFillOnlyTheThreePlaceholders) {
    // The texts become part of the pattern: "{1}" there is the height, any other brace stays.
    EXPECT_EQ(withoutStamp(maker->ScreenShotNameSimple(10, 20, "a{1}b{x}{7}")),
              "screenshots/screen_a20b{x}{7}_10x20_<stamp>.png");
    EXPECT_EQ(fillScreenshotPattern("{0}{", "w", "h", "s"), "w{");
}

TEST_F(ScreenshotNames, CaptureRoutinesWaitOneFrameAndWriteNothing) {
    std::filesystem::path before = std::filesystem::current_path() / "screenshots";
    bool existed = std::filesystem::exists(before);
    maker->TakeHiResShot();
    EXPECT_TRUE(maker->takeHiResShot);
    host::RoutineId a = world.startRoutine(*maker, "TakeScreenshoot");
    host::RoutineId b = world.startRoutine(*maker, "TakeScreenshootSingle");
    auto& icons = maker->sceneObject().addComponent<NewIconRenderer>();
    ASSERT_TRUE(host::Editor::pressButton(icons, "fMakeScreenshot"));
    EXPECT_TRUE(world.isRoutineRunning(a));
    EXPECT_TRUE(world.isRoutineRunning(b));
    world.step();
    world.step();
    EXPECT_FALSE(world.isRoutineRunning(a));
    EXPECT_FALSE(world.isRoutineRunning(b));
    // Compared with the earlier state, not with false, because the folder may already exist in the
    // working directory.
    EXPECT_EQ(std::filesystem::exists(before), existed);
}

}  // namespace
