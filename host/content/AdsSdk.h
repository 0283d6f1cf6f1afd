// The advertising SDK stand-in: the calls the game's ad wrapper makes and the 34 events it
// listens to, delivered on the stand-in's own thread. On the desktop a rewarded video "plays"
// for a set time and finishes, an interstitial shows and closes. Tests set what each call
// answers, including failing or never answering. Thread-safe.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

namespace ads {
constexpr int kInterstitial = 3;
constexpr int kBanner = 4;
constexpr int kBannerBottom = 8;
constexpr int kBannerTop = 16;
constexpr int kRewardedVideo = 128;
constexpr int kMrec = 256;
constexpr int kNonSkippableVideo = 512;
constexpr int kHorizontalCenter = -2;
}  // namespace ads

// Every event the SDK raises, in slot order. Called on the stand-in's thread.
class AdsListener {
public:
    virtual ~AdsListener() = default;
    virtual void writeExternalStorageResponse(int) {}
    virtual void accessCoarseLocationResponse(int) {}
    virtual void onInterstitialLoaded(bool) {}
    virtual void onInterstitialFailedToLoad() {}
    virtual void onInterstitialShowFailed() {}
    virtual void onInterstitialShown() {}
    virtual void onInterstitialClosed() {}
    virtual void onInterstitialClicked() {}
    virtual void onInterstitialExpired() {}
    virtual void onBannerLoaded(int, bool) {}
    virtual void onBannerFailedToLoad() {}
    virtual void onBannerShown() {}
    virtual void onBannerClicked() {}
    virtual void onBannerExpired() {}
    virtual void onMrecLoaded(bool) {}
    virtual void onMrecFailedToLoad() {}
    virtual void onMrecShown() {}
    virtual void onMrecClicked() {}
    virtual void onMrecExpired() {}
    virtual void onNonSkippableVideoLoaded(bool) {}
    virtual void onNonSkippableVideoFailedToLoad() {}
    virtual void onNonSkippableVideoShowFailed() {}
    virtual void onNonSkippableVideoShown() {}
    virtual void onNonSkippableVideoFinished() {}
    virtual void onNonSkippableVideoClosed(bool) {}
    virtual void onNonSkippableVideoExpired() {}
    virtual void onRewardedVideoLoaded(bool) {}
    virtual void onRewardedVideoFailedToLoad() {}
    virtual void onRewardedVideoShowFailed() {}
    virtual void onRewardedVideoShown() {}
    virtual void onRewardedVideoFinished(double, std::string) {}
    virtual void onRewardedVideoClosed(bool) {}
    virtual void onRewardedVideoExpired() {}
    virtual void onRewardedVideoClicked() {}
};

enum class AdsCallMode {
    Normal,
    Fail,    // answers with the call's failure event
    Silent,  // never answers
};

enum class AdsVideoOutcome { Finished, Failed, Skipped, None };

// What the stand-in does; the default is a working desktop flow.
struct AdsBehaviour {
    AdsVideoOutcome rewardedOutcome = AdsVideoOutcome::Finished;
    double videoSeconds = 1.0;      // how long a video or interstitial "plays" [Units: s]
    bool rewardedAvailable = true;  // a rewarded video loads after initialise
    bool interstitialAvailable = true;
    bool rewardedPrecache = false;  // what isPrecache answers
    bool interstitialPrecache = false;
};

class AdsSdk {
public:
    // ---- set-up (recorded in order) ----
    static void requestAndroidMPermissions(AdsListener* listener);  // answers 0 for both
    static void disableNetwork(const std::string& network);
    static void disableNetwork(const std::string& network, int adTypes);
    static void disableLocationPermissionCheck();
    static void disableWriteExternalStoragePermissionCheck();
    static void setTriggerOnLoadedOnPrecache(int adTypes, bool on);
    static void setChildDirectedTreatment(bool on);
    static void muteVideosIfCallsMuted(bool on);
    static void setAutoCache(int adTypes, bool on);
    static void setSmartBanners(bool on);
    static void setBannerBackground(bool on);
    static void initialize(const std::string& appKey, int adTypes,
                           bool consent);  // the key is never recorded
    static void updateConsent(bool consent);   // the player's answer, after start
    static void setBannerCallbacks(AdsListener* l);
    static void setInterstitialCallbacks(AdsListener* l);
    static void setRewardedVideoCallbacks(AdsListener* l);
    static void setMrecCallbacks(AdsListener* l);
    static void setNonSkippableVideoCallbacks(AdsListener* l);
    static void removeListener(AdsListener* l);  // waits for a delivery to it in progress

    // ---- ads ----
    static bool isLoaded(int adTypes);
    static bool isPrecache(int adTypes);
    static bool show(int adTypes, const std::string& placement);
    static bool showBannerView(int y, int x, const std::string& placement);
    static bool showMrecView(int y, int x, const std::string& placement);
    static void hide(int adTypes);
    static void hideBannerView();
    static void hideMrecView();
    static void cache(int adTypes);

    // ---- control and inspection (tools, tests) ----
    static void reset();  // forgets calls, listeners, state and pending events
    static void setBehaviour(const AdsBehaviour& b);
    static AdsBehaviour behaviour();
    static void setCallMode(const std::string& call, AdsCallMode mode, int adType = -1);  // -1: any type
    static std::vector<std::string> calls();  // e.g. "setAutoCache(128, True)"
    static bool initialized();
    static bool consentGiven();
    static void waitIdle();  // blocks until no event is due or being delivered
    // Raises an event on the stand-in's thread as the SDK would (tests: late and stray events).
    static void raise(int adType, std::function<void(AdsListener&)> event);
};

}  // namespace host
