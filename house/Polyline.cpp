/*
 * Keeps an ordered point list in local space and answers questions about it, edits it, or turns it
 * into geometry. The geometric work sits in static functions over plain node lists, and the
 * members feed them either the local nodes or the nodes taken through the current transform. For
 * solids and flat meshes, determineAxes picks the two axes the outline extends along, isConvex
 * tests the turns on them, and a concave outline is split into convex pieces before any brush or
 * face is made. Generated objects are found again by name, so "SidesObject" links
 * instantiateAsPoly to ClearInstances.
 */
#include "house/Polyline.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "geometry/BayazitDecomposer.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/DebugDraw.h"
#include "house/BrushMaterials.h"
#include "house/BrushObjects.h"
#include "house/UBrush.h"

namespace house {

using geom::BayazitDecomposer;
using geom::Brush;
using geom::BrushList;
using geom::BrushPtr;
using geom::BrushSide;
using geom::dVec3;
using geom::Poly3;
using geom::SideList;
using host::DebugDraw;
using host::Vector3;

HOST_REGISTER(Polyline)

void Polyline::describe(host::TypeBuilder<Polyline>& t) {
    t.field("bCloseLoop", &Polyline::bCloseLoop).field("nodes", &Polyline::nodes);
    t.field("bgenerateInnerLineGameObject_05u", &Polyline::bgenerateInnerLineGameObject_05u)
        .field("bgenerateInnerLineGameObject_02u", &Polyline::bgenerateInnerLineGameObject_02u)
        .field("bGenerateOuterLine_05u", &Polyline::bGenerateOuterLine_05u)
        .field("bAlignLines", &Polyline::bAlignLines)
        .field("bReverseWinding", &Polyline::bReverseWinding)
        .field("bReverse", &Polyline::bReverse)
        .field("bClearInstances", &Polyline::bClearInstances)
        .field("bInstantiateAsPoly", &Polyline::bInstantiateAsPoly)
        .field("bInstantiateAsPolyReversed", &Polyline::bInstantiateAsPolyReversed)
        .field("bsetYTo0", &Polyline::bsetYTo0)
        .field("bsetYTo5", &Polyline::bsetYTo5)
        .field("bsetYTo10", &Polyline::bsetYTo10)
        .field("bsetYTo20", &Polyline::bsetYTo20)
        .field("bsetYTo30", &Polyline::bsetYTo30)
        .field("bsetYTo40", &Polyline::bsetYTo40)
        .field("bsetYTo50", &Polyline::bsetYTo50)
        .field("bsetYTo55", &Polyline::bsetYTo55)
        .field("bsetYTo60", &Polyline::bsetYTo60)
        .field("bsetYTo80", &Polyline::bsetYTo80)
        .field("bsetYTo90", &Polyline::bsetYTo90)
        .field("bsetYTo100", &Polyline::bsetYTo100)
        .field("setAllYToZero", &Polyline::setAllYToZero)
        .field("applyTransforms", &Polyline::applyTransforms)
        .field("RemoveLastPoint", &Polyline::RemoveLastPoint)
        .field("RemoveFirstPoint", &Polyline::RemoveFirstPoint)
        .field("bAddToStart", &Polyline::bAddToStart)
        .field("bAddToEnd", &Polyline::bAddToEnd)
        .field("bSetupBoxColliders", &Polyline::bSetupBoxColliders);
    // Each button field above has its method here under a related name: bReverse goes with
    // Reverse, RemoveLastPoint with OnRemoveLastPoint. A new button takes an entry in both lists.
    t.method("generateInnerLineGameObject_05u", &Polyline::generateInnerLineGameObject_05u)
        .method("generateInnerLineGameObject_02u", &Polyline::generateInnerLineGameObject_02u)
        .method("GenerateOuterLine_05u", &Polyline::GenerateOuterLine_05u)
        .method("AlignLines", &Polyline::AlignLines)
        .method("ReverseWinding", &Polyline::ReverseWinding)
        .method("Reverse", &Polyline::Reverse)
        .method("ClearInstances", &Polyline::ClearInstances)
        .method("InstantiateAsPoly", &Polyline::InstantiateAsPoly)
        .method("InstantiateAsPolyReversed", &Polyline::InstantiateAsPolyReversed)
        .method("SetupBoxColliders", &Polyline::SetupBoxColliders)
        .method("setYTo0", &Polyline::setYTo0)
        .method("setYTo5", &Polyline::setYTo5)
        .method("setYTo10", &Polyline::setYTo10)
        .method("setYTo20", &Polyline::setYTo20)
        .method("setYTo30", &Polyline::setYTo30)
        .method("setYTo40", &Polyline::setYTo40)
        .method("setYTo50", &Polyline::setYTo50)
        .method("setYTo55", &Polyline::setYTo55)
        .method("setYTo60", &Polyline::setYTo60)
        .method("setYTo80", &Polyline::setYTo80)
        .method("setYTo90", &Polyline::setYTo90)
        .method("setYTo100", &Polyline::setYTo100)
        .method("OnSetAllYToZero", &Polyline::OnSetAllYToZero)
        .method("OnApplyTransforms", &Polyline::OnApplyTransforms)
        .method("OnRemoveLastPoint", &Polyline::OnRemoveLastPoint)
        .method("OnRemoveFirstPoint", &Polyline::OnRemoveFirstPoint)
        .method("AddToStart", &Polyline::AddToStart)
        .method("AddToEnd", &Polyline::AddToEnd);
}

// ---- algorithms on node lists ----

bool Polyline::localContainsPointXZ(const std::vector<Vector3>& nodes, const Vector3& p) {
    bool inside = false;  // also the answer without nodes
    const size_t n = nodes.size();
    // Even-odd rule: each edge crossed by a ray from p towards +x flips the answer. Starting prev
    // at the last node includes the closing edge. In a square from 0 to 2, the point (1, 1) has
    // crossings at x 0 and x 2, but only the second lies beyond it, so one flip gives inside.
    for (size_t i = 0, prev = n - 1; i < n; prev = i++) {
        const Vector3& cur = nodes[i];
        const Vector3& pr = nodes[prev];
        // The first test passes only when the edge's ends lie on different sides of p.z, which
        // also keeps the divisor pr.z - cur.z from being 0. A node exactly at p.z counts as below,
        // so a corner shared by two edges is not counted twice.
        if ((cur.z > p.z) != (pr.z > p.z) && p.x - cur.x < (p.z - cur.z) * (pr.x - cur.x) / (pr.z - cur.z))
            inside = !inside;
    }
    return inside;
}

void Polyline::determineAxes(const std::vector<Vector3>& nodes, int& axis0, int& axis1) {
    int changesX = 0, changesY = 0;
    for (size_t i = 1; i < nodes.size(); ++i) {
        changesX += std::abs(nodes[i].x - nodes[i - 1].x) > 0.001f;
        changesY += std::abs(nodes[i].y - nodes[i - 1].y) > 0.001f;
    }
    if (changesX == 0) {
        axis0 = 1;
        axis1 = 2;
    } else {
        axis0 = 0;
        axis1 = changesY > 0 ? 1 : 2;
    }
}

// Z part of the cross product (A - B) x (C - B), whose sign tells which way the path turns at B.
// For A (0, 0), B (1, 0), C (1, 1) it is -1; with C at (1, -1) it is +1, and on a straight line it
// is 0.
float Polyline::CrossProductLength(float Ax, float Ay, float Bx, float By, float Cx, float Cy) {
    return (Ax - Bx) * (Cy - By) - (Ay - By) * (Cx - Bx);
}

// Walks every corner of the closed outline and fails as soon as turns of both signs have been
// seen, so either winding passes. Straight corners give 0 and set neither flag. Fewer than 3 nodes
// count as convex, which convertToBrushes relies on.
bool Polyline::isConvex(const std::vector<Vector3>& nodes) {
    const size_t n = nodes.size();
    if (n < 3) return true;
    int a0 = 0, a1 = 2;
    determineAxes(nodes, a0, a1);
    bool negative = false, positive = false;
    for (size_t i = 0; i < n; ++i) {
        const Vector3& a = nodes[i];
        const Vector3& b = nodes[(i + 1) % n];
        const Vector3& c = nodes[(i + 2) % n];
        float cross = CrossProductLength(a[a0], a[a1], b[a0], b[a1], c[a0], c[a1]);
        negative |= cross < 0;
        positive |= cross > 0;
        if (negative && positive) return false;
    }
    return true;
}

namespace {

// The axis dropped for a decomposition over the two axes an outline extends along.
int skipAxisFor(int axis0, int axis1) {
    if (axis0 == 0 && axis1 == 1) return 2;
    if (axis0 == 0 && axis1 == 2) return 1;
    return 0;
}

}  // namespace

// Cuts the outline into convex pieces on the two axes from determineAxes; the third axis is
// flattened away, so a caller that needs the height has to put it back.
std::vector<Poly3> Polyline::toConvexPolys(const std::vector<Vector3>& nodes) {
    int a0 = 0, a1 = 2;
    determineAxes(nodes, a0, a1);
    return BayazitDecomposer::ConvexPartition2DSkipAxis(nodes, skipAxisFor(a0, a1));
}

// Shifts each node along the averaged normal of its two adjoining edges, always treating the list
// as closed. The winding decides the side: for (0, 0), (1, 0), (1, 1), (0, 1) in x/z a positive
// offset goes inwards, and the reversed list goes outwards. The offset is the distance the corner
// itself travels: 0.5 takes the corner (0, 0) to about (0.354, 0.354).
std::vector<Vector3> Polyline::generateInnerLine(const std::vector<Vector3>& nodes, float offset) {
    const size_t n = nodes.size();
    std::vector<Vector3> edgeNormals(n);
    for (size_t i = 0; i < n; ++i) {
        Vector3 u = (nodes[(i + 1) % n] - nodes[i]).normalized();
        edgeNormals[i] = Vector3::cross(Vector3::up(), u);  // (uz, 0, -ux)
    }
    std::vector<Vector3> out(n);
    for (size_t i = 0; i < n; ++i) {
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below 0 at node 0,
        // whose previous edge is the closing one.
        Vector3 nn = (edgeNormals[i] + edgeNormals[(i + n - 1) % n]).normalized();
        out[i] = nodes[i] - nn * offset;
    }
    return out;
}

// Puts points along the open line no further apart than step, up to float rounding, while keeping
// every corner. Each segment is divided evenly: length 10 with step 4 gives ceil(2.5) = 3 parts,
// so points at 0, 3.33 and 6.67, then the end at 10.
std::vector<Vector3> Polyline::sampleLine(const std::vector<Vector3>& worldNodes, float step) {
    std::vector<Vector3> out;
    if (worldNodes.empty()) return out;
    // Written as a negation so that NaN is refused too.
    if (!(step > 0) || !std::isfinite(step)) {
        // A step of 0 or less would never advance along a segment.
        host::Log::warning("Polyline::sampleLine: step must be above 0, got " + std::to_string(step));
        return out;
    }
    for (size_t i = 1; i < worldNodes.size(); ++i) {
        const Vector3& a = worldNodes[i - 1];
        const Vector3& b = worldNodes[i];
        int count = static_cast<int>(std::ceil((b - a).magnitude() / step));
        // k stops short of count because the segment's end is the next segment's first point; only
        // the very last node needs adding after the loop. Two nodes on one spot give a count of 0
        // and add nothing, so there is no division by 0.
        for (int k = 0; k < count; ++k)
            out.push_back(Vector3::lerpUnclamped(a, b, static_cast<float>(k) / count));
    }
    out.push_back(worldNodes.back());
    return out;
}

// Straightens nearly axis-parallel edges: on each axis where two neighbours differ by less than
// 0.01, both take the mean. The closing edge is included, and axes that already agree are logged
// as well.
void Polyline::alignLines(std::vector<Vector3>& nodes) {
    host::Log::info("AlignLines");
    const size_t n = nodes.size();
    static constexpr const char* kAxisName[3] = {" on X", " on Y", " on Z"};
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        Vector3 a = nodes[i], b = nodes[j];
        Vector3 d = a - b;
        for (int axis = 0; axis < 3; ++axis) {
            if (std::abs(d[axis]) >= 0.01f) continue;
            host::Log::info("Aligning nodes " + std::to_string(i) + " and " + std::to_string(j) +
                            kAxisName[axis]);
            float mean = (a[axis] + b[axis]) / 2;
            a[axis] = mean;
            b[axis] = mean;
        }
        // Written back before the next edge is read, so results depend on node order. With x at 0,
        // 0.008 and 0.016, the first pair becomes 0.004, which leaves the third node 0.012 away
        // and therefore untouched.
        nodes[i] = a;
        nodes[j] = b;
    }
}

