#include "foundation/PackageBase.h"

#include <charconv>
#include <climits>

#include "foundation/BundlesManager.h"
#include "host/content/XmlReader.h"
#include "host/core/App.h"

using host::XmlNodeType;
using host::XmlReader;

namespace {

constexpr int kBuildVersion = 1;

bool flagNot(const std::optional<std::string>& v, char c) {
    return v && !v->empty() && (*v)[0] != c;
}
bool flagIs(const std::optional<std::string>& v, char c) {
    return v && !v->empty() && (*v)[0] == c;
}
bool hasText(const std::optional<std::string>& v) {
    return v && !v->empty();
}

// A decimal int32 with an optional sign and surrounding white space.
std::optional<int32_t> readInt(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::nullopt;
    size_t e = s.find_last_not_of(" \t\r\n");
    std::string_view t(s.data() + b, e - b + 1);
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    int32_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
    return v;
}

// The text of the element the reader stands on. An element with no text of its own reads as
// "", and whatever follows it is read normally.
std::string readValue(XmlReader& r) {
    if (r.isEmptyElement()) return "";
    if (r.peekNodeType() != XmlNodeType::Text) return "";
    r.read();
    return r.value();
}

std::optional<std::string> fixed(const std::string& address) {
    return BundlesManager::fixPlatformPath(address);
}

}  // namespace

// ---- PackageBase ---------------------------------------------------------------------------

bool PackageBase::readProps(XmlReader& reader) {
    return readCommonProps(reader);
}

