/*
 * Builds a car's physics when the component starts, then turns three input fields into wheel
 * torques and steering. The first setUp call makes the body and the wheels list; after that
 * fixedUpdate works on the body as a whole in the physics step, while update writes the inputs to
 * the wheel colliders and moves the visible wheels. Attaching a player stores the switched-off
 * body object in owner, and that reference alone marks the car as player-driven until detachPlayer
 * clears it.
 */
#include "ai/VehicleCar.h"

#include <array>
#include <cmath>

#include "ai/TrafficSystem.h"
#include "ai/VehicleAI.h"
#include "characters/PlayerVehicleInput.h"
#include "characters/TestVMAnim.h"
#include "foundation/Extensions.h"
#include "host/core/World.h"
#include "host/math/Mathf.h"
#include "host/physics/CharacterController.h"
#include "host/physics/Physics.h"
#include "host/physics/Rigidbody.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"

HOST_REGISTER(VehicleCar)

using host::Vector3;

void VehicleCar::describe(host::TypeBuilder<VehicleCar>& t) {
    t.field("owner", &VehicleCar::owner)
        .field("inputHorizontal", &VehicleCar::inputHorizontal)
        .field("inputVertical", &VehicleCar::inputVertical)
        .field("inputBrake", &VehicleCar::inputBrake)
        .field("currentSpeed", &VehicleCar::currentSpeed);
}

void VehicleCar::start() { setUp(); }

void VehicleCar::tryAddWheel(std::vector<host::Transform*>& l, host::Transform& root, const std::string& s) {
    if (host::Transform* t = TransformDeepChildExtension::FindDeepChild(root, s)) l.push_back(t);
}

// The flag makes a repeated call harmless: without it every wheel would get a second collider and
// copy. Wheels are looked up by name anywhere below the car and a missing one is skipped, so
// wheels may hold fewer than four entries.
void VehicleCar::setUp() {
    if (m_setUp) return;
    m_setUp = true;
    host::Rigidbody* body = getComponent<host::Rigidbody>();
    if (!body) body = &sceneObject().addComponent<host::Rigidbody>();
    body->setMass(kMass);
    body->setCenterOfMass({0, -0.1f, 0});
    rb = body;

    std::vector<host::Transform*> found;
    for (const char* name : {"wheel_back_left", "wheel_back_right", "wheel_front_left", "wheel_front_right"})
        tryAddWheel(found, transform(), name);
    for (host::Transform* w : found) {
        host::SceneObject& wheelObj = w->sceneObject();
        // The copy has to be taken before the mesh components are destroyed and the collider is
        // added. That way it keeps the visible mesh and has no wheel collider of its own, while
        // the original object stays behind as the bare collider holder.
        host::SceneObject* visible = host::instantiate(wheelObj);
        if (auto* r = wheelObj.getComponent<host::MeshRenderer>()) host::destroyNow(r);
        if (auto* f = wheelObj.getComponent<host::MeshFilter>()) host::destroyNow(f);
        visible->transform().setParent(w, false);
        visible->transform().setLocalPosition({0, 0, 0});
        visible->transform().setLocalRotation(host::Quaternion::identity());

        auto& wc = wheelObj.addComponent<host::WheelCollider>();
        wc.setMass(100);
        wc.setWheelDampingRate(0.25f);
        wc.setSuspensionDistance(0.8f);
        wc.setForceAppPointDistance(0);
        wc.setCenter({0, 0.5f, 0});
        host::JointSpring spring = wc.suspensionSpring();
        spring.spring = 35000;
        spring.damper = 4500;
        wc.setSuspensionSpring(spring);

        PhysWheel pw;
        pw.collider = &wc;
        pw.bFront = wheelObj.name().find("front") != std::string::npos;
        pw.display = &visible->transform();
        wheels.push_back(pw);
    }
}

void VehicleCar::fixedUpdate() {
    host::Rigidbody* body = rb.get();
    if (!body) return;
    const float speed = body->speed();
    // Downforce grows with speed: 10 * 200 = 2000 standing still, 30 * 200 = 6000 at 20 m/s.
    body->addForce(Vector3::down() * (speed + 10.0f) * 200.0f);

    Vector3 normal;
    int grounded = 0;
    for (PhysWheel& w : wheels) {
        host::WheelCollider* c = w.collider.get();
        if (!c || !c->getGroundHit(w.hit)) continue;
        normal += w.hit.normal;
        ++grounded;
    }
    // The average ground normal under the touching wheels. In the air there is nothing to average,
    // so world up is used and the torque below levels the car.
    normal = grounded ? normal.normalized() : Vector3::up();

    // Brake drag counts only wheels on the ground: four give 1.0, two give 0.5, and a car in the
    // air gets none.
    body->setDrag(inputBrake ? 0.25f * static_cast<float>(grounded) : 0.0f);
    body->setAngularDrag(speed * 0.1f);

    // The x, y, z part of the rotation lies along the axis that turns the car's up onto the normal
    // and grows with the tilt. It therefore serves directly as a torque, zero when aligned and
    // also zero at standstill because of the speed factor.
    const host::Quaternion q = host::Quaternion::fromToRotation(transform().up(), normal);
    body->addTorque(Vector3{q.x, q.y, q.z} * speed * 20000.0f);
}

