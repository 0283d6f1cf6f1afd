/*
 * Pins the item kind numbers, their names and the category tests to number lists written by hand,
 * so a kind that is inserted, moved or put in another category makes a test fail. Static sets are
 * built once from inclusive spans, and the tests walk the values from 0 to ItemTypeCount - 1,
 * comparing each category answer with membership in a set. Tests that also depend on the animation
 * group get that group as an argument, so no item or world is needed. The description test reuses
 * the same sets to choose the text it expects.
 */
#include <gtest/gtest.h>

#include <set>

#include "items/ItemDescriptions.h"
#include "items/ItemType.h"

namespace {

// Kind numbers as the item tables list them, independent of the names.
std::set<int> range(std::initializer_list<std::pair<int, int>> spans) {
    std::set<int> out;
    // Both ends belong to a span: {86, 89} gives 86, 87, 88 and 89, and {35, 35} gives one kind.
    // Overlapping spans do no harm, because the set keeps a value once.
    for (auto [a, b] : spans)
        for (int v = a; v <= b; ++v) out.insert(v);
    return out;
}

// The spans hold 13 + 6 + 1 + 1 + 10 + 1 + 1 + 2 + 2 + 2 + 3 = 42 kinds, the total the category
// test checks at its end.
const std::set<int> kWeapons = range({{14, 26},
                                      {28, 33},
                                      {35, 35},
                                      {39, 39},
                                      {44, 53},
                                      {57, 57},
                                      {71, 71},
                                      {77, 78},
                                      {80, 81},
                                      {83, 84},
                                      {90, 92}});
const std::set<int> kHelmets = range({{86, 89}});
const std::set<int> kAmmo = {2, 3, 72, 79, 82};
const std::set<int> kFood = {4, 54, 55, 61, 63, 76, 85};
const std::set<int> kMedical = {5, 6, 11};
// Used inverted: a kind outside this set must report an attack. Foods 61 and 63 are not listed, so
// they are expected to have one although 4, 54, 55, 76 and 85 are not.
const std::set<int> kNoAttack = {2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 54, 55, 76, 85};
const std::set<int> kFastReload = {71, 77, 78, 80, 81};
const std::set<int> kStackable =
    range({{2, 7}, {10, 12}, {40, 41}, {54, 56}, {58, 70}, {72, 76}, {79, 79}, {82, 82}, {85, 89}});
// These five numbers are exactly the gaps the weapon spans leave between 26 and 39.
const std::set<int> kGrenadeKinds = {27, 34, 36, 37, 38};

bool in(const std::set<int>& s, int v) {
    return s.count(v) > 0;
}

TEST(ItemKinds, NinetyThreeNamedValuesWithoutGapsAndUnnamedOnesReadAsNumbers) {
    const host::EnumTable& table = host::enumTable<ItemType>();
    // An assertion that stops the test, because the loop below indexes the entries up to 92.
    ASSERT_EQ(table.entries.size(), 93u);
    for (int v = 0; v < 93; ++v) EXPECT_EQ(table.entries[v].first, v);
    EXPECT_EQ(host::enumName(ItemType::None), "None");
    EXPECT_EQ(host::enumName(ItemType::WP_SciFi_HandGun), "WP_SciFi_HandGun");
    EXPECT_EQ(static_cast<int>(ItemType::WP_SciFi_HandGun), 92);
    EXPECT_EQ(host::enumName(static_cast<ItemType>(93)), "93");
    EXPECT_EQ(table.valueOf("Food_CanBeefStew"), 85);
    // Four bytes let the enum hold 65552 itself. In a two-byte enum the cast below would already
    // have turned it into 16 before any range check saw it.
    static_assert(sizeof(ItemType) == 4);
    EXPECT_FALSE(ItemCategory::isValid(static_cast<ItemType>(93)));
    // Wider numbers stay out of range instead of wrapping onto a kind (65552 would read as WP_AK47).
    EXPECT_FALSE(ItemCategory::isValid(static_cast<ItemType>(65536 + 16)));
    EXPECT_FALSE(ItemCategory::isWeapon(static_cast<ItemType>(65536 + 16)));
    EXPECT_FALSE(ItemCategory::isValid(static_cast<ItemType>(-1)));
    EXPECT_FALSE(ItemCategory::isWeapon(static_cast<ItemType>(500)));
    EXPECT_EQ(host::enumName(WPAnimGroup::PlaceOnGround), "PlaceOnGround");
}

TEST(ItemKinds, KindOnlyCategoryTestsOverEveryValue) {
    int weapons = 0, stackable = 0;
    for (int v = 0; v < ItemTypeCount; ++v) {
        auto t = static_cast<ItemType>(v);
        SCOPED_TRACE(host::enumName(t));
        EXPECT_EQ(ItemCategory::isWeapon(t), in(kWeapons, v));
        EXPECT_EQ(ItemCategory::isHelmet(t), in(kHelmets, v));
        EXPECT_EQ(ItemCategory::isAmmo(t), in(kAmmo, v));
        EXPECT_EQ(ItemCategory::isFood(t), in(kFood, v));
        EXPECT_EQ(ItemCategory::isMedical(t), in(kMedical, v));
        // Healing is the union of two categories, so a new food or medical kind must pass this
        // test too.
        EXPECT_EQ(ItemCategory::canBeUsedToHealPlayer(t), in(kFood, v) || in(kMedical, v));
        EXPECT_EQ(ItemCategory::hasAttackCapability(t), !in(kNoAttack, v));
        EXPECT_EQ(ItemCategory::hasAutoFastReload(t), in(kFastReload, v));
        EXPECT_EQ(ItemCategory::isStackableKind(t), in(kStackable, v));
        weapons += ItemCategory::isWeapon(t);
        stackable += ItemCategory::isStackableKind(t);
    }
    // The totals guard the loop's own tables: editing a set and the category code in the same
    // wrong way still changes the sum.
    EXPECT_EQ(weapons, 42);
    EXPECT_EQ(stackable, 39);
}

TEST(ItemKinds, GroupDependentTestsOverEveryValueInTheGrenadeGroupAndOutOfIt) {
    for (int v = 0; v < ItemTypeCount; ++v) {
        auto t = static_cast<ItemType>(v);
        SCOPED_TRACE(host::enumName(t));
        EXPECT_EQ(ItemCategory::isWeaponWithClip(t, WPAnimGroup::Rifle), in(kWeapons, v));
        // The group overrules the kind here: even a kind from the weapon set has no clip once its
        // group is Grenade.
        EXPECT_FALSE(ItemCategory::isWeaponWithClip(t, WPAnimGroup::Grenade));
        EXPECT_EQ(ItemCategory::isNonStackableItem(t, WPAnimGroup::SMG), !in(kStackable, v));
        EXPECT_FALSE(ItemCategory::isNonStackableItem(t, WPAnimGroup::Grenade));
        // Grenade kinds stack by their templates' group, not by kind.
        if (in(kGrenadeKinds, v)) {
            EXPECT_FALSE(ItemCategory::isWeapon(t));
            EXPECT_FALSE(ItemCategory::isStackableKind(t));
        }
    }
    struct Row {
        WPAnimGroup g;
        bool gun, melee, grenade;
    };
    for (Row r :
         {Row{WPAnimGroup::SMG, true, false, false}, Row{WPAnimGroup::MG, true, false, false},
          Row{WPAnimGroup::Pistol, true, false, false}, Row{WPAnimGroup::Rifle, true, false, false},
          Row{WPAnimGroup::MGShort, true, false, false}, Row{WPAnimGroup::Grenade, false, false, true},
          Row{WPAnimGroup::Axe, false, true, false}, Row{WPAnimGroup::Flash, false, true, false},
          Row{WPAnimGroup::PlaceOnGround, false, false, false}}) {
        SCOPED_TRACE(host::enumName(r.g));
        EXPECT_EQ(ItemCategory::isGun(r.g), r.gun);
        EXPECT_EQ(ItemCategory::isMelee(r.g), r.melee);
        EXPECT_EQ(ItemCategory::isGrenade(r.g), r.grenade);
    }
}

TEST(ItemDescriptions, KindTextsFirstThenTheCategoryTextsThenNothing) {
    const std::string medical = "A medical item,  can be used to heal yourself immediatelly.";
    const std::string helmet = "A wearable helmet, good for head protection.";
    const std::string food =
        "An eatable item, it can be used to regenerate food bar and replenish health slowly.";
    const std::string ammo = "Ammo for certain types of guns. There are several ammo types in the game.";
    const std::set<int> ownText = {9, 12, 40, 41, 43, 56, 57, 59, 60, 62, 67, 68, 70, 71, 74};
    for (int v = 0; v < ItemTypeCount; ++v) {
        auto t = static_cast<ItemType>(v);
        SCOPED_TRACE(host::enumName(t));
        std::string d = ItemDescriptions::getDescriptionFor(t);
        // Kinds with a text of their own need only have one that differs from the medical and ammo
        // texts. The exact wording is compared after the loop, for the crossbow and the raw meat.
        if (in(ownText, v)) {
            EXPECT_FALSE(d.empty());
            EXPECT_NE(d, medical);
            EXPECT_NE(d, ammo);
        } else if (in(kMedical, v))
            EXPECT_EQ(d, medical);
        else if (in(kHelmets, v))
            EXPECT_EQ(d, helmet);
        else if (in(kFood, v))
            EXPECT_EQ(d, food);
        else if (in(kAmmo, v))
            EXPECT_EQ(d, ammo);
        else
            EXPECT_EQ(d, "");
    }
    EXPECT_EQ(
        ItemDescriptions::getDescriptionFor(ItemType::WP_Crossbow),
        "Crossbow is a great, silent weapon. It doesn't alert nearby enemies while shooting and it doesn't "
        "attract zombies.");
    EXPECT_EQ(
        ItemDescriptions::getDescriptionFor(ItemType::Meat_Raw),
        "This is a raw piece of meat. It should be cooked before eating. Use campfire or grill to cook it. "
        "You can build campfire or grill yourself.");
    // The cast selects the overload that takes an item, which must accept null and answer with an
    // empty text.
    EXPECT_EQ(ItemDescriptions::getDescriptionFor(static_cast<const ViewWeapon*>(nullptr)), "");
}

}  // namespace
