/*
 * Builds the five basic shapes in code and turns them into ready scene objects. Each shape
 * function fills a local Builder with vertices and triangles, then hands the arrays over to a
 * Mesh. The results sit in a cache inside primitiveMesh, so objects of one shape share one mesh.
 * createPrimitive then adds a filter, a renderer with its own material, and a collider looked up
 * by type name.
 */
#include "host/render/Primitives.h"

#include <cmath>

#include "host/core/World.h"
#include "host/render/Material.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"

namespace host {

namespace {

// The vectors v, n and uv run in parallel: add() appends to all three, so the index it returns is
// valid in each. finish() moves the arrays out, so a Builder makes one mesh.
struct Builder {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int32_t> tris;

    int add(Vector3 p, Vector3 normal, Vector2 t) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(t);
        return static_cast<int>(v.size()) - 1;
    }
    // Front faces are clockwise: (b - a) x (c - a) must point along `outward`.
    void tri(int a, int b, int c, Vector3 outward) {
        Vector3 face = Vector3::cross(v[b] - v[a], v[c] - v[a]);
        // Callers may pass corners in either order, since a triangle facing against `outward` gets
        // two of them swapped. A triangle without area gives a dot of 0 and keeps its order.
        if (Vector3::dot(face, outward) < 0) std::swap(b, c);
        tris.insert(tris.end(), {a, b, c});
    }
    std::shared_ptr<Mesh> finish(const char* name) {
        auto m = Mesh::create(name);
        m->setVertices(std::move(v));
        m->setNormals(std::move(n));
        m->setUV(0, std::move(uv));
        m->setTriangles(std::move(tris));
        // Comes last because the bounds depend on the vertices set above.
        m->recalculateBounds();
        return m;
    }
};

// A sphere split at the equator; each half's centre moves by +-halfGap along y, and the equator ring is
// doubled into a straight band between them (a capsule when halfGap > 0).
std::shared_ptr<Mesh> roundMesh(const char* name, float radius, float halfGap) {
    Builder b;
    const int rings = 16, segments = 24;
    const bool band = halfGap > 0;
    const int rows = rings + (band ? 1 : 0);  // rows of vertices minus one
    for (int i = 0; i <= rows; ++i) {
        bool upper = i <= rings / 2;
        // With a band, rows 8 and 9 both get ring 8, the equator: row 8 is shifted up by halfGap
        // and row 9 down. With radius 0.5 and halfGap 0.5 the capsule runs from y = -1 to y = 1.
        int ring = (band && !upper) ? i - 1 : i;
        float theta = mathf::PI * ring / rings;
        float yOffset = band ? (upper ? halfGap : -halfGap) : 0.0f;
        // One column more than there are segments: the last repeats the first position with u = 1
        // instead of 0, so the texture doesn't run backwards across the seam.
        for (int j = 0; j <= segments; ++j) {
            float phi = 2 * mathf::PI * j / segments;
            Vector3 dir{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            b.add(dir * radius + Vector3(0, yOffset, 0), dir,
                  {static_cast<float>(j) / segments, 1.0f - static_cast<float>(i) / rows});
        }
    }
    auto at = [&](int i, int j) { return i * (segments + 1) + j; };
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < segments; ++j) {
            int a = at(i, j), c = at(i + 1, j), d = at(i + 1, j + 1), e = at(i, j + 1);
            // Normals of two opposite corners add up to a direction out through the quad's middle,
            // which is enough for tri() to choose the winding.
            Vector3 out = b.n[a] + b.n[d];
            if (i != 0) b.tri(a, c, e, out);  // the pole rows would give slivers
            if (i != rows - 1) b.tri(e, c, d, out);
        }
    return b.finish(name);
}

std::shared_ptr<Mesh> cubeMesh() {
    Builder b;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (Vector3 n : normals) {
        // The top and bottom faces need another up vector: crossing a normal with a parallel one
        // gives zero, and the face would collapse.
        Vector3 up = std::fabs(n.y) > 0.5f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
        Vector3 u = Vector3::cross(n, up) * 0.5f, w = up * 0.5f, c = n * 0.5f;
        // Corners aren't shared between faces, so each face keeps its flat normal and the full 0
        // to 1 texture square. That makes 24 vertices for a cube of side 1.
        int i0 = b.add(c - u - w, n, {0, 0});
        int i1 = b.add(c - u + w, n, {0, 1});
        int i2 = b.add(c + u + w, n, {1, 1});
        int i3 = b.add(c + u - w, n, {1, 0});
        b.tri(i0, i1, i2, n);
        b.tri(i0, i2, i3, n);
    }
    return b.finish("Cube");
}

std::shared_ptr<Mesh> cylinderMesh() {
    Builder b;
    const int segments = 24;
    // h is half the height: the side runs from y = -1 to y = 1.
    const float r = 0.5f, h = 1.0f;
    for (int j = 0; j < segments; ++j) {
        float p0 = 2 * mathf::PI * j / segments, p1 = 2 * mathf::PI * (j + 1) / segments;
        Vector3 d0{std::cos(p0), 0, std::sin(p0)}, d1{std::cos(p1), 0, std::sin(p1)};
        float u0 = static_cast<float>(j) / segments, u1 = static_cast<float>(j + 1) / segments;
        // Neighbouring segments repeat the vertices on their common edge, but with the same radial
        // normal, so the side still shades as round.
        int a = b.add(d0 * r + Vector3(0, h, 0), d0, {u0, 1});
        int c = b.add(d0 * r - Vector3(0, h, 0), d0, {u0, 0});
        int e = b.add(d1 * r + Vector3(0, h, 0), d1, {u1, 1});
        int f = b.add(d1 * r - Vector3(0, h, 0), d1, {u1, 0});
        Vector3 out = d0 + d1;
        b.tri(a, c, e, out);
        b.tri(e, c, f, out);
        for (float y : {h, -h}) {  // caps
            Vector3 n{0, y > 0 ? 1.0f : -1.0f, 0};
            // Caps get vertices of their own because their normals point along y, not outwards;
            // reusing the side's would smooth the sharp rim away.
            int m = b.add({0, y, 0}, n, {0.5f, 0.5f});
            int q0 = b.add(d0 * r + Vector3(0, y, 0), n, {0.5f + d0.x * 0.5f, 0.5f + d0.z * 0.5f});
            int q1 = b.add(d1 * r + Vector3(0, y, 0), n, {0.5f + d1.x * 0.5f, 0.5f + d1.z * 0.5f});
            b.tri(m, q0, q1, n);
        }
    }
    return b.finish("Cylinder");
}

std::shared_ptr<Mesh> planeMesh() {
    Builder b;
    const int cells = 10;
    // 11 by 11 vertices enclose 10 by 10 cells of one unit, centred on the origin, and the texture
    // spans the whole plane once.
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            b.add({static_cast<float>(x) - 5.0f, 0, static_cast<float>(z) - 5.0f}, Vector3::up(),
                  {static_cast<float>(x) / cells, static_cast<float>(z) / cells});
    auto at = [&](int x, int z) { return z * (cells + 1) + x; };
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            b.tri(at(x, z), at(x, z + 1), at(x + 1, z + 1), Vector3::up());
            b.tri(at(x, z), at(x + 1, z + 1), at(x + 1, z), Vector3::up());
        }
    return b.finish("Plane");
}

}  // namespace

