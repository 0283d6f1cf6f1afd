// Shared sounds and icons, each held by one small reference component placed once in a scene and
// reached through a static accessor that answers none while the reference is absent. Keeps sound
// assets out of every item and character template. TempSoundObjects plays a clip once at a place.
#pragma once

#include <memory>
#include <vector>

#include "host/audio/AudioClip.h"
#include "host/core/Object.h"
#include "host/math/Math.h"
#include "host/ui/Sprite.h"

// One clip. The reference publishes itself when it wakes; the last one to wake wins.
#define AUDIO_REF_CLASS_(Name)                                                      \
    class Name : public host::Component {                                          \
        HOST_COMPONENT(Name, host::Component)                                      \
    public:                                                                        \
        static inline host::Ref<Name> Singleton;                                   \
        std::shared_ptr<host::AudioClip> clip; /* shared */                        \
        static host::AudioClip* getClipSafe() {                                    \
            Name* r = Singleton.get();                                             \
            return r ? r->clip.get() : nullptr;                                    \
        }                                                                          \
        void awake() override { Singleton = this; }                                \
        static void describe(host::TypeBuilder<Name>& t) { host::assetField(t, "clip", &Name::clip); } \
    };

// One icon, the same way.
#define ASSET_REF_ICON_CLASS_(Name)                                                 \
    class Name : public host::Component {                                          \
        HOST_COMPONENT(Name, host::Component)                                      \
    public:                                                                        \
        static inline host::Ref<Name> Singleton;                                   \
        std::shared_ptr<host::Sprite> icon; /* shared */                           \
        static host::Sprite* getIconSafe() {                                       \
            Name* r = Singleton.get();                                             \
            return r ? r->icon.get() : nullptr;                                    \
        }                                                                          \
        void awake() override { Singleton = this; }                                \
        static void describe(host::TypeBuilder<Name>& t) { host::assetField(t, "icon", &Name::icon); } \
    };

#define AUDIO_REF_LIST_(X)                                                                                 \
    X(AudioRef_BuildFailed) X(AudioRef_BuildSuccess) X(AudioRef_Consume_Bandage) X(AudioRef_Consume_Drink) \
    X(AudioRef_Consume_Food) X(AudioRef_Crossbow_Reload) X(AudioRef_CrossbowShoot) X(AudioRef_DefaultNoAmmo) \
    X(AudioRef_DefaultReload) X(AudioRef_DefaultShoot) X(AudioRef_Explosion) X(AudioRef_GrenadeBounce)     \
    X(AudioRef_Hit_Flesh) X(AudioRef_Hit_Glass) X(AudioRef_Hit_Metal) X(AudioRef_Hit_Rock) X(AudioRef_Hit_Wood) \
    X(AudioRef_Jump) X(AudioRef_Land) X(AudioRef_LevelUp) X(AudioRef_SwingSound) X(AudioRef_TradingCoinClick) \
    X(AudioRef_WaterSplash) X(AudioRef_WolfDeath) X(AudioRef_WolfPain) X(AudioRef_ZombiePain)
#define ASSET_REF_ICON_LIST_(X) X(AssetRef_Icon_House) X(AssetRef_Icon_ShoppingCart)

AUDIO_REF_LIST_(AUDIO_REF_CLASS_)
ASSET_REF_ICON_LIST_(ASSET_REF_ICON_CLASS_)

// The one reference with several clips: a soldier's death draws one of them.
class AudioRef_SoldierDeath : public host::Component {
    HOST_COMPONENT(AudioRef_SoldierDeath, host::Component)
public:
    static inline host::Ref<AudioRef_SoldierDeath> Singleton;
    std::vector<std::shared_ptr<host::AudioClip>> clip;  // shared
    static host::AudioClip* getClipSafe();  // a uniformly drawn clip; none without a reference or clips
    void awake() override { Singleton = this; }
    static void describe(host::TypeBuilder<AudioRef_SoldierDeath>& t) {
        host::assetListField(t, "clip", &AudioRef_SoldierDeath::clip);
    }
};

class TempSoundObjects {
public:
    static constexpr float kLifetime = 10.0f;  // [Units: s] longer clips are cut off
    // A new object "tempAudioSnd" at the transform's pose and scale (or at pos) plays the clip once
    // with a fully positional blend and goes away 10 s later.
    static void playSoundOnceSafe(const host::Transform& transform, host::AudioClip* ac);
    static void playSoundOnceSafe(host::Vector3 pos, host::AudioClip* ac);
};
