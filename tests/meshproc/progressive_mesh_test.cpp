#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MeshFixtures.h"
#include "ReferenceProgressiveMesh.h"
#include "host/core/Log.h"
#include "meshproc/ProgressiveMesh.h"

using namespace meshproc;
using host::LogCapture;
using host::LogLevel;

namespace {

struct Result {
    std::vector<int32_t> map, permutation;
    int32_t minResolution = -1;
};

Result fast(reference::Variant v, const fixtures::Soup& s) {
    Result r;
    switch (v) {
        case reference::Variant::Plain:
            LODGen().ProgressiveMesh(s.positions, s.indices, r.map, r.permutation);
            break;
        case reference::Variant::Border:
            LODGen2().ProgressiveMesh(s.positions, s.indices, r.map, r.permutation);
            break;
        case reference::Variant::Silhouette:
            LODGen3().ProgressiveMesh(s.positions, s.indices, r.map, r.permutation, r.minResolution);
            break;
    }
    return r;
}

Result literal(reference::Variant v, const fixtures::Soup& s) {
    Result r;
    reference::Generator g;
    g.variant = v;
    g.run(s.positions, s.indices, r.map, r.permutation);
    if (v == reference::Variant::Silhouette) r.minResolution = g.min_resolution;
    return r;
}

fixtures::Soup withOddParts() {
    // A bumpy grid plus an unused vertex, a degenerate triangle and a third triangle on one edge.
    fixtures::Soup s = fixtures::grid(4, 3, 1.0f, 0.3f);
    s.positions.emplace_back(9, 9, 9);
    s.indices.insert(s.indices.end(), {0, 0, 1});
    s.indices.insert(s.indices.end(), {0, 1, static_cast<int32_t>(s.positions.size()) - 1});
    s.indices.insert(s.indices.end(), {6, 7, 13});
    return s;
}

fixtures::Soup bumpyFan(int spokes) {
    // One hub with many neighbours over a wavy rim: the hub's edges are costed many at a time.
    fixtures::Soup s;
    s.positions.emplace_back(0, 0.5f, 0);
    for (int k = 0; k < spokes; ++k) {
        float a = 6.2831853f * k / spokes;
        s.positions.emplace_back(std::cos(a), 0.2f * std::sin(3.0f * a), std::sin(a));
    }
    for (int k = 0; k < spokes; ++k) s.indices.insert(s.indices.end(), {0, 1 + (k + 1) % spokes, 1 + k});
    return s;
}

fixtures::Soup withRepeatedFaces() {
    // A bumpy grid whose middle quads are listed twice, one of them also turned over: edges on three and
    // four triangles, and triangles that meet their twin.
    fixtures::Soup s = fixtures::grid(6, 5, 1.0f, 0.6f);
    const size_t quads = s.indices.size() / 6;
    for (size_t q = quads / 3; q < quads / 3 + 4; ++q) {
        const int32_t* t = &s.indices[q * 6];
        std::vector<int32_t> copy(t, t + 6);
        s.indices.insert(s.indices.end(), copy.begin(), copy.end());
    }
    const int32_t* t = &s.indices[(quads / 2) * 6];
    std::vector<int32_t> turned = {t[0], t[2], t[1]};
    s.indices.insert(s.indices.end(), turned.begin(), turned.end());
    return s;
}

fixtures::Soup withFarVertices() {
    // A bumpy grid under an apex thirty million units up, joined to its whole outline, and a tetrahedron
    // of that size apart: every edge of the apex and of the tetrahedron costs more than the start value,
    // so they have no target, are removed alone and leave their triangles to the outline behind.
    const int nx = 5, nz = 4;
    fixtures::Soup s = fixtures::grid(nx, nz, 1.0f, 0.4f);
    auto at = [&](int x, int z) { return z * (nx + 1) + x; };
    std::vector<int32_t> outline;
    for (int x = 0; x < nx; ++x) outline.push_back(at(x, 0));
    for (int z = 0; z < nz; ++z) outline.push_back(at(nx, z));
    for (int x = nx; x > 0; --x) outline.push_back(at(x, nz));
    for (int z = nz; z > 0; --z) outline.push_back(at(0, z));
    const int32_t apex = static_cast<int32_t>(s.positions.size());
    s.positions.emplace_back(2.5f, 3e7f, 2.0f);
    for (size_t k = 0; k < outline.size(); ++k)
        s.indices.insert(s.indices.end(), {apex, outline[(k + 1) % outline.size()], outline[k]});
    const int32_t t = static_cast<int32_t>(s.positions.size());
    s.positions.insert(s.positions.end(), {{0, 0, -3e7f}, {3e7f, 0, -3e7f}, {0, 3e7f, -3e7f}, {0, 0, -6e7f}});
    s.indices.insert(s.indices.end(), {t, t + 2, t + 1, t, t + 1, t + 3, t, t + 3, t + 2, t + 1, t + 2, t + 3});
    return s;
}

fixtures::Soup tangledGrid(int nx, int nz, int extra, uint32_t seed) {
    // A bumpy grid with extra triangles between scattered vertices, half of them on an existing edge:
    // edges on three or more triangles, degenerate corners, and inner vertices that come to lie on an
    // open border as the collapses go on. A fixed linear congruential sequence keeps it the same
    // everywhere.
    fixtures::Soup s = fixtures::grid(nx, nz, 1.0f, 0.5f);
    uint32_t state = seed;
    auto next = [&](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    const uint32_t n = static_cast<uint32_t>(s.positions.size()), tris = static_cast<uint32_t>(s.indices.size() / 3);
    for (int k = 0; k < extra; ++k) {
        if (k % 2) {
            const uint32_t t = next(tris);
            s.indices.insert(s.indices.end(), {s.indices[3 * t], s.indices[3 * t + 1], int32_t(next(n))});
        } else {
            const int32_t a = int32_t(next(n)), b = int32_t(next(n)), c = int32_t(next(n));
            s.indices.insert(s.indices.end(), {a, b, c});
        }
    }
    return s;
}

fixtures::Soup withCornersNamedTwice() {
    // A bumpy grid with a face naming one corner twice on each edge of a row, both ways round: each
    // vertex of the row collapses with such faces on its edge and elsewhere around it.
    const int nx = 7;
    fixtures::Soup s = fixtures::grid(nx, 5, 1.0f, 0.5f);
    const int32_t row = 2 * (nx + 1);
    for (int32_t x = 0; x < nx; ++x) {
        s.indices.insert(s.indices.end(), {row + x, row + x, row + x + 1});
        s.indices.insert(s.indices.end(), {row + x + 1, row + x, row + x + 1});
    }
    return s;
}

TEST(ProgressiveMesh, FastAndLiteralGiveTheSameOrderAndMap) {
    struct Case {
        const char* name;
        fixtures::Soup soup;
    } cases[] = {
        {"flat grid", fixtures::grid(6, 5)},
        {"bumpy grid", fixtures::grid(7, 6, 0.5f, 0.4f)},
        {"sphere", fixtures::sphere(7, 9)},
        {"sphere with wide poles", fixtures::sphere(9, 23, 2.0f)},
        {"bumpy strip", fixtures::grid(17, 3, 0.7f, 0.9f)},
        {"open box", fixtures::openBox()},
        {"odd parts", withOddParts()},
        {"single triangle", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}}},
        // Every inner collapse costs exactly 0: the order is settled by ties alone.
        {"wide flat grid", fixtures::grid(14, 11)},
        {"flat grid of two sizes", fixtures::grid(9, 2, 0.5f)},
        {"fan of 7", bumpyFan(7)},
        // Either side of the eight- and sixteen-lane fans.
        {"fan of 8", bumpyFan(8)},
        {"fan of 9", bumpyFan(9)},
        {"fan of 14", bumpyFan(14)},
        {"fan of 16", bumpyFan(16)},
        {"fan of 17", bumpyFan(17)},
        {"fan of 37", bumpyFan(37)},
        {"repeated faces", withRepeatedFaces()},
        {"bumpy grid, larger", fixtures::grid(20, 16, 0.8f, 0.5f)},
        {"far vertices", withFarVertices()},
        {"tangled grid", tangledGrid(8, 6, 50, 5)},
        {"corners named twice", withCornersNamedTwice()},
    };
    const reference::Variant variants[] = {reference::Variant::Plain, reference::Variant::Border,
                                           reference::Variant::Silhouette};
    for (const Case& c : cases)
        for (reference::Variant v : variants) {
            LogCapture quiet;
            Result a = fast(v, c.soup), b = literal(v, c.soup);
            // The literal method can leave an entry pointing at a later vertex (a target removed alone
            // before it); the generators set such an entry to 0, or the reading rule would not end.
            for (size_t i = 1; i < b.map.size(); ++i)
                if (b.map[i] >= int32_t(i)) b.map[i] = 0;
            const std::string what = std::string(c.name) + " variant " + std::to_string(int(v));
            EXPECT_EQ(a.permutation, b.permutation) << what;
            EXPECT_EQ(a.map, b.map) << what;
            EXPECT_EQ(a.minResolution, b.minResolution) << what;
            ASSERT_EQ(a.map.size(), c.soup.positions.size()) << what;
            for (size_t i = 1; i < a.map.size(); ++i) EXPECT_LT(a.map[i], int32_t(i)) << what << " entry " << i;
        }
}

