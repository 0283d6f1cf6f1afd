/*
 * Tests the data that rendering works from: meshes and their normals, materials, textures, and the
 * components that hold them on scene objects. Two helpers build a hard-edged cube and a seamed
 * sphere, which serve as input with known normals and bounds. Refused input is checked in pairs:
 * the call reports it in the log, and the earlier state is still there. The component tests follow
 * ownership, meaning what is shared, what is copied on first access and what a cloned object takes
 * along. They run in a World that the fixture creates anew for each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/LODGroup.h"
#include "host/render/Material.h"
#include "host/render/Mesh.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "host/render/Texture2D.h"

using namespace host;

namespace {

bool finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The order matters: the cube gets four vertices per face in this order, so vertex i belongs to
// face i / 4.
const Vector3 kCubeFaces[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// A unit cube with four own vertices per face (hard edges), faces wound clockwise seen from outside.
std::shared_ptr<Mesh> hardCube() {
    std::vector<Vector3> v;
    std::vector<int32_t> idx;
    for (const Vector3& f : kCubeFaces) {
        // Two axes in the face with u x w = f, so (b - a) x (c - a) of the first triangle points out.
        Vector3 u = std::abs(f.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        // With w = f x u the product u x w gives f back. For f = (0, 0, 1), u is (0, 1, 0), w is
        // (-1, 0, 0) and u x w is (0, 0, 1).
        Vector3 w = Vector3::cross(f, u);
        // Taken before the four corners are added, so it is the index of the face's first one: 8
        // for the third face.
        int32_t b = static_cast<int32_t>(v.size());
        Vector3 c = f * 0.5f;
        v.push_back(c - u * 0.5f - w * 0.5f);
        v.push_back(c + u * 0.5f - w * 0.5f);
        v.push_back(c + u * 0.5f + w * 0.5f);
        v.push_back(c - u * 0.5f + w * 0.5f);
        idx.insert(idx.end(), {b, b + 1, b + 2, b + 2, b + 3, b});
    }
    auto m = Mesh::create("cube");
    m->setVertices(v);
    EXPECT_TRUE(m->setTriangles(idx));
    return m;
}

// A latitude-longitude sphere whose seam column repeats the first one (same positions, other vertices).
std::shared_ptr<Mesh> uvSphere(int rings, int segments) {
    std::vector<Vector3> v;
    std::vector<int32_t> idx;
    for (int r = 0; r <= rings; ++r) {
        // The first and last rows shrink to the poles, where one triangle of each quad has
        // practically no area. The normal solver has to cope with those.
        float theta = 3.14159265f * float(r) / float(rings);
        for (int s = 0; s <= segments; ++s) {
            // The modulo gives the last column the angle 0 again, so its positions equal the first
            // column's bit for bit. The sine of a rounded full turn would be slightly off.
            float phi = 2.0f * 3.14159265f * float(s % segments) / float(segments);
            v.push_back({std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)});
        }
    }
    auto at = [&](int r, int s) { return int32_t(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
            idx.insert(idx.end(),
                       {at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s + 1), at(r + 1, s), at(r, s)});
    auto m = Mesh::create("sphere");
    m->setVertices(v);
    m->setTriangles(idx);
    return m;
}

TEST(Mesh, AbsentChannelDiffersFromEmptyAndOtherLengthsDropChannels) {
    auto m = Mesh::create("m");
    m->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_FALSE(m->hasUV(1));
    // Setting an empty list makes the channel present with no entries, which hasUV tells apart
    // from a channel that was never set.
    EXPECT_TRUE(m->setUV(1, {}));
    EXPECT_TRUE(m->hasUV(1));
    EXPECT_TRUE(m->uv(1).empty());
    EXPECT_TRUE(m->setNormals({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}));

    LogCapture log;
    EXPECT_FALSE(m->setNormals({{0, 0, 1}}));  // wrong length
    EXPECT_EQ(m->normals().size(), 3u);
    // Channel 4 is refused even though an empty list is accepted for channel 1, so the index is
    // checked on its own.
    EXPECT_FALSE(m->setUV(4, {}));
    EXPECT_EQ(log.count(LogLevel::Error), 2u);

    m->setVertices({{0, 0, 0}, {2, 0, 0}, {0, 3, 0}});  // same length keeps channels
    EXPECT_TRUE(m->hasNormals());
    // A fourth vertex no longer matches the three normals, so the per-vertex channels are dropped.
    // The bounds follow the new positions without a separate call: their maximum was (2, 3, 0)
    // before.
    m->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    EXPECT_FALSE(m->hasNormals());
    EXPECT_FALSE(m->hasUV(1));
    EXPECT_EQ(m->bounds().min(), Vector3(0, 0, 0));
    EXPECT_EQ(m->bounds().max(), Vector3(1, 1, 0));
}

TEST(Mesh, TrianglesAreRefusedOutOfRangeAndSubmeshesReplaceTheSingleList) {
    auto m = Mesh::create("m");
    m->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    ASSERT_TRUE(m->setTriangles({0, 1, 2}));
    EXPECT_EQ(m->subMeshCount(), 1);

    // With four vertices and one submesh, each case breaks one rule: index 4 is past the end, -1
    // is negative, two indices make no triangle, and submesh 3 does not exist. The earlier list
    // must survive all four.
    LogCapture log;
    struct Case {
        std::vector<int32_t> idx;
        int submesh;
    } bad[] = {{{0, 1, 4}, 0}, {{0, -1, 2}, 0}, {{0, 1}, 0}, {{0, 1, 2}, 3}};
    for (const Case& c : bad) EXPECT_FALSE(m->setTriangles(c.idx, c.submesh));
    EXPECT_EQ(log.count(LogLevel::Error), 4u);
    EXPECT_EQ(m->triangles(), (std::vector<int32_t>{0, 1, 2}));

    // Raising the count keeps the triangles of submesh 0. triangles() then joins the lists in
    // submesh order, and a submesh index beyond the count reads as empty.
    m->setSubMeshCount(2);
    ASSERT_TRUE(m->setTriangles({3, 2, 1}, 1));
    EXPECT_EQ(m->triangles(), (std::vector<int32_t>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(m->indexCount(), 6);
    EXPECT_TRUE(m->submeshTriangles(5).empty());

    // Fewer vertices than the triangles use drops the triangles instead of keeping bad indices.
    m->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_EQ(m->indexCount(), 0);
}

TEST(NormalSolver, CubeKeepsHardEdgesAtSixtyDegrees) {
    auto cube = hardCube();
    // Neighbouring cube faces meet at 90 degrees. A limit of 60 keeps them apart and every corner
    // has its face's normal, while the 100 used further down lets them blend.
    cube->recalculateNormals(60.0f);
    const auto& v = cube->vertices();
    const auto& n = cube->normals();
    ASSERT_EQ(n.size(), 24u);
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_TRUE(Vector3::approximately(n[i], kCubeFaces[i / 4], 1e-6f)) << i;
    // At 100 degrees every corner also takes the two other faces at its position: all three axes lean out.
    cube->recalculateNormals(100.0f);
    for (size_t i = 0; i < v.size(); ++i) {
        Vector3 m = cube->normals()[i];
        // Equal signs on an axis give a positive product, so all three being positive means the
        // normal leans outward the same way as its corner.
        EXPECT_TRUE(m.x * v[i].x > 0 && m.y * v[i].y > 0 && m.z * v[i].z > 0) << i;
        EXPECT_NEAR(m.magnitude(), 1.0f, 1e-5f);
    }
}

TEST(NormalSolver, SphereIsSmoothAcrossItsSeamAndPoles) {
    auto sphere = uvSphere(12, 16);
    // Rows lie 15 degrees apart and columns 22.5, so neighbouring faces stay well under the limit
    // and everything blends.
    sphere->recalculateNormals(60.0f);
    const auto& v = sphere->vertices();
    // On a unit sphere around the origin the position itself is the ideal normal. The 0.995 allows
    // about 5.7 degrees for the flat facets.
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_GT(Vector3::dot(sphere->normals()[i], v[i].normalized()), 0.995f) << i;
    // The two seam columns are distinct vertices at one position: they get one normal.
    EXPECT_EQ(sphere->normals()[17 * 5], sphere->normals()[17 * 5 + 16]);
}

TEST(NormalSolver, DegenerateAndNonFiniteTrianglesAddNothingAndNeverGiveNaN) {
    const float nan = std::nanf("");
    std::vector<Vector3> p = {{0, 0, 0},   {0, 1, 0}, {1, 0, 0},  // a real face, normal (0, 0, -1)
                              {0, 0, 0},   {0, 0, 0}, {0, 0, 0},  // zero area
                              {2, 0, 0},   {3, 0, 0}, {4, 0, 0},  // collinear
                              {nan, 0, 0}, {5, 0, 0}, {5, 1, 0}};
    std::vector<int32_t> idx = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Every triangle has its own three vertices, so any influence between them can come only
    // through equal positions.
    std::vector<Vector3> n = smoothNormals(p, idx, 60.0f);
    for (const Vector3& v : n) EXPECT_TRUE(finite(v));
    EXPECT_EQ(n[0], Vector3(0, 0, -1));  // the zero-area face at the same position did not pull it
    EXPECT_EQ(n[3], Vector3(0, 0, -1));  // its corners share the real face's group
    // A position touched only by faces without a usable normal gets the zero vector; dividing by a
    // length of zero would have given NaN.
    EXPECT_EQ(n[6], Vector3::zero());
    EXPECT_EQ(n[10], Vector3::zero());
}

TEST(NormalSolver, PositionsMergeWhenTheyRoundToTheSameFiveDecimals) {
    // Two faces folded by 30 degrees along x; the second face's shared corners are 4e-6 off.
    float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
    std::vector<Vector3> p = {{0, 0, 0},         {0, 0, 1},  {1, 0, 0},
                              {0.000004f, 0, 0}, {-c, s, 0}, {0, 0, 1.000004f}};
    std::vector<int32_t> idx = {0, 1, 2, 3, 4, 5};
    auto n = smoothNormals(p, idx, 60.0f);
    EXPECT_TRUE(Vector3::approximately(n[0], n[3], 1e-6f));
    EXPECT_TRUE(Vector3::approximately(n[1], n[5], 1e-6f));
    // A shift of 0.000004 rounds to 0.00000 and merged, but 0.00001 survives the rounding. The
    // corner now stands alone and takes its own face's normal, 30 degrees away from the other.
    p[3].x = 0.00001f;  // rounds to another key
    n = smoothNormals(p, idx, 60.0f);
    EXPECT_FALSE(Vector3::approximately(n[0], n[3], 1e-3f));
}

TEST(Mesh, CombineTransformsIntoOneSpaceAndKeepsInstanceOrder) {
    auto a = Mesh::create("a");
    a->setVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    a->setNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    a->setUV(0, {{0, 0}, {0, 1}, {1, 0}});
    a->setTriangles({0, 1, 2});
    Matrix4x4 moved = Matrix4x4::identity();
    // Row 0, column 3 holds the x translation, so the vertex (1, 0, 0) ends up at (11, 0, 0).
    moved.at(0, 3) = 10;
    Matrix4x4 turned = Matrix4x4::TRS(Vector3::zero(), Quaternion::euler(0, 90, 0), Vector3::one());

    auto out = Mesh::create("out");
    // With false, each instance becomes its own submesh. The second one's indices are shifted by
    // the three vertices before it, from 0, 1, 2 to 3, 4, 5.
    ASSERT_TRUE(out->combineMeshes({{a, 0, moved}, {a, 0, turned}}, false));
    EXPECT_EQ(out->vertexCount(), 6);
    EXPECT_EQ(out->vertices()[2], Vector3(11, 0, 0));
    EXPECT_EQ(out->subMeshCount(), 2);
    EXPECT_EQ(out->submeshTriangles(1), (std::vector<int32_t>{3, 4, 5}));
    // Normals go through the instance's rotation as well: a quarter turn about y takes -z to -x.
    // Texture coordinates are carried over as they are.
    EXPECT_TRUE(Vector3::approximately(out->normals()[3], {-1, 0, 0}));
    EXPECT_EQ(out->uv(0)[5], Vector2(1, 0));
    EXPECT_FALSE(out->hasTangents());  // not every instance has them

    LogCapture log;
    // The source has no submesh 1, so that instance is skipped with an error and the call returns
    // false. The mesh is still replaced by what remained: the first instance, with three vertices
    // in one submesh.
    EXPECT_FALSE(out->combineMeshes({{a, 0, moved}, {a, 1, moved}}, true));
    EXPECT_EQ(out->subMeshCount(), 1);
    EXPECT_EQ(out->vertexCount(), 3);
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
}

TEST(Material, ParametersByNameShaderLookupAndCopies) {
    EXPECT_EQ(Shader::find("No/Such Shader"), nullptr);
    for (const char* name :
         {"Standard", "Mobile/Diffuse", "Legacy Shaders/Diffuse Fast", "Mobile/Bumped Diffuse",
          "Legacy Shaders/Bumped Diffuse", "FX/Glass/Stained BumpDistort"}) {
        auto s = Shader::find(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->name(), name);
    }
    // An unknown shader name still yields a material, only without a shader, so callers have to
    // check shader() before using it.
    EXPECT_EQ(Material::create("No/Such Shader")->shader(), nullptr);

    auto m = Material::create();
    EXPECT_EQ(m->shader()->name(), "Standard");
    EXPECT_EQ(m->color(), Color::white());
    // A parameter that was never set reads as 0 and a texture scale as (1, 1), with no error for
    // asking.
    EXPECT_EQ(m->getFloat("_AlphaShift"), 0.0f);
    EXPECT_EQ(m->mainTextureScale(), Vector2(1, 1));
    m->setFloat("_AlphaShift", -0.8f);
    m->setColor(Color::red());
    m->setTextureOffset("_BumpMap", {0.5f, 0});
    m->enableKeyword("_FOG");
    LogCapture log;
    m->setFloat("_AlphaShift", std::nanf(""));
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    EXPECT_EQ(m->getFloat("_AlphaShift"), -0.8f);
    // Only the offset of this texture was set, so its scale keeps the default.
    EXPECT_EQ(m->getTextureScale("_BumpMap"), Vector2(1, 1));
    EXPECT_EQ(m->renderQueue(), Shader::GeometryQueue);

    // The copy has its own handle and values: making it green leaves the original red. The float
    // and the keyword set earlier come along.
    auto c = m->copy();
    c->setColor(Color::green());
    EXPECT_NE(c->handle(), m->handle());
    EXPECT_EQ(m->color(), Color::red());
    EXPECT_EQ(c->getFloat("_AlphaShift"), -0.8f);
    EXPECT_TRUE(c->isKeywordEnabled("_FOG"));
}

TEST(Texture2D, PixelsSizeAndDecoding) {
    LogCapture log;
    EXPECT_EQ(Texture2D::create(0, 4), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error), 1u);

    auto t = Texture2D::create(3, 2, "t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->size(), Vector2(3, 2));
    t->setPixel(2, 1, Color::yellow());
    t->setPixel(3, 0, Color::red());  // outside: ignored
    EXPECT_EQ(t->getPixel(2, 1), Color::yellow());
    EXPECT_EQ(t->getPixel(9, 9), Color::yellow());  // clamped to the corner
    EXPECT_EQ(t->getPixel(0, 0), Color::clear());
    // Writing pixels only marks the texture as changed, and the mark stays until apply() is
    // called.
    EXPECT_TRUE(t->hasUnappliedChanges());
    t->apply();
    EXPECT_FALSE(t->hasUnappliedChanges());
    // A 3 by 2 texture needs six colours, so a list of five is refused.
    EXPECT_FALSE(t->setPixels(std::vector<Color>(5)));

    // The path is relative, so the test must run in the folder that holds the image. A file that
    // cannot be opened reads as empty, and the assertion below stops the test before the bytes are
    // used.
    std::ifstream in("two_by_two.png", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(png.empty());
    auto img = Texture2D::decode(png, "img");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width(), 2);
    EXPECT_EQ(img->getPixel(0, 0), Color::blue());  // the file's bottom row is our row 0
    EXPECT_EQ(img->getPixel(0, 1), Color::red());
    EXPECT_NEAR(img->getPixel(1, 0).a, 128 / 255.0f, 1e-6f);

    // A PNG signature and header chunk take 33 bytes, so 40 bytes leave a readable size but no
    // complete pixel data. Decoding must return null for that, not a half-filled texture.
    std::vector<uint8_t> cut(png.begin(), png.begin() + 40);
    EXPECT_EQ(Texture2D::decode(cut), nullptr);
    EXPECT_FALSE(t->loadImage({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}));
    EXPECT_EQ(t->width(), 3);  // unchanged
}

struct RenderWorld : ::testing::Test {
    World world;
};

TEST_F(RenderWorld, RendererOwnMaterialIsACopyMadeOnceAndClonesShareOnlyTheShared) {
    auto shared = Material::create();
    shared->setName("Wood");
    SceneObject* o = world.createObject("box");
    auto& r = o->addComponent<MeshRenderer>();
    r.setSharedMaterials({shared, nullptr});
    // The first call copies the shared material and puts the copy in slot 0, so sharedMaterial()
    // returns the copy from then on. The empty second slot stays in place.
    auto own = r.material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->name(), "Wood");
    EXPECT_EQ(r.material(), own);
    EXPECT_EQ(r.sharedMaterial(), own);
    EXPECT_EQ(r.sharedMaterials()[1], nullptr);

    SceneObject* copy = instantiate(*o);
    auto* cr = copy->getComponent<MeshRenderer>();
    EXPECT_EQ(cr->sharedMaterial(), own);
    // The clone starts with the original's copy as a shared material it does not own. Asking for
    // its own therefore copies once more, and changes to it do not reach the original.
    EXPECT_FALSE(cr->ownsMaterial(0));
    EXPECT_NE(cr->material(), own);

    // A renderer with no material makes a new standard one.
    auto& bare = world.createObject("bare")->addComponent<MeshRenderer>();
    ASSERT_NE(bare.material(), nullptr);
    EXPECT_EQ(bare.material()->shader()->name(), "Standard");
}

TEST_F(RenderWorld, MeshFilterCopiesTheSharedMeshOnFirstAccessAndRendererBoundsFollowTheTransform) {
    auto cube = hardCube();
    SceneObject* o = world.createObject("c");
    auto& f = o->addComponent<MeshFilter>();
    f.setSharedMesh(cube);
    auto& r = o->addComponent<MeshRenderer>();
    o->transform().setPosition({5, 0, 0});
    o->transform().setLocalScale({2, 2, 2});
    // The cube reaches 0.5 each way; scaled by 2 and moved to x = 5, its lowest corner is (5 - 1,
    // -1, -1).
    EXPECT_TRUE(Vector3::approximately(r.bounds().min(), {4, -1, -1}));

    auto own = f.mesh();
    EXPECT_NE(own, cube);
    EXPECT_EQ(f.sharedMesh(), own);
    EXPECT_EQ(f.mesh(), own);
    {
        LogCapture quiet;  // dropping the triangles is reported
        // Emptying the filter's own mesh shows that the copy is deep: the cube keeps its 24
        // vertices.
        own->setVertices({});
    }
    EXPECT_EQ(cube->vertexCount(), 24);

    Ref<Mesh> weak(own.get());
    // Destroying ends the object for weak references, while the shared pointers still hold its
    // memory. A non-null pointer thus does not prove that the mesh is alive; the Ref does.
    world.destroyNow(own.get());
    EXPECT_FALSE(weak);
    EXPECT_NE(f.sharedMesh(), nullptr);  // the shared owner keeps the memory
}

TEST_F(RenderWorld, CollidersGiveWorldBoundsAndRefuseNonFiniteInput) {
    SceneObject* o = world.createObject("c");
    o->transform().setPosition({0, 10, 0});
    o->transform().setLocalScale({1, 3, 1});
    auto& box = o->addComponent<BoxCollider>();
    box.setSize({-2, 1, 4});  // negative counts as its absolute value
    // The absolute size (2, 1, 4) times the scale (1, 3, 1) gives (2, 3, 4).
    EXPECT_TRUE(Vector3::approximately(box.bounds().size(), {2, 3, 4}));
    auto& sphere = o->addComponent<SphereCollider>();
    sphere.setRadius(1);
    // A sphere stays round under uneven scale by taking the largest factor: radius 1 * 3 gives 6
    // on every axis.
    EXPECT_TRUE(Vector3::approximately(sphere.bounds().size(), {6, 6, 6}));
    auto& capsule = o->addComponent<CapsuleCollider>();
    capsule.setDirection(2);
    // Direction 2 lays the capsule along z. Its local box of 1 by 1 by 2 is scaled axis by axis,
    // so only y grows to 3.
    EXPECT_TRUE(Vector3::approximately(capsule.bounds().size(), {1, 3, 2}));
    auto& mc = o->addComponent<MeshCollider>();
    // Without a mesh there is nothing to enclose, so the bounds are empty and the collider can
    // still be asked for them.
    EXPECT_EQ(mc.bounds().size(), Vector3::zero());
    mc.setSharedMesh(hardCube());
    EXPECT_TRUE(Vector3::approximately(mc.bounds().center, {0, 10, 0}));

    LogCapture log;
    sphere.setRadius(std::nanf(""));
    capsule.setDirection(3);
    box.setCenter({0, INFINITY, 0});
    EXPECT_EQ(log.count(LogLevel::Warning), 3u);
    EXPECT_EQ(sphere.radius(), 1.0f);
    EXPECT_EQ(capsule.direction(), 2);
    // Refusing a value neither changes the collider nor switches it off.
    for (Collider* c : o->getComponents<Collider>()) EXPECT_TRUE(c->enabled());
}

TEST_F(RenderWorld, SceneFilesSetRenderFieldsAndAssetsByName) {
    auto mesh = hardCube();
    auto mat = Material::create();
    // The resolver has to be set before the scene is built, since asset names are looked up during
    // building. It captures the mesh and material by reference, so both must outlive its use. Type
    // and name must both match, otherwise it returns an empty handle.
    world.setAssetResolver([&](const TypeInfo* type, std::string_view name) -> Handle {
        if (type == &Mesh::staticType() && name == "cube") return mesh->handle();
        if (type == &Material::staticType() && name == "wood") return mat->handle();
        return {};
    });
    const char* scene = R"({"objects": [
      {"id": 1, "name": "Crate", "components": [
        {"id": 2, "type": "MeshFilter", "fields": {"sharedMesh": {"asset": "cube"}}},
        {"id": 3, "type": "MeshRenderer", "fields": {"sharedMaterials": [{"asset": "wood"}], "lightmapIndex": 2}},
        {"id": 4, "type": "MeshCollider", "fields": {"sharedMesh": {"asset": "cube"}, "convex": true, "isTrigger": true}},
        {"id": 5, "type": "LODGroup", "fields": {"lods": [
          {"screenRelativeTransitionHeight": 0.5, "renderers": [{"ref": 3}]},
          {"screenRelativeTransitionHeight": 0.1, "renderers": []}]}}]}]})";
    ASSERT_TRUE(world.buildFromSceneText(scene, "Test"));
    SceneObject* crate = world.find("Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->getComponent<MeshFilter>()->sharedMesh(), mesh);
    auto* r = crate->getComponent<MeshRenderer>();
    EXPECT_EQ(r->sharedMaterial(), mat);
    EXPECT_EQ(r->lightmapIndex(), 2);
    auto* mc = crate->getComponent<MeshCollider>();
    EXPECT_TRUE(mc->convex());
    EXPECT_TRUE(mc->isTrigger());
    EXPECT_EQ(mc->sharedMesh(), mesh);

    auto* lod = crate->getComponent<LODGroup>();
    ASSERT_EQ(lod->lodCount(), 2);
    // The level names its renderer by the id 3 given in the scene text, so the reference must lead
    // to the very component built above.
    EXPECT_EQ(lod->getLODs()[0].renderers[0].get(), r);
    // Levels are tried from the largest height down: 0.8 reaches the 0.5 of level 0, and 0.3 only
    // the 0.1 of level 1. At 0.05 none fits, which gives -1.
    EXPECT_EQ(lod->levelForHeight(0.8f), 0);
    EXPECT_EQ(lod->levelForHeight(0.3f), 1);
    EXPECT_EQ(lod->levelForHeight(0.05f), -1);

    // A copy's levels name the copy's renderers.
    SceneObject* copy = instantiate(*crate);
    EXPECT_EQ(copy->getComponent<LODGroup>()->getLODs()[0].renderers[0].get(),
              copy->getComponent<MeshRenderer>());
}

TEST_F(RenderWorld, SkinnedRendererKeepsBonesWeaklyAndBoundsInTheRootBoneSpace) {
    SceneObject* body = world.createObject("body");
    SceneObject* hip = world.createObject("hip");
    hip->transform().setPosition({0, 1, 0});
    auto& smr = body->addComponent<SkinnedMeshRenderer>();
    smr.setSharedMesh(hardCube());
    smr.setBones({Ref<Transform>(&hip->transform())});
    smr.setRootBone(&hip->transform());
    // No bind pose is set here, so the mesh bounds are placed directly in the root bone's space,
    // one unit up. Once the bone is destroyed they fall back to the renderer's own transform at
    // the origin.
    EXPECT_TRUE(Vector3::approximately(smr.bounds().center, {0, 1, 0}));
    world.destroyNow(hip);
    EXPECT_FALSE(smr.rootBone());
    EXPECT_FALSE(smr.bones()[0]);
    EXPECT_TRUE(Vector3::approximately(smr.bounds().center, {0, 0, 0}));
}

// A bone turned and raised in the rig skins a mesh made in the model's own space: the box follows the
// vertices, not the bone's place applied to them a second time, or a body is culled while in view.
TEST_F(RenderWorld, SkinnedBoundsGoThroughTheRootBoneBindPose) {
    SceneObject* body = world.createObject("body");
    SceneObject* arm = world.createObject("arm");
    arm->transform().setPosition({0, 1, 0});
    arm->transform().setRotation(Quaternion::euler({0, -90, 0}));
    auto mesh = hardCube();
    std::vector<Vector3> v = mesh->vertices();
    for (Vector3& p : v) p = p + Vector3{0, 0, 3};  // a cube three ahead of the model's origin
    mesh->setVertices(std::move(v));
    // The bind pose is the bone's inverse matrix at rest, so it must be taken after the bone is
    // placed and before it swings. Bone and bind pose then cancel out, and the centre stays at (0,
    // 0, 3).
    mesh->setBindPoses({arm->transform().worldToLocalMatrix()});
    auto& smr = body->addComponent<SkinnedMeshRenderer>();
    smr.setSharedMesh(mesh);
    smr.setBones({Ref<Transform>(&arm->transform())});
    smr.setRootBone(&arm->transform());
    EXPECT_TRUE(Vector3::approximately(smr.bounds().center, {0, 0, 3}, 1e-4f));
    EXPECT_TRUE(Vector3::approximately(smr.bounds().size(), {1, 1, 1}, 1e-4f));
    // The bone swings the cube round its shoulder, and the box goes with it.
    arm->transform().setRotation(Quaternion::euler({0, 0, 0}));
    // Relative to the bone at (0, 1, 0) the centre is (0, -1, 3). Going from -90 to 0 degrees
    // about y turns that to (3, -1, 0), which is (3, 0, 0) in the world.
    EXPECT_TRUE(Vector3::approximately(smr.bounds().center, {3, 0, 0}, 1e-4f));
}

TEST(LODGroup, NonFiniteLevelsAreRefusedAndValuesClamped) {
    World world;
    auto& g = world.createObject("g")->addComponent<LODGroup>();
    LogCapture log;
    // A NaN height cannot be clamped or compared, so the whole list is refused.
    EXPECT_FALSE(g.setLODs({LOD(std::nanf(""), {})}));
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    // Finite values out of range are accepted and pulled in: the height 1.5 becomes 1 and the fade
    // width -1 becomes 0.
    EXPECT_TRUE(g.setLODs({LOD(1.5f, {}, -1.0f), LOD(0.2f, {})}));
    EXPECT_EQ(g.getLODs()[0].screenRelativeTransitionHeight, 1.0f);
    EXPECT_EQ(g.getLODs()[0].fadeTransitionWidth, 0.0f);
}

}  // namespace
