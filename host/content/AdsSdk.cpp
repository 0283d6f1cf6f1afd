/*
 * Imitates an advertising SDK in process: calls are logged as text, and their answers come back as
 * timed events on one worker thread. A typical call locks the shared Sdk state, logs itself, looks
 * up its answer mode, updates the loaded flags and posts events to a route. The worker later takes
 * the earliest due event, looks up that route's listener and runs it. Two locks divide the work:
 * mutex guards the state, delivery is held while an event runs, and where both are held, delivery
 * is taken first.
 */
#include "host/content/AdsSdk.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <queue>
#include <thread>

#include "host/core/Text.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPermissions = -100;  // routing key of the permission listener

struct Pending {
    Clock::time_point due;
    uint64_t seq;
    int route;
    std::function<void(AdsListener&)> event;
    // Ordering for a min-heap: std::greater puts the earliest due time on top. Equal times fall
    // back to seq, so such events still run in posting order.
    bool operator>(const Pending& o) const { return due != o.due ? due > o.due : seq > o.seq; }
};

struct Sdk {
    std::mutex mutex;     // state, queue, calls
    std::mutex delivery;  // held while an event runs
    std::condition_variable wake, idle;
    std::priority_queue<Pending, std::vector<Pending>, std::greater<>> queue;
    uint64_t seq = 0;
    // Covers the gap between popping an event and finishing it: the queue may already be empty
    // then, but waitIdle must not return yet.
    bool delivering = false;
    std::thread worker;
    std::vector<std::string> calls;
    std::map<int, AdsListener*> listeners;  // route -> listener
    std::map<std::pair<std::string, int>, AdsCallMode> modes;
    AdsBehaviour behaviour;
    bool initialized = false, consent = false;
    int autoCache = 0;
    bool rewardedLoaded = false, interstitialLoaded = false;

    static Sdk& get() {
        static Sdk* s = new Sdk;  // leaked: its thread may outlive statics
        return *s;
    }

    void record(std::string call) { calls.push_back(std::move(call)); }

    // Caller holds mutex. An entry for exactly this type wins over the -1 entry, and no entry
    // means Normal. With show set to Fail for 128 and Silent for -1, show(128) fails and show(3)
    // stays silent. The type is compared whole, not bit by bit, so show(131) gets the -1 entry
    // too.
    AdsCallMode mode(const std::string& call, int type) {
        if (auto it = modes.find({call, type}); it != modes.end()) return it->second;
        if (auto it = modes.find({call, -1}); it != modes.end()) return it->second;
        return AdsCallMode::Normal;
    }

    // Caller holds `mutex`.
    void post(int route, double delaySeconds, std::function<void(AdsListener&)> event) {
        auto due = Clock::now() +
                   std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delaySeconds));
        queue.push({due, seq++, route, std::move(event)});
        // The thread starts with the first event. It blocks on mutex until the posting call
        // releases it, so it can't deliver before that call has finished changing the state.
        if (!worker.joinable()) worker = std::thread([this] { run(); });
        wake.notify_all();
    }

    // Worker loop; never returns. It gives up mutex to wait and to deliver, and looks at the queue
    // afresh after every wake, so spurious wakes and newly posted earlier events need no special
    // case.
    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            if (queue.empty()) {
                idle.notify_all();
                wake.wait(lock);
                continue;
            }
            auto due = queue.top().due;
            if (Clock::now() < due) {
                wake.wait_until(lock, due);
                continue;
            }
            // Copied because top() gives only a const reference, and pop then destroys the
            // original.
            Pending p = queue.top();
            queue.pop();
            delivering = true;
            // Released so that the event can call back into AdsSdk without deadlocking.
            lock.unlock();
            {
                // Taken before the listener lookup and held through the event, so removeListener
                // can't return between the two. The lookup happens now rather than at posting, so
                // a listener set or removed meanwhile counts.
                std::lock_guard<std::mutex> d(delivery);
                AdsListener* l = nullptr;
                {
                    std::lock_guard<std::mutex> g(mutex);
                    if (auto it = listeners.find(p.route); it != listeners.end()) l = it->second;
                }
                if (l) p.event(*l);
            }
            lock.lock();
            delivering = false;
        }
    }
};

