// Arenas laid out on rings of points around a centre: thick platforms with an upper surface, a lower
// surface `thickness` below it along up, rims, and invisible walls along the edges one must not cross.
#include <cmath>

#include "host/render/DebugDraw.h"
#include "procmesh/GeneratorRefusal.h"
#include "procmesh/ProceduralGeneratorLibrary.h"

namespace procmesh {

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kProfileLineSeconds = 10.0f;  // debug lines of a rounded rim's profile

using Ring = std::vector<Vector3>;

// Ring points of one arena call: point j of radius r at height h lies in direction f turned by j * step
// about up (right-handed).
struct RingFrame {
    // f is multiplied by the radius as it is, so a unit f square to a unit up puts the points
    // exactly at the radius asked for.
    Vector3 up, f, c;
    int segments;
    // Degrees between neighbouring ring points. Each generator refuses fewer than one segment
    // before it makes a frame, which keeps the division in the constructor valid.
    float step;
    float thickness;

    RingFrame(Vector3 up_, Vector3 f_, Vector3 c_, int segments_, float thickness_)
        : up(up_), f(f_), c(c_), segments(segments_), step(360.0f / float(segments_)), thickness(thickness_) {}

    // Radius and height are independent: h moves the point along up without changing its distance
    // from the axis.
    Vector3 at(float r, float h, float degrees) const {
        return c + ProceduralGeneratorLibrary::RotatePointAroundVector(up, f, degrees) * r + up * h;
    }
    // With 8 segments the points lie at 0, 45 and so on up to 315 degrees. The phase, also in
    // degrees, turns the whole ring, which the star uses to set its notches between its tips.
    Ring ring(float r, float h, float phase = 0.0f) const {
        Ring out(segments);
        for (int j = 0; j < segments; ++j) out[j] = at(r, h, j * step + phase);
        return out;
    }
    // Shifts along up and not along the surface normal, so a sloping platform has a lower surface
    // parallel to the upper one.
    Vector3 low(Vector3 x) const { return x - up * thickness; }
    Ring low(const Ring& r) const {
        Ring out(r.size());
        for (size_t j = 0; j < r.size(); ++j) out[j] = low(r[j]);
        return out;
    }
    // Segment j runs from prev(j) to j. Point 0 is paired with the last one, and that closes the
    // ring.
    int prev(int j) const { return j == 0 ? segments - 1 : j - 1; }
};

// One edge of a platform: its upper ring and the lower one beneath it. An outer edge bounds the arena, an
// inner one rims a hole.
struct Edge {
    // Only references are held, so both rings must outlive the edge. The generators keep them as
    // locals until their walls are done.
    const Ring& top;
    const Ring& low;
    // Passed on as the swap flag, because the same ring direction needs the opposite facing round
    // a hole.
    bool inner;

    // Segment p..j of the wall down the edge, facing off the platform.
    void wall(ProceduralGeneratorLibrary& lib, int p, int j) const {
        lib.addQuad(inner, top[p], low[p], low[j], top[j]);
    }
    // The invisible wall along that segment: family 0 on an outer edge, 1 on an inner one.
    void mark(ProceduralGeneratorLibrary& lib, int p, int j) const {
        lib.markInvisibleWar(inner, top[p], top[j], inner ? 1 : 0);
    }
    // Puts each segment's mark right after its wall, for arenas whose segments differ. edgeWalls
    // finishes all the walls before it places a mark.
    void wallAndMark(ProceduralGeneratorLibrary& lib, int p, int j) const {
        wall(lib, p, j);
        mark(lib, p, j);
    }
};

// The walls down a platform's outer edge and, when it has a hole, its inner edge, then the invisible walls
// along them, the outer ones first.
void edgeWalls(ProceduralGeneratorLibrary& lib, const RingFrame& fr, const Edge& outer,
               const Edge* inner = nullptr) {
    // The inner wall comes before the outer one within a segment, while the marks below take the
    // outer edge first. Keep both orders if the sequence of calls on the builder matters.
    for (int j = 0; j < fr.segments; ++j) {
        if (inner) inner->wall(lib, fr.prev(j), j);
        outer.wall(lib, fr.prev(j), j);
    }
    for (int j = 0; j < fr.segments; ++j) outer.mark(lib, fr.prev(j), j);
    if (inner)
        for (int j = 0; j < fr.segments; ++j) inner->mark(lib, fr.prev(j), j);
}

// The limits of the arenas made of an inner and an outer ring.
bool ringRefused(const char* op, int segments, float innerRadius, float otherRadius, float thickness) {
    // Each value is checked by itself and the first broken one is reported. The two radii are not
    // compared with each other.
    return ArgCheck(op)
        .atLeast("segments", segments, 1)
        .positive("innerRadius", innerRadius)
        .positive("otherRadius", otherRadius)
        .positive("thickness", thickness)
        .refuse();
}

}  // namespace

