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

#define HOST_KEY_CODE_(X)                                                                                    \
    X(None, 0)                                                                                               \
    X(Backspace, 8)                                                                                          \
    X(Tab, 9) X(Return, 13) X(Escape, 27) X(Space, 32) X(Alpha0, 48) X(Alpha1, 49) X(Alpha2, 50)             \
        X(Alpha3, 51) X(Alpha4, 52) X(Alpha5, 53) X(Alpha6, 54) X(Alpha7, 55) X(Alpha8, 56) X(Alpha9, 57)    \
            X(A, 97) X(B, 98) X(C, 99) X(D, 100) X(E, 101) X(F, 102) X(G, 103) X(H, 104) X(I, 105) X(J, 106) \
                X(K, 107) X(L, 108) X(M, 109) X(N, 110) X(O, 111) X(P, 112) X(Q, 113) X(R, 114) X(S, 115)    \
                    X(T, 116) X(U, 117) X(V, 118) X(W, 119) X(X, 120) X(Y, 121) X(Z, 122) X(Delete, 127)     \
                        X(UpArrow, 273) X(DownArrow, 274) X(RightArrow, 275) X(LeftArrow, 276) X(Home, 278)  \
                            X(End, 279) X(RightShift, 303) X(LeftShift, 304) X(RightControl, 305)            \
                                X(LeftControl, 306)
HOST_ENUM(KeyCode, int32_t, HOST_KEY_CODE_)

// One pointer's change, as the event system sees it. The mouse's left button is pointer -1.
struct PointerInput {
    enum class Kind { Move, Down, Up, Scroll };
    Kind kind = Kind::Move;
    int pointerId = -1;
    Vector2 position;
    Vector2 scrollDelta;
};

class Input {
public:
    static bool getKey(KeyCode k);      // held
    static bool getKeyDown(KeyCode k);  // went down this frame
    static bool getKeyUp(KeyCode k);
    static std::optional<KeyCode> keyFromName(std::string_view name);  // case-blind; none when unknown
    static Vector2 mousePosition();
    static bool getMouseButton(int button);  // 0 left, 1 right
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    static Vector2 mouseScrollDelta();
    static const std::string& inputString();                  // text typed this frame, UTF-8
    static const std::vector<PointerInput>& pointerEvents();  // this frame's, in order

    // ---- injection (tests, headless runs, the window) ----
    static void injectKey(KeyCode k, bool down);
    static void injectText(std::string_view utf8);
    static void injectMouseMove(Vector2 position);
    static void injectMouseButton(int button, bool down);  // at the current mouse position
    static void injectScroll(Vector2 delta);

    static void beginFrame();  // the input phase: apply what was injected
    static void reset();       // forget all state and queued events
};

}  // namespace host
