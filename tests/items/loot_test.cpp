// Loot: the container and character generators over a seeded global random, their bounds and
// kinds per container group, the draw order replayed, bad tables, and the container record.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "ai/CampPlaces.h"
#include "characters/AI_Target.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "items/LootTable.h"
#include "items/MiniInventory.h"
#include "items/StorageInventory.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"

using IT = ItemType;
using K = StorageInventoryKind;

namespace {

constexpr int kTemplateCount = 99;  // every template's count, to tell it from drawn counts

// A character whose weapon and trader place the test chooses.
class LootCharacter : public AI_Target {
    HOST_COMPONENT(LootCharacter, AI_Target)
public:
    ViewWeapon* weapon = nullptr;
    TraderSpawn* trader = nullptr;
    ViewWeapon* getCurWeapon() override { return weapon; }
    TraderSpawn* getMyTraderSpawn() override { return trader; }
};

struct Item {
    IT type;
    int count;
    // Compares kind and count together, so two lists are equal only if their items agree in both
    // and in order.
    bool operator==(const Item&) const = default;
};

// gtest finds this operator through the argument's namespace and prints a failed item readably,
// for example as "Wood x4".
std::ostream& operator<<(std::ostream& os, const Item& i) { return os << host::enumName(i.type) << " x" << i.count; }

}  // namespace

// Each test gets a fresh world with a template for every kind from 2 to 92. The generators draw
// from the global random, so a test seeds it first, then sets up a container or a character, and
// reads the result as plain kind and count pairs. Containers are filled inside containerOf,
// characters only when registerInventory is called.
struct LootTest : ::testing::Test {
    host::World world;
    WeaponManager* wm = nullptr;
    host::SceneObject* templates = nullptr;

    LootTest() {
        wm = &world.createObject("WeaponManager")->addComponent<WeaponManager>();
        templates = world.createObject("Templates");
        templates->setActive(false);
        // The three named templates first, so the kinds they share find them too.
        addTemplate("ammo_pistol9mm", IT::Ammo_Pistol_9mm);
        addTemplate("ammo_smg", IT::Ammo_SMG);
        addTemplate("WP_Pineapple_grenade", IT::Grenade_Pineapple);
        // Both ends count, so 0 and 1 are left without a template.
        for (int k = 2; k <= 92; ++k) addTemplate("pfb_" + host::enumName(static_cast<IT>(k)), static_cast<IT>(k));
    }
    void addTemplate(const std::string& name, IT kind) {
        host::SceneObject* o = world.createObject(name);
        // The object goes under the inactive root before it gets its component, so the template is
        // already inactive when the ViewWeapon is added.
        o->transform().setParent(&templates->transform(), false);
        ViewWeapon& vw = o->addComponent<ViewWeapon>();
        vw.itemType = kind;
        vw.curClipSize = kTemplateCount;
        // Every template names the same ammo kind. A test that must recognise a character's own
        // rounds has to change it on its copy.
        vw.ammoType = IT::Ammo_SMG;
        wm->cacheWeapon(&vw);
    }
    static std::vector<Item> contents(const MiniInventory& inv) {
        std::vector<Item> out;
        // Keeps the inventory's order and leaves out references whose item is gone, so the result
        // can be shorter than the list itself.
        for (const auto& r : inv.items)
            if (r) out.push_back({r->itemType, r->curClipSize});
        return out;
    }
    MiniInventory& containerOf(K kind, const char* name = "Box") {
        host::SceneObject* o = world.createObject(name);
        StorageInventory& si = o->addComponent<StorageInventory>();
        // The kind must be set before the inventory is prepared, since that call chooses the loot.
        // The random draws happen there too, so seed before calling this helper.
        si.type = kind;
        MiniInventory& inv = o->addComponent<MiniInventory>();
        inv.prepareInvForStorageInventory(&si);
        return inv;
    }
    // Returns the character without stocking it. Weapon and trader place have to be set before
    // registerInventory, which reads them while it fills the inventory.
    LootCharacter& character(const char* name = "Soldier") {
        return world.createObject(name)->addComponent<LootCharacter>();
    }
};

