/*
 * Finds what the camera points at, shows it and keeps it for others to ask about. update() casts a
 * ray when its timer runs out, stores the components found from the hit object and passes collider
 * and distance to processCrosshairOnTarget(), which redraws only for a changed collider or when
 * bDirty is set. A miss leaves those components as they were; its distance of 10 m is what makes
 * the use and carry tests fail. The spread is worked out separately, in each update that has a
 * camera and a player, and goes to the DynamicCrosshair that moves the bars.
 */
#include "characters/DynamicCrosshairController.h"

#include <algorithm>
#include <cmath>

#include "ai/VehicleCar.h"
#include "characters/AI_Target.h"
#include "characters/CharacterMotorC.h"
#include "characters/InputWrapper.h"
#include "characters/PlayerExpSkillsEvents.h"
#include "characters/TeamRelations.h"
#include "characters/TestVMAnim.h"
#include "foundation/LoadableObject.h"
#include "host/core/World.h"
#include "host/physics/CharacterController.h"
#include "host/render/Camera.h"
#include "host/ui/Graphic.h"
#include "items/InteractionableBase.h"
#include "items/StorageInventory.h"
#include "items/ViewWeapon.h"
#include "ui/hud/HUDWidgets.h"

HOST_REGISTER(DynamicCrosshair)
HOST_REGISTER(DynamicCrosshairController)

namespace {

host::RectTransform* findBar(host::Transform& t, const char* name) {
    host::Transform* c = t.find(name);
    return c ? c->getComponent<host::RectTransform>() : nullptr;
}

}  // namespace

// ---- the bars ----

void DynamicCrosshair::start() {
    host::Transform& t = transform();
    Top = findBar(t, "Top");
    Bot = findBar(t, "Bot");
    Right = findBar(t, "Right");
    Left = findBar(t, "Left");
    setCrosshairFrac(0.5f);
}

void DynamicCrosshair::setCrosshairFrac(float f) {
    // Only the drawn value is clamped; curFrac keeps f as given. From a spread of 1.5, the fall to
    // 0.5 at one unit per second takes a second, and for its first half the bars stay at full
    // size. At 0.5 the offset is 30 and the length 32.5.
    float t = host::mathf::clamp01(f);
    setOffsets(10.0f + 40.0f * t);
    setLenghts(15.0f + 35.0f * t);
    curFrac = f;
}

void DynamicCrosshair::setOffsets(float f) {
    if (auto* b = Top.get()) b->setAnchoredPosition({0, f});
    if (auto* b = Bot.get()) b->setAnchoredPosition({0, -f});
    if (auto* b = Right.get()) b->setAnchoredPosition({f, 0});
    if (auto* b = Left.get()) b->setAnchoredPosition({-f, 0});
}

void DynamicCrosshair::setLenghts(float f) {
    if (auto* b = Top.get()) b->setSizeDelta({4, f});
    if (auto* b = Bot.get()) b->setSizeDelta({4, f});
    if (auto* b = Right.get()) b->setSizeDelta({f, 4});
    if (auto* b = Left.get()) b->setSizeDelta({f, 4});
}

void DynamicCrosshair::moveCrosshairFracTowards(float finalVal) {
    setCrosshairFrac(host::mathf::moveTowards(curFrac, finalVal, host::Time::deltaTime()));
}

void DynamicCrosshair::setCrosshairLinesVisible(bool v) {
    for (auto* b : {Top.get(), Bot.get(), Right.get(), Left.get()})
        if (b) b->sceneObject().setActive(v);
}

void DynamicCrosshair::setColor(host::RectTransform* bar, host::Color c) {
    if (!bar) return;
    for (host::Graphic* g : bar->sceneObject().getComponents<host::Graphic>()) g->color = c;  // image and raw image
}

void DynamicCrosshair::setColor(host::Color c) {
    for (auto* b : {Top.get(), Bot.get(), Right.get(), Left.get()}) setColor(b, c);
}

void DynamicCrosshair::describe(host::TypeBuilder<DynamicCrosshair>& t) {
    t.field("curFrac", &DynamicCrosshair::curFrac);
}

// ---- the controller ----

AI_Target* DynamicCrosshairController::getLastCrosshairTarget() {
    DynamicCrosshairController* c = Singleton.get();
    return c ? c->lastTarget.get() : nullptr;
}

