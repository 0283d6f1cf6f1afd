/*
 * Carries breakable objects from damage to the effects of their death. applyDamage lowers health,
 * refreshes the crack overlay through onHealthChange and, at zero or below, calls the virtual
 * onDestroyableKilled, which kinds may replace. The base kill spreads further: it reports to a
 * blocked door and damages parts left without support, whose own kills can continue the collapse.
 * Health of zero or less marks an object as dead and makes the base operation ignore further hits.
 * Objects enter the static destroyables list in awake and leave it in onDestroy, and the static
 * nearest search walks that list.
 */
#include "items/DestroyableBase.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "characters/AI_Target.h"
#include "characters/TestVMAnim.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/render/DebugDraw.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/physics/Joint.h"
#include "host/physics/Rigidbody.h"
#include "host/anim/SkinnedMeshCombiner.h"
#include "host/render/LODGroup.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "items/HitEffectsManager.h"
#include "items/SupportsList.h"

HOST_REGISTER(ApproachPos)
HOST_REGISTER(DestroyableBase)
HOST_REGISTER(DestroyableScrapSource)
HOST_REGISTER(DestroyableOpenableDoor)
HOST_REGISTER(DestroyableJointsBreaker)
HOST_REGISTER(DestroyableGlass)
HOST_REGISTER(DestroyableDestroyTarget)
HOST_REGISTER(ChangeToPrefabOnDestroyed)
HOST_REGISTER(ChangeMatOnDamage)
HOST_REGISTER(EnableRigidbodyOnDamage)
HOST_REGISTER(UniversalCrack)
HOST_REGISTER(UniversalCracksMaker)

using host::Vector3;

std::vector<host::Ref<DestroyableBase>> DestroyableBase::destroyables;

namespace {
constexpr int32_t kCollapseDamage = 100;     // to a part that lost its last support
constexpr float kCrackFromFraction = 0.99f;  // at or below this the crack shows
constexpr float kExplosionShake = 2.0f;      // [Units: degrees] the most a surviving part turns
constexpr float kDoorAngularDrag = 1.0f;
constexpr float kDoorDrag = 5.0f;
}  // namespace

void DestroyableBase::awake() {
    // May stay empty; the position and matter queries then fall back to the transform and to wood.
    col = getComponent<host::Collider>();
    destroyables.emplace_back(this);
}

void DestroyableBase::onDestroy() {
    // Entries whose object is already gone are swept out along with this one.
    std::erase_if(destroyables, [this](const host::Ref<DestroyableBase>& d) { return !d || d.get() == this; });
}

float DestroyableBase::getHealthFrac() const {
    if (startHealth <= 0) return 1.0f;
    // Both values are converted before dividing, since integer division would turn 70 of 100 into
    // 0.
    return static_cast<float>(health) / static_cast<float>(startHealth);
}

void DestroyableBase::setHealthSafe(host::SceneObject* go, int32_t h) {
    if (!go) return;
    // Writes the number only: the crack is not refreshed and no kill runs, whatever the value.
    if (auto* d = go->getComponent<DestroyableBase>()) d->setHealth(h);
}

// Looks at direct children only and stops at the first one off the decal layer. Decals are passed
// over, so marks on the surface do not shield an object that needs its children gone before it
// takes damage.
bool DestroyableBase::hasAnyChildExceptDecals() const {
    const host::Transform& t = transform();
    for (int i = 0; i < t.childCount(); ++i) {
        host::SceneObject& c = t.child(i)->sceneObject();
        if (c.layer() != HitEffectsManager::layer_decals) {
            host::Log::info("Child " + std::to_string(i) + " name " + c.name() + " has layer " + std::to_string(c.layer()));
            return true;
        }
    }
    return false;
}

