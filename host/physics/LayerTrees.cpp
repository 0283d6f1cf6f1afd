/*
 * Answers ray and swept-box casts from 32 dynamic trees, one per layer bit, kept beside Bullet's
 * own pair-finding trees. Creating or refiling a proxy files its leaf at once, while setAabb only
 * queues the proxy on its tree's stale list, to be worked off when a cast selects that tree. The
 * entry map decides which tree and leaf a proxy has, so queued pointers are looked up there before
 * use. Move counts, shifted once a step, decide between catching up and Bullet's walk.
 */
#include "host/physics/LayerTrees.h"

#include <algorithm>
#include <bit>

namespace host {

namespace {

// [Units: m] as Bullet's broadphase pads a moving leaf, so a bone walking in place seldom moves in the tree.
constexpr btScalar kLeafMargin = 0.05f;

struct RayLeaf final : btDbvt::ICollide {
    btBroadphaseRayCallback& cb;
    explicit RayLeaf(btBroadphaseRayCallback& c) : cb(c) {}
    void Process(const btDbvtNode* leaf) override { cb.process(static_cast<btBroadphaseProxy*>(leaf->data)); }
};

btDbvtVolume boxOf(const btBroadphaseProxy* p) { return btDbvtVolume::FromMM(p->m_aabbMin, p->m_aabbMax); }

// Moves a leaf to its proxy's box, unless its padding still holds it.
void catchUp(btDbvt& tree, btDbvtNode* leaf) {
    // update() pads the volume it is handed in place, so the box has to be a local copy.
    btDbvtVolume box = boxOf(static_cast<const btBroadphaseProxy*>(leaf->data));
    tree.update(leaf, box, kLeafMargin);
}

// Gathers the leaves before any is updated: an update takes a leaf out and inserts it again, which
// would reshape the tree under the walk.
struct CatchUpLeaf final : btDbvt::ICollide {
    std::vector<btDbvtNode*> leaves;
    void Process(const btDbvtNode* leaf) override { leaves.push_back(const_cast<btDbvtNode*>(leaf)); }
};

int treeForGroup(int group) {
    // Unsigned, so layer 31's bit counts like the others. Group 0b10100 gives tree 2, its lowest
    // set bit.
    const auto g = static_cast<uint32_t>(group);
    return g ? std::countr_zero(g) : -1;
}

}  // namespace

btBroadphaseProxy* LayerTreeBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                    void* userPtr, int group, int mask, btDispatcher* dispatcher) {
    btBroadphaseProxy* p =
        btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask, dispatcher);
    file(p, m_entries[p]);
    return p;
}

void LayerTreeBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (auto it = m_entries.find(proxy); it != m_entries.end()) {
        // Must come before the base class frees the proxy. With the entry gone, a pointer left in
        // the stale list finds nothing.
        unfile(it->second);
        m_entries.erase(it);
    }
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void LayerTreeBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                  btDispatcher* dispatcher) {
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    // Its tree follows from its group (refile keeps the two agreeing): no lookup on this path.
    const int tree = treeForGroup(proxy->m_collisionFilterGroup);
    if (tree < 0) return;
    Tree& t = m_trees[tree];
    t.moves = std::min(t.moves + 1, 1 << 30);
    if (t.allStale) return;
    // With 10 leaves the list may grow to 139 places; the next move drops it and marks the whole
    // tree instead, so repeated moves without a cast cannot grow it further.
    if (static_cast<int>(t.stale.size()) > t.dbvt.m_leaves + kMostToCatchUp) {
        t.allStale = true;
        t.stale.clear();
        return;
    }
    t.stale.push_back(proxy);
}

void LayerTreeBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    for (Tree& t : m_trees) {
        t.movesLastStep = t.moves;
        t.moves = 0;
    }
}

