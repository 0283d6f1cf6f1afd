/*
 * Starts script downloads and turns their bytes into textures, sprites or text.
 * startScriptTransfer picks the source of the bytes, and poll, called repeatedly, moves a download
 * once from Pending to Failed or Success and uses up its transfer.
 */
#include "script/bindings/ScriptDownload.h"

#include "host/core/Log.h"

namespace SVM {

namespace {

// A program without the network part: every download ends at once, failed.
class NoNetwork final : public ScriptTransfer {
public:
    bool done() const override { return true; }
    std::string error() const override { return "downloads are not available in this program"; }
    const std::vector<uint8_t>& bytes() const override { return m_none; }

private:
    std::vector<uint8_t> m_none;
};

// Kept apart from the network starter, so clearing this one with null brings the network back
// instead of losing it.
ScriptTransferStarter& starter() {
    static ScriptTransferStarter s;
    return s;
}

ScriptTransferStarter& networkStarter() {
    static ScriptTransferStarter s;
    return s;
}

}  // namespace

void setScriptTransferStarter(ScriptTransferStarter s) {
    starter() = std::move(s);
}

void setScriptNetwork(ScriptTransferStarter s) {
    networkStarter() = std::move(s);
}

std::unique_ptr<ScriptTransfer> startScriptTransfer(const std::string& url) {
    if (starter()) return starter()(url);
    if (networkStarter()) return networkStarter()(url);
    return std::make_unique<NoNetwork>();
}

// The rectangle covers the full texture: 64 by 32 pixels gives Rect(0, 0, 64, 32). Each call
// overwrites sprite, so m_sprites holds the earlier ones alive.
std::shared_ptr<host::Sprite> ScriptDownload::getOrAllocSprite() {
    if (!texture) return nullptr;
    sprite = host::Sprite::create(
        texture,
        host::Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())),
        {0.5f, 0.5f}, 100.0f);
    m_sprites.push_back(sprite);
    return sprite;
}

bool ScriptDownload::poll() {
    if (state != ScriptDownloadState::Pending || !transfer || !transfer->done()) return false;
    // Taken into a local so that every return below frees the transfer, while its bytes stay valid
    // until they are decoded or copied.
    std::unique_ptr<ScriptTransfer> t = std::move(transfer);
    // Checked before the bytes, so the body of a failed answer is never decoded or stored.
    if (!t->error().empty()) {
        host::Log::warning("ScriptDownload: " + url + " failed: " + t->error());
        state = ScriptDownloadState::Failed;
        return true;
    }
    if (type == ScriptDownloadType::Texture || type == ScriptDownloadType::Sprite) {
        texture = host::Texture2D::decode(t->bytes(), url);
        if (!texture) {
            host::Log::warning("ScriptDownload: " + url + " is not an image");
            state = ScriptDownloadState::Failed;
            return true;
        }
        if (type == ScriptDownloadType::Sprite) getOrAllocSprite();
    } else if (type == ScriptDownloadType::String) {
        textString.assign(t->bytes().begin(), t->bytes().end());
    }
    state = ScriptDownloadState::Success;
    return true;
}

}  // namespace SVM
