// The scope overlays and the muzzle-flash factory of the held-weapon view. The player shows a
// full-screen scope picture while aiming through a sniper scope; shots light a flash at the muzzle.
#pragma once

#include <vector>

#include "host/core/Object.h"
#include "host/math/Math.h"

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

    // A copy of the flash under `par` at `pos` facing `forw`; none without a template.
    host::SceneObject* setupMuzzleFlash(host::Vector3 pos, host::Vector3 forw, host::Transform* par);
    // Shows a flash again for a moment; the flash hides itself after kFlashTime.
    static void playFlash(host::SceneObject* flash);

    void start() override { Singleton = this; }
    static void describe(host::TypeBuilder<MuzzleFlashManager>& t);
};

// A flash lit for a moment: hides its object when its time is up.
class MuzzleFlashLife : public host::Component {
    HOST_COMPONENT(MuzzleFlashLife, host::Component)
public:
    static constexpr float kFlashTime = 0.05f;  // [Units: s]
    float timeLeft = kFlashTime;
    void update() override;
    static void describe(host::TypeBuilder<MuzzleFlashLife>& t) { t.field("timeLeft", &MuzzleFlashLife::timeLeft); }
};
