/*
 * Moves or turns an object a little each frame until it reaches a target, then tells the script
 * manager, if there is one, so that waiting threads can go on. A begin call stores target and
 * speed and sets bMoving; after that update() hands the frame time to step(), which does nothing
 * while bMoving is false. On arrival step() raises the event, writes the exact target and clears
 * bMoving.
 */
#include "script/bindings/ScriptMover.h"

#include <cmath>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/DebugDraw.h"
#include "script/bindings/ScriptManager.h"

namespace SVM {

HOST_REGISTER(ScriptMover)
HOST_REGISTER(ScriptRotater)
HOST_REGISTER(ScriptPosition)
HOST_REGISTER(ScriptTag)

namespace {

// Infinity is refused along with NaN, zero and negatives: multiplied by a frame time of 0 it would
// give a NaN step.
bool usableSpeed(float s) {
    return std::isfinite(s) && s > 0;
}

void raiseDone(EventForThreadToWait kind, host::SceneObject& object) {
    // Never makes a manager: with none there is no thread to release.
    if (ScriptManager* m = ScriptManager::existing()) m->broadcastScriptEvent_ifThisGameObjectIsScriptObject(kind, &object);
}

// The signed shortest turn from a to b, in (-180, 180].
float deltaAngle(float a, float b) {
    // fmod keeps the sign and leaves a value between -360 and 360, so one correction is enough.
    // From 350 to 10 the difference is -340, which becomes a turn of +20.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

float angleTowards(float current, float target, float maxStep) {
    float d = deltaAngle(current, target);
    if (std::fabs(d) <= maxStep) return target;  // the target itself, unwrapped
    // The result is not wrapped: from 350 towards 10 with a step of 15 it gives 365, and the next
    // call sees 5 degrees left and returns 10.
    return current + (d > 0 ? maxStep : -maxStep);
}

}  // namespace

void ScriptMover::describe(host::TypeBuilder<ScriptMover>& t) {
    t.field("speed", &ScriptMover::speed, host::MarkScriptVisible)
        .field("tg", &ScriptMover::tg, host::MarkScriptVisible)
        .field("bMoving", &ScriptMover::bMoving, host::MarkScriptVisible);
}

void ScriptMover::beginMovementTowards(host::Vector3 target, float newSpeed) {
    if (!usableSpeed(newSpeed))
        host::Log::warning("ScriptMover: speed " + std::to_string(newSpeed) +
                           " never arrives, placing " + sceneObject().name() + " on its target");
    tg = target;
    speed = newSpeed;
    bMoving = true;
}

void ScriptMover::update() {
    step(host::Time::deltaTime());
}

void ScriptMover::step(float dt) {
    if (!bMoving) return;
    host::Transform& t = transform();
    host::Vector3 next = tg;
    if (usableSpeed(speed)) {
        host::Vector3 from = t.position();
        host::Vector3 to = tg - from;
        float dist = to.magnitude();
        // A negative frame time counts as 0, so the object never steps away from its target.
        float maxStep = std::max(0.0f, dt) * speed;
        // With 10 units to go, speed 4 and a frame of 0.5 s, maxStep is 2 and the object covers
        // 2/10 of the way.
        next = dist <= maxStep || dist == 0 ? tg : from + to * (maxStep / dist);
    }
    // The limit is a squared distance, so anything within about 0.03 units counts as arrived. An
    // unusable speed leaves next on the target and ends here on its first step.
    if ((next - tg).sqrMagnitude() < 0.001f) {
        raiseDone(EventForThreadToWait::WaitForMoveDone, sceneObject());
        t.setPosition(tg);
        bMoving = false;
        return;
    }
    t.setPosition(next);
}

void ScriptRotater::describe(host::TypeBuilder<ScriptRotater>& t) {
    t.field("speed", &ScriptRotater::speed, host::MarkScriptVisible)
        .field("tg", &ScriptRotater::tg, host::MarkScriptVisible)
        .field("bMoving", &ScriptRotater::bMoving, host::MarkScriptVisible);
}

void ScriptRotater::beginRotationTowards(host::Vector3 localEulerTarget, float newSpeed) {
    if (!usableSpeed(newSpeed))
        host::Log::warning("ScriptRotater: speed " + std::to_string(newSpeed) +
                           " never arrives, turning " + sceneObject().name() + " to its target");
    // Read only when idle; a new target given in mid-turn goes on from the stepped angles.
    if (!bMoving) m_angles = transform().localEulerAngles();
    tg = localEulerTarget;
    speed = newSpeed;
    bMoving = true;
}

void ScriptRotater::update() {
    step(host::Time::deltaTime());
}

void ScriptRotater::step(float dt) {
    if (!bMoving) return;
    host::Vector3 next = tg;
    if (usableSpeed(speed)) {
        float maxStep = std::max(0.0f, dt) * speed;
        // Each axis turns at the full speed by itself: at 30 degrees/s, turns of 90 and 30 degrees
        // take 3 s and 1 s.
        for (int i = 0; i < 3; ++i) next[i] = angleTowards(m_angles[i], tg[i], maxStep);
    }
    m_angles = next;
    // This plain difference can reach zero even after passing 360, because angleTowards ends on
    // the target value itself.
    if ((next - tg).sqrMagnitude() < 0.01f) {
        raiseDone(EventForThreadToWait::WaitForRotationDone, sceneObject());
        transform().setLocalEulerAngles(tg);
        bMoving = false;
        return;
    }
    transform().setLocalEulerAngles(next);
}

void ScriptPosition::onDrawGizmos() {
    host::DebugDraw::setGizmoColor(host::Color(0, 1, 0, 1));
    host::DebugDraw::drawSphere(transform().position(), 0.1f);
}

}  // namespace SVM
