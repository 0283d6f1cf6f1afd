/*
 * Computes the hands' offset for one frame from speed, pitch and the ground flag. A sine sway,
 * whose phase and amplitude carry over between frames, is added to a smoothed offset that chases a
 * target for air or fast movement, and the sum is cut to a largest length.
 */
#include "items/ViewBobbing.h"

#include <algorithm>
#include <cmath>

#include "host/core/World.h"

HOST_REGISTER(ViewBobbing)

void ViewBobbing::CG_CalcViewModelMovement(host::Vector3 v, float pitch) {
    float dt = host::Time::deltaTime();
    // Brings 0..360 to -180..180, so 350 counts as 10 degrees off level.
    if (pitch > 180.0f) pitch -= 360.0f;
    bool airborne = false;
    if (bOnGround) {
        timeSinceLeftGround = 0.0f;
    } else {
        timeSinceLeftGround += dt;
        // The 0.1 s of grace keeps the walking bob through short hops.
        airborne = timeSinceLeftGround > 0.1f;
    }
    float s = v.magnitude();
    if (airborne) {
        // Frames longer than half a second would turn the factor negative.
        if (fViewBobAmp > 0.0f) fViewBobAmp = std::max(0.0f, fViewBobAmp * (1.0f - 2.0f * dt));
    } else {
        fViewBobPhase += dt * 3.1415927f * (0.0015f * s + 0.8999999f);
        fViewBobAmp = fViewBobAmp == 0.0f ? s : s * 0.5f;
        // 0.0111 is 1/90, so a pitch of 90 degrees halves the sway. At speed 100 and level pitch
        // the amplitude is 50 when starting from zero and 25 on later frames.
        fViewBobAmp *= (1.0f - 0.5f * 0.011111111f * std::fabs(pitch)) * 0.5f;
    }
    float P = fViewBobPhase, A = fViewBobAmp;
    vMovement.z = std::sin(P + 0.314f) * A * vm_sway_side;
    vMovement.x = vMovement.z * vm_sway_front;
    vMovement.y = vm_sway_up * A *
                  (std::sin(2.0f * P - 2.0f * 0.9424f + 3.14159f) + 0.125f * std::sin(4.0f * (P - 0.9424f) + 1.5707f));
    host::Vector3 target;
    if (airborne) {
        target = my_ofs_air;
        // Falling has a negative v.y and so raises the hands: -100 adds 0.025.
        if (v.y != 0.0f) target.y -= v.y * vm_offset_upvel;
    } else if (s > vm_offset_vel_base) {
        float span = 250.0f - vm_offset_vel_base;
        // Grows linearly and stops at speed 250; with a base of 100, a speed of 175 gives half the
        // offset.
        target = vm_offset_vel * (std::min(s - vm_offset_vel_base, span) / span);
    }
    g_vCurrentVMPosOffset += (target - g_vCurrentVMPosOffset) * (dt * vm_offset_speed);
    vMovement += g_vCurrentVMPosOffset;
    if (vMovement.magnitude() > vm_offset_max) vMovement = vMovement.normalized() * vm_offset_max;
}

void ViewBobbing::describe(host::TypeBuilder<ViewBobbing>& t) {
    t.field("fViewBobPhase", &ViewBobbing::fViewBobPhase)
        .field("fViewBobAmp", &ViewBobbing::fViewBobAmp)
        .field("vMovement", &ViewBobbing::vMovement)
        .field("vm_offset_max", &ViewBobbing::vm_offset_max)
        .field("vm_offset_speed", &ViewBobbing::vm_offset_speed)
        .field("my_ofs_air", &ViewBobbing::my_ofs_air)
        .field("vm_sway_side", &ViewBobbing::vm_sway_side)
        .field("vm_sway_front", &ViewBobbing::vm_sway_front)
        .field("vm_sway_up", &ViewBobbing::vm_sway_up)
        .field("vm_offset_upvel", &ViewBobbing::vm_offset_upvel)
        .field("vm_offset_vel_base", &ViewBobbing::vm_offset_vel_base)
        .field("vm_offset_vel", &ViewBobbing::vm_offset_vel)
        .field("bOnGround", &ViewBobbing::bOnGround);
}
