// The one loading screen: shows start-up texts and download progress, and loads a chosen map
// scene step by step, remembering the start location and role for the player. Kept across loads.
#pragma once

#include <array>
#include <string>

#include "ai/SpawnLocation.h"
#include "characters/SpawnRole.h"
#include "host/core/World.h"
#include "host/ui/Canvas.h"
#include "host/ui/Graphic.h"

class CanvasLoadingScreen : public host::Component {
    HOST_COMPONENT(CanvasLoadingScreen, host::Component)
public:
    static const std::array<const char*, 6> loadingHints;
    static SpawnLocation chosenSpawnPoint;
    static SpawnRole chosenSpawnRole;

    host::Ref<host::Text> txtLoadingHint;  // the hint line
    host::Ref<host::Text> txtExtra;        // the status line
    host::Ref<host::Image> imgBar;         // the progress bar: its fill amount is the progress
    host::Ref<host::Canvas> myCanvas;      // shown and hidden
    bool bLoadingMap = false;
    std::string requestesdMapName;

    static CanvasLoadingScreen* Singleton();
    static void setProgressSafe(float p);
    static void setDownloadTextSafe(const std::string& s);
    static void showLoadingScreen();
    static void hideLoadingScreen();
    static bool isLoadingMap();
    bool isShown() const { return m_shown; }
    std::string statusText() const;  // the status line's text, "" without one
    float progress() const;          // the bar's fill, 0 without one

    void showRandomHint();
    void loadMap(const std::string& sceneName, SpawnLocation location, SpawnRole role);

    static void describe(host::TypeBuilder<CanvasLoadingScreen>& t);
    void awake() override;
    void onDestroy() override;

private:
    host::Routine loadingRoutine();
    void setShown(bool on);
    void setProgress(float p);
    void setStatus(const std::string& s);
    static host::Ref<CanvasLoadingScreen> s_singleton;
    bool m_shown = false;
};

// The component of every map scene: loads the module scenes around the map when it starts.
class GameMapDef : public host::Component {
    HOST_COMPONENT(GameMapDef, host::Component)
public:
    static int32_t layer_decals;
    static void updateTerrainGrassDrawingSetting();
    // A map is up whose module scenes are not all in yet (they load the frame after it starts).
    static bool modulesLoading();

    void awake() override;
    void start() override;
    void hideLoadingScreenIfIdle();

    static void describe(host::TypeBuilder<GameMapDef>& t);

private:
    static inline host::Ref<GameMapDef> s_current;  // weak: the map scene's own, while it lives
};
