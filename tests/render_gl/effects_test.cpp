// What the quality levels and effects put on the screen, on small headless frames: particle quads
// (added or blended, hidden behind what stands in front, stretched along their motion), the sun's
// shadow and the flags that keep a renderer out of it, the shadow map that cannot be made, the
// crack overlay, anti-aliased edges, and a camera drawing into a texture that a material shows.
#include <gtest/gtest.h>

#include "Artefacts.h"
#include "RenderFixture.h"
#include "host/core/Log.h"
#include "host/core/QualitySettings.h"
#include "host/render/BuiltinTextures.h"
#include "host/render/ParticleSystem.h"
#include "host/render/RenderTexture.h"
#include "host/render/gl/GlShaders.h"

using namespace host;

namespace {

// Builds small scenes, draws them at 96 by 96 and judges the result by counting pixels or reading
// single ones, with thresholds loose enough that no reference image is needed. The helpers supply
// a black background and a burst of motionless particles, and the tests add what they need before
// calling draw(). Quality level and the forced shadow-map failure are global state, so both are
// put back when a test ends and cannot leak into the next. Most checks compare two frames or two
// points of one scene, so the order of scene changes and draws matters.
struct Effects : RenderFixture {
    Effects() : RenderFixture(96, 96) {
        QualitySettings::reset();
        Shader::registerShader("Test/Unlit", "unlit");
    }
    ~Effects() override {
        QualitySettings::reset();
        gl::failShadowMapsForTests(false);
    }
    // Clearing to solid black makes any brightness in the frame come from what the test placed
    // there, which the pixel counts rely on.
    Camera& blackCamera(Vector3 at, Vector3 lookAt = {0, 0, 0}) {
        Camera& c = camera(at, lookAt);
        c.clearSolid = true;
        c.backgroundColor = Color::black();
        return c;
    }
    // Emits by hand only: with playOnAwake off and a rate of 0, exactly the requested count is
    // asked for. Zero speed and a long lifetime keep the cloud the same from one draw to the next,
    // so frames can be compared. The returned component also leads the caller to its object and
    // renderer.
    ParticleSystem& sparks(Vector3 at, const char* shader, Color color, int count = 40) {
        SceneObject* o = world.createObject("Sparks");
        o->transform().setPosition(at);
        auto& s = o->addComponent<ParticleSystem>();
        s.playOnAwake = false;
        s.rateOverTime = 0;
        s.startSpeed = {0, 0};
        s.startLifetime = {10, 10};
        s.startSize = {0.3f, 0.3f};
        s.startColor = s.startColor2 = color;
        s.shapeType = ParticleShape::Sphere;
        s.radius = 0.6f;
        auto mat = Material::create(shader);
        mat->setMainTexture(builtinTexture("ParticleSoft"));
        o->addComponent<ParticleSystemRenderer>().setSharedMaterial(mat);
        s.emit(count);
        return s;
    }
    // Counts pixels whose three channels sum to more than the threshold. At 60, a pixel of (20,
    // 20, 20) is left out and (21, 20, 20) is counted.
    static int brightPixels(const RgbaImage& img, int threshold = 60) {
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (img.pixel(x, y).r + img.pixel(x, y).g + img.pixel(x, y).b > threshold) ++n;
        return n;
    }
};

TEST_F(Effects, ParticlesAddOrBlendFaceTheCameraAndHideBehindWalls) {
    ASSERT_TRUE(expectGl());
    blackCamera({0, 0, -5});
    ParticleSystem& glow = sparks({0, 0, 0}, "Ashgrove/Particles Additive", {1, 0.6f, 0.2f, 1});
    RgbaImage lit = draw();
    writePng(artefact("effects_particles_additive.png"), lit);
    EXPECT_GT(brightPixels(lit), 150) << "additive sparks light the black";
    Color32 centre = lit.pixel(48, 48);
    // The start colour has red at 1 and blue at 0.2, so a wide gap shows the tint reached the
    // screen; untinted white sparks would give equal channels.
    EXPECT_GT(int(centre.r), int(centre.b) + 40) << "in their own colour";

    // Seen from the side, the quads still face the camera: about as many pixels are lit.
    Camera* cam = Camera::main();
    cam->transform().setPosition({-5, 0, 0});
    cam->transform().lookAt({0, 0, 0});
    // The camera keeps its distance of 5, so the count should barely change. Quads fixed in the
    // first view's plane would be edge-on from here and nearly vanish. The tolerance is a third of
    // the first count, such as 50 for 150 lit pixels.
    EXPECT_NEAR(brightPixels(draw()), brightPixels(lit), brightPixels(lit) / 3);
    cam->transform().setPosition({0, 0, -5});
    cam->transform().lookAt({0, 0, 0});

    // A wall between them and the camera hides them.
    meshObject(world, facingQuad(4), colored(Color::black(), "Test/Unlit"), {0, 0, -1.5f}, "Wall");
    // The wall at z = -1.5 stands in front of the cloud, whose centres reach only to z = -0.6.
    // Being black and unlit it adds no brightness itself, so whatever is counted would be sparks
    // showing through.
    EXPECT_LT(brightPixels(draw()), 10);
    // The wall has to go before the next part, or it would cover the backdrop as well.
    world.find("Wall")->setActive(false);

    // Blended, over a red backdrop: they tint it towards their colour instead of adding light.
    glow.sceneObject().setActive(false);
    meshObject(world, facingQuad(6), colored(Color::red(), "Test/Unlit"), {0, 0, 2}, "Backdrop");
    // Taken before the blue sparks exist, so the change at this pixel is theirs alone.
    Color32 before = draw().pixel(48, 48);
    sparks({0, 0, 0}, "Ashgrove/Particles Blended", {0, 0, 1, 0.8f});
    Color32 after = draw().pixel(48, 48);
    // Adding light can never lower the red, so this drop is what tells blending from adding.
    EXPECT_LT(int(after.r), int(before.r) - 60);
    EXPECT_GT(int(after.b), 60);
}

TEST_F(Effects, StretchedParticlesRunAlongTheirMotion) {
    ASSERT_TRUE(expectGl());
    blackCamera({0, 0, -6});
    ParticleSystem& s = sparks({0, 0, 0}, "Ashgrove/Particles Additive", Color::white(), 1);
    // sparks() has already emitted one motionless particle with the old settings. The particle to
    // be measured comes from the emit below, once shape, size and speed have been changed.
    s.stop(true);
    s.shapeType = ParticleShape::Box;
    // A box of no size leaves one spawn point, the object's own position, so the streak starts
    // where the measured row and column cross.
    s.boxSize = {0, 0, 0};
    s.startSize = {0.2f, 0.2f};
    s.startSpeed = {10, 10};
    s.transform().lookAt({0, 1, 0});  // up the screen
    s.emit(1);
    auto& r = *s.sceneObject().getComponent<ParticleSystemRenderer>();
    r.renderMode = ParticleRenderMode::Stretch;
    r.lengthScale = 1;
    r.velocityScale = 0.2f;  // 0.2 + 2 m long
    RgbaImage img = draw();
    writePng(artefact("effects_particles_stretched.png"), img);
    int tall = 0, wide = 0;
    // Column 48 and row 48 run through the middle of the frame, where the camera is aimed; each
    // comparison adds 0 or 1.
    for (int y = 0; y < img.height; ++y) tall += img.pixel(48, y).r > 30;
    for (int x = 0; x < img.width; ++x) wide += img.pixel(x, 48).r > 30;
    // The quad should be 2.2 long (0.2 x 1 for its size plus 10 x 0.2 for its speed) and 0.2 wide,
    // a ratio of 11. Asking for more than 4 leaves room for faint ends and edges.
    EXPECT_GT(tall, wide * 4) << tall << " tall, " << wide << " wide";
}

// A pillar over a floor in the noon sun: its shadow darkens the floor at the higher levels only,
// and only for renderers that cast and receive.
TEST_F(Effects, TheSunCastsShadowsAtTheHigherLevelsAsTheFlagsAllow) {
    ASSERT_TRUE(expectGl());
    blackCamera({0, 6, -6}, {0, 0, 0.5f});
    Light& sun = world.createObject("Sun")->addComponent<Light>();
    sun.transform().setEulerAngles({90, 0, 0});  // straight down
    sun.shadows = LightShadows::Soft;
    RenderSettings::setAmbientSkyColor({0.2f, 0.2f, 0.2f, 1});
    SceneObject* floor = createPrimitive(PrimitiveType::Plane);
    floor->getComponent<MeshRenderer>()->setSharedMaterial(colored(Color::white()));
    SceneObject* pillar = createPrimitive(PrimitiveType::Cube);
    pillar->transform().setPosition({0, 2, 0});
    // The view ray to the floor's origin passes height 2 at z = -2, well in front of the slab's
    // near edge at z = -0.5. The camera therefore sees the shaded floor and not the slab itself.
    pillar->transform().setLocalScale({1, 0.2f, 1});  // a slab hanging over the floor's middle
    pillar->getComponent<MeshRenderer>()->setSharedMaterial(colored(Color::white()));
    Camera* cam = Camera::main();
    // The floor's centre, under the slab, as the camera sees it.
    Vector3 under = cam->worldToScreenPoint({0, 0, 0});
    // Far outside the slab's half width of 0.5, this point stays in the sun and serves as the
    // reference.
    Vector3 open = cam->worldToScreenPoint({3.5f, 0, 0});
    // Draws a fresh frame on every call, so a setting changed between two calls shows in the
    // second result.
    auto shade = [&](Vector3 at) {
        RgbaImage img = draw();
        Color32 p = img.pixel(int(at.x), int(at.y));
        return int(p.r) + p.g + p.b;
    };
    // The last member is the expected outcome. The final two rows stay at the highest level and
    // switch off one flag each, so either flag alone must be enough to remove the shadow.
    struct Row {
        const char* name;
        const char* quality;
        bool casts, receives;
        bool shadowed;
    } rows[] = {
        {"lowest level", "Very Low", true, true, false},
        {"medium: hard shadows", "Medium", true, true, true},
        {"highest level", "Ultra", true, true, true},
        {"the slab casts none", "Ultra", false, true, false},
        {"the floor takes none", "Ultra", true, false, false},
    };
    for (const Row& r : rows) {
        QualitySettings::setQualityLevel(qualityLevel(r.quality), true);
        // Both flags are written for every row, so nothing carries over from the row before.
        pillar->getComponent<MeshRenderer>()->setCastShadows(r.casts);
        floor->getComponent<MeshRenderer>()->setReceiveShadows(r.receives);
        int dark = shade(under), bright = shade(open);
        // The two outcomes are kept far apart: with 600 in the open, a shadow must fall below 300
        // and its absence must stay above 540. Anything between fails whichever row it belongs to.
        if (r.shadowed)
            EXPECT_LT(dark, bright / 2) << r.name;
        else
            EXPECT_GT(dark, bright * 9 / 10) << r.name;
    }
    // The last row left the floor not receiving. Everything is switched on again, and the frame
    // drawn for the picture is also the one the caster count below describes.
    QualitySettings::setQualityLevel(qualityLevel("Ultra"), true);
    pillar->getComponent<MeshRenderer>()->setCastShadows(true);
    floor->getComponent<MeshRenderer>()->setReceiveShadows(true);
    writePng(artefact("effects_shadow.png"), draw());
    EXPECT_GT(RenderSystem::lastStats().shadowCasters, 0);

    // A light without shadows casts none, whatever the level.
    sun.shadows = LightShadows::None;
    // Level and flags still allow shadows here, so only the light's own setting can be removing
    // them.
    EXPECT_GT(shade(under), shade(open) * 9 / 10);
}

TEST_F(Effects, AShadowMapThatCannotBeMadeTurnsShadowsOffWithOneWarning) {
    gl::failShadowMapsForTests(true);
    RenderSystem::attach(RenderBackends::createHeadless(), false);  // a back end made from now on
    ASSERT_TRUE(expectGl());
    QualitySettings::setQualityLevel(qualityLevel("Ultra"), true);
    blackCamera({0, 6, -6});
    Light& sun = world.createObject("Sun")->addComponent<Light>();
    sun.transform().setEulerAngles({90, 0, 0});
    sun.shadows = LightShadows::Hard;
    createPrimitive(PrimitiveType::Plane)->getComponent<MeshRenderer>()->setSharedMaterial(colored(Color::white()));
    createPrimitive(PrimitiveType::Cube)->transform().setPosition({0, 2, 0});
    // Capturing starts after the setup, so the counts cover the two draws only.
    LogCapture log;
    RgbaImage img = draw();
    // The second draw proves that the warning is not repeated for every frame.
    draw();
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.containsPart(LogLevel::Warning, "could not be made; shadows are off"));
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
    EXPECT_TRUE(RenderSystem::lastStats().shadowsFailed);
    EXPECT_GT(brightPixels(img), 1000) << "the frame is drawn all the same";
}

