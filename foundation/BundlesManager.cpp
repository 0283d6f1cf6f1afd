/*
 * Keeps the downloadable maps and packages in step with a world list. The list comes from the
 * content host or, failing that, from the cache file; it replaces the lists in memory, and the
 * stored files are compared with its checksums. During start-up, entries marked for automatic
 * download or update go to the download service; when nothing is left to fetch, or the download
 * ends, start scripts run and the listener hears that everything is ready. Opened files are shared
 * through one list, keyed by the local names that sanitizeBundleName() makes. Two flags keep
 * fetches and list changes from overlapping.
 */
#include "foundation/BundlesManager.h"

#include <algorithm>

#include "foundation/BundleCoding.h"
#include "foundation/BundlesMaterialsFixer.h"
#include "foundation/GameStarter.h"
#include "foundation/ProjectConfig.h"
#include "host/content/Digest.h"
#include "host/content/XmlReader.h"
#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/core/Text.h"
#include "host/net/Http.h"
#include "host/net/Uri.h"
#include "script/bindings/ScriptManager.h"

using host::Log;

std::string BundlesManager::platformPrefix = "andr_";
bool BundlesManager::bDontCallTryToGetMapsList = false;
bool BundlesManager::intOffMode = false;
host::Ref<BundlesManager> BundlesManager::sing;

namespace {
// With three tries the waits between them are 0.5 s and 1 s, from retryDelay(1) and retryDelay(2);
// no wait follows the last try.
constexpr int kListTries = 3;
bool hasText(const std::optional<std::string>& s) {
    return s && !s->empty();
}
// The update check digests the files of the listed entries; a long list is spread over frames
// by the work it takes, so it costs time in proportion to its size (not a frame an entry).
constexpr int kCheckEntriesPerFrame = 256;
// 32 << 20 is 33,554,432 bytes. Whichever of the two limits is reached first ends the frame's
// work.
constexpr uint64_t kCheckBytesPerFrame = uint64_t(32) << 20;  // of files digested

// Where a local name is stored below "Bundles"; none when the name is refused.
std::optional<std::string> zipPathOf(const std::string& localName) {
    // A script archive keeps its relative path and extension, while a package gets ".zip" added:
    // "andr_forest" is stored as "andr_forest.zip".
    std::string rel = BundlesManager::isClassFileName(localName) ? localName : localName + ".zip";
    return host::Paths::resolveUnder(BundlesManager::bundlesFolder(), rel);
}

// Bytes of the named files that are on the device (what digesting them reads).
uint64_t presentBytes(std::initializer_list<const std::optional<std::string>*> names) {
    // Sizes are looked up without reading the files. Unset names, refused names and absent files
    // add 0, so an entry with nothing stored costs only its place in the entry count.
    uint64_t n = 0;
    for (const auto* name : names)
        if (hasText(*name))
            if (auto path = zipPathOf(BundlesManager::sanitizeBundleName(**name)))
                n += host::Files::size(*path).value_or(0);
    return n;
}
}  // namespace

// ---- the one instance ----------------------------------------------------------------------

BundlesManager* BundlesManager::Singleton() {
    // Creates the manager on first use and again after a reset has cleared the handle. The handle
    // itself is claimed in awake(), not here.
    if (BundlesManager* m = sing.get()) return m;
    host::SceneObject* obj = host::world().createObject("BundlesManager");
    host::world().keepAcrossLoads(obj);
    return &obj->addComponent<BundlesManager>();
}

// Unlike Singleton(), this creates nothing, so the result is null before the first use and after a
// reset.
BundlesManager* BundlesManager::existing() {
    return sing.get();
}
void BundlesManager::ensureExists() {
    Singleton();
}
bool BundlesManager::bOfflineMode() {
    return intOffMode;
}
void BundlesManager::setOfflineMode(bool on) {
    intOffMode = on;
}

void BundlesManager::awake() {
    platformPrefix = "andr_";
    // The first instance to wake keeps the handle; a later one does not take it over.
    if (!sing) sing = this;
    // The reader outlives this component inside the script manager, so it captures a weak handle
    // and not `this`. Once the manager is gone it answers with empty text.
    host::Ref<BundlesManager> ref(this);
    SVM::ScriptManager::setPackagedTextReader([ref](const std::string& file) {
        BundlesManager* m = ref.get();
        return m ? m->readAllText(file) : std::string();
    });
}

void BundlesManager::start() {
    if (!bDontCallTryToGetMapsList) tryToGetMapsListAgain(nullptr);
}

void BundlesManager::update() {
    timeSinceLastGetMapsList += host::Time::deltaTime();
}

void BundlesManager::onDestroy() {
    // A reset clears the handle before the old component is gone, and a successor may have claimed
    // it by then. The test keeps the old one from clearing its successor's handle.
    if (sing.get() == this) sing.reset();
}

