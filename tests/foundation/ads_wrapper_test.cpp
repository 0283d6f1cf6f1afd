#include <gtest/gtest.h>

#include "foundation/MyAdsLib.h"
#include "host/content/AdsSdk.h"
#include "host/core/Log.h"
#include "host/core/Prefs.h"

using host::AdsSdk;
namespace ads = host::ads;

namespace {

struct AdsWrapperTest : ::testing::Test {
    host::World world;
    std::vector<MyAdResult> results;
    AdsWrapperTest() {
        host::Prefs::useMemoryOnly();
        AdsSdk::reset();
        host::AdsBehaviour b;
        // A video ends without playing time, so waiting for the SDK is enough to get its outcome.
        b.videoSeconds = 0;
        AdsSdk::setBehaviour(b);
        // A negative time means no video has finished yet; a finished one replaces it with the
        // clock.
        MyAdsLib::LastAdTime = -1;
    }
    ~AdsWrapperTest() override { AdsSdk::reset(); }
    void boot() {
        MyAdsLib::ensureExistsAds();
        world.step();  // the first frame initialises the SDK
        settle();
    }
    // The order matters: a step taken before the SDK is idle could run too early and leave a late
    // event's work in the queue.
    void settle() {  // events delivered, their queued parts run
        AdsSdk::waitIdle();
        world.step();
    }
    void request() {
        MyAdsLib::showRewardVideo([this](MyAdResult r) { results.push_back(r); });
    }
};

}  // namespace

TEST_F(AdsWrapperTest, ConsentOnlyWhenThePlayerAgreed) {
    // Only a stored 1 counts as consent; a missing key, 0 and an unexpected 2 all mean no.
    struct Case {
        int stored;  // -1: no key
        bool consent;
    } cases[] = {{-1, false}, {1, true}, {0, false}, {2, false}};
    for (const Case& c : cases) {
        host::Prefs::useMemoryOnly();
        if (c.stored >= 0) host::Prefs::setInt("AgreedGDPR", c.stored);
        AdsSdk::reset();
        // The wrapper of the previous case would otherwise live on, and the new answer is taken up
        // only when a fresh one starts.
        if (MyAdsLib* old = MyAdsLib::Singleton()) world.destroyNow(&old->sceneObject());
        boot();
        EXPECT_EQ(AdsSdk::consentGiven(), c.consent) << c.stored;
    }
    auto calls = AdsSdk::calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "requestAndroidMPermissions");
    EXPECT_EQ(calls[1], "disableNetwork(appnext)");
    EXPECT_EQ(calls[2], "disableNetwork(amazon_ads, 4)");
}

TEST_F(AdsWrapperTest, ARewardedVideoReportsOneOutcomeOnTheMainThread) {
    host::LogCapture log;
    boot();
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "WRITE_EXTERNAL_STORAGE permission granted"));
    EXPECT_TRUE(MyAdsLib::CanShowNormalAd());
    request();
    // Waits without stepping: the video is over, but its result is still queued.
    AdsSdk::waitIdle();
    EXPECT_TRUE(results.empty());  // nothing runs off the main thread
    world.step();
    EXPECT_EQ(results, (std::vector<MyAdResult>{MyAdResult::Finished}));
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "MyAdsLib::MainThread_onRewardedVideoFinished"));
    // A late stray event reaches nobody.
    AdsSdk::raise(ads::kRewardedVideo, [](host::AdsListener& l) { l.onRewardedVideoFailedToLoad(); });
    settle();
    // The handler is used up by its first outcome, so the later failure adds no second result.
    EXPECT_EQ(results.size(), 1u);
    // The interval after a finished video: closed before 300 s, open at 300 s.
    float finishedAt = MyAdsLib::LastAdTime;
    ASSERT_GE(finishedAt, 0.0f);
    while (host::Time::realtimeSinceStartup() - finishedAt < 299.5f) world.step(0.1f);
    // The loop above stops at the first frame past 299.5 seconds, still under the limit of 300.
    EXPECT_FALSE(MyAdsLib::CanShowNormalAd());
    // Moves the mark and not the clock, to land on 300 itself: the limit counts as open.
    MyAdsLib::LastAdTime = host::Time::realtimeSinceStartup() - 300.0f;
    EXPECT_TRUE(MyAdsLib::CanShowNormalAd());
}

TEST_F(AdsWrapperTest, NothingToShowFailsAndAnEarlyCloseSkips) {
    // With initialisation failing no video gets loaded, so the request is answered with Failed
    // after a single step.
    AdsSdk::setCallMode("initialize", host::AdsCallMode::Fail);
    boot();
    request();
    world.step();
    EXPECT_EQ(results, (std::vector<MyAdResult>{MyAdResult::Failed}));

    // Loads a video by hand, so the second request has something to show and ends by its outcome.
    AdsSdk::cache(ads::kRewardedVideo);
    settle();
    // Changes a copy of the current behaviour, which keeps the zero video length.
    host::AdsBehaviour b = AdsSdk::behaviour();
    b.rewardedOutcome = host::AdsVideoOutcome::Skipped;
    AdsSdk::setBehaviour(b);
    request();
    settle();
    EXPECT_EQ(results.back(), MyAdResult::Skipped);
    EXPECT_EQ(results.size(), 2u);
}

TEST_F(AdsWrapperTest, AHandlerOfADestroyedObjectIsNotCalled) {
    boot();
    host::SceneObject* shop = world.createObject("Shop");
    bool called = false;
    // The transform ties the handler to the shop object. The shop is destroyed before the queued
    // result runs, so the result must be dropped.
    MyAdsLib::showRewardVideo([&](MyAdResult) { called = true; }, &shop->transform());
    world.destroyNow(shop);
    settle();
    EXPECT_FALSE(called);
}

TEST_F(AdsWrapperTest, AFailedInterstitialIsReloadedOncePerRequest) {
    // Only cache calls for interstitials fail; the load made by initialising still works and gives
    // the first ad to show.
    AdsSdk::setCallMode("cache", host::AdsCallMode::Fail, ads::kInterstitial);
    boot();  // initialise loads one
    MyAdsLib::showNormalAd();
    settle();  // shown, closed, the auto-cached one loaded
    AdsSdk::raise(ads::kInterstitial, [](host::AdsListener& l) { l.onInterstitialFailedToLoad(); });
    settle();
    settle();  // the reload fails too
    int caches = 0;
    // Each match adds 1. The raised failure causes one reload; that reload fails as well and must
    // not start another, or the two would repeat without end.
    for (auto& c : AdsSdk::calls()) caches += c == "cache(3)";
    EXPECT_EQ(caches, 1);
}