MatterType DestroyableBase::tryToDetermineMatterTypeProcedurally() const {
    const host::Collider* c = col.get();
    if (c && c->sharedMaterial()) {
        std::string n = c->sharedMaterial()->name();
        // The cast to unsigned char is needed because tolower is undefined for negative char
        // values.
        for (char& ch : n) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // A name holding both words counts as wood: "Glass_Wood" gives Wood, while "ThickGlass"
        // gives Glass.
        if (n.find("glass") != std::string::npos && n.find("wood") == std::string::npos) return MatterType::Glass;
    }
    return MatterType::Wood;
}

Vector3 DestroyableBase::getPosOrCenter() const {
    // The collider's centre is preferred because an object's origin may lie at its edge or base.
    if (const host::Collider* c = col.get()) return c->bounds().center;
    return transform().position();
}

void ApproachPos::onDrawGizmos() {
    host::DebugDraw::setGizmoColor(host::Color::yellow());
    host::DebugDraw::drawCube(transform().position(), {0.25f, 0.25f, 0.25f});
}

Vector3 DestroyableBase::getApproachPos(int32_t index) const {
    if (index >= 0 && index < static_cast<int32_t>(approachPositions.size()))
        if (ApproachPos* p = approachPositions[static_cast<size_t>(index)].get()) return p->transform().position();
    // An index out of range and a marker that is gone both end here, so callers may pass an index
    // without checking it first.
    return getPosOrCenter();
}

float DestroyableBase::getApprochDistSq(Vector3 t, int32_t i) const { return (getApproachPos(i) - t).sqrMagnitude(); }

int32_t DestroyableBase::findNearest(Vector3 to) const {
    int32_t best = 0;
    float bd = getApprochDistSq(to, 0);
    // Four indices are tried however many markers exist. With two markers, 2 and 3 both stand for
    // the object's centre, so the answer may be 2 without a third marker; getApproachPos resolves
    // it the same way.
    for (int32_t i = 1; i < 4; ++i)
        if (float d = getApprochDistSq(to, i); d < bd) {
            bd = d;
            best = i;
        }
    return best;
}

DestroyableBase* DestroyableBase::findNearest(Vector3 lastPoint, const std::vector<DestroyableBase*>* ignoreList) {
    DestroyableBase* best = nullptr;
    // Starting from infinity lets the first candidate win. The result is null when the list is
    // empty or all its objects are ignored.
    float bd = std::numeric_limits<float>::infinity();
    for (const auto& ref : destroyables) {
        DestroyableBase* d = ref.get();
        if (!d) continue;
        if (ignoreList && std::find(ignoreList->begin(), ignoreList->end(), d) != ignoreList->end()) continue;
        // Squared distances rank the same as real ones and save the square root.
        float dist = (d->transform().position() - lastPoint).sqrMagnitude();
        if (dist < bd) {
            bd = dist;
            best = d;
        }
    }
    return best;
}

void DestroyableBase::notifyBlockedDoorAboutMyDeath() {
    if (DestroyableOpenableDoor* door = blockedDoor.get()) {
        // Cleared before the call, so this object reports its death to the door at most once.
        blockedDoor.reset();
        door->onBlockerKilled(this);
    }
}

bool DestroyableBase::applyDamage(ItemType, AI_Target* attacker, int32_t dmg, DamageType dmgType) {
    if (bMustHaveNoneChildrenToTakeDamage && hasAnyChildExceptDecals()) return false;
    // Stops a dead object from yielding items or being killed again, for example when a collapse
    // reaches it a second time.
    if (health <= 0) return false;
    // The yield is paid before health drops and does not depend on dmg, so the killing blow yields
    // an item as well.
    if (dmgType == DamageType::Melee && attacker && attacker->isPlayer()) {
        if (TestVMAnim* player = TestVMAnim::Singleton.get()) {
            if (harvestableType == HarvestableType::WoodOnly) player->giveWeapon(ItemType::Wood, 1);
            else if (harvestableType == HarvestableType::Glass) player->giveWeapon(ItemType::Glass_Shards, 1);
        }
    }
    health -= dmg;
    onHealthChange();
    if (health <= 0) {
        // Set before the kill runs: damage that comes back to this object during the collapse is
        // refused above, and a door checking its blockers sees this one as dead.
        health = -1;
        onDestroyableKilled();
        return true;
    }
    // Reached only by survivors. Each axis gets its own random turn, so repeated blasts leave a
    // part increasingly crooked.
    if (dmgType == DamageType::Explosion) {
        float x = host::Random::range(-kExplosionShake, kExplosionShake);
        float y = host::Random::range(-kExplosionShake, kExplosionShake);
        float z = host::Random::range(-kExplosionShake, kExplosionShake);
        transform().rotate(Vector3{x, y, z});
    }
    return false;
}

