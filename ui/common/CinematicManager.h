// Switches the scene's cameras for scripted cut scenes and counts down the skip-button delay.
// Made on its first use by a script; at most one cinematic camera is on at a time.
#pragma once

#include <string>

#include "host/render/Camera.h"

class CinematicManager : public host::Component {
    HOST_COMPONENT(CinematicManager, host::Component)
public:
    static inline host::Ref<CinematicManager> Singleton;
    host::Ref<host::Camera> current;
    float curDelaytoShowButton = -1.0f;  // seconds; -1: no delay running

    static CinematicManager& ensureAllocated();
    void activateCamera(host::Camera* camera);
    void activateCamera(host::SceneObject* object);  // the object's camera
    void disableCinematic();
    void setCinematicSkipButtonDelay(float seconds);
    void setCinematicText(const std::string&) {}
    void setUIMode(bool) {}

    void awake() override { Singleton = this; }
    void update() override;
    void onDestroy() override {
        if (Singleton == this) Singleton.reset();
    }
};
