// Progressive meshes by minimum-cost edge collapse: the order in which vertices are removed, each onto a
// neighbour along its cheapest edge, and the map that says which earlier vertex stands in for each one.
// Any vertex count is then read by re-indexing the triangles (see MapVertex). The cost is the edge length
// times a curvature term from the face normals around the vertex.
//
// LODGen is the plain method, LODGen2 adds a penalty for border edges, LODGen3 keeps vertices of open
// borders to the end and reports the vertex count below which only they remain (the minimum resolution).
//
// The cheapest vertex is found through priority queues in which every vertex knows its entry, so a run
// costs O(n log n) and gives the same order as a scan over all vertices per step: lowest cost first,
// the lowest input index on ties.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/math/Math.h"

namespace meshproc {

using host::Vector3;

// The reading rule: index a of the permuted mesh reduced to fewer than mx vertices.
int32_t MapVertex(const std::vector<int32_t>& map, int32_t a, int32_t mx);
// Every triangle of permutedTris reduced with MapVertex; only those with three different corners kept,
// in input order.
std::vector<int32_t> reduceTriangles(const std::vector<int32_t>& map, const std::vector<int32_t>& permutedTris,
                                     int32_t mx);
// The vertex limit of a level keeping frac of the vertices: count x frac truncated, raised to the minimum
// resolution unless ignored.
int32_t levelVertexLimit(size_t count, float frac, int32_t minResolution, bool ignoreMinResolution = false);

namespace pm {

enum class Variant { Plain, Border, Silhouette };

// Vertices and triangles are named by their index in the generator's arrays (kNone for no vertex).
using Index = uint32_t;
constexpr Index kNone = ~Index(0);

// A list of indices that keeps its first N entries inside the owner: neighbour and face lists are a
// handful long, and keeping them beside their vertex saves a cache miss on every visit.
template <uint32_t N>
class IndexList {
public:
    IndexList() = default;
    IndexList(const IndexList&) = delete;  // m_data may point into the object itself
    IndexList& operator=(const IndexList&) = delete;
    ~IndexList() {
        if (m_data != m_inline) delete[] m_data;
    }

    const Index* begin() const { return m_data; }
    const Index* end() const { return m_data + m_size; }
    uint32_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Index operator[](size_t i) const { return m_data[i]; }
    Index front() const { return m_data[0]; }
#if defined(__SSE2__)
    // Bit i set when entry i is x, for lists of up to sixteen. Short lists are compared all at once,
    // without a branch per entry: the storage always has room for eight entries, and for sixteen once
    // it has outgrown the first eight; the bits of those past the end are dropped.
    unsigned shortMatches(Index x) const {
        const __m128i key = _mm_set1_epi32(static_cast<int>(x));
        auto bits = [&](size_t at) {
            const __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_data + at));
            return unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(lanes, key))));
        };
        unsigned hits = bits(0) | bits(4) << 4;
        if (m_size > 8) hits |= bits(8) << 8 | bits(12) << 12;
        return hits & ((1u << m_size) - 1);
    }
