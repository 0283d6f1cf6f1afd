// The view-model bob: sways the hands with walking, jumping and falling. The player feeds it the
// ground flag, its velocity and the camera pitch every late frame and places the hands by the result.
#pragma once

#include "host/core/Object.h"
#include "host/math/Math.h"

class ViewBobbing : public host::Component {
    HOST_COMPONENT(ViewBobbing, host::Component)
public:
    float fViewBobPhase = 0.0f;  // [Units: rad]
    float fViewBobAmp = 0.0f;
    host::Vector3 vMovement;              // the result: the hands' offset from rest
    host::Vector3 g_vCurrentVMPosOffset;  // smoothed positional offset
    float vm_offset_max = 0.1f;           // largest length of the result
    float vm_offset_speed = 8.0f;         // [Units: 1/s] how fast the offset follows its target
    host::Vector3 my_ofs_air{-0.03f, -0.08f, 0.015f};
    float vm_sway_side = 0.005f;
    float vm_sway_front = 0.1f;  // a fraction of the side sway
    float vm_sway_up = 0.003f;
    float vm_offset_upvel = 0.00025f;
    float vm_offset_vel_base = 100.0f;
    host::Vector3 vm_offset_vel{-2.0f, -4.0f, 1.5f};
    bool bOnGround = false;          // set by the player before each step
    float timeSinceLeftGround = 0.0f;  // [Units: s]

    // One step with the frame time: playerVel in m/s, camPitch in degrees (0..360).
    void CG_CalcViewModelMovement(host::Vector3 playerVel, float camPitch);
    bool wasRecentlyOnGround() const { return timeSinceLeftGround <= 0.1f; }

    static void describe(host::TypeBuilder<ViewBobbing>& t);
};