BundlesInitEvents* BundlesManager::listener() const {
    // Resolved anew at each call because the component may be destroyed during a wait. Null when
    // no listener was given, it is gone, or it does not implement the interface; callers test for
    // that.
    return dynamic_cast<BundlesInitEvents*>(initEvents.get());
}

bool BundlesManager::isDuringGameStart() const {
    Log::info(std::string("BundlesManager::isDuringGameStart: bIsDuringGameStart is ") +
              host::text::formatBool(GameStarter::bStartingGame));
    return GameStarter::bStartingGame;
}

// ---- fetch and parse -----------------------------------------------------------------------

void BundlesManager::tryToGetMapsListAgain(BundlesInitEvents* l) {
    // A call during a running fetch is dropped together with its listener: the listener of the
    // running fetch stays, and the new one hears nothing.
    if (bGettingMapsListNow) return;
    // Passing null also clears the listener of an earlier fetch, so a background refresh reports
    // to nobody.
    initEvents = host::Ref<host::Component>(dynamic_cast<host::Component*>(l));
    // The age counts from the start of the attempt, whether or not it succeeds, so a failed fetch
    // also holds back the timed refresh.
    timeSinceLastGetMapsList = 0;
    bGettingMapsListNow = true;
    host::world().startRoutine(*this, fetchRoutine());
}

void BundlesManager::refreshMapListIfLatestRefreshWasMoreThanTimeAgo(float seconds) {
    if (timeSinceLastGetMapsList > seconds) tryToGetMapsListAgain(nullptr);
}

std::string BundlesManager::fixXMLString(std::string text) {
    // A UTF-8 byte-order mark is three bytes: drop it whole before the one-character rule.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text.erase(0, 3);
    // Drops at most one stray character: "x<maps>" becomes "<maps>", but "xy<maps>" becomes
    // "y<maps>" and is left for the parser to judge.
    if (!text.empty() && text[0] != '<') text.erase(0, 1);
    return text;
}

std::string BundlesManager::cacheFilePath() {
    return host::Files::join(host::Paths::dataFolder(), kCacheFileName);
}

static std::string readCache() {
    auto text = host::Files::readText(BundlesManager::cacheFilePath(), BundlesManager::kMaxListBytes);
    return text ? *text : std::string();
}

// Fetched and cached text both pass through here and so meet the same conditions. A returned list
// names at least one map; every other outcome is logged and gives none.
std::optional<WorldListContents> BundlesManager::readListText(const std::string& text) {
    auto reader = host::XmlReader::create(text, kMaxListBytes);
    if (!reader) {
        Log::info("[BundlesManager] Failed to list xml text");
        return std::nullopt;
    }
    WorldListContents contents;
    if (!readWorldList(*reader, contents, Constants::maxListEntries)) {
        if (contents.tooManyEntries) {
            Log::error("BundlesManager: the world list holds more than " + std::to_string(Constants::maxListEntries) +
                       " maps and packages, the most one list may hold; it is not used");
            return std::nullopt;
        }
        Log::info("Failed to read XML contests");
        if (reader->hasError() && !text.empty())  // no text is no list, not a malformed one
            Log::warning("BundlesManager: the world list is malformed: " + reader->errorText());
        return std::nullopt;
    }
    // A list that holds packages but no map counts as unusable too, which keeps it from replacing
    // the cache.
    if (contents.maps.empty()) {
        Log::info("There were 0 maps.");
        return std::nullopt;
    }
    return contents;
}

host::Routine BundlesManager::fetchRoutine() {
    std::string address =
        std::string(Constants::url_prefix) + Constants::contentHost + "/" + Constants::maps_file();
    Log::info("Using URL " + address);
    std::string text;
    std::optional<WorldListContents> contents;
    // Each failed try, whether a transfer error or an unusable answer, is reported with its number
    // from 0. The loop leaves `contents` empty only after all three have failed.
    for (int t = 0; t < kListTries && !contents; ++t) {
        auto req = host::Http::get(address, kMaxListBytes);
        while (!req->done()) co_await host::nextFrame();  // no captures in the awaited expression
        std::string tryName = " (try " + std::to_string(t + 1) + " of " + std::to_string(kListTries) + ")";
        if (!req->error().empty()) {
            Log::warning("BundlesManager: the world list could not be fetched from " + address + tryName +
                         ": " + req->error());
        } else {
            // An answer that is no usable list (a captive portal's page, an empty body) counts as
            // a failed transfer, so the cached list still serves.
            text = fixXMLString(req->text());
            contents = readListText(text);
            if (!contents)
                Log::warning("BundlesManager: " + address + " answered " + req->statusLine() +
                             " with no usable world list" + tryName);
        }
        if (contents) break;
        if (BundlesInitEvents* l = listener()) l->onFirstRequestFailed(t);
        if (t + 1 < kListTries) co_await host::secondsRealtime(BundleDownloadService::retryDelay(t + 1));
    }
    if (contents) {
        intOffMode = false;
        // Only a list that parsed and named a map replaces the cache, so an error page never does.
        Log::info("[BundlesManager] writing cache len " + std::to_string(text.size()) + " to disk");
        // A cache that cannot be written is logged and no more: the list just fetched is still
        // used for this run.
        if (!host::Paths::ensureDataFolder() || !host::Files::writeText(cacheFilePath(), text))
            Log::error("[BundlesManager] could not write the cache " + cacheFilePath());
    } else {
        // Offline mode is set before the cache is read, and stays set even when the cached list
        // proves usable. The next successful fetch clears it.
        intOffMode = true;
        text = fixXMLString(readCache());
        Log::info("[BundlesManager] was forced to use disk cache, loaded " + std::to_string(text.size()) +
                  " fr disk");
        contents = readListText(text);
    }
    if (!contents) {
        Log::error("BundlesManager: there is no usable world list: " + address +
                   " gave none and the cached copy " +
                   (text.empty() ? std::string("is missing") : std::string("is unusable")));
        // The flag falls before the listener is told, so that the listener can start another fetch
        // from inside onFirstRequestGaveUp(); with the flag still set that call would be dropped.
        bGettingMapsListNow = false;
        if (BundlesInitEvents* l = listener()) l->onFirstRequestGaveUp();
        co_return;
    }
    // The fetch flag stays set while the list is put to use, so no second fetch can start in the
    // middle of the checksum pass.
    co_await useWorldList(std::move(*contents));
    bGettingMapsListNow = false;
}

