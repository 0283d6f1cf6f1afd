/*
 * Both components work in bulk: they copy a whole map or list out of the terrain data, change the
 * copy and hand it back in one call. Tree removal asks GetMainTexture about each tree, and that
 * picks the strongest weight out of what GetTextureMix reads at the spot. Grass placement loads
 * its layer through detailLayer0, decides each cell from an optional obstacle test and the slope,
 * then writes the layer back. The obstacle tests turn a cell into a world point with surfacePoint
 * and end in doRayCheckInternal. An editing tool changes nothing when the object has no terrain or
 * the terrain has no data.
 */
#include "tools/TerrainInspectorTools.h"

#include <algorithm>
#include <cmath>

#include "host/core/Log.h"
#include "host/math/Noise.h"
#include "host/physics/Physics.h"

using namespace host;

HOST_REGISTER(TerrainInspectorTools)
HOST_REGISTER(AutoTerrainGrass)

// ---- TerrainInspectorTools ----

void TerrainInspectorTools::describe(TypeBuilder<TerrainInspectorTools>& t) {
    t.field("bZeroHeight", &TerrainInspectorTools::bZeroHeight)
        .field("bAddNoise1", &TerrainInspectorTools::bAddNoise1)
        .field("bSetNoise1", &TerrainInspectorTools::bSetNoise1)
        .field("bRemoveVegetationFromSplat1", &TerrainInspectorTools::bRemoveVegetationFromSplat1)
        .field("noise1_perPreScale", &TerrainInspectorTools::noise1_perPreScale)
        .field("noise1_perPostScale", &TerrainInspectorTools::noise1_perPostScale);
    t.method("ZeroHeight", &TerrainInspectorTools::ZeroHeight)
        .method("AddNoise1", &TerrainInspectorTools::AddNoise1)
        .method("SetNoise1", &TerrainInspectorTools::SetNoise1)
        .method("RemoveVegetationFromSplat1", &TerrainInspectorTools::RemoveVegetationFromSplat1);
}

void TerrainInspectorTools::doHeightModInternal(InspHeightModType type) {
    Terrain* ter = getComponent<Terrain>();
    if (!ter || !ter->terrainData()) return;
    TerrainData& td = *ter->terrainData();
    int rows = td.heightmapResolution(), columns = rows;
    std::vector<float> h = td.getHeights();
    Vector3 size = td.size();
    // Dividing by the resolution gives fractions from 0 up to just below 1. With a size of 1000
    // and a pre-scale of 0.01, the middle row samples the noise at 0.5 * 1000 * 0.01 = 5.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            // The row index goes with the x size and the column index with the z size, as the tool always did.
            float u = (static_cast<float>(i) / static_cast<float>(rows)) * size.x * noise1_perPreScale;
            float v = noise1_perPreScale * ((static_cast<float>(j) / static_cast<float>(columns)) * size.z);
            float n = perlinNoise(u, v);
            float& cell = h[static_cast<size_t>(i) * columns + j];
            // Zero ignores the noise. Add builds on the height already there, so each run stacks
            // on the last, while Set discards it. Nothing is clamped here, so repeated adding
            // keeps raising the values handed to setHeights.
            switch (type) {
                case InspHeightModType::Zero: cell = 0; break;
                case InspHeightModType::Add: cell = n * noise1_perPostScale + cell; break;
                case InspHeightModType::Set: cell = n * noise1_perPostScale; break;
            }
        }
    // The vector is moved into the call, so h must not be read after this line.
    td.setHeights(0, 0, columns, rows, std::move(h));
}

void TerrainInspectorTools::RemoveVegetationFromSplat1() {
    Terrain* ter = getComponent<Terrain>();
    if (!ter || !ter->terrainData()) return;
    TerrainData& td = *ter->terrainData();
    std::vector<TreeInstance> kept;
    int removed = 0;
    // Survivors go into a separate list, so the tree list is not altered while it is being walked.
    for (const TreeInstance& t : td.treeInstances()) {
        // Tree positions are fractions of the terrain size. A tree at x 0.25 on a terrain 400 wide
        // and placed at x 100 stands at world x 200.
        Vector3 world = Vector3::scale(t.position, td.size()) + ter->getPosition();
        if (GetMainTexture(world) == 1)
            ++removed;
        else
            kept.push_back(t);
    }
    td.setTreeInstances(std::move(kept));
    Log::info("Removed count: " + std::to_string(removed) + ", now trees " + std::to_string(td.treeInstanceCount()));
}

int32_t TerrainInspectorTools::GetMainTexture(Vector3 WorldPos) const {
    Terrain* ter = getComponent<Terrain>();
    return ter ? GetMainTexture(*ter, WorldPos) : -1;
}

