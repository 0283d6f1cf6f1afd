// Input as the game reads it: keys, the mouse (pixels from the bottom-left), typed text and the
// clipboard. Events come from the window or, in tests and headless runs, from the injection
// calls; either way they are applied at the next input phase of the frame, in order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Reflection.h"
#include "host/math/Math.h"
#include "host/ui/Clipboard.h"

namespace host {

// The macro parameter must not be a key name: K(K, 107) once named the key K after it.
#define HOST_KEY_CODE_(KEY_) \
    KEY_(None, 0) KEY_(Backspace, 8) KEY_(Tab, 9) KEY_(Return, 13) KEY_(Escape, 27) KEY_(Space, 32) \
    KEY_(Alpha0, 48) KEY_(Alpha1, 49) KEY_(Alpha2, 50) KEY_(Alpha3, 51) KEY_(Alpha4, 52) \
    KEY_(Alpha5, 53) KEY_(Alpha6, 54) KEY_(Alpha7, 55) KEY_(Alpha8, 56) KEY_(Alpha9, 57) KEY_(A, 97) \
    KEY_(B, 98) KEY_(C, 99) KEY_(D, 100) KEY_(E, 101) KEY_(F, 102) KEY_(G, 103) KEY_(H, 104) \
    KEY_(I, 105) KEY_(J, 106) KEY_(K, 107) KEY_(L, 108) KEY_(M, 109) KEY_(N, 110) KEY_(O, 111) \
    KEY_(P, 112) KEY_(Q, 113) KEY_(R, 114) KEY_(S, 115) KEY_(T, 116) KEY_(U, 117) KEY_(V, 118) \
    KEY_(W, 119) KEY_(X, 120) KEY_(Y, 121) KEY_(Z, 122) KEY_(Delete, 127) KEY_(UpArrow, 273) \
    KEY_(DownArrow, 274) KEY_(RightArrow, 275) KEY_(LeftArrow, 276) KEY_(Home, 278) KEY_(End, 279) \
    KEY_(RightShift, 303) KEY_(LeftShift, 304) KEY_(RightControl, 305) KEY_(LeftControl, 306)
HOST_ENUM(KeyCode, int32_t, HOST_KEY_CODE_)

// One pointer's change, as the event system sees it. The mouse's left button is pointer -1
// (pointer 0, the finger, in phone mode).
struct PointerInput {
    enum class Kind { Move, Down, Up, Scroll };
    Kind kind = Kind::Move;
    int pointerId = -1;
    Vector2 position;
    Vector2 scrollDelta;
};

#define HOST_TOUCH_PHASE_(X) X(Began, 0) X(Moved, 1) X(Stationary, 2) X(Ended, 3) X(Canceled, 4)
HOST_ENUM(TouchPhase, int32_t, HOST_TOUCH_PHASE_)

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position;
};

class Input {
public:
    static bool getKey(KeyCode k);      // held
    static bool getKeyDown(KeyCode k);  // went down this frame
    static bool getKeyUp(KeyCode k);
    static bool anyKeyDown();           // some key went down this frame
    static std::optional<KeyCode> keyFromName(std::string_view name);  // case-blind; none when unknown
    static Vector2 mousePosition();
    static bool getMouseButton(int button);  // 0 left, 1 right
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    static Vector2 mouseScrollDelta();
    static const std::string& inputString();  // text typed this frame, UTF-8
    // "Horizontal" and "Vertical" (-1..1 from WASD or the arrows), "Mouse X" and "Mouse Y" (this
    // frame's mouse movement, 0.1 per pixel, also while the cursor is locked); 0 for an unknown name.
    static float getAxis(std::string_view name);
    static bool getButton(std::string_view name);  // "Jump" is Space; false for an unknown name
    static bool cursorLocked();
    static void setCursorLocked(bool on);  // the window hides and holds the cursor while locked (not in phone mode)
    static bool cursorVisible();
    static void setCursorVisible(bool on);
    static const std::vector<PointerInput>& pointerEvents();  // this frame's, in order
    // Touch events wait for the next fixed step: each reaches exactly one, and a frame without a
    // fixed step keeps them. In phone mode the left mouse button is finger 0.
    static int touchCount();
    static Touch getTouch(int index);  // a Canceled touch of finger -1 when out of range
    static void endFixedStep();        // the touches were seen by this step's fixed callbacks

    // ---- injection (tests, headless runs, the window) ----
    static void injectKey(KeyCode k, bool down);
    static void injectText(std::string_view utf8);
    static void injectMouseMove(Vector2 position);  // the movement is from the last position
    // The window's motion: where the pointer is and how far the mouse moved. While the cursor is
    // locked the position stays and only the movement counts.
    static void injectMouseMotion(Vector2 position, Vector2 movement);
    static void injectMouseButton(int button, bool down);  // at the current mouse position
    static void injectScroll(Vector2 delta);
    static void injectTouch(int fingerId, TouchPhase phase, Vector2 position);  // fingerId >= 0

    static void beginFrame();  // the input phase: apply what was injected
    static void reset();       // forget all state and queued events
};

}  // namespace host
