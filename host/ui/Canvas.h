// Canvases: the roots of the interface trees, their scaling to the screen, and canvas groups.
#pragma once

#include <vector>

#include "host/core/World.h"
#include "host/ui/RectTransform.h"

namespace host {

#define HOST_RENDER_MODE_(X) X(ScreenSpaceOverlay, 0) X(ScreenSpaceCamera, 1) X(WorldSpace, 2)
HOST_ENUM(RenderMode, int32_t, HOST_RENDER_MODE_)
#define HOST_SCALE_MODE_(X) X(ConstantPixelSize, 0) X(ScaleWithScreenSize, 1) X(ConstantPhysicalSize, 2)
HOST_ENUM(ScaleMode, int32_t, HOST_SCALE_MODE_)

// The root of an interface tree. A disabled canvas is not drawn and not hit, but its objects
// stay active, so their routines go on. Screen-space canvases cover the screen; nested canvases
// belong to their parent's drawing.
class Canvas : public Component {
    HOST_COMPONENT(Canvas, Component)
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;          // higher draws on top and is hit first
    bool overrideSorting = false;  // a nested canvas with its own sorting order

    bool isRootCanvas() const;  // no enabled canvas above it
    Canvas* rootCanvas();
    float scaleFactor() const;  // screen pixels per canvas unit
    void applyScreenSize();     // sizes a screen-space root to the screen now
    int effectiveSortingOrder() const;

    static std::vector<Canvas*> all(bool includeInactive = false);  // in creation order
    static std::vector<Canvas*> drawOrder();                        // enabled root canvases, back to front
    static void forceUpdateCanvases();                              // sizes and layouts of every canvas, now

    void awake() override;
    void onEnable() override;
    static void describe(TypeBuilder<Canvas>& t);
};

// "Scale with screen size": s = 2^((1-m)*log2(W/rw) + m*log2(H/rh)); the root is (W/s, H/s).
class CanvasScaler : public Component {
    HOST_COMPONENT(CanvasScaler, Component)
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;         // for constant pixel size [Limit: > 0]
    float matchWidthOrHeight = 0.0f;  // [Limit: 0..1] 0 width, 1 height
    float referencePixelsPerUnit = 100.0f;

    Vector2 referenceResolution() const { return m_referenceResolution; }
    bool setReferenceResolution(Vector2 r);  // false (warned) unless both sides > 0 and finite
    float computeScale(Vector2 screen) const;

    void onEnable() override;
    static void describe(TypeBuilder<CanvasScaler>& t);

private:
    Vector2 m_referenceResolution{800.0f, 600.0f};
};

// Alpha and interaction for a subtree.
class CanvasGroup : public Component {
    HOST_COMPONENT(CanvasGroup, Component)
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static float alphaFor(const SceneObject& obj);  // product of the groups above, to an ignoring one
    static bool interactableFor(const SceneObject& obj);
    static bool blocksRaycastsFor(const SceneObject& obj);
    static void describe(TypeBuilder<CanvasGroup>& t);
};

}  // namespace host