VehicleCar* DynamicCrosshairController::getLastCrosshairVehicle() {
    DynamicCrosshairController* c = Singleton.get();
    return c ? c->lastVehicle.get() : nullptr;
}

InteractionableBase* DynamicCrosshairController::getLastCrosshairInteractionable() {
    DynamicCrosshairController* c = Singleton.get();
    return c ? c->lastInt.get() : nullptr;
}

StorageInventory* DynamicCrosshairController::getLastCrosshairStorageInventory() {
    return dynamic_cast<StorageInventory*>(getLastCrosshairInteractionable());
}

ViewWeapon* DynamicCrosshairController::getLastCrosshairWeapon() {
    return dynamic_cast<ViewWeapon*>(getLastCrosshairInteractionable());
}

// A car or tree does not count by itself. At 2 m a carryable item can be used but not yet carried.
bool DynamicCrosshairController::hasInteractionAvailable() const {
    return (lastInt || lastTarget) && lastHitDist < kInteractionDistance;
}

bool DynamicCrosshairController::hasCarryAvailable() const {
    InteractionableBase* i = lastInt.get();
    return i && i->isCarryable() && lastHitDist < kCarryDistance;
}

bool DynamicCrosshairController::hasInteractionAvailableSafe() {
    DynamicCrosshairController* c = Singleton.get();
    return c && c->hasInteractionAvailable();
}

bool DynamicCrosshairController::hasCarryAvailableSafe() {
    DynamicCrosshairController* c = Singleton.get();
    return c && c->hasCarryAvailable();
}

// Both parts are needed: the zero timer brings the ray forward to the next update(), and bDirty
// gets its result past the same-collider check. Nothing is cast at once.
void DynamicCrosshairController::forceRefresh() {
    bDirty = true;
    timeUntilNextCrosshairUpdate = 0.0f;
}

void DynamicCrosshairController::forceRefreshSafe() {
    if (DynamicCrosshairController* c = Singleton.get()) c->forceRefresh();
}

void DynamicCrosshairController::setCrosshairLinesVisible(bool v) {
    if (DynamicCrosshair* d = dc.get()) d->setCrosshairLinesVisible(v);
}

void DynamicCrosshairController::start() {
    Singleton = this;
    dc = getComponent<DynamicCrosshair>();
    // The mask is static and starts at 0, so it has to be built from the layer names before
    // update() casts its first ray.
    shootMask = host::LayerMask::getMask(shootMaskStr);
}

void DynamicCrosshairController::update() {
    host::Camera* cam = host::Camera::main();
    if (!cam) return;
    timeUntilNextCrosshairUpdate -= host::Time::deltaTime();
    if (timeUntilNextCrosshairUpdate <= 0) {
        // The timer restarts at the full period and drops any overshoot: with frames of 0.1 s it
        // goes 0.25, 0.15, 0.05, -0.05, so the ray comes every 0.3 s.
        timeUntilNextCrosshairUpdate = kRayPeriod;
        host::RaycastHit hit;
        if (host::Physics::raycast(cam->viewportPointToRay(halves), &hit, kRayLength, shootMask)) {
            lastRayHit = hit;
            host::SceneObject* o = hit.gameObject();
            // The collider may sit on a child object, so these lookups also search the parents; a
            // car is found only on the hit object itself.
            lastTarget = o ? o->getComponentInParent<AI_Target>() : nullptr;
            lastVehicle = o ? o->getComponent<VehicleCar>() : nullptr;
            lastInt = o ? o->getComponentInParent<InteractionableBase>() : nullptr;
            lastLo = o ? o->getComponentInParent<LoadableObject>() : nullptr;
            processCrosshairOnTarget(hit.collider.get(), hit.distance);
        } else {
            processCrosshairOnTarget(nullptr, kRayLength);
        }
    }
    updateCrosshairScale();
}

