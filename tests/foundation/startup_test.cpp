/*
 * Boots the game against a local content host and checks what start-up did. A typical test puts
 * packages and the world list ashgrove.xml on the server, may plant a cached list as maps.md5 in
 * the data folder, then boots and steps frames until a condition holds. Results are read from the
 * loading-screen texts, the log, the files on disk and the server's request counts. The tests
 * share the fixture's server, log, texts and frame length, and they also read process-wide state
 * such as GameStarter::bStartingGame and the loading-screen singleton. Planted files, served
 * content and HTTP settings have to be in place before the boot that should see them.
 */
#include "StartupFixture.h"
#include "content/ZipBomb.h"
#include "foundation/BundleCoding.h"
#include "host/content/Zip.h"
#include "host/ui/Input.h"

using namespace startuptest;
using host::LogLevel;

namespace {

// Strings are joined without XML escaping, so the scene name must be plain text, while extra is
// raw markup placed as further children of the map element.
std::string mapEntry(const std::string& scene, const std::string& extra) {
    return "<map><sceneName>" + scene + "</sceneName>" + extra + "</map>";
}

// The checksum is written exactly as given, even when it is empty or wrong, which lets tests
// describe packages that cannot match. As in mapEntry, extra is raw markup and nothing is escaped.
std::string packageEntry(const std::string& address, const std::string& md5, const std::string& extra) {
    return "<package><package_single>" + address + "</package_single><package_single_checksum>" + md5 +
           "</package_single_checksum>" + extra + "</package>";
}

// Conditions polled between frames call this, possibly while no loading screen exists. The null
// case gives an empty string, so an empty result can mean either no screen or a screen without
// text.
std::string loadingText() {
    CanvasLoadingScreen* s = CanvasLoadingScreen::Singleton();
    return s ? s->statusText() : std::string();
}

}  // namespace

