#include "foundation/BundleDownloadService.h"

#include <algorithm>
#include <cmath>

#include "foundation/BundlesManager.h"
#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/net/Uri.h"

using host::Log;

namespace {

std::vector<host::Ref<host::Component>>& observers() {
    static std::vector<host::Ref<host::Component>> list;
    return list;
}

// Where an address is stored below "Bundles": a zip package by its local name (the presence test
// looks there), a script archive by its path. "" when the address gives no usable name.
std::string storagePathFor(const std::string& address, std::string& outResourceName) {
    host::Uri u = host::Uri::parse(address);
    std::string path = u.absolutePath();
    size_t skip = path.find_first_not_of("/\\");
    outResourceName = skip == std::string::npos ? std::string() : path.substr(skip);
    if (!u.isAbsolute() || outResourceName.empty()) return "";
    return BundlesManager::constructBundleZipPath(BundlesManager::sanitizeBundleName(address));
}

}  // namespace

BundleDownloadService::BundleDownloadService(host::Component& owner, std::function<host::Routine()> recheck)
    : m_owner(owner), m_recheck(std::move(recheck)) {}

BundleDownloadService::~BundleDownloadService() {
    if (!m_working) return;
    // The owner went away mid-download (a reset): the routine is gone with it.
    m_working = false;
    m_phase = DownloadPhase::Failed;
    m_www.reset();
    notify();
}

void BundleDownloadService::addObserver(host::Component& observer) {
    removeObserver(observer);
    observers().emplace_back(&observer);
}

void BundleDownloadService::removeObserver(host::Component& observer) {
    auto& list = observers();
    list.erase(
        std::remove_if(list.begin(), list.end(),
                       [&](const host::Ref<host::Component>& r) { return !r || r.get() == &observer; }),
        list.end());
}

void BundleDownloadService::notify() const {
    auto list = observers();  // an observer may unregister while it hears
    for (auto& r : list)
        if (auto* o = dynamic_cast<IBundleDownloadObserver*>(r.get())) o->onDownloadChanged(*this);
}

IMapDownloadedListener* BundleDownloadService::listener() const {
    return dynamic_cast<IMapDownloadedListener*>(m_listener.get());
}

float BundleDownloadService::retryDelay(int32_t failedTries) {
    if (failedTries <= 0) return 0;
    return std::min(kMaxRetryDelay, kFirstRetryDelay * std::exp2(static_cast<float>(failedTries - 1)));
}

void BundleDownloadService::begin(const std::vector<std::string>& addresses, const std::string& description,
                                  IMapDownloadedListener* l) {
    std::vector<std::string> set;
    for (const auto& a : addresses)
        if (!a.empty()) set.push_back(a);  // unset addresses never enter the list
    if (set.empty()) return;
    // A second list while one runs is refused, and its listener hears so at once.
    if (m_working) {
        Log::error("UICanvasAssetDownload: already working!");
        if (l) l->onDownloadError();
        return;
    }
    m_description = description;
    m_targets = std::move(set);
    m_listener = host::Ref<host::Component>(dynamic_cast<host::Component*>(l));
    start();
}

void BundleDownloadService::beginMap(const std::shared_ptr<MapWrapper>& map, IMapDownloadedListener* l) {
    if (!map) {
        Log::error("beginDownloadMap: Null map given");
        if (l) l->onDownloadError();
        return;
    }
    begin({map->package_lighting.value_or(""), map->package_map.value_or("")},
          "DOWNLOADING NEW MAP...\n PLEASE WAIT.", l);
}

bool BundleDownloadService::start() {
    if (m_working) {
        Log::error("UICanvasAssetDownload: already working!");
        return false;
    }
    m_working = true;
    host::world().startRoutine(m_owner, run());
    return true;
}

host::Routine BundleDownloadService::run() {
    m_phase = DownloadPhase::Starting;
    notify();
    co_await host::nextFrame();
    m_index = 0;
    m_retries = 0;
    m_phase = DownloadPhase::Fetching;
    notify();
    int failedFiles = 0;
    while (m_index < static_cast<int32_t>(m_targets.size())) {
        std::string address = m_targets[static_cast<size_t>(m_index)];
        if (IMapDownloadedListener* l = listener())
            l->onDownloadProgress(m_index, static_cast<int>(m_targets.size()), address);
        std::string resource;
        std::string target = storagePathFor(address, resource);
        bool failedForGood = false;
        std::string error;
        if (target.empty()) {
            Log::info("Error is invalid address for " + address);
            error = "invalid address";
            failedForGood = true;  // no retry can mend the address
        } else {
            Log::info("Start fetching resource: " + resource + " from URL: " + address);
            m_www = host::Http::get(address, BundlesManager::kMaxPackageBytes);
            m_stateForGui = DownloadStateForGUI::Downloading;
            auto req = m_www;
            while (!req->done()) co_await host::nextFrame();  // no captures in the awaited expression
            m_stateForGui = DownloadStateForGUI::Done;
            bool ok = req->error().empty() && !req->bytes().empty();
            error = req->error();
            // A failed write is a failed try; the atomic replace leaves no half file behind.
            if (ok) {
                ok = host::Files::createFolders(host::Files::folder(target)) &&
                     host::Files::writeBytes(target, req->bytes());
                if (!ok) error = "could not write " + target;
            }
            m_www.reset();
            if (ok) {
                Log::info("ZIP saved to: " + target);
                ++m_index;
                m_retries = 0;
                notify();
            } else {
                Log::info("Error is " + error + " for " + address);
                ++m_retries;
                // What the policy refused is refused again: no retry.
                failedForGood = req->refused() || m_retries > kMaxRetries;
                if (!failedForGood) {
                    notify();
                    // A server that is down or overloaded is not hammered with instant retries.
                    co_await host::secondsRealtime(retryDelay(m_retries));
                }
            }
        }
        if (failedForGood) {
            // One file lost is no reason to lose the rest: it is reported and the list goes on.
            const int tries = m_retries > 0 ? m_retries : 1;
            Log::warning("BundleDownloadService: could not fetch " + address + " (" +
                         (tries == 1 ? std::string("1 try") : std::to_string(tries) + " tries") + "): " +
                         (error.empty() ? std::string("no bytes") : error) + "; the other files are still fetched");
            ++failedFiles;
            ++m_index;
            m_retries = 0;
        }
    }
    if (failedFiles > 0) {
        if (m_recheck) co_await m_recheck();  // what did arrive counts
        m_phase = DownloadPhase::Failed;
        notify();
        if (IMapDownloadedListener* l = listener()) l->onDownloadError();
        m_working = false;
        co_return;
    }
    m_phase = DownloadPhase::Finalizing;
    notify();
    co_await host::frames(10);
    if (m_recheck) co_await m_recheck();
    co_await host::frames(10);
    m_phase = DownloadPhase::Ready;
    notify();
    co_await host::frames(10);
    if (IMapDownloadedListener* l = listener()) l->onDownloadSuccess();
    m_working = false;
}
