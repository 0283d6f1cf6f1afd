#include "app/GameOptions.h"

#include <arpa/inet.h>

#include "characters/CharacterMotorC.h"
#include "characters/TestVMAnim.h"
#include "foundation/BundlesManager.h"
#include "foundation/CanvasLoadingScreen.h"
#include "foundation/PackageBase.h"
#include "foundation/GameStarter.h"
#include "foundation/ProjectConfig.h"
#include "host/content/AdsSdk.h"
#include "host/core/World.h"
#include "host/net/Datagram.h"
#include "host/net/Http.h"
#include "ui/UIMainMenu.h"

namespace gameoptions {

namespace {

std::string contentHost(const std::string& v) {
    if (!cli::isHostAndPort(v)) return "HOST[:PORT]";
    Constants::contentHost = v;
    host::HttpSettings s = host::Http::settings();
    s.allowedHosts = {v};  // that host on that port only
    host::Http::setSettings(s);
    return "";
}

std::string datagramTo(const std::string& v) {
    in_addr a{};
    if (inet_pton(AF_INET, v.c_str(), &a) != 1) return "a dotted IPv4 address";
    host::Datagram::allowDestination(v);
    return "";
}

std::string caFile(const std::string& v) {
    if (v.empty()) return "a PEM file";
    host::HttpSettings s = host::Http::settings();
    s.caFile = v;
    host::Http::setSettings(s);
    return "";
}

std::string ads(const std::string& mode) {
    host::AdsBehaviour b = host::AdsSdk::behaviour();
    if (mode == "finished")
        b.rewardedOutcome = host::AdsVideoOutcome::Finished;
    else if (mode == "failed")
        b.rewardedOutcome = host::AdsVideoOutcome::Failed;
    else if (mode == "skipped")
        b.rewardedOutcome = host::AdsVideoOutcome::Skipped;
    else if (mode == "none")
        b.rewardedOutcome = host::AdsVideoOutcome::None;
    else
        return "finished, failed, skipped or none";
    host::AdsSdk::setBehaviour(b);
    return "";
}

std::string adsDelay(const std::string& v) {
    auto d = cli::parseNumber(v, 0, 3600);
    if (!d) return "seconds from 0 to 3600";
    host::AdsBehaviour b = host::AdsSdk::behaviour();
    b.videoSeconds = *d;
    host::AdsSdk::setBehaviour(b);
    return "";
}

template <typename E>
cli::Apply enumValue(E& out) {
    return [&out](const std::string& v) {
        const host::EnumTable& table = host::enumTable<E>();
        auto n = table.valueOf(v, true);
        if (!n) {
            std::string names;
            for (const std::string& name : table.names()) names += (names.empty() ? "" : ", ") + name;
            return names;
        }
        out = static_cast<E>(*n);
        return std::string();
    };
}

bool g_newGameStarted = false;

struct Progress {
    bool menu = false;  // start-up ended at the main menu
    bool map = false;   // the player stood alive on a loaded map
};
Progress g_progress;

bool atMainMenu() { return !GameStarter::bStartingGame && UIMainMenu::isMainMenuVisible(); }

TestVMAnim* playerOnMap() {
    TestVMAnim* player = TestVMAnim::Singleton.get();
    return player && !CanvasLoadingScreen::isLoadingMap() ? player : nullptr;
}

std::string playerPlace(TestVMAnim& player) {
    return TestVMAnim::transformToString(player.ch ? player.ch->transform() : player.transform());
}

// The loading screen's line, when it shows one, as " (loading screen: "...")" on one line.
std::string loadingStatus() {
    CanvasLoadingScreen* screen = CanvasLoadingScreen::Singleton();
    std::string status = screen ? screen->statusText() : std::string();
    for (char& c : status)
        if (c == '\n' || c == '\r') c = ' ';
    return status.empty() ? "" : " (loading screen: \"" + status + "\")";
}

}  // namespace

cli::Result parse(int argc, char** argv, Options& out) {
    cli::CommandLine cl(
        "ashgrove", "",
        "Runs the game: in a window when a display is there, else headless for a number of frames.\n"
        "Start-up fetches the world list from the content host and ends at the main menu.");
    cl.add({"--headless", "", "runs without a window", cli::flag(out.headless)});
    cl.add({"--frames", "N",
            "stops after N frames (headless default " + std::to_string(kHeadlessFrames) + ")",
            cli::integer(out.frames, 1, 100'000'000)});
    cl.add({"--data-dir", "DIR",
            "the data folder (default $XDG_DATA_HOME/ashgrove, else ~/.local/share/ashgrove)",
            cli::text(out.dataDir)});
    cl.add({"--scene", "NAME", "starts in scene NAME instead of the start-up", cli::text(out.scene)});
    cl.add({"--screenshot", "FILE", "writes a PNG of the last frame (headless: of frame N)", cli::text(out.screenshot)});
    cl.add({"--debug-overlay", "", "draws the debug lines, gizmos and labels", cli::flag(out.debugOverlay)});
    cl.add({"--content-host", "HOST[:PORT]", "fetches the world list and packages from this HTTPS host",
            contentHost});
    cl.add(
        {"--ca-file", "PEM", "trusts this authority for the content host (default: the system's)", caFile});
    cl.add({"--datagram-to", "IPV4",
            "lets scripts send datagrams to this address too (repeatable; 127.0.0.1 is always allowed)",
            datagramTo});
    cl.add({"--ads", "MODE", "what rewarded ads answer: finished, failed, skipped or none", ads});
    cl.add({"--ads-delay", "S", "seconds an ad takes", adsDelay});
    cl.add({"--new-game", "", "starts a new game on the first map once start-up is done, past the menus",
            cli::flag(out.newGame)});
    cl.add({"--location", "NAME", "the new game's spawn location (default ArmyTunnelOutpost)",
            enumValue(out.location)});
    cl.add({"--role", "NAME", "the new game's role (default Civilian)", enumValue(out.role)});
    cl.add({"--phone-mode", "", "touch controls on the desktop: the mouse is finger 0", cli::flag(out.phoneMode)});
    cl.addScriptMemory();
    // The log file holds every line from info up; the console shows what needs eyes.
    cl.addLogLevel(true, host::LogLevel::Warning, host::LogLevel::Info);
    return cl.parse(argc, argv);
}

const char* bootScene() {
    return "MainMenu";
}

void waitForNetwork(int maxMs) {
    host::Http::waitForActivity(maxMs);
}

void stepNewGame(const Options& options) {
    if (!options.newGame || g_newGameStarted || GameStarter::bStartingGame || !UIMainMenu::isMainMenuVisible()) return;
    BundlesManager* bundles = BundlesManager::Singleton();
    CanvasLoadingScreen* screen = CanvasLoadingScreen::Singleton();
    if (!bundles || !screen) return;
    for (const auto& map : bundles->allAvailableMaps)
        if (map && map->sceneName) {
            g_newGameStarted = true;
            if (UIMainMenu* menu = UIMainMenu::Singleton()) menu->hideMainMenu();
            screen->loadMap(*map->sceneName, options.location, options.role);
            return;
        }
}

void noteProgress() {
    if (atMainMenu()) g_progress.menu = true;
    if (TestVMAnim* p = playerOnMap(); p && p->bIsAlive) g_progress.map = true;
}

Outcome outcome(const Options& options, const host::World& world) {
    Outcome o;
    if (!options.scene.empty() && options.scene != bootScene()) {
        for (const host::Scene* s : world.loadedScenes()) o.reached = o.reached || s->name() == options.scene;
        o.where = (o.reached ? "reached scene " : "did not reach scene ") + options.scene;
        return o;
    }
    noteProgress();
    TestVMAnim* player = playerOnMap();
    const bool menuNow = atMainMenu();
    o.reached = options.newGame ? g_progress.map : g_progress.menu;
    if (player && player->bIsAlive) {
        o.where = std::string(options.newGame ? "reached" : "reached the main menu, then") + " the map with the player at " +
                  playerPlace(*player);
    } else if (player && g_progress.map) {
        o.where = "reached the map; the player was dead at the end, at " + playerPlace(*player);
    } else if (g_progress.map) {
        o.where = menuNow ? "reached the map, then quit to the main menu" : "reached the map, then left it" + loadingStatus();
    } else if (options.newGame) {
        o.where = "did not reach the map with the player" + loadingStatus();
    } else if (menuNow) {
        o.where = "reached the main menu";
    } else if (g_progress.menu) {
        o.where = "reached the main menu, then left it" + loadingStatus();
    } else {
        o.where = "did not reach the main menu" + loadingStatus();
    }
    return o;
}

}  // namespace gameoptions
