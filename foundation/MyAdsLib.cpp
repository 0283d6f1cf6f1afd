/*
 * Passes ad requests from the game to the SDK and brings the SDK's events back to the main thread.
 * A rewarded request is stored in g_reward, the SDK is asked to show the video, and the event that
 * follows is queued and ends in deliver, which empties the slot and calls the handler.
 * Interstitials have no handler; they depend on the time of the last finished rewarded video and
 * on a flag that allows one reload. One component at a time is the singleton, and it must have
 * gone through start before ads can load.
 */
#include "foundation/MyAdsLib.h"

#include "foundation/ProjectConfig.h"
#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/core/Prefs.h"
#include "host/core/Screen.h"
#include "host/core/Text.h"

using host::AdsSdk;
using host::Log;
namespace ads = host::ads;

// The negative start value lets the first interstitial through without waiting; a finished
// rewarded video replaces it with the current time.
float MyAdsLib::LastAdTime = -1;
float MyAdsLib::AdInterval = 300;
host::Ref<MyAdsLib> MyAdsLib::s_singleton;

namespace {

// The rewarded request waiting for its outcome. Main thread only.
struct PendingReward {
    bool pending = false;
    MyAdsLib::AdResultHandler handler;
    // Tells a request made without an owner from one whose owner has died, since the reference is
    // empty in both cases. Only the second is dropped without calling the handler.
    bool bound = false;
    host::Ref<host::Component> owner;
};
// There is a single slot, so one request can wait at a time.
PendingReward g_reward;

}  // namespace

std::string MyAdsConfig::adsID() {
    return CurrentProjectName::current == ProjectName::TestAllFeatures ? "1000001" : "101";
}

std::string MyAdsConfig::appKey() {
    // Trimmed so that a line break at the end of the file does not become part of the key. A file
    // that cannot be read gives an empty string instead of an error.
    auto text = host::Files::readText(host::Files::join(host::Paths::dataFolder(), "ads.key"), 4096);
    return text ? std::string(host::text::trim(*text)) : std::string();
}

// Null before the first awake and again once the component is gone, so callers have to test it.
MyAdsLib* MyAdsLib::Singleton() {
    return s_singleton.get();
}

void MyAdsLib::ensureExistsAds() {
    // An instance made by allocIfNeeded counts too: while it lives, no second one is created to
    // outlast the scene.
    if (Singleton()) return;
    host::SceneObject* obj = host::world().createObject("MyAdsLib");
    host::world().keepAcrossLoads(obj);
    obj->addComponent<MyAdsLib>();  // the host's main-thread queue always exists
}

void MyAdsLib::allocIfNeeded() {
    if (Singleton()) return;
    host::world().createObject("AdsLib")->addComponent<MyAdsLib>();
}

void MyAdsLib::awake() {
    // The component that woke last becomes the singleton, which is why onDestroy checks before it
    // clears the reference.
    s_singleton = this;
    AdsSdk::requestAndroidMPermissions(this);
}

void MyAdsLib::start() {
    Log::info("MyAdsLib: using ads id: " + MyAdsConfig::adsID());
    // The settings down to the banner background are made before initialize, so they are in place
    // when the SDK starts loading ads.
    AdsSdk::disableNetwork("appnext");
    AdsSdk::disableNetwork("amazon_ads", ads::kBanner);
    AdsSdk::disableLocationPermissionCheck();
    AdsSdk::disableWriteExternalStoragePermissionCheck();
    AdsSdk::setTriggerOnLoadedOnPrecache(ads::kInterstitial, true);
    AdsSdk::setChildDirectedTreatment(false);
    AdsSdk::muteVideosIfCallsMuted(true);
    AdsSdk::setAutoCache(ads::kRewardedVideo, true);
    AdsSdk::setAutoCache(ads::kInterstitial, true);
    AdsSdk::setAutoCache(ads::kBannerTop, true);
    AdsSdk::setSmartBanners(true);
    AdsSdk::setBannerBackground(false);
    // Consent only when the player agreed: an absent answer is no consent.
    bool consent = host::Prefs::getInt("AgreedGDPR", 0) == 1;
    AdsSdk::initialize(MyAdsConfig::appKey(), ads::kInterstitial | ads::kBannerTop | ads::kRewardedVideo,
                       consent);
    AdsSdk::setBannerCallbacks(this);
    AdsSdk::setInterstitialCallbacks(this);
    AdsSdk::setRewardedVideoCallbacks(this);
    AdsSdk::setMrecCallbacks(this);
}

void MyAdsLib::onDestroy() {
    // The SDK must not call a component that is going away, so it is unregistered first. The
    // singleton is cleared only if no newer component has taken its place.
    AdsSdk::removeListener(this);
    if (s_singleton.get() == this) s_singleton.reset();
}

MyAdsLib::~MyAdsLib() {
    // Repeats the removal for a component that is destructed without onDestroy having run.
    AdsSdk::removeListener(this);
}

