/*
 * Turns a zip archive with a manifest.json into named assets and scenes, and builds such archives.
 * Loading checks the declared total size and the manifest first and gives a bundle or nothing;
 * only then are its scenes offered to the current World. Asset bytes are read on the first
 * request, and the resulting asset is cached until unload. The bundle and its scene source share
 * the open archive, and unload makes both let go of it. The writing half derives the manifest from
 * folder names, in the form the loader reads.
 */
#include "host/content/ContentBundle.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>

#include "host/content/Zip.h"
#include "host/core/Files.h"
#include "host/core/JsonText.h"
#include "host/core/Log.h"
#include "host/core/World.h"

namespace host {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Lowers only the first letter, which is how manifests spell a type: a table name Text becomes
// text. The cast keeps a negative char from tolower, where it would be undefined.
std::string manifestWord(std::string name) {
    if (!name.empty()) name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return name;
}

// File name without folder and last extension: "scenes/Main.v2.json" gives "Main.v2". A leading
// dot doesn't count as an extension, so ".json" stays whole instead of becoming empty.
std::string stemOf(std::string_view path) {
    size_t slash = path.rfind('/');
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = file.rfind('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot));
}

}  // namespace

std::string assetTypeName(AssetType t) {
    for (const auto& [value, name] : enumTable<AssetType>().entries)
        if (value == static_cast<int64_t>(t)) return manifestWord(name);
    return "any";
}

std::optional<AssetType> assetTypeFromName(std::string_view name) {
    for (const auto& [value, n] : enumTable<AssetType>().entries)
        if (manifestWord(n) == name) return static_cast<AssetType>(value);
    return std::nullopt;
}

// ---- assets ----------------------------------------------------------------------------------

BundleAsset::BundleAsset(AssetType type) : m_type(type) {
    static std::atomic<uint64_t> next{1};
    // Atomic, so assets made on different threads still get different identities.
    m_identity = next++;
}

TextAsset::TextAsset(std::string name, std::vector<uint8_t> bytes)
    : BundleAsset(AssetType::Text), m_bytes(std::move(bytes)) {
    setName(std::move(name));
}

std::string TextAsset::text() const {
    // Skips a UTF-8 byte order mark in the returned text only; the stored bytes keep it. The size
    // test comes first so that shorter assets aren't read past their end.
    size_t skip =
        m_bytes.size() >= 3 && m_bytes[0] == 0xEF && m_bytes[1] == 0xBB && m_bytes[2] == 0xBF ? 3 : 0;
    return std::string(m_bytes.begin() + static_cast<ptrdiff_t>(skip), m_bytes.end());
}

TemplateAsset::TemplateAsset(std::string name, Ref<SceneObject> root)
    : BundleAsset(AssetType::Template), m_root(root) {
    setName(std::move(name));
}

RawAsset::RawAsset(std::string name, AssetType type, std::vector<uint8_t> bytes)
    : BundleAsset(type), m_bytes(std::move(bytes)) {
    setName(std::move(name));
}

// ---- bundle ----------------------------------------------------------------------------------

struct ContentBundle::Data {
    std::unique_ptr<ZipArchive> zip;
    // Callers ask for a scene by its stem; the path finds its entry in the archive.
    std::vector<std::pair<std::string, std::string>> scenes;  // stem, path
};

// The bundle's scenes as a scene source of the world; reads nothing once detached.
class ContentBundle::Scenes : public SceneSource {
public:
    explicit Scenes(std::shared_ptr<Data> data) : m_data(std::move(data)) {}
    // Whoever still holds this source after an unload then finds no scenes in it, and its share of
    // the archive is released.
    void detach() { m_data.reset(); }
    bool hasScene(std::string_view name) const override {
        if (!m_data) return false;
        for (auto& s : m_data->scenes)
            if (s.first == name) return true;
        return false;
    }
    std::optional<std::string> sceneText(std::string_view name) const override {
        if (!m_data) return std::nullopt;
        for (auto& s : m_data->scenes)
            if (s.first == name) {
                auto bytes = m_data->zip->read(s.second, kMaxEntryBytes);
                if (!bytes) return std::nullopt;
                return std::string(bytes->begin(), bytes->end());
            }
        return std::nullopt;
    }

private:
    std::shared_ptr<Data> m_data;
};

// Returns a complete bundle, or null with a logged reason; nothing is registered with the World
// until every check has passed.
std::shared_ptr<ContentBundle> ContentBundle::loadFromMemory(std::vector<uint8_t> bytes, std::string label,
                                                             uint64_t inflateBudget) {
    auto zip = ZipArchive::openMemory(std::move(bytes));
    if (!zip) {
        Log::error("Bundle " + label + " is not a content bundle");
        return nullptr;
    }
    // Every read stops at its entry's declared size, so the declared sizes bound what the
    // bundle can ever inflate to: a small bundle cannot grow into a huge one.
    if (uint64_t total = zip->totalDeclaredSize(); total > inflateBudget) {
        Log::error("Bundle " + label + " inflates to " + std::to_string(total) + " bytes, more than the " +
                   std::to_string(inflateBudget) + " allowed");
        return nullptr;
    }
    auto manifestBytes =
        zip->hasEntry("manifest.json") ? zip->read("manifest.json", kMaxManifestBytes) : std::nullopt;
    if (!manifestBytes) {
        Log::error("Bundle " + label + " has no manifest.json");
        return nullptr;
    }
    std::string why;
    json m = parseJson(
        std::string_view(reinterpret_cast<const char*>(manifestBytes->data()), manifestBytes->size()), &why);
    int32_t version = 0;
    // The order of the tests matters: on a non-const json, m["version"] would add a missing key,
    // and throws on a value such as a list or number. Any non-zero version that fits 32 bits is
    // accepted.
    if (m.is_discarded() || !m.is_object() || !m.contains("version") || !jsonToInt32(m["version"], version) ||
        version == 0) {
        Log::error("Bundle " + label + ": manifest.json is malformed" + (why.empty() ? "" : ": " + why));
        return nullptr;
    }
    std::shared_ptr<ContentBundle> b(new ContentBundle);
    b->m_label = std::move(label);
    auto data = std::make_shared<Data>();
    bool ok = true;
    // Assets in manifest order, each followed by its sub-assets: a walk with its own stack.
    struct Pending {
        const json* asset;
        size_t depth;
    };
    std::vector<Pending> stack;
    auto pushAll = [&](const json& list, size_t depth) {
        if (!list.is_array()) return;
        // Pushed backwards because the stack gives back the last item first. For assets A (with
        // sub-assets a1, a2) and B, the stack holds B, A; A is popped and pushes a2, a1; the
        // entries come out as A, a1, a2, B. The pointers lead into m, which must not change during
        // the walk.
        for (auto it = list.rbegin(); it != list.rend(); ++it) stack.push_back({&*it, depth});
    };
    if (m.contains("assets")) pushAll(m["assets"], 0);
    while (!stack.empty() && ok) {
        Pending p = stack.back();
        stack.pop_back();
        const json& a = *p.asset;
        // Top-level assets have depth 0, so kMaxSubAssetDepth levels of sub-assets fit below them.
        // Each key is tested before it is read, since reading a missing key of a const json is
        // undefined.
        if (p.depth > kMaxSubAssetDepth || !a.is_object() || !a.contains("name") || !a["name"].is_string() ||
            !a.contains("path") || !a["path"].is_string() || (a.contains("type") && !a["type"].is_string())) {
            ok = false;
            break;
        }
        auto type =
            assetTypeFromName(a.contains("type") ? a["type"].get<std::string>() : std::string("text"));
        std::string path = a["path"].get<std::string>();
        // Any is a wildcard for requests, so no entry may carry it as its own type.
        if (!type || *type == AssetType::Any || !zip->hasEntry(path)) {
            ok = false;
            break;
        }
        b->m_entries.push_back({a["name"].get<std::string>(), *type, path});
        if (a.contains("subAssets")) pushAll(a["subAssets"], p.depth + 1);
    }
    if (m.contains("scenes") && m["scenes"].is_array())
        for (const json& s : m["scenes"]) {
            if (!s.is_string() || !zip->hasEntry(s.get<std::string>())) {
                ok = false;
                continue;
            }
            data->scenes.emplace_back(stemOf(s.get<std::string>()), s.get<std::string>());
        }
    if (!ok) {
        Log::error("Bundle " + b->m_label +
                   ": manifest.json names entries the bundle lacks, or nests sub-assets deeper than " +
                   std::to_string(kMaxSubAssetDepth));
        return nullptr;
    }
    // Moved only now, because the asset walk and the scene check above still ask zip for entries.
    data->zip = std::move(zip);
    b->m_data = data;
    b->m_scenes = std::make_shared<Scenes>(data);
    b->m_loaded = true;
    // Without a current World the bundle still answers through its own hasScene and sceneText.
    if (World* w = World::current(); w && !data->scenes.empty()) w->addSceneSource(b->m_scenes);
    return b;
}

// Template objects are not destroyed here; that takes an explicit unload(true).
ContentBundle::~ContentBundle() {
    unload(false);
}

std::vector<std::string> ContentBundle::assetNames() const {
    std::vector<std::string> out;
    for (auto& e : m_entries) out.push_back(e.name);
    return out;
}

// Finds the first manifest entry with this name and, unless Any is asked for, this type; makes the
// asset on first use and hands out the same one afterwards. Null when the bundle is unloaded, the
// name unknown, the entry unreadable or, for a template, there is no current World or active
// scene.
std::shared_ptr<BundleAsset> ContentBundle::loadAsset(std::string_view name, AssetType type) {
    if (!m_loaded) return nullptr;
    const Entry* entry = nullptr;
    for (auto& e : m_entries)
        if (e.name == name && (type == AssetType::Any || e.type == type)) {
            entry = &e;
            break;
        }
    if (!entry) return nullptr;
    // Matched by path and type rather than name, so two names for one entry of the same type share
    // one asset.
    for (auto& [path, asset] : m_cache)
        if (path == entry->path && asset->type() == entry->type) return asset;
    auto bytes = m_data->zip->read(entry->path, kMaxEntryBytes);
    if (!bytes) return nullptr;
    std::shared_ptr<BundleAsset> asset;
    if (entry->type == AssetType::Text) {
        asset = std::make_shared<TextAsset>(entry->name, std::move(*bytes));
    } else if (entry->type == AssetType::Template) {
        World* w = World::current();
        std::string why;
        json t =
            parseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &why);
        // A template is one object description; its root is built inactive so it runs nothing.
        json root = t.is_object() && t.contains("objects") && t["objects"].is_array() && !t["objects"].empty()
                        ? t["objects"][0]
                        : t;
        // A failed parse ends here too: its result is no object, so it was taken over as root
        // unchanged.
        if (!w || !root.is_object()) {
            Log::error("Bundle " + m_label + ": template " + entry->name + " could not be made" +
                       (why.empty() ? "" : ": " + why));
            return nullptr;
        }
        // Overrides whatever the template says, and has to happen before the build below.
        root["active"] = false;
        json doc = {{"objects", json::array({root})}};
        Scene* scene = w->activeScene();
        // Compared after the build to tell whether a root was really added; the new root is then
        // taken from the end of the list.
        size_t before = scene ? scene->roots().size() : 0;
        if (!scene || !w->buildFromSceneText(doc.dump(), m_label + "/" + entry->name) ||
            scene->roots().size() <= before) {
            Log::error("Bundle " + m_label + ": template " + entry->name + " could not be made");
            return nullptr;
        }
        SceneObject* obj = scene->roots().back();
        // The cached asset can outlast the scene that was active when it was made, so its object
        // has to as well.
        w->keepAcrossLoads(obj);
        asset = std::make_shared<TemplateAsset>(entry->name, Ref<SceneObject>(obj));
    } else {
        asset = std::make_shared<RawAsset>(entry->name, entry->type, std::move(*bytes));
    }
    // Only successes are cached; a failed load is tried again on the next request.
    m_cache.emplace_back(entry->path, asset);
    return asset;
}

