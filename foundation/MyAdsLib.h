// The advertising wrapper: the game's only contact with the ads SDK. It configures and starts
// the SDK with the player's consent, shows rewarded videos and reports each one's outcome once,
// on the main thread, and offers interstitial, banner and medium-rectangle calls.
#pragma once

#include <functional>
#include <string>

#include "host/content/AdsSdk.h"
#include "host/core/World.h"

#define MY_AD_RESULT_LIST(X) X(Bad, 0) X(Finished, 1) X(Skipped, 2) X(Failed, 3)
HOST_ENUM(MyAdResult, int32_t, MY_AD_RESULT_LIST)

struct MyAdsConfig {
    static std::string adsID();  // the ad-service id start-up logs
    // The application key, from the uncommitted file "ads.key" in the data folder; never logged.
    static std::string appKey();
};

class MyAdsLib : public host::Component, public host::AdsListener {
    HOST_COMPONENT(MyAdsLib, host::Component)
public:
    using AdResultHandler = std::function<void(MyAdResult)>;

    static float LastAdTime;  // real seconds since start-up; -1 for never
    static float AdInterval;  // [Units: s]
    bool canRetryLoadInterstitialAd = true;

    static MyAdsLib* Singleton();
    static void ensureExistsAds();  // "MyAdsLib", kept across loads
    static void allocIfNeeded();    // "AdsLib", ends with its scene
    // One outcome per request, on the main thread; nothing when `owner` is gone by then.
    static void showRewardVideo(AdResultHandler handler, host::Component* owner = nullptr);
    static bool isRewardedVideoPending();  // a request still waits for its outcome
    static void updateConsent(bool consent);  // tells the SDK the player's answer at once
    static bool CanShowNormalAd();
    static void showNormalAddIfCanWithRandomChance(int chance);
    static void showNormalAd();
    static void HideBottomBanner();
    void showBanner();
    void showBannerView();
    void showMrecView();
    void hideBanner();
    void hideBannerView();
    void hideMrecView();
    void onApplicationFocus(bool hasFocus) override;  // the window back end calls it

    void awake() override;
    void start() override;
    void onDestroy() override;
    ~MyAdsLib() override;

    // SDK events, on the SDK's thread.
    void writeExternalStorageResponse(int r) override;
    void accessCoarseLocationResponse(int r) override;
    void onInterstitialLoaded(bool) override;
    void onInterstitialFailedToLoad() override;
    void onInterstitialShown() override;
    void onInterstitialClosed() override;
    void onInterstitialClicked() override;
    void onInterstitialExpired() override;
    void onBannerShown() override;
    void onBannerExpired() override;
    void onMrecLoaded(bool) override;
    void onMrecFailedToLoad() override;
    void onMrecShown() override;
    void onMrecClicked() override;
    void onMrecExpired() override;
    void onNonSkippableVideoLoaded(bool) override;
    void onNonSkippableVideoFailedToLoad() override;
    void onNonSkippableVideoShown() override;
    void onNonSkippableVideoFinished() override;
    void onNonSkippableVideoClosed(bool finished) override;
    void onNonSkippableVideoExpired() override;
    void onRewardedVideoLoaded(bool) override;
    void onRewardedVideoFailedToLoad() override;
    void onRewardedVideoShowFailed() override;
    void onRewardedVideoFinished(double amount, std::string name) override;
    void onRewardedVideoClosed(bool finished) override;
    void onRewardedVideoExpired() override;
    void onRewardedVideoClicked() override;

private:
    void queue(std::function<void()> action);  // runs on the main thread in a later frame
    static void deliver(MyAdResult result);    // main thread: the pending request's one outcome

    static host::Ref<MyAdsLib> s_singleton;
};