// Returns one weight per paint layer for the single map cell under the point; the height of
// WorldPos plays no part. The result is empty when the terrain has no data.
std::vector<float> TerrainInspectorTools::GetTextureMix(const Terrain& ter, Vector3 WorldPos) {
    std::shared_ptr<TerrainData> td = ter.terrainData();
    if (!td) return {};
    Vector3 pos = ter.getPosition(), size = td->size();
    // Example: world x 350 on a terrain at x 100, 500 wide, with a map 512 cells wide, gives 250 /
    // 500 * 512 = cell 256.
    auto x = static_cast<int>((WorldPos.x - pos.x) / size.x * static_cast<float>(td->alphamapWidth()));
    auto z = static_cast<int>((WorldPos.z - pos.z) / size.z * static_cast<float>(td->alphamapHeight()));
    // A point on the far edge lands one cell past the map: it reads the edge cell.
    x = std::clamp(x, 0, td->alphamapWidth() - 1);
    // Clamping also covers points well outside the terrain on either side, which read the nearest
    // edge cell.
    z = std::clamp(z, 0, td->alphamapHeight() - 1);
    return td->getAlphamaps(x, z, 1, 1);
}

// Finds the index of the largest weight. The comparison is strict, so on a tie the lower index
// wins: {0.2, 0.5, 0.3} gives 1 and {0.5, 0.5} gives 0. An empty or all-zero mix also gives 0, so
// 0 does not prove that the first layer is painted there.
int32_t TerrainInspectorTools::GetMainTexture(const Terrain& ter, Vector3 WorldPos) {
    std::vector<float> mix = GetTextureMix(ter, WorldPos);
    float best = 0;
    int32_t index = 0;
    for (size_t n = 0; n < mix.size(); ++n)
        if (mix[n] > best) {
            index = static_cast<int32_t>(n);
            best = mix[n];
        }
    return index;
}

std::shared_ptr<Texture2D> TerrainInspectorTools::GetMainTextureTex(const Terrain& ter, Vector3 WorldPos) {
    std::shared_ptr<TerrainData> td = ter.terrainData();
    if (!td) return nullptr;
    int32_t i = GetMainTexture(ter, WorldPos);
    const auto& protos = td->splatPrototypes();
    // Index 0 can come back even when there are no layers at all, so the upper bound must be
    // checked before the lookup.
    if (i < 0 || i >= static_cast<int32_t>(protos.size())) return nullptr;
    return protos[i].texture;
}

// ---- AutoTerrainGrass ----

void AutoTerrainGrass::describe(TypeBuilder<AutoTerrainGrass>& t) {
    t.field("bPlaceGrass_NoRays", &AutoTerrainGrass::bPlaceGrass_NoRays)
        .field("bPlaceGrass_Rays", &AutoTerrainGrass::bPlaceGrass_Rays)
        .field("bPlaceGrass_SphereCastR05", &AutoTerrainGrass::bPlaceGrass_SphereCastR05)
        .field("bPlaceGrass_SphereCastR1", &AutoTerrainGrass::bPlaceGrass_SphereCastR1)
        .field("bPlaceGrass_SphereCastR2", &AutoTerrainGrass::bPlaceGrass_SphereCastR2)
        .field("bPlaceGrass_SphereCastR3", &AutoTerrainGrass::bPlaceGrass_SphereCastR3)
        .field("bPlaceGrass_SphereCastR5", &AutoTerrainGrass::bPlaceGrass_SphereCastR5)
        .field("bPlaceGrass_SphereCastR10", &AutoTerrainGrass::bPlaceGrass_SphereCastR10)
        .field("bPlaceGrass_MultiRayR1", &AutoTerrainGrass::bPlaceGrass_MultiRayR1)
        .field("bPlaceGrass_MultiRayR2", &AutoTerrainGrass::bPlaceGrass_MultiRayR2)
        .field("bPlaceGrass_MultiRayR3", &AutoTerrainGrass::bPlaceGrass_MultiRayR3)
        .field("bClearDetailMaps", &AutoTerrainGrass::bClearDetailMaps);
    t.method("PlaceGrass_NoRays", &AutoTerrainGrass::PlaceGrass_NoRays)
        .method("PlaceGrass_Rays", &AutoTerrainGrass::PlaceGrass_Rays)
        .method("PlaceGrass_SphereCastR05", &AutoTerrainGrass::PlaceGrass_SphereCastR05)
        .method("PlaceGrass_SphereCastR1", &AutoTerrainGrass::PlaceGrass_SphereCastR1)
        .method("PlaceGrass_SphereCastR2", &AutoTerrainGrass::PlaceGrass_SphereCastR2)
        .method("PlaceGrass_SphereCastR3", &AutoTerrainGrass::PlaceGrass_SphereCastR3)
        .method("PlaceGrass_SphereCastR5", &AutoTerrainGrass::PlaceGrass_SphereCastR5)
        .method("PlaceGrass_SphereCastR10", &AutoTerrainGrass::PlaceGrass_SphereCastR10)
        .method("PlaceGrass_MultiRayR1", &AutoTerrainGrass::PlaceGrass_MultiRayR1)
        .method("PlaceGrass_MultiRayR2", &AutoTerrainGrass::PlaceGrass_MultiRayR2)
        .method("PlaceGrass_MultiRayR3", &AutoTerrainGrass::PlaceGrass_MultiRayR3)
        .method("ClearDetailMaps", &AutoTerrainGrass::ClearDetailMaps);
}

