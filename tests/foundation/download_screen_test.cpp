/*
 * Plays the download screen against a content host on this machine and compares what the listener
 * hears, what the screen shows and what the log holds. A test puts files on the host, starts a
 * list through the screen or straight through the manager, steps frames until the service is idle,
 * and then reads the stored files back. The fixture loads the scene first, because the screen is
 * looked up only after that scene has had a step. The last test needs no world and checks the
 * retry delays by themselves.
 */
#include <algorithm>

#include "StartupFixture.h"
#include "host/net/Uri.h"

using namespace startuptest;
using host::LogLevel;

namespace {

// Hears the download screen and records what it heard.
class DownloadProbe : public host::Component, public IMapDownloadedListener {
    HOST_COMPONENT(DownloadProbe, host::Component)
public:
    // Progress and endings share one list in the order they arrive, so a single comparison shows a
    // wrong order, a missing call and a surplus call alike.
    std::vector<std::string> heard;
    void onDownloadSuccess() override { heard.push_back("success"); }
    void onDownloadError() override { heard.push_back("error"); }
    void onDownloadProgress(int done, int total, std::string) override {
        heard.push_back(std::to_string(done) + "/" + std::to_string(total));
    }
};

// A second content host that the client is not allowed to reach.
struct ServedFolderElsewhere {
    std::filesystem::path root = scratchPath();
    host::LocalContentHost server;
    // The check is EXPECT because an ASSERT returns from its function, which a constructor does
    // not allow; a test therefore goes on even if the server did not start.
    ServedFolderElsewhere() {
        std::filesystem::create_directories(root / "served");
        EXPECT_TRUE(server.start((root / "served").string(), (root / "certs").string()));
    }
    // The server stops before its folder goes. The error_code overload keeps a failed removal from
    // throwing out of a destructor.
    ~ServedFolderElsewhere() {
        server.stop();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void serveText(const std::string& name, std::string_view text) {
        ASSERT_TRUE(host::Files::writeText((root / "served" / name).string(), text));
    }
};

struct DownloadScreenTest : StartupTest {
    UICanvasAssetDownload* screen = nullptr;
    DownloadProbe* probe = nullptr;
    std::vector<std::string> lines;  // the package line as it changed
    DownloadScreenTest() {
        // Set before the scene is loaded, so that it already holds when the manager comes up.
        BundlesManager::bDontCallTryToGetMapsList = true;  // the manager here only downloads
        world->loadScene("Module_Download_Caution");
        world->step();
        screen = UICanvasAssetDownload::Singleton();
        probe = &world->createObject("probe")->addComponent<DownloadProbe>();
    }
    // Samples the package line on each check and keeps it only when it changed. The line is taken
    // before the idle test, so the closing text is recorded too; a text written and replaced
    // between two checks is not seen. The list is not cleared here, so a second run in one test
    // adds to the first.
    bool runUntilIdle() {
        return stepUntil([&] {
            std::string line = UICanvasAssetDownload::textOf(screen->txtPac);
            if (lines.empty() || lines.back() != line) lines.push_back(line);
            return !UICanvasAssetDownload::downloads()->bWorking();
        });
    }
};

}  // namespace

TEST_F(DownloadScreenTest, TwoFilesGiveThePackageLinesInOrderAndAreStored) {
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(UICanvasAssetDownload::isBusy());  // hidden from its creation
    serveText("andr_a.zip", "aaa");
    serveText("scripts/main.class", "bbb");
    // The empty address in the middle is passed over: three entries go in, and the totals below
    // say 2.
    UICanvasAssetDownload::beginDownload({url("andr_a.zip"), "", url("scripts/main.class")}, "", probe);
    EXPECT_TRUE(UICanvasAssetDownload::isBusy());
    EXPECT_EQ(UICanvasAssetDownload::textOf(screen->txtInfo), "PREPARING GAME...\n PLEASE WAIT.");
    ASSERT_TRUE(runUntilIdle());
    // "Package 2 of 2" is written and replaced by the finalizing line within one frame.
    EXPECT_EQ(lines, (std::vector<std::string>{"", "Package 0 of 2", "Package 1 of 2",
                                               "...Finalizing download...", "All packages ready."}));
    // The last file brings no "2/2"; the listener hears "success" in its place.
    EXPECT_EQ(probe->heard, (std::vector<std::string>{"0/2", "1/2", "success"}));
    EXPECT_EQ(host::Files::readText(bundlesFile("andr_a.zip")), "aaa");
    EXPECT_EQ(host::Files::readText(bundlesFile("scripts/main.class")), "bbb");  // archives keep their path
    EXPECT_EQ(UICanvasAssetDownload::getDownloadProgressSafe(), 1.0f);
    EXPECT_TRUE(screen->close->activeSelf());
}

TEST_F(DownloadScreenTest, RetriesShowOnThePackageLineAndAnEmptyAnswerIsAFailedTry) {
    serveText("andr_b.zip", "b");
    server.setFault("/andr_a.zip", host::LocalContentHost::Fault::Empty);
    UICanvasAssetDownload::beginDownload({url("andr_a.zip"), url("andr_b.zip")}, "Maps", probe);
    // The first failed try makes the count 1, and the fault stays set, so the following tries fail
    // as well.
    ASSERT_TRUE(stepUntil([&] { return UICanvasAssetDownload::downloads()->retryCount() == 1; }));
    for (int i = 0; i < 20; ++i) frame();  // a third of a second: the next try waits half a second
    EXPECT_EQ(server.requestCount("/andr_a.zip"), 1);
    // Two waits lie between the first failure and the third, 0.5 and 1 second. The next wait is 2
    // seconds and no frame runs before the fault is cleared, so the fourth try is the first to
    // meet the good file.
    ASSERT_TRUE(stepUntil([&] { return UICanvasAssetDownload::downloads()->retryCount() == 3; }));
    EXPECT_EQ(UICanvasAssetDownload::textOf(screen->txtPac), "Package 0 of 2 (retry 3)");
    server.clearFaults();
    serveText("andr_a.zip", "a");
    ASSERT_TRUE(runUntilIdle());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Package 1 of 2"),
              lines.end());  // the retry count went first
    EXPECT_EQ(probe->heard.back(), "success");
    // The two spaces are meant: an empty answer carries no error text, so nothing stands between
    // "is" and "for".
    EXPECT_TRUE(log.contains(LogLevel::Info, "Error is  for " + url("andr_a.zip")));
}

