// Particle systems without GL: emission by rate and bursts, the shapes particles leave from, motion,
// life and the stop action, simulation spaces, the budget and absurd settings, and how the frame
// sorts their quads with the other transparent things.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "host/core/Log.h"
#include "host/core/QualitySettings.h"
#include "host/core/Screen.h"
#include "host/core/World.h"
#include "host/render/Camera.h"
#include "host/render/Material.h"
#include "host/render/ParticleSystem.h"
#include "host/render/Primitives.h"
#include "host/render/RenderSystem.h"

using namespace host;

namespace {

// At 0.02 s a step, 50 steps make one second; the step counts in the cases below are derived from
// this.
constexpr float kStep = 0.02f;

// The quality level is global and sets the particle budget, so it is reset both before and after
// each case. Otherwise a case that raises the level would change the counts of the ones that
// follow.
struct Particles : ::testing::Test {
    World world;
    Particles() { QualitySettings::reset(); }
    ~Particles() override { QualitySettings::reset(); }

    // A system that only does what a case asks: no rate, no speed, nothing on wake.
    ParticleSystem& system(const char* name = "Fx", bool playOnAwake = false) {
        // Zero speed keeps particles at their starting point and zero rate leaves emission to
        // bursts and emit(). Callers may still change fields on the returned reference before the
        // first step, also with playOnAwake set.
        SceneObject* o = world.createObject(name);
        auto& s = o->addComponent<ParticleSystem>();
        s.rateOverTime = 0;
        s.startSpeed = {0, 0};
        s.startLifetime = {1, 1};
        s.playOnAwake = playOnAwake;
        return s;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) world.step(kStep);
    }
};

TEST_F(Particles, RateAndBurstsEmitOverACycleAndAPlayedOutSystemStops) {
    ParticleSystem& s = system();
    s.looping = false;
    s.duration = 1;
    s.rateOverTime = 20;
    s.startLifetime = {0.5f, 0.5f};
    s.bursts = {{0, 5}, {0.5f, 7}};
    s.play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.particleCount(), 0);
    // The rate adds only 20 * 0.02 = 0.4 of a particle in this step, less than a whole one, so the
    // count is exactly the burst's 5.
    steps(1);
    EXPECT_EQ(s.particleCount(), 5) << "the burst at 0 goes out in the first step, with the rate's first";
    int emitted = 5, last = s.particleCount();
    // A rise in the live count equals the number emitted only while nothing dies. Adding up
    // therefore ends at 24 steps, or 0.48 s, before the first deaths and the second burst at 0.5
    // s. That gives about 5 + 9.6 particles. The loop itself runs on to 52 steps, 1.04 s, past the
    // end of the cycle.
    for (int i = 1; i < 52; ++i) {  // the one-second cycle (and a step): nothing has died yet up to 0.5 s
        steps(1);
        if (i < 24) emitted += s.particleCount() - last;
        last = s.particleCount();
    }
    EXPECT_NEAR(emitted, 5 + 20 * 0.48f, 1) << "the rate over the first 24 steps";
    EXPECT_FALSE(s.isEmitting());
    EXPECT_TRUE(s.isPlaying()) << "played out, but particles still live";
    // Another 0.6 s outlasts the 0.5 s life of the last particle emitted. Only when none is left
    // does isPlaying() turn false.
    steps(30);
    EXPECT_EQ(s.particleCount(), 0);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FALSE(s.isAlive());

    // A looping one plays its bursts again every cycle.
    ParticleSystem& loop = system("Loop");
    loop.duration = 0.2f;
    loop.bursts = {{0, 3}};
    // A life of ten seconds keeps every burst in the count, so three cycles of 3 particles add up
    // to 9.
    loop.startLifetime = {10, 10};
    loop.play();
    steps(25);  // half a second: bursts at 0, 0.2 and 0.4
    EXPECT_EQ(loop.particleCount(), 9);
    loop.stop();
    EXPECT_FALSE(loop.isPlaying());
    EXPECT_EQ(loop.particleCount(), 9) << "stopping lets what flies live on";
    // Passing true also clears the live particles, which the plain stop() above leaves flying.
    loop.stop(true);
    EXPECT_EQ(loop.particleCount(), 0);
}