TEST_F(StartupTest, NothingToDownloadShowsPreparingThenReadyAndTheMenuOnTheFramesGiven) {
    serveText("ashgrove.xml", "<list>" + mapEntry("Forest", "") + "</list>");
    boot();
    uint64_t readyFrame = 0, menuFrame = 0, hiddenFrame = 0;
    // Zero means "not seen yet", so each number keeps the first frame on which its event was
    // noticed. The checks are chained: the menu counts only after the ready message, and hiding
    // only after the menu. Two events on one frame would get the same number, which the exact
    // differences below would then expose.
    ASSERT_TRUE(stepUntil([&] {
        uint64_t f = host::Time::frameCount();
        CanvasLoadingScreen* s = CanvasLoadingScreen::Singleton();
        if (!readyFrame && log.contains(LogLevel::Info, "doScenesLoad called!")) readyFrame = f;
        if (readyFrame && !menuFrame && UIMainMenu::isMainMenuVisible()) menuFrame = f;
        if (menuFrame && !hiddenFrame && s && !s->isShown()) hiddenFrame = f;
        return hiddenFrame != 0;
    }));
    EXPECT_EQ(texts, (std::vector<std::string>{"", "Preparing game...", "Ready."}));
    // If the ready message is seen at frame 10, the menu has to be seen at 11 and the loading
    // screen hidden at 13.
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
    // The addresses are spelled both ways on purpose of coverage: alpha.zip and gamma.zip lack the
    // andr_ prefix and beta has it, yet the files are served with the prefix. The prefix is
    // therefore added where it is absent and not doubled where it is present. Only alpha also
    // carries the auto-run flag and a script path.
    serveText("ashgrove.xml",
              "<list>" + mapEntry("Forest", "") +
                  packageEntry(url("alpha.zip"), host::md5OfBytes(a),
                               on + "<bAutoRunOnStart>1</bAutoRunOnStart><scriptPath>boot::main</"
                                    "scriptPath><alias>Alpha</alias>") +
                  packageEntry(url("andr_beta.zip"), host::md5OfBytes(b), on) +
                  packageEntry(url("gamma.zip"), host::md5OfBytes(c), on) + "</list>");
    ASSERT_TRUE(bootToMenu());
    // The counter runs from 0/3 to 2/3 and there is no 3/3: once the third file is done, the next
    // text is already "Ready.".
    EXPECT_EQ(texts, (std::vector<std::string>{"", "Preparing game...", "Preparing... 0/3",
                                               "Preparing... 1/3", "Preparing... 2/3", "Ready."}));
    EXPECT_EQ(host::md5OfFile(bundlesFile("andr_alpha.zip")), host::md5OfBytes(a));
    EXPECT_TRUE(host::Files::isFile(bundlesFile("andr_gamma.zip")));
    // The message names the package by its alias from the list, not by its address.
    EXPECT_TRUE(
        log.contains(LogLevel::Info, "BundlesManager::startAutoRunPackages_internal: need to start Alpha"));
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

TEST_F(StartupTest, NoNetworkWithACachedListShowsTheThreeFailuresThenTheMenu) {
    // Despite its extension, maps.md5 holds the text of the list itself. It has to be written
    // before the boot, since it is what start-up falls back on when the transfers fail.
    ASSERT_TRUE(host::Files::writeText(host::Files::join(data, "maps.md5"),
                                       "<list>" + mapEntry("Forest", "") + "</list>"));
    server.stop();  // nobody answers any more
    ASSERT_TRUE(bootToMenu());
    // The number in the text counts failures from zero, so three failed tries show 0, 1 and 2
    // before the cached list takes over.
    EXPECT_EQ(texts, (std::vector<std::string>{"", "Preparing game...",
                                               "Please ensure you have internet connection... 0",
                                               "Please ensure you have internet connection... 1",
                                               "Please ensure you have internet connection... 2", "Ready."}));
    EXPECT_TRUE(BundlesManager::bOfflineMode());
    EXPECT_TRUE(log.containsPart(LogLevel::Info, "was forced to use disk cache"));
}

namespace {

// Answers with status 200 that are no usable world list.
struct BadList {
    // Becomes the last part of the generated test name, so GoogleTest needs it to be unique in the
    // suite and made of letters and digits.
    const char* name;
    std::string answer;
};

// Puts the opening tags first and the closing tags after them, so nested("a", 2) gives
// <a><a></a></a> and zero levels gives an empty string. Using a loop keeps the helper's own stack
// use flat at any depth.
std::string nested(const std::string& tag, int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += "<" + tag + ">";
        close += "</" + tag + ">";
    }
    return open + close;
}

// Adds the parameter interface to the ordinary start-up fixture, so each bad answer runs as a
// separate test with a fixture object of its own.
struct BadListTest : StartupTest, ::testing::WithParamInterface<BadList> {};

}  // namespace

TEST_P(BadListTest, CountsAsAFailedTransferAndTheCachedListServes) {
    std::string good = "<list>" + mapEntry("Forest", "") + "</list>";
    ASSERT_TRUE(host::Files::writeText(host::Files::join(data, "maps.md5"), good));
    serveText("ashgrove.xml", GetParam().answer);
    ASSERT_TRUE(bootToMenu());
    // readText returns an optional, so this fails when the cache has vanished as well as when its
    // text has changed.
    EXPECT_EQ(host::Files::readText(host::Files::join(data, "maps.md5")), good);  // never replaced
    EXPECT_TRUE(BundlesManager::bOfflineMode());
    // A bad answer with status 200 uses up a try just as a broken connection does: three requests
    // go out before the cache is used.
    EXPECT_EQ(server.requestCount("/ashgrove.xml"), 3);
    EXPECT_TRUE(log.containsPart(LogLevel::Warning, " with no usable world list (try 3 of 3)"));
    EXPECT_EQ(texts, (std::vector<std::string>{"", "Preparing game...",
                                               "Please ensure you have internet connection... 0",
                                               "Please ensure you have internet connection... 1",
                                               "Please ensure you have internet connection... 2", "Ready."}));
}

// The cases fail in different ways: not a list, nothing at all, a map without its scene name, a
// list without a map, and extreme nesting. The last one is about 350,000 characters of tags,
// enough to exhaust the stack of a parser that recurses once per level. The lambda names the tests
// after the cases instead of numbering them.
INSTANTIATE_TEST_SUITE_P(
    Answers, BadListTest,
    ::testing::Values(BadList{"HtmlPage", "<html><body>Please log in to the hotel network</body></html>"},
                      BadList{"EmptyBody", ""},
                      BadList{"MapWithoutSceneName", "<list><map><displayName>x</displayName></map></list>"},
                      BadList{"NoMap", "<list><package><alias>a</alias></package></list>"},
                      BadList{"FiftyThousandDeep", "<list>" + nested("a", 50000) + "</list>"}),
    [](const ::testing::TestParamInfo<BadList>& info) { return std::string(info.param.name); });

