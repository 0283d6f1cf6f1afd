// Small helpers on rectangles, rect transforms and scroll views.
#pragma once

#include "host/ui/ScrollRect.h"

namespace host {
class Image;
class Sprite;
}  // namespace host

class RectExtensions {
public:
    // The smallest rectangle holding both the rectangle and the point.
    static host::Rect GetExtended(const host::Rect& rect, host::Vector2 point);
};

class RectTransformExtension {
public:
    // The rect's size; when that is zero, the layout's preferred size; when that is zero too,
    // its layout group's preferred size.
    static host::Vector2 GetProperSize(host::RectTransform& rt);
};

class ScrollRectExtensions {
public:
    static void ScrollToTop(host::ScrollRect& scroll) { scroll.setNormalizedPosition({0, 1}); }
    static void ScrollToBottom(host::ScrollRect& scroll) { scroll.setNormalizedPosition({0, 0}); }
};

// An item's icon on an image: the sprite, and the image shown only with one, so an item without an
// icon leaves its place empty rather than a blank square.
void showIcon(host::Image* img, host::Sprite* icon);

// List rows: a copy of a hidden template row under the template's parent, with unit scale, shown.
host::SceneObject* copyTemplateRow(const host::SceneObject& pfb);
// The same under a given parent (the template's own when none), also at local position zero.
host::SceneObject* copyTemplateRowUnder(const host::SceneObject& pfb, host::SceneObject* parent);