host::Bounds Polyline::boundsOf(const std::vector<Vector3>& points) {
    host::Bounds b;
    if (points.empty()) return b;
    // Start from the first point, since growing the default box would pull the local origin into
    // the result.
    b.setMinMax(points[0], points[0]);
    for (size_t i = 1; i < points.size(); ++i) b.encapsulate(points[i]);
    return b;
}

// ---- queries ----

bool Polyline::isInsideXZ(float x, float z) const {
    return isInsideXZ(Vector3(x, 0, z));
}

// Tests in local space, so p's height has an influence once the object is tilted: the inverse
// transform then mixes y into the local x and z.
bool Polyline::isInsideXZ(const Vector3& p) const {
    return localContainsPointXZ(transform().inverseTransformPoint(p));
}

// There is no range check here. On an empty list getEndWorld passes -1, which the cast turns into
// a huge index, so the start, end and distance queries need at least one node.
Vector3 Polyline::getWorldPoint(int index) const {
    return transform().transformPoint(nodes[static_cast<size_t>(index)]);
}

float Polyline::getDistanceToStartWorld(const Vector3& p) const {
    return Vector3::distance(getStartWorld(), p);
}

float Polyline::getDistanceToEndWorld(const Vector3& p) const {
    return Vector3::distance(getEndWorld(), p);
}

