// CPU skinning cost: characters of many vertices on a skeleton of 30 bones, the pose redone every
// frame because the bones moved.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "host/core/World.h"
#include "host/render/Renderer.h"

namespace {

using namespace host;

struct Character {
    std::vector<Transform*> bones;
    SkinnedMeshRenderer* renderer = nullptr;
};

// A body of `boneCount` bones (a spine of five with limbs of up to five hanging off it) and a mesh of
// `vertexCount` vertices, each on two neighbouring bones (0.7 / 0.3), as joints of a limb are.
Character makeCharacter(World& world, int boneCount, int vertexCount) {
    Character c;
    SceneObject* root = world.createObject("character");
    for (int b = 0; b < boneCount; ++b) {
        Transform* t = &world.createObject("bone")->transform();
        Transform* parent = b == 0 ? &root->transform() : b < 5 ? c.bones[size_t(b - 1)] : c.bones[size_t(b % 5 == 0 ? (b / 5) % 5 : b - 1)];
        t->setParent(parent, false);
        t->setLocalPosition({0.1f * float(b % 3), 0.2f, 0.05f * float(b % 2)});
        c.bones.push_back(t);
    }
    const size_t count = size_t(vertexCount);
    std::vector<Vector3> v(count), n(count);
    std::vector<BoneWeight> w(count);
    for (int i = 0; i < vertexCount; ++i) {
        float a = float(i) * 0.01f;
        v[size_t(i)] = {std::cos(a), float(i % 200) * 0.01f, std::sin(a)};
        n[size_t(i)] = {std::cos(a), 0, std::sin(a)};
        int b = i % boneCount;
        w[size_t(i)].boneIndex = {b, (b + 1) % boneCount, 0, 0};
        w[size_t(i)].weight = {0.7f, 0.3f, 0, 0};
    }
    std::vector<Matrix4x4> binds;
    std::vector<Ref<Transform>> refs;
    for (Transform* t : c.bones) {
        binds.push_back(t->worldToLocalMatrix());
        refs.emplace_back(t);
    }
    auto mesh = Mesh::create("body");
    mesh->setVertices(v);
    mesh->setNormals(n);
    mesh->setBoneWeights(w);
    mesh->setBindPoses(binds);
    c.renderer = &root->addComponent<SkinnedMeshRenderer>();
    c.renderer->setSharedMesh(mesh);
    c.renderer->setBones(refs);
    return c;
}

void BM_SkinCharacters(benchmark::State& state) {
    World world;
    const int characters = int(state.range(0)), vertices = int(state.range(1)), bones = int(state.range(2));
    std::vector<Character> all;
    for (int i = 0; i < characters; ++i) all.push_back(makeCharacter(world, bones, vertices));
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        for (Character& c : all) {
            for (size_t b = 0; b < c.bones.size(); b += 3)
                c.bones[b]->setLocalRotation(Quaternion::euler(10 * std::sin(t + float(b)), 0, 0));
            benchmark::DoNotOptimize(c.renderer->pose().positions.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * characters * vertices);
    state.SetLabel("one frame of every character");
}
BENCHMARK(BM_SkinCharacters)->Args({50, 5000, 30})->Args({1, 5000, 30})->Unit(benchmark::kMillisecond);

}  // namespace
