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

#define HOST_KEY_CODE_(K)                                                                                   \
    K(None, 0)                                                                                              \
    K(Backspace, 8)                                                                                         \
    K(Tab, 9)                                                                                               \
    K(Return, 13)                                                                                           \
    K(Escape, 27)                                                                                           \
    K(Space, 32)                                                                                            \
    K(Alpha0, 48)                                                                                           \
    K(Alpha1, 49)                                                                                           \
    K(Alpha2, 50)                                                                                           \
    K(Alpha3, 51)                                                                                           \
    K(Alpha4, 52)                                                                                           \
    K(Alpha5, 53)                                                                                           \
    K(Alpha6, 54)                                                                                           \
    K(Alpha7, 55) K(Alpha8, 56) K(Alpha9, 57) K(A, 97) K(B, 98) K(C, 99) K(D, 100) K(E, 101) K(F, 102)      \
        K(G, 103) K(H, 104) K(I, 105) K(J, 106) K(K, 107) K(L, 108) K(M, 109) K(N, 110) K(O, 111) K(P, 112) \
            K(Q, 113) K(R, 114) K(S, 115) K(T, 116) K(U, 117) K(V, 118) K(W, 119) K(X, 120) K(Y, 121)       \
                K(Z, 122) K(Delete, 127) K(UpArrow, 273) K(DownArrow, 274) K(RightArrow, 275)               \
                    K(LeftArrow, 276) K(Home, 278) K(End, 279) K(RightShift, 303) K(LeftShift, 304)         \
                        K(RightControl, 305) K(LeftControl, 306)
HOST_ENUM(KeyCode, int32_t, HOST_KEY_CODE_)

// One pointer's change, as the event system sees it. The mouse's left button is pointer -1.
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
    // frame's mouse movement, 0.1 per pixel); 0 for an unknown name.
    static float getAxis(std::string_view name);
    static bool getButton(std::string_view name);  // "Jump" is Space; false for an unknown name
    static bool cursorLocked();
    static void setCursorLocked(bool on);  // the window hides and holds the cursor while locked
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
    static void injectMouseMove(Vector2 position);
    static void injectMouseButton(int button, bool down);  // at the current mouse position
    static void injectScroll(Vector2 delta);
    static void injectTouch(int fingerId, TouchPhase phase, Vector2 position);  // fingerId >= 0

    static void beginFrame();  // the input phase: apply what was injected
    static void reset();       // forget all state and queued events
};

}  // namespace host