TEST_F(Particles, ParticlesFallAgeAndTakeSizeAndColourOverTheirLife) {
    ParticleSystem& s = system();
    s.shapeType = ParticleShape::Box;
    // A box of no size starts the particle exactly at the origin while still sending it along +z,
    // so position and velocity can be compared with plain numbers.
    s.boxSize = {0, 0, 0};
    s.startSpeed = {2, 2};  // along +z
    s.startLifetime = {2, 2};
    s.startSize = {0.5f, 0.5f};
    s.gravityModifier = 1;
    s.sizeOverLifetime = {{0, 1}, {1, 3}};
    s.colorOverLifetime = {{0, {1, 1, 1, 1}}, {1, {1, 0, 0, 0}}};
    s.emit(1);
    // emit() adds a particle without play(), and the steps still move and age it. After 50 steps
    // it is 1 s old, half of its 2 s life, so both curves are read at their midpoint.
    steps(50);  // one second
    ASSERT_EQ(s.particleCount(), 1);
    const Particle& p = s.particles()[0];
    EXPECT_NEAR(p.age, 1.0f, 1e-4f);
    EXPECT_NEAR(p.velocity.y, -9.81f, 0.01f);
    EXPECT_NEAR(p.velocity.z, 2, 1e-4f);
    EXPECT_NEAR(p.position.z, 2, 1e-3f);
    // Velocity is updated before position, so n steps fall g * dt * dt * n(n + 1) / 2. For 50
    // steps that is 9.81 * 0.0004 * 1275 = 5.00 instead of 4.905, which the 0.15 tolerance covers.
    EXPECT_NEAR(p.position.y, -0.5f * 9.81f, 0.15f) << "semi-implicit steps fall a little further";
    EXPECT_NEAR(s.sizeAt(p), 0.5f * 2, 1e-4f) << "half way from 1 to 3 times the start size";
    Color c = s.colorAt(p);
    EXPECT_NEAR(c.g, 0.5f, 1e-4f);
    EXPECT_NEAR(c.a, 0.5f, 1e-4f);
    // Together with the first 50 this makes 2.02 s, one step past the end of its life.
    steps(51);
    EXPECT_EQ(s.particleCount(), 0) << "dead after its two seconds";
}

