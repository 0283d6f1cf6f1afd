#include "meshproc/ProgressiveMesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "host/core/Log.h"

namespace meshproc {

int32_t MapVertex(const std::vector<int32_t>& map, int32_t a, int32_t mx) {
    if (mx <= 0) return 0;
    // Every entry is below its own index (or 0), so this ends.
    while (a >= mx) {
        if (a < 0 || size_t(a) >= map.size()) return 0;
        a = map[a];
    }
    return a;
}

std::vector<int32_t> reduceTriangles(const std::vector<int32_t>& map, const std::vector<int32_t>& permutedTris,
                                     int32_t mx) {
    // Every triangle is written at the end of those kept and counted in only when kept: no branch on
    // whether it is.
    const size_t whole = permutedTris.size() / 3 * 3;
    std::vector<int32_t> out(whole);
    int32_t* const o = out.data();
    size_t kept = 0;
    for (size_t t = 0; t < whole; t += 3) {
        const int32_t a = MapVertex(map, permutedTris[t], mx);
        const int32_t b = MapVertex(map, permutedTris[t + 1], mx);
        const int32_t c = MapVertex(map, permutedTris[t + 2], mx);
        o[kept] = a;
        o[kept + 1] = b;
        o[kept + 2] = c;
        kept += 3 * size_t((a != b) & (b != c) & (a != c));
    }
    out.resize(kept);
    return out;
}

int32_t levelVertexLimit(size_t count, float frac, int32_t minResolution, bool ignoreMinResolution) {
    int32_t mx = static_cast<int32_t>(static_cast<float>(count) * frac);
    if (!ignoreMinResolution && mx < minResolution) mx = minResolution;
    return mx;
}

namespace pm {

namespace {

constexpr float kIsolatedCost = -0.01f;
constexpr float kLargestCoordinate = 1e15f;  // [Units: m] larger positions would overflow the costs
// [Units: m] edges shorter than this cost less than the start value even with the border penalty
constexpr float kDeferLimit = 800000.0f;
#if defined(__SSE2__)
// All bits set in the first k lanes of row k: clears the lanes past the last face.
alignas(16) constexpr uint32_t kLaneMask[4][4] = {{0, 0, 0, 0}, {~0u, 0, 0, 0}, {~0u, ~0u, 0, 0}, {~0u, ~0u, ~0u, 0}};
#endif

inline void prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

inline void prefetchVertex(const Vertex& v) {
    const char* p = reinterpret_cast<const char*>(&v);
    prefetch(p);
    prefetch(p + 64);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define PM_FAN_LANES 1
#define PM_WIDE_LANES 1
// The lane widths this processor has, asked once.
struct CpuLanes {
    bool avx, avx2;  // avx2 with the bit count, which every processor with eight-lane integers has
};
const CpuLanes& cpuLanes() {
    static const CpuLanes has = [] {
        __builtin_cpu_init();
        return CpuLanes{__builtin_cpu_supports("avx") != 0, __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")};
    }();
    return has;
}
bool fanLanes() { return cpuLanes().avx2; }
bool wideLanes() { return cpuLanes().avx; }
#endif

// Up to this many neighbours a slot is found by a scan of the neighbour list (in the vertex itself);
// past it, by the marks in one array by vertex.
constexpr size_t kScanLimit = 16;

}  // namespace

bool EdgeCollapser::shareFace(Index ai, Index bi) const {
    const Vertex &a = m_vertices[ai], &b = m_vertices[bi];
    // A triangle is in the face list of each of its corners, so a shared triangle shows in either list:
    // the shorter one is searched (a fan vertex can hold hundreds).
    if (b.face.size() < a.face.size()) {
        for (Index t : b.face)
            if (m_triangles[t].HasVertex(ai)) return true;
    } else {
        for (Index t : a.face)
            if (m_triangles[t].HasVertex(bi)) return true;
    }
    return false;
}

void EdgeCollapser::RemoveIfNonNeighbor(Index vi, Index ni) {
    Vertex& v = m_vertices[vi];
    if (v.neighbor.contains(ni) && !shareFace(vi, ni)) v.neighbor.removeFirst(ni);
}

void EdgeCollapser::unlinkIfApart(Index ai, Index bi) {
    // Both directions on one search of the faces: the faces are the same for either, and the links
    // are symmetric (each pair of corners links both ways, and is unlinked both ways).
    Vertex &a = m_vertices[ai], &b = m_vertices[bi];
    if (!a.neighbor.contains(bi) || shareFace(ai, bi)) return;
    a.neighbor.removeFirst(bi);
    b.neighbor.removeFirst(ai);
}

void EdgeCollapser::ComputeNormal(Triangle& t) const {
#if defined(__SSE2__)
    // cross(p1 - p0, p2 - p1).normalized() in the lanes of x, y and z: the same operations on the same
    // values, so the same normal. Sixteen bytes are read from each position (the last has one after it).
    const __m128 p0 = _mm_loadu_ps(&m_positions[t.vertex[0]].x), p1 = _mm_loadu_ps(&m_positions[t.vertex[1]].x),
                 p2 = _mm_loadu_ps(&m_positions[t.vertex[2]].x);
    const __m128 a = _mm_sub_ps(p1, p0), b = _mm_sub_ps(p2, p1);
    constexpr int kYZX = _MM_SHUFFLE(3, 0, 2, 1), kZXY = _MM_SHUFFLE(3, 1, 0, 2);
    const __m128 c = _mm_sub_ps(_mm_mul_ps(_mm_shuffle_ps(a, a, kYZX), _mm_shuffle_ps(b, b, kZXY)),
                                _mm_mul_ps(_mm_shuffle_ps(a, a, kZXY), _mm_shuffle_ps(b, b, kYZX)));
    const __m128 squares = _mm_mul_ps(c, c);
    const __m128 sum = _mm_add_ss(_mm_add_ss(squares, _mm_shuffle_ps(squares, squares, 1)), _mm_movehl_ps(squares, squares));
    const float m = _mm_cvtss_f32(_mm_sqrt_ss(sum));
    alignas(16) float n[4];
    _mm_store_ps(n, m > 1e-5f ? _mm_div_ps(c, _mm_set1_ps(m)) : _mm_setzero_ps());
    t.normal = Vector3(n[0], n[1], n[2]);
#else
    const Vector3 &p0 = m_positions[t.vertex[0]], &p1 = m_positions[t.vertex[1]], &p2 = m_positions[t.vertex[2]];
    t.normal = Vector3::cross(p1 - p0, p2 - p1).normalized();
#endif
}

void EdgeCollapser::ReplaceVertex(Index ti, Index vold, Index vnew, bool voldLeaves) {
    Triangle& t = m_triangles[ti];
    // The first corner that is vold (the last when none is), picked without a branch on the place.
    const size_t at = vold == t.vertex[0] ? 0 : vold == t.vertex[1] ? 1 : 2;
    t.vertex[at] = vnew;
    if (!voldLeaves) m_vertices[vold].face.removeFirst(ti);
    m_vertices[vnew].face.push_back(ti);
    // These only drop links to vold. When vold is about to be deleted, its deletion drops every one
    // of them anyway (the links are kept symmetric), with the same lists left behind.
    if (!voldLeaves)
        for (Index c : t.vertex) unlinkIfApart(vold, c);
    // Each corner links the other two. The two corners that stay already link each other (they share this
    // live triangle), so only the links with vnew can be new: vnew takes the others in corner order. A
    // corner never lists itself, even on a degenerate triangle: the map must point downward.
    // Links are symmetric, so vnew's list alone tells which are new.
    const Index o1 = t.vertex[at == 0 ? 1 : 0], o2 = t.vertex[at == 2 ? 1 : 2];
    IndexList<8>& around = m_vertices[vnew].neighbor;
    const bool new1 = o1 != vnew && !around.contains(o1);
    if (new1) around.push_back(o1);
    const bool new2 = o2 != vnew && !around.contains(o2);  // after o1: a second o1 is not new
    if (new2) around.push_back(o2);
    if (new1) m_vertices[o1].neighbor.push_back(vnew);
    if (new2) m_vertices[o2].neighbor.push_back(vnew);
    ComputeNormal(t);
}

EdgeCollapser::EdgeCollapser(Variant variant)
    : m_variant(variant),
      m_startCost(variant == Variant::Border ? 10000000.0f : 1000000.0f),
      m_prefix(variant == Variant::Plain ? "LODGen" : variant == Variant::Border ? "LODGen2" : "LODGen3") {}

void EdgeCollapser::VertexStore::reset(size_t count) {
    for (size_t i = 0; i < m_made; ++i) m_records[i].~Vertex();
    if (m_records) ::operator delete(m_records, std::align_val_t(alignof(Vertex)));
    m_records = count ? static_cast<Vertex*>(::operator new(count * sizeof(Vertex), std::align_val_t(alignof(Vertex))))
                      : nullptr;
    m_made = 0;
}

Vertex& EdgeCollapser::VertexStore::make(size_t i) {
    // i is the next one: a record made twice would leak its lists.
    m_made = i + 1;
    return *new (m_records + i) Vertex;
}

void EdgeCollapser::AddVertex(const std::vector<Vector3>& vert) {
    m_vertexCount = vert.size();
    m_vertices.reset(m_vertexCount);
    m_positions.reserve(vert.size() + 1);
    m_positions.assign(vert.begin(), vert.end());
    m_positions.emplace_back();  // so that sixteen bytes can be read from the last position
    m_slotMark.assign(m_vertexCount, 0);
    m_scratch.assign(m_vertexCount, 0);
    m_all.reset(m_vertexCount);
    m_inner.reset(m_vertexCount);
    m_noTarget.reset(m_vertexCount);
    // Room for a fan of eight faces and the groups read past its end.
    for (std::vector<float>* n : {&m_normalX, &m_normalY, &m_normalZ}) n->resize(std::max<size_t>(n->size(), 16));
    m_alive = static_cast<int32_t>(vert.size());
#if defined(PM_FAN_LANES)
    m_fanLanes = fanLanes();
#endif
}

#if defined(PM_FAN_LANES)
// ComputeNormal for eight faces at a time, with the same operations per lane (so the same normals);
// returns how many faces it did, a multiple of eight.
__attribute__((target("avx2"))) size_t EdgeCollapser::faceNormalsInLanes() {
    const size_t count = m_triangles.size() / 8 * 8;
    const __m256 tiny = _mm256_set1_ps(1e-5f);
    for (size_t first = 0; first < count; first += 8) {
        Triangle* const t = &m_triangles[first];
        // Corner j of the eight faces, x, y and z by lane: sixteen bytes read from each position (the
        // last position has one after it), two to a register, and transposed.
        __m256 p[3][3];
        for (size_t j = 0; j < 3; ++j) {
            __m256 q[4];
            for (size_t k = 0; k < 4; ++k)
                q[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(&m_positions[t[k].vertex[j]].x)),
                                            _mm_loadu_ps(&m_positions[t[k + 4].vertex[j]].x), 1);
            const __m256 u0 = _mm256_unpacklo_ps(q[0], q[1]), u1 = _mm256_unpackhi_ps(q[0], q[1]);
            const __m256 u2 = _mm256_unpacklo_ps(q[2], q[3]), u3 = _mm256_unpackhi_ps(q[2], q[3]);
            p[j][0] = _mm256_shuffle_ps(u0, u2, 0x44);
            p[j][1] = _mm256_shuffle_ps(u0, u2, 0xEE);
            p[j][2] = _mm256_shuffle_ps(u1, u3, 0x44);
        }
        // cross(p1 - p0, p2 - p1), normalised; zero at a length of 1e-5 or less.
        const __m256 ax = _mm256_sub_ps(p[1][0], p[0][0]), ay = _mm256_sub_ps(p[1][1], p[0][1]), az = _mm256_sub_ps(p[1][2], p[0][2]);
        const __m256 bx = _mm256_sub_ps(p[2][0], p[1][0]), by = _mm256_sub_ps(p[2][1], p[1][1]), bz = _mm256_sub_ps(p[2][2], p[1][2]);
        const __m256 cx = _mm256_sub_ps(_mm256_mul_ps(ay, bz), _mm256_mul_ps(az, by));
        const __m256 cy = _mm256_sub_ps(_mm256_mul_ps(az, bx), _mm256_mul_ps(ax, bz));
        const __m256 cz = _mm256_sub_ps(_mm256_mul_ps(ax, by), _mm256_mul_ps(ay, bx));
        const __m256 m =
            _mm256_sqrt_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(cx, cx), _mm256_mul_ps(cy, cy)), _mm256_mul_ps(cz, cz)));
        const __m256 keep = _mm256_cmp_ps(m, tiny, _CMP_GT_OQ);
        alignas(32) float n[3][8];
        _mm256_store_ps(n[0], _mm256_and_ps(_mm256_div_ps(cx, m), keep));
        _mm256_store_ps(n[1], _mm256_and_ps(_mm256_div_ps(cy, m), keep));
        _mm256_store_ps(n[2], _mm256_and_ps(_mm256_div_ps(cz, m), keep));
        for (size_t k = 0; k < 8; ++k) t[k].normal = Vector3(n[0][k], n[1][k], n[2][k]);
    }
    return count;
}
#endif

