// The workbench screen. So far only whether it is shown, which the player's input gate asks.
#pragma once

#include "host/core/Object.h"

class UICanvasWorkbench : public host::Component {
    HOST_COMPONENT(UICanvasWorkbench, host::Component)
public:
    static inline host::Ref<UICanvasWorkbench> Singleton;

    static bool isWorkbenchUIVisible() {  // the screen exists and is shown
        UICanvasWorkbench* s = Singleton.get();
        return s && s->sceneObject().activeInHierarchy();
    }

    void awake() override { Singleton = this; }
    void onDestroy() override {
        if (Singleton == this) Singleton.reset();
    }
};
