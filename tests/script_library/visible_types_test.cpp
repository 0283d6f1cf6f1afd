// The game's own component types as scripts name them: the types, fields and methods marked for
// scripts answer; the game's services (files, saves, downloads, settings, ads, the script
// manager) are refused as if no such type existed.
#include <gtest/gtest.h>

#include "foundation/LoadableObject.h"
#include "host/core/Reflection.h"
#include "host/render/Lighting.h"
#include "items/DestroyableBase.h"
#include "items/Tree.h"
#include "script/bindings/ScriptMover.h"
#include "tests/script_library/HandleScene.h"

using scripttest::runRows;
using scripttest::Scene;

namespace {

// Each service name goes through six built-ins, and each call must give no value plus that
// built-in's own wording. The wordings differ ("is not known", "There is no type called"), so
// changing one in a built-in means changing it here.
TEST(VisibleTypes, TheGamesServicesAreRefusedByEveryBuiltInThatNamesATypeAsIfUnknown) {
    const char* services[] = {"BundlesManager",
                              "GameStarter",
                              "UICanvasAssetDownload",
                              "LoadableObject",
                              "MyAdsLib",
                              "CanvasGDPR",
                              "UIOptions",
                              "TriggerSaveGameIcon",
                              "SVM.ScriptManager",
                              "SVM.RunScriptOnAwake"};
    for (const char* name : services) {
        // Shows that the type is registered, so the refusals below come from hiding it and not
        // from a missing or misspelt name. ASSERT leaves the test at the first name that fails.
        ASSERT_TRUE(host::TypeRegistry::find(name)) << name << " is a registered type";
        const std::string n = name;
        // Each refusal in the words of the built-in that names the type.
        const std::vector<std::pair<std::string, std::string>> calls = {
            {"getFieldValue(top, \"" + n + "\", \"enabled\")", "Type " + n + " is not known."},
            {"setFieldValue(top, \"" + n + "\", \"enabled\", 0)", "Type " + n + " is not known."},
            {"findFirstWithComponent(\"" + n + "\")", "Type " + n + " is not known."},
            {"findGameObjectsWithComponent(\"" + n + "\")", "There is no type called " + n},
            {"setComponentEnabled(top, \"" + n + "\", 0)", "There is no type called " + n},
            {"addComponent(top, \"" + n + "\")", "addComponent " + n + " is not known."},
        };
        std::vector<scripttest::Row> rows;
        // Bound by reference so that the c_str() pointers lead into calls, which lives until the
        // end of this pass and outlasts runRows. With a copy per pair they would point at strings
        // already gone.
        for (const auto& [call, refusal] : calls)
            rows.push_back({call.c_str(), "", call.c_str(), "<no value>", refusal.c_str()});
        runRows(rows);
    }
}

TEST(VisibleTypes, MarkedFieldsAreReadAndWrittenAndTheOthersAreNot) {
    Scene s;
    auto& mover = s.top->addComponent<SVM::ScriptMover>();
    auto& tree = s.box->addComponent<Tree>();
    // Two different numbers, so a read that picks the wrong field shows: 5 for health, 9 for
    // startHealth.
    tree.health = 5;
    tree.startHealth = 9;
    host::LogCapture log;

    // Read before the first write, so this is the speed a newly added mover starts with.
    EXPECT_EQ(Scene::printed(s.eval("getFieldValue(top, \"SVM.ScriptMover\", \"speed\")")), "1");
    s.run(
        "setFieldValue(top, \"SVM.ScriptMover\", \"speed\", 2.5); "
        "setFieldValue(top, \"SVM.ScriptMover\", \"tg\", makeVec3(1, 2, 3))");
    EXPECT_FLOAT_EQ(mover.speed, 2.5f);
    EXPECT_EQ(mover.tg, (host::Vector3{1, 2, 3}));
    // A kind of a marked type is reached by its own name and by its base's.
    EXPECT_EQ(Scene::printed(s.eval("getFieldValue(obj, \"Tree\", \"health\")")), "5");
    EXPECT_EQ(Scene::printed(s.eval("getFieldValue(obj, \"DestroyableBase\", \"startHealth\")")), "9");
    // Must stay ahead of the refused reads below, which log errors on purpose; up to here the
    // capture may hold none.
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u);

    // A refused field shows in two ways: the expression yields no value, and an error names both
    // type and field.
    EXPECT_EQ(Scene::printed(s.eval("getFieldValue(obj, \"Tree\", \"bMustHaveNoneChildrenToTakeDamage\")")),
              "<no value>");
    EXPECT_TRUE(
        log.contains(host::LogLevel::Error, "Type Tree dont have field bMustHaveNoneChildrenToTakeDamage."));
    EXPECT_EQ(Scene::printed(s.eval("getFieldValue(obj, \"Tree\", \"lo\")")), "<no value>");
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "Type Tree dont have field lo."));
}

TEST(VisibleTypes, MarkedMethodsAnswerMessagesAndMarkersAreFound) {
    Scene s;
    auto& tree = s.box->addComponent<Tree>();
    // Health starts below startHealth so that the message leaves a trace: setupDestroyable takes
    // it from 2 to 7.
    tree.health = 2;
    tree.startHealth = 7;
    s.run("sendMessage(obj, \"setupDestroyable\")");
    EXPECT_EQ(tree.health, 7) << "a marked method runs";

    s.top->addComponent<SVM::ScriptTag>();
    EXPECT_EQ(Scene::printed(s.eval("findFirstWithComponent(\"SVM.ScriptTag\")")), "[Object=Top]")
        << "a marker without fields is found";
    // The variable found is set by one run and read by the next eval, so script variables have to
    // outlive a single call. Only top carries the tag, hence a length of 1.
    s.run("found = findGameObjectsWithComponent(\"SVM.ScriptTag\")");
    EXPECT_EQ(Scene::printed(s.eval("found.length")), "1");
    s.run("setComponentEnabled(obj, \"Tree\", 0)");
    EXPECT_FALSE(tree.enabled());
}

TEST(VisibleTypes, ALightsSettingsKeepTheirLimitsWhenWrittenByName) {
    Scene s;
    auto& light = s.top->addComponent<host::Light>();
    host::LogCapture log;
    // Values out of range are moved to the limit rather than refused: 500 becomes 179, -4 becomes
    // 0, and 2 is kept.
    s.run(
        "setFieldValue(top, \"Light\", \"intensity\", 2); setFieldValue(top, \"Light\", \"spotAngle\", 500); "
        "setFieldValue(top, \"Light\", \"range\", -4)");
    EXPECT_FLOAT_EQ(light.intensity(), 2.0f);
    EXPECT_FLOAT_EQ(light.spotAngle(), 179.0f);
    EXPECT_FLOAT_EQ(light.range(), 0.0f);
    EXPECT_EQ(Scene::printed(s.eval("getFieldValue(top, \"Light\", \"spotAngle\")")), "179");
    // Clamping a value does not count as an error.
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u);
}

}  // namespace