// Average of the nodes, not the centre of the area: an edge with many nodes pulls the result
// towards itself.
Vector3 Polyline::calcLocalCenter() const {
    if (nodes.empty()) return Vector3::zero();
    Vector3 sum;
    for (const Vector3& v : nodes) sum = sum + v;
    return sum / static_cast<float>(nodes.size());
}

Vector3 Polyline::calcWorldCenter() const {
    return transform().transformPoint(calcLocalCenter());
}

host::Bounds Polyline::calcWorldBounds() const { return transform().transformBounds(calcLocalBounds()); }

std::vector<Vector3> Polyline::getWorldNodes() const {
    std::vector<Vector3> out;
    out.reserve(nodes.size());
    for (const Vector3& v : nodes) out.push_back(transform().transformPoint(v));
    return out;
}

float Polyline::findMaxVertexDistXZTo(const Vector3& p) const {
    float best = 0;
    for (const Vector3& w : getWorldNodes()) {
        float dx = w.x - p.x, dz = w.z - p.z;
        best = std::max(best, std::sqrt(dx * dx + dz * dz));
    }
    return best;
}

// Draws points in the bounding box until one falls inside the outline, and returns it at local y
// 0. After 50 misses it settles for the node average, which has the nodes' mean height and can lie
// outside a concave outline. The default two-node line encloses no area, so it ends there each
// time.
Vector3 Polyline::getRandomLocalPointInsideXZ(host::RandomSource& rng) const {
    host::Bounds box = calcLocalBounds();
    Vector3 lo = box.min(), hi = box.max();
    for (int attempt = 0; attempt < 50; ++attempt) {
        float x = rng.range(lo.x, hi.x);
        float z = rng.range(lo.z, hi.z);
        Vector3 p(x, 0, z);
        if (localContainsPointXZ(p)) return p;
    }
    return calcLocalCenter();
}