namespace {

// Seventeen kinds: the fourteen that the crate replay below rolls one by one, and the three
// pistols that share a single roll.
const std::set<IT> kTail = {IT::Ammo_Pistol_9mm, IT::Grenade_Pineapple, IT::Grenade_Smoke, IT::Flashlight,
                            IT::Crowbar, IT::WP_Tanto_Knife, IT::WP_Shovel, IT::WP_BaseballBat_Simple,
                            IT::HeavyWrench, IT::Food_CanBeefStew, IT::Food_CampingBeans, IT::Food_Sausage,
                            IT::Food_Bread, IT::Food_Corn, IT::WP_Makarov, IT::WP_Colt, IT::WP_PM40};

// One row of expectations for container kinds that share a loot group. A kind missing from the
// drawn map must carry the template's count of 99, so an entry left out there fails as soon as a
// drawn count turns up.
struct GroupCase {
    const char* name;
    std::vector<K> kinds;
    std::set<IT> own;     // what the group part may give, besides the common tail
    bool tail;            // the common tail may come too
    std::map<IT, std::pair<int, int>> drawn;  // kinds whose count is drawn, with its bounds
};

}  // namespace

// Every kind of every group, over many seeds: at least one item, only the kinds its group and the
// tail may give, template counts except where a count is drawn, and within its bounds.
TEST_F(LootTest, ContainerGroupsGiveTheirOwnKindsAndAlwaysSomething) {
    const std::vector<GroupCase> cases = {
        {"car wrecks", {K::RustyCar, K::RustyPickup},
         {IT::ElectricMotor, IT::FuelCan, IT::MetalPipe, IT::Battery, IT::Tire}, true, {}},
        {"crates", {K::Boxes, K::WoodenCrate, K::CardboardBox, K::Box_FragileSign},
         {IT::Wood, IT::MetalSheet, IT::Ammo_Rocket}, true,
         {{IT::Wood, {1, 16}}, {IT::MetalSheet, {1, 7}}, {IT::Ammo_Rocket, {1, 16}}}},
        {"medical backpack", {K::Backpack_Medical},
         {IT::Medical_Bandage, IT::Medical_Pills, IT::Medical_Medkit, IT::Food_CampingBeans, IT::Food_CanBeefStew,
          IT::Food_Sausage, IT::Food_Bread, IT::Matchbox, IT::Lighter, IT::WP_Tanto_Knife},
         false, {}},
        {"bags", {K::Bag, K::Backpack_Traveler}, {IT::WP_Colt, IT::WP_Makarov, IT::Ammo_Pistol_9mm, IT::Grenade_Pineapple},
         true, {}},
        {"trash", {K::Trash}, {IT::MetalPipe, IT::Medical_Pills, IT::Matchbox, IT::Lighter, IT::Stone}, true, {}},
        {"tail only",
         {K::NotSet, K::Well, K::WoodenBarrel_TexDry, K::BigBox, K::OldCabinet, K::RustyCarCrushed,
          K::Boxes_GarbageHeap3, K::WoodenCrateLong, K::WoodenBarrel_TexClean, K::WoodenBarrel_TexFresh,
          K::WoodenBarrel_TexAged, K::RustyBarrel_HeavyWorn, K::RustyBarrel_Blue, K::Barrel1_Red, K::BuildableBox},
         {}, true, {}},
    };
    for (const GroupCase& c : cases) {
        for (K kind : c.kinds) {
            for (uint64_t seed = 1; seed <= 120; ++seed) {
                // Seeding for each container makes a failure repeatable alone: the seed in the
                // message is enough to get the same contents again.
                host::Random::seed(seed);
                MiniInventory& inv = containerOf(kind);
                std::vector<Item> got = contents(inv);
                ASSERT_FALSE(got.empty()) << c.name << " " << host::enumName(kind) << " seed " << seed;
                for (const Item& it : got) {
                    // The medical backpack has no tail, so a flashlight in it fails, while its own
                    // list names the few kinds it shares with the tail, such as the canned stew.
                    bool allowed = c.own.count(it.type) || (c.tail && kTail.count(it.type));
                    ASSERT_TRUE(allowed) << c.name << " " << host::enumName(kind) << " seed " << seed << ": " << it;
                    auto d = c.drawn.find(it.type);
                    if (d != c.drawn.end()) {
                        EXPECT_GE(it.count, d->second.first) << c.name << " " << it;
                        EXPECT_LE(it.count, d->second.second) << c.name << " " << it;
                    } else {
                        EXPECT_EQ(it.count, kTemplateCount) << c.name << " " << it;
                    }
                }
                // Removes the container before the next seed, so 120 of them per kind do not pile
                // up in the world. The inventory reference is dead from here on, but the copied
                // items are not.
                host::destroyNow(&inv.sceneObject());
            }
        }
    }
}

