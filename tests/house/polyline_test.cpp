/*
 * Exercises the polyline component: a list of local nodes that can be queried, edited, offset,
 * sampled, drawn and extruded into brushes. The first tests call the static functions on bare node
 * lists. The later ones place a polyline on an object in a world, so that its transform takes part
 * in the result. Concave outlines are followed from the split into convex pieces through to the
 * finished solids. Logging and debug drawing are checked through recorders, which are cleared
 * between steps where old entries would spoil the counts.
 */
#include "house/Polyline.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/core/Editor.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/DebugDraw.h"
#include "house/BrushMaterials.h"

using house::Polyline;
using host::Color;
using host::DebugDraw;
using host::Vector3;

namespace {

using Nodes = std::vector<Vector3>;

const Nodes kSquare = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
// A 3 by 3 square with a notch at x 1 to 2, z 1 to 3, so the area is 9 - 2 = 7. The volume test
// below relies on that figure for the same shape.
const Nodes kU = {{0, 0, 0}, {3, 0, 0}, {3, 0, 3}, {2, 0, 3}, {2, 0, 1}, {1, 0, 1}, {1, 0, 3}, {0, 0, 3}};

// Always hands out the same answer: the random point never lands inside a flat outline.
class FixedSource : public host::RandomSource {
protected:
    // Drawing again can never change the outcome, so a search by repeated draws has to give up and
    // use its fallback.
    uint32_t nextBits() override { return 0x80000000u; }
};

struct PolylineTest : ::testing::Test {
    host::World world;
    // The nodes are local to the object, so position shifts them only in world queries. The world
    // owns the object, and the reference is good only as long as the world keeps it.
    Polyline& make(Nodes nodes, Vector3 position = {}) {
        host::SceneObject* o = world.createObject("line");
        o->transform().setPosition(position);
        Polyline& p = o->addComponent<Polyline>();
        p.nodes = std::move(nodes);
        return p;
    }
};

void expectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(PolylineNodesTest, InsideTestInTheHorizontalPlane) {
    // Each point is tried against both outlines, so one table covers the convex and the concave
    // case.
    struct Case {
        Vector3 p;
        bool square, u;
    };
    const Case cases[] = {
        {{5, 0, 5}, true, false},  // the U's notch
        {{15, 0, 5}, false, false},
        {{5, 0, -1}, false, false},  // outside the z range, whatever x
        {{5, 99, 5}, true, false},   // height plays no part
        {{0.5f, 0, 2}, true, true},  // a leg of the U
        {{2.5f, 0, 2}, true, true},
        {{1.5f, 0, 0.5f}, true, true},  // the U's base
        {{1.5f, 0, 2}, true, false},
        // A point on an edge belongs to the region on its +x side.
        {{0, 0, 5}, true, false},    // the square's low-x edge
        {{10, 0, 5}, false, false},  // its high-x edge
        {{1, 0, 2}, true, false},    // the U's inner edge x = 1: the notch lies to +x
        {{2, 0, 2}, true, true},     // the inner edge x = 2: the right leg lies to +x
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Polyline::localContainsPointXZ(kSquare, c.p), c.square) << c.p.x << " " << c.p.z;
        EXPECT_EQ(Polyline::localContainsPointXZ(kU, c.p), c.u) << c.p.x << " " << c.p.z;
    }
    EXPECT_FALSE(Polyline::localContainsPointXZ({}, {0, 0, 0}));
}

