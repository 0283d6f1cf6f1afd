#include "house/HouseMaterials.h"

#include "host/core/Random.h"
#include "house/HouseGrid.h"

namespace house {

HOST_REGISTER(TestHouseMaterials)
HOST_REGISTER(HouseMatsOverride)
HOST_REGISTER(RoomTypeDefs)

host::Ref<RoomTypeDefs> RoomTypeDefs::Singleton;

MaterialPtr TestHouseMaterials::getRandomMat(const std::vector<MaterialPtr>& list) {
    if (list.empty()) return nullptr;
    return list[host::Random::range(0, static_cast<int>(list.size()))];
}

MaterialPtr RoomTypeDef::getRandomWallMaterial(const std::vector<MaterialPtr>& mats, int seed) {
    if (mats.empty()) return nullptr;
    // Rooms without a marker carry index -1; a plain % would index before the array.
    const int n = static_cast<int>(mats.size());
    return mats[((seed % n) + n) % n];
}

const RoomTypeDef* RoomTypeDefs::findDefForType(RoomType t) const {
    for (const RoomTypeDef& d : typedefs) {
        if (d.type == t) return &d;
        for (RoomType a : d.alternativeTypes)
            if (a == t) return &d;
    }
    return nullptr;
}

namespace {
template <typename T>
T* componentOfObjectNamed(const char* name) {
    host::World* w = host::World::current();
    host::SceneObject* o = w ? w->find(name) : nullptr;
    return o ? o->getComponent<T>() : nullptr;
}
}  // namespace

TestHouseMaterials* HouseGrid::tryToFindTestHouseMats() {
    return componentOfObjectNamed<TestHouseMaterials>("TestHouseMaterials");
}

const RoomTypeDef* HouseGrid::findRoomTypeDef(RoomType type) {
    RoomTypeDefs* defs = RoomTypeDefs::Singleton.get();
    if (!defs) defs = componentOfObjectNamed<RoomTypeDefs>("RoomTypeDefs");
    return defs ? defs->findDefForType(type) : nullptr;
}

namespace {
// The override's setting when the house has one and it is set, else the palette's pick.
template <typename Pick>
MaterialPtr overrideOr(const host::Ref<HouseMatsOverride>& hmo, MaterialPtr HouseMatsOverride::*setting,
                       Pick fromPalette) {
    if (HouseMatsOverride* o = hmo.get(); o && o->*setting) return o->*setting;
    TestHouseMaterials* t = HouseGrid::tryToFindTestHouseMats();
    return t ? fromPalette(*t) : nullptr;
}
}  // namespace

MaterialPtr HouseGrid::tryToFindWallMat() const {
    return overrideOr(hmo, &HouseMatsOverride::mat_wall, [](auto& t) { return t.bricks1; });
}
MaterialPtr HouseGrid::tryToFindFoundationMat() const {
    return overrideOr(hmo, &HouseMatsOverride::mat_foundation, [](auto& t) { return t.bricks1; });
}
MaterialPtr HouseGrid::tryToFindWoodenFloorMat() const {
    return overrideOr(hmo, &HouseMatsOverride::mat_woodenFloor, [](auto& t) { return t.woodenFloor; });
}
MaterialPtr HouseGrid::tryToFindCeilingMat() const {
    return overrideOr(hmo, &HouseMatsOverride::mat_ceiling, [](auto& t) { return t.ceiling; });
}
MaterialPtr HouseGrid::tryToFindTapestryMat() const {
    return overrideOr(hmo, &HouseMatsOverride::mat_tapestry, [](auto& t) { return t.tapestry; });
}
MaterialPtr HouseGrid::tryToFindConcreteMat() const {
    return overrideOr(hmo, &HouseMatsOverride::mat_concrete,
                      [](auto& t) { return t.getRandomConcreteMat(); });
}
MaterialPtr HouseGrid::tryToFindConcreteBareDirtyMat() const {
    return overrideOr(hmo, &HouseMatsOverride::mat_bareDirtConcretee,
                      [](auto& t) { return t.concreteBareDirty; });
}
MaterialPtr HouseGrid::tryToFindWoodMat() const {
    return overrideOr(hmo, &HouseMatsOverride::mat_wood, [](auto& t) { return t.woodenFloor; });
}
MaterialPtr HouseGrid::tryToFindGlassMat() const {
    return overrideOr(hmo, &HouseMatsOverride::mat_glass, [](auto& t) { return t.getRandomGlassMat(); });
}
MaterialPtr HouseGrid::tryToFindRoofMat() const {
    return overrideOr(hmo, &HouseMatsOverride::mat_roof, [](auto& t) { return t.getRandomRoofMat(); });
}
MaterialPtr HouseGrid::tryToFindUnderRoofMat() const {
    return overrideOr(hmo, &HouseMatsOverride::mat_underRoof,
                      [](auto& t) { return t.getRandomUnderRoofMat(); });
}
MaterialPtr HouseGrid::tryToFindClearConcreteMat() const {
    return overrideOr(hmo, &HouseMatsOverride::mat_clearConcretee,
                      [](auto& t) { return t.getRandomConcreteMat(); });
}

}  // namespace house
