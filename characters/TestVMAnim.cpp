/*
 * Sets up the player, hands it items, moves it, saves and loads it, and runs its frame step. awake
 * publishes Singleton; start builds the camera rig and then runs finishStart, at once or when the
 * map's module scenes are in, which takes up a loaded game, a game mode or a new game. Items given
 * by type or name end in giveInternal, which puts them in the inventory or drops them in the
 * world. writeToFile, skipRecord and readFromFile follow one record layout and must change
 * together. update works by comparing state each frame, for example the held weapon with the
 * wanted one.
 */
#include "characters/TestVMAnim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ai/AI_Soldier.h"
#include "ai/SpawnPoint.h"
#include "ai/TrafficSystem.h"
#include "ai/ZombieSpawnPoint.h"
#include "characters/CharacterMotorC.h"
#include "characters/DynamicCrosshairController.h"
#include "characters/FPSInputControllerC.h"
#include "characters/PlayerHealth.h"
#include "characters/PlayerSettings.h"
#include "characters/TeamRelations.h"
#include "characters/TouchInputCanvas.h"
#include "environment/GrassGeneratorForMeshWorld.h"
#include "environment/LightingQualitySwitcher.h"
#include "environment/TimeOfDay.h"
#include "environment/TreeBillboard.h"
#include "foundation/CanvasLoadingScreen.h"
#include "foundation/Extensions.h"
#include "foundation/GameMode_Base.h"
#include "foundation/SaveLoad.h"
#include "host/anim/Animation.h"
#include "host/audio/AudioSource.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/nav/NavMesh.h"
#include "host/physics/Physics.h"
#include "host/physics/Rigidbody.h"
#include "host/render/Camera.h"
#include "items/GroundItemsSpawner.h"
#include "items/OffsetsBase.h"
#include "items/ViewBobbing.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"
#include "ui/common/UIScaler.h"
#include "ui/hud/HUDWidgets.h"
#include "ui/hud/UIGameLog.h"
#include "ui/hud/UITakenItems.h"
#include "ui/inventory/UICanvasGridInventories.h"
#include "ui/inventory/UIGridInventory.h"
#include "ui/inventory/UIGridObject.h"
#include "ui/menus/LocationNames.h"

using host::Vector3;

HOST_REGISTER(TestVMAnim)

namespace {

// A fresh draw of 0..99 that succeeds 49 times in 100.
bool roll() {
    return host::Random::range(0, 100) >= TestVMAnim::kRollSucceedsFrom;
}

std::string vec3Text(Vector3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", v.x, v.y, v.z);
    return buf;
}

std::string quatText(host::Quaternion q) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "(%.5f, %.5f, %.5f, %.5f)", q.x, q.y, q.z, q.w);
    return buf;
}

