/*
 * Chooses the materials of a generated house and exposes the material components to scene files.
 * The tryToFind methods share one path: the house's own override first, then the palette component
 * on a scene object with a fixed name, and null when neither supplies one. Palette roles backed by
 * a list draw at random on each call, so a caller that wants one material throughout has to keep
 * the result. Room types take another route: findRoomTypeDef finds the entry, whose pick depends
 * on a seed and is therefore repeatable.
 */
#include "house/HouseMaterials.h"

#include "host/core/Random.h"
#include "host/render/Asset.h"
#include "house/HouseGrid.h"

namespace house {

HOST_REGISTER(TestHouseMaterials)
HOST_REGISTER(HouseMatsOverride)
HOST_REGISTER(RoomTypeDefs)

host::Ref<RoomTypeDefs> RoomTypeDefs::Singleton;

namespace {

// Face materials shown to scene files as render material assets.
template <typename T>
void materialField(host::TypeBuilder<T>& b, std::string name, MaterialPtr T::*member) {
    host::FieldInfo f;
    f.name = std::move(name);
    f.kind = host::FieldKind::AssetRef;
    f.refType = [] { return &host::Material::staticType(); };
    // The accessors capture just the member pointer and receive the object as an untyped base, so
    // one field description serves each instance of T.
    f.get = [member](const void* base) {
        return host::assetToValue(geom::toHostMaterial(host::reflectedSelf<T>(base)->*member));
    };
    f.set = [member](void* base, const host::Value& v) {
        // Converts into a local first: a value that is not a material asset returns false and
        // leaves the member as it was.
        std::shared_ptr<host::Material> m;
        if (!host::assetFromValue(v, m)) return false;
        host::reflectedSelf<T>(base)->*member = geom::wrapMaterial(m);
        return true;
    };
    b.info().fields.push_back(std::move(f));
}

// The list counterpart of materialField: the same conversion, applied element by element in list
// order.
template <typename T>
void materialListField(host::TypeBuilder<T>& b, std::string name, std::vector<MaterialPtr> T::*member) {
    host::FieldInfo f;
    f.name = std::move(name);
    f.kind = host::FieldKind::List;
    f.elementKind = host::FieldKind::AssetRef;
    f.refType = [] { return &host::Material::staticType(); };
    f.get = [member](const void* base) {
        host::ValueList list;
        for (const MaterialPtr& m : host::reflectedSelf<T>(base)->*member)
            list.push_back(host::assetToValue(geom::toHostMaterial(m)));
        return host::Value(std::move(list));
    };
    f.set = [member](void* base, const host::Value& v) {
        const host::ValueList* list = v.as<host::ValueList>();
        if (!list) return false;
        // Collected aside and moved in at the end, so a bad third element leaves the old list
        // whole, not half replaced. An empty list is accepted and clears the member.
        std::vector<MaterialPtr> result;
        for (const host::Value& e : *list) {
            std::shared_ptr<host::Material> m;
            if (!host::assetFromValue(e, m)) return false;
            result.push_back(geom::wrapMaterial(m));
        }
        host::reflectedSelf<T>(base)->*member = std::move(result);
        return true;
    };
    b.info().fields.push_back(std::move(f));
}

}  // namespace

void TestHouseMaterials::describe(host::TypeBuilder<TestHouseMaterials>& t) {
    using M = TestHouseMaterials;
    materialField(t, "woodenFloor", &M::woodenFloor);
    materialField(t, "bricks1", &M::bricks1);
    materialField(t, "ceiling", &M::ceiling);
    materialField(t, "tapestry", &M::tapestry);
    materialField(t, "concreteBareDirty", &M::concreteBareDirty);
    materialField(t, "socket", &M::socket);
    materialField(t, "white", &M::white);
    materialField(t, "black", &M::black);
    materialListField(t, "entranceDoorMaterials", &M::entranceDoorMaterials);
    materialListField(t, "glassMaterials", &M::glassMaterials);
    materialListField(t, "concreteMats", &M::concreteMats);
    materialListField(t, "roofMaterials", &M::roofMaterials);
    materialListField(t, "underRoofMaterials", &M::underRoofMaterials);
}

// The strings are the reflected names and match the members letter for letter, the double e in
// Concretee included; data that refers to a field has to use the same spelling.
void HouseMatsOverride::describe(host::TypeBuilder<HouseMatsOverride>& t) {
    using M = HouseMatsOverride;
    materialField(t, "mat_roof", &M::mat_roof);
    materialField(t, "mat_glass", &M::mat_glass);
    materialField(t, "mat_underRoof", &M::mat_underRoof);
    materialField(t, "mat_clearConcretee", &M::mat_clearConcretee);
    materialField(t, "mat_bareDirtConcretee", &M::mat_bareDirtConcretee);
    materialField(t, "mat_wood", &M::mat_wood);
    materialField(t, "mat_door", &M::mat_door);
    materialField(t, "mat_wall", &M::mat_wall);
    materialField(t, "mat_foundation", &M::mat_foundation);
    materialField(t, "mat_woodenFloor", &M::mat_woodenFloor);
    materialField(t, "mat_ceiling", &M::mat_ceiling);
    materialField(t, "mat_tapestry", &M::mat_tapestry);
    materialField(t, "mat_concrete", &M::mat_concrete);
}

MaterialPtr TestHouseMaterials::getRandomMat(const std::vector<MaterialPtr>& list) {
    // An empty list has no valid index to draw, so callers must be ready for null. Unlike the
    // seeded pick of RoomTypeDef, two calls on the same list may differ.
    if (list.empty()) return nullptr;
    return list[host::Random::range(0, static_cast<int>(list.size()))];
}

MaterialPtr RoomTypeDef::getRandomWallMaterial(const std::vector<MaterialPtr>& mats, int seed) {
    if (mats.empty()) return nullptr;
    // Rooms without a marker carry index -1; a plain % would index before the array.
    const int n = static_cast<int>(mats.size());
    // With 3 materials, seed -1 gives -1, then 2, then 2, the last material; seed 7 gives 1, then
    // 4, then 1. Adding n handles negative remainders, and the second modulo brings the others
    // back into range.
    return mats[((seed % n) + n) % n];
}

// Checks an entry's own type and its alternatives before moving on, so list order decides: an
// early entry naming t as an alternative wins over a later one whose main type is t. The result
// points into typedefs and is valid only while that vector is unchanged.
const RoomTypeDef* RoomTypeDefs::findDefForType(RoomType t) const {
    for (const RoomTypeDef& d : typedefs) {
        if (d.type == t) return &d;
        for (RoomType a : d.alternativeTypes)
            if (a == t) return &d;
    }
    return nullptr;
}

namespace {
// Each step may come up empty (no current world, no object of that name, no such component on it)
// and all of them end in null. The search is by object name, so a component on an object named
// otherwise is not found.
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

// The singleton is set in awake, so the search by name covers a call made before that. Null means
// either no definitions at all or none serving this type.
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
    // A setting left null counts as unset and falls through to the palette. The pick is passed as
    // a callable so that it runs only when needed; an override that is set costs no palette search
    // and no random draw.
    if (HouseMatsOverride* o = hmo.get(); o && o->*setting) return o->*setting;
    TestHouseMaterials* t = HouseGrid::tryToFindTestHouseMats();
    return t ? fromPalette(*t) : nullptr;
}
}  // namespace

MaterialPtr HouseGrid::tryToFindWallMat() const {
    return overrideOr(hmo, &HouseMatsOverride::mat_wall, [](auto& t) { return t.bricks1; });
}
// Falls back to the same bricks as the walls, so the two differ only when an override sets one of
// them.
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
// The palette has no separate wood entry; the floor's wood stands in for it.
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
// Draws from the same palette list as tryToFindConcreteMat but answers to its own override
// setting, and the two draws are independent.
MaterialPtr HouseGrid::tryToFindClearConcreteMat() const {
    return overrideOr(hmo, &HouseMatsOverride::mat_clearConcretee,
                      [](auto& t) { return t.getRandomConcreteMat(); });
}

}  // namespace house