TEST(ProgressiveMesh, SingleTriangleAndAnUnusedVertex) {
    const std::vector<Vector3> tri = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<int32_t> map = {7, 7}, perm;
    LODGen().ProgressiveMesh(tri, {0, 1, 2}, map, perm);
    EXPECT_EQ(perm, (std::vector<int32_t>{2, 1, 0}));
    EXPECT_EQ(map, (std::vector<int32_t>{0, 0, 1}));
    int32_t minRes = -5;
    LODGen3().ProgressiveMesh(tri, {0, 1, 2}, map, perm, minRes);
    EXPECT_EQ(perm, (std::vector<int32_t>{2, 1, 0}));
    EXPECT_EQ(map, (std::vector<int32_t>{0, 0, 1}));
    EXPECT_EQ(minRes, 3);
    EXPECT_EQ(reduceTriangles(map, {0, 1, 2}, levelVertexLimit(3, 0.0f, minRes)), (std::vector<int32_t>{0, 1, 2}));

    // The unused vertex goes first in all three.
    std::vector<Vector3> four = tri;
    four.emplace_back(5, 5, 5);
    for (int v = 0; v < 3; ++v) {
        LogCapture quiet;
        Result r = fast(reference::Variant(v), {four, {0, 1, 2}});
        EXPECT_EQ(r.permutation[3], 3) << v;
        EXPECT_EQ(r.map[3], 0) << v;
    }
}

