/*
 * Reacts to bodies entering trigger volumes: a camp turns hostile, a save is offered, a glass trap
 * hurts its victim, and a zombie is dropped into ragdoll mode after a delay. The first two take
 * their cue from onPlayerEnteredTrigger and act on the player singleton, not on the motor passed
 * in. TriggerHurt starts from the physics callback and finds the character above the collider that
 * entered. The save question is answered later through callbacks, which share lastCloseTime with
 * the entry check so that it does not come straight back.
 */
#include "items/TriggerBase.h"

#include <cmath>

#include "ai/AI_Zombie.h"
#include "ai/CampArea.h"
#include "characters/PlayerExpSkillsEvents.h"
#include "characters/TestVMAnim.h"
#include "foundation/SaveLoad.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "items/HitEffectsManager.h"
#include "ui/common/UIMessageBox.h"
#include "ui/dialogue/CheckpointPass.h"
#include "ui/hud/UIGameLog.h"

HOST_REGISTER(TriggerBase)
HOST_REGISTER(TriggerAttackPlayer)
HOST_REGISTER(TriggerSaveGameIcon)
HOST_REGISTER(TriggerHurt)
HOST_REGISTER(TurnZombieToRagdol)

void TriggerBase::onPlayerEnteredTrigger(CharacterMotorC*) {}

void TriggerAttackPlayer::onPlayerEnteredTrigger(CharacterMotorC*) {
    CampArea* camp = area.get();
    if (!camp) return;
    host::Log::info("TriggerAttackPlayer::onPlayerEnteredTrigger:! ");
    // A valid pass ends the call before relations or targets are touched.
    if (CheckpointPass::hasPlayerCheckpointPassFor(camp->team)) return;
    if (!TeamRelations::isEnemy(camp->team, AI_Team::Player)) {
        UIGameLog::addLogEntrySafe("You've violated <color=red>territory</color> restrictions!", host::Color::yellow(),
                                   host::FontStyle::Normal, nullptr, false);
        // The warning and the change of relation happen only while the camp's team is not yet an
        // enemy; the members are set on the player at each crossing, also when the teams were
        // already hostile.
        TeamRelations::setRelation(camp->team, AI_Team::Player, TeamRelation::Enemy, false);
    }
    camp->setMyEnemyForAllMembers(TestVMAnim::Singleton.get());
}

void TriggerAttackPlayer::describe(host::TypeBuilder<TriggerAttackPlayer>& t) {
    t.field("area", &TriggerAttackPlayer::area, host::MarkScriptVisible);
}

void TriggerSaveGameIcon::onPlayerEnteredTrigger(CharacterMotorC*) {
    TestVMAnim* player = TestVMAnim::Singleton.get();
    if (!player || player->timeSinceSpawn < 5.0f) return;
    // The absolute value matters when the stored time lies ahead of the clock: with 300 stored and
    // the clock at 10 the gap is 290 and the question appears, while a plain difference of -290
    // would block it.
    if (std::abs(host::Time::time() - lastCloseTime) <= 5.0f) return;
    UIMessageBox* box = UIMessageBox::Singleton.get();
    if (!box) return;
    // The callbacks hold a weak reference and resolve it when a button is pressed, since the
    // trigger may be destroyed while the box is open.
    host::Ref<TriggerSaveGameIcon> self(this);
    box->showMessageBox(
        false, "Save Game?", "Do you want to save current game progress?",
        [self] {
            if (TriggerSaveGameIcon* t = self.get()) t->msgbox_yes();
        },
        [self] {
            if (TriggerSaveGameIcon* t = self.get()) t->msgbox_no();
        },
        "Yes", "No");
}

void TriggerSaveGameIcon::msgbox_no() {
    lastCloseTime = host::Time::time();
    if (UIMessageBox* box = UIMessageBox::Singleton.get()) box->hideMessageBox();
}

void TriggerSaveGameIcon::msgbox_yes() {
    PlayerExpSkillsEvents::onPlayerSavesGame(TestVMAnim::Singleton.get(), this);
    // Stamped before the result is known, so the 5 s pause also follows a failed save.
    lastCloseTime = host::Time::time();
    bool saved = SaveLoad::saveGameToCurrent();
    if (UIMessageBox* box = UIMessageBox::Singleton.get()) box->hideMessageBox();
    if (!saved) {
        UIGameLog::addLogEntrySafe("Saving failed.", host::Color::red(), host::FontStyle::Normal, nullptr, false);
        return;
    }
    UIGameLog::addLogEntrySafe(
        "<color=green>Game saved.</color> Remember that only objects within Sleeping Bag radius are saved.",
        host::Color::white(), host::FontStyle::Normal, nullptr, false);
    UIGameLog::addLogEntrySafe(
        "You can increase save radius by gaining <color=green>levels</color>, so you can build bigger base.",
        host::Color::white(), host::FontStyle::Normal, nullptr, false);
}

void TriggerSaveGameIcon::describe(host::TypeBuilder<TriggerSaveGameIcon>& t) {
    t.field("lastCloseTime", &TriggerSaveGameIcon::lastCloseTime);
}

// ---- TriggerHurt -------------------------------------------------------------------------------

void TriggerHurt::onTriggerEnter(host::Component& other) {
    if (!enabled()) return;
    host::Log::info("TriggerHurt: " + other.sceneObject().name());
    // The search goes up through the parents because the collider that entered may sit on a limb
    // below the character. If the component is not a collider the cast gives null, which is passed
    // on as it is.
    if (AI_Target* t = other.sceneObject().getComponentInParent<AI_Target>())
        onTriggerEnteredByZombie(t, dynamic_cast<host::Collider*>(&other));
}

void TriggerHurt::onTriggerEnteredByZombie(AI_Target* z, host::Collider* c) {
    if (type != TriggerHurtType::GlassShardTrap || m_used || !z) return;
    // Set before the damage calls, so an entry they might cause finds the trap already spent.
    m_used = true;
    // Both the flag and the cast must agree; a target that fails either one takes the plain 10
    // points.
    if (AI_Zombie* zombie = z->isZombie() ? dynamic_cast<AI_Zombie*>(z) : nullptr)
        zombie->handleTriggerHurtSpikesHit(this, c);
    else
        z->applyDamage(DamageType::Unknown, nullptr, 10, emptyRay, emptyHit, c, c ? &c->sceneObject() : nullptr);
    host::Transform* parent = transform().parent();
    // The whole visible trap goes, not just the trigger below it; a trigger without a parent
    // stands for itself. The shatter effect runs first because it needs the object.
    host::SceneObject& trap = parent ? parent->sceneObject() : sceneObject();
    HitEffectsManager::doGlassMeshEffect_safe(trap);
    host::destroy(&trap);
}

void TriggerHurt::describe(host::TypeBuilder<TriggerHurt>& t) {
    t.field("type", &TriggerHurt::type, host::MarkScriptVisible);
}

// ---- TurnZombieToRagdol ------------------------------------------------------------------------

void TurnZombieToRagdol::start() {
    // The call is made by name, so this string must match the one registered in describe.
    host::world().invoke(*this, "turnZombieToRagdol", 0.1f);
}

void TurnZombieToRagdol::turnZombieToRagdol() {
    // The zombie is looked up when the delay ends, not at start.
    if (AI_Zombie* z = getComponent<AI_Zombie>()) z->startRagdollMode();
}

void TurnZombieToRagdol::describe(host::TypeBuilder<TurnZombieToRagdol>& t) {
    t.method("turnZombieToRagdol", &TurnZombieToRagdol::turnZombieToRagdol);
}
