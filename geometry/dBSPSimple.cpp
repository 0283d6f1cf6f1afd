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

// A face of the list a node is made from, with its box and its score as a splitter.
struct Candidate {
    BrushSidePtr side;
    dVec3 centre;       // of the face's box
    dVec3 halfExtents;  // of the face's box
    dVec3 mins, maxs;   // the face's box itself, when it has points
    int score = 0;
    int plane = 0;      // the side's plane, numbered by PlaneTable
    int axis = -1;      // the axis the side's plane is square to, or -1
    bool points = false;
};

// The axis a plane is square to (its normal exactly plus or minus that axis), or -1.
int axisOf(const dPlane& pl) {
    const dVec3& n = pl.normal;
    if (n.y == 0 && n.z == 0 && std::abs(n.x) == 1) return 0;
    if (n.x == 0 && n.z == 0 && std::abs(n.y) == 1) return 1;
    if (n.x == 0 && n.y == 0 && std::abs(n.z) == 1) return 2;
    return -1;
}

// The side of a face against a plane square to `axis`, as dWinding::onPlaneSide answers it. A
// point's distance to such a plane is its one coordinate, signed, less the plane's distance (the
// other terms are exact zeros), so it rises or falls with that coordinate alone: the face's
// extreme distances are those of its box's ends, and they decide the answer.
int sideOfBox(const dPlane& pl, int axis, const Candidate& c, double eps) {
    const bool up = pl.normal[axis] > 0;
    const double lo = up ? c.mins[axis] - pl.dist : -c.maxs[axis] - pl.dist;
    const double hi = up ? c.maxs[axis] - pl.dist : -c.mins[axis] - pl.dist;
    const bool back = lo < -eps, front = hi > eps;
    return front && back ? dWinding::SIDE_CROSS
           : back        ? dWinding::SIDE_BACK
           : front       ? dWinding::SIDE_FRONT
                         : dWinding::SIDE_ON;
}

