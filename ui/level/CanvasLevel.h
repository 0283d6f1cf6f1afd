// The level and skills window. So far only showing it and whether it is shown.
#pragma once

#include "host/core/Object.h"

class CanvasLevel : public host::Component {
    HOST_COMPONENT(CanvasLevel, host::Component)
public:
    static inline host::Ref<CanvasLevel> Singleton;

    static bool isLevelMenuVisibleSafe() {  // the screen exists and is shown
        CanvasLevel* s = Singleton.get();
        return s && s->sceneObject().activeInHierarchy();
    }
    static void showSafe() {  // shows the window; nothing when it does not exist
        if (CanvasLevel* s = Singleton.get()) s->sceneObject().setActive(true);
    }
    void awake() override { Singleton = this; }
    void onDestroy() override {
        if (Singleton == this) Singleton.reset();
    }
};
