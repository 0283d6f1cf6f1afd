// A BSP tree over the faces of a set of convex brushes: faces are cut by the planes of the others
// and the pieces inside another solid are dropped, leaving the surfaces visible from outside.
// Built in one call, queried, then thrown away. Building and filtering use explicit stacks, so
// deep (chain-shaped) trees cannot exhaust the call stack.
#pragma once

#include <concepts>
#include <memory>
#include <vector>

#include "geometry/Brush.h"
#include "host/core/BuildContext.h"

namespace geom {

struct dBSPSimpleNode : std::enable_shared_from_this<dBSPSimpleNode> {
    dPlane plane;                     // splitter of an inner node; zero in a leaf
    dBSPSimpleNode* front = nullptr;  // owned by the tree's node list; side the normal points to
    dBSPSimpleNode* back = nullptr;   // owned by the tree's node list
    SideList geometry;                // surfaces filtered into this leaf
    BrushList solidBrushes;           // pieces of input brushes filling this leaf

    bool isLeaf() const { return back == nullptr; }
    void setGeometryMaterial(const MaterialPtr& m);
    void setGeometryMaterialIfOnPlane(const MaterialPtr& m, const dPlane& pl);  // within 1e-5
};

enum class AddSurfaceMode : int { AddToGeometry = 0, OnlyCopyMaterial = 1, FilterRoom = 2 };

class dBSPSimple {
public:
    static constexpr double CLIP_EPSILON = geom::CLIP_EPSILON;  // splits use twice this

    dBSPSimpleNode* root = nullptr;                      // first node created
    std::vector<std::shared_ptr<dBSPSimpleNode>> nodes;  // every node, in pre-order
    bool bAlwaysSplitWinding = false;
    int nodesCount = 0;  // inner (splitting) nodes
    int leafCount = 0;

    // The stages below log and time themselves through ctx ("BSP", "BSP paint", "BSP rooms");
    // without one they log to the host log, untimed.

    // Builds the tree, marks solid leaves and files every side; logs the counts.
    static std::unique_ptr<dBSPSimple> buildBSP(const BrushList& brushes, bool alwaysSplitWinding,
                                                host::BuildContext* ctx = nullptr);

    SideList getAllGeometry() const;  // surfaces of the non-solid leaves
    void paintMaterialsFrom(const BrushList& brushes, host::BuildContext* ctx = nullptr);
    // In list order, every face of the room's brushes gets the room and is filtered; null rooms are skipped.
    template <std::derived_from<BrushRoom> Room>
    void filterRooms(const std::vector<std::shared_ptr<Room>>& rooms, host::BuildContext* ctx = nullptr) {
        host::ScopedBuildTimer timer(ctx, "BSP rooms");
        for (const auto& room : rooms) filterRoom(room, ctx);
    }
    void filterRooms(const std::vector<std::shared_ptr<BrushRoom>>& rooms, host::BuildContext* ctx = nullptr) {
        filterRooms<BrushRoom>(rooms, ctx);
    }
    void filterRoom(const std::shared_ptr<BrushRoom>& room, host::BuildContext* ctx = nullptr);
    int getNodesCount() const { return nodesCount; }
    int getLeafCount() const { return leafCount; }
    std::shared_ptr<dBSPSimpleNode> pointInLeaf(const dVec3& p) const;  // null for an empty tree
    bool isInSolid(const dVec3& p) const;
    void addSurfaces(const SideList& sides, AddSurfaceMode mode, host::BuildContext* ctx = nullptr);
    int addSurface(const BrushSidePtr& side, AddSurfaceMode mode,
                   host::BuildContext* ctx = nullptr);  // leaves reached, for the log

private:
    dBSPSimpleNode* buildTree(SideList sides, host::BuildContext& ctx);
    void markSolid(const BrushPtr& brush);
};

}  // namespace geom