void DestroyableBase::onDestroyableKilled() { baseKill(); }

void DestroyableBase::baseKill() {
    // The effect is started first, while the object it is built from has not yet been given up for
    // destruction.
    if (HitEffectsManager* fx = HitEffectsManager::Singleton.get()) {
        if (tryToDetermineMatterTypeProcedurally() == MatterType::Glass)
            fx->doGlassMeshEffect(sceneObject());
        else
            fx->doWoodMeshEffect(sceneObject());
    }
    // The code below still uses this object and its components, so it relies on destroy not
    // freeing them at once.
    host::destroy(&sceneObject());
    notifyBlockedDoorAboutMyDeath();
    if (SupportsList* sl = getComponent<SupportsList>()) {
        // Marked before the supported parts are visited, so a part whose list leads back here
        // skips this one.
        sl->bDestroyed = true;
        if (sl->supportedOthers) {
            // A copy: a collapsing part may edit the lists it sits in.
            std::vector<host::Ref<SupportsList>> others = *sl->supportedOthers;
            for (const auto& ref : others) {
                SupportsList* o = ref.get();
                // Parts already down, and parts that still have support, are left standing.
                if (!o || o->bDestroyed || o->hasWorldSupport()) continue;
                // The damage has no attacker and the default kind, so it yields no items and
                // shakes nothing. A part with health 80 falls and continues the collapse, while
                // one with 250 stays up with 150.
                if (auto* d = o->getComponent<DestroyableBase>())
                    d->applyDamage(ItemType::None, nullptr, kCollapseDamage, DamageType::Default);
            }
        }
    }
}

void DestroyableBase::onHealthChange() {
    float f = getHealthFrac();
    // With a start health of 100, full health removes the overlay, while 99 gives 0.99, which is
    // not above the limit, so the crack shows.
    if (f > kCrackFromFraction) {
        // The overlay goes; the crack component stays and makes it anew on the next damage.
        if (UniversalCrack* c = crack.get())
            if (host::SceneObject* o = c->overlay.get()) host::destroy(o);
        crack.reset();
        return;
    }
    // The result may be empty, when there is no maker or no mesh; damage then works without a
    // visible crack.
    if (!crack) crack = UniversalCracksMaker::setupObjectSafe(sceneObject());
    if (UniversalCrack* c = crack.get()) c->updateAlphaVal_Frac(f);
}

void DestroyableBase::writeTo(host::BinaryWriter& bw) const {
    bw.writeInt32(startHealth);
    bw.writeInt32(health);
}

bool DestroyableBase::readFrom(host::BinaryReader& br) {
    int32_t sh = br.readInt32();
    int32_t h = br.readInt32();
    // Both numbers are read before either is stored, so a short record leaves the object as it
    // was.
    if (br.failed()) return false;
    startHealth = sh;
    health = h;
    // Brings the overlay in line with the loaded health, adding or removing it as needed.
    onHealthChange();
    return true;
}

void DestroyableBase::describe(host::TypeBuilder<DestroyableBase>& t) {
    t.field("health", &DestroyableBase::health, host::MarkScriptVisible)
        .field("startHealth", &DestroyableBase::startHealth, host::MarkScriptVisible)
        .field("bMustHaveNoneChildrenToTakeDamage", &DestroyableBase::bMustHaveNoneChildrenToTakeDamage)
        .field("blockedDoor", &DestroyableBase::blockedDoor)
        .field("harvestableType", &DestroyableBase::harvestableType)
        .field("approachPositions", &DestroyableBase::approachPositions);
    t.method("setupDestroyable", &DestroyableBase::setupDestroyable, host::MarkScriptVisible);
}

