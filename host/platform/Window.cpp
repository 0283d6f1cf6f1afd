/*
 * Opens an SDL window, turns its events into host input and shows the drawn frames. open() loads
 * SDL and starts its video subsystem first, then tries a window with an OpenGL 3.3 context and,
 * failing that, a plain one cleared through an SDL renderer. Impl records which of the two
 * succeeded, and the later calls choose their path by testing its GL context. The destructor stops
 * the video subsystem last.
 */
#include "host/platform/Window.h"

#include <cstdlib>

#include "host/core/App.h"
#include "host/core/Log.h"
#include "host/core/Screen.h"
#include "host/core/World.h"
#include "host/platform/SdlLibrary.h"
#include "host/render/RenderBackend.h"
#include "host/ui/Clipboard.h"
#include "host/ui/Input.h"

namespace host {

namespace {
// SDL's clipboard, live while the window holds the video subsystem.
class SdlClipboard final : public ClipboardBackend {
public:
    void setText(const std::string& text) override { sdl().SDL_SetClipboardText(text.c_str()); }
    std::optional<std::string> text() override {
        // SDL allocates this string, so it is copied into a std::string first and then given back
        // through SDL_free.
        char* t = sdl().SDL_GetClipboardText();
        if (!t) return std::nullopt;
        std::string s(t);
        sdl().SDL_free(t);
        return s;
    }
};
}  // namespace

// At most one of gl and renderer is set; with neither, the window stays open but present() draws
// nothing. The clipboard lives here because its address is registered with Clipboard until the
// destructor withdraws it.
struct Window::Impl {
    bool relativeMouse = false;  // the cursor is held and hidden: motion is movement only
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    SDL_Renderer* renderer = nullptr;  // only without GL: the window is then just cleared
    SdlClipboard clipboard;
};

std::unique_ptr<Window> Window::open(const std::string& title, int width, int height) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset, so an empty DISPLAY with no WAYLAND_DISPLAY goes headless
    // here, before this function loads libSDL2.
    if ((!x11 || !*x11) && (!wayland || !*wayland)) {
        Log::info("Window: no display, running headless");
        return nullptr;
    }
    std::string whyNot;
    if (!loadSdl(whyNot)) {
        Log::warning("Window: cannot open a window: " + whyNot + "; running headless");
        return nullptr;
    }
    if (sdl().SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::info(std::string("Window: no display (") + sdl().SDL_GetError() + "), running headless");
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    w->m_impl = std::make_unique<Impl>();
    // SDL applies these attributes when the window and context are created, so they must be set
    // before SDL_CreateWindow.
    sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    sdl().SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    sdl().SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    sdl().SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    w->m_impl->window = sdl().SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                         height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL);
    if (w->m_impl->window) {
        w->m_impl->gl = sdl().SDL_GL_CreateContext(w->m_impl->window);
        if (w->m_impl->gl) {
            sdl().SDL_GL_MakeCurrent(w->m_impl->window, w->m_impl->gl);
            sdl().SDL_GL_SetSwapInterval(1);
        } else {
            Log::warning(std::string("Window: no OpenGL 3.3 context (") + sdl().SDL_GetError() + ")");
            // This window was made with the OpenGL flag; dropping it and clearing the pointer
            // sends control to the plain window below.
            sdl().SDL_DestroyWindow(w->m_impl->window);
            w->m_impl->window = nullptr;
        }
    }
    if (!w->m_impl->window) {  // no GL: a plain window that is only cleared
        w->m_impl->window = sdl().SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                             height, SDL_WINDOW_RESIZABLE);
        if (w->m_impl->window)
            w->m_impl->renderer = sdl().SDL_CreateRenderer(w->m_impl->window, -1, SDL_RENDERER_PRESENTVSYNC);
    }
    if (!w->m_impl->window) {
        Log::info(std::string("Window: could not open a window (") + sdl().SDL_GetError() + "), running headless");
        sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    int dw = width, dh = height;
    // The drawable size in pixels can differ from the window size asked for, and rendering needs
    // the pixels; without GL the requested size stands.
    if (w->m_impl->gl) sdl().SDL_GL_GetDrawableSize(w->m_impl->window, &dw, &dh);
    Screen::setSize(dw, dh);
    sdl().SDL_StartTextInput();
    Clipboard::setBackend(&w->m_impl->clipboard);
    return w;
}