#endif
    // Place of the first x, or -1.
    int find(Index x) const {
#if defined(__SSE2__)
        if (m_size <= 16) {
            const unsigned hits = shortMatches(x);
            return hits ? std::countr_zero(hits) : -1;
        }
#endif
        for (uint32_t i = 0; i < m_size; ++i)
            if (m_data[i] == x) return static_cast<int>(i);
        return -1;
    }
    bool contains(Index x) const {
#if defined(__SSE2__)
        if (m_size <= 16) return shortMatches(x) != 0;
#endif
        return find(x) >= 0;
    }
    void push_back(Index x) {
        if (m_size == m_capacity) grow();
        m_data[m_size++] = x;
    }
    void addUnique(Index x) {
        // Whether x is new is data, not a pattern: it is written past the end either way (the slots
        // there hold stale values anyway) and counted in only when new.
        if (m_size == m_capacity) {
            if (contains(x)) return;
            grow();
        }
        const bool fresh = !contains(x);
        m_data[m_size] = x;
        m_size += fresh;
    }
    void removeFirst(Index x) {
#if defined(__SSE2__)
        if (m_size <= 8) {
            const unsigned hits = shortMatches(x);
            if (!hits) return;
            // The eight slots shifted down by one from the match on, in registers: no branch on the place.
            const __m128i at = _mm_set1_epi32(std::countr_zero(hits) - 1);
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_data));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_data + 4));
            const __m128i nextLow = _mm_or_si128(_mm_srli_si128(low, 4), _mm_slli_si128(high, 12));
            const __m128i nextHigh = _mm_srli_si128(high, 4);
            const __m128i takeLow = _mm_cmpgt_epi32(_mm_setr_epi32(0, 1, 2, 3), at);
            const __m128i takeHigh = _mm_cmpgt_epi32(_mm_setr_epi32(4, 5, 6, 7), at);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(m_data),
                             _mm_or_si128(_mm_and_si128(takeLow, nextLow), _mm_andnot_si128(takeLow, low)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(m_data + 4),
                             _mm_or_si128(_mm_and_si128(takeHigh, nextHigh), _mm_andnot_si128(takeHigh, high)));
            --m_size;
            return;
        }
#endif
        const int at = find(x);
        if (at < 0) return;
        for (uint32_t j = uint32_t(at) + 1; j < m_size; ++j) m_data[j - 1] = m_data[j];
        --m_size;
    }
    void clear() { m_size = 0; }
    // The n entries at from in place of the list's, in storage of the size push_back would have grown.
    // At least N entries must be readable at from: a short list takes all N, without a count.
    void assign(const Index* from, uint32_t n) {
        if (n <= N && m_data == m_inline) {
            for (uint32_t k = 0; k < N; ++k) m_inline[k] = from[k];
            m_size = n;
            return;
        }
        m_size = 0;  // nothing to keep when the storage grows
        if (n > m_capacity) grow(n);
        std::copy(from, from + n, m_data);
        m_size = n;
    }

private:
    // Room for at least `least` entries, doubling as often as that takes; the entries kept.
    void grow(uint32_t least = 0) {
        uint32_t cap = m_capacity * 2;
        while (cap < least) cap *= 2;
        Index* fresh = new Index[cap]();
        for (uint32_t i = 0; i < m_size; ++i) fresh[i] = m_data[i];
        if (m_data != m_inline) delete[] m_data;
        m_data = fresh;
        m_capacity = cap;
    }

    Index* m_data = m_inline;
    uint32_t m_size = 0, m_capacity = N;
    Index m_inline[N] = {};
};

// Storage that starts on a cache line.
template <typename T>
struct LineAllocator {
    using value_type = T;
    LineAllocator() = default;
    template <typename U>
    LineAllocator(const LineAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(64))); }
    void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t(64)); }
    template <typename U>
    bool operator==(const LineAllocator<U>&) const {
        return true;
    }
};

// Two cache lines per vertex: a collapse visits a ring of them, and each visit then costs two fetches.
struct alignas(64) Vertex {
    Vertex() = default;
    Vertex(const Vertex&) = delete;  // the lists may point into the vertex: vertices never move
    Vertex& operator=(const Vertex&) = delete;

    // Its position and input index are its index in the generator's arrays.
    float objdist = 0;          // cost of the cheapest collapse from here
    Index collapse = kNone;     // neighbour of that collapse; kNone when none
    bool bBorderEdge = false;   // LODGen2: the edge to collapse is a border edge

    // Bookkeeping of the queue, not of the method.
    bool removed = false;
    bool silhouette = false;  // HasSilhouetteEdge as of the last costing (it only changes then)
    bool deferred = false;    // a border vertex whose exact cost is worked out only when it is needed
    uint8_t queued = 0;       // the queues that hold an entry of it
    // The high halves of the keys of its entries in the queues of all and of inner vertices (the low
    // halves are its index), no larger than its cost: beside the cost, so that telling whether an entry
    // must move costs no further fetch.
    uint32_t bound[2] = {0, 0};

