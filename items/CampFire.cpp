/*
 * Runs a one-slot cooking cycle, from empty to cooking to ready and back. Player interaction
 * starts a round and collects the result, while the frame update advances the timer and swaps the
 * raw piece for a cooked one. baseSlot holds the whole state, and the flames are switched to match
 * it whenever it starts, finishes or is loaded. Pieces on the fire come from instantiateOnSlot,
 * which may return none, so callers check or tolerate an empty reference. The saved record holds
 * no piece, just its kind, and reading it makes the piece anew.
 */
#include "items/CampFire.h"

#include <cmath>

#include "characters/TestVMAnim.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"

HOST_REGISTER(CampFire)

ItemType CookingSlot::getItemType() const {
    const ViewWeapon* w = cookingObject.get();
    return w ? w->itemType : ItemType::None;
}

ItemType CampFire::getCookedVersion(ItemType tt) {
    switch (tt) {
        case ItemType::Meat_Raw: return ItemType::Meat_Cooked;
        case ItemType::Wing_Raw: return ItemType::Wing_Cooked;
        // None flows on into instantiateOnSlot, which then makes nothing.
        default: return ItemType::None;
    }
}

void CampFire::awake() {
    uiName = "Campfire";
    setFireShown(baseSlot.state == CookingState::Cooking);
}

void CampFire::update() { runCookingSlot(baseSlot, host::Time::deltaTime()); }

void CampFire::setFireShown(bool shown) {
    if (host::SceneObject* f = fire.get()) f->setActive(shown);
}

host::Transform* CampFire::cookPoint() {
    host::Transform* t = tag_simple_cookPoint.get();
    return t ? t : &transform();
}

std::string CampFire::getHint() const {
    switch (baseSlot.state) {
        case CookingState::Empty: return "Equip raw meat to hand and press use to start cooking";
        case CookingState::Cooking: return "Wait for cooking to finish...";
        case CookingState::Ready: return "Cooking ready, you can take food";
        default: return "Press USE to interact";
    }
}

ViewWeapon* CampFire::instantiateOnSlot(host::Transform* tag, ItemType tt) {
    if (tt == ItemType::None) return nullptr;
    WeaponManager* wm = WeaponManager::Singleton.get();
    ViewWeapon* w = wm ? wm->instantiateWeaponByType(tt) : nullptr;
    if (!w) return nullptr;
    w->disableAllColliders();
    w->removeSelfFromInstancesList();
    if (tag) {
        // The position is set before parenting and the rotation after it, because a local rotation
        // is relative to the new parent.
        w->transform().setPosition(tag->position());
        w->transform().setParent(tag, true);
        w->transform().setLocalRotation(host::Quaternion::identity());
    }
    return w;
}

void CampFire::beginCooking(CookingSlot& slot, host::Transform* tag, ItemType tt) {
    slot.cookingObject = instantiateOnSlot(tag, tt);
    // The state becomes Cooking even when no piece was made; checkForCookingItem looks at the
    // piece afterwards and resets the slot.
    slot.state = CookingState::Cooking;
    slot.time = 0;
}

bool CampFire::checkForCookingItem(TestVMAnim* p, ItemType tt) {
    if (!p || !p->hasInHand(tt) || baseSlot.state != CookingState::Empty) return false;
    beginCooking(baseSlot, cookPoint(), tt);
    if (!baseSlot.cookingObject) {  // no piece to cook: the hand keeps its unit
        baseSlot = CookingSlot{};
        return false;
    }
    p->takeCurHandItemCharge(1);
    setFireShown(true);
    return true;
}

void CampFire::runCookingSlot(CookingSlot& s, float dt) {
    if (s.state != CookingState::Cooking) return;
    s.time += dt;
    // The comparison is strict, so a slot at exactly 60 s cooks for one more update.
    if (s.time <= kCookingSeconds) return;
    setFireShown(false);
    // The kind is read from the raw piece itself, so this must come before that piece is
    // destroyed.
    ItemType cooked = getCookedVersion(s.getItemType());
    if (ViewWeapon* raw = s.cookingObject.get()) host::destroy(&raw->sceneObject());
    s.cookingObject = instantiateOnSlot(cookPoint(), cooked);
    s.state = CookingState::Ready;
}

void CampFire::onPlayerInteraction(TestVMAnim* p) {
    switch (baseSlot.state) {
        case CookingState::Ready:
            if (ViewWeapon* piece = baseSlot.cookingObject.get()) {
                // It leaves the fire, so it does not go with the fire if that is removed.
                piece->transform().setParent(nullptr, true);
                if (p) p->giveInternal(piece, 1);
            }
            // A ready slot whose piece has vanished is freed here too, so the fire can be used
            // again.
            baseSlot.cookingObject.reset();
            baseSlot.state = CookingState::Empty;
            return;
        case CookingState::Cooking: return;
        default:
            // Wing is tried only when meat was refused, so one use starts at most one piece.
            if (!checkForCookingItem(p, ItemType::Meat_Raw)) checkForCookingItem(p, ItemType::Wing_Raw);
            return;
    }
}

void CampFire::writeTo(host::BinaryWriter& bw) {
    // The piece is the fire's, not a loose item of the world.
    if (ViewWeapon* w = baseSlot.cookingObject.get()) w->removeSelfFromInstancesList();
    bw.writeUInt8(static_cast<uint8_t>(baseSlot.state));
    bw.writeUInt16(static_cast<uint16_t>(baseSlot.getItemType()));
    bw.writeFloat(baseSlot.time);
}

bool CampFire::readFrom(host::BinaryReader& br) {
    uint8_t state = br.readUInt8();
    uint16_t type = br.readUInt16();
    float time = br.readFloat();
    if (br.failed()) {
        host::Log::error("CampFire::readFrom: the campfire record of " + sceneObject().name() + " is cut short");
        return false;
    }
    auto tt = static_cast<ItemType>(type);
    bool known = type < ItemTypeCount;
    // State and item must agree: state 1 with item 0 is bad, and so is state 0 with a nonzero
    // item.
    bool bad = state > static_cast<uint8_t>(CookingState::Ready) || !std::isfinite(time) ||
               (state == 0) != (type == 0) || !known;
    // The old piece goes even when the record is bad, so loading over a burning fire never leaves
    // two pieces.
    if (ViewWeapon* old = baseSlot.cookingObject.get()) host::destroy(&old->sceneObject());
    baseSlot = CookingSlot{};
    if (bad) {
        host::Log::warning("CampFire::readFrom: " + sceneObject().name() + " has a broken cooking slot (state " +
                           std::to_string(state) + ", item " + std::to_string(type) + "); it is read as empty");
    } else {
        baseSlot.cookingObject = instantiateOnSlot(cookPoint(), tt);
        // Cooking resumes where it stopped: a piece saved at 45 s needs a little over 15 s more.
        baseSlot.time = time;
        baseSlot.state = static_cast<CookingState>(state);
    }
    setFireShown(baseSlot.state == CookingState::Cooking);
    // A bad slot still counts as read, since its seven bytes were consumed and the reader stands
    // at the next record.
    return true;
}

void CampFire::describe(host::TypeBuilder<CampFire>& t) {
    t.field("tag_simple_cookPoint", &CampFire::tag_simple_cookPoint).field("fire", &CampFire::fire);
}
