/*
 * Finds out which material, and so which matter, lies under a physics hit. A hit or contact is
 * turned into a short ray that starts outside the surface and points back into it, and this ray is
 * tested against the render meshes below the collider's object. The nearest triangle names the
 * material through its submesh, and the material's name is then searched for known words. When no
 * triangle is hit, a material shared by all the eligible renderers is used, and otherwise the
 * matter is Default.
 */
#include "items/RayMeshFast.h"

#include <cctype>
#include <cmath>
#include <string>

#include "host/core/Object.h"
#include "host/physics/Collider.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "host/anim/SkinnedMeshCombiner.h"

using host::Vector3;

namespace {

constexpr float kBackOff = 0.5f;    // [Units: m] the short ray starts this far out of the surface
constexpr float kBoxGrowth = 0.1f;  // [Units: m] the test box grows by this in each dimension

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

std::string lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // plain char can hold for non-ASCII bytes.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool onDecalLayer(const host::Renderer& r) {
    int l = host::LayerMask::nameToLayer("Decals");
    // A negative index means the project has no such layer, and then no renderer counts as a
    // decal.
    return l >= 0 && r.sceneObject().layer() == l;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// RayTriFast

namespace {
// Gives the distance along the ray, or NaN for a miss. For the triangle (0,0,0), (1,0,0), (0,1,0)
// and a ray from (0.25,0.25,0.5) along (0,0,-1), det is 1, u and v are 0.25 and t is 0.5.
float intersect(const host::Ray& r, Vector3 a, Vector3 b, Vector3 c, float eps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Vector3 e1 = b - a, e2 = c - a;
    Vector3 p = Vector3::cross(r.direction, e2);
    float det = Vector3::dot(e1, p);
    // A determinant near zero means the ray runs parallel to the triangle, and dividing by it
    // would blow up. Both signs pass, so triangles are hit from either side.
    if (det > -eps && det < eps) return nan;
    float inv = 1.0f / det;
    Vector3 s = r.origin - a;
    float u = inv * Vector3::dot(s, p);
    if (u < 0.0f || u > 1.0f) return nan;
    Vector3 q = Vector3::cross(s, e1);
    float v = inv * Vector3::dot(r.direction, q);
    // u and v are the weights of b and c. A point is inside only while neither is negative and
    // their sum stays within 1.
    if (v < 0.0f || u + v > 1.0f) return nan;
    float t = inv * Vector3::dot(e2, q);
    // Hits behind the origin or practically on it count as misses.
    return t > eps ? t : nan;
}
}  // namespace

float RayTriFast::IntersectRayTriangle(const host::Ray& r, Vector3 a, Vector3 b, Vector3 c) {
    return intersect(r, a, b, c, kEpsilon);
}

bool RayTriFast::Intersect(Vector3 a, Vector3 b, Vector3 c, const host::Ray& r) {
    // NaN never compares equal to anything, itself included, so isnan is the only usable test for
    // a miss.
    return !std::isnan(intersect(r, a, b, c, Epsilon));
}

// ---------------------------------------------------------------------------------------------
// RayMeshFast

MatterType RayMeshFast::getMatterTypeForRaycastHit(const host::RaycastHit& rh) {
    std::shared_ptr<host::Material> m = getMaterialForRaycastHit(rh);
    return m ? getMatterTypeForMaterial(m.get()) : MatterType::Default;
}

std::shared_ptr<host::Material> RayMeshFast::getMaterialForRaycastHit(const host::RaycastHit& rh) {
    host::Collider* c = rh.collider.get();
    if (!c) return nullptr;
    host::Ray nr;
    // Starting outside the surface leaves room for a render mesh that does not coincide exactly
    // with the collider.
    nr.origin = rh.point + rh.normal * kBackOff;
    nr.direction = -rh.normal;
    return getMaterialForWorldRay(nr, c->transform());
}

std::shared_ptr<host::Material> RayMeshFast::getMaterialForContact(const host::ContactPoint& c) {
    host::Collider* other = c.otherCollider.get();
    if (!other) return nullptr;
    host::Ray nr;
    // The separation shifts the start along the normal: a contact at 0 starts 0.5 m out, one at
    // -0.02 starts 0.48 m out.
    nr.origin = c.point + c.normal * (c.separation + kBackOff);
    nr.direction = -c.normal;
    return getMaterialForWorldRay(nr, other->transform());
}

MatterType RayMeshFast::getMatterTypeForContact(const host::ContactPoint& c) {
    std::shared_ptr<host::Material> m = getMaterialForContact(c);
    MatterType t = m ? getMatterTypeForMaterial(m.get()) : MatterType::Default;
    // Default covers both no material found and a name without a known word. In either case the
    // collider's physics material gets a say.
    if (t == MatterType::Default)
        if (host::Collider* other = c.otherCollider.get(); other && other->sharedMaterial())
            return getMatterTypeForMaterial(other->sharedMaterial().get());
    return t;
}

MatterType RayMeshFast::getMatterTypeForCollision(const host::Collision& collision) {
    if (collision.contacts.empty()) return MatterType::Default;
    // Only the first contact is looked at, so a collision touching several materials is judged by
    // one of them.
    return getMatterTypeForContact(collision.contacts.front());
}

// The case matters here, unlike in the overload for render materials: "Metal" matches and "metal"
// does not.
MatterType RayMeshFast::getMatterTypeForMaterial(const host::PhysicMaterial* mat) {
    if (!mat) return MatterType::Default;
    const std::string& n = mat->name();
    if (contains(n, "Metal")) return MatterType::Metal;
    if (contains(n, "Wood")) return MatterType::Wood;
    if (contains(n, "Rock") || contains(n, "Stone")) return MatterType::Stone;
    if (contains(n, "Water")) return MatterType::Water;
    if (contains(n, "Glass")) return MatterType::Glass;
    return MatterType::Default;
}

MatterType RayMeshFast::getMatterTypeForMaterial(const host::Material* mat) {
    if (!mat) return MatterType::Default;
    // The name is lowered first, so the words tested below have to be written in lower case.
    const std::string n = lower(mat->name());
    if (contains(n, "glass")) return MatterType::Glass;
    if (contains(n, "door_diffuse") || contains(n, "aircos0002")) return MatterType::Metal;
    // The first match wins, so the order carries meaning: "Modern Door Metal" becomes Wood because
    // this test precedes the one for "metal".
    if (contains(n, "modern door") || contains(n, "antique door")) return MatterType::Wood;
    if (contains(n, "doorsrollup") || contains(n, "metal")) return MatterType::Metal;
    if (contains(n, "wood") || contains(n, "141_travertine")) return MatterType::Wood;
    if (contains(n, "rusted") || contains(n, "1k_vehicle")) return MatterType::Metal;
    if (contains(n, "industrial")) return MatterType::Wood;
    if (contains(n, "bark")) return MatterType::Wood;
    return MatterType::Default;
}

bool RayMeshFast::belongsToNon0Lod(const host::Transform* t, const host::Transform* stop) {
    for (; t && t->parent() && t->parent() != stop; t = t->parent()) {
        const std::string& n = t->sceneObject().name();
        // Looks at the last four characters only: "Door_LOD1" is recognised, while "LOD0" passes
        // as the full-detail mesh and "LOD12" does not match.
        if (n.size() >= 4 && n.compare(n.size() - 4, 3, "LOD") == 0) {
            char d = n.back();
            if (d == '1' || d == '2' || d == '3') return true;
        }
    }
    return false;
}

std::shared_ptr<host::Material> RayMeshFast::getMaterialForWorldRay(const host::Ray& nr, host::Transform& tra) {
    // The box wraps the short ray and weeds out renderers cheaply before their triangles are read.
    // Along an axis it would have no thickness, so the growth turns 0.5 x 0 x 0 into 0.6 x 0.1 x
    // 0.1.
    host::Bounds box(nr.origin, Vector3::zero());
    box.encapsulate(nr.origin + nr.direction * kBackOff);
    box.expand(kBoxGrowth);

    // Shared by all renderers in the loop, so the nearest triangle overall wins. It starts at the
    // maximum, which means the triangle test has no length limit and the box alone keeps far
    // renderers out.
    float bd = std::numeric_limits<float>::max();
    std::shared_ptr<host::Material> best;
    std::vector<host::Renderer*> renderers = tra.sceneObject().getComponentsInChildren<host::Renderer>(false);
    for (host::Renderer* r : renderers) {
        // Decals lie on top of the surface and would otherwise be hit before the material beneath
        // them.
        if (!r || !r->enabled() || onDecalLayer(*r)) continue;
        if (!dynamic_cast<host::MeshRenderer*>(r) && !dynamic_cast<host::SkinnedMeshRenderer*>(r)) continue;
        if (!r->bounds().intersects(box)) continue;
        if (belongsToNon0Lod(&r->transform(), &tra)) continue;
        host::Transform& rt = r->transform();
        host::Ray local;
        // Mesh vertices are in the renderer's own space, so the ray is moved there once and the
        // vertices need no conversion.
        local.origin = rt.inverseTransformPoint(nr.origin);
        local.direction = rt.inverseTransformDirection(nr.direction);
        collideRayMeshRenderer(local, r, bd, best);
    }
    if (best) return best;

    // Nothing under the short ray: one material shared by every renderer still names the matter.
    std::shared_ptr<host::Material> only;
    // Needed beside the pointer because a material slot may be null: it tells that case from
    // having seen no material yet.
    bool any = false;
    for (host::Renderer* r : renderers) {
        if (!r || !r->enabled() || onDecalLayer(*r) || belongsToNon0Lod(&r->transform(), &tra)) continue;
        if (!dynamic_cast<host::MeshRenderer*>(r) && !dynamic_cast<host::SkinnedMeshRenderer*>(r)) continue;
        const auto& mats = r->sharedMaterials();
        if (mats.empty()) continue;
        // Several materials on one renderer, or a different one on another, leave no single
        // answer, so the result is null. Three renderers that share one material give that
        // material.
        if (mats.size() >= 2) return nullptr;
        if (any && mats[0] != only) return nullptr;
        only = mats[0];
        any = true;
    }
    return any ? only : nullptr;
}

// Lowers bd and replaces best only for a nearer hit. The result says whether best is set at all,
// which an earlier renderer may have done.
bool RayMeshFast::collideRayMeshRenderer(const host::Ray& r, const host::Renderer* mr, float& bd,
                                         std::shared_ptr<host::Material>& best) {
    if (!mr) return false;
    const auto& mats = mr->sharedMaterials();
    if (mats.empty()) return static_cast<bool>(best);  // nothing to name a matter by

    std::shared_ptr<const host::Mesh> mesh;
    host::Mesh posed;
    if (auto* skinned = dynamic_cast<const host::SkinnedMeshRenderer*>(mr)) {
        // The current pose in the renderer's own space, else the mesh as bound.
        if (skinned->bakeMesh(posed)) {
            posed.setName(skinned->sharedMesh() ? skinned->sharedMesh()->name() : "");
            // The baked mesh is a local variable, so the shared pointer gets a deleter that does
            // nothing. It must not be kept beyond this call.
            mesh = std::shared_ptr<const host::Mesh>(&posed, [](const host::Mesh*) {});
        } else {
            mesh = skinned->sharedMesh();
        }
    } else {
        host::SceneObject& o = mr->sceneObject();
        // The original mesh comes before the filter's, which may be a combined one that the name
        // test below turns away.
        if (auto* ref = o.getComponent<host::UncombinedMeshRef>(); ref && ref->originalMesh)
            mesh = ref->originalMesh;
        else if (auto* mf = o.getComponent<host::MeshFilter>())
            mesh = mf->sharedMesh();
    }
    // Such a renderer yields no hit here, yet its materials still take part in the caller's search
    // for a single shared one.
    if (!mesh || contains(mesh->name(), "Combined Mesh")) return false;

    const std::vector<Vector3>& v = mesh->vertices();
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
        const std::vector<int32_t>& tri = mesh->submeshTriangles(s);
        // Three indices make a triangle, and the bound i + 2 skips an incomplete group at the end.
        for (size_t i = 0; i + 2 < tri.size(); i += 3) {
            float t = RayTriFast::IntersectRayTriangle(r, v[tri[i]], v[tri[i + 1]], v[tri[i + 2]]);
            // The strict comparison keeps the first triangle found when two lie at the same
            // distance.
            if (!std::isnan(t) && t < bd) {
                bd = t;
                // Submesh s is drawn with material s. With three submeshes and two materials,
                // submesh 2 falls back to the first material, which exists because empty lists
                // returned early.
                best = s < static_cast<int>(mats.size()) ? mats[s] : mats[0];
            }
        }
    }
    return static_cast<bool>(best);
}