Vector3 Polyline::getRandomWorldPointInsideXZ(host::RandomSource& rng) const {
    return transform().transformPoint(getRandomLocalPointInsideXZ(rng));
}

// Samples the transformed nodes, so step is a world distance whatever the object's scale.
std::vector<Vector3> Polyline::sampleLine(float step) const {
    return sampleLine(getWorldNodes(), step);
}

// Replaces the nodes with the points as given; they are taken to be in local space already.
void Polyline::setPoints(const std::vector<dVec3>& points) {
    nodes.clear();
    nodes.reserve(points.size());
    for (const dVec3& p : points) nodes.push_back(static_cast<Vector3>(p));
}

// ---- conversions ----

std::vector<Poly3> Polyline::toConvexPolysWorldSpace() const {
    std::vector<Poly3> pieces = toConvexPolysLocalSpace();
    for (Poly3& piece : pieces)
        for (Vector3& v : piece) v = transform().transformPoint(v);
    return pieces;
}

// A convex outline is extruded straight from its world nodes. A concave one is decomposed and
// extruded piece by piece in local space, and each finished brush is then moved to world space.
BrushList Polyline::convertToBrushes(float posHeight, float negHeight) const {
    BrushList out;
    if (isConvex()) {
        out.push_back(Brush::fromPathConvex(getWorldNodes(), posHeight, negHeight));
    } else {
        int a0 = 0, a1 = 2;
        determineAxes(a0, a1);
        const int dropped = skipAxisFor(a0, a1);
        // The pieces come back at 0 on the dropped axis; put them back at the outline's height.
        float height = 0;
        for (const Vector3& v : nodes) height += v[dropped];
        // The list cannot be empty here, because fewer than 3 nodes count as convex and take the
        // other branch.
        height /= static_cast<float>(nodes.size());
        for (Poly3 piece : toConvexPolysLocalSpace()) {
            if (piece.size() < 3) continue;  // a cleaned-down sliver: no solid to extrude
            for (Vector3& v : piece) v[dropped] = height;
            BrushPtr b = Brush::fromPathConvex(piece, posHeight, negHeight);
            b->transformBrush(transform().localToWorldMatrix());
            out.push_back(b);
        }
    }
    // A brush without faces would contain everything and, used as a cutter, delete whole houses.
    std::erase_if(out, [](const BrushPtr& b) { return b->sides.empty(); });
    for (const BrushPtr& b : out) tryToApplyMaterialsFrom(*b, this);
    return out;
}

