/*
 * Turns raw pointer input into handler calls on scene objects. processFrame feeds each event to
 * process, which finds the pointer's PointerEventData, raycasts the canvases for the object under
 * it, sends exit and enter calls, and then runs the press, drag, click or scroll steps. A press
 * stores its targets in that data, and later moves and the release work from them. Handlers may
 * destroy or disable objects, so targets are kept as Ref and checked with isAlive before a call.
 * The pointer map and the selected object are shared by the whole process until reset.
 */
#include "host/ui/EventSystem.h"

#include <algorithm>
#include <map>

#include "host/render/Camera.h"
#include "host/ui/Canvas.h"
#include "host/ui/Graphic.h"
#include "host/ui/UiLookup.h"

namespace host {

namespace {

// A std::map keeps references to its entries valid while others are inserted, so process can hold
// one across handler calls.
std::map<int, PointerEventData> g_pointers;
Ref<SceneObject> g_selected;

template <typename H>
bool hasHandler(SceneObject& obj) {
    for (auto& c : obj.components())
        if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled() && !c->isPendingDestroy()) return true;
    return false;
}

template <typename H>
SceneObject* handlerUpwards(SceneObject* obj) {
    // An ancestor that is not alive or has no enabled H is passed over and doesn't stop the climb.
    for (Transform* t = obj ? &obj->transform() : nullptr; t; t = t->parent()) {
        SceneObject& o = t->sceneObject();
        if (EventSystem::isAlive(&o) && hasHandler<H>(o)) return &o;
    }
    return nullptr;
}

// Runs H's handler on every enabled component of obj; each call re-checks that obj still stands.
template <typename H, typename F>
bool execute(SceneObject* obj, F&& call) {
    if (!EventSystem::isAlive(obj)) return false;
    // The handlers are gathered before the first call, because a call may add or remove components
    // and upset a loop over the live list.
    std::vector<Ref<Component>> comps;
    for (auto& c : obj->components())
        if (dynamic_cast<H*>(c.get())) comps.emplace_back(c.get());
    bool any = false;
    Ref<SceneObject> self(obj);
    for (auto& r : comps) {
        if (!EventSystem::isAlive(self.get())) break;
        Component* c = r.get();
        // Tested again for each component, since an earlier handler may have disabled or destroyed
        // this one.
        if (!c || !c->isActiveAndEnabled() || c->isPendingDestroy()) continue;
        call(*dynamic_cast<H*>(c));
        any = true;
    }
    return any;
}

template <typename H, typename F>
SceneObject* executeHierarchy(SceneObject* obj, F&& call) {
    // The nearest object with the handler gets the call and is returned, so that a press can
    // remember who took it; ancestors beyond it hear nothing.
    SceneObject* target = handlerUpwards<H>(obj);
    if (target) execute<H>(target, call);
    return target;
}

std::vector<SceneObject*> chainOf(SceneObject* obj) {
    std::vector<SceneObject*> out;
    for (Transform* t = obj ? &obj->transform() : nullptr; t; t = t->parent())
        out.push_back(&t->sceneObject());
    return out;
}

void enterExit(PointerEventData& d, SceneObject* newEnter) {
    SceneObject* old = d.pointerEnter.get();
    if (old == newEnter) return;
    // Only the difference between the two parent chains is told. Moving from button A to button B
    // in the same panel exits A and enters B, while the panel, being in both chains, gets neither
    // call.
    std::vector<SceneObject*> oldChain = chainOf(old), newChain = chainOf(newEnter);
    std::vector<Ref<SceneObject>> exits, enters;
    for (SceneObject* o : oldChain)
        if (std::find(newChain.begin(), newChain.end(), o) == newChain.end()) exits.emplace_back(o);
    for (SceneObject* o : newChain)
        if (std::find(oldChain.begin(), oldChain.end(), o) == oldChain.end()) enters.emplace_back(o);
    // Stored before the calls, so handlers already see the new object in pointerEnter.
    d.pointerEnter = newEnter;
    for (auto& r : exits)
        execute<PointerExitHandler>(r.get(), [&](PointerExitHandler& h) { h.onPointerExit(d); });
    for (auto& r : enters)
        execute<PointerEnterHandler>(r.get(), [&](PointerEnterHandler& h) { h.onPointerEnter(d); });
}

// Walks the tree parents first and counts depth up at each graphic, so children and later siblings
// get higher numbers than what they cover. The counter runs on across canvases and also counts
// graphics that can't be hit. The masks list holds the rectangles of the enabled masks from the
// canvas down to this object.
void collect_r(SceneObject& obj, Vector2 screen, const Camera* camera, int sortingOrder, int& depth,
               std::vector<GraphicHit>& out, std::vector<RectTransform*>& masks) {
    if (!obj.activeInHierarchy() || obj.isPendingDestroy()) return;
    int order = sortingOrder;
    if (Canvas* c = uiComponent<Canvas>(obj)) {
        if (!c->enabled()) return;  // a hidden canvas hides what lies under it
        // The new order holds for this whole subtree, because the children are given it below.
        if (c->overrideSorting) order = c->sortingOrder;
    }
    bool pushedMask = false;
    if (Mask* m = uiComponent<Mask>(obj); m && m->enabled()) {
        // Pushed before the object's own graphics are tested, so a mask clips these as well as its
        // children. The pop at the end keeps it from clipping siblings.
        masks.push_back(&RectTransform::of(obj));
        pushedMask = true;
    }
    for (Graphic* g : uiComponents<Graphic>(obj)) {
        ++depth;
        if (!g->enabled() || g->isPendingDestroy() || !g->raycastTarget) continue;
        if (!CanvasGroup::blocksRaycastsFor(obj)) continue;
        if (!g->rectTransform().containsScreenPoint(screen, camera)) continue;
        bool clipped = false;
        for (RectTransform* m : masks) clipped = clipped || !m->containsScreenPoint(screen, camera);
        if (!clipped) out.push_back({g, order, depth});
    }
    for (Transform* child : obj.transform().children())
        collect_r(child->sceneObject(), screen, camera, order, depth, out, masks);
    if (pushedMask) masks.pop_back();
}

PointerEventData& dataFor(int id) {
    auto [it, inserted] = g_pointers.try_emplace(id);
    if (inserted) it->second.pointerId = id;
    return it->second;
}

// Starts a drag once the pointer has moved far enough from the press, then reports movement. Both
// can happen in one step, so the move that begins a drag also sends onDrag.
void dragStep(PointerEventData& d) {
    SceneObject* drag = d.pointerDrag.get();
    if (!d.pressed || !EventSystem::isAlive(drag)) return;
    const float threshold = d.useDragThreshold ? EventSystem::kDragThreshold : 0.0f;
    // The inequality matters when the threshold is zero: a pointer that hasn't moved has distance
    // 0, which passes 0 >= 0, and would otherwise start a drag.
    if (!d.dragging && (d.position - d.pressPosition).magnitude() >= threshold && d.position != d.pressPosition) {
        d.dragging = true;
        execute<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.onBeginDrag(d); });
        SceneObject* press = d.pointerPress.get();
        if (press && press != drag) {
            // The press gives way to the drag: it gets its up now and no click.
            execute<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.onPointerUp(d); });
            d.pointerPress.reset();
            d.eligibleForClick = false;
        }
    }
    bool moving = d.delta.sqrMagnitude() > 0.0f;
    // pointerDrag is read again, because the begin or up handlers may have destroyed or switched
    // off the dragged object.
    if (d.dragging && moving && EventSystem::isAlive(d.pointerDrag.get()))
        execute<DragHandler>(d.pointerDrag.get(), [&](DragHandler& h) { h.onDrag(d); });
}