void EdgeCollapser::AddFaces(const std::vector<int32_t>& tri) {
    const size_t count = tri.size() / 3;
    m_triangles.clear();
    m_triangles.reserve(count);
    // Every corner lists the face, in order of attachment (twice for a corner named twice). The lists
    // are gathered in one array by vertex first (a count, then a fill), and each vertex takes its own
    // when it is first costed: its record is then written once, in order, rather than visited by every
    // face around it.
    m_faceStart.assign(m_vertexCount + 2, 0);
    uint32_t* const start = m_faceStart.data();
    for (size_t ti = 0; ti < count; ++ti) {
        const int32_t a = tri[3 * ti], b = tri[3 * ti + 1], c = tri[3 * ti + 2];
        if ((a == b) | (b == c) | (a == c))
            host::Log::info(std::string(m_prefix) + ": Degenerate face " + std::to_string(ti) + ", indices " +
                            std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
        Triangle& t = m_triangles.emplace_back();
        t.vertex[0] = Index(a);
        t.vertex[1] = Index(b);
        t.vertex[2] = Index(c);
        ++start[size_t(a) + 2];
        ++start[size_t(b) + 2];
        ++start[size_t(c) + 2];
    }
    for (size_t v = 2; v < m_vertexCount + 2; ++v) start[v] += start[v - 1];
    // Filled with start[v + 1] as v's cursor: it ends at v's end, which is where v + 1's faces start.
    // Eight more, read by the last vertex's list.
    m_faceOf = std::make_unique_for_overwrite<Index[]>(3 * count + 8);
    Index* const faceOf = m_faceOf.get();
    std::fill(faceOf + 3 * count, faceOf + 3 * count + 8, 0);
    for (size_t ti = 0; ti < count; ++ti)
        for (Index k : m_triangles[ti].vertex) faceOf[start[k + 1]++] = Index(ti);
    size_t done = 0;
#if defined(PM_FAN_LANES)
    if (fanLanes()) done = faceNormalsInLanes();
#endif
    for (size_t t = done; t < m_triangles.size(); ++t) ComputeNormal(m_triangles[t]);
}

int EdgeCollapser::CountTrisOnEdge(Index u, Index v) const {
    int n = 0;
    for (Index t : m_vertices[u].face)
        if (m_triangles[t].HasVertex(v)) ++n;
    return n;
}

bool EdgeCollapser::TriHasSilhouetteEdge(const Triangle& tri, Index u) const {
    for (Index w : tri.vertex)
        if (w != u && CountTrisOnEdge(u, w) == 1) return true;
    return false;
}

bool EdgeCollapser::HasSilhouetteEdge(Index u) {
    // Counts the face-list entries of u holding each other corner in one pass, instead of a count per
    // corner of every face: the same answer in linear time (a pole of 250 faces is common).
    const IndexList<8>& faces = m_vertices[u].face;
    for (Index t : faces)
        for (Index w : m_triangles[t].vertex) m_scratch[w] = 0;
    for (Index t : faces) {
        const Index* c = m_triangles[t].vertex;
        for (int j = 0; j < 3; ++j) {
            const Index w = c[j];
            bool repeated = (j > 0 && c[0] == w) || (j > 1 && c[1] == w);
            if (w != u && !repeated) ++m_scratch[w];
        }
    }
    for (Index t : faces)
        for (Index w : m_triangles[t].vertex)
            if (w != u && m_scratch[w] == 1) return true;
    return false;
}

float EdgeCollapser::ComputeEdgeCollapseCost(Index u, Index v, bool& bBorderEdge) {
    const Vertex& uv = m_vertices[u];
    float length = Vector3::distance(m_positions[u], m_positions[v]);
    m_sides.clear();
    for (Index f : uv.face)
        if (m_triangles[f].HasVertex(v)) m_sides.push_back(f);
    float curvature = 0;
    for (Index f : uv.face) {
        float m = 1;
        for (Index s : m_sides)
            m = std::min(m, (1 - Vector3::dot(m_triangles[f].normal, m_triangles[s].normal)) * 0.5f);
        curvature = std::max(curvature, m);
    }
    float cost = length * curvature;
    bBorderEdge = false;
    if (m_variant == Variant::Border && m_sides.size() < 2) {
        bBorderEdge = true;
        cost += 10000.0f;
    } else if (m_variant == Variant::Silhouette && uv.silhouette) {
        cost += 100000.0f;
    }
    return cost;
}

bool EdgeCollapser::deferBorderVertex(Index vi, float oldCost) {
    Vertex& v = m_vertices[vi];
    for (Index n : v.neighbor)
        if (!(Vector3::distance(m_positions[vi], m_positions[n]) < kDeferLimit)) return false;
    v.deferred = true;
    v.collapse = v.neighbor.front();
    requeue(vi, v.objdist != oldCost);
    return true;
}

void EdgeCollapser::ComputeEdgeCostAtVertex(Index vi) {
#if defined(PM_FAN_LANES)
    // The usual fan is costed without the set-up of the general costing (its registers and scratch).
    if (m_fanLanes) {
        const Vertex& v = m_vertices[vi];
        const size_t widest = std::max(v.neighbor.size(), v.face.size());
        if (!v.neighbor.empty() &&
            (widest <= 8 ? costUsualFan<1>(vi, v.objdist) : widest <= 16 && costUsualFan<2>(vi, v.objdist)))
            return;
    }
#endif
    costAnyFan(vi);
}

void EdgeCollapser::costAnyFan(Index vi) {
    Vertex& v = m_vertices[vi];
    const float oldCost = v.objdist;
    if (v.neighbor.empty()) {
        if (m_variant == Variant::Silhouette) v.silhouette = HasSilhouetteEdge(vi);
        v.collapse = kNone;
        v.objdist = kIsolatedCost;
    } else {
        // The same sums as ComputeEdgeCollapseCost per neighbour, with the faces that hold each neighbour
        // gathered in one pass over the faces rather than one pass per neighbour.
        const size_t count = v.neighbor.size();
        const Index* const nb = v.neighbor.begin();
        // The slot of each face corner in v's neighbour list: a scan of the short list, or for a long one
        // a mark by vertex in one dense array; marks of earlier costings are told apart by the stamp, so
        // nothing needs clearing.
        const bool marked = count > kScanLimit;
        if (marked) {
            if (++m_stamp == 0) {  // wrapped: old marks could pass for new ones
                std::fill(m_slotMark.begin(), m_slotMark.end(), 0);
                m_stamp = 1;
            }
            for (size_t i = 0; i < count; ++i) m_slotMark[nb[i]] = (uint64_t(m_stamp) << 32) | i;
        }
#if defined(__SSE2__)
        // Up to sixteen neighbours, all compared at once: the list has room for eight entries, and for
        // sixteen once it has outgrown them; the bits of those past its end are dropped.
        const bool inVectors = count <= kScanLimit;
        static_assert(kScanLimit == 16);
        const __m128i none = _mm_set1_epi32(-1);  // kNone, never a corner
        const __m128i nb0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(nb));
        const __m128i nb1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(nb + 4));
        const __m128i nb2 = count > 8 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(nb + 8)) : none;
        const __m128i nb3 = count > 8 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(nb + 12)) : none;
        const unsigned listed = inVectors ? (1u << count) - 1 : 0;