// Reduces a mask of ad types to one route; the first match in this order wins. 131 holds both 128
// and 3 and goes to the rewarded route, 2 shares a bit with kInterstitial (3) and goes there, 16
// matches no test and goes to kBanner.
int routeOf(int adTypes) {
    if (adTypes & ads::kRewardedVideo) return ads::kRewardedVideo;
    if (adTypes & ads::kInterstitial) return ads::kInterstitial;
    if (adTypes & ads::kMrec) return ads::kMrec;
    if (adTypes & ads::kNonSkippableVideo) return ads::kNonSkippableVideo;
    return ads::kBanner;
}

std::string b(bool v) {
    return text::formatBool(v);
}

}  // namespace

// Stores the listener even when nothing will be answered. Normal sends 0 to both permission
// events, Fail sends -1.
void AdsSdk::requestAndroidMPermissions(AdsListener* listener) {
    Sdk& s = Sdk::get();
    std::lock_guard<std::mutex> g(s.mutex);
    s.record("requestAndroidMPermissions");
    s.listeners[kPermissions] = listener;
    AdsCallMode m = s.mode("requestAndroidMPermissions", -1);
    if (m == AdsCallMode::Silent || !listener) return;
    int answer = m == AdsCallMode::Fail ? -1 : 0;
    s.post(kPermissions, 0, [answer](AdsListener& l) { l.writeExternalStorageResponse(answer); });
    s.post(kPermissions, 0, [answer](AdsListener& l) { l.accessCoarseLocationResponse(answer); });
}

// A macro rather than a function because it declares s and g in the calling method: the lock then
// lasts to the end of that method and covers the state changes and posts after the log entry.
// Logging comes before the mode check, so silent and failing calls appear in calls() too.
#define ADS_RECORD(text)                    \
    Sdk& s = Sdk::get();                    \
    std::lock_guard<std::mutex> g(s.mutex); \
    s.record(text)

void AdsSdk::disableNetwork(const std::string& network) {
    ADS_RECORD("disableNetwork(" + network + ")");
}
void AdsSdk::disableNetwork(const std::string& network, int adTypes) {
    ADS_RECORD("disableNetwork(" + network + ", " + std::to_string(adTypes) + ")");
}
void AdsSdk::disableLocationPermissionCheck() {
    ADS_RECORD("disableLocationPermissionCheck");
}
void AdsSdk::disableWriteExternalStoragePermissionCheck() {
    ADS_RECORD("disableWriteExternalStoragePermissionCheck");
}
void AdsSdk::setTriggerOnLoadedOnPrecache(int adTypes, bool on) {
    ADS_RECORD("setTriggerOnLoadedOnPrecache(" + std::to_string(adTypes) + ", " + b(on) + ")");
}
void AdsSdk::setChildDirectedTreatment(bool on) {
    ADS_RECORD("setChildDirectedTreatment(" + b(on) + ")");
}
void AdsSdk::muteVideosIfCallsMuted(bool on) {
    ADS_RECORD("muteVideosIfCallsMuted(" + b(on) + ")");
}
void AdsSdk::setAutoCache(int adTypes, bool on) {
    ADS_RECORD("setAutoCache(" + std::to_string(adTypes) + ", " + b(on) + ")");
    // Bits are added and removed independently: turning on 128 and then 3 gives 131, and turning
    // 128 off again leaves 3.
    if (on)
        s.autoCache |= adTypes;
    else
        s.autoCache &= ~adTypes;
}
void AdsSdk::setSmartBanners(bool on) {
    ADS_RECORD("setSmartBanners(" + b(on) + ")");
}
void AdsSdk::setBannerBackground(bool on) {
    ADS_RECORD("setBannerBackground(" + b(on) + ")");
}

void AdsSdk::updateConsent(bool consent) {
    ADS_RECORD("updateConsent(" + b(consent) + ")");
    s.consent = consent;
}

