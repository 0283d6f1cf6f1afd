// The script manager's web downloads.
#include "host/core/Log.h"
#include "script/bindings/ScriptDownload.h"
#include "script/bindings/ScriptManager.h"

namespace SVM {

// A record is reused only when address and type both match and it has not failed. Asking for the
// same address with another type starts a new transfer, whose record takes the old one's place in
// the map.
std::shared_ptr<ScriptDownload> ScriptManager::setupDownload(const std::string& url,
                                                             ScriptDownloadType type) {
    auto it = downloads.find(url);
    if (it != downloads.end() && it->second->type == type && it->second->state != ScriptDownloadState::Failed)
        return it->second;
    auto d = std::make_shared<ScriptDownload>();
    d->url = url;
    d->type = type;
    d->transfer = startScriptTransfer(url);
    downloads[url] = d;
    d->poll();  // a refused address is done at once
    return d;
}

void ScriptManager::pollDownloads() {
    // Records stay in the map after they finish, so each one is polled again on every call.
    for (auto& [url, d] : downloads) d->poll();
}

// Gives a pointer borrowed from the record's shared owner, so don't keep it: a later setupDownload
// may replace the record in the map.
ScriptDownload* ScriptManager::findDownloaded(const std::string& url) {
    auto it = downloads.find(url);
    if (it == downloads.end()) {
        host::Log::info("findDownloaded: no such download " + url + "!");
        return nullptr;
    }
    if (it->second->state == ScriptDownloadState::Pending) {
        host::Log::info("findDownloaded: this download is pending " + url + "!");
        return nullptr;
    }
    if (it->second->state == ScriptDownloadState::Failed) {
        host::Log::info("findDownloaded: this download has failed " + url + "!");
        return nullptr;
    }
    return it->second.get();
}

// An empty result can mean no record, a pending or failed one, or an empty text; the log tells the
// first three apart.
std::string ScriptManager::findDownloadedString(const std::string& url) {
    ScriptDownload* d = findDownloaded(url);
    return d ? d->textString : std::string();
}

host::Texture2D* ScriptManager::findDownloadedTexture(const std::string& url) {
    ScriptDownload* d = findDownloaded(url);
    return d ? d->texture.get() : nullptr;
}

host::Sprite* ScriptManager::findDownloadedSprite(const std::string& url) {
    ScriptDownload* d = findDownloaded(url);
    return d ? d->getOrAllocSprite().get() : nullptr;
}

}  // namespace SVM
