// World poses are cached per transform and dropped below a change. These check every cached value
// against the plain walk up the chain (bit for bit: the cache uses the same sums) and against poses
// worked out by hand, after the changes that must reach a subtree and those that must not.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/core/World.h"

using namespace host;

namespace {

// The uncached formulas, walking the ancestors from local values only.
Vector3 walkPoint(const Transform& t, Vector3 p) {
    Vector3 v = t.localRotation() * Vector3::scale(t.localScale(), p) + t.localPosition();
    return t.parent() ? walkPoint(*t.parent(), v) : v;
}
Vector3 walkPosition(const Transform& t) {
    return t.parent() ? walkPoint(*t.parent(), t.localPosition()) : t.localPosition();
}
Quaternion walkRotation(const Transform& t) {
    return t.parent() ? walkRotation(*t.parent()) * t.localRotation() : t.localRotation();
}
Vector3 walkScale(const Transform& t) {
    return t.parent() ? Vector3::scale(walkScale(*t.parent()), t.localScale()) : t.localScale();
}
Matrix4x4 walkMatrix(const Transform& t) {
    Matrix4x4 local = Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    return t.parent() ? walkMatrix(*t.parent()) * local : local;
}

std::string show(Vector3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Every cached world value of `t` equals the walk exactly.
void expectMatchesWalk(const Transform& t, const std::string& where) {
    const std::string name = where + ": " + t.sceneObject().name();
    EXPECT_EQ(t.position(), walkPosition(t)) << name << " position " << show(t.position()) << " vs "
                                             << show(walkPosition(t));
    EXPECT_EQ(t.rotation(), walkRotation(t)) << name << " rotation";
    EXPECT_EQ(t.lossyScale(), walkScale(t)) << name << " scale";
    EXPECT_EQ(t.localToWorldMatrix(), walkMatrix(t)) << name << " matrix";
}

void expectNear(Vector3 got, Vector3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4) << what << " " << show(got) << " vs " << show(want);
    EXPECT_NEAR(got.y, want.y, 1e-4) << what << " " << show(got) << " vs " << show(want);
    EXPECT_NEAR(got.z, want.z, 1e-4) << what << " " << show(got) << " vs " << show(want);
}

// grand -> parent -> {leaf, sibling}, and a separate turned root `other`.
struct Tree {
    World world;
    Transform* grand;
    Transform* parent;
    Transform* leaf;
    Transform* sibling;
    Transform* other;
    Tree() {
        grand = &world.createObject("grand")->transform();
        parent = &world.createObject("parent")->transform();
        leaf = &world.createObject("leaf")->transform();
        sibling = &world.createObject("sibling")->transform();
        other = &world.createObject("other")->transform();
        parent->setParent(grand, false);
        leaf->setParent(parent, false);
        sibling->setParent(parent, false);
        grand->setLocalPosition({10, 0, 0});
        parent->setLocalPosition({0, 2, 0});
        parent->setLocalRotation(Quaternion::euler(0, 90, 0));
        leaf->setLocalPosition({1, 0, 0});
        sibling->setLocalPosition({0, 0, 1});
        other->setLocalPosition({0, 0, 5});
        other->setLocalRotation(Quaternion::euler(0, 0, 90));
        other->setLocalScale({2, 2, 2});
        readAll();   // every case starts from full caches, so a stale one shows
    }
    std::vector<Transform*> all() const { return {grand, parent, leaf, sibling, other}; }
    void readAll() const {
        for (Transform* t : all()) {
            (void)t->position();
            (void)t->rotation();
            (void)t->lossyScale();
            (void)t->localToWorldMatrix();
            (void)t->worldChangeStamp();
        }
    }
};

TEST(TransformCache, HierarchyChangesReachTheCachedPoses) {
    struct Case {
        const char* name;
        std::function<void(Tree&)> change;
        std::function<void(Tree&, const std::string&)> check;   // hand-worked world poses
    };
    const std::vector<Case> cases = {
        {"grandparent moves",
         [](Tree& t) { t.grand->setLocalPosition({0, 0, 3}); },
         [](Tree& t, const std::string& n) {
             // leaf (1,0,0) turned +90 about y -> (0,0,-1), + (0,2,0), + (0,0,3)
             expectNear(t.leaf->position(), {0, 2, 2}, n + " leaf");
             expectNear(t.sibling->position(), {1, 2, 3}, n + " sibling");
         }},
        {"grandparent turns",
         [](Tree& t) { t.grand->setLocalRotation(Quaternion::euler(0, -90, 0)); },
         [](Tree& t, const std::string& n) {
             // the turns cancel: leaf sits at +x of the parent, which is (0,2,0) turned -90 = itself
             expectNear(t.leaf->position(), {11, 2, 0}, n + " leaf");
             expectNear(t.leaf->forward(), {0, 0, 1}, n + " leaf forward");
         }},
        {"parent scales unevenly",
         [](Tree& t) { t.parent->setLocalScale({3, 1, 2}); },
         [](Tree& t, const std::string& n) {
             expectNear(t.leaf->position(), {10, 2, -3}, n + " leaf");
             expectNear(t.sibling->position(), {12, 2, 0}, n + " sibling");
             expectNear(t.leaf->lossyScale(), {3, 1, 2}, n + " leaf scale");
         }},
        {"reparent keeping the world pose",
         [](Tree& t) { EXPECT_TRUE(t.leaf->setParent(t.other, true)); },
         [](Tree& t, const std::string& n) {
             expectNear(t.leaf->position(), {10, 2, -1}, n + " leaf");
             expectNear(t.leaf->lossyScale(), {1, 1, 1}, n + " leaf scale");
             expectNear(t.leaf->forward(), {1, 0, 0}, n + " leaf forward");
         }},
        {"reparent keeping the local pose",
         [](Tree& t) { EXPECT_TRUE(t.leaf->setParent(t.other, false)); },
         [](Tree& t, const std::string& n) {
             // (1,0,0) scaled 2, turned +90 about z -> (0,2,0), + (0,0,5)
             expectNear(t.leaf->position(), {0, 2, 5}, n + " leaf");
             expectNear(t.leaf->lossyScale(), {2, 2, 2}, n + " leaf scale");
         }},
        {"subtree detached to the root",
         [](Tree& t) { EXPECT_TRUE(t.parent->setParent(nullptr, false)); },
         [](Tree& t, const std::string& n) { expectNear(t.leaf->position(), {0, 2, -1}, n + " leaf"); }},
        {"world position set under a turned parent",
         [](Tree& t) { t.leaf->setPosition({4, 5, 6}); },
         [](Tree& t, const std::string& n) {
             expectNear(t.leaf->position(), {4, 5, 6}, n + " leaf");
             expectNear(t.leaf->localPosition(), {-6, 3, -6}, n + " leaf local");
         }},
        {"world rotation set under a turned parent",
         [](Tree& t) { t.leaf->setRotation(Quaternion::identity()); },
         [](Tree& t, const std::string& n) {
             expectNear(t.leaf->forward(), {0, 0, 1}, n + " leaf forward");
             expectNear(t.leaf->localRotation() * Vector3::forward(), {-1, 0, 0}, n + " leaf local forward");
         }},
        {"look at and turn about a point",
         [](Tree& t) {
             t.leaf->lookAt({10, 2, 5});
             t.sibling->rotateAround({10, 2, 0}, Vector3::up(), 180);
         },
         [](Tree& t, const std::string& n) {
             expectNear(t.leaf->forward(), {0, 0, 1}, n + " leaf forward");
             expectNear(t.sibling->position(), {9, 2, 0}, n + " sibling");
         }},
        {"translated in its own space",
         [](Tree& t) { t.leaf->translate({0, 0, 2}); },
         [](Tree& t, const std::string& n) { expectNear(t.leaf->position(), {12, 2, -1}, n + " leaf"); }},
    };
    for (const Case& c : cases) {
        Tree t;
        c.change(t);
        for (Transform* x : t.all()) expectMatchesWalk(*x, c.name);
        c.check(t, c.name);
        // A second change after the first was read: the caches refilled and are dropped again.
        t.grand->setLocalPosition(t.grand->localPosition() + Vector3{0, 1, 0});
        t.other->setLocalRotation(t.other->localRotation() * Quaternion::euler(10, 0, 0));
        for (Transform* x : t.all()) expectMatchesWalk(*x, std::string(c.name) + ", then moved again");
    }
}

TEST(TransformCache, StampsMarkTheChangedSubtreeOnly) {
    Tree t;
    const uint64_t grand = t.grand->worldChangeStamp(), sibling = t.sibling->worldChangeStamp(),
                   other = t.other->worldChangeStamp();
    const Vector3 siblingPos = t.sibling->position();

    // A leaf's move reaches neither its sibling nor its parent.
    t.leaf->setLocalPosition({2, 0, 0});
    EXPECT_EQ(t.leaf->worldChangeStamp(), Transform::changeClock());
    EXPECT_EQ(t.sibling->worldChangeStamp(), sibling);
    EXPECT_EQ(t.sibling->position(), siblingPos);
    EXPECT_LT(t.parent->worldChangeStamp(), Transform::changeClock());
    EXPECT_EQ(t.grand->worldChangeStamp(), grand);

    // A parent's move reaches both children, and a later child move is later still.
    t.parent->setLocalScale({1, 2, 1});
    const uint64_t parentMove = Transform::changeClock();
    EXPECT_EQ(t.leaf->worldChangeStamp(), parentMove);
    EXPECT_EQ(t.sibling->worldChangeStamp(), parentMove);
    EXPECT_EQ(t.grand->worldChangeStamp(), grand);
    t.sibling->setLocalRotation(Quaternion::euler(0, 45, 0));
    EXPECT_GT(t.sibling->worldChangeStamp(), parentMove);
    EXPECT_EQ(t.leaf->worldChangeStamp(), parentMove);

    // Reparenting stamps the moved subtree; the old and new parents keep theirs.
    const uint64_t parentBefore = t.parent->worldChangeStamp();
    t.sibling->setParent(t.other, false);
    EXPECT_EQ(t.sibling->worldChangeStamp(), Transform::changeClock());
    EXPECT_EQ(t.parent->worldChangeStamp(), parentBefore);
    EXPECT_EQ(t.other->worldChangeStamp(), other);

    // Moving the new parent now reaches the sibling, and the old parent's moves no longer do.
    t.other->setLocalPosition({1, 1, 1});
    EXPECT_EQ(t.sibling->worldChangeStamp(), Transform::changeClock());
    const uint64_t siblingNow = t.sibling->worldChangeStamp();
    t.parent->setLocalPosition({0, 3, 0});
    EXPECT_EQ(t.sibling->worldChangeStamp(), siblingNow);
    for (Transform* x : t.all()) expectMatchesWalk(*x, "after the stamps");
}

TEST(TransformCache, EveryBoneSetTopDownThenReadMatchesTheWalk) {
    // An animator's pattern: every bone of a chain set from the root down, then all read.
    World world;
    std::vector<Transform*> bones;
    for (int i = 0; i < 8; ++i) {
        bones.push_back(&world.createObject("bone" + std::to_string(i))->transform());
        if (i > 0) bones[i]->setParent(bones[i - 1], false);
    }
    for (int frame = 0; frame < 4; ++frame) {
        for (size_t i = 0; i < bones.size(); ++i) {
            const float a = static_cast<float>(frame * 7 + i * 3);
            bones[i]->setLocalPosition({0.1f * a, 1.0f, 0});
            bones[i]->setLocalRotation(Quaternion::euler(a, 2 * a, -a));
            if (i % 3 == 1) bones[i]->setLocalScale({1.0f + 0.1f * i, 1, 0.5f});
        }
        for (Transform* b : bones) expectMatchesWalk(*b, "frame " + std::to_string(frame));
    }
}

TEST(TransformCache, CopiesAndDestroyedParentsLeaveNoStalePose) {
    Tree t;
    // A copy of the turned parent's subtree, placed elsewhere: its leaf's cache is its own.
    SceneObject* copy = t.world.instantiate(t.parent->sceneObject());
    Transform& copyLeaf = *copy->transform().child(0);
    expectNear(copyLeaf.position(), t.leaf->position(), "copied leaf");
    copy->transform().setLocalPosition({0, 0, 0});
    expectNear(copyLeaf.position(), {0, 0, -1}, "copied leaf after its root moved");
    expectMatchesWalk(copyLeaf, "copy");
    expectMatchesWalk(*t.leaf, "original");

    SceneObject* placed = t.world.instantiate(t.parent->sceneObject(), {1, 1, 1}, Quaternion::identity(), t.other);
    expectMatchesWalk(*placed->transform().child(0), "copy placed under a parent");
    expectNear(placed->transform().position(), {1, 1, 1}, "placed copy");

    // A parent destroyed at once takes its children with it; the grandparent's cache is untouched.
    Vector3 grandPos = t.grand->position();
    t.world.destroyNow(&t.parent->sceneObject());
    EXPECT_EQ(t.grand->childCount(), 0);
    EXPECT_EQ(t.grand->position(), grandPos);
    expectMatchesWalk(*t.grand, "after the destroy");
}

}  // namespace
