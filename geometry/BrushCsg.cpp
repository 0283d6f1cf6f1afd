// Subtraction of brushes by splitting along cutter planes, face cutting, and merging coplanar faces.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

#include "geometry/Brush.h"
#include "geometry/Tolerances.h"
#include "host/core/BuildContext.h"

namespace geom {

namespace {

// Points this close to a cutting plane count as on it when deciding whether a brush is cut at all;
// a cut thinner than this would only leave a sliver that is dropped as invalid.
constexpr double kWhollyOnOneSide = 1e-6;

bool hasPolygon(const Brush& br) {
    for (const BrushSidePtr& s : br.sides)
        if (s->winding) return true;
    return false;
}

// A copy of the brush's faces without their polygons.
BrushPtr planesOf(const Brush& br) {
    auto out = std::make_shared<Brush>();
    out->sides.reserve(br.sides.size() + 1);
    for (const BrushSidePtr& s : br.sides) out->sides.push_back(std::make_shared<BrushSide>(s->plane, s->material));
    return out;
}

// createBrushWindings on both parts of a split, whose faces are the same planes but for the last
// (the cut, facing opposite ways): each face's polygon is clipped by the shared planes once, then
// by each part's cut. The chops run in the same order as createBrushWindings', so the polygons
// come out the same point for point.
void buildSplitWindings(Brush& front, Brush& back) {
    const size_t n = front.sides.size() - 1;
    auto keep = [](BrushSide& s, dWinding&& w) {
        s.winding.reset();
        if (!w.isHuge() && !w.isEmpty()) s.winding = std::move(w);
    };
    for (size_t i = 0; i < n; ++i) {
        dWinding w = dWinding::baseWindingForPlane(front.sides[i]->plane);
        for (size_t j = 0; j < n && !w.isEmpty(); ++j)
            if (j != i) w.chopWindingInPlace(front.sides[j]->plane, 0);
        dWinding wb = w;
        if (!w.isEmpty()) w.chopWindingInPlace(front.sides[n]->plane, 0);
        if (!wb.isEmpty()) wb.chopWindingInPlace(back.sides[n]->plane, 0);
        keep(*front.sides[i], std::move(w));
        keep(*back.sides[i], std::move(wb));
    }
    for (Brush* part : {&front, &back}) {
        dWinding w = dWinding::baseWindingForPlane(part->sides[n]->plane);
        for (size_t j = 0; j < n && !w.isEmpty(); ++j) w.chopWindingInPlace(part->sides[j]->plane, 0);
        keep(*part->sides[n], std::move(w));
    }
}

}  // namespace

int Brush::planeSide(const dPlane& pl) const {
    bool front = false, back = false;
    for (const BrushSidePtr& s : sides) {
        if (!s->winding) continue;
        for (const dVec3& v : s->winding->p) {
            double d = pl.distanceTo(v);
            if (d > kWhollyOnOneSide)
                front = true;
            else if (d < -kWhollyOnOneSide)
                back = true;
            if (front && back) return dWinding::SIDE_CROSS;
        }
    }
    if (front) return dWinding::SIDE_FRONT;
    if (back) return dWinding::SIDE_BACK;
    return dWinding::SIDE_CROSS;
}

void Brush::splitBrush(const dPlane& pl, const MaterialPtr& m, BrushPtr& f, BrushPtr& b) const {
    f.reset();
    b.reset();
    // A brush wholly on one side comes back as its copy there; skip the polygon rebuild.
    if (int side = planeSide(pl); side != dWinding::SIDE_CROSS) {
        BrushPtr copy = cloneBrush();
        copy->bNeverCopyMaterialFromCutter = bNeverCopyMaterialFromCutter;
        copy->removeEmptyFaces();
        if (!copy->isValidBrush()) return;
        (side == dWinding::SIDE_FRONT ? f : b) = copy;
        return;
    }
    // Every polygon of both parts is rebuilt, so the parts start from the planes alone.
    BrushPtr front = planesOf(*this), back = planesOf(*this);
    front->bNeverCopyMaterialFromCutter = back->bNeverCopyMaterialFromCutter = bNeverCopyMaterialFromCutter;
    MaterialPtr mat = m;
    if (bNeverCopyMaterialFromCutter && !sides.empty()) mat = sides.front()->material;
    front->addCutSide(pl, mat);
    back->addCutSide(pl.getInversed(), mat);
    if (front->sides.size() == sides.size() + 1 && back->sides.size() == sides.size() + 1) {
        buildSplitWindings(*front, *back);
    } else {
        front->createBrushWindings();
        back->createBrushWindings();
    }
    for (const BrushPtr& part : {front, back}) part->removeEmptyFaces();
    if (front->isValidBrush()) f = front;
    if (back->isValidBrush()) b = back;
}

namespace {

// Splits `item` by every cutter face in turn: the part behind a face is outside the cutter and
// kept; the part in front goes on to the next face. Answers the kept parts, and whether some part
// got past every face (so lay inside the cutter).
template <typename T, typename Split>
std::pair<std::vector<std::shared_ptr<T>>, bool> peel(const std::shared_ptr<T>& item, const Brush& cutter,
                                                      Split split) {
    std::vector<std::shared_ptr<T>> outside;
    std::vector<std::shared_ptr<T>> inside{item};
    for (const BrushSidePtr& c : cutter.sides) {
        std::vector<std::shared_ptr<T>> next;
        for (const auto& x : inside) {
            std::shared_ptr<T> f, b;
            split(*x, *c, f, b);
            if (b) outside.push_back(b);
            if (f) next.push_back(f);
        }
        inside = std::move(next);
    }
    return {std::move(outside), !inside.empty()};
}

template <typename T, typename Cut>
std::vector<std::shared_ptr<T>> concatCuts(const std::vector<std::shared_ptr<T>>& items, Cut cut) {
    std::vector<std::shared_ptr<T>> r;
    for (const auto& x : items) {
        auto pieces = cut(x);
        r.insert(r.end(), pieces.begin(), pieces.end());
    }
    return r;
}

}  // namespace

BrushList subtractBrush(const BrushPtr& brush, const Brush& cutter) {
    // Boxes apart: nothing of the brush is inside, which is what the splitting would find too.
    if (hasPolygon(cutter) && hasPolygon(*brush) && !brush->getBounds().intersect(cutter.getBounds()))
        return {brush};
    // Cutter planes point into the cutter: the front of each is the cutter's side.
    auto [outside, reached] =
        peel(brush, cutter, [](const Brush& x, const BrushSide& c, BrushPtr& f, BrushPtr& b) {
            x.splitBrush(c.plane, c.material, f, b);
        });
    // Nothing reached into the cutter: keep the brush whole instead of its fragments.
    if (!reached) return {brush};
    return outside;
}

BrushList cutBrushFromList(const BrushList& brushes, const Brush& cutter) {
    return concatCuts(brushes, [&](const BrushPtr& b) { return subtractBrush(b, cutter); });
}

BrushList cutBrushListFromBrushList(const BrushList& walls, const BrushList& cutters, host::BuildContext* ctx) {
    host::ScopedBuildTimer timer(ctx, "CSG");
    // As cutting by each cutter in turn, but each piece's box is found once, not once per cutter:
    // most pieces lie apart from most cutters, and the boxes settle those pairs.
    struct Piece {
        BrushPtr brush;
        dBounds box;
        bool polygon;
    };
    auto piece = [](BrushPtr b) {
        const bool polygon = hasPolygon(*b);
        const dBounds box = polygon ? b->getBounds() : dBounds();
        return Piece{std::move(b), box, polygon};
    };
    std::vector<Piece> r;
    r.reserve(walls.size());
    for (const BrushPtr& b : walls) r.push_back(piece(b));
    for (const BrushPtr& c : cutters) {
        const bool cutterPolygon = hasPolygon(*c);
        const dBounds cutterBox = cutterPolygon ? c->getBounds() : dBounds();
        std::vector<Piece> next;
        next.reserve(r.size());
        for (Piece& p : r) {
            if (cutterPolygon && p.polygon && !p.box.intersect(cutterBox)) {
                next.push_back(std::move(p));
                continue;
            }
            BrushList pieces = subtractBrush(p.brush, *c);
            if (pieces.size() == 1 && pieces[0] == p.brush) {
                next.push_back(std::move(p));
                continue;
            }
            for (BrushPtr& b : pieces) next.push_back(piece(std::move(b)));
        }
        r = std::move(next);
    }
    BrushList out;
    out.reserve(r.size());
    for (Piece& p : r) out.push_back(std::move(p.brush));
    return out;
}

SideList Brush::cutBrushFromSide(const BrushSidePtr& face, const Brush& cutter) {
    if (!face->winding) return {face};
    // A face whose box lies wholly behind one cutter plane, by more than a split can move a point,
    // has every piece outside: the peeling would keep it whole. Most cutters are far from most faces.
    if (!face->winding->isEmpty()) {
        dBounds box(face->winding->p.front());
        for (const dVec3& v : face->winding->p) box.addPoint(v);
        const dVec3 centre = box.getCenter(), half = box.getSizes() * 0.5;
        for (const BrushSidePtr& c : cutter.sides) {
            const dVec3& n = c->plane.normal;
            const double reach = std::abs(n.x) * half.x + std::abs(n.y) * half.y + std::abs(n.z) * half.z;
            if (c->plane.distanceTo(centre) + reach < -4 * CLIP_EPSILON) return {face};
        }
    }
    auto [result, reached] =
        peel(face, cutter, [](const BrushSide& s, const BrushSide& c, BrushSidePtr& f, BrushSidePtr& b) {
            s.splitBrushSide(c.plane, CLIP_EPSILON, b, f);
        });
    if (!reached) return {face};
    return result;
}

SideList Brush::cutBrushFromSides(const SideList& sides, const Brush& cutter) {
    return concatCuts(sides, [&](const BrushSidePtr& s) { return cutBrushFromSide(s, cutter); });
}

SideList Brush::cutBrushesFromSide(const BrushSidePtr& bs, const BrushList& brushes) {
    SideList list{bs};
    for (const BrushPtr& b : brushes) list = cutBrushFromSides(list, *b);
    return list;
}

SideList& Brush::mergeBrushSides(SideList& sides, host::BuildContext* given) {
    host::BuildContextOrLog ctx(given);
    host::ScopedBuildTimer timer(ctx.get(), "CSG merge");
    const size_t count = sides.size();
    const size_t limit = 10 * count;
    size_t merges = 0;

    // Only faces of one material on one plane can join, and a merge changes neither: each face's
    // possible partners are listed once, in list order, from the faces sorted by plane distance.
    // Faces are named by their place in the list as given; a face merged into another is marked gone
    // and the list is closed up at the end, so every pair is tried in the order of the list as it
    // stands at that moment.
    // Whether two faces may join depends only on their material and the exact values of their
    // planes, and a house has a few hundred such kinds between thousands of faces: the kinds are
    // paired once, and each kind keeps one list of its possible partners, in list order (a face of
    // a kind that pairs with itself finds itself there and skips it).
    struct Kind {
        const SurfaceMaterial* material;
        dPlane plane;
        std::vector<size_t> faces;     // in list order
        std::vector<size_t> partners;  // faces of every kind that pairs with this one, in list order
    };
    std::vector<Kind> kinds;
    std::vector<int> kindOf(count, -1);
    {
        struct KindKey {
            const SurfaceMaterial* material;
            uint64_t bits[4];
            bool operator==(const KindKey&) const = default;
        };
        struct KindHash {
            size_t operator()(const KindKey& k) const {
                uint64_t h = std::hash<const void*>()(k.material);
                for (uint64_t b : k.bits) h = (h ^ b) * 1099511628211ull ^ (b >> 29);
                return static_cast<size_t>(h);
            }
        };
        std::unordered_map<KindKey, int, KindHash> ids;
        for (size_t i = 0; i < count; ++i) {
            if (sides[i]->isEmpty()) continue;
            const dPlane& pl = sides[i]->plane;
            const KindKey key{sides[i]->material.get(),
                              {std::bit_cast<uint64_t>(pl.normal.x), std::bit_cast<uint64_t>(pl.normal.y),
                               std::bit_cast<uint64_t>(pl.normal.z), std::bit_cast<uint64_t>(pl.dist)}};
            auto [it, fresh] = ids.try_emplace(key, static_cast<int>(kinds.size()));
            if (fresh) kinds.push_back({key.material, pl, {}, {}});
            kindOf[i] = it->second;
            kinds[static_cast<size_t>(it->second)].faces.push_back(i);
        }
        // Kinds grouped by material and sorted by plane distance: pairs apart in distance or
        // material are never looked at.
        std::vector<size_t> order(kinds.size());
        for (size_t k = 0; k < order.size(); ++k) order[k] = k;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            if (kinds[a].material != kinds[b].material)
                return std::less<const SurfaceMaterial*>()(kinds[a].material, kinds[b].material);
            return kinds[a].plane.dist < kinds[b].plane.dist ||
                   (kinds[a].plane.dist == kinds[b].plane.dist && a < b);
        });
        auto pairs = [](const Kind& a, const Kind& b) {
            // A normal that differs by more than the tolerance along one axis differs by more in all.
            const dVec3 dn = a.plane.normal - b.plane.normal;
            return !(std::abs(dn.x) > PLANE_EQUAL_EPSILON || std::abs(dn.y) > PLANE_EQUAL_EPSILON ||
                     std::abs(dn.z) > PLANE_EQUAL_EPSILON) &&
                   a.plane.comparePlaneTo(b.plane);
        };
        std::vector<std::vector<size_t>> linked(kinds.size());
        for (size_t p = 0; p < order.size(); ++p) {
            const Kind& a = kinds[order[p]];
            if (pairs(a, a)) linked[order[p]].push_back(order[p]);
            for (size_t q = p + 1; q < order.size(); ++q) {
                const Kind& b = kinds[order[q]];
                if (b.material != a.material || b.plane.dist - a.plane.dist > PLANE_EQUAL_EPSILON) break;
                if (!pairs(a, b)) continue;
                linked[order[p]].push_back(order[q]);
                linked[order[q]].push_back(order[p]);
            }
        }
        for (size_t k = 0; k < kinds.size(); ++k) {
            std::vector<size_t>& list = kinds[k].partners;
            for (size_t other : linked[k])
                list.insert(list.end(), kinds[other].faces.begin(), kinds[other].faces.end());
            if (linked[k].size() > 1) std::sort(list.begin(), list.end());
        }
    }
    static const std::vector<size_t> kNoPartners;
    auto partnersOf = [&](size_t i) -> const std::vector<size_t>& {
        return kindOf[i] < 0 ? kNoPartners : kinds[static_cast<size_t>(kindOf[i])].partners;
    };
    // Two faces join only along a shared edge, whose ends match within 0.001 on each axis: faces whose
    // boxes, widened by that, do not touch are never tried. A merged face's box is the two boxes'.
    constexpr double kTouch = 0.002;
    std::vector<dBounds> box(count, dBounds::empty());
    for (size_t i = 0; i < count; ++i)
        if (!sides[i]->isEmpty())
            for (const dVec3& v : sides[i]->winding->p) box[i].addPoint(v);
    auto touching = [&](size_t i, size_t j) {
        const dBounds &a = box[i], &b = box[j];
        return a.mins.x <= b.maxs.x + kTouch && b.mins.x <= a.maxs.x + kTouch && a.mins.y <= b.maxs.y + kTouch &&
               b.mins.y <= a.maxs.y + kTouch && a.mins.z <= b.maxs.z + kTouch && b.mins.z <= a.maxs.z + kTouch;
    };
    std::vector<bool> gone(count, false);

    // Merges face j into face i when they join; false when they do not. Partners share material and
    // plane (faces of different materials stay apart: one would lose its material).
    auto tryMerge = [&](size_t i, size_t j) {
        if (!touching(i, j)) return false;
        BrushSide& a = *sides[i];
        const BrushSide& b = *sides[j];
        if (a.isEmpty() || b.isEmpty()) return false;
        const TexCoords* ta = a.externalTexCoords ? &*a.externalTexCoords : nullptr;
        const TexCoords* tb = b.externalTexCoords ? &*b.externalTexCoords : nullptr;
        std::optional<dWinding> w = a.winding->tryToMergeWith(*b.winding, a.plane, ta, tb);
        if (!w) return false;
        a.winding = std::move(*w);
        if (a.savedTexCoordsDef) {
            calcSideTexCoordsForTexDef(a, *a.savedTexCoordsDef);
        } else {
            // The merged coordinates when both faces had them, else automatic mapping.
            if (dWinding::nTexCoords)
                a.externalTexCoords = *dWinding::nTexCoords;
            else
                a.externalTexCoords.reset();
        }
        box[i].addPoint(box[j].mins);
        box[i].addPoint(box[j].maxs);
        gone[j] = true;
        ++merges;
        return true;
    };
    // Pairs are tried in order, i then j > i, and every merge restarts the scan from the first
    // face. Before the merged face i every pair had failed and only pairs with face i changed, so
    // the restart can only join an earlier face k to it (the first such k wins, and k becomes the
    // changed face), and otherwise goes on at face i against every later face: the same merges in
    // the same order as rescanning from the start.
    size_t i = 0;
    while (i < count && merges < limit) {
        if (gone[i]) {
            ++i;
            continue;
        }
        bool joined = false;
        const std::vector<size_t>& mine = partnersOf(i);
        for (auto it = std::upper_bound(mine.begin(), mine.end(), i); it != mine.end(); ++it)
            if (!gone[*it] && touching(i, *it) && (joined = tryMerge(i, *it))) break;
        if (!joined) {
            ++i;
            continue;
        }
        for (bool again = true; again && merges < limit;) {
            again = false;
            for (size_t k : partnersOf(i)) {
                if (k >= i) break;
                if (!gone[k] && touching(k, i) && tryMerge(k, i)) {
                    i = k;
                    again = true;
                    break;
                }
            }
        }
    }
    size_t kept = 0;
    for (size_t j = 0; j < count; ++j)
        if (!gone[j]) sides[kept++] = std::move(sides[j]);
    sides.resize(kept);
    ctx->info("Merged " + std::to_string(merges) + " windings!");
    return sides;
}

}  // namespace geom