TEST_F(Effects, TheCrackOverlayShowsMoreCracksAsItsShiftRises) {
    ASSERT_TRUE(expectGl());
    blackCamera({0, 0, -2.2f});
    sunAlongZ(world);
    SceneObject* crate = meshObject(world, facingQuad(2), colored({0.7f, 0.5f, 0.3f, 1}), {0, 0, 0}, "Crate");
    auto crack = Material::create("Ashgrove/Cracks");
    crack->setColor({0.05f, 0.03f, 0.02f, 1});
    crack->setMainTexture(builtinTexture("Cracks"));
    SceneObject* overlay = meshObject(world, facingQuad(2), crack, {0, 0, 0}, "Crate_crack");
    // The overlay is the same quad in the same place as the crate, so its cracks must show
    // although both surfaces lie at equal depth.
    overlay->transform().setParent(&crate->transform(), false);
    overlay->setActive(false);
    // The baseline has to be drawn while the overlay is off, since every later count is a
    // difference from it.
    RgbaImage plain = draw();
    overlay->setActive(true);
    // Pixels of the crate the cracks darken.
    auto cracked = [&](float shift) {
        crack->setFloat("_AlphaShift", shift);
        RgbaImage img = draw();
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                Color32 a = plain.pixel(x, y), b = img.pixel(x, y);
                // Counts only darkening: a sum falling from 300 to 239 counts, to 240 does not,
                // and a brighter pixel gives a negative difference.
                n += int(a.r) + a.g + a.b - (int(b.r) + b.g + b.b) > 60;
            }
        return n;
    };
    // The three calls run from left to right and leave the shift at 0.2, so the picture saved next
    // shows the fullest cracks.
    int none = cracked(-0.8f), some = cracked(-0.3f), all = cracked(0.2f);
    writePng(artefact("effects_cracks.png"), draw());
    EXPECT_EQ(none, 0) << "at full health the cracks are hidden";
    EXPECT_GT(some, 20);
    EXPECT_GT(all, some + 20);
}