void ProceduralGeneratorLibrary::generateArena_round(Vector3 up, Vector3 f, Vector3 center, float otherRadius,
                                                     float otherHeightDelta, int segments, float thickness) {
    if (ArgCheck("generateArena_round")
            .atLeast("segments", segments, 1)
            .positive("otherRadius", otherRadius)
            .positive("thickness", thickness)
            .refuse())
        return;
    const RingFrame fr(up, f, center, segments, thickness);
    // The centre stays at height 0 and the ring lies at otherHeightDelta, so the surface is a
    // cone: 2 raises the rim 2 above the middle, and 0 gives a flat disc.
    const Ring O = fr.ring(otherRadius, otherHeightDelta), O2 = fr.low(O);
    const Vector3 C2 = fr.low(center);
    for (int j = 0; j < segments; ++j) addTriangle(center, O[fr.prev(j)], O[j]);
    // Same point order as the upper fan, with the inverted call turning it to face down.
    for (int j = 0; j < segments; ++j) addTriangleInv(C2, O2[fr.prev(j)], O2[j]);
    edgeWalls(*this, fr, {O, O2, false});
}

void ProceduralGeneratorLibrary::generateArena_roundWithHole(Vector3 up, Vector3 f, Vector3 center,
                                                             float innerRadius, float otherRadius,
                                                             float otherHeightDelta, int segments, float thickness) {
    if (ringRefused("generateArena_roundWithHole", segments, innerRadius, otherRadius, thickness)) return;
    const RingFrame fr(up, f, center, segments, thickness);
    // The inner ring lies at the centre's height and only the outer one is moved by
    // otherHeightDelta, so the platform slopes between the two.
    const Ring I = fr.ring(innerRadius, 0), I2 = fr.low(I);
    const Ring O = fr.ring(otherRadius, otherHeightDelta), O2 = fr.low(O);
    for (int j = 0; j < segments; ++j) addQuad(I[fr.prev(j)], O[fr.prev(j)], O[j], I[j]);
    for (int j = 0; j < segments; ++j) addQuadInv(I2[fr.prev(j)], O2[fr.prev(j)], O2[j], I2[j]);
    // Needs a name because edgeWalls takes the inner edge by pointer, where null means that there
    // is no hole.
    const Edge hole{I, I2, true};
    edgeWalls(*this, fr, {O, O2, false}, &hole);
}

void ProceduralGeneratorLibrary::generateArena_roundWithHoleWithMargin(Vector3 up, Vector3 f, Vector3 center,
                                                                       float innerRadius, float otherRadius,
                                                                       float marginRadius, float otherHeightDelta,
                                                                       int segments, float thickness) {
    if (ArgCheck("generateArena_roundWithHoleWithMargin")
            .atLeast("segments", segments, 1)
            .positive("innerRadius", innerRadius)
            .positive("otherRadius", otherRadius)
            .positive("marginRadius", marginRadius)
            .positive("thickness", thickness)
            .refuse())
        return;
    const RingFrame fr(up, f, center, segments, thickness);
    const Ring I = fr.ring(innerRadius, 0), I2 = fr.low(I);
    const Ring O = fr.ring(otherRadius, otherHeightDelta), O2 = fr.low(O);
    // The margin has the same height as the outer ring, so it is a flat strip beyond the slope.
    // With radii 5, 10 and 12 the surface slopes from 5 to 10 and is level from 10 to 12.
    const Ring M = fr.ring(marginRadius, otherHeightDelta), M2 = fr.low(M);
    for (int j = 0; j < segments; ++j) {
        const int p = fr.prev(j);
        addQuad(I[p], O[p], O[j], I[j]);
        // This quad starts at the far ring and goes inwards, the reverse of the sloping one, so
        // the inverted call makes it face up as well. That relies on marginRadius being larger
        // than otherRadius.
        addQuadInv(M[p], O[p], O[j], M[j]);
    }
    for (int j = 0; j < segments; ++j) {
        const int p = fr.prev(j);
        addQuadInv(I2[p], O2[p], O2[j], I2[j]);
        addQuad(M2[p], O2[p], O2[j], M2[j]);
    }
    const Edge hole{I, I2, true};
    // The platform ends at the margin ring, so walls and marks go there. The ring at otherRadius
    // is only a crease in the surface.
    edgeWalls(*this, fr, {M, M2, false}, &hole);
}

