#include "host/ui/Sprite.h"

#include <map>

#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/render/BuiltinAssets.h"

namespace host {

namespace {

constexpr size_t kMaxIconBytes = 4 << 20;

// By path, so a test that points the content folder elsewhere reads its own pictures. A miss is kept
// as null, so it is warned about once.
std::map<std::string, std::shared_ptr<Sprite>>& loaded() {
    static auto& m = *new std::map<std::string, std::shared_ptr<Sprite>>();  // sprites outlive the worlds
    return m;
}

const bool g_lookupRegistered = [] {
    registerAssetLookup(&Sprite::staticType(), [](std::string_view name) -> Handle {
        auto s = Sprite::load(name);
        return s && !s->isDestroyed() ? s->handle() : Handle{};
    });
    return true;
}();

}  // namespace

std::shared_ptr<Sprite> Sprite::load(std::string_view name) {
    std::string folder = Files::join(Paths::streamingAssetsFolder(), "icons");
    std::optional<std::string> path = Paths::resolveUnder(folder, std::string(name) + ".png");
    if (!path) {
        Log::warning("Sprite: no picture may be named '" + std::string(name) + "'");
        return nullptr;
    }
    auto& cache = loaded();
    if (auto it = cache.find(*path); it != cache.end()) return it->second;
    std::shared_ptr<Sprite> sprite;
    std::optional<std::vector<uint8_t>> bytes = Files::isFile(*path) ? Files::readBytes(*path, kMaxIconBytes) : std::nullopt;
    std::shared_ptr<Texture2D> tex = bytes ? Texture2D::decode(*bytes, std::string(name)) : nullptr;
    if (tex && !tex->decodeFailed())
        sprite = create(tex, Rect(0, 0, float(tex->width()), float(tex->height())), {0.5f, 0.5f}, 100.0f, std::string(name));
    else
        Log::warning("Sprite: no picture " + *path);
    cache.emplace(*path, sprite);
    return sprite;
}

}  // namespace host