TEST(PolylineNodesTest, AxesAndConvexity) {
    // Starting at -1 makes an output that was never written visible.
    int a0 = -1, a1 = -1;
    Polyline::determineAxes(kSquare, a0, a1);
    EXPECT_EQ(a0, 0);
    EXPECT_EQ(a1, 2);
    // X and Y are both flat here. X is the one given up, which leaves the pair Y and Z.
    Polyline::determineAxes({{1, 1, 0}, {1, 1, 5}, {1, 1, 9}}, a0, a1);
    EXPECT_EQ(a0, 1);
    EXPECT_EQ(a1, 2);
    // The outline is flat in Z, so the plane is spanned by X and Y.
    Polyline::determineAxes({{0, 0, 0}, {1, 2, 0}, {1, 0, 0}}, a0, a1);
    EXPECT_EQ(a0, 0);
    EXPECT_EQ(a1, 1);
    EXPECT_TRUE(Polyline::isConvex(kSquare));
    EXPECT_FALSE(Polyline::isConvex(kU));
    // Two nodes cannot turn, so they count as convex.
    EXPECT_TRUE(Polyline::isConvex({{0, 0, 0}, {1, 0, 0}}));
    EXPECT_TRUE(
        Polyline::isConvex({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 2}}));  // collinear triple ignored

    // An L-shaped outline at height 5. The pieces come back at height 0, so a caller who needs the
    // height has to add it again.
    auto pieces = Polyline::toConvexPolys({{0, 5, 0}, {2, 5, 0}, {2, 5, 1}, {1, 5, 1}, {1, 5, 2}, {0, 5, 2}});
    // An L cannot be one convex piece; how many pieces the split makes beyond that is left open.
    ASSERT_GE(pieces.size(), 2u);
    for (const auto& piece : pieces)
        for (const auto& v : piece) EXPECT_EQ(v.y, 0);
}

TEST(PolylineNodesTest, OffsetLinesOfASquare) {
    // A corner moves by the given distance along the diagonal between its two edges, not each edge
    // by that distance. For distance 1 the shift on each axis is therefore 1 / sqrt(2), about
    // 0.707.
    const float d = 1 / std::sqrt(2.0f);
    Nodes inner = Polyline::generateInnerLine(kSquare, 1);
    ASSERT_EQ(inner.size(), 4u);
    expectNear(inner[0], {d, 0, d});
    expectNear(inner[1], {10 - d, 0, d});
    expectNear(inner[2], {10 - d, 0, 10 - d});
    expectNear(inner[3], {d, 0, 10 - d});
    // A negative distance moves the line outwards.
    Nodes outer = Polyline::generateInnerLine(kSquare, -1);
    expectNear(outer[0], {-d, 0, -d});
    expectNear(outer[2], {10 + d, 0, 10 + d});
    for (const Vector3& v : inner) EXPECT_TRUE(Polyline::localContainsPointXZ(kSquare, v));
    for (const Vector3& v : outer) EXPECT_FALSE(Polyline::localContainsPointXZ(kSquare, v));
    // A repeated node gives a zero edge; its normal stays zero instead of turning into NaN.
    Nodes dup = Polyline::generateInnerLine({{0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, 1);
    for (const Vector3& v : dup) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.z));
}

TEST(PolylineNodesTest, SamplingAndAlignment) {
    // A length of 2.5 at spacing 1 is divided into three equal parts of about 0.833, so the
    // spacing is an upper limit. Both ends are included, which makes four points.
    Nodes s = Polyline::sampleLine({{0, 0, 0}, {2.5f, 0, 0}}, 1);
    ASSERT_EQ(s.size(), 4u);
    expectNear(s[1], {2.5f / 3, 0, 0});
    expectNear(s[2], {5.0f / 3, 0, 0});
    expectNear(s[3], {2.5f, 0, 0});
    EXPECT_TRUE(Polyline::sampleLine({}, 1).empty());

    host::LogCapture log;
    // A spacing of zero or less could never reach the end of the line, so it gives an empty result
    // and one warning per call.
    EXPECT_TRUE(Polyline::sampleLine({{0, 0, 0}, {2, 0, 0}}, 0).empty());
    EXPECT_TRUE(Polyline::sampleLine({{0, 0, 0}, {2, 0, 0}}, -1).empty());
    EXPECT_EQ(log.count(host::LogLevel::Warning), 2u);

    // Neighbours 0 and 1 differ by 0.004 in Y and not at all in Z; neighbours 1 and 2 differ by
    // 0.006 in X. Those are close enough to be aligned, while the steps of about 3 and 4 between
    // the last two are real.
    Nodes n = {{0, 0, 0}, {5, 0.004f, 0}, {5.006f, 3, 4}};
    log.clear();
    Polyline::alignLines(n);
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "AlignLines"));
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "Aligning nodes 0 and 1 on Y"));
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "Aligning nodes 0 and 1 on Z"));
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "Aligning nodes 1 and 2 on X"));
    // Only equality is checked, since either node of a pair could be the one that moves.
    EXPECT_FLOAT_EQ(n[0].y, n[1].y);
    EXPECT_FLOAT_EQ(n[1].x, n[2].x);
}

