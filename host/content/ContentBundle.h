// Our packed content bundle: a zip holding "manifest.json" (version, assets with name, type,
// path and sub-assets, and scene paths), JSON scenes and templates and text assets. Loaded
// from memory; assets load on request and are shared-owned. While a bundle is loaded its
// scenes load by name through the current world. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Object.h"

namespace host {

class ZipArchive;

#define HOST_ASSET_TYPE_(X)                                                                             \
    X(Any, 0) X(Text, 1) X(Template, 2) X(Mesh, 3) X(Material, 4) X(Texture, 5) X(Sprite, 6) X(Clip, 7) \
    X(PhysicMaterial, 8)
HOST_ENUM(AssetType, int32_t, HOST_ASSET_TYPE_)

// The manifest's word: the name with a lower-case first letter ("text", "physicMaterial").
std::string assetTypeName(AssetType t);
std::optional<AssetType> assetTypeFromName(std::string_view name);

// Base of everything a bundle hands out.
class BundleAsset : public Object {
public:
    AssetType type() const { return m_type; }
    uint64_t identity() const { return m_identity; }  // unique for the run; caches key on it

protected:
    explicit BundleAsset(AssetType type);

private:
    AssetType m_type;
    uint64_t m_identity;
};

class TextAsset : public BundleAsset {
public:
    TextAsset(std::string name, std::vector<uint8_t> bytes);
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    std::string text() const;  // UTF-8, a leading byte-order mark dropped

private:
    std::vector<uint8_t> m_bytes;
};

// A template object: an inactive object tree kept across scene loads, for cloning.
class TemplateAsset : public BundleAsset {
public:
    explicit TemplateAsset(std::string name, Ref<SceneObject> root);
    SceneObject* root() const { return m_root.get(); }  // null once unloaded or destroyed

private:
    friend class ContentBundle;
    Ref<SceneObject> m_root;
};

// Any other kind: its bytes as stored.
class RawAsset : public BundleAsset {
public:
    RawAsset(std::string name, AssetType type, std::vector<uint8_t> bytes);
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

class ContentBundle {
public:
    static constexpr size_t kMaxManifestBytes = size_t(1) << 20;
    static constexpr size_t kMaxEntryBytes = size_t(256) << 20;
    static constexpr uint64_t kMaxInflatedBytes = uint64_t(128) << 20;  // all entries of a bundle together
    static constexpr size_t kMaxSubAssetDepth = 16;

    // None (logged) when the bytes are no zip, their entries together inflate to more than
    // `inflateBudget`, the manifest is missing or malformed, nests sub-assets deeper than
    // kMaxSubAssetDepth, or names an entry the archive lacks.
    static std::shared_ptr<ContentBundle> loadFromMemory(std::vector<uint8_t> bytes,
                                                         std::string label = "bundle",
                                                         uint64_t inflateBudget = kMaxInflatedBytes);
    ~ContentBundle();  // unloads, keeping loaded objects
    ContentBundle(const ContentBundle&) = delete;
    ContentBundle& operator=(const ContentBundle&) = delete;

    const std::string& label() const { return m_label; }
    bool isLoaded() const { return m_loaded; }
    std::vector<std::string> assetNames() const;  // manifest order, sub-assets after their parent
    // The named asset (shared with earlier loads); none when absent, of another type, or broken.
    std::shared_ptr<BundleAsset> loadAsset(std::string_view name, AssetType type = AssetType::Any);
    std::vector<std::shared_ptr<BundleAsset>> loadAllAssets(AssetType type = AssetType::Any);
    std::vector<std::shared_ptr<TextAsset>> loadAllTextAssets();
    std::vector<std::string> scenePaths() const;      // manifest order, e.g. "scenes/Forest.json"
    bool hasScene(std::string_view sceneName) const;  // by the path's file stem
    std::optional<std::string> sceneText(std::string_view sceneName) const;
    // Closes the bundle: its scenes stop loading by name; with `alsoLoadedObjects` the template
    // objects made from it are destroyed too.
    void unload(bool alsoLoadedObjects);

private:
    struct Entry {
        std::string name;
        AssetType type;
        std::string path;
    };
    struct Data;
    class Scenes;
    ContentBundle() = default;

    std::string m_label;
    bool m_loaded = false;
    std::shared_ptr<Data> m_data;
    std::shared_ptr<Scenes> m_scenes;  // registered with the current world
    std::vector<Entry> m_entries;
    std::vector<std::pair<std::string, std::shared_ptr<BundleAsset>>> m_cache;
};

// ---- writing (tools and tests) ----

// A bundle from a folder: scenes/*.json become scenes, text/* text assets and templates/*.json
// template assets, each named by its file stem. None (logged) when the folder has none of them.
std::optional<std::vector<uint8_t>> buildBundleFromFolder(const std::filesystem::path& folder);
// The same from files given in memory: path inside the bundle -> bytes.
std::optional<std::vector<uint8_t>> buildBundle(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files);
// A content package: a zip whose one entry, named `bundleName`, holds the bundle's bytes.
std::optional<std::vector<uint8_t>> buildPackage(const std::string& bundleName,
                                                 const std::vector<uint8_t>& bundleBytes);

}  // namespace host