TerrainData* AutoTerrainGrass::detailLayer0(std::vector<int32_t>& map) const {
    Terrain* ter = getComponent<Terrain>();
    TerrainData* td = ter ? ter->terrainData().get() : nullptr;
    if (!td || td->detailLayerCount() == 0) return nullptr;
    // Reads the full extent of layer 0, so callers can edit the map and write it back with the
    // same width and height.
    map = td->getDetailLayer(0, 0, td->detailWidth(), td->detailHeight(), 0);
    return td;
}

// Rebuilds layer 0 from scratch: each cell becomes kDensity or 0, whatever it held before. NoCheck
// leaves the slope as the only test; the other modes can also reject a cell for an obstacle.
void AutoTerrainGrass::grassPlacement(RayCheckMode mode, float rayRadius) {
    std::vector<int32_t> map;
    TerrainData* tdp = detailLayer0(map);
    if (!tdp) return;
    TerrainData& td = *tdp;
    int w = td.detailWidth(), h = td.detailHeight();
    // The map is square: [i, j] with i over the width and j over the height.
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) {
            // i runs along the terrain's z and j along its x, which is why the terrain queries
            // take fracJ first. With 512 cells a side, i = 128 and j = 256 lie a quarter of the
            // way along z and halfway along x.
            float fracI = static_cast<float>(i) / static_cast<float>(w);
            float fracJ = static_cast<float>(j) / static_cast<float>(h);
            int32_t& cell = map[static_cast<size_t>(i) * w + j];
            bool blocked = false;
            // RayCheck and SphereCheck share doRayCheck, where the radius alone decides between a
            // thin ray and a sphere.
            if (mode == RayCheckMode::MultiCheck)
                blocked = doMultiRayCheck(td, fracI, fracJ, rayRadius);
            else if (mode != RayCheckMode::NoCheck)
                blocked = doRayCheck(td, fracI, fracJ, rayRadius);
            if (blocked)
                cell = 0;
            else
                cell = td.getSteepness(fracJ, fracI) < kMaxSteepness ? kDensity : 0;
        }
    td.setDetailLayer(0, 0, w, h, 0, map);
}

Vector3 AutoTerrainGrass::surfacePoint(const TerrainData& td, float fracI, float fracJ) const {
    Terrain* ter = getComponent<Terrain>();
    Vector3 pos = ter ? ter->getPosition() : Vector3{};
    Vector3 size = td.size();
    // The interpolated height is measured from the terrain's base, so the terrain's own y is added
    // to reach world space.
    return {pos.x + size.x * fracJ, pos.y + td.getInterpolatedHeight(fracJ, fracI), pos.z + size.z * fracI};
}

bool AutoTerrainGrass::doRayCheck(const TerrainData& td, float fracI, float fracJ, float rayRadius) const {
    return doRayCheckInternal(surfacePoint(td, fracI, fracJ), rayRadius);
}

bool AutoTerrainGrass::doMultiRayCheck(const TerrainData& td, float fracI, float fracJ, float rayRadius) const {
    Vector3 p = surfacePoint(td, fracI, fracJ);
    // One ray at the centre and four at rayRadius along x and z. The offset rays keep the centre's
    // height instead of sampling the ground below them.
    const Vector3 offsets[] = {{0, 0, 0}, {0, 0, rayRadius}, {0, 0, -rayRadius}, {rayRadius, 0, 0}, {-rayRadius, 0, 0}};
    // The radius passed on is 0 because it has already been spent on the offsets. The first
    // blocked ray settles the answer.
    for (const Vector3& o : offsets)
        if (doRayCheckInternal(p + o, 0)) return true;
    return false;
}

bool AutoTerrainGrass::doRayCheckInternal(Vector3 p, float rayRadius) const {
    // Starting 50 units above the surface lets the cast come down on objects that stand on the
    // ground.
    Vector3 origin = p + Vector3{0, 50, 0};
    RaycastHit hit;
    bool any = rayRadius > 0.0001f ? Physics::sphereCast(origin, rayRadius, Vector3::down(), &hit, 15, 1)
                                   : Physics::raycast(origin, Vector3::down(), &hit, 100, 1);
    // A hit on this component's own object, the terrain, does not block; any other object does.
    // hit is read only after a successful cast, so the order of the two conditions matters.
    return any && hit.gameObject() != &sceneObject();
}

void AutoTerrainGrass::ClearDetailMaps() {
    std::vector<int32_t> map;
    TerrainData* td = detailLayer0(map);
    if (!td) return;
    // Filling in place keeps the map's size, which has to match the width and height passed on the
    // next line.
    std::fill(map.begin(), map.end(), 0);
    td->setDetailLayer(0, 0, td->detailWidth(), td->detailHeight(), 0, map);
}
