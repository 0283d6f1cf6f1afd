// Components that run script callbacks when their object is hit by a bullet or dies.
#pragma once

#include <memory>
#include <string>

#include "host/core/Object.h"
#include "script/bindings/SVMObject.h"

namespace SVM {

class OnBulletHitListener : public host::Component {
    HOST_COMPONENT_NAMED(OnBulletHitListener, host::Component, "SVM.OnBulletHitListener")
public:
    std::unique_ptr<SVMCallbackList> svm_onBulletHit;  // none until set

    void setOnBulletHit(const std::string& path);
    void callOnBulletHitCallbacks(host::SceneObject* attacker);  // first value: the attacker, or Null
};

class OnDeathListener : public host::Component {
    HOST_COMPONENT_NAMED(OnDeathListener, host::Component, "SVM.OnDeathListener")
public:
    std::unique_ptr<SVMCallbackList> svm_onDeath;  // none until set

    void setOnDeath(const std::string& path);
    void callOnDeathCallbacks(host::SceneObject* attacker);
    static void callForIfRequired(host::SceneObject* target, host::SceneObject* inflictor);
};

}  // namespace SVM
