// The renderer's caches of one terrain: patch meshes, the splat material and its weight texture,
// and the detail grass of the chunks near the camera.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "host/render/Material.h"
#include "host/render/Mesh.h"
#include "host/render/Texture2D.h"
#include "host/terrain/Terrain.h"

namespace host {

struct Terrain::DrawCache {
    static constexpr int kPatchQuads = 32;   // quads per patch side
    static constexpr int kDetailChunk = 16;  // detail cells per chunk side

    uint64_t heightsVersion = 0, alphaVersion = 0, detailVersion = 0;
    float detailDensity = 1;  // the share of tufts the chunks were built with
    std::vector<std::shared_ptr<Mesh>> patches;
    std::shared_ptr<Texture2D> control;  // weights of the first four layers
    std::shared_ptr<Material> splat;
    std::map<int, std::shared_ptr<Mesh>> detailChunks;  // by chunk index; null: nothing grows there
    std::shared_ptr<Material> grass;
};

// Builds a patch mesh for the samples [c0, c1] x [r0, r1] (terrain-local positions, uv 0..1 over the
// whole terrain). Exposed for the tests.
std::shared_ptr<Mesh> buildTerrainPatch(const TerrainData& d, int c0, int r0, int c1, int r1);
// The tufts of one detail chunk, or null when none grow there; `density` keeps that share of them.
std::shared_ptr<Mesh> buildDetailChunk(const TerrainData& d, int chunkX, int chunkZ, float density = 1);

}  // namespace host
