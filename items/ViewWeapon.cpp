/*
 * Holds the behaviour of an item in the world, from a loose stack on the ground to a weapon in
 * someone's hands. Awake and start find its named child points and enter it in a shared list,
 * which range queries search for loose items; destruction takes it out again and frees its
 * inventory tile. Count changes pass through the clip methods, which also keep the crossbow's
 * visible bolt and the tile's text up to date. Saving writes a record of fixed size, and loading
 * checks it in full before an item is made from it.
 */
#include "items/ViewWeapon.h"

#include <algorithm>
#include <cmath>

#include "ai/BodyPartRemoveOnDespawn.h"
#include "characters/AI_Target.h"
#include "foundation/Extensions.h"
#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/App.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/physics/Rigidbody.h"
#include "host/render/DebugDraw.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "items/GrenadePhysics.h"
#include "items/GroundItemsSpawner.h"
#include "items/WeaponAttachment.h"
#include "items/WeaponManager.h"
#include "ui/inventory/UIGridInventory.h"
#include "ui/inventory/UIGridObject.h"

using host::Vector3;

HOST_REGISTER(ViewWeapon)

std::vector<host::Ref<ViewWeapon>> ViewWeapon::instances;

namespace {

constexpr float kMuzzleDrop = -0.08f;       // [Units: m] a made muzzle sits this far below the origin
constexpr float kUnitScaleTolerance = 0.001f;

bool finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool finite(const host::Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The record's pose and count, as read; `ok` is false when the record is broken.
struct RecordBody {
    Vector3 position;
    host::Quaternion rotation;
    int32_t count = 0;
    bool ok = false;
};

// Shared by readFrom and readAndInstantiateFrom; it expects the type code to have been read
// already. All fields are read before any is judged, so a record refused for its values still
// leaves the reader at the start of the next one.
RecordBody readBody(host::BinaryReader& br, const std::string& what) {
    RecordBody b;
    b.position = br.readVector3();
    // A braced list is evaluated from left to right, which guarantees the order x, y, z, w. The
    // same reads as function arguments could run in any order.
    float q[4] = {br.readFloat(), br.readFloat(), br.readFloat(), br.readFloat()};
    b.count = br.readInt32();
    if (br.failed()) {
        host::Log::error(what + ": item record cut short");
        return b;
    }
    host::Quaternion raw{q[0], q[1], q[2], q[3]};
    // Tested before normalizing, which cannot repair a NaN or an infinity.
    if (!finite(b.position) || !finite(raw)) {
        host::Log::error(what + ": item record with a position or rotation that is not a number; refused");
        return b;
    }
    if (b.count < 0) {
        host::Log::error(what + ": item record with a negative count " + std::to_string(b.count) + "; refused");
        return b;
    }
    b.rotation = raw.normalized();
    b.ok = true;
    return b;
}

}  // namespace

// ---- life cycle ----

void ViewWeapon::awake() {
    // Hides the marker's own mesh only; the bolt that is later put under it keeps its renderer.
    if (host::Transform* arrow = tag_arrow.get())
        if (auto* r = arrow->sceneObject().getComponent<host::MeshRenderer>()) r->setEnabled(false);
    // Taken before later code can rescale the item, as restoreStartScale goes back to this value.
    startScale = transform().localScale();
    addSelfToInstancesList();
    col = getComponent<host::Collider>();
    int weaponLayer = host::LayerMask::nameToLayer("Weapon");
    // A negative index means that the project has no such layer; the object then keeps the one it
    // has.
    if (weaponLayer >= 0) sceneObject().setLayer(weaponLayer);
    tag_silencer = TransformDeepChildExtension::FindDeepChild(transform(), "tag_silencer");
    tag_scope = TransformDeepChildExtension::FindDeepChild(transform(), "tag_scope");
}

void ViewWeapon::computeLayerMasks() {
    layer_player = host::LayerMask::nameToLayer("Player");
    mask_shootRay = host::LayerMask::getMask(maskString_shootRay);
    mask_onlyZombieHeadExtra = host::LayerMask::getMask(maskString_onlyZombieHeadExtra);
}

void ViewWeapon::start() {
    computeLayerMasks();
    meleePoint = transform().find("MeleePoint");
    muzzle = transform().find("Muzzle");
    // A muzzle placed in the model wins; one is worked out from the meshes only when none is
    // found.
    if (!muzzle) makeMuzzle();
}

// Guesses a muzzle for a model without one, taking the barrel to point along -x. The turn of -90
// degrees about y makes the muzzle's forward face that way. If the joined box reaches from -0.4 to
// 0.2 in x, the muzzle lands at (-0.4, -0.08, 0).
void ViewWeapon::makeMuzzle() {
    host::SceneObject* m = host::createObject("Muzzle");
    m->transform().setParent(&transform(), false);
    m->transform().setLocalPosition(Vector3::zero());
    m->transform().setLocalEulerAngles({0, -90, 0});
    // The empty box at the origin, grown by every mesh below: the muzzle goes to its far -x end.
    host::Bounds box(Vector3::zero(), Vector3::zero());
    // The argument true takes in inactive children too, so parts hidden at this moment still
    // count.
    for (host::MeshRenderer* r : sceneObject().getComponentsInChildren<host::MeshRenderer>(true)) {
        host::SceneObject& o = r->sceneObject();
        auto* filter = o.getComponent<host::MeshFilter>();
        if (!filter) {
            host::Log::info(o.name() + " has meshRenderer with null meshFilter");
            continue;
        }
        if (!filter->sharedMesh()) {
            host::Log::info(o.name() + " has meshFilter with null mesh");
            continue;
        }
        host::Bounds b = filter->sharedMesh()->bounds();
        Vector3 s = o.transform().lossyScale();
        // Bounds need no work at a scale of one, and a scale close to zero is left out as well.
        if (s.sqrMagnitude() >= kUnitScaleTolerance && (s - Vector3::one()).magnitude() > kUnitScaleTolerance) {
            Vector3 lo = Vector3::scale(b.min(), s), hi = Vector3::scale(b.max(), s);
            // A negative scale swaps the ends, so they are sorted again: -1..2 times -1 gives
            // 1..-2, stored as -2..1.
            b.setMinMax(Vector3::min(lo, hi), Vector3::max(lo, hi));
        }
        box.encapsulate(b);
    }
    m->transform().setLocalPosition({box.min().x, kMuzzleDrop, 0});
    muzzle = &m->transform();
}

void ViewWeapon::update() {
    if (!host::App::isDevelopmentBuild()) return;
    // Development builds draw the muzzle's direction as a red line each frame.
    if (host::Transform* m = muzzle.get())
        host::DebugDraw::line(m->position(), m->position() + m->forward(), {1, 0, 0, 1}, 0.25f);
}

void ViewWeapon::onDestroy() {
    removeSelfFromInstancesList();
    // The grid has to let go of the tile's item here, or the inventory would go on showing
    // something that is gone.
    if (UIGridObject* tile = linkedUISlot.get())
        if (UIGridInventory* grid = tile->grid()) grid->unlinkItem(tile);
}

// ---- registry ----

std::vector<ViewWeapon*> ViewWeapon::getInstancesWithinRange(Vector3 pos, float rad) {
    std::vector<ViewWeapon*> out;
    // Comparing squares saves a square root per item; an item exactly at the radius is left out.
    float r2 = rad * rad;
    for (const auto& r : instances) {
        ViewWeapon* w = r.get();
        // Dead entries may stay in the list until a sweep, so each one is resolved here. Inactive
        // items and those with an owner are not loose and are passed over.
        if (!w || !w->sceneObject().activeInHierarchy() || w->owner) continue;
        if ((w->transform().position() - pos).sqrMagnitude() < r2) out.push_back(w);
    }
    return out;
}

namespace {

size_t g_sweptSize = 0;  // the list's length after its last sweep of dead entries

auto sameItem(host::Handle h) {
    return [h](const host::Ref<ViewWeapon>& r) { return r.handle() == h; };
}

}  // namespace

// Entries are compared by handle, and dead ones swept only once the list has doubled: resolving
// every entry at every add made loading a base of thousands of items cost the square of their number.
void ViewWeapon::addSelfToInstancesList() {
    // Keeps each item in the list once, however often it is added; removal relies on this, as it
    // erases a single entry.
    if (std::any_of(instances.begin(), instances.end(), sameItem(handle()))) return;
    // With nothing swept yet the first sweep comes at 64 entries; if 60 of them are alive, the
    // next comes at 184. The 64 keeps a short list from being swept over and over.
    if (instances.size() >= 2 * g_sweptSize + 64) {
        std::erase_if(instances, [](const host::Ref<ViewWeapon>& r) { return !r; });
        g_sweptSize = instances.size();
    }
    instances.push_back(this);
}

void ViewWeapon::removeSelfFromInstancesList() {
    // Matching by handle finds the entry without resolving it, which suits a call made during
    // destruction.
    auto it = std::find_if(instances.begin(), instances.end(), sameItem(handle()));
    if (it != instances.end()) instances.erase(it);
}

// ---- owner and links ----

void ViewWeapon::setOwner(host::SceneObject* no) {
    if (owner == no) return;
    owner = no;
    // Kept in step with owner so that later checks need no component lookup; it is null when the
    // owner is not an AI_Target.
    owner_ai = no ? no->getComponent<AI_Target>() : nullptr;
}

bool ViewWeapon::hasAliveOwner() const {
    AI_Target* ai = owner_ai.get();
    // False both without an owner and with one that is not an AI_Target.
    return ai && ai->bIsAlive;
}

void ViewWeapon::disconnectFromGroundItemSpawner() {
    if (GroundItemsSpawner* s = spawner.get()) s->detachItem(this);
}

void ViewWeapon::disconnectFromWielderBody() {
    BodyPartRemoveOnDespawn* part = nullThisRefWhenPickedUp.get();
    // Clears the link only while the body part still names this item, so a different helmet set
    // there since is left alone.
    if (part && part->helmetToRemove == this) part->helmetToRemove.reset();
}

void ViewWeapon::refreshLinkedUI() {
    if (UIGridObject* tile = linkedUISlot.get()) tile->refreshText();
}

// ---- physics and display ----

void ViewWeapon::ensureHasRigidBody() {
    // Once rb is set this does nothing more. In particular it does not undo the kinematic state
    // set by disableRigidBody; setupGrenade does that for a throw.
    if (rb) return;
    host::Rigidbody* body = getComponent<host::Rigidbody>();
    if (!body) body = &sceneObject().addComponent<host::Rigidbody>();
    body->setCollisionDetectionMode(host::CollisionDetectionMode::Continuous);
    body->setDrag(0.5f);
    body->setAngularDrag(1.0f);
    rb = body;
}

void ViewWeapon::disableRigidBody() {
    // The body stays on the object and merely stops answering to forces.
    if (host::Rigidbody* body = rb.get()) body->setKinematic(true);
}

void ViewWeapon::enableAllColliders() {
    for (host::Collider* c : sceneObject().getComponentsInChildren<host::Collider>(true)) c->setEnabled(true);
}

void ViewWeapon::disableAllColliders() {
    for (host::Collider* c : sceneObject().getComponentsInChildren<host::Collider>(true)) c->setEnabled(false);
}

void ViewWeapon::restoreStartScale() {
    transform().setLocalScale(startScale);
}

// Makes the item ready to throw and returns the body for the caller to push. Set the owner first,
// since owner_ai is copied into GrenadePhysics here, and call it once per throw, since each call
// adds another GrenadePhysics.
host::Rigidbody* ViewWeapon::setupGrenade() {
    // Without a collider the grenade would fall through the ground, so a small sphere stands in.
    if (!getComponent<host::Collider>()) sceneObject().addComponent<host::SphereCollider>().setRadius(0.1f);
    host::Rigidbody* body = getComponent<host::Rigidbody>();
    if (!body) body = &sceneObject().addComponent<host::Rigidbody>();
    col = getComponent<host::Collider>();
    if (host::Collider* c = col.get()) c->setEnabled(true);
    body->setKinematic(false);
    body->setCollisionDetectionMode(host::CollisionDetectionMode::Continuous);
    sceneObject().addComponent<GrenadePhysics>().owner = owner_ai;
    rb = body;
    return body;
}

// ---- count ----

void ViewWeapon::addToClip(int32_t toFill) {
    // There is no limit at maxClipSize here or in fillClip, so the caller must pass an amount that
    // fits.
    curClipSize += toFill;
    crossbow_ensureVisualBoltExist();
    refreshLinkedUI();
}

bool ViewWeapon::canFireAgain() const {
    return host::Time::time() > canFireAfterTime;
}

void ViewWeapon::fillClip() {
    fillClip(maxClipSize);
}

void ViewWeapon::fillClip(int32_t toFill) {
    curClipSize = toFill;
    // Runs after the count has changed, because the bolt appears only at a count of exactly 1.
    crossbow_ensureVisualBoltExist();
    refreshLinkedUI();
}

// ---- labels ----

std::string ViewWeapon::getLabel() const {
    // A weapon with a clip shows both numbers, as in "Name(7/30)"; grenades and other items show a
    // stack, as in "Name (7)", or just the name below 2.
    if (isGrenade() || !isWeaponWithClip()) return getLabelNoMaxClipSize();
    return uiName + "(" + std::to_string(curClipSize) + "/" + std::to_string(maxClipSize) + ")";
}

std::string ViewWeapon::getLabelNoMaxClipSize() const {
    if (curClipSize < 2) return uiName;
    return uiName + " (" + std::to_string(curClipSize) + ")";
}

std::string ViewWeapon::getHint() const {
    return "Press USE to pick up";
}

int32_t ViewWeapon::getPrice() const {
    // For a stack, price is per piece: 12 pieces at 5 cost 60. For a non-stackable item the count
    // is ammunition or the like and does not change the price.
    if (!ItemCategory::isNonStackableItem(itemType, animGroup)) return price * curClipSize;
    return price;
}

// ---- crossbow ----

void ViewWeapon::crossbow_ensureVisualBoltExist() {
    // The bolt reference doubles as the guard against a second bolt, so calling this after every
    // count change is harmless.
    if (itemType != ItemType::WP_Crossbow || bolt || curClipSize != 1 || !tag_arrow) return;
    WeaponManager* wm = WeaponManager::Singleton.get();
    ViewWeapon* b = wm ? wm->instantiateWeaponByType(ItemType::Ammo_Bolt) : nullptr;
    if (!b) return;
    b->removeSelfFromInstancesList();  // part of the crossbow now, not a loose item
    host::Transform& tag = *tag_arrow;
    b->transform().setParent(&tag, false);
    // Set in world space, so the bolt takes the tag's exact place whatever local pose its prefab
    // had.
    b->transform().setPositionAndRotation(tag.position(), tag.rotation());
    b->sceneObject().setActive(true);
    // The bolt is fixed to the crossbow and must not collide as an item of its own.
    b->disableAllColliders();
    bolt = b;
}

// ---- attachments ----

host::Transform* ViewWeapon::selectParentForAttachment(AttachmentSlotType t) const {
    switch (t) {
        case AttachmentSlotType::Scope: return tag_scope.get();
        case AttachmentSlotType::Silencer: return tag_silencer.get();
    }
    // Null also comes back when the model has no such tag, so callers must test the result.
    return nullptr;
}

bool ViewWeapon::hasAttachmentOfType(AttachmentSlotType t) const {
    host::Transform* point = selectParentForAttachment(t);
    if (!point) return false;
    // Looks at every child, since the tag may also hold objects that are not attachments.
    for (host::Transform* c : point->children())
        if (c->sceneObject().getComponent<WeaponAttachment>()) return true;
    return false;
}

void ViewWeapon::deleteAttachmentOfType(AttachmentSlotType t) {
    host::Transform* point = selectParentForAttachment(t);
    if (!point) return;
    for (host::Transform* c : point->children())
        if (c->sceneObject().getComponent<WeaponAttachment>()) {
            host::destroy(&c->sceneObject());
            // Leaves at once, so the loop does not walk on through a child list that the removal
            // may have changed. One call removes one attachment.
            return;
        }
}

void ViewWeapon::setRandomAttachmentOfType(AttachmentSlotType t) {
    WeaponManager* wm = WeaponManager::Singleton.get();
    WeaponAttachment* pfb = wm ? wm->getRandomAttachmentPrefabOfType(t) : nullptr;
    if (!pfb) return;
    // The prefab itself is left untouched; the weapon gets its own copy.
    host::SceneObject* copy = host::instantiate(pfb->sceneObject());
    if (auto* a = copy ? copy->getComponent<WeaponAttachment>() : nullptr) attachAttachment(a);
}

void ViewWeapon::attachAttachment(WeaponAttachment* a) {
    if (!a) return;
    host::Transform* point = selectParentForAttachment(a->targetSlot);
    // A weapon without the matching tag carries the attachment at its own origin.
    if (!point) point = &transform();
    a->sceneObject().setActive(true);
    // With false the old world pose is not kept; the two lines below then seat the attachment
    // exactly on the point.
    a->transform().setParent(point, false);
    a->transform().setLocalPosition(Vector3::zero());
    a->transform().setLocalRotation(host::Quaternion::identity());
}

void ViewWeapon::toggleRandomAttachmentOfType(AttachmentSlotType t) {
    // Without this test a weapon lacking the tag would gain one more attachment at its origin on
    // each toggle, because hasAttachmentOfType would keep answering false.
    if (!selectParentForAttachment(t)) return;
    if (hasAttachmentOfType(t))
        deleteAttachmentOfType(t);
    else
        setRandomAttachmentOfType(t);
}

WeaponAttachment* ViewWeapon::getScopeAttachment() const {
    host::Transform* point = tag_scope.get();
    if (!point || point->childCount() == 0) return nullptr;
    // Looks at the first child alone, unlike hasAttachmentOfType, so the result is null when
    // something else comes first under the tag.
    return point->child(0)->sceneObject().getComponent<WeaponAttachment>();
}

host::Transform* ViewWeapon::findScope() const {
    // Searches direct children only, by a part of the name and with case: "Scope_4x" matches,
    // "tag_scope" does not.
    for (host::Transform* c : transform().children())
        if (c->sceneObject().name().find("Scope") != std::string::npos) return c;
    return nullptr;
}

// ---- the item record ----

void ViewWeapon::writeTo(host::BinaryWriter& bw) const {
    // The type code comes first because the loader needs it to choose a prefab. The order and
    // widths here must match readBody and RecordBytes.
    bw.writeUInt16(static_cast<uint16_t>(itemType));
    bw.writeVector3(transform().position());
    bw.writeQuaternion(transform().rotation());
    bw.writeInt32(curClipSize);
}

bool ViewWeapon::readFrom(host::BinaryReader& br) {
    // For an item that already exists: the caller has consumed the type code, and a refused record
    // leaves pose and count as they were.
    RecordBody b = readBody(br, "ViewWeapon::readFrom");
    if (!b.ok) return false;
    transform().setPositionAndRotation(b.position, b.rotation);
    curClipSize = b.count;
    return true;
}

ViewWeapon* ViewWeapon::readAndInstantiateFrom(host::BinaryReader& br) {
    uint16_t raw = br.readUInt16();
    if (br.failed()) {
        host::Log::error("ViewWeapon::readAndInstantiateFrom: item record cut short");
        return nullptr;
    }
    auto type = static_cast<ItemType>(raw);
    WeaponManager* wm = WeaponManager::Singleton.get();
    if (!wm || !wm->getWeaponPrefabByType(type)) {
        host::Log::error("Failed to find weapon for item type " + host::enumName(type) + ", code " + std::to_string(raw));
        std::vector<uint8_t> skipped;
        // Steps over the rest of the record, less the 2 bytes of type code already read, so that
        // one unknown item does not spoil the reading of those after it.
        br.readBytes(RecordBytes - 2, skipped);
        return nullptr;
    }
    // Read before making anything, so that a broken record makes nothing.
    RecordBody b = readBody(br, "ViewWeapon::readAndInstantiateFrom");
    if (!b.ok) return nullptr;
    ViewWeapon* vw = wm->instantiateWeaponByType(type);
    // The record has been read in full by now, so the next one can still be read after this
    // failure.
    if (!vw) return nullptr;
    vw->transform().setPositionAndRotation(b.position, b.rotation);
    vw->curClipSize = b.count;
    return vw;
}

void ViewWeapon::describe(host::TypeBuilder<ViewWeapon>& t) {
    // Each string is the name under which a field is known outside the class, so renaming a member
    // does not require changing its string.
    t.field("itemType", &ViewWeapon::itemType)
        .field("animGroup", &ViewWeapon::animGroup)
        .field("curClipSize", &ViewWeapon::curClipSize)
        .field("maxClipSize", &ViewWeapon::maxClipSize)
        .field("ammoType", &ViewWeapon::ammoType)
        .field("bulletCountForSingleAmmoRound", &ViewWeapon::bulletCountForSingleAmmoRound)
        .field("bulletDamage", &ViewWeapon::bulletDamage)
        .field("baseShootSpread", &ViewWeapon::baseShootSpread)
        .field("delayBetweenShots", &ViewWeapon::delayBetweenShots)
        .field("canFireAfterTime", &ViewWeapon::canFireAfterTime)
        .field("bSemiAuto", &ViewWeapon::bSemiAuto)
        .field("viewKickPitch", &ViewWeapon::viewKickPitch)
        .field("time_reloadDetachClip", &ViewWeapon::time_reloadDetachClip)
        .field("time_reloadAttachClip", &ViewWeapon::time_reloadAttachClip)
        .field("bReloadHandLeft", &ViewWeapon::bReloadHandLeft)
        .field("bLeftHanded", &ViewWeapon::bLeftHanded)
        .field("scopeMode", &ViewWeapon::scopeMode)
        .field("price", &ViewWeapon::price)
        .field("gridW", &ViewWeapon::gridW)
        .field("gridH", &ViewWeapon::gridH)
        .field("icon", &ViewWeapon::icon)
        .field("param_addFood", &ViewWeapon::param_addFood)
        .field("param_addHealth", &ViewWeapon::param_addHealth);
    // This helper takes the builder as an argument, which is why the chain of calls breaks here
    // and starts again below.
    host::assetField(t, "customShootSound", &ViewWeapon::customShootSound);
    t.field("pfb_explosion", &ViewWeapon::pfb_explosion)
        .field("owner", &ViewWeapon::owner)
        .field("owner_ai", &ViewWeapon::owner_ai)
        .field("spawner", &ViewWeapon::spawner)
        .field("nullThisRefWhenPickedUp", &ViewWeapon::nullThisRefWhenPickedUp)
        .field("linkedUISlot", &ViewWeapon::linkedUISlot)
        .field("bolt", &ViewWeapon::bolt)
        .field("tag_arrow", &ViewWeapon::tag_arrow)
        .field("tag_silencer", &ViewWeapon::tag_silencer)
        .field("tag_scope", &ViewWeapon::tag_scope)
        .field("muzzle", &ViewWeapon::muzzle)
        .field("meleePoint", &ViewWeapon::meleePoint)
        .field("rb", &ViewWeapon::rb)
        .field("col", &ViewWeapon::col)
        .field("myAudioSource", &ViewWeapon::myAudioSource)
        .field("startScale", &ViewWeapon::startScale);
}
