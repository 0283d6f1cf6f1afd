// The script runner runs the game's own script machine: a script that reads and writes the
// properties of every kind of handle prints, line for line, what it prints inside the demo map
// as the game plays it, and neither logs an error.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Programs.h"
#include "characters/TestVMAnim.h"
#include "foundation/GameWorld.h"
#include "host/TempFolder.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "script/ScriptParser.h"
#include "script/bindings/ScriptManager.h"
#include "script_library/builtins/FunctionAccessors.h"

namespace {

const std::string kScripts = std::string(ASHGROVE_SOURCE_DIR) + "/tests/app/scripts";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

struct Printed {
    std::vector<std::string> lines;
    std::vector<std::string> errors;
};

// The demo map, headless, in the world the game sets up; the script starts once the player is in.
Printed runInTheDemoMap(const std::string& file) {
    Printed p;
    GameWorld game(
        {.contentFolder = ASHGROVE_SOURCE_DIR "/content", .sound = false, .settingsFolder = std::nullopt});
    host::World& world = game.world();
    host::Paths::setStreamingAssetsFolder(ASHGROVE_SOURCE_DIR "/content");
    world.addSceneFolder(ASHGROVE_SOURCE_DIR "/content/world/bundles/demo_map/scenes");
    EXPECT_TRUE(world.loadSceneNow("Ashgrove_Demo", host::LoadSceneMode::Single));
    for (int i = 0; i < 30; ++i) world.step(0.02f);
    EXPECT_NE(TestVMAnim::Singleton.get(), nullptr) << "the map has its player";

    host::LogCapture log;
    SVM::setScriptRoot(kScripts);
    SVM::FunctionAccessors::setPrintfSink([&p](const std::string& line) { p.lines.push_back(line); });
    SVM::ScriptManager* manager = SVM::ScriptManager::Singleton();
    EXPECT_TRUE(manager->runScriptFileOn(nullptr, file, "main"));
    for (int i = 0; i < 600 && !manager->threads.empty(); ++i) world.step(1.0f / 60.0f);
    EXPECT_TRUE(manager->threads.empty()) << "the script ends";
    SVM::FunctionAccessors::setPrintfSink(nullptr);
    SVM::setScriptRoot("");
    host::Paths::setStreamingAssetsFolder("");
    p.errors = log.texts(host::LogLevel::Error);
    return p;
}

TEST(ScriptReach, EveryKindOfHandleReadsAndWritesAlikeInTheRunnerAndInTheMap) {
    TempFolder scratch;
    programs::Output runner = programs::run("ashgrove-script", {kScripts + "/handles.txt"}, scratch.path());
    EXPECT_EQ(runner.exitCode, 0) << runner.err;
    EXPECT_EQ(runner.err, "") << "no warning or error";
    std::vector<std::string> inRunner = linesOf(runner.out);

    // What the script is expected to see, so that a failure in both places is caught too.
    const std::vector<std::string> expected = {
        "object Crate SceneObject at (1000.0, 100.0, 1000.0) height 100",
        "transform Crate 1 Lid (0.0, 1.0, 0.0) (1000.0, 102.0, 1000.0)",
        "camera Camera 50 0.5 300",
        "rigid body Rigidbody 4 0.5 1 0",
        "array 3 3 3 2",
        "text Text Hello 20",
        "vector 4 7 6",
        "mover 60 (1000.0, 110.0, 1000.0)",
        "arrived (1000.0, 110.0, 1000.0)",
    };
    EXPECT_EQ(inRunner, expected);

    Printed inMap = runInTheDemoMap("handles.txt");
    EXPECT_EQ(inMap.lines, inRunner);
    EXPECT_TRUE(inMap.errors.empty()) << inMap.errors.front();
}

}  // namespace