void BundlesManager::tryToLoadDefaultSettingsFromMemory() {
    // Loads the cached list without touching the network, and only while no maps are known, so it
    // cannot overwrite a list that is already in use.
    if (!allAvailableMaps.empty()) return;
    intOffMode = true;
    std::string text = fixXMLString(readCache());
    Log::info("[BundlesManager] Cache len is " + std::to_string(text.size()) + " chars.");
    host::world().startRoutine(*this, parseMapsSettings(text));
}

host::Routine BundlesManager::parseMapsSettings(std::string text) {
    // Unusable text ends the routine quietly: the lists keep their old contents and the listener
    // is not called.
    auto contents = readListText(text);
    if (contents) co_await useWorldList(std::move(*contents));
}

// Both a fetch and a load from the cache can arrive here, so the flag lets one list through at a
// time. Nothing suspends between the end of the wait and setting the flag, so two waiting routines
// cannot both pass. Every way out below has to clear it, or later lists wait forever.
host::Routine BundlesManager::useWorldList(WorldListContents contents) {
    while (bParsingMapSettingsNow) co_await host::nextFrame();
    bParsingMapSettingsNow = true;
    Log::info("Parse map count - " + std::to_string(contents.maps.size()));
    Log::info("Parse packages count - " + std::to_string(contents.packs.size()));
    allAvailableMaps = std::move(contents.maps);
    allAvailablePacks = std::move(contents.packs);
    // A list without a base map leaves the earlier one in place.
    if (contents.baseMap) baseMap = contents.baseMap;
    // This must finish before the selection below, because it sets the bRequiresUpdate marks that
    // `wanted` reads.
    co_await checkForRequiredUpdatesAndRefreshDataFromNet_coro(false);

    std::vector<std::string> list;
    // An entry is fetched when it is marked for automatic download and its files are not present,
    // or marked for automatic update and a stored file differs from the list. An absent file never
    // sets bRequiresUpdate, so the update mark alone does not bring in an entry that was never
    // downloaded.
    auto wanted = [](const PackageBase& e) {
        return (e.hasAutoDownloadOnStart() && !e.hasPresentPackages()) ||
               (e.hasAutoUpdateOnStart() && e.bRequiresUpdate);
    };
    for (auto& m : allAvailableMaps)
        if (wanted(*m)) {
            // A wanted map queues both of its files, even when just one of them is out of date.
            if (hasText(m->package_lighting)) list.push_back(*m->package_lighting);
            if (hasText(m->package_map)) list.push_back(*m->package_map);
        }
    for (auto& p : allAvailablePacks)
        if (wanted(*p)) {
            if (hasText(p->package)) list.push_back(*p->package);
            if (hasText(p->single_class)) list.push_back(*p->single_class);
        }
    int n = static_cast<int>(list.size());
    // The number passed on counts files, not entries: one map with lighting and map files reports
    // 2.
    if (BundlesInitEvents* l = listener()) l->onFirstRequestOk(n);
    Log::info("There are " + std::to_string(n) + " downloads.");
    bool starting = isDuringGameStart();
    if (n == 0) {
        // With nothing to fetch, no download callback will come, so start-up is completed here.
        // Outside start-up there is nothing more to do.
        if (starting) startAutoRunPackages_internal();
        bParsingMapSettingsNow = false;
        co_return;
    }
    // Outside start-up, packages may be open and in use, so nothing is fetched over them. The
    // manager is torn down and the boot scene starts over, leaving the fetching to a start-up
    // pass. The flag is cleared first because the reset destroys this object.
    if (!starting) {
        bParsingMapSettingsNow = false;
        resetBundlesManagerAndGoToMainMenu();
        co_return;
    }
    while (downloads().bWorking()) co_await host::nextFrame();
    // begin() refuses a list while another download runs, hence the wait above. This object is the
    // listener, so success and failure both lead on to the start scripts. The flag is cleared as
    // soon as the list is handed over, not when the download ends.
    downloads().begin(list, "", this);
    bParsingMapSettingsNow = false;
}