std::vector<std::shared_ptr<BundleAsset>> ContentBundle::loadAllAssets(AssetType type) {
    std::vector<std::shared_ptr<BundleAsset>> out;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (type != AssetType::Any && m_entries[i].type != type) continue;
        // Assets that fail to load are left out, so the list can be shorter than the manifest.
        if (auto a = loadAsset(m_entries[i].name, m_entries[i].type)) out.push_back(a);
    }
    return out;
}

std::vector<std::shared_ptr<TextAsset>> ContentBundle::loadAllTextAssets() {
    std::vector<std::shared_ptr<TextAsset>> out;
    // The cast holds because loadAsset makes a TextAsset for every entry of type Text.
    for (auto& a : loadAllAssets(AssetType::Text)) out.push_back(std::static_pointer_cast<TextAsset>(a));
    return out;
}

std::vector<std::string> ContentBundle::scenePaths() const {
    std::vector<std::string> out;
    if (m_data)
        for (auto& s : m_data->scenes) out.push_back(s.second);
    return out;
}

bool ContentBundle::hasScene(std::string_view sceneName) const {
    return m_loaded && m_scenes->hasScene(sceneName);
}

std::optional<std::string> ContentBundle::sceneText(std::string_view sceneName) const {
    if (!m_loaded) return std::nullopt;
    return m_scenes->sceneText(sceneName);
}

