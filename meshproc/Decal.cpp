/*
 * Projects a decal box onto the meshes around it and builds the covered surface as new meshes.
 * RecalcInteractions fills affectedObjects from a physics overlap; CalculateDecal works from that
 * list and removes the old mesh even when the list is empty. For each object the box is carried
 * into object space, facing triangles are clipped by six planes and the piece joins a batch; the
 * batches are then merged, pushed off the surface and attached. Planes and polygon lists are
 * members overwritten for each object, so objects must be handled one after another. A static list
 * of started decals caps their number.
 */
#include "meshproc/Decal.h"

#include <algorithm>
#include <cmath>

#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/render/DebugDraw.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "host/anim/SkinnedMeshCombiner.h"

using host::Vector2;
using host::Vector3;
using host::Vector4;

HOST_REGISTER(Decal)
HOST_REGISTER(DecalManager)
HOST_REGISTER(DecalDestroyer)

namespace {

constexpr float kSqrt2 = 1.414214f;          // the box fits its world bounds in any rotation
constexpr float kDepthReach = 0.2f;          // [Units: m] the box reaches this far past its depth
constexpr float kWeldDistance = 0.001f;      // corners closer than this share one pushed normal
constexpr int32_t kMaxObjectVertices = 1000; // more corners on one object make nothing

float dot(Vector3 a, Vector3 b) { return Vector3::dot(a, b); }
float planeDist(Vector4 p, Vector3 v) { return p.x * v.x + p.y * v.y + p.z * v.z + p.w; }

bool hasChild(const std::string& lowerName, const char* part) { return lowerName.find(part) != std::string::npos; }

std::string lower(std::string s) {
    // tolower is undefined for most negative values, which a plain char can hold, hence the
    // unsigned cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Polygons

const DecalPolygon* DecalPolygon::ClipPolygonAgainstPlane(const DecalPolygon* polygon, Vector4 plane,
                                                          DecalPolygon& scratch) {
    if (!polygon) return nullptr;
    const int n = polygon->verticeCount;
    int outside = 0;
    for (int i = 0; i < n; ++i) {
        // A corner exactly on the plane counts as inside. neg is one static array shared by all
        // calls, so two clips must not run at once.
        neg[i] = planeDist(plane, polygon->vertice[i]) < 0.0f;
        if (neg[i]) ++outside;
    }
    if (outside == n) return nullptr;
    if (outside == 0) return polygon;

    const Vector3 pn{plane.x, plane.y, plane.z};
    // Built in a local because polygon may be scratch itself: ClipMesh alternates two buffers, and
    // when a plane cuts nothing the old pointer lives on and can meet its own buffer at the next
    // turn. Writing straight into scratch would overwrite corners still to be read.
    DecalPolygon out;
    auto emit = [&](Vector3 v, Vector3 nn, Vector4 t) {
        if (out.verticeCount >= kMaxVertices) return;  // cannot happen for a clipped triangle
        out.vertice[out.verticeCount] = v;
        out.normal[out.verticeCount] = nn;
        out.tangent[out.verticeCount] = t;
        ++out.verticeCount;
    };
    // From the outside corner o towards the inside corner k; the one distance moves every attribute.
    auto crossing = [&](int o, int k) {
        Vector3 d = (polygon->vertice[k] - polygon->vertice[o]).normalized();
        // Distance from o to the plane along the unit direction d. With o at -1 and k at 3 on an
        // edge square to the plane, t is 1 out of a length of 4.
        float t = -planeDist(plane, polygon->vertice[o]) / dot(pn, d);
        Vector3 pos = polygon->vertice[o] + d * t;
        Vector3 nrm = polygon->normal[o] + (polygon->normal[k] - polygon->normal[o]).normalized() * t;
        Vector4 to = polygon->tangent[o], tk = polygon->tangent[k];
        Vector4 dt{tk.x - to.x, tk.y - to.y, tk.z - to.z, tk.w - to.w};
        float len = std::sqrt(dt.x * dt.x + dt.y * dt.y + dt.z * dt.z + dt.w * dt.w);
        Vector4 tan = to;
        // Equal tangents have no difference to follow, and dividing by a zero length would give
        // NaN, so o's tangent is kept.
        if (len > 1e-5f) {
            float s = t / len;
            tan = {to.x + dt.x * s, to.y + dt.y * s, to.z + dt.z * s, to.w + dt.w * s};
        }
        emit(pos, nrm, tan);
    };
    // Each step looks at the edge from prev to i. Entering adds the crossing and then the corner,
    // leaving adds the crossing alone, which keeps the corners in order. A triangle with one
    // corner outside becomes four corners; with two outside it stays at three.
    for (int i = 0; i < n; ++i) {
        int prev = i == 0 ? n - 1 : i - 1;
        bool in = !neg[i], prevIn = !neg[prev];
        if (in && !prevIn) {
            crossing(prev, i);
            emit(polygon->vertice[i], polygon->normal[i], polygon->tangent[i]);
        } else if (in && prevIn) {
            emit(polygon->vertice[i], polygon->normal[i], polygon->tangent[i]);
        } else if (!in && prevIn) {
            crossing(i, prev);
        }
    }
    scratch = out;
    return &scratch;
}

bool DecalBatch::isStatic() const {
    host::Transform* t = baseTransform.get();
    return !t || t->sceneObject().isStatic();
}

// ---------------------------------------------------------------------------------------------
// Decal

int32_t Decal::layerDecals() { return host::LayerMask::nameToLayer("Decals"); }
int32_t Decal::layerZombie() { return host::LayerMask::nameToLayer("Zombie"); }

void Decal::moveToDecalLayer() {
    int32_t l = layerDecals();
    if (l >= 0) sceneObject().setLayer(l);
}

void Decal::awake() { moveToDecalLayer(); }

void Decal::start() {
    moveToDecalLayer();
    decals.push_back(this);
    // With maxDecals at 100, the 101st entry pushes out the first. The second test keeps two
    // entries even when maxDecals is 0 or 1. One entry goes per start, so lowering maxDecals does
    // not shrink the list at once.
    if (static_cast<int32_t>(decals.size()) > maxDecals && decals.size() > 2) {
        if (Decal* oldest = decals.front().get()) host::destroy(&oldest->sceneObject());
        decals.erase(decals.begin());
    }
}

void Decal::onDestroy() {
    std::erase_if(decals, [this](const host::Ref<Decal>& d) { return !d || d.get() == this; });
}

void Decal::onDrawGizmos() {
    CalculateBounds();
    host::DebugDraw::drawWireCube(transform().position(), transform().lossyScale());
}

void Decal::CalculateBounds() { bounds = host::Bounds(transform().position(), transform().lossyScale() * kSqrt2); }

int32_t Decal::RecalcInteractions(host::SceneObject* extraGo) {
    CalculateBounds();
    // The search box is not rotated, so it can catch objects the tilted decal misses; clipping
    // then leaves those without polygons.
    std::vector<host::Collider*> hits = host::Physics::overlapBox(bounds.center, bounds.extents,
                                                                  host::Quaternion::identity(), 255);
    std::vector<host::Ref<host::SceneObject>> objs;
    // An object with several colliders must appear once, or its triangles would be projected twice
    // on the same spot.
    auto addUnique = [&objs](host::SceneObject* o) {
        for (const auto& r : objs)
            if (r.get() == o) return;
        objs.emplace_back(o);
    };
    for (host::Collider* c : hits)
        if (c) addUnique(&c->sceneObject());
    if (extraGo) addUnique(extraGo);
    affectedObjects = std::move(objs);
    return static_cast<int32_t>(affectedObjects.size());
}

// Compares with the previous call, not with the last rebuild. decalMaterial and decalMode are not
// compared; updateDecal can report such changes, and it is not reset here, so it keeps reporting
// until cleared.
bool Decal::HasChanged() {
    maxAngle = std::clamp(maxAngle, 0.0f, 180.0f);
    uvAngle = std::clamp(uvAngle, 0.0f, 360.0f);
    host::Transform& t = transform();
    Vector3 pos = t.position(), scale = t.lossyScale();
    host::Quaternion rot = t.rotation();
    auto near = [](Vector3 a, Vector3 b) { return (a - b).sqrMagnitude() < 1e-10f; };
    bool changed = !near(pos, previousPosition) || !near(scale, previousScale) ||
                   std::fabs(host::Quaternion::dot(rot, previousRotation)) < 0.9999999f ||
                   pushDistance != previousPushDistance || maxAngle != previousMaxAngle ||
                   uvAngle != previousUVAngle || tiling.x != previousTiling.x || tiling.y != previousTiling.y ||
                   offset.x != previousOffset.x || offset.y != previousOffset.y;
    if (!changed) changed = updateDecal;
    previousPosition = pos;
    previousScale = scale;
    previousRotation = rot;
    previousPushDistance = pushDistance;
    previousMaxAngle = maxAngle;
    previousUVAngle = uvAngle;
    previousTiling = tiling;
    previousOffset = offset;
    return changed;
}

void Decal::ClearDecals() {
    host::SceneObject& o = sceneObject();
    if (auto* mf = o.getComponent<host::MeshFilter>()) {
        mf->setSharedMesh(nullptr);  // the decal's own mesh; nobody else holds it
        host::destroyNow(mf);
    }
    if (auto* mr = o.getComponent<host::MeshRenderer>()) host::destroyNow(mr);
}

int32_t Decal::CalculateDecal() {
    ClearDecals();
    maxAngle = std::clamp(maxAngle, 0.0f, 180.0f);
    // Faces pass when the cosine of their tilt is above this: 60 degrees gives 0.5, so a face
    // tilted by 45 (0.707) passes and one by 70 (0.342) does not.
    angleCosine = std::cos(maxAngle * host::mathf::Deg2Rad);
    uvAngle = std::clamp(uvAngle, 0.0f, 360.0f);
    uCos = std::cos(uvAngle * host::mathf::Deg2Rad);
    vSin = std::sin(uvAngle * host::mathf::Deg2Rad);

    if (affectedObjects.empty()) return 0;
    worldToDecal_ = transform().worldToLocalMatrix();
    host::SceneObject* last = nullptr;
    for (const auto& ref : affectedObjects) {
        host::SceneObject* obj = ref.get();
        if (!obj) continue;
        CalculateObjectDecal(obj, worldToDecal_);
        last = obj;
    }
    if (batches.empty()) return 0;

    const int32_t decalLayer = layerDecals();
    for (DecalBatch& batch : batches) {
        // Batches outlive a call with their instance list emptied, so leftovers are passed over
        // here.
        if (batch.instancesList.empty()) continue;
        host::SceneObject* target = &sceneObject();
        // Pieces on a movable object need an object of their own to hang below it; static pieces,
        // or a lone batch, use the decal itself.
        if (!batch.isStatic() && batches.size() != 1) {
            target = host::World::current()->createObject("ExtraDec");
            if (decalLayer >= 0) target->setLayer(decalLayer);
            target->transform().setPositionAndRotation(transform().position(), transform().rotation());
            target->transform().setLocalScale(transform().localScale());
        }
        auto* mr = target->getComponent<host::MeshRenderer>();
        if (!mr) mr = &target->addComponent<host::MeshRenderer>();
        mr->setSharedMaterial(decalMaterial);
        auto* mf = target->getComponent<host::MeshFilter>();
        if (!mf) mf = &target->addComponent<host::MeshFilter>();

        std::shared_ptr<host::Mesh> mesh = host::Mesh::create();
        mesh->combineMeshes(batch.instancesList, true);
        if (pushDistance != 0.0f) {
            std::vector<Vector3> v = mesh->vertices();
            const std::vector<Vector3>& nrm = mesh->normals();
            // Neighbouring polygons hold their own copies of shared corners, and pushing each
            // along its own normal would tear the seam. Corners near v[i] are gathered and moved
            // by one vector: normals (0, 1, 0) and (1, 0, 0) with 0.009 give about (0.0064,
            // 0.0064, 0). Grouped corners are not compared again, so distances use unmoved places.
            std::vector<int> group(v.size(), -1);
            for (size_t i = 0; i < v.size(); ++i) {
                if (group[i] >= 0) continue;
                group[i] = static_cast<int>(i);
                std::vector<size_t> members{i};
                for (size_t j = i + 1; j < v.size(); ++j)
                    if (group[j] < 0 && (v[i] - v[j]).magnitude() < kWeldDistance) {
                        group[j] = static_cast<int>(i);
                        members.push_back(j);
                    }
                Vector3 sum;
                if (!nrm.empty())
                    for (size_t m : members) sum += nrm[m];
                Vector3 push = sum.normalized() * pushDistance;
                for (size_t m : members) v[m] += push;
            }
            mesh->setVertices(std::move(v));
            // setVertices keeps channels of the same length; the bounds follow the moved corners.
            mesh->recalculateBounds();
        }
        mesh->setName("DecalMesh");
        mf->setSharedMesh(mesh);
        batch.instancesList.clear();  // the temporary meshes go with it

        if (last && batch.baseTransform) {
            host::Transform* parent = batch.baseTransform.get();
            // A name such as "Crate_LOD0" matches, and the decal then hangs one level higher,
            // beside that object and not below it.
            if (lower(parent->sceneObject().name()).find("lod0") != std::string::npos) parent = parent->parent();
            target->transform().setParent(parent, true);
        }
    }
    return static_cast<int32_t>(batches.size());
}

void Decal::CalculateObjectDecal(host::SceneObject* obj, const host::Matrix4x4& cTransform) {
    if (!obj) return;
    if (obj->layer() == layerDecals() || obj->layer() == layerZombie()) return;
    // Only the first child is followed, and so on down the chain. This must run before the planes
    // and polygon lists are filled, because the nested call overwrites those members.
    if (host::Transform* first = obj->transform().child(0)) CalculateObjectDecal(&first->sceneObject(), cTransform);

    // A disabled renderer stops the object, though its first child has been handled already. An
    // object with no renderer goes on.
    if (auto* mr = obj->getComponent<host::MeshRenderer>(); mr && !mr->enabled()) return;
    std::shared_ptr<host::Mesh> mesh;
    if (decalMode == DecalMode::MESH_COLLIDER)
        if (auto* mc = obj->getComponent<host::MeshCollider>()) mesh = mc->sharedMesh();
    if (!mesh) {
        auto* mf = obj->getComponent<host::MeshFilter>();
        if (!mf) return;
        mesh = mf->sharedMesh();
    }
    if (!mesh) return;
    // A mesh with this word in its name is swapped for the original held by UncombinedMeshRef;
    // without one the object gets no piece.
    if (hasChild(lower(mesh->name()), "combined")) {
        auto* ref = obj->getComponent<host::UncombinedMeshRef>();
        if (!ref || !ref->originalMesh) return;
        mesh = ref->originalMesh;
    }

    host::Transform& ot = obj->transform();
    host::Transform& dt = transform();
    decalNormal = ot.inverseTransformDirection(dt.forward());
    decalTangent = ot.inverseTransformDirection(dt.right());
    decalBinormal = ot.inverseTransformDirection(dt.up());
    decalCenter = ot.inverseTransformPoint(dt.position());
    Vector3 ds = dt.lossyScale(), os = ot.lossyScale();
    // The box is measured in object units so that mesh corners can be tested as stored: a decal of
    // scale 1 on an object of scale 2 measures 0.5.
    decalSize = {ds.x / os.x, ds.y / os.y, ds.z / os.z};

    const Vector3 s = decalSize, c = decalCenter, n = decalNormal, t = decalTangent, b = decalBinormal;
    // Plane normals point inwards, so each pair keeps the points within half the size of the
    // centre along its axis. The depth pair adds kDepthReach: a depth of 0.1 reaches 0.25 each
    // way.
    bottomPlane = Vector4(-b, s.y / 2 + dot(c, b));
    topPlane = Vector4(b, s.y / 2 - dot(c, b));
    leftPlane = Vector4(-t, s.x / 2 + dot(c, t));
    rightPlane = Vector4(t, s.x / 2 - dot(c, t));
    frontPlane = Vector4(n, s.z / 2 - dot(c, n) + kDepthReach);
    backPlane = Vector4(-n, s.z / 2 + dot(c, n) + kDepthReach);

    const std::vector<int32_t> indices = mesh->triangles();
    const std::vector<Vector3>& pos = mesh->vertices();
    const std::vector<Vector3>& nrm = mesh->normals();
    const std::vector<Vector4>& tan = mesh->tangents();
    const bool hasTangents = tan.size() == pos.size() && !tan.empty();
    startPolygons.clear();
    startPolygons.reserve(128);
    const Vector3 facing = -decalNormal;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        int32_t i0 = indices[i], i1 = indices[i + 1], i2 = indices[i + 2];
        // The first corner's normal stands for the whole triangle, and up replaces it when the
        // mesh lacks one normal per vertex.
        Vector3 fn = nrm.size() == pos.size() ? nrm[i0] : Vector3::up();
        // Written as a negated comparison so that a NaN is skipped as well.
        if (!(dot(fn, facing) > angleCosine)) continue;
        DecalPolygon p;
        p.verticeCount = 3;
        p.vertice = {pos[i0], pos[i1], pos[i2]};
        p.normal[0] = p.normal[1] = p.normal[2] = fn;
        if (hasTangents) {
            p.tangent[0] = tan[i0];
            p.tangent[1] = tan[i1];
            p.tangent[2] = tan[i2];
        }
        startPolygons.push_back(p);
    }

    int32_t total = ClipMesh();
    if (std::shared_ptr<host::Mesh> piece = CreateMesh(total, ot)) {
        DecalBatch& batch = registerBatch(obj);
        // Read from right to left: object to world, then world to decal, so the pieces of
        // different objects share one space.
        batch.instancesList.push_back({piece, 0, worldToDecal_ * ot.localToWorldMatrix()});
    }
    startPolygons.clear();
    startPolygons.shrink_to_fit();
    clippedPolygons.clear();
    clippedPolygons.shrink_to_fit();
}

DecalBatch& Decal::registerBatch(host::SceneObject* obj) {
    // Static objects share one batch, while a movable one gets a new batch each time. The returned
    // reference points into the vector and holds only until the next push_back.
    if (obj->isStatic())
        for (DecalBatch& b : batches)
            if (b.isStatic()) return b;
    DecalBatch nb;
    nb.baseTransform = &obj->transform();
    batches.push_back(std::move(nb));
    return batches.back();
}

int32_t Decal::ClipMesh() {
    clippedPolygons.clear();
    int32_t total = 0;
    DecalPolygon a, b;
    for (const DecalPolygon& start : startPolygons) {
        const DecalPolygon* p = &start;
        const Vector4 planes[] = {frontPlane, backPlane, rightPlane, leftPlane, bottomPlane, topPlane};
        bool swap = false;
        for (const Vector4& pl : planes) {
            p = DecalPolygon::ClipPolygonAgainstPlane(p, pl, swap ? b : a);
            swap = !swap;
            if (!p) break;
        }
        if (!p) continue;
        // Copied, since p may point into a or b, which the next polygon can overwrite.
        clippedPolygons.push_back(*p);
        total += p->verticeCount;
    }
    return total;
}

std::shared_ptr<host::Mesh> Decal::CreateMesh(int32_t totalVertices, const host::Transform&) {
    // Below three corners there is no triangle, and the size computed for tri would be zero or
    // negative.
    if (clippedPolygons.empty() || totalVertices < 3 || totalVertices > kMaxObjectVertices) return nullptr;
    std::vector<Vector3> pos(totalVertices), nrm(totalVertices);
    std::vector<Vector2> uv(totalVertices);
    std::vector<Vector4> tan(totalVertices);
    // A fan over n corners has n - 2 triangles, so this size is exact for one polygon and too
    // large for more. Two quads give 18 entries and use 12; the remaining zeros form triangles
    // without area.
    std::vector<int32_t> tri(static_cast<size_t>(3 * totalVertices - 6), 0);
    size_t ti = 0;
    int32_t k = 0;
    for (const DecalPolygon& p : clippedPolygons) {
        const int32_t f = k;
        for (int j = 0; j < p.verticeCount; ++j, ++k) {
            pos[k] = p.vertice[j];
            nrm[k] = p.normal[j];
            tan[k] = p.tangent[j];
            Vector3 d = p.vertice[j] - decalCenter;
            // u0 and v0 run from -0.5 to 0.5 across the box, are turned by uvAngle about its
            // middle, then shifted by 0.5 into 0..1. The edge point (0.5, 0) at 90 degrees, with
            // default tiling and offset, gives (0.5, 1).
            float u0 = dot(d, decalTangent) / decalSize.x;
            float v0 = dot(d, decalBinormal) / decalSize.y;
            uv[k] = {offset.x + tiling.x * (u0 * uCos - v0 * vSin + 0.5f),
                     offset.y + tiling.y * (v0 * uCos + u0 * vSin + 0.5f)};
            // Fan around corner f: a quad gives (f, f+1, f+2) and (f, f+2, f+3).
            if (j < p.verticeCount - 2 && ti + 3 <= tri.size()) {
                tri[ti++] = f;
                tri[ti++] = k + 1;
                tri[ti++] = k + 2;
            }
        }
    }
    auto mesh = host::Mesh::create();
    mesh->setVertices(std::move(pos));
    mesh->setNormals(std::move(nrm));
    mesh->setTriangles(std::move(tri));
    // Both channels get the same coordinates; the move must come second, as it gives uv away.
    mesh->setUV(0, uv);
    mesh->setUV(1, std::move(uv));
    mesh->setTangents(std::move(tan));
    return mesh;
}

void Decal::describe(host::TypeBuilder<Decal>& t) {
    t.field("maxAngle", &Decal::maxAngle)
        .field("pushDistance", &Decal::pushDistance)
        .field("tiling", &Decal::tiling)
        .field("offset", &Decal::offset)
        .field("uvAngle", &Decal::uvAngle)
        .field("decalMode", &Decal::decalMode)
        .field("affectedObjects", &Decal::affectedObjects)
        .field("updateDecal", &Decal::updateDecal);
    host::assetField(t, "decalMaterial", &Decal::decalMaterial);
}

void DecalDestroyer::start() { host::destroy(&sceneObject(), lifeTime); }

void DecalDestroyer::describe(host::TypeBuilder<DecalDestroyer>& t) { t.field("lifeTime", &DecalDestroyer::lifeTime); }
