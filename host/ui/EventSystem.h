// The one event system of all scenes: pointer raycasts against the graphics in draw order,
// then enter/exit, down, begin drag, drag, end drag, drop, up and click. A component receives
// an event by implementing its handler interface. Per pointer:
//   - the press target is the front-most hit, or its nearest ancestor with a down handler
//     (a click handler when no ancestor handles down);
//   - the drag target is the nearest object upwards with a drag handler; dragging starts past
//     10 px (at the first move when the down handler clears useDragThreshold), and from then on
//     every move goes to it;
//   - up goes to the press target; click too, when the release is over it and no drag started.
// No event reaches an object destroyed or hidden earlier in the same dispatch.
#pragma once

#include <vector>

#include "host/core/Object.h"
#include "host/ui/Input.h"

namespace host {

class Graphic;

struct PointerEventData {
    int pointerId = -1;  // -1 the mouse's left button, >= 0 a finger
    Vector2 position;    // [Units: px] from the bottom-left
    Vector2 delta;
    Vector2 pressPosition;
    Vector2 scrollDelta;
    Ref<SceneObject> pointerEnter;           // what the pointer is over
    Ref<SceneObject> pointerPress;           // the press target
    Ref<SceneObject> rawPointerPress;        // the front-most hit at the press
    Ref<SceneObject> pointerDrag;            // the drag target
    Ref<SceneObject> pointerCurrentRaycast;  // the front-most hit now
    bool pressed = false;
    bool dragging = false;
    bool eligibleForClick = false;
    bool used = false;
    bool useDragThreshold = true;  // a down handler clears it to be dragged from the first move (sticks)
};

struct PointerEnterHandler {
    virtual ~PointerEnterHandler() = default;
    virtual void onPointerEnter(PointerEventData&) = 0;
};
struct PointerExitHandler {
    virtual ~PointerExitHandler() = default;
    virtual void onPointerExit(PointerEventData&) = 0;
};
struct PointerDownHandler {
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData&) = 0;
};
struct PointerUpHandler {
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData&) = 0;
};
struct PointerClickHandler {
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData&) = 0;
};
struct BeginDragHandler {
    virtual ~BeginDragHandler() = default;
    virtual void onBeginDrag(PointerEventData&) = 0;
};
struct DragHandler {
    virtual ~DragHandler() = default;
    virtual void onDrag(PointerEventData&) = 0;
};
struct EndDragHandler {
    virtual ~EndDragHandler() = default;
    virtual void onEndDrag(PointerEventData&) = 0;
};
struct DropHandler {
    virtual ~DropHandler() = default;
    virtual void onDrop(PointerEventData&) = 0;
};
struct SelectHandler {
    virtual ~SelectHandler() = default;
    virtual void onSelect() {}
    virtual void onDeselect() {}
};
struct ScrollHandler {
    virtual ~ScrollHandler() = default;
    virtual void onScroll(PointerEventData&) = 0;
};

struct GraphicHit {
    Graphic* graphic;  // borrowed for the call
    int sortingOrder;
    int depth;  // draw order within its canvas; higher is in front
};

class EventSystem {
public:
    static constexpr float kDragThreshold = 10.0f;  // [Units: px]

    static std::vector<GraphicHit> raycastAll(Vector2 screen);  // front-most first
    static SceneObject* raycastTop(Vector2 screen);             // the front-most hit's object, or null
    static void process(const PointerInput& event);             // one pointer event, dispatched now
    static void processFrame();                             // this frame's pointer events (the input phase)
    static const PointerEventData* pointer(int pointerId);  // null when that pointer is unknown
    // A pointer that is down on nothing presses `target` as if it had gone down on it: the down
    // handler runs now, and the drags and the up that follow go there. False (nothing done) when
    // the pointer is not down, already presses something, or target has no down handler.
    static bool pressOn(int pointerId, SceneObject* target);
    static bool isPointerOverGameObject(int pointerId = -1);
    static SceneObject* currentSelected();  // the focused control (an input field), or null
    static void setSelected(SceneObject* obj);
    static void reset();  // forget every pointer and the selection

    static bool isAlive(const SceneObject* obj);  // exists, not being destroyed, active
};

}  // namespace host
