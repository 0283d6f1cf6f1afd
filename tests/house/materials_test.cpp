/*
 * Checks where a house takes its materials from: an override component on the house, then a
 * palette component found in the world, and for room types a list of definitions. The fixture
 * starts without a palette, so a test can check the empty lookup first and call addPalette
 * afterwards. Results are compared by material name, and lookups that pick at random are checked
 * by prefix or by collecting many draws.
 */
#include <gtest/gtest.h>

#include <set>

#include "HouseFixtures.h"
#include "host/core/Random.h"

using namespace house;
using namespace house_test;

namespace {

MaterialPtr mat(const char* n) {
    return geom::makeNamedMaterial(n);
}
std::string nameOf(const MaterialPtr& m) {
    return m ? m->materialName() : "<none>";
}

struct Materials : ::testing::Test {
    HouseScene s;
    TestHouseMaterials* palette = nullptr;
    // The under-roof list is left unfilled on purpose of the test below, which expects null for
    // it.
    void addPalette() {
        palette = &s.world.createObject("TestHouseMaterials")->addComponent<TestHouseMaterials>();
        palette->bricks1 = mat("bricks");
        palette->woodenFloor = mat("planks");
        palette->ceiling = mat("ceiling");
        palette->tapestry = mat("tapestry");
        palette->concreteBareDirty = mat("dirty");
        palette->concreteMats = {mat("concrete1"), mat("concrete2"), mat("concrete3")};
        palette->roofMaterials = {mat("roof1"), mat("roof2")};
        palette->glassMaterials = {mat("glass")};
    }
};

TEST_F(Materials, OverrideSettingWinsAndTheRestComesFromThePalette) {
    EXPECT_EQ(s.hg.tryToFindWallMat(), nullptr);  // neither override nor palette
    addPalette();
    auto& hmo = s.obj->addComponent<HouseMatsOverride>();
    hmo.mat_wall = mat("painted");
    // Only mat_wall is set on the override, so the other queries have to fall through to the
    // palette.
    s.hg.hmo = &hmo;
    EXPECT_EQ(nameOf(s.hg.tryToFindWallMat()), "painted");
    EXPECT_EQ(nameOf(s.hg.tryToFindFoundationMat()), "bricks");
    EXPECT_EQ(nameOf(s.hg.tryToFindWoodenFloorMat()), "planks");
    // Wood and wooden floor both end at the palette's woodenFloor entry.
    EXPECT_EQ(nameOf(s.hg.tryToFindWoodMat()), "planks");
    EXPECT_EQ(nameOf(s.hg.tryToFindCeilingMat()), "ceiling");
    EXPECT_EQ(nameOf(s.hg.tryToFindTapestryMat()), "tapestry");
    EXPECT_EQ(nameOf(s.hg.tryToFindConcreteBareDirtyMat()), "dirty");
    EXPECT_EQ(nameOf(s.hg.tryToFindGlassMat()), "glass");
    EXPECT_EQ(s.hg.tryToFindUnderRoofMat(), nullptr);  // empty list
    // rfind with position 0 can match only at the start, so a result of 0 means the name begins
    // with "concrete", whichever of the three was drawn.
    EXPECT_EQ(nameOf(s.hg.tryToFindConcreteMat()).rfind("concrete", 0), 0u);
    hmo.mat_concrete = mat("smooth");
    EXPECT_EQ(nameOf(s.hg.tryToFindConcreteMat()), "smooth");
    // The clear concrete lookup passes over mat_concrete: "smooth" is still set here, yet a
    // palette entry comes back.
    EXPECT_EQ(nameOf(s.hg.tryToFindClearConcreteMat()).rfind("concrete", 0), 0u);
}

TEST_F(Materials, RandomPicksAreDrawnAnewEachCall) {
    addPalette();
    // The fixed seed makes the 40 draws repeatable, so seeing every entry does not depend on luck.
    host::Random::seed(3);
    std::set<std::string> roofs, concretes;
    for (int i = 0; i < 40; ++i) {
        roofs.insert(nameOf(s.hg.tryToFindRoofMat()));
        concretes.insert(nameOf(s.hg.tryToFindConcreteMat()));
    }
    EXPECT_EQ(roofs, (std::set<std::string>{"roof1", "roof2"}));
    EXPECT_EQ(concretes.size(), 3u);
    EXPECT_EQ(TestHouseMaterials::getRandomMat({}), nullptr);
}

TEST(RoomTypeMaterials, LookupByTypeAndAlternatives) {
    host::World world;
    EXPECT_EQ(HouseGrid::findRoomTypeDef(RoomType::Kitchen), nullptr);
    auto& defs = world.createObject("RoomTypeDefs")->addComponent<RoomTypeDefs>();
    RoomTypeDef kitchen;
    kitchen.type = RoomType::Kitchen;
    kitchen.alternativeTypes = {RoomType::BathroomOrKitchen};
    kitchen.wallMats = {mat("w0"), mat("w1"), mat("w2")};
    RoomTypeDef bath;
    bath.type = RoomType::BathroomOrKitchen;
    defs.typedefs = {kitchen, bath};
    EXPECT_EQ(HouseGrid::findRoomTypeDef(RoomType::Kitchen), &defs.typedefs[0]);
    // The kitchen stands first and lists this type as an alternative, so it wins over the later
    // definition whose own type matches exactly.
    EXPECT_EQ(HouseGrid::findRoomTypeDef(RoomType::BathroomOrKitchen), &defs.typedefs[0]);
    EXPECT_EQ(HouseGrid::findRoomTypeDef(RoomType::LivingRoom), nullptr);

    const RoomTypeDef& k = defs.typedefs[0];
    // The seed wraps around the list of three: 5 mod 3 = 2.
    EXPECT_EQ(nameOf(k.getRandomWallMaterial(5)), "w2");
    EXPECT_EQ(nameOf(k.getRandomWallMaterial(5)), "w2");  // the same seed, the same material
    EXPECT_EQ(k.getRandomFloorMaterial(5), nullptr);
    // A room without a marker has index -1: the pick wraps to the last material instead of
    // reading before the array.
    EXPECT_EQ(nameOf(k.getRandomWallMaterial(-1)), "w2");
    // -3 wraps to 0, the first entry.
    EXPECT_EQ(nameOf(k.getRandomWallMaterial(-3)), "w0");
}

}  // namespace
