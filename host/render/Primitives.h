// Built-in shapes: a named object with a mesh, a renderer with the default material and a collider.
#pragma once

#include <memory>

#include "host/core/Object.h"
#include "host/render/Mesh.h"

namespace host {

#define HOST_PRIMITIVE_TYPE_(X) X(Sphere, 0) X(Capsule, 1) X(Cylinder, 2) X(Cube, 3) X(Plane, 4)
HOST_ENUM(PrimitiveType, int32_t, HOST_PRIMITIVE_TYPE_)

// In the active scene, at the origin. Names: "Sphere", "Capsule", "Cylinder", "Cube", "Plane".
//   Sphere: radius 0.5; Capsule and Cylinder: radius 0.5, height 2 along y; Cube: side 1;
//   Plane: 10 x 10 facing up. Cylinders get a capsule collider, planes a mesh collider.
SceneObject* createPrimitive(PrimitiveType type);

// The shared mesh of a shape (made once); front faces face outward.
std::shared_ptr<Mesh> primitiveMesh(PrimitiveType type);

}  // namespace host
