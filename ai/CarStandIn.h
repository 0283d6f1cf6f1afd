// A stand-in car's visible parts, built with the mesh builder: the body (a box with a cabin) and a
// wheel (a twelve-sided tyre across the local x axis, so the wheel object itself stays upright).
#pragma once

#include <memory>

#include "host/core/Object.h"
#include "host/math/Color.h"

namespace host {
class Mesh;
}

#define AI_CAR_PART(X) X(Body, 0) X(Wheel, 1)
HOST_ENUM(CarPart, int32_t, AI_CAR_PART)

class CarStandInShape : public host::Component {
    HOST_COMPONENT(CarStandInShape, host::Component)
public:
    static constexpr float kWheelRadius = 0.35f;
    static constexpr float kWheelWidth = 0.25f;

    CarPart part = CarPart::Body;
    host::Color tint = host::Color::white();

    void awake() override;  // adds the filter and renderer when the object has none
    static std::shared_ptr<host::Mesh> mesh(CarPart p);
    static void describe(host::TypeBuilder<CarStandInShape>& t);
};