// Recomputes bRequiresUpdate for every listed entry. The slow form spreads the digesting over
// frames; the fast form never suspends, so all the digesting happens within one frame, and the
// download service awaits it after its files are stored.
host::Routine BundlesManager::checkForRequiredUpdatesAndRefreshDataFromNet_coro(bool bFastMode) {
    int count = 0;
    int entries = 0;
    uint64_t bytes = 0;
    // Called after each entry: in the slow form, a frame passes once a frame's work is done.
    auto frameFull = [&](uint64_t digested) {
        bytes += digested;
        // With files of 10 MiB each in separate entries, the total is 30 MiB after the third and
        // 40 MiB after the fourth, so the frame ends after the fourth. Entries without stored
        // files end it after 256.
        if (bFastMode || (++entries < kCheckEntriesPerFrame && bytes < kCheckBytesPerFrame)) return false;
        entries = 0;
        bytes = 0;
        return true;
    };
    for (size_t i = 0; i < allAvailableMaps.size(); ++i) {
        auto m = allAvailableMaps[i];  // the list may be replaced while waiting
        // The first file that differs settles the result and the rest are not digested. The byte
        // count below still includes every present file of the entry, so it is an estimate of the
        // work.
        m->bRequiresUpdate =
            differsFromList(m->package_lighting, m->package_lighting_md5, "it needs an update") ||
            differsFromList(m->package_map, m->package_map_md5, "it needs an update") ||
            (m->single_class && differsFromList(m->single_class, m->single_class_md5, "it needs an update"));
        count += m->bRequiresUpdate;
        if (frameFull(presentBytes({&m->package_lighting, &m->package_map, &m->single_class})))
            co_await host::nextFrame();
    }
    for (size_t i = 0; i < allAvailablePacks.size(); ++i) {
        auto p = allAvailablePacks[i];
        p->bRequiresUpdate =
            (p->package && differsFromList(p->package, p->package_md5, "it needs an update")) ||
            (p->single_class && differsFromList(p->single_class, p->single_class_md5, "it needs an update"));
        count += p->bRequiresUpdate;
        if (frameFull(presentBytes({&p->package, &p->single_class}))) co_await host::nextFrame();
    }
    // The slow form gives up at least one frame, even for a short list.
    if (!bFastMode) co_await host::nextFrame();
    Log::info("Maps requiring update: " + std::to_string(count));
}

// ---- queries -------------------------------------------------------------------------------

std::shared_ptr<MapWrapper> BundlesManager::findMap_any(const std::string& name) const {
    for (auto& m : allAvailableMaps)
        if (m->isMap(name)) return m;
    return nullptr;
}

std::shared_ptr<MapWrapper> BundlesManager::findMap_onlyDownloaded(const std::string& name) const {
    // Searches on past entries whose files are missing, so with two entries of one name it can
    // return a different one than findMap_any().
    for (auto& m : allAvailableMaps)
        if (m->isMap(name) && m->hasPresentPackages()) return m;
    return nullptr;
}

bool BundlesManager::hasMapAvailable(const std::string& name) const {
    return findMap_any(name) != nullptr;
}
// "Bought" here means that the map's files are on the device; no purchase is looked up.
bool BundlesManager::hasMapBought(const std::string& name) const {
    return findMap_onlyDownloaded(name) != nullptr;
}

int BundlesManager::countBoughtMaps() const {
    int n = 0;
    // Entries without a scene name are not counted.
    for (auto& m : allAvailableMaps) n += m->sceneName && hasMapBought(*m->sceneName);
    return n;
}

bool BundlesManager::requiresUpdate(const std::string& name) const {
    // A map that is not downloaded reports false: it needs a download, not an update.
    auto m = findMap_onlyDownloaded(name);
    return m && m->bRequiresUpdate;
}

bool BundlesManager::hasMapDisabledNamingAndSaving(const std::string& name) const {
    auto m = findMap_onlyDownloaded(name);
    return m && m->isDisabledGameNamingAndSaving();
}

bool BundlesManager::isMapDisabledForRandomGame(const std::string& name) const {
    auto m = findMap_any(name);
    return m && m->isDisableForRandomGame();
}

void BundlesManager::tryToGetMaxEnemiesCount(const std::string& name, int32_t& a, int32_t& b) const {
    // The caller's values stay untouched when no entry matches, so they serve as defaults. The
    // loop does not stop at a match, so with several entries of one name the last one decides.
    for (auto& m : allAvailableMaps)
        if (m->isMap(name)) {
            a = m->getMaxEnemiesTeamA();
            b = m->getMaxEnemiesTeamB();
        }
}

