// Tracks: two edge lines that advance together step by step, turned into a road surface with side walls.
#include "procmesh/GeneratorRefusal.h"
#include "procmesh/ProceduralGeneratorLibrary.h"

namespace procmesh {

namespace {

constexpr float kWallFoot = -50.0f;  // [Units: m] absolute height the side walls hang down to
constexpr float kTestSpan = 40.0f;   // [Units: m] width of the test tracks
// A random test track has at most 12 + 100 * 12 = 1212 points per edge, which makes 1211 * 12 =
// 14532 mesh points. Four tracks reach 58128 at worst; a fifth could pass the builder's limit of
// 65000.
constexpr int kTestTracks = 4;

int positive(int n) { return n > 0 ? n : 0; }

// A null source falls back to the host's shared one.
host::RandomSource& source(host::RandomSource* src) { return src ? *src : host::Random::source(); }

}  // namespace

using SingleTrack = ProceduralGeneratorLibrary::SingleTrack;

SingleTrack::SingleTrack() { setupSpan(20, Vector3(0, 0, 0)); }

SingleTrack::SingleTrack(Vector3 basePoint, float span) { setupSpan(span, basePoint); }

// Edge A gets the lower z: a span of 40 around z = 0 puts the edges at -20 and 20. A span that is
// not positive is refused later by generateTrack.
void SingleTrack::setupSpan(float span, Vector3 basePoint) {
    atA = basePoint + Vector3(0, 0, span * -0.5f);
    atB = basePoint + Vector3(0, 0, span * 0.5f);
}

// Records first and advances afterwards, so a new curH shows in the next saved point. Both edges
// move by the same vector, which keeps their distance and the lengths of the two lists equal.
void SingleTrack::saveStep() {
    atA.y = curH;
    atB.y = curH;
    verticesA.push_back(atA);
    verticesB.push_back(atB);
    atA += stepVec * stepSize;
    atB += stepVec * stepSize;
}

// Records two points plus the extras, so addStraight(10) adds 12.
void SingleTrack::addStraight(int extraSteps) {
    saveStep();
    saveStep();
    for (int i = 0; i < positive(extraSteps); ++i) saveStep();
}

// With delta 0.5 and 10 steps, z grows by 0.05 before each of ten pairs of points. Normalising
// keeps the stride at stepSize, so z does not end exactly delta higher. The guard also prevents a
// division by zero.
void SingleTrack::addChangeZ(float delta, int steps) {
    if (steps < 1) return;
    const float d = delta / float(steps);
    for (int i = 0; i < steps; ++i) {
        stepVec.z += d;
        stepVec.normalize();
        addStraight(0);
    }
}

// From height 0, addJaw(2, 0) records the heights 0, 2, 2, 0, and curH ends where it began.
void SingleTrack::addJaw(float h, int midExtraSteps) {
    saveStep();
    curH += h;
    saveStep();
    for (int i = 0; i < positive(midExtraSteps) + 1; ++i) saveStep();
    curH -= h;
    saveStep();
}

void SingleTrack::addJaw(float, int, int, int) {}

void SingleTrack::addUp(float deltaH) {
    saveStep();
    curH += deltaH;
    saveStep();
}

// Saves before raising, so the last rise shows only in whatever is saved next: four steps of 1
// from height 0 record 0, 1, 2, 3 and leave curH at 4.
void SingleTrack::addMultiUp(int steps, float stepDeta) {
    for (int i = 0; i < positive(steps); ++i) {
        saveStep();
        curH += stepDeta;
    }
}

void SingleTrack::createExampleTrackRandomJaws(host::RandomSource* src) {
    host::RandomSource& rng = source(src);
    addStraight(10);
    for (int n = 0; n < 100; ++n) {
        const int r = rng.range(0, 100);
        if (r <= 19)
            addMultiUp(4, 1);
        else if (r <= 39)
            addMultiUp(4, -1);
        else
            addStraight(10);
    }
}

void SingleTrack::createExampleTrack(host::RandomSource* src) {
    host::RandomSource& rng = source(src);
    addStraight(30);
    addChangeZ(0.5f, 10);
    addJaw(2, 0);
    addStraight(0);
    addJaw(1, 5);
    addStraight(2);
    for (int i = 0; i < 3; ++i) addUp(-1);
    addUp(1);
    addStraight(3);
    for (int n = 0; n < 50; ++n) {
        const int r = rng.range(0, 100);
        if (r <= 9)
            addChangeZ(1, 10);
        else if (r <= 19)
            addChangeZ(-1, 10);
        else if (r <= 29)
            addStraight(5);
        else if (r <= 39)
            addJaw(1, 5);
        else if (r <= 49)
            addStraight(10);
        else if (r <= 69)
            addUp(5);
        else
            addStraight(10);
    }
}

// Only appends, which lets several tracks share one mesh. Each pair of neighbouring points gives a
// road quad, facing up when the track runs toward +x, and one wall per edge. Fewer than two points
// add nothing.
void ProceduralGeneratorLibrary::generateTrack(const SingleTrack& t) {
    if (ArgCheck("generateTrack")
            .positive("the track's span", t.atB.z - t.atA.z)
            .positive("stepSize", t.stepSize)
            .require(t.verticesA.size() == t.verticesB.size(), "both edges need as many points")
            .refuse())
        return;
    auto foot = [](Vector3 x) { return Vector3(x.x, kWallFoot, x.z); };
    for (size_t i = 1; i < t.verticesA.size(); ++i) {
        const Vector3 A0 = t.verticesA[i - 1], A1 = t.verticesA[i], B0 = t.verticesB[i - 1], B1 = t.verticesB[i];
        addQuadInv(A0, A1, B1, B0);
        addQuad(A0, A1, foot(A1), foot(A0));
        addQuadInv(B0, B1, foot(B1), foot(B0));
    }
}

ProceduralGeneratorLibrary::MeshPtr ProceduralGeneratorLibrary::CreateMeshTrack_TestSingle(Vector3 v) {
    clearMeshData();
    SingleTrack t(v, kTestSpan);
    t.createExampleTrack(&rng());
    generateTrack(t);
    return generateVelderMesh("TrackMesh");
}

ProceduralGeneratorLibrary::MeshPtr ProceduralGeneratorLibrary::CreateMeshTrack_TestMulti(Vector3 v) {
    clearMeshData();
    for (int i = 0; i < kTestTracks; ++i) {
        // Bases lie one span apart, so with v at the origin track 0 ends at z = 20 where track 1
        // begins. They stay side by side because the random pieces used here never turn.
        SingleTrack t(v + Vector3(0, 0, 1) * (i * kTestSpan), kTestSpan);
        t.createExampleTrackRandomJaws(&rng());
        generateTrack(t);
    }
    return generateVelderMesh("TrackMesh");
}

void ProceduralGeneratorLibrary::CreateTestTrack(Vector3 v) {
    createGameObjectForMeshAndColor(CreateMeshTrack_TestMulti(v), "TrackTest", Color::green(), TileLayer);
}

}  // namespace procmesh
