#include "meshproc/ProgressiveMesh.h"

#include <algorithm>
#include <cmath>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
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
    std::vector<int32_t> out;
    out.reserve(permutedTris.size());
    for (size_t t = 0; t + 2 < permutedTris.size(); t += 3) {
        int32_t a = MapVertex(map, permutedTris[t], mx);
        int32_t b = MapVertex(map, permutedTris[t + 1], mx);
        int32_t c = MapVertex(map, permutedTris[t + 2], mx);
        if (a != b && b != c && a != c) out.insert(out.end(), {a, b, c});
    }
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

// A four-way heap: half the depth of a binary one, and the four children share a cache line.
template <typename E, typename After>
void heapSiftUp(std::vector<E>& h, size_t i, After after) {
    E x = h[i];
    while (i > 0) {
        size_t parent = (i - 1) / 4;
        if (!after(h[parent], x)) break;
        h[i] = h[parent];
        i = parent;
    }
    h[i] = x;
}

template <typename E, typename After>
void heapSiftDown(std::vector<E>& h, size_t i, After after) {
    const size_t n = h.size();
    E x = h[i];
    for (;;) {
        size_t first = 4 * i + 1;
        if (first >= n) break;
        size_t best = first;
        for (size_t c = first + 1; c < first + 4 && c < n; ++c)
            if (after(h[best], h[c])) best = c;
        if (!after(x, h[best])) break;
        h[i] = h[best];
        i = best;
    }
    h[i] = x;
}

template <typename E, typename After>
void heapPush(std::vector<E>& h, const E& e, After after) {
    h.push_back(e);
    heapSiftUp(h, h.size() - 1, after);
}

template <typename E, typename After>
void heapPopTop(std::vector<E>& h, After after) {
    h.front() = h.back();
    h.pop_back();
    if (!h.empty()) heapSiftDown(h, 0, after);
}

template <typename E, typename After>
void heapMake(std::vector<E>& h, After after) {
    if (h.size() < 2) return;
    for (size_t i = (h.size() - 2) / 4 + 1; i-- > 0;) heapSiftDown(h, i, after);
}

inline void prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

inline void prefetchVertex(const Vertex* v) {
    const char* p = reinterpret_cast<const char*>(v);
    for (size_t at = 0; at < sizeof(Vertex); at += 64) prefetch(p + at);
}

