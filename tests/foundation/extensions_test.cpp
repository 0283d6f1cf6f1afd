/*
 * Pins down the small helpers for transforms, lists, vectors, boxes, cameras and component copies,
 * mostly at their edges: no match, null, index out of range, a point on the border. The transform
 * tests build a little tree of named objects in a world of their own and search it. Where a helper
 * is random, the test resets the shared draw counter first and then checks the number of draws, so
 * that counter must not be touched in between.
 */
#include "foundation/Extensions.h"

#include <gtest/gtest.h>

#include "host/core/World.h"

using namespace host;

namespace {

struct Tree : ::testing::Test {
    World world;
    // A null parent leaves the object at the root. The world owns what is made here, so the
    // pointers hold as long as the fixture does.
    SceneObject* make(const char* name, SceneObject* parent) {
        SceneObject* o = world.createObject(name);
        if (parent) o->transform().setParent(&parent->transform(), false);
        return o;
    }
};

// A null list comes out empty, so this cannot tell null from an empty list; the tests for "nothing
// found" compare the pointer itself.
std::vector<std::string> names(const std::vector<Transform*>* list) {
    std::vector<std::string> out;
    if (list)
        for (Transform* t : *list) out.push_back(t->sceneObject().name());
    return out;
}

TEST_F(Tree, FindDeepChildPrefersADirectChildOverAnEarlierDeepMatch) {
    SceneObject* root = make("root", nullptr);
    SceneObject* c0 = make("c0", root);
    SceneObject* deep = make("target", c0);
    make("c1", root);
    make("c2", root);
    SceneObject* direct = make("target", root);  // index 3
    // A plain depth-first walk would meet the "target" under c0 first. The direct child wins
    // although it comes last among its siblings.
    EXPECT_EQ(TransformDeepChildExtension::FindDeepChild(root->transform(), "target"), &direct->transform());
    EXPECT_EQ(TransformDeepChildExtension::FindDeepChild(c0->transform(), "target"), &deep->transform());
    // The node itself is never tested by FindDeepChild, but is by FindDeepChildren.
    EXPECT_EQ(TransformDeepChildExtension::FindDeepChild(root->transform(), "root"), nullptr);
    auto self = TransformDeepChildExtension::FindDeepChildren(root->transform(), "root");
    EXPECT_EQ(names(self.get()), (std::vector<std::string>{"root"}));
}

TEST_F(Tree, ListSearchesArePreOrderAndNullWhenNothingMatches) {
    SceneObject* root = make("Root", nullptr);
    SceneObject* a = make("armL", root);
    make("handL", a);
    make("armR", root);
    // Matching in the list search minds the case: "L" takes armL and then its child handL, and
    // leaves armR out.
    auto all = TransformDeepChildExtension::FindDeepChildrenNameContaining(root->transform(), "L");
    EXPECT_EQ(names(all.get()), (std::vector<std::string>{"armL", "handL"}));
    EXPECT_EQ(TransformDeepChildExtension::FindDeepChildren(root->transform(), "leg"), nullptr);
    EXPECT_EQ(TransformDeepChildExtension::FindDeepChildrenNameContaining(root->transform(), "ARM"), nullptr);
    // The single search is case-blind and tests the node itself first.
    EXPECT_EQ(TransformDeepChildExtension::FindDeepChildNameContaining(root->transform(), "ARM"),
              &a->transform());
    EXPECT_EQ(TransformDeepChildExtension::FindDeepChildNameContaining(root->transform(), "ROO"),
              &root->transform());
}

TEST(ListHelpers, ResizeAddUniqueSwapSubArray) {
    std::vector<int> v{1, 2, 3, 4, 5};
    ListExt::Resize(v, 3);
    EXPECT_EQ(v, (std::vector<int>{1, 2, 3}));
    ListExt::Resize(v, 3);
    EXPECT_EQ(v.size(), 3u);
    ListExt::Resize(v, 6);
    EXPECT_EQ(v, (std::vector<int>{1, 2, 3, 0, 0, 0}));
    std::vector<int> u{1};
    // Both 1, which is there already, and the second 2, which repeats within the added list, are
    // dropped.
    ListExt::AddUnique(u, std::vector<int>{2, 1, 2, 3});
    EXPECT_EQ(u, (std::vector<int>{1, 2, 3}));
    ListExt::Swap(u, 0, 2);
    EXPECT_EQ(u, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(IListExtensions::SubArray(u, 1, 2), (std::vector<int>{2, 1}));
}

#ifdef NDEBUG
// Built only with NDEBUG, where the standard assert does nothing. A range that runs past the end
// gives an empty result and not the part that exists: SubArray(u, 1, 5) does not return {2}.
TEST(ListHelpers, OutOfRangeSwapAndSubArrayAreHarmless) {
    std::vector<int> u{1, 2};
    ListExt::Swap(u, 0, 5);
    EXPECT_EQ(u, (std::vector<int>{1, 2}));
    EXPECT_TRUE(IListExtensions::SubArray(u, 1, 5).empty());
    EXPECT_TRUE(IListExtensions::SubArray(u, -1, 1).empty());
}
#endif

TEST(ListHelpers, ShuffleDrawsExactlyNMinusOneTimes) {
    for (int n : {0, 1, 2, 7}) {
        std::vector<int> v(n);
        for (int i = 0; i < n; ++i) v[i] = i;
        Random::resetDraws();
        IListExtensions::Shuffle(&v);
        // The maximum is needed for the empty list: -1 cast to an unsigned number would be huge.
        EXPECT_EQ(Random::draws(), static_cast<uint64_t>(std::max(0, n - 1))) << n;
        // Sorted back, the list must be 0 to n - 1 again, so the shuffle neither lost nor doubled
        // a value.
        std::sort(v.begin(), v.end());
        for (int i = 0; i < n; ++i) EXPECT_EQ(v[i], i);
    }
    // The type is spelled out because it cannot be deduced from nullptr.
    IListExtensions::Shuffle<int>(nullptr);
}

TEST(VectorAndBoxHelpers, SwizzlesGetAndContainsXZ) {
    Vector3 v{1, 2, 3};
    EXPECT_EQ(Vector3Extensions::zx(v), Vector2(3, 1));
    EXPECT_EQ(Vector3Extensions::yz(v), Vector2(2, 3));
    EXPECT_EQ(Vector3Extensions::get(v, 2), 3);
    EXPECT_EQ(Vector3Extensions::get(v, 3), 0);
    EXPECT_EQ(Vector3Extensions::get(v, -1), 0);
    // The second argument is the full size, so the box reaches 1 to each side. The next check lies
    // on the border in x and z and far above in y: the border counts as inside and the height is
    // ignored.
    Bounds b({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(BoundsExt::ContainsXZ(b, {1, 100, -1}));
    EXPECT_FALSE(BoundsExt::ContainsXZ(b, {1.01f, 0, 0}));
}

TEST_F(Tree, TransformBoundsEnclosesTheRotatedScaledBox) {
    SceneObject* o = make("o", nullptr);
    o->transform().setPosition({5, 0, 0});
    o->transform().setRotation(Quaternion::euler(0, 45, 0));
    o->transform().setLocalScale({2, 1, 1});
    Bounds world = TransformExt::TransformBounds(o->transform(), Bounds({0, 0, 0}, {2, 2, 2}));
    EXPECT_NEAR(world.center.x, 5, 1e-5);
    // The half sizes are 1, scaled to 2 along x and 1 along z. Turned by 45 degrees, both add up
    // on each axis: (2 + 1) * 0.7071 = 2.12.
    float e = (2 + 1) * std::sqrt(0.5f);
    EXPECT_NEAR(world.extents.x, e, 1e-4);
    EXPECT_NEAR(world.extents.z, e, 1e-4);
    EXPECT_NEAR(world.extents.y, 1, 1e-5);
}

TEST_F(Tree, PointInColliderStaysInItsBoundsAndDrawsThreeTimes) {
    // Centre (1, 2, 3) and size (2, 4, 6) span (0, 0, 0) to (2, 4, 6). Three draws for each of the
    // 100 points make the 300 below.
    Bounds b({1, 2, 3}, {2, 4, 6});
    Random::resetDraws();
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(b.contains(BoxColliderExt::GetPointInBounds(b)));
    EXPECT_EQ(Random::draws(), 300u);
}

TEST_F(Tree, CameraViewTestIsStrictAndRejectsPointsBehind) {
    SceneObject* cam = make("cam", nullptr);
    Camera& c = cam->addComponent<Camera>();
    EXPECT_TRUE(IsWithinCameraViewUtil::isWithinCameraView(c, {0, 0, 10}));
    EXPECT_FALSE(IsWithinCameraViewUtil::isWithinCameraView(c, {0, 0, -10}));
    // Exactly on the left edge of the view: x == 0 is out.
    float tanHalf = std::tan(30.0f * mathf::Deg2Rad);
    // At depth 10 the view is 10 * tan(30°) high from its middle, and the aspect turns that into
    // half its width.
    Vector3 edge{-10 * tanHalf * c.aspect(), 0, 10};
    EXPECT_NEAR(c.worldToViewportPoint(edge).x, 0, 1e-5);
    // The point is moved a little further left, because the edge itself lands only near 0 and
    // could round to either side.
    EXPECT_FALSE(IsWithinCameraViewUtil::isWithinCameraView(c, edge - Vector3(1e-3f, 0, 0)));
}

class Stats : public Component {
    HOST_COMPONENT(Stats, Component)
public:
    int health = 10;
    std::string title = "none";
    // The copy goes by the fields named here; a member left out would not be part of this
    // declaration.
    static void describe(TypeBuilder<Stats>& t) {
        t.field("health", &Stats::health).field("title", &Stats::title);
    }
};
HOST_REGISTER(Stats)

TEST_F(Tree, CopyOfComponentCopiesDeclaredFieldsAndRefusesOtherClasses) {
    SceneObject* a = make("a", nullptr);
    SceneObject* b = make("b", nullptr);
    Stats& src = a->addComponent<Stats>();
    src.health = 3;
    src.title = "boss";
    auto* copy = static_cast<Stats*>(CopyComponentExtension::AddComponent(*b, src));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->health, 3);
    EXPECT_EQ(copy->title, "boss");
    Camera& cam = b->addComponent<Camera>();
    // The target is a Camera and the source a Stats, so the copy is refused with null; a null
    // target gets the same answer.
    EXPECT_EQ(CopyComponentExtension::GetCopyOf(&cam, src), nullptr);
    EXPECT_EQ(CopyComponentExtension::GetCopyOf(nullptr, src), nullptr);
}

}  // namespace
