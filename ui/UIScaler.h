// The interface scale applied to every canvas. For now it keeps the stored "guiScale"; canvases
// take it once the UI toolkit's canvas scaler exists.
#pragma once

#include "host/core/Object.h"

class UIScaler {
public:
    static inline float currentScale = 1.0f;
    static void applyUIScale(host::SceneObject* go);  // reads "guiScale" (default 1) as the current scale
    static void resetUIScale();                       // re-reads "guiScale" and applies it everywhere
};
