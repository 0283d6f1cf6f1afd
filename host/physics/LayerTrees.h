// The broadphase with a second set of trees for casts, one per layer: a ray asks only the trees
// whose layers its mask names, so a crowd's bones on their own layers cost a sight ray nothing.
// Internal to host/physics, like PhysicsWorld.h.
//
// Every proxy sits in the tree of the lowest layer in its group (a compound body's parts may span
// several). Bullet's own two trees stay as they are and find the pairs; ours follow each proxy's
// box lazily: a tree takes the boxes that changed since its last cast only when a cast walks it.
// A cast whose trees are busy (many boxes behind, and many more coming every step: a crowd on the
// move) walks Bullet's trees instead; a tree that only took a burst (a scene loading) catches up
// once it has settled. The leaves either walk meets give the same hits.
#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace host {

class LayerTreeBroadphase final : public btDbvtBroadphase {
public:
    explicit LayerTreeBroadphase(btOverlappingPairCache* cache) : btDbvtBroadphase(cache) {}

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int group, int mask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;   // once a step

    // After a proxy's group was changed in place.
    void refile(btBroadphaseProxy* proxy);

    // Bullet's ray walk (with the box of a swept shape when aabbMin/aabbMax are not zero) over the
    // trees that may hold a proxy whose group meets `mask`; answers whether it walked them (false:
    // it walked Bullet's trees).
    bool rayTestLayers(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& cb, int mask,
                       const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0));

    // The tree a proxy is in (-1: none, its group is empty), for tests.
    int treeOf(const btBroadphaseProxy* proxy) const;
    // [Count] boxes a tree may be behind, or take in a step, and still be caught up by a cast.
    static constexpr int kMostToCatchUp = 128;

private:
    struct Entry {
        int tree = -1;
        btDbvtNode* leaf = nullptr;
    };
    struct Tree {
        btDbvt dbvt;
        uint32_t groups = 0;                           // every group filed here since it was last empty
        // Proxies whose boxes changed since the tree last took them, each once or more; past the
        // tree's size, every leaf is looked at instead.
        std::vector<btBroadphaseProxy*> stale;
        bool allStale = false;
        int moves = 0, movesLastStep = 0;              // boxes set this step and in the one before
        int behind() const { return allStale ? dbvt.m_leaves : static_cast<int>(stale.size()); }
        bool busy() const {
            return behind() > kMostToCatchUp && (moves > kMostToCatchUp || movesLastStep > kMostToCatchUp);
        }
    };
    void file(btBroadphaseProxy* proxy, Entry& e);
    void unfile(Entry& e);
    void bringUpToDate(Tree& t);
    uint32_t treesFor(int mask) const;

    Tree m_trees[32];
    std::unordered_map<const btBroadphaseProxy*, Entry> m_entries;
    btAlignedObjectArray<const btDbvtNode*> m_stack;
};

}  // namespace host
