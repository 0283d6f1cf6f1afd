/*
 * Registers the shared sound and icon references and plays one-off positional sounds. Each sound
 * gets a temporary object of its own, so it keeps playing when the object that caused it is gone.
 */
#include "items/AudioRefs.h"

#include "host/audio/AudioSource.h"
#include "host/core/Random.h"
#include "host/core/World.h"

#define REGISTER_REF_(Name) HOST_REGISTER(Name)
// The header's lists also declare these classes, so a name added there is registered here too.
AUDIO_REF_LIST_(REGISTER_REF_)
ASSET_REF_ICON_LIST_(REGISTER_REF_)
HOST_REGISTER(AudioRef_SoldierDeath)

host::AudioClip* AudioRef_SoldierDeath::getClipSafe() {
    AudioRef_SoldierDeath* r = Singleton.get();
    if (!r || r->clip.empty()) return nullptr;
    // The upper bound is exclusive: three clips give index 0, 1 or 2.
    return r->clip[size_t(host::Random::range(0, int(r->clip.size())))].get();
}

namespace {

// Positioned before the clip starts, so the first mix already hears it at its place.
void playTemp(host::Vector3 pos, host::Quaternion rot, host::Vector3 scale, host::AudioClip* ac) {
    host::SceneObject* go = host::createObject("tempAudioSnd");
    go->transform().setPositionAndRotation(pos, rot);
    go->transform().setLocalScale(scale);
    auto& src = go->addComponent<host::AudioSource>();
    src.setPlayOnAwake(false);
    src.setSpatialBlend(1.0f);
    // Without a clip the object is still made, stays silent and expires as usual.
    if (ac) src.playOneShot(ac->sharedSelf());
    host::destroy(go, TempSoundObjects::kLifetime);
}

}  // namespace

void TempSoundObjects::playSoundOnceSafe(const host::Transform& transform, host::AudioClip* ac) {
    playTemp(transform.position(), transform.rotation(), transform.localScale(), ac);
}

void TempSoundObjects::playSoundOnceSafe(host::Vector3 pos, host::AudioClip* ac) {
    playTemp(pos, host::Quaternion::identity(), host::Vector3::one(), ac);
}
