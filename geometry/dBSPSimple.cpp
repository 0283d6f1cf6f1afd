#include "geometry/dBSPSimple.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>


namespace geom {

namespace {

constexpr double kOnPlaneEpsilon = 1e-5;  // classification while choosing splitters
constexpr double kSplitEpsilon = 2 * dBSPSimple::CLIP_EPSILON;

// A fragment made while filtering: the piece with the source's material, room and window flag.
BrushSidePtr surfaceFragment(dWinding w, const BrushSide& src) {
    BrushSidePtr s = BrushSide::fragment(std::move(w), src, src.material);
    s->roomRef = src.roomRef;
    s->bWindowPart = src.bWindowPart;
    return s;
}

}  // namespace

void dBSPSimpleNode::setGeometryMaterial(const MaterialPtr& m) {
    for (const BrushSidePtr& s : geometry) s->material = m;
}

void dBSPSimpleNode::setGeometryMaterialIfOnPlane(const MaterialPtr& m, const dPlane& pl) {
    for (const BrushSidePtr& s : geometry)
        if (s->winding && s->winding->onPlaneSide(pl, 1e-5) == dWinding::SIDE_ON) s->material = m;
}

std::unique_ptr<dBSPSimple> dBSPSimple::buildBSP(const BrushList& brushes, bool alwaysSplitWinding,
                                                  host::BuildContext* given) {
    host::BuildContextOrLog ctx(given);
    host::ScopedBuildTimer timer(ctx.get(), "BSP");
    SideList all = Brush::getAllSides(brushes);
    auto tree = std::make_unique<dBSPSimple>();
    tree->bAlwaysSplitWinding = alwaysSplitWinding;
    tree->root = tree->buildTree(all, *ctx);
    for (const BrushPtr& b : brushes) tree->markSolid(b);
    tree->addSurfaces(all, AddSurfaceMode::AddToGeometry, ctx.get());
    if (tree->nodesCount + tree->leafCount != static_cast<int>(tree->nodes.size()))
        ctx->error("buildBSP: somehow there is nodes/leafs/all count mismatch");
    ctx->info("buildBSP: " + std::to_string(tree->nodesCount) + " nodes, " + std::to_string(tree->leafCount) +
               " leafs");
    return tree;
}

namespace {

// Weight of one face for a candidate splitter: +5 when it lies on the candidate's plane, -5 when it
// crosses it, 0 otherwise (and for faces without polygon). The face's box settles most pairs
// without looking at the points (walls are mostly square to the splitters, so their boxes are
// flat where a sphere would not be); the answer is the same as the full classification.
struct Candidate {
    BrushSidePtr side;
    dVec3 centre;       // of the face's box
    dVec3 halfExtents;  // of the face's box
    int score = 0;
};

Candidate makeCandidate(BrushSidePtr s) {
    Candidate c{std::move(s), {}, {}, 0};
    if (c.side->winding && !c.side->winding->isEmpty()) {
        dBounds box = dBounds::empty();
        for (const dVec3& v : c.side->winding->p) box.addPoint(v);
        c.centre = (box.mins + box.maxs) * 0.5;
        c.halfExtents = (box.maxs - box.mins) * 0.5;
    }
    return c;
}

int weight(const Candidate& splitter, const Candidate& other) {
    if (!other.side->winding) return 0;
    const dPlane& pl = splitter.side->plane;
    const double d = pl.distanceTo(other.centre);
    const double reach = std::abs(pl.normal.x) * other.halfExtents.x + std::abs(pl.normal.y) * other.halfExtents.y +
                         std::abs(pl.normal.z) * other.halfExtents.z;
    if (std::abs(d) > reach + 2 * kOnPlaneEpsilon) return 0;  // wholly on one side
    int side = other.side->winding->onPlaneSide(splitter.side->plane, kOnPlaneEpsilon);
    return side == dWinding::SIDE_ON ? 5 : side == dWinding::SIDE_CROSS ? -5 : 0;
}

// A face's weight depends on the candidate only through its plane, and house faces share a few
// hundred planes between thousands of them: each plane's sum over the list is formed once, and a
// candidate's score is its plane's sum less its own weight. The sums are of integers, so the scores
// are the same as summing pair by pair.
struct PlaneKey {
    uint64_t bits[4];
    bool operator==(const PlaneKey&) const = default;
};

PlaneKey keyOf(const dPlane& pl) {
    return {{std::bit_cast<uint64_t>(pl.normal.x), std::bit_cast<uint64_t>(pl.normal.y),
             std::bit_cast<uint64_t>(pl.normal.z), std::bit_cast<uint64_t>(pl.dist)}};
}

struct PlaneKeyHash {
    size_t operator()(const PlaneKey& k) const {
        uint64_t h = 1469598103934665603ull;
        for (uint64_t b : k.bits) h = (h ^ b) * 1099511628211ull ^ (b >> 29);
        return static_cast<size_t>(h);
    }
};

// The candidates of a list grouped by exact plane: group g's members in list order.
struct PlaneGroups {
    std::vector<int> groupOf;                // by candidate
    std::vector<std::vector<size_t>> members;
};

PlaneGroups groupByPlane(const std::vector<Candidate>& list) {
    PlaneGroups g;
    g.groupOf.resize(list.size());
    std::unordered_map<PlaneKey, int, PlaneKeyHash> index;
    index.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        auto [it, fresh] = index.try_emplace(keyOf(list[i].side->plane), static_cast<int>(g.members.size()));
        if (fresh) g.members.emplace_back();
        g.groupOf[i] = it->second;
        g.members[static_cast<size_t>(it->second)].push_back(i);
    }
    return g;
}

int weightOver(const Candidate& splitter, const std::vector<Candidate>& list) {
    int s = 0;
    for (const Candidate& other : list) s += weight(splitter, other);
    return s;
}

void scoreAll(std::vector<Candidate>& list) {
    const PlaneGroups groups = groupByPlane(list);
    for (const std::vector<size_t>& members : groups.members) {
        const int total = weightOver(list[members.front()], list);
        for (size_t i : members) list[i].score = total - weight(list[i], list[i]);
    }
}

void rescore(const std::vector<Candidate>& parent, std::vector<Candidate>& child,
             const std::vector<int>& kept) {
    // A plane's sum over the child list is its sum over the parent list minus what the faces that
    // left contributed, plus what the new fragments contribute; the parent's sum is read off the
    // score of a face on that plane that stayed. Recomputing is cheaper when most left.
    std::vector<bool> stays(parent.size(), false);
    std::vector<size_t> fragments;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i] >= 0)
            stays[static_cast<size_t>(kept[i])] = true;
        else
            fragments.push_back(i);
    }
    std::vector<size_t> gone;
    for (size_t j = 0; j < parent.size(); ++j)
        if (!stays[j]) gone.push_back(j);
    if (gone.size() + fragments.size() >= child.size()) {
        scoreAll(child);
        return;
    }
    const PlaneGroups groups = groupByPlane(child);
    for (const std::vector<size_t>& members : groups.members) {
        const Candidate& first = child[members.front()];
        int total = 0;
        auto stayer = std::find_if(members.begin(), members.end(), [&](size_t i) { return kept[i] >= 0; });
        if (stayer == members.end()) {
            total = weightOver(first, child);
        } else {
            const Candidate& was = parent[static_cast<size_t>(kept[*stayer])];
            total = was.score + weight(was, was);
            for (size_t j : gone) total -= weight(first, parent[j]);
            for (size_t j : fragments) total += weight(first, child[j]);
        }
        for (size_t i : members) child[i].score = total - weight(child[i], child[i]);
    }
}

}  // namespace

