#include "host/ui/Clipboard.h"

#include <SDL.h>

namespace host {

namespace {
std::string& stored() {
    static std::string s;
    return s;
}
bool videoUp() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}
}  // namespace

void Clipboard::setText(const std::string& text) {
    stored() = text;
    if (videoUp()) SDL_SetClipboardText(text.c_str());
}

std::string Clipboard::text() {
    if (videoUp()) {
        if (char* t = SDL_GetClipboardText()) {
            std::string s(t);
            SDL_free(t);
            return s;
        }
    }
    return stored();
}

}  // namespace host