#endif
        auto slotOf = [&](Index w) -> int {
            if (marked) {
                const uint64_t mark = m_slotMark[w];
                return uint32_t(mark >> 32) == m_stamp ? static_cast<int>(uint32_t(mark)) : -1;
            }
#if defined(__SSE2__)
            if (inVectors) {
                const __m128i key = _mm_set1_epi32(static_cast<int>(w));
                auto bits = [&](__m128i lanes) {
                    return unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(lanes, key))));
                };
                unsigned hits = bits(nb0) | bits(nb1) << 4;
                if (count > 8) hits |= bits(nb2) << 8 | bits(nb3) << 12;
                hits &= listed;
                return hits ? std::countr_zero(hits) : -1;
            }
#endif
            for (size_t i = 0; i < count; ++i)
                if (nb[i] == w) return static_cast<int>(i);
            return -1;
        };
        if (m_pairCount.size() < count || m_pairCount.size() < 8) {
            // At least eight curvatures: the edges are costed eight at a time.
            m_pairCount.resize(std::max<size_t>(count, 8));
            m_pairSides.resize(2 * m_pairCount.size());
            m_curvature.resize(m_pairCount.size());
        }
        const size_t faceCount = v.face.size();
        const Index* const faces = v.face.begin();
        const Triangle* const tris = m_triangles.data();
        bool strangers = false;  // corners that are not neighbours (only after isolated removals)
        // The common case first: proper triangles, every corner a neighbour, every edge on one or two of
        // them. The sides of each edge are then kept as a pair, in face-list order.
        bool paired = true;
        bool open = false;  // an edge used by exactly one face-list entry: an open border
        bool normalsGathered = false;  // the face normals already side by side in m_normalX..Z
        {
            uint32_t* const pairCount = m_pairCount.data();
            uint32_t* const pairSides = m_pairSides.data();
            // One face: false when it breaks the common case.
            auto pairFace = [&](size_t f, int s1, int s2) {
                if ((s1 | s2) < 0 || pairCount[s1] == 2 || pairCount[s2] == 2) return false;
                pairSides[2 * s1 + pairCount[s1]++] = static_cast<uint32_t>(f);
                pairSides[2 * s2 + pairCount[s2]++] = static_cast<uint32_t>(f);
                return true;
            };
            auto improper = [vi](Index a, Index b, Index d) {
                return (a == b) | (b == d) | (a == d) | ((a != vi) & (b != vi) & (d != vi));
            };
            bool counted = false;
#if defined(__SSE2__)
            if (inVectors) {
                // The usual fan, looked at the other way round: each neighbour compared with the corners
                // of all (up to sixteen) faces at once gives the set of faces on its edge, so there is
                // no lookup per face. A triangle's first sixteen bytes are its corners and the normal's
                // x, the sixteen from the normal on the normal: two four-by-four transposes give the
                // corners and the normals of four faces, lane by face. A short face list is read in two
                // groups whatever its length (its storage has room for eight, and for sixteen once it has
                // outgrown them); the lanes past its end are dropped. With more than sixteen faces some
                // edge would have three sides, which breaks the common case anyway.
                static_assert(offsetof(Triangle, normal) == 12 && sizeof(Triangle) >= 28);
                // Two or four groups of four faces, fixed for the compiler.
                auto pairUp = [&](auto groupCount) {
                    constexpr size_t groups = decltype(groupCount)::value;
                    __m128i corner[4][3];
                    for (size_t g = 0; g < groups; ++g) {
                        __m128 row[4], tail[4];
                        for (size_t k = 0; k < 4; ++k) {
                            const char* t = reinterpret_cast<const char*>(&tris[faces[4 * g + k]]);
                            row[k] = _mm_loadu_ps(reinterpret_cast<const float*>(t));
                            tail[k] = _mm_loadu_ps(reinterpret_cast<const float*>(t + offsetof(Triangle, normal)));
                        }
                        _MM_TRANSPOSE4_PS(row[0], row[1], row[2], row[3]);
                        _MM_TRANSPOSE4_PS(tail[0], tail[1], tail[2], tail[3]);
                        for (size_t k = 0; k < 3; ++k) corner[g][k] = _mm_castps_si128(row[k]);
                        _mm_storeu_ps(m_normalX.data() + 4 * g, tail[0]);
                        _mm_storeu_ps(m_normalY.data() + 4 * g, tail[1]);
                        _mm_storeu_ps(m_normalZ.data() + 4 * g, tail[2]);
                    }
                    normalsGathered = true;
                    const unsigned inList = (1u << faceCount) - 1;
                    // Bit f set when face f's lane is set.
                    auto lanes = [&](auto lane) {
                        unsigned bits = 0;
                        for (size_t g = 0; g < groups; ++g)
                            bits |= unsigned(_mm_movemask_ps(_mm_castsi128_ps(lane(g)))) << (4 * g);
                        return bits;
                    };
                    auto holding = [&](Index w, size_t g) {
                        const __m128i key = _mm_set1_epi32(static_cast<int>(w));
                        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(corner[g][0], key), _mm_cmpeq_epi32(corner[g][1], key)),
                                            _mm_cmpeq_epi32(corner[g][2], key));
                    };
                    // Every face proper (three different corners) and holding v.
                    const unsigned proper = lanes([&](size_t g) {
                        const __m128i* c = corner[g];
                        const __m128i repeated =
                            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(c[0], c[1]), _mm_cmpeq_epi32(c[1], c[2])),
                                         _mm_cmpeq_epi32(c[0], c[2]));
                        return _mm_andnot_si128(repeated, holding(vi, g));
                    });
                    paired = (proper & inList) == inList;
                    // A proper face holding v has two other corners, and v is never its own neighbour: the
                    // sides add up to two per face exactly when every other corner is a neighbour.
                    unsigned sum = 0;
                    for (size_t i = 0; i < count && paired; ++i) {
                        const unsigned sides = lanes([&](size_t g) { return holding(nb[i], g); }) & inList;
                        // One side or two, without a count of the bits (no instruction for it is assumed).
                        const unsigned rest = sides & (sides - 1);
                        paired = (sides != 0) & ((rest & (rest - 1)) == 0);
                        const unsigned n = 1u + unsigned(rest != 0);
                        pairCount[i] = n;
                        pairSides[2 * i] = unsigned(std::countr_zero(sides));
                        pairSides[2 * i + 1] = 31u - unsigned(std::countl_zero(sides | 1u));
                        open |= n == 1;
                        sum += n;
                    }
                    paired = paired && sum == 2 * faceCount;
                };
                paired = faceCount <= 16;
                if (faceCount <= 8)
                    pairUp(std::integral_constant<size_t, 2>{});
                else if (paired)
                    pairUp(std::integral_constant<size_t, 4>{});
                if (!paired) open = false;
                counted = true;
            } else
#endif
            {
                for (size_t i = 0; i < count; ++i) pairCount[i] = 0;
                for (size_t f = 0; f < faceCount && paired; ++f) {
                    const Index* c = tris[faces[f]].vertex;
                    const Index a = c[0], b = c[1], d = c[2];
                    paired = !improper(a, b, d) && pairFace(f, slotOf(a == vi ? b : a), slotOf(d == vi ? b : d));
                }
            }
            for (size_t i = 0; i < count && paired && !counted; ++i) {
                paired = pairCount[i] != 0;
                open = open || pairCount[i] == 1;
            }
        }
        if (!paired) {
            m_sideStart.assign(count + 2, 0);
            m_faceSlots.resize(faceCount * 3);
            for (size_t f = 0; f < faceCount; ++f) {
                const Index* c = tris[faces[f]].vertex;
                for (int j = 0; j < 3; ++j) {
                    const Index w = c[j];
                    bool repeated = (j > 0 && c[0] == w) || (j > 1 && c[1] == w);
                    int slot = -1;
                    if (w != vi && !repeated) {
                        slot = slotOf(w);
                        if (slot < 0)
                            strangers = true;
                        else
                            ++m_sideStart[slot + 2];
                    }
                    m_faceSlots[f * 3 + j] = slot;
                }
            }
            for (size_t i = 2; i < m_sideStart.size(); ++i) m_sideStart[i] += m_sideStart[i - 1];
            m_sideList.resize(m_sideStart.back());
            for (size_t f = 0; f < faceCount; ++f)
                for (int j = 0; j < 3; ++j)
                    if (int slot = m_faceSlots[f * 3 + j]; slot >= 0) m_sideList[m_sideStart[slot + 1]++] = uint32_t(f);
        }
        auto sideCountOf = [&](size_t i) -> size_t {
            return paired ? m_pairCount[i] : m_sideStart[i + 1] - m_sideStart[i];
        };
        if (m_variant == Variant::Silhouette) {
            if (!paired) {
                open = false;
                for (size_t i = 0; i < count && !open; ++i) open = sideCountOf(i) == 1;
            }
            v.silhouette = strangers ? HasSilhouetteEdge(vi) : open;
            // A border vertex is not chosen while inner vertices remain, and with every edge shorter than
            // the start value less the border penalty it is known to have a target: its exact cost is only
            // needed once all vertices are on a border, so it is worked out then, from the same state.
            if (v.silhouette && !strangers && !m_allInUse && !v.removed && deferBorderVertex(vi, oldCost)) return;
        }
        v.deferred = false;

        // Face normals side by side, with four zeros after the last so that whole groups of four can be
        // read: a pole or a fan vertex has hundreds of faces, visited once per neighbour.
        m_faceCount = faceCount;
        if (m_normalX.size() < faceCount + 8) {  // groups of up to eight are read past the last
            m_normalX.resize(faceCount + 8);
            m_normalY.resize(faceCount + 8);
            m_normalZ.resize(faceCount + 8);
        }
        float* const nx = m_normalX.data();
        float* const ny = m_normalY.data();
        float* const nz = m_normalZ.data();
        // A short list is read in eight steps whatever its length (the slots past it hold older, valid
        // triangles, and their lanes are masked off): no branch on the length.
        const size_t gathered = normalsGathered ? 0 : faceCount <= 8 ? 8 : faceCount;
        for (size_t f = 0; f < gathered; ++f) {
            const Vector3& n = tris[faces[f]].normal;
            nx[f] = n.x;
            ny[f] = n.y;
            nz[f] = n.z;
        }
