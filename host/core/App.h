// Facts about the running application and the request to quit it.
#pragma once

#include <string>

namespace host {

class App {
public:
    static std::string identifier();  // the application identifier (a setting)
    static void setIdentifier(std::string id);
    static std::string buildNumber() { return "1"; }
    static bool isReleaseBuild() { return true; }  // builds are always release builds to the game
    static bool isDevelopmentBuild();              // developer aids (debug lines); off unless set
    static void setDevelopmentBuild(bool on);
    static std::string productName() { return "Ashgrove"; }
    static std::string version() { return "1.0"; }
    static std::string hostVersion() { return "ashgrove-host 1.0"; }
    static std::string platformName() { return "Linux"; }
    static std::string systemLanguage();  // English name of the locale's language, "Unknown" when none
    static bool isPhone();                // touch controls; false on the desktop unless set
    static void setPhone(bool on);

    static void quit();  // logged at info; the frame loop ends after this frame
    static bool quitRequested();
    static void clearQuitRequest();  // for tests and a fresh run
};

}  // namespace host