TEST_F(PolylineTest, WorldQueriesFollowTheTransform) {
    Polyline& p = make(kSquare, {100, 0, 0});
    // World x = 105 is local x = 5 on an object standing at 100.
    EXPECT_TRUE(p.isInsideXZ(105, 5));
    EXPECT_FALSE(p.isInsideXZ(5, 5));
    EXPECT_EQ(p.getStartWorld(), Vector3(100, 0, 0));
    // The end is the last node, even though the outline is a square whose last edge would lead
    // back to the start.
    EXPECT_EQ(p.getEndWorld(), Vector3(100, 0, 10));
    EXPECT_EQ(p.getLastPointIndex(), 3);
    EXPECT_FALSE(p.isValidIndex(4));
    expectNear(p.calcWorldCenter(), {105, 0, 5});
    // The farthest corner is (110, 10), which is 10 away on both axes: sqrt(100 + 100). The height
    // of 50 is ignored.
    EXPECT_NEAR(p.findMaxVertexDistXZTo({100, 50, 0}), std::sqrt(200.0f), 1e-4);
    host::Bounds wb = p.calcWorldBounds();
    expectNear(wb.min(), {100, 0, 0});
    expectNear(wb.max(), {110, 0, 10});
    // A quarter turn keeps the square's size but swings it around the object's origin, so the
    // centre moves. Both ways of getting the world bounds must agree on the new place.
    p.transform().setEulerAngles({0, 90, 0});
    host::Bounds turned = p.calcWorldBounds();
    expectNear(turned.size(), {10, 0, 10});
    expectNear(turned.center, p.getWorldBounds().center);
}

TEST_F(PolylineTest, EditingOperations) {
    Polyline& p = make({{0, 0, 0}, {2, 0, 0}});
    // The new node lies one unit beyond the last along the final edge: 2 + 1 = 3. The edge's own
    // length of 2 is not repeated.
    p.AddToEnd();
    EXPECT_EQ(p.nodes.back(), Vector3(3, 0, 0));
    p.nodes = {{0, 0, 0}, {2, 0, 0}};
    // Runs the method through its editor button name, so the name is checked along with the
    // effect: the front node goes one unit back, from 0 to -1.
    ASSERT_TRUE(host::Editor::pressButton(p, "AddToStart"));
    EXPECT_EQ(p.nodes.front(), Vector3(-1, 0, 0));

    host::LogCapture log;
    // One node gives no direction to extend in, so the call logs a message and leaves the list
    // alone.
    p.nodes = {{1, 1, 1}};
    p.AddToEnd();
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "Can't add, must have at least 2 nodes!"));
    EXPECT_EQ(p.nodes.size(), 1u);

    p.nodes = {{0.25f, 0.75f, 0.3f}};
    // In steps of 0.5 the values are 0.5, 1.5 and 0.6. Halves round to the even step, which gives
    // 0, 2 and 1, or 0, 1 and 0.5 in units.
    p.snapToGrid(0.5f);
    EXPECT_EQ(p.nodes[0], Vector3(0, 1, 0.5f));

    p.nodes = {{1, 2, 3}, {4, 5, 6}};
    p.setYTo55();
    EXPECT_EQ(p.nodes[1].y, 55);
    p.ReverseWinding();
    EXPECT_EQ(p.nodes[0], Vector3(4, 55, 6));
    p.OnRemoveFirstPoint();
    p.OnRemoveLastPoint();
    // The list is already empty by now, so this third removal must do nothing.
    p.OnRemoveLastPoint();
    EXPECT_TRUE(p.nodes.empty());

    p.setPoints({{1.5, 2, 3}});
    EXPECT_EQ(p.clonePoints(), (Nodes{{1.5f, 2, 3}}));
}

