/*
 * Collects injected device events in a queue and turns them into per-frame input state that the
 * rest of the host polls. The inject functions only enqueue; `beginFrame` clears the last frame's
 * edges and replays the queue in arrival order, so queries give the same answers for the whole
 * frame. The same replay produces the pointer events that the event system dispatches. Touches
 * live longer than the rest: they gather until `endFixedStep` clears them.
 */
#include "host/ui/Input.h"

#include <set>

#include "host/core/App.h"
#include "host/ui/UiRuntime.h"

namespace host {

namespace {

// One injected event; `kind` decides which fields count. `button` holds the finger id for a touch,
// and `v` is a position for moves and touches but a delta for scrolls.
struct Queued {
    enum class Kind { Key, Text, Move, Button, Scroll, Touch } kind = Kind::Key;
    KeyCode key = KeyCode::None;
    bool down = false;
    int button = 0;
    std::string text;
    Vector2 v;
    TouchPhase phase = TouchPhase::Began;
    std::optional<Vector2> movement = std::nullopt;  // a move: none means from the last position
};

// `held` and `buttons` last until a release. The pressed, released, down and up members, with the
// motion, scroll, typed text and pointer events, describe one frame only.
struct State {
    std::set<KeyCode> held, pressed, released;
    Vector2 mouse;
    Vector2 motion;  // this frame's mouse movement [Units: px]
    bool buttons[3] = {false, false, false};
    bool buttonDown[3] = {false, false, false};
    bool buttonUp[3] = {false, false, false};
    Vector2 scroll;
    std::string typed;
    std::vector<PointerInput> pointer;
    std::vector<Touch> touches;  // waiting for the next fixed step
    std::vector<Queued> queue;
    bool cursorLocked = false;
    bool cursorVisible = true;
};

// Built on first use, so a call during static initialisation finds it ready.
State& state() {
    static State s;
    return s;
}

}  // namespace

bool Input::getKey(KeyCode k) {
    return state().held.count(k) > 0;
}
// True for the one frame in which the key went down. A key pressed and released between two frames
// is reported by both this and `getKeyUp`, though `getKey` never sees it.
bool Input::getKeyDown(KeyCode k) {
    return state().pressed.count(k) > 0;
}
bool Input::anyKeyDown() {
    return !state().pressed.empty();
}
bool Input::getKeyUp(KeyCode k) {
    return state().released.count(k) > 0;
}

// An entry with value 0 is no real key and reads as not found.
std::optional<KeyCode> Input::keyFromName(std::string_view name) {
    auto v = enumTable<KeyCode>().valueOf(name, true);
    if (!v || *v == 0) return std::nullopt;
    return static_cast<KeyCode>(*v);
}

Vector2 Input::mousePosition() {
    return state().mouse;
}
// Guards the three-element arrays; an unknown button then reads as not pressed.
static bool validButton(int b) {
    return b >= 0 && b < 3;
}
bool Input::getMouseButton(int b) {
    return validButton(b) && state().buttons[b];
}
bool Input::getMouseButtonDown(int b) {
    return validButton(b) && state().buttonDown[b];
}
bool Input::getMouseButtonUp(int b) {
    return validButton(b) && state().buttonUp[b];
}
Vector2 Input::mouseScrollDelta() {
    return state().scroll;
}
// A reference into the shared state, refilled by the next `beginFrame`; copy the text to keep it
// longer. The same holds for `pointerEvents`.
const std::string& Input::inputString() {
    return state().typed;
}
const std::vector<PointerInput>& Input::pointerEvents() {
    return state().pointer;
}

// Nothing is visible to the queries until the next `beginFrame`.
static void enqueue(Queued q) {
    UiRuntime::ensure();
    state().queue.push_back(std::move(q));
}

void Input::injectKey(KeyCode k, bool down) {
    enqueue({Queued::Kind::Key, k, down, 0, {}, {}});
}
void Input::injectText(std::string_view utf8) {
    enqueue({Queued::Kind::Text, KeyCode::None, false, 0, std::string(utf8), {}});
}
void Input::injectMouseMove(Vector2 position) {
    enqueue({Queued::Kind::Move, KeyCode::None, false, 0, {}, position});
}
// For a mouse whose movement is reported apart from its position, as with a locked cursor, where
// the position stands still.
void Input::injectMouseMotion(Vector2 position, Vector2 movement) {
    Queued q{Queued::Kind::Move, KeyCode::None, false, 0, {}, position};
    q.movement = movement;
    enqueue(std::move(q));
}
void Input::injectMouseButton(int button, bool down) {
    enqueue({Queued::Kind::Button, KeyCode::None, down, button, {}, {}});
}
void Input::injectTouch(int fingerId, TouchPhase phase, Vector2 position) {
    // Negative ids are kept out because -1 stands for the mouse in pointer events and for "no
    // touch" in `getTouch`.
    if (fingerId < 0) return;
    Queued q;
    q.kind = Queued::Kind::Touch;
    q.button = fingerId;
    q.phase = phase;
    q.v = position;
    enqueue(std::move(q));
}

// Counts waiting touch events, not fingers: a finger that began and moved since the last fixed
// step has two entries.
int Input::touchCount() {
    return static_cast<int>(state().touches.size());
}

Touch Input::getTouch(int index) {
    const auto& t = state().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) return {-1, TouchPhase::Canceled, {}};
    return t[index];
}

