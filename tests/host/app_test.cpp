/*
 * Checks the language name derived from locale variables and the process-wide quit flag, plus a
 * few fixed facts about the build.
 */
#include "host/core/App.h"

#include <gtest/gtest.h>

#include "EnvOverride.h"
#include "host/core/Log.h"

using namespace host;

TEST(AppFacts, SystemLanguageFromLocale) {
    struct Case {
        const char* lcAll;
        const char* lang;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "de_DE.UTF-8", "German"}, {"fr_FR", "de_DE", "French"},  {"", "pt_BR.UTF-8", "Portuguese"},
        {nullptr, "C.UTF-8", "English"},    {nullptr, "xx_YY", "Unknown"}, {nullptr, nullptr, "Unknown"},
    };
    // LC_MESSAGES stays unset throughout, so only the two variables under test decide. An empty
    // LC_ALL counts as unset and LANG is used.
    EnvOverride all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr), lang("LANG", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        all.set(c.lcAll);
        lang.set(c.lang);
        EXPECT_EQ(App::systemLanguage(), c.expected);
    }
}

TEST(AppFacts, QuitIsLoggedAndRequested) {
    App::clearQuitRequest();
    LogCapture log;
    App::quit();
    EXPECT_TRUE(App::quitRequested());
    EXPECT_TRUE(log.contains(LogLevel::Info, "Application: quit requested"));
    // The flag outlives the test, so it is cleared again for later ones.
    App::clearQuitRequest();
    EXPECT_EQ(App::buildNumber(), "1");
    EXPECT_FALSE(App::isDevelopmentBuild());
    EXPECT_FALSE(App::isPhone());
}