// A file that fails for good is a warning; the files after it are still fetched, and the
// listener hears the error at the end. What the policy refuses is not tried again.
TEST_F(DownloadScreenTest, AFileThatFailsForGoodIsAWarningAndTheOthersAreStillFetched) {
    // Eleven tries have ten waits between them: 0.5 + 1 + 2 + 4 and six times 8, which is 55.5
    // seconds, or about 111 frames at this step.
    frameSeconds = 0.5f;  // sits through the retry delays
    ServedFolderElsewhere other;
    const std::string port = std::to_string(server.port());
    server.setRedirect("/andr_away.zip", other.server.baseUrl() + "/andr_away.zip");
    other.serveText("andr_away.zip", "elsewhere");
    struct Case {
        const char* name;
        std::string address;
        int tries;            // requests that reached our server
        std::string because;  // part of the warning
    } cases[] = {
        {"missing on the server", url("andr_none.zip"), 11, "(11 tries): HTTP/1.1 404 Not Found"},
        {"another host", "https://localhost:" + port + "/andr_x.zip", 0, "(1 try): Host not allowed: localhost:" + port},
        {"another port", other.server.baseUrl() + "/andr_away.zip", 0,
         "(1 try): Host not allowed: 127.0.0.1:" + std::to_string(other.server.port())},
        {"plain http", "http://127.0.0.1:" + port + "/andr_x.zip", 0, "(1 try): Not an https address"},
        {"a local file", "file://localhost/etc/andr_x.zip", 0, "(1 try): Not an https address"},
        {"a redirect off the host", url("andr_away.zip"), 1, "(1 try): Redirect from "},
    };
    serveText("andr_b.zip", "b");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        probe->heard.clear();
        log.clear();
        // The copy stored by the case before is removed, otherwise a file that was not fetched
        // again would still read "b".
        host::Files::deleteFile(bundlesFile("andr_b.zip"));
        // The server's log grows over all the cases, so only the entries after this point are
        // counted.
        size_t before = server.requestLog().size();
        UICanvasAssetDownload::beginDownload({c.address, url("andr_b.zip")}, "", probe);
        ASSERT_TRUE(runUntilIdle());
        auto requests = server.requestLog();
        EXPECT_EQ(std::count(requests.begin() + before, requests.end(), host::Uri::parse(c.address).absolutePath()),
                  c.tries);
        EXPECT_EQ(host::Files::readText(bundlesFile("andr_b.zip")), "b") << "the file after it still came";
        auto warnings = log.texts(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        // rfind from position 0 matches only at the start, so the warning may go on after the
        // given text, as it does for the redirect.
        EXPECT_EQ(warnings[0].rfind("BundleDownloadService: could not fetch " + c.address + " " + c.because, 0), 0u)
            << warnings[0];
        EXPECT_EQ(probe->heard.back(), "error");
        // A file that failed still counts as done: the progress reaches 1/2 before the list ends
        // in an error.
        EXPECT_EQ(probe->heard[probe->heard.size() - 2], "1/2");
        EXPECT_EQ(UICanvasAssetDownload::textOf(screen->txtPac), "Failed.");
        // Holds for the redirect case as well: the address it names is not visited.
        EXPECT_TRUE(other.server.requestLog().empty());
    }
}