void LayerTreeBroadphase::refile(btBroadphaseProxy* proxy) {
    auto it = m_entries.find(proxy);
    if (it == m_entries.end()) return;
    Entry& e = it->second;
    if (treeForGroup(proxy->m_collisionFilterGroup) == e.tree) {
        m_trees[e.tree].groups |= static_cast<uint32_t>(proxy->m_collisionFilterGroup);
        return;
    }
    // Going from group 0b0100 to 0b0110 moves the proxy from tree 2 to tree 1. unfile needs the
    // old tree index still in the entry.
    unfile(e);
    file(proxy, e);
}

int LayerTreeBroadphase::treeOf(const btBroadphaseProxy* proxy) const {
    auto it = m_entries.find(proxy);
    return it == m_entries.end() ? -1 : it->second.tree;
}

void LayerTreeBroadphase::file(btBroadphaseProxy* proxy, Entry& e) {
    e.tree = treeForGroup(proxy->m_collisionFilterGroup);
    e.leaf = nullptr;
    if (e.tree < 0) return;
    Tree& t = m_trees[e.tree];
    btDbvtVolume box = boxOf(proxy);
    box.Expand(btVector3(kLeafMargin, kLeafMargin, kLeafMargin));
    e.leaf = t.dbvt.insert(box, proxy);
    // Bits are only added while the tree has leaves. A bit no member has any more costs a needless
    // walk, never a missed proxy.
    t.groups |= static_cast<uint32_t>(proxy->m_collisionFilterGroup);
}

void LayerTreeBroadphase::unfile(Entry& e) {
    if (e.tree < 0) return;
    Tree& t = m_trees[e.tree];
    t.dbvt.remove(e.leaf);
    // A place it keeps in the stale list is passed over: that list is read through the entries.
    if (t.dbvt.empty()) {
        t.groups = 0;
        t.stale.clear();
        t.allStale = false;
    }
    e.tree = -1;
    e.leaf = nullptr;
}

void LayerTreeBroadphase::bringUpToDate(Tree& t) {
    if (t.allStale) {
        CatchUpLeaf all;
        btDbvt::enumLeaves(t.dbvt.m_root, all);
        for (btDbvtNode* leaf : all.leaves) catchUp(t.dbvt, leaf);
    } else {
        const int tree = static_cast<int>(&t - m_trees);
        for (btBroadphaseProxy* p : t.stale) {
            // The proxy may have been destroyed or refiled since it was queued; a leaf must only
            // be updated in the tree that holds it. Duplicates do no harm, as the second update
            // finds the box contained.
            auto it = m_entries.find(p);
            if (it != m_entries.end() && it->second.tree == tree) catchUp(t.dbvt, it->second.leaf);
        }
    }
    t.stale.clear();
    t.allStale = false;
}

uint32_t LayerTreeBroadphase::treesFor(int mask) const {
    uint32_t trees = 0;
    for (int i = 0; i < 32; ++i)
        if (m_trees[i].groups & static_cast<uint32_t>(mask)) trees |= 1u << i;
    return trees;
}

bool LayerTreeBroadphase::rayTestLayers(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& cb,
                                        int mask, const btVector3& aabbMin, const btVector3& aabbMax) {
    const uint32_t trees = treesFor(mask);
    // All chosen trees are checked before the first is walked, so falling back cannot report a hit
    // twice. `left &= left - 1` clears the lowest set bit.
    for (uint32_t left = trees; left; left &= left - 1)
        if (m_trees[std::countr_zero(left)].busy()) {
            rayTest(from, to, cb, aabbMin, aabbMax);
            return false;
        }
    RayLeaf leaf(cb);
    for (uint32_t left = trees; left; left &= left - 1) {
        Tree& t = m_trees[std::countr_zero(left)];
        bringUpToDate(t);
        t.dbvt.rayTestInternal(t.dbvt.m_root, from, to, cb.m_rayDirectionInverse, cb.m_signs, cb.m_lambda_max,
                               aabbMin, aabbMax, m_stack, leaf);
    }
    return true;
}

}  // namespace host