// The crate's draws in the order the table gives them, replayed on a generator of the same seed.
TEST_F(LootTest, CrateDrawsFollowTheTableOrder) {
    // Percent chances in rolling order. Swapping two rows would keep the odds but shift the later
    // draws, and the replay would no longer match.
    const std::vector<std::pair<IT, int>> tail = {
        {IT::Ammo_Pistol_9mm, 5}, {IT::Grenade_Pineapple, 5}, {IT::Grenade_Smoke, 5}, {IT::Flashlight, 5},
        {IT::Crowbar, 5}, {IT::WP_Tanto_Knife, 5}, {IT::WP_Shovel, 5}, {IT::WP_BaseballBat_Simple, 5},
        {IT::HeavyWrench, 5}, {IT::Food_CanBeefStew, 10}, {IT::Food_CampingBeans, 10}, {IT::Food_Sausage, 10},
        {IT::Food_Bread, 10}, {IT::Food_Corn, 10}};
    // The order matters here too, because the drawn number 0, 1 or 2 is used as the index.
    const IT pistols[] = {IT::WP_Makarov, IT::WP_Colt, IT::WP_PM40};
    int rocketCrates = 0;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        // A private generator works out the expected list first. The global one gets the same seed
        // further down, so both start from the same state and must spend their draws in step.
        host::RandomGenerator r(seed);
        std::vector<Item> want;
        // Passes repeat until one gives something. An empty pass has still used up its draws, so
        // it cannot be skipped in the replay.
        for (int c = 0; c == 0;) {
            // The upper bound is excluded: the roll is 0 to 99, and 0 to 94 lead to wood and
            // metal, 95 to 99 to rockets.
            if (r.range(0, 100) < 95) {
                // The count is drawn only after the chance succeeds. A roll of 30 costs one draw
                // and gives no wood; a roll of 10 costs a second draw for a count from 1 to 16.
                if (r.range(0, 100) < 25) want.push_back({IT::Wood, r.range(1, 17)}), ++c;
                if (r.range(0, 100) < 15) want.push_back({IT::MetalSheet, r.range(1, 8)}), ++c;
            } else {
                want.push_back({IT::Ammo_Rocket, r.range(1, 17)});
                // The loop only asks whether this is still 0, so 4 ends it after this pass. The
                // tail below is rolled all the same.
                c = 4;
                ++rocketCrates;
            }
            for (auto [kind, p] : tail)
                if (r.range(0, 100) < p) want.push_back({kind, kTemplateCount}), ++c;
            // One roll decides whether there is a pistol, and a second draw, made only on success,
            // decides which. So a crate gets at most one pistol a pass.
            if (r.range(0, 100) < 5) want.push_back({pistols[r.range(0, 3)], kTemplateCount}), ++c;
        }
        host::Random::seed(seed);
        MiniInventory& inv = containerOf(K::WoodenCrate);
        EXPECT_EQ(contents(inv), want) << "seed " << seed;
        host::destroyNow(&inv.sceneObject());
    }
    EXPECT_GT(rocketCrates, 0);  // the seeds reach the 5 % branch
}

