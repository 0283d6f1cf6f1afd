/*
 * Fits screen-space root canvases to the screen, orders the roots for drawing and works out
 * inherited group settings. applyScreenSize is the centre: awake, onEnable, an accepted reference
 * resolution and forceUpdateCanvases lead to it, and it takes its pixels per unit from
 * scaleFactor, which asks an enabled CanvasScaler. The CanvasGroup queries share walkGroups, which
 * climbs the parents anew on each call, so a changed group counts at the next query.
 */
#include "host/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "host/core/Log.h"
#include "host/core/Screen.h"
#include "host/ui/Layout.h"
#include "host/ui/UiLookup.h"
#include "host/ui/UiRuntime.h"

namespace host {

HOST_REGISTER(Canvas)
HOST_REGISTER(CanvasScaler)
HOST_REGISTER(CanvasGroup)

void Canvas::describe(TypeBuilder<Canvas>& t) {
    t.field("renderMode", &Canvas::renderMode)
        .field("sortingOrder", &Canvas::sortingOrder)
        .field("overrideSorting", &Canvas::overrideSorting);
}

void Canvas::awake() {
    UiRuntime::ensure();
    RectTransform::of(sceneObject());
    applyScreenSize();
}

void Canvas::onEnable() {
    applyScreenSize();
}

bool Canvas::isRootCanvas() const {
    // The climb starts at the parent and the canvas's own enabled state isn't tested, which is why
    // drawOrder checks that separately.
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (Canvas* c = uiComponent<Canvas>(t->sceneObject()); c && c->enabled()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (Canvas* c = uiComponent<Canvas>(t->sceneObject()); c && c->enabled()) root = c;
    return root;
}

float Canvas::scaleFactor() const {
    if (renderMode == RenderMode::WorldSpace) return 1.0f;
    const CanvasScaler* s = getComponent<CanvasScaler>();
    return s && s->enabled() ? s->computeScale(Screen::size()) : 1.0f;
}

int Canvas::effectiveSortingOrder() const {
    return sortingOrder;
}

void Canvas::applyScreenSize() {
    // World-space canvases keep the placement they were given, and nested ones are left to their
    // parent's layout.
    if (renderMode == RenderMode::WorldSpace || !isRootCanvas()) return;
    RectTransform& rt = RectTransform::of(sceneObject());
    float s = scaleFactor();
    Vector2 screen = Screen::size();
    rt.setAnchorMin(Vector2::zero());
    rt.setAnchorMax(Vector2::zero());
    rt.setPivot({0.5f, 0.5f});
    rt.setSizeDelta(screen / s);
    // Centred on the screen in world space whatever plain objects it sits under.
    Vector3 centre{screen.x * 0.5f, screen.y * 0.5f, 0.0f};
    Transform* parent = transform().parent();
    Vector3 local = parent ? parent->inverseTransformPoint(centre) : centre;
    Vector3 parentScale = parent ? parent->lossyScale() : Vector3::one();
    // With the anchored position at zero, localPivotPosition gives the offset that the anchors
    // alone cause. Subtracting it puts the pivot on local: a base of (-100, 0) and a local of
    // (860, 540) give an anchored position of (960, 540).
    rt.setAnchoredPosition(Vector2::zero());
    Vector2 base = rt.localPivotPosition();
    rt.setAnchoredPosition(Vector2{local.x, local.y} - base);
    transform().setRotation(Quaternion::identity());
    auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-6f ? a / b : a; };
    // Dividing by the parent's scale cancels it, so the canvas ends up at s in the world: s = 1.5
    // under a parent scaled by 2 gives 0.75. A parent scale near zero would blow up the quotient,
    // so s is then used as it is.
    transform().setLocalScale({safeDiv(s, parentScale.x), safeDiv(s, parentScale.y), 1.0f});
    rt.sync();
}

std::vector<Canvas*> Canvas::all(bool includeInactive) {
    if (!World::current()) return {};
    return componentsOfType<Canvas>(*World::current(), includeInactive);
}

std::vector<Canvas*> Canvas::drawOrder() {
    std::vector<Canvas*> roots;
    for (Canvas* c : all(false))
        if (c->enabled() && c->isRootCanvas()) roots.push_back(c);
    // The stable sort keeps roots of equal order in the sequence that all() returned them.
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) {
        return a->effectiveSortingOrder() < b->effectiveSortingOrder();
    });
    return roots;
}

