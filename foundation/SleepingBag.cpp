/*
 * Ties a placed sleeping bag to the save area around it. Placing a bag puts a trigger icon above
 * it, then registers the bag with the tracker, which is made if needed and passes the area on to
 * the sphere. Area queries work out centre and radius afresh, from the bag or else the player, so
 * a level gained counts at once without a new registration. The links between these objects are
 * weak and are tested before use.
 */
#include "foundation/SleepingBag.h"

#include "characters/PlayerExpSkillsEvents.h"
#include "characters/TestVMAnim.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "items/TriggerBase.h"
#include "tools/RotateYaw.h"

HOST_REGISTER(SleepingBag)
HOST_REGISTER(SleepingBedAreaTracker)
HOST_REGISTER(SafeAreaSphere)

using host::Vector3;

// ---- the bag --------------------------------------------------------------------------------

void SleepingBag::onPlacedOnGround() {
    enableAllColliders();
    if (host::SceneObject* old = inst_floppy.get()) host::destroy(old);  // placed again without a pick-up
    Vector3 at = transform().position() + Vector3::up();
    host::SceneObject* icon = nullptr;
    if (host::SceneObject* tmpl = icon3dFloppy.get()) {
        icon = host::instantiate(*tmpl, at, host::Quaternion::identity());
        icon->setActive(true);
    } else {
        // Without the icon's look the save point still works.
        icon = host::createObject("icon3dFloppy");
        icon->transform().setPositionAndRotation(at, host::Quaternion::identity());
    }
    icon->addComponent<RotateYaw>().speed = 90.0f;
    icon->addComponent<host::SphereCollider>().setTrigger(true);
    // A negative index means the layer is not defined; the icon then keeps the layer it has.
    if (int layer = host::LayerMask::nameToLayer("Trigger"); layer >= 0) icon->setLayer(layer);
    icon->addComponent<TriggerSaveGameIcon>();
    inst_floppy = icon;
    SleepingBedAreaTracker::onSleepingBedPlaced(this);
    PlayerExpSkillsEvents::onPlayerPlacedSleepingBagOnGround(TestVMAnim::Singleton.get(), this);
}

void SleepingBag::onPickedUp() {
    if (host::SceneObject* icon = inst_floppy.get()) host::destroy(icon);
    inst_floppy.reset();
    // Only the registered bag clears the entry, so picking up an older bag leaves a newer one in
    // charge.
    if (SleepingBedAreaTracker* t = SleepingBedAreaTracker::Singleton.get(); t && t->curBed == this) t->curBed.reset();
}

void SleepingBag::describe(host::TypeBuilder<SleepingBag>& t) {
    t.field("icon3dFloppy", &SleepingBag::icon3dFloppy).field("inst_floppy", &SleepingBag::inst_floppy);
}

// ---- the tracker ----------------------------------------------------------------------------

float SleepingBedAreaTracker::getSleepingSaveRadius() {
    TestVMAnim* player = TestVMAnim::Singleton.get();
    return (player ? player->getLevel() : 1.0f) + 20.0f;
}

SleepingBag* SleepingBedAreaTracker::getCurBagSafe() {
    SleepingBedAreaTracker* t = Singleton.get();
    return t ? t->curBed.get() : nullptr;
}

bool SleepingBedAreaTracker::hasSleepingBagPlacedSafe() {
    return getCurBagSafe() != nullptr;
}

Vector3 SleepingBedAreaTracker::getSleepingPos() {
    if (SleepingBag* bag = getCurBagSafe()) return bag->transform().position();
    return TestVMAnim::getPositionSafe();
}

bool SleepingBedAreaTracker::isWithinBedArea(Vector3 p, float extraMargin) {
    if (!hasSleepingBagPlacedSafe() && !TestVMAnim::Singleton) return false;
    float r = getSleepingSaveRadius() + extraMargin;
    // Squared lengths save the square root. At level 5 with a margin of 2 the radius is 5 + 20 + 2
    // = 27, so a squared distance must be below 729; a point exactly 27 m away is outside.
    return (p - getSleepingPos()).sqrMagnitude() < r * r;
}

SleepingBedAreaTracker* SleepingBedAreaTracker::ensureExists() {
    if (SleepingBedAreaTracker* t = Singleton.get()) return t;
    return &host::createObject("SleepingBedTracker")->addComponent<SleepingBedAreaTracker>();
}

void SleepingBedAreaTracker::onSleepingBedPlaced(SleepingBag* bag) {
    // The bag placed last replaces an earlier one, so there is one area at a time.
    ensureExists()->curBed = bag;
    if (SafeAreaSphere* s = SafeAreaSphere::Singleton.get(); s && bag)
        s->showAt(bag->transform().position(), getSleepingSaveRadius());
}

// ---- the area sphere ------------------------------------------------------------------------

void SafeAreaSphere::awake() {
    Singleton = this;
    // Singleton still refers to the hidden object, which is how showAt is reached to switch it on
    // again.
    sceneObject().setActive(false);
}

void SafeAreaSphere::showAt(Vector3 p, float r) {
    sceneObject().setActive(true);
    transform().setPosition(p);
    if (host::Transform* s = sphere.get()) s->setLocalScale({r, r, r});
}