TEST_F(LootTest, CharactersByWhatTheyAre) {
    std::set<IT> fire = {IT::Lighter, IT::Matchbox};
    // The kinds of the first n items, or of fewer if the list is shorter. An empty inventory gives
    // an empty vector, which then fails the comparison instead of reading past the end.
    auto firstKinds = [](const MiniInventory& inv, size_t n) {
        std::vector<IT> out;
        for (size_t i = 0; i < n && i < inv.items.size(); ++i) out.push_back(inv.items[i]->itemType);
        return out;
    };
    // One rifle serves all the armed characters of the test. It is only their current weapon, so
    // what shows up in the inventories is its ammo kind.
    ViewWeapon* rifle = wm->instantiateWeaponByType(IT::WP_M4A1);
    rifle->ammoType = IT::Ammo_Shotgun;  // a kind nothing else gives
    int thirdRounds = 0;
    for (uint64_t seed = 1; seed <= 150; ++seed) {
        host::Random::seed(seed);
        // A zombie always ends with a lighter or a matchbox.
        auto& zombie = world.createObject("Zombie")->addComponent<MiniInventory>();
        zombie.prep_zombie_default(nullptr);
        ASSERT_FALSE(zombie.items.empty());
        EXPECT_TRUE(fire.count(zombie.items.back()->itemType)) << "seed " << seed;

        // An unarmed soldier always has something; an armed one starts with one to three rounds
        // of his weapon's kind.
        LootCharacter& unarmed = character();
        MiniInventory& a = *unarmed.registerInventory();
        EXPECT_FALSE(a.items.empty()) << "seed " << seed;
        LootCharacter& armed = character();
        armed.weapon = rifle;
        MiniInventory& b = *armed.registerInventory();
        size_t rounds = 0;
        while (rounds < b.items.size() && b.items[rounds]->itemType == IT::Ammo_Shotgun) ++rounds;
        // Counts the unbroken run of shotgun rounds at the front, so rounds that came after other
        // loot would not be included.
        EXPECT_GE(rounds, 1u);
        EXPECT_LE(rounds, 3u);
        // The bounds alone would also hold if two were the most ever given. This records that some
        // seed reaches three.
        if (rounds == 3) ++thirdRounds;
        EXPECT_EQ(b.tg.get(), &armed);

        // A medical trader: his rounds, then whole passes of medical stock, at least three.
        LootCharacter& trader = character("Trader");
        TraderSpawn& place = world.createObject("Place")->addComponent<TraderSpawn>();
        place.offerType = TraderOffer::OfferMedical;
        trader.trader = &place;
        trader.weapon = rifle;
        MiniInventory& c = *trader.registerInventory();
        EXPECT_EQ(firstKinds(c, 1), std::vector<IT>{IT::Ammo_Shotgun});
        std::set<IT> stock = {IT::Medical_Bandage, IT::Medical_Pills, IT::Medical_Medkit, IT::Matchbox, IT::WP_Tanto_Knife};
        int n = 0;
        for (const auto& r : c.items)
            if (r->itemType != IT::Ammo_Shotgun) {
                // The trader's own rounds are left out, so the count below covers medical stock
                // alone.
                EXPECT_TRUE(stock.count(r->itemType)) << "seed " << seed << " " << host::enumName(r->itemType);
                ++n;
            }
        EXPECT_GE(n, 3) << "seed " << seed;

        // An offer the sellers do not know stocks him as a soldier.
        place.offerType = TraderOffer::None;
        LootCharacter& plain = character("Guard");
        plain.trader = &place;
        EXPECT_FALSE(plain.registerInventory()->items.empty());
    }
    EXPECT_GT(thirdRounds, 0);
}

