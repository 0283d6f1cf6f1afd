#include "StartupFixture.h"
#include "foundation/BundleCoding.h"
#include "host/content/Zip.h"

using namespace startuptest;
using host::LogLevel;

namespace {

std::string mapEntry(const std::string& scene, const std::string& extra) {
    return "<map><sceneName>" + scene + "</sceneName>" + extra + "</map>";
}

std::string packageEntry(const std::string& address, const std::string& md5, const std::string& extra) {
    return "<package><package_single>" + address + "</package_single><package_single_checksum>" + md5 +
           "</package_single_checksum>" + extra + "</package>";
}

}  // namespace

TEST_F(StartupTest, NothingToDownloadShowsPreparingThenReadyAndTheMenuOnTheFramesGiven) {
    serveText("ashgrove.xml", "<list>" + mapEntry("Forest", "") + "</list>");
    boot();
    uint64_t readyFrame = 0, menuFrame = 0, hiddenFrame = 0;
    ASSERT_TRUE(stepUntil([&] {
        uint64_t f = host::Time::frameCount();
        CanvasLoadingScreen* s = CanvasLoadingScreen::Singleton();
        if (!readyFrame && log.contains(LogLevel::Info, "doScenesLoad called!")) readyFrame = f;
        if (readyFrame && !menuFrame && UIMainMenu::isMainMenuVisible()) menuFrame = f;
        if (menuFrame && !hiddenFrame && s && !s->isShown()) hiddenFrame = f;
        return hiddenFrame != 0;
    }));
    EXPECT_EQ(texts, (std::vector<std::string>{"", "Preparing game...", "Ready."}));
    EXPECT_EQ(menuFrame, readyFrame + 1);
    EXPECT_EQ(hiddenFrame, menuFrame + 2);
    EXPECT_FALSE(GameStarter::bStartingGame);
    EXPECT_TRUE(log.contains(LogLevel::Info, "There are 0 downloads."));
    // The list parsed, so it became the cache.
    EXPECT_TRUE(host::Files::isFile(host::Files::join(data, "maps.md5")));
}