void MyAdsLib::queue(std::function<void()> action) {
    // The reference to this component travels with the action, so the queue knows whom it belongs
    // to.
    host::World::enqueue(host::Ref<host::Component>(this), std::move(action));
}

void MyAdsLib::deliver(MyAdResult result) {
    if (!g_reward.pending) return;  // a stray or late event: no request waits
    // The request is moved out and the slot emptied before the handler runs. The handler may
    // therefore ask for another video at once without losing that request, and a second event for
    // the old one finds nothing pending.
    PendingReward r = std::move(g_reward);
    g_reward = {};
    if (r.bound && !r.owner) return;  // its object is gone
    if (r.handler) r.handler(result);
}

void MyAdsLib::showRewardVideo(AdResultHandler handler, host::Component* owner) {
    // Filled in before the SDK is asked, so the request is already waiting when an outcome
    // arrives.
    g_reward.pending = true;
    g_reward.handler = std::move(handler);
    g_reward.bound = owner != nullptr;
    g_reward.owner = host::Ref<host::Component>(owner);
    Log::info("MyAdsLib::showRewardedVideo_APPO: called!");
    // A video that is only a precache counts as not ready. In that case Failed is queued rather
    // than delivered here, so the handler never runs inside the caller's own call.
    if (AdsSdk::isLoaded(ads::kRewardedVideo) && !AdsSdk::isPrecache(ads::kRewardedVideo)) {
        AdsSdk::show(ads::kRewardedVideo, "rewarded_video");
        return;
    }
    // Nothing to show: the caller still hears an outcome.
    host::World::enqueue([] { deliver(MyAdResult::Failed); });
}

bool MyAdsLib::isRewardedVideoPending() {
    // True from showRewardVideo until deliver takes the request, so a caller can look before
    // asking again.
    return g_reward.pending;
}

bool MyAdsLib::CanShowNormalAd() {
    // With the last video at 100 s and an interval of 300 s, the answer is no at 399 s and yes at
    // 400 s.
    return LastAdTime < 0 || host::Time::realtimeSinceStartup() - LastAdTime >= AdInterval;
}

void MyAdsLib::showNormalAddIfCanWithRandomChance(int) {
    if (CanShowNormalAd()) showNormalAd();
}

void MyAdsLib::showNormalAd() {
    // Each call allows one more reload after a failed load. The interval is not tested here;
    // callers who want it go through showNormalAddIfCanWithRandomChance.
    if (MyAdsLib* m = Singleton()) m->canRetryLoadInterstitialAd = true;
    Log::info("[AdsFramework::showInterstitial] now will check conditions");
    if (!AdsSdk::isLoaded(ads::kInterstitial)) {
        Log::info("[AdsFramework::showInterstitial] not loaded");
        return;
    }
    Log::info("[AdsFramework::showInterstitial] loaded");
    if (AdsSdk::isPrecache(ads::kInterstitial)) {
        Log::info("[AdsFramework::showInterstitial] not precached");
        return;
    }
    Log::info("[AdsFramework::showInterstitial] calling sohw");
    AdsSdk::show(ads::kInterstitial, "interstitial");
}

void MyAdsLib::showBanner() {
    AdsSdk::show(ads::kBannerBottom, "banner_button_click");
}
void MyAdsLib::showBannerView() {
    // Placed at nine tenths of the screen height: 1080 gives 1080 - 108 = 972.
    AdsSdk::showBannerView(host::Screen::height() - host::Screen::height() / 10, ads::kHorizontalCenter,
                           "banner_view");
}
void MyAdsLib::showMrecView() {
    AdsSdk::showMrecView(host::Screen::height() - host::Screen::height() / 10, ads::kHorizontalCenter,
                         "mrec_view");
}
void MyAdsLib::hideBanner() {
    AdsSdk::hide(ads::kBanner);
}
void MyAdsLib::hideBannerView() {
    AdsSdk::hideBannerView();
}
void MyAdsLib::hideMrecView() {
    AdsSdk::hideMrecView();
}

void MyAdsLib::HideBottomBanner() {
    // The show calls use different banner forms, so the view and the three banner types are all
    // hidden. The medium rectangle is left alone.
    AdsSdk::hideBannerView();
    AdsSdk::hide(ads::kBannerTop);
    AdsSdk::hide(ads::kBanner);
    AdsSdk::hide(ads::kBannerBottom);
}

void MyAdsLib::onApplicationFocus(bool hasFocus) {
    host::Scene* s = host::world().activeScene();
    // Having no active scene counts as being outside the main menu, so the banner is hidden then
    // too.
    if (hasFocus && (!s || s->name() != "MainMenu")) HideBottomBanner();
}

// ---- events (SDK thread: only log lines here, the rest is queued) ----