TEST(ProgressiveMesh, EmptyInput) {
    LogCapture log;
    std::vector<int32_t> map = {1}, perm = {1};
    LODGen2().ProgressiveMesh({}, {}, map, perm);
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(perm.empty());
    EXPECT_TRUE(log.contains(LogLevel::Info, "Total verts 0 , minLOD -1"));
    int32_t minRes = -1;
    LODGen3().ProgressiveMesh({}, {}, map, perm, minRes);
    EXPECT_EQ(minRes, 0);
}

TEST(ProgressiveMesh, OpenOutlineOfAFlatGridGoesLast) {
    const int n = 6;
    fixtures::Soup g = fixtures::grid(n, n);
    Result r = fast(reference::Variant::Silhouette, g);
    const int outline = 4 * n;
    EXPECT_EQ(r.minResolution, outline);
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            bool onOutline = x == 0 || z == 0 || x == n || z == n;
            int32_t newIndex = r.permutation[z * (n + 1) + x];
            if (onOutline) {
                EXPECT_LT(newIndex, outline) << x << "," << z;
            } else {
                EXPECT_GE(newIndex, outline) << x << "," << z;
            }
        }
}

TEST(ProgressiveMesh, ReducedLevelsShrinkAndKeepTheirOrder) {
    fixtures::Soup s = fixtures::sphere(10, 12);
    Result r = fast(reference::Variant::Silhouette, s);
    std::vector<int32_t> permuted = s.indices;
    for (int32_t& i : permuted) i = r.permutation[i];
    size_t last = permuted.size() + 1;
    for (float frac : {1.0f, 0.75f, 0.5f, 0.25f, 0.1f}) {
        int32_t mx = levelVertexLimit(r.map.size(), frac, r.minResolution);
        std::vector<int32_t> level = reduceTriangles(r.map, permuted, mx);
        EXPECT_LE(level.size(), last) << frac;
        last = level.size();
        for (int32_t i : level) EXPECT_LT(i, std::max(mx, 1)) << frac;
    }
    EXPECT_EQ(reduceTriangles(r.map, permuted, int32_t(r.map.size())), permuted);
    EXPECT_TRUE(reduceTriangles(r.map, permuted, 0).empty());
}