TEST_F(Particles, EachShapeStartsParticlesWhereItSaysAndSendsThemItsWay) {
    auto quad = Mesh::create("floor");  // a 2 x 2 square at y = 1, facing up
    quad->setVertices({{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}});
    // The winding decides which way the surface faces: for the first triangle (b - a) x (c - a) is
    // (0, 0, 2) x (2, 0, 2) = (0, 4, 0), which points up.
    quad->setTriangles({0, 1, 2, 0, 2, 3});
    // Each case sets up one shape and judges one particle by its start position and direction. The
    // direction is read from the velocity, which works because the loop below gives every system a
    // start speed of 1.
    struct Case {
        const char* name;
        std::function<void(ParticleSystem&)> set;
        std::function<bool(Vector3 pos, Vector3 dir)> ok;
    };
    const Case cases[] = {
        {"point", [](ParticleSystem& s) { s.shapeType = ParticleShape::Point; },
         [](Vector3 p, Vector3 d) { return p.magnitude() < 1e-5f && std::fabs(d.magnitude() - 1) < 1e-3f; }},
        {"sphere", [](ParticleSystem& s) { s.shapeType = ParticleShape::Sphere; s.radius = 2; },
         [](Vector3 p, Vector3 d) { return p.magnitude() <= 2.0001f && Vector3::dot(p, d) >= -1e-4f; }},
        {"cone",
         [](ParticleSystem& s) {
             // Particles start on a disc of radius 0.5 at z = 0 and leave within 30 degrees of +z,
             // so the z part of a unit direction is at least cos 30, about 0.866.
             s.shapeType = ParticleShape::Cone;
             s.radius = 0.5f;
             s.angle = 30;
         },
         [](Vector3 p, Vector3 d) {
             return std::fabs(p.z) < 1e-5f && std::hypot(p.x, p.y) <= 0.5001f && d.z >= std::cos(30 * mathf::Deg2Rad) - 1e-4f;
         }},
        {"box",
         [](ParticleSystem& s) {
             // The box is centred on the emitter, so sizes 2, 4 and 6 allow offsets of 1, 2 and 3
             // either way.
             s.shapeType = ParticleShape::Box;
             s.boxSize = {2, 4, 6};
         },
         [](Vector3 p, Vector3 d) {
             return std::fabs(p.x) <= 1 && std::fabs(p.y) <= 2 && std::fabs(p.z) <= 3 && d == Vector3{0, 0, 1};
         }},
        {"mesh",
         [&](ParticleSystem& s) {
             s.shapeType = ParticleShape::Mesh;
             s.shapeMesh = quad;
         },
         [](Vector3 p, Vector3 d) {
             return std::fabs(p.y - 1) < 1e-5f && std::fabs(p.x) <= 1 && std::fabs(p.z) <= 1 && d.magnitude() > 0.99f;
         }},
    };
    // The five systems hold 200 particles each and none dies during the test, so the budget must
    // allow 1000 at once.
    QualitySettings::setQualityLevel(int(QualitySettings::names().size()) - 1, true);  // room for them all
    for (const Case& c : cases) {
        ParticleSystem& s = system(c.name);
        s.startSpeed = {1, 1};
        c.set(s);
        // No step runs between emitting and checking, so each position is still the point where
        // the particle started.
        s.emit(200);
        ASSERT_EQ(s.particleCount(), 200) << c.name;
        int bad = 0;
        for (const Particle& p : s.particles())
            if (!c.ok(p.position, p.velocity)) ++bad;
        EXPECT_EQ(bad, 0) << c.name;
    }
    // The mesh emitter's particles leave its surface mostly along its normal (up).
    ParticleSystem* m = world.find("mesh")->getComponent<ParticleSystem>();
    // At unit speed the summed y divided by 200 is the mean cosine to the normal. Directions
    // spread evenly over the upper half would average about 0.5, so exceeding it shows a lean
    // towards the normal.
    float up = 0;
    for (const Particle& p : m->particles()) up += p.velocity.y;
    EXPECT_GT(up / 200, 0.5f);
}

TEST_F(Particles, WorldSpaceParticlesStayBehindAMovingEmitterLocalOnesGoAlong) {
    ParticleSystem& local = system("Local");
    ParticleSystem& world_ = system("World");
    world_.simulationSpace = ParticleSpace::World;
    // Both emitters stand at x = 5 before they emit, so the stored positions differ only by the
    // space they are kept in: (5, 0, 0) in the world, (0, 0, 0) relative to the emitter.
    for (ParticleSystem* s : {&local, &world_}) {
        s->shapeType = ParticleShape::Point;
        s->transform().setPosition({5, 0, 0});
        s->emit(1);
    }
    EXPECT_EQ(world_.particles()[0].position, Vector3(5, 0, 0));
    EXPECT_EQ(local.particles()[0].position, Vector3(0, 0, 0));
    // The hit effect switched to world space on an object that then moves: its particles stay put.
    SceneObject* parent = world.createObject("Hit collider");
    // The emitter keeps its world position under the new parent. Switching the space must then
    // convert the live particle from local (0, 0, 0) to world (5, 0, 0), or it would jump to the
    // origin.
    local.transform().setParent(&parent->transform(), true);
    ParticleSystem::setWorldSpaceInChildren(*parent);
    EXPECT_EQ(local.simulationSpace, ParticleSpace::World);
    EXPECT_EQ(local.particles()[0].position, Vector3(5, 0, 0)) << "what flew goes on from where it was";
    // Moving the parent carries the emitter to (5, 10, 0). The new particle starts there, while
    // the one already in world space does not follow.
    parent->transform().setPosition({0, 10, 0});
    local.emit(1);
    EXPECT_EQ(local.particles()[1].position, Vector3(5, 10, 0));
    EXPECT_EQ(local.particles()[0].position, Vector3(5, 0, 0));
}