void moveTo(PointerEventData& d, Vector2 pos) {
    // The delta must be taken before position is overwritten, or it would be zero each time.
    d.delta = pos - d.position;
    d.position = pos;
    SceneObject* hit = EventSystem::raycastTop(pos);
    d.pointerCurrentRaycast = hit;
    enterExit(d, hit);
}

}  // namespace

bool EventSystem::isAlive(const SceneObject* obj) {
    return obj && !obj->isDestroyed() && !obj->isPendingDestroy() && obj->activeInHierarchy();
}

std::vector<GraphicHit> EventSystem::raycastAll(Vector2 screen) {
    std::vector<GraphicHit> hits;
    int depth = 0;
    for (Canvas* c : Canvas::drawOrder()) {
        // A world-space canvas is seen through the main camera; without one it can't be hit.
        const Camera* camera = nullptr;
        if (c->renderMode == RenderMode::WorldSpace && !(camera = Camera::main())) continue;
        std::vector<RectTransform*> masks;
        collect_r(c->sceneObject(), screen, camera, c->sortingOrder, depth, hits, masks);
    }
    // Front to back, the reverse of drawing: a hit with order 1 and depth 2 comes before one with
    // order 0 and depth 9, and within one order the deeper graphic wins.
    std::stable_sort(hits.begin(), hits.end(), [](const GraphicHit& a, const GraphicHit& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        return a.depth > b.depth;
    });
    return hits;
}