void MyAdsLib::writeExternalStorageResponse(int r) {
    Log::info(r == 0 ? "WRITE_EXTERNAL_STORAGE permission granted"
                     : "WRITE_EXTERNAL_STORAGE permission grant refused");
}
void MyAdsLib::accessCoarseLocationResponse(int r) {
    Log::info(r == 0 ? "ACCESS_COARSE_LOCATION permission granted"
                     : "ACCESS_COARSE_LOCATION permission grant refused");
}

// Puts the game back to normal speed after an ad event, whatever the scale was before. Handed to
// queue(), so it runs on the main thread.
static void timeScaleOne() {
    host::Time::setTimeScale(1.0f);
}

void MyAdsLib::onInterstitialLoaded(bool) {
    queue([] {});
}
void MyAdsLib::onInterstitialFailedToLoad() {
    queue([this] {
        // The first failure clears the flag and loads again; a second one stops here until
        // showNormalAd sets the flag. Without it, a device that cannot load ads would retry
        // endlessly. This queued action is the one that touches the component itself, so it needs
        // the owner that queue() passes along.
        if (!canRetryLoadInterstitialAd) return;
        canRetryLoadInterstitialAd = false;
        AdsSdk::cache(ads::kInterstitial);
    });
}
void MyAdsLib::onInterstitialShown() {
    queue(timeScaleOne);
}
void MyAdsLib::onInterstitialClosed() {
    queue(timeScaleOne);
}
void MyAdsLib::onInterstitialClicked() {
    queue(timeScaleOne);
}
void MyAdsLib::onInterstitialExpired() {
    queue(timeScaleOne);
}
void MyAdsLib::onBannerShown() {
    queue([] {});
}
void MyAdsLib::onBannerExpired() {
    queue([] {});
}
void MyAdsLib::onMrecLoaded(bool) {
    Log::info("mrec loaded");
}
void MyAdsLib::onMrecFailedToLoad() {
    Log::info("mrec failed");
}
void MyAdsLib::onMrecShown() {
    Log::info("mrec opened");
}
void MyAdsLib::onMrecClicked() {
    Log::info("mrec clicked");
}
void MyAdsLib::onMrecExpired() {
    Log::info("mrec expired");
}
void MyAdsLib::onNonSkippableVideoLoaded(bool) {
    Log::info("NonSkippable Video loaded");
}
void MyAdsLib::onNonSkippableVideoFailedToLoad() {
    Log::info("NonSkippable Video failed to load");
}
void MyAdsLib::onNonSkippableVideoShown() {
    Log::info("NonSkippable Video opened");
}
void MyAdsLib::onNonSkippableVideoFinished() {
    Log::info("NonSkippable Video finished");
}
void MyAdsLib::onNonSkippableVideoClosed(bool finished) {
    Log::info(std::string("NonSkippable Video, finished:") + host::text::formatBool(finished));
}
void MyAdsLib::onNonSkippableVideoExpired() {
    Log::info("NonSkippable Video expired");
}

void MyAdsLib::onRewardedVideoLoaded(bool) {
    queue([] {});
}
void MyAdsLib::onRewardedVideoFailedToLoad() {
    queue([] {
        Log::info("MyAdsLib::MainThread_onRewardedVideoFailedToLoad");
        // Automatic caching can fail while nobody is waiting, and deliver then ignores the event.
        // If a request does wait, it ends as failed.
        deliver(MyAdResult::Failed);
    });
}
void MyAdsLib::onRewardedVideoShowFailed() {
    Log::info("MyAdsLib::onRewardedVideoShowFailed");
    queue([] {
        timeScaleOne();
        deliver(MyAdResult::Failed);  // nothing was shown: the request still ends
    });
}
void MyAdsLib::onRewardedVideoFinished(double, std::string) {
    Log::info("MyAdsLib::onRewardedVideoFinished");
    queue([] {
        Log::info("MyAdsLib::MainThread_onRewardedVideoFinished");
        timeScaleOne();
        // Set before the handler is called, so a CanShowNormalAd inside it already sees the new
        // time. It is set even when no request waits.
        LastAdTime = host::Time::realtimeSinceStartup();
        deliver(MyAdResult::Finished);
    });
}
void MyAdsLib::onRewardedVideoClosed(bool finished) {
    // Closed before the end: the request ends as skipped. After a finish nothing waits any more.
    if (!finished) queue([] { deliver(MyAdResult::Skipped); });
}
void MyAdsLib::onRewardedVideoExpired() {
    Log::info("MyAdsLib::onRewardedVideoExpired");
    queue(timeScaleOne);
}
void MyAdsLib::onRewardedVideoClicked() {
    queue([] {
        timeScaleOne();
        Log::info("MyAdsLib::onRewardedVideoClicked");
    });
}

HOST_REGISTER(MyAdsLib)

void MyAdsLib::updateConsent(bool consent) {
    // The answer is not stored here. start() reads AgreedGDPR from the preferences, so it has to
    // be saved there as well to hold at the next launch.
    AdsSdk::updateConsent(consent);
}
