/*
 * Stores a triangle mesh's vertex channels and submeshes, and derives normals, bounds and combined
 * meshes from them. Positions go in first, because the channel and triangle setters compare their
 * input with the current vertex count and keep the old data when it does not match. Edits raise
 * m_revision, so code that caches mesh data can tell when to refresh. The smoothing solver works
 * on plain arrays: faceNormals computes unit face directions, positionGroups joins vertices at the
 * same place, and smoothNormals sums the faces around each corner.
 */
#include "host/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/core/Log.h"

namespace host {

namespace {

// Getters return references, so an absent channel needs a list that outlives the call; these empty
// ones serve that purpose.
const std::vector<Vector3> kNoVector3;
const std::vector<Vector4> kNoVector4;
const std::vector<Vector2> kNoVector2;
const std::vector<Color> kNoColor;
const std::vector<Color32> kNoColor32;
const std::vector<BoneWeight> kNoBoneWeight;
const std::vector<int32_t> kNoIndices;

// Sums and cross products run in double precision and are narrowed to float only in unitOrZero, so
// small or far-off triangles lose less to rounding.
struct DVec {
    double x = 0, y = 0, z = 0;
    DVec operator+(const DVec& o) const { return {x + o.x, y + o.y, z + o.z}; }
    DVec operator-(const DVec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    double dot(const DVec& o) const { return x * o.x + y * o.y + z * o.z; }
    DVec cross(const DVec& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double length() const { return std::sqrt(dot(*this)); }
};

DVec widen(Vector3 v) {
    return {v.x, v.y, v.z};
}

// Unit vector, or zero when the length is zero or not finite: the solver never hands out NaN.
Vector3 unitOrZero(const DVec& v) {
    double len = v.length();
    // Written as a negated comparison so that a NaN length fails it too; the second test catches
    // infinity.
    if (!(len > 1e-12) || !std::isfinite(len)) return Vector3::zero();
    return {static_cast<float>(v.x / len), static_cast<float>(v.y / len), static_cast<float>(v.z / len)};
}

// A face whose doubled area is below this share of its longest edge squared (an altitude a millionth of
// that edge) counts as zero-area: its direction says nothing about the surface around it.
constexpr double kSliver = 1e-6;

// Unit face normals, (b - a) x (c - a); zero for zero-area, non-finite or out-of-range triangles.
std::vector<DVec> faceNormals(const std::vector<Vector3>& positions, const std::vector<int32_t>& indices,
                              std::vector<char>& valid) {
    // Integer division drops one or two leftover indices: 7 indices give 2 triangles.
    size_t triCount = indices.size() / 3;
    std::vector<DVec> faces(triCount);
    // The flags are sized here, one per triangle, and stay 0 for each face skipped below, whose
    // normal stays zero.
    valid.assign(triCount, 0);
    size_t n = positions.size();
    for (size_t t = 0; t < triCount; ++t) {
        int32_t i0 = indices[3 * t], i1 = indices[3 * t + 1], i2 = indices[3 * t + 2];
        if (i0 < 0 || i1 < 0 || i2 < 0 || size_t(i0) >= n || size_t(i1) >= n || size_t(i2) >= n) continue;
        DVec a = widen(positions[i0]);
        DVec c = widen(positions[i1]) - a;
        DVec d = widen(positions[i2]) - a;
        DVec f = c.cross(d);
        double len = f.length();
        // The third edge, d - c, joins the second and third corners. The test is relative, so it
        // works at any scale: a right triangle with legs of 1 has len 1 against 2e-6 and passes,
        // while a base of 1 with a height of 1e-7 has len 1e-7 against about 1e-6 and is dropped.
        // Three equal corners give 0 > 0 and drop out too.
        double longest = std::max({c.dot(c), d.dot(d), (d - c).dot(d - c)});
        if (!(len > kSliver * longest) || !std::isfinite(len)) continue;
        faces[t] = {f.x / len, f.y / len, f.z / len};
        valid[t] = 1;
    }
    return faces;
}

// Position groups: vertices whose coordinates x 100000 round to the same integers share a group.
// Non-finite or huge coordinates (no integer key) keep a group of their own. Group ids follow the
// first vertex of each group, so the result does not depend on hashing.
std::vector<int32_t> positionGroups(const std::vector<Vector3>& positions, int32_t& groupCount) {
    // With this scale 0.123456 and 0.123464 both round to 12346 and share a group, while 0.123449
    // rounds to 12345 and does not. Close points on either side of a rounding edge therefore stay
    // apart.
    constexpr double kScale = 100000.0;
    // Just under the largest int64_t, about 9.22e18, so llround below cannot overflow.
    constexpr double kLimit = 9.0e18;
    struct Entry {
        int64_t k[3];
        int32_t group = -1;  // -1: empty slot
    };
    // A power of two lets the mask replace a modulo, and at least twice as many slots as positions
    // leaves an empty one to end each probe. 100 positions give 256 slots.
    size_t capacity = 16;
    while (capacity < positions.size() * 2) capacity <<= 1;
    std::vector<Entry> table(capacity);
    std::vector<int32_t> group(positions.size());
    groupCount = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        int64_t k[3];
        bool keyed = true;
        for (int a = 0; a < 3; ++a) {
            double s = static_cast<double>(positions[i][a]) * kScale;
            // Once one coordinate fails, keyed stays false and the remaining ones skip llround,
            // whose result would be unspecified for such values.
            keyed = keyed && std::isfinite(s) && std::abs(s) <= kLimit;
            k[a] = keyed ? std::llround(s) : 0;
        }
        if (!keyed) {
            // No table entry is made, so a later vertex with the same bad coordinates gets another
            // group.
            group[i] = groupCount++;
            continue;
        }
        // The hash only chooses where probing starts; the comparison of the three integers decides
        // equality. Unsigned arithmetic lets negative keys wrap in a defined way.
        uint64_t h = uint64_t(k[0]) * 0x9E3779B97F4A7C15ULL ^ uint64_t(k[1]) * 0xC2B2AE3D27D4EB4FULL ^
                     uint64_t(k[2]) * 0x165667B19E3779F9ULL;
        // The mask below keeps only low bits, so the high ones are folded into them first.
        h ^= h >> 29;
        for (size_t slot = h & (capacity - 1);; slot = (slot + 1) & (capacity - 1)) {
            Entry& e = table[slot];
            // Reaching an empty slot proves the key is new, because entries are not removed and
            // the probe would have met it earlier.
            if (e.group < 0) {
                e = {{k[0], k[1], k[2]}, groupCount++};
                group[i] = e.group;
                break;
            }
            if (e.k[0] == k[0] && e.k[1] == k[1] && e.k[2] == k[2]) {
                group[i] = e.group;
                break;
            }
        }
    }
    return group;
}

}  // namespace

// Works in two stages: it lists the valid faces touching each position group, then gives each
// triangle corner the sum of the listed faces within the angle of its own face. A vertex used by
// several triangles adds up their corner results.
std::vector<Vector3> smoothNormals(const std::vector<Vector3>& positions, const std::vector<int32_t>& indices,
                                   float angleDegrees) {
    std::vector<Vector3> out(positions.size(), Vector3::zero());
    std::vector<char> valid;
    std::vector<DVec> faces = faceNormals(positions, indices, valid);
    size_t triCount = faces.size();
    // Without triangles the zero normals are already the answer, and the grouping is skipped.
    if (triCount == 0) return out;

    size_t nv = positions.size();
    int32_t groupCount = 0;
    std::vector<int32_t> group = positionGroups(positions, groupCount);

    // Triangles of each group (each triangle once per group), as one packed list.
    std::vector<int32_t> start(size_t(groupCount) + 1, 0);
    // Remembers the last triangle counted for each group, so a tiny triangle with two corners
    // rounded into one group is listed there once.
    std::vector<int32_t> last(size_t(groupCount), -1);
    for (size_t t = 0; t < triCount; ++t) {
        if (!valid[t]) continue;
        for (int k = 0; k < 3; ++k) {
            int32_t g = group[indices[3 * t + k]];
            if (last[g] != int32_t(t)) {
                last[g] = int32_t(t);
                // Counts go one slot ahead so that the running sum below turns start[g] into the
                // beginning of group g.
                ++start[g + 1];
            }
        }
    }
    // Counts of 2, 0 and 3 become 0, 2, 2, 5: group 0 owns members 0 to 1, group 1 owns none and
    // group 2 owns 2 to 4.
    for (int32_t g = 0; g < groupCount; ++g) start[g + 1] += start[g];
    std::vector<int32_t> members(static_cast<size_t>(start[groupCount]));
    // Write positions that advance as members are stored; start itself must stay intact for the
    // lookups below.
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    // The second pass must repeat the first one's decisions. Without the reset, a group touched by
    // a single triangle would still carry its number, and that triangle would be left out.
    std::fill(last.begin(), last.end(), -1);
    for (size_t t = 0; t < triCount; ++t) {
        if (!valid[t]) continue;
        for (int k = 0; k < 3; ++k) {
            int32_t g = group[indices[3 * t + k]];
            if (last[g] != int32_t(t)) {
                last[g] = int32_t(t);
                members[fill[g]++] = int32_t(t);
            }
        }
    }

    // The threshold in single precision: 60 degrees gives exactly 0.5.
    double threshold =
        static_cast<float>(std::cos(static_cast<double>(angleDegrees) * (3.14159265358979323846 / 180.0)));
    // Kept per vertex, not per group, so two vertices at one position can end up with different
    // normals across a hard edge.
    std::vector<DVec> sum(positions.size());
    for (size_t t = 0; t < triCount; ++t) {
        int32_t i0 = indices[3 * t], i1 = indices[3 * t + 1], i2 = indices[3 * t + 2];
        // Tests the indices instead of valid[t], because zero-area faces with good indices must go
        // on and still give their corners a normal.
        if (i0 < 0 || i1 < 0 || i2 < 0 || size_t(i0) >= nv || size_t(i1) >= nv || size_t(i2) >= nv) continue;
        const DVec& own = faces[t];
        for (int k = 0; k < 3; ++k) {
            int32_t v = indices[3 * t + k];
            int32_t g = group[v];
            // A zero-area face adds nothing to others; its own corners take every face at their position.
            DVec corner;
            for (int32_t m = start[g]; m < start[g + 1]; ++m) {
                const DVec& f = faces[members[m]];
                // A zero-area face has a zero normal, whose dot product with anything is 0, so the
                // angle test would say nothing; the first condition bypasses it.
                if (!valid[t] || f.dot(own) >= threshold) corner = corner + f;
            }
            // Normalising before the sum gives each triangle corner equal weight at its vertex,
            // however many faces it gathered. Faces that cancel out give zero.
            Vector3 c = unitOrZero(corner);
            sum[v] = sum[v] + widen(c);
        }
    }
    for (size_t v = 0; v < positions.size(); ++v) out[v] = unitOrZero(sum[v]);
    return out;
}

// Moves the centre as a point and widens the extents separately, which gives the same box as
// transforming eight corners. Translation affects only the centre.
Bounds transformBounds(const Bounds& local, const Matrix4x4& m) {
    Vector3 c = m.multiplyPoint3x4(local.center);
    Vector3 e = local.extents;
    // Each world extent is the sum of the absolute matrix entries times the local extents.
    Vector3 we;
    // Turned 45 degrees about z, extents of (1, 1, 1) become about (1.414, 1.414, 1), since 0.707
    // + 0.707 adds up for x and y.
    for (int r = 0; r < 3; ++r) {
        float v = std::abs(m.at(r, 0)) * std::abs(e.x) + std::abs(m.at(r, 1)) * std::abs(e.y) +
                  std::abs(m.at(r, 2)) * std::abs(e.z);
        (r == 0 ? we.x : r == 1 ? we.y : we.z) = v;
    }
    Bounds b;
    b.center = c;
    b.extents = we;
    return b;
}

// The type is made on the first call and shared by later ones.
const TypeInfo& Mesh::staticType() {
    static const TypeInfo* info = makeAssetType("Mesh");
    return *info;
}

std::shared_ptr<Mesh> Mesh::create(std::string name) {
    auto m = std::make_shared<Mesh>();
    m->setName(std::move(name));
    return m;
}

// The copy starts with the same revision number as its source, so a cache has to compare the mesh
// as well as the revision.
std::shared_ptr<Mesh> Mesh::copy() const {
    return std::make_shared<Mesh>(*this);
}

// Leaves the name alone and raises the revision instead of resetting it, so an old cached number
// cannot match the emptied mesh.
void Mesh::clear() {
    ++m_revision;
    m_vertices.clear();
    m_normals.reset();
    m_tangents.reset();
    m_colors.reset();
    m_colors32.reset();
    for (auto& u : m_uv) u.reset();
    m_boneWeights.reset();
    m_bindPoses.clear();
    m_submeshes.clear();
    m_bounds = Bounds();
}

void Mesh::setVertices(std::vector<Vector3> v) {
    ++m_revision;
    // The sizes must be compared before the move below replaces the old list. With an equal count
    // the other channels stay, which lets positions be animated without setting them again.
    if (v.size() != m_vertices.size()) {
        m_normals.reset();
        m_tangents.reset();
        m_colors.reset();
        m_colors32.reset();
        for (auto& u : m_uv) u.reset();
        m_boneWeights.reset();
    }
    m_vertices = std::move(v);
    bool fits = true;
    // Growing from 24 to 30 vertices keeps the triangles. Shrinking to 8 while some index is 20
    // drops them in each submesh, not just in the one that fails.
    for (const auto& s : m_submeshes)
        for (int32_t i : s)
            if (size_t(i) >= m_vertices.size()) fits = false;
    if (!fits) {
        Log::error("Mesh '" + name() +
                   "': the triangles refer to vertices past the new vertex count; triangles dropped");
        // Empties the lists but keeps the submesh count, so submesh numbers stay usable in
        // setTriangles.
        for (auto& s : m_submeshes) s.clear();
    }
    recalculateBounds();
}

// Common path of the channel setters. A refusal leaves the earlier channel in place but has
// already raised the revision, which costs a cache one needless refresh.
template <typename C>
bool Mesh::setChannel(std::optional<std::vector<C>>& slot, std::vector<C>&& v, const char* what) {
    ++m_revision;
    // An empty list passes whatever the vertex count and makes the channel present but empty,
    // which differs from removing it.
    if (!v.empty() && v.size() != m_vertices.size()) {
        Log::error("Mesh '" + name() + "': " + std::to_string(v.size()) + " " + what + " for " +
                   std::to_string(m_vertices.size()) + " vertices; refused");
        return false;
    }
    slot = std::move(v);
    return true;
}

// Absent and present-but-empty look alike through this getter; hasNormals tells them apart. The
// other channel getters work the same way.
const std::vector<Vector3>& Mesh::normals() const {
    return m_normals ? *m_normals : kNoVector3;
}
bool Mesh::setNormals(std::vector<Vector3> n) {
    return setChannel(m_normals, std::move(n), "normals");
}
const std::vector<Vector4>& Mesh::tangents() const {
    return m_tangents ? *m_tangents : kNoVector4;
}
bool Mesh::setTangents(std::vector<Vector4> t) {
    return setChannel(m_tangents, std::move(t), "tangents");
}
const std::vector<Color>& Mesh::colors() const {
    return m_colors ? *m_colors : kNoColor;
}
bool Mesh::setColors(std::vector<Color> c) {
    return setChannel(m_colors, std::move(c), "colours");
}
const std::vector<Color32>& Mesh::colors32() const {
    return m_colors32 ? *m_colors32 : kNoColor32;
}
bool Mesh::setColors32(std::vector<Color32> c) {
    return setChannel(m_colors32, std::move(c), "colours");
}
const std::vector<BoneWeight>& Mesh::boneWeights() const {
    return m_boneWeights ? *m_boneWeights : kNoBoneWeight;
}
bool Mesh::setBoneWeights(std::vector<BoneWeight> w) {
    return setChannel(m_boneWeights, std::move(w), "bone weights");
}

bool Mesh::hasUV(int channel) const {
    return channel >= 0 && channel < MaxUVChannels && m_uv[channel].has_value();
}

const std::vector<Vector2>& Mesh::uv(int channel) const {
    return hasUV(channel) ? *m_uv[channel] : kNoVector2;
}

bool Mesh::setUV(int channel, std::vector<Vector2> uv) {
    // The range must be checked before m_uv is indexed to form the slot for setChannel.
    if (channel < 0 || channel >= MaxUVChannels) {
        Log::error("Mesh '" + name() + "': texture coordinate set " + std::to_string(channel) +
                   " is outside 0..3");
        return false;
    }
    return setChannel(m_uv[channel], std::move(uv), "texture coordinates");
}

void Mesh::removeUV(int channel) {
    ++m_revision;
    if (channel >= 0 && channel < MaxUVChannels) m_uv[channel].reset();
}

void Mesh::setSubMeshCount(int count) {
    ++m_revision;
    if (count < 0) {
        Log::error("Mesh '" + name() + "': submesh count " + std::to_string(count) + " refused");
        return;
    }
    // Shrinking drops the last submeshes with their triangles; the ones that remain are untouched.
    m_submeshes.resize(static_cast<size_t>(count));
}

const std::vector<int32_t>& Mesh::submeshTriangles(int submesh) const {
    if (submesh < 0 || submesh >= subMeshCount()) return kNoIndices;
    return m_submeshes[submesh];
}

std::vector<int32_t> Mesh::triangles() const {
    std::vector<int32_t> all;
    all.reserve(static_cast<size_t>(indexCount()));
    for (const auto& s : m_submeshes) all.insert(all.end(), s.begin(), s.end());
    return all;
}

int Mesh::indexCount() const {
    size_t n = 0;
    for (const auto& s : m_submeshes) n += s.size();
    return static_cast<int>(n);
}

// Checks the whole list before the callers store anything, so a refused list changes no triangles.
// An empty list passes, which is how a submesh can be emptied.
bool Mesh::indicesFit(const std::vector<int32_t>& indices, const char* what) const {
    if (indices.size() % 3 != 0) {
        Log::error("Mesh '" + name() + "': " + what + ": " + std::to_string(indices.size()) +
                   " indices are not whole triangles; refused");
        return false;
    }
    for (int32_t i : indices)
        if (i < 0 || size_t(i) >= m_vertices.size()) {
            // The count is made signed before subtracting, so a mesh without vertices reports
            // 0..-1 instead of a huge number.
            Log::error("Mesh '" + name() + "': " + what + ": index " + std::to_string(i) + " is outside 0.." +
                       std::to_string(static_cast<int64_t>(m_vertices.size()) - 1) + "; refused");
            return false;
        }
    return true;
}

// Fills an existing submesh only; setSubMeshCount has to make room first.
bool Mesh::setTriangles(std::vector<int32_t> indices, int submesh) {
    ++m_revision;
    if (submesh < 0 || submesh >= subMeshCount()) {
        Log::error("Mesh '" + name() + "': submesh " + std::to_string(submesh) + " is out of range (count " +
                   std::to_string(subMeshCount()) + "); refused");
        return false;
    }
    if (!indicesFit(indices, "setTriangles")) return false;
    m_submeshes[submesh] = std::move(indices);
    return true;
}

bool Mesh::setTriangles(std::vector<int32_t> indices) {
    ++m_revision;
    if (!indicesFit(indices, "setTriangles")) return false;
    // Replaces however many submeshes there were with this single one.
    m_submeshes.assign(1, std::move(indices));
    return true;
}

// Does not raise the revision itself; callers that change vertices do so.
void Mesh::recalculateBounds() {
    bool any = false;
    Vector3 lo, hi;
    for (const Vector3& v : m_vertices) {
        // Skipped so that one broken vertex cannot spoil the box of the others.
        if (!v.isFinite()) continue;
        if (!any) {
            lo = hi = v;
            any = true;
        } else {
            lo = Vector3::min(lo, v);
            hi = Vector3::max(hi, v);
        }
    }
    m_bounds = Bounds();
    if (any) m_bounds.setMinMax(lo, hi);
}

// The cross product's length is twice the triangle's area, so larger faces pull a shared vertex
// further towards their direction. Indices are used unchecked because the setters keep them within
// the vertex count. Vertices used by no triangle get zero.
void Mesh::recalculateNormals() {
    ++m_revision;
    std::vector<int32_t> all = triangles();
    std::vector<DVec> sum(m_vertices.size());
    for (size_t t = 0; t + 2 < all.size(); t += 3) {
        DVec a = widen(m_vertices[all[t]]);
        DVec f = (widen(m_vertices[all[t + 1]]) - a).cross(widen(m_vertices[all[t + 2]]) - a);
        if (!std::isfinite(f.length())) continue;
        for (int k = 0; k < 3; ++k) sum[all[t + k]] = sum[all[t + k]] + f;  // area-weighted
    }
    std::vector<Vector3> n(m_vertices.size());
    for (size_t v = 0; v < n.size(); ++v) n[v] = unitOrZero(sum[v]);
    m_normals = std::move(n);
}

void Mesh::recalculateNormals(float angleDegrees) {
    ++m_revision;
    m_normals = smoothNormals(m_vertices, triangles(), angleDegrees);
}

// Gathers the result in local lists and replaces this mesh only at the end, so an instance may
// refer to this very mesh. Unusable instances are skipped and make the result false, yet the rest
// are still combined.
bool Mesh::combineMeshes(const std::vector<CombineInstance>& instances, bool mergeSubmeshes) {
    ++m_revision;
    std::vector<Vector3> pos, nrm;
    std::vector<Vector4> tan;
    std::vector<Vector2> uv0;
    std::vector<std::vector<int32_t>> subs;
    bool allNormals = true, allTangents = true, allUV = true, allUsed = true;
    for (const CombineInstance& inst : instances) {
        const Mesh* m = inst.mesh.get();
        if (!m) {
            Log::warning("Mesh '" + name() + "': combine skips an instance without a mesh");
            allUsed = false;
            continue;
        }
        if (inst.subMeshIndex < 0 || inst.subMeshIndex >= m->subMeshCount()) {
            Log::error("Mesh '" + name() + "': combine: submesh " + std::to_string(inst.subMeshIndex) +
                       " is out of range for mesh '" + m->name() + "'");
            allUsed = false;
            continue;
        }
        // Shifts this instance's indices past the vertices already gathered: after 24 vertices,
        // index 5 becomes 29.
        int32_t offset = static_cast<int32_t>(pos.size());
        // Normals need the inverse transpose to stay perpendicular under uneven scale. With a
        // scale of (2, 1, 1), the normal (1, 1, 0) becomes (0.5, 1, 0) before normalising.
        Matrix4x4 normalMatrix = inst.transform.inverse().transposed();
        size_t n = m->m_vertices.size();
        // One used instance without a channel drops that channel from the result. Skipped
        // instances have no say, as they left the loop above.
        allNormals = allNormals && m->hasNormals();
        allTangents = allTangents && m->hasTangents();
        allUV = allUV && m->hasUV(0) && m->uv(0).size() == n;
        for (size_t i = 0; i < n; ++i) {
            pos.push_back(inst.transform.multiplyPoint3x4(m->m_vertices[i]));
            // Zeros fill the gaps so that the list keeps one entry per vertex.
            nrm.push_back(i < m->normals().size() ? normalMatrix.multiplyVector(m->normals()[i]).normalized()
                                                  : Vector3::zero());
            Vector4 t = i < m->tangents().size() ? m->tangents()[i] : Vector4();
            // Tangents lie along the surface, so they take the plain transform; w is passed on
            // unchanged.
            Vector3 td = inst.transform.multiplyVector(Vector3(t)).normalized();
            tan.push_back({td.x, td.y, td.z, t.w});
            uv0.push_back(i < m->uv(0).size() ? m->uv(0)[i] : Vector2::zero());
        }
        // Skipped instances add no submesh, so with mergeSubmeshes false the submesh numbers can
        // fall behind the instance numbers.
        if (!mergeSubmeshes || subs.empty()) subs.emplace_back();
        // Only the chosen submesh's triangles are taken, although the loop above added the source
        // mesh's whole vertex list.
        for (int32_t i : m->m_submeshes[inst.subMeshIndex]) subs.back().push_back(i + offset);
    }
    // Must follow the loop, which may read this mesh. It also drops colours, bone weights, bind
    // poses and the texture coordinate sets above 0.
    clear();
    m_vertices = std::move(pos);
    if (allNormals) m_normals = std::move(nrm);
    if (allTangents) m_tangents = std::move(tan);
    if (allUV) m_uv[0] = std::move(uv0);
    m_submeshes = std::move(subs);
    recalculateBounds();
    return allUsed;
}

}  // namespace host