void DynamicCrosshairController::processCrosshairOnTarget(host::Collider* col, float dist) {
    // Stored before the early return, because the distance to the same collider changes as the
    // player walks and the use and carry tests read it.
    lastHitDist = dist;
    // While the ray stays on one collider, the text and colours stay as they are and the
    // experience event is not sent again. A change in the object itself shows only after
    // forceRefresh() or a change of collider.
    if (col == lastHit.get() && !bDirty) return;
    lastHit = col;
    bDirty = false;
    TestVMAnim* player = TestVMAnim::Singleton.get();
    host::Color white = host::Color::white();
    if (col) {
        // The order decides how an object with several of these components is shown: character
        // first, then interactionable, then tree.
        if (AI_Target* t = lastTarget.get()) {
            std::string faction = TeamRelations::getTeamNameStr(t->team);
            // Death is tested first, so a dead friend is gray, not green. A living target that is
            // neither friendly nor neutral ends up red.
            host::Color c = !t->bIsAlive                                          ? host::Color::gray()
                            : TeamRelations::isFriendly(t->team, AI_Team::Player) ? host::Color::green()
                            : TeamRelations::isNeutral(t->team, AI_Team::Player)  ? host::Color::gray()
                                                                                  : host::Color::red();
            UnderCrosshairNameDisplay::setValues(t->uiName, t->bIsAlive ? faction : "Dead (" + faction + ")");
            UnderCrosshairNameDisplay::setColors(c);
            UnderCrosshairNameDisplay::show();
            if (DynamicCrosshair* d = dc.get()) d->setColor(c);
            PlayerExpSkillsEvents::onAITargetOnCrosshairChange(player, t);
            return;
        }
        if (InteractionableBase* i = lastInt.get()) {
            UnderCrosshairNameDisplay::setValues(i->getLabel(), i->getHint());
            UnderCrosshairNameDisplay::setColors(white);
            UnderCrosshairNameDisplay::show();
            if (DynamicCrosshair* d = dc.get()) d->setColor(white);
            PlayerExpSkillsEvents::onInteractionableOnCrosshairChange(player, i);
            return;
        }
        if (LoadableObject* lo = lastLo.get(); lo && lo->isTree()) {
            UnderCrosshairNameDisplay::setValues("Tree", "You can cut it down to get wood");
            UnderCrosshairNameDisplay::setColors(white);
            UnderCrosshairNameDisplay::show();
            if (DynamicCrosshair* d = dc.get()) d->setColor(white);
            PlayerExpSkillsEvents::onTreeOnCrosshairChange(player, lo);
            return;
        }
    }
    // Reached on a miss and on a hit that is none of the three kinds, so the previous name and
    // colour do not linger.
    UnderCrosshairNameDisplay::hide();
    if (DynamicCrosshair* d = dc.get()) d->setColor(white);
}

float DynamicCrosshairController::stanceSpread(float speed, bool onGround, bool crouching, bool aiming) {
    // Speed adds at most 0.8, reached at 10 m/s. Moving at 5 m/s, upright and on the ground, gives
    // 0.4 + 0 + 0.2 = 0.6, and aiming cuts that to 0.15.
    float s = std::min(speed * 0.08f, 0.8f) + (onGround ? 0.0f : 0.4f) + (crouching ? 0.0f : 0.2f);
    return aiming ? s * 0.25f : s;
}

void DynamicCrosshairController::updateCrosshairScale() {
    TestVMAnim* player = TestVMAnim::Singleton.get();
    if (!host::Camera::main() || !player) return;
    host::CharacterController* capsule = player->cc.get();
    float v = capsule ? capsule->velocity().magnitude() : 0.0f;
    // Without a capsule the player counts as motionless but off the ground, which adds 0.4.
    bool onGround = capsule && capsule->isGrounded();
    float s = stanceSpread(v, onGround, player->stance == MoveStance::Crouch, player->bAim);
    // Recoil stays out of the stored value and is added only to the goal of the bars, where a kick
    // of 0.002 adds 0.3. That goal may exceed 1.
    lastStanceMult_ExceptViewKick = s + 0.75f * std::fabs(InputWrapper::mx) + 0.75f * std::fabs(InputWrapper::my);
    if (DynamicCrosshair* d = dc.get())
        d->moveCrosshairFracTowards(lastStanceMult_ExceptViewKick + 150.0f * std::fabs(player->viewKickPitchOfsAccum));
}

void DynamicCrosshairController::describe(host::TypeBuilder<DynamicCrosshairController>& t) {
    t.field("dc", &DynamicCrosshairController::dc).field("timeUntilNextCrosshairUpdate",
                                                         &DynamicCrosshairController::timeUntilNextCrosshairUpdate);
}