TEST_F(DownloadScreenTest, ASecondListWhileOneRunsIsRefusedAndItsListenerHearsSoAtOnce) {
    serveText("andr_a.zip", "a");
    UICanvasAssetDownload::beginDownload({url("andr_a.zip")}, "", probe);
    auto* second = &world->createObject("second")->addComponent<DownloadProbe>();
    UICanvasAssetDownload::beginDownload({url("andr_b.zip")}, "", second);
    // Checked before any frame has run, so the refusal is heard inside the call itself.
    EXPECT_EQ(second->heard, (std::vector<std::string>{"error"}));
    EXPECT_TRUE(log.contains(LogLevel::Error, "UICanvasAssetDownload: already working!"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(probe->heard.back(), "success");  // the first listener still hears its end
    EXPECT_EQ(server.requestCount("/andr_b.zip"), 0);
}

TEST_F(DownloadScreenTest, ARelativeAddressFailsAtOnceWithoutRetries) {
    UICanvasAssetDownload::beginDownload({"andr_a.zip"}, "", probe);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(log.contains(LogLevel::Info, "Error is invalid address for andr_a.zip"));
    // The list still starts with "0/1"; the invalid address then ends it with no request and no
    // retry.
    EXPECT_EQ(probe->heard, (std::vector<std::string>{"0/1", "error"}));
    EXPECT_TRUE(server.requestLog().empty());
    UICanvasAssetDownload::beginDownloadMap(std::shared_ptr<MapWrapper>(), probe);
    EXPECT_TRUE(log.contains(LogLevel::Error, "beginDownloadMap: Null map given"));
    EXPECT_EQ(probe->heard.back(), "error");
}

TEST_F(DownloadScreenTest, TheScreenShowsADownloadTheManagerStartsAndItsEndWhenTheManagerGoes) {
    serveText("andr_a.zip", "a");
    BundlesManager* m = BundlesManager::Singleton();
    m->downloads().begin({url("andr_a.zip")}, "", probe);  // the start-up path: no call through the screen
    EXPECT_TRUE(UICanvasAssetDownload::isBusy());
    EXPECT_EQ(UICanvasAssetDownload::textOf(screen->txtProgress), "Starting...");
    EXPECT_FALSE(screen->close->activeSelf());
    // Waits until the first file is under way, so that the manager is destroyed in the middle of a
    // download and not before it.
    ASSERT_TRUE(stepUntil([&] { return UICanvasAssetDownload::textOf(screen->txtPac) == "Package 0 of 1"; }));
    world->destroy(&m->sceneObject());  // a reset while the file is in flight
    frame();
    EXPECT_EQ(BundlesManager::existing(), nullptr);
    EXPECT_EQ(UICanvasAssetDownload::textOf(screen->txtPac), "Failed.");
    EXPECT_TRUE(screen->close->activeSelf());  // the player can close it: nothing stays stuck
}

TEST(DownloadRetries, WaitLongerAfterEachFailedTryUpToACap) {
    // The delay starts at 0.5 and doubles up to 8: the fifth failure gives 0.5 * 2 * 2 * 2 * 2 =
    // 8, and later ones stay there. The count of 1000 would overflow a float if the doubling went
    // on without the cap, and 0 failures mean no wait.
    struct Case {
        int failedTries;
        float seconds;
    } cases[] = {{0, 0}, {1, 0.5f}, {2, 1}, {3, 2}, {4, 4}, {5, 8}, {10, 8}, {1000, 8}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(BundleDownloadService::retryDelay(c.failedTries), c.seconds) << c.failedTries;
}