TEST_F(PolylineTest, ApplyTransformsBakesThePlacement) {
    Polyline& p = make({{1, 0, 0}}, {5, 0, 0});
    p.transform().setLocalScale({2, 2, 2});
    p.OnApplyTransforms();
    // Scale comes before position: 1 * 2 + 5 = 7. The transform is then reset, because the nodes
    // already contain it.
    EXPECT_EQ(p.nodes[0], Vector3(7, 0, 0));
    EXPECT_EQ(p.transform().position(), Vector3(0, 0, 0));
    EXPECT_EQ(p.transform().localScale(), Vector3(1, 1, 1));
}

TEST_F(PolylineTest, RandomPointFallsBackToTheCentre) {
    // Nodes on one line enclose nothing, so no draw can succeed and the centre at x = 4 is
    // returned.
    Polyline& flat = make({{0, 0, 0}, {4, 0, 0}, {8, 0, 0}});
    FixedSource fixed;
    expectNear(flat.getRandomLocalPointInsideXZ(fixed), {4, 0, 0});
    Polyline& square = make(kSquare);
    host::RandomGenerator rng(7);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(square.localContainsPointXZ(square.getRandomLocalPointInsideXZ(rng)));
}

TEST_F(PolylineTest, BrushesFromOutlines) {
    Polyline& square = make(kSquare, {0, 2, 0});
    // The two heights are added to the object's y of 2, so the brush reaches from -1 to 5. The
    // probe at 4.5 lies just under the top.
    geom::BrushList one = square.convertToBrushes(3, -3);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(one[0]->getVolume(), 100 * 6, 1e-3);
    EXPECT_TRUE(one[0]->isInside({5, 4.5, 5}, 0));

    // A concave outline at local height 5 on an object at y = 1: the pieces stand at y = 6.
    Polyline& u = make(
        {{0, 5, 0}, {3, 5, 0}, {3, 5, 3}, {2, 5, 3}, {2, 5, 1}, {1, 5, 1}, {1, 5, 3}, {0, 5, 3}}, {0, 1, 0});
    // The material comes from a component on the same object, which must be in place before the
    // outline is converted.
    auto hedge = host::Material::create("Standard");
    house::BrushMaterials& bm = u.sceneObject().addComponent<house::BrushMaterials>();
    bm.defaultMaterial = hedge;
    // The check on the sides below needs a second wrapping of the same material to compare equal
    // to this one.
    geom::MaterialPtr mats = geom::wrapMaterial(hedge);
    // The object's y of 1 plus the local height of 5 gives 6, so the pieces span y 5 to 7.
    geom::BrushList pieces = u.convertToBrushes(1, -1);
    ASSERT_GE(pieces.size(), 2u);
    double volume = 0;
    for (const auto& b : pieces) {
        volume += b->getVolume();
        for (const auto& s : b->sides) EXPECT_EQ(s->material, mats);
    }
    // Area 7 times height 2. Pieces that overlapped or left a gap would change the sum.
    EXPECT_NEAR(volume, 7 * 2, 1e-3);
    EXPECT_TRUE(geom::Brush::isInsideAnyOf(pieces, {0.5, 6, 2}, 0));
    EXPECT_TRUE(geom::Brush::isInsideAnyOf(pieces, {1.5, 6.5, 0.5}, 0));
    // This point lies in the notch. The next would be inside if the local height of 5 were
    // dropped, since the pieces would then span y 0 to 2.
    EXPECT_FALSE(geom::Brush::isInsideAnyOf(pieces, {1.5, 6, 2}, 0));
    EXPECT_FALSE(geom::Brush::isInsideAnyOf(pieces, {0.5, 1, 2}, 0));

    // Two nodes make no solid: no brush (an empty one would swallow everything as a cutter).
    host::LogCapture log;
    EXPECT_TRUE(make({{0, 0, 0}, {1, 0, 0}}).convertToBrushes(1, -1).empty());
}

