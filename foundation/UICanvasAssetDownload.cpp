#include "foundation/UICanvasAssetDownload.h"

#include <cmath>

#include "foundation/BundlesManager.h"
#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/net/Uri.h"

using host::Log;

host::Ref<UICanvasAssetDownload> UICanvasAssetDownload::s_singleton;
host::Ref<host::Component> UICanvasAssetDownload::list;

void UICanvasAssetDownload::describe(host::TypeBuilder<UICanvasAssetDownload>& t) {
    t.field("txtInfo", &UICanvasAssetDownload::txtInfo)
        .field("txtProgress", &UICanvasAssetDownload::txtProgress)
        .field("txtPac", &UICanvasAssetDownload::txtPac)
        .field("close", &UICanvasAssetDownload::close)
        .field("canvas", &UICanvasAssetDownload::canvas);
    t.method("onClose", &UICanvasAssetDownload::onClose, host::MarkBindable);
}

UICanvasAssetDownload* UICanvasAssetDownload::Singleton() {
    return s_singleton.get();
}

IMapDownloadedListener* UICanvasAssetDownload::listener() {
    return dynamic_cast<IMapDownloadedListener*>(list.get());
}

void UICanvasAssetDownload::awake() {
    s_singleton = this;
    hide();
}

void UICanvasAssetDownload::onDestroy() {
    if (s_singleton.get() == this) s_singleton.reset();
}

void UICanvasAssetDownload::show() {
    m_shown = true;
    if (host::Canvas* c = canvas.get()) c->setEnabled(true);
}

void UICanvasAssetDownload::hide() {
    m_shown = false;
    if (host::Canvas* c = canvas.get()) c->setEnabled(false);
}

void UICanvasAssetDownload::put(const host::Ref<host::Text>& t, const std::string& text) {
    if (host::Text* e = t.get()) e->setText(text);
}

std::string UICanvasAssetDownload::textOf(const host::Ref<host::Text>& t) {
    host::Text* e = t.get();
    return e ? e->text() : std::string();
}

void UICanvasAssetDownload::beginDownload(const std::vector<std::string>& addresses,
                                          const std::string& description, IMapDownloadedListener* l) {
    std::vector<std::string> set;
    for (const auto& a : addresses)
        if (!a.empty()) set.push_back(a);  // unset addresses never enter the list
    if (set.empty()) return;
    UICanvasAssetDownload* s = Singleton();
    if (!s) {
        Log::error("UICanvasAssetDownload: there is no download screen");
        if (l) l->onDownloadError();
        return;
    }
    // A second list while one runs is refused, and its listener hears so at once.
    if (s->bWorking) {
        Log::error("UICanvasAssetDownload: already working!");
        if (l) l->onDownloadError();
        return;
    }
    s->show();
    s->setDesc(description);
    s->targets = std::move(set);
    list = host::Ref<host::Component>(dynamic_cast<host::Component*>(l));
    s->startCoro();
}

void UICanvasAssetDownload::beginDownloadMap(const std::shared_ptr<MapWrapper>& map,
                                             IMapDownloadedListener* l) {
    if (!map) {
        Log::error("beginDownloadMap: Null map given");
        if (l) l->onDownloadError();
        return;
    }
    beginDownload({map->package_lighting.value_or(""), map->package_map.value_or("")},
                  "DOWNLOADING NEW MAP...\n PLEASE WAIT.", l);
}

void UICanvasAssetDownload::beginDownloadMap(const std::string& name, IMapDownloadedListener* l) {
    beginDownloadMap(BundlesManager::Singleton()->findMap_any(name), l);
}

bool UICanvasAssetDownload::isBusy() {
    UICanvasAssetDownload* s = Singleton();
    return s && s->m_shown;
}

float UICanvasAssetDownload::getDownloadProgressSafe() {
    UICanvasAssetDownload* s = Singleton();
    if (!s) return 0;
    if (s->stateForGui == DownloadStateForGUI::Downloading && s->www) return s->www->progress();
    if (s->stateForGui == DownloadStateForGUI::Done) return 1;
    return 0;
}

void UICanvasAssetDownload::hideNowSafe() {
    if (UICanvasAssetDownload* s = Singleton()) s->hide();
}

void UICanvasAssetDownload::setDesc(const std::string& description) {
    put(txtInfo, description.empty() ? "PREPARING GAME...\n PLEASE WAIT." : description);
}