UniversalCrack* UniversalCracksMaker::setupObjectSafe(host::SceneObject& go) {
    UniversalCracksMaker* m = Singleton.get();
    return m ? m->setupObject(go) : nullptr;
}

namespace {

// Where the overlay's mesh comes from: the first renderer of the first level of detail, else the
// object itself; an object with no mesh of its own hands over to its first child.
host::SceneObject* crackSource(host::SceneObject& go) {
    host::SceneObject* src = &go;
    if (auto* lod = go.getComponent<host::LODGroup>()) {
        // Cleared so that a group without a usable renderer is told apart from a plain object and
        // ends in the warning.
        src = nullptr;
        if (lod->lodCount() > 0)
            for (const auto& r : lod->getLODs()[0].renderers)
                if (host::Renderer* rr = r.get()) {
                    src = &rr->sceneObject();
                    break;
                }
        if (!src) {
            host::Log::warning("Failed to get renderer of " + go.name() + " LOD0 ");
            return nullptr;
        }
    }
    // Goes down one level only. If that child has no mesh either, crackMesh returns none and no
    // overlay is made.
    if (!src->getComponent<host::MeshFilter>() && !src->getComponent<host::UncombinedMeshRef>() &&
        src->transform().childCount() > 0)
        src = &src->transform().child(0)->sceneObject();
    return src;
}

std::shared_ptr<host::Mesh> crackMesh(host::SceneObject& src) {
    // A mesh kept in UncombinedMeshRef wins over the filter's mesh; a reference without a mesh
    // falls through to the filter.
    if (auto* u = src.getComponent<host::UncombinedMeshRef>(); u && u->originalMesh) return u->originalMesh;
    if (auto* mf = src.getComponent<host::MeshFilter>()) return mf->sharedMesh();
    return nullptr;
}

}  // namespace

// The source and its mesh are found before anything is made, so a failure leaves no trace.
UniversalCrack* UniversalCracksMaker::setupObject(host::SceneObject& go) {
    UniversalCrack* existing = go.getComponent<UniversalCrack>();
    // Three cases follow: a crack with its overlay is returned unchanged, a crack that lost its
    // overlay gets a new one, and an object without a crack gets both.
    if (existing && existing->overlay) return existing;
    host::SceneObject* src = crackSource(go);
    if (!src) return existing;
    std::shared_ptr<host::Mesh> mesh = crackMesh(*src);
    if (!mesh) return existing;

    UniversalCrack* crack = existing ? existing : &go.addComponent<UniversalCrack>();
    host::SceneObject* o = host::createObject(go.name() + "_crack");
    // Parented to the mesh's source, which may be a child of go, with a neutral local transform so
    // that the overlay covers the drawn mesh exactly.
    o->transform().setParent(&src->transform(), false);
    o->transform().setLocalPosition(Vector3::zero());
    o->transform().setLocalRotation(host::Quaternion::identity());
    o->transform().setLocalScale(Vector3::one());
    o->addComponent<host::MeshFilter>().setSharedMesh(mesh);
    // Each crack needs its own copy because updateAlphaVal_Frac writes into it; a shared material
    // would show the same damage on every object.
    crack->mat = mat ? mat->copy() : nullptr;
    o->addComponent<host::MeshRenderer>().setSharedMaterial(crack->mat);
    crack->overlay = o;
    return crack;
}

void UniversalCracksMaker::describe(host::TypeBuilder<UniversalCracksMaker>& t) {
    host::assetField(t, "mat", &UniversalCracksMaker::mat);
}