SceneObject* EventSystem::raycastTop(Vector2 screen) {
    std::vector<GraphicHit> hits = raycastAll(screen);
    return hits.empty() ? nullptr : &hits.front().graphic->sceneObject();
}

void EventSystem::process(const PointerInput& e) {
    PointerEventData& d = dataFor(e.pointerId);
    switch (e.kind) {
        case PointerInput::Kind::Move:
            moveTo(d, e.position);
            dragStep(d);
            break;
        case PointerInput::Kind::Down: {
            moveTo(d, e.position);
            // The jump to the press point is not a drag movement, so handlers of the press see no
            // delta.
            d.delta = Vector2::zero();
            d.pressPosition = e.position;
            d.pressed = true;
            d.dragging = false;
            d.eligibleForClick = true;
            d.useDragThreshold = true;
            SceneObject* hit = d.pointerCurrentRaycast.get();
            // Pressing elsewhere ends the focus of the selected control.
            SceneObject* selectable = handlerUpwards<SelectHandler>(hit);
            // Done before the down handlers run, so a control that selects itself in onPointerDown
            // is not deselected again by the same press.
            if (g_selected.get() && selectable != g_selected.get()) setSelected(nullptr);
            SceneObject* press =
                executeHierarchy<PointerDownHandler>(hit, [&](PointerDownHandler& h) { h.onPointerDown(d); });
            // An object that handles clicks but not presses still has to be remembered, or the
            // release would find nothing to compare its click target with.
            if (!press) press = handlerUpwards<PointerClickHandler>(hit);
            d.pointerPress = press;
            d.rawPointerPress = hit;
            d.pointerDrag = handlerUpwards<DragHandler>(hit);
            break;
        }
        case PointerInput::Kind::Up: {
            if (!d.pressed) {
                moveTo(d, e.position);
                break;
            }
            moveTo(d, e.position);
            // The release position counts as a last move, so a drag can begin on the release
            // itself and is then ended just below.
            dragStep(d);
            SceneObject* hit = d.pointerCurrentRaycast.get();
            if (d.dragging) {
                execute<EndDragHandler>(d.pointerDrag.get(), [&](EndDragHandler& h) { h.onEndDrag(d); });
                executeHierarchy<DropHandler>(d.pointerCurrentRaycast.get(),
                                              [&](DropHandler& h) { h.onDrop(d); });
            }
            // Read after the drag calls above. It is null if the press gave way to a drag or its
            // object is gone, and execute then does nothing.
            SceneObject* press = d.pointerPress.get();
            execute<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.onPointerUp(d); });
            SceneObject* clickTarget =
                handlerUpwards<PointerClickHandler>(EventSystem::isAlive(hit) ? hit : nullptr);
            // Press and release must lead to the same object, not the same graphic: pressing a
            // button's icon and releasing over its label still clicks. The dragging test is needed
            // because an object that is both pressed and dragged stays eligible.
            if (press && press == clickTarget && d.eligibleForClick && !d.dragging)
                execute<PointerClickHandler>(press, [&](PointerClickHandler& h) { h.onPointerClick(d); });
            // Cleared only after all the calls, so the handlers of the release can still read the
            // press and drag state.
            d.pressed = false;
            d.dragging = false;
            d.eligibleForClick = false;
            d.pointerPress.reset();
            d.pointerDrag.reset();
            d.rawPointerPress.reset();
            break;
        }
        case PointerInput::Kind::Scroll:
            d.scrollDelta = e.scrollDelta;
            // Goes to the object found by the pointer's last move or press; scrolling casts no new
            // ray.
            executeHierarchy<ScrollHandler>(d.pointerCurrentRaycast.get(),
                                            [&](ScrollHandler& h) { h.onScroll(d); });
            d.scrollDelta = Vector2::zero();
            break;
    }
}