void ProceduralGeneratorLibrary::generateArena_roundWithFlat(Vector3 up, Vector3 f, Vector3 center,
                                                             float innerRadius, float otherRadius,
                                                             float otherHeightDelta, int segments, float thickness) {
    if (ringRefused("generateArena_roundWithFlat", segments, innerRadius, otherRadius, thickness)) return;
    const RingFrame fr(up, f, center, segments, thickness);
    // This ring separates the flat disc inside it from the slope outside it. The surface goes on
    // across it, so it gets no wall.
    const Ring I = fr.ring(innerRadius, 0), I2 = fr.low(I);
    const Ring O = fr.ring(otherRadius, otherHeightDelta), O2 = fr.low(O);
    const Vector3 C2 = fr.low(center);
    for (int j = 0; j < segments; ++j) addQuad(I[fr.prev(j)], O[fr.prev(j)], O[j], I[j]);
    for (int j = 0; j < segments; ++j) addQuadInv(I2[fr.prev(j)], O2[fr.prev(j)], O2[j], I2[j]);
    for (int j = 0; j < segments; ++j) addTriangle(center, I[fr.prev(j)], I[j]);
    for (int j = 0; j < segments; ++j) addTriangleInv(C2, I2[fr.prev(j)], I2[j]);
    edgeWalls(*this, fr, {O, O2, false});
}

void ProceduralGeneratorLibrary::generateArena_mutiRings(Vector3 up, Vector3 f, Vector3 center,
                                                         const std::vector<float>& radiuses,
                                                         const std::vector<float>& heights, int segments,
                                                         float thickness) {
    bool radiiPositive = true;
    // A NaN radius also fails the comparison. An empty list leaves the flag true and is caught by
    // the check for at least one radius.
    for (float r : radiuses) radiiPositive = radiiPositive && r > 0;
    if (ArgCheck("generateArena_mutiRings")
            .atLeast("segments", segments, 1)
            .require(!radiuses.empty(), "at least one radius is needed")
            .require(heights.size() >= radiuses.size(), "every radius needs a height")
            .require(radiiPositive, "every radius must be above 0")
            .positive("thickness", thickness)
            .refuse())
        return;
    const RingFrame fr(up, f, center, segments, thickness);
    const size_t n = radiuses.size();
    std::vector<Ring> R(n), R2(n);
    for (size_t k = 0; k < n; ++k) {
        // Rings keep the order of the lists: the first becomes the hole and the last the outer
        // edge, so radii are given from the inside out. Heights beyond the number of radii are
        // ignored.
        R[k] = fr.ring(radiuses[k], heights[k]);
        R2[k] = fr.low(R[k]);
    }
    // Each pair of neighbouring radii makes one band: 4, 6 and 9 give the bands 4 to 6 and 6 to 9.
    // The bound k + 1 < n leaves a single radius without any band.
    for (int j = 0; j < segments; ++j)
        for (size_t k = 0; k + 1 < n; ++k) addQuad(R[k][fr.prev(j)], R[k + 1][fr.prev(j)], R[k + 1][j], R[k][j]);
    for (int j = 0; j < segments; ++j)
        for (size_t k = 0; k + 1 < n; ++k)
            addQuadInv(R2[k][fr.prev(j)], R2[k + 1][fr.prev(j)], R2[k + 1][j], R2[k][j]);
    // Only the first and last rings bound the platform. Those between are joined to a band on both
    // sides and need no wall.
    const Edge outer{R[n - 1], R2[n - 1], false}, hole{R[0], R2[0], true};
    for (int j = 0; j < segments; ++j) {
        outer.wallAndMark(*this, fr.prev(j), j);
        hole.wallAndMark(*this, fr.prev(j), j);
    }
}

