// The content manager: fetches and caches the world list, parses it into map and package
// descriptors, checks the downloaded files against their checksums, starts the start-up
// downloads and the auto-run packages, opens content files once and prepares maps. One
// instance, kept across scene loads.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/BundleDownloadService.h"
#include "foundation/BundlesInitEvents.h"
#include "foundation/PackageBase.h"
#include "host/content/ContentBundle.h"
#include "host/content/Zip.h"
#include "host/core/World.h"

// One open content file.
struct BundleWrapper {
    std::shared_ptr<host::ContentBundle> bundle;  // from a zip package, or none
    std::string path;                             // the local name (sanitizeBundleName)
    std::unique_ptr<host::ZipArchive> zf;         // an unscrambled script archive, or none
};

class BundlesManager : public host::Component, public IMapDownloadedListener {
    HOST_COMPONENT(BundlesManager, host::Component)
public:
    BundlesManager() = default;
    BundlesManager(const BundlesManager&) = delete;           // holds open files and threads: never cloned
    static constexpr size_t kMaxListBytes = size_t(4) << 20;  // the world list and its cache
    static constexpr size_t kMaxPackageBytes = size_t(128) << 20;  // a content file on the device
    // What one content file may inflate to, all its entries together: a package's bundle and
    // the bundle's own entries, or a script archive's scripts.
    static constexpr uint64_t kMaxInflatedBytes = uint64_t(128) << 20;
    static constexpr size_t kMaxScriptBytes = size_t(1) << 20;  // one script inside an archive
    static constexpr const char* kCacheFileName = "maps.md5";

    static std::string platformPrefix;
    static bool bDontCallTryToGetMapsList;

    std::vector<std::shared_ptr<MapWrapper>> allAvailableMaps;
    std::vector<std::shared_ptr<PackageWrapper>> allAvailablePacks;
    float timeSinceLastGetMapsList = 999;  // [Units: s]
    bool bGettingMapsListNow = false;
    std::shared_ptr<MapWrapper> baseMap;
    bool bParsingMapSettingsNow = false;
    std::vector<std::unique_ptr<BundleWrapper>> loaded;

    static BundlesManager* Singleton();  // creates "BundlesManager" when there is none
    static BundlesManager* existing();   // the manager or null; creates nothing
    static void ensureExists();
    static bool bOfflineMode();
    static void setOfflineMode(bool on);

    void tryToGetMapsListAgain(BundlesInitEvents* listener);  // listener: a component, or null
    void refreshMapListIfLatestRefreshWasMoreThanTimeAgo(float seconds);
    void tryToLoadDefaultSettingsFromMemory();
    bool isDuringGameStart() const;

    std::shared_ptr<MapWrapper> findMap_any(const std::string& name) const;
    std::shared_ptr<MapWrapper> findMap_onlyDownloaded(const std::string& name) const;
    bool hasMapAvailable(const std::string& name) const;
    bool hasMapBought(const std::string& name) const;
    int countBoughtMaps() const;
    bool requiresUpdate(const std::string& name) const;
    bool hasMapDisabledNamingAndSaving(const std::string& name) const;
    bool isMapDisabledForRandomGame(const std::string& name) const;
    void tryToGetMaxEnemiesCount(const std::string& name, int32_t& a, int32_t& b) const;
    bool startMapUpdateIfRequired(const std::string& name);
    std::shared_ptr<MapWrapper> getBaseMapSafe() const { return baseMap; }
    std::shared_ptr<PackageWrapper> findPackageByAlias(const std::string& name) const;
    bool hasPackageDownloaded(const PackageBase& entry) const { return entry.hasPresentPackages(); }

    // The package file is present and matches the world list's checksum for it.
    bool isVerified(const std::string& name) const;
    BundleWrapper* registerBundle(
        const std::string& name);  // none (logged) when missing, refused or unopenable
    std::shared_ptr<host::ContentBundle> registerBundle_Velder(const std::string& name);
    std::shared_ptr<host::ContentBundle> findLoadedBundle(const std::string& name) const;
    std::string readAllText(const std::string& fileName);
    std::shared_ptr<MapWrapper> precacheMap(const std::string& name);
    void runSceneStartScripts(const std::string& name);
    void startAutoRunPackages();
    void removeAllPackages();
    void removeAllMaps();
    void deleteBundle(const std::string& name);
    static void resetBundlesManagerAndGoToMainMenu();
    void fDisableAllLightmaps();  // every mesh renderer of the loaded scenes: no light map
    void freloadMaterials();
    void freloadMaterials_delay(float seconds);
    static void describe(host::TypeBuilder<BundlesManager>& t);
    BundleDownloadService& downloads();  // the content file downloads, shown by the download screen

    // ---- local files ----
    static std::optional<std::string> fixPlatformPath(const std::optional<std::string>& s);
    static bool isClassFileName(const std::string& name);
    static std::string sanitizeBundleName(const std::string& name);
    static std::string constructBundleZipPath(const std::string& localName);  // "" when the name is refused
    static std::string getIndependentPath(const std::string& localName);
    static std::string bundlesFolder();  // data folder + "/Bundles"
    static std::string cacheFilePath();  // data folder + "/maps.md5"
    static std::string CalculateMD5(const std::string& file);
    static std::string calcMD5ForPresentBundle(const std::string& name);
    static bool hasBundle(const std::optional<std::string>& name);
    static bool packageExistsAndRequiresUpdate(const std::optional<std::string>& name,
                                               const std::optional<std::string>& checksum);
    // packageExistsAndRequiresUpdate, with the file, the expected and the found digest logged.
    static bool differsFromList(const std::optional<std::string>& name,
                                const std::optional<std::string>& checksum, const std::string& consequence);
    static std::string fixXMLString(std::string text);  // byte-order mark, then a first char that is not '<'

    // ---- routines ----
    host::Routine fetchRoutine();
    host::Routine parseMapsSettings(std::string text);
    // The lists a world list names; none when it is unusable (malformed, or without a map), with
    // the reason logged.
    static std::optional<WorldListContents> readListText(const std::string& text);
    host::Routine checkForRequiredUpdatesAndRefreshDataFromNet_coro(bool bFastMode);

    // IMapDownloadedListener
    void onDownloadSuccess() override;
    void onDownloadError() override;
    void onDownloadProgress(int whichDone, int totalDownloads, std::string currentTargetName) override;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    BundlesInitEvents* listener() const;
    void startAutoRunPackages_internal();
    host::Routine useWorldList(WorldListContents contents);  // replaces the lists, checks, downloads
    std::optional<std::string> listedChecksumOf(const std::string& localName) const;

    static host::Ref<BundlesManager> sing;
    static bool intOffMode;
    host::Ref<host::Component> initEvents;               // the BundlesInitEvents of the running fetch
    std::unique_ptr<BundleDownloadService> m_downloads;  // made on first use
};
