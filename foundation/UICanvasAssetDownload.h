// The package download screen: fetches a list of content files one after the other into the
// "Bundles" folder, shows which file of how many, its percentage and retries, re-checks the
// checksums when all are stored and tells a listener whether the list succeeded.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/BundlesInitEvents.h"
#include "host/core/World.h"
#include "host/net/Http.h"
#include "host/ui/Canvas.h"
#include "host/ui/Graphic.h"

class MapWrapper;

#define DOWNLOAD_STATE_FOR_GUI_LIST(X) X(Off, 0) X(Downloading, 1) X(Done, 2)
HOST_ENUM(DownloadStateForGUI, int32_t, DOWNLOAD_STATE_FOR_GUI_LIST)

class UICanvasAssetDownload : public host::Component {
    HOST_COMPONENT(UICanvasAssetDownload, host::Component)
public:
    static constexpr int kMaxRetries = 10;  // a file is tried at most 11 times

    host::Ref<host::Text> txtInfo;       // the description line
    host::Ref<host::Text> txtProgress;   // the percentage or state line
    host::Ref<host::Text> txtPac;        // the package line
    host::Ref<host::SceneObject> close;  // the close button, shown when finished
    host::Ref<host::Canvas> canvas;      // shown and hidden

    std::vector<std::string> targets;
    bool bWorking = false;
    DownloadStateForGUI stateForGui = DownloadStateForGUI::Off;
    std::shared_ptr<host::HttpRequest> www;
    int32_t currrentTargetIndex = 0;
    int32_t retryCount = 0;

    static UICanvasAssetDownload* Singleton();  // null when there is no screen
    static void beginDownload(const std::vector<std::string>& addresses, const std::string& description,
                              IMapDownloadedListener* listener);
    static void beginDownloadMap(const std::shared_ptr<MapWrapper>& map, IMapDownloadedListener* listener);
    static void beginDownloadMap(const std::string& name, IMapDownloadedListener* listener);
    static bool isBusy();
    static float getDownloadProgressSafe();
    static void hideNowSafe();

    void setDesc(const std::string& description);
    bool startCoro();  // false when already working (logged)
    void onClose();
    void refreshPackageIndxex();
    bool isShown() const { return m_shown; }
    static std::string textOf(const host::Ref<host::Text>& t);  // "" without the element
    void show();
    void hide();

    static void describe(host::TypeBuilder<UICanvasAssetDownload>& t);
    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    host::Routine downloadRoutine();
    static void put(const host::Ref<host::Text>& t, const std::string& text);
    static IMapDownloadedListener* listener();

    static host::Ref<UICanvasAssetDownload> s_singleton;
    static host::Ref<host::Component> list;  // the IMapDownloadedListener of the running download
    bool m_shown = false;
};