void ProceduralGeneratorLibrary::generateArena_star(Vector3 up, Vector3 f, Vector3 center, float innerRadius,
                                                    float otherRadius, float otherHeightDelta, int segments,
                                                    float thickness) {
    if (ringRefused("generateArena_star", segments, innerRadius, otherRadius, thickness)) return;
    const RingFrame fr(up, f, center, segments, thickness);
    // The half step puts the notches midway between the tips. With 5 segments tip 1 is at 72
    // degrees, between notch 0 at 36 and notch 1 at 108.
    const Ring S = fr.ring(innerRadius, 0, fr.step / 2), S2 = fr.low(S);
    const Ring T = fr.ring(otherRadius, otherHeightDelta), T2 = fr.low(T);
    const Vector3 C2 = fr.low(center);
    for (int j = 0; j < segments; ++j) addTriangle(center, S[fr.prev(j)], S[j]);
    // The tip lies outside the line between its notches, where the centre lies inside it. The same
    // point order therefore winds the other way, and the inverted call keeps the tip facing up.
    for (int j = 0; j < segments; ++j) addTriangleInv(T[j], S[fr.prev(j)], S[j]);
    for (int j = 0; j < segments; ++j) addTriangleInv(C2, S2[fr.prev(j)], S2[j]);
    // For the same reason the lower surface has the two calls exchanged: inverted for the middle,
    // plain for the tips.
    for (int j = 0; j < segments; ++j) addTriangle(T2[j], S2[fr.prev(j)], S2[j]);
    for (int j = 0; j < segments; ++j) {
        const int p = fr.prev(j);
        // The two flanks of a tip. Both quads start at the tip, one going back to the notch before
        // it and one on to the notch after it, so they need opposite windings to face outwards.
        addQuad(T[j], S[p], S2[p], T2[j]);
        addQuadInv(T[j], S[j], S2[j], T2[j]);
    }
    for (int j = 0; j < segments; ++j) {
        // The marks follow the outline in one direction, notch to tip to next notch, so neither
        // needs the swap flag.
        markInvisibleWar(S[fr.prev(j)], T[j], 0);
        markInvisibleWar(T[j], S[j], 0);
    }
}

void ProceduralGeneratorLibrary::generateArena_fan(Vector3 up, Vector3 f, Vector3 center, float innerRadius,
                                                   float otherRadius, float otherHeightDelta, int segments,
                                                   float thickness) {
    if (ringRefused("generateArena_fan", segments, innerRadius, otherRadius, thickness)) return;
    const RingFrame fr(up, f, center, segments, thickness);
    const Ring I = fr.ring(innerRadius, 0), I2 = fr.low(I);
    const Ring O = fr.ring(otherRadius, otherHeightDelta), O2 = fr.low(O);
    const Vector3 C2 = fr.low(center);
    // Odd segments carry a blade and even ones are gaps. An even segment count makes them
    // alternate all the way round: with 6, the blades are 1, 3 and 5.
    auto blade = [](int j) { return j % 2 == 1; };
    for (int j = 0; j < segments; ++j) addTriangle(center, I[fr.prev(j)], I[j]);
    for (int j = 0; j < segments; ++j)
        if (blade(j)) addQuad(I[fr.prev(j)], O[fr.prev(j)], O[j], I[j]);
    for (int j = 0; j < segments; ++j) addTriangleInv(C2, I2[fr.prev(j)], I2[j]);
    for (int j = 0; j < segments; ++j)
        if (blade(j)) addQuadInv(I2[fr.prev(j)], O2[fr.prev(j)], O2[j], I2[j]);
    // Both count as outer edges, since the rim in a gap and the end of a blade each border the
    // outside of the arena. Their marks are all of family 0.
    const Edge hub{I, I2, false}, tip{O, O2, false};
    for (int j = 0; j < segments; ++j) {
        const int p = fr.prev(j);
        if (!blade(j)) {
            hub.wallAndMark(*this, p, j);
            // A gap also closes the sides of its neighbours: here the blade before it, which ends
            // at point p, and below the blade after it, which begins at point j. A blade segment
            // itself adds only its end wall.
            addQuad(O[p], O2[p], I2[p], I[p]);
            markInvisibleWar(O[p], I[p], 0);
            addQuadInv(O[j], O2[j], I2[j], I[j]);
            // Runs outwards where the mark at p runs inwards. Together with the hub's mark they
            // trace the gap as O[p], I[p], I[j], O[j].
            markInvisibleWar(I[j], O[j], 0);
        } else {
            tip.wallAndMark(*this, p, j);
        }
    }
}