void Polyline::generateInnerLineGameObject(float offset, const std::string& name) {
    host::SceneObject* obj = host::createObject(name);
    if (!obj) return;
    const host::Transform& t = transform();
    // The new line becomes a sibling with the same placement, not a child. The parent goes first
    // because a local scale is relative to it; with equal transforms the shifted local nodes line
    // up with this outline without conversion.
    obj->transform().setParent(t.parent(), true);
    obj->transform().setPosition(t.position());
    obj->transform().setRotation(t.rotation());
    obj->transform().setLocalScale(t.localScale());
    Polyline& copy = obj->addComponent<Polyline>();
    copy.nodes = generateInnerLine(offset);
    copy.bCloseLoop = bCloseLoop;
}

void Polyline::instantiateAsPoly(bool reverse) {
    // Clear first, so that repeated calls replace the mesh child instead of stacking a new one on
    // the old.
    ClearInstances();
    std::vector<Poly3> pieces = toConvexPolysLocalSpace();
    host::Log::info("Polyline makes " + std::to_string(pieces.size()) + " convex polygons.");
    SideList sides;
    for (Poly3& piece : pieces) {
        if (piece.size() < 3) continue;  // a cleaned-down sliver has no face
        // Reversing the point order turns the face to look the other way.
        if (reverse) std::reverse(piece.begin(), piece.end());
        sides.push_back(std::make_shared<BrushSide>(piece));
    }
    // Holes: marked children's brushes, brought into this outline's space.
    const host::Matrix4x4 localToWorld = transform().localToWorldMatrix();
    for (CutMeFromParent* marker : sceneObject().getComponentsInChildren<CutMeFromParent>()) {
        const UBrush* ub = marker->sceneObject().getComponent<UBrush>();
        if (!ub || !ub->br) continue;
        // Work on a clone: the transforms below would otherwise move the brush that the child
        // object still holds.
        BrushPtr cutter = ub->br->cloneBrush();
        // First to world space with the child's matrix, then back through this object's. With
        // plain offsets, an outline at x 10 and a hole at world x 12 leave the cutter at local x
        // 2, where the sides are.
        cutter->transformBrush(ub->transform().localToWorldMatrix());
        cutter->transformBrushInverse(localToWorld);
        sides = Brush::cutBrushFromSides(sides, *cutter);
    }
    host::SceneObject* obj = convertBrushSidesToGameObject(sides, "SidesObject", true);
    if (!obj) return;
    // The mesh is in this object's local space: keep the child's local placement at identity.
    obj->transform().setParent(&transform(), false);
    obj->transform().setLocalPosition(Vector3::zero());
    obj->transform().setLocalRotation(host::Quaternion::identity());
    obj->transform().setLocalScale(Vector3::one());
}