TEST_F(Particles, APlayedOutSystemWithTheDestroyActionTakesItsObjectAlong) {
    ParticleSystem& s = system("Impact");
    s.looping = false;
    s.duration = 0.1f;
    s.bursts = {{0, 4}};
    s.startLifetime = {0.2f, 0.2f};
    s.stopAction = ParticleStopAction::Destroy;
    // The Ref turns false when the object is destroyed. After that the reference s dangles, so the
    // final check goes through obj alone.
    Ref<SceneObject> obj = &s.sceneObject();
    s.play();
    // Five steps reach the end of the 0.1 s cycle, but the burst lives 0.2 s; the stop action has
    // to wait for the last particle.
    steps(5);
    EXPECT_TRUE(obj) << "its particles still fly";
    steps(15);
    EXPECT_FALSE(obj);

    // Disable: the object goes inactive, and waking it again plays again (a feather burst reused).
    ParticleSystem& f = system("Feathers", true);
    f.looping = false;
    f.duration = 0.1f;
    f.bursts = {{0, 3}};
    f.startLifetime = {0.1f, 0.1f};
    f.stopAction = ParticleStopAction::Disable;
    steps(1);
    EXPECT_GT(f.particleCount(), 0) << "played on waking";
    // By now the cycle and the 0.1 s life are both over. Disabling keeps the object, so f stays
    // valid and can be woken again below.
    steps(20);
    EXPECT_FALSE(f.sceneObject().activeSelf());
    f.sceneObject().setActive(true);
    steps(1);
    EXPECT_EQ(f.particleCount(), 3);
}

TEST_F(Particles, ACopyStartsAfreshAndSharesTheShapeMeshSetOnItsTree) {
    ParticleSystem& s = system("Debris", true);
    s.bursts = {{0, 6}};
    s.startLifetime = {5, 5};
    SceneObject* child = world.createObject("Chips");
    child->transform().setParent(&s.transform(), false);
    // The child gives the copied tree a second system, so setting the shape mesh has to reach
    // below the root. It stays silent to keep the burst counts to the parent's.
    child->addComponent<ParticleSystem>().playOnAwake = false;
    steps(1);
    ASSERT_EQ(s.particleCount(), 6);
    // The copy is taken while six particles fly, so it shows that the settings are copied but the
    // running state is not.
    SceneObject* copy = world.instantiate(s.sceneObject());
    ParticleSystem* c = copy->getComponent<ParticleSystem>();
    EXPECT_EQ(c->particleCount(), 0) << "none of the original's particles";
    steps(1);
    EXPECT_EQ(c->particleCount(), 6) << "its own burst, played on waking";
    EXPECT_EQ(c->bursts.size(), 1u);
    auto mesh = primitiveMesh(PrimitiveType::Cube);
    ParticleSystem::setShapeMeshInChildren(*copy, mesh);
    for (ParticleSystem* p : copy->getComponentsInChildren<ParticleSystem>(true)) {
        EXPECT_EQ(p->shapeMesh, mesh);
        EXPECT_EQ(p->shapeType, ParticleShape::Mesh);
    }
    EXPECT_EQ(s.shapeMesh, nullptr) << "the template keeps its own";
}

// Absurd settings never stall a frame or fill memory: they are clamped with one warning, and all
// systems together stay within the quality level's budget.
TEST_F(Particles, AbsurdSettingsAreClampedOnceAndAllSystemsKeepToTheBudget) {
    LogCapture log;
    // Every field is set before play(), and each call builds a separate system, so the warnings
    // can be counted per system.
    auto absurd = [&](const char* name) -> ParticleSystem& {
        ParticleSystem& s = system(name);
        s.rateOverTime = 1e9f;
        s.startLifetime = {1e6f, 1e6f};
        s.startSize = {NAN, NAN};
        s.maxParticles = 1 << 30;
        s.bursts = {{0, 1 << 30}};
        s.play();
        return s;
    };
    ParticleSystem& a = absurd("Absurd");
    // The clamped values are written back into the fields, which is why the checks below read them
    // from the system and why later steps have nothing new to report.
    steps(30);
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.containsPart(LogLevel::Warning, "ParticleSystem 'Absurd'"));
    EXPECT_EQ(a.maxParticles, ParticleSystem::kMaxParticlesLimit);
    EXPECT_EQ(a.rateOverTime, ParticleSystem::kMaxRate);
    EXPECT_EQ(a.startLifetime.max, ParticleSystem::kMaxLifetime);
    EXPECT_EQ(a.startSize.min, 1) << "a non-finite size takes the default";
    const int budget = ParticleSystem::budget();
    // The fixture's reset leaves the lowest quality level active, so the budget is that of the
    // first entry.
    EXPECT_EQ(budget, QualitySettings::levels()[0].particleBudget);
    EXPECT_EQ(a.particleCount(), budget / 2) << "one system takes half the budget at most";

    ParticleSystem& b = absurd("Absurd too");
    // The first system already holds half the budget and the second takes the other half with its
    // huge burst. The modest one, wanting two particles a step, therefore gets none.
    ParticleSystem& c = system("Modest");
    c.rateOverTime = 100;
    c.play();
    steps(10);
    EXPECT_EQ(b.particleCount(), budget / 2);
    EXPECT_EQ(c.particleCount(), 0) << "the budget is spent";
    EXPECT_EQ(ParticleSystem::liveParticles(), budget);
    QualitySettings::setQualityLevel(int(QualitySettings::names().size()) - 1, true);
    steps(10);
    EXPECT_GT(c.particleCount(), 0) << "a higher level has room for more";
    // The budget is read again because the constant above still holds the lower level's value.
    EXPECT_LE(ParticleSystem::liveParticles(), ParticleSystem::budget());
    EXPECT_EQ(log.count(LogLevel::Warning), 2u) << "one warning per system, not per frame";
}