dBSPSimpleNode* dBSPSimple::buildTree(SideList sides, host::BuildContext& ctx) {
    // Each entry is a list still to be turned into a node (with the scores of its candidates
    // against that same list), and where that node goes.
    struct Work {
        std::vector<Candidate> list;
        dBSPSimpleNode** slot;
    };
    std::vector<Candidate> first;
    first.reserve(sides.size());
    for (BrushSidePtr& s : sides) first.push_back(makeCandidate(std::move(s)));
    scoreAll(first);

    dBSPSimpleNode* top = nullptr;
    std::vector<Work> stack;
    stack.push_back({std::move(first), &top});
    while (!stack.empty()) {
        Work w = std::move(stack.back());
        stack.pop_back();
        if (nodes.size() % 100 == 99) ctx.info("Node " + std::to_string(nodes.size()));
        nodes.push_back(std::make_shared<dBSPSimpleNode>());
        dBSPSimpleNode* node = nodes.back().get();
        *w.slot = node;
        if (w.list.empty()) {
            ++leafCount;
            continue;
        }
        ++nodesCount;

        // Splitter: most faces on its plane, fewest crossing it; ties keep the earliest.
        int bestScore = -9999999;
        size_t best = 0;
        for (size_t i = 0; i < w.list.size(); ++i)
            if (w.list[i].score > bestScore) {
                bestScore = w.list[i].score;
                best = i;
            }
        node->plane = w.list[best].side->plane;

        // Partition; `kept` marks the faces that go down unsplit, so their scores can be updated
        // instead of recomputed.
        std::vector<Candidate> front, back;
        std::vector<int> keptFront, keptBack;  // index in w.list of each unsplit entry, -1 for fragments
        for (size_t i = 0; i < w.list.size(); ++i) {
            const BrushSidePtr& s = w.list[i].side;
            if (!s->winding) continue;
            switch (s->winding->onPlaneSide(node->plane, kOnPlaneEpsilon)) {
                case dWinding::SIDE_FRONT:
                    front.push_back(w.list[i]);
                    keptFront.push_back(static_cast<int>(i));
                    break;
                case dWinding::SIDE_BACK:
                    back.push_back(w.list[i]);
                    keptBack.push_back(static_cast<int>(i));
                    break;
                case dWinding::SIDE_CROSS: {
                    std::optional<dWinding> wf, wb;
                    s->winding->splitWinding(node->plane, kSplitEpsilon, wf, wb);
                    if (wf && !wf->isEmpty()) {
                        front.push_back(makeCandidate(BrushSide::fragment(std::move(*wf), *s, nullptr)));
                        keptFront.push_back(-1);
                    }
                    if (wb && !wb->isEmpty()) {
                        back.push_back(makeCandidate(BrushSide::fragment(std::move(*wb), *s, nullptr)));
                        keptBack.push_back(-1);
                    }
                    break;
                }
                default:
                    break;  // on the plane: the splitter's own node holds it
            }
        }
        rescore(w.list, front, keptFront);
        rescore(w.list, back, keptBack);
        // Back first onto the stack, so the front subtree is numbered first (pre-order).
        stack.push_back({std::move(back), &node->back});
        stack.push_back({std::move(front), &node->front});
    }
    return top;
}