std::shared_ptr<Mesh> primitiveMesh(PrimitiveType type) {
    static std::shared_ptr<Mesh> cache[5];
    // A reference, so the assignments below fill the cache itself. The enum's value is the index
    // and must stay within 0 to 4.
    auto& slot = cache[static_cast<int>(type)];
    // A cached mesh can have been destroyed while the cache still holds its pointer; it is then
    // built anew.
    if (slot && !slot->isDestroyed()) return slot;
    switch (type) {
        case PrimitiveType::Sphere:
            slot = roundMesh("Sphere", 0.5f, 0.0f);
            break;
        case PrimitiveType::Capsule:
            slot = roundMesh("Capsule", 0.5f, 0.5f);
            break;
        case PrimitiveType::Cylinder:
            slot = cylinderMesh();
            break;
        case PrimitiveType::Cube:
            slot = cubeMesh();
            break;
        case PrimitiveType::Plane:
            slot = planeMesh();
            break;
    }
    return slot;
}

// Colliders belong to the physics part: they are made by type name, so the core does not include
// it, and a build without physics gets primitives without colliders.
static void addCollider(SceneObject& obj, const char* type, const std::shared_ptr<Mesh>& mesh = nullptr) {
    const TypeInfo* t = TypeRegistry::find(type);
    if (!t || !t->create) return;
    std::unique_ptr<Component> c = t->create();
    if (mesh)
        if (const FieldInfo* f = t->findField("sharedMesh")) f->set(static_cast<Object*>(c.get()), Value(mesh->handle()));
    obj.attach(std::move(c));
}

SceneObject* createPrimitive(PrimitiveType type) {
    SceneObject* obj = createObject(enumName(type));
    std::shared_ptr<Mesh> mesh = primitiveMesh(type);
    obj->addComponent<MeshFilter>().setSharedMesh(mesh);
    // The material is created for each object, unlike the mesh: changing it affects this object
    // alone, while editing the mesh changes every primitive of that shape.
    obj->addComponent<MeshRenderer>().setSharedMaterial(Material::create("Standard"));
    switch (type) {
        case PrimitiveType::Sphere:
            addCollider(*obj, "SphereCollider");
            break;
        case PrimitiveType::Capsule:
        case PrimitiveType::Cylinder:
            addCollider(*obj, "CapsuleCollider");
            break;
        case PrimitiveType::Cube:
            addCollider(*obj, "BoxCollider");
            break;
        case PrimitiveType::Plane:
            addCollider(*obj, "MeshCollider", mesh);
            break;
    }
    return obj;
}

}  // namespace host