#if defined(__SSE2__)
        _mm_storeu_ps(nx + faceCount, _mm_setzero_ps());
        _mm_storeu_ps(ny + faceCount, _mm_setzero_ps());
        _mm_storeu_ps(nz + faceCount, _mm_setzero_ps());
#else
        for (size_t f = faceCount; f < faceCount + 4; ++f) nx[f] = ny[f] = nz[f] = 0;
#endif
        if (paired)
            pairedCurvatures(count);
        else
            for (size_t i = 0; i < count; ++i)
                m_curvature[i] = curvatureOver(m_sideList.data() + m_sideStart[i], sideCountOf(i));
        float best = m_startCost;
        Index target = kNone;
        bool targetBorder = false;
        const float* const curvature = m_curvature.data();
#if defined(__SSE2__)
        if (count <= 8) {
            // All (up to eight) edges at once: the same differences, squares, sums, root and product per
            // lane as Vector3::distance times the curvature, and a penalty of 0 adds nothing. The scan's
            // choice, the first strictly cheapest below the start value, is the first lane holding the
            // minimum. Lanes past the last neighbour read a stale (valid) vertex and are set to infinity.
            // The positions of eight neighbours, four at a time: the sixteen bytes from each position
            // transposed give x, y and z by lane (the fourth row is the next position's x, unused).
            __m128 pos[2][4];
            for (size_t g = 0; g < 2; ++g) {
                for (size_t k = 0; k < 4; ++k) pos[g][k] = _mm_loadu_ps(&m_positions[nb[4 * g + k]].x);
                _MM_TRANSPOSE4_PS(pos[g][0], pos[g][1], pos[g][2], pos[g][3]);
            }
            alignas(16) float penalty[8];
            if (m_variant == Variant::Border) {
                for (size_t i = 0; i < 8; ++i) penalty[i] = i < count && sideCountOf(i) < 2 ? 10000.0f : 0.0f;
            } else {
                const float add = m_variant == Variant::Silhouette && v.silhouette ? 100000.0f : 0.0f;
                _mm_store_ps(penalty, _mm_set1_ps(add));
                _mm_store_ps(penalty + 4, _mm_set1_ps(add));
            }
            const Vector3& vp = m_positions[vi];
            const __m128 vx = _mm_set1_ps(vp.x), vy = _mm_set1_ps(vp.y), vz = _mm_set1_ps(vp.z);
            const __m128 inf = _mm_set1_ps(std::numeric_limits<float>::infinity());
            __m128 cost[2];
            for (int h = 0; h < 2; ++h) {
                const __m128 dx = _mm_sub_ps(vx, pos[h][0]);
                const __m128 dy = _mm_sub_ps(vy, pos[h][1]);
                const __m128 dz = _mm_sub_ps(vz, pos[h][2]);
                const __m128 len = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz)));
                __m128 c = _mm_mul_ps(len, _mm_loadu_ps(curvature + 4 * h));
                if (m_variant != Variant::Plain) c = _mm_add_ps(c, _mm_load_ps(penalty + 4 * h));
                const __m128i lane = _mm_setr_epi32(4 * h, 4 * h + 1, 4 * h + 2, 4 * h + 3);
                const __m128 past = _mm_castsi128_ps(_mm_cmpgt_epi32(lane, _mm_set1_epi32(int(count) - 1)));
                cost[h] = _mm_or_ps(_mm_and_ps(past, inf), _mm_andnot_ps(past, c));
            }
            __m128 low = _mm_min_ps(cost[0], cost[1]);
            low = _mm_min_ps(low, _mm_movehl_ps(low, low));
            low = _mm_min_ss(low, _mm_shuffle_ps(low, low, 1));
            const float cheapest = _mm_cvtss_f32(low);
            if (cheapest < best) {
                const __m128 all = _mm_shuffle_ps(low, low, 0);
                const unsigned at = unsigned(_mm_movemask_ps(_mm_cmpeq_ps(cost[0], all))) |
                                    unsigned(_mm_movemask_ps(_mm_cmpeq_ps(cost[1], all))) << 4;
                const size_t i = size_t(std::countr_zero(at));
                best = cheapest;
                target = nb[i];
                targetBorder = m_variant == Variant::Border && sideCountOf(i) < 2;
            }
        } else
#endif
            for (size_t i = 0; i < count; ++i) {
                float c = Vector3::distance(m_positions[vi], m_positions[nb[i]]) * curvature[i];
                bool border = false;
                if (m_variant == Variant::Border && sideCountOf(i) < 2) {
                    border = true;
                    c += 10000.0f;
                } else if (m_variant == Variant::Silhouette && v.silhouette) {
                    c += 100000.0f;
                }
                // Selects rather than a branch: which neighbour wins is data, not a pattern.
                const Index take = Index(0) - Index(c < best);
                target ^= (target ^ nb[i]) & take;
                targetBorder = (targetBorder & !take) | (border & bool(take));
                best = std::min(best, c);  // c when strictly smaller
            }
        v.objdist = best;
        v.collapse = target;
        if (target != kNone) v.bBorderEdge = targetBorder;
    }
    requeue(vi, v.objdist != oldCost);
}

#if defined(PM_FAN_LANES)
// The general costing's steps for its commonest case, each in the same floating-point operations on
// the same values (so the same result to the bit), with a face or a neighbour per lane, and nothing
// written back until the fan is known to be of that kind. The face records and neighbour positions
// are read whole and transposed (the processor's gathers are slower). Lanes past the last face or
// neighbour read older, valid entries of the lists' storage (it always has room for eight) and are
// masked off.
namespace {
// Lane i of the result: lane at[i] of the G registers n, read as one row of 8 x G. Only the low three
// bits of at[i] (and for two registers the fourth) are read.
template <size_t G>
__attribute__((target("avx2"))) inline __m256 pickLanes(const __m256* n, __m256i at) {
    const __m256 low = _mm256_permutevar8x32_ps(n[0], at);
    if constexpr (G == 1) {
        return low;
    } else {
        const __m256 high = _mm256_permutevar8x32_ps(n[1], at);
        return _mm256_blendv_ps(low, high, _mm256_castsi256_ps(_mm256_slli_epi32(at, 28)));  // by the sign bit
    }
}
// The place of the one set bit of each lane (below the sixteenth), as pickLanes reads it: the bit's
// exponent as a float (exact) plus one, 128 plus the place.
__attribute__((target("avx2"))) inline __m256i placeOf(__m256i oneBit) {
    return _mm256_add_epi32(_mm256_srli_epi32(_mm256_castps_si256(_mm256_cvtepi32_ps(oneBit)), 23), _mm256_set1_epi32(1));
}
}  // namespace