// ---- editing ----

void Polyline::generateInnerLineGameObject_05u() {
    host::Log::info("generateInnerLineGameObject_05u");
    generateInnerLineGameObject(0.5f, "InnerLine");
}

void Polyline::generateInnerLineGameObject_02u() {
    host::Log::info("generateInnerLineGameObject_02u");
    generateInnerLineGameObject(0.2f, "InnerLine");
}

// A negative offset sends the nodes to the other side. Which side is really outside still depends
// on the winding, as in generateInnerLine.
void Polyline::GenerateOuterLine_05u() {
    host::Log::info("GenerateOutLine_05u");
    generateInnerLineGameObject(-0.5f, "OuterLine");
}

void Polyline::AlignLines() {
    alignLines(nodes);
}

void Polyline::ReverseWinding() {
    host::Log::info("ReverseWinding");
    Reverse();
}

// Flips the side generateInnerLine moves to and swaps the start and end point. The inside test and
// isConvex give the same answers for either order.
void Polyline::Reverse() {
    std::reverse(nodes.begin(), nodes.end());
}

void Polyline::ClearInstances() {
    host::Log::info("ClearInstances");
    host::Transform& t = transform();
    // Counts down because destroying a child shifts the ones after it. Children with other names
    // stay.
    for (int i = t.childCount() - 1; i >= 0; --i) {
        host::Transform* c = t.child(i);
        if (c && c->sceneObject().name() == "SidesObject") host::destroyNow(&c->sceneObject());
    }
}

void Polyline::InstantiateAsPoly() {
    host::Log::info("InstantiateAsPoly");
    instantiateAsPoly(false);
}

void Polyline::InstantiateAsPolyReversed() {
    host::Log::info("InstantiateAsPoly");
    instantiateAsPoly(true);
}