void UniversalCrack::updateAlphaVal_Frac(float f) {
    if (!mat) return;
    float k = std::clamp(f, 0.0f, 1.0f);
    // With the default levels, half health gives 0.2 + (-0.8 - 0.2) * 0.5 = -0.3.
    mat->setFloat("_AlphaShift", maxLevel + (minLevel - maxLevel) * k);
}

void UniversalCrack::describe(host::TypeBuilder<UniversalCrack>& t) {
    t.field("minLevel", &UniversalCrack::minLevel).field("maxLevel", &UniversalCrack::maxLevel).field("overlay", &UniversalCrack::overlay);
    host::assetField(t, "mat", &UniversalCrack::mat);
}

// ---------------------------------------------------------------------------------------------
// Kinds

bool DestroyableScrapSource::applyDamage(ItemType atkItem, AI_Target* attacker, int32_t, DamageType dmgType) {
    if (dmgType != DamageType::Melee) return false;
    TestVMAnim* player = TestVMAnim::Singleton.get();
    if (attacker && attacker->isPlayer() && player) {
        // c is the highest draw that still yields something: bare or unlisted items get 25, the
        // axes 50, and with 100 no draw fails.
        int c = 25;
        if (atkItem == ItemType::Crowbar || atkItem == ItemType::HeavyWrench) c = 100;
        else if (atkItem == ItemType::WP_Fire_Axe || atkItem == ItemType::WP_Ice_Axe) c = 50;
        if (host::Random::range(0, 100) <= c) {
            int e = host::Random::range(0, 100);
            bool special = false;
            // For a car, a draw of 7 gives a motor and 15 a fuel can. A draw of 60 gives neither
            // and is replaced, because keeping it would leave only 20 to 49 for sheets and make
            // pipes more likely than intended by the even split below.
            if (harvestableType == HarvestableType::Car) {
                // Motor or fuel can in one draw of five; the rest is drawn anew.
                if (e <= 9) {
                    player->giveWeapon(ItemType::ElectricMotor, 1);
                    special = true;
                } else if (e <= 19) {
                    player->giveWeapon(ItemType::FuelCan, 1);
                    special = true;
                } else {
                    e = host::Random::range(0, 100);
                }
            }
            if (!special) player->giveWeapon(e <= 49 ? ItemType::MetalSheet : ItemType::MetalPipe, 1);
        }
    }
    // The given damage is replaced by 1, so the default health of 5 lasts five melee hits however
    // strong the weapon is.
    return DestroyableBase::applyDamage(atkItem, attacker, 1, DamageType::Melee);
}

void DestroyableOpenableDoor::start() {
    for (const auto& b : mustBeDestroyedBeforeOpen)
        if (DestroyableBase* d = b.get()) d->blockedDoor = this;
}

void DestroyableOpenableDoor::onBlockerKilled(DestroyableBase* d) {
    // Walks backwards because erasing shifts the later entries. It also drops blockers that died
    // without reporting, as kinds that replace the base kill do not notify the door.
    for (size_t i = mustBeDestroyedBeforeOpen.size(); i-- > 0;) {
        DestroyableBase* e = mustBeDestroyedBeforeOpen[i].get();
        if (!e || e->health <= 0) mustBeDestroyedBeforeOpen.erase(mustBeDestroyedBeforeOpen.begin() + static_cast<long>(i));
    }
    // The reporting blocker is removed whatever its health says.
    std::erase_if(mustBeDestroyedBeforeOpen, [d](const host::Ref<DestroyableBase>& r) { return r.get() == d; });
    // Checked only when a blocker reports, so a door that starts with an empty list is not opened
    // from here.
    if (mustBeDestroyedBeforeOpen.empty()) startPhysicsDoor();
}

void DestroyableOpenableDoor::startPhysicsDoor() {
    // An existing hinge means the door is already free, so a repeated call adds no second joint.
    if (hj) return;
    auto& hinge = sceneObject().addComponent<host::HingeJoint>();
    hinge.setAxis({0, 0, 1});
    hj = &hinge;
    host::Rigidbody* body = getComponent<host::Rigidbody>();
    if (!body) body = &sceneObject().addComponent<host::Rigidbody>();
    rb = body;
    // The damping makes the door lose its swing instead of turning on freely.
    body->setAngularDrag(kDoorAngularDrag);
    body->setDrag(kDoorDrag);
}

