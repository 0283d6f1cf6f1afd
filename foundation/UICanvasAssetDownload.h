// The package download screen: shows which content file of how many is loading, its percentage
// and retries, and the end of the list. The download itself is the content manager's
// BundleDownloadService; the screen observes it and forwards requests to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/BundleDownloadService.h"
#include "foundation/BundlesInitEvents.h"
#include "host/core/World.h"
#include "host/ui/Canvas.h"
#include "host/ui/Graphic.h"

class MapWrapper;

class UICanvasAssetDownload : public host::Component, public IBundleDownloadObserver {
    HOST_COMPONENT(UICanvasAssetDownload, host::Component)
public:
    host::Ref<host::Text> txtInfo;       // the description line
    host::Ref<host::Text> txtProgress;   // the percentage or state line
    host::Ref<host::Text> txtPac;        // the package line
    host::Ref<host::SceneObject> close;  // the close button, shown when finished
    host::Ref<host::Canvas> canvas;      // shown and hidden

    static UICanvasAssetDownload* Singleton();  // null when there is no screen
    // The content manager's download, which the screen shows; null when there is no manager.
    static const BundleDownloadService* downloads();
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

    void onDownloadChanged(const BundleDownloadService& service) override;

    static void describe(host::TypeBuilder<UICanvasAssetDownload>& t);
    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    static void put(const host::Ref<host::Text>& t, const std::string& text);

    static host::Ref<UICanvasAssetDownload> s_singleton;
    bool m_shown = false;
};