void Canvas::forceUpdateCanvases() {
    for (Canvas* c : drawOrder()) {
        // Sizing comes first because the layout rebuild works from the root's new size.
        c->applyScreenSize();
        LayoutRebuilder::forceRebuildLayoutImmediate(RectTransform::of(c->sceneObject()));
    }
}

// ---- scaler ----

void CanvasScaler::describe(TypeBuilder<CanvasScaler>& t) {
    t.field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .field("scaleFactor", &CanvasScaler::scaleFactor)
        .field("referenceResolution", &CanvasScaler::m_referenceResolution)
        .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
}

bool CanvasScaler::setReferenceResolution(Vector2 r) {
    // Written as !(x > 0) rather than x <= 0 so that NaN is refused too.
    if (!(r.x > 0.0f) || !(r.y > 0.0f) || !std::isfinite(r.x) || !std::isfinite(r.y)) {
        Log::warning("CanvasScaler: refused reference resolution (" + std::to_string(r.x) + ", " +
                     std::to_string(r.y) + ")");
        return false;
    }
    m_referenceResolution = r;
    if (Canvas* c = getComponent<Canvas>()) c->applyScreenSize();
    return true;
}

float CanvasScaler::computeScale(Vector2 screen) const {
    switch (uiScaleMode) {
        case ScaleMode::ScaleWithScreenSize: {
            Vector2 ref = m_referenceResolution;
            if (!(ref.x > 0.0f) || !(ref.y > 0.0f)) return 1.0f;  // a scene file can't sneak in a zero
            float m = mathf::clamp01(matchWidthOrHeight);
            float logW = std::log2(screen.x / ref.x);
            float logH = std::log2(screen.y / ref.y);
            // Blending the logarithms makes opposite ratios cancel. Twice the reference width at
            // half its height with m = 0.5 gives logs of 1 and -1, so the scale is 2^0 = 1, where
            // a plain average of 2 and 0.5 would give 1.25.
            return std::exp2((1.0f - m) * logW + m * logH);
        }
        case ScaleMode::ConstantPixelSize:
        case ScaleMode::ConstantPhysicalSize:
            return scaleFactor > 0.0f && std::isfinite(scaleFactor) ? scaleFactor : 1.0f;
    }
    return 1.0f;
}

void CanvasScaler::onEnable() {
    if (Canvas* c = getComponent<Canvas>()) c->applyScreenSize();
}

// ---- groups ----

void CanvasGroup::describe(TypeBuilder<CanvasGroup>& t) {
    t.field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

// Visits the enabled groups on obj and then on its ancestors, nearest first, until visit returns
// false. A group that ignores its parents ends the climb only after the other groups on the same
// object have been visited too.
template <typename F>
static void walkGroups(const SceneObject& obj, F&& visit) {
    for (const Transform* t = &obj.transform(); t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : uiComponents<CanvasGroup>(t->sceneObject())) {
            if (!g->enabled() || g->isDestroyed()) continue;
            if (!visit(*g)) return;
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}

float CanvasGroup::alphaFor(const SceneObject& obj) {
    float a = 1.0f;
    walkGroups(obj, [&](CanvasGroup& g) {
        // Nested groups multiply: 0.5 inside 0.5 shows at 0.25. With no group at all the result
        // stays 1.
        a *= g.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::interactableFor(const SceneObject& obj) {
    bool ok = true;
    walkGroups(obj, [&](CanvasGroup& g) {
        ok = ok && g.interactable;
        // Returning ok ends the walk at the first group that says no, as nothing further up could
        // turn the answer back to true.
        return ok;
    });
    return ok;
}

bool CanvasGroup::blocksRaycastsFor(const SceneObject& obj) {
    bool ok = true;
    walkGroups(obj, [&](CanvasGroup& g) {
        ok = ok && g.blocksRaycasts;
        return ok;
    });
    return ok;
}

}  // namespace host