bool UICanvasAssetDownload::startCoro() {
    if (bWorking) {
        Log::error("UICanvasAssetDownload: already working!");
        return false;
    }
    if (host::SceneObject* c = close.get()) c->setActive(false);
    bWorking = true;
    host::world().startRoutine(*this, downloadRoutine());
    return true;
}

void UICanvasAssetDownload::onClose() {
    hide();
}

void UICanvasAssetDownload::refreshPackageIndxex() {
    std::string line =
        "Package " + std::to_string(currrentTargetIndex) + " of " + std::to_string(targets.size());
    if (retryCount > 0) line += " (retry " + std::to_string(retryCount) + ")";
    put(txtPac, line);
}

void UICanvasAssetDownload::update() {
    if (www && !www->done())
        put(txtProgress, std::to_string(static_cast<int>(std::ceil(www->progress() * 100.0f))) + "%");
}

// Where an address is stored below "Bundles": a zip package by its local name (the presence test
// looks there), a script archive by its path. "" when the address gives no usable name.
static std::string storagePathFor(const std::string& address, std::string& outResourceName) {
    host::Uri u = host::Uri::parse(address);
    std::string path = u.absolutePath();
    size_t skip = path.find_first_not_of("/\\");
    outResourceName = skip == std::string::npos ? std::string() : path.substr(skip);
    if (!u.isAbsolute() || outResourceName.empty()) return "";
    return BundlesManager::constructBundleZipPath(BundlesManager::sanitizeBundleName(address));
}

host::Routine UICanvasAssetDownload::downloadRoutine() {
    put(txtProgress, "Starting...");
    co_await host::nextFrame();
    currrentTargetIndex = 0;
    retryCount = 0;
    refreshPackageIndxex();
    while (currrentTargetIndex < static_cast<int32_t>(targets.size())) {
        std::string address = targets[static_cast<size_t>(currrentTargetIndex)];
        if (IMapDownloadedListener* l = listener())
            l->onDownloadProgress(currrentTargetIndex, static_cast<int>(targets.size()), address);
        std::string resource;
        std::string target = storagePathFor(address, resource);
        bool failedForGood = false;
        if (target.empty()) {
            Log::info("Error is invalid address for " + address);
            failedForGood = true;  // no retry can mend the address
        } else {
            Log::info("Start fetching resource: " + resource + " from URL: " + address);
            www = host::Http::get(address, BundlesManager::kMaxPackageBytes);
            stateForGui = DownloadStateForGUI::Downloading;
            auto req = www;
            while (!req->done()) co_await host::nextFrame();  // no captures in the awaited expression
            stateForGui = DownloadStateForGUI::Done;
            bool ok = req->error().empty() && !req->bytes().empty();
            std::string error = req->error();
            if (ok) {
                ok = host::Files::createFolders(host::Files::folder(target)) &&
                     host::Files::writeBytes(target, req->bytes());
                if (!ok) error = "could not write " + target;
            }
            if (ok) {
                Log::info("ZIP saved to: " + target);
                ++currrentTargetIndex;
                retryCount = 0;
                refreshPackageIndxex();
            } else {
                Log::info("Error is " + error + " for " + address);
                ++retryCount;
                failedForGood = retryCount > kMaxRetries;
                if (!failedForGood) refreshPackageIndxex();
            }
            www.reset();
        }
        if (failedForGood) {
            put(txtPac, "Failed.");
            put(txtProgress, "Try again later.");
            if (host::SceneObject* c = close.get()) c->setActive(true);
            if (IMapDownloadedListener* l = listener()) l->onDownloadError();
            bWorking = false;
            co_return;
        }
    }
    put(txtProgress, "100%");
    put(txtPac, "...Finalizing download...");
    co_await host::frames(10);
    if (BundlesManager* m = BundlesManager::existing())
        co_await m->checkForRequiredUpdatesAndRefreshDataFromNet_coro(true);
    co_await host::frames(10);
    put(txtPac, "All packages ready.");
    if (host::SceneObject* c = close.get()) c->setActive(true);
    co_await host::frames(10);
    if (IMapDownloadedListener* l = listener()) l->onDownloadSuccess();
    bWorking = false;
}

HOST_REGISTER(UICanvasAssetDownload)
