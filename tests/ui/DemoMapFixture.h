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
#include "ui/menus/CanvasGDPR.h"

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
    // Agrees to the consent notice the menu puts up at a first start, as a player does before
    // anything else; it comes a moment after the map has started.
    void answerConsentNotice() {
        auto shown = [] { return CanvasGDPR::Singleton && CanvasGDPR::Singleton->sceneObject().activeInHierarchy(); };
        for (int i = 0; i < 60 && !shown(); ++i) frames(1);
        ASSERT_TRUE(shown()) << "the consent notice did not come up";
        CanvasGDPR::Singleton->onClickedAgree();
        frames(1);
        ASSERT_FALSE(shown());
    }
    // The first error logged, to name in a failure.
    static std::string firstError(const host::LogCapture& log) {
        std::vector<std::string> errors = log.texts(host::LogLevel::Error);
        return errors.empty() ? "" : errors[0];
    }
};
