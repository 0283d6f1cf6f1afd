#include "host/ui/Input.h"

#include <set>

#include "host/ui/UiRuntime.h"

namespace host {

namespace {

struct Queued {
    enum class Kind { Key, Text, Move, Button, Scroll } kind = Kind::Key;
    KeyCode key = KeyCode::None;
    bool down = false;
    int button = 0;
    std::string text;
    Vector2 v;
};

struct State {
    std::set<KeyCode> held, pressed, released;
    Vector2 mouse;
    bool buttons[3] = {false, false, false};
    bool buttonDown[3] = {false, false, false};
    bool buttonUp[3] = {false, false, false};
    Vector2 scroll;
    std::string typed;
    std::vector<PointerInput> pointer;
    std::vector<Queued> queue;
};

State& state() {
    static State s;
    return s;
}


}  // namespace

bool Input::getKey(KeyCode k) {
    return state().held.count(k) > 0;
}
bool Input::getKeyDown(KeyCode k) {
    return state().pressed.count(k) > 0;
}
bool Input::getKeyUp(KeyCode k) {
    return state().released.count(k) > 0;
}

std::optional<KeyCode> Input::keyFromName(std::string_view name) {
    auto v = enumTable<KeyCode>().valueOf(name, true);
    if (!v || *v == 0) return std::nullopt;
    return static_cast<KeyCode>(*v);
}

Vector2 Input::mousePosition() {
    return state().mouse;
}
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
const std::string& Input::inputString() {
    return state().typed;
}
const std::vector<PointerInput>& Input::pointerEvents() {
    return state().pointer;
}

void Input::injectKey(KeyCode k, bool down) {
    UiRuntime::ensure();
    Queued q;
    q.kind = Queued::Kind::Key;
    q.key = k;
    q.down = down;
    state().queue.push_back(q);
}

void Input::injectText(std::string_view utf8) {
    UiRuntime::ensure();
    Queued q;
    q.kind = Queued::Kind::Text;
    q.text = std::string(utf8);
    state().queue.push_back(q);
}

void Input::injectMouseMove(Vector2 position) {
    UiRuntime::ensure();
    Queued q;
    q.kind = Queued::Kind::Move;
    q.v = position;
    state().queue.push_back(q);
}

void Input::injectMouseButton(int button, bool down) {
    UiRuntime::ensure();
    Queued q;
    q.kind = Queued::Kind::Button;
    q.button = button;
    q.down = down;
    state().queue.push_back(q);
}

void Input::injectScroll(Vector2 delta) {
    UiRuntime::ensure();
    Queued q;
    q.kind = Queued::Kind::Scroll;
    q.v = delta;
    state().queue.push_back(q);
}

void Input::beginFrame() {
    State& s = state();
    s.pressed.clear();
    s.released.clear();
    for (int i = 0; i < 3; ++i) s.buttonDown[i] = s.buttonUp[i] = false;
    s.scroll = Vector2::zero();
    s.typed.clear();
    s.pointer.clear();
    std::vector<Queued> queue;
    queue.swap(s.queue);
    for (const Queued& q : queue) {
        switch (q.kind) {
            case Queued::Kind::Key:
                if (q.down) {
                    if (s.held.insert(q.key).second) s.pressed.insert(q.key);
                } else if (s.held.erase(q.key)) {
                    s.released.insert(q.key);
                }
                break;
            case Queued::Kind::Text:
                s.typed += q.text;
                break;
            case Queued::Kind::Move:
                s.mouse = q.v;
                s.pointer.push_back({PointerInput::Kind::Move, -1, q.v, {}});
                break;
            case Queued::Kind::Button:
                if (!validButton(q.button) || s.buttons[q.button] == q.down) break;
                s.buttons[q.button] = q.down;
                (q.down ? s.buttonDown : s.buttonUp)[q.button] = true;
                if (q.button == 0)
                    s.pointer.push_back(
                        {q.down ? PointerInput::Kind::Down : PointerInput::Kind::Up, -1, s.mouse, {}});
                break;
            case Queued::Kind::Scroll:
                s.scroll += q.v;
                s.pointer.push_back({PointerInput::Kind::Scroll, -1, s.mouse, q.v});
                break;
        }
    }
}

void Input::reset() {
    state() = State{};
}

}  // namespace host
