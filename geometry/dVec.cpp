/*
 * Supplies the non-inline vector maths: scaling to unit length, axis choice, perpendiculars,
 * rotation, polar coordinates, averages and text. Most direction helpers end in normalize(), so
 * its handling of tiny vectors carries over to them. Rotation takes degrees, while the polar
 * functions take radians.
 */
#include "geometry/dVec.h"

#include <charconv>
#include <cmath>

#include "host/core/Log.h"

namespace geom {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kNormalizeMin = 1e-9;

// Shortest text that reads back as the same double ("1", "0.5", "1E-09" style is not needed).
std::string doubleText(double d) {
    char buf[32];
    // to_chars writes no terminating zero, so the string's end comes from res.ptr; the shortest
    // form of a double needs at most 24 characters.
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, res.ptr);
}

}  // namespace

void dVec3::normalize() {
    double l = len();
    // Avoids dividing by almost zero; such a vector keeps its tiny length, so callers cannot
    // assume a unit result.
    if (l < kNormalizeMin) return;
    x /= l;
    y /= l;
    z /= l;
}

dVec3 dVec3::normalized() const {
    dVec3 r = *this;
    r.normalize();
    return r;
}

// A vertical vector such as (0,5,0) comes back as zero, having no horizontal direction.
dVec3 dVec3::setYTo0AndGetNormalized() const {
    return dVec3(x, 0, z).normalized();
}

bool dVec3::hasCoordLargenThan(double f) const {
    return std::abs(x) > f || std::abs(y) > f || std::abs(z) > f;
}

// Ties go to z before x and to x before y: (1,1,1) gives 2 and (2,2,1) gives 0. getSmallestAxis
// breaks ties the same way.
int dVec3::getLargestAxis() const {
    double ax = std::abs(x), ay = std::abs(y), az = std::abs(z);
    if (ax > az) return ay > ax ? 1 : 0;
    return ay > az ? 1 : 2;
}

int dVec3::getSmallestAxis() const {
    double ax = std::abs(x), ay = std::abs(y), az = std::abs(z);
    if (ax < az) return ay < ax ? 1 : 0;
    return ay < az ? 1 : 2;
}

dVec3 dVec3::getProjected(const dVec3& it, const dVec3& normal) {
    double nn = normal.dotProduct(normal);
    double s = nn == 0 ? 1e20 : 1.0 / nn;
    double d = it.dotProduct(normal) * s;
    return it - (normal * s) * d;
}

// Starts from the axis where this vector has its smallest component below 1, which keeps the start
// from being parallel to it, then removes the part along the vector. A zero vector yields (1,0,0).
dVec3 dVec3::getPerpendicular() const {
    int axis = 0;
    double limit = 1.0;
    for (int i = 0; i < 3; ++i) {
        double a = std::abs((*this)[i]);
        if (a < limit) {
            axis = i;
            limit = a;
        }
    }
    dVec3 e = zero;
    e.set(axis, 1);
    return getProjected(e, *this).normalized();
}

// Tries two perpendiculars at right angles to each other for one that is already horizontal. For
// (0.6,0,0.8) the first is (0,1,0), so the cross product (-0.8,0,0.6) is returned. Failing both,
// the less tilted one is flattened.
dVec3 dVec3::getPerpendicularXZ() const {
    dVec3 p = getPerpendicular();
    if (std::abs(p.y) < 1e-5) return p;
    dVec3 q = crossProduct(p);
    if (std::abs(q.y) < 1e-5) return q;
    dVec3 r = std::abs(p.y) <= std::abs(q.y) ? p : q;
    r.y = 0;
    return r.normalized();
}

dVec3 dVec3::rotate(const dVec3& rot) const {
    double c[3] = {x, y, z};
    // (h, l) pairs per axis: x turns y into z, y turns z into x, z turns x into y.
    static constexpr int kH[3] = {1, 2, 0};
    static constexpr int kL[3] = {2, 0, 1};
    // Turns are applied about x, then y, then z, each working on the previous result, so the order
    // matters: (1,0,0) with rot (0,90,90) becomes (0,0,-1) after y, and z leaves it there, whereas
    // z first would end at (0,1,0).
    for (int i = 0; i < 3; ++i) {
        double angle = rot[i];
        if (angle == 0) continue;
        double a = angle * kPi / 180.0;
        double cs = std::cos(a), sn = std::sin(a);
        // Both old values are read before either is overwritten, since each new one needs the
        // pair.
        double h = c[kH[i]], l = c[kL[i]];
        c[kH[i]] = cs * h - sn * l;
        c[kL[i]] = sn * h + cs * l;
    }
    return {c[0], c[1], c[2]};
}

dVec3 dVec3::rotateAround(const dVec3& point, const dVec3& rot) const {
    return point + (*this - point).rotate(rot);
}

// theta turns within the xy plane starting at x, and phi lifts towards z: phi = pi/2 gives about
// (0,0,radius).
dVec3 dVec3::polar(double radius, double theta, double phi) {
    return {std::cos(theta) * radius * std::cos(phi), std::sin(theta) * radius * std::cos(phi),
            std::sin(phi) * radius};
}

// Plain average of the points, so a duplicate counts twice; the empty check prevents a division by
// zero.
dVec3 dVec3::pointCenter(const std::vector<dVec3>& list) {
    if (list.empty()) return zero;
    dVec3 sum;
    for (const dVec3& p : list) sum += p;
    return sum / static_cast<double>(list.size());
}

std::string dVec3::ToString() const {
    return doubleText(x) + " " + doubleText(y) + " " + doubleText(z);
}

double dVec2::operator[](int i) const {
    return i == 0 ? x : i == 1 ? y : 0;
}

void dVec2::set(int i, double v) {
    if (i == 0)
        x = v;
    else if (i == 1)
        y = v;
}

double dVec2::len() const {
    return std::sqrt(lenSq());
}

void dVec2::normalize() {
    double l = len();
    if (l < kNormalizeMin) return;
    x /= l;
    y /= l;
}

dVec2 dVec2::normalized() const {
    dVec2 r = *this;
    r.normalize();
    return r;
}

dVec2 dVec2::polar(double angleRadians, double radius) {
    return {std::cos(angleRadians) * radius, std::sin(angleRadians) * radius};
}

dVec2 dVec2::pointCenter(const std::vector<dVec2>& list) {
    if (list.empty()) return zero;
    dVec2 sum;
    for (const dVec2& p : list) sum += p;
    return sum / static_cast<double>(list.size());
}

std::string dVec2::ToString() const {
    return doubleText(x) + " " + doubleText(y);
}

void dVec2::testPerpendiculars() {
    // The degree factor is the single-precision pi/180, as the test scenes always used.
    constexpr double kDegToRadF = 0.01745329238474369;
    // Covers two full turns in half-degree steps, 1440 directions; the closing message is logged
    // whether or not errors came before it.
    for (double angle = 0; angle < 720; angle += 0.5) {
        dVec2 v = polar(angle * kDegToRadF, 1);
        if (std::abs(v.dotProduct(v.getPerpendicular())) > 0.001)
            host::Log::error("GetPerpendicular went wrong?");
    }
    host::Log::info("All 2D perpendicular tests done!");
}

}  // namespace geom