// To be called after a fixed step has read the touches. Frames without a step thus lose none, and
// a second step in the same frame doesn't see them twice.
void Input::endFixedStep() {
    state().touches.clear();
}

void Input::injectScroll(Vector2 delta) {
    enqueue({Queued::Kind::Scroll, KeyCode::None, false, 0, {}, delta});
}

bool Input::cursorLocked() {
    return state().cursorLocked;
}
// Takes effect at once, unlike the injected events. `beginFrame` doesn't consult it; a locked
// cursor shows there only as movement without a change of position.
void Input::setCursorLocked(bool on) {
    state().cursorLocked = on;
}
bool Input::cursorVisible() {
    return state().cursorVisible;
}
void Input::setCursorVisible(bool on) {
    state().cursorVisible = on;
}

// Opposite keys cancel out: D with LeftArrow gives 0. The mouse axes are this frame's movement
// times 0.1, so 25 px reads as 2.5. An unknown name gives 0.
float Input::getAxis(std::string_view name) {
    auto pair = [](KeyCode a, KeyCode b) { return getKey(a) || getKey(b); };
    if (name == "Horizontal")
        return (pair(KeyCode::D, KeyCode::RightArrow) ? 1.0f : 0.0f) -
               (pair(KeyCode::A, KeyCode::LeftArrow) ? 1.0f : 0.0f);
    if (name == "Vertical")
        return (pair(KeyCode::W, KeyCode::UpArrow) ? 1.0f : 0.0f) -
               (pair(KeyCode::S, KeyCode::DownArrow) ? 1.0f : 0.0f);
    if (name == "Mouse X") return state().motion.x * 0.1f;
    if (name == "Mouse Y") return state().motion.y * 0.1f;
    return 0.0f;
}

bool Input::getButton(std::string_view name) {
    return name == "Jump" && getKey(KeyCode::Space);
}

void Input::beginFrame() {
    State& s = state();
    s.motion = Vector2::zero();
    // In phone mode the mouse is finger 0 to the event system as to the touch list.
    const int mouseId = App::isPhone() ? 0 : -1;
    s.pressed.clear();
    s.released.clear();
    for (int i = 0; i < 3; ++i) s.buttonDown[i] = s.buttonUp[i] = false;
    s.scroll = Vector2::zero();
    s.typed.clear();
    s.pointer.clear();
    std::vector<Queued> queue;
    // Takes the whole batch and leaves the shared queue empty for the next frame.
    queue.swap(s.queue);
    for (const Queued& q : queue) {
        switch (q.kind) {
            case Queued::Kind::Key:
                if (q.down) {
                    // The insert succeeds only for a key not yet held, so repeated down events
                    // from a held key don't count as new presses.
                    if (s.held.insert(q.key).second) s.pressed.insert(q.key);
                } else if (s.held.erase(q.key)) {
                    s.released.insert(q.key);
                }
                break;
            case Queued::Kind::Text:
                s.typed += q.text;
                break;
            case Queued::Kind::Move:
                // Must come before `s.mouse` is updated, as must the motion below: both compare
                // with the previous position. In phone mode a move becomes a touch only while the
                // left button is down.
                if (App::isPhone() && s.buttons[0] && !(q.v == s.mouse))
                    s.touches.push_back({0, TouchPhase::Moved, q.v});
                s.motion += q.movement ? *q.movement : q.v - s.mouse;
                if (q.movement && q.v == s.mouse) break;  // a locked cursor: movement only
                s.mouse = q.v;
                s.pointer.push_back({PointerInput::Kind::Move, mouseId, q.v, {}});
                break;
            case Queued::Kind::Button:
                // The range check has to precede the array access. A repeated state is dropped, so
                // every down is matched by at most one up.
                if (!validButton(q.button) || s.buttons[q.button] == q.down) break;
                s.buttons[q.button] = q.down;
                (q.down ? s.buttonDown : s.buttonUp)[q.button] = true;
                // Only the left button acts as a pointer. Its event carries the position left by
                // the moves replayed before it.
                if (q.button == 0) {
                    s.pointer.push_back(
                        {q.down ? PointerInput::Kind::Down : PointerInput::Kind::Up, mouseId, s.mouse, {}});
                    if (App::isPhone())
                        s.touches.push_back({0, q.down ? TouchPhase::Began : TouchPhase::Ended, s.mouse});
                }
                break;
            case Queued::Kind::Touch: {
                // A touch leaves `s.mouse` and the mouse buttons untouched.
                s.touches.push_back({q.button, q.phase, q.v});
                // A cancelled touch also lifts the pointer, so a press doesn't stay stuck; the
                // phases not named here count as moves.
                PointerInput::Kind k = q.phase == TouchPhase::Began ? PointerInput::Kind::Down
                                       : (q.phase == TouchPhase::Ended || q.phase == TouchPhase::Canceled)
                                           ? PointerInput::Kind::Up
                                           : PointerInput::Kind::Move;
                s.pointer.push_back({k, q.button, q.v, {}});
                break;
            }
            case Queued::Kind::Scroll:
                // Scrolls add up for `mouseScrollDelta`, while each pointer event keeps its own
                // delta.
                s.scroll += q.v;
                s.pointer.push_back({PointerInput::Kind::Scroll, mouseId, s.mouse, q.v});
                break;
        }
    }
}

// Also drops events still waiting in the queue and puts the cursor back to visible and unlocked.
void Input::reset() {
    state() = State{};
}

}  // namespace host
