/*
 * Turns WAV and OGG Vorbis files into clips of interleaved float samples. A request by name is
 * answered from memory if possible; otherwise the file is read, its leading bytes choose a
 * decoder, and both decoders finish in create, which checks channels, rate and length. Found clips
 * and failed names are both remembered until forgetLoaded. At start-up the loader is also
 * registered as the lookup for clips named in scene files. Failures are logged and come back as
 * null.
 */
#include "host/audio/AudioClip.h"

#include <cstring>
#include <map>
#include <set>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/core/SharedLibrary.h"
#include "host/platform/SdlLibrary.h"
#include "host/render/BuiltinAssets.h"

namespace host {

// Made on the first call and the same object from then on, so its address can serve as the key for
// the asset lookup registered below.
const TypeInfo& AudioClip::staticType() {
    static const TypeInfo* info = makeAssetType("AudioClip");
    return *info;
}

AudioClip::AudioClip(std::string name, std::shared_ptr<const AudioSamples> samples) : m_samples(std::move(samples)) {
    setName(std::move(name));
}

// The channel check has to come first, because the later checks divide by the channel count. Empty
// data passes and gives a clip of no length.
std::shared_ptr<AudioClip> AudioClip::create(std::string name, int channels, int frequency, std::vector<float> data) {
    if (channels != 1 && channels != 2) {
        Log::error("AudioClip " + name + ": " + std::to_string(channels) + " channels; only mono and stereo play");
        return nullptr;
    }
    if (frequency < 8000 || frequency > 192000) {
        Log::error("AudioClip " + name + ": a rate of " + std::to_string(frequency) + " Hz is not supported");
        return nullptr;
    }
    // Samples are interleaved, so stereo data of 5 floats would end in half a frame.
    if (data.size() % size_t(channels) != 0) {
        Log::error("AudioClip " + name + ": the samples are no whole number of frames");
        return nullptr;
    }
    // The limit is counted in frames, not floats, so mono and stereo clips may last equally long.
    if (data.size() / size_t(channels) > size_t(frequency) * kMaxSeconds) {
        Log::error("AudioClip " + name + ": longer than " + std::to_string(kMaxSeconds) + " s");
        return nullptr;
    }
    auto s = std::make_shared<AudioSamples>();
    s->channels = channels;
    s->frequency = frequency;
    s->data = std::move(data);
    return std::make_shared<AudioClip>(std::move(name), std::move(s));
}

namespace {

std::shared_ptr<AudioClip> decodeWav(std::string name, std::span<const uint8_t> bytes) {
    std::string whyNot;
    if (!loadSdl(whyNot)) {  // SDL reads the WAV
        Log::error("AudioClip " + name + ": cannot read WAV files: " + whyNot);
        return nullptr;
    }
    SDL_RWops* rw = sdl().SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) {
        Log::error("AudioClip " + name + ": " + sdl().SDL_GetError());
        return nullptr;
    }
    SDL_AudioSpec spec{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    // The 1 tells SDL to close rw itself, on failure as well, so it is not closed here.
    if (!sdl().SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) {
        Log::error("AudioClip " + name + ": not a readable WAV file (" + sdl().SDL_GetError() + ")");
        return nullptr;
    }
    std::vector<float> out;
    SDL_AudioCVT cvt;
    // Channels and rate are the same on both sides, so only the sample format changes, to native
    // floats. The result is negative on error, 0 when the data already has that format and 1 when
    // it must be converted.
    int need = sdl().SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, int(spec.freq), AUDIO_F32SYS, spec.channels,
                                 int(spec.freq));
    bool ok = need >= 0 && spec.channels >= 1 && spec.channels <= 2;
    if (ok && need == 0) {
        out.resize(len / sizeof(float));
        std::memcpy(out.data(), buf, out.size() * sizeof(float));
    } else if (ok) {
        // SDL converts in place and the data can grow, so the buffer is len_mult times as large.
        // 1000 bytes of 8-bit sound become 4000 bytes of floats, the size len_cvt reports
        // afterwards.
        std::vector<Uint8> work(size_t(len) * size_t(cvt.len_mult));
        std::memcpy(work.data(), buf, len);
        cvt.buf = work.data();
        cvt.len = int(len);
        ok = sdl().SDL_ConvertAudio(&cvt) == 0;
        if (ok) {
            out.resize(size_t(cvt.len_cvt) / sizeof(float));
            std::memcpy(out.data(), work.data(), out.size() * sizeof(float));
        }
    }
    int channels = spec.channels, freq = spec.freq;
    // Released before the result is tested, so success and failure both free it; out holds its own
    // copy.
    sdl().SDL_FreeWAV(buf);
    if (!ok) {
        Log::error("AudioClip " + name + ": a WAV of " + std::to_string(channels) + " channels that cannot be read");
        return nullptr;
    }
    // Drops an incomplete last frame, which create would refuse: 7 stereo samples become 6.
    out.resize(out.size() - out.size() % size_t(channels));
    return AudioClip::create(std::move(name), channels, freq, std::move(out));
}

// libstb, for its Vorbis decoder: opened with the first OGG clip, as most runs decode none.
struct StbApi {
    static constexpr const char* kSoname = "libstb.so.0";
    static bool bind(SharedLibrary& lib, StbApi& api, std::string&) {
        return lib.bind("stb_vorbis_decode_memory", api.stb_vorbis_decode_memory);
    }
    HOST_FUNCTION_MEMBER(stb_vorbis_decode_memory)
};

std::shared_ptr<AudioClip> decodeOgg(std::string name, std::span<const uint8_t> bytes) {
    std::string whyNot;
    const StbApi* stb = functionTable<StbApi>().get(whyNot);
    if (!stb) {
        Log::error("AudioClip " + name + ": OGG Vorbis cannot be decoded: " + whyNot);
        return nullptr;
    }
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    // Returns the number of frames, not of single samples, and allocates pcm, which this function
    // then has to free.
    int frames = stb->stb_vorbis_decode_memory(bytes.data(), int(bytes.size()), &channels, &rate, &pcm);
    if (frames < 0 || !pcm) {
        Log::error("AudioClip " + name + ": not a readable OGG Vorbis file");
        return nullptr;
    }
    std::vector<float> out;
    if (channels >= 1 && size_t(frames) <= size_t(std::max(rate, 1)) * AudioClip::kMaxSeconds) {
        out.resize(size_t(frames) * size_t(channels));
        // Maps 16-bit samples to -1 up to just under 1: -32768 gives -1 and 16384 gives 0.5.
        for (size_t i = 0; i < out.size(); ++i) out[i] = float(pcm[i]) / 32768.0f;
    }
    std::free(pcm);
    return AudioClip::create(std::move(name), channels, rate, std::move(out));
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::decode(std::string name, std::span<const uint8_t> bytes) {
    if (bytes.size() > kMaxFileBytes) {
        Log::error("AudioClip " + name + ": larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
        return nullptr;
    }
    // The content decides, not the file extension, so Ogg data in a file named .wav still decodes.
    // Only the first four bytes are compared here; SDL judges the rest.
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return decodeWav(std::move(name), bytes);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return decodeOgg(std::move(name), bytes);
    Log::error("AudioClip " + name + ": neither WAV nor OGG");
    return nullptr;
}

namespace {
// A name is in at most one of the two, as load looks in both before it adds to either.
struct Loaded {
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips;
    std::set<std::string, std::less<>> missing;
};
Loaded& loaded() {
    static Loaded l;
    return l;
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::load(std::string_view name) {
    Loaded& l = loaded();
    if (auto it = l.clips.find(name); it != l.clips.end()) return it->second;
    if (l.missing.count(name)) return nullptr;
    std::string folder = Files::join(Paths::streamingAssetsFolder(), "sounds");
    // If both files exist, the WAV is used.
    for (const char* ext : {".wav", ".ogg"}) {
        auto path = Paths::resolveUnder(folder, std::string(name) + ext);
        if (!path || !Files::isFile(*path)) continue;
        auto bytes = Files::readBytes(*path, kMaxFileBytes);
        if (!bytes) break;
        auto clip = decode(std::string(name), *bytes);
        // A file that exists but does not decode ends the search, so a broken .wav does not fall
        // back to an .ogg of the same name.
        if (!clip) break;
        l.clips.emplace(std::string(name), clip);
        return clip;
    }
    // Later requests for this name return at once, without touching the disk or logging again. A
    // file added meanwhile is found only after forgetLoaded.
    l.missing.emplace(name);
    Log::warning("AudioClip: no sound named '" + std::string(name) + "'");
    return nullptr;
}

// Clips still in use elsewhere stay alive through their own shared pointers.
void AudioClip::forgetLoaded() { loaded() = Loaded{}; }

namespace {

// Scene and template files name clips as {"asset": "<sound>"}: the content folder's sounds, through load.
const bool g_lookupRegistered = [] {
    registerAssetLookup(&AudioClip::staticType(), [](std::string_view name) -> Handle {
        auto clip = AudioClip::load(name);
        // The map can still hold a clip that has been destroyed since it was loaded; that one
        // gives an empty handle, as a missing sound does.
        return clip && !clip->isDestroyed() ? clip->handle() : Handle{};
    });
    return true;
}();

}  // namespace

}  // namespace host
