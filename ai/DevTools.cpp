/*
 * Creates AI characters from shared prefab templates and drives a set of debugging components. The
 * typed spawners build on spawnCopy, which refuses while spawning is disabled, then check that the
 * copy carries the expected AI component, name it from the shared counter and set it up; the
 * camera variants place the result afterwards. The debug text components hang a text object above
 * a character in awake, rewrite it in update and take it down in onDestroy.
 */
#include "ai/DevTools.h"

#include "ai/AI_Animal.h"
#include "ai/AI_Soldier.h"
#include "ai/AI_Zombie.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/Camera.h"
#include "host/render/DebugDraw.h"
#include "host/render/TextMesh.h"
#include "host/core/Text.h"
#include "items/WeaponManager.h"

HOST_REGISTER(DebugTextBase)
HOST_REGISTER(DebugTextSoldierAI)
HOST_REGISTER(DebugTextZombieAI)
HOST_REGISTER(TextRotation)
HOST_REGISTER(DebugGizmoSphereWireRed)
HOST_REGISTER(RemoveAll_AI_Soldier_EveryFrame)

namespace {

constexpr float kInFrontDistance = 5.0f;  // [Units: m]
constexpr const char* kCloneSuffix = "(Clone)";

}  // namespace

// ---- DevTools ----

int DevTools::getNextSpawnCount() { return ++spawnCount; }