TEST_F(Effects, AntiAliasingSoftensEdgesAtTheLevelsThatAskForIt) {
    ASSERT_TRUE(expectGl());
    blackCamera({0, 0, -3});
    SceneObject* q = meshObject(world, facingQuad(1.5f), colored(Color::white(), "Test/Unlit"), {0, 0, 0});
    // The tilt makes the edges cut across pixels; edges along the pixel grid might show no
    // in-between shades even when smoothed.
    q->transform().setEulerAngles({0, 0, 17});
    // White on black without lighting gives only the two extremes, so a red value between 20 and
    // 235 marks an edge pixel that is partly covered.
    auto partial = [&] {
        RgbaImage img = draw();
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) n += img.pixel(x, y).r > 20 && img.pixel(x, y).r < 235;
        return n;
    };
    EXPECT_EQ(partial(), 0) << "one sample a pixel: every pixel is in or out";
    QualitySettings::setQualityLevel(qualityLevel("Ultra"), false);
    EXPECT_EQ(partial(), 0) << "anti-aliasing waits for a switch with the expensive changes";
    QualitySettings::setQualityLevel(qualityLevel("Ultra"), true);
    // The level is already Ultra, so this call must apply the postponed change even though the
    // name stays the same.
    EXPECT_GT(partial(), 40);
    writePng(artefact("effects_antialiased.png"), draw());
}

