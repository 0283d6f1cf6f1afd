// Components that scripts start to move or turn an object over several frames, raising the
// event that waitForMoveDone / waitForRotationDone wait for on arrival; and two marker
// components that scene authors place for scripts.
#pragma once

#include "host/core/Object.h"
#include "host/math/Math.h"

namespace SVM {

class ScriptMover : public host::Component {
    HOST_COMPONENT_NAMED(ScriptMover, host::Component, "SVM.ScriptMover")
public:
    static void describe(host::TypeBuilder<ScriptMover>& t);

    float speed = 1;   // [Units: units/s]
    host::Vector3 tg;  // target world position
    bool bMoving = false;

    // A call while moving replaces target and speed. A speed that is not finite or not above 0
    // would never arrive: it warns, and the next frame puts the object on the target.
    void beginMovementTowards(host::Vector3 target, float newSpeed);
    void update() override;
    void step(float dt);  // one frame's movement; update() passes the frame time
};

class ScriptRotater : public host::Component {
    HOST_COMPONENT_NAMED(ScriptRotater, host::Component, "SVM.ScriptRotater")
public:
    static void describe(host::TypeBuilder<ScriptRotater>& t);

    float speed = 180;  // [Units: degrees/s]
    host::Vector3 tg;   // target local Euler angles, degrees
    bool bMoving = false;

    void beginRotationTowards(host::Vector3 localEulerTarget, float newSpeed);  // as the mover's
    void update() override;
    void step(float dt);

private:
    // The angles as stepped, kept from the start: the transform may read back another triple
    // for the same rotation, which would never compare equal to the target.
    host::Vector3 m_angles;
};

// Marks a place for scripts; drawn as a small green sphere in the editor's view only.
class ScriptPosition : public host::Component {
    HOST_COMPONENT_NAMED(ScriptPosition, host::Component, "SVM.ScriptPosition")
public:
    static void describe(host::TypeBuilder<ScriptPosition>& t) { t.scriptVisible(); }
    void onDrawGizmos() override;
};

// A mark whose presence scripts and scene authors test; no behaviour.
class ScriptTag : public host::Component {
    HOST_COMPONENT_NAMED(ScriptTag, host::Component, "SVM.ScriptTag")
public:
    static void describe(host::TypeBuilder<ScriptTag>& t) { t.scriptVisible(); }
};

}  // namespace SVM
