/*
 * Switches two lighting rigs on and off so that one is active while the other is not, following a
 * stored option. Changing the option saves it first and then refreshes, because the refresh reads
 * the value back from the preferences.
 */
#include "environment/LightingQualitySwitcher.h"

#include "environment/FogManager.h"
#include "host/core/Prefs.h"

HOST_REGISTER(LightingQualitySwitcher)

bool LightingQualitySwitcher::isDayNightEnabled() {
    // Only the value 1 counts as on.
    return host::Prefs::getInt("DayNightEnabled", 1) == 1;
}

void LightingQualitySwitcher::setDayNightEnabled(int val) {
    host::Prefs::setInt("DayNightEnabled", val);
    refreshSafe();
}

void LightingQualitySwitcher::refreshSafe() {
    // Without a live switcher the stored value simply waits for the next awake.
    if (LightingQualitySwitcher* s = Singleton.get()) s->refresh();
}

void LightingQualitySwitcher::refresh() {
    bool e = isDayNightEnabled();
    if (host::SceneObject* o = parent_simple.get()) o->setActive(!e);
    if (host::SceneObject* o = parent_timeOfDay.get()) o->setActive(e);
    FogManager::refreshDrawDistance();
}

void LightingQualitySwitcher::awake() {
    Singleton = this;
    refresh();
}

void LightingQualitySwitcher::start() {
    refresh();
}

void LightingQualitySwitcher::onDestroy() {
    // A switcher that has already been replaced must not clear its successor's registration.
    if (Singleton == this) Singleton.reset();
}

void LightingQualitySwitcher::describe(host::TypeBuilder<LightingQualitySwitcher>& t) {
    t.field("parent_timeOfDay", &LightingQualitySwitcher::parent_timeOfDay)
        .field("parent_simple", &LightingQualitySwitcher::parent_simple);
}