TEST_F(Particles, QuadsAreSortedWithTheOtherTransparentThings) {
    Screen::setSize(200, 100);
    SceneObject* camObj = world.createObject("Camera");
    camObj->setTag("MainCamera");
    camObj->addComponent<Camera>();
    auto glassAt = [&](float z) {
        SceneObject* g = createPrimitive(PrimitiveType::Cube);
        g->transform().setPosition({0, 0, z});
        g->getComponent<MeshRenderer>()->setSharedMaterial(Material::create("FX/Glass/Stained BumpDistort"));
        return g;
    };
    glassAt(5);
    glassAt(20);
    // The sparks at depth 10 lie between the glass at 20 and at 5. Transparent things are drawn
    // from far to near, so their entry must come second.
    ParticleSystem& s = system("Sparks");
    s.shapeType = ParticleShape::Point;
    s.transform().setPosition({0, 0, 10});
    auto& r = s.sceneObject().addComponent<ParticleSystemRenderer>();
    r.setSharedMaterial(Material::create("Ashgrove/Particles Additive"));
    EXPECT_FALSE(r.castShadows());
    FrameData frame;
    RenderSystem::buildFrame(frame, 200, 100);
    EXPECT_EQ(frame.cameras[0].transparent.size(), 2u) << "no particles: nothing drawn for them";
    s.emit(8);
    RenderSystem::buildFrame(frame, 200, 100);
    // This refers into the frame, which later buildFrame calls refill, so it serves only the
    // checks directly below. The same frame is reused without old entries piling up.
    const auto& t = frame.cameras[0].transparent;
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1].program, ProgramId::ParticleAdditive) << "between the far glass and the near one";
    EXPECT_GT(t[0].viewDepth, t[1].viewDepth);
    // All particles of a system share one mesh: 8 quads of 4 corners give 32 vertices, and two
    // triangles each give 48 indices.
    EXPECT_EQ(t[1].mesh->vertexCount(), 8 * 4);
    EXPECT_EQ(t[1].mesh->submeshTriangles(0).size(), 8u * 6);

    // A blended material (or none of the particle shaders) draws with the blended program.
    r.setSharedMaterial(Material::create("Standard"));
    RenderSystem::buildFrame(frame, 200, 100);
    EXPECT_EQ(frame.cameras[0].transparent[1].program, ProgramId::Particle);
    // Even with the Standard shader the particles stay in the transparent list, and the opaque one
    // remains empty.
    EXPECT_TRUE(frame.cameras[0].opaque.empty());
    // Behind the camera: culled.
    s.transform().setPosition({0, 0, -10});
    // Clearing the first eight leaves only the four emitted behind the camera, so the list falls
    // back to the two glass cubes.
    s.stop(true);
    s.emit(4);
    RenderSystem::buildFrame(frame, 200, 100);
    EXPECT_EQ(frame.cameras[0].transparent.size(), 2u);
}

}  // namespace
