// Tracks: steps saved by each piece, the example tracks, the faces of a track and the test track object.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "procmesh/ProceduralGeneratorLibrary.h"

using namespace procmesh;
using SingleTrack = ProceduralGeneratorLibrary::SingleTrack;

namespace {

// A random source that gives the same answer to every drawRange, so a test can steer all the draws
// of a track into one branch. The count read through draws() comes from the base class.
struct Fixed : host::RandomSource {
    int answer = 0;
    uint32_t nextBits() override { return 0; }
    // The asked range is ignored; a test must choose an answer that suits the code it drives.
    int drawRange(int, int) override { return answer; }
};

// Reads side A only; side B is checked by its size or its offset where it matters.
std::vector<float> heights(const SingleTrack& t) {
    std::vector<float> h;
    for (const Vector3& p : t.verticesA) h.push_back(p.y);
    return h;
}

TEST(Track, StartsOnItsSpanAndSavesAtTheCurrentHeight) {
    // The span of 40 is split over z, from -20 to 20. The start height 5 stays in atA and atB, but
    // saved steps take their height from curH, which is 0 here.
    SingleTrack t({0, 5, 0}, 40);
    EXPECT_EQ(t.atA, Vector3(0, 5, -20));
    EXPECT_EQ(t.atB, Vector3(0, 5, 20));
    t.saveStep();
    t.saveStep();
    EXPECT_EQ(t.verticesA[0], Vector3(0, 0, -20));
    EXPECT_EQ(t.verticesB[0], Vector3(0, 0, 20));
    // saveStep stores the present place first and then moves on by one step of 10 along x, so the
    // first step lies at x 0 and the second at x 10.
    EXPECT_EQ(t.verticesA[1], Vector3(10, 0, -20));
    EXPECT_EQ(t.verticesB[1], Vector3(10, 0, 20));
    // A track made without arguments is 20 wide.
    SingleTrack d;
    EXPECT_EQ(d.atB - d.atA, Vector3(0, 0, 20));
}

TEST(Track, PiecesSaveTheirSteps) {
    // A straight of n saves n + 2 steps, with a negative n counted as 0: 10 gives 12. A jaw saves
    // one step at the old height, then a straight at the raised height, then one step back down,
    // so (1, 5) gives 1, seven times 2, and 1. A rise saves before it changes curH, so four rises
    // of 1 save 1 to 4 and end at 5.
    struct Case {
        const char* name;
        std::function<void(SingleTrack&)> piece;
        std::vector<float> heights;  // from curH 1
        float curH;
    } cases[] = {
        {"straight 0", [](SingleTrack& t) { t.addStraight(0); }, {1, 1}, 1},
        {"straight -3", [](SingleTrack& t) { t.addStraight(-3); }, {1, 1}, 1},
        {"straight 10", [](SingleTrack& t) { t.addStraight(10); }, std::vector<float>(12, 1), 1},
        {"jaw 2, 0", [](SingleTrack& t) { t.addJaw(2, 0); }, {1, 3, 3, 1}, 1},
        {"jaw 1, 5", [](SingleTrack& t) { t.addJaw(1, 5); }, {1, 2, 2, 2, 2, 2, 2, 2, 1}, 1},
        {"jaw with four counts", [](SingleTrack& t) { t.addJaw(1, 2, 3, 4); }, {}, 1},
        {"up -1", [](SingleTrack& t) { t.addUp(-1); }, {1, 0}, 0},
        {"multi up 4, 1", [](SingleTrack& t) { t.addMultiUp(4, 1); }, {1, 2, 3, 4}, 5},
        {"multi up 0", [](SingleTrack& t) { t.addMultiUp(0, 1); }, {}, 1},
        {"turn with no steps", [](SingleTrack& t) { t.addChangeZ(1, 0); }, {}, 1},
        {"turn 0.5 over 10", [](SingleTrack& t) { t.addChangeZ(0.5f, 10); }, std::vector<float>(20, 1), 1},
    };
    for (const Case& c : cases) {
        SingleTrack t;
        // Starting at 1 and not at 0 shows that the pieces change the height relative to where the
        // track stands.
        t.curH = 1;
        c.piece(t);
        EXPECT_EQ(heights(t), c.heights) << c.name;
        EXPECT_EQ(t.verticesA.size(), t.verticesB.size()) << c.name;
        EXPECT_FLOAT_EQ(t.curH, c.curH) << c.name;
    }
}

TEST(Track, TurnsTiltTheStepAndKeepTheEdgeOffset) {
    SingleTrack t;
    // Side A is at -20 and side B at 0, so the track does not lie evenly about z 0; a turn must
    // keep this offset of 20.
    t.atA = {320, 0, -20};
    t.atB = {320, 0, 0};
    t.addChangeZ(0.5f, 10);
    ASSERT_EQ(t.verticesA.size(), 20u);
    EXPECT_EQ(t.verticesA[0], Vector3(320, 0, -20));
    // The turn is spread over its steps: 0.5 / 10 = 0.05 is added to z in the first one. The
    // direction is normalised before it is scaled to 10, so a turned step is no longer than a
    // straight one.
    EXPECT_TRUE(host::Vector3::approximately(t.verticesA[1], Vector3(320, 0, -20) + Vector3(1, 0, 0.05f).normalized() * 10));
    // Both sides move by the same vector, so the edge between them is shifted and not rotated. The
    // tolerance is wider here because errors add up over 20 steps.
    for (size_t i = 0; i < t.verticesA.size(); ++i)
        EXPECT_TRUE(host::Vector3::approximately(t.verticesB[i] - t.verticesA[i], {0, 0, 20}, 1e-3f)) << i;
    EXPECT_GT(t.stepVec.z, 0.4f) << "turned toward +z";
}

TEST(Track, ExampleTracksHaveTheirFixedPartsAndDraws) {
    Fixed src;
    src.answer = 85;  // every draw a long straight
    SingleTrack example;
    example.createExampleTrack(&src);
    EXPECT_EQ(src.draws(), 50u);
    EXPECT_EQ(example.verticesA.size(), 684u);
    const std::vector<float> h = heights(example);
    // Heights 0, 2, 2, 0 are what addJaw(2, 0) saves from height 0: one step, two raised ones and
    // one back down.
    EXPECT_EQ(std::vector<float>(h.begin() + 52, h.begin() + 56), (std::vector<float>{0, 2, 2, 0})) << "the first jaw";

    Fixed low;
    low.answer = 5;  // every draw below 20: a staircase up
    SingleTrack jaws;
    jaws.createExampleTrackRandomJaws(&low);
    EXPECT_EQ(low.draws(), 100u);
    // 12 fixed steps and 100 draws of four steps each. Every draw climbs by 4, which gives the
    // final height of 400.
    EXPECT_EQ(jaws.verticesA.size(), 412u);
    EXPECT_FLOAT_EQ(jaws.curH, 400);
}

TEST(Track, FacesAreASurfaceAndTwoWallsPerStep) {
    host::World world;
    ProceduralGeneratorLibrary lib;
    SingleTrack t({0, 0, 0}, 40);
    t.curH = 5;
    t.addStraight(3);  // five steps
    lib.generateTrack(t);
    // Five steps have four gaps, and each gap has three quads of four corners: 48 points.
    EXPECT_EQ(lib.points.size(), 3u * 4 * 4);
    // First quad: the surface, reversed, facing up; then the wall under A facing -z, under B facing +z.
    auto normal = [&](size_t tri) {
        return Vector3::cross(lib.points[lib.ids[tri + 1]] - lib.points[lib.ids[tri]],
                              lib.points[lib.ids[tri + 2]] - lib.points[lib.ids[tri]])
            .normalized();
    };
    // A quad takes six indices, so 0, 6 and 12 are the first triangles of the three quads of the
    // first gap.
    EXPECT_TRUE(host::Vector3::approximately(normal(0), {0, 1, 0}));
    EXPECT_TRUE(host::Vector3::approximately(normal(6), {0, 0, -1}));
    EXPECT_TRUE(host::Vector3::approximately(normal(12), {0, 0, 1}));
    float lowest = 0;
    for (const Vector3& p : lib.points) lowest = std::min(lowest, p.y);
    // The walls go down to -50 although the track runs at height 5; a depth measured from the
    // surface would end at -45.
    EXPECT_EQ(lowest, -50);
    // The faces of the first track are still in the library, and the check for an empty list needs
    // them gone.
    lib.clearMeshData();
    SingleTrack one;
    one.saveStep();
    lib.generateTrack(one);
    EXPECT_TRUE(lib.points.empty()) << "one step has no faces";
}

TEST(Track, TestTracksBuildTheirMeshesAndObject) {
    host::World world;
    ProceduralGeneratorLibrary lib;
    Fixed src;
    src.answer = 50;  // the random staircase then only has straights: 12 + 100 * 12 steps
    // The library holds a pointer to src, so changing src.answer further down also steers the
    // later tracks.
    lib.random = &src;
    auto multi = lib.CreateMeshTrack_TestMulti({0, 0, 0});
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->name(), "TrackMesh");
    const int steps = 12 + 100 * 12;
    // Four tracks, three quads for each of the 1211 gaps, and four corners a quad.
    EXPECT_EQ(multi->vertexCount(), 4 * 3 * (steps - 1) * 4);
    // Each track is 40 wide and the first is centred on z 0, so the four cover -20 to 20, 20 to
    // 60, 60 to 100 and 100 to 140.
    EXPECT_TRUE(host::Vector3::approximately(multi->bounds().min(), {0, -50, -20}));
    EXPECT_TRUE(host::Vector3::approximately(multi->bounds().max(), {10.0f * (steps - 1), 0, 140}))
        << "four tracks edge to edge, 160 wide";