TEST_F(PolylineTest, InnerLineObjectIsASibling) {
    host::SceneObject* parent = world.createObject("house");
    Polyline& p = make(kSquare, {3, 0, 0});
    p.transform().setParent(&parent->transform(), true);
    p.bCloseLoop = true;
    p.generateInnerLineGameObject_05u();
    // Looked up under the parent, because the new line is placed beside the source and not below
    // it.
    host::Transform* inner = parent->transform().find("InnerLine");
    ASSERT_TRUE(inner);
    Polyline* copy = inner->sceneObject().getComponent<Polyline>();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->bCloseLoop);
    EXPECT_EQ(inner->position(), Vector3(3, 0, 0));
    EXPECT_EQ(copy->nodes.size(), 4u);
    // The source's first node is at x = 0, so a positive x shows that the copy was moved inwards.
    EXPECT_GT(copy->nodes[0].x, 0);
}

TEST_F(PolylineTest, BrushesMoveWithASceneTransform) {
    host::SceneObject* o = world.createObject("holder");
    o->transform().setPosition({0, 10, 0});
    o->transform().setLocalScale({2, 2, 2});
    auto b = geom::Brush::brushFromBounds(geom::dVec3(0, 0, 0), geom::dVec3(1, 1, 1));
    b->transformBrush(o->transform().localToWorldMatrix());
    // A unit cube at scale 2 has volume 2 * 2 * 2 = 8, and its lower face lands at 0 * 2 + 10 =
    // 10.
    EXPECT_NEAR(b->getVolume(), 8, 1e-5);
    EXPECT_NEAR(b->getBounds().mins.y, 10, 1e-5);
    // The result equals the number of sides of a box. The same matrix takes the brush back to its
    // unit size.
    EXPECT_EQ(b->transformBrushInverse(o->transform().localToWorldMatrix()), 6);
    EXPECT_NEAR(b->getBounds().maxs.x, 1, 1e-5);
}

TEST_F(PolylineTest, EditorOutlineIsGreyAndClosesOnlyWhenLooped) {
    Polyline& p = make({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, {0, 5, 0});
    DebugDraw::clear();
    DebugDraw::setGizmoMode(true);
    // A colour other than grey is set first, so the test can tell whether the drawing puts the
    // caller's colour back.
    DebugDraw::setGizmoColor(Color::cyan());
    p.drawEditorOutline();
    auto gs = DebugDraw::gizmos();
    // Three nodes left open give two segments. They are recorded in world space, so the object's
    // height of 5 shows in them.
    ASSERT_EQ(gs.size(), 2u);
    EXPECT_EQ(gs[0].a, Vector3(0, 5, 0));
    EXPECT_EQ(gs[0].color, Color::gray());
    EXPECT_EQ(DebugDraw::gizmoColor(), Color::cyan());  // caller's colour restored

    // The step drops the gizmos recorded so far; otherwise the next count would be 5 and not 3.
    world.step();
    p.bCloseLoop = true;
    p.drawEditorOutline();
    gs = DebugDraw::gizmos();
    ASSERT_EQ(gs.size(), 3u);
    EXPECT_EQ(gs[2].a, Vector3(1, 5, 1));
    EXPECT_EQ(gs[2].b, Vector3(0, 5, 0));
    DebugDraw::clear();  // the recorder is shared: leave it empty and out of gizmo mode
}
