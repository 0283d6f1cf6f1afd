#include "geometry/Brush.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "geometry/Tolerances.h"
#include "host/core/Log.h"

namespace geom {

// ---- BrushSide ----

BrushSide::BrushSide(const dPlane& pl, MaterialPtr mat, RoomRef room)
    : plane(pl), material(std::move(mat)), roomRef(std::move(room)) {}

BrushSide::BrushSide(const std::vector<host::Vector3>& points) : winding(dWinding(points)) {
    plane = winding->getPlane();
}

BrushSide::BrushSide(dWinding w, MaterialPtr mat, RoomRef room, bool bWinPart)
    : winding(std::move(w)), material(std::move(mat)), roomRef(std::move(room)), bWindowPart(bWinPart) {
    plane = winding->getPlane();
}

BrushSidePtr BrushSide::fragment(dWinding w, const BrushSide& parent, MaterialPtr mat) {
    auto s = std::make_shared<BrushSide>();
    s->plane = w.tryGetPlane().value_or(parent.plane);
    s->winding = std::move(w);
    s->material = std::move(mat);
    return s;
}

BrushSidePtr BrushSide::cloneSide() const {
    auto s = std::make_shared<BrushSide>(plane, material);
    s->winding = winding;
    return s;
}

void BrushSide::recalcPlane() {
    if (winding) plane = winding->getPlane();
}

void BrushSide::translate(const dVec3& v) {
    if (!winding) {
        host::Log::error("Tried to translate side without winding!");
        return;
    }
    winding->translate(v);
    recalcPlane();
}

void BrushSide::rotateAround(const dVec3& r, const dVec3& center) {
    if (!winding) return;
    winding->rotateAround(r, center);
    recalcPlane();
}

void BrushSide::transformSide(const host::Matrix4x4& localToWorld) {
    if (!winding) return;
    winding->transformWinding(localToWorld);
    recalcPlane();
}

void BrushSide::transformSideInverse(const host::Matrix4x4& localToWorld) {
    if (!winding) return;
    winding->transformWindingInverse(localToWorld);
    recalcPlane();
}

void BrushSide::moveVertices(const std::vector<dVec3>& points, const dVec3& delta) {
    if (winding) winding->moveVertices(points, delta);
}

void BrushSide::addPointsTo(dBounds& bb) const {
    if (winding) winding->addPointsTo(bb);
}

host::Bounds BrushSide::calcBounds() const {
    return winding ? winding->calcBounds() : host::Bounds();
}

void BrushSide::setAllTexVsTo(float v) {
    if (!externalTexCoords) return;
    for (host::Vector2& t : *externalTexCoords) t.y = v;
}

std::string BrushSide::getMatName() const {
    return material ? material->materialName() : std::string();
}

void BrushSide::splitBrushSide(const dPlane& cutPlane, double epsilon, BrushSidePtr& b,
                               BrushSidePtr& f) const {
    b.reset();
    f.reset();
    if (!winding) return;
    std::optional<dWinding> wf, wb;
    winding->splitWinding(cutPlane, epsilon, wf, wb);
    if (wf) f = fragment(std::move(*wf), *this, material);
    if (wb) b = fragment(std::move(*wb), *this, material);
}

// ---- Brush: faces ----

Brush::Brush() {
    sides.reserve(32);
}

void Brush::addSide(BrushSidePtr s) {
    sides.push_back(std::move(s));
}

void Brush::addSide(const dPlane& pl, MaterialPtr mat) {
    sides.push_back(std::make_shared<BrushSide>(pl, std::move(mat)));
}

void Brush::addSide(const dVec3& normal, double dist) {
    addSide(dPlane(normal, dist));
}

void Brush::addSide(const dVec3& a, const dVec3& b, const dVec3& c) {
    dPlane pl;
    pl.fromThreePoints(a, b, c);  // a failure keeps its near-zero normal, as callers expect
    addSide(pl);
}

void Brush::addSideInv(const dVec3& a, const dVec3& b, const dVec3& c) {
    addSide(c, b, a);
}

void Brush::addCutSide(const dPlane& pl, MaterialPtr mat) {
    for (const BrushSidePtr& s : sides)
        if (std::abs(s->plane.dist - pl.dist) < 0.01 && (s->plane.normal - pl.normal).len() < 0.001) return;
    addSide(pl, std::move(mat));
}

void Brush::removeEmptyFaces() {
    std::erase_if(sides, [](const BrushSidePtr& s) { return s->isEmpty(); });
}

int Brush::createBrushWindings() {
    int count = 0;
    for (const BrushSidePtr& s : sides) {
        dWinding w = dWinding::baseWindingForPlane(s->plane);
        for (const BrushSidePtr& o : sides) {
            if (o == s) continue;
            w.chopWindingInPlace(o->plane, 0);
            if (w.isEmpty()) break;
        }
        s->winding.reset();
        if (!w.isHuge() && !w.isEmpty()) {
            s->winding = std::move(w);
            ++count;
        }
    }
    return count;
}

// ---- Brush: builders ----

BrushPtr Brush::brushFromBounds(const dVec3& a, const dVec3& b) {
    dVec3 mins(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    dVec3 maxs(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    dVec3 size = maxs - mins;
    if (size.x < 0.001) host::Log::info("brushFromBounds: size.x is almost zero!");
    if (size.y < 0.001) host::Log::info("brushFromBounds: size.y is almost zero!");
    if (size.z < 0.001) host::Log::info("brushFromBounds: size.z is almost zero!");
    auto br = std::make_shared<Brush>();
    br->addSide({1, 0, 0}, mins.x);
    br->addSide({0, 1, 0}, mins.y);
    br->addSide({0, 0, 1}, mins.z);
    br->addSide({-1, 0, 0}, -maxs.x);
    br->addSide({0, -1, 0}, -maxs.y);
    br->addSide({0, 0, -1}, -maxs.z);
    br->createBrushWindings();
    return br;
}

BrushPtr Brush::brushFromBounds(const dBounds& bb) {
    return brushFromBounds(bb.mins, bb.maxs);
}

BrushPtr Brush::brushFromBounds(const host::Bounds& box) {
    return brushFromBounds(dVec3(box.min()), dVec3(box.max()));
}

BrushPtr Brush::brushFromBounds(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) {
    return brushFromBounds(dVec3(minX, minY, minZ), dVec3(maxX, maxY, maxZ));
}

BrushPtr Brush::brushFromSizes(double x, double y, double z) {
    return brushFromSizes(dVec3(x, y, z));
}

BrushPtr Brush::brushFromSizes(const dVec3& s) {
    return brushFromBounds(s * -0.5, s * 0.5);
}

BrushPtr Brush::brushPyramidFromBounds(const dVec3& a, const dVec3& b) {
    dVec3 mins(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    dVec3 maxs(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    double mz = mins.z + (maxs.z - mins.z) / 2;
    dVec3 c = (mins + maxs) * 0.5;
    const dVec3 q[4] = {
        {mins.x, mins.y, mz}, {mins.x, maxs.y, mz}, {maxs.x, maxs.y, mz}, {maxs.x, mins.y, mz}};
    dVec3 top(c.x, c.y, maxs.z), bottom(c.x, c.y, mins.z);
    auto br = std::make_shared<Brush>();
    for (int i = 0; i < 4; ++i) {
        int n = (i + 1) % 4;
        br->addSide(q[n], q[i], top);
        br->addSide(bottom, q[i], q[n]);
    }
    br->createBrushWindings();
    return br;
}

BrushPtr Brush::brushPyramidFromBounds(const host::Bounds& box) {
    return brushPyramidFromBounds(dVec3(box.min()), dVec3(box.max()));
}

BrushPtr Brush::createBrushSphere(double radius, int sides) {
    auto br = std::make_shared<Brush>();
    if (sides < 1) return br;
    constexpr double kPi = 3.141592653589793;
    double a = 2 * kPi / sides, b = kPi / sides;
    for (int i = 0; i < sides; ++i)
        for (int j = 0; j < sides - 1; ++j) {
            double phi = b * j - kPi / 2;
            dVec3 p1 = dVec3::polar(radius, a * i, phi);
            dVec3 p2 = dVec3::polar(radius, a * i, phi + b);
            dVec3 p3 = dVec3::polar(radius, a * (i + 1), phi + b);
            br->addSide(p3, p2, p1);
        }
    for (int i = 0; i < sides; ++i) {
        double phi = (sides - 1) * b - kPi / 2;
        dVec3 q1 = dVec3::polar(radius, a * i, phi);
        dVec3 q2 = dVec3::polar(radius, a * (i + 1), phi + b);
        dVec3 q3 = dVec3::polar(radius, a * (i + 1), phi);
        br->addSide(q3, q2, q1);
    }
    br->createBrushWindings();
    return br;
}

BrushPtr Brush::fromTwoFrames(const std::vector<dVec3>& frameA, const std::vector<dVec3>& frameB) {
    auto br = std::make_shared<Brush>();
    const size_t n = frameA.size();
    if (n < 3 || frameB.size() < n) {
        host::Log::warning("fromTwoFrames: needs two frames of at least 3 matching points");
        return br;
    }
    constexpr double kMinNormal = 0.009999999776482582;  // the single-precision 0.01
    dVec3 c;
    for (size_t i = 0; i < n; ++i) c += frameA[i] + frameB[i];
    c = c / (2.0 * n);
    auto addFacing = [&](dPlane pl) {
        if (pl.distanceTo(c) < 0) pl.swapPlane();
        if (pl.normal.len() < kMinNormal) return;
        br->addSide(pl);
    };
    for (const auto* frame : {&frameA, &frameB}) {
        dPlane pl = dPlane::zero;
        pl.fromArray(*frame);
        addFacing(pl);
    }
    for (size_t j = 0; j < n; ++j) {
        size_t k = (j + 1) % n;
        dPlane pl;
        pl.fromThreePoints(frameA[j], frameA[k], frameB[k]);
        addFacing(pl);
    }
    int count = br->createBrushWindings();
    host::Log::info("Brush from two frames has " + std::to_string(count) + " windings!");
    return br;
}

BrushPtr Brush::fromPathConvex(const std::vector<host::Vector3>& p, float posHeight, float negHeight) {
    auto br = std::make_shared<Brush>();
    if (p.size() < 3) {
        host::Log::warning("fromPathConvex: an outline needs at least 3 points");
        return br;
    }
    // The extrusion axis is the one along which the outline changes least often.
    int countX = 0, countY = 0, countZ = 0;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        countX += std::abs(p[i].x - p[i + 1].x) > 0.01f;
        countY += std::abs(p[i].y - p[i + 1].y) > 0.01f;
        countZ += std::abs(p[i].z - p[i + 1].z) > 0.01f;
    }
    int axis = countX < countY ? (countX < countZ ? 0 : 2) : (countY < countZ ? 1 : 2);
    host::Vector3 e(axis == 0, axis == 1, axis == 2);
    host::Vector3 up = e * posHeight, down = e * negHeight;
    const size_t count = p.size();
    for (size_t j = 0; j < count; ++j) {
        size_t k = (j + 1) % count;
        br->addSide(dVec3(p[j] + up), dVec3(p[k]), dVec3(p[j]));
    }
    br->addSide(dVec3(p[0] + down), dVec3(p[1] + down), dVec3(p[2] + down));
    br->addSide(dVec3(p[2] + up), dVec3(p[1] + up), dVec3(p[0] + up));
    if (br->createBrushWindings() == 0) {  // the outline ran the other way round
        br->swapSidePlanes();
        br->createBrushWindings();
    }
    return br;
}

BrushPtr Brush::fromPoints(const std::vector<dVec3>& pts) {
    constexpr double kBehind = 0.00009999999747378752;  // the single-precision 0.0001
    std::vector<dPlane> planes;
    const size_t n = pts.size();
    auto onList = [&](const dPlane& pl) {
        return std::any_of(planes.begin(), planes.end(),
                           [&](const dPlane& o) { return o.comparePlaneTo(pl); });
    };
    auto allBehind = [&](const dPlane& pl) {
        return std::none_of(pts.begin(), pts.end(),
                            [&](const dVec3& q) { return pl.distanceTo(q) > kBehind; });
    };
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            if (j == i) continue;
            for (size_t k = 0; k < n; ++k) {
                if (k == j) continue;
                dPlane pl;
                if (!pl.fromThreePoints(pts[i], pts[j], pts[k])) continue;
                if (onList(pl) || !allBehind(pl)) continue;
                planes.push_back(pl);
            }
        }
    return fromPlanes(planes);
}

BrushPtr Brush::fromPlanes(const std::vector<dPlane>& planes) {
    auto br = std::make_shared<Brush>();
    for (const dPlane& pl : planes) br->addSide(pl);
    if (br->createBrushWindings() == 0) {
        br->swapSidePlanes();
        br->createBrushWindings();
    }
    return br;
}

// ---- Brush: queries ----

bool Brush::isInside(const dVec3& p, double margin) const {
    // The nearest face decides, but any face within the margin already does; an undefined
    // distance never counts, as it never lowered the nearest.
    constexpr double kFar = 9999999;
    if (!(kFar > margin)) return false;
    for (const BrushSidePtr& s : sides)
        if (s->plane.distanceTo(p) <= margin) return false;
    return true;
}

bool Brush::isInsideAnyOf(const BrushList& brushes, const dVec3& p, double margin) {
    return std::any_of(brushes.begin(), brushes.end(),
                       [&](const BrushPtr& b) { return b->isInside(p, margin); });
}

bool Brush::listContainsPoint(const BrushList* l, const dVec3& p) {
    return l && isInsideAnyOf(*l, p, 0);
}

bool Brush::listContainsAnyBBCorner(const BrushList* l, const dBounds& bb) {
    if (!l) return false;
    for (int i = 0; i < 8; ++i)
        if (listContainsPoint(l, bb.getCorner(i))) return true;
    return false;
}

dBounds Brush::getBounds() const {
    dBounds bb = dBounds::empty();
    addWindingPointsToBounds(bb);
    return bb;
}

void Brush::addWindingPointsToBounds(dBounds& bb) const {
    for (const BrushSidePtr& s : sides) s->addPointsTo(bb);
}

bool Brush::isValidBrush() const {
    if (sides.size() < 4) return false;
    return !getBounds().hasBoundsSizeSmallerThan(CLIP_EPSILON);
}

BrushSidePtr Brush::findFirstSideWithNormal(const dVec3& n) const {
    for (const BrushSidePtr& s : sides)
        if (s->plane.normal.dotProduct(n) > 0.99) return s;
    return nullptr;
}

SideList Brush::getWallSides() const {
    SideList r;
    for (const BrushSidePtr& s : sides)
        if (s->plane.isWallPlane()) r.push_back(s);
    return r;
}

BrushPtr Brush::cloneBrush() const {
    auto br = std::make_shared<Brush>();
    for (const BrushSidePtr& s : sides) br->sides.push_back(s->cloneSide());
    return br;
}

BrushList Brush::cloneBrushList(const BrushList& walls) {
    BrushList r;
    r.reserve(walls.size());
    for (const BrushPtr& b : walls) r.push_back(b->cloneBrush());
    return r;
}

SideList Brush::getAllSides(const BrushList& brushes) {
    SideList r;
    for (const BrushPtr& b : brushes) r.insert(r.end(), b->sides.begin(), b->sides.end());
    return r;
}

bool Brush::internalCast(dRaycastHit& tr) const {
    double enter = -1, leave = 1;
    bool startsOutside = false;
    for (const BrushSidePtr& s : sides) {
        // Normals point in, so the outward distance is the negated one, shrunk by the radius.
        double d1 = -s->plane.distanceTo(tr.from) - tr.radius;
        double d2 = -s->plane.distanceTo(tr.to) - tr.radius;
        if (d1 > 0 && d2 > 0) return false;
        if (d1 <= 0 && d2 <= 0) continue;
        if (d1 > d2) {
            enter = std::max(enter, (d1 - raycastEpsilon) / (d1 - d2));
        } else {
            leave = std::min(leave, (d1 + raycastEpsilon) / (d1 - d2));
        }
        startsOutside |= d1 > 0;
    }
    if (!startsOutside) {
        tr.fraction = 0;
        return true;
    }
    if (enter < 1 && leave > enter && enter > -1) {
        tr.setFractionIfSmaller(std::max(enter, 0.0));
        return true;
    }
    return false;
}

double Brush::getVolume() const {
    dVec3 c;
    size_t n = 0;
    for (const BrushSidePtr& s : sides)
        if (s->winding)
            for (const dVec3& v : s->winding->p) {
                c += v;
                ++n;
            }
    if (n == 0) return 0;
    c = c / static_cast<double>(n);
    double vol = 0;
    for (const BrushSidePtr& s : sides) {
        if (!s->winding) continue;
        const auto& p = s->winding->p;
        for (size_t i = 2; i < p.size(); ++i)
            vol += std::abs((p[0] - c).dotProduct((p[i - 1] - c).crossProduct(p[i] - c))) / 6.0;
    }
    return vol;
}

// ---- Brush: materials and flags ----

void Brush::setAllSidesMaterial(const MaterialPtr& m) {
    for (const BrushSidePtr& s : sides) s->material = m;
}

void Brush::setWallSidesMaterial(const MaterialPtr& m) {
    for (const BrushSidePtr& s : sides)
        if (s->plane.isWallPlane()) s->material = m;
}

void Brush::setDownFacingSidesMat(const MaterialPtr& m) {
    for (const BrushSidePtr& s : sides)
        if (s->plane.isDownFacing()) s->material = m;
}

void Brush::setUpFacingSidesMat(const MaterialPtr& m) {
    for (const BrushSidePtr& s : sides)
        if (s->plane.isUpFacing()) s->material = m;
}

void Brush::setFacingSidesMaterial(const dVec3& p, const MaterialPtr& m) {
    for (const BrushSidePtr& s : sides)
        if (s->plane.distanceTo(p) < 0) s->material = m;
}

void Brush::setWindowFlag() {
    bWindowPart = true;
    for (const BrushSidePtr& s : sides) s->bWindowPart = true;
}

// ---- Brush: transforms ----

void Brush::transformBrush(const host::Matrix4x4& localToWorld) {
    for (const BrushSidePtr& s : sides) s->transformSide(localToWorld);
    createBrushWindings();
}

int Brush::transformBrushInverse(const host::Matrix4x4& localToWorld) {
    for (const BrushSidePtr& s : sides) s->transformSideInverse(localToWorld);
    return createBrushWindings();
}

void Brush::translate(const dVec3& v) {
    for (const BrushSidePtr& s : sides) s->translate(v);
}

void Brush::rotateAround(const dVec3& r, const dVec3& center) {
    for (const BrushSidePtr& s : sides) s->rotateAround(r, center);
}

void Brush::rotateAroundBBoxCenter(double ra, double rb, double rc) {
    rotateAround({ra, rb, rc}, getBounds().getCenter());
}

bool Brush::translateSide(const BrushSide& bs, const dVec3& delta) {
    if (!bs.winding) return false;
    const std::vector<dVec3> moved = bs.winding->p;  // a copy: bs may be one of our own faces
    for (const BrushSidePtr& s : sides) s->moveVertices(moved, delta);
    for (const BrushSidePtr& s : sides) s->recalcPlane();
    return createBrushWindings() > 3;
}

void Brush::swapSidePlanes() {
    for (const BrushSidePtr& s : sides) s->swapPlane();
}

}  // namespace geom