// Sets the loaded flags at once, before the events are delivered. With adTypes 147 (128 + 16 + 3)
// in Normal mode, three events are posted, in the order rewarded, interstitial, banner.
void AdsSdk::initialize(const std::string& appKey, int adTypes, bool consent) {
    ADS_RECORD("initialize(" + std::to_string(adTypes) + ", " + b(consent) + ")");
    (void)appKey;
    AdsCallMode m = s.mode("initialize", -1);
    if (m == AdsCallMode::Silent) return;
    // Set in Fail mode too: the SDK then counts as started and only its ads fail to load.
    s.initialized = true;
    s.consent = consent;
    bool fail = m == AdsCallMode::Fail;
    if (adTypes & ads::kRewardedVideo) {
        s.rewardedLoaded = !fail && s.behaviour.rewardedAvailable;
        if (s.rewardedLoaded) {
            // Copied into the event, so a later setBehaviour doesn't change an event already
            // posted.
            bool pre = s.behaviour.rewardedPrecache;
            s.post(ads::kRewardedVideo, 0, [pre](AdsListener& l) { l.onRewardedVideoLoaded(pre); });
        } else {
            s.post(ads::kRewardedVideo, 0, [](AdsListener& l) { l.onRewardedVideoFailedToLoad(); });
        }
    }
    if (adTypes & ads::kInterstitial) {
        s.interstitialLoaded = !fail && s.behaviour.interstitialAvailable;
        if (s.interstitialLoaded) {
            bool pre = s.behaviour.interstitialPrecache;
            s.post(ads::kInterstitial, 0, [pre](AdsListener& l) { l.onInterstitialLoaded(pre); });
        } else {
            s.post(ads::kInterstitial, 0, [](AdsListener& l) { l.onInterstitialFailedToLoad(); });
        }
    }
    if (adTypes & ads::kBannerTop) {
        if (fail)
            s.post(ads::kBanner, 0, [](AdsListener& l) { l.onBannerFailedToLoad(); });
        else
            s.post(ads::kBanner, 0, [](AdsListener& l) { l.onBannerLoaded(50, false); });
    }
}

// Like the other callback setters, this also redirects events already queued, and it doesn't wait
// for an event still running on the old listener; removeListener does.
void AdsSdk::setBannerCallbacks(AdsListener* l) {
    ADS_RECORD("setBannerCallbacks");
    s.listeners[ads::kBanner] = l;
}
void AdsSdk::setInterstitialCallbacks(AdsListener* l) {
    ADS_RECORD("setInterstitialCallbacks");
    s.listeners[ads::kInterstitial] = l;
}
void AdsSdk::setRewardedVideoCallbacks(AdsListener* l) {
    ADS_RECORD("setRewardedVideoCallbacks");
    s.listeners[ads::kRewardedVideo] = l;
}
void AdsSdk::setMrecCallbacks(AdsListener* l) {
    ADS_RECORD("setMrecCallbacks");
    s.listeners[ads::kMrec] = l;
}
void AdsSdk::setNonSkippableVideoCallbacks(AdsListener* l) {
    ADS_RECORD("setNonSkippableVideoCallbacks");
    s.listeners[ads::kNonSkippableVideo] = l;
}

// Clears the listener from every route it is on and returns once no queued event can reach it.
// Must not be called from inside an event: the worker holds delivery there and would wait on
// itself.
void AdsSdk::removeListener(AdsListener* l) {
    Sdk& s = Sdk::get();
    std::lock_guard<std::mutex> d(s.delivery);  // no delivery to it runs past this line
    std::lock_guard<std::mutex> g(s.mutex);
    for (auto& [route, listener] : s.listeners)
        if (listener == l) listener = nullptr;
}

// False until initialize has run. Rewarded is tested first, so a mask of 131 answers for rewarded
// alone. Types other than these two have no flag and count as loaded once initialized.
bool AdsSdk::isLoaded(int adTypes) {
    Sdk& s = Sdk::get();
    std::lock_guard<std::mutex> g(s.mutex);
    if (!s.initialized) return false;
    if (adTypes & ads::kRewardedVideo) return s.rewardedLoaded;
    if (adTypes & ads::kInterstitial) return s.interstitialLoaded;
    return true;
}

bool AdsSdk::isPrecache(int adTypes) {
    Sdk& s = Sdk::get();
    std::lock_guard<std::mutex> g(s.mutex);
    if (adTypes & ads::kRewardedVideo) return s.behaviour.rewardedPrecache;
    if (adTypes & ads::kInterstitial) return s.behaviour.interstitialPrecache;
    return false;
}

