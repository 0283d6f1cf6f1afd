/*
 * Generates the demo terrain in stages whose order matters, because each reads what earlier ones
 * stored. build attaches fresh data, lets the noise tool fill the heights and reshapes them,
 * derives paint from their slope, thins the grass by that paint and then scatters trees. Layer
 * order links the stages: weight 0 is grass, 1 is rock and 2 is dirt. make only creates the
 * terrain object and its tree prototypes; build fills in the ground.
 */
#include "tools/DemoTerrain.h"

#include <algorithm>
#include <cmath>

#include "environment/TreeStandIns.h"
#include "host/core/Random.h"
#include "host/math/Noise.h"
#include "tools/TerrainInspectorTools.h"

using namespace host;

namespace demoterrain {

namespace {

// Eased step from 0 at a to 1 at b, flat beyond both ends; a and b must differ, since their
// difference is the divisor. smooth(18, 30, 21) has t = 0.25 and gives 0.0625 * 2.5 = 0.156.
float smooth(float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Where the village stands: no dirt-free grass details there, dirt paint around it.
bool inVillage(float x, float z) {
    return (x > 20 && x < 100 && z > -92 && z < -35) || (x > 3 && x < 32 && z > -6 && z < 18) ||
           ((x + 25) * (x + 25) + z * z < 11 * 11);
}

}  // namespace

const std::vector<TerrainLayerDef>& layers() {
    static const std::vector<TerrainLayerDef> all = {
        {"Grass", {0.30f, 0.48f, 0.20f, 1}, {0.38f, 0.55f, 0.24f, 1}, {12, 12}},
        {"Rock", {0.45f, 0.44f, 0.42f, 1}, {0.36f, 0.35f, 0.34f, 1}, {9, 9}},
        {"Dirt", {0.42f, 0.33f, 0.22f, 1}, {0.50f, 0.40f, 0.27f, 1}, {8, 8}},
    };
    return all;
}

int build(Terrain& terrain) {
    auto d = std::make_shared<TerrainData>();
    d->setHeightmapResolution(kHeightSamples);
    d->setSize({kSize, kHeight, kSize});
    d->setAlphamapResolution(kAlphaCells);
    std::vector<SplatPrototype> splats;
    for (const TerrainLayerDef& l : layers()) splats.push_back({Terrain::makeLayerTexture(l.name, l.color, l.color2), l.tileSize});
    d->setSplatPrototypes(std::move(splats));
    d->setDetailResolution(kDetailCells);
    d->setDetailPrototypes({DetailPrototype{}});
    std::vector<TreePrototype> protos;
    for (const auto& p : terrain.treePrefabs) protos.push_back({p});
    d->setTreePrototypes(std::move(protos));
    // Attached before the tools run: SetNoise1 takes no data argument, and its heights are read
    // back from d below.
    terrain.setTerrainData(d);
    terrain.sceneObject().transform().setPosition({-kSize / 2, -kBase, -kSize / 2});

    // Heights: the tools' noise, at full strength, kept only outside the flat middle.
    auto* tools = terrain.getComponent<TerrainInspectorTools>();
    if (!tools) tools = &terrain.sceneObject().addComponent<TerrainInspectorTools>();
    tools->noise1_perPreScale = 0.012f;
    tools->noise1_perPostScale = 1.0f;
    tools->SetNoise1();
    std::vector<float> h = d->getHeights();
    const int n = kHeightSamples;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            // Samples include both edges of the square, hence n - 1: c = 0 is x = -240, c = 64 is
            // 0 and c = 128 is 240.
            float x = -kSize / 2 + kSize * c / (n - 1), z = -kSize / 2 + kSize * r / (n - 1);
            float reach = smooth(kFlatRadius, kHillRadius, std::sqrt(x * x + z * z));
            // Noise up to 0.25 stays level. A value of 1 at full reach gives 0.05 + 0.75 * 0.7 =
            // 0.575 of kHeight, or 34.5 m, which is 31.5 m above the flat middle.
            float hill = std::max(0.0f, h[r * n + c] - 0.25f) * 0.7f;
            h[r * n + c] = kBase / kHeight + reach * hill;
        }
    d->setHeights(std::move(h));

