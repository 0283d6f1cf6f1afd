/*
 * Both functions load the stored scale, or 1 when none is stored.
 */
#include "ui/UIScaler.h"

#include "host/core/Prefs.h"

void UIScaler::applyUIScale(host::SceneObject*) {
    currentScale = host::Prefs::getFloat("guiScale", 1.0f);
}

void UIScaler::resetUIScale() {
    currentScale = host::Prefs::getFloat("guiScale", 1.0f);
}
