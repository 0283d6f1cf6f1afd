/*
 * Hands out severed body parts from one pool per prefab and takes them back once they have lain
 * around long enough. start fills the pools; instantiatePart picks a prefab for the cut, draws an
 * instance and puts its timer on the list of parts that are out. update ages the timers on that
 * list and examines one entry per frame, and despawnInternal returns a part to its pool. A part
 * should be either idle or on the timer list, not both, otherwise it could be handed out while
 * still in use.
 */
#include "ai/ZombieManager.h"

#include <algorithm>

#include "ai/BodyPartRemoveOnDespawn.h"
#include "foundation/Extensions.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/Asset.h"
#include "host/render/Camera.h"
#include "items/ViewWeapon.h"

HOST_REGISTER(ObjectTimer)
HOST_REGISTER(ZombieManager)

void ObjectTimer::describe(host::TypeBuilder<ObjectTimer>& t) { t.field("spentTime", &ObjectTimer::spentTime); }

// ---- the pool ----

ZombieManager::Pool* ZombieManager::poolFor(const host::SceneObject* pfb) {
    for (Pool& p : m_pools)
        if (p.pfb.get() == pfb) return &p;
    return nullptr;
}

const ZombieManager::Pool* ZombieManager::poolFor(const host::SceneObject* pfb) const {
    for (const Pool& p : m_pools)
        if (p.pfb.get() == pfb) return &p;
    return nullptr;
}

// The search goes through all instances of a pool, idle or out, so it also finds a part that is
// currently in use.
ZombieManager::Pool* ZombieManager::poolOfInstance(const host::SceneObject* inst) {
    for (Pool& p : m_pools)
        for (const auto& r : p.all)
            if (r.get() == inst) return &p;
    return nullptr;
}

int ZombieManager::idleCount(const host::SceneObject* pfb) const {
    const Pool* p = poolFor(pfb);
    if (!p) return 0;
    // References are weak: an instance destroyed elsewhere leaves an empty one behind, which is
    // not counted.
    return int(std::count_if(p->idle.begin(), p->idle.end(), [](const auto& r) { return bool(r); }));
}

int ZombieManager::totalCount(const host::SceneObject* pfb) const {
    const Pool* p = poolFor(pfb);
    if (!p) return 0;
    return int(std::count_if(p->all.begin(), p->all.end(), [](const auto& r) { return bool(r); }));
}

host::SceneObject* ZombieManager::makeInstance(Pool& p) {
    host::SceneObject* pfb = p.pfb.get();
    if (!pfb) return nullptr;
    host::SceneObject* o = host::instantiateInactive(*pfb);
    o->transform().setParent(nullptr, false);
    // The new instance joins the pool's full list but not its idle list; preload adds it there,
    // while instantiatePart hands it out directly.
    p.all.push_back(o);
    return o;
}

void ZombieManager::preload(host::SceneObject* pfb, int n) {
    // A prefab that already has a pool is left as it is, even when n is larger. With n = 0 the
    // call just makes an empty pool.
    if (!pfb || poolFor(pfb)) return;
    m_pools.push_back({pfb, {}, {}});
    Pool& p = m_pools.back();
    for (int i = 0; i < n; ++i)
        if (host::SceneObject* o = makeInstance(p)) p.idle.push_back(o);
}

void ZombieManager::start() {
    Singleton = this;
    for (host::SceneObject* pfb :
         {Full_Arm_R.get(), Full_Leg_R.get(), Part_Calf_R.get(), Part_Thigh_R.get(), Part_Hand_R.get(),
          Part_UpperArm_R.get(), Part_UpperArmOnly_R.get(), Part_ForeArm_R.get(), Part_ForeArm_NoHand_R.get(),
          Full_Arm_L.get(), Full_Leg_L.get(), Part_Calf_L.get(), Part_Thigh_L.get(), Part_Hand_L.get(),
          Part_UpperArm_L.get(), Part_UpperArmOnly_L.get(), Part_ForeArm_L.get(), Part_ForeArm_NoHand_L.get(),
          Full_Head.get()})
        preload(pfb, kPreload);
}

void ZombieManager::onDestroy() {
    // The pointer is cleared only if it still names this manager, as another one may have started
    // since.
    if (Singleton == this) Singleton = nullptr;
    for (Pool& p : m_pools)
        for (const auto& r : p.all)
            if (host::SceneObject* o = r.get()) host::destroy(o);
    m_pools.clear();
}

