// Where a generated house takes its materials from: an optional per-house override, the scene's
// shared palette (object "TestHouseMaterials") and per-room-type choices (object "RoomTypeDefs").
#pragma once

#include <vector>

#include "geometry/Material.h"
#include "host/core/World.h"
#include "house/HouseDefs.h"

namespace house {

using geom::MaterialPtr;

// The scene's fallback palette.
class TestHouseMaterials : public host::Component {
    HOST_COMPONENT(TestHouseMaterials, host::Component)
public:
    MaterialPtr woodenFloor, bricks1, ceiling, tapestry, concreteBareDirty, socket, white, black;
    std::vector<MaterialPtr> entranceDoorMaterials, glassMaterials, concreteMats, roofMaterials,
        underRoofMaterials;

    static MaterialPtr getRandomMat(const std::vector<MaterialPtr>& list);  // none when empty
    MaterialPtr getRandomRoofMat() const { return getRandomMat(roofMaterials); }
    MaterialPtr getRandomUnderRoofMat() const { return getRandomMat(underRoofMaterials); }
    MaterialPtr getRandomDoorMat() const { return getRandomMat(entranceDoorMaterials); }
    MaterialPtr getRandomGlassMat() const { return getRandomMat(glassMaterials); }
    MaterialPtr getRandomConcreteMat() const { return getRandomMat(concreteMats); }
    static void describe(host::TypeBuilder<TestHouseMaterials>& t);
};

// Per-house materials, one optional setting per role.
class HouseMatsOverride : public host::Component {
    HOST_COMPONENT(HouseMatsOverride, host::Component)
public:
    MaterialPtr mat_roof, mat_glass, mat_underRoof, mat_clearConcretee, mat_bareDirtConcretee, mat_wood,
        mat_door, mat_wall, mat_foundation, mat_woodenFloor, mat_ceiling, mat_tapestry, mat_concrete;
    static void describe(host::TypeBuilder<HouseMatsOverride>& t);
};

// Materials of one room type (and the types it also serves).
class RoomTypeDef {
public:
    RoomType type = RoomType::Default;
    std::vector<RoomType> alternativeTypes;
    std::vector<MaterialPtr> wallMats, floorMats, ceilingMats;

    // mats[seed mod count], the modulo taken non-negative; none when empty. The same seed always
    // gives the same material.
    static MaterialPtr getRandomWallMaterial(const std::vector<MaterialPtr>& mats, int seed);
    MaterialPtr getRandomWallMaterial(int seed) const { return getRandomWallMaterial(wallMats, seed); }
    MaterialPtr getRandomFloorMaterial(int seed) const { return getRandomWallMaterial(floorMats, seed); }
    MaterialPtr getRandomCeilingMaterial(int seed) const { return getRandomWallMaterial(ceilingMats, seed); }
};

class RoomTypeDefs : public host::Component {
    HOST_COMPONENT(RoomTypeDefs, host::Component)
public:
    std::vector<RoomTypeDef> typedefs;
    static host::Ref<RoomTypeDefs> Singleton;  // the last one created

    void awake() override { Singleton = this; }
    const RoomTypeDef* findDefForType(RoomType t) const;  // first entry serving t; null if none
};

}  // namespace house