void dBSPSimple::markSolid(const BrushPtr& brush) {
    if (!root) return;
    if (root->isLeaf()) {
        root->solidBrushes.push_back(brush);
        return;
    }
    // Below the root only valid pieces travel; a brush wholly on one side of a node goes down as
    // it is (splitting would only copy it), so checking it once here is enough.
    if (!brush->isValidBrush()) return;
    std::vector<std::pair<dBSPSimpleNode*, BrushPtr>> stack{{root, brush}};
    while (!stack.empty()) {
        auto [node, piece] = std::move(stack.back());
        stack.pop_back();
        if (node->isLeaf()) {
            node->solidBrushes.push_back(piece);
            continue;
        }
        switch (piece->planeSide(node->plane)) {
            case dWinding::SIDE_FRONT:
                stack.emplace_back(node->front, piece);
                continue;
            case dWinding::SIDE_BACK:
                stack.emplace_back(node->back, piece);
                continue;
            default:
                break;
        }
        BrushPtr f, b;
        piece->splitBrush(node->plane, nullptr, f, b);
        if (b) stack.emplace_back(node->back, b);
        if (f) stack.emplace_back(node->front, f);
    }
}

SideList dBSPSimple::getAllGeometry() const {
    SideList r;
    for (const auto& n : nodes)
        if (n->solidBrushes.empty()) r.insert(r.end(), n->geometry.begin(), n->geometry.end());
    return r;
}

void dBSPSimple::paintMaterialsFrom(const BrushList& brushes, host::BuildContext* given) {
    host::BuildContextOrLog ctx(given);
    host::ScopedBuildTimer timer(ctx.get(), "BSP paint");
    for (const BrushPtr& b : brushes)
        for (const BrushSidePtr& s : b->sides) addSurface(s, AddSurfaceMode::OnlyCopyMaterial, ctx.get());
}

void dBSPSimple::filterRoom(const std::shared_ptr<BrushRoom>& room, host::BuildContext* ctx) {
    if (!room) return;
    for (const BrushPtr& b : room->brushes)
        for (const BrushSidePtr& s : b->sides) {
            s->roomRef = room;
            addSurface(s, AddSurfaceMode::FilterRoom, ctx);
        }
}

