#include "characters/TestVMAnim.h"

#include "items/ViewWeapon.h"
#include "ui/inventory/UIGridObject.h"

HOST_REGISTER(TestVMAnim)

host::Ref<TestVMAnim> TestVMAnim::Singleton;

void TestVMAnim::awake() {
    Singleton = this;
}

void TestVMAnim::onDestroy() {
    if (Singleton == this) Singleton.reset();
}

void TestVMAnim::activateWeapon(ViewWeapon* weapon) {
    targetActivateWeapon = weapon;
    if (weapon) weapon->crossbow_ensureVisualBoltExist();
}

void TestVMAnim::onItemTakenOut(UIGridObject* obj) {
    if (!obj || !obj->weapon) return;
    if (targetActivateWeapon == obj->weapon.get()) targetActivateWeapon.reset();
    bAmmoGuiDirty = true;
}

void TestVMAnim::describe(host::TypeBuilder<TestVMAnim>& t) {
    t.field("bIsAlive", &TestVMAnim::bIsAlive);
}
