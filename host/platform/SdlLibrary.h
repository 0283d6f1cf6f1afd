#pragma once

#include <SDL.h>

#include <string>

#include "host/core/SharedLibrary.h"

namespace host {

// The SDL functions the host calls (the window, its events, the clipboard, the audio device, WAV
// decoding), bound from libSDL2 the first time one is needed: a program that never opens a
// window or plays a sound never loads SDL nor the many libraries it pulls in.
#define HOST_SDL_FUNCTIONS(X) \
    X(SDL_BuildAudioCVT) X(SDL_CloseAudioDevice) X(SDL_ConvertAudio) X(SDL_CreateRenderer)                     \
    X(SDL_CreateWindow) X(SDL_DestroyRenderer) X(SDL_DestroyWindow) X(SDL_FreeWAV) X(SDL_GL_CreateContext)     \
    X(SDL_GL_DeleteContext) X(SDL_GL_GetDrawableSize) X(SDL_GL_MakeCurrent) X(SDL_GL_SetAttribute)             \
    X(SDL_GL_SetSwapInterval) X(SDL_GL_SwapWindow) X(SDL_GetClipboardText) X(SDL_GetCurrentAudioDriver)        \
    X(SDL_GetError) X(SDL_GetRelativeMouseState) X(SDL_InitSubSystem) X(SDL_LoadWAV_RW)                        \
    X(SDL_OpenAudioDevice) X(SDL_PauseAudioDevice) X(SDL_PollEvent) X(SDL_QuitSubSystem)                       \
    X(SDL_RWFromConstMem) X(SDL_RenderClear) X(SDL_RenderPresent) X(SDL_SetClipboardText)                      \
    X(SDL_SetRelativeMouseMode) X(SDL_SetRenderDrawColor) X(SDL_ShowCursor) X(SDL_StartTextInput)              \
    X(SDL_free)

struct SdlApi {
    static constexpr const char* kSoname = "libSDL2-2.0.so.0";
    static bool bind(SharedLibrary& lib, SdlApi& api, std::string& whyNot);
    HOST_SDL_FUNCTIONS(HOST_FUNCTION_MEMBER)
};

// Loads libSDL2 on the first call (safe from any thread). Null when it cannot be loaded or lacks a
// function: `whyNot` then names the library and says why.
const SdlApi* loadSdl(std::string& whyNot);
// The functions, once loadSdl has succeeded (an open window, an audio device, a decoded WAV).
const SdlApi& sdl();

}  // namespace host