bool postToLog(const std::string& text) {
    return UIGameLog::addLogEntrySafe(text, host::Color::white(), host::FontStyle::Normal, nullptr, false);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation and start

void TestVMAnim::awake() {
    awakeAITarget();
    // Published at creation as well as at start: the inventory and the HUD reach the player from
    // the moment it exists.
    Singleton = this;
    audioSrc = getComponent<host::AudioSource>();
    if (!audioSrc) audioSrc = &sceneObject().addComponent<host::AudioSource>();
    layer_buildable = host::LayerMask::nameToLayer("Buildable");
}

void TestVMAnim::onDestroy() {
    // If another player has been created meanwhile, its awake has already taken Singleton, and the
    // old one's end must not clear it.
    if (Singleton == this) Singleton.reset();
    AI_Target::onDestroy();
}

// Builds the hierarchy the view depends on. cameraContainer hangs under the motor and carries two
// branches: viewmodelContainer with this body and its hands, and bobbingContainer with the main
// camera. Bobbing can so move the camera without moving the hands' container. A missing camera,
// motor, animation or bone is passed over, and the remaining parts are still built.
void TestVMAnim::buildRig() {
    host::Transform& self = transform();
    vb = &sceneObject().addComponent<ViewBobbing>();
    viewmodelContainer = host::createObject("viewmodelContainer");
    bobbingContainer = host::createObject("bobbingContainer");
    cameraContainer = host::createObject("cameraContainer");
    targetFov = fov_default;
    OffsetsBase::readOffsets();

    an = sceneObject().getComponentInChildren<host::Animation>(true);
    bone_handRight = TransformDeepChildExtension::FindDeepChild(self, "Bone49");
    bone_handLeft = TransformDeepChildExtension::FindDeepChild(self, "Bone27");
    bone_eyes = TransformDeepChildExtension::FindDeepChild(self, "Bone7");
    if (host::Transform* eyes = bone_eyes.get()) {
        // An extra child of the eye bone: it follows the bone but adds a constant turn, so
        // bone_eyes_fixed can be read directly as a corrected orientation.
        host::SceneObject* myEyes = host::createObject("MyEyes");
        myEyes->transform().setParent(eyes, false);
        myEyes->transform().setLocalPosition(Vector3::zero());
        myEyes->transform().setLocalEulerAngles({69.261f, -82.194f, -67.89301f});
        bone_eyes_fixed = &myEyes->transform();
    }

    viewmodelContainer->transform().setParent(&cameraContainer->transform(), false);
    viewmodelContainer->transform().setLocalPosition(Vector3::zero());
    self.setParent(&viewmodelContainer->transform(), true);
    if (host::Animation* a = an.get()) a->play("No_Weapon");
    curAnim = "No_Weapon";

    setMoveType(MoveType::Character);
    setMoveStance(MoveStance::Stand);

    host::Transform& bob = bobbingContainer->transform();
    bob.setParent(&cameraContainer->transform(), false);
    bob.setLocalPosition(Vector3::zero());
    bob.setLocalRotation(host::Quaternion::identity());
    bob.setLocalScale(Vector3::one());
    if (host::Camera* c = cam.get()) c->transform().setParent(&bob, true);
    if (CharacterMotorC* motor = ch.get()) cameraContainer->transform().setParent(&motor->transform(), false);
    if (!handsMeshObject)
        if (host::Transform* m = TransformDeepChildExtension::FindDeepChild(self, "mesh_Hands")) handsMeshObject = &m->sceneObject();
    buildViewModelCamera();

    // Runs the lerps through 20 steps of 0.25, a total of 5, so that the view has moved towards
    // its targets before the first frame instead of gliding there in front of the player.
    for (int i = 0; i < 20; ++i) {
        updateCameraLerps(0.25f);
        updateViewHeightLerp(0.25f);
    }
}

void TestVMAnim::buildViewModelCamera() {
    host::Camera* c = cam.get();
    // The second condition makes a repeated call harmless: it would otherwise put another camera
    // on top of the first.
    if (!c || viewModelCam) return;
    // Rides on the main camera, so it follows the look, the bob and the aim pose, but keeps its own
    // field of view: zooming narrows the world, not the hands. It clears only the depth, so the hands
    // and the held item are never cut by a wall they reach into.
    host::SceneObject* o = host::createObject("ViewModelCamera");
    o->transform().setParent(&c->transform(), false);
    o->transform().setLocalPosition(Vector3::zero());
    o->transform().setLocalRotation(host::Quaternion::identity());
    host::Camera& vm = o->addComponent<host::Camera>();
    vm.setFieldOfView(kViewModelFov);
    vm.setNearClipPlane(0.01f);
    vm.setFarClipPlane(10.0f);
    vm.clearDepthOnly = true;
    // One step above the main camera, so the hands are drawn after the world and over its picture.
    vm.depth = c->depth + 1;
    vm.drawOnlyUnder = &viewmodelContainer->transform();
    viewModelCam = &vm;
}

void TestVMAnim::start() {
    // Comes before the start paths, so a loaded game, a game mode or a new game finds the default
    // relations and not those changed in an earlier game.
    TeamRelations::setDefaultTeamRelations();
    rayMaskDefaultHitbox = host::LayerMask::getMask({"Default", "Hitbox"});
    ViewWeapon::computeLayerMasks();  // a box may be carried before any item has started
    PlayerSettings::cacheSettings();
    Singleton = this;
    buildRig();
    // A map asks for its module scenes in the frame its player starts, and they come in with the
    // next frame's scene loads: the inventory that takes the kit or the saved grid, the pickup feed,
    // the crosshair. The rest of the start waits for them, or the kit would land on the ground.
    if (GameMapDef::modulesLoading()) {
        // A new game stands at its start already: what starts with the map, the population's
        // first fill among it, looks where the player is.
        if (!SaveLoad::isDuringGameRead() && !GameMode_Base::Singleton)
            if (SpawnPoint* sp = SpawnPoint::findSpawnByLocation(CanvasLoadingScreen::chosenSpawnPoint))
                setPosition(sp->transform().position());
        // finishStart then runs in a later frame. For a new game, startNewGame sets the position
        // once more, and only there are the spawn point's commands executed, so they do not run
        // twice.
        host::world().startRoutine(*this, finishStartOnceModulesAreIn());
    } else {
        finishStart();
    }
}

host::Routine TestVMAnim::finishStartOnceModulesAreIn() {
    host::Wait loaded = host::until([] { return !GameMapDef::modulesLoading(); });
    co_await loaded;
    finishStart();
}

void TestVMAnim::finishStart() {
    // Read before the start is chosen: continuing the save clears it, and the base attack of a
    // loaded game still has to be announced below.
    bool bReadingSave = SaveLoad::isDuringGameRead();
    std::string welcome;
    // One start is chosen in this order: a loaded game, then a game mode, then a new game. Only
    // the new game leaves a welcome text, so the other two paths keep the local empty.
    if (bReadingSave) {
        SaveLoad::continueLoadingGame();
    } else if (GameMode_Base* mode = GameMode_Base::Singleton.get()) {
        mode->handlePlayerSpawn(this);
    } else {
        startNewGame();
        welcome = delayedMessageToPost;
    }

    ZombieSpawnPoint::setupRandomSpawnFlavour();
    host::NavMesh::setPathfindingIterationsPerFrame(500);
    if (PlayerHealth* health = PlayerHealth::Singleton.get()) health->onRespawn();
    // Has to follow the choice of start above, which is what moves the player; taken earlier it
    // would hold the place from before the spawn.
    lastRespawnPos = getPositionSafe();
    setupCoverSample();
    if (host::Camera* c = cam.get()) tag_head = &c->transform();
    if (TrafficSystem* traffic = TrafficSystem::Singleton.get()) traffic->onPlayerSpawn(this);
    if (GrassGeneratorForMeshWorld* grass = GrassGeneratorForMeshWorld::Singleton.get()) grass->onGameReady();
    UIScaler::resetUIScale();
    BillboardManager::doForcedUpdateFramesSafe(1000);  // the opening view sorted at once
    UILevelBar::updateLevelBarSafe();
    bAmmoGuiDirty = true;
    LightingQualitySwitcher::refreshSafe();
    // Sets the message even when welcome is empty, which drops a text left by the steps above.
    // update does the posting.
    delayedMessageToPost = welcome;
    delayedMessageToPost2 = "Please open <color=blue>Quest Log</color> (book icon) to view your missions";
    if (bReadingSave) announceBaseAttack();
}

std::string TestVMAnim::welcomeText(SpawnRole role, const std::string& locationText) {
    return "Welcome to game. You are <color=green>" + host::enumName(role) + "</color> and spawn at <color=green>" +
           locationText + "</color>!";
}

void TestVMAnim::startNewGame() {
    SpawnLocation location = CanvasLoadingScreen::chosenSpawnPoint;
    SpawnRole role = CanvasLoadingScreen::chosenSpawnRole;
    host::Log::info("New game; spawnPoint " + host::enumName(location) + ", role " + host::enumName(role));
    SpawnPoint* sp = SpawnPoint::findSpawnByLocation(location);
    std::string locationText;
    // With an unknown location a random spawn point stands in for it. If there is none at all, the
    // player stays where it is and no spawn commands run, but the items below are still given.
    if (!sp) {
        host::Log::error("Spawn with code not found - " + host::enumName(location));
        sp = SpawnPoint::getRandomSpawn();
        locationText = "unknown location";
    } else {
        locationText = LocationNames::toName(location);
    }
    if (sp) {
        setPosition(sp->transform().position());
        sp->executeSpawnCommands(this);
    }
    giveWeapon(ItemType::SleepingBag, 1);
    giveRoleKit(role);
    // The upper end is exclusive, so a lucky draw gives 1 to 5. The lighter has a draw of its own:
    // a player may start with both, one or neither.
    if (roll()) giveWeapon(ItemType::Matchbox, host::Random::range(1, 6));
    if (roll()) giveWeapon(ItemType::Lighter, host::Random::range(1, 6));
    delayedMessageToPost = welcomeText(role, locationText);
}

void TestVMAnim::giveWithAmmo(ItemType t, int32_t count, int32_t ammo) {
    giveWeapon(t, count);
    giveAmmoFor(t, ammo);
}

// Adds the role's items to the sleeping bag and fire starters that startNewGame hands out for
// every role. NotSet adds nothing.
void TestVMAnim::giveRoleKit(SpawnRole role) {
    using I = ItemType;
    switch (role) {
        case SpawnRole::Civilian:
            giveWeapon(I::Medical_Pills, 1);
            if (roll()) giveWeapon(I::MetalPipe, 1);
            if (roll()) giveWeapon(I::Food_Bread, 1);
            if (roll()) giveWeapon(I::Food_CampingBeans, 2);
            // Draws of 81 to 99 give the axe, which is 19 in 100; the other 81 give the knife.
            // Exactly one of the two is handed out.
            giveWeapon(host::Random::range(0, 100) >= 81 ? I::WP_Fire_Axe : I::WP_Tanto_Knife, 1);
            giveWithAmmo(I::WP_Makarov, 1, 60);
            break;
        case SpawnRole::Sniper: giveWithAmmo(I::WP_AWP_Sniper, 1, 220); break;
        case SpawnRole::Builder:
            giveWeapon(I::WP_Hammer, 1);
            giveWeapon(I::HeavyWrench, 1);
            giveWeapon(I::WP_Fire_Axe, 1);
            giveWeapon(I::Wood, 355);
            giveWeapon(I::MetalPipe, 8);
            giveWeapon(I::MetalSheet, 25);
            giveWeapon(I::Stone, 45);
            break;
        case SpawnRole::Soldier:
            giveWeapon(I::WP_SMG, 1);
            giveWeapon(I::Ammo_SMG, 320);
            giveWeapon(I::Grenade_Pineapple, 5);
            break;
        case SpawnRole::Medic:
            giveWeapon(I::WP_Tanto_Knife, 1);
            giveWeapon(I::Medical_Bandage, 10);
            giveWeapon(I::Medical_Pills, 4);
            giveWeapon(I::Medical_Medkit, 2);
            giveWithAmmo(I::WP_Makarov, 1, 150);
            break;
        case SpawnRole::Cook:
            giveWeapon(I::WP_Tanto_Knife, 1);
            giveWeapon(I::Meat_Raw, 15);
            giveWeapon(I::Meat_Cooked, 25);
            giveWeapon(I::Food_Corn, 25);
            giveWeapon(I::Food_Sausage, 25);
            giveWeapon(I::Food_Bread, 25);
            giveWeapon(I::Food_CampingBeans, 25);
            break;
        case SpawnRole::Hunter:
            giveWeapon(I::WP_Crossbow, 1);
            giveWeapon(I::Ammo_Bolt, 150);
            giveWeapon(I::Wing_Raw, 5);
            giveWeapon(I::Bone, 5);
            giveWeapon(I::Meat_Raw, 15);
            break;
        case SpawnRole::Bazooker:
            giveWeapon(I::WP_Bazooka, 1);
            giveWeapon(I::Ammo_Rocket, 45);
            break;
        case SpawnRole::NotSet: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Character base

void TestVMAnim::setPosition(Vector3 p) {
    // With a motor, this body hangs below it in the rig, so the motor has to move for the camera
    // and the hands to come along. Moving this transform would only shift the body inside the rig.
    if (CharacterMotorC* motor = ch.get())
        motor->transform().setPosition(p);
    else
        transform().setPosition(p);
}

bool TestVMAnim::applyDamage(DamageType damageType, AI_Target* attacker, int32_t damage, const host::Ray& r,
                             const host::RaycastHit& h, host::Collider* c, host::SceneObject* go) {
    if (!bIsAlive) return false;
    // PlayerHealth decides what the hit does. The result is false for a dead player and for a
    // living one alike, so a caller cannot tell from it whether damage was taken.
    if (PlayerHealth* health = PlayerHealth::Singleton.get()) health->applyDamage(damageType, attacker, damage, r, h, c, go);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Giving items

void TestVMAnim::giveWeapon(ItemType t, int32_t count) {
    WeaponManager* wm = WeaponManager::Singleton.get();
    if (!wm) {
        bAmmoGuiDirty = true;
        return;
    }
    // Grenades become separate items of count 1, other things one item with the whole count: 5
    // grenades make five instances, 320 rounds of ammunition make one stack.
    if (wm->isGrenade(t)) {
        for (int32_t i = 0; i < count; ++i) giveInternal(wm->instantiateWeaponByType(t), 1);
    } else {
        giveInternal(wm->instantiateWeaponByType(t), count);
    }
}

void TestVMAnim::giveWeapon(const std::string& itemName, int32_t count) {
    WeaponManager* wm = WeaponManager::Singleton.get();
    // Without a manager giveInternal receives null, gives nothing and only marks the ammo display
    // for a refresh.
    giveInternal(wm ? wm->instantiateWeaponByName(itemName) : nullptr, count);
}

void TestVMAnim::giveAmmoFor(ItemType t, int32_t count) {
    WeaponManager* wm = WeaponManager::Singleton.get();
    if (!wm) return;
    // None stands for an item without ammunition, such as may be passed by giveWithAmmo or
    // executeGive; then nothing is given.
    ItemType ammo = wm->findAmmoFor(t);
    if (ammo != ItemType::None) giveWeapon(ammo, count);
}

void TestVMAnim::executeGive(GiveItem* giveItem) {
    if (!giveItem) return;
    giveWeapon(giveItem->type, giveItem->count);
    if (giveItem->ammoToGive <= 0) return;
    WeaponManager* wm = WeaponManager::Singleton.get();
    // A grenade counts as its own ammunition, so the extra amount is given as more grenades: a
    // count of 2 with 3 as ammoToGive makes 5.
    if (wm && wm->isGrenade(giveItem->type))
        giveWeapon(giveItem->type, giveItem->ammoToGive);
    else
        giveAmmoFor(giveItem->type, giveItem->ammoToGive);
}

// Last step of every gift. The new instance is hidden, gets its count, is shown in the pickup feed
// and is offered to the inventory; if that is missing or refuses it, the item is laid into the
// world. A null instance is accepted and leaves only the display refresh.
void TestVMAnim::giveInternal(ViewWeapon* inst, int32_t count) {
    if (inst) {
        inst->sceneObject().setActive(false);
        // A weapon with a clip keeps the rounds its template holds.
        if (!inst->isWeaponWithClip()) inst->setCount(count);
        // Told before the inventory is tried, so an item that ends up on the ground appears in the
        // feed as well.
        if (UITakenItems* feed = UITakenItems::Singleton.get()) feed->addItem(inst);
        UICanvasGridInventories* inv = UICanvasGridInventories::Singleton.get();
        if (!inv || !inv->addToPlayerInv(inst)) {
            // Dropped beside the player rather than lost.
            host::Transform& body = ch ? ch->transform() : transform();
            // One unit up and one to the left of the body. The motor's right axis is used when
            // there is one, matching the position from getPositionSafe.
            inst->transform().setPosition(getPositionSafe() + Vector3::up() - body.right());
            // Rigid body and colliders come before the activation, so the item is solid from the
            // moment it appears.
            inst->ensureHasRigidBody();
            inst->enableAllColliders();
            inst->sceneObject().setActive(true);
        }
    }
    bAmmoGuiDirty = true;
}

void TestVMAnim::giveMeleeWeapons() {
    if (!WeaponManager::Singleton) return;
    giveWeapon(std::string("wp_IceAxe"), 1);
    giveWeapon(std::string("wp_bocoSword"), 1);
}

void TestVMAnim::giveCustomizableWeapons() {
    if (!WeaponManager::Singleton) return;
    for (const char* n : {"wp_smg1", "WP_Galil SR", "WP_G36C", "WP_colt", "WP_M14_Sniper", "WP_SubmachineGun"})
        giveWeapon(std::string(n), 1);
}

void TestVMAnim::giveItemSMG1() {
    if (WeaponManager::Singleton) giveWeapon(std::string("wp_smg1"), 1);
}

void TestVMAnim::giveItemIceAxe() {
    if (WeaponManager::Singleton) giveWeapon(std::string("wp_iceaxe"), 1);
}

void TestVMAnim::addExp(int32_t v) {
    if (UITakenItems* feed = UITakenItems::Singleton.get()) feed->addExp(v);
    skills.addExperience(v);
}

// ---------------------------------------------------------------------------------------------
// Sounds and queries

void TestVMAnim::playSoundSafe(const std::shared_ptr<host::AudioClip>& clip) {
    if (TestVMAnim* p = Singleton.get()) p->playOnce2D(clip);
}

void TestVMAnim::playOnce2D(const std::shared_ptr<host::AudioClip>& c) {
    if (host::AudioSource* src = audioSrc.get(); src && c) src->playOneShot(c);
}

bool TestVMAnim::canCameraSeePoint(Vector3 p) {
    TestVMAnim* player = Singleton.get();
    host::Camera* c = player ? player->cam.get() : nullptr;
    if (!c) return false;
    Vector3 v = c->worldToViewportPoint(p);
    // Inside the picture both viewport coordinates lie between 0 and 1, and a negative z is behind
    // the camera. Nothing is tested for walls, so a point hidden behind one still counts as seen.
    return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1 && v.z >= 0;
}

Vector3 TestVMAnim::getPositionSafe() {
    TestVMAnim* player = Singleton.get();
    // Zero is also a real place in the world, so a caller that must know whether a player exists
    // has to test Singleton itself.
    if (!player) return Vector3::zero();
    if (CharacterMotorC* motor = player->ch.get()) return motor->transform().position();
    return player->transform().position();
}

std::string TestVMAnim::transformToString(const host::Transform& t) {
    return vec3Text(t.position()) + ", " + quatText(t.rotation());
}

// ---------------------------------------------------------------------------------------------
// Fast travel, loading, the player record

void TestVMAnim::warpTo(SpawnLocation lc, AI_Target* togetherWith) {
    SpawnPoint* sp = SpawnPoint::findSpawnByLocation(lc);
    if (!sp) sp = SpawnPoint::getRandomSpawn();
    if (sp) {
        Vector3 at = sp->transform().position();
        setPosition(at);
        // Done before the followers are collected, so a soldier just told to follow can already be
        // among them. The search below then adds the companion only if it is missing, which keeps
        // it from taking two places in the circle.
        if (auto* soldier = dynamic_cast<AI_Soldier*>(togetherWith)) soldier->setLeaderToPlayerAndStartFollowing();
        std::vector<AI_Target*> group = findAITargetsFollowing(this);
        if (togetherWith && std::find(group.begin(), group.end(), togetherWith) == group.end())
            group.push_back(togetherWith);
        for (size_t k = 0; k < group.size(); ++k) {
            // Places the group on a circle of radius 1 in steps of 45 degrees: k = 0 stands at +x,
            // k = 2 at +z. There are eight different places, and k = 8 comes round to the first
            // again.
            float a = 45.0f * static_cast<float>(k) * host::mathf::Deg2Rad;
            group[k]->setPosition(at + Vector3{std::cos(a), 0, std::sin(a)});
        }
    }
    UILevelBar::updateLevelBarSafe();
    DynamicCrosshairController::forceRefreshSafe();
}

void TestVMAnim::onGameLoadedSuccess() {
    TimeOfDayManager::setTimeSafe(8);
    if (UICanvasGridInventories* inv = UICanvasGridInventories::Singleton.get())
        activateWeapon(inv->getPlayerWeapon());
}

// The record holds position and rotation, then the inventory, which begins with a 16-bit tile
// count, then the skills. The transform is the motor's when there is one, and readFromFile puts it
// back on the same one.
void TestVMAnim::writeToFile(host::BinaryWriter& bw) const {
    const host::Transform& body = ch ? ch->transform() : transform();
    SaveLoad::WriteTransform(bw, body);
    if (UICanvasGridInventories* inv = UICanvasGridInventories::Singleton.get())
        inv->writePlayerInventory(bw);
    else
        bw.writeInt16(0);  // an empty grid record
    skills.writeSkillsTo(bw);
}

// Walks over one player record without touching the player and gives the reason for a refusal in
// why. Its test of position and rotation matches that of readFromFile, so a record with a broken
// transform is refused by both.
bool TestVMAnim::skipRecord(host::BinaryReader& br, std::string& why) {
    float v[7];
    for (float& x : v) x = br.readFloat();
    int16_t tiles = br.readInt16();
    // Asked before the numbers are judged, so a short file is reported as such and not as a bad
    // position.
    if (br.failed()) {
        why = "the file ends inside the player record";
        return false;
    }
    bool finite = true;
    for (float x : v) finite = finite && std::isfinite(x);
    // The sum is the squared length of the rotation. Close to 0 it has no direction and cannot be
    // normalised; any other length is accepted, because readFromFile normalises it: (0, 0, 0, 2)
    // has 4 here and becomes (0, 0, 0, 1).
    if (!finite || v[3] * v[3] + v[4] * v[4] + v[5] * v[5] + v[6] * v[6] < 1e-12f) {
        why = "the player's position or rotation is not a number";
        return false;
    }
    // A count too large for the file is refused here, before a buffer of that size is asked for
    // below.
    if (tiles > 0 && !br.checkCount(tiles, UIGridInventory::RecordEntryBytes)) {
        why = std::to_string(tiles) + " inventory tiles do not fit in the file";
        return false;
    }
    std::vector<uint8_t> skipped;
    // A negative count skips no tiles, like 0. Without the lower bound, -1 would turn into an
    // enormous size when converted to size_t.
    br.readBytes(static_cast<size_t>(std::max<int16_t>(tiles, 0)) * UIGridInventory::RecordEntryBytes, skipped);
    br.readBytes(PlayerSkills::RecordBytes, skipped);
    if (br.failed()) {
        why = "the file ends inside the player record";
        return false;
    }
    return true;
}

bool TestVMAnim::readFromFile(host::BinaryReader& br) {
    float v[7];
    for (float& x : v) x = br.readFloat();  // raw: a broken rotation must be seen, not normalised away
    Vector3 p{v[0], v[1], v[2]};
    host::Quaternion q{v[3], v[4], v[5], v[6]};
    // No value has been applied yet, so a record that ends early leaves the player where it was.
    if (br.failed()) {
        host::Log::error("TestVMAnim::readFromFile: player record cut short");
        return false;
    }
    bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(q.x) &&
                  std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
    if (!finite || host::Quaternion::dot(q, q) < 1e-12f) {
        host::Log::error("TestVMAnim::readFromFile: a position or rotation that is not a number; refused");
        return false;
    }
    UICanvasGridInventories* inv = UICanvasGridInventories::Singleton.get();
    if (inv) {
        if (!inv->readPlayerInventory(br)) {
            host::Log::error("TestVMAnim::readFromFile: the inventory record could not be read");
            return false;
        }
    } else if (int16_t items = br.readInt16(); br.failed() || items != 0) {
        // Without an inventory screen only an empty grid can be taken in; items would be lost.
        host::Log::error("TestVMAnim::readFromFile: no inventory to read " + std::to_string(items) + " items into");
        return false;
    }
    // Read into a local first: if the skills cannot be read, the current skills and the player's
    // position stay as they were.
    PlayerSkills read;
    if (!read.readSkillsFrom(br)) return false;  // it says why
    host::Transform& body = ch ? ch->transform() : transform();
    body.setPositionAndRotation(p, q.normalized());
    skills = read;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Per-frame step

void TestVMAnim::flushDelayedMessages() {
    // A text is cleared only when the log has taken it, so a refused one is tried again in the
    // next frame. The two are independent: the second can be posted while the first still waits.
    for (std::string* m : {&delayedMessageToPost, &delayedMessageToPost2})
        if (!m->empty() && postToLog(*m)) m->clear();
}

void TestVMAnim::update() {
    float dt = host::Time::deltaTime();
    // Runs down to just below 0 and rests there, so a negative value means the time is up.
    if (timeUntilShowNextMaterialsForAd >= 0) timeUntilShowNextMaterialsForAd -= dt;
    flushDelayedMessages();
    ViewWeapon* held = wpn.get();
    updateBuildingLogic(held && held->itemType == ItemType::WP_Hammer);
    // An empty clip asks for a reload only from Idle or Aim, which keeps this from starting one
    // during another weapon action. canFireAgain must hold too, so the request waits until the
    // weapon could fire its next shot.
    if (held && (wpState == WeaponState::Idle || wpState == WeaponState::Aim) && held->hasAutoFastReload() &&
        held->hasEmptyClip() && held->canFireAgain())
        requestReload();
    if (TouchInputCanvas* touch = TouchInputCanvas::Singleton.get()) touch->refreshPlayerButtons(*this);
    if (host::Camera* c = cam.get()) ItemSpawnAreasManager::updateItemAreasSafe(c->transform().position());
    if (bIsAlive) {
        // The change of weapon happens here, when the held one differs from the wanted one. For a
        // dead player it is put off until bIsAlive is true again.
        if (wpn != targetActivateWeapon) setupWeapon(targetActivateWeapon.get(), false);
        // Read again, since setupWeapon may just have replaced the weapon that was fetched at the
        // top.
        held = wpn.get();
        // A held hammer sets the timer back to 1 in every frame, so auto aim is off while
        // building. Once the hammer is put away the timer runs down, and auto aim returns after
        // about a second.
        if (held && held->itemType == ItemType::WP_Hammer)
            timeUntilAutoAimEnabled = 1.0f;
        else if (timeUntilAutoAimEnabled < 0)
            updateAutoAim();
        else
            timeUntilAutoAimEnabled -= dt;
    } else if (bLastInputEnabled) {
        // Reached only for a dead player, and only while bLastInputEnabled is set; otherwise the
        // countdown stands still.
        updateRevivalCountdown(dt);
    }
    updateAITarget();
}

void TestVMAnim::describe(host::TypeBuilder<TestVMAnim>& t) {
    t.field("DEVELOPER_AimOffsets", &TestVMAnim::DEVELOPER_AimOffsets)
        .field("handsMeshObject", &TestVMAnim::handsMeshObject)
        .field("cam", &TestVMAnim::cam)
        .field("ch", &TestVMAnim::ch)
        .field("fov_default", &TestVMAnim::fov_default)
        .field("fov_aim", &TestVMAnim::fov_aim)
        .field("fov_scope", &TestVMAnim::fov_scope)
        .field("moveSpeed_run", &TestVMAnim::moveSpeed_run)
        .field("moveSpeed_crouch", &TestVMAnim::moveSpeed_crouch)
        .field("moveSpeed_sprint", &TestVMAnim::moveSpeed_sprint)
        .field("moveSpeed_aim", &TestVMAnim::moveSpeed_aim)
        .field("standHeight", &TestVMAnim::standHeight)
        .field("crouchHeight", &TestVMAnim::crouchHeight)
        .field("camPitch", &TestVMAnim::camPitch)
        .field("camYaw", &TestVMAnim::camYaw)
        .field("moveType", &TestVMAnim::moveType)
        .field("stance", &TestVMAnim::stance)
        .field("bBuilding", &TestVMAnim::bBuilding)
        .field("bAim", &TestVMAnim::bAim);
    // The names are plain text and do not follow when a method is renamed, so anything that looks
    // a method up by name depends on them staying the same.
    t.method("onPauseButton", &TestVMAnim::onPauseButton, host::MarkBindable)
        .method("showInventory", &TestVMAnim::showInventory, host::MarkBindable)
        .method("showSkillsWindow", &TestVMAnim::showSkillsWindow, host::MarkBindable)
        .method("selectNextBuildable", &TestVMAnim::selectNextBuildable, host::MarkBindable)
        .method("selectPrevBuildable", &TestVMAnim::selectPrevBuildable, host::MarkBindable)
        .method("giveMeleeWeapons", &TestVMAnim::giveMeleeWeapons, host::MarkBindable | host::MarkDevOnly)
        .method("giveCustomizableWeapons", &TestVMAnim::giveCustomizableWeapons, host::MarkBindable | host::MarkDevOnly)
        .method("giveItemSMG1", &TestVMAnim::giveItemSMG1, host::MarkBindable | host::MarkDevOnly)
        .method("giveItemIceAxe", &TestVMAnim::giveItemIceAxe, host::MarkBindable | host::MarkDevOnly)
        .method("toggleShow", &TestVMAnim::toggleShow, host::MarkBindable)
        .method("ReloadStage1", &TestVMAnim::ReloadStage1)
        .method("ReloadStage2", &TestVMAnim::ReloadStage2)
        .method("playSwingSound", &TestVMAnim::playSwingSound)
        .method("doGrenadeThrow", &TestVMAnim::doGrenadeThrow)
        .method("doExtraPlayerMeleeCheck", &TestVMAnim::doExtraPlayerMeleeCheck)
        .method("doAxeMeleePrimary", &TestVMAnim::doAxeMeleePrimary)
        .method("doAxeMeleeSecondary", &TestVMAnim::doAxeMeleeSecondary)
        .routine("axeAttackCoro", &TestVMAnim::axeAttackCoro);
}
