// The options screens. So far only whether one is shown, which the player's input gate asks.
#pragma once

#include "host/core/Object.h"

class UIOptions : public host::Component {
    HOST_COMPONENT(UIOptions, host::Component)
public:
    static inline host::Ref<UIOptions> Singleton;

    static bool isAnyOptionsMenuVisible() {  // the screen exists and is shown
        UIOptions* s = Singleton.get();
        return s && s->sceneObject().activeInHierarchy();
    }

    void awake() override { Singleton = this; }
    void onDestroy() override {
        if (Singleton == this) Singleton.reset();
    }
};
