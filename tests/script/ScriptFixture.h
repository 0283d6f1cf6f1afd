// A world with a script manager, and packaged script texts served by name.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "host/core/World.h"
#include "script/bindings/ScriptManager.h"
#include "script/ScriptParser.h"
#include "script/Trace.h"

namespace scripttest {

class PackagedScripts final : public SVM::ScriptSources {
public:
    std::map<std::string, std::string> texts;
    // Counts each call of readAllText, including those for names that aren't in the map.
    int reads = 0;

    std::optional<std::string> readDeviceFile(const std::string&) override { return std::nullopt; }
    std::optional<std::string> fetchArchiveEntry(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::string readAllText(const std::string& fileName) override {
        ++reads;
        auto it = texts.find(fileName);
        // An unknown name reads as an empty text, so a caller can't tell it from a script stored
        // with no content.
        return it == texts.end() ? "" : it->second;
    }
};

struct ScriptWorld : ::testing::Test {
    ScriptWorld() {
        SVM::setTraceEnabled(false);
        SVM::setScriptSources(&scripts);
        manager = SVM::ScriptManager::Singleton();
    }
    ~ScriptWorld() override {
        // The destructor's body runs before the members go, so the global pointer is cleared while
        // scripts still exists.
        SVM::setScriptSources(nullptr);
        SVM::setTraceEnabled(true);
    }
    // A missing file, a missing variable and a variable without a value all come back as -99999,
    // so a test shouldn't use that number as a real result.
    float staticOf(const std::string& file, const std::string& name) {
        auto f = manager->registerFile(file);
        auto* v = f ? f->staticVars.findVariable(name) : nullptr;
        return v && v->value ? v->value->getFloatValue() : -99999;
    }
    // Steps the manager's threads alone; a test that needs the world's own frame calls world.step
    // instead.
    void step(int frames = 1, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) manager->updateThreads(dt);
    }

    PackagedScripts scripts;
    host::World world;
    SVM::ScriptManager* manager = nullptr;
};

}  // namespace scripttest
