// The game's window on SDL2 with an OpenGL 3.3 core context: events become host input, the size
// becomes the screen size, and the render system draws into its back buffer.
#pragma once

#include <memory>
#include <string>

namespace host {

class RenderBackend;

class Window {
public:
    // Null (with an info line) when no display can be opened; the caller then runs headless.
    static std::unique_ptr<Window> open(const std::string& title, int width, int height);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void pumpEvents();   // input and size; a close request asks the application to quit
    // A back end drawing into the window; the null renderer (logged) when it got no GL context.
    std::unique_ptr<RenderBackend> createRenderBackend();
    void present();      // shows the drawn frame

private:
    Window() = default;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace host