bool BundlesManager::startMapUpdateIfRequired(const std::string& name) {
    auto m = findMap_onlyDownloaded(name);
    if (!m || !m->bRequiresUpdate) return false;
    // True tells the caller that an update was due and was handed over, not that it has started:
    // the service refuses it while another download runs. Both map files are fetched, and no
    // listener is told of the end.
    downloads().beginMap(m, nullptr);
    return true;
}

std::shared_ptr<PackageWrapper> BundlesManager::findPackageByAlias(const std::string& name) const {
    for (auto& p : allAvailablePacks)
        if (p->hasAlias(name)) return p;
    return nullptr;
}

// ---- local files ---------------------------------------------------------------------------

std::optional<std::string> BundlesManager::fixPlatformPath(const std::optional<std::string>& s) {
    // Puts the platform prefix on the file name: "maps/forest" becomes "maps/andr_forest", and a
    // name that already has it is returned as it is. Each path returns a value; null and empty
    // input give an empty string.
    if (!s) {
        Log::warning("fixPlatformPath: NULL path given!");
        return std::string();
    }
    if (s->empty()) {
        Log::warning("fixPlatformPath: empty path given!");
        return std::string();
    }
    size_t slash = s->find_last_of("/\\");
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::string last = s->substr(start);
    if (last.empty()) {
        Log::warning("fixPlatformPath: no file name in " + *s);
        return *s;
    }
    if (host::text::startsWith(last, platformPrefix)) return *s;
    // Only the last component gets the prefix; the same text elsewhere in the address stays.
    return s->substr(0, start) + platformPrefix + last;
}

bool BundlesManager::isClassFileName(const std::string& name) {
    return host::Files::extension(name) == ".class";
}

std::string BundlesManager::sanitizeBundleName(const std::string& name) {
    // Turns a list address or a file name into the local name used for storage, lookup and
    // checksums. "maps/forest.zip" becomes "andr_forest", while "/scripts/tools.class" becomes
    // "scripts/tools.class". Packages lose their folders, so two addresses with the same file name
    // share one stored file.
    if (isClassFileName(name)) {
        host::Uri u = host::Uri::parse(name);
        std::string path =
            u.isAbsolute() && (u.scheme() == "http" || u.scheme() == "https") ? u.absolutePath() : name;
        size_t skip = path.find_first_not_of("/\\");
        return skip == std::string::npos ? std::string() : path.substr(skip);
    }
    host::Uri u = host::Uri::parse(name);
    std::string file = host::Files::stem(u.isAbsolute() ? u.lastComponent() : host::Files::name(name));
    return fixPlatformPath(file).value_or("");
}

std::string BundlesManager::bundlesFolder() {
    return host::Files::join(host::Paths::dataFolder(), "Bundles");
}

std::string BundlesManager::constructBundleZipPath(const std::string& localName) {
    // An empty result means that the name was refused; callers must test for it before they touch
    // the disk.
    auto p = zipPathOf(localName);
    if (!p) {
        Log::error("BundlesManager: refused the content file name " + localName);
        return "";
    }
    return *p;
}

std::string BundlesManager::getIndependentPath(const std::string& localName) {
    return host::text::startsWith(localName, platformPrefix) ? localName.substr(platformPrefix.size())
                                                             : localName;
}

std::string BundlesManager::CalculateMD5(const std::string& file) {
    return host::md5OfFile(file);
}

std::string BundlesManager::calcMD5ForPresentBundle(const std::string& name) {
    std::string path = constructBundleZipPath(sanitizeBundleName(name));
    // Empty when the name is refused or no such file is stored. The file is digested afresh at
    // every call, so the cost grows with its size.
    return path.empty() || !host::Files::isFile(path) ? "" : CalculateMD5(path);
}

bool BundlesManager::hasBundle(const std::optional<std::string>& name) {
    if (!hasText(name)) return false;
    std::string path = constructBundleZipPath(sanitizeBundleName(*name));
    return !path.empty() && host::Files::isFile(path);
}

bool BundlesManager::packageExistsAndRequiresUpdate(const std::optional<std::string>& name,
                                                    const std::optional<std::string>& checksum) {
    // An absent file is never out of date, whereas a present file without a listed checksum always
    // is. Callers that need the file to exist must ask hasBundle() as well.
    if (!hasBundle(name)) return false;
    return !checksum || calcMD5ForPresentBundle(*name) != *checksum;
}

bool BundlesManager::differsFromList(const std::optional<std::string>& name,
                                     const std::optional<std::string>& checksum,
                                     const std::string& consequence) {
    // False covers both a matching file and an absent one. A mismatch digests the file a second
    // time for the log, and `consequence` tells the reader of the log what was skipped because of
    // it.
    if (!packageExistsAndRequiresUpdate(name, checksum)) return false;
    Log::warning("BundlesManager: " + constructBundleZipPath(sanitizeBundleName(*name)) +
                 " does not match the world list: expected " +
                 (checksum ? "\"" + *checksum + "\"" : "no checksum") + ", found \"" +
                 calcMD5ForPresentBundle(*name) + "\"; " + consequence);
    return true;
}

