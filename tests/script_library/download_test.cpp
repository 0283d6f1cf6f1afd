/*
 * Checks how script downloads are started, waited on, reused and retried, without any network. A
 * fake transfer starter takes the place of the real one and hands out transfers whose outcome the
 * test sets itself. The manager notices an outcome during the next step, so each check follows the
 * order of request, finish, step. The starter is global, so the fake has to live as long as
 * requests are made and is removed when the test ends.
 */
#include <gtest/gtest.h>

#include "../script/ScriptFixture.h"
#include "host/core/Log.h"
#include "script/bindings/ScriptDownload.h"

using scripttest::ScriptWorld;

namespace {

// Transfers the test finishes by hand.
struct FakeWeb {
    // Shared by the transfer handed out and the test's map, so a result written by the test is
    // visible through the transfer. It begins as pending, without an error.
    struct State {
        bool done = false;
        std::string error;
        std::vector<uint8_t> bytes;
    };
    class Transfer final : public SVM::ScriptTransfer {
    public:
        explicit Transfer(std::shared_ptr<State> s) : m_s(std::move(s)) {}
        bool done() const override { return m_s->done; }
        std::string error() const override { return m_s->error; }
        const std::vector<uint8_t>& bytes() const override { return m_s->bytes; }

    private:
        // Shared ownership keeps the state alive when a retry of the same URL replaces the map
        // entry; bytes() returns a reference into it.
        std::shared_ptr<State> m_s;
    };

    // The starter captures this, so the object must stay where it is until the destructor has
    // removed the starter.
    FakeWeb() {
        SVM::setScriptTransferStarter([this](const std::string& url) {
            ++started;
            auto s = std::make_shared<State>();
            // A retry overwrites the entry, so finish acts on the latest transfer for a URL.
            last[url] = s;
            return std::make_unique<Transfer>(s);
        });
    }
    ~FakeWeb() { SVM::setScriptTransferStarter(nullptr); }
    // Sets the outcome; nothing reacts until the manager is stepped. The URL must have been
    // requested first, because looking up an unknown one yields an empty pointer.
    void finish(const std::string& url, const std::string& body, const std::string& error = "") {
        last[url]->done = true;
        last[url]->error = error;
        last[url]->bytes.assign(body.begin(), body.end());
    }

    // Counts transfers really started, which is how the tests tell a reused download from a new
    // one.
    int started = 0;
    std::map<std::string, std::shared_ptr<State>> last;
};

const char* URL = "https://content.example/hello.txt";

}  // namespace

// A download blocks the thread that asked for it and no other, and the script can fetch the text
// once the thread resumes.
TEST_F(ScriptWorld, DownloadsHoldOnlyTheirThread) {
    FakeWeb web;
    scripts.texts["dl.txt"] =
        std::string("static_var g_t;\nstatic_var g_other = 0;\nvoid get(){\ndownloadString(\"") + URL +
        "\");\ng_t = findString(\"" + URL + "\");\n}\nvoid other(){\ng_other = 1;\n}\n";
    manager->runScriptFileOn(nullptr, "dl.txt::get");
    manager->runScriptFileOn(nullptr, "dl.txt::other");
    step(3);
    auto file = manager->registerFile("dl.txt");
    // g_t has no initialiser, so it stays null until get passes the download line, even after
    // three steps.
    EXPECT_EQ(file->staticVars.findVariable("g_t")->value, nullptr) << "the thread waits";
    EXPECT_EQ(staticOf("dl.txt", "g_other"), 1) << "other threads go on";
    host::LogCapture log;
    // Looking up a pending download does not wait: it gives empty text and logs the reason.
    EXPECT_EQ(manager->findDownloadedString(URL), "");
    EXPECT_TRUE(log.contains(host::LogLevel::Info,
                             std::string("findDownloaded: this download is pending ") + URL + "!"));
    web.finish(URL, "hello");
    // One step is enough both to take in the result and to let the waiting thread store it.
    step();
    EXPECT_EQ(file->staticVars.findVariable("g_t")->value->getStringValue(), "hello");

    manager->setupDownload(URL, SVM::ScriptDownloadType::String);
    EXPECT_EQ(web.started, 1) << "a finished download is reused";
}

// Covers the failures: an HTTP error, and a body that arrives intact but is of the wrong kind.
TEST_F(ScriptWorld, FailedDownloadsAreRetriedAndNeverSucceedAsPages) {
    FakeWeb web;
    host::LogCapture log;
    auto d = manager->setupDownload(URL, SVM::ScriptDownloadType::String);
    EXPECT_EQ(manager->setupDownload(URL, SVM::ScriptDownloadType::String), d)
        << "a pending one is waited on";
    // The body is filled on purpose: with an error set, the text of the error page must not be
    // returned as the content.
    web.finish(URL, "<html>not here</html>", "HTTP/1.1 404 Not Found");
    step();
    EXPECT_EQ(d->state, SVM::ScriptDownloadState::Failed);
    EXPECT_EQ(manager->findDownloadedString(URL), "");
    EXPECT_TRUE(log.contains(host::LogLevel::Info,
                             std::string("findDownloaded: this download has failed ") + URL + "!"));
    // The retry makes a new download object, so d keeps its failed state while the second transfer
    // runs.
    auto again = manager->setupDownload(URL, SVM::ScriptDownloadType::String);
    EXPECT_NE(again, d);
    EXPECT_EQ(web.started, 2) << "a failed one is tried again";

    // The transfer itself reports no error here; the failure comes from decoding the body as an
    // image.
    auto tex = manager->setupDownload("https://content.example/a.png", SVM::ScriptDownloadType::Texture);
    web.finish("https://content.example/a.png", "this is no image");
    step();
    EXPECT_EQ(tex->state, SVM::ScriptDownloadState::Failed) << "a body that does not decode is a failure";
    EXPECT_EQ(manager->findDownloadedTexture("https://content.example/a.png"), nullptr);
    log.clear();
    // A URL that was not requested has its own message, distinct from pending and failed, and the
    // lookup does not start a transfer.
    EXPECT_EQ(manager->findDownloadedSprite("https://nowhere.example/x.png"), nullptr);
    EXPECT_TRUE(log.contains(host::LogLevel::Info,
                             "findDownloaded: no such download https://nowhere.example/x.png!"));
}