// Pass the state from before the cut: onCutOff for a forearm also clears its hand, so a state
// taken afterwards would always select the forearm without a hand. Example: with ForeArm_R hit and
// Hand_R attached the result is Part_ForeArm_R; if the hand was lost earlier it is
// Part_ForeArm_NoHand_R.
host::SceneObject* ZombieManager::findPrefabForBodyPart(HitZone hz, const BodyState& bs) const {
    switch (hz) {
        case HitZone::Hand_R: return Part_Hand_R.get();
        case HitZone::Hand_L: return Part_Hand_L.get();
        case HitZone::ForeArm_R: return bs.isAttached(HitZone::Hand_R) ? Part_ForeArm_R.get() : Part_ForeArm_NoHand_R.get();
        case HitZone::ForeArm_L: return bs.isAttached(HitZone::Hand_L) ? Part_ForeArm_L.get() : Part_ForeArm_NoHand_L.get();
        case HitZone::UpperArm_R: return bs.isAttached(HitZone::ForeArm_R) ? Full_Arm_R.get() : Part_UpperArmOnly_R.get();
        case HitZone::UpperArm_L: return bs.isAttached(HitZone::ForeArm_L) ? Full_Arm_L.get() : Part_UpperArmOnly_L.get();
        case HitZone::Calf_R: return Part_Calf_R.get();
        case HitZone::Calf_L: return Part_Calf_L.get();
        case HitZone::Thigh_R: return bs.isAttached(HitZone::Calf_R) ? Full_Leg_R.get() : Part_Thigh_R.get();
        case HitZone::Thigh_L: return bs.isAttached(HitZone::Calf_L) ? Full_Leg_L.get() : Part_Thigh_L.get();
        case HitZone::Head: return Full_Head.get();
        default: return nullptr;
    }
}

host::SceneObject* ZombieManager::instantiatePart(HitZone hz, const BodyState& bs) {
    host::SceneObject* pfb = findPrefabForBodyPart(hz, bs);
    if (!pfb) return nullptr;
    // This must come before the reference to the pool is taken, since adding a pool may move the
    // others in memory.
    preload(pfb, 0);
    Pool& p = *poolFor(pfb);
    // Destroyed instances are dropped first. They would otherwise be handed out as null or use up
    // room under kMaxPerTemplate.
    std::erase_if(p.idle, [](const auto& r) { return !r; });
    std::erase_if(p.all, [](const auto& r) { return !r; });
    host::SceneObject* o = nullptr;
    if (!p.idle.empty()) {
        o = p.idle.back().get();
        p.idle.pop_back();
    } else if (int(p.all.size()) < kMaxPerTemplate) {
        o = makeInstance(p);
    } else {
        // The pool is used up: the oldest part of this kind still out is taken back and reused.
        for (const auto& t : spawnedPartsToRemoveSoon)
            if (ObjectTimer* ot = t.get(); ot && poolOfInstance(&ot->sceneObject()) == &p) {
                host::Log::warning("ZombieManager: every " + pfb->name() + " is out; the oldest is reused");
                // This call erases entries from the list being walked, so the loop variable must
                // not be used afterwards. The code goes on with ot and leaves the loop.
                despawnInternal(&ot->sceneObject());
                // The despawn has just put the part among the idle ones; it is taken out again
                // because it goes straight back into use.
                std::erase_if(p.idle, [&](const auto& r) { return r == &ot->sceneObject(); });
                o = &ot->sceneObject();
                break;
            }
    }
    if (!o) {
        host::Log::warning("ZombieManager: no " + pfb->name() + " left to hand out");
        return nullptr;
    }
    // The pose is reset before activation, so a reused part does not wake up where it last lay.
    o->transform().setPosition(host::Vector3::zero());
    o->transform().setRotation(host::Quaternion::identity());
    o->setActive(true);
    ObjectTimer* timer = o->getComponent<ObjectTimer>();
    if (!timer) timer = &o->addComponent<ObjectTimer>();
    // A reused part still carries its old timer. Without the reset it would count as aged at once
    // and could vanish soon after being handed out.
    timer->spentTime = 0;
    spawnedPartsToRemoveSoon.push_back(timer);
    return o;
}