TEST_F(StartupTest, WithNoUsableListTheLoadingScreenSaysSoAndRetriesOnATapAKeyOrTheTimer) {
    serveText("ashgrove.xml", "<html>captive portal</html>");
    boot();
    // Compares with the constant from GameStarter rather than a copy of the wording, so the
    // message can be reworded without touching this test.
    auto waiting = [] { return loadingText() == GameStarter::kNoListText; };
    ASSERT_TRUE(stepUntil(waiting));
    EXPECT_TRUE(log.containsPart(LogLevel::Error, "BundlesManager: there is no usable world list: "));
    // Start-up counts as still running while the message is shown, which is why later waits can
    // use this flag to detect completion.
    EXPECT_TRUE(GameStarter::bStartingGame);
    EXPECT_EQ(server.requestCount("/ashgrove.xml"), 3);

    // The timer asks again by itself; still nothing usable, so the message comes back.
    frameSeconds = 0.1f;
    // Waiting for a fourth request has to come first. The old message may still be on the screen,
    // so waiting for the text alone could succeed before the timer had done anything. At 0.1
    // seconds a frame, 200 frames give the timer 20 seconds of stepped time.
    ASSERT_TRUE(stepUntil([&] { return server.requestCount("/ashgrove.xml") > 3; }, 200));
    ASSERT_TRUE(stepUntil(waiting));
    // The timer starts a full new round of three tries, so 3 + 3 = 6.
    EXPECT_EQ(server.requestCount("/ashgrove.xml"), 6);

    // Mended on the server; a key press goes at once and start-up ends at the menu.
    serveText("ashgrove.xml", "<list>" + mapEntry("Forest", "") + "</list>");
    // The press is injected before the frame and released after it, so exactly one stepped frame
    // runs with the key down. The text is checked straight after that frame, which shows that the
    // retry did not wait for the timer.
    host::Input::injectKey(host::KeyCode::Space, true);
    frame();
    host::Input::injectKey(host::KeyCode::Space, false);
    EXPECT_EQ(loadingText(), "Preparing game...");
    ASSERT_TRUE(stepUntil([] { return !GameStarter::bStartingGame && UIMainMenu::isMainMenuVisible(); }));
    EXPECT_EQ(texts.back(), "Ready.");
}

TEST_F(StartupTest, AFirstStartWithNoNetworkEndsAtTheRetryMessageAndATapRetries) {
    server.stop();
    boot();
    // No cached list was planted here, so the failed transfers have nothing to fall back on and
    // start-up stops at the message.
    ASSERT_TRUE(stepUntil([] { return loadingText() == GameStarter::kNoListText; }));
    EXPECT_TRUE(log.containsPart(LogLevel::Warning, "the world list could not be fetched from "));
    EXPECT_TRUE(log.containsPart(LogLevel::Error, "the cached copy is missing"));
    // The network comes back (here: another host serving the same files); a tap retries.
    host::LocalContentHost back;
    // The second host serves the same folder but keeps its certificates in a folder of its own.
    // The client therefore needs both its settings and its host name before the tap; with the old
    // ones the retry would still go to the stopped server.
    ASSERT_TRUE(back.start(served, (root / "certs2").string()));
    host::Http::setSettings(back.clientSettings());
    Constants::contentHost = back.hostName();
    serveText("ashgrove.xml", "<list>" + mapEntry("Forest", "") + "</list>");
    // Mouse button 0 stands for the tap. As with a key, it must be down while the frame runs.
    host::Input::injectMouseButton(0, true);
    frame();
    host::Input::injectMouseButton(0, false);
    ASSERT_TRUE(stepUntil([] { return !GameStarter::bStartingGame && UIMainMenu::isMainMenuVisible(); }));
    // The first try of the new round succeeds, so the new host sees a single request.
    EXPECT_EQ(back.requestCount("/ashgrove.xml"), 1);
}