TEST_F(LootTest, SellerCountsStayInTheirRanges) {
    struct Case {
        const char* name;
        TraderOffer offer;
        std::map<IT, std::pair<int, int>> counts;  // drawn counts; other kinds keep the template's
    };
    // Both bounds are included. A drawn kind that kept the template's 99 would exceed each upper
    // bound here, the highest being 60.
    const Case cases[] = {
        {"food", TraderOffer::OfferFood, {{IT::Food_Sausage, {1, 3}}, {IT::Meat_Cooked, {1, 3}}, {IT::Bone, {1, 3}}}},
        {"materials", TraderOffer::OfferMaterials, {{IT::Wood, {3, 11}}, {IT::MetalSheet, {1, 5}}, {IT::Glue, {1, 5}}}},
        {"wood", TraderOffer::OfferWood, {{IT::Wood, {3, 21}}, {IT::MetalSheet, {1, 5}}}},
        {"bad guns", TraderOffer::OfferBadGuns, {{IT::Ammo_SMG, {20, 60}}, {IT::Ammo_Rocket, {1, 10}}}},
    };
    for (const Case& c : cases) {
        for (uint64_t seed = 1; seed <= 80; ++seed) {
            host::Random::seed(seed);
            LootCharacter& t = character("Trader");
            TraderSpawn& place = world.createObject("Place")->addComponent<TraderSpawn>();
            place.offerType = c.offer;
            t.trader = &place;
            MiniInventory& inv = *t.registerInventory();
            EXPECT_FALSE(inv.items.empty()) << c.name;
            for (const Item& it : contents(inv)) {
                auto d = c.counts.find(it.type);
                // Kinds without an entry are not checked for count, only the drawn ones are.
                if (d == c.counts.end()) continue;
                EXPECT_GE(it.count, d->second.first) << c.name << " " << it;
                EXPECT_LE(it.count, d->second.second) << c.name << " " << it;
                if (it.type == IT::Ammo_SMG) {
                    // Together with the bounds this allows just 20, 40 or 60 rounds.
                    EXPECT_EQ(it.count % 20, 0) << it;
                }
            }
        }
    }
}

// Without templates every loop still ends: rolls count, not items; and rolls that never succeed
// stop at the pass limit with a warning.
TEST_F(LootTest, LoopsEndWithoutTemplatesOrSuccesses) {
    // Walks a copy of the list, so destroying an item cannot disturb the iteration, whatever
    // happens to the original. The original is emptied afterwards, which leaves no template to
    // find.
    for (const auto& t : std::vector<host::Ref<ViewWeapon>>(wm->weapons)) host::destroyNow(&t->sceneObject());
    wm->weapons.clear();
    for (K kind : {K::Trash, K::Bag, K::NotSet, K::WoodenCrate, K::Backpack_Medical}) {
        host::Random::seed(7);
        EXPECT_TRUE(containerOf(kind).items.empty()) << host::enumName(kind);
    }
    LootCharacter& t = character("Trader");
    TraderSpawn& place = world.createObject("Place")->addComponent<TraderSpawn>();
    place.offerType = TraderOffer::OfferWood;
    t.trader = &place;
    EXPECT_TRUE(t.registerInventory()->items.empty());
}

