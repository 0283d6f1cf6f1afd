/*
 * Applies one-off settings to the body that shares the component's object, and draws random
 * display names. A setting is made in one of three ways: at once in awake, from update when a
 * condition or countdown is met, or later through the world's invoke, which takes a method by its
 * name. Those names are also listed in describe, so a rename has to touch both places. Where the
 * object carries no suitable body the setting is left out. The placeholders at the end store the
 * soldier they find and change nothing on it.
 */
#include "ai/AISetupComponents.h"

#include "characters/TestVMAnim.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "items/WeaponManager.h"

HOST_REGISTER(SetAIWeapon)
HOST_REGISTER(SetAISimpleAimAt)
HOST_REGISTER(AutoSetAILeaderToAI)
HOST_REGISTER(AutoSetAILeaderToPlayer)
HOST_REGISTER(AutoSetHealthToWithDelay)
HOST_REGISTER(AutoTakeAllWeaponsWithDelay)
HOST_REGISTER(AutoStartVillainTakesHostageSequence)
HOST_REGISTER(AutoBeginPatrolBehaviour)
HOST_REGISTER(AutoAddRandomWanderBehaviour)
HOST_REGISTER(AutoForceIdle)

// ---- names ----

const std::vector<std::string> RandomNames::names = {"Boris",    "Dimitri",  "Maxim",   "Alexander", "Siergiej",
                                                     "Miroslav", "Vladimir", "Vladiej", "Yaroslav"};
const std::vector<std::string> RandomNames::surnames = {"Prokhorov", "Vasilenko", "Vashenko", "Cerny",
                                                        "Cevinski",  "Turgedev",  "Ivanov",   "Lebedev",
                                                        "Chernyshov", "Chekyov",  "Smirnov"};

const std::string& RandomNames::randomStr(const std::vector<std::string>& array) {
    // Static because the function returns a reference: a local string would be gone by the time
    // the caller reads it.
    static const std::string none;
    if (array.empty()) return none;
    // Indexing relies on the integer range leaving out its upper bound: the 9 first names give 0
    // to 8.
    return array[size_t(host::Random::range(0, int(array.size())))];
}

std::string RandomNames::getRandomName() {
    // Drawn in its own statement, since C++ does not fix which operand of + is evaluated first and
    // the order of the two draws would otherwise be open.
    std::string first = randomStr(names);
    return first + " " + randomStr(surnames);
}

// ---- set-up components ----

void SetAIWeapon::update() {
    // Returning while still enabled is the retry: the next update asks again.
    if (!WeaponManager::Singleton) return;  // the registry comes with a later scene
    if (AI_Soldier* sol = getComponent<AI_Soldier>()) sol->setWeapon(wpnType);
    // Reached with or without a soldier, so the component makes a single attempt once the registry
    // is there.
    setEnabled(false);
}

void SetAIWeapon::describe(host::TypeBuilder<SetAIWeapon>& t) { t.field("wpnType", &SetAIWeapon::wpnType); }

void SetAISimpleAimAt::awake() {
    if (AI_Soldier* sol = getComponent<AI_Soldier>()) sol->setAI_Simple_AimAt(target.get());
}

void SetAISimpleAimAt::describe(host::TypeBuilder<SetAISimpleAimAt>& t) {
    t.field("target", &SetAISimpleAimAt::target);
}

void AutoSetAILeaderToAI::awake() {
    AI_Soldier* sol = getComponent<AI_Soldier>();
    // Without a soldier the component stays enabled and in place, and newLeader is not used.
    if (!sol) return;
    sol->setLeader(newLeader.get());
    setEnabled(false);
    host::destroy(this);
}

void AutoSetAILeaderToAI::describe(host::TypeBuilder<AutoSetAILeaderToAI>& t) {
    t.field("newLeader", &AutoSetAILeaderToAI::newLeader);
}

void AutoSetAILeaderToPlayer::setLeaderToPlayer() {
    // The method schedules itself again until the player exists. After that no call is left
    // pending, even if no soldier was found to follow him.
    if (!TestVMAnim::Singleton) {
        host::world().invoke(*this, "setLeaderToPlayer", kRetry);
        return;
    }
    if (AI_Soldier* sol = getComponent<AI_Soldier>()) sol->setLeaderToPlayerAndStartFollowing();
}

void AutoSetAILeaderToPlayer::describe(host::TypeBuilder<AutoSetAILeaderToPlayer>& t) {
    t.method("setLeaderToPlayer", &AutoSetAILeaderToPlayer::setLeaderToPlayer);
}

void AutoSetHealthToWithDelay::update() {
    // With a delay of 0.25 and frames of 0.1 s the value goes 0.15, 0.05, -0.05, so the health is
    // set in the third update. A delay of exactly 0 still counts as waiting.
    delay -= host::Time::deltaTime();
    if (delay >= 0) return;
    if (AI_Base* body = getComponent<AI_Base>()) body->setHealth(healthToSet);
    setEnabled(false);
    host::destroy(this);
}

void AutoSetHealthToWithDelay::describe(host::TypeBuilder<AutoSetHealthToWithDelay>& t) {
    t.field("delay", &AutoSetHealthToWithDelay::delay).field("healthToSet", &AutoSetHealthToWithDelay::healthToSet);
}

// The delay is read here, so a template has to carry its value before the component wakes.
void AutoTakeAllWeaponsWithDelay::awake() { host::world().invoke(*this, "takeAllWeapons", delay); }

void AutoTakeAllWeaponsWithDelay::takeAllWeapons() {
    if (AI_Soldier* sol = getComponent<AI_Soldier>()) sol->takeAllWeapons();
}

void AutoTakeAllWeaponsWithDelay::describe(host::TypeBuilder<AutoTakeAllWeaponsWithDelay>& t) {
    t.field("delay", &AutoTakeAllWeaponsWithDelay::delay)
        .method("takeAllWeapons", &AutoTakeAllWeaponsWithDelay::takeAllWeapons);
}

// ---- placeholders ----

void AutoStartVillainTakesHostageSequence::awake() {
    sol = getComponent<AI_Soldier>();
    (void)hostage.get();
}

void AutoStartVillainTakesHostageSequence::describe(host::TypeBuilder<AutoStartVillainTakesHostageSequence>& t) {
    t.field("hostage", &AutoStartVillainTakesHostageSequence::hostage);
}

void AutoBeginPatrolBehaviour::awake() {
    // The look-up has no lasting effect, because the component removes itself right after it.
    sol = getComponent<AI_Soldier>();
    setEnabled(false);
    host::destroy(this);
}

void AutoBeginPatrolBehaviour::describe(host::TypeBuilder<AutoBeginPatrolBehaviour>& t) {
    t.field("nodes", &AutoBeginPatrolBehaviour::nodes)
        .field("bCloseLoop", &AutoBeginPatrolBehaviour::bCloseLoop)
        .field("prefMoveStyle", &AutoBeginPatrolBehaviour::prefMoveStyle);
}

void AutoAddRandomWanderBehaviour::awake() { sol = getComponent<AI_Soldier>(); }

void AutoForceIdle::awake() { sol = getComponent<AI_Soldier>(); }

void AutoForceIdle::describe(host::TypeBuilder<AutoForceIdle>& t) { t.field("idleType", &AutoForceIdle::idleType); }
