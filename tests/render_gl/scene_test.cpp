// Meshes, materials, lighting, fog, sky and LOD selection, checked pixel by pixel.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "host/core/Log.h"
#include "host/render/LODGroup.h"
#include "host/render/Texture2D.h"
#include "host/render/gl/GlShaders.h"

#include <functional>

using namespace host;

namespace {

// Builds a small world in each test, draws it and compares chosen pixels with colours worked out
// by hand. Expected positions follow from a 64-pixel-high image and a 60° view: at distance d the
// view is 2 d tan 30° high, with the centre at (32, 32) and rows counted upwards. Tests that reuse
// one scene walk a table of rows, changing settings or materials before drawing again. Built-in
// program text is shared by the whole process, so the fixture puts it back when a test ends.
struct SceneTest : RenderFixture {
    // Runs even when an ASSERT leaves the test early, so the Lit text replaced by one test can't
    // reach the next.
    ~SceneTest() override { gl::restoreProgramSources(); }
};

TEST_F(SceneTest, RedCubeInFrontOfTheBlueSky) {
    ASSERT_TRUE(expectGl());
    camera({0, 0, -3});
    sunAlongZ(world);
    SceneObject* cube = createPrimitive(PrimitiveType::Cube);
    cube->getComponent<MeshRenderer>()->material()->setColor(Color::red());
    RgbaImage img = draw();
    EXPECT_TRUE(near(img.pixel(32, 32), Color::red(), 8));
    // Only the first point has to name std::pair: it fixes the element type, and the bare braces
    // after it convert to that type.
    for (auto [x, y] : {std::pair{2, 61}, {61, 61}, {32, 60}}) {  // above the horizon
        Color32 sky = img.pixel(x, y);
        EXPECT_GT(int(sky.b), int(sky.r) + 40) << x << "," << y;
        EXPECT_GT(int(sky.b), int(sky.g)) << x << "," << y;
    }
    EXPECT_GE(RenderSystem::lastStats().drawCalls, 2);  // the sky and the cube
    // Six cube faces of two triangles make 12, and the sky adds 1. The count is exact, so anything
    // else drawn in this scene breaks it.
    EXPECT_EQ(RenderSystem::lastStats().triangles, 12 + 1);
}

TEST_F(SceneTest, FogReachesItsColourByTheFarPlaneAndSparesNearThings) {
    ASSERT_TRUE(expectGl());
    Camera& cam = camera({0, 0, -5}, {0, 0, 10});
    cam.clearSolid = true;
    cam.backgroundColor = Color::black();
    cam.setFarClipPlane(100);
    sunAlongZ(world);
    Color fogColor{0.3f, 0.6f, 0.2f, 1};
    // At z 90 the wall is 95 units from the camera, just inside the far plane at 100. The view is
    // about 110 units high there, so a side of 400 fills the screen.
    SceneObject* wall = meshObject(world, facingQuad(400), colored(Color::white()), {0, 0, 90});
    RenderSettings::setFog(true);
    RenderSettings::setFogColor(fogColor);
    // Start and end matter to the linear rows, density to the exponential ones; the rest stay 0.
    // At 95 units a density of 0.5 gives an exponent of 47.5, which leaves practically nothing of
    // the white. In the last row the wall is 10 units away, short of the start at 20, so it must
    // stay white.
    struct Row {
        const char* name;
        FogMode mode;
        float start, end, density;
        float wallZ;
        bool fogged;
    } rows[] = {
        {"linear, past its end", FogMode::Linear, 10, 50, 0, 90, true},
        {"exponential, dense", FogMode::Exponential, 0, 0, 0.5f, 90, true},
        {"exponential squared, dense", FogMode::ExponentialSquared, 0, 0, 0.5f, 90, true},
        {"linear, before its start", FogMode::Linear, 20, 50, 0, 5, false},
    };
    // Every fog value is set again for each row, so no row depends on what the one before it left
    // behind.
    for (const Row& r : rows) {
        RenderSettings::setFogMode(r.mode);
        RenderSettings::setFogStartDistance(r.start);
        RenderSettings::setFogEndDistance(r.end);
        RenderSettings::setFogDensity(r.density);
        wall->transform().setPosition({0, 0, r.wallZ});
        Color32 px = draw().pixel(32, 32);
        EXPECT_TRUE(near(px, r.fogged ? fogColor : Color::white(), 3)) << r.name;
    }
}

TEST_F(SceneTest, AmbientModesAndTheSunLightFacesByTheirNormals) {
    ASSERT_TRUE(expectGl());
    Camera& cam = camera({0, 0, -5});
    cam.clearSolid = true;
    cam.backgroundColor = Color::black();
    Light& sun = sunAlongZ(world);
    // A white face turned straight to the sun shows this intensity as its grey level, hence the
    // 0.8 expected in the sun row.
    sun.setIntensity(0.8f);
    // Three white squares side by side whose normals point up, at the camera and down.
    const Vector3 normals[] = {{0, 1, 0}, {0, 0, -1}, {0, -1, 0}};
    // At 5 units the view is 5.77 high, about 11.1 pixels a unit. The squares at x -1.5, 0 and 1.5
    // are therefore centred near columns 15.4, 32 and 48.6.
    const int columns[] = {15, 32, 49};
    for (int i = 0; i < 3; ++i) {
        auto quad = facingQuad(1);
        // The squares all keep facing the camera and only their normals differ, so any difference
        // in colour comes from the lighting.
        quad->setNormals(std::vector<Vector3>(4, normals[i]));
        meshObject(world, quad, colored(Color::white()), {1.5f * float(i - 1), 0, 0});
    }
    // Used for ambient light only: the camera clears to a solid colour, so this sky is not what
    // the background shows.
    auto sky = Material::create("Skybox/Procedural");
    sky->setColor("_SkyTint", Color::red());
    sky->setColor("_GroundColor", Color::blue());
    Color dim{0.6f, 0.2f, 0.2f, 1}, red{0.8f, 0, 0, 1}, green{0, 0.8f, 0, 1}, blue{0, 0, 0.8f, 1};
    struct Row {
        const char* name;
        AmbientMode mode;
        bool sky, sunOn;
        Color up, facing, down;
    } rows[] = {
        {"flat", AmbientMode::Flat, false, false, dim, dim, dim},
        {"gradient: sky, equator, ground", AmbientMode::Gradient, false, false, red, green, blue},
        // Half the sky's zenith (70% of its tint), horizon (its tint towards white) and ground.
        {"from the sky material", AmbientMode::Skybox, true, false, {0.35f, 0, 0, 1}, {0.5f, 0.175f, 0.175f, 1},
         {0, 0, 0.5f, 1}},
        {"the sun on the face turned to it only", AmbientMode::Flat, false, true, Color::black(),
         {0.8f, 0.8f, 0.8f, 1}, Color::black()},
    };
    for (const Row& r : rows) {
        RenderSettings::setAmbientMode(r.mode);
        RenderSettings::setSkybox(r.sky ? sky : nullptr);
        // Flat mode takes its one ambient colour from the sky colour. It is black in the sun row,
        // so that the sun alone lights the faces. The skybox row gets red at 0.8 but expects 0.35
        // on the upward normal, so it fails if this setting is used in place of the material.
        RenderSettings::setAmbientSkyColor(r.mode == AmbientMode::Flat ? (r.sunOn ? Color::black() : dim) : red);
        RenderSettings::setAmbientEquatorColor(green);
        RenderSettings::setAmbientGroundColor(blue);
        sun.setEnabled(r.sunOn);
        RgbaImage img = draw();
        EXPECT_TRUE(near(img.pixel(columns[0], 32), r.up, 8)) << r.name << ": normal up";
        EXPECT_TRUE(near(img.pixel(columns[1], 32), r.facing, 8)) << r.name << ": normal to the camera";
        EXPECT_TRUE(near(img.pixel(columns[2], 32), r.down, 8)) << r.name << ": normal down";
    }
}

TEST_F(SceneTest, LodLevelsSwitchWithDistanceAndVanishPastTheLast) {
    ASSERT_TRUE(expectGl());
    Camera& cam = camera({0, 0, -5});
    cam.clearSolid = true;
    cam.backgroundColor = Color::black();
    sunAlongZ(world);
    SceneObject* group = world.createObject("Group");
    // A local named plain near would hide the near() comparison used further down.
    SceneObject* near0 = meshObject(world, facingQuad(), colored(Color::green()), {0, 0, 0}, "LOD0");
    SceneObject* far1 = meshObject(world, facingQuad(), colored(Color::blue()), {0, 0, 0}, "LOD1");
    near0->transform().setParent(&group->transform());
    far1->transform().setParent(&group->transform());
    LODGroup& lod = group->addComponent<LODGroup>();
    // Both quads stand in the same place in different colours, so one pixel tells which level was
    // drawn. Levels run from the largest relative height to the smallest.
    lod.setLODs({LOD(0.5f, {near0->getComponent<MeshRenderer>()}), LOD(0.1f, {far1->getComponent<MeshRenderer>()})});
    // Relative height = size / (2 d tan 30°): above 0.5 within 1.73 m, above 0.1 within 8.66 m.
    struct Row {
        float distance;
        int level;
        Color seen;
    } rows[] = {{1.5f, 0, Color::green()}, {5.0f, 1, Color::blue()}, {20.0f, -1, Color::black()}};
    // The quad is 1 unit high, so its relative height is about 0.58 at 1.5 m (level 0), 0.17 at 5
    // m (level 1) and 0.04 at 20 m. The last is below 0.1, which gives level -1 and leaves the
    // black background.
    for (const Row& r : rows) {
        cam.transform().setPosition({0, 0, -r.distance});
        Color32 px = draw().pixel(32, 32);
        EXPECT_EQ(lod.activeLevel(), r.level) << "at " << r.distance << " m";
        EXPECT_TRUE(near(px, r.seen, 8)) << "at " << r.distance << " m";
    }
}

TEST_F(SceneTest, ShaderThatFailsToCompileIsLoggedOnceAndDrawnPlain) {
    ASSERT_TRUE(expectGl());
    // Has to come before the first draw of this test, because the error expected below is logged
    // while drawing.
    gl::replaceProgramSource(ProgramId::Lit, {"#version 330 core\nvoid main() { nonsense; }", "not glsl"});
    camera({0, 0, -3});
    meshObject(world, facingQuad(2), colored(Color::red()), {0, 0, 0});
    LogCapture log;
    // Drawn twice on purpose: an error logged per frame instead of per program would make the
    // count 2.
    draw();
    RgbaImage img = draw();
    EXPECT_EQ(log.texts(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log.containsPart(LogLevel::Error, "Renderer: shader program 'lit' failed to compile"));
    Color32 px = img.pixel(32, 32);  // the plain program: the main colour under a fixed light
    // Loose bounds, because the fixed light of the plain program sets the exact shade; only the
    // hue has to be the material's red.
    EXPECT_GT(int(px.r), 120);
    EXPECT_LT(int(px.g), 20);
    EXPECT_LT(int(px.b), 20);
}

TEST_F(SceneTest, MaterialsWithoutShaderOrAtAllStillDraw) {
    ASSERT_TRUE(expectGl());
    Camera& cam = camera({0, 0, -3});
    cam.clearSolid = true;
    cam.backgroundColor = Color::black();
    auto noShader = Material::create("No/Such/Shader");
    // Guards the premise: if the name did resolve to a shader, the green check below would no
    // longer cover the fallback.
    ASSERT_FALSE(noShader->shader());
    noShader->setColor(Color::green());
    // At 3 units a unit is about 18.5 pixels, so the squares are centred near columns 21 and 43.
    // Each reaches about 9 pixels to either side, so they don't overlap. No sun is added here; the
    // brightness expected below must not depend on one.
    SceneObject* a = meshObject(world, facingQuad(1), noShader, {-0.6f, 0, 0});
    SceneObject* b = meshObject(world, facingQuad(1), nullptr, {0.6f, 0, 0});
    ASSERT_TRUE(a && b);
    RgbaImage img = draw();
    Color32 left = img.pixel(20, 32), right = img.pixel(44, 32);
    EXPECT_GT(int(left.g), 120);  // its own colour, plainly lit
    EXPECT_LT(int(left.r), 20);
    EXPECT_GT(int(right.r), 120);  // no material: loud magenta
    EXPECT_GT(int(right.b), 120);
    EXPECT_LT(int(right.g), 20);
}

TEST_F(SceneTest, TextureThatFailedToDecodeShowsTheFallbackColour) {
    ASSERT_TRUE(expectGl());
    camera({0, 0, -3});
    sunAlongZ(world);
    auto tex = Texture2D::create(2, 2, "broken");
    LogCapture log;
    // The bytes spell "not png" and carry no image signature. The load returns false and logs a
    // warning, and the texture object stays usable in a material.
    EXPECT_FALSE(tex->loadImage({'n', 'o', 't', ' ', 'p', 'n', 'g'}));
    EXPECT_TRUE(log.containsPart(LogLevel::Warning, "could not decode the image"));
    auto mat = colored(Color::white());
    mat->setMainTexture(tex);
    meshObject(world, facingQuad(2), mat, {0, 0, 0});
    // The white material and the sun facing the quad leave the sampled colour unchanged, so the
    // magenta can be compared closely.
    EXPECT_TRUE(near(draw().pixel(32, 32), Color::magenta(), 8));
}

TEST_F(SceneTest, MainTextureScaleAndOffsetChooseTheTexel) {
    ASSERT_TRUE(expectGl());
    camera({0, 0, -3});
    sunAlongZ(world);
    auto tex = Texture2D::create(2, 1, "halves");
    tex->setPixels({Color::red(), Color::green()});
    tex->apply();
    auto mat = colored(Color::white());
    mat->setMainTexture(tex);
    meshObject(world, facingQuad(4), mat, {0, 0, 0});
    // The texture is read at uv * scale + offset. At the centre that is 0.5 * 0.5 + 0.5 = 0.75 for
    // the right half and 0.25 for the left. Those are the exact middles of the two texels, so
    // filtering can't mix red and green.
    struct Row {
        const char* name;
        Vector2 scale, offset;
        Color centre;  // the screen centre is uv 0.5
    } rows[] = {{"right half", {0.5f, 1}, {0.5f, 0}, Color::green()},
                {"left half", {0.5f, 1}, {0, 0}, Color::red()}};
    for (const Row& r : rows) {
        mat->setMainTextureScale(r.scale);
        mat->setMainTextureOffset(r.offset);
        EXPECT_TRUE(near(draw().pixel(32, 32), r.centre, 10)) << r.name;
    }
}

TEST_F(SceneTest, SubmeshesDrawWithTheirOwnMaterials) {
    ASSERT_TRUE(expectGl());
    camera({0, 0, -3});
    sunAlongZ(world);
    auto mesh = facingQuad(2);  // left triangle pair split: one triangle per submesh
    // Set before the triangles, so that submesh index 1 exists when it is filled.
    mesh->setSubMeshCount(2);
    ASSERT_TRUE(mesh->setTriangles({0, 1, 2}, 0));  // upper-left half
    ASSERT_TRUE(mesh->setTriangles({0, 2, 3}, 1));  // lower-right half
    SceneObject* o = meshObject(world, mesh, colored(Color::red()), {0, 0, 0});
    // Replaces the single material given above; the material at index i goes to submesh i.
    o->getComponent<MeshRenderer>()->setSharedMaterials({colored(Color::red()), colored(Color::blue())});
    RgbaImage img = draw();
    // Ten pixels left of and above the centre, then ten right of and below it: one point well
    // inside each triangle, away from their shared diagonal.
    EXPECT_TRUE(near(img.pixel(22, 42), Color::red(), 8));
    EXPECT_TRUE(near(img.pixel(42, 22), Color::blue(), 8));
}

TEST_F(SceneTest, SkinnedMeshFollowsItsBone) {
    ASSERT_TRUE(expectGl());
    Camera& cam = camera({0, 0, -5});
    cam.clearSolid = true;
    cam.backgroundColor = Color::black();
    sunAlongZ(world);
    auto mesh = facingQuad(1);
    // All four vertices follow bone index 0 with full weight; the other three slots weigh nothing.
    mesh->setBoneWeights(std::vector<BoneWeight>(4, BoneWeight{{0, 0, 0, 0}, {1, 0, 0, 0}}));
    // With an identity bind pose the vertices count as given in the bone's own space, so the quad
    // is drawn centred on the bone.
    mesh->setBindPoses({Matrix4x4::identity()});
    SceneObject* body = world.createObject("Body");
    SceneObject* bone = world.createObject("Bone");
    bone->transform().setParent(&body->transform());
    auto& smr = body->addComponent<SkinnedMeshRenderer>();
    smr.setSharedMesh(mesh);
    smr.setSharedMaterial(colored(Color::green()));
    smr.setBones({&bone->transform()});
    bone->transform().setPosition({1.5f, 0, 0});  // to the right on screen
    RgbaImage img = draw();
    // The moved quad spans x 1 to 2, so the centre is clear unless the mesh was placed by the
    // body's transform.
    EXPECT_TRUE(near(img.pixel(32, 32), Color::black(), 2));  // not at the body
    // The view is 5.77 units high at distance 5, so 1.5 units is 16.6 pixels, cut to 16: column
    // 48.
    int x = 32 + int(1.5f / (2 * 5 * std::tan(30 * mathf::Deg2Rad)) * 64);
    EXPECT_TRUE(near(img.pixel(x, 32), Color::green(), 8));
}

}  // namespace

namespace {

// Has no #version line and doesn't declare baseColor(), vUV or fragColor, so registration has to
// supply them. The order matters for the expected colours: tint, gain and pattern multiply first,
// then the matrix mixes channels, and the flip swaps red and blue last. _Pattern_ST holds the
// scale in xy and the offset in zw.
const char* kBands = R"(uniform vec4 _Tint = vec4(1.0);
uniform float _Gain = 1.0;
uniform int _Flip;
uniform sampler2D _Pattern;
uniform vec4 _Pattern_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform mat4 _Mix = mat4(1.0);
void main() {
    vec3 c = baseColor().rgb * _Tint.rgb * _Gain * texture(_Pattern, vUV * _Pattern_ST.xy + _Pattern_ST.zw).rgb;
    c = (_Mix * vec4(c, 0.0)).rgb;
    fragColor = vec4(_Flip != 0 ? c.bgr : c, 1.0);
})";

}  // namespace

