// Packaged script texts. Apart from the other manager tests: the content bundle's asset types
// can't share a translation unit with the render assets.
#include <gtest/gtest.h>

#include "ScriptFixture.h"
#include "host/content/ContentBundle.h"
#include "host/core/Log.h"
#include "script/bindings/RunScriptOnAwake.h"

using scripttest::ScriptWorld;

namespace {
std::vector<uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}
}  // namespace

TEST_F(ScriptWorld, TextAssetsAndScriptsStartedOnAwake) {
    host::TextAsset asset(
        "intro", bytesOf("static_var g_n = 0;\nvoid a(){\ng_n += 1;\n}\nvoid b(){\ng_n += 10;\n}\n"));
    // The two functions add 1 and 10 to one static, so the 11 below shows that each ran once and
    // on the same parsed file; a second parse would have its own g_n.
    ASSERT_NE(manager->runScriptFileOn(nullptr, &asset, "a"), nullptr);
    ASSERT_NE(manager->runScriptFileOn(nullptr, &asset, "b"), nullptr);
    EXPECT_EQ(manager->cachedFiles.size(), 1u) << "one parse per asset";
    step();
    EXPECT_EQ(manager->registerFile(&asset)->staticVars.findVariable("g_n")->value->valueFloat, 11);
    host::LogCapture log;
    // The function's closing brace is missing, so the parse fails and no thread comes back.
    host::TextAsset broken("broken", bytesOf("void a(){\n"));
    EXPECT_EQ(manager->runScriptFileOn(nullptr, &broken, "a"), nullptr);
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "Failed to parse file for TextAsset named broken"));

    scripts.texts["awake.txt"] = "static_var g_ran = 0;\nvoid go(){\ng_ran = 1;\nself.ready = 1;\n}\n";
    host::SceneObject* keep = world.createObject("Keeper");
    // The object is inactive while the component is added, so fileName and fileFunction are set
    // before activation starts the script.
    keep->setActive(false);
    auto& run = keep->addComponent<SVM::RunScriptOnAwake>();
    run.fileName = "awake.txt";
    run.fileFunction = "go";
    keep->setActive(true);
    step();
    EXPECT_EQ(staticOf("awake.txt", "g_ran"), 1);
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "RunScriptOnAwake: Loading script awake.txt from go"));
    // In the script, self is the object the component sits on; its property is read back from an
    // SVMObject that the test did not add itself.
    EXPECT_EQ(keep->getComponent<SVM::SVMObject>()->getPropertyValue("ready")->valueFloat, 1);

    host::SceneObject* editorOnly = world.createObject("EditorOnly");
    editorOnly->setActive(false);
    auto& skip = editorOnly->addComponent<SVM::RunScriptOnAwake>();
    skip.bRemoveOutsideEditor = true;
    skip.fileName = "awake.txt";
    skip.fileFunction = "go";
    // The Ref turns false once the object is destroyed, where the raw editorOnly pointer would be
    // left dangling.
    host::Ref<host::SceneObject> gone = editorOnly;
    editorOnly->setActive(true);
    world.step();
    EXPECT_FALSE(gone) << "the object disappears";
    EXPECT_TRUE(
        log.contains(host::LogLevel::Info, "RunScriptOnAwake: Ignoring editor script awake.txt from go"));
}

TEST_F(ScriptWorld, ArchivedScriptsComeThroughThePackagedReader) {
    SVM::setScriptSources(nullptr);  // the built-in sources, as in the game
    // Answers to the bare path alone, so g_s reaching 9 shows that "::OnMapStarted" was split off
    // before the reader was asked.
    SVM::ScriptManager::setPackagedTextReader([](const std::string& name) -> std::string {
        return name == "maps.class/start.txt" ? "static_var g_s = 0;\nvoid OnMapStarted(){\ng_s = 9;\n}\n"
                                              : "";
    });
    ASSERT_NE(manager->runScriptFileOn(nullptr, "maps.class/start.txt::OnMapStarted"), nullptr);
    step();
    EXPECT_EQ(
        manager->registerFile("maps.class/start.txt")->staticVars.findVariable("g_s")->value->valueFloat, 9);
    // The reader is static and would otherwise stay set for later tests.
    SVM::ScriptManager::setPackagedTextReader(nullptr);
}
