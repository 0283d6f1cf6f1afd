// Navigation sources: the triangles of navigation-static colliders and meshes in world space,
// and the checksum that tells whether a baked mesh was made from the same ones.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/core/Log.h"
#include "host/nav/NavWorld.h"
#include "host/physics/CharacterController.h"
#include "host/physics/Collider.h"
#include "host/physics/Rigidbody.h"
#include "host/physics/WheelCollider.h"
#include "host/render/MeshFilter.h"

namespace host {

namespace {

constexpr int kRoundSegments = 12;   // around a sphere or capsule
constexpr int kRoundRings = 6;       // pole to pole

// A matrix that turns space inside out (an odd number of negative scales) flips windings.
bool mirrors(const Matrix4x4& m) {
    Vector3 x = m.multiplyVector(Vector3::right()), y = m.multiplyVector(Vector3::up());
    return Vector3::dot(Vector3::cross(x, y), m.multiplyVector(Vector3::forward())) < 0;
}

class SourceWriter {
public:
    explicit SourceWriter(NavSource& out) : m_out(out) {}

    int vertex(Vector3 p) {
        if (!p.isFinite()) m_bad = true;
        m_out.verts.insert(m_out.verts.end(), {p.x, p.y, p.z});
        return static_cast<int>(m_out.verts.size() / 3) - 1;
    }
    void triangle(int a, int b, int c) { m_out.tris.insert(m_out.tris.end(), {a, b, c}); }
    // Drops what was written since `mark` when a point was not finite.
    void commit(size_t vertMark, size_t triMark, const SceneObject& o) {
        if (!m_bad) return;
        m_out.verts.resize(vertMark);
        m_out.tris.resize(triMark);
        m_bad = false;
        Log::warning("Navigation: the geometry of " + o.name() + " is not finite; left out of the mesh");
    }

    // A box of local centre and size under matrix m, faces wound outwards.
    void box(const Matrix4x4& m, Vector3 center, Vector3 size) {
        Vector3 h = Vector3(std::abs(size.x), std::abs(size.y), std::abs(size.z)) * 0.5f;
        int base = static_cast<int>(m_out.verts.size() / 3);
        for (int i = 0; i < 8; ++i)
            vertex(m.multiplyPoint3x4(center + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y,
                                                       (i & 4) ? h.z : -h.z)));
        // Corner i: bit 0 x, bit 1 y, bit 2 z. Each face as two triangles, outward by cross(b-a, c-a).
        static const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
        bool mirrored = mirrors(m);
        for (const auto& f : faces) {
            if (mirrored) {
                triangle(base + f[0], base + f[2], base + f[1]);
                triangle(base + f[0], base + f[3], base + f[2]);
            } else {
                triangle(base + f[0], base + f[1], base + f[2]);
                triangle(base + f[0], base + f[2], base + f[3]);
            }
        }
    }

    // A sphere (halfLength 0) or a capsule along local axis `axis`, in world space already.
    void round(Vector3 center, float radius, float halfLength, Vector3 axis) {
        Vector3 a = axis.normalized();
        Vector3 u = std::abs(a.y) < 0.99f ? Vector3::cross(a, Vector3::up()).normalized()
                                          : Vector3::cross(a, Vector3::right()).normalized();
        Vector3 v = Vector3::cross(u, a);
        int top = vertex(center + a * (halfLength + radius));
        int firstRing = top + 1;
        for (int ring = 1; ring < kRoundRings; ++ring) {
            float theta = static_cast<float>(M_PI) * ring / kRoundRings;
            float along = std::cos(theta) * radius + (ring * 2 < kRoundRings ? halfLength : -halfLength);
            float across = std::sin(theta) * radius;
            for (int s = 0; s < kRoundSegments; ++s) {
                float phi = 2.0f * static_cast<float>(M_PI) * s / kRoundSegments;
                vertex(center + a * along + (u * std::cos(phi) + v * std::sin(phi)) * across);
            }
        }
        int bottom = vertex(center - a * (halfLength + radius));
        auto at = [&](int ring, int s) { return firstRing + (ring - 1) * kRoundSegments + (s % kRoundSegments); };
        for (int s = 0; s < kRoundSegments; ++s) {
            triangle(top, at(1, s + 1), at(1, s));
            triangle(bottom, at(kRoundRings - 1, s), at(kRoundRings - 1, s + 1));
            for (int ring = 1; ring + 1 < kRoundRings; ++ring) {
                triangle(at(ring, s), at(ring, s + 1), at(ring + 1, s + 1));
                triangle(at(ring, s), at(ring + 1, s + 1), at(ring + 1, s));
            }
        }
        orientOutwards(firstRing - 1, center);
    }

    // A mesh's triangles under matrix m; a mirroring matrix turns their winding round.
    void mesh(const Matrix4x4& m, const Mesh& mesh) {
        int base = static_cast<int>(m_out.verts.size() / 3);
        for (const Vector3& p : mesh.vertices()) vertex(m.multiplyPoint3x4(p));
        std::vector<int32_t> tris = mesh.triangles();
        int n = mesh.vertexCount();
        bool mirrored = mirrors(m);
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            int a = tris[i], b = tris[i + 1], c = tris[i + 2];
            if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;   // the mesh's own fault; skip it
            if (mirrored) std::swap(b, c);
            triangle(base + a, base + b, base + c);
        }
    }