template <typename List, typename T>
void addUnique(List& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <typename List, typename T>
void removeFirst(List& list, const T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

}  // namespace

void Vertex::RemoveIfNonNeighbor(Vertex* n) {
    if (std::find(neighbor.begin(), neighbor.end(), n) == neighbor.end()) return;
    // A triangle is in the face list of each of its corners, so a shared triangle shows in either list:
    // the shorter one is searched (a fan vertex can hold hundreds).
    if (n->face.size() < face.size()) {
        for (const Triangle* t : n->face)
            if (t->HasVertex(this)) return;
    } else {
        for (const Triangle* t : face)
            if (t->HasVertex(n)) return;
    }
    removeFirst(neighbor, n);
}

void Triangle::ComputeNormal() {
    const Vector3 &p0 = vertex[0]->position, &p1 = vertex[1]->position, &p2 = vertex[2]->position;
    normal = Vector3::cross(p1 - p0, p2 - p1).normalized();
}

void Triangle::ReplaceVertex(Vertex* vold, Vertex* vnew, bool voldLeaves) {
    if (vold == vertex[0])
        vertex[0] = vnew;
    else if (vold == vertex[1])
        vertex[1] = vnew;
    else
        vertex[2] = vnew;
    removeFirst(vold->face, this);
    vnew->face.push_back(this);
    // These only drop links to vold. When vold is about to be deleted, its deletion drops every one
    // of them anyway (the links are kept symmetric), with the same lists left behind.
    if (!voldLeaves)
        for (Vertex* c : vertex) {
            vold->RemoveIfNonNeighbor(c);
            c->RemoveIfNonNeighbor(vold);
        }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            // A corner never lists itself, even on a degenerate triangle: the map must point downward.
            if (i != j && vertex[i] != vertex[j]) addUnique(vertex[i]->neighbor, vertex[j]);
    ComputeNormal();
}

EdgeCollapser::EdgeCollapser(Variant variant)
    : m_variant(variant),
      m_startCost(variant == Variant::Border ? 10000000.0f : 1000000.0f),
      m_prefix(variant == Variant::Plain ? "LODGen" : variant == Variant::Border ? "LODGen2" : "LODGen3") {}

void EdgeCollapser::AddVertex(const std::vector<Vector3>& vert) {
    m_vertexCount = vert.size();
    m_vertices = std::make_unique<Vertex[]>(m_vertexCount);
    for (size_t i = 0; i < vert.size(); ++i) {
        m_vertices[i].position = vert[i];
        m_vertices[i].id = static_cast<int32_t>(i);
    }
    m_positions = vert;
    m_slotMark.assign(m_vertexCount, 0);
    m_state.assign(m_vertexCount, State());
    m_alive = static_cast<int32_t>(vert.size());
}

void EdgeCollapser::AddFaces(const std::vector<int32_t>& tri) {
    m_triangles.resize(tri.size() / 3);
    for (size_t t = 0; t + 2 < tri.size(); t += 3) {
        int32_t a = tri[t], b = tri[t + 1], c = tri[t + 2];
        if (a == b || b == c || a == c)
            host::Log::info(std::string(m_prefix) + ": Degenerate face " + std::to_string(t / 3) + ", indices " +
                            std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
        Triangle& tr = m_triangles[t / 3];
        tr.vertex[0] = &m_vertices[a];
        tr.vertex[1] = &m_vertices[b];
        tr.vertex[2] = &m_vertices[c];
        tr.ComputeNormal();
        for (int i = 0; i < 3; ++i) {
            tr.vertex[i]->face.push_back(&tr);
            for (int j = 0; j < 3; ++j)
                if (j != i && tr.vertex[j] != tr.vertex[i]) addUnique(tr.vertex[i]->neighbor, tr.vertex[j]);
        }
    }
}

int EdgeCollapser::CountTrisOnEdge(const Vertex* u, const Vertex* v) {
    int n = 0;
    for (const Triangle* t : u->face)
        if (t->HasVertex(v)) ++n;
    return n;
}

bool EdgeCollapser::TriHasSilhouetteEdge(const Triangle* tri, const Vertex* u) {
    for (const Vertex* w : tri->vertex)
        if (w != u && CountTrisOnEdge(u, w) == 1) return true;
    return false;
}

bool EdgeCollapser::HasSilhouetteEdge(const Vertex* u) {
    // Counts the face-list entries of u holding each other corner in one pass, instead of a count per
    // corner of every face: the same answer in linear time (a pole of 250 faces is common).
    for (const Triangle* t : u->face)
        for (Vertex* w : t->vertex) w->scratch = 0;
    for (const Triangle* t : u->face)
        for (int j = 0; j < 3; ++j) {
            Vertex* w = t->vertex[j];
            bool repeated = (j > 0 && t->vertex[0] == w) || (j > 1 && t->vertex[1] == w);
            if (w != u && !repeated) ++w->scratch;
        }
    for (const Triangle* t : u->face)
        for (const Vertex* w : t->vertex)
            if (w != u && w->scratch == 1) return true;
    return false;
}

float EdgeCollapser::ComputeEdgeCollapseCost(Vertex* u, Vertex* v, bool& bBorderEdge) {
    float length = Vector3::distance(u->position, v->position);
    m_sides.clear();
    for (const Triangle* f : u->face)
        if (f->HasVertex(v)) m_sides.push_back(f);
    float curvature = 0;
    for (const Triangle* f : u->face) {
        float m = 1;
        for (const Triangle* s : m_sides) m = std::min(m, (1 - Vector3::dot(f->normal, s->normal)) * 0.5f);
        curvature = std::max(curvature, m);
    }
    float cost = length * curvature;
    bBorderEdge = false;
    if (m_variant == Variant::Border && m_sides.size() < 2) {
        bBorderEdge = true;
        cost += 10000.0f;
    } else if (m_variant == Variant::Silhouette && u->silhouette) {
        cost += 100000.0f;
    }
    return cost;
}

void EdgeCollapser::ComputeEdgeCostAtVertex(Vertex* v) {
    const float oldCost = v->objdist;
    const bool oldSilhouette = v->silhouette, oldNoTarget = v->collapse == nullptr;
    if (v->neighbor.empty()) {
        if (m_variant == Variant::Silhouette) v->silhouette = HasSilhouetteEdge(v);
        v->collapse = nullptr;
        v->objdist = kIsolatedCost;
    } else {
        // The same sums as ComputeEdgeCollapseCost per neighbour, with the faces that hold each neighbour
        // gathered in one pass over the faces rather than one pass per neighbour.
        const size_t count = v->neighbor.size();
        // The slot of each face corner in v's neighbour list, marked by vertex index in one dense array
        // (the neighbours themselves are scattered in memory); marks of earlier costings are told apart by
        // the stamp, so nothing needs clearing.
        if (++m_stamp == 0) {  // wrapped: old marks could pass for new ones
            std::fill(m_slotMark.begin(), m_slotMark.end(), 0);
            m_stamp = 1;
        }
        for (size_t i = 0; i < count; ++i) m_slotMark[indexOf(v->neighbor[i])] = (uint64_t(m_stamp) << 32) | i;
        auto slotOf = [&](const Vertex* w) -> int {
            const uint64_t mark = m_slotMark[indexOf(w)];
            return uint32_t(mark >> 32) == m_stamp ? static_cast<int>(uint32_t(mark)) : -1;
        };
        if (m_pairCount.size() < count) {
            m_pairCount.resize(count);
            m_pairSides.resize(2 * count);
        }
        const size_t faceCount = v->face.size();
        bool strangers = false;  // corners that are not neighbours (only after isolated removals)
        // The common case first: proper triangles, every corner a neighbour, every edge on one or two of
        // them. The sides of each edge are then kept as a pair, in face-list order.
        bool paired = true;
        {
            uint32_t* const pairCount = m_pairCount.data();
            uint32_t* const pairSides = m_pairSides.data();
            std::fill(pairCount, pairCount + count, 0u);
            Triangle* const* const faces = v->face.begin();
            for (size_t f = 0; f < faceCount; ++f) {
                const Triangle* t = faces[f];
                const Vertex *a = t->vertex[0], *b = t->vertex[1], *c = t->vertex[2];
                if (a == b || b == c || a == c || (a != v && b != v && c != v)) {
                    paired = false;
                    break;
                }
                const Vertex* o1 = a == v ? b : a;
                const Vertex* o2 = c == v ? b : c;
                const int s1 = slotOf(o1), s2 = slotOf(o2);
                if (s1 < 0 || s2 < 0 || pairCount[s1] == 2 || pairCount[s2] == 2) {
                    paired = false;
                    break;
                }
                pairSides[2 * s1 + pairCount[s1]++] = static_cast<uint32_t>(f);
                pairSides[2 * s2 + pairCount[s2]++] = static_cast<uint32_t>(f);
            }
            for (size_t i = 0; i < count && paired; ++i) paired = pairCount[i] != 0;
        }
        if (!paired) {
            m_sideStart.assign(count + 2, 0);
            m_faceSlots.resize(faceCount * 3);
            for (size_t f = 0; f < faceCount; ++f) {
                const Triangle* t = v->face[f];
                for (int j = 0; j < 3; ++j) {
                    const Vertex* w = t->vertex[j];
                    bool repeated = (j > 0 && t->vertex[0] == w) || (j > 1 && t->vertex[1] == w);
                    int slot = -1;
                    if (w != v && !repeated) {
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
        auto sidesOf = [&](size_t i) -> const uint32_t* {
            return paired ? m_pairSides.data() + 2 * i : m_sideList.data() + m_sideStart[i];
        };
        if (m_variant == Variant::Silhouette) {
            // An edge used by exactly one face-list entry is an open border.
            bool open = false;
            for (size_t i = 0; i < count && !open; ++i) open = sideCountOf(i) == 1;
            v->silhouette = strangers ? HasSilhouetteEdge(v) : open;
            // A border vertex is not chosen while inner vertices remain, and with every edge shorter than
            // the start value less the border penalty it is known to have a target: its exact cost is only
            // needed once all vertices are on a border, so it is worked out then, from the same state.
            if (v->silhouette && !strangers && !m_allInUse && !v->removed) {
                bool allShort = true;
                for (size_t i = 0; i < count && allShort; ++i)
                    allShort = Vector3::distance(v->position, m_positions[indexOf(v->neighbor[i])]) < kDeferLimit;
                if (allShort) {
                    v->deferred = true;
                    v->collapse = v->neighbor[0];
                    v->queued = false;
                    noteState(v);
                    return;
                }
            }
        }
        v->deferred = false;

        // Face normals side by side, padded to whole groups of four: a pole or a fan vertex has hundreds
        // of faces, visited once per neighbour.
        m_faceCount = faceCount;
        const size_t padded = (faceCount + 3) & ~size_t(3);
        m_normalX.resize(padded);
        m_normalY.resize(padded);
        m_normalZ.resize(padded);
        for (size_t f = 0; f < faceCount; ++f) {
            m_normalX[f] = v->face[f]->normal.x;
            m_normalY[f] = v->face[f]->normal.y;
            m_normalZ[f] = v->face[f]->normal.z;
        }
        for (size_t f = faceCount; f < padded; ++f) m_normalX[f] = m_normalY[f] = m_normalZ[f] = 0;
        m_curvature.resize(count);
        if (paired)
            pairedCurvatures(count);
        else
            for (size_t i = 0; i < count; ++i) m_curvature[i] = curvatureOver(sidesOf(i), sideCountOf(i));
        v->objdist = m_startCost;
        v->collapse = nullptr;
        for (size_t i = 0; i < count; ++i) {
            Vertex* n = v->neighbor[i];
            const size_t sideCount = sideCountOf(i);
            const float curvature = m_curvature[i];
            float c = Vector3::distance(v->position, m_positions[indexOf(n)]) * curvature;
            bool border = false;
            if (m_variant == Variant::Border && sideCount < 2) {
                border = true;
                c += 10000.0f;
            } else if (m_variant == Variant::Silhouette && v->silhouette) {
                c += 100000.0f;
            }
            if (c < v->objdist) {
                v->collapse = n;
                v->objdist = c;
                v->bBorderEdge = border;
            }
        }
    }
    noteState(v);
    if (v->removed) return;
    // Entries already queued stay right when nothing the choice reads has changed.
    if (v->queued && v->objdist == oldCost && v->silhouette == oldSilhouette && (v->collapse == nullptr) == oldNoTarget)
        return;
    v->queued = true;
    pushEntries(v);
}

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

void EdgeCollapser::pairedCurvatures(size_t count) {
#if defined(__SSE2__)
    // Each neighbour's curvature only combines the terms (1 - f.s) / 2 of its one or two sides s with
    // every face f, and the same sides serve two neighbours each: the terms of every side with every
    // face are formed once, four faces at a time, with the products and sums in the order curvatureOver
    // uses (the products commute exactly), so each term is the same float. The minima and the maximum
    // then read them; the maximum starts at 0 and skips what the minima leave, so its order does not
    // change the result. Lanes past the last face hold -1, below any maximum.
    const size_t faces = m_faceCount;
    const size_t padded = (faces + 3) & ~size_t(3);
    const float* fx = m_normalX.data();
    const float* fy = m_normalY.data();
    const float* fz = m_normalZ.data();
    if (m_terms.size() < faces * padded) m_terms.resize(faces * padded);
    float* const terms = m_terms.data();
    const __m128 one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f);
    for (size_t s = 0; s < faces; ++s) {
        const __m128 sx = _mm_set1_ps(fx[s]), sy = _mm_set1_ps(fy[s]), sz = _mm_set1_ps(fz[s]);
        float* row = terms + s * padded;
        for (size_t f = 0; f < padded; f += 4) {
            const __m128 x = _mm_loadu_ps(fx + f), y = _mm_loadu_ps(fy + f), z = _mm_loadu_ps(fz + f);
            const __m128 d = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, sx), _mm_mul_ps(y, sy)), _mm_mul_ps(z, sz));
            _mm_storeu_ps(row + f, _mm_mul_ps(_mm_sub_ps(one, d), half));
        }
        for (size_t f = faces; f < padded; ++f) row[f] = -1.0f;
    }
    const uint32_t* pairCount = m_pairCount.data();
    const uint32_t* pairSides = m_pairSides.data();
    for (size_t i = 0; i < count; ++i) {
        const float* ra = terms + pairSides[2 * i] * padded;
        const float* rb = terms + pairSides[2 * i + pairCount[i] - 1] * padded;
        __m128 acc = _mm_setzero_ps();
        for (size_t f = 0; f < padded; f += 4) {
            __m128 m = _mm_min_ps(_mm_loadu_ps(ra + f), one);  // min(1, ta)
            m = _mm_min_ps(_mm_loadu_ps(rb + f), m);           // min(m, tb)
            acc = _mm_max_ps(m, acc);                          // max(c, m)
        }
        const __m128 high = _mm_movehl_ps(acc, acc);
        const __m128 pairs = _mm_max_ps(acc, high);
        m_curvature[i] = _mm_cvtss_f32(_mm_max_ss(pairs, _mm_shuffle_ps(pairs, pairs, 1)));
    }
#else
    for (size_t i = 0; i < count; ++i) m_curvature[i] = curvatureOver(m_pairSides.data() + 2 * i, m_pairCount[i]);
#endif
}

void EdgeCollapser::ComputeAllEdgeCollapseCosts() {
    for (size_t i = 0; i < m_vertexCount; ++i) ComputeEdgeCostAtVertex(&m_vertices[i]);
}

void EdgeCollapser::pushHeap(Queue q, std::vector<Entry>& heap, const Entry& e) {
    // Stale entries only leave when they surface; once they outnumber the live vertices a few times
    // over, they are swept out so the heap stays small enough for the cache. The order is the same.
    if (heap.size() > 4 * size_t(m_alive) + 1024) {
        heap.erase(std::remove_if(heap.begin(), heap.end(), [&](const Entry& x) { return !isCurrent(q, x); }), heap.end());
        heapMake(heap, EntryAfter());
    }
    heapPush(heap, e, EntryAfter());
}

void EdgeCollapser::pushEntries(const Vertex* v) {
    Entry e{v->objdist, v->id};
    // The third generator needs the queue of all vertices only once every vertex is on a border.
    if (m_variant != Variant::Silhouette || m_allInUse) pushHeap(Queue::All, m_all, e);
    if (m_variant != Variant::Silhouette) return;
    if (!v->collapse) pushHeap(Queue::NoTarget, m_noTarget, {0.0f, v->id});
    if (!v->silhouette) pushHeap(Queue::Inner, m_inner, e);
}

void EdgeCollapser::noteState(const Vertex* v) {
    State& s = m_state[indexOf(v)];
    s.objdist = v->objdist;
    s.removed = v->removed;
    s.silhouette = v->silhouette;
    s.noTarget = v->collapse == nullptr;
}

bool EdgeCollapser::isCurrent(Queue q, const Entry& e) const {
    const State& v = m_state[e.id()];
    if (v.removed) return false;
    switch (q) {
        case Queue::NoTarget:
            return v.noTarget;
        case Queue::Inner:
            return !v.silhouette && v.objdist == e.cost();
        case Queue::All:
            break;
    }
    return v.objdist == e.cost();
}

Vertex* EdgeCollapser::popCurrent(Queue q, std::vector<Entry>& heap) {
    while (!heap.empty()) {
        const Entry top = heap.front();
        if (isCurrent(q, top)) return &m_vertices[top.id()];
        heapPopTop(heap, EntryAfter());
    }
    return nullptr;
}

Vertex* EdgeCollapser::MinimumCostEdge() {
    if (m_variant == Variant::Silhouette) {
        if (Vertex* v = popCurrent(Queue::NoTarget, m_noTarget)) return v;
        if (Vertex* v = popCurrent(Queue::Inner, m_inner)) return v;
        if (m_minResolution == -1) m_minResolution = m_alive;
        if (!m_allInUse) {
            m_allInUse = true;
            for (size_t i = 0; i < m_vertexCount; ++i) {
                Vertex& v = m_vertices[i];
                if (v.removed) continue;
                if (v.deferred) ComputeEdgeCostAtVertex(&v);
                m_all.push_back({v.objdist, v.id});
            }
            heapMake(m_all, EntryAfter());
        }
    }
    return popCurrent(Queue::All, m_all);
}

void EdgeCollapser::deleteFace(Triangle* t) {
    t->removed = true;
    for (Vertex* c : t->vertex)
        if (c) removeFirst(c->face, t);
    for (int i = 0; i < 3; ++i) {
        Vertex* a = t->vertex[i];
        Vertex* b = t->vertex[(i + 1) % 3];
        if (a && b) {
            a->RemoveIfNonNeighbor(b);
            b->RemoveIfNonNeighbor(a);
        }
    }
}

void EdgeCollapser::deleteVertex(Vertex* u) {
    while (!u->neighbor.empty()) {
        Vertex* first = u->neighbor.front();
        removeFirst(first->neighbor, u);
        removeFirst(u->neighbor, first);
    }
    u->removed = true;
    noteState(u);
    --m_alive;
}

void EdgeCollapser::Collapse(Vertex* u, Vertex* v) {
    if (!v) {
        // Deleting u changes its neighbours' lists without a new costing: deferred ones are costed first.
        for (Vertex* n : u->neighbor)
            if (n->deferred) {
                const bool inUse = m_allInUse;
                m_allInUse = true;  // no deferring again
                ComputeEdgeCostAtVertex(n);
                m_allInUse = inUse;
            }
        deleteVertex(u);
        return;
    }
    const SmallList<Vertex, 8> tmp = u->neighbor;
    // The collapse walks u's faces and its neighbours' lists, then the faces around every neighbour:
    // asking for them all at once lets the memory fetch them side by side instead of one after another.
    for (const Triangle* t : u->face) prefetch(t);
    for (const Vertex* n : tmp) prefetchVertex(n);
    for (int i = static_cast<int>(u->face.size()) - 1; i >= 0; --i) {
        if (size_t(i) >= u->face.size()) continue;
        if (u->face[i]->HasVertex(v)) deleteFace(u->face[i]);
    }
    for (int i = static_cast<int>(u->face.size()) - 1; i >= 0; --i) {
        if (size_t(i) >= u->face.size()) continue;
        u->face[i]->ReplaceVertex(u, v, true);
    }
    deleteVertex(u);
    for (const Vertex* n : tmp)
        for (const Triangle* t : n->face) prefetch(t);
    for (Vertex* n : tmp) ComputeEdgeCostAtVertex(n);
}

bool EdgeCollapser::run(const std::vector<Vector3>& vert, const std::vector<int32_t>& tri, std::vector<int32_t>& map,
                        std::vector<int32_t>& permutation, int32_t* outMinResolution) {
    map.clear();
    permutation.clear();
    if (outMinResolution) *outMinResolution = 0;
    for (const Vector3& p : vert)
        if (!p.isFinite() || std::fabs(p.x) > kLargestCoordinate || std::fabs(p.y) > kLargestCoordinate ||
            std::fabs(p.z) > kLargestCoordinate) {
            host::Log::warning(std::string(m_prefix) + ": positions are not finite or too large; no progressive mesh");
            return false;
        }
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
    for (int32_t n = static_cast<int32_t>(count); n > 0; --n) {
        Vertex* v = MinimumCostEdge();
        if (!v) break;  // cannot happen while vertices remain; kept as a guard against a hang
        if (m_variant == Variant::Border && firstBorderLevel == -1 && v->bBorderEdge) firstBorderLevel = n;
        permutation[v->id] = n - 1;
        map[n - 1] = v->collapse ? v->collapse->id : -1;
        Collapse(v, v->collapse);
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
                             std::vector<int32_t>& map, std::vector<int32_t>& permutation) {
    pm::EdgeCollapser(pm::Variant::Plain).run(vert, tri, map, permutation, nullptr);
}

void LODGen2::ProgressiveMesh(const std::vector<Vector3>& vert, const std::vector<int32_t>& tri,
                              std::vector<int32_t>& map, std::vector<int32_t>& permutation) {
    pm::EdgeCollapser(pm::Variant::Border).run(vert, tri, map, permutation, nullptr);
}

void LODGen3::ProgressiveMesh(const std::vector<Vector3>& vert, const std::vector<int32_t>& tri,
                              std::vector<int32_t>& map, std::vector<int32_t>& permutation,
                              int32_t& outminresolution) {
    min_resolution = -1;
    pm::EdgeCollapser(pm::Variant::Silhouette).run(vert, tri, map, permutation, &outminresolution);
    min_resolution = outminresolution;
}

}  // namespace meshproc
