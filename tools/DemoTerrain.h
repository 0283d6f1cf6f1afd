// The demo valley's ground: a terrain shaped by the terrain tools' Perlin noise outside a flat
// middle where the village stands, painted grass, rock on the slopes and dirt in patches and round
// the house quarter, grass details on the flat grass, and trees on the hills. The developer tool
// ashgrove-terrain writes it into the demo map; the benchmarks build it too.
#pragma once

#include "host/core/World.h"
#include "host/terrain/Terrain.h"

namespace demoterrain {

constexpr float kSize = 480;      // [Units: m] square
constexpr float kHeight = 60;     // [Units: m] of the height range
constexpr float kBase = 3;        // [Units: m] the flat middle above the terrain's lowest level
constexpr int kHeightSamples = 129;
constexpr int kAlphaCells = 64;
constexpr int kDetailCells = 256;
constexpr float kFlatRadius = 105;  // [Units: m] the middle stays flat this far out
constexpr float kHillRadius = 190;  // hills at full height from here

// The paint layers: grass, rock (layer 1, which keeps trees off), dirt.
const std::vector<host::TerrainLayerDef>& layers();

// Fills the terrain (on its object at the grid's corner, (-kSize/2, -kBase, -kSize/2)) and answers
// how many trees it planted. Deterministic: the same data every run.
int build(host::Terrain& terrain);

// The terrain object of the demo map, made in `world` with three tree prototypes below it.
host::Terrain& make(host::World& world);

}  // namespace demoterrain