template <size_t G>
bool EdgeCollapser::costUsualFan(Index vi, float oldCost) {
    constexpr size_t L = 8 * G;  // lanes of faces and of neighbours
    Vertex& v = m_vertices[vi];
    const uint32_t count = v.neighbor.size(), faceCount = v.face.size();
    const Index* const nb = v.neighbor.begin();
    const Index* const faces = v.face.begin();
    // Storage for eight entries is always there; past it, a slot after the end reads the first entry.
    auto neighbourAt = [&](size_t k) { return G == 1 || k < count ? nb[k] : nb[0]; };
    auto faceAt = [&](size_t k) { return G == 1 || k < faceCount ? faces[k] : faces[0]; };
    // A face record is eight words: three corners, the normal, then the removed flag and padding.
    static_assert(sizeof(Triangle) == 32 && offsetof(Triangle, normal) == 12);
    const float* const records = reinterpret_cast<const float*>(m_triangles.data());
    __m256i c0[G], c1[G], c2[G];
    __m256 nx[G], ny[G], nz[G];
    for (size_t g = 0; g < G; ++g) {
        __m256 r[8];
        for (size_t k = 0; k < 8; ++k) r[k] = _mm256_loadu_ps(records + 8 * size_t(faceAt(8 * g + k)));
        // The eight-by-eight transpose, for the first six words: word w of every face in one register.
        const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
        const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
        const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
        const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
        const __m256 w04 = _mm256_shuffle_ps(t0, t2, 0x44), w15 = _mm256_shuffle_ps(t0, t2, 0xEE);
        const __m256 w26 = _mm256_shuffle_ps(t1, t3, 0x44), w37 = _mm256_shuffle_ps(t1, t3, 0xEE);
        const __m256 x04 = _mm256_shuffle_ps(t4, t6, 0x44), x15 = _mm256_shuffle_ps(t4, t6, 0xEE);
        const __m256 x26 = _mm256_shuffle_ps(t5, t7, 0x44), x37 = _mm256_shuffle_ps(t5, t7, 0xEE);
        c0[g] = _mm256_castps_si256(_mm256_permute2f128_ps(w04, x04, 0x20));
        c1[g] = _mm256_castps_si256(_mm256_permute2f128_ps(w15, x15, 0x20));
        c2[g] = _mm256_castps_si256(_mm256_permute2f128_ps(w26, x26, 0x20));
        nx[g] = _mm256_permute2f128_ps(w37, x37, 0x20);
        ny[g] = _mm256_permute2f128_ps(w04, x04, 0x31);
        nz[g] = _mm256_permute2f128_ps(w15, x15, 0x31);
    }
    // Every face proper (three different corners) and holding v.
    const unsigned inList = (1u << faceCount) - 1;
    const __m256i self = _mm256_set1_epi32(static_cast<int>(vi));
    unsigned proper = 0;
    for (size_t g = 0; g < G; ++g) {
        const __m256i holdsSelf = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi32(c0[g], self), _mm256_cmpeq_epi32(c1[g], self)), _mm256_cmpeq_epi32(c2[g], self));
        const __m256i repeated = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi32(c0[g], c1[g]), _mm256_cmpeq_epi32(c1[g], c2[g])), _mm256_cmpeq_epi32(c0[g], c2[g]));
        proper |= unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_andnot_si256(repeated, holdsSelf)))) << (8 * g);
    }
    if ((proper & inList) != inList) return false;
    // The two corners of each face other than v (it holds v once), by lane.
    __m256i otherA[G], otherB[G];
    for (size_t g = 0; g < G; ++g) {
        otherA[g] = _mm256_blendv_epi8(c0[g], c1[g], _mm256_cmpeq_epi32(c0[g], self));
        otherB[g] = _mm256_blendv_epi8(c2[g], c1[g], _mm256_cmpeq_epi32(c2[g], self));
    }
    // Bit f of a neighbour's entry set when one of face f's two other corners is that neighbour: each
    // neighbour compared with the faces' corners at once. Eight lanes take all eight slots of the list's
    // storage (older, valid entries past its end, masked off after): no branch on the count.
    alignas(32) uint32_t heldBits[L];
    if constexpr (G > 1)
        for (size_t g = 0; g < G; ++g) _mm256_store_si256(reinterpret_cast<__m256i*>(heldBits + 8 * g), _mm256_setzero_si256());
    const uint32_t slots = G == 1 ? 8 : count;
    for (uint32_t i = 0; i < slots; ++i) {
        const __m256i key = _mm256_set1_epi32(static_cast<int>(nb[i]));
        unsigned bits = 0;
        for (size_t g = 0; g < G; ++g)
            bits |= unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(
                        _mm256_or_si256(_mm256_cmpeq_epi32(otherA[g], key), _mm256_cmpeq_epi32(otherB[g], key)))))
                    << (8 * g);
        heldBits[i] = bits & inList;
    }
    __m256i pastNeighbours[G], held[G];
    for (size_t g = 0; g < G; ++g) {
        const int at = static_cast<int>(8 * g);
        pastNeighbours[g] = _mm256_cmpgt_epi32(_mm256_setr_epi32(at, at + 1, at + 2, at + 3, at + 4, at + 5, at + 6, at + 7),
                                               _mm256_set1_epi32(static_cast<int>(count) - 1));
        held[g] = _mm256_load_si256(reinterpret_cast<const __m256i*>(heldBits + 8 * g));
    }
    // One or two faces per neighbour, two neighbours per face (every other corner a neighbour); the
    // first and the last face of each neighbour, by place in the face list.
    const __m256i allOnes = _mm256_set1_epi32(-1), zero = _mm256_setzero_si256();
    __m256i wrong = zero, first[G], last[G], singleLanes[G];
    unsigned single = 0;
    for (size_t g = 0; g < G; ++g) {
        const __m256i rest = _mm256_and_si256(held[g], _mm256_add_epi32(held[g], allOnes));  // less the lowest
        const __m256i lone = _mm256_cmpeq_epi32(rest, zero);
        // No side, or a third one (a bit left past the second lowest).
        wrong = _mm256_or_si256(wrong, _mm256_andnot_si256(pastNeighbours[g],
                                                           _mm256_or_si256(_mm256_cmpeq_epi32(held[g], zero),
                                                                           _mm256_and_si256(rest, _mm256_add_epi32(rest, allOnes)))));
        singleLanes[g] = _mm256_andnot_si256(pastNeighbours[g], lone);
        single |= unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(singleLanes[g]))) << (8 * g);
        first[g] = placeOf(_mm256_and_si256(held[g], _mm256_sub_epi32(zero, held[g])));
        last[g] = placeOf(_mm256_blendv_epi8(rest, held[g], lone));
    }
    if (!_mm256_testz_si256(wrong, wrong)) return false;
    // Two sides per neighbour less one per single-sided one.
    if (2 * count - uint32_t(__builtin_popcount(single)) != 2 * faceCount) return false;

    const bool open = single != 0;
    if (m_variant == Variant::Silhouette) {
        v.silhouette = open;
        if (open && !m_allInUse && !v.removed && deferBorderVertex(vi, oldCost)) return true;
    }
    v.deferred = false;

    // Each neighbour's curvature, lane by lane: over the faces f, the maximum of the smaller of 1 and
    // the terms (1 - f.s) / 2 of its first and last side s. A term depends on the two faces alone, so
    // each face's terms against all faces are formed once, in the faces' lanes, with the same products
    // and sums as in the general costing, and each neighbour's two are picked out of them.
    alignas(32) float normal[3][L];
    for (size_t g = 0; g < G; ++g) {
        _mm256_store_ps(normal[0] + 8 * g, nx[g]);
        _mm256_store_ps(normal[1] + 8 * g, ny[g]);
        _mm256_store_ps(normal[2] + 8 * g, nz[g]);
    }
    __m256 curvature[G];
    for (size_t g = 0; g < G; ++g) curvature[g] = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f), half = _mm256_set1_ps(0.5f);
#pragma GCC unroll 8
    for (uint32_t f = 0; f < L; ++f) {
        if (f == faceCount) break;  // at most L faces: unrolled, with a way out after each
        const __m256 fx = _mm256_broadcast_ss(&normal[0][f]), fy = _mm256_broadcast_ss(&normal[1][f]),
                     fz = _mm256_broadcast_ss(&normal[2][f]);
        __m256 term[G];
        for (size_t h = 0; h < G; ++h) {
            const __m256 d =
                _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(fx, nx[h]), _mm256_mul_ps(fy, ny[h])), _mm256_mul_ps(fz, nz[h]));
            term[h] = _mm256_min_ps(_mm256_mul_ps(_mm256_sub_ps(one, d), half), one);  // min(1, t)
        }
        for (size_t g = 0; g < G; ++g) {
            // min(1, ta, tb): a term that is not a number drops out here as it does in the general costing
            const __m256 m = _mm256_min_ps(pickLanes<G>(term, last[g]), pickLanes<G>(term, first[g]));
            curvature[g] = _mm256_max_ps(m, curvature[g]);  // starts at 0, which no term's minimum goes below
        }
    }

    // Each edge's length times its curvature plus the penalty; the first strictly cheapest below the
    // start value wins. The neighbours' positions are read sixteen bytes each (the last position has
    // one after it), two to a register, and transposed.
    const Vector3& vp = m_positions[vi];
    const __m256 vx = _mm256_set1_ps(vp.x), vy = _mm256_set1_ps(vp.y), vz = _mm256_set1_ps(vp.z);
    const __m256 inf = _mm256_set1_ps(std::numeric_limits<float>::infinity());
    __m256 cost[G];
    __m256 low = inf;
    for (size_t g = 0; g < G; ++g) {
        __m256 q[4];
        for (size_t k = 0; k < 4; ++k)
            q[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(&m_positions[neighbourAt(8 * g + k)].x)),
                                        _mm_loadu_ps(&m_positions[neighbourAt(8 * g + k + 4)].x), 1);
        const __m256 u0 = _mm256_unpacklo_ps(q[0], q[1]), u1 = _mm256_unpackhi_ps(q[0], q[1]);
        const __m256 u2 = _mm256_unpacklo_ps(q[2], q[3]), u3 = _mm256_unpackhi_ps(q[2], q[3]);
        const __m256 dx = _mm256_sub_ps(vx, _mm256_shuffle_ps(u0, u2, 0x44));
        const __m256 dy = _mm256_sub_ps(vy, _mm256_shuffle_ps(u0, u2, 0xEE));
        const __m256 dz = _mm256_sub_ps(vz, _mm256_shuffle_ps(u1, u3, 0x44));
        const __m256 len =
            _mm256_sqrt_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)), _mm256_mul_ps(dz, dz)));
        __m256 c = _mm256_mul_ps(len, curvature[g]);
        if (m_variant == Variant::Border) {
            c = _mm256_add_ps(c, _mm256_and_ps(_mm256_castsi256_ps(singleLanes[g]), _mm256_set1_ps(10000.0f)));
        } else if (m_variant == Variant::Silhouette) {
            c = _mm256_add_ps(c, _mm256_set1_ps(v.silhouette ? 100000.0f : 0.0f));
        }
        cost[g] = _mm256_blendv_ps(c, inf, _mm256_castsi256_ps(pastNeighbours[g]));
        low = _mm256_min_ps(low, cost[g]);
    }
    __m128 least = _mm_min_ps(_mm256_castps256_ps128(low), _mm256_extractf128_ps(low, 1));
    least = _mm_min_ps(least, _mm_movehl_ps(least, least));
    least = _mm_min_ss(least, _mm_shuffle_ps(least, least, 1));
    const float cheapest = _mm_cvtss_f32(least);
    float best = m_startCost;
    Index target = kNone;
    bool targetBorder = false;
    if (cheapest < best) {
        unsigned hits = 0;
        for (size_t g = 0; g < G; ++g)
            hits |= unsigned(_mm256_movemask_ps(_mm256_cmp_ps(cost[g], _mm256_set1_ps(cheapest), _CMP_EQ_OQ))) << (8 * g);
        const uint32_t i = uint32_t(std::countr_zero(hits));
        best = cheapest;
        target = nb[i];
        targetBorder = m_variant == Variant::Border && ((single >> i) & 1);
    }
    v.objdist = best;
    v.collapse = target;
    if (target != kNone) v.bBorderEdge = targetBorder;
    requeue(vi, v.objdist != oldCost);
    return true;
}
#endif