void DestroyableOpenableDoor::describe(host::TypeBuilder<DestroyableOpenableDoor>& t) {
    t.field("mustBeDestroyedBeforeOpen", &DestroyableOpenableDoor::mustBeDestroyedBeforeOpen)
        .field("hj", &DestroyableOpenableDoor::hj)
        .field("rb", &DestroyableOpenableDoor::rb);
    t.method("startPhysicsDoor", &DestroyableOpenableDoor::startPhysicsDoor, host::MarkScriptVisible);
}

// Replaces the base kill without calling it, so there is no shatter effect, removal or collapse
// through the support list. Health stays at -1, and later damage is ignored.
void DestroyableJointsBreaker::onDestroyableKilled() {
    if (clearParentOnDeath) transform().setParent(nullptr, true);
    if (BaseDestroyableAnimation* a = animToDestroyOnDeath.get()) {
        a->setEnabled(false);
        host::destroy(a);
    }
    // Kinematic bodies are not moved by forces or gravity, so they must be released for the
    // loosened parts to fall.
    for (host::Rigidbody* b : sceneObject().getComponentsInChildren<host::Rigidbody>(true)) b->setKinematic(false);
    auto removeAll = [](const std::vector<host::Joint*>& joints) {
        for (host::Joint* j : joints) host::destroy(j);
    };
    switch (mode) {
        case JointBreakerMode::OnlyThisObjectJoints: removeAll(sceneObject().getComponents<host::Joint>()); break;
        case JointBreakerMode::OnlyJointsInChildren:
            removeAll(sceneObject().getComponentsInChildren<host::Joint>(true));
            break;
        // The search starts at the parent, so joints on sibling objects that are attached to this
        // object's body break too. Without a parent no joint is touched.
        case JointBreakerMode::JointsInChildrenAndJointsReferencingThisRB: {
            host::Transform* parent = transform().parent();
            if (!parent) break;
            for (host::Joint* j : parent->sceneObject().getComponentsInChildren<host::Joint>(true))
                if (host::Rigidbody* cb = j->connectedBody(); cb && &cb->sceneObject() == &sceneObject()) host::destroy(j);
            break;
        }
    }
}

void DestroyableJointsBreaker::describe(host::TypeBuilder<DestroyableJointsBreaker>& t) {
    t.field("mode", &DestroyableJointsBreaker::mode)
        .field("animToDestroyOnDeath", &DestroyableJointsBreaker::animToDestroyOnDeath)
        .field("clearParentOnDeath", &DestroyableJointsBreaker::clearParentOnDeath);
}

void DestroyableGlass::start() {
    // Overrides any health set in the scene, so a hit of 1 is enough to break the pane.
    health = 1;
    if (host::SceneObject* f = fragments.get()) f->setActive(false);
}

void DestroyableGlass::onDestroyableKilled() {
    if (host::SceneObject* f = fragments.get()) {
        f->setActive(true);
        constexpr float kFragmentMass = 10.0f;
        constexpr int32_t kFragmentHealth = 2;
        std::vector<host::Transform*> children = f->transform().children();
        for (host::Transform* ct : children) {
            host::SceneObject& c = ct->sceneObject();
            c.setActive(true);
            if (auto* b = c.getComponent<host::Rigidbody>()) {
                // The fragments stay in place as a cracked pane until their own component reacts
                // to a further hit.
                b->setKinematic(true);
                b->setMass(kFragmentMass);
            }
            // Each wall type decides what the next break does: Glass fragments shatter through the
            // base kill, GlassWithMatChange ones first take the damaged material, and the default
            // ones drop as bodies.
            switch (wallType) {
                case DestroyableWallType::Glass: {
                    DestroyableBase* d = c.getComponent<DestroyableBase>();
                    if (!d) d = &c.addComponent<DestroyableBase>();
                    d->health = kFragmentHealth;
                    break;
                }
                // Health keeps its default of 1 here, so the first hit changes the material and
                // leaves a breakable with health 50.
                case DestroyableWallType::GlassWithMatChange: c.addComponent<ChangeMatOnDamage>().newMat = damagedMat; break;
                default: c.addComponent<EnableRigidbodyOnDamage>().health = kFragmentHealth; break;
            }
        }
    }
    // The pane is removed directly, without the base kill's effect, door report or collapse.
    host::destroy(&sceneObject());
}

