#include "host/audio/AudioSystem.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

#include "host/audio/SpscQueue.h"
#include "host/core/Log.h"
#include "host/platform/SdlLibrary.h"

namespace host {

void NullAudioBackend::voiceEnded(uint32_t voice) {
    MixCommand c;
    c.kind = MixCommand::Kind::Stop;
    c.voice = voice;
    m_mixer.apply(std::move(c));
    m_mixer.finished().clear();
}

std::vector<float> NullAudioBackend::mix(size_t frames) {
    std::vector<float> out(frames * 2);
    m_mixer.mix(out.data(), frames);
    m_mixer.finished().clear();
    return out;
}

namespace {

// ALSA prints its own errors on standard error (eight lines when there is no sound card), past
// our log. SDL loads the library by name when it tries ALSA; loaded here first, the same library
// gets a handler that turns its messages into debug lines, and the log says once that the mixer
// runs silent.
void alsaMessage(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    if (!Log::enabled(LogLevel::Debug)) return;
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    Log::debug(std::string("Audio: ALSA ") + (file ? file : "?") + ":" + std::to_string(line) + " (" +
               (function ? function : "?") + "): " + text + (err ? std::string(" (") + std::to_string(err) + ")" : ""));
}

void quietAlsa() {
    static const bool done = [] {
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        if (void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {  // kept loaded: SDL uses this copy
            if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler")))
                set(&alsaMessage);
        }
        return true;
    }();
    (void)done;
}

// The device: SDL calls back on its own thread for every buffer; commands reach the mixer there through
// a lock-free queue, and the samples of finished voices come back the same way to be freed here.
class SdlAudioBackend : public AudioBackend {
public:
    static std::unique_ptr<SdlAudioBackend> open(std::string& whyNot) {
        if (!loadSdl(whyNot)) return nullptr;
        quietAlsa();
        if (sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            whyNot = sdl().SDL_GetError();
            return nullptr;
        }
        std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend());
        SDL_AudioSpec want{}, have{};
        want.freq = AudioSystem::kOutputRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 512;
        want.callback = &SdlAudioBackend::callback;
        want.userdata = b.get();
        b->m_device = sdl().SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (b->m_device == 0) {
            whyNot = sdl().SDL_GetError();
            sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
            b->m_subsystem = false;
            return nullptr;
        }
        b->m_mixer = Mixer(have.freq);  // the device is still paused: the callback has not run
        const char* driver = sdl().SDL_GetCurrentAudioDriver();
        b->m_description = std::string("SDL ") + (driver ? driver : "?") + ", " + std::to_string(have.freq) + " Hz";
        sdl().SDL_PauseAudioDevice(b->m_device, 0);
        return b;
    }

    ~SdlAudioBackend() override {
        if (m_device) sdl().SDL_CloseAudioDevice(m_device);  // waits for a running callback
        if (m_subsystem) sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::string description() const override { return m_description; }
    int outputRate() const override { return m_mixer.outputRate(); }

    void submit(MixCommand&& c) override {
        if (!m_commands.push(std::move(c)) && !m_warnedFull) {
            m_warnedFull = true;
            Log::warning("Audio: the mixer's queue is full; sounds are being dropped");
        }
    }

    void pump() override {
        std::shared_ptr<const AudioSamples> s;
        while (m_released.pop(s)) s.reset();
    }

private:
    SdlAudioBackend() = default;

    static void SDLCALL callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<SdlAudioBackend*>(user);
        MixCommand c;
        while (self->m_commands.pop(c)) self->m_mixer.apply(std::move(c));
        self->m_mixer.mix(reinterpret_cast<float*>(stream), size_t(len) / (2 * sizeof(float)));
        // Hand finished samples back; what does not fit waits for the next buffer rather than being
        // freed on this thread.
        auto& done = self->m_mixer.finished();
        size_t kept = 0;
        for (size_t i = 0; i < done.size(); ++i) {
            std::shared_ptr<const AudioSamples> s = std::move(done[i]);
            if (!self->m_released.push(std::move(s))) done[kept++] = std::move(s);
        }
        done.resize(kept);
    }

    SDL_AudioDeviceID m_device = 0;
    bool m_subsystem = true;
    Mixer m_mixer;
    std::string m_description;
    bool m_warnedFull = false;
    SpscQueue<MixCommand, 4096> m_commands;                          // main thread -> callback
    SpscQueue<std::shared_ptr<const AudioSamples>, 1024> m_released;  // callback -> main thread
};

std::unique_ptr<AudioBackend>& current() {
    static std::unique_ptr<AudioBackend> b;
    return b;
}

}  // namespace

void AudioSystem::start(AudioOutput output) {
    current().reset();
    if (output == AudioOutput::Device) {
        std::string why;
        if (auto dev = SdlAudioBackend::open(why)) {
            Log::info("Audio: " + dev->description());
            current() = std::move(dev);
            return;
        }
        Log::info("Audio: no output device (" + why + "); sounds are not heard");
    }
    current() = std::make_unique<NullAudioBackend>(kOutputRate);
}

void AudioSystem::shutdown() { current() = std::make_unique<NullAudioBackend>(kOutputRate); }

AudioBackend& AudioSystem::backend() {
    if (!current()) current() = std::make_unique<NullAudioBackend>(kOutputRate);
    return *current();
}

NullAudioBackend* AudioSystem::nullBackend() { return dynamic_cast<NullAudioBackend*>(&backend()); }

uint32_t AudioSystem::newVoiceId() {
    static uint32_t next = 0;
    if (++next == 0) ++next;
    return next;
}

}  // namespace host