void EventSystem::processFrame() {
    std::vector<PointerInput> events = Input::pointerEvents();
    for (const PointerInput& e : events) process(e);
}

// Gives target a press that is already held down but found neither a press nor a drag object. It
// works without a raycast and returns false, changing nothing, if the pointer is unknown, not
// pressed or already taken, or if target is not alive or handles no presses.
bool EventSystem::pressOn(int pointerId, SceneObject* target) {
    auto it = g_pointers.find(pointerId);
    if (it == g_pointers.end() || !target) return false;
    PointerEventData& d = it->second;
    if (!d.pressed || d.pointerPress.get() || d.pointerDrag.get()) return false;
    if (!isAlive(target) || !hasHandler<PointerDownHandler>(*target)) return false;
    // Drag distance is measured from here on, not from where the pointer first went down.
    d.pressPosition = d.position;
    d.delta = Vector2::zero();
    d.useDragThreshold = true;
    d.eligibleForClick = true;
    d.pointerPress = target;
    d.rawPointerPress = target;
    // Only target itself is asked, whereas a normal press looks up through the parents for a drag
    // handler.
    d.pointerDrag = hasHandler<DragHandler>(*target) ? target : nullptr;
    execute<PointerDownHandler>(target, [&](PointerDownHandler& h) { h.onPointerDown(d); });
    return true;
}

const PointerEventData* EventSystem::pointer(int pointerId) {
    auto it = g_pointers.find(pointerId);
    return it == g_pointers.end() ? nullptr : &it->second;
}

bool EventSystem::isPointerOverGameObject(int pointerId) {
    const PointerEventData* d = pointer(pointerId);
    // Casts a new ray at the stored position, so the answer follows interface changes even while
    // the pointer rests. A pointer with no events so far gives false.
    return d && raycastTop(d->position) != nullptr;
}

SceneObject* EventSystem::currentSelected() {
    return g_selected.get();
}

void EventSystem::setSelected(SceneObject* obj) {
    SceneObject* old = g_selected.get();
    if (old == obj) return;
    // Set before the callbacks, so currentSelected already returns the new object inside
    // onDeselect, and selecting that object again from a handler returns at once.
    g_selected = obj;
    if (old) execute<SelectHandler>(old, [](SelectHandler& h) { h.onDeselect(); });
    if (obj) execute<SelectHandler>(obj, [](SelectHandler& h) { h.onSelect(); });
}

void EventSystem::reset() {
    // Drops the state silently: no exit, up or deselect calls are sent. A reference from dataFor
    // or a pointer from pointer() is invalid afterwards.
    g_pointers.clear();
    g_selected.reset();
}

}  // namespace host