void ProceduralGeneratorLibrary::generateArena_fan2(Vector3 up, Vector3 f, Vector3 center, float innerRadius,
                                                    float armLen, float /*otherHeightDelta*/, int segments,
                                                    float thickness, int gapInterval) {
    if (ArgCheck("generateArena_fan2")
            .atLeast("segments", segments, 1)
            .positive("innerRadius", innerRadius)
            .positive("armLen", armLen)
            .positive("thickness", thickness)
            .atLeast("gapInterval", gapInterval, 0)
            .refuse())
        return;
    const RingFrame fr(up, f, center, segments, thickness);
    const Ring I = fr.ring(innerRadius, 0), I2 = fr.low(I);
    const Vector3 C2 = fr.low(center);
    for (int j = 0; j < segments; ++j) addTriangle(center, I[fr.prev(j)], I[j]);
    for (int j = 0; j < segments; ++j) addTriangleInv(C2, I2[fr.prev(j)], I2[j]);
    const Edge hub{I, I2, false};
    for (int j = 0; j < segments; ++j) {
        const int p = fr.prev(j);
        // Testing for 0 first avoids a modulo by zero and makes 0 mean no gaps. With 12 segments,
        // an interval of 3 leaves gaps at 0, 3, 6 and 9 and gives the other eight segments arms; 1
        // leaves no arms at all.
        if (gapInterval != 0 && j % gapInterval == 0) {
            hub.wallAndMark(*this, p, j);
        } else {
            // The arm takes the place of the hub's wall: the four corners passed are those of the
            // rim face that a gap would have closed.
            buildThickQuad(armLen, I[j], I[p], I2[p], I2[j], 0);
        }
    }
}

namespace {

// The rounded rim shared by both band bowls: a quarter-circle profile at every ring point, in world axes.
struct Band {
    // Index 0 is the lowest profile point, straight below the ring point. Higher k swings outwards
    // and up.
    std::vector<Ring> A, B;  // upper and lower surface profile points, [j][k]
    Ring G;                  // ring points
    int segments, profile;
};

}  // namespace

// Adds the rim to the builder and returns its points, so that the caller can attach a floor to
// profile point 0. It checks nothing itself; both callers have refused bad sizes and counts
// before.
static Band buildBand(ProceduralGeneratorLibrary& lib, Vector3 center, float otherRadius, int segments,
                      float thickness, float borderRadius, int borderSegments) {
    Band b;
    b.segments = segments;
    b.profile = borderSegments;
    const float step = 360.0f / float(segments);
    b.G.resize(segments);
    for (int j = 0; j < segments; ++j) {
        const float a = j * step * kDegToRad;
        // Point 0 lies on +z and the ring turns towards +x. The height is that of the centre, and
        // the bowl hangs below it.
        b.G[j] = center + Vector3(std::sin(a), 0, std::cos(a)) * otherRadius;
    }
    b.A.assign(segments, Ring(borderSegments));
    b.B.assign(segments, Ring(borderSegments));
    for (int j = 0; j < segments; ++j) {
        const int p = j == 0 ? segments - 1 : j - 1;
        // The direction back to the previous ring point is the axis of the profile. Turning the
        // down vector about it swings the profile away from the centre; the opposite direction
        // would curl it inwards.
        const Vector3 t = (b.G[p] - b.G[j]).normalized();
        for (int k = 0; k < borderSegments; ++k) {
            // The angle goes from 0 up to one step short of 90 degrees: with 3 border segments the
            // points are at 0, 30 and 60, which makes two strips. A single border segment has one
            // point and no strip.
            const Vector3 d = ProceduralGeneratorLibrary::RotatePointAroundVector(
                t, Vector3(0, -1, 0), k * (90.0f / float(borderSegments)));
            // Both surfaces are arcs about the same ring point, the lower one thickness farther
            // out, so the shell is equally thick along the curve. Point 0 of the upper arc lies
            // borderRadius below the centre, which is where the callers put the floor.
            b.A[j][k] = b.G[j] + d * borderRadius;
            b.B[j][k] = b.G[j] + d * (thickness + borderRadius);
        }
        for (int k = 0; k + 1 < borderSegments; ++k)
            host::DebugDraw::line(b.A[j][k], b.A[j][k + 1], Color::red(), kProfileLineSeconds);
    }
    for (int j = 0; j < segments; ++j) {
        const int p = j == 0 ? segments - 1 : j - 1;
        for (int k = 0; k + 1 < borderSegments; ++k) lib.addQuad(b.A[p][k], b.A[p][k + 1], b.A[j][k + 1], b.A[j][k]);
    }
    for (int j = 0; j < segments; ++j) {
        const int p = j == 0 ? segments - 1 : j - 1;
        for (int k = 0; k + 1 < borderSegments; ++k)
            lib.addQuadInv(b.B[p][k], b.B[p][k + 1], b.B[j][k + 1], b.B[j][k]);
    }
    // Last profile point, where the rim ends. The quads here close the open slit between the two
    // surfaces, and the invisible wall follows the upper one.
    const int L = borderSegments - 1;
    for (int j = 0; j < segments; ++j) {
        const int p = j == 0 ? segments - 1 : j - 1;
        lib.addQuadInv(b.B[p][L], b.A[p][L], b.A[j][L], b.B[j][L]);
        lib.markInvisibleWar(b.A[p][L], b.A[j][L], 0);
    }
    return b;
}

