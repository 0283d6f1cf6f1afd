// The scope overlays and the muzzle-flash factory of the held-weapon view. The player shows a
// full-screen scope picture while aiming through a sniper scope; shots light a flash at the muzzle.
#pragma once

#include <vector>

#include "host/core/Object.h"
#include "host/math/Math.h"
#include "host/render/ParticleSystem.h"

// One full-screen scope picture; a marker without behaviour.
class UIScope : public host::Component {
    HOST_COMPONENT(UIScope, host::Component)
public:
    static void describe(host::TypeBuilder<UIScope>&) {}
};

class UIScopesCanvas : public host::Component {
    HOST_COMPONENT(UIScopesCanvas, host::Component)
public:
    static inline host::Ref<UIScopesCanvas> Singleton;
    std::vector<host::Ref<UIScope>> scopes;  // weak: scene data
    host::Ref<UIScope> active;               // weak: the scope shown, or none

    void showScope(int32_t localIndex);  // hides the shown one; an index outside the list shows none
    void hideScope();

    void awake() override;  // interface scale, then publishes itself
    void start() override;  // every scope hidden
    static void describe(host::TypeBuilder<UIScopesCanvas>& t);
};

class MuzzleFlashManager : public host::Component {
    HOST_COMPONENT(MuzzleFlashManager, host::Component)
public:
    static inline host::Ref<MuzzleFlashManager> Singleton;  // set when it starts
    host::Ref<host::SceneObject> pfb_muzzleFlash_defaultFPS;  // weak: template of the flash

    // A copy of the flash under `par` at `pos` facing `forw`, its particle system played; answers that
    // system. None without a template, or when the template has no particle system (the copy,
    // which could never be shown again, is not kept).
    host::ParticleSystem* setupMuzzleFlash(host::Vector3 pos, host::Vector3 forw, host::Transform* par);

    void start() override { Singleton = this; }
    static void describe(host::TypeBuilder<MuzzleFlashManager>& t);
};