// ---- open files ----------------------------------------------------------------------------

bool BundlesManager::isVerified(const std::string& name) const {
    auto md5 = listedChecksumOf(sanitizeBundleName(name));
    // hasBundle() is needed here because differsFromList() also answers false for a file that is
    // not there.
    return md5 && hasBundle(name) && !differsFromList(name, md5, "nothing is taken from it");
}

BundleWrapper* BundlesManager::registerBundle(const std::string& name) {
    // Opens a stored file once and returns the same wrapper from then on, without looking at the
    // disk again; a file replaced later is seen only after a reset. The wrapper belongs to
    // `loaded`, so callers must not keep the pointer past a reset. No checksum is compared here:
    // the methods that run scripts do that before they call.
    std::string local = sanitizeBundleName(name);
    for (auto& w : loaded)
        if (w->path == local) return w.get();
    std::string file = constructBundleZipPath(local);
    if (file.empty() || !host::Files::isFile(file)) return nullptr;
    auto w = std::make_unique<BundleWrapper>();
    w->path = local;
    if (isClassFileName(local)) {
        auto bytes = host::Files::readBytes(file, kMaxPackageBytes);
        if (bytes) {
            // The bytes are decoded in memory only; the file on disk stays as downloaded, which is
            // the form the listed checksum is compared with.
            BundleCoding::Descrypt(*bytes);
            w->zf = host::ZipArchive::openMemory(std::move(*bytes));
        }
        // The declared total is tested before any entry is read. Returning here drops the wrapper,
        // so the archive is not registered and a later call tries again.
        if (w->zf && w->zf->totalDeclaredSize() > kMaxInflatedBytes) {
            Log::error("BundlesManager::registerBundle: script archive " + local + " inflates to " +
                       std::to_string(w->zf->totalDeclaredSize()) + " bytes, more than the " +
                       std::to_string(kMaxInflatedBytes) + " allowed");
            return nullptr;
        }
        if (!w->zf) {
            Log::error("BundlesManager::registerBundle: failed to open script archive " + local);
            return nullptr;
        }
    } else {
        // The package's one entry and the bundle inside it share one budget.
        auto zip = host::ZipArchive::openFile(file);
        // The entry inside the package has the name without the platform prefix: "andr_forest.zip"
        // is expected to hold "forest".
        auto inner = zip ? zip->read(getIndependentPath(local), kMaxInflatedBytes) : std::nullopt;
        if (inner) {
            // If the limit were 100 MB and the entry took 30 MB, the bundle inside could inflate
            // to 70 MB. The size has to be taken before the bytes are moved away on the next line.
            uint64_t left = kMaxInflatedBytes - inner->size();
            w->bundle = host::ContentBundle::loadFromMemory(std::move(*inner), local, left);
        }
        if (!w->bundle) {
            Log::error("BundlesManager::registerBundle: failed to open package " + local);
            return nullptr;
        }
    }
    // Only a fully opened file gets this far. Each wrapper has its own allocation, so pointers
    // handed out earlier stay valid when the vector grows.
    loaded.push_back(std::move(w));
    return loaded.back().get();
}

std::shared_ptr<host::ContentBundle> BundlesManager::registerBundle_Velder(const std::string& name) {
    BundleWrapper* w = registerBundle(name);
    // Null for a script archive too, since those fill `zf` and leave `bundle` empty.
    return w ? w->bundle : nullptr;
}

std::shared_ptr<host::ContentBundle> BundlesManager::findLoadedBundle(const std::string& name) const {
    // Looks only among files already open and opens nothing itself.
    std::string local = sanitizeBundleName(name);
    for (auto& w : loaded)
        if (w->path == local) return w->bundle;
    return nullptr;
}

std::optional<std::string> BundlesManager::listedChecksumOf(const std::string& localName) const {
    // `localName` must already be sanitized, because it is compared with the sanitized address. An
    // entry that matches but lists no checksum does not end the search; a later entry may still
    // supply one.
    auto check = [&](const std::optional<std::string>& addr, const std::optional<std::string>& md5) {
        return hasText(addr) && sanitizeBundleName(*addr) == localName ? md5 : std::nullopt;
    };
    // Script archives and content packages alike: templates are copied only out of listed packages.
    for (auto& p : allAvailablePacks) {
        if (auto m = check(p->single_class, p->single_class_md5)) return m;
        if (auto m = check(p->package, p->package_md5)) return m;
    }
    for (auto& m : allAvailableMaps) {
        if (auto c = check(m->single_class, m->single_class_md5)) return c;
        if (auto c = check(m->package_map, m->package_map_md5)) return c;
        if (auto c = check(m->package_lighting, m->package_lighting_md5)) return c;
    }
    return std::nullopt;
}