float EdgeCollapser::curvatureOver(const uint32_t* sides, size_t sideCount) const {
    // max over the faces f of min(1, (1 - f.s) / 2 over the sides s), each term as ComputeEdgeCollapseCost
    // forms it, so the result is the same float.
    const size_t faces = m_faceCount;
    const float* fx = m_normalX.data();
    const float* fy = m_normalY.data();
    const float* fz = m_normalZ.data();
#if defined(__SSE2__)
    if (sideCount == 1 || sideCount == 2) {
        // Four faces at a time over the padded normals: the same products, sums, minima and maxima in the
        // same order per face, so each term is the same float as the scalar one. Lanes past the last face
        // are cleared to 0, which the maximum (never below 0) ignores.
        const size_t a = sides[0], b = sides[sideCount - 1];
        const __m128 one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f);
        const __m128 ax = _mm_set1_ps(fx[a]), ay = _mm_set1_ps(fy[a]), az = _mm_set1_ps(fz[a]);
        const __m128 bx = _mm_set1_ps(fx[b]), by = _mm_set1_ps(fy[b]), bz = _mm_set1_ps(fz[b]);
        __m128 acc = _mm_setzero_ps();
        for (size_t f = 0; f < faces; f += 4) {
            const __m128 x = _mm_loadu_ps(fx + f), y = _mm_loadu_ps(fy + f), z = _mm_loadu_ps(fz + f);
            const __m128 da = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, ax), _mm_mul_ps(y, ay)), _mm_mul_ps(z, az));
            __m128 m = _mm_min_ps(_mm_mul_ps(_mm_sub_ps(one, da), half), one);  // min(1, ta)
            if (sideCount == 2) {
                const __m128 db = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, bx), _mm_mul_ps(y, by)), _mm_mul_ps(z, bz));
                m = _mm_min_ps(_mm_mul_ps(_mm_sub_ps(one, db), half), m);  // min(m, tb)
            }
            if (f + 4 > faces) m = _mm_and_ps(m, _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(kLaneMask[faces - f]))));
            acc = _mm_max_ps(m, acc);  // max(c, m)
        }
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, acc);
        return std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
    }
#endif
    float c = 0;
    for (size_t f = 0; f < faces; ++f) {
        float m = 1;
        for (size_t k = 0; k < sideCount; ++k) {
            const size_t sk = sides[k];
            m = std::min(m, (1 - (fx[f] * fx[sk] + fy[f] * fy[sk] + fz[f] * fz[sk])) * 0.5f);
        }
        c = std::max(c, m);
    }
    return c;
}

#if defined(__SSE2__)
namespace {

// The curvatures of every neighbour with one or two sides (see pairedCurvatures), over `groups` groups
// of four faces; a fixed G lets the compiler unroll the groups of the common small fans.
template <size_t G>
void pairCurvatures(const float* fx, const float* fy, const float* fz, size_t faces, size_t groups, size_t count,
                    const uint32_t* pairCount, const uint32_t* pairSides, float* terms, float* out) {
    const size_t ng = G ? G : groups;
    const size_t stride = 4 * ng;
    const __m128 one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f);
    // Lanes past the last face are cleared to 0, which the maximum (never below 0) ignores.
    const __m128 tail = faces % 4 == 0
                            ? _mm_castsi128_ps(_mm_set1_epi32(-1))
                            : _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(kLaneMask[faces % 4])));
    for (size_t s = 0; s < faces; ++s) {
        const __m128 sx = _mm_set1_ps(fx[s]), sy = _mm_set1_ps(fy[s]), sz = _mm_set1_ps(fz[s]);
        float* row = terms + s * stride;
        for (size_t g = 0; g < ng; ++g) {
            const __m128 x = _mm_loadu_ps(fx + 4 * g), y = _mm_loadu_ps(fy + 4 * g), z = _mm_loadu_ps(fz + 4 * g);
            const __m128 d = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, sx), _mm_mul_ps(y, sy)), _mm_mul_ps(z, sz));
            __m128 t = _mm_mul_ps(_mm_sub_ps(one, d), half);
            if (g + 1 == ng) t = _mm_and_ps(t, tail);
            _mm_storeu_ps(row + 4 * g, t);
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const float* ra = terms + pairSides[2 * i] * stride;
        const float* rb = terms + pairSides[2 * i + pairCount[i] - 1] * stride;
        __m128 acc = _mm_setzero_ps();
        for (size_t g = 0; g < ng; ++g) {
            __m128 m = _mm_min_ps(_mm_loadu_ps(ra + 4 * g), one);  // min(1, ta)
            m = _mm_min_ps(_mm_loadu_ps(rb + 4 * g), m);           // min(m, tb)
            acc = _mm_max_ps(m, acc);                              // max(c, m)
        }
        const __m128 pairs = _mm_max_ps(acc, _mm_movehl_ps(acc, acc));
        out[i] = _mm_cvtss_f32(_mm_max_ss(pairs, _mm_shuffle_ps(pairs, pairs, 1)));
    }
}

#if defined(PM_WIDE_LANES)
// All bits set in the first k of eight lanes when read from kWideMask + 8 - k.
alignas(32) constexpr uint32_t kWideMask[16] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, 0, 0, 0, 0, 0, 0, 0, 0};

// pairCurvatures over groups of eight faces, where the processor has them: the same operations per lane.
// A fixed G holds the normals in registers; 0 reads them per group, for fans of any size (a pole can
// have hundreds of faces).
template <size_t G>
__attribute__((target("avx"))) void pairCurvaturesWide(const float* fx, const float* fy, const float* fz,
                                                       size_t faces, size_t count, const uint32_t* pairCount,
                                                       const uint32_t* pairSides, float* terms, float* out) {
    const size_t groups = G ? G : (faces + 7) / 8;
    const size_t stride = 8 * groups;
    const __m256 one = _mm256_set1_ps(1.0f), half = _mm256_set1_ps(0.5f);
    const size_t inLast = faces - 8 * (groups - 1);
    const __m256 tail = _mm256_loadu_ps(reinterpret_cast<const float*>(kWideMask + 8 - inLast));
    constexpr size_t held = G ? G : 1;
    __m256 x[held], y[held], z[held];
    for (size_t g = 0; g < G; ++g) {
        x[g] = _mm256_loadu_ps(fx + 8 * g);
        y[g] = _mm256_loadu_ps(fy + 8 * g);
        z[g] = _mm256_loadu_ps(fz + 8 * g);
    }
    for (size_t s = 0; s < faces; ++s) {
        const __m256 sx = _mm256_broadcast_ss(fx + s), sy = _mm256_broadcast_ss(fy + s), sz = _mm256_broadcast_ss(fz + s);
        float* row = terms + s * stride;
        for (size_t g = 0; g < groups; ++g) {
            const size_t r = G ? g : 0;
            if constexpr (G == 0) {
                x[0] = _mm256_loadu_ps(fx + 8 * g);
                y[0] = _mm256_loadu_ps(fy + 8 * g);
                z[0] = _mm256_loadu_ps(fz + 8 * g);
            }
            const __m256 d = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(x[r], sx), _mm256_mul_ps(y[r], sy)),
                                           _mm256_mul_ps(z[r], sz));
            __m256 t = _mm256_mul_ps(_mm256_sub_ps(one, d), half);
            if (g + 1 == groups) t = _mm256_and_ps(t, tail);
            _mm256_storeu_ps(row + 8 * g, t);
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const float* ra = terms + pairSides[2 * i] * stride;
        const float* rb = terms + pairSides[2 * i + pairCount[i] - 1] * stride;
        __m256 acc = _mm256_setzero_ps();
        for (size_t g = 0; g < groups; ++g) {
            __m256 m = _mm256_min_ps(_mm256_loadu_ps(ra + 8 * g), one);  // min(1, ta)
            m = _mm256_min_ps(_mm256_loadu_ps(rb + 8 * g), m);           // min(m, tb)
            acc = _mm256_max_ps(m, acc);                                 // max(c, m)
        }
        __m128 half4 = _mm_max_ps(_mm256_castps256_ps128(acc), _mm256_extractf128_ps(acc, 1));
        half4 = _mm_max_ps(half4, _mm_movehl_ps(half4, half4));
        out[i] = _mm_cvtss_f32(_mm_max_ss(half4, _mm_shuffle_ps(half4, half4, 1)));
    }
}
#endif

}  // namespace
#endif