    src.answer = 85;
    auto single = lib.CreateMeshTrack_TestSingle({0, 0, 0});
    ASSERT_TRUE(single);
    EXPECT_EQ(single->vertexCount(), 3 * (684 - 1) * 4);

    lib.CreateTestTrack({0, 0, 0});
    host::SceneObject* o = world.find("TrackTest");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->layer(), 8);
    EXPECT_EQ(o->getComponent<host::MeshRenderer>()->material()->color(), host::Color::green());
    // Making the object also empties the builder, so the next shape starts without this track's
    // faces.
    EXPECT_TRUE(lib.points.empty());
}

TEST(Track, ANarrowOrStillTrackIsRefused) {
    host::World world;
    ProceduralGeneratorLibrary lib;
    struct Case {
        const char* name;
        float span, step;
    } cases[] = {{"zero span", 0, 10}, {"negative span", -40, 10}, {"zero step", 40, 0}};
    // Each track has steps saved before it is handed over, so the refusal comes from its span or
    // step size and not from having too few steps.
    for (const Case& c : cases) {
        SingleTrack t({0, 0, 0}, c.span);
        t.stepSize = c.step;
        t.addStraight(5);
        host::LogCapture log;
        lib.generateTrack(t);
        EXPECT_TRUE(log.containsPart(host::LogLevel::Warning, "nothing built")) << c.name;
        EXPECT_TRUE(lib.points.empty()) << c.name;
    }
}

}  // namespace