std::string BundlesManager::readAllText(const std::string& fileName) {
    // The path is split after the first ".class": "scripts/tools.class/ai/main.txt" gives the
    // archive "scripts/tools.class" and the entry "ai/main.txt".
    size_t at = fileName.find(".class");
    if (at == std::string::npos) return "";
    std::string archive = fileName.substr(0, at + 6);
    std::string entry = fileName.substr(at + 6);
    if (!entry.empty() && entry[0] == '/') entry.erase(0, 1);
    // Downloaded code runs only when the archive matches the world list's checksum.
    auto md5 = listedChecksumOf(sanitizeBundleName(archive));
    // A script archive without a listed checksum is refused like one that differs. An absent
    // archive passes this test and is turned away by registerBundle() below.
    if (!md5 || differsFromList(archive, md5, "its scripts are not read")) {
        Log::error("BundlesManager::readAllText: failed to open " + fileName + " because " + archive +
                   " does not match the world list");
        return "";
    }
    BundleWrapper* w = registerBundle(archive);
    if (!w || !w->zf) {
        Log::error("BundlesManager::readAllText: failed to open " + fileName +
                   " because there is no bundle " + archive);
        return "";
    }
    auto bytes = w->zf->hasEntry(entry) ? w->zf->read(entry, kMaxScriptBytes) : std::nullopt;
    if (!bytes) {
        Log::error("BundlesManager::readAllText: failed to open " + fileName + " from bundle " + w->path);
        return "";
    }
    std::string text(bytes->size(), '?');
    for (size_t i = 0; i < bytes->size(); ++i)
        if ((*bytes)[i] < 128) text[i] = static_cast<char>((*bytes)[i]);
    return text;
}

// ---- maps and packages ---------------------------------------------------------------------

std::shared_ptr<MapWrapper> BundlesManager::precacheMap(const std::string& name) {
    Log::info("BundlesManager::precacheMap: called for " + name + "!");
    auto m = findMap_onlyDownloaded(name);
    if (!m) {
        Log::info("BundlesManager::precacheMap: didn't find " + name + "!");
        return nullptr;
    }
    Log::info("BundlesManager::precacheMap: caching " + *m->sceneName + "!");
    // The map is returned only when both packages are open. The lighting package comes first, and
    // if it fails the map package is not tried.
    auto lighting = registerBundle_Velder(*m->package_lighting);
    if (!lighting) return nullptr;
    auto mapBundle = registerBundle_Velder(*m->package_map);
    if (!mapBundle) return nullptr;
    lighting->loadAllAssets();
    auto scenes = mapBundle->scenePaths();
    if (!scenes.empty()) Log::debug("BundlesManager::precacheMap: map scene " + scenes.front());
    return m;
}

void BundlesManager::runSceneStartScripts(const std::string& name) {
    auto m = findMap_onlyDownloaded(name);
    if (!m) {
        Log::info("Map " + name + " has no xml entry");
        return;
    }
    // Both files must match although the scripts come from the lighting package alone: one
    // outdated file stops all the start scripts of the map.
    if (differsFromList(m->package_lighting, m->package_lighting_md5,
                        "the map's start scripts are not run") ||
        differsFromList(m->package_map, m->package_map_md5, "the map's start scripts are not run"))
        return;
    auto lighting = registerBundle_Velder(*m->package_lighting);
    if (!lighting) {
        Log::info("Map " + *m->sceneName + " has no package for assets");
        return;
    }
    auto texts = lighting->loadAllTextAssets();
    Log::info("Map " + *m->sceneName + " hhas " + std::to_string(texts.size()) + " text assets");
    // Every text asset in the lighting package is treated as a script and run with the function
    // name "OnMapStarted".
    for (auto& t : texts) SVM::ScriptManager::Singleton()->runScriptFileOn(nullptr, t.get(), "OnMapStarted");
}

void BundlesManager::startAutoRunPackages() {
    startAutoRunPackages_internal();
}

