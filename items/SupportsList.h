// Small mechanisms beside breakables: the support graph of a structure (what rests on what, so a
// broken part brings down whatever loses its last path to the ground), simple looping animations
// a breakable stops when it dies, a two-leaf gate that opens while somebody stands in its trigger,
// and the motor rotor trap that throws back and hurts enemies.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/core/Object.h"
#include "host/math/Math.h"
#include "items/ViewWeapon.h"

namespace host {
class Rigidbody;
}

class SupportsList : public host::Component {
    HOST_COMPONENT(SupportsList, host::Component)
public:
    std::vector<host::Ref<SupportsList>> supports;  // weak: what this part rests on (scene data)
    // weak: what rests on this part, built by fCacheSupports; absent until then
    std::optional<std::vector<host::Ref<SupportsList>>> supportedOthers;
    bool bDestroyed = false;    // its breakable was killed
    bool bBaseSupport = false;  // stands on the ground
    int32_t visitCount = 0;     // the last search that reached it
    static inline int32_t visitGlobal = 0;
    bool CacheSupports = false;  // editor button

    bool hasWorldSupport();  // a path of live supports down to a ground part
    int32_t aliveSupportsCount() const;  // 1 when any support is present and alive
    void fCacheSupports();   // this part enters each support's supportedOthers once

    void awake() override;   // the links are cached when the part is made
    void onDestroy() override;
    static void describe(host::TypeBuilder<SupportsList>& t);
};

#define GATE_STATE_LIST(X) X(Closed, 0) X(Opening, 1) X(Open, 2) X(Closing, 3)
HOST_ENUM(GateState, int32_t, GATE_STATE_LIST)

class GateController : public host::Component {
    HOST_COMPONENT(GateController, host::Component)
public:
    static inline float DEFAULT_OPEN_TIME = 2.0f;  // [Units: s]
    static constexpr int32_t kOpenerLayer = 10;    // objects on this layer open the gate
    host::Ref<host::SceneObject> doorLeft, doorRight;  // weak: scene data
    GateState state = GateState::Closed;
    float openTimeLeft = -1.0f;  // [Units: s] negative: no timer

    void openAndCloseAfterDelay();
    // Turns t's world yaw towards a by at most 30 degrees per second; whether it is within 0.5.
    static bool rotateTowards(host::Transform& t, float a);
    void onTriggerEnter(host::Component& other) override;
    void onTriggerStay(host::Component& other) override;
    void update() override;
    static void describe(host::TypeBuilder<GateController>& t);
};

class BaseDestroyableAnimation : public host::Component {
    HOST_COMPONENT(BaseDestroyableAnimation, host::Component)
public:
    static void describe(host::TypeBuilder<BaseDestroyableAnimation>&) {}
};

// A security camera sweeping 90 degrees to either side.
class SecurityCameraAnim : public BaseDestroyableAnimation {
    HOST_COMPONENT(SecurityCameraAnim, BaseDestroyableAnimation)
public:
    host::Ref<host::Transform> pivotYaw;  // weak: scene data
    void update() override;
    static void describe(host::TypeBuilder<SecurityCameraAnim>& t);
};

class FanRotateAnimation : public BaseDestroyableAnimation {
    HOST_COMPONENT(FanRotateAnimation, BaseDestroyableAnimation)
public:
    void update() override;  // 90 degrees per second about its own z
    static void describe(host::TypeBuilder<FanRotateAnimation>&) {}
};

// A placeable trap whose rotor spins while it stands in the world.
class MotorRotorTrap : public ViewWeapon {
    HOST_COMPONENT(MotorRotorTrap, ViewWeapon)
public:
    host::Ref<host::SceneObject> rotor;  // weak: the spinning part
    void onPlacedOnGround() override { enableAllColliders(); }
    void onPickedUp() override {}
    void update() override;
    static void describe(host::TypeBuilder<MotorRotorTrap>& t);
};

// The rotor's trigger: pushes what touches it and hurts zombies, animals and hostile soldiers.
class MotorRotorCollider : public host::Component {
    HOST_COMPONENT(MotorRotorCollider, host::Component)
public:
    host::Ref<host::Rigidbody> rb;  // weak: its own body, found when created
    static const host::Ray emptyRay;
    static const host::RaycastHit emptyHit;
    void awake() override;
    void onTriggerEnter(host::Component& other) override;
    static void describe(host::TypeBuilder<MotorRotorCollider>& t);
};
