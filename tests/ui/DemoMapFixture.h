// The screen world with the demo map's content: the streaming assets come from the source tree and
// the map's scenes can be loaded. What a test changes of the input and the new-game choices is put
// back afterwards, so nothing carries over into the next test.
#pragma once

#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "characters/SpawnRole.h"
#include "foundation/CanvasLoadingScreen.h"
#include "host/core/Paths.h"

struct DemoMapFixture : ScreenFixture {
    DemoMapFixture() {
        // A player who has answered the consent notice: shown over the map it holds the input.
        host::Prefs::setInt("AgreedGDPR", 1);
        host::Paths::setStreamingAssetsFolder(ASHGROVE_SOURCE_DIR "/content");
        world.addSceneFolder(ASHGROVE_SOURCE_DIR "/content/world/bundles/demo_map/scenes");
    }
    ~DemoMapFixture() override {
        host::Paths::setStreamingAssetsFolder("");
        host::Input::reset();
        CanvasLoadingScreen::chosenSpawnPoint = SpawnLocation::Debug_TestLocation;
        CanvasLoadingScreen::chosenSpawnRole = SpawnRole::NotSet;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(0.02f);
    }
    // The first error logged, to name in a failure.
    static std::string firstError(const host::LogCapture& log) {
        std::vector<std::string> errors = log.texts(host::LogLevel::Error);
        return errors.empty() ? "" : errors[0];
    }
};