void BundlesManager::startAutoRunPackages_internal() {
    for (size_t i = 0; i < allAvailablePacks.size(); ++i) {
        // The index and the copied pointer keep the loop and the current entry valid even if the
        // list changes while a start script runs.
        auto p = allAvailablePacks[i];
        if (!p->hasPresentPackages()) continue;
        // Checksums are compared before anything is opened, so a package with one differing file
        // runs nothing, even if its other file matches.
        if (p->package && differsFromList(p->package, p->package_md5, "its start script is not run"))
            continue;
        if (p->single_class &&
            differsFromList(p->single_class, p->single_class_md5, "its start script is not run"))
            continue;
        if (!p->hasAutoRunOnStart()) continue;
        Log::info("BundlesManager::startAutoRunPackages_internal: need to start " + p->getNameOrAlias());
        if (!p->scriptPath) continue;
        // A package that fails to open is skipped; readiness is always reported.
        if (hasText(p->package)) {
            if (auto bundle = registerBundle_Velder(*p->package)) {
                // The script path names both a file in the package and a function in it. An asset
                // that is not text turns into a null pointer in the cast.
                auto fileName = SVM::ScriptManager::getFileName(p->scriptPath).value_or("");
                auto asset = std::dynamic_pointer_cast<host::TextAsset>(bundle->loadAsset(fileName));
                SVM::ScriptManager::Singleton()->runScriptFileOn(
                    nullptr, asset.get(), SVM::ScriptManager::getFileFunction(p->scriptPath).value_or(""));
            }
        }
        if (hasText(p->single_class)) {
            // The archive's local name is put in front of the script path, the form that
            // readAllText() splits again at ".class". An entry with both a package and an archive
            // runs a script from each.
            if (BundleWrapper* w = registerBundle(*p->single_class))
                SVM::ScriptManager::Singleton()->runScriptFileOn(nullptr, w->path + "/" + *p->scriptPath);
        }
    }
    // Reached even when no package has a start script or a download has failed, so start-up does
    // not hang on a bad package.
    if (BundlesInitEvents* l = listener()) l->onEverythingReady();
}

void BundlesManager::deleteBundle(const std::string& name) {
    if (name.empty()) {
        Log::warning("deleteBundle: empty name given");
        return;
    }
    std::string path = constructBundleZipPath(sanitizeBundleName(name));
    // Removes the stored file only; a wrapper already in `loaded` stays there until a reset.
    if (!path.empty() && host::Files::isFile(path)) host::Files::deleteFile(path);
}

void BundlesManager::removeAllPackages() {
    // Goes by the current list, so stored files that the list no longer names are left on disk.
    for (auto& p : allAvailablePacks) {
        if (hasText(p->package)) deleteBundle(*p->package);
        if (hasText(p->single_class)) deleteBundle(*p->single_class);
    }
}

void BundlesManager::removeAllMaps() {
    for (auto& m : allAvailableMaps) {
        if (hasText(m->package_map)) deleteBundle(*m->package_map);
        if (hasText(m->package_lighting)) deleteBundle(*m->package_lighting);
    }
}

void BundlesManager::resetBundlesManagerAndGoToMainMenu() {
    if (BundlesManager* m = sing.get()) {
        for (auto& w : m->loaded) {
            // Bundles are unloaded explicitly because registerBundle_Velder() hands out shared
            // pointers, and clearing the wrappers alone would not release a bundle that is still
            // held elsewhere.
            if (w->bundle) w->bundle->unload(true);
            w->zf.reset();
        }
        m->loaded.clear();
        // The manager's download service goes with it, and a download still running then ends as
        // Failed for its observers.
        host::world().destroy(&m->sceneObject());
    }
    // Cleared at once, without waiting for onDestroy(), so that the next Singleton() call builds a
    // fresh manager.
    sing.reset();
    // The boot scene runs start-up again as a start-up, so the new list completes it.
    GameStarter::bStartingGame = true;
    host::world().loadScene("MainMenu");
}

BundleDownloadService& BundlesManager::downloads() {
    // Created on first use and owned by this manager, so the captured `this` stays valid for the
    // callback. The recheck runs before the listener hears of success or failure, so the update
    // marks are current by then.
    if (!m_downloads)
        m_downloads = std::make_unique<BundleDownloadService>(
            *this, [this] { return checkForRequiredUpdatesAndRefreshDataFromNet_coro(true); });
    return *m_downloads;
}

void BundlesManager::describe(host::TypeBuilder<BundlesManager>& t) {
    // freloadMaterials_delay() invokes this method by name, so the two strings must be changed
    // together.
    t.method("freloadMaterials", &BundlesManager::freloadMaterials);
}

void BundlesManager::fDisableAllLightmaps() {
    for (host::MeshRenderer* r : host::world().findObjectsOfType<host::MeshRenderer>(true))
        r->setLightmapIndex(-1);
}

void BundlesManager::freloadMaterials() {
    BundlesMaterialsFixer::fixAllSceneMaterials();
}

void BundlesManager::freloadMaterials_delay(float seconds) {
    host::world().invoke(*this, "freloadMaterials", seconds);
}

// ---- the download screen's listener -------------------------------------------------------

void BundlesManager::onDownloadSuccess() {
    startAutoRunPackages_internal();
}
void BundlesManager::onDownloadError() {
    // A failed download still leads to the start scripts: files that did arrive are used, and
    // packages that are missing or differ from the list are skipped there.
    startAutoRunPackages_internal();
}

void BundlesManager::onDownloadProgress(int whichDone, int totalDownloads, std::string currentTargetName) {
    // Passes the progress on to the start-up listener, if it still exists.
    if (BundlesInitEvents* l = listener())
        l->onDownloadProgress(whichDone, totalDownloads, std::move(currentTargetName));
}

HOST_REGISTER(BundlesManager)