    IndexList<8> neighbor;  // share a live triangle; each once, in order of first linking
    IndexList<8> face;      // live triangles using this vertex, in order of attachment
};
static_assert(sizeof(Vertex) == 128);

// Half a cache line each, never split across two.
struct alignas(32) Triangle {
    Index vertex[3] = {kNone, kNone, kNone};
    Vector3 normal;
    bool removed = false;

    bool HasVertex(Index v) const { return (vertex[0] == v) | (vertex[1] == v) | (vertex[2] == v); }
};
static_assert(sizeof(Triangle) == 32);

// A queue entry: a key whose low half is the vertex it stands for. Eight bytes each: the heaps stay
// small in the cache.
struct Entry {
    uint64_t key;
    Index vertex() const { return Index(uint32_t(key)); }
};

// A four-way heap of entries, least key on top, at most one per vertex, and each vertex's place in it:
// an entry is moved or taken out where it is, so none is ever stale. The storage starts on a cache
// line and the heap three entries into it, so that the four children of every node share one line.
// Until make() the entries are kept in any order.
class Queue {
public:
    Queue() { reset(0); }
    void reset(size_t vertices);  // empty, unordered, for vertices 0 .. vertices - 1
    bool empty() const { return size() == 0; }
    size_t size() const { return m_heap.size() - kPad; }
    const Entry& top() const { return m_heap[kPad]; }
    bool holds(Index v) const { return m_slot[v] != kNone; }
    // The least of the top's children: the likely next top, or kNone.
    Index runnerUp() const {
        const size_t n = size();
        if (n < 2) return kNone;
        const Entry* h = heap();
        uint64_t best = h[1].key;
        for (size_t c = 2; c < 5 && c < n; ++c) best = std::min(best, h[c].key);
        return Index(uint32_t(best));
    }
    void insert(const Entry& e);              // of a vertex not held
    void update(Index v, uint64_t key);       // of a vertex held, to any key
    void erase(Index v);                      // of a vertex held
    void replaceTop(uint64_t key);            // the top's vertex, to a larger key
    void make();                              // ordered from here on

private:
    static size_t leastChild(const Entry* h, size_t first, size_t n);  // of the n entries
    void place(size_t at, const Entry& e) {
        heap()[at] = e;
        m_slot[e.vertex()] = Index(at);
    }
    void up(size_t at, Entry e);
    void down(size_t at, Entry e);
    void sink(Entry e);  // into the top's place
    static constexpr size_t kPad = 3;
    Entry* heap() { return m_heap.data() + kPad; }
    const Entry* heap() const { return m_heap.data() + kPad; }
    std::vector<Entry, LineAllocator<Entry>> m_heap;
    std::vector<Index> m_slot;  // by vertex: its entry's place, kNone when it has none
    bool m_ordered = false;
};

// One run of one generator; made per call of ProgressiveMesh.
class EdgeCollapser {
public:
    explicit EdgeCollapser(Variant variant);
    // False (warning, empty lists) for positions that are not finite or too large to cost, indices outside
    // the positions; a trailing partial triangle is ignored with a warning. Removals stop once stopAt
    // vertices are left (see LODGen3::ProgressiveMesh).
    bool run(const std::vector<Vector3>& vert, const std::vector<int32_t>& tri, std::vector<int32_t>& map,
             std::vector<int32_t>& permutation, int32_t* outMinResolution, int32_t stopAt = 0);