    // Paint: rock on steep ground, dirt in noisy patches and in the village, grass elsewhere.
    std::vector<float> w;
    w.reserve(static_cast<size_t>(kAlphaCells) * kAlphaCells * 3);
    for (int r = 0; r < kAlphaCells; ++r)
        for (int c = 0; c < kAlphaCells; ++c) {
            float u = (c + 0.5f) / kAlphaCells, v = (r + 0.5f) / kAlphaCells;
            float x = -kSize / 2 + kSize * u, z = -kSize / 2 + kSize * v;
            float rock = smooth(18, 30, d->getSteepness(u, v));
            float dirt = inVillage(x, z) ? 0.8f : smooth(0.66f, 0.74f, perlinNoise(x * 0.03f + 40.5f, z * 0.03f + 11.5f));
            // Dirt shares what rock leaves and grass gets the rest, so the weights sum to 1; level
            // village ground gets 0.2, 0 and 0.8.
            dirt *= 1 - rock;
            w.insert(w.end(), {std::max(0.0f, 1 - rock - dirt), rock, dirt});
        }
    d->setAlphamaps(0, 0, kAlphaCells, kAlphaCells, w);

    // Grass details on flat ground, then only where grass is the main paint.
    auto* grass = terrain.getComponent<AutoTerrainGrass>();
    if (!grass) grass = &terrain.sceneObject().addComponent<AutoTerrainGrass>();
    grass->PlaceGrass_NoRays();
    std::vector<int32_t> dens = d->getDetailLayer(0, 0, kDetailCells, kDetailCells, 0);
    Vector3 origin = terrain.getPosition();
    for (int r = 0; r < kDetailCells; ++r)
        for (int c = 0; c < kDetailCells; ++c) {
            Vector3 p = origin + Vector3{kSize * (c + 0.5f) / kDetailCells, 0, kSize * (r + 0.5f) / kDetailCells};
            if (inVillage(p.x, p.z) || TerrainInspectorTools::GetMainTexture(terrain, p) != 0)
                dens[static_cast<size_t>(r) * kDetailCells + c] = 0;
        }
    d->setDetailLayer(0, 0, kDetailCells, kDetailCells, 0, dens);

    // Trees on the hills, then none on rock.
    RandomGenerator rng(20261226);
    std::vector<TreeInstance> trees;
    for (int i = 0; i < 900; ++i) {
        float u = rng.range(0.02f, 0.98f), v = rng.range(0.02f, 0.98f);
        float x = -kSize / 2 + kSize * u, z = -kSize / 2 + kSize * v;
        // A skipped tree has already used two draws. The sequence of draws fixes the layout, so
        // adding or reordering one changes the trees that follow.
        if (std::sqrt(x * x + z * z) < kFlatRadius + 15) continue;
        TreeInstance t;
        t.position = {u, d->getInterpolatedHeight(u, v) / kHeight, v};
        t.prototypeIndex = rng.range(0, 3);
        t.heightScale = rng.range(0.8f, 1.3f);
        t.widthScale = t.heightScale * rng.range(0.85f, 1.1f);
        t.rotation = rng.range(0.0f, 2 * mathf::PI);
        float g = rng.range(0.85f, 1.0f);
        t.color = {g, g, g, 1};
        trees.push_back(t);
    }
    d->setTreeInstances(std::move(trees));
    // Needs the trees and the paint stored first. The count is read afterwards, so it can be lower
    // than the number planted above.
    tools->RemoveVegetationFromSplat1();
    return d->treeInstanceCount();
}

Terrain& make(World& world) {
    SceneObject* o = world.createObject("Terrain");
    Terrain& t = o->addComponent<Terrain>();
    std::vector<Ref<SceneObject>> prefabs;
    for (TreeType type : {TreeType::BaumLD0, TreeType::BaumLD1, TreeType::BaumLD2}) {
        SceneObject* p = world.createObject("TreePrototype_" + enumName(type));
        p->transform().setParent(&o->transform(), false);
        auto& shape = p->addComponent<TreeStandInShape>();
        shape.treeType = type;
        shape.prototypeOnly = true;
        // The position in this list is the prototypeIndex that build draws, so build expects all
        // three.
        prefabs.emplace_back(p);
    }
    t.treePrefabs = prefabs;
    return t;
}

}  // namespace demoterrain
