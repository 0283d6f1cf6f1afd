// The screen's size in pixels; origin at the bottom left, y up. The window back end sets it;
// headless runs keep the default.
#pragma once

namespace host {

class Screen {
public:
    static int width() { return s_width; }
    static int height() { return s_height; }
    static void setSize(int w, int h) {  // sizes below 1 are refused
        if (w >= 1 && h >= 1) {
            s_width = w;
            s_height = h;
        }
    }
    static float dpi() { return s_dpi; }
    static void setDpi(float d) {
        if (d > 0) s_dpi = d;
    }

private:
    static inline int s_width = 1280;
    static inline int s_height = 720;
    static inline float s_dpi = 96.0f;
};

}  // namespace host