TEST_F(StartupTest, AnUntrustedCertificateIsLoggedWithTheReason) {
    host::LocalContentHost other;  // an authority this server's certificate does not come from
    ASSERT_TRUE(other.start(served, (root / "other").string()));
    // Starts from the settings that work with this server and swaps only the authority file, so
    // certificate verification is the one thing that can fail.
    host::HttpSettings s = server.clientSettings();
    s.caFile = other.caFile();
    host::Http::setSettings(s);
    ASSERT_TRUE(host::Files::writeText(host::Files::join(data, "maps.md5"),
                                       "<list>" + mapEntry("Forest", "") + "</list>"));
    // The server offers a perfectly usable list. Falling back to the cache can then only be the
    // result of the refused connection, not of bad content.
    serveText("ashgrove.xml", "<list>" + mapEntry("Forest", "") + "</list>");
    ASSERT_TRUE(bootToMenu());  // from the cache
    // This is libcurl's general text for a failed peer verification; the check after it looks for
    // the more specific detail, so the log must carry both.
    EXPECT_TRUE(log.containsPart(LogLevel::Warning,
                                 "(try 1 of 3): SSL peer certificate or SSH remote key was not OK"));
    EXPECT_TRUE(log.containsPart(LogLevel::Warning, "SSL certificate problem"));
    EXPECT_TRUE(BundlesManager::bOfflineMode());
}

TEST_F(StartupTest, ATricklingServerIsCutOffByTheLowSpeedLimit) {
    host::HttpSettings s = server.clientSettings();
    // A transfer slower than this for lowSpeedSeconds is aborted. At 20 bytes a second against a
    // floor of 1000, each try is cut off after roughly a second.
    s.lowSpeedBytesPerSecond = 1000;  // the server sends 20 bytes a second
    s.lowSpeedSeconds = 1;
    host::Http::setSettings(s);
    ASSERT_TRUE(host::Files::writeText(host::Files::join(data, "maps.md5"),
                                       "<list>" + mapEntry("Forest", "") + "</list>"));
    // The 500 spaces stretch the list to about 550 bytes, which would take over 25 seconds at the
    // trickle rate. Without the padding the transfer would come closer to finishing before the
    // cut-off.
    serveText("ashgrove.xml", "<list>" + mapEntry("Forest", "") + std::string(500, ' ') + "</list>");
    server.setFault("/ashgrove.xml", host::LocalContentHost::Fault::Trickle);
    frameSeconds = 0.25f;  // the retry delays pass in stepped time; only the cut-offs take real time
    ASSERT_TRUE(bootToMenu());
    EXPECT_EQ(server.requestCount("/ashgrove.xml"), 3);
    // A low-speed abort is reported by libcurl as a timeout, hence this wording.
    EXPECT_TRUE(log.containsPart(LogLevel::Warning, "(try 3 of 3): Timeout was reached"));
    EXPECT_TRUE(BundlesManager::bOfflineMode());
}

TEST_F(StartupTest, AChangedChecksumFetchesThatPackageAgainAndOnlyThat) {
    // Both versions have the same package name and differ only in the content of one file, which
    // is enough to change the checksum.
    auto oldPkg = makePackage("alpha", {{"text/a.txt", bytesOf("old")}});
    auto newPkg = makePackage("alpha", {{"text/a.txt", bytesOf("new")}});
    auto same = makePackage("beta", {{"text/b.txt", bytesOf("same")}});
    // The files are planted as if an earlier run had downloaded them: alpha in its old version,
    // beta already matching the list.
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
    // Entries 0 and 1 are the empty text and "Preparing game...", so index 2 is the first progress
    // text. The total of 1 shows that the matching beta package was not counted as work.
    EXPECT_EQ(texts[2], "Preparing... 0/1");
    EXPECT_TRUE(
        log.contains(LogLevel::Info, "Maps requiring update: 0"));  // the fast check after the download
}