// A face's side of a candidate's plane, read off its box where that answers the same.
int sideOf(const Candidate& face, const dPlane& pl, int axis, double eps) {
    if (axis >= 0 && face.points) return sideOfBox(pl, axis, face, eps);
    return face.side->winding->onPlaneSide(pl, eps);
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

// Every plane met while building one tree, numbered in order of appearance.
struct PlaneTable {
    std::unordered_map<PlaneKey, int, PlaneKeyHash> ids;
    std::vector<int> slot;  // by plane: its group in the list being grouped, -1 between groupings

    int idOf(const dPlane& pl) {
        auto [it, fresh] = ids.try_emplace(keyOf(pl), static_cast<int>(slot.size()));
        if (fresh) slot.push_back(-1);
        return it->second;
    }
};

// The candidates of a list grouped by exact plane: group g's members in list order.
struct PlaneGroups {
    std::vector<std::vector<size_t>> members;
};

Candidate makeCandidate(BrushSidePtr s, PlaneTable& planes) {
    Candidate c;
    c.side = std::move(s);
    c.plane = planes.idOf(c.side->plane);
    c.axis = axisOf(c.side->plane);
    if (c.side->winding && !c.side->winding->isEmpty()) {
        dBounds box = dBounds::empty();
        for (const dVec3& v : c.side->winding->p) box.addPoint(v);
        c.centre = (box.mins + box.maxs) * 0.5;
        c.halfExtents = (box.maxs - box.mins) * 0.5;
        // From the first point, not from the reset box, whose limits are finite.
        dBounds exact(c.side->winding->p.front());
        for (const dVec3& v : c.side->winding->p) exact.addPoint(v);
        c.mins = exact.mins;
        c.maxs = exact.maxs;
        c.points = true;
    }
    return c;
}

// Weight of one face for a candidate splitter: +5 when it lies on the candidate's plane, -5 when it
// crosses it, 0 otherwise (and for faces without polygon). The face's box settles most pairs
// without looking at the points (walls are mostly square to the splitters, so their boxes are
// flat where a sphere would not be); the answer is the same as the full classification.
int weight(const Candidate& splitter, const Candidate& other) {
    if (!other.side->winding) return 0;
    const dPlane& pl = splitter.side->plane;
    const double d = pl.distanceTo(other.centre);
    const double reach = std::abs(pl.normal.x) * other.halfExtents.x + std::abs(pl.normal.y) * other.halfExtents.y +
                         std::abs(pl.normal.z) * other.halfExtents.z;
    if (std::abs(d) > reach + 2 * kOnPlaneEpsilon) return 0;  // wholly on one side
    const int side = sideOf(other, pl, splitter.axis, kOnPlaneEpsilon);
    return side == dWinding::SIDE_ON ? 5 : side == dWinding::SIDE_CROSS ? -5 : 0;
}

// weight() for a splitter whose plane is square to `axis`, of a face with a polygon: the plane's
// other normal terms are exact zeros, so the distance and reach are the one coordinate's, the
// same values weight() computes.
int squareWeight(const dPlane& pl, int axis, const Candidate& other) {
    const double c = other.centre[axis];
    const double d = (pl.normal[axis] > 0 ? c : -c) - pl.dist;
    if (std::abs(d) > other.halfExtents[axis] + 2 * kOnPlaneEpsilon) return 0;  // wholly on one side
    const int side = other.points ? sideOfBox(pl, axis, other, kOnPlaneEpsilon)
                                  : other.side->winding->onPlaneSide(pl, kOnPlaneEpsilon);
    return side == dWinding::SIDE_ON ? 5 : side == dWinding::SIDE_CROSS ? -5 : 0;
}

PlaneGroups groupByPlane(const std::vector<Candidate>& list, PlaneTable& planes) {
    PlaneGroups g;
    for (size_t i = 0; i < list.size(); ++i) {
        int& at = planes.slot[static_cast<size_t>(list[i].plane)];
        if (at < 0) {
            at = static_cast<int>(g.members.size());
            g.members.emplace_back();
        }
        g.members[static_cast<size_t>(at)].push_back(i);
    }
    for (const std::vector<size_t>& members : g.members) planes.slot[static_cast<size_t>(list[members.front()].plane)] = -1;
    return g;
}

// For each splitter, the sum of its weights over the faces. A plane square to an axis only weighs
// faces whose box reaches it along that axis: those are found by a sweep along the axis (with room
// to spare; the weight itself decides), the others by a pass over every face.
std::vector<int> planeSums(const std::vector<const Candidate*>& splitters, const std::vector<const Candidate*>& faces) {
    constexpr double kSweepMargin = 1e-3;  // [Units: m] far more than the weight's own reach
    std::vector<int> out(splitters.size(), 0);
    // Few pairs are summed directly: cheaper than sorting.
    constexpr size_t kDirectPairs = 2048;
    const bool direct = splitters.size() * faces.size() <= kDirectPairs;
    std::vector<size_t> square[3];
    for (size_t i = 0; i < splitters.size(); ++i) {
        const int axis = direct ? -1 : splitters[i]->axis;
        if (axis >= 0) {
            square[axis].push_back(i);
            continue;
        }
        for (const Candidate* f : faces) out[i] += weight(*splitters[i], *f);
    }
    // A face's reach along the axis.
    struct Span {
        double lo, hi;
        const Candidate* face;
    };
    std::vector<Span> order, active;
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<size_t>& list = square[axis];
        if (list.empty()) continue;
        // Where the plane crosses the axis: normal . p == dist with the normal +-1 along it.
        std::vector<std::pair<double, size_t>> crossings;
        crossings.reserve(list.size());
        for (size_t i : list) {
            const dPlane& pl = splitters[i]->side->plane;
            crossings.emplace_back(pl.dist * pl.normal[axis], i);
        }
        std::sort(crossings.begin(), crossings.end());
        order.clear();
        for (const Candidate* f : faces)
            if (f->side->winding) {
                const double c = f->centre[axis], h = f->halfExtents[axis];
                order.push_back({c - h, c + h, f});
            }
        std::sort(order.begin(), order.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
        active.clear();
        size_t next = 0;
        for (const auto& [c, i] : crossings) {
            while (next < order.size() && order[next].lo <= c + kSweepMargin) active.push_back(order[next++]);
            const double below = c - kSweepMargin;  // a lambda may not capture a structured binding (clang 14)
            std::erase_if(active, [below](const Span& f) { return f.hi < below; });
            const dPlane& pl = splitters[i]->side->plane;
            for (const Span& f : active) out[i] += squareWeight(pl, axis, *f.face);
        }
    }
    return out;
}

std::vector<const Candidate*> pointersTo(const std::vector<Candidate>& list) {
    std::vector<const Candidate*> out;
    out.reserve(list.size());
    for (const Candidate& c : list) out.push_back(&c);
    return out;
}

void scoreAll(std::vector<Candidate>& list, PlaneTable& planes) {
    const PlaneGroups groups = groupByPlane(list, planes);
    std::vector<const Candidate*> splitters;
    splitters.reserve(groups.members.size());
    for (const std::vector<size_t>& members : groups.members) splitters.push_back(&list[members.front()]);
    const std::vector<int> totals = planeSums(splitters, pointersTo(list));
    for (size_t g = 0; g < groups.members.size(); ++g)
        for (size_t i : groups.members[g]) list[i].score = totals[g] - weight(list[i], list[i]);
}

void rescore(const std::vector<Candidate>& parent, std::vector<Candidate>& child, const std::vector<int>& kept,
             PlaneTable& planes) {
    // A plane's sum over the child list is its sum over the parent list minus what the faces that
    // left contributed, plus what the new fragments contribute; the parent's sum is read off the
    // score of a face on that plane that stayed. Recomputing is cheaper when most left.
    std::vector<bool> stays(parent.size(), false);
    std::vector<const Candidate*> fragments;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i] >= 0)
            stays[static_cast<size_t>(kept[i])] = true;
        else
            fragments.push_back(&child[i]);
    }
    std::vector<const Candidate*> gone;
    for (size_t j = 0; j < parent.size(); ++j)
        if (!stays[j]) gone.push_back(&parent[j]);
    if (gone.size() + fragments.size() >= child.size()) {
        scoreAll(child, planes);
        return;
    }
    const PlaneGroups groups = groupByPlane(child, planes);
    std::vector<size_t> whole, updated;                // groups summed anew, groups updated
    std::vector<const Candidate*> wholeSplitters, updatedSplitters;
    std::vector<int> totals(groups.members.size(), 0);
    for (size_t g = 0; g < groups.members.size(); ++g) {
        const std::vector<size_t>& members = groups.members[g];
        auto stayer = std::find_if(members.begin(), members.end(), [&](size_t i) { return kept[i] >= 0; });
        if (stayer == members.end()) {
            whole.push_back(g);
            wholeSplitters.push_back(&child[members.front()]);
        } else {
            const Candidate& was = parent[static_cast<size_t>(kept[*stayer])];
            totals[g] = was.score + weight(was, was);
            updated.push_back(g);
            updatedSplitters.push_back(&child[members.front()]);
        }
    }
    if (!whole.empty()) {
        const std::vector<int> sums = planeSums(wholeSplitters, pointersTo(child));
        for (size_t k = 0; k < whole.size(); ++k) totals[whole[k]] = sums[k];
    }
    if (!updated.empty()) {
        const std::vector<int> left = planeSums(updatedSplitters, gone);
        const std::vector<int> came = planeSums(updatedSplitters, fragments);
        for (size_t k = 0; k < updated.size(); ++k) totals[updated[k]] += came[k] - left[k];
    }
    for (size_t g = 0; g < groups.members.size(); ++g)
        for (size_t i : groups.members[g]) child[i].score = totals[g] - weight(child[i], child[i]);
}

}  // namespace

