// The interface scale: one stored setting ("guiScale") that sizes every canvas, applied by
// changing each canvas scaler's reference resolution relative to the one it was designed with.
#pragma once

#include "host/ui/Canvas.h"

// Remembers, on a canvas, the reference resolution it was designed with and the scale last applied.
class DefaultCanvasScale : public host::Component {
    HOST_COMPONENT(DefaultCanvasScale, host::Component)
public:
    host::Vector2 defaultReferenceResolution;  // the scaler's reference before any scaling
    float appliedScale = 1.0f;
    static void describe(host::TypeBuilder<DefaultCanvasScale>& t);
};

class UIScaler {
public:
    static constexpr float kMinScale = 1.0f;  // stored values are kept within these
    static constexpr float kMaxScale = 1.75f;
    static inline float uiScale = 1.0f;  // the scale in force

    static void applyUIScale(
        host::SceneObject* obj);  // reads "guiScale" into uiScale, applies it to obj's canvas
    static void applyUIScale(host::Canvas* canvas);  // applies uiScale to one canvas
    static void setUIScale(float scale);             // every canvas, shown or hidden
    static void resetUIScale();                      // setUIScale with the stored value
    static float readStoredScale();                  // "guiScale", default 1; bad values read as 1, clamped
};
