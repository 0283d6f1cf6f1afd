// The missions journal. So far only showing it and whether it is shown.
#pragma once

#include "host/core/Object.h"

class UICanvasMissions : public host::Component {
    HOST_COMPONENT(UICanvasMissions, host::Component)
public:
    static inline host::Ref<UICanvasMissions> Singleton;

    static bool isMissionMenuVisibleSafe() {  // the screen exists and is shown
        UICanvasMissions* s = Singleton.get();
        return s && s->sceneObject().activeInHierarchy();
    }
    static void showMissionsSafe() {  // shows the journal; nothing when it does not exist
        if (UICanvasMissions* s = Singleton.get()) s->sceneObject().setActive(true);
    }
    void awake() override { Singleton = this; }
    void onDestroy() override {
        if (Singleton == this) Singleton.reset();
    }
};
