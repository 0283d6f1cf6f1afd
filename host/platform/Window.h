// The game's window on SDL2: events become host input, the size becomes the screen size.
// Nothing is drawn into it yet beyond clearing it each frame.
#pragma once

#include <memory>
#include <string>

namespace host {

class Window {
public:
    // Null (with an info line) when no display can be opened; the caller then runs headless.
    static std::unique_ptr<Window> open(const std::string& title, int width, int height);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void pumpEvents();   // input and size; a close request asks the application to quit
    void present();      // clears and shows the frame

private:
    Window() = default;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace host