std::shared_ptr<dBSPSimpleNode> dBSPSimple::pointInLeaf(const dVec3& p) const {
    if (nodes.empty()) return nullptr;
    dBSPSimpleNode* n = nodes.front().get();
    while (n->front) n = n->plane.distanceTo(p) >= 0 ? n->front : n->back;
    return n->shared_from_this();
}

bool dBSPSimple::isInSolid(const dVec3& p) const {
    auto leaf = pointInLeaf(p);
    return leaf && !leaf->solidBrushes.empty();
}

void dBSPSimple::addSurfaces(const SideList& sides, AddSurfaceMode mode, host::BuildContext* given) {
    host::BuildContextOrLog ctx(given);
    int fragments = 0;
    for (const BrushSidePtr& s : sides) fragments += addSurface(s, mode, ctx.get());
    ctx->info(std::to_string(sides.size()) + " added as " + std::to_string(fragments) + " fragments!");
}

int dBSPSimple::addSurface(const BrushSidePtr& side, AddSurfaceMode mode, host::BuildContext* given) {
    if (!side->winding) return 0;
    host::BuildContextOrLog ctx(given);
    int removed = side->winding->removeDoubles(1e-6);
    if (removed > 0) {
        ctx->info("dBSPSimple::addSurface: removed " + std::to_string(removed) +
                        " doubles points in winding, " + std::to_string(side->winding->size()) +
                        " points left.");
        if (side->winding->size() < 3) return 0;
    }
    if (!root) return 0;

    // Each entry is a surface (the side or a fragment of it) on its way down, and whether the
    // leaves it reaches count: surfaces passed down both sides of a node count nothing there.
    struct Work {
        dBSPSimpleNode* node;
        BrushSidePtr surface;
        bool counts;
    };
    const bool split = mode == AddSurfaceMode::FilterRoom || bAlwaysSplitWinding;
    int reached = 0;
    std::vector<Work> stack{{root, side, true}};
    auto pushSplit = [&](const Work& w) {
        std::optional<dWinding> wf, wb;
        w.surface->winding->splitWinding(w.node->plane, kSplitEpsilon, wf, wb);
        if (wb) stack.push_back({w.node->back, surfaceFragment(std::move(*wb), *w.surface), w.counts});
        if (wf) stack.push_back({w.node->front, surfaceFragment(std::move(*wf), *w.surface), w.counts});
    };
    while (!stack.empty()) {
        Work w = std::move(stack.back());
        stack.pop_back();
        if (w.surface->plane.isZero()) {
            ctx->info("dBSPSimple::addSurface: skipping surface with zero plane");
            continue;
        }
        dBSPSimpleNode* node = w.node;
        if (!node->isLeaf()) {
            if (split) {
                // A visible surface on the node plane goes to the side it is seen from: back when
                // it faces like the plane, front when it faces the other way. The splitter would
                // send it back either way, into its neighbour's solid, leaving a hole.
                if (mode == AddSurfaceMode::AddToGeometry &&
                    w.surface->winding->onPlaneSide(node->plane, kSplitEpsilon) == dWinding::SIDE_ON &&
                    w.surface->plane.normal.dotProduct(node->plane.normal) < 0) {
                    stack.push_back({node->front, surfaceFragment(*w.surface->winding, *w.surface), w.counts});
                    continue;
                }
                pushSplit(w);
                continue;
            }
            switch (w.surface->winding->onPlaneSide(node->plane, kSplitEpsilon)) {
                case dWinding::SIDE_FRONT:
                    stack.push_back({node->front, w.surface, w.counts});
                    break;
                case dWinding::SIDE_BACK:
                    stack.push_back({node->back, w.surface, w.counts});
                    break;
                case dWinding::SIDE_ON:
                    stack.push_back({node->back, w.surface, false});
                    stack.push_back({node->front, w.surface, false});
                    break;
                default:
                    pushSplit(w);
                    break;
            }
            continue;
        }
        if (w.counts) ++reached;
        switch (mode) {
            case AddSurfaceMode::AddToGeometry:
                w.surface->ownerNode = node->weak_from_this();
                node->geometry.push_back(w.surface);
                break;
            case AddSurfaceMode::OnlyCopyMaterial:
                node->setGeometryMaterialIfOnPlane(w.surface->material, w.surface->plane);
                break;
            case AddSurfaceMode::FilterRoom:
                if (auto room = w.surface->roomRef.lock())
                    for (const BrushSidePtr& g : node->geometry)
                        if (!g->bWindowPart) room->geometry.push_back(g);
                break;
        }
    }
    return reached;
}

}  // namespace geom
