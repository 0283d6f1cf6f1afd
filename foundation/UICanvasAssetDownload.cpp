/*
 * Shows the state of a package download and passes requests on to the service that performs it.
 * Text and buttons change in two ways: the service reports each phase through onDownloadChanged,
 * and update polls the running request for its percentage. The static calls can be made without a
 * screen; queries then give a neutral answer, while the begin calls go to the service all the
 * same. Hiding switches off only the canvas, so a hidden screen stays registered and opens itself
 * when the next download starts.
 */
#include "foundation/UICanvasAssetDownload.h"

#include <cmath>

#include "foundation/BundlesManager.h"

host::Ref<UICanvasAssetDownload> UICanvasAssetDownload::s_singleton;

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

const BundleDownloadService* UICanvasAssetDownload::downloads() {
    BundlesManager* m = BundlesManager::existing();
    return m ? &m->downloads() : nullptr;
}

void UICanvasAssetDownload::awake() {
    s_singleton = this;
    BundleDownloadService::addObserver(*this);
    hide();
}

void UICanvasAssetDownload::onDestroy() {
    // The service must drop this observer before it is gone, or it would call a destroyed object.
    BundleDownloadService::removeObserver(*this);
    // A newer screen may have taken the singleton over in its awake; its entry must stay.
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
    BundlesManager::Singleton()->downloads().begin(addresses, description, l);
}

void UICanvasAssetDownload::beginDownloadMap(const std::shared_ptr<MapWrapper>& map,
                                             IMapDownloadedListener* l) {
    BundlesManager::Singleton()->downloads().beginMap(map, l);
}

void UICanvasAssetDownload::beginDownloadMap(const std::string& name, IMapDownloadedListener* l) {
    BundlesManager* m = BundlesManager::Singleton();
    m->downloads().beginMap(m->findMap_any(name), l);
}

// Busy means shown, not downloading: a finished or failed list still counts until the screen is
// hidden.
bool UICanvasAssetDownload::isBusy() {
    UICanvasAssetDownload* s = Singleton();
    return s && s->m_shown;
}

float UICanvasAssetDownload::getDownloadProgressSafe() {
    const BundleDownloadService* d = downloads();
    if (!Singleton() || !d) return 0;
    // This is the progress of the current file, not of the whole list, so it can drop back when
    // the next file begins. Without a running request the answer is 0.
    if (d->stateForGui() == DownloadStateForGUI::Downloading && d->www()) return d->www()->progress();
    if (d->stateForGui() == DownloadStateForGUI::Done) return 1;
    return 0;
}

void UICanvasAssetDownload::hideNowSafe() {
    if (UICanvasAssetDownload* s = Singleton()) s->hide();
}

void UICanvasAssetDownload::setDesc(const std::string& description) {
    put(txtInfo, description.empty() ? "PREPARING GAME...\n PLEASE WAIT." : description);
}

bool UICanvasAssetDownload::startCoro() {
    return BundlesManager::Singleton()->downloads().start();
}

void UICanvasAssetDownload::onClose() {
    // Only hides the screen; nothing is cancelled in the service.
    hide();
}

void UICanvasAssetDownload::refreshPackageIndxex() {
    const BundleDownloadService* d = downloads();
    if (!d) return;
    // The index is printed as the service gives it. Index 2 with 5 targets and one retry reads
    // "Package 2 of 5 (retry 1)".
    std::string line =
        "Package " + std::to_string(d->currrentTargetIndex()) + " of " + std::to_string(d->targets().size());
    if (d->retryCount() > 0) line += " (retry " + std::to_string(d->retryCount()) + ")";
    put(txtPac, line);
}

void UICanvasAssetDownload::onDownloadChanged(const BundleDownloadService& d) {
    auto closeButton = [&](bool on) {
        if (host::SceneObject* c = close.get()) c->setActive(on);
    };
    switch (d.phase()) {
        case DownloadPhase::Off:
            break;
        // The close button is taken away here and comes back on Ready or Failed, so the player
        // cannot close the screen with it in between.
        case DownloadPhase::Starting:
            show();
            setDesc(d.description());
            closeButton(false);
            put(txtProgress, "Starting...");
            break;
        // Only the package line changes here; the percentage comes from update.
        case DownloadPhase::Fetching:
            refreshPackageIndxex();
            break;
        case DownloadPhase::Finalizing:
            put(txtProgress, "100%");
            put(txtPac, "...Finalizing download...");
            break;
        // The screen stays open on success too, until it is closed or hidden by a call.
        case DownloadPhase::Ready:
            put(txtPac, "All packages ready.");
            closeButton(true);
            break;
        case DownloadPhase::Failed:
            put(txtPac, "Failed.");
            put(txtProgress, "Try again later.");
            closeButton(true);
            break;
    }
}

void UICanvasAssetDownload::update() {
    const BundleDownloadService* d = downloads();
    const auto* www = d ? d->www().get() : nullptr;
    // A finished request is left alone, so the final texts set by onDownloadChanged are not
    // overwritten. Rounding up makes 0.421 read "43%", and any progress above zero shows at least
    // 1%.
    if (www && !www->done())
        put(txtProgress, std::to_string(static_cast<int>(std::ceil(www->progress() * 100.0f))) + "%");
}

HOST_REGISTER(UICanvasAssetDownload)
