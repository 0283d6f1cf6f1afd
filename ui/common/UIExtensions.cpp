/*
 * Helpers that measure layout rectangles, fill lists by copying a template row, and set item
 * icons.
 */
#include "ui/common/UIExtensions.h"

#include <algorithm>

#include "host/core/World.h"
#include "host/ui/Graphic.h"
#include "host/ui/Layout.h"

using namespace host;

// A rectangle from (0,0) to (2,2) with the point (3,1) becomes (0,0) to (3,2); a point inside
// changes nothing.
Rect RectExtensions::GetExtended(const Rect& rect, Vector2 point) {
    return Rect::minMax(std::min(rect.xMin(), point.x), std::min(rect.yMin(), point.y),
                        std::max(rect.xMax(), point.x), std::max(rect.yMax(), point.y));
}

Vector2 RectTransformExtension::GetProperSize(RectTransform& rt) {
    Vector2 size = rt.rect().size();
    // Only a size of zero in both directions falls through to the next source; 0 by 20 is returned
    // as it is.
    if (size.x != 0.0f || size.y != 0.0f) return size;
    size = {LayoutUtility::getPreferredWidth(rt), LayoutUtility::getPreferredHeight(rt)};
    if (size.x != 0.0f || size.y != 0.0f) return size;
    if (LayoutGroup* g = rt.getComponent<LayoutGroup>()) return {g->preferredWidth(), g->preferredHeight()};
    return size;
}

host::SceneObject* copyTemplateRow(const host::SceneObject& pfb) {
    host::SceneObject* copy = host::instantiate(pfb);
    copy->transform().setParent(pfb.transform().parent(), false);
    copy->transform().setLocalScale(host::Vector3::one());
    // The template is normally hidden and its copy starts the same way, so the row has to be
    // switched on.
    copy->setActive(true);
    return copy;
}

host::SceneObject* copyTemplateRowUnder(const host::SceneObject& pfb, host::SceneObject* parent) {
    host::SceneObject* copy = host::instantiate(pfb);
    copy->transform().setParent(parent ? &parent->transform() : pfb.transform().parent(), false);
    copy->transform().setLocalScale(host::Vector3::one());
    copy->transform().setLocalPosition(host::Vector3::zero());
    copy->setActive(true);
    return copy;
}

void showIcon(host::Image* img, host::Sprite* icon) {
    if (!img) return;
    img->sprite = icon;
    img->setEnabled(icon != nullptr);
}
