/*
 * Keeps one scale factor in uiScale and multiplies a canvas scaler's reference resolution by it.
 * The unscaled reference is remembered in a DefaultCanvasScale component added to the canvas, and
 * the paths for one object and for all canvases both end in applyUIScale(Canvas*).
 */
#include "ui/common/UIScaler.h"

#include <cmath>

#include "host/core/Prefs.h"

using namespace host;

HOST_REGISTER(DefaultCanvasScale)

void DefaultCanvasScale::describe(TypeBuilder<DefaultCanvasScale>& t) {
    t.field("defaultReferenceResolution", &DefaultCanvasScale::defaultReferenceResolution)
        .field("appliedScale", &DefaultCanvasScale::appliedScale);
}

float UIScaler::readStoredScale() {
    float v = Prefs::getFloat("guiScale", 1.0f);
    // A zero, negative or non-finite scale would size the canvases by a division by zero.
    if (!std::isfinite(v) || v <= 0.0f) return 1.0f;
    return mathf::clamp(v, kMinScale, kMaxScale);
}

void UIScaler::applyUIScale(SceneObject* obj) {
    uiScale = readStoredScale();
    if (obj) applyUIScale(obj->getComponent<Canvas>());
}

void UIScaler::applyUIScale(Canvas* canvas) {
    if (!canvas) return;
    CanvasScaler* scaler = canvas->getComponent<CanvasScaler>();
    if (!scaler) return;
    DefaultCanvasScale* def = canvas->getComponent<DefaultCanvasScale>();
    // Recorded at the first scaling only, because later the scaler holds a scaled value. A
    // reference width of 1920 at 1.5 becomes 2880, and at 1 it returns to 1920.
    if (!def) {
        def = &canvas->sceneObject().addComponent<DefaultCanvasScale>();
        def->defaultReferenceResolution = scaler->referenceResolution();
    }
    def->appliedScale = uiScale;
    scaler->setReferenceResolution(def->defaultReferenceResolution * uiScale);
}

void UIScaler::setUIScale(float scale) {
    uiScale = scale;
    for (Canvas* c : Canvas::all(true)) applyUIScale(c);
}

void UIScaler::resetUIScale() {
    setUIScale(readStoredScale());
}
