// The dialogue window. So far only whether it holds the cursor, which the player's input gate asks.
#pragma once

#include "host/core/Object.h"

class UIDialogue : public host::Component {
    HOST_COMPONENT(UIDialogue, host::Component)
public:
    static inline host::Ref<UIDialogue> Singleton;

    static bool isBlockingCursor() {  // the screen exists and is shown
        UIDialogue* s = Singleton.get();
        return s && s->sceneObject().activeInHierarchy();
    }

    void awake() override { Singleton = this; }
    void onDestroy() override {
        if (Singleton == this) Singleton.reset();
    }
};