TEST_F(StartupTest, BrokenPackagesAreLoggedNotRunAndStartUpStillReachesTheMenu) {
    frameSeconds = 0.5f;  // sits through the retry delays
    std::string corrupt = "this is not a zip archive";
    // The list below gives the true checksum of these bytes, so the download itself matches and
    // the failure comes from opening the archive.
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
    // A 404 response must not leave its body behind under the package's name, where a later start
    // could take it for a downloaded file.
    EXPECT_FALSE(host::Files::exists(bundlesFile("andr_missing.zip")));
    EXPECT_EQ(texts.back(), "Ready.");
}

TEST_F(StartupTest, AnAddressWhoseNameClimbsOutOfBundlesFailsAtOnce) {
    std::string run = "<bAutoDownloadOnStart>1</bAutoDownloadOnStart>";
    serveText("escape.zip", "x");
    // The slashes are percent-encoded, so splitting the address at its last plain slash yields one
    // harmless-looking name. Decoded, it reads ../../escape.zip, which climbs two folders up from
    // where packages are stored.
    serveText("ashgrove.xml", "<list>" + mapEntry("Forest", "") +
                                  packageEntry(url("..%2F..%2Fescape.zip"), "", run) + "</list>");
    ASSERT_TRUE(bootToMenu());
    EXPECT_TRUE(log.containsPart(LogLevel::Info, "Error is invalid address for "));
    EXPECT_EQ(server.requestLog(),
              (std::vector<std::string>{"/ashgrove.xml"}));  // never fetched, never retried
    // Looks outside the Bundles folder both for the bare name and for the prefixed one, in case a
    // write had landed there.
    EXPECT_FALSE(host::Files::exists(host::Files::join(root.string(), "escape.zip")));
    EXPECT_FALSE(host::Files::exists(host::Files::join(data, "andr_escape.zip")));
}

TEST_F(StartupTest, AMapLoadsThroughTheLoadingScreenWithItsProgressSteps) {
    // The map comes as two packages: this one carries the start script, the other the scene. Both
    // are listed in a single map entry, each with its own checksum.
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
    // Seeded right after loadMap, before any further frame, so the starting value is part of the
    // recorded sequence.
    std::vector<float> seen{screen->progress()};
    bool hiddenAtOne = false;
    ASSERT_TRUE(stepUntil([&] {
        // Progress is recorded before the test for completion, so the last value is kept even if
        // it arrives on the frame that ends the load. Exact comparison is enough here because it
        // only detects change.
        if (seen.back() != screen->progress()) seen.push_back(screen->progress());
        if (!screen->bLoadingMap) {
            hiddenAtOne = !screen->isShown() && screen->progress() == 1.0f;
            return true;
        }
        return false;
    }));
    // After 0.7 the remaining 0.3 is covered in five equal steps of 0.06. The sizes are asserted
    // first because the loop indexes both vectors, and the tolerance absorbs float rounding.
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
    // The start scripts are triggered by hand here. The count of one text asset in the next check
    // comes from the lighting package, as the map package holds only a scene.
    BundlesManager::Singleton()->runSceneStartScripts("Forest");
    EXPECT_TRUE(log.contains(LogLevel::Info, "Map Forest hhas 1 text assets"));
    // Script output appears in the log behind the "[SVM]: " mark; up to 20 frames are allowed for
    // the script to get there.
    ASSERT_TRUE(stepUntil([&] { return log.contains(LogLevel::Info, "[SVM]: forest starts"); }, 20));
}