void DestroyableGlass::describe(host::TypeBuilder<DestroyableGlass>& t) {
    t.field("fragments", &DestroyableGlass::fragments).field("wallType", &DestroyableGlass::wallType);
    host::assetField(t, "damagedMat", &DestroyableGlass::damagedMat);
}

void DestroyableDestroyTarget::onDestroyableKilled() {
    // Joints that are already gone are skipped.
    for (const auto& j : destroyOnDeath)
        if (host::FixedJoint* fj = j.get()) host::destroy(fj);
}

void DestroyableDestroyTarget::describe(host::TypeBuilder<DestroyableDestroyTarget>& t) {
    t.field("destroyOnDeath", &DestroyableDestroyTarget::destroyOnDeath);
}

void ChangeToPrefabOnDestroyed::onDestroyableKilled() {
    host::SceneObject* tpl = pfb_destroyed.get();
    if (!tpl) {
        host::Log::warning("ChangeToPrefabOnDestroyed has no pfb_destroyed prefab set!");
        // Without a template nothing is replaced and the object stays in the scene.
        return;
    }
    host::Transform& t = transform();
    host::SceneObject* copy = host::instantiate(*tpl, t.position(), t.rotation());
    // instantiate receives position and rotation only, so the scale is carried over separately.
    copy->transform().setLocalScale(t.localScale());
    // Hidden at once so that the whole object and its broken copy are not seen together; the
    // debris effect below still takes its place from it.
    sceneObject().setActive(false);
    if (effectMesh)
        if (HitEffectsManager* fx = HitEffectsManager::Singleton.get())
            fx->instantiateGlassMeshEffectAtObject(effectMesh, sceneObject());
    host::destroy(&sceneObject());
    // Activated explicitly, so the copy shows whatever the active state of its template.
    copy->setActive(true);
}

void ChangeToPrefabOnDestroyed::describe(host::TypeBuilder<ChangeToPrefabOnDestroyed>& t) {
    t.field("pfb_destroyed", &ChangeToPrefabOnDestroyed::pfb_destroyed, host::MarkScriptVisible);
    host::assetField(t, "effectMesh", &ChangeToPrefabOnDestroyed::effectMesh);
}

void ChangeMatOnDamage::onDestroyableKilled() {
    constexpr int32_t kDamagedHealth = 50;
    if (auto* mr = getComponent<host::MeshRenderer>()) mr->setSharedMaterial(newMat);
    // Only health is set. startHealth stays 0, so the health fraction reads 1 and this second
    // stage shows no crack overlay.
    sceneObject().addComponent<DestroyableBase>().health = kDamagedHealth;
    // Removes this component only; the object lives on with the new breakable in charge of damage.
    host::destroy(this);
}

void ChangeMatOnDamage::describe(host::TypeBuilder<ChangeMatOnDamage>& t) {
    host::assetField(t, "newMat", &ChangeMatOnDamage::newMat);
}

void EnableRigidbodyOnDamage::onDestroyableKilled() {
    host::Rigidbody* b = getComponent<host::Rigidbody>();
    // An existing body is reused, keeping the mass it was given when the pane broke.
    if (!b) b = &sceneObject().addComponent<host::Rigidbody>();
    b->setKinematic(false);
    setEnabled(false);
    // Only the component goes, so the fallen body remains but no longer takes damage through it.
    host::destroy(this);
}
