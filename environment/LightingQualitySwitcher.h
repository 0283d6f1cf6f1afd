// Chooses between the day/night rig and a simple static lighting rig by the player's
// "DayNightEnabled" option (on when the key is missing).
#pragma once

#include "host/core/Object.h"

class LightingQualitySwitcher : public host::Component {
    HOST_COMPONENT(LightingQualitySwitcher, host::Component)
public:
    static inline host::Ref<LightingQualitySwitcher> Singleton;

    host::Ref<host::SceneObject> parent_timeOfDay;  // the day/night rig
    host::Ref<host::SceneObject> parent_simple;     // the static rig

    static bool isDayNightEnabled();
    static void setDayNightEnabled(int val);  // 0 or 1, from the options toggle
    static void refreshSafe();
    void refresh();

    void awake() override;
    void start() override;
    void onDestroy() override;

    static void describe(host::TypeBuilder<LightingQualitySwitcher>& t);
};