bool PackageBase::readCommonProps(XmlReader& r) {
    const std::string& n = r.name();
    if (n == "skipInVersion") {
        std::string v = readValue(r);
        size_t start = 0;
        for (;;) {
            size_t comma = v.find(',', start);
            skipInVersion.push_back(
                v.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    } else if (n == "requireVersion")
        requireVersion.push_back(readValue(r));
    else if (n == "enabled")
        enabled = readValue(r);
    else if (n == "alias")
        alias = readValue(r);
    else if (n == "minVersionRequired")
        minVersionRequired = readValue(r);
    else if (n == "debug" || n == "debugOnly" || n == "requireDebugMode")
        requireDebugMode = readValue(r);
    else if (n == "releaseOnly" || n == "requireReleaseMode")
        requireReleaseMode = readValue(r);
    else if (n == "requiredBundleIdentifier")
        requiredBundleIdentifier = readValue(r);
    else if (n == "bAutoDownloadOnStart")
        bAutoDownloadOnStart = readValue(r);
    else if (n == "bAutoUpdateOnStart")
        bAutoUpdateOnStart = readValue(r);
    else if (n == "bAutoRunOnStart")
        bAutoRunOnStart = readValue(r);
    else if (n == "class")
        single_class = readValue(r);
    else if (n == "class_checksum")
        single_class_md5 = readValue(r);
    else if (n == "requirePackage")
        requirements.push_back(readValue(r));
    else
        return false;
    return true;
}

bool PackageBase::hasAutoDownloadOnStart() const {
    return flagNot(bAutoDownloadOnStart, '0');
}
bool PackageBase::hasAutoUpdateOnStart() const {
    return flagNot(bAutoUpdateOnStart, '0');
}
bool PackageBase::hasAutoRunOnStart() const {
    return flagNot(bAutoRunOnStart, '0');
}
bool PackageBase::isDisabled() const {
    return flagIs(enabled, '0');
}
bool PackageBase::isOnlyForDebugVersion() const {
    return flagIs(requireDebugMode, '1');
}
bool PackageBase::isOnlyForReleaseVersion() const {
    return flagIs(requireReleaseMode, '1');
}
bool PackageBase::hasBundleIdentifierRequirement() const {
    return hasText(requiredBundleIdentifier);
}

bool PackageBase::isTotallyFilteredByBundleVersion(bool* versionError) const {
    auto number = [&](const std::string& s) {
        auto v = readInt(s);
        if (!v && versionError) *versionError = true;
        return v;
    };
    for (const std::string& s : skipInVersion)
        if (number(s) == kBuildVersion) return true;
    if (!requireVersion.empty()) {
        bool any = false;
        for (const std::string& s : requireVersion) any = any || number(s) == kBuildVersion;
        if (!any) return true;
    }
    if (hasBundleIdentifierRequirement() &&
        host::App::identifier().find(*requiredBundleIdentifier) == std::string::npos)
        return true;
    if (hasText(minVersionRequired)) {
        auto v = number(*minVersionRequired);
        if (v && kBuildVersion < *v) return true;
    }
    return false;
}

bool PackageBase::shouldBeRemoved(bool* versionError) const {
    return isDisabled() || isTotallyFilteredByBundleVersion(versionError) || isOnlyForDebugVersion();
}

// ---- PackageWrapper ------------------------------------------------------------------------

bool PackageWrapper::readProps(XmlReader& r) {
    const std::string& n = r.name();
    if (n == "package_single_checksum")
        package_md5 = readValue(r);
    else if (n == "package_single")
        package = fixed(readValue(r));
    else if (n == "scriptPath")
        scriptPath = readValue(r);
    else if (n == "registerVehicle")
        registerVehicle.push_back(readValue(r));
    else if (n == "registerWeapon")
        registerWeapon.push_back(readValue(r));
    else if (n == "registerPickup")
        registerPickup.push_back(readValue(r));
    else
        return readCommonProps(r);
    return true;
}

bool PackageWrapper::hasPresentPackages() const {
    return (!hasText(package) || BundlesManager::hasBundle(*package)) &&
           (!hasText(single_class) || BundlesManager::hasBundle(*single_class));
}

std::string PackageWrapper::getNameOrAlias() const {
    if (hasText(alias)) return *alias;
    if (hasText(package)) return *package;
    if (hasText(single_class)) return *single_class;
    return "";
}

bool PackageWrapper::hasPackageSet() const {
    return hasText(package);
}
bool PackageWrapper::hasAlias(const std::string& name) const {
    return hasText(alias) && *alias == name;
}

// ---- MapWrapper ----------------------------------------------------------------------------

bool MapWrapper::readProps(XmlReader& r) {
    const std::string& n = r.name();
    if (n == "sceneName")
        sceneName = readValue(r);
    else if (n == "displayName")
        displayName = readValue(r);
    else if (n == "description")
        description = readValue(r);
    else if (n == "isForFree" || n == "bForFree")
        bForFree = readValue(r);
    else if (n == "bDisableGameNamingAndSaving")
        bDisableGameNamingAndSaving = readValue(r);
    else if (n == "runScriptOnSceneStart")
        runScriptOnSceneStart.push_back(readValue(r));
    else if (n == "image")
        image = readValue(r);
    else if (n == "version")
        version = readValue(r);
    else if (n == "package_map")
        package_map = fixed(readValue(r));
    else if (n == "package_lighting")
        package_lighting = fixed(readValue(r));
    else if (n == "package_map_checksum")
        package_map_md5 = readValue(r);
    else if (n == "package_lighting_checksum")
        package_lighting_md5 = readValue(r);
    else if (n == "randomItemsMax")
        randomItemsMax = readInt(readValue(r)).value_or(0);
    else if (n == "randomItemsMin")
        randomItemsMin = readInt(readValue(r)).value_or(0);
    else if (n == "defaultGameMode")
        defaultGameMode = readValue(r);
    else if (n == "alwaysGiveWeaponOnStart")
        alwaysGiveWeaponOnStart = readValue(r);
    else if (n == "teamCountA")
        teamCountA = readValue(r);
    else if (n == "teamCountB")
        teamCountB = readValue(r);
    else if (n == "bDisableForRandomGame")
        bDisableForRandomGame = readValue(r);
    else if (n == "allowCharacter")
        allowedCharacters.push_back(readValue(r));
    else
        return readCommonProps(r);
    return true;
}

bool MapWrapper::hasPresentPackages() const {
    return package_map && BundlesManager::hasBundle(*package_map) && package_lighting &&
           BundlesManager::hasBundle(*package_lighting);
}

bool MapWrapper::isMap(const std::string& s) const {
    if (!sceneName) return false;
    return s == *sceneName || s == "Additive_" + *sceneName || s == "Map_" + *sceneName;
}

std::string MapWrapper::getDisplayNameOrSceneName() const {
    if (hasText(displayName)) return *displayName;
    return sceneName.value_or("");
}

bool MapWrapper::isForFree() const {
    return flagIs(bForFree, '1');
}
bool MapWrapper::isDisabledGameNamingAndSaving() const {
    return flagIs(bDisableGameNamingAndSaving, '1');
}
bool MapWrapper::isDisableForRandomGame() const {
    return flagIs(bDisableForRandomGame, '1');
}
int32_t MapWrapper::getMaxEnemiesTeamA() const {
    return teamCountA ? readInt(*teamCountA).value_or(0) : 0;
}
int32_t MapWrapper::getMaxEnemiesTeamB() const {
    return teamCountB ? readInt(*teamCountB).value_or(0) : 0;
}

// ---- the document --------------------------------------------------------------------------

bool readWorldList(XmlReader& r, WorldListContents& out) {
    std::shared_ptr<PackageBase> open;
    while (r.read()) {
        bool closes = false;
        if (r.nodeType() == XmlNodeType::Element) {
            const std::string n = r.name();
            bool entryStart = n == "map" || n == "package";
            if (n == "map")
                open = std::make_shared<MapWrapper>();  // an open entry is dropped
            else if (n == "package")
                open = std::make_shared<PackageWrapper>();
            if (!open) continue;
            closes = entryStart && r.isEmptyElement();  // <map/> opens and closes at once
            open->readProps(r);
        } else if (r.nodeType() == XmlNodeType::EndElement) {
            closes = r.name() == "map" || r.name() == "package";
        }
        if (!closes || !open) continue;
        std::shared_ptr<PackageBase> entry = std::move(open);
        open.reset();
        auto map = std::dynamic_pointer_cast<MapWrapper>(entry);
        if (map && !map->sceneName) return false;
        bool versionError = false;
        bool removed = entry->shouldBeRemoved(&versionError);
        if (versionError) return false;
        if (removed) continue;
        if (map) {
            if (*map->sceneName == "BaseMap")
                out.baseMap = map;
            else
                out.maps.push_back(map);
        } else {
            out.packs.push_back(std::static_pointer_cast<PackageWrapper>(entry));
        }
    }
    return !r.hasError();
}
