#pragma once

#include <SDL.h>

#include <string>

namespace host {

// The SDL functions the host calls (the window, its events, the clipboard, the audio device, WAV
// decoding), bound from libSDL2 the first time one is needed: a program that never opens a
// window or plays a sound never loads SDL nor the many libraries it pulls in.
#define HOST_SDL_FUNCTIONS(X)                                                                                 \
    X(BuildAudioCVT) X(CloseAudioDevice) X(ConvertAudio) X(CreateRenderer) X(CreateWindow) X(DestroyRenderer) \
    X(DestroyWindow) X(FreeWAV) X(GL_CreateContext) X(GL_DeleteContext) X(GL_GetDrawableSize)                 \
    X(GL_MakeCurrent) X(GL_SetAttribute) X(GL_SetSwapInterval) X(GL_SwapWindow) X(GetClipboardText)           \
    X(GetCurrentAudioDriver) X(GetError) X(GetRelativeMouseState) X(InitSubSystem) X(LoadWAV_RW)              \
    X(OpenAudioDevice) X(PauseAudioDevice) X(PollEvent) X(QuitSubSystem) X(RWFromConstMem) X(RenderClear)     \
    X(RenderPresent) X(SetClipboardText) X(SetRelativeMouseMode) X(SetRenderDrawColor) X(ShowCursor)          \
    X(StartTextInput) X(free)

struct SdlApi {
#define HOST_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
    HOST_SDL_FUNCTIONS(HOST_SDL_MEMBER)
#undef HOST_SDL_MEMBER
};

inline constexpr const char* kSdlSoname = "libSDL2-2.0.so.0";

// Loads libSDL2 on the first call (safe from any thread). Null when it cannot be loaded or lacks a
// function: `whyNot` then names the library and says why.
const SdlApi* loadSdl(std::string& whyNot);
// The functions, once loadSdl has succeeded (an open window, an audio device, a decoded WAV).
const SdlApi& sdl();

}  // namespace host
