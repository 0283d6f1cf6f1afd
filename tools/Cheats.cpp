/*
 * Carries out the test helpers, which act through the engine's callbacks: awake, start or a check
 * in each frame's update. They reach the game through shared entry points such as the player's and
 * the feed's Singleton or AI_Target::damageAllAIs. Where such an object may be absent, as in a
 * scene without a player or main camera, they do nothing.
 */
#include "tools/Cheats.h"

#include "characters/PlayerHealth.h"
#include "host/anim/Animator.h"
#include "host/core/World.h"
#include "host/physics/Physics.h"
#include "host/render/Camera.h"
#include "host/render/MeshFilter.h"
#include "host/render/Texture2D.h"
#include "host/ui/Input.h"
#include "ui/hud/UITakenItems.h"

HOST_REGISTER(HealPlayerEveryFrame)
HOST_REGISTER(KillAllAIsEverySecond)
HOST_REGISTER(AI_Test_SphereTarget)
HOST_REGISTER(Test_GiveXPWhenPlayerJumps)
HOST_REGISTER(RemoveInGame)
HOST_REGISTER(RemoveInRelease)
HOST_REGISTER(RemoveOnAwake)
HOST_REGISTER(RemoveOutsideEditor)
HOST_REGISTER(TestAnimationPlay)
HOST_REGISTER(TestDummyGameObjectRef)
HOST_REGISTER(TestDummyTextureRef)
HOST_REGISTER(MyCustomVelderComponent)

namespace {

constexpr float kTargetRayLength = 4000.0f;  // [Units: m]

}  // namespace

void HealPlayerEveryFrame::update() {
    if (PlayerHealth* h = PlayerHealth::Singleton.get()) h->healPlayer(100, false);
}

void KillAllAIsEverySecond::update() {
    // The timer is set back to 1 and not raised by 1, so a long frame causes one strike, not
    // several to catch up.
    rem -= host::Time::deltaTime();
    if (rem < 0) {
        rem = 1;
        AI_Target::damageAllAIs(1000);
    }
}

void AI_Test_SphereTarget::start() {
    Singleton = this;
    team = AI_Team::Zombies;
}

void AI_Test_SphereTarget::update() {
    host::Camera* cam = host::Camera::main();
    // On a frame without a camera, or when the ray hits nothing, the target keeps its last
    // position.
    if (!cam) return;
    const host::Ray ray = cam->viewportPointToRay({0.5f, 0.5f, 0.5f});
    host::RaycastHit hit;
    if (host::Physics::raycast(ray, &hit, kTargetRayLength, host::LayerMask::getMask({"Default", "Zombie", "Human"})))
        transform().setPosition(hit.point);
}

void Test_GiveXPWhenPlayerJumps::update() {
    if (!host::Input::getKeyDown(host::KeyCode::Space)) return;
    if (UITakenItems* feed = UITakenItems::Singleton.get()) feed->addExp(15);
}

void RemoveInGame::awake() {
    host::destroy(&sceneObject());
}

void RemoveInRelease::awake() {
    // destroy waits until the end of the frame, so switching the object off first keeps it from
    // acting until then.
    sceneObject().setActive(false);
    host::destroy(&sceneObject());
}

void RemoveOnAwake::awake() {
    // This takes the component itself along with its object, so nothing may follow that touches a
    // member.
    host::destroyNow(&sceneObject());
}

void RemoveOutsideEditor::start() {
    host::destroy(&sceneObject());
}

void TestAnimationPlay::start() {
    an = getComponent<host::Animator>();
    if (host::Animator* a = an.get()) a->crossFadeInFixedTime("PainIdle", 0.25f);
}

void TestDummyTextureRef::describe(host::TypeBuilder<TestDummyTextureRef>& t) {
    host::assetField(t, "texRef", &TestDummyTextureRef::texRef);
}

void MyCustomVelderComponent::describe(host::TypeBuilder<MyCustomVelderComponent>& t) {
    t.field("myLabelName", &MyCustomVelderComponent::myLabelName)
        .field("myVec3Name", &MyCustomVelderComponent::myVec3Name)
        .field("myGameObjectField", &MyCustomVelderComponent::myGameObjectField)
        .field("myMeshFilterField", &MyCustomVelderComponent::myMeshFilterField);
}
