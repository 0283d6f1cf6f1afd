// One web download a script asked for, kept by the script manager under its address.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/render/Texture2D.h"
#include "host/ui/Sprite.h"
#include "script/ScriptThread.h"

namespace SVM {

enum class ScriptDownloadType { NotSet = 0, Sprite = 1, Texture = 2, String = 3 };
enum class ScriptDownloadState { Pending = 0, Failed = 1, Success = 2 };

// A transfer in flight: the host's HTTPS request, or a stand-in in tests.
class ScriptTransfer {
public:
    virtual ~ScriptTransfer() = default;
    virtual bool done() const = 0;
    virtual std::string error() const = 0;  // non-empty on failure, status 400 and up too
    virtual const std::vector<uint8_t>& bytes() const = 0;
};
using ScriptTransferStarter = std::function<std::unique_ptr<ScriptTransfer>(const std::string& url)>;
void setScriptTransferStarter(ScriptTransferStarter starter);  // null goes back to the host's HTTPS
// The host's HTTPS, installed by the bindings' network part (script/bindings/net) when a program
// links it; without it downloads fail at once.
void setScriptNetwork(ScriptTransferStarter starter);
std::unique_ptr<ScriptTransfer> startScriptTransfer(const std::string& url);

class ScriptDownload final : public PendingWait {
public:
    ScriptDownloadType type = ScriptDownloadType::NotSet;
    ScriptDownloadState state = ScriptDownloadState::Pending;
    std::string url;
    std::shared_ptr<host::Texture2D> texture;
    std::shared_ptr<host::Sprite> sprite;
    std::string textString;
    std::unique_ptr<ScriptTransfer> transfer;  // while pending

    bool isPending() const override { return state == ScriptDownloadState::Pending; }
    std::shared_ptr<host::Sprite> getOrAllocSprite();  // a new sprite over the whole texture each call
    bool poll();                                       // true when it stopped being pending now

private:
    std::vector<std::shared_ptr<host::Sprite>> m_sprites;  // every sprite handed out stays valid
};

}  // namespace SVM