void ZombieManager::despawnInternal(host::SceneObject* part) {
    if (!part) return;
    // A helmet attached to the part is destroyed with the despawn and its reference cleared, so
    // the pooled part does not bring it back on its next use.
    if (auto* marker = part->getComponent<BodyPartRemoveOnDespawn>())
        if (ViewWeapon* helmet = marker->helmetToRemove.get()) {
            host::destroy(&helmet->sceneObject());
            marker->helmetToRemove = nullptr;
        }
    // A part back in the pool is no longer out: its timer leaves the list so it is never counted twice.
    ObjectTimer* timer = part->getComponent<ObjectTimer>();
    std::erase_if(spawnedPartsToRemoveSoon, [&](const auto& r) { return !r || r.get() == timer; });
    Pool* p = poolOfInstance(part);
    // A part that belongs to no pool cannot be reused, so it is destroyed.
    if (!p) {
        host::destroy(part);
        return;
    }
    part->setActive(false);
    // Despawning the same part twice must not list it twice, or two later requests would get the
    // same object.
    if (std::find(p->idle.begin(), p->idle.end(), host::Ref<host::SceneObject>(part)) == p->idle.end())
        p->idle.push_back(part);
}

void ZombieManager::update() {
    // Besides saving work, this return keeps the modulo below from dividing by zero.
    if (spawnedPartsToRemoveSoon.empty()) return;
    float dt = host::Time::deltaTime();
    for (const auto& r : spawnedPartsToRemoveSoon)
        if (ObjectTimer* t = r.get()) t->spentTime += dt;
    // The counter walks the list round-robin and the modulo also pulls it back into range after
    // the list shrinks. Example: at 5 with four entries left, the next index is 6 % 4 = 2. As one
    // part is examined per frame, a part can outlive its limit by about as many frames as there
    // are parts out.
    checkCounter = (checkCounter + 1) % int(spawnedPartsToRemoveSoon.size());
    ObjectTimer* t = spawnedPartsToRemoveSoon[size_t(checkCounter)].get();
    if (!t) {
        spawnedPartsToRemoveSoon.erase(spawnedPartsToRemoveSoon.begin() + checkCounter);
        return;
    }
    host::Camera* cam = host::Camera::main();
    // Parts no older than kMinAge stay wherever they are, and without a main camera no part is
    // removed by age.
    if (t->spentTime <= kMinAge || !cam) return;
    host::Vector3 pos = t->transform().position();
    float limit;
    // A part in view may stay until kInViewAge, and one out of view but near until kNearAge. One
    // that is out of view and far goes at once, having passed kMinAge. The distance is compared
    // squared, so kNearSq must be a squared distance too.
    if (IsWithinCameraViewUtil::isWithinCameraView(*cam, pos)) {
        limit = kInViewAge;
    } else if ((pos - cam->transform().position()).sqrMagnitude() > kNearSq) {
        despawnInternal(&t->sceneObject());
        return;
    } else {
        limit = kNearAge;
    }
    if (t->spentTime > limit) despawnInternal(&t->sceneObject());
}

void ZombieManager::describe(host::TypeBuilder<ZombieManager>& t) {
    host::assetField(t, "materialFlesh", &ZombieManager::materialFlesh);
    t.field("Full_Arm_R", &ZombieManager::Full_Arm_R)
        .field("Full_Arm_L", &ZombieManager::Full_Arm_L)
        .field("Full_Leg_R", &ZombieManager::Full_Leg_R)
        .field("Full_Leg_L", &ZombieManager::Full_Leg_L)
        .field("Part_Calf_R", &ZombieManager::Part_Calf_R)
        .field("Part_Calf_L", &ZombieManager::Part_Calf_L)
        .field("Part_Thigh_R", &ZombieManager::Part_Thigh_R)
        .field("Part_Thigh_L", &ZombieManager::Part_Thigh_L)
        .field("Part_Hand_R", &ZombieManager::Part_Hand_R)
        .field("Part_Hand_L", &ZombieManager::Part_Hand_L)
        .field("Part_UpperArm_R", &ZombieManager::Part_UpperArm_R)
        .field("Part_UpperArm_L", &ZombieManager::Part_UpperArm_L)
        .field("Part_UpperArmOnly_R", &ZombieManager::Part_UpperArmOnly_R)
        .field("Part_UpperArmOnly_L", &ZombieManager::Part_UpperArmOnly_L)
        .field("Part_ForeArm_R", &ZombieManager::Part_ForeArm_R)
        .field("Part_ForeArm_L", &ZombieManager::Part_ForeArm_L)
        .field("Part_ForeArm_NoHand_R", &ZombieManager::Part_ForeArm_NoHand_R)
        .field("Part_ForeArm_NoHand_L", &ZombieManager::Part_ForeArm_NoHand_L)
        .field("Full_Head", &ZombieManager::Full_Head)
        .field("checkCounter", &ZombieManager::checkCounter);
}