float VehicleCar::steeringLimit(float speed) {
    // At 50 m/s the factor is 1 - 0.5, giving 15 degrees. The outer clamp keeps a tenth of the
    // lock, so the car still steers at any speed.
    return host::mathf::clamp(1.0f - host::mathf::clamp01(speed / 100.0f), 0.1f, 1.0f) * kMaxSteerDegrees;
}

void VehicleCar::update() {
    host::Rigidbody* body = rb.get();
    const Vector3 v = body ? body->velocity() : Vector3{};
    const float speed = v.magnitude();
    currentSpeed = Vector3::dot(transform().forward(), v) < 0 ? -speed : speed;
    const float limit = steeringLimit(speed);
    for (PhysWheel& w : wheels) {
        host::WheelCollider* c = w.collider.get();
        if (!c) continue;
        if (w.bFront) c->setSteerAngle(limit * inputHorizontal);
        // The brake wins over the throttle and cuts the motor.
        if (inputBrake) {
            c->setBrakeTorque(kBrakeTorque);
            c->setMotorTorque(0);
        } else if (std::fabs(inputVertical) < 0.1f) {
            c->setBrakeTorque(kIdleBrakeTorque);
        } else {
            // The collider keeps its last brake torque, so it must be cleared before driving off.
            c->setBrakeTorque(0);
            c->setMotorTorque(inputVertical * kMotorTorque);
        }
        if (host::Transform* d = w.display.get()) {
            Vector3 p;
            host::Quaternion r;
            c->getWorldPose(p, r);
            d->setPositionAndRotation(p, r);
        }
    }
}

VehicleAI* VehicleCar::getOrAllocAI() {
    if (VehicleAI* ai = getComponent<VehicleAI>()) return ai;
    return &sceneObject().addComponent<VehicleAI>();
}

TrafficCar* VehicleCar::getOrAllocTrafficCar() {
    if (TrafficCar* t = getComponent<TrafficCar>()) return t;
    return &sceneObject().addComponent<TrafficCar>();
}

void VehicleCar::dropToFloor() {
    host::RaycastHit hit;
    if (host::Physics::raycast(transform().position(), Vector3::down(), &hit, 10000.0f,
                               host::LayerMask::getMask({"Default"})))
        transform().setPosition(hit.point + Vector3::up());
}

void VehicleCar::attachPlayer() {
    // Puts out a body already held by this car before owner is overwritten; otherwise that body
    // would stay switched off with nothing here pointing to it.
    detachPlayer();
    TestVMAnim* player = TestVMAnim::Singleton.get();
    if (!player || !player->cc) return;
    owner = &player->cc->sceneObject();
    owner->setActive(false);
    PlayerVehicleInput::activateForVehicle(this);
}

Vector3 VehicleCar::findExitPosition() const {
    const host::Transform& t = transform();
    const Vector3 right = t.position() + t.right() * kExitSideDistance;
    const std::array<Vector3, 5> spots = {right, t.position() - t.right() * kExitSideDistance,
                                          t.position() + t.forward() * 4.0f, t.position() - t.forward() * 4.0f,
                                          t.position() + Vector3::up() * 2.5f};
    // The driver's capsule, a little above the spot's foot.
    const Vector3 half{0.4f, 0.75f, 0.4f};
    // Tried in the order right, left, front, back, roof. The box spans 0.2 to 1.7 m above each
    // spot, and the car's own colliders and triggers don't count as blocking.
    for (const Vector3& p : spots) {
        bool blocked = false;
        for (host::Collider* c : host::Physics::overlapBox(p + Vector3{0, 0.95f, 0}, half,
                                                           host::Quaternion::identity(), host::Physics::kAllLayers,
                                                           host::TriggerPolicy::Ignore))
            if (!c->transform().isChildOf(t)) {
                blocked = true;
                break;
            }
        if (!blocked) return p;
    }
    return right;  // boxed in all round: the usual side
}

void VehicleCar::detachPlayer() {
    host::SceneObject* body = owner.get();
    if (!body) return;
    // Chosen while the body is still off, so its own capsule doesn't block the spot.
    const Vector3 at = findExitPosition();
    body->setActive(true);
    body->transform().setPosition(at);
    // Pushes the new position to the physics engine now, so queries later in this frame find the
    // body beside the car.
    host::Physics::syncTransforms();
    PlayerVehicleInput::deactivate();
    owner.reset();
}