// A run stopped at some vertex count removes the same vertices in the same order as the whole run,
// so every level it can be read at comes out as the same triangles on the same input vertices.
TEST(ProgressiveMesh, StoppedRunsReadLikeTheWholeRunDownToWhereTheyStopped) {
    struct Case {
        const char* name;
        fixtures::Soup soup;
    } cases[] = {
        {"bumpy grid", fixtures::grid(20, 16, 0.8f, 0.5f)},
        {"sphere", fixtures::sphere(9, 23, 2.0f)},
        {"odd parts", withOddParts()},
        {"fan of 37", bumpyFan(37)},
    };
    auto run = [](int variant, const fixtures::Soup& s, int32_t stopAt) {
        Result r;
        if (variant == 0) LODGen().ProgressiveMesh(s.positions, s.indices, r.map, r.permutation, stopAt);
        if (variant == 1) LODGen2().ProgressiveMesh(s.positions, s.indices, r.map, r.permutation, stopAt);
        if (variant == 2) LODGen3().ProgressiveMesh(s.positions, s.indices, r.map, r.permutation, r.minResolution, stopAt);
        return r;
    };
    // The level at mx as triangles on input vertex numbers.
    auto level = [](const Result& r, const fixtures::Soup& s, int32_t mx) {
        std::vector<int32_t> permuted = s.indices, inverse(r.permutation.size());
        for (int32_t& i : permuted) i = r.permutation[i];
        for (size_t i = 0; i < r.permutation.size(); ++i) inverse[r.permutation[i]] = int32_t(i);
        std::vector<int32_t> tris = reduceTriangles(r.map, permuted, mx);
        for (int32_t& i : tris) i = inverse[i];
        return tris;
    };
    for (const Case& c : cases)
        for (int variant = 0; variant < 3; ++variant) {
            LogCapture quiet;
            const int32_t count = int32_t(c.soup.positions.size());
            const Result whole = run(variant, c.soup, 0);
            for (int32_t stopAt : {count / 2, count / 4, count / 10, count}) {
                const std::string what = std::string(c.name) + " variant " + std::to_string(variant) + " stopped at " +
                                         std::to_string(stopAt);
                const Result part = run(variant, c.soup, stopAt);
                ASSERT_EQ(part.map.size(), whole.map.size()) << what;
                for (size_t i = 0; i < whole.permutation.size(); ++i)
                    if (whole.permutation[i] >= stopAt) {
                        EXPECT_EQ(part.permutation[i], whole.permutation[i]) << what;
                    }
                for (int32_t mx : {count, (count + stopAt) / 2, stopAt})
                    EXPECT_EQ(level(part, c.soup, mx), level(whole, c.soup, mx)) << what << ", read at " << mx;
                for (size_t i = 1; i < part.map.size(); ++i) EXPECT_LT(part.map[i], int32_t(i)) << what;
                if (variant == 2) {
                    EXPECT_EQ(part.minResolution, whole.minResolution > stopAt ? whole.minResolution : 0) << what;
                }
            }
        }
}