TEST_F(StartupTest, ThreeFilesDownloadWithProgressAndTheAutoRunPackageStarts) {
    auto a = makePackage("alpha", {{"text/boot.txt", bytesOf("void main(){\nprintf(\"alpha runs\");\n}\n")}});
    auto b = makePackage("beta", {{"text/x.txt", bytesOf("void x(){\n}\n")}});
    auto c = makePackage("gamma", {{"text/y.txt", bytesOf("void y(){\n}\n")}});
    serve("andr_alpha.zip", a);
    serve("andr_beta.zip", b);
    serve("andr_gamma.zip", c);
    std::string on = "<bAutoDownloadOnStart>1</bAutoDownloadOnStart>";
    serveText("ashgrove.xml",
              "<list>" + mapEntry("Forest", "") +
                  packageEntry(url("alpha.zip"), host::md5OfBytes(a),
                               on + "<bAutoRunOnStart>1</bAutoRunOnStart><scriptPath>boot::main</"
                                    "scriptPath><alias>Alpha</alias>") +
                  packageEntry(url("andr_beta.zip"), host::md5OfBytes(b), on) +
                  packageEntry(url("gamma.zip"), host::md5OfBytes(c), on) + "</list>");
    ASSERT_TRUE(bootToMenu());
    EXPECT_EQ(texts, (std::vector<std::string>{"", "Preparing game...", "Preparing... 0/3",
                                               "Preparing... 1/3", "Preparing... 2/3", "Ready."}));
    EXPECT_EQ(host::md5OfFile(bundlesFile("andr_alpha.zip")), host::md5OfBytes(a));
    EXPECT_TRUE(host::Files::isFile(bundlesFile("andr_gamma.zip")));
    EXPECT_TRUE(
        log.contains(LogLevel::Info, "BundlesManager::startAutoRunPackages_internal: need to start Alpha"));
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

TEST_F(StartupTest, NoNetworkWithACachedListShowsTheThreeFailuresThenTheMenu) {
    ASSERT_TRUE(host::Files::writeText(host::Files::join(data, "maps.md5"),
                                       "<list>" + mapEntry("Forest", "") + "</list>"));
    server.stop();  // nobody answers any more
    ASSERT_TRUE(bootToMenu());
    EXPECT_EQ(texts, (std::vector<std::string>{"", "Preparing game...",
                                               "Please ensure you have internet connection... 0",
                                               "Please ensure you have internet connection... 1",
                                               "Please ensure you have internet connection... 2", "Ready."}));
    EXPECT_TRUE(BundlesManager::bOfflineMode());
    EXPECT_TRUE(log.containsPart(LogLevel::Info, "was forced to use disk cache"));
}

TEST_F(StartupTest, AnErrorPageNeverReplacesTheCachedList) {
    std::string good = "<list>" + mapEntry("Forest", "") + "</list>";
    ASSERT_TRUE(host::Files::writeText(host::Files::join(data, "maps.md5"), good));
    serveText("ashgrove.xml", "<html><body>Please log in to the hotel network</body></html>");
    boot();
    ASSERT_TRUE(stepUntil([&] { return log.contains(LogLevel::Info, "There were 0 maps."); }));
    EXPECT_EQ(host::Files::readText(host::Files::join(data, "maps.md5")), good);
    EXPECT_TRUE(GameStarter::bStartingGame);  // start-up stays on the loading screen
}

TEST_F(StartupTest, AChangedChecksumFetchesThatPackageAgainAndOnlyThat) {
    auto oldPkg = makePackage("alpha", {{"text/a.txt", bytesOf("old")}});
    auto newPkg = makePackage("alpha", {{"text/a.txt", bytesOf("new")}});
    auto same = makePackage("beta", {{"text/b.txt", bytesOf("same")}});
    ASSERT_TRUE(host::Files::createFolders(host::Files::join(data, "Bundles")));
    ASSERT_TRUE(host::Files::writeBytes(bundlesFile("andr_alpha.zip"), oldPkg));
    ASSERT_TRUE(host::Files::writeBytes(bundlesFile("andr_beta.zip"), same));
    serve("andr_alpha.zip", newPkg);
    serve("andr_beta.zip", same);
    std::string upd = "<bAutoUpdateOnStart>1</bAutoUpdateOnStart>";
    serveText("ashgrove.xml", "<list>" + mapEntry("Forest", "") +
                                  packageEntry(url("alpha.zip"), host::md5OfBytes(newPkg), upd) +
                                  packageEntry(url("beta.zip"), host::md5OfBytes(same), upd) + "</list>");
    ASSERT_TRUE(bootToMenu());
    EXPECT_EQ(host::md5OfFile(bundlesFile("andr_alpha.zip")), host::md5OfBytes(newPkg));
    EXPECT_EQ(server.requestCount("/andr_alpha.zip"), 1);  // addresses take the platform prefix
    EXPECT_EQ(server.requestCount("/andr_beta.zip"), 0);
    EXPECT_EQ(texts[2], "Preparing... 0/1");
    EXPECT_TRUE(
        log.contains(LogLevel::Info, "Maps requiring update: 0"));  // the fast check after the download
}

TEST_F(StartupTest, BrokenPackagesAreLoggedNotRunAndStartUpStillReachesTheMenu) {
    frameSeconds = 0.5f;  // sits through the retry delays
    std::string corrupt = "this is not a zip archive";
    serveText("andr_bad.zip", corrupt);
    std::string run =
        "<bAutoDownloadOnStart>1</bAutoDownloadOnStart><bAutoRunOnStart>1</bAutoRunOnStart>"
        "<scriptPath>boot::main</scriptPath>";
    serveText("ashgrove.xml", "<list>" + mapEntry("Forest", "") +
                                  packageEntry(url("andr_bad.zip"), host::md5OfBytes(bytesOf(corrupt)), run) +
                                  packageEntry(url("missing.zip"), "", run) + "</list>");
    ASSERT_TRUE(bootToMenu());
    EXPECT_TRUE(
        log.containsPart(LogLevel::Error, "BundlesManager::registerBundle: failed to open package andr_bad"));
    EXPECT_TRUE(
        log.contains(LogLevel::Info, "Error is HTTP/1.1 404 Not Found for " + url("andr_missing.zip")));
    EXPECT_EQ(server.requestCount("/andr_missing.zip"), 11);  // tried 11 times, then the list fails
    EXPECT_FALSE(host::Files::exists(bundlesFile("andr_missing.zip")));
    EXPECT_EQ(texts.back(), "Ready.");
}

TEST_F(StartupTest, AnAddressWhoseNameClimbsOutOfBundlesFailsAtOnce) {
    std::string run = "<bAutoDownloadOnStart>1</bAutoDownloadOnStart>";
    serveText("escape.zip", "x");
    serveText("ashgrove.xml", "<list>" + mapEntry("Forest", "") +
                                  packageEntry(url("..%2F..%2Fescape.zip"), "", run) + "</list>");
    ASSERT_TRUE(bootToMenu());
    EXPECT_TRUE(log.containsPart(LogLevel::Info, "Error is invalid address for "));
    EXPECT_EQ(server.requestLog(),
              (std::vector<std::string>{"/ashgrove.xml"}));  // never fetched, never retried
    EXPECT_FALSE(host::Files::exists(host::Files::join(root.string(), "escape.zip")));
    EXPECT_FALSE(host::Files::exists(host::Files::join(data, "andr_escape.zip")));
}

TEST_F(StartupTest, AMapLoadsThroughTheLoadingScreenWithItsProgressSteps) {
    auto lighting =
        makePackage("forest_light",
                    {{"text/start.txt", bytesOf("void OnMapStarted(){\nprintf(\"forest starts\");\n}\n")}});
    auto map = makePackage(
        "forest", {{"scenes/Forest.json",
                    bytesOf(R"({"objects":[{"name":"ForestMap","components":[{"type":"GameMapDef"}]}]})")}});
    serve("andr_forest.zip", map);
    serve("andr_forest_light.zip", lighting);
    serveText("ashgrove.xml",
              "<list>" +
                  mapEntry("Forest", "<bAutoDownloadOnStart>1</bAutoDownloadOnStart><package_map>" +
                                         url("forest.zip") + "</package_map><package_map_checksum>" +
                                         host::md5OfBytes(map) + "</package_map_checksum><package_lighting>" +
                                         url("forest_light.zip") +
                                         "</package_lighting><package_lighting_checksum>" +
                                         host::md5OfBytes(lighting) + "</package_lighting_checksum>") +
                  "</list>");
    ASSERT_TRUE(bootToMenu());
    ASSERT_TRUE(BundlesManager::Singleton()->hasMapBought("Forest"));
    CanvasLoadingScreen* screen = CanvasLoadingScreen::Singleton();
    ASSERT_NE(screen, nullptr);
    screen->loadMap("Forest", SpawnLocation::NotSet, SpawnRole::NotSet);
    std::vector<float> seen{screen->progress()};
    bool hiddenAtOne = false;
    ASSERT_TRUE(stepUntil([&] {
        if (seen.back() != screen->progress()) seen.push_back(screen->progress());
        if (!screen->bLoadingMap) {
            hiddenAtOne = !screen->isShown() && screen->progress() == 1.0f;
            return true;
        }
        return false;
    }));
    std::vector<float> want{0, 0.1f, 0.4f, 0.7f, 0.76f, 0.82f, 0.88f, 0.94f, 1.0f};
    ASSERT_EQ(seen.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(seen[i], want[i], 1e-5);
    EXPECT_TRUE(hiddenAtOne);
    EXPECT_NE(world->find("ForestMap"), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Info, "BundlesManager::precacheMap: caching Forest!"));
    EXPECT_EQ(CanvasLoadingScreen::chosenSpawnPoint, SpawnLocation::NotSet);
    frame();
    EXPECT_NE(world->findScene("Module_Weather"), nullptr);  // the map's modules came along
    EXPECT_EQ(CanvasLoadingScreen::Singleton(), screen);     // the module's second loading screen went away
    BundlesManager::Singleton()->runSceneStartScripts("Forest");
    EXPECT_TRUE(log.contains(LogLevel::Info, "Map Forest hhas 1 text assets"));
    ASSERT_TRUE(stepUntil([&] { return log.contains(LogLevel::Info, "[SVM]: forest starts"); }, 20));
}

TEST_F(StartupTest, AScriptArchiveDownloadsAndItsStartScriptRunsFromTheArchive) {
    auto zip = host::buildZip({{"boot.txt", bytesOf("void main(){\nprintf(\"archive runs\");\n}\n")}});
    ASSERT_TRUE(zip);
    std::vector<uint8_t> archive = *zip;
    BundleCoding::Descrypt(archive);
    serve("scripts/main.class", archive);
    serveText(
        "ashgrove.xml",
        "<l>" + mapEntry("Forest", "") + "<package><class>" + url("scripts/main.class") +
            "</class><class_checksum>" + host::md5OfBytes(archive) +
            "</class_checksum><bAutoDownloadOnStart>1</bAutoDownloadOnStart>"
            "<bAutoRunOnStart>1</bAutoRunOnStart><scriptPath>boot.txt::main</scriptPath></package></l>");
    ASSERT_TRUE(bootToMenu());
    EXPECT_TRUE(host::Files::isFile(bundlesFile("scripts/main.class")));
    ASSERT_TRUE(stepUntil([&] { return log.contains(LogLevel::Info, "[SVM]: archive runs"); }, 50));
}

TEST_F(StartupTest, ARefreshThatFindsNewFilesResetsAndStartUpCompletesAgain) {
    serveText("ashgrove.xml", "<list>" + mapEntry("Forest", "") + "</list>");
    ASSERT_TRUE(bootToMenu());
    auto pkg = makePackage("late", {{"text/a.txt", bytesOf("a")}});
    serve("andr_late.zip", pkg);
    serveText("ashgrove.xml", "<list>" + mapEntry("Forest", "") +
                                  packageEntry(url("late.zip"), host::md5OfBytes(pkg),
                                               "<bAutoDownloadOnStart>1</bAutoDownloadOnStart>") +
                                  "</list>");
    texts.clear();
    BundlesManager::Singleton()->tryToGetMapsListAgain(nullptr);  // a refresh outside start-up
    // The reset goes back to the boot scene as a start-up, which fetches the file and ends at the menu.
    ASSERT_TRUE(stepUntil([&] { return GameStarter::bStartingGame; }));
    ASSERT_TRUE(stepUntil([] { return !GameStarter::bStartingGame && UIMainMenu::isMainMenuVisible(); }));
    EXPECT_TRUE(host::Files::isFile(bundlesFile("andr_late.zip")));
    EXPECT_EQ(texts.back(), "Ready.");
    EXPECT_EQ(world->activeScene()->name(), "MainMenu");
}
