/*
 * Shows one scope overlay at a time and spawns muzzle flashes from a template. The scopes canvas
 * scales itself and publishes Singleton on waking, then hides its listed scopes at start. From
 * then on showScope and hideScope hand over through active, which remembers what to switch off
 * next. The flash factory clones its template, places the copy and plays it.
 */
#include "items/WeaponViewParts.h"

#include "host/core/World.h"
#include "host/ui/Canvas.h"
#include "ui/common/UIScaler.h"

HOST_REGISTER(UIScope)
HOST_REGISTER(UIScopesCanvas)
HOST_REGISTER(MuzzleFlashManager)

void UIScopesCanvas::awake() {
    if (auto* canvas = sceneObject().getComponent<host::Canvas>()) UIScaler::applyUIScale(canvas);
    Singleton = this;
}

void UIScopesCanvas::start() {
    for (const auto& s : scopes)
        if (UIScope* sc = s.get()) sc->sceneObject().setActive(false);
}

void UIScopesCanvas::showScope(int32_t localIndex) {
    // Hiding first keeps at most one scope visible, and a bad index or a vanished scope then
    // leaves active empty.
    hideScope();
    if (localIndex < 0 || localIndex >= static_cast<int32_t>(scopes.size())) return;
    UIScope* sc = scopes[static_cast<size_t>(localIndex)].get();
    if (!sc) return;
    sc->sceneObject().setActive(true);
    active = sc;
}

void UIScopesCanvas::hideScope() {
    if (UIScope* sc = active.get()) sc->sceneObject().setActive(false);
    active.reset();
}

void UIScopesCanvas::describe(host::TypeBuilder<UIScopesCanvas>& t) {
    t.field("scopes", &UIScopesCanvas::scopes).field("active", &UIScopesCanvas::active);
}

host::ParticleSystem* MuzzleFlashManager::setupMuzzleFlash(host::Vector3 pos, host::Vector3 forw, host::Transform* par) {
    host::SceneObject* tpl = pfb_muzzleFlash_defaultFPS.get();
    if (!tpl) return nullptr;
    host::SceneObject* copy = host::instantiate(*tpl);
    if (!copy) return nullptr;
    host::ParticleSystem* ps = copy->getComponentInChildren<host::ParticleSystem>(true);
    if (!ps) {  // asked again on every shot otherwise, one more copy each time
        host::destroy(copy);
        return nullptr;
    }
    // Parenting comes before placement: pos and forw are then set on the parented copy, so the
    // offset of par does not shift them.
    if (par) copy->transform().setParent(par, false);
    copy->transform().setPosition(pos);
    copy->transform().setForward(forw);
    ps->play();
    return ps;
}

void MuzzleFlashManager::describe(host::TypeBuilder<MuzzleFlashManager>& t) {
    t.field("pfb_muzzleFlash_defaultFPS", &MuzzleFlashManager::pfb_muzzleFlash_defaultFPS);
}
