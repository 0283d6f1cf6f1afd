/*
 * Turns the world list's XML into map and package descriptors and answers questions about them.
 * readWorldList starts a descriptor at a map or package tag, passes the elements inside it to
 * readProps, and files the descriptor when the entry closes. readProps works through offerKey,
 * which looks the element name up in one key table and stores the text by the field's type. Flags
 * and versions stay as text, so the tests decide what an absent, empty or unreadable value means.
 * The version filters run as an entry closes, and a filtered entry does not reach the output.
 */
#include "foundation/PackageBase.h"

#include <charconv>
#include <climits>
#include <type_traits>
#include <variant>

#include "foundation/BundlesManager.h"
#include "host/content/XmlReader.h"
#include "host/core/App.h"

using host::XmlNodeType;
using host::XmlReader;

namespace {

// The build number compared with skipInVersion, requireVersion and minVersionRequired.
constexpr int kBuildVersion = 1;

// Looks only at the first character: for c = '0', both "1" and "true" pass while "0" and "01" do
// not. Absent or empty text is false.
bool flagNot(const std::optional<std::string>& v, char c) {
    return v && !v->empty() && (*v)[0] != c;
}
// Not the opposite of flagNot: absent or empty text makes both of them false.
bool flagIs(const std::optional<std::string>& v, char c) {
    return v && !v->empty() && (*v)[0] == c;
}
bool hasText(const std::optional<std::string>& v) {
    return v && !v->empty();
}

// A decimal int32 with an optional sign and surrounding white space.
std::optional<int32_t> readInt(const std::string& s) {
    // Empty or blank text ends here, so the length computed below cannot underflow.
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::nullopt;
    size_t e = s.find_last_not_of(" \t\r\n");
    std::string_view t(s.data() + b, e - b + 1);
    // from_chars takes a leading minus but not a plus, so the plus is removed first.
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    int32_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The number must fill the text and fit 32 bits: " 12 " reads as 12, but "12a" stops at the
    // 'a' and 2147483648 is out of range, so both give no value.
    if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
    return v;
}

// The text of the element the reader stands on. An element with no text of its own reads as
// "", and whatever follows it is read normally.
std::string readValue(XmlReader& r) {
    // Peeking instead of reading leaves the reader on the element. The caller's next read then
    // still sees the end tag of <alias></alias>, or a child element.
    if (r.isEmptyElement()) return "";
    if (r.peekNodeType() != XmlNodeType::Text) return "";
    r.read();
    return r.value();
}

// The class a pointer to member belongs to.
template <class M>
struct MemberOwner;
// Matches any field type, so offerKey can learn the owning class at compile time from the member
// pointer alone.
template <class T, class C>
struct MemberOwner<T C::*> {
    using type = C;
};

// ---- the keys --------------------------------------------------------------------------------

// Every key of the world list and the field it sets. The class a member belongs to says which
// entries know the key: PackageBase members are common to both kinds.
enum class Store {
    Value,       // the text as it stands (int32 fields: read as a number, 0 when it does not read)
    Address,     // a content file address, through the platform name fix
    CommaParts,  // each comma-separated part added to the list
};

using KeyField =
    std::variant<std::optional<std::string> PackageBase::*, std::vector<std::string> PackageBase::*,
                 std::optional<std::string> MapWrapper::*, std::vector<std::string> MapWrapper::*,
                 std::string MapWrapper::*, int32_t MapWrapper::*,
                 std::optional<std::string> PackageWrapper::*, std::vector<std::string> PackageWrapper::*>;

struct KeyRow {
    std::string_view key;
    KeyField field;
    Store store = Store::Value;
};

// Several keys may share a field, as "debug" and "debugOnly" do; for a single-valued field the
// last element read wins. A list field without CommaParts gains one item per element, so two
// requireVersion elements give two versions. A new key needs only a row here, provided KeyField
// lists its member pointer type.
const KeyRow kKeys[] = {
    // common
    {"skipInVersion", &PackageBase::skipInVersion, Store::CommaParts},
    {"requireVersion", &PackageBase::requireVersion},
    {"enabled", &PackageBase::enabled},
    {"alias", &PackageBase::alias},
    {"minVersionRequired", &PackageBase::minVersionRequired},
    {"debug", &PackageBase::requireDebugMode},
    {"debugOnly", &PackageBase::requireDebugMode},
    {"requireDebugMode", &PackageBase::requireDebugMode},
    {"releaseOnly", &PackageBase::requireReleaseMode},
    {"requireReleaseMode", &PackageBase::requireReleaseMode},
    {"requiredBundleIdentifier", &PackageBase::requiredBundleIdentifier},
    {"bAutoDownloadOnStart", &PackageBase::bAutoDownloadOnStart},
    {"bAutoUpdateOnStart", &PackageBase::bAutoUpdateOnStart},
    {"bAutoRunOnStart", &PackageBase::bAutoRunOnStart},
    {"class", &PackageBase::single_class},
    {"class_checksum", &PackageBase::single_class_md5},
    {"requirePackage", &PackageBase::requirements},
    // packages
    {"package_single_checksum", &PackageWrapper::package_md5},
    {"package_single", &PackageWrapper::package, Store::Address},
    {"scriptPath", &PackageWrapper::scriptPath},
    {"registerVehicle", &PackageWrapper::registerVehicle},
    {"registerWeapon", &PackageWrapper::registerWeapon},
    {"registerPickup", &PackageWrapper::registerPickup},
    // maps
    {"sceneName", &MapWrapper::sceneName},
    {"displayName", &MapWrapper::displayName},
    {"description", &MapWrapper::description},
    {"isForFree", &MapWrapper::bForFree},
    {"bForFree", &MapWrapper::bForFree},
    {"bDisableGameNamingAndSaving", &MapWrapper::bDisableGameNamingAndSaving},
    {"runScriptOnSceneStart", &MapWrapper::runScriptOnSceneStart},
    {"image", &MapWrapper::image},
    {"version", &MapWrapper::version},
    {"package_map", &MapWrapper::package_map, Store::Address},
    {"package_lighting", &MapWrapper::package_lighting, Store::Address},
    {"package_map_checksum", &MapWrapper::package_map_md5},
    {"package_lighting_checksum", &MapWrapper::package_lighting_md5},
    {"randomItemsMax", &MapWrapper::randomItemsMax},
    {"randomItemsMin", &MapWrapper::randomItemsMin},
    {"defaultGameMode", &MapWrapper::defaultGameMode},
    {"alwaysGiveWeaponOnStart", &MapWrapper::alwaysGiveWeaponOnStart},
    {"teamCountA", &MapWrapper::teamCountA},
    {"teamCountB", &MapWrapper::teamCountB},
    {"bDisableForRandomGame", &MapWrapper::bDisableForRandomGame},
    {"allowCharacter", &MapWrapper::allowedCharacters},
};

// An address that the platform fix gives no value for is stored as "", which hasText treats as not
// set.
std::string stored(const std::string& text, Store store) {
    return store == Store::Address ? BundlesManager::fixPlatformPath(text).value_or("") : text;
}

// An element without text sets the field to "", while a key that did not occur leaves it without a
// value.
void setField(std::optional<std::string>& f, const std::string& v, Store s) {
    f = stored(v, s);
}
void setField(std::string& f, const std::string& v, Store s) {
    f = stored(v, s);
}
// An unreadable number becomes 0, whereas an absent key leaves the field's default, such as the -1
// of randomItemsMax.
void setField(int32_t& f, const std::string& v, Store) {
    f = readInt(v).value_or(0);
}
void setField(std::vector<std::string>& f, const std::string& v, Store s) {
    if (s != Store::CommaParts) {
        f.push_back(stored(v, s));
        return;
    }
    // Empty parts are kept and nothing is trimmed: "2,,3" adds "2", "" and "3", and "" adds one
    // empty part. In skipInVersion an empty part is an unreadable version, which can make
    // readWorldList refuse the list.
    for (size_t start = 0;;) {
        size_t comma = v.find(',', start);
        f.push_back(v.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

// Offers the element the reader stands on to `entry`: true when it is one of the entry's keys,
// whose value is then read and stored.
template <class Entry>
bool offerKey(Entry& entry, XmlReader& r) {
    const std::string& name = r.name();
    for (const KeyRow& row : kKeys) {
        // The reader moves only once a row is accepted, and the search ends there, so no name is
        // compared after the move.
        if (row.key != name) continue;
        bool known = std::visit(
            [&](auto member) {
                using Owner = typename MemberOwner<decltype(member)>::type;
                // For a PackageWrapper this holds for members of PackageBase and PackageWrapper
                // but not of MapWrapper. The test has to be made at compile time, because
                // entry.*member does not compile for an unrelated class.
                if constexpr (std::is_base_of_v<Owner, Entry>) {
                    setField(entry.*member, readValue(r), row.store);
                    return true;
                } else {
                    return false;
                }
            },
            row.field);
        if (known) return true;
    }
    // The reader has not moved, so an unknown element is passed over and its children are offered
    // in turn.
    return false;
}

}  // namespace

// ---- PackageBase ---------------------------------------------------------------------------

bool PackageBase::readProps(XmlReader& reader) {
    // Only common keys are known here. The overrides call offerKey with their own type, which
    // takes in the common keys too, so they need not call this one.
    return offerKey(*this, reader);
}

// Off unless asked for: an absent or empty value is false, and so is one beginning with '0'.
bool PackageBase::hasAutoDownloadOnStart() const {
    return flagNot(bAutoDownloadOnStart, '0');
}
bool PackageBase::hasAutoUpdateOnStart() const {
    return flagNot(bAutoUpdateOnStart, '0');
}
bool PackageBase::hasAutoRunOnStart() const {
    return flagNot(bAutoRunOnStart, '0');
}
// An entry without the key counts as enabled; only text beginning with '0' disables it.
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

// The first test that filters the entry returns at once, so later version texts are not read and
// cannot set versionError. The flag is only ever set here, so the caller must clear it beforehand.
bool PackageBase::isTotallyFilteredByBundleVersion(bool* versionError) const {
    auto number = [&](const std::string& s) {
        auto v = readInt(s);
        if (!v && versionError) *versionError = true;
        return v;
    };
    // An unreadable version equals no number: it sets the error flag and the loop goes on.
    for (const std::string& s : skipInVersion)
        if (number(s) == kBuildVersion) return true;
    if (!requireVersion.empty()) {
        bool any = false;
        // One match is enough, and once it is found the remaining versions are not parsed.
        for (const std::string& s : requireVersion) any = any || number(s) == kBuildVersion;
        if (!any) return true;
    }
    // The required text need only occur somewhere in the app's identifier, so a shared prefix
    // admits a family of apps.
    if (hasBundleIdentifierRequirement() &&
        host::App::identifier().find(*requiredBundleIdentifier) == std::string::npos)
        return true;
    if (hasText(minVersionRequired)) {
        auto v = number(*minVersionRequired);
        // A minimum of 1 keeps the entry and 2 filters it. An unreadable minimum filters nothing
        // but has set the error flag.
        if (v && kBuildVersion < *v) return true;
    }
    return false;
}

// The disabled test comes first, so bad version text in a disabled entry goes unread and does not
// fail the list. Debug-only entries are removed, and release-only ones are not tested for.
bool PackageBase::shouldBeRemoved(bool* versionError) const {
    return isDisabled() || isTotallyFilteredByBundleVersion(versionError) || isOnlyForDebugVersion();
}

// ---- PackageWrapper ------------------------------------------------------------------------

bool PackageWrapper::readProps(XmlReader& reader) {
    return offerKey(*this, reader);
}

// A file that is not named counts as present, so an entry naming neither file passes.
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
// An entry without an alias matches no name, not even "".
bool PackageWrapper::hasAlias(const std::string& name) const {
    return hasText(alias) && *alias == name;
}

// ---- MapWrapper ----------------------------------------------------------------------------

bool MapWrapper::readProps(XmlReader& reader) {
    return offerKey(*this, reader);
}

// Stricter than the package test: both files must be named as well as present. The script archive
// is not considered.
bool MapWrapper::hasPresentPackages() const {
    return package_map && BundlesManager::hasBundle(*package_map) && package_lighting &&
           BundlesManager::hasBundle(*package_lighting);
}

// A scene named "Town" answers to "Town", "Additive_Town" and "Map_Town".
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
// Absent or unreadable text gives 0; a negative number is returned as it is.
int32_t MapWrapper::getMaxEnemiesTeamA() const {
    return teamCountA ? readInt(*teamCountA).value_or(0) : 0;
}
int32_t MapWrapper::getMaxEnemiesTeamB() const {
    return teamCountB ? readInt(*teamCountB).value_or(0) : 0;
}

// ---- the document --------------------------------------------------------------------------

bool readWorldList(XmlReader& r, WorldListContents& out, size_t maxEntries) {
    // The entry between its start and its close; null elsewhere, so elements outside an entry are
    // ignored.
    std::shared_ptr<PackageBase> open;
    size_t entries = 0;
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
            // The entry's own start tag is offered too, harmlessly, as "map" and "package" are not
            // keys.
            open->readProps(r);
        } else if (r.nodeType() == XmlNodeType::EndElement) {
            closes = r.name() == "map" || r.name() == "package";
        }
        if (!closes || !open) continue;
        // Counted before filtering: with a limit of 2, the third entry to close stops the read
        // even if the first two were removed.
        if (++entries > maxEntries) {
            out.tooManyEntries = true;
            return false;
        }
        std::shared_ptr<PackageBase> entry = std::move(open);
        open.reset();
        auto map = std::dynamic_pointer_cast<MapWrapper>(entry);
        // Tested before the filters, so even a disabled map must have a scene name.
        if (map && !map->sceneName) return false;
        bool versionError = false;
        bool removed = entry->shouldBeRemoved(&versionError);
        // Tested before `removed`, so a bad version fails the list even when the entry would be
        // filtered out.
        if (versionError) return false;
        if (removed) continue;
        if (map) {
            // Kept apart from the ordinary maps; a later one replaces an earlier one.
            if (*map->sceneName == "BaseMap")
                out.baseMap = map;
            else
                out.maps.push_back(map);
        } else {
            // The cast holds because an open entry is made as one of two classes, and this one is
            // not a map.
            out.packs.push_back(std::static_pointer_cast<PackageWrapper>(entry));
        }
    }
    // The loop also ends when reading fails, so the reader is asked which it was.
    return !r.hasError();
}
