// Drawing. The CPU half of a frame over 2,000 renderers (LOD selection, culling, sorting, batching,
// interface lists) measured alone; a whole headless frame of the demo map at 1280x720 on llvmpipe at
// the lowest and at the highest quality level (shadows, anti-aliasing, LOD bias, grass), with its
// draw calls and triangles; and 200 particle systems stepped and drawn.
#include <benchmark/benchmark.h>

#include <string>

#include "host/content/AdsSdk.h"
#include "host/content/ContentBundle.h"
#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/core/Prefs.h"
#include "host/core/QualitySettings.h"
#include "host/core/Screen.h"
#include "host/core/World.h"
#include "host/render/Camera.h"
#include "host/render/LODGroup.h"
#include "host/render/Lighting.h"
#include "host/render/BuiltinTextures.h"
#include "host/render/Material.h"
#include "host/render/ParticleSystem.h"
#include "host/render/Primitives.h"
#include "host/render/RenderSystem.h"
#include "host/render/Renderer.h"

using namespace host;

namespace {

// A field of 1,800 cubes in 16 materials and 100 two-level LOD groups, seen from one corner.
struct Field {
    // The world lives and dies with the Field, so a benchmark keeps the scene by keeping its Field
    // in scope.
    World world;
    Field() {
        // The same 1280x720 that the benchmark passes to buildFrame, so the screen and the built
        // frame agree.
        Screen::setSize(1280, 720);
        SceneObject* cam = world.createObject("Camera");
        cam->setTag("MainCamera");
        cam->transform().setPosition({-5, 8, -5});
        cam->transform().lookAt({60, 0, 60});
        // The farthest group stands at (117, 0, 257), about 289 units from the camera, so a far
        // plane at 300 does not cut the field short.
        cam->addComponent<Camera>().setFarClipPlane(300);
        world.createObject("Sun")->addComponent<Light>();
        std::vector<std::shared_ptr<Material>> mats;
        for (int i = 0; i < 16; ++i) mats.push_back(Material::create("Standard"));
        for (int i = 0; i < 1800; ++i) {
            SceneObject* c = createPrimitive(PrimitiveType::Cube);
            // Rows of 45, 3 units apart: cube 47 lands in column 2 of row 1, at x = 6, z = 3. The
            // 40 rows end at z = 117.
            c->transform().setPosition({float(i % 45) * 3.0f, 0.5f, float(i / 45) * 3.0f});
            // Neighbouring cubes get different materials, so creation order alone puts no two
            // equal ones side by side and batching depends on the sort. Each material ends up on
            // 112 or 113 cubes.
            c->getComponent<MeshRenderer>()->setSharedMaterial(mats[size_t(i) % mats.size()]);
        }
        for (int g = 0; g < 100; ++g) {
            SceneObject* group = world.createObject("Group");
            // Ten groups to a row, 13 units apart, starting at z = 140, behind the last cube row.
            // Group 23 stands at x = 39, z = 166.
            group->transform().setPosition({float(g % 10) * 13.0f, 0, 140.0f + float(g / 10) * 13.0f});
            std::vector<LOD> lods;
            // One threshold per level, in descending order: the sphere at 0.08, the cube at 0.01.
            // Each level owns one renderer, so the 100 groups add 200 to the 1,800 cubes and make
            // the 2,000 of the benchmark's name.
            float heights[2] = {0.08f, 0.01f};
            for (int l = 0; l < 2; ++l) {
                SceneObject* s = createPrimitive(l == 0 ? PrimitiveType::Sphere : PrimitiveType::Cube);
                s->transform().setParent(&group->transform(), false);
                lods.push_back(LOD(heights[l], {s->getComponent<MeshRenderer>()}));
            }
            group->addComponent<LODGroup>().setLODs(std::move(lods));
        }
    }
};

// Only buildFrame is timed; no backend is attached here. The FrameData is kept across iterations,
// so storage it holds can be reused as it would be from frame to frame.
void BM_FrameCpuWork2000Renderers(benchmark::State& state) {
    Field f;
    FrameData frame;
    int drawn = 0;
    for (auto _ : state) {
        RenderSystem::buildFrame(frame, 1280, 720);
        drawn = int(frame.cameras[0].opaque.size());
        benchmark::DoNotOptimize(frame.cameras.data());
    }
    // The counters come from the last iteration. The world is never stepped and nothing moves, so
    // that frame stands for the others. Index 0 is the field's only camera.
    state.counters["renderers"] = double(frame.cameras[0].renderersSeen);
    state.counters["drawn"] = drawn;
    state.counters["batches"] = double(frame.cameras[0].opaqueBatches.size());
    state.counters["culled"] = frame.cameras[0].culled;
}
BENCHMARK(BM_FrameCpuWork2000Renderers)->Unit(benchmark::kMillisecond);

void BM_DemoMapFrameHeadless(benchmark::State& state) {
    Log::setEchoToStderr(false);
    Prefs::useMemoryOnly();
    AdsSdk::reset();
    Screen::setSize(1280, 720);
    World world;
    std::string content = Paths::streamingAssetsFolder();
    world.addSceneFolder(Files::join(content, "scenes"));
    auto bytes = buildBundleFromFolder(Files::join(content, "world/bundles/demo_map"));
    // If the build gave no bytes, the bundle stays null instead of an empty result being
    // dereferenced; the check below covers both failures.
    auto bundle = bytes ? ContentBundle::loadFromMemory(*bytes, "demo_map") : nullptr;
    if (!bundle) {
        // SkipWithError only marks the run as failed and does not leave the function, so the
        // return is needed.
        state.SkipWithError("the demo map bundle could not be built");
        return;
    }
    world.loadScene("Ashgrove_Demo");
    world.stepFrames(30);
    const int level = int(state.range(0));
    // The level comes from the registered argument: 0, or the last index in the list of quality
    // names. It is set before the backend is attached and the first frame captured.
    QualitySettings::setQualityLevel(level, true);
    RenderSystem::attach(RenderBackends::createHeadless(), false);
    if (!RenderSystem::backend() || RenderSystem::backend()->isNull()) {
        state.SkipWithError("no GL context");
        return;
    }
    RgbaImage img;
    RenderSystem::capture(img);  // uploads and shader compiles out of the way
    for (auto _ : state) RenderSystem::capture(img);  // the frame, finished and read back
    // Read once after the loop, so the counters describe a captured frame and not a sum over the
    // iterations.
    const FrameStats& s = RenderSystem::lastStats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["cpu_build_ms"] = s.cpuBuildMs;
    state.counters["shadow_casters"] = s.shadowCasters;
    state.SetLabel(QualitySettings::names()[size_t(level)] + ", " + RenderSystem::backend()->description());
    // Backend, quality and ads are process-wide, so they are put back for the next benchmark. The
    // label above still needs the backend, hence the detach comes after it.
    RenderSystem::attach(nullptr, false);
    QualitySettings::reset();
    AdsSdk::reset();
}
// Registers two runs, lowest and highest level. Wall time is used because llvmpipe rasterizes on
// its own worker threads, whose work the main thread's CPU time would miss.
BENCHMARK(BM_DemoMapFrameHeadless)
    ->Arg(0)
    ->Arg(int64_t(QualitySettings::names().size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 200 looping systems of about 40 live particles each, in a field the camera sees whole: each
// iteration is one frame, the particles stepped and their quads built, drawn and read back.
void BM_ParticleSystems200(benchmark::State& state) {
    Log::setEchoToStderr(false);
    Screen::setSize(1280, 720);
    QualitySettings::setQualityLevel(int(QualitySettings::names().size()) - 1, true);
    World world;
    SceneObject* cam = world.createObject("Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 12, -18});
    cam->transform().lookAt({0, 0, 6});
    cam->addComponent<Camera>();
    world.createObject("Sun")->addComponent<Light>();
    auto add = Material::create("Ashgrove/Particles Additive");
    add->setMainTexture(builtinTexture("ParticleSpark"));
    auto blend = Material::create("Ashgrove/Particles Blended");
    blend->setMainTexture(builtinTexture("ParticleSmoke"));
    for (int i = 0; i < 200; ++i) {
        SceneObject* o = world.createObject("Fx");
        // Twenty systems to a row, 1.5 units apart: system 25 stands at x = -6.5, z = 1.5.
        o->transform().setPosition({float(i % 20) * 1.5f - 14, 0, float(i / 20) * 1.5f});
        o->transform().setEulerAngles({-90, 0, 0});
        auto& ps = o->addComponent<ParticleSystem>();
        // 40 particles a second with a mean life of 1 s hold about 40 alive in a system, or about
        // 8,000 over all 200.
        ps.rateOverTime = 40;
        ps.startLifetime = {0.8f, 1.2f};
        ps.startSpeed = {1, 2};
        ps.startSize = {0.1f, 0.3f};
        ps.gravityModifier = 0.3f;
        // Even systems simulate in local space and use the blended material, odd ones use world
        // space and the additive one, 100 of each.
        ps.simulationSpace = i % 2 ? ParticleSpace::World : ParticleSpace::Local;
        ps.colorOverLifetime = {{0, Color::white()}, {1, {1, 1, 1, 0}}};
        o->addComponent<ParticleSystemRenderer>().setSharedMaterial(i % 2 ? add : blend);
    }
    world.stepFrames(90);  // every system at its steady count
    RenderSystem::attach(RenderBackends::createHeadless(), false);
    if (!RenderSystem::backend() || RenderSystem::backend()->isNull()) {
        state.SkipWithError("no GL context");
        return;
    }
    RgbaImage img;
    // One untimed capture, so that first-use work does not fall into the first iteration.
    RenderSystem::capture(img);
    for (auto _ : state) {
        // Stepping keeps emission and expiry going, so each captured frame has fresh particle
        // positions to build quads from.
        world.step(1.0f / 60);
        RenderSystem::capture(img);
    }
    const FrameStats& s = RenderSystem::lastStats();
    state.counters["particles"] = ParticleSystem::liveParticles();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["cpu_build_ms"] = s.cpuBuildMs;
    state.SetLabel(RenderSystem::backend()->description());
    RenderSystem::attach(nullptr, false);
    QualitySettings::reset();
}
BENCHMARK(BM_ParticleSystems200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
