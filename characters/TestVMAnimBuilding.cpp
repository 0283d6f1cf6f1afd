// Building with the hammer, carrying objects and putting items down: the one placement preview that
// all three share, the surface and free-space tests, and what placing takes and gives.
#include <algorithm>
#include <cmath>

#include "characters/CharacterMotorC.h"
#include "characters/DynamicCrosshairController.h"
#include "characters/PlayerAudio.h"
#include "characters/PlayerExpSkillsEvents.h"
#include "characters/TestVMAnim.h"
#include "foundation/LoadableObject.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/render/Camera.h"
#include "items/Buildable.h"
#include "items/Colorizer.h"
#include "items/DestroyableBase.h"
#include "items/InteractionableBase.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"
#include "items/Workbench.h"
#include "ui/common/UIMessageBox.h"
#include "ui/hud/UIGameLog.h"
#include "ui/inventory/UIBuilding.h"
#include "ui/inventory/UICanvasGridInventories.h"
#include "ui/inventory/UIGridObject.h"

using host::Quaternion;
using host::Vector3;

namespace {

constexpr float kPlaceRayLength = 3.0f;      // [Units: m] how far the preview reaches
constexpr float kTreeRayLength = 13.0f;      // [Units: m]
constexpr float kUpwardsDot = 0.8f;          // a surface flatter than about 36.9 degrees
constexpr float kNearAnyCharacter = 1.0f;    // [Units: m]
constexpr float kNearEnemy = 4.0f;           // [Units: m]
constexpr float kCarryAhead = 1.5f;          // [Units: m] in front of the camera
constexpr float kCarryBelow = 1.0f;          // [Units: m] under it

float signOf(float v) { return v < 0 ? -1.0f : 1.0f; }

void logYellowItalic(const std::string& s) {
    UIGameLog::addLogEntrySafe(s, host::Color::yellow(), host::FontStyle::Italic, nullptr, true);
}

Buildable* buildableOf(host::Collider* c) { return c ? c->getComponent<Buildable>() : nullptr; }

bool isFloor(const Buildable* b) { return b && b->code == SharedPrefabCode::Buildable_WoodenFloor; }

// The centre of the object's own collider's world bounds, or its position without one.
Vector3 freeSpaceCentre(host::SceneObject& go) {
    host::Collider* c = go.getComponent<host::Collider>();
    return c ? c->bounds().center : go.transform().position();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Building mode

void TestVMAnim::updateBuildingLogic(bool nb) {
    // nb is the wanted mode and bBuilding the current one. While both are true, the preview is
    // made again if it was placed or lost, then moved to where the player looks. The two switches
    // each run once, so the animation speed and the preview object are set up on entering and
    // undone on leaving.
    if (nb == bBuilding) {
        if (!bBuilding) return;
        ensureHasCreatingBuildable();
        if (Buildable* b = creatingBuildable.get())
            runPlaceOnGroundFor(&b->sceneObject(), b->getPlacingOffsetY(), b->originalSize);
        return;
    }
    if (nb) {
        bBuilding = true;
        animSpeed = 2.0f;
        ensureHasCreatingBuildable();  // positioned from the next frame on
        return;
    }
    bBuilding = false;
    UIBuilding::hideSafe();
    animSpeed = 1.0f;
    if (Buildable* b = creatingBuildable.get()) host::destroy(&b->sceneObject());
    creatingBuildable.reset();
}

void TestVMAnim::scrollBuilds(int32_t ofs) {
    std::erase_if(Buildable::prefabs, [](const host::Ref<Buildable>& r) { return !r; });
    int32_t n = static_cast<int32_t>(Buildable::prefabs.size());
    if (n == 0) return;  // nothing to choose from
    // The remainder keeps the sign of its left side, so n is added before the second one. With 5
    // templates, index 0 and ofs -1: -1 % 5 is -1, plus 5 gives 4, the last template.
    curBuildable = ((curBuildable + ofs) % n + n) % n;
    refreshBuildableSelection();
}

// Replaces the current preview with a copy of the chosen template. With no templates left
// creatingBuildable stays empty, which the other methods take as nothing to place.
void TestVMAnim::refreshBuildableSelection() {
    if (Buildable* old = creatingBuildable.get()) host::destroy(&old->sceneObject());
    creatingBuildable.reset();
    std::erase_if(Buildable::prefabs, [](const host::Ref<Buildable>& r) { return !r; });
    if (Buildable::prefabs.empty()) return;
    // The list may have shrunk since the index was chosen: index 4 with 3 templates left becomes
    // 2.
    curBuildable = std::clamp<int32_t>(curBuildable, 0, static_cast<int32_t>(Buildable::prefabs.size()) - 1);
    Buildable* tmpl = Buildable::prefabs[static_cast<size_t>(curBuildable)].get();
    host::SceneObject* copy = host::instantiate(tmpl->sceneObject());
    // Woken at once so its saved-object part exists before it is taken off the saved list; hidden
    // until the preview first finds a surface.
    copy->setActive(true);
    Buildable* preview = copy->getComponent<Buildable>();
    creatingBuildable = preview;
    preview->onPlayerStartedPlacing();
    // With its colliders on, the preview could stop its own placement ray and fill its own free
    // space. tryToPlaceCreatingObjectOnGround switches them on again.
    setCollidersState(copy, false);
    copy->setActive(false);
    UIBuilding::showForSafe(preview);
}

void TestVMAnim::ensureHasCreatingBuildable() {
    if (!creatingBuildable) refreshBuildableSelection();
}

void TestVMAnim::refreshBuildableRequirementsAndCounts() {
    if (Buildable* b = creatingBuildable.get()) UIBuilding::showForSafe(b);
}

bool TestVMAnim::isBuildingNow(SharedPrefabCode c) const {
    Buildable* b = creatingBuildable.get();
    return b && b->code == c;
}

void TestVMAnim::setCollidersState(host::SceneObject* go, bool b) {
    if (!go) return;
    for (host::Collider* c : go->getComponentsInChildren<host::Collider>(true)) c->setEnabled(b);
}

// ---------------------------------------------------------------------------------------------
// The preview

void TestVMAnim::runPlaceOnGroundFor(host::SceneObject* place_go, float ofsY, Vector3 originalSize) {
    // Last frame's results are cleared first, so every early way out leaves "not placeable"
    // behind. The placing methods and isPlaceHiddenFromCamera read these fields later instead of
    // casting the preview ray again.
    bPlaceOnGroundOkPos = false;
    bBuildingBlockedByEnemyProximity = false;
    lastPlaceResult = CanPlaceOnResult::Not;
    lastPlaceSurface.reset();
    if (!place_go) return;
    host::Camera* c = cam.get();
    host::RaycastHit hit;
    const bool found = c && host::Physics::raycast(c->viewportPointToRay(halves), &hit, kPlaceRayLength,
                                                   ViewWeapon::mask_shootRay, host::TriggerPolicy::Ignore);
    host::Collider* hitCol = found ? hit.collider.get() : nullptr;
    if (hitCol) lastPlaceResult = canPlaceOn(hitCol);
    const int snap = static_cast<int>(lastPlaceResult);
    // This rests on the order of the enum: the snap values must stay at Snap_WallToWall or after
    // it, with Not and Ok before it.
    const bool isSnap = snap >= static_cast<int>(CanPlaceOnResult::Snap_WallToWall);
    // Plain ground must be flat enough, but a snap takes its pose from the piece that was hit, so
    // the upright face of a wall passes too. On a miss or a refusal the object is not moved, only
    // coloured red.
    if (hitCol && lastPlaceResult != CanPlaceOnResult::Not &&
        (Vector3::dot(Vector3::up(), hit.normal) > kUpwardsDot || isSnap)) {
        // Comes before the free-space test, because isFreeSpace reads the centre and rotation from
        // the object itself.
        placeAt(*place_go, ofsY, hit, *hitCol);
        place_go->setActive(true);
        lastPlacePoint = hit.point;
        lastPlaceSurface = hitCol;
        if (AI_Target::isAnyAliveAIWithinRange(hit.point, kNearAnyCharacter) ||
            AI_Target::isAnyAlivePlayerEnemyWithinRange(hit.point, kNearEnemy))
            bBuildingBlockedByEnemyProximity = true;
        else
            bPlaceOnGroundOkPos = isFreeSpace(*place_go, originalSize, hitCol);
    }
    Colorizer::colorizeAllMaterials(*place_go, bPlaceOnGroundOkPos ? host::Color::green() : host::Color::red());
}

// Poses the object for lastPlaceResult, which must have been set for this same collider. Snapped
// poses are built from the hit piece's own axes and its originalSize, so pieces line up whichever
// way the first one was turned. The x size is used in both floor directions, so floor tiles are
// taken as square.
void TestVMAnim::placeAt(host::SceneObject& place_go, float ofsY, const host::RaycastHit& hit, host::Collider& hitCol) {
    host::Transform& t = place_go.transform();
    host::Transform& C = hitCol.transform();
    Buildable* B = buildableOf(&hitCol);
    const Vector3 bSize = B ? B->originalSize : Vector3::zero();
    const float sx = bSize.x, sy = bSize.y;
    const Vector3 p = C.inverseTransformPoint(hit.point);
    const Vector3 pos = C.position();
    const Quaternion rot = C.rotation();
    switch (lastPlaceResult) {
        case CanPlaceOnResult::Ok:
            t.setRotation(Quaternion::euler(0, currentPlacingRotation, 0));
            t.setPosition(hit.point + Vector3::up() * ofsY);
            break;
        case CanPlaceOnResult::Snap_WallToWall: {
            t.setRotation(rot);
            // On a wall 3 high, a hit more than 2.25 above its origin stacks the new wall; a lower
            // one attaches it at the side.
            if (p.y > 0.75f * sy) {
                t.setPosition(pos + C.up() * sy);  // stacked on top
                break;
            }
            const float s = p.x > 0 ? 1.0f : -1.0f;
            if (placeRotSide == PlaceModeRotExtra::Default) {
                t.setPosition(pos + C.right() * (s * sx));  // side by side
            } else {
                // A corner needs a quarter turn and half a width along both axes of the hit wall.
                // With sx 2 and a hit at positive x, OnSide moves 1 right and 1 forward,
                // OppositeSide 1 right and 1 back.
                const float a = placeRotSide == PlaceModeRotExtra::OnSide ? 1.0f : -1.0f;
                t.rotate({0, a * 90.0f, 0}, host::Transform::Space::Self);
                t.setPosition(pos + C.right() * (s * sx) * 0.5f + C.forward() * (s * a * sx) * 0.5f);  // a corner
            }
            break;
        }
        case CanPlaceOnResult::Snap_FloorToWall: {
            // The floor goes out from the face that was hit, +1 for the front and -1 for the back.
            // With sx 2 and sy 3 it ends up 3 up and 1 out.
            const float d = signOf(Vector3::dot(C.forward(), hit.normal));
            t.setRotation(rot);
            t.setPosition(pos + C.up() * sy + C.forward() * (d * sx) * 0.5f);
            break;
        }
        case CanPlaceOnResult::Snap_FloorToFloor:
        case CanPlaceOnResult::Snap_WallToFloor: {
            float kx = 0, kz = 0;
            // The larger offset picks the nearest edge and the other factor stays 0, so nothing is
            // set diagonally. A hit at x -0.7, z 0.3 gives kx -1, kz 0: with sx 2 the next tile
            // goes 2 to the left.
            const bool alongX = std::abs(p.x) > std::abs(p.z);
            (alongX ? kx : kz) = signOf(alongX ? p.x : p.z);
            t.setRotation(rot);
            if (lastPlaceResult == CanPlaceOnResult::Snap_FloorToFloor) {
                t.setPosition(pos + C.forward() * (kz * sx) + C.right() * (kx * sx));  // the next tile
                break;
            }
            if (alongX) t.rotate({0, 90.0f, 0}, host::Transform::Space::Self);
            Buildable* preview = creatingBuildable.get();
            host::Camera* c = cam.get();
            // A camera more than 0.5 below the hit point looks at the floor from beneath, so the
            // wall is lowered by its own height to hang under it. Otherwise it stands on the floor
            // with h 0.
            const float h = c && c->transform().position().y < hit.point.y - 0.5f && preview ? -preview->originalSize.y : 0.0f;
            t.setPosition(pos + C.forward() * (kz * sx) * 0.5f + C.right() * (kx * sx) * 0.5f + C.up() * h);
            break;
        }
        case CanPlaceOnResult::Snap_LadderToWall: {
            const float d = signOf(Vector3::dot(C.forward(), hit.normal));
            t.setRotation(rot);
            t.setPosition(pos + C.forward() * (d * sx) * 0.1f);
            break;
        }
        case CanPlaceOnResult::Not: break;
    }
}

// Tells whether the object, already in its final pose, overlaps something that forbids placing.
// Only Workbenches and Buildables can refuse it; other colliders are passed over. The exceptions
// below let neighbouring pieces touch and depend on what was hit and what is being built.
bool TestVMAnim::isFreeSpace(host::SceneObject& place_go, Vector3 originalSize, host::Collider* hitCol) {
    Buildable* B = buildableOf(hitCol);
    Buildable* F = isFloor(B) ? B : nullptr;
    Buildable* W = B && B->code == SharedPrefabCode::Buildable_WoodenWall ? B : nullptr;
    // The box is scaled down so that pieces which merely touch do not count as overlapping. A size
    // of 2 is tested as 0.9 on a floor, 0.96 on other plain ground and 0.8 for the remaining
    // snaps.
    const float k = F ? 0.45f : lastPlaceResult == CanPlaceOnResult::Ok ? 0.48f : 0.4f;
    const int n = host::Physics::overlapBoxNonAlloc(freeSpaceCentre(place_go), originalSize * k, buffer64,
                                                    place_go.transform().rotation());
    const bool previewIsWall =
        isBuildingNow(SharedPrefabCode::Buildable_WoodenWall) || isBuildingNow(SharedPrefabCode::Buildable_WoodenWindow);
    const float placeY = place_go.transform().position().y;
    for (int i = 0; i < n; ++i) {
        host::Collider* c = buffer64[static_cast<size_t>(i)];
        buffer64[static_cast<size_t>(i)] = nullptr;  // the buffer is borrowed for this query only
        if (!c || c == hitCol) continue;
        if (&c->sceneObject() == &place_go) continue;  // the preview's own parts are switched off anyway
        if (c->getComponent<Workbench>()) return false;
        Buildable* b2 = c->getComponent<Buildable>();
        if (!b2 || b2 == F) continue;
        const float y2 = b2->transform().position().y;
        // Floors level with the one that was hit, or higher, are ignored. With F at 1.0, a floor
        // at 0.96 is skipped because 1.01 reaches 1.0; one at 0.9 goes on to the tests below.
        if (F && isFloor(b2) && y2 + 0.05f >= F->transform().position().y) continue;
        if (lastPlaceResult == CanPlaceOnResult::Snap_LadderToWall) {
            if (b2 == W) continue;
            // A ladder on a window has no wall; the hit window's height stands in for it.
            const float wallY = W ? W->transform().position().y : B ? B->transform().position().y : placeY;
            if (isFloor(b2) && y2 <= wallY + 0.05f) continue;
        }
        // What is left blocks everything except walls and windows. Those may cut into a floor that
        // lies at most 0.01 above their own position, so a wall can stand where several tiles
        // meet.
        if (!previewIsWall) return false;
        if (!isFloor(b2)) return false;
        if (y2 > placeY + 0.01f) return false;
    }
    return true;
}

// Layer 0 takes any object. The buildable layer takes only a preview with storage while building,
// or a carried object when not building.
bool TestVMAnim::canPlaceOnLayer(int layer) const {
    if (layer == 0) return true;
    if (layer != layer_buildable) return false;
    if (bBuilding) {
        Buildable* b = creatingBuildable.get();
        return b && b->hasStorageInventory();
    }
    return static_cast<bool>(carrying);
}

bool TestVMAnim::canPlaceOnObject(host::Collider* col) const {
    return !(col && col->getComponent<Workbench>());
}

// Chooses how the object would attach to the surface. Snaps are tried first and need a building
// preview; without one the answer is Ok or Not. A floor that gave no snap takes any object,
// whatever its layer.
CanPlaceOnResult TestVMAnim::canPlaceOn(host::Collider* col) const {
    if (!col) return CanPlaceOnResult::Not;
    Buildable* b = buildableOf(col);
    if (Buildable* preview = creatingBuildable.get(); preview && b) {
        const bool bWall = b->isGenericWallType();
        if (preview->isGenericWallType()) {
            if (bWall) return CanPlaceOnResult::Snap_WallToWall;
            if (isFloor(b)) return CanPlaceOnResult::Snap_WallToFloor;
        } else if (isFloor(preview)) {
            if (bWall) return CanPlaceOnResult::Snap_FloorToWall;
            if (isFloor(b)) return CanPlaceOnResult::Snap_FloorToFloor;
        } else if (preview->code == SharedPrefabCode::Buildable_WoodenLadder && bWall) {
            return CanPlaceOnResult::Snap_LadderToWall;
        }
    }
    if (isFloor(b) || (canPlaceOnLayer(col->sceneObject().layer()) && canPlaceOnObject(col))) return CanPlaceOnResult::Ok;
    return CanPlaceOnResult::Not;
}

// ---------------------------------------------------------------------------------------------
// Placing a building

void TestVMAnim::tryToPlaceCreatingObjectOnGround() {
    // Relies on the last preview and does not test the place again. The costs are checked, then
    // taken, and only then is the object released into the world, so a failed check leaves
    // inventory and preview as they were.
    Buildable* b = creatingBuildable.get();
    if (b && bPlaceOnGroundOkPos) {
        UIBuilding* panel = UIBuilding::Singleton.get();
        if (panel) panel->checkRequirements(CheckRequirementsMode::OnlyCheck);
        if (panel && panel->bRequirementsMet) {
            panel->takeRequirementsFromInventory();
            host::SceneObject& go = b->sceneObject();
            go.transform().setParent(nullptr, true);
            Colorizer::decolorizeAllMaterials(go);
            setCollidersState(&go, true);
            b->onPlacedOnGround();
            PlayerExpSkillsEvents::onPlayerPlacedBuildableOnGround(this, b);
            // Only the handle is dropped: the object now belongs to the world, and leaving
            // building mode must not destroy it. The next updateBuildingLogic makes a new preview
            // of the same kind.
            creatingBuildable.reset();
            panel->checkRequirements(CheckRequirementsMode::OnlyCheck);
            PlayerAudio::playBuildSuccessSafe();
            return;
        }
        // Nothing is taken and nothing is placed.
        logYellowItalic("You do not have enough items to build it.");
        if (panel) panel->checkRequirements(CheckRequirementsMode::PrintMissingStuff);
        if (timeUntilShowNextMaterialsForAd <= 0.1f)
            if (UIMessageBox* box = UIMessageBox::Singleton.get()) {
                // The answer comes after this call has ended, so the callbacks hold a Ref and test
                // it in case the player object is gone.
                host::Ref<TestVMAnim> self(this);
                box->showMessageBox(
                    false, "Free bonus!",
                    "Would you like to get some extra building materials (including wood, etc) so you can build "
                    "more with hammer, for watching a short video ad?",
                    [self] {
                        if (TestVMAnim* p = self.get()) p->extraMaterials_yes();
                    },
                    [self] {
                        if (TestVMAnim* p = self.get()) p->extraMaterials_no();
                    },
                    "Yes", "No");
            }
        PlayerAudio::playBuildFailedSafe();
        return;
    }
    // Only this reason is given in words; a bad surface or a lack of space shows in the red
    // preview and the failure sound.
    if (bBuildingBlockedByEnemyProximity) logYellowItalic("You can't build when enemy is so near.");
    PlayerAudio::playBuildFailedSafe();
}

// Casts its own, longer ray with mask 1, which meets layer 0 only, so nothing is spawned on the
// buildable layer. Clearing bPlaceOnGroundOkPos also voids the last preview result until the
// preview runs again.
void TestVMAnim::trySpawnTree(SharedPrefabCode cd) {
    bPlaceOnGroundOkPos = false;
    host::Camera* c = cam.get();
    host::RaycastHit hit;
    if (!c || !host::Physics::raycast(c->viewportPointToRay(halves), &hit, kTreeRayLength, 1, host::TriggerPolicy::Ignore))
        return;
    // A dot product of 0.5 is a slope of 60 degrees; that steep or steeper, nothing is spawned.
    if (Vector3::dot(hit.normal, Vector3::up()) <= 0.5f) return;
    if (LoadableObject* lo = PrefabCachingSystem::instantiateLoadableObject(cd, hit.point))
        DestroyableBase::setHealthSafe(&lo->sceneObject(), 1);
}

// ---------------------------------------------------------------------------------------------
// Carrying

void TestVMAnim::onCarryButton() {
    // Building with the hammer writes the same preview fields as carrying, so the two are kept
    // apart here. A second press puts the object down; without a valid place it stays carried.
    if (hasInHand(ItemType::WP_Hammer)) return;
    if (carrying) {
        tryToPlaceCarryingObjectOnGround();
        return;
    }
    // The offer is checked here too: the crosshair may have moved on in this very frame.
    if (!DynamicCrosshairController::hasCarryAvailableSafe()) return;
    InteractionableBase* p = DynamicCrosshairController::getLastCrosshairInteractionable();
    if (!p) return;
    carrying = p;
    carryPickupPos = p->transform().position();
    carryPickupRot = p->transform().rotation();
    // The object is held in front of the camera, where its colliders would stop the preview ray.
    setCollidersState(&p->sceneObject(), false);
    // The body may stand on the box's edge; left as its platform, the box would drag the player
    // along as it follows the view.
    if (CharacterMotorC* motor = ch.get())
        if (host::Transform* platform = motor->movingPlatform.activePlatform.get(); platform && platform->isChildOf(p->transform()))
            motor->movingPlatform.activePlatform.reset();
    setDefaultCarryObjectOffset();
    PlayerExpSkillsEvents::onPlayerBeganCarrying(this, p);
}

// The size passed is zero and stays zero under any scale, so isFreeSpace looks at the object's
// centre alone. Without a valid place the object returns to the front of the camera, even if the
// preview has just set it on a surface.
void TestVMAnim::updateCarryingPreview() {
    InteractionableBase* p = carrying.get();
    if (!p) return;
    runPlaceOnGroundFor(&p->sceneObject(), p->getPlacingOffset(), Vector3::zero());
    if (!bPlaceOnGroundOkPos) setDefaultCarryObjectOffset();
}

void TestVMAnim::setDefaultCarryObjectOffset() {
    InteractionableBase* p = carrying.get();
    host::Camera* c = cam.get();
    if (!p || !c) return;
    host::Transform& ct = c->transform();
    host::Transform& t = p->transform();
    t.setPosition(ct.position() + ct.forward() * kCarryAhead - ct.up() * kCarryBelow);
    t.setUp(ct.up());
    t.setForward(ct.forward());
}

void TestVMAnim::tryToPlaceCarryingObjectOnGround() {
    InteractionableBase* p = carrying.get();
    if (!p || !bPlaceOnGroundOkPos) return;
    host::SceneObject& go = p->sceneObject();
    // Asked while the object's colliders are still off; once on, they could stop the ray
    // themselves.
    if (isPlaceHiddenFromCamera()) {
        // Put down out of reach behind something: it goes back where it was picked up.
        go.transform().setPositionAndRotation(carryPickupPos, carryPickupRot);
    }
    go.transform().setParent(nullptr, true);
    Colorizer::decolorizeAllMaterials(go);
    setCollidersState(&go, true);
    carrying.reset();
}

// Looks for something standing between the camera and the chosen point. The chosen surface itself
// does not count, nor does a hit within 0.01 of the point: at a distance of 2.0, an obstacle at
// 1.2 hides the place and one at 1.995 does not.
bool TestVMAnim::isPlaceHiddenFromCamera() const {
    host::Camera* c = cam.get();
    if (!c) return false;
    const Vector3 from = c->transform().position();
    const Vector3 to = lastPlacePoint;
    const float dist = (to - from).magnitude();
    if (dist <= 1e-4f) return false;
    host::RaycastHit hit;
    if (!host::Physics::raycast(from, (to - from) / dist, &hit, dist, ViewWeapon::mask_shootRay,
                                host::TriggerPolicy::Ignore))
        return false;
    return hit.collider.get() != lastPlaceSurface.get() && hit.distance < dist - 0.01f;
}

bool TestVMAnim::isCarryingNow() const {
    return static_cast<bool>(carrying);
}

// ---------------------------------------------------------------------------------------------
// Putting held items down

void TestVMAnim::placeCurrentItemOnGround() {
    placeCurrentItemOnGround_singleCharge();
    bAmmoGuiDirty = true;
}

// Puts down one charge of the held item. From 3 charges the hand keeps 2 and the copy gets 1; with
// 1 or 0 there is nothing to split, so the item itself goes down.
void TestVMAnim::placeCurrentItemOnGround_singleCharge() {
    ViewWeapon* w = wpn.get();
    if (!w) return;
    if (w->curClipSize < 2) {
        placeCurrentItemOnGround_wholeWeaponWithClip();
        return;
    }
    --w->curClipSize;
    w->refreshLinkedUI();
    host::SceneObject* copyObj = host::instantiate(w->sceneObject(), w->transform().position(), w->transform().rotation());
    copyObj->setActive(true);
    ViewWeapon* copy = copyObj->getComponent<ViewWeapon>();
    Colorizer::decolorizeAllMaterials(*copyObj);
    // The copy comes from the item in the hand, so count, owner and slot are set afresh before it
    // counts as placed. A shared slot would tie two items to one inventory place.
    copy->curClipSize = 1;
    copy->setOwner(nullptr);
    copy->linkedUISlot.reset();
    copy->onPlacedOnGround();
}

// The item is released and not destroyed, so w stays usable to the end. Both weapon handles are
// cleared so that the item on the ground is neither held nor drawn again.
void TestVMAnim::placeCurrentItemOnGround_wholeWeaponWithClip() {
    ViewWeapon* w = wpn.get();
    if (!w) return;
    w->transform().setParent(nullptr, true);
    Colorizer::decolorizeAllMaterials(w->sceneObject());
    w->setOwner(nullptr);
    w->onPlacedOnGround();
    if (UICanvasGridInventories* inv = UICanvasGridInventories::Singleton.get()) inv->handlePlayerPlacedItemOnGround(w);
    wpn.reset();
    if (targetActivateWeapon == w) targetActivateWeapon.reset();
}

// Forgets the item wherever it stands in a weapon change: wanted, held or being drawn. In the last
// two cases the state returns to None, so the hands do not go on with a missing weapon.
void TestVMAnim::onItemTakenOut(UIGridObject* obj) {
    ViewWeapon* item = obj ? obj->weapon.get() : nullptr;
    if (!item) return;
    if (targetActivateWeapon == item) targetActivateWeapon.reset();
    if (wpn == item) {
        wpn.reset();
        wpState = WeaponState::None;
        myPlay("No_Weapon", -1.0f);
    }
    if (nextWeapon == item && wpState == WeaponState::Starting) {
        wpState = WeaponState::None;
        myPlay("No_Weapon", -1.0f);
    }
    // lateUpdate does the redraw, so several changes in one frame cost a single refresh.
    bAmmoGuiDirty = true;
}
