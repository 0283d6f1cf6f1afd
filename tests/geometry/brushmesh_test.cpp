/*
 * These tests turn brush faces into render mesh data and check what comes out: positions, normals,
 * texture coordinates, one index list per material, and the matching material list. Most build
 * faces by hand, pass them to Brush::convertBrushSidesToMesh and compare submeshes with materials,
 * while the box test goes through Brush::getMesh. The conversion reorders the caller's side list
 * and fills the caller's material list, so both are checked as well as the returned mesh. Two
 * tests call the texture coordinate functions on single faces.
 */
#include <gtest/gtest.h>

#include "geometry/Brush.h"
#include "host/core/Log.h"

using geom::Brush;
using geom::BrushPtr;
using geom::dVec3;
using geom::MaterialPtr;

namespace {

// Makes a 1 x 1 face on the plane y = 0. The x of its first point doubles as a tag that tells
// which face is which after sorting.
geom::BrushSidePtr quad(double x, MaterialPtr m) {
    return std::make_shared<geom::BrushSide>(
        geom::dWinding({x, 0, 0}, {x, 0, 1}, {x + 1, 0, 1}, {x + 1, 0, 0}), m);
}

}  // namespace

TEST(BrushMeshTest, UnitBoxFacesOutward) {
    BrushPtr b = Brush::brushFromBounds(dVec3(0, 0, 0), dVec3(1, 1, 1));
    b->setAllSidesMaterial(geom::makeNamedMaterial("stone"));
    std::vector<MaterialPtr> mats;
    geom::MeshArrays mesh = b->getMesh(mats);
    EXPECT_EQ(mesh.name, "BrushMesh");
    // Corners are not shared between faces, so each keeps its own face's normal and UV: 6 faces x
    // 4 corners = 24, and 6 x 2 triangles = 12.
    EXPECT_EQ(mesh.positions.size(), 24u);
    EXPECT_EQ(mesh.normals.size(), 24u);
    EXPECT_EQ(mesh.uv.size(), 24u);
    ASSERT_EQ(mesh.submeshes.size(), 1u);
    EXPECT_EQ(mesh.triangleCount(), 12u);
    ASSERT_EQ(mats.size(), 1u);
    host::Vector3 centre(0.5f, 0.5f, 0.5f);
    for (size_t t = 0; t < mesh.submeshes[0].size(); t += 3) {
        const auto& ids = mesh.submeshes[0];
        host::Vector3 a = mesh.positions[ids[t]], bb = mesh.positions[ids[t + 1]],
                      c = mesh.positions[ids[t + 2]];
        // The host's front face: (b - a) x (c - a) points to the side that sees it.
        host::Vector3 front = host::Vector3::cross(bb - a, c - a);
        // The vector from the box centre to the triangle's centroid. The box is convex, so a
        // positive dot product with it means outward; on the top face its y is 1 - 0.5 = 0.5.
        host::Vector3 away = (a + bb + c) * (1.0f / 3.0f) - centre;
        EXPECT_GT(host::Vector3::dot(front, away), 0);
        EXPECT_GT(host::Vector3::dot(mesh.normals[ids[t]], away), 0);
    }
}

TEST(BrushMeshTest, OneSubmeshPerMaterialRun) {
    auto a = geom::makeNamedMaterial("a"), b = geom::makeNamedMaterial("b");
    // The materials alternate on purpose: without sorting there would be four runs. The conversion
    // sorts this list in place by material name, giving first x values 1, 3, 0, 2.
    geom::SideList sides = {quad(0, b), quad(1, a), quad(2, b), quad(3, a)};
    std::vector<MaterialPtr> mats;
    geom::MeshArrays mesh = Brush::convertBrushSidesToMesh(sides, mats);
    EXPECT_EQ(mats, (std::vector<MaterialPtr>{a, b}));
    EXPECT_EQ(mesh.submeshes.size(), 2u);
    std::vector<std::string> order;
    for (const auto& s : sides) order.push_back(s->getMatName());
    EXPECT_EQ(order, (std::vector<std::string>{"a", "a", "b", "b"}));
    EXPECT_EQ(sides[0]->winding->p[0].x, 1);  // stable: equal names keep their order

    // Two materials with one name still form one run each.
    auto a2 = geom::makeNamedMaterial("a");
    geom::SideList mixed = {quad(0, a), quad(1, a2), quad(2, a)};
    // Sorting by name alone would leave a, a2, a, which is three runs, so faces must also be
    // grouped by material object. The list still holds {a, b} from the first call and must be
    // replaced, not appended to.
    mesh = Brush::convertBrushSidesToMesh(mixed, mats);
    EXPECT_EQ(mats, (std::vector<MaterialPtr>{a, a2}));
    EXPECT_EQ(mesh.submeshes.size(), 2u);

    // With no sides the material list keeps its old content, unlike in the call above, and the
    // mesh still gets its name.
    std::vector<MaterialPtr> untouched = {b};
    geom::SideList none;
    mesh = Brush::convertBrushSidesToMesh(none, untouched);
    EXPECT_TRUE(mesh.empty());
    EXPECT_EQ(mesh.name, "BrushMesh");
    EXPECT_EQ(untouched, std::vector<MaterialPtr>{b});
}

