// Every generated arena, the test track and the tunnels drawn headless from above at an angle. The PNGs are
// kept under the build folder (artefacts/) for a person to look at.
#include <gtest/gtest.h>

#include <functional>

#include "Artefacts.h"
#include "RenderFixture.h"
#include "host/core/Random.h"
#include "procmesh/ProceduralGeneratorLibrary.h"

using namespace host;
using procmesh::ProceduralGeneratorLibrary;

namespace {

// Every arena call below gets these same three vectors. The last one lifts the shapes off the
// origin, which does not disturb the framing because picture() aims at the centre of the mesh
// bounds.
const Vector3 kUp(0, 1, 0), kF(0, 0, 1), kC(0, 10, 0);

struct ArenaPictures : RenderFixture {
    // The base constructor has already set the 240 by 160 screen and attached the headless back
    // end. Seeding here makes whatever the generators draw from Random repeat from run to run. The
    // flat ambient and the tilted sun stay in the world and light every picture alike.
    ArenaPictures() : RenderFixture(240, 160) {
        Random::seed(5);
        RenderSettings::setAmbientMode(AmbientMode::Flat);
        RenderSettings::setAmbientSkyColor({0.35f, 0.35f, 0.35f, 1});
        Light& sun = world.createObject("Sun")->addComponent<Light>();
        sun.transform().setRotation(Quaternion::euler(55, 40, 0));
    }
    // Detaches the back end while the world, a member of the base, still exists, since base
    // members are destroyed after this body.
    ~ArenaPictures() override { RenderSystem::attach(nullptr, false); }

    // Draws the mesh alone, seen from above at an angle so that it fills the frame, and keeps the picture.
    int picture(const std::shared_ptr<Mesh>& mesh, const std::string& file) {
        // EXPECT does not leave the function, so the null check after it must. Returning 0 also
        // fails the caller's edge count, and the remaining shapes still get their pictures.
        EXPECT_TRUE(mesh) << file;
        if (!mesh) return 0;
        const Vector3 at = mesh->bounds().center;
        // The camera backs off along a unit direction by 0.9 of the bounds' diagonal, so small and
        // large shapes fill the frame alike. For bounds of 60 by 0 by 80 the diagonal is 100, the
        // distance 90 and the offset about (44, 52, -59).
        const Vector3 from = at + Vector3(0.6f, 0.7f, -0.8f).normalized() * (mesh->bounds().size().magnitude() * 0.9f);
        auto mat = Material::create("Standard");
        mat->setColor({0.75f, 0.6f, 0.4f, 1});
        // Placed at the origin, unturned and unscaled, so the mesh bounds used for the camera are
        // also world coordinates.
        SceneObject* o = meshObject(world, mesh, mat, {0, 0, 0}, "Arena");
        Camera& cam = camera(from, at);
        // The camera's distance grows with the mesh, so the far plane is set well out to keep
        // large arenas from being cut off.
        cam.setFarClipPlane(5000);
        RgbaImage img = draw();
        EXPECT_TRUE(writePng(artefact(file), img)) << file;
        // The shapes share one world, so a camera or arena left behind would show up in the next
        // picture. The sun is not touched.
        world.destroyNow(&cam.sceneObject());
        world.destroyNow(o);
        return edges(img);
    }
};

TEST_F(ArenaPictures, EveryArenaTrackAndTunnel) {
    ASSERT_TRUE(expectGl()) << "headless GL is installed here";
    ProceduralGeneratorLibrary lib;
    using MakeMesh = std::function<ProceduralGeneratorLibrary::MeshPtr()>;
    struct Shot {
        const char* file;
        MakeMesh make;
    } shots[] = {
        {"arena_round.png", [&] { return lib.CreateMeshArena_Round(kUp, kF, kC, 55, 20, 16, 3); }},
        {"arena_round_with_hole.png", [&] { return lib.CreateMeshArena_RoundWithHole(kUp, kF, kC, 8, 55, 20, 32, 3); }},
        {"arena_round_with_margin.png",
         [&] { return lib.CreateMeshArena_RoundWithHoleWithMargin(kUp, kF, kC, 8, 55, 85, 20, 32, 3); }},
        {"arena_round_with_flat.png", [&] { return lib.CreateMeshArena_RoundWithFlat(kUp, kF, kC, 28, 55, 4, 16, 3); }},
        {"arena_round_band.png",
         [&] { return lib.CreateMeshArena_RoundWithRoundBand(kUp, kF, kC, 0, 55, 0, 32, 3, 10, 8, 0); }},
        {"arena_round_band_hole.png",
         [&] { return lib.CreateMeshArena_RoundWithRoundBandAndHole(kUp, kF, kC, 35, 55, 0, 32, 3, 10, 8, 0); }},
        {"arena_multi_rings.png",
         [&] {
             return lib.CreateMeshArena_MultiRings(kUp, kF, kC, {20, 60, 120, 150, 180, 230}, {0, 0, 10, 10, 15, 15, 15},
                                                   6, 3);
         }},
        {"arena_star.png", [&] { return lib.CreateMeshArena_Star(kUp, kF, kC, 20, 60, 5, 6, 3); }},
        {"arena_fan.png", [&] { return lib.CreateMeshArena_Fan(kUp, kF, kC, 20, 60, 5, 8, 3); }},
        {"arena_fan2.png", [&] { return lib.CreateMeshArena_Fan2(kUp, kF, kC, 20, 40, 0, 8, 3, 2); }},
        {"arena_rect.png", [&] { return lib.CreateMeshArena_Rect(kUp, kF, kC, 80, 160, 4); }},
        {"arena_triangle.png", [&] { return lib.CreateMeshArena_Triangle(kUp, kF, kC, 180, 4); }},
        {"arena_quadraholes.png", [&] { return lib.CreateMeshArena_Quadraholes(kUp, kF, kC); }},
        {"arena_quadraholes_jumps.png", [&] { return lib.CreateMeshArena_QuadraholesAndJumps(kUp, kF, kC); }},
        {"track_single.png", [&] { return lib.CreateMeshTrack_TestSingle({0, 0, 0}); }},
    };
    for (const Shot& s : shots) EXPECT_GT(picture(s.make(), s.file), 20) << s.file << " shows a shape";
    lib.colData.clearMeshData();
    struct Run {
        const char* file;
        // A pointer to member lets one loop call all three makers, which must therefore share this
        // exact signature.
        SceneObject* (ProceduralGeneratorLibrary::*make)(Vector3, Vector3, Color);
    } runs[] = {
        {"tunnel_arched.png", &ProceduralGeneratorLibrary::createGameObjectForTunnelStraight},
        {"tunnel_rough.png", &ProceduralGeneratorLibrary::createGameObjectForTunnel2Straight},
        {"pipe.png", &ProceduralGeneratorLibrary::createGameObjectForPipeStraight},
    };
    for (const Run& r : runs) {
        SceneObject* o = (lib.*r.make)({0, 0, 0}, {0, 0, 30}, {0.5f, 0.6f, 0.7f, 1});
        // ASSERT rather than EXPECT, because the next line dereferences the object.
        ASSERT_TRUE(o) << r.file;
        // Keeps the mesh alive past its object. The object goes before the drawing, so only
        // picture()'s own copy is seen, in that function's material and not in the colour passed
        // above.
        auto mesh = o->getComponent<MeshFilter>()->sharedMesh();
        world.destroyNow(o);
        EXPECT_GT(picture(mesh, r.file), 20) << r.file;
    }
}

}  // namespace
