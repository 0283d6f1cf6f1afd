// Downloads a list of content files one after the other into the "Bundles" folder: the HTTPS
// requests, the retries with backoff and the file writes. A file that fails for good (11 tries,
// or at once when the address is refused) is a warning, and the files after it are still fetched. The content manager owns it and runs
// its routine; the package download screen only shows its state, as an observer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/BundlesInitEvents.h"
#include "host/core/World.h"
#include "host/net/Http.h"

class MapWrapper;
class BundleDownloadService;

#define DOWNLOAD_STATE_FOR_GUI_LIST(X) X(Off, 0) X(Downloading, 1) X(Done, 2)
HOST_ENUM(DownloadStateForGUI, int32_t, DOWNLOAD_STATE_FOR_GUI_LIST)

// Where a download stands, for whoever shows it.
enum class DownloadPhase {
    Off,         // never started
    Starting,    // the list was taken; the first file starts next frame
    Fetching,    // currrentTargetIndex and retryCount name the file and its failed tries
    Finalizing,  // every file is stored; the checksums are being checked again
    Ready,       // the whole list succeeded
    Failed,      // some file failed for good (the others were fetched), or the download was cut off
};

// Hears every change of a download's state as it happens. Implemented by components, which
// the service holds by weak handle.
class IBundleDownloadObserver {
public:
    virtual ~IBundleDownloadObserver() = default;
    virtual void onDownloadChanged(const BundleDownloadService& service) = 0;
};

class BundleDownloadService {
public:
    static constexpr int kMaxRetries = 10;           // a file is tried at most 11 times
    static constexpr float kFirstRetryDelay = 0.5f;  // [Units: s of real time] doubled per failed try
    static constexpr float kMaxRetryDelay = 8.0f;    // [Units: s of real time]

    // `owner` runs the routine and outlives the service; `recheck` is the owner's fast check of
    // the stored files, awaited once every file is stored.
    BundleDownloadService(host::Component& owner, std::function<host::Routine()> recheck);
    ~BundleDownloadService();  // a download still running ends as Failed for the observers
    BundleDownloadService(const BundleDownloadService&) = delete;
    BundleDownloadService& operator=(const BundleDownloadService&) = delete;

    // Nothing happens when no address is set. While a download runs the new list is refused:
    // logged, and its listener hears onDownloadError() at once.
    void begin(const std::vector<std::string>& addresses, const std::string& description,
               IMapDownloadedListener* listener);
    // The map's lighting and map files, in that order; no map is logged and fails at once.
    void beginMap(const std::shared_ptr<MapWrapper>& map, IMapDownloadedListener* listener);
    bool start();  // runs the routine over `targets`; false when already working (logged)

    const std::vector<std::string>& targets() const { return m_targets; }
    const std::string& description() const { return m_description; }
    bool bWorking() const { return m_working; }
    DownloadPhase phase() const { return m_phase; }
    DownloadStateForGUI stateForGui() const { return m_stateForGui; }
    const std::shared_ptr<host::HttpRequest>& www() const { return m_www; }  // the request in flight
    int32_t currrentTargetIndex() const { return m_index; }
    int32_t retryCount() const { return m_retries; }
    static float retryDelay(int32_t failedTries);  // [Units: s of real time] before the next try

    static void addObserver(host::Component& observer);  // must implement IBundleDownloadObserver
    static void removeObserver(host::Component& observer);

private:
    host::Routine run();
    void notify() const;
    IMapDownloadedListener* listener() const;

    host::Component& m_owner;  // borrowed: owns this service
    std::function<host::Routine()> m_recheck;
    std::vector<std::string> m_targets;
    std::string m_description;
    host::Ref<host::Component> m_listener;  // the IMapDownloadedListener of the running download
    bool m_working = false;
    DownloadPhase m_phase = DownloadPhase::Off;
    DownloadStateForGUI m_stateForGui = DownloadStateForGUI::Off;
    std::shared_ptr<host::HttpRequest> m_www;
    int32_t m_index = 0;
    int32_t m_retries = 0;
};
