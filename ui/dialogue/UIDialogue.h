// The dialogue window. So far whether it holds the cursor, which the player's input gate asks, and
// who the player is talking to.
#pragma once

#include "characters/AI_Target.h"
#include "host/core/Object.h"

class UIDialogue : public host::Component {
    HOST_COMPONENT(UIDialogue, host::Component)
public:
    static inline host::Ref<UIDialogue> Singleton;
    host::Ref<AI_Target> partner;  // weak: the character of the current conversation

    // The window exists, is shown and talks to ch.
    static bool isPlayerTalkingTo(const AI_Target* ch) {
        UIDialogue* s = Singleton.get();
        return s && ch && s->sceneObject().activeInHierarchy() && s->partner.get() == ch;
    }

    static bool isBlockingCursor() {  // the screen exists and is shown
        UIDialogue* s = Singleton.get();
        return s && s->sceneObject().activeInHierarchy();
    }

    void awake() override { Singleton = this; }
    void onDestroy() override {
        if (Singleton == this) Singleton.reset();
    }
};
