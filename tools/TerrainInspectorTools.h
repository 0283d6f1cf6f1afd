// Terrain editing tools on the terrain's own object: noise heights, tree removal on splat layer 1,
// the dominant paint layer at a point (the grass generator asks it at run time), and the filling
// and clearing of the first detail (grass) layer.
#pragma once

#include <memory>
#include <vector>

#include "host/core/Object.h"
#include "host/terrain/Terrain.h"

// The values are listed once as a macro that HOST_ENUM expands with its own X, so a new mode is
// added here and then handled in the switch of doHeightModInternal.
#define INSP_HEIGHT_MOD_TYPE_(X) X(Zero, 0) X(Add, 1) X(Set, 2)
HOST_ENUM(InspHeightModType, int32_t, INSP_HEIGHT_MOD_TYPE_)
#undef INSP_HEIGHT_MOD_TYPE_

#define RAY_CHECK_MODE_(X) X(NoCheck, 0) X(RayCheck, 1) X(SphereCheck, 2) X(MultiCheck, 3)
HOST_ENUM(RayCheckMode, int32_t, RAY_CHECK_MODE_)
#undef RAY_CHECK_MODE_

class TerrainInspectorTools : public host::Component {
    HOST_COMPONENT(TerrainInspectorTools, host::Component)
public:
    bool bZeroHeight = false, bAddNoise1 = false, bSetNoise1 = false, bRemoveVegetationFromSplat1 = false;
    // Larger values pack the bumps closer together: at 0.01, 1000 world units span 10 noise units.
    float noise1_perPreScale = 0.01f;   // world units to noise coordinates
    // At 0.05, a noise value of 0.5 sets or adds 0.025.
    float noise1_perPostScale = 0.05f;  // noise (0..1) to normalised height

    void ZeroHeight() { doHeightModInternal(InspHeightModType::Zero); }
    // The noise depends only on position, size and scale, so a second run with the same settings
    // adds the same bumps again and doubles them.
    void AddNoise1() { doHeightModInternal(InspHeightModType::Add); }
    void SetNoise1() { doHeightModInternal(InspHeightModType::Set); }
    void doHeightModInternal(InspHeightModType type);
    // Drops the trees whose strongest paint layer is index 1, counting from 0, and logs how many
    // went and how many remain.
    void RemoveVegetationFromSplat1();

    int32_t GetMainTexture(host::Vector3 WorldPos) const;  // -1 without a terrain on this object
    // Never returns -1; a terrain without data gives 0.
    static int32_t GetMainTexture(const host::Terrain& ter, host::Vector3 WorldPos);
    static std::vector<float> GetTextureMix(const host::Terrain& ter, host::Vector3 WorldPos);
    // Null when the terrain has no data or the index has no matching layer.
    static std::shared_ptr<host::Texture2D> GetMainTextureTex(const host::Terrain& ter, host::Vector3 WorldPos);

    static void describe(host::TypeBuilder<TerrainInspectorTools>& t);
};

class AutoTerrainGrass : public host::Component {
    HOST_COMPONENT(AutoTerrainGrass, host::Component)
public:
    bool bPlaceGrass_NoRays = false, bPlaceGrass_Rays = false, bPlaceGrass_SphereCastR05 = false,
         bPlaceGrass_SphereCastR1 = false, bPlaceGrass_SphereCastR2 = false, bPlaceGrass_SphereCastR3 = false,
         bPlaceGrass_SphereCastR5 = false, bPlaceGrass_SphereCastR10 = false, bPlaceGrass_MultiRayR1 = false,
         bPlaceGrass_MultiRayR2 = false, bPlaceGrass_MultiRayR3 = false, bClearDetailMaps = false;

    static constexpr int32_t kDensity = 5;
    // The limit itself is excluded: a slope of exactly 10 degrees gets no grass.
    static constexpr float kMaxSteepness = 10.0f;  // [Units: degrees] flatter cells take grass

    void PlaceGrass_NoRays() { grassPlacement(RayCheckMode::NoCheck, 0); }
    void PlaceGrass_Rays() { grassPlacement(RayCheckMode::RayCheck, 0); }
    // In the sphere variants the radius is the sphere's thickness, so a larger one keeps grass
    // further from obstacles.
    void PlaceGrass_SphereCastR05() { grassPlacement(RayCheckMode::SphereCheck, 0.5f); }
    void PlaceGrass_SphereCastR1() { grassPlacement(RayCheckMode::SphereCheck, 1); }
    void PlaceGrass_SphereCastR2() { grassPlacement(RayCheckMode::SphereCheck, 2); }
    void PlaceGrass_SphereCastR3() { grassPlacement(RayCheckMode::SphereCheck, 3); }
    void PlaceGrass_SphereCastR5() { grassPlacement(RayCheckMode::SphereCheck, 5); }
    void PlaceGrass_SphereCastR10() { grassPlacement(RayCheckMode::SphereCheck, 10); }
    // In the multi-ray variants the radius is the distance of the outer rays from the centre, so
    // an object that fits between the rays can go unnoticed.
    void PlaceGrass_MultiRayR1() { grassPlacement(RayCheckMode::MultiCheck, 1); }
    void PlaceGrass_MultiRayR2() { grassPlacement(RayCheckMode::MultiCheck, 2); }
    void PlaceGrass_MultiRayR3() { grassPlacement(RayCheckMode::MultiCheck, 3); }
    void ClearDetailMaps();

    void grassPlacement(RayCheckMode bDoRaycasts, float rayRadius);
    bool doRayCheck(const host::TerrainData& td, float fracI, float fracJ, float rayRadius) const;
    bool doMultiRayCheck(const host::TerrainData& td, float fracI, float fracJ, float rayRadius) const;
    // True when something other than the terrain's own object is hit above or around p.
    bool doRayCheckInternal(host::Vector3 p, float rayRadius) const;

    static void describe(host::TypeBuilder<AutoTerrainGrass>& t);

private:
    // The pointer does not own the data, which must stay held by the terrain while it is used. On
    // null the map is left as it was.
    host::TerrainData* detailLayer0(std::vector<int32_t>& map) const;  // null without a terrain or layer
    // Both fractions run from 0 to 1, fracI along z and fracJ along x; swapping them mirrors the
    // result across the terrain's diagonal.
    host::Vector3 surfacePoint(const host::TerrainData& td, float fracI, float fracJ) const;
};