// For rewarded videos and interstitials, false comes with a show-failed event, when the mode is
// Fail or nothing is loaded. Silent returns true but posts nothing and leaves the loaded flag
// alone.
bool AdsSdk::show(int adTypes, const std::string& placement) {
    ADS_RECORD("show(" + std::to_string(adTypes) + ", " + placement + ")");
    AdsCallMode m = s.mode("show", adTypes);
    if (m == AdsCallMode::Silent) return true;
    double t = s.behaviour.videoSeconds;
    bool reload = (s.autoCache & adTypes) != 0;
    if (adTypes & ads::kRewardedVideo) {
        if (m == AdsCallMode::Fail || !s.rewardedLoaded) {
            s.post(ads::kRewardedVideo, 0, [](AdsListener& l) { l.onRewardedVideoShowFailed(); });
            return false;
        }
        // One load serves one show: the next one fails unless the flag has been set again, by the
        // reload below, cache or initialize.
        s.rewardedLoaded = false;
        s.post(ads::kRewardedVideo, 0, [](AdsListener& l) { l.onRewardedVideoShown(); });
        switch (s.behaviour.rewardedOutcome) {
            case AdsVideoOutcome::Finished:
                // Finished is posted before closed with the same delay; seq keeps that order even
                // if both get the same due time.
                s.post(ads::kRewardedVideo, t,
                       [](AdsListener& l) { l.onRewardedVideoFinished(1.0, "reward"); });
                s.post(ads::kRewardedVideo, t, [](AdsListener& l) { l.onRewardedVideoClosed(true); });
                break;
            case AdsVideoOutcome::Skipped:
                s.post(ads::kRewardedVideo, t, [](AdsListener& l) { l.onRewardedVideoClosed(false); });
                break;
            case AdsVideoOutcome::Failed:
                s.post(ads::kRewardedVideo, t, [](AdsListener& l) { l.onRewardedVideoFailedToLoad(); });
                break;
            case AdsVideoOutcome::None:
                // The video never ends: no closing event is posted and the reload below is
                // skipped.
                return true;
        }
        if (reload && s.behaviour.rewardedAvailable) {
            s.rewardedLoaded = true;
            bool pre = s.behaviour.rewardedPrecache;
            s.post(ads::kRewardedVideo, t, [pre](AdsListener& l) { l.onRewardedVideoLoaded(pre); });
        }
        return true;
    }
    if (adTypes & ads::kInterstitial) {
        if (m == AdsCallMode::Fail || !s.interstitialLoaded) {
            s.post(ads::kInterstitial, 0, [](AdsListener& l) { l.onInterstitialShowFailed(); });
            return false;
        }
        s.interstitialLoaded = false;
        s.post(ads::kInterstitial, 0, [](AdsListener& l) { l.onInterstitialShown(); });
        s.post(ads::kInterstitial, t, [](AdsListener& l) { l.onInterstitialClosed(); });
        if (reload && s.behaviour.interstitialAvailable) {
            s.interstitialLoaded = true;
            bool pre = s.behaviour.interstitialPrecache;
            s.post(ads::kInterstitial, t, [pre](AdsListener& l) { l.onInterstitialLoaded(pre); });
        }
        return true;
    }
    // Types without a rewarded or interstitial bit are answered as a banner, with only the mode
    // deciding the result.
    if (m == AdsCallMode::Fail) {
        s.post(ads::kBanner, 0, [](AdsListener& l) { l.onBannerFailedToLoad(); });
        return false;
    }
    s.post(ads::kBanner, 0, [](AdsListener& l) { l.onBannerShown(); });
    return true;
}

bool AdsSdk::showBannerView(int y, int x, const std::string& placement) {
    ADS_RECORD("showBannerView(" + std::to_string(y) + ", " + std::to_string(x) + ", " + placement + ")");
    AdsCallMode m = s.mode("showBannerView", -1);
    if (m == AdsCallMode::Silent) return true;
    if (m == AdsCallMode::Fail) {
        s.post(ads::kBanner, 0, [](AdsListener& l) { l.onBannerFailedToLoad(); });
        return false;
    }
    s.post(ads::kBanner, 0, [](AdsListener& l) { l.onBannerShown(); });
    return true;
}

bool AdsSdk::showMrecView(int y, int x, const std::string& placement) {
    ADS_RECORD("showMrecView(" + std::to_string(y) + ", " + std::to_string(x) + ", " + placement + ")");
    AdsCallMode m = s.mode("showMrecView", -1);
    if (m == AdsCallMode::Silent) return true;
    if (m == AdsCallMode::Fail) {
        s.post(ads::kMrec, 0, [](AdsListener& l) { l.onMrecFailedToLoad(); });
        return false;
    }
    s.post(ads::kMrec, 0, [](AdsListener& l) { l.onMrecShown(); });
    return true;
}

