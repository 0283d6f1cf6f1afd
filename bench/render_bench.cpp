// Drawing. The CPU half of a frame over 2,000 renderers (LOD selection, culling, sorting, batching,
// interface lists) measured alone, and a whole headless frame of the demo map at 1280x720 on
// llvmpipe, with its draw calls and triangles.
#include <benchmark/benchmark.h>

#include <string>

#include "host/content/AdsSdk.h"
#include "host/content/ContentBundle.h"
#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/core/Prefs.h"
#include "host/core/Screen.h"
#include "host/core/World.h"
#include "host/render/Camera.h"
#include "host/render/LODGroup.h"
#include "host/render/Lighting.h"
#include "host/render/Material.h"
#include "host/render/Primitives.h"
#include "host/render/RenderSystem.h"
#include "host/render/Renderer.h"

using namespace host;

namespace {

// A field of 1,800 cubes in 16 materials and 100 two-level LOD groups, seen from one corner.
struct Field {
    World world;
    Field() {
        Screen::setSize(1280, 720);
        SceneObject* cam = world.createObject("Camera");
        cam->setTag("MainCamera");
        cam->transform().setPosition({-5, 8, -5});
        cam->transform().lookAt({60, 0, 60});
        cam->addComponent<Camera>().setFarClipPlane(300);
        world.createObject("Sun")->addComponent<Light>();
        std::vector<std::shared_ptr<Material>> mats;
        for (int i = 0; i < 16; ++i) mats.push_back(Material::create("Standard"));
        for (int i = 0; i < 1800; ++i) {
            SceneObject* c = createPrimitive(PrimitiveType::Cube);
            c->transform().setPosition({float(i % 45) * 3.0f, 0.5f, float(i / 45) * 3.0f});
            c->getComponent<MeshRenderer>()->setSharedMaterial(mats[size_t(i) % mats.size()]);
        }
        for (int g = 0; g < 100; ++g) {
            SceneObject* group = world.createObject("Group");
            group->transform().setPosition({float(g % 10) * 13.0f, 0, 140.0f + float(g / 10) * 13.0f});
            std::vector<LOD> lods;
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

void BM_FrameCpuWork2000Renderers(benchmark::State& state) {
    Field f;
    FrameData frame;
    int drawn = 0;
    for (auto _ : state) {
        RenderSystem::buildFrame(frame, 1280, 720);
        drawn = int(frame.cameras[0].opaque.size());
        benchmark::DoNotOptimize(frame.cameras.data());
    }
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
    auto bundle = bytes ? ContentBundle::loadFromMemory(*bytes, "demo_map") : nullptr;
    if (!bundle) {
        state.SkipWithError("the demo map bundle could not be built");
        return;
    }
    world.loadScene("Ashgrove_Demo");
    world.stepFrames(30);
    RenderSystem::attach(RenderBackends::createHeadless(), false);
    if (!RenderSystem::backend() || RenderSystem::backend()->isNull()) {
        state.SkipWithError("no GL context");
        return;
    }
    RgbaImage img;
    RenderSystem::capture(img);  // uploads and shader compiles out of the way
    for (auto _ : state) RenderSystem::capture(img);  // the frame, finished and read back
    const FrameStats& s = RenderSystem::lastStats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["cpu_build_ms"] = s.cpuBuildMs;
    state.SetLabel(RenderSystem::backend()->description());
    AdsSdk::reset();
}
BENCHMARK(BM_DemoMapFrameHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