TEST(BrushMeshTest, TrailingRunWithoutPolygonsDropsItsMaterial) {
    auto a = geom::makeNamedMaterial("a"), z = geom::makeNamedMaterial("z");
    // The second side has only a plane and no winding, and "z" sorts last. Its run yields no
    // triangles, so its material must go too, or the material list would be longer than the
    // submesh list.
    geom::SideList sides = {quad(0, a), std::make_shared<geom::BrushSide>(geom::dPlane({0, 1, 0}, 0), z)};
    std::vector<MaterialPtr> mats;
    geom::MeshArrays mesh = Brush::convertBrushSidesToMesh(sides, mats);
    EXPECT_EQ(mesh.submeshes.size(), 1u);
    EXPECT_EQ(mats, std::vector<MaterialPtr>{a});
}

TEST(BrushMeshTest, AutomaticTextureCoordinates) {
    // A wall face from y = 3.5 to 6: V restarts at the storey band bottom, 3.2.
    geom::BrushSide wall(geom::dWinding({0, 3.5, 0}, {0, 6, 0}, {2, 6, 0}, {2, 3.5, 0}));
    ASSERT_TRUE(wall.plane.isWallPlane());
    geom::TexCoords tc = Brush::computeSideTexCoords(wall);
    ASSERT_EQ(tc.size(), 4u);
    EXPECT_FLOAT_EQ(tc[0].y, static_cast<float>((3.5 - 3.2) / 2.8));
    EXPECT_FLOAT_EQ(tc[1].y, static_cast<float>((6 - 3.2) / 2.8));
    // Points 1 and 2 span the 2 unit horizontal edge, about 0.714 in U. The absolute value leaves
    // the direction of U open.
    EXPECT_NEAR(std::abs(tc[2].x - tc[1].x), 2 / 2.8, 1e-6);

    // A top face (inward normal down) maps world z to V.
    geom::BrushSide top(geom::dWinding({0, 1, 0}, {0, 1, 2.8}, {1, 1, 2.8}, {1, 1, 0}));
    ASSERT_TRUE(top.plane.isUpFacing());
    tc = Brush::computeSideTexCoords(top);
    EXPECT_FLOAT_EQ(tc[1].y, 1);
    EXPECT_FLOAT_EQ(tc[0].y, 0);

    // Too few points for an edge direction: (0, 0) for each, no garbage.
    geom::BrushSide dot(geom::dPlane({0.6, 0.8, 0}, 0));
    // One point cannot define a plane, so the side is built from a plane first and given its
    // winding afterwards.
    dot.winding = geom::dWinding(std::vector<dVec3>{{1, 1, 1}});
    tc = Brush::computeSideTexCoords(dot);
    ASSERT_EQ(tc.size(), 1u);
    EXPECT_EQ(tc[0].x, 0);
    EXPECT_EQ(tc[0].y, 0);
}

TEST(BrushMeshTest, StoredProjectionAndShortCoordinates) {
    geom::BrushSide wall(geom::dWinding({0, 0, 0}, {0, 2.8, 0}, {2.8, 2.8, 0}, {2.8, 0, 0}));
    Brush::calcTexCoords2(wall, {0, 0, 0}, 7);
    ASSERT_TRUE(wall.savedTexCoordsDef && wall.externalTexCoords);
    EXPECT_EQ(wall.savedTexCoordsDef->scale, 2.8);
    EXPECT_EQ(wall.savedTexCoordsDef->axis1, dVec3::up);
    // Point 1 is at height 2.8, and 2.8 / 2.8 = 1.
    EXPECT_FLOAT_EQ((*wall.externalTexCoords)[1].y, 1);
    wall.setAllTexVsTo(0.25f);
    for (const auto& t : *wall.externalTexCoords) EXPECT_EQ(t.y, 0.25f);

    // Fewer coordinates than points: the extra points get (0, 0).
    auto side = std::make_shared<geom::BrushSide>(wall);
    // The side is a copy of the wall with its four coordinates replaced by one, so points 1 to 3
    // have none of their own.
    side->externalTexCoords = geom::TexCoords{{0.5f, 0.5f}};
    geom::SideList l = {side};
    std::vector<MaterialPtr> mats;
    geom::MeshArrays mesh = Brush::convertBrushSidesToMesh(l, mats);
    ASSERT_EQ(mesh.uv.size(), 4u);
    EXPECT_EQ(mesh.uv[0].x, 0.5f);
    EXPECT_EQ(mesh.uv[3].x, 0);
    EXPECT_EQ(mesh.uv[3].y, 0);
}

TEST(BrushMeshTest, SliverFaceTakesItsSidesNormal) {
    // Three points on one line give no plane of their own: the face's mesh normal is the outward
    // normal of the side it belongs to, never zero.
    auto sliver = std::make_shared<geom::BrushSide>(geom::dPlane({0, -1, 0}, -1));
    // The side's plane has its inward normal pointing down, so the outward normal expected below
    // is (0, 1, 0).
    sliver->winding = geom::dWinding(std::vector<dVec3>{{0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
    geom::SideList l = {sliver};
    std::vector<MaterialPtr> mats;
    // The capture must exist before the conversion, so that an error logged while making the
    // face's plane would be seen.
    host::LogCapture log;
    geom::MeshArrays mesh = Brush::convertBrushSidesToMesh(l, mats);
    ASSERT_EQ(mesh.normals.size(), 3u);
    for (const host::Vector3& n : mesh.normals) {
        EXPECT_FLOAT_EQ(n.x, 0);
        EXPECT_FLOAT_EQ(n.y, 1);
        EXPECT_FLOAT_EQ(n.z, 0);
    }
    EXPECT_FALSE(log.contains(host::LogLevel::Error, "failed to make plane for winding"));
}