TEST_F(StartupTest, AScriptArchiveDownloadsAndItsStartScriptRunsFromTheArchive) {
    auto zip = host::buildZip({{"boot.txt", bytesOf("void main(){\nprintf(\"archive runs\");\n}\n")}});
    ASSERT_TRUE(zip);
    std::vector<uint8_t> archive = *zip;
    // Transforms the zip bytes in place before they are served. The checksum in the list is taken
    // afterwards, because it has to describe the bytes that travel and are stored, not the plain
    // zip.
    BundleCoding::Descrypt(archive);
    serve("scripts/main.class", archive);
    // The root element is l instead of list and the list is still accepted. The script path names
    // the file with its extension, boot.txt::main, whereas the package tests write boot::main.
    serveText(
        "ashgrove.xml",
        "<l>" + mapEntry("Forest", "") + "<package><class>" + url("scripts/main.class") +
            "</class><class_checksum>" + host::md5OfBytes(archive) +
            "</class_checksum><bAutoDownloadOnStart>1</bAutoDownloadOnStart>"
            "<bAutoRunOnStart>1</bAutoRunOnStart><scriptPath>boot.txt::main</scriptPath></package></l>");
    ASSERT_TRUE(bootToMenu());
    // Script archives keep their subfolder and take no andr_ prefix, unlike the zip packages.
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
    // Drops the texts of the first start-up, so the final "Ready." can only come from the second
    // one.
    texts.clear();
    BundlesManager::Singleton()->tryToGetMapsListAgain(nullptr);  // a refresh outside start-up
    // The reset goes back to the boot scene as a start-up, which fetches the file and ends at the menu.
    ASSERT_TRUE(stepUntil([&] { return GameStarter::bStartingGame; }));
    ASSERT_TRUE(stepUntil([] { return !GameStarter::bStartingGame && UIMainMenu::isMainMenuVisible(); }));
    EXPECT_TRUE(host::Files::isFile(bundlesFile("andr_late.zip")));
    EXPECT_EQ(texts.back(), "Ready.");
    EXPECT_EQ(world->activeScene()->name(), "MainMenu");
}

TEST_F(StartupTest, APackageBombIsRefusedAndAMismatchedPackageSaysWhyItDoesNotRun) {
    // Sized from the loader's own limit, so the bomb stays relevant if that limit is changed.
    auto bombBundle = zipbomb::bundle(BundlesManager::kMaxInflatedBytes);
    ASSERT_TRUE(bombBundle);
    auto bomb = host::buildPackage("bomb", *bombBundle);
    ASSERT_TRUE(bomb);
    // The bound is 64 << 10 = 65,536 bytes, so a check on download size alone would not notice the
    // package.
    EXPECT_LT(bomb->size(), size_t(64) << 10);  // a small download that would inflate to 128 MB
    serve("andr_bomb.zip", *bomb);
    auto good = makePackage("good", {{"text/boot.txt", bytesOf("void main(){\n}\n")}});
    ASSERT_TRUE(host::Files::createFolders(host::Files::join(data, "Bundles")));
    // The good package is already on disk and its entry does not ask for a download, so start-up
    // meets the mismatch as it stands instead of fetching the file again.
    ASSERT_TRUE(host::Files::writeBytes(bundlesFile("andr_good.zip"), good));
    std::string run = "<bAutoRunOnStart>1</bAutoRunOnStart><scriptPath>boot::main</scriptPath>";
    // Has the 32 characters of an MD5 in hex, so the entry fails for not matching rather than for
    // its length.
    std::string wrongMd5(32, '0');
    serveText("ashgrove.xml", "<list>" + mapEntry("Forest", "") +
                                  packageEntry(url("bomb.zip"), host::md5OfBytes(*bomb),
                                               run + "<bAutoDownloadOnStart>1</bAutoDownloadOnStart>") +
                                  packageEntry(url("good.zip"), wrongMd5, run) + "</list>");
    ASSERT_TRUE(bootToMenu());
    EXPECT_TRUE(log.containsPart(LogLevel::Error, "inflates to "));
    EXPECT_TRUE(log.containsPart(LogLevel::Error,
                                 "BundlesManager::registerBundle: failed to open package andr_bomb"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "BundlesManager: " + bundlesFile("andr_good.zip") +
                                                    " does not match the world list: expected \"" + wrongMd5 +
                                                    "\", found \"" + host::md5OfBytes(good) +
                                                    "\"; its start script is not run"));
    // This entry has no alias, so the message looked for is built with the prefixed address.
    EXPECT_FALSE(
        log.contains(LogLevel::Info,
                     "BundlesManager::startAutoRunPackages_internal: need to start " + url("andr_good.zip")));
}