TEST_F(Effects, ACameraDrawsIntoATextureThatAMaterialShows) {
    ASSERT_TRUE(expectGl());
    Camera& screen = blackCamera({0, 0, -3});
    (void)screen;
    auto target = RenderTexture::create(32, 32, "Monitor");
    ASSERT_TRUE(target);
    SceneObject* eye = world.createObject("MonitorCamera");
    // Fifty units aside, this camera and its green quad are out of the main view, so green can
    // reach the frame only through the texture.
    eye->transform().setPosition({50, 0, -3});
    Camera& rc = eye->addComponent<Camera>();
    rc.targetTexture = target;
    rc.clearSolid = true;
    rc.backgroundColor = Color::blue();
    meshObject(world, facingQuad(1), colored(Color::green(), "Test/Unlit"), {50, 0, 0}, "Seen");
    auto shows = colored(Color::white(), "Test/Unlit");
    shows->setMainTexture(target);
    meshObject(world, facingQuad(2), shows, {0, 0, 0}, "Screen");
    // One draw() serves both cameras, and the target must be filled before the screen quad is
    // drawn with it.
    RgbaImage img = draw();
    writePng(artefact("effects_render_texture.png"), img);
    EXPECT_TRUE(near(img.pixel(48, 48), Color::green(), 12)) << "the middle of what the camera sees";
    // 26 pixels from the centre is still on the screen quad but past the green one inside the
    // texture; the corner checked next lies off the screen quad altogether.
    EXPECT_TRUE(near(img.pixel(48, 48 + 26), Color::blue(), 12)) << "its clear colour round the quad";
    EXPECT_TRUE(near(img.pixel(4, 4), Color::black(), 4)) << "the screen's own clear";
    EXPECT_NEAR(rc.pixelWidth(), 32, 1e-4f) << "its screen maths are the texture's";
}

}  // namespace