// Order matters: the clipboard backend is withdrawn while SDL and m_impl still exist, and the
// renderer or GL context goes before the window it belongs to.
Window::~Window() {
    if (!m_impl) return;
    Clipboard::setBackend(nullptr);
    if (m_impl->renderer) sdl().SDL_DestroyRenderer(m_impl->renderer);
    if (m_impl->gl) sdl().SDL_GL_DeleteContext(m_impl->gl);
    if (m_impl->window) sdl().SDL_DestroyWindow(m_impl->window);
    sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Gives the host's key code, or nullopt for a key it does not know, which pumpEvents() then
// ignores. The cases cover keys whose SDL codes have bit 30 set and so lie far above 127, outside
// the ASCII test at the end. That test takes 'a' as 97, but rejects a code whose name in the enum
// table is just its own number.
static std::optional<KeyCode> keyOf(SDL_Keycode k) {
    switch (k) {
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        default: break;
    }
    // Letters, digits and the control keys share their ASCII codes with our key codes.
    if (k >= 0 && k < 128 && enumTable<KeyCode>().nameOf(k) != std::to_string(k)) return static_cast<KeyCode>(k);
    return std::nullopt;
}

// Drains the whole queue in one call, after bringing the cursor mode in line with the game's
// request. relativeMouse remembers the mode last set, so SDL is told only when it changes.
void Window::pumpEvents() {
    // The cursor lock as the game last asked: a locked cursor is held and hidden, and the mouse
    // still turns the view. In phone mode the mouse is a finger and is never held.
    const bool relative = Input::cursorLocked() && !App::isPhone();
    if (relative != m_impl->relativeMouse) {
        m_impl->relativeMouse = relative;
        sdl().SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
        sdl().SDL_GetRelativeMouseState(nullptr, nullptr);  // drop the jump the switch makes
    }
    // Relative mode hides the cursor itself, so visibility is set only outside it; in phone mode
    // the cursor stays visible whatever the game asked.
    if (!relative) sdl().SDL_ShowCursor(Input::cursorVisible() || App::isPhone() ? SDL_ENABLE : SDL_DISABLE);
    int h = Screen::height();
    SDL_Event e;
    while (sdl().SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: App::quit(); break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    if (World* w = World::current())
                        w->broadcastApplicationFocus(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
                }
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    int dw = e.window.data1, dh = e.window.data2;
                    if (m_impl->gl) sdl().SDL_GL_GetDrawableSize(m_impl->window, &dw, &dh);
                    Screen::setSize(dw, dh);
                    // Mouse events later in the same queue are then flipped against the new
                    // height.
                    h = Screen::height();
                }
                break;
            case SDL_MOUSEMOTION:  // SDL counts from the top left; the screen from the bottom left
                // While the cursor is held its position means nothing, so the last one is kept and
                // only the movement is passed on. Otherwise y is flipped: with h = 600, an SDL y
                // of 10 becomes 590, and a move of 5 down becomes -5.
                if (m_impl->relativeMouse)
                    Input::injectMouseMotion(Input::mousePosition(), {static_cast<float>(e.motion.xrel),
                                                                      static_cast<float>(-e.motion.yrel)});
                else
                    Input::injectMouseMotion({static_cast<float>(e.motion.x), static_cast<float>(h - e.motion.y)},
                                             {static_cast<float>(e.motion.xrel), static_cast<float>(-e.motion.yrel)});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : -1;
                if (button < 0) break;
                // The position goes in before the press or release, so the button acts where it
                // happened even if no motion event came first.
                if (!m_impl->relativeMouse)
                    Input::injectMouseMove({static_cast<float>(e.button.x), static_cast<float>(h - e.button.y)});
                Input::injectMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_MOUSEWHEEL:
                Input::injectScroll({static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)});
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (auto k = keyOf(e.key.keysym.sym)) Input::injectKey(*k, e.type == SDL_KEYDOWN);
                break;
            case SDL_TEXTINPUT: Input::injectText(e.text.text); break;
            default: break;
        }
    }
}

std::unique_ptr<RenderBackend> Window::createRenderBackend() {
    if (!m_impl->gl) {
        Log::warning("Renderer: the window has no GL context; drawing with the null renderer");
        return std::make_unique<NullRenderBackend>();
    }
    sdl().SDL_GL_MakeCurrent(m_impl->window, m_impl->gl);
    return RenderBackends::createForCurrentContext();
}

void Window::present() {
    if (m_impl->gl) {
        sdl().SDL_GL_SwapWindow(m_impl->window);
        return;
    }
    // Reached only without GL: the window is filled with one flat colour, or left alone if no
    // renderer could be made either.
    if (!m_impl->renderer) return;
    sdl().SDL_SetRenderDrawColor(m_impl->renderer, 48, 56, 64, 255);
    sdl().SDL_RenderClear(m_impl->renderer);
    sdl().SDL_RenderPresent(m_impl->renderer);
}

}  // namespace host