void Polyline::SetupBoxColliders() {
    host::Log::info("SetupBoxColliders");
    // Checked before anything is destroyed, so a refused call leaves the existing children alone.
    if (nodes.size() < 2) {
        host::Log::info("Can't SetupBoxColliders, must have at least 2 nodes!");
        return;
    }
    host::Transform& t = transform();
    // Removes every child whatever its name, including a "SidesObject" mesh, not just earlier
    // edges.
    for (int i = t.childCount() - 1; i >= 0; --i)
        if (host::Transform* c = t.child(i)) host::destroyNow(&c->sceneObject());
    // One box per pair of neighbours; the closing edge gets none even with bCloseLoop set.
    for (size_t i = 1; i < nodes.size(); ++i) {
        Vector3 a = getWorldPoint(static_cast<int>(i - 1)), b = getWorldPoint(static_cast<int>(i));
        Vector3 along = b - a;
        float length = along.magnitude();
        host::SceneObject* edge = host::createObject("Edge" + std::to_string(i));
        if (!edge) return;
        edge->transform().setPosition((a + b) * 0.5f);
        // Two nodes on one spot have no direction: such an edge keeps the identity rotation.
        edge->transform().setRotation(length > 1e-5f ? host::Quaternion::lookRotation(along)
                                                     : host::Quaternion::identity());
        // lookRotation points the local z axis along the edge, so the length belongs in z. The
        // default nodes (-3 to 3 on x) on an unmoved object give one box of 1 x 1000 x 6 centred
        // on the origin.
        edge->addComponent<host::BoxCollider>().setSize({1, 1000, length});
        edge->transform().setParent(&t, true);
    }
}

void Polyline::setYTo(float f) {
    for (Vector3& v : nodes) v.y = f;
}

void Polyline::OnSetAllYToZero() {
    host::Log::info("OnSetAllYToZero");
    setYTo(0);
}

// Bakes the placement into the points. The nodes must be computed before the transform is reset,
// or the placement would be lost: at position (10, 0, 0) the default nodes become x 7 and x 13.
void Polyline::OnApplyTransforms() {
    nodes = getWorldNodes();
    transform().setPosition(Vector3::zero());
    transform().setRotation(host::Quaternion::identity());
    transform().setLocalScale(Vector3::one());
}

void Polyline::OnRemoveLastPoint() {
    if (!nodes.empty()) nodes.pop_back();
}

void Polyline::OnRemoveFirstPoint() {
    if (!nodes.empty()) nodes.erase(nodes.begin());
}

// Extends the line backwards by half its first segment: nodes at x -3 and 3 get a new first node
// at -6. Repeated calls add ever shorter pieces, here 3, then 1.5.
void Polyline::AddToStart() {
    host::Log::info("AddToStart");
    if (nodes.size() < 2) {
        host::Log::info("Can't add, must have at least 2 nodes!");
        return;
    }
    nodes.insert(nodes.begin(), nodes[0] - (nodes[1] - nodes[0]) * 0.5f);
}

void Polyline::AddToEnd() {
    host::Log::info("AddToEnd");
    if (nodes.size() < 2) {
        host::Log::info("Can't add, must have at least 2 nodes!");
        return;
    }
    const Vector3 last = nodes.back(), prev = nodes[nodes.size() - 2];
    nodes.push_back(last + (last - prev) * 0.5f);
}

// Rounds the object's position and the local nodes separately, so the world points land on the
// grid only while the object is neither rotated nor scaled. With v 0.5, 1.3 becomes 1.5, while
// 1.25 is a half and goes to 1.0.
void Polyline::snapToGrid(float v) {
    if (!(v > 0)) {
        host::Log::warning("Polyline::snapToGrid: grid size must be above 0");
        return;
    }
    auto snap = [v](float c) { return std::nearbyint(c / v) * v; };
    Vector3 p = transform().position();
    transform().setPosition({snap(p.x), snap(p.y), snap(p.z)});
    for (Vector3& n : nodes) n = {snap(n.x), snap(n.y), snap(n.z)};
}

void Polyline::drawEditorOutline() const {
    std::vector<host::Vector3> w = getWorldNodes();
    if (w.size() < 2) return;
    // The gizmo colour is shared by whoever draws next, so it is put back at the end.
    host::Color old = DebugDraw::gizmoColor();
    DebugDraw::setGizmoColor(host::Color::gray());
    for (size_t i = 0; i + 1 < w.size(); ++i) DebugDraw::drawLine(w[i], w[i + 1]);
    if (bCloseLoop) DebugDraw::drawLine(w.back(), w.front());
    DebugDraw::setGizmoColor(old);
}

}  // namespace house