void ContentBundle::unload(bool alsoLoadedObjects) {
    if (!m_loaded) return;
    // Cleared first, so that a second call, such as the destructor's after an explicit unload,
    // does nothing.
    m_loaded = false;
    m_scenes->detach();
    if (World* w = World::current()) w->removeSceneSource(m_scenes);
    // Has to run before the cache is cleared, since the cache is what leads to the template roots.
    if (alsoLoadedObjects)
        if (World* w = World::current())
            for (auto& [path, asset] : m_cache)
                if (auto* t = dynamic_cast<TemplateAsset*>(asset.get()))
                    if (SceneObject* root = t->root()) w->destroyNow(root);
    // Assets that callers still hold live on; the bundle drops only its own share.
    m_cache.clear();
    m_data.reset();
}

// ---- writing -------------------------------------------------------------------------------

std::optional<std::vector<uint8_t>> buildBundle(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    // The top folder decides an entry's kind: "text/intro.txt" becomes a text asset named intro,
    // "scenes/Main.json" a scene. Files elsewhere are dropped, including a top-level
    // manifest.json, whose place the generated one takes.
    json assets = json::array(), scenes = json::array();
    std::vector<ZipEntryData> entries;
    for (auto& [path, bytes] : files) {
        if (!isSafeEntryName(path)) return std::nullopt;
        if (path.rfind("scenes/", 0) == 0)
            scenes.push_back(path);
        else if (path.rfind("text/", 0) == 0)
            assets.push_back({{"name", stemOf(path)}, {"type", "text"}, {"path", path}});
        else if (path.rfind("templates/", 0) == 0)
            assets.push_back({{"name", stemOf(path)}, {"type", "template"}, {"path", path}});
        else
            continue;
        entries.push_back({path, bytes});
    }
    if (entries.empty()) return std::nullopt;
    json manifest = {{"version", 1}, {"assets", assets}, {"scenes", scenes}};
    std::string m = manifest.dump(2);
    entries.insert(entries.begin(), {"manifest.json", std::vector<uint8_t>(m.begin(), m.end())});
    return buildZip(entries);
}