void EdgeCollapser::pairedCurvatures(size_t count) {
#if defined(__SSE2__)
    // Each neighbour's curvature only combines the terms (1 - f.s) / 2 of its one or two sides s with
    // every face f, and the same sides serve two neighbours each: the terms of every side with every
    // face are formed once, four faces at a time, with the products and sums in the order curvatureOver
    // uses (the products commute exactly), so each term is the same float. The minima and the maximum
    // then read them; the maximum starts at 0 and skips what the minima leave, so its order does not
    // change the result.
    const size_t faces = m_faceCount;
#if defined(PM_WIDE_LANES)
    if (faces <= 8 && wideLanes()) {  // the usual fan: its terms fit in a small local table
        alignas(32) float local[64];
        pairCurvaturesWide<1>(m_normalX.data(), m_normalY.data(), m_normalZ.data(), faces, count, m_pairCount.data(),
                              m_pairSides.data(), local, m_curvature.data());
        return;
    }
#endif
    const size_t groups = (faces + 3) / 4;
    if (m_terms.size() < faces * 4 * groups) m_terms.resize(faces * 4 * groups);
    const float *fx = m_normalX.data(), *fy = m_normalY.data(), *fz = m_normalZ.data();
    const uint32_t *pc = m_pairCount.data(), *ps = m_pairSides.data();
    float *terms = m_terms.data(), *out = m_curvature.data();
#if defined(PM_WIDE_LANES)
    if (faces <= 16 && wideLanes()) {
        if (m_terms.size() < faces * 16) m_terms.resize(faces * 16);
        terms = m_terms.data();
        if (faces <= 8)
            pairCurvaturesWide<1>(fx, fy, fz, faces, count, pc, ps, terms, out);
        else
            pairCurvaturesWide<2>(fx, fy, fz, faces, count, pc, ps, terms, out);
        return;
    }
    if (wideLanes()) {
        const size_t wide = 8 * ((faces + 7) / 8);
        if (m_terms.size() < faces * wide) m_terms.resize(faces * wide);
        pairCurvaturesWide<0>(fx, fy, fz, faces, count, pc, ps, m_terms.data(), out);
        return;
    }
#endif
    switch (groups) {
        case 1:
            pairCurvatures<1>(fx, fy, fz, faces, groups, count, pc, ps, terms, out);
            break;
        case 2:
            pairCurvatures<2>(fx, fy, fz, faces, groups, count, pc, ps, terms, out);
            break;
        case 3:
            pairCurvatures<3>(fx, fy, fz, faces, groups, count, pc, ps, terms, out);
            break;
        default:
            pairCurvatures<0>(fx, fy, fz, faces, groups, count, pc, ps, terms, out);
            break;
    }
#else
    for (size_t i = 0; i < count; ++i) m_curvature[i] = curvatureOver(m_pairSides.data() + 2 * i, m_pairCount[i]);
#endif
}

void EdgeCollapser::ComputeAllEdgeCollapseCosts() {
    // Every vertex is queued once: the heaps are built in one pass afterwards rather than by a push each.
    // Each corner of a face links the other two in corner order, none itself, each once: so a vertex's
    // neighbours, in order of first linking, are the other corners of its faces in face-list order.
    // Both lists are made just before the vertex is costed, which reads no other vertex's record.
    std::vector<Index> links(8);
    for (size_t vi = 0; vi < m_vertexCount; ++vi) {
        const Index* const faces = m_faceOf.get() + m_faceStart[vi];
        const uint32_t faceCount = m_faceStart[vi + 1] - m_faceStart[vi];
        Vertex& v = m_vertices.make(vi);
        if (faceCount != 0) {
            v.face.assign(faces, faceCount);
            if (links.size() < 2 * faceCount) links.resize(2 * faceCount);
            // Marks by vertex, told apart by the stamp; the vertex itself counts as seen. Written either
            // way, kept only when new: whether it is new is data, not a pattern.
            if (++m_stamp == 0) {  // wrapped: old marks could pass for new ones
                std::fill(m_slotMark.begin(), m_slotMark.end(), 0);
                m_stamp = 1;
            }
            const uint64_t seen = uint64_t(m_stamp) << 32;
            m_slotMark[vi] = seen;
            uint32_t n = 0;
            auto take = [&](Index c) {
                const bool fresh = m_slotMark[c] != seen;
                m_slotMark[c] = seen;
                links[n] = c;
                n += fresh;
            };
            // The two corners other than the vertex, in corner order; where it is named twice, the
            // vertex again in one of them, which is dropped as seen.
            for (uint32_t f = 0; f < faceCount; ++f) {
                const Index* const k = m_triangles[faces[f]].vertex;
                take(k[0] == vi ? k[1] : k[0]);
                take(k[2] == vi ? k[1] : k[2]);
            }
            v.neighbor.assign(links.data(), n);
        }
        ComputeEdgeCostAtVertex(static_cast<Index>(vi));
    }
    m_faceStart = {};
    m_faceOf.reset();
    m_all.make();
    m_inner.make();
    m_noTarget.make();
}

void Queue::reset(size_t vertices) {
    m_heap.assign(kPad, Entry{0});
    m_slot.assign(vertices, kNone);
    m_ordered = false;
}

// Four children per node: half the depth of a binary heap, and the four share a cache line.
size_t Queue::leastChild(const Entry* h, size_t first, size_t n) {
    if (first + 4 > n) {
        size_t best = first;
        for (size_t c = first + 1; c < n; ++c)
            if (h[c].key < h[best].key) best = c;
        return best;
    }
    // All four children: picked by selects, since which one is least is a coin toss.
    const size_t b01 = first + size_t(h[first + 1].key < h[first].key);
    const size_t b23 = first + 2 + size_t(h[first + 3].key < h[first + 2].key);
    return b01 + (b23 - b01) * size_t(h[b23].key < h[b01].key);
}

void Queue::up(size_t at, Entry e) {
    Entry* h = heap();
    while (at > 0) {
        const size_t parent = (at - 1) / 4;
        if (h[parent].key <= e.key) break;
        place(at, h[parent]);
        at = parent;
    }
    place(at, e);
}

void Queue::down(size_t at, Entry e) {
    const size_t n = size();
    Entry* h = heap();
    for (;;) {
        const size_t first = 4 * at + 1;
        if (first >= n) break;
        const size_t best = leastChild(h, first, n);
        if (e.key <= h[best].key) break;
        place(at, h[best]);
        at = best;
    }
    place(at, e);
}

void Queue::sink(Entry e) {
    // e, put at the top, nearly always sinks far: the hole is walked down along the least children
    // first (no comparison with e on the way), then e rises from there.
    const size_t n = size();
    Entry* h = heap();
    size_t at = 0;
    for (;;) {
        const size_t first = 4 * at + 1;
        if (first >= n) break;
        // The grandchildren's four lines are asked for while the children are compared: the walk
        // then waits on one fetch per level less. Only where all sixteen are in the heap: no pointer
        // past its end, and no more than one node a level goes without.
        if (16 * at + 20 < n)
            for (size_t k = 0; k < 4; ++k) prefetch(h + 16 * at + 5 + 4 * k);
        const size_t best = leastChild(h, first, n);
        place(at, h[best]);
        at = best;
    }
    up(at, e);
}

void Queue::insert(const Entry& e) {
    m_heap.push_back(e);
    if (m_ordered)
        up(size() - 1, e);
    else
        m_slot[e.vertex()] = Index(size() - 1);
}

void Queue::update(Index v, uint64_t key) {
    const size_t at = m_slot[v];
    const Entry e{key};
    if (!m_ordered)
        heap()[at] = e;
    else if (key < heap()[at].key)
        up(at, e);
    else
        down(at, e);
}

void Queue::erase(Index v) {
    const size_t at = m_slot[v];
    m_slot[v] = kNone;
    const Entry last = m_heap.back();
    m_heap.pop_back();
    if (at == size()) return;  // it was the last
    if (!m_ordered)
        place(at, last);
    else if (at == 0)
        sink(last);  // the usual case: the vertex just collapsed
    else if (last.key < heap()[at].key)
        up(at, last);
    else
        down(at, last);
}

void Queue::replaceTop(uint64_t key) { down(0, {key}); }

void Queue::make() {
    const size_t n = size();
    Entry* h = heap();
    if (n >= 2)
        for (size_t i = (n - 2) / 4 + 1; i-- > 0;) down(i, h[i]);
    else if (n == 1)
        place(0, h[0]);
    m_ordered = true;
}

// Inlined: every costing ends here, and most of the time nothing needs queueing.
__attribute__((always_inline)) inline void EdgeCollapser::requeue(Index vi, bool keyChanged) {
    Vertex& v = m_vertices[vi];
    const uint8_t was = v.queued;
    // The third generator needs the queue of all vertices only once every vertex is on a border.
    uint8_t in = 0;
    if (!v.removed) {
        in = kQueued;
        if (m_variant != Variant::Silhouette || m_allInUse) in |= kInAll;
        if (m_variant == Variant::Silhouette) {
            if (!v.silhouette) in |= kInInner;
            if (v.collapse == kNone) in |= kInNoTarget;
        }
    }
    const uint64_t key = keyOf(v.objdist, vi);
    const uint32_t high = uint32_t(key >> 32);  // orders as the key: the low half is vi either way
    // Entries stay right when nothing the choice reads has changed, and stay bounds when only the cost
    // has risen.
    if (was == in && (!keyChanged || (((in & kInAll) == 0 || high >= v.bound[0]) && ((in & kInInner) == 0 || high >= v.bound[1]))))
        return;
    v.queued = in;
    // A new entry is made at the cost, one kept moves only when its bound is above the cost.
    auto costed = [&](Queue& q, uint8_t bit, uint32_t& bound) {
        if (in & bit) {
            if (!(was & bit))
                q.insert({key});
            else if (high < bound)
                q.update(vi, key);
            else
                return;
            bound = high;
        } else if (was & bit) {
            q.erase(vi);
        }
    };
    costed(m_all, kInAll, v.bound[0]);
    costed(m_inner, kInInner, v.bound[1]);
    // The key there never changes.
    if ((in & kInNoTarget) && !(was & kInNoTarget))
        m_noTarget.insert({keyOf(0.0f, vi)});
    else if (!(in & kInNoTarget) && (was & kInNoTarget))
        m_noTarget.erase(vi);
}

