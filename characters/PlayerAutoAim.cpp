// Auto-aim: with the setting on, the view eases towards the enemy closest to its centre, head or
// chest, whichever the line of sight reaches better. Look input, open windows and the hammer hold
// it off (see the per-frame and late steps).
#include <cmath>

#include "characters/PlayerSettings.h"
#include "characters/TeamRelations.h"
#include "characters/TestVMAnim.h"
#include "host/core/World.h"
#include "host/physics/Physics.h"
#include "host/render/Camera.h"

using host::Vector3;

namespace {

// Returned when there is nothing to aim with. It lies far above a real result of aimTowards, which
// is at most 180 degrees of yaw plus 180 of pitch.
constexpr float kNoCamera = 9999.0f;
constexpr float kEaseBelow = 15.0f;  // [Units: degrees] closer than this the turn slows down
constexpr int kDefaultLayerMask = 1 << 0;

}  // namespace

float TestVMAnim::calcMult(float a) {
    float m = std::fabs(a);
    return m < kEaseBelow ? m / kEaseBelow : 1.0f;
}

void TestVMAnim::updateAutoAim() {
    host::Camera* c = cam.get();
    if (PlayerSettings::cached_autoAim != 1 || !c) return;
    const Vector3 from = c->transform().position();
    const Vector3 forward = c->transform().forward();
    // The lowest possible cosine, so the first enemy in reach and in sight that is not exactly
    // behind the camera takes the lead.
    float best = -1.0f;
    AI_Target* target = nullptr;
    for (const AITargetEntry& ref : ai_targets) {
        AI_Target* t = ref.get();
        if (!t || t == this || !t->bIsAlive || !TeamRelations::isEnemy(team, t->team)) continue;
        Vector3 d = t->getHeadPosOrOrigin() - from;
        float dist = d.magnitude();
        if (dist > (t->isZombie() ? kAutoAimZombieReach : kAutoAimOtherReach)) continue;
        float cosine = Vector3::dot(d.normalized(), forward);
        // Tested before the raycast, so a ray is spent just on an enemy nearer the centre than the
        // best so far.
        if (!(cosine > best)) continue;
        host::RaycastHit hit;
        bool blocked = host::Physics::raycast(from, d.normalized(), &hit, dist, kDefaultLayerMask, host::TriggerPolicy::Ignore);
        // A hit on the enemy's own object doesn't count as cover. A hidden enemy leaves best
        // untouched, so it can't shut out a visible one further from the centre.
        if (blocked && hit.gameObject() != &t->sceneObject()) continue;
        target = t;
        best = cosine;
    }
    // The angle limit is applied once, to the winner; if the best candidate is too far off centre,
    // the rest are further still.
    if (target && best > kAutoAimMinCos) aimTowardsSmart(target, kAutoAimSpeed);
}

float TestVMAnim::aimTowardsSmart(AI_Target* tg, float speed) {
    host::Camera* c = cam.get();
    if (!c || !tg) return kNoCamera;
    host::Ray r = c->viewportPointToRay(halves);
    Vector3 head = tg->getHeadPosOrOrigin();
    Vector3 chest = tg->getChestPosOrSpineOrOrigin();
    float headScore = myCheckRay(r, head, tg);
    float chestScore = myCheckRay(r, chest, tg);
    // On equal scores the chest wins, for example when both points are in plain view.
    return aimTowards(headScore > chestScore ? head : chest, speed);
}

// Scores how well the ray reaches p: 10 when it hits the target itself, 1 when it hits nothing,
// otherwise the share of the way covered. An obstacle 3 m along a 12 m line gives 0.25.
float TestVMAnim::myCheckRay(host::Ray r, Vector3 p, AI_Target* tg) {
    Vector3 to = p - r.origin;
    float len = to.magnitude();
    r.direction = to.normalized();
    host::RaycastHit hit;
    if (!host::Physics::raycast(r, &hit, len, rayMaskDefaultHitbox, host::TriggerPolicy::Ignore)) return 1.0f;
    host::SceneObject* o = hit.gameObject();
    if (o && tg && o->getComponent<AI_Target>() == tg) return 10.0f;
    return len > 0 ? hit.distance / len : 0.0f;
}

float TestVMAnim::aimTowards(Vector3 p, float speed) {
    host::Camera* c = cam.get();
    if (!c) return kNoCamera;
    host::Ray r = c->viewportPointToRay(halves);
    Vector3 f = r.direction.normalized();
    Vector3 g = (p - r.origin).normalized();
    float yawF = std::atan2(f.x, f.z), yawG = std::atan2(g.x, g.z);
    // This angle is measured from straight up: 90 degrees is level and more is downwards. The
    // clamp keeps a rounding error just past 1 from making acos return NaN.
    float pitchF = std::acos(host::mathf::clamp(f.y, -1.0f, 1.0f));
    float pitchG = std::acos(host::mathf::clamp(g.y, -1.0f, 1.0f));
    // Taken the short way round: straight behind, the raw difference would be near 360 degrees.
    float dYaw = host::mathf::deltaAngle(0.0f, (yawG - yawF) * host::mathf::Rad2Deg);
    float dPitch = (pitchG - pitchF) * host::mathf::Rad2Deg;
    float step = host::Time::deltaTime() * speed;
    // The difference is added to the current camYaw, so the turn doesn't depend on where that
    // angle has its zero.
    camYaw = host::mathf::moveTowardsAngle(camYaw, camYaw + dYaw, step * calcMult(dYaw));
    camPitch = host::mathf::moveTowardsAngle(camPitch, camPitch + dPitch, step * calcMult(dPitch));
    // The error as it was before this frame's turn, in degrees.
    return std::fabs(dYaw) + std::fabs(dPitch);
}
