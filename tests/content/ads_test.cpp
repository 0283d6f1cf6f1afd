/*
 * Drives the ads SDK through scripted outcomes and compares the listener events it sends back, in
 * exact order. A recorder collects the events on whatever thread they arrive, and the fixture
 * resets the SDK's global state around each test. The tests follow one pattern: make a call, wait
 * until the SDK is idle, then read the recorder. The wait matters because events come
 * asynchronously, and the recorder's lists are read without its lock.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "host/content/AdsSdk.h"

using namespace host;

namespace {

// Records events with the thread they came on.
struct Recorder : AdsListener {
    // Guards both lists while they are written; add pushes to them together, so events[i] came on
    // threads[i] until a test clears events alone.
    std::mutex m;
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    void add(std::string e) {
        std::lock_guard<std::mutex> g(m);
        events.push_back(std::move(e));
        threads.push_back(std::this_thread::get_id());
    }
    void writeExternalStorageResponse(int r) override { add("write:" + std::to_string(r)); }
    void accessCoarseLocationResponse(int r) override { add("location:" + std::to_string(r)); }
    void onInterstitialLoaded(bool p) override { add(std::string("interstitialLoaded:") + (p ? "1" : "0")); }
    void onInterstitialFailedToLoad() override { add("interstitialFailedToLoad"); }
    void onInterstitialShown() override { add("interstitialShown"); }
    void onInterstitialClosed() override { add("interstitialClosed"); }
    // The flag is dropped here, as are the arguments of the finished event, so expected lists say
    // nothing about them.
    void onRewardedVideoLoaded(bool) override { add("rewardedLoaded"); }
    void onRewardedVideoFailedToLoad() override { add("rewardedFailedToLoad"); }
    void onRewardedVideoShowFailed() override { add("rewardedShowFailed"); }
    void onRewardedVideoShown() override { add("rewardedShown"); }
    void onRewardedVideoFinished(double, std::string) override { add("rewardedFinished"); }
    void onRewardedVideoClosed(bool f) override { add(std::string("rewardedClosed:") + (f ? "1" : "0")); }
};

struct AdsTest : ::testing::Test {
    Recorder rec;
    AdsTest() {
        AdsSdk::reset();
        AdsBehaviour b;
        // Videos take no time, so waiting for idle does not wait out a playback.
        b.videoSeconds = 0;
        AdsSdk::setBehaviour(b);
    }
    // The body runs before rec is destroyed, so the SDK is reset while the listener it was given
    // still exists.
    ~AdsTest() override { AdsSdk::reset(); }
    // Brings the SDK up with both full-screen kinds cached automatically. Loads may finish before
    // or after the callbacks are set, so the events are cleared once idle and each test starts
    // from an empty list.
    void init() {
        AdsSdk::setAutoCache(ads::kRewardedVideo | ads::kInterstitial, true);
        AdsSdk::initialize("key", ads::kInterstitial | ads::kBannerTop | ads::kRewardedVideo, true);
        AdsSdk::setRewardedVideoCallbacks(&rec);
        AdsSdk::setInterstitialCallbacks(&rec);
        AdsSdk::waitIdle();
        rec.events.clear();
    }
};

}  // namespace

TEST_F(AdsTest, CallsAreRecordedInOrderAndEventsComeOnAnotherThread) {
    AdsSdk::requestAndroidMPermissions(&rec);
    AdsSdk::disableNetwork("appnext");
    AdsSdk::disableNetwork("amazon_ads", ads::kBanner);
    // The recorded call keeps the ad types and the consent flag but not the key, which the search
    // for "secret" below checks over every call.
    AdsSdk::initialize("secret-key", 147, false);
    AdsSdk::waitIdle();
    EXPECT_EQ(AdsSdk::calls(),
              (std::vector<std::string>{"requestAndroidMPermissions", "disableNetwork(appnext)",
                                        "disableNetwork(amazon_ads, 4)", "initialize(147, False)"}));
    for (auto& c : AdsSdk::calls()) EXPECT_EQ(c.find("secret"), std::string::npos);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"write:0", "location:0"}));
    // Listeners are called off the calling thread, so code that handles them must not assume it
    // runs on the game's own thread.
    for (auto id : rec.threads) EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_TRUE(AdsSdk::initialized());
    EXPECT_FALSE(AdsSdk::consentGiven());
}

TEST_F(AdsTest, RewardedVideoPlaysAndFinishesThenReloads) {
    init();
    EXPECT_TRUE(AdsSdk::isLoaded(ads::kRewardedVideo));
    EXPECT_FALSE(AdsSdk::isPrecache(ads::kRewardedVideo));
    EXPECT_TRUE(AdsSdk::show(ads::kRewardedVideo, "rewarded_video"));
    AdsSdk::waitIdle();
    // The last event comes from automatic caching, which loads the next video after the close;
    // that is why one is loaded again below.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"rewardedShown", "rewardedFinished", "rewardedClosed:1",
                                                    "rewardedLoaded"}));
    EXPECT_TRUE(AdsSdk::isLoaded(ads::kRewardedVideo));
}

// A video's outcome decides the events after it is shown, while the call mode decides whether show
// does anything: with Fail or Silent the Finished outcome never comes into play. Outcome None
// stops after the shown event, with no close and no reload.
TEST_F(AdsTest, OutcomesAndCallModesAreScriptable) {
    init();
    struct Case {
        AdsVideoOutcome outcome;
        AdsCallMode mode;
        std::vector<std::string> events;
    } cases[] = {
        {AdsVideoOutcome::Skipped,
         AdsCallMode::Normal,
         {"rewardedShown", "rewardedClosed:0", "rewardedLoaded"}},
        {AdsVideoOutcome::Failed,
         AdsCallMode::Normal,
         {"rewardedShown", "rewardedFailedToLoad", "rewardedLoaded"}},
        {AdsVideoOutcome::None, AdsCallMode::Normal, {"rewardedShown"}},
        {AdsVideoOutcome::Finished, AdsCallMode::Fail, {"rewardedShowFailed"}},
        {AdsVideoOutcome::Finished, AdsCallMode::Silent, {}},
    };
    for (auto& c : cases) {
        // Starts from the current behaviour, so the fixture's zero video length is kept.
        AdsBehaviour b = AdsSdk::behaviour();
        b.rewardedOutcome = c.outcome;
        AdsSdk::setBehaviour(b);
        AdsSdk::setCallMode("show", c.mode, ads::kRewardedVideo);
        // Asks for a video before each case, since the None case ends without a reload. Clearing
        // after the wait keeps this load's events out of the expected list.
        AdsSdk::cache(ads::kRewardedVideo);
        AdsSdk::waitIdle();
        rec.events.clear();
        AdsSdk::show(ads::kRewardedVideo, "rewarded_video");
        AdsSdk::waitIdle();
        EXPECT_EQ(rec.events, c.events);
    }
    // Modes are set per call name and ad type, so the Silent mode left on rewarded show does not
    // affect this. A failed cache must also leave the interstitial not loaded, although init had
    // cached it.
    AdsSdk::setCallMode("cache", AdsCallMode::Fail, ads::kInterstitial);
    rec.events.clear();
    AdsSdk::cache(ads::kInterstitial);
    AdsSdk::waitIdle();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"interstitialFailedToLoad"}));
    EXPECT_FALSE(AdsSdk::isLoaded(ads::kInterstitial));
}

TEST_F(AdsTest, InterstitialShowsAndClosesAndARemovedListenerHearsNothing) {
    init();
    AdsSdk::show(ads::kInterstitial, "interstitial");
    AdsSdk::waitIdle();
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"interstitialShown", "interstitialClosed", "interstitialLoaded:0"}));
    // After the removal the same show call must reach the recorder with nothing, not even the
    // reload event.
    AdsSdk::removeListener(&rec);
    rec.events.clear();
    AdsSdk::show(ads::kInterstitial, "interstitial");
    AdsSdk::waitIdle();
    EXPECT_TRUE(rec.events.empty());
}
