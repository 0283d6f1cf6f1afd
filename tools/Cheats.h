// Components developers drop into a scene to test play or to mark objects: cheats that keep the player
// alive or strike every AI, a target under the camera's aim point, experience on Space, markers that
// remove their object from the running game, an animation test, and holders of settings.
#pragma once

#include <memory>
#include <string>

#include "characters/AI_Target.h"
#include "host/core/Object.h"

namespace host {
class Animator;
class MeshFilter;
class Rigidbody;
class Texture2D;
}  // namespace host

class HealPlayerEveryFrame : public host::Component {
    HOST_COMPONENT(HealPlayerEveryFrame, host::Component)
public:
    void update() override;  // 100 health points, not above the maximum
    static void describe(host::TypeBuilder<HealPlayerEveryFrame>&) {}
};

class KillAllAIsEverySecond : public host::Component {
    HOST_COMPONENT(KillAllAIsEverySecond, host::Component)
public:
    float rem = 0;  // [Units: s] until the next strike; the first comes on the first frame

    void update() override;
    static void describe(host::TypeBuilder<KillAllAIsEverySecond>& t) { t.field("rem", &KillAllAIsEverySecond::rem); }
};

// A zombie-team target that sits where the main camera's centre ray hits.
class AI_Test_SphereTarget : public AI_Target {
    HOST_COMPONENT(AI_Test_SphereTarget, AI_Target)
public:
    static inline host::Ref<AI_Test_SphereTarget> Singleton;  // the last one started
    host::Ref<host::Rigidbody> rb;                             // unused
    float timeUntilNextChange = 0;                             // unused
    host::Vector3 tgVel;                                       // unused

    void awake() override { awakeAITarget(); }
    void start() override;
    void update() override;
    static void describe(host::TypeBuilder<AI_Test_SphereTarget>&) {}
};

class Test_GiveXPWhenPlayerJumps : public host::Component {
    HOST_COMPONENT(Test_GiveXPWhenPlayerJumps, host::Component)
public:
    void update() override;  // Space pressed: a pickup-feed row for 15 experience points
    static void describe(host::TypeBuilder<Test_GiveXPWhenPlayerJumps>&) {}
};

class RemoveInGame : public host::Component {  // destroyed at the end of the frame it is made in
    HOST_COMPONENT(RemoveInGame, host::Component)
public:
    void awake() override;
    static void describe(host::TypeBuilder<RemoveInGame>&) {}
};

class RemoveInRelease : public host::Component {  // deactivated, then destroyed, when made
    HOST_COMPONENT(RemoveInRelease, host::Component)
public:
    void awake() override;
    static void describe(host::TypeBuilder<RemoveInRelease>&) {}
};

class RemoveOnAwake : public host::Component {  // gone at once, before anything in its scene starts
    HOST_COMPONENT(RemoveOnAwake, host::Component)
public:
    void awake() override;
    static void describe(host::TypeBuilder<RemoveOnAwake>&) {}
};

class RemoveOutsideEditor : public host::Component {  // destroyed when it starts
    HOST_COMPONENT(RemoveOutsideEditor, host::Component)
public:
    void start() override;
    static void describe(host::TypeBuilder<RemoveOutsideEditor>&) {}
};

// Cross-fades its animator to "PainIdle" over 0.25 s when it starts.
class TestAnimationPlay : public host::Component {
    HOST_COMPONENT(TestAnimationPlay, host::Component)
public:
    host::Ref<host::Animator> an;

    void start() override;
    static void describe(host::TypeBuilder<TestAnimationPlay>&) {}
};

class TestDummyGameObjectRef : public host::Component {
    HOST_COMPONENT(TestDummyGameObjectRef, host::Component)
public:
    host::Ref<host::SceneObject> refff;
    static void describe(host::TypeBuilder<TestDummyGameObjectRef>& t) { t.field("refff", &TestDummyGameObjectRef::refff); }
};

class TestDummyTextureRef : public host::Component {
    HOST_COMPONENT(TestDummyTextureRef, host::Component)
public:
    std::shared_ptr<host::Texture2D> texRef;
    static void describe(host::TypeBuilder<TestDummyTextureRef>& t);
};

class MyCustomVelderComponent : public host::Component {
    HOST_COMPONENT(MyCustomVelderComponent, host::Component)
public:
    std::string myLabelName;
    host::Vector3 myVec3Name;
    host::Ref<host::SceneObject> myGameObjectField;
    host::Ref<host::MeshFilter> myMeshFilterField;
    static void describe(host::TypeBuilder<MyCustomVelderComponent>& t);
};

// A lock that never locks.
class SpinLock {
public:
    void Enter(bool& lockTaken) { (void)lockTaken; }
    void Exit() {}
};
