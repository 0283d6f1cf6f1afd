// Descriptors of the world list: what a map or package entry says, with the tests the content
// manager and the menus ask of it, and the reader that turns the list's XML into them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {
class XmlReader;
}

// What map and package entries share. "None" fields hold no text (the key did not occur).
class PackageBase {
public:
    virtual ~PackageBase() = default;

    std::vector<std::string> skipInVersion;
    std::vector<std::string> requireVersion;
    std::optional<std::string> enabled;
    std::optional<std::string> alias;
    std::optional<std::string> minVersionRequired;
    std::optional<std::string> requireDebugMode;
    std::optional<std::string> requireReleaseMode;
    std::optional<std::string> requiredBundleIdentifier;
    std::optional<std::string> bAutoDownloadOnStart;
    std::optional<std::string> bAutoUpdateOnStart;
    std::optional<std::string> bAutoRunOnStart;
    bool bRequiresUpdate = false;             // set by the content manager's update check
    std::optional<std::string> single_class;  // address of the entry's script archive
    std::optional<std::string> single_class_md5;
    std::vector<std::string> requirements;

    // Offers the current element start to the entry; true when it was one of its keys (the one
    // table of keys and fields is in PackageBase.cpp). The reader then stands on the value's
    // text (or on the element when it has none).
    virtual bool readProps(host::XmlReader& reader);
    virtual bool isMap() const { return false; }
    virtual bool isPackage() const { return false; }
    virtual bool hasPresentPackages() const { return false; }

    bool hasAutoDownloadOnStart() const;
    bool hasAutoUpdateOnStart() const;
    bool hasAutoRunOnStart() const;
    bool isDisabled() const;
    bool isOnlyForDebugVersion() const;
    bool isOnlyForReleaseVersion() const;
    bool hasBundleIdentifierRequirement() const;
    // Filtered out of this build (build number 1). Sets `versionError` when a version value
    // does not read as a number.
    bool isTotallyFilteredByBundleVersion(bool* versionError = nullptr) const;
    bool shouldBeRemoved(bool* versionError = nullptr) const;
};

class PackageWrapper : public PackageBase {
public:
    std::optional<std::string> package_md5;
    std::optional<std::string> package;     // address of the content file, platform name fixed
    std::optional<std::string> scriptPath;  // "file::function" run at start
    std::vector<std::string> registerVehicle;
    std::vector<std::string> registerWeapon;
    std::vector<std::string> registerPickup;

    bool readProps(host::XmlReader& reader) override;
    bool isPackage() const override { return true; }
    bool hasPresentPackages() const override;

    std::string getNameOrAlias() const;
    bool hasPackageSet() const;
    bool hasAlias(const std::string& name) const;
};

class MapWrapper : public PackageBase {
public:
    std::optional<std::string> sceneName;
    std::optional<std::string> displayName;
    std::optional<std::string> description;
    std::optional<std::string> bForFree;
    std::optional<std::string> bDisableGameNamingAndSaving;
    std::vector<std::string> runScriptOnSceneStart;
    std::optional<std::string> image;
    std::optional<std::string> version;
    std::optional<std::string> package_map;
    std::optional<std::string> package_lighting;
    std::optional<std::string> package_map_md5;
    std::optional<std::string> package_lighting_md5;
    int32_t randomItemsMax = -1;
    int32_t randomItemsMin = -1;
    std::string defaultGameMode;
    std::optional<std::string> alwaysGiveWeaponOnStart;
    std::optional<std::string> teamCountA;
    std::optional<std::string> teamCountB;
    std::optional<std::string> bDisableForRandomGame;
    std::vector<std::string> allowedCharacters;

    bool readProps(host::XmlReader& reader) override;
    bool isMap() const override { return true; }
    bool hasPresentPackages() const override;

    bool isMap(const std::string& s) const;
    std::string getDisplayNameOrSceneName() const;
    bool isForFree() const;
    bool isDisabledGameNamingAndSaving() const;
    bool isDisableForRandomGame() const;
    int32_t getMaxEnemiesTeamA() const;
    int32_t getMaxEnemiesTeamB() const;
};

// The world list read into descriptors, in document order.
struct WorldListContents {
    std::vector<std::shared_ptr<MapWrapper>> maps;
    std::vector<std::shared_ptr<PackageWrapper>> packs;
    std::shared_ptr<MapWrapper> baseMap;  // the last kept "BaseMap" entry, or none
    bool tooManyEntries = false;          // the read stopped at an entry past its limit
};

// Reads a whole world list. False on any error (malformed XML, a map without "sceneName", a
// version value that is no number, more than maxEntries entries, kept or not); `out` is then
// meaningless.
bool readWorldList(host::XmlReader& reader, WorldListContents& out, size_t maxEntries = SIZE_MAX);