dBSPSimpleNode* dBSPSimple::buildTree(SideList sides, host::BuildContext& ctx) {
    // Each entry is a list still to be turned into a node (with the scores of its candidates
    // against that same list), and where that node goes.
    struct Work {
        std::vector<Candidate> list;
        dBSPSimpleNode** slot;
    };
    PlaneTable planes;
    std::vector<Candidate> first;
    first.reserve(sides.size());
    for (BrushSidePtr& s : sides) first.push_back(makeCandidate(std::move(s), planes));
    scoreAll(first, planes);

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
        const int nodeAxis = w.list[best].axis;

        // Partition; `kept` marks the faces that go down unsplit, so their scores can be updated
        // instead of recomputed.
        std::vector<Candidate> front, back;
        std::vector<int> keptFront, keptBack;  // index in w.list of each unsplit entry, -1 for fragments
        for (size_t i = 0; i < w.list.size(); ++i) {
            const BrushSidePtr& s = w.list[i].side;
            if (!s->winding) continue;
            switch (sideOf(w.list[i], node->plane, nodeAxis, kOnPlaneEpsilon)) {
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
                        front.push_back(makeCandidate(BrushSide::fragment(std::move(*wf), *s, nullptr), planes));
                        keptFront.push_back(-1);
                    }
                    if (wb && !wb->isEmpty()) {
                        back.push_back(makeCandidate(BrushSide::fragment(std::move(*wb), *s, nullptr), planes));
                        keptBack.push_back(-1);
                    }
                    break;
                }
                default:
                    break;  // on the plane: the splitter's own node holds it
            }
        }
        rescore(w.list, front, keptFront, planes);
        rescore(w.list, back, keptBack, planes);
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
    // A fragment made here that lies wholly on one side of a node goes down itself: a copy would
    // have its points, and so its plane, and the same material, room and flag. The side given is
    // copied as before, as its own plane need not be the one its points give.
    auto pushSplit = [&](const Work& w) {
        if (w.surface != side) switch (w.surface->winding->onPlaneSide(w.node->plane, kSplitEpsilon)) {
                case dWinding::SIDE_FRONT:
                    stack.push_back({w.node->front, w.surface, w.counts});
                    return;
                case dWinding::SIDE_CROSS:
                    break;
                default:  // behind or on the plane: splitting sends it back whole
                    stack.push_back({w.node->back, w.surface, w.counts});
                    return;
            }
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
                    stack.push_back({node->front,
                                     w.surface == side ? surfaceFragment(*w.surface->winding, *w.surface) : w.surface,
                                     w.counts});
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
