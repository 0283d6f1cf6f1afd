/*
 * Lets an object's hit and death listeners run a script path, with the attacker as the first
 * value. Each setter fills a callback list that the matching call method later executes on the
 * listener's own object.
 */
#include "script/bindings/ScriptListeners.h"

namespace SVM {

HOST_REGISTER(OnBulletHitListener)
HOST_REGISTER(OnDeathListener)

namespace {

// The list is made on first use; until then it is null, which runWithAttacker takes as nothing to
// run.
void setSingle(std::unique_ptr<SVMCallbackList>& list, const std::string& path) {
    if (!list) list = std::make_unique<SVMCallbackList>();
    list->setSingle(path);
}

void runWithAttacker(const std::unique_ptr<SVMCallbackList>& list, host::SceneObject& self,
                     host::SceneObject* attacker) {
    if (list) list->executeAll(&self, ScriptValue::makeObject(attacker), nullptr);
}

}  // namespace

void OnBulletHitListener::setOnBulletHit(const std::string& path) {
    setSingle(svm_onBulletHit, path);
}

void OnBulletHitListener::callOnBulletHitCallbacks(host::SceneObject* attacker) {
    runWithAttacker(svm_onBulletHit, sceneObject(), attacker);
}

void OnDeathListener::setOnDeath(const std::string& path) {
    setSingle(svm_onDeath, path);
}

void OnDeathListener::callOnDeathCallbacks(host::SceneObject* attacker) {
    runWithAttacker(svm_onDeath, sceneObject(), attacker);
}

// Accepts a null target and one without a listener, so callers needn't check either.
void OnDeathListener::callForIfRequired(host::SceneObject* target, host::SceneObject* inflictor) {
    if (!target) return;
    if (OnDeathListener* l = target->getComponent<OnDeathListener>()) l->callOnDeathCallbacks(inflictor);
}

}  // namespace SVM