TEST(ProgressiveMesh, BadInputIsRefusedWithAWarning) {
    struct Case {
        const char* name;
        std::vector<Vector3> positions;
        std::vector<int32_t> indices;
    } cases[] = {
        {"NaN position", {{0, 0, 0}, {1, 0, 0}, {0, std::nanf(""), 0}}, {0, 1, 2}},
        {"infinite position", {{0, 0, 0}, {INFINITY, 0, 0}, {0, 1, 0}}, {0, 1, 2}},
        {"index past the end", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 3}},
        {"negative index", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, -1, 2}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        std::vector<int32_t> map, perm;
        int32_t minRes = 9;
        LODGen3().ProgressiveMesh(c.positions, c.indices, map, perm, minRes);
        EXPECT_TRUE(map.empty()) << c.name;
        EXPECT_TRUE(perm.empty()) << c.name;
        EXPECT_EQ(minRes, 0) << c.name;
        EXPECT_EQ(log.count(LogLevel::Warning), 1u) << c.name;
    }
    // A trailing partial triangle is ignored.
    LogCapture log;
    std::vector<int32_t> map, perm;
    LODGen().ProgressiveMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 1}, map, perm);
    EXPECT_EQ(perm.size(), 3u);
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
}

TEST(ProgressiveMesh, DegenerateFacesAreLoggedAndNeverHang) {
    LogCapture log;
    std::vector<int32_t> map, perm;
    LODGen3 g;
    int32_t minRes = 0;
    g.ProgressiveMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1, 0, 1, 2}, map, perm, minRes);
    EXPECT_TRUE(log.contains(LogLevel::Info, "LODGen3: Degenerate face 0, indices 0,0,1"));
    for (size_t i = 1; i < map.size(); ++i) EXPECT_LT(map[i], int32_t(i));
    EXPECT_EQ(MapVertex(map, 2, 1), 0);
}

}  // namespace

TEST(ProgressiveMesh, QueueKeepsTheLeastKeyOnTopThroughMovesAndRemovals) {
    // Random inserts, moves both ways and removals anywhere in the heap, against a plain scan: the top
    // is the least key held after every step, and every vertex is held exactly while it should be.
    using pm::Entry;
    using pm::Index;
    constexpr Index kVertices = 3000;
    uint32_t state = 7;
    auto next = [&](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    auto keyOf = [](uint32_t high, Index v) { return uint64_t(high) << 32 | v; };
    std::vector<uint64_t> model(kVertices, 0);  // 0: not held
    pm::Queue q;
    q.reset(kVertices);
    for (Index v = 0; v < kVertices; v += 2) q.insert({model[v] = keyOf(1 + next(1000), v)});
    q.make();
    for (int step = 0; step < 40000; ++step) {
        const Index v = next(kVertices);
        const uint32_t op = next(4);
        const char* what = "";
        if (!model[v]) {
            what = "insert";
            q.insert({model[v] = keyOf(1 + next(1000), v)});
        } else if (op == 0) {
            what = "erase";
            q.erase(v);
            model[v] = 0;
        } else if (op == 1) {
            what = "move to the top";
            const Index t = q.top().vertex();
            q.replaceTop(model[t] = keyOf(uint32_t(model[t] >> 32) + 1 + next(300), t));
        } else {
            what = op == 2 ? "move up" : "move down";
            const uint32_t high = uint32_t(model[v] >> 32);
            const uint32_t to = op == 2 ? std::max<uint32_t>(1, high - std::min<uint32_t>(high - 1, next(300)))
                                        : high + next(300);
            q.update(v, model[v] = keyOf(to, v));
        }
        uint64_t least = ~uint64_t(0);
        size_t held = 0;
        for (Index k = 0; k < kVertices; ++k)
            if (model[k]) least = std::min(least, model[k]), ++held;
        ASSERT_EQ(q.size(), held) << what << " at step " << step;
        ASSERT_EQ(q.top().key, least) << what << " at step " << step;
        ASSERT_EQ(q.holds(v), model[v] != 0) << what << " at step " << step;
    }
}
