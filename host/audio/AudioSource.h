// Sound sources on scene objects and the listener that hears them. A source plays its clip (looping
// or not) and any number of overlapping one-shots; positional ones are attenuated with distance from
// the listener and panned left or right. Its voices stop with the source's object. Every frame's
// render step updates the gains from where sources and listener stand.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/audio/AudioClip.h"
#include "host/core/Object.h"

namespace host {

// Where the sound is heard from.
struct ListenerPose {
    Vector3 position;
    Vector3 right = Vector3::right();  // unit
};

struct StereoGain {
    float left = 1, right = 1;
};

// The gains of a sound at `source` for the listener: volume times a blend, by spatialBlend, of the flat
// gain (1, 1) and the positional one. Positional: attenuation minDistance / distance (1 within
// minDistance, held from maxDistance on) times a pan by the side the sound comes from: an equal-power
// law scaled so a sound straight ahead (or at the listener) keeps 1 on both sides and capped at 1, so a
// sound straight to the right gives (0, 1).
StereoGain spatialGain(Vector3 source, const ListenerPose& listener, float volume, float spatialBlend,
                       float minDistance, float maxDistance);

class AudioSource : public Component {
    HOST_COMPONENT(AudioSource, Component)
public:
    AudioSource() = default;
    AudioSource(const AudioSource& other);  // the settings; nothing plays on the copy

    const std::shared_ptr<AudioClip>& clip() const { return m_clip; }
    void setClip(std::shared_ptr<AudioClip> c) { m_clip = std::move(c); }
    float volume() const { return m_volume; }
    void setVolume(float v);  // clamped to 0..1; non-finite refused with a warning
    bool loop() const { return m_loop; }
    void setLoop(bool on);  // for the next play()
    float spatialBlend() const { return m_spatialBlend; }  // 0: flat (2D), 1: positional (3D)
    void setSpatialBlend(float b);                         // clamped to 0..1
    bool playOnAwake() const { return m_playOnAwake; }     // plays the clip whenever the source is enabled
    void setPlayOnAwake(bool on) { m_playOnAwake = on; }
    float minDistance() const { return m_minDistance; }    // [Units: m] full volume within
    float maxDistance() const { return m_maxDistance; }    // [Units: m] no further fall-off beyond
    void setMinDistance(float d);
    void setMaxDistance(float d);

    // Plays the clip from its start, replacing what play() started before (one-shots go on). Nothing,
    // with a warning, without a clip.
    void play();
    // Stops the clip and every one-shot of this source.
    void stop();
    // Whether the clip started by play() or any one-shot is still sounding.
    bool isPlaying() const;
    // Plays `clip` once at volume times volumeScale, overlapping whatever else plays here. A null clip
    // does nothing.
    void playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

    // The frame's render step: clocks forward by dt seconds, gains from the listener.
    void tick(float dt, const ListenerPose& listener);

    void awake() override;
    void onEnable() override;
    void onDisable() override { stop(); }
    void onDestroy() override { stop(); }

    static void describe(TypeBuilder<AudioSource>& t);
    static ListenerPose currentListener();  // the enabled listener, else the main camera, else the origin

private:
    struct Voice {
        uint32_t id;
        float elapsed;  // [Units: s]
        float length;   // [Units: s]
        bool loop;
        bool main;      // started by play()
        float scale;    // one-shot volume scale
        StereoGain sent;
    };
    void start(const std::shared_ptr<AudioClip>& clip, bool loop, bool main, float scale);
    StereoGain gainFor(const ListenerPose& l, float scale) const;

    std::shared_ptr<AudioClip> m_clip;  // shared
    float m_volume = 1;
    bool m_loop = false;
    float m_spatialBlend = 0;
    bool m_playOnAwake = true;
    float m_minDistance = 1;
    float m_maxDistance = 500;
    std::vector<Voice> m_voices;
};

// Hears for the player; the game puts it on the main camera. The first enabled one counts.
class AudioListener : public Component {
    HOST_COMPONENT(AudioListener, Component)
public:
    void awake() override;
};

}  // namespace host