// Turns a copy's name into a unique one: "Wolf(Clone)" with spawnCount at 4 becomes "Wolf_idx5".
// Every call with an object uses up a number, while a null object uses none.
void DevTools::setIndexedName(host::SceneObject* obj) {
    if (!obj) return;
    std::string n = obj->name();
    const std::string suffix = kCloneSuffix;
    // The length test comes first because n.size() - suffix.size() is unsigned and would wrap
    // round for a shorter name.
    if (n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
        n.erase(n.size() - suffix.size());
    obj->setName(n + "_idx" + std::to_string(getNextSpawnCount()));
}

// Gives null both when spawning is disabled and when the code has no template, so callers must
// check the result before using it.
host::SceneObject* DevTools::spawnCopy(SharedPrefabCode code) {
    if (DebugTools::bDisabledAISpawn) return nullptr;
    host::SceneObject* pfb = PrefabCachingSystem::findPrefabForCode(code);
    if (!pfb) return nullptr;
    host::SceneObject* o = host::instantiate(*pfb);
    // Makes the copy active whatever state the template is kept in.
    o->setActive(true);
    return o;
}

// On false, out is left as it was, so it may be read only after a true result.
bool DevTools::inFrontOfCamera(host::Vector3& out) {
    host::Camera* cam = host::Camera::main();
    if (!cam) return false;
    out = cam->transform().position() + cam->transform().forward() * kInFrontDistance;
    return true;
}

AI_Zombie* DevTools::spawnZombie() {
    host::SceneObject* o = spawnCopy(SharedPrefabCode::Zombie);
    if (!o) return nullptr;
    AI_Zombie* z = o->getComponent<AI_Zombie>();
    if (!z) {
        // A copy without the expected component is of no use to the caller and would otherwise
        // stay in the world unowned. It is removed before naming, so it takes no index.
        host::destroy(o);
        return nullptr;
    }
    setIndexedName(o);
    z->setupRandomZombieIdle();
    z->setupRandomYaw();
    return z;
}

void DevTools::spawnZombieInFrontOfCamera() {
    AI_Zombie* z = spawnZombie();
    host::Vector3 p;
    // Without a main camera the zombie still exists, but stays where the copy was made.
    if (z && inFrontOfCamera(p)) z->setPosition(p);
}

AI_Animal* DevTools::spawnAnimal(AI_Team team, SharedPrefabCode code) {
    host::SceneObject* o = spawnCopy(code);
    if (!o) return nullptr;
    AI_Animal* a = o->getComponent<AI_Animal>();
    if (!a) {
        host::destroy(o);  // not an animal: the copy must not stay in the world
        return nullptr;
    }
    setIndexedName(o);
    // Replaces whatever team the template carried.
    a->team = team;
    return a;
}

AI_Soldier* DevTools::spawnSoldier(AI_Team team, SharedPrefabCode code) {
    host::SceneObject* o = spawnCopy(code);
    if (!o) return nullptr;
    AI_Soldier* s = o->getComponent<AI_Soldier>();
    if (!s) {
        host::destroy(o);
        return nullptr;
    }
    setIndexedName(o);
    s->team = team;
    return s;
}

AI_Soldier* DevTools::spawnSoldierInFrontOfCamera(SharedPrefabCode code, AI_Team team) {
    AI_Soldier* s = spawnSoldier(team, code);
    host::Vector3 p;
    if (s && inFrontOfCamera(p)) s->setPosition(p);
    // A non-null result does not prove that the soldier was placed: without a main camera it is
    // returned at its original position.
    return s;
}

void DevTools::spawnFriendSoldierInFrontOfCamera(SharedPrefabCode code) {
    spawnSoldierInFrontOfCamera(code, AI_Team::Player);
}

AI_Soldier* DevTools::spawnEnemySoldierInFrontOfCamera(SharedPrefabCode code) {
    return spawnSoldierInFrontOfCamera(code, AI_Team::Reds);
}

// Every code other than Zombie takes the animal path, so a template that has no AI_Animal
// component yields null.
AI_Base* DevTools::spawnGeneric(SharedPrefabCode code, host::Vector3 position) {
    if (code == SharedPrefabCode::Zombie) {
        AI_Zombie* z = spawnZombie();
        if (!z) return nullptr;
        z->setPosition(position);
        z->setupRandomZombieIdle();
        z->setupRandomYaw();
        return z;
    }
    AI_Animal* a = spawnAnimal(AI_Team::Animals, code);
    if (a) a->setPosition(position);
    return a;
}

void DevTools::spawnGenericInFrontOfCamera(SharedPrefabCode code) {
    host::Vector3 p;
    // The camera is checked before spawning, so here a missing camera means that nothing is
    // created at all.
    if (!inFrontOfCamera(p)) return;
    // The team is overwritten after the spawn, so even an animal, first put on the Animals team,
    // ends up on Reds.
    if (AI_Base* b = spawnGeneric(code, p)) b->team = AI_Team::Reds;
}

// ---- DebugTools ----

void DebugTools::removeAndDisableAllAIs() {
    // Set before the removal, so that a spawn through DevTools set off by the removal is already
    // refused.
    bDisabledAISpawn = true;
    AI_Target::removeAllAIsExceptPlayer();
}

// ---- debug text ----

void DebugTextBase::awake() {
    host::SceneObject* o = host::createObject("DebugText");
    o->addComponent<TextRotation>();
    o->transform().setParent(&transform(), true);
    o->transform().setPosition(transform().position() + host::Vector3::up() * 1.2f);
    o->transform().setLocalScale(o->transform().localScale() * 1.5f);
    host::TextMesh& tm = o->addComponent<host::TextMesh>();
    tm.setFontSize(20);
    tm.setCharacterSize(0.2f);
    tm.alignment = host::TextAlignment::Center;
    tm.anchor = host::TextAnchor::MiddleCenter;
    debugText = o;
    debug_tm = &tm;
}

void DebugTextBase::onDestroy() {
    // The ref is weak, and the text object is a child of this one, so it may already be gone.
    if (host::SceneObject* o = debugText.get()) {
        // Hides the text at once, without depending on when the destruction takes effect.
        o->setActive(false);
        host::destroy(o);
    }
}

void DebugTextSoldierAI::awake() {
    ai = getComponent<AI_Soldier>();
    // This override replaces the base awake, so the base must be called explicitly or no text
    // object is made.
    DebugTextBase::awake();
}

void DebugTextSoldierAI::update() {
    AI_Soldier* sol = ai.get();
    host::TextMesh* tm = debug_tm.get();
    // Either weak ref can be empty: the object may have no such AI, or the text may have been
    // destroyed.
    if (!sol || !tm) return;
    tm->color = sol->myEnemy ? host::Color::red() : host::Color::green();
    s = "timeSinceSetEnemy: " + host::text::formatFloat(sol->timeSinceSetEnemy) + "\n" +
        "timeSinceSeenEnemy: " + host::text::formatFloat(sol->timeSinceSeenEnemy) + "\n" +
        "pitch: " + host::text::formatFloat(sol->pitch) + "\n" + "health: " + host::text::formatFloat(sol->health) + "\n";
    tm->text = s;
}

void DebugTextZombieAI::awake() {
    ai = getComponent<AI_Zombie>();
    DebugTextBase::awake();
}

void DebugTextZombieAI::update() {
    AI_Zombie* z = ai.get();
    host::TextMesh* tm = debug_tm.get();
    if (!z || !tm) return;
    tm->color = z->myEnemy ? host::Color::red() : host::Color::green();
    tm->text = "timeSinceSetEnemy: " + host::text::formatFloat(z->timeSinceSetEnemy) + "\n" + " myEnemy: " +
               z->getMyEnemyName() + "\n" + " myEnemyDest: " + z->getMyEnemyDestroyableName() + "\n" + " ani: " +
               host::enumName(z->ani) + "\n" + " FOV: " + host::text::formatFloat(z->fov) + "\n" +
               " agent path state: " + z->getAgentPathStateStr() + "\n";
}

void TextRotation::update() {
    host::Camera* cam = host::Camera::main();
    if (!cam) return;
    // Only the yaw is copied, so the text turns with the camera but does not tilt when the camera
    // looks up or down.
    eu.y = cam->transform().eulerAngles().y;
    transform().setEulerAngles(eu);
}

void TextRotation::describe(host::TypeBuilder<TextRotation>& t) { t.field("eu", &TextRotation::eu); }

void DebugGizmoSphereWireRed::onDrawGizmos() {
    auto* s = getComponent<host::SphereCollider>();
    host::DebugDraw::setGizmoColor(host::Color::red());
    // The marker is centred on the object's position; without a sphere collider it falls back to a
    // radius of 0.25.
    host::DebugDraw::drawWireSphere(transform().position(), s ? s->radius() : 0.25f);
}

void RemoveAll_AI_Soldier_EveryFrame::update() { AI_Target::damageAll_AI_Soldiers(100); }