    void heightfield(const Matrix4x4& m, const HeightfieldCollider& hf) {
        int rows = hf.rows(), cols = hf.columns();
        if (rows < 2 || cols < 2) return;
        Vector3 size = hf.size();
        int base = static_cast<int>(m_out.verts.size() / 3);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                vertex(m.multiplyPoint3x4({size.x * c / (cols - 1), hf.heights()[r * cols + c] * size.y,
                                           size.z * r / (rows - 1)}));
        bool mirrored = mirrors(m);
        auto at = [&](int r, int c) { return base + r * cols + c; };
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = 0; c + 1 < cols; ++c) {
                // Up-facing: (x, z), (x, z+1), (x+1, z+1) turns clockwise seen from above.
                int a = at(r, c), b = at(r + 1, c), d = at(r + 1, c + 1), e = at(r, c + 1);
                if (mirrored) {
                    triangle(a, d, b);
                    triangle(a, e, d);
                } else {
                    triangle(a, b, d);
                    triangle(a, d, e);
                }
            }
    }

private:
    // Flips the triangles written after vertex `firstVertex` whose normal points at `center`.
    void orientOutwards(int firstVertex, Vector3 center) {
        const float* v = m_out.verts.data();
        for (size_t t = m_out.tris.size(); t >= 3; t -= 3) {
            int* tri = &m_out.tris[t - 3];
            if (tri[0] < firstVertex) break;
            Vector3 a(v[tri[0] * 3], v[tri[0] * 3 + 1], v[tri[0] * 3 + 2]);
            Vector3 b(v[tri[1] * 3], v[tri[1] * 3 + 1], v[tri[1] * 3 + 2]);
            Vector3 c(v[tri[2] * 3], v[tri[2] * 3 + 1], v[tri[2] * 3 + 2]);
            Vector3 n = Vector3::cross(b - a, c - a);
            if (Vector3::dot(n, (a + b + c) / 3.0f - center) < 0) std::swap(tri[1], tri[2]);
        }
    }

    NavSource& m_out;
    bool m_bad = false;
};

Vector3 absolute(Vector3 v) { return {std::abs(v.x), std::abs(v.y), std::abs(v.z)}; }

// A collider is a source when it is solid, enabled, and not carried by a moving body.
bool isSourceCollider(const Collider& c) {
    if (!c.isActiveAndEnabled() || c.isTrigger() || c.isDestroyed()) return false;
    if (dynamic_cast<const WheelCollider*>(&c) || dynamic_cast<const CharacterController*>(&c)) return false;
    Rigidbody* rb = c.attachedRigidbody();
    return !rb || rb->isKinematic();
}

void addCollider(SourceWriter& w, const Collider& c) {
    const Transform& t = c.transform();
    Matrix4x4 m = t.localToWorldMatrix();
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        w.box(m, box->center(), box->size());
    } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        Vector3 s = absolute(t.lossyScale());
        float r = std::abs(sphere->radius()) * std::max(s.x, std::max(s.y, s.z));
        w.round(t.transformPoint(sphere->center()), r, 0.0f, Vector3::up());
    } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
        Vector3 s = absolute(t.lossyScale());
        int d = cap->direction();
        float along = d == 0 ? s.x : d == 1 ? s.y : s.z;
        float across = d == 0 ? std::max(s.y, s.z) : d == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        float r = std::abs(cap->radius()) * across;
        float half = std::max(0.0f, std::abs(cap->height()) * along * 0.5f - r);
        Vector3 axis = d == 0 ? Vector3::right() : d == 1 ? Vector3::up() : Vector3::forward();
        w.round(t.transformPoint(cap->center()), r, half, t.transformDirection(axis));
    } else if (auto* mc = dynamic_cast<const MeshCollider*>(&c)) {
        if (mc->sharedMesh()) w.mesh(m, *mc->sharedMesh());
    } else if (auto* hf = dynamic_cast<const HeightfieldCollider*>(&c)) {
        w.heightfield(m, *hf);
    }
}

}  // namespace

NavSource gatherNavSources() {
    NavSource out;
    World* world = World::current();
    if (!world) return out;
    SourceWriter w(out);
    for (SceneObject* o : world->allObjects(false)) {
        if (!o->isStatic() || o->isPendingDestroy()) continue;
        size_t vertMark = out.verts.size(), triMark = out.tris.size();
        bool hasCollider = false;
        for (Collider* c : o->getComponents<Collider>()) {
            if (!isSourceCollider(*c)) continue;
            hasCollider = true;
            addCollider(w, *c);
        }
        if (!hasCollider)
            if (MeshFilter* mf = o->getComponent<MeshFilter>(); mf && mf->sharedMesh())
                w.mesh(o->transform().localToWorldMatrix(), *mf->sharedMesh());
        w.commit(vertMark, triMark, *o);
    }
    if (!out.tris.empty()) {
        Vector3 lo(INFINITY, INFINITY, INFINITY), hi(-INFINITY, -INFINITY, -INFINITY);
        for (size_t i = 0; i < out.verts.size(); i += 3) {
            Vector3 p(out.verts[i], out.verts[i + 1], out.verts[i + 2]);
            lo = Vector3::min(lo, p);
            hi = Vector3::max(hi, p);
        }
        out.bmin = lo;
        out.bmax = hi;
    }
    return out;
}

// FNV-1a over the settings and the triangles' coordinates: a bake matches only the sources it
// was made from, whatever order their objects come in is part of it too.
uint64_t navSourceChecksum(const NavSource& src, const NavMeshSettings& s) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    const float fields[] = {s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.cellSize, s.cellHeight};
    mix(fields, sizeof(fields));
    mix(&s.tileSize, sizeof(s.tileSize));
    for (int t : src.tris) {
        mix(&src.verts[static_cast<size_t>(t) * 3], sizeof(float) * 3);
    }
    return h;
}

}  // namespace host
