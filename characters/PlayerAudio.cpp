/*
 * Plays one-shot clips for callers that hold no reference to the component. A static call goes
 * through withAudio to the registered instance, which passes a clip to playIfNotNull, where a
 * missing clip or source ends in silence. Clips come from two places: fields bound in describe,
 * and AudioRef classes asked at the moment of playing. Calls made before awake or after onDestroy
 * do nothing.
 */
#include "characters/PlayerAudio.h"

#include "host/core/Random.h"
#include "items/AudioRefs.h"

HOST_REGISTER(PlayerAudio)

namespace {

// Runs fn on the live instance or not at all, which keeps the null test of the static calls in one
// place.
template <typename Fn>
void withAudio(Fn fn) {
    if (PlayerAudio* a = PlayerAudio::Singleton.get()) fn(*a);
}

}  // namespace

void PlayerAudio::awake() {
    Singleton = this;
    sndSrc = getComponent<host::AudioSource>();
}

void PlayerAudio::onDestroy() {
    // If another instance has registered itself since, its registration must survive the
    // destruction of this one.
    if (Singleton == this) Singleton.reset();
}

void PlayerAudio::playIfNotNull(host::AudioClip* clip) {
    host::AudioSource* src = sndSrc.get();
    // Both can be missing: a clip that was not assigned, or an object without an audio source.
    if (clip && src) src->playOneShot(clip->sharedSelf(), 1.0f);
}

void PlayerAudio::playJumpSound() {
    playIfNotNull(AudioRef_Jump::getClipSafe());
}

void PlayerAudio::playRandomFootstep() {
    // An empty list has no index to draw, so it must return before the lookup.
    if (sndFootstep_default.empty()) return;
    // The upper bound is exclusive: three clips give an index of 0, 1 or 2. An empty entry in the
    // list is drawn like the others and then plays nothing.
    playIfNotNull(sndFootstep_default[size_t(host::Random::range(0, int(sndFootstep_default.size())))].get());
}

void PlayerAudio::playLandingSoundSafe() { withAudio([](PlayerAudio& a) { a.playLandingSound(); }); }
void PlayerAudio::playJumpSoundSafe() { withAudio([](PlayerAudio& a) { a.playJumpSound(); }); }
void PlayerAudio::playRandomFootstepSafe() { withAudio([](PlayerAudio& a) { a.playRandomFootstep(); }); }
void PlayerAudio::playItemPickupSafe() { withAudio([](PlayerAudio& a) { a.playItemPickup(); }); }
void PlayerAudio::playWeaponPickupSafe() { withAudio([](PlayerAudio& a) { a.playWeaponPickup(); }); }
void PlayerAudio::playHealthPickupSafe() { withAudio([](PlayerAudio& a) { a.playHealthPickup(); }); }
void PlayerAudio::playCoinPickupSafe() { withAudio([](PlayerAudio& a) { a.playCoinPickup(); }); }

void PlayerAudio::playLevelUpSafe() {
    withAudio([](PlayerAudio& a) { a.playIfNotNull(AudioRef_LevelUp::getClipSafe()); });
}
void PlayerAudio::playBuildSuccessSafe() {
    withAudio([](PlayerAudio& a) { a.playIfNotNull(AudioRef_BuildSuccess::getClipSafe()); });
}
void PlayerAudio::playBuildFailedSafe() {
    withAudio([](PlayerAudio& a) { a.playIfNotNull(AudioRef_BuildFailed::getClipSafe()); });
}
void PlayerAudio::playSwingSafe() {
    withAudio([](PlayerAudio& a) { a.playIfNotNull(AudioRef_SwingSound::getClipSafe()); });
}
void PlayerAudio::playTradingCoinClickSafe() {
    withAudio([](PlayerAudio& a) { a.playIfNotNull(AudioRef_TradingCoinClick::getClipSafe()); });
}
void PlayerAudio::playWaterSplashSoundSafe() {
    withAudio([](PlayerAudio& a) { a.playIfNotNull(AudioRef_WaterSplash::getClipSafe()); });
}

// These names tie the stored data to the fields, so renaming one here cuts it off from its saved
// value.
void PlayerAudio::describe(host::TypeBuilder<PlayerAudio>& t) {
    host::assetField(t, "sndItemPickup", &PlayerAudio::sndItemPickup);
    host::assetField(t, "sndWeaponPickup", &PlayerAudio::sndWeaponPickup);
    host::assetField(t, "sndHealthPickup", &PlayerAudio::sndHealthPickup);
    host::assetField(t, "sndCoinPickup", &PlayerAudio::sndCoinPickup);
    host::assetField(t, "sndLanding", &PlayerAudio::sndLanding);
    host::assetListField(t, "sndFootstep_default", &PlayerAudio::sndFootstep_default);
    t.field("sndSrc", &PlayerAudio::sndSrc);
}