    void AddVertex(const std::vector<Vector3>& vert);
    void AddFaces(const std::vector<int32_t>& tri);
    void ComputeAllEdgeCollapseCosts();
    void ComputeEdgeCostAtVertex(Index v);
    float ComputeEdgeCollapseCost(Index u, Index v, bool& bBorderEdge);
    Index MinimumCostEdge();  // kNone when no vertex is left
    void Collapse(Index u, Index v);
    // leaving: a corner deleted right after, whose links and face list are left to that.
    void deleteFace(Index t, Index leaving = kNone);
    void deleteVertex(Index u);
    void ComputeNormal(Triangle& t) const;
    // voldLeaves: vold is deleted right after, and its links and face list are left to that.
    void ReplaceVertex(Index t, Index vold, Index vnew, bool voldLeaves = false);
    void RemoveIfNonNeighbor(Index v, Index n);
    void unlinkIfApart(Index a, Index b);  // RemoveIfNonNeighbor both ways
    bool shareFace(Index a, Index b) const;
    int CountTrisOnEdge(Index u, Index v) const;
    bool TriHasSilhouetteEdge(const Triangle& tri, Index u) const;
    bool HasSilhouetteEdge(Index u);  // uses per-vertex scratch counts

private:
    // Cost and index packed in one key that orders as (cost, index): the cost's bits made to sort as
    // unsigned numbers in the high half (both zeros read as +0), the index in the low half.
    static uint64_t keyOf(float cost, Index v) {
        uint32_t bits = std::bit_cast<uint32_t>(cost == 0 ? 0.0f : cost);
        bits = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
        return (uint64_t(bits) << 32) | v;
    }
    // The generator's queues hold each vertex at its cost, or at a bound below it: a cost that falls
    // moves the entry up, one that rises keeps the entry as a bound, which is moved to the cost only
    // when it surfaces, so a vertex costed again and again before it is near the top moves once.
    // Which queues hold an entry of a vertex (kQueued set while any does).
    static constexpr uint8_t kQueued = 1, kInAll = 2, kInInner = 4, kInNoTarget = 8;
    // The top of a queue, its bounds first moved up to their costs (costed: the queue's keys are costs);
    // kNone when the queue is empty.
    Index topCurrent(Queue& q, uint8_t queue, bool costed, bool fetchNext);
    // ComputeEdgeCostAtVertex for any fan: the usual fan is costed before it, by costUsualFan.
    [[gnu::noinline]] void costAnyFan(Index v);
    // Curvature of the costed vertex's edge whose sides are the given faces (indices into its face list).
    float curvatureOver(const uint32_t* sides, size_t sideCount) const;
    void pairedCurvatures(size_t count);  // every neighbour's, when each has one or two sides
    // The usual fan (up to 8 x G proper faces and neighbours, one or two faces on each edge) costed in
    // one pass over lanes of eight, with the same result as the general costing; false, having changed
    // nothing, for any other fan. Only where the processor has eight-lane integers.
#if defined(__x86_64__) && defined(__GNUC__)
    template <size_t G>
    __attribute__((target("avx2,popcnt"))) bool costUsualFan(Index v, float oldCost);
    // ComputeNormal for the faces in groups of eight; the number done.
    __attribute__((target("avx2"))) size_t faceNormalsInLanes();
#endif
    bool m_fanLanes = false;  // costUsualFan may be used
    // A border vertex with every edge shorter than kDeferLimit is deferred (its target stands in as
    // the first neighbour) and requeued: true. Else false, with nothing changed.
    bool deferBorderVertex(Index v, float oldCost);
    // Puts v in the queues its state calls for, at its cost; keyChanged: its cost is not the queued one.
    void requeue(Index v, bool keyChanged);
    Index m_next = kNone;   // the likely next choice, fetched ahead

    Variant m_variant;
    float m_startCost;
    // The vertex records: storage taken at once, each record made as its vertex is first costed, so that
    // it is written once, in order.
    class VertexStore {
    public:
        VertexStore() = default;
        VertexStore(const VertexStore&) = delete;
        VertexStore& operator=(const VertexStore&) = delete;
        ~VertexStore() { reset(0); }
        void reset(size_t count);  // room for count records, none made
        Vertex& make(size_t i);    // the records are made in order, each once
        Vertex& operator[](size_t i) const { return m_records[i]; }