Index EdgeCollapser::topCurrent(Queue& q, uint8_t queue, bool costed, bool fetchNext) {
    while (!q.empty()) {
        const Entry top = q.top();
        const Index v = top.vertex();
        if (costed) {
            // A bound below the vertex's cost: moved to the cost, and the next one looked at.
            const uint64_t key = keyOf(m_vertices[v].objdist, v);
            if (top.key < key) {
                q.replaceTop(key);
                m_vertices[v].bound[queue == kInInner] = uint32_t(key >> 32);
                continue;
            }
        }
        if (fetchNext) m_next = q.runnerUp();
        return v;
    }
    return kNone;
}

Index EdgeCollapser::MinimumCostEdge() {
    if (m_variant == Variant::Silhouette) {
        if (Index v = topCurrent(m_noTarget, kInNoTarget, false, false); v != kNone) return v;
        if (Index v = topCurrent(m_inner, kInInner, true, true); v != kNone) return v;
        if (m_minResolution == -1) m_minResolution = m_alive;
        if (!m_allInUse) {
            m_allInUse = true;
            for (size_t i = 0; i < m_vertexCount; ++i) {
                const Index v = static_cast<Index>(i);
                if (m_vertices[v].removed) continue;
                if (m_vertices[v].deferred)
                    ComputeEdgeCostAtVertex(v);
                else
                    requeue(v, false);
            }
        }
    }
    return topCurrent(m_all, kInAll, true, true);
}

void EdgeCollapser::deleteFace(Index ti, Index leaving) {
    Triangle& t = m_triangles[ti];
    t.removed = true;
    for (Index c : t.vertex)
        if (c != leaving) m_vertices[c].face.removeFirst(ti);
    for (int i = 0; i < 3; ++i) {
        const Index a = t.vertex[i], b = t.vertex[(i + 1) % 3];
        // Links to a vertex deleted right after are dropped by its deletion, with the same lists left.
        if (a == leaving || b == leaving) continue;
        unlinkIfApart(a, b);
    }
}

void EdgeCollapser::deleteVertex(Index ui) {
    // Each neighbour is listed once, so dropping them front first is one pass in list order.
    Vertex& u = m_vertices[ui];
    for (Index n : u.neighbor) m_vertices[n].neighbor.removeFirst(ui);
    u.neighbor.clear();
    u.removed = true;
    requeue(ui, false);
    --m_alive;
}

void EdgeCollapser::Collapse(Index ui, Index vi) {
    Vertex& u = m_vertices[ui];
    if (vi == kNone) {
        // Deleting u changes its neighbours' lists without a new costing: deferred ones are costed first.
        for (Index n : u.neighbor)
            if (m_vertices[n].deferred) {
                const bool inUse = m_allInUse;
                m_allInUse = true;  // no deferring again
                ComputeEdgeCostAtVertex(n);
                m_allInUse = inUse;
            }
        deleteVertex(ui);
        return;
    }
    m_ring.assign(u.neighbor.begin(), u.neighbor.end());
    // The collapse walks u's faces and its neighbours' lists, then the faces around every neighbour:
    // asking for them all at once lets the memory fetch them side by side instead of one after another.
    for (Index t : u.face) prefetch(&m_triangles[t]);
    for (Index n : m_ring) prefetchVertex(m_vertices[n]);
    // u's faces from the last: those on the edge to v deleted, then the others moved onto v, from the
    // last of those left. u's own list is not edited as it goes, since u leaves: each face visited is
    // then the last one left in it, and a face that names u twice is listed twice side by side, so
    // taking out either listing leaves the same list.
    const Index* faces = u.face.begin();
    for (size_t i = u.face.size(); i-- > 0;)
        if (m_triangles[faces[i]].HasVertex(vi)) deleteFace(faces[i], ui);
    for (size_t i = u.face.size(); i-- > 0;)
        if (!m_triangles[faces[i]].removed) ReplaceVertex(faces[i], ui, vi, true);
    u.face.clear();
    deleteVertex(ui);
    // The first eight face slots of each (a shorter list holds older, valid triangles past its end):
    // a fixed count, so no branch on the list lengths.
    for (Index n : m_ring) {
        const Index* faces = m_vertices[n].face.begin();
        for (size_t k = 0; k < 8; ++k) prefetch(&m_triangles[faces[k]]);
    }
    // The likely next collapse's record has arrived by now: its faces and neighbours are asked for
    // while this ring is costed.
    if (m_next != kNone) {
        const Vertex& next = m_vertices[m_next];
        const Index* nf = next.face.begin();
        const Index* nn = next.neighbor.begin();
        for (size_t k = 0; k < 8; ++k) {
            prefetch(&m_triangles[nf[k]]);
            prefetchVertex(m_vertices[nn[k]]);
        }
    }
    for (Index n : m_ring) ComputeEdgeCostAtVertex(n);
}

bool EdgeCollapser::run(const std::vector<Vector3>& vert, const std::vector<int32_t>& tri, std::vector<int32_t>& map,
                        std::vector<int32_t>& permutation, int32_t* outMinResolution, int32_t stopAt) {
    map.clear();
    permutation.clear();
    if (outMinResolution) *outMinResolution = 0;
    // Both checks run the whole list without a branch per entry (a coordinate that is not finite fails
    // the comparison too); the index named is looked for only when one is wrong.
    bool unfit = false;
    for (const Vector3& p : vert) {
        const float x = std::fabs(p.x), y = std::fabs(p.y), z = std::fabs(p.z);
        unfit |= !(x <= kLargestCoordinate) | !(y <= kLargestCoordinate) | !(z <= kLargestCoordinate);
    }
    if (unfit) {
        host::Log::warning(std::string(m_prefix) + ": positions are not finite or too large; no progressive mesh");
        return false;
    }
    uint32_t highest = 0;  // a negative index reads as a large one
    for (int32_t i : tri) highest = std::max(highest, uint32_t(i));
    if (!tri.empty() && highest >= vert.size())
        for (int32_t i : tri)
            if (i < 0 || size_t(i) >= vert.size()) {
                host::Log::warning(std::string(m_prefix) + ": index " + std::to_string(i) + " is outside the " +
                                   std::to_string(vert.size()) + " positions; no progressive mesh");
                return false;
            }
    if (tri.size() % 3 != 0)
        host::Log::warning(std::string(m_prefix) + ": " + std::to_string(tri.size() % 3) +
                           " trailing indices make no triangle; ignored");

    AddVertex(vert);
    AddFaces(tri);
    ComputeAllEdgeCollapseCosts();
    const size_t count = m_vertexCount;
    permutation.assign(count, 0);
    map.assign(count, 0);
    int32_t firstBorderLevel = -1;
    const int32_t last = std::clamp<int32_t>(stopAt, 0, static_cast<int32_t>(count));
    int32_t n = static_cast<int32_t>(count);
    for (; n > last; --n) {
        m_next = kNone;
        const Index vi = MinimumCostEdge();
        if (vi == kNone) break;  // cannot happen while vertices remain; kept as a guard against a hang
        if (m_next != kNone) prefetchVertex(m_vertices[m_next]);
        const Vertex& v = m_vertices[vi];
        if (m_variant == Variant::Border && firstBorderLevel == -1 && v.bBorderEdge) firstBorderLevel = n;
        permutation[vi] = n - 1;
        map[n - 1] = v.collapse != kNone ? static_cast<int32_t>(v.collapse) : -1;
        Collapse(vi, v.collapse);
    }
    // The vertices left by a stopped run, in input order: the lowest indices, standing for themselves.
    // A removed vertex has taken a place of n or above; one left still has the 0 it started with (read
    // here rather than its record, which would cost a fetch per vertex).
    if (n > 0) {
        int32_t next = 0;
        for (size_t i = 0; i < count; ++i)
            if (permutation[i] < n) {
                permutation[i] = next;
                map[next++] = -1;
            }
    }
    for (int32_t& e : map) e = e == -1 ? 0 : permutation[e];
    // Every entry must point below itself, or the reading rule would never end.
    for (size_t i = 1; i < map.size(); ++i)
        if (map[i] >= int32_t(i)) {
            host::Log::error(std::string(m_prefix) + ": map entry " + std::to_string(i) + " points at " +
                             std::to_string(map[i]) + "; set to 0");
            map[i] = 0;
        }
    if (m_variant == Variant::Border)
        host::Log::info("Total verts " + std::to_string(count) + " , minLOD " + std::to_string(firstBorderLevel));
    if (outMinResolution) *outMinResolution = m_minResolution == -1 ? 0 : m_minResolution;
    return true;
}

}  // namespace pm

void LODGen::ProgressiveMesh(const std::vector<Vector3>& vert, const std::vector<int32_t>& tri,
                             std::vector<int32_t>& map, std::vector<int32_t>& permutation, int32_t stopAt) {
    pm::EdgeCollapser(pm::Variant::Plain).run(vert, tri, map, permutation, nullptr, stopAt);
}

void LODGen2::ProgressiveMesh(const std::vector<Vector3>& vert, const std::vector<int32_t>& tri,
                              std::vector<int32_t>& map, std::vector<int32_t>& permutation, int32_t stopAt) {
    pm::EdgeCollapser(pm::Variant::Border).run(vert, tri, map, permutation, nullptr, stopAt);
}

void LODGen3::ProgressiveMesh(const std::vector<Vector3>& vert, const std::vector<int32_t>& tri,
                              std::vector<int32_t>& map, std::vector<int32_t>& permutation,
                              int32_t& outminresolution, int32_t stopAt) {
    min_resolution = -1;
    pm::EdgeCollapser(pm::Variant::Silhouette).run(vert, tri, map, permutation, &outminresolution, stopAt);
    min_resolution = outminresolution;
}

}  // namespace meshproc