TEST_F(StartupTest, TemporariesLeftByAnEarlierRunAreRemovedAtStart) {
    std::string bundles = host::Files::join(data, "Bundles");
    ASSERT_TRUE(host::Files::createFolders(bundles + "/scripts"));
    struct File {
        std::string path;
        // The first flag backdates the file by two hours, the second is the expected outcome.
        // Removal needs both a matching name and sufficient age: new000 has the right form but is
        // fresh, andr_forest.zip is old but no temporary, and the suffix "short" has five
        // characters where the removed names have six.
        bool old, removed;
    } files[] = {
        {bundles + "/andr_forest.zip.tmp-a1B2c3", true, true},
        {bundles + "/scripts/main.class.tmp-ZZZZZZ", true, true},
        {host::Files::join(data, "maps.md5.tmp-000000"), true, true},
        {bundles + "/andr_forest.zip.tmp-new000", false, false},  // this run's: may be in use
        {bundles + "/andr_forest.zip", true, false},
        {bundles + "/notes.tmp-short", true, false},
    };
    auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
    for (const File& f : files) {
        ASSERT_TRUE(host::Files::writeText(f.path, "x"));
        // The date has to be set after the write, since writing stamps the file with the current
        // time.
        if (f.old) std::filesystem::last_write_time(f.path, longAgo);
    }
    serveText("ashgrove.xml", "<list>" + mapEntry("Forest", "") + "</list>");
    ASSERT_TRUE(bootToMenu());
    for (const File& f : files) EXPECT_EQ(host::Files::exists(f.path), !f.removed) << f.path;
    EXPECT_TRUE(log.contains(LogLevel::Info, "Files: removed the leftover temporary file " + files[0].path));
}

// A long world list costs start-up time in proportion to its length, not a frame an entry, and
// one longer than the setting allows is refused before it becomes the cache, wherever it comes
// from.
TEST(StartupLongLists, AreWorkedInProportionAndOverlongOnesRefused) {
    // The empty TestBody makes the fixture concrete, so the loop below can create one per case and
    // have it torn down before the next. GoogleTest does not call SetUp on an object made by hand,
    // so this relies on the fixture being ready once constructed.
    struct Bench : StartupTest {
        void TestBody() override {}
    };
    // The map counts as an entry too, so list(n) holds n + 1. list(most - 1) is therefore exactly
    // at the limit and list(most) is one over it.
    auto list = [](size_t packages) {
        std::string text = "<list>" + mapEntry("Forest", "");
        for (size_t i = 0; i < packages; ++i)
            text += packageEntry("https://127.0.0.1/andr_p" + std::to_string(i) + ".zip", "0", "");
        return text + "</list>";
    };
    const size_t most = Constants::maxListEntries;
    const std::string small = list(1);
    const std::string error = "BundlesManager: the world list holds more than " + std::to_string(most) +
                              " maps and packages, the most one list may hold; it is not used";
    struct Case {
        const char* name;
        std::string served;  // "" = the host is down
        std::string cached;  // "" = no cache
        bool reachesMenu;
        // A refused list from the host must leave the earlier cache as it was, and an overlong
        // cache is refused but neither deleted nor rewritten.
        std::string cacheAfter;
        bool refused;
    } cases[] = {
        {"as long as a list may be", list(most - 1), "", true, list(most - 1), false},
        {"one entry too many, from the host", list(most), small, true, small, true},
        {"one entry too many, in the cache", "", list(most), false, list(most), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        const std::string cache = host::Files::join(b.data, "maps.md5");
        if (!c.cached.empty()) {
            ASSERT_TRUE(host::Files::writeText(cache, c.cached));
        }
        if (c.served.empty())
            b.server.stop();
        else
            b.serveText("ashgrove.xml", c.served);
        b.boot();
        const int frames = 600;  // a frame an entry would take ten thousand
        // Either ending stops the stepping, the menu or the no-list message, so the case that
        // cannot reach the menu finishes as well. Which of the two happened is checked afterwards.
        bool done = b.stepUntil(
            [&] {
                return (!GameStarter::bStartingGame && UIMainMenu::isMainMenuVisible()) ||
                       loadingText() == GameStarter::kNoListText;
            },
            frames);
        ASSERT_TRUE(done);
        EXPECT_EQ(UIMainMenu::isMainMenuVisible(), c.reachesMenu);
        EXPECT_EQ(host::Files::readText(cache).value_or(""), c.cacheAfter);
        // Compared with the flag rather than merely expected, so the list at exactly the limit
        // must also stay free of this error.
        EXPECT_EQ(b.log.contains(LogLevel::Error, error), c.refused);
    }
}