TEST_F(LootTest, BadTablesGiveNothingWithAWarning) {
    const LootPick zero[] = {{IT::Wood, 0}, {IT::Stone, 0}};
    const LootPick negative[] = {{IT::Wood, 5}, {IT::Stone, -5}};
    struct Case {
        const char* name;
        std::vector<LootRoll> rows;
    };
    // The chance is 100, so a row is never passed over by luck and the outcome depends only on its
    // counts.
    auto row = [](IT t, int a, int b) {
        LootRoll r;
        r.chance = 100;
        r.type = t;
        r.minCount = a;
        r.maxCount = b;
        return r;
    };
    // The row only views the weights, so the arrays it is given must outlive the cases. Here both
    // are locals of the test.
    auto pickRow = [](std::span<const LootPick> p) {
        LootRoll r;
        r.chance = 100;
        r.pick = p;
        return r;
    };
    // The first case puts a good wood row before the bad one and still expects an empty inventory:
    // one bad row rejects the whole table. The last case sets the template-count marker as the
    // maximum only, which is refused as well.
    const Case cases[] = {
        {"zero total weight", {row(IT::Wood, 1, 2), pickRow(zero)}},
        {"negative weight", {pickRow(negative)}},
        {"negative count", {row(IT::Wood, -3, -1)}},
        {"inverted counts", {row(IT::Wood, 5, 2)}},
        {"half a template count", {row(IT::Wood, 1, LootRoll::kTemplateCount)}},
    };
    for (const Case& c : cases) {
        MiniInventory& inv = world.createObject("Box")->addComponent<MiniInventory>();
        // Created anew for each case, so the single expected line belongs to this table and not to
        // an earlier one.
        host::LogCapture log;
        EXPECT_EQ(LootTable::rollInto(inv, c.rows, c.name), 0) << c.name;
        EXPECT_TRUE(inv.items.empty()) << c.name;
        ASSERT_EQ(log.lines().size(), 1u) << c.name;
        EXPECT_EQ(log.lines()[0].level, host::LogLevel::Warning) << c.name;
    }
    MiniInventory& inv = world.createObject("Box")->addComponent<MiniInventory>();
    host::LogCapture log;
    // Called directly, a pick reports failure by returning false, with one warning as for a whole
    // table.
    EXPECT_FALSE(LootTable::pickInto(inv, zero, "zero"));
    EXPECT_TRUE(inv.items.empty());
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(LootTest, ListsHoldAnItemOnceAndWriteOnlyLiveOnes) {
    MiniInventory& inv = world.createObject("Crate")->addComponent<MiniInventory>();
    ViewWeapon* a = wm->instantiateWeaponByType(IT::Wood);
    ViewWeapon* b = wm->instantiateWeaponByType(IT::Stone);
    ViewWeapon* dead = wm->instantiateWeaponByType(IT::Bone);
    inv.addItem(a, 4);
    inv.addItem(a, 5);  // a second add of the same item changes nothing
    inv.addItem(nullptr, 1);
    // A count of -999 means the item keeps the count it has. The stone added next shows it, still
    // holding the template's 99.
    inv.addItem(dead, -999);
    inv.addItem(b, -999);
    // Five calls leave three entries: the repeated wood and the null were ignored.
    ASSERT_EQ(inv.items.size(), 3u);
    EXPECT_EQ(a->curClipSize, 4);
    EXPECT_EQ(b->curClipSize, kTemplateCount);
    EXPECT_FALSE(a->sceneObject().activeSelf());
    EXPECT_EQ(a->owner.get(), &inv.sceneObject());

    {
        MiniInventory& empty = world.createObject("Empty")->addComponent<MiniInventory>();
        host::BinaryWriter bw;
        empty.writeTo(bw);
        // An empty list is written as its four-byte count alone.
        EXPECT_EQ(bw.bytes(), (std::vector<uint8_t>{0, 0, 0, 0}));
    }
    // Destroyed only after it was added, so the list now holds a reference to an item that no
    // longer exists.
    host::destroyNow(&dead->sceneObject());
    host::LogCapture log;
    host::BinaryWriter bw;
    inv.writeTo(bw);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "Inventory Crate has NULL item!");
    // Four bytes of count and two records: the dead item takes no space and is not counted either.
    // The first byte is 2 because the count is written lowest byte first.
    ASSERT_EQ(bw.bytes().size(), 4 + 2 * ViewWeapon::RecordBytes);
    EXPECT_EQ(bw.bytes()[0], 2);
    // Writing also dropped the dead entry from the list itself, which had three before.
    EXPECT_EQ(inv.items.size(), 2u);

    MiniInventory& back = world.createObject("Back")->addComponent<MiniInventory>();
    host::BinaryReader br(bw.bytes());
    ASSERT_TRUE(back.readFrom(br));
    // Reading restores the order and both kinds of count, the 4 given on adding and the 99 taken
    // from the template.
    EXPECT_EQ(contents(back), (std::vector<Item>{{IT::Wood, 4}, {IT::Stone, kTemplateCount}}));
}
