// Scene objects that show brush faces, windings and planes: a mesh filter, a mesh renderer and
// optionally a mesh collider. Each answers a new object in the active scene (null without one);
// the caller places it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "geometry/Brush.h"
#include "geometry/dBSPSimple.h"
#include "host/math/Color.h"

namespace host {
class Material;
class Mesh;
class SceneObject;
}  // namespace host

namespace house {

class Polyline;

// Brushes.
host::SceneObject* convertBrushSidesToGameObject(geom::SideList& sides, const std::string& newName, bool bCollision);
// The brush's faces, every submesh drawn with mat when given; keeps the brush in a DebugBrushInfo.
host::SceneObject* getGameObject(geom::Brush& brush, const geom::MaterialPtr& mat, const std::string& objName,
                                 bool bCollision);
host::SceneObject* getGameObject(const std::shared_ptr<host::Mesh>& mesh, const std::vector<geom::MaterialPtr>& mats,
                                 const std::string& name, bool bCollision);
host::SceneObject* getGameObject(const std::shared_ptr<host::Mesh>& mesh, const geom::MaterialPtr& mat,
                                 const std::string& name);  // always with a mesh collider
host::SceneObject* getGameObject(const std::shared_ptr<host::Mesh>& mesh, const host::Color& c,
                                 const std::string& name);

// Windings and planes, for debugging.
host::SceneObject* getGameObject(const geom::dWinding& w, const std::shared_ptr<host::Material>& material);  // "DebugWinding"
host::SceneObject* getGameObject(const geom::dWinding& w, const host::Color& color);
host::SceneObject* getGameObject(const geom::dPlane& pl, const std::shared_ptr<host::Material>& material);  // "DebugPlane"
std::shared_ptr<host::Material> getMatforColor(const host::Color& color);  // 1 x 1 texture

// Debug: a red winding object per visible surface of the tree; logs collinear vertices.
void showGeometry(const geom::dBSPSimple& tree);

// The prism over a polyline's world nodes (geom::Brush::fromPathConvex).
geom::BrushPtr fromPathConvex(const Polyline& p, float posHeight, float negHeight);

}  // namespace house