TEST_F(SceneTest, RegisteredProgramsReadTheMaterialsParametersByName) {
    ASSERT_TRUE(expectGl());
    Camera& cam = camera({0, 0, -3});
    cam.clearSolid = true;
    cam.backgroundColor = Color::black();
    ASSERT_TRUE(registerSceneProgram("test bands", kBands));
    Shader::registerShader("Test/Bands", "test bands");
    auto halves = Texture2D::create(2, 1, "halves");
    halves->setPixels({Color::red(), Color::green()});
    halves->apply();
    // The matrix is symmetric, so the result is the same whether it is uploaded by rows or by
    // columns.
    Matrix4x4 swapRedGreen = Matrix4x4::identity();
    swapRedGreen.at(0, 0) = swapRedGreen.at(1, 1) = 0;
    swapRedGreen.at(0, 1) = swapRedGreen.at(1, 0) = 1;
    // Each row starts from the base (0.6, 0.4, 0.2). In the second, tint and gain give (0.9, 0.3,
    // 0.3) and the flip turns it into (0.3, 0.3, 0.9). In the third, the centre reads the pattern
    // at 0.75, the green texel, so only 0.4 of green is left.
    struct Row {
        const char* name;
        std::function<void(Material&)> set;
        Color seen;
    } rows[] = {
        {"nothing set: the declared values", [](Material&) {}, {0.6f, 0.4f, 0.2f, 1}},
        {"colour, float and int",
         [](Material& m) {
             m.setColor("_Tint", {1, 0.5f, 1, 1});
             m.setFloat("_Gain", 1.5f);
             m.setInt("_Flip", 1);
         },
         {0.3f, 0.3f, 0.9f, 1}},
        {"a texture with its scale and offset",
         [&](Material& m) {
             m.setTexture("_Pattern", halves);
             m.setTextureScale("_Pattern", {0.5f, 1});
             m.setTextureOffset("_Pattern", {0.5f, 0});
         },
         {0, 0.4f, 0, 1}},
        {"a matrix", [&](Material& m) { m.setMatrix("_Mix", swapRedGreen); }, {0.4f, 0.6f, 0.2f, 1}},
        {"a vector for a colour", [](Material& m) { m.setVector("_Tint", {0, 1, 1, 1}); }, {0, 0.4f, 0.2f, 1}},
    };
    SceneObject* quad = meshObject(world, facingQuad(4), nullptr, {0, 0, 0});
    for (const Row& r : rows) {
        // A fresh material per row, so that a parameter set by one row can't carry over into the
        // next.
        auto m = colored({0.6f, 0.4f, 0.2f, 1}, "Test/Bands");
        r.set(*m);
        quad->getComponent<MeshRenderer>()->setSharedMaterial(m);
        EXPECT_TRUE(near(draw().pixel(32, 32), r.seen, 6)) << r.name << " calls " << RenderSystem::lastStats().drawCalls << " tris " << RenderSystem::lastStats().triangles;
    }

    // Two materials in one frame: the second reads the declared values, not the first's.
    auto dim = colored({0.6f, 0.4f, 0.2f, 1}, "Test/Bands");
    dim->setFloat("_Gain", 0.5f);
    quad->getComponent<MeshRenderer>()->setSharedMaterial(dim);
    // Half of 4 units is 2, as wide as the second quad. At x -1.2 and 1.2 they leave a gap between
    // them, and columns 12 and 52 fall well inside each.
    quad->transform().setPosition({-1.2f, 0, 0});
    quad->transform().setLocalScale({0.5f, 0.5f, 1});
    SceneObject* plain = meshObject(world, facingQuad(2), colored({0.6f, 0.4f, 0.2f, 1}, "Test/Bands"), {1.2f, 0, 0});
    RgbaImage img = draw();
    EXPECT_TRUE(near(img.pixel(12, 32), {0.3f, 0.2f, 0.1f, 1}, 6));
    EXPECT_TRUE(near(img.pixel(52, 32), {0.6f, 0.4f, 0.2f, 1}, 6));

    // New text for the name is drawn from the next frame; a built-in name is refused.
    ASSERT_TRUE(registerSceneProgram("test bands", "void main() { fragColor = vec4(0.0, 0.0, 1.0, 1.0); }"));
    // The material and its shader name are untouched; only the program text behind "test bands"
    // has changed.
    EXPECT_TRUE(near(draw().pixel(52, 32), Color::blue(), 4));
    LogCapture log;
    EXPECT_FALSE(registerSceneProgram("lit", kBands));
    EXPECT_TRUE(log.containsPart(LogLevel::Error, "scene program 'lit' refused"));
    ASSERT_TRUE(plain);
}

TEST_F(SceneTest, RegisteredProgramThatFailsIsLoggedOnceAndDrawnPlain) {
    ASSERT_TRUE(expectGl());
    camera({0, 0, -3});
    // Registering succeeds even with broken text, as compiling waits until the program is drawn.
    // That is why the log capture can start after this.
    ASSERT_TRUE(registerSceneProgram("test broken", "void main() { nonsense; }"));
    Shader::registerShader("Test/Broken", "test broken");
    meshObject(world, facingQuad(2), colored(Color::red(), "Test/Broken"), {0, 0, 0});
    LogCapture log;
    draw();
    // The second frame shows that the failure is remembered: the plain colour is still drawn and
    // no second error appears.
    RgbaImage img = draw();
    EXPECT_EQ(log.texts(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log.containsPart(LogLevel::Error, "shader program 'test broken' failed to compile"));
    Color32 px = img.pixel(32, 32);
    EXPECT_GT(int(px.r), 120);
    EXPECT_LT(int(px.g), 20);
}