void AdsSdk::hide(int adTypes) {
    ADS_RECORD("hide(" + std::to_string(adTypes) + ")");
}
void AdsSdk::hideBannerView() {
    ADS_RECORD("hideBannerView");
}
void AdsSdk::hideMrecView() {
    ADS_RECORD("hideMrecView");
}

// Sets the loaded flag at once and posts the matching event. It works before initialize too,
// though isLoaded answers false until then.
void AdsSdk::cache(int adTypes) {
    ADS_RECORD("cache(" + std::to_string(adTypes) + ")");
    AdsCallMode m = s.mode("cache", adTypes);
    if (m == AdsCallMode::Silent) return;
    bool ok = m == AdsCallMode::Normal;
    if (adTypes & ads::kInterstitial) {
        ok = ok && s.behaviour.interstitialAvailable;
        s.interstitialLoaded = ok;
        bool pre = s.behaviour.interstitialPrecache;
        if (ok)
            s.post(ads::kInterstitial, 0, [pre](AdsListener& l) { l.onInterstitialLoaded(pre); });
        else
            s.post(ads::kInterstitial, 0, [](AdsListener& l) { l.onInterstitialFailedToLoad(); });
    }
    if (adTypes & ads::kRewardedVideo) {
        ok = ok && s.behaviour.rewardedAvailable;
        s.rewardedLoaded = ok;
        bool pre = s.behaviour.rewardedPrecache;
        if (ok)
            s.post(ads::kRewardedVideo, 0, [pre](AdsListener& l) { l.onRewardedVideoLoaded(pre); });
        else
            s.post(ads::kRewardedVideo, 0, [](AdsListener& l) { l.onRewardedVideoFailedToLoad(); });
    }
}

#undef ADS_RECORD

// Waits for a running event, then empties the state under both locks, so an event posted earlier
// finds no listener. The worker thread stays for later posts. Like removeListener, this must not
// be called from inside an event.
void AdsSdk::reset() {
    Sdk& s = Sdk::get();
    std::lock_guard<std::mutex> d(s.delivery);
    std::lock_guard<std::mutex> g(s.mutex);
    s.queue = {};
    s.calls.clear();
    s.listeners.clear();
    s.modes.clear();
    s.behaviour = AdsBehaviour{};
    s.initialized = s.consent = false;
    s.autoCache = 0;
    s.rewardedLoaded = s.interstitialLoaded = false;
}

void AdsSdk::setBehaviour(const AdsBehaviour& behaviour) {
    Sdk& s = Sdk::get();
    std::lock_guard<std::mutex> g(s.mutex);
    s.behaviour = behaviour;
}

AdsBehaviour AdsSdk::behaviour() {
    Sdk& s = Sdk::get();
    std::lock_guard<std::mutex> g(s.mutex);
    return s.behaviour;
}

// The name must be spelled as the method passes it to mode, for example "show" or "cache". Setting
// the same name and type again replaces the mode.
void AdsSdk::setCallMode(const std::string& call, AdsCallMode mode, int adType) {
    Sdk& s = Sdk::get();
    std::lock_guard<std::mutex> g(s.mutex);
    s.modes[{call, adType}] = mode;
}

std::vector<std::string> AdsSdk::calls() {
    Sdk& s = Sdk::get();
    std::lock_guard<std::mutex> g(s.mutex);
    return s.calls;
}

bool AdsSdk::initialized() {
    Sdk& s = Sdk::get();
    std::lock_guard<std::mutex> g(s.mutex);
    return s.initialized;
}

bool AdsSdk::consentGiven() {
    Sdk& s = Sdk::get();
    std::lock_guard<std::mutex> g(s.mutex);
    return s.consent;
}

// Waits for delayed events as well: after showing a video with videoSeconds 1.0 it returns about a
// second later. Must not be called from inside an event, since delivering stays true until that
// event returns.
void AdsSdk::waitIdle() {
    Sdk& s = Sdk::get();
    std::unique_lock<std::mutex> lock(s.mutex);
    s.idle.wait(lock, [&] { return s.queue.empty() && !s.delivering; });
}

// Goes around the call log, the modes and the loaded flags; the event runs if its route has a
// listener.
void AdsSdk::raise(int adType, std::function<void(AdsListener&)> event) {
    Sdk& s = Sdk::get();
    std::lock_guard<std::mutex> g(s.mutex);
    s.post(routeOf(adType), 0, std::move(event));
}

}  // namespace host