void ProceduralGeneratorLibrary::generateArena_roundWithRoundBand(Vector3 /*up*/, Vector3 /*f*/, Vector3 center,
                                                                  float /*innerRadius*/, float otherRadius,
                                                                  float /*otherHeightDelta*/, int segments,
                                                                  float thickness, float borderRadius,
                                                                  int borderSegments, float midPointUpOfs) {
    if (ArgCheck("generateArena_roundWithRoundBand")
            .atLeast("segments", segments, 1)
            .positive("otherRadius", otherRadius)
            .positive("thickness", thickness)
            .positive("borderRadius", borderRadius)
            .atLeast("borderSegments", borderSegments, 1)
            .refuse())
        return;
    const Band b = buildBand(*this, center, otherRadius, segments, thickness, borderRadius, borderSegments);
    // The floor's middle starts level with profile point 0 of the rim. An offset of 0 gives a flat
    // floor, and a positive one raises it to a shallow cone.
    const Vector3 E = center - Vector3(0, borderRadius, 0) + Vector3(0, midPointUpOfs, 0);
    const Vector3 E2 = E - Vector3(0, thickness, 0);
    // The fan shares its outer points with the rim's lowest profile points, so floor and rim meet
    // without a gap.
    for (int j = 0; j < segments; ++j) addTriangle(E, b.A[j == 0 ? segments - 1 : j - 1][0], b.A[j][0]);
    for (int j = 0; j < segments; ++j) addTriangleInv(E2, b.B[j == 0 ? segments - 1 : j - 1][0], b.B[j][0]);
}

void ProceduralGeneratorLibrary::generateArena_roundWithRoundBandAndHole(
    Vector3 /*up*/, Vector3 /*f*/, Vector3 center, float innerRadius, float otherRadius, float /*otherHeightDelta*/,
    int segments, float thickness, float borderRadius, int borderSegments, float /*midPointUpOfs*/) {
    if (ArgCheck("generateArena_roundWithRoundBandAndHole")
            .atLeast("segments", segments, 1)
            .positive("innerRadius", innerRadius)
            .positive("otherRadius", otherRadius)
            .positive("thickness", thickness)
            .positive("borderRadius", borderRadius)
            .atLeast("borderSegments", borderSegments, 1)
            .refuse())
        return;
    const Band b = buildBand(*this, center, otherRadius, segments, thickness, borderRadius, borderSegments);
    const float step = 360.0f / float(segments);
    Ring H(segments), H2(segments);
    for (int j = 0; j < segments; ++j) {
        // Must stay the same angle as in buildBand, so that hole point j faces ring point j and
        // the floor quads are not twisted.
        const float a = j * step * kDegToRad;
        // Lowered by borderRadius to the height of the rim's profile point 0, which makes the
        // floor between hole and rim level.
        H[j] = center - Vector3(0, borderRadius, 0) + Vector3(std::sin(a), 0, std::cos(a)) * innerRadius;
        // Profile point 0 of the lower surface is also thickness below the upper one, so the
        // underside is level too.
        H2[j] = H[j] - Vector3(0, thickness, 0);
    }
    auto prev = [segments](int j) { return j == 0 ? segments - 1 : j - 1; };
    for (int j = 0; j < segments; ++j) addQuad(H[j], H[prev(j)], b.A[prev(j)][0], b.A[j][0]);
    for (int j = 0; j < segments; ++j) addQuadInv(H2[j], H2[prev(j)], b.B[prev(j)][0], b.B[j][0]);
    for (int j = 0; j < segments; ++j) {
        // The wall inside the hole joins the lower ring to the upper one and closes the floor's
        // cut edge.
        addQuad(H2[j], H2[prev(j)], H[prev(j)], H[j]);
        // Family 1 is the one Edge::mark gives to inner edges. The mark follows the lower ring
        // here, from j back to the point before it.
        markInvisibleWar(H2[j], H2[prev(j)], 1);
    }
}

}  // namespace procmesh