std::optional<std::vector<uint8_t>> buildBundleFromFolder(const fs::path& folder) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const char* sub : {"scenes", "text", "templates"}) {
        std::error_code ec;
        std::vector<fs::path> found;
        // Looks only at files directly in the folder. With ec, a missing folder gives an empty
        // range instead of throwing, so a source may lack some of the three.
        for (const auto& e : fs::directory_iterator(folder / sub, ec))
            if (e.is_regular_file() && !e.is_symlink()) found.push_back(e.path());
        // Directory order is unspecified; sorting gives the same source the same entry order each
        // time.
        std::sort(found.begin(), found.end());
        for (const auto& p : found) {
            // The limit is the one the loader reads entries with, so a larger file fails here
            // rather than at load time.
            auto bytes = Files::readBytes(p.string(), ContentBundle::kMaxEntryBytes);
            if (!bytes) {
                Log::error("Bundle source " + p.string() + " could not be read");
                return std::nullopt;
            }
            files.emplace_back(std::string(sub) + "/" + p.filename().string(), std::move(*bytes));
        }
    }
    auto out = buildBundle(files);
    if (!out) Log::error("Bundle source " + folder.string() + " holds no scenes, text or templates");
    return out;
}

std::optional<std::vector<uint8_t>> buildPackage(const std::string& bundleName,
                                                 const std::vector<uint8_t>& bundleBytes) {
    // The name becomes the package's single entry, so it must pass the same check as a bundle's
    // entries.
    if (!isSafeEntryName(bundleName)) return std::nullopt;
    return buildZip({{bundleName, bundleBytes}});
}

}  // namespace host
