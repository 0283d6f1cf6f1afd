// The player's own non-positional sounds (footsteps, jump, landing, level-up, building results,
// the melee swing, the trading coin click) through one audio source. Once per map; every entry is
// a static "Safe" call that does nothing while the component is absent.
#pragma once

#include <memory>
#include <vector>

#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Object.h"

class PlayerAudio : public host::Component {
    HOST_COMPONENT(PlayerAudio, host::Component)
public:
    static inline host::Ref<PlayerAudio> Singleton;

    std::shared_ptr<host::AudioClip> sndItemPickup;    // shared
    std::shared_ptr<host::AudioClip> sndWeaponPickup;  // shared
    std::shared_ptr<host::AudioClip> sndHealthPickup;  // shared
    std::shared_ptr<host::AudioClip> sndCoinPickup;    // shared
    std::shared_ptr<host::AudioClip> sndLanding;       // shared
    std::vector<std::shared_ptr<host::AudioClip>> sndFootstep_default;  // shared
    host::Ref<host::AudioSource> sndSrc;                // weak: found at creation

    static void playLandingSoundSafe();
    static void playJumpSoundSafe();
    static void playRandomFootstepSafe();  // nothing without footstep clips
    static void playLevelUpSafe();
    static void playBuildSuccessSafe();
    static void playBuildFailedSafe();
    static void playSwingSafe();
    static void playTradingCoinClickSafe();
    static void playWaterSplashSoundSafe();
    static void playItemPickupSafe();
    static void playWeaponPickupSafe();
    static void playHealthPickupSafe();
    static void playCoinPickupSafe();

    void playLandingSound() { playIfNotNull(sndLanding.get()); }
    void playJumpSound();
    void playRandomFootstep();
    void playItemPickup() { playIfNotNull(sndItemPickup.get()); }
    void playWeaponPickup() { playIfNotNull(sndWeaponPickup.get()); }
    void playHealthPickup() { playIfNotNull(sndHealthPickup.get()); }
    void playCoinPickup() { playIfNotNull(sndCoinPickup.get()); }
    void playIfNotNull(host::AudioClip* clip);  // once at volume 1, only a real clip

    void awake() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<PlayerAudio>& t);
};