    private:
        Vertex* m_records = nullptr;
        size_t m_made = 0;
    };
    VertexStore m_vertices;
    size_t m_vertexCount = 0;
    std::vector<Triangle> m_triangles;
    std::vector<Index> m_sides;                      // scratch of ComputeEdgeCollapseCost
    std::vector<uint32_t> m_sideStart;               // scratch of ComputeEdgeCostAtVertex: per neighbour
    std::vector<uint32_t> m_sideList;                //   the faces holding it, by place in the face list
    std::vector<int> m_faceSlots;                    //   and each face corner's neighbour slot
    std::vector<uint32_t> m_pairCount;               // or, in the common case, up to two faces per
    std::vector<uint32_t> m_pairSides;               //   neighbour
    std::vector<float> m_curvature;                  // per neighbour slot
    std::vector<float> m_terms;                      // scratch of pairedCurvatures: per side, per face
    std::vector<uint64_t> m_slotMark;                // by vertex: costing stamp << 32 | neighbour slot
    std::vector<int> m_scratch;                      // by vertex: edge counts of HasSilhouetteEdge
    std::vector<Index> m_ring;                       // scratch of Collapse: the removed vertex's neighbours
    // The costed vertex's face normals, followed by four zeros.
    std::vector<float> m_normalX, m_normalY, m_normalZ;
    size_t m_faceCount = 0;
    std::vector<Vector3> m_positions;                // by index, side by side: read for every edge length
    std::vector<uint32_t> m_faceStart;               // set-up: where each vertex's faces start in m_faceOf,
    std::unique_ptr<Index[]> m_faceOf;               //   and the faces of every vertex in turn
    uint32_t m_stamp = 0;                            // current costing, for the neighbour slots
    bool m_allInUse = false;                         // the third generator has reached its last rule
    Queue m_all, m_inner, m_noTarget;  // every vertex, the non-silhouette ones, those without a target
    int32_t m_alive = 0;
    int32_t m_minResolution = -1;
    const char* m_prefix;
};

}  // namespace pm

// stopAt: the fewest vertices any reading of the lists will ask for. The removals stop once that many
// are left, which saves their work when only the upper levels are wanted; the vertices left then take
// the lowest new indices in input order, with map entries of 0, so readings below stopAt come out
// empty. The lists read the same as those of the whole run at stopAt vertices or more. 0 (or less)
// runs the whole way down.
class LODGen {
public:
    using Vertex = pm::Vertex;
    using Triangle = pm::Triangle;
    void ProgressiveMesh(const std::vector<Vector3>& vert, const std::vector<int32_t>& tri, std::vector<int32_t>& map,
                         std::vector<int32_t>& permutation, int32_t stopAt = 0);
};

class LODGen2 {
public:
    using Vertex = pm::Vertex;
    using Triangle = pm::Triangle;
    // Also logs "Total verts <n> , minLOD <count at the first border collapse, or -1>".
    void ProgressiveMesh(const std::vector<Vector3>& vert, const std::vector<int32_t>& tri, std::vector<int32_t>& map,
                         std::vector<int32_t>& permutation, int32_t stopAt = 0);
};

class LODGen3 {
public:
    using Vertex = pm::Vertex;
    using Triangle = pm::Triangle;
    int32_t min_resolution = -1;
    // A run stopped at stopAt vertices reports a minimum resolution it has reached, else 0: one below
    // stopAt changes no reading at stopAt or more.
    void ProgressiveMesh(const std::vector<Vector3>& vert, const std::vector<int32_t>& tri, std::vector<int32_t>& map,
                         std::vector<int32_t>& permutation, int32_t& outminresolution, int32_t stopAt = 0);
};

}  // namespace meshproc
