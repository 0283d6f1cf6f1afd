/*
 * Drives PlayerSettings against the shared Prefs store. cacheSettings writes defaults for absent
 * settings keys and copies the stored values into static cached_ fields, while getMoney, addMoney
 * and tryBuy work on the "score" key directly. Since the cached fields outlive a test, each test
 * that reads them calls cacheSettings first, after setting up the store. The money tests cover
 * refusal, saturation at the 32-bit limits and survival of a save and reload.
 */
#include <gtest/gtest.h>

#include <climits>

#include "characters/PlayerSettings.h"
#include "host/TempFolder.h"
#include "host/core/Prefs.h"

using host::Prefs;

namespace {
// Every test starts from a fresh, empty store in a folder of its own.
class PlayerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Prefs::useFolder(m_dir.path()); }
    // Runs before the fixture's members are destroyed, so Prefs is switched off the folder before
    // m_dir goes away.
    void TearDown() override { Prefs::useMemoryOnly(); }
    TempFolder m_dir;
};
}  // namespace

TEST_F(PlayerSettingsTest, FreshInstallWritesDefaultsAndCachesThem) {
    // Values that differ from the defaults, so the later checks prove that cacheSettings
    // overwrites the static fields.
    PlayerSettings::cached_difficulty = 7;
    PlayerSettings::cached_sensivity = 0.9f;
    PlayerSettings::cacheSettings();
    EXPECT_EQ(Prefs::getInt("autoAim", -1), 1);
    EXPECT_EQ(Prefs::getInt("difficultyIndex", -1), 1);
    EXPECT_EQ(Prefs::getInt("decals", -1), 1);
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Prefs::getInt("blood", -1), 0);
    EXPECT_EQ(Prefs::getFloat("sensivity", -1), 0.5f);
    // The key is spelled "sensivity"; another spelling would miss the values already stored.
    EXPECT_FALSE(Prefs::hasKey("sensitivity"));
    EXPECT_FALSE(Prefs::hasKey("score")) << "money gets no default";
    EXPECT_EQ(PlayerSettings::cached_autoAim, 1);
    EXPECT_EQ(PlayerSettings::cached_difficulty, 1);
    EXPECT_EQ(PlayerSettings::cached_decals, 1);
    EXPECT_EQ(PlayerSettings::cached_blood, 0);
    EXPECT_EQ(PlayerSettings::cached_sensivity, 0.5f);
    EXPECT_TRUE(PlayerSettings::isDifficultyMedium());
    EXPECT_FALSE(PlayerSettings::isDifficultyEasy());
    EXPECT_EQ(PlayerSettings::Get_UnderwaterQuality(), UnderwaterQuality::Best);
}

TEST_F(PlayerSettingsTest, SecondCallChangesNothingInTheStore) {
    PlayerSettings::cacheSettings();
    // Saving the defaults first leaves the store unmodified, so a dirty store afterwards could
    // only come from the second call.
    ASSERT_TRUE(Prefs::save());
    PlayerSettings::cacheSettings();
    EXPECT_FALSE(Prefs::store().isDirty());
}

TEST_F(PlayerSettingsTest, StoredChoicesAreKeptAndCached) {
    Prefs::setInt("difficultyIndex", 0);
    Prefs::setInt("blood", 1);
    Prefs::setInt("autoAim", 0);
    Prefs::setFloat("sensivity", 0.25f);
    PlayerSettings::cacheSettings();
    EXPECT_TRUE(PlayerSettings::isDifficultyEasy());
    EXPECT_EQ(PlayerSettings::cached_blood, 1);
    EXPECT_EQ(PlayerSettings::cached_autoAim, 0);
    EXPECT_EQ(PlayerSettings::cached_sensivity, 0.25f);
    EXPECT_EQ(Prefs::getInt("difficultyIndex", -1), 0);
    // Index 0 is easy and 1 is medium; 2 must answer no to both.
    Prefs::setInt("difficultyIndex", 2);
    PlayerSettings::cacheSettings();
    EXPECT_FALSE(PlayerSettings::isDifficultyEasy());
    EXPECT_FALSE(PlayerSettings::isDifficultyMedium());
}

TEST_F(PlayerSettingsTest, EditedSensitivityIsClampedWhereRead) {
    struct Case {
        float stored, cached;
    };
    const Case cases[] = {{7.5f, 1.0f}, {-2.0f, 0.0f}, {3.4e38f, 1.0f},
                          {0.0f, 0.0f}, {1.0f, 1.0f},  {0.75f, 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Prefs::setFloat("sensivity", c.stored);
        PlayerSettings::cacheSettings();
        EXPECT_EQ(PlayerSettings::cached_sensivity, c.cached);
        EXPECT_EQ(Prefs::getFloat("sensivity"), c.stored) << "the stored value is left alone";
    }
}

TEST_F(PlayerSettingsTest, BuyingAndEarning) {
    EXPECT_EQ(PlayerSettings::getMoney(), 0) << "missing money reads as 0";
    PlayerSettings::addMoney(5);
    EXPECT_TRUE(PlayerSettings::tryBuy(5));
    EXPECT_EQ(PlayerSettings::getMoney(), 0);
    PlayerSettings::addMoney(4);
    // A price equal to the balance is accepted above; here 4 is less than 5, so the purchase is
    // refused and nothing is taken.
    EXPECT_FALSE(PlayerSettings::tryBuy(5));
    EXPECT_EQ(PlayerSettings::getMoney(), 4);
    Prefs::setInt("score", 2);
    // addMoney does not stop at zero: 2 - 3 leaves -1.
    PlayerSettings::addMoney(-3);
    EXPECT_EQ(Prefs::getInt("score"), -1);
    EXPECT_EQ(PlayerSettings::getMoney(), -1);
    Prefs::setFloat("score", 50.0f);  // another type reads as no money
    EXPECT_EQ(PlayerSettings::getMoney(), 0);
}

TEST_F(PlayerSettingsTest, MoneySaturatesAtTheInt32Limits) {
    struct Case {
        int32_t money;
        int32_t add;
        int32_t expected;
    };
    // Sums outside the range stick at the nearer limit. INT_MAX + INT_MIN is -1, which fits, so it
    // must come out exact.
    const Case adds[] = {
        {INT_MAX - 1, 10, INT_MAX},  {INT_MAX, INT_MAX, INT_MAX}, {INT_MIN + 1, -10, INT_MIN},
        {INT_MIN, INT_MIN, INT_MIN}, {INT_MAX, INT_MIN, -1},
    };
    for (const Case& c : adds) {
        SCOPED_TRACE(std::to_string(c.money) + " + " + std::to_string(c.add));
        Prefs::setInt("score", c.money);
        PlayerSettings::addMoney(c.add);
        EXPECT_EQ(PlayerSettings::getMoney(), c.expected);
    }
    // A negative price pays the player; it cannot wrap the money round to negative.
    Prefs::setInt("score", INT_MAX - 1);
    EXPECT_TRUE(PlayerSettings::tryBuy(-5));
    EXPECT_EQ(PlayerSettings::getMoney(), INT_MAX);
    Prefs::setInt("score", 0);
    // INT_MIN has no positive 32-bit counterpart: 0 - INT_MIN is one more than INT_MAX, so the
    // result saturates.
    EXPECT_TRUE(PlayerSettings::tryBuy(INT_MIN));
    EXPECT_EQ(PlayerSettings::getMoney(), INT_MAX);
    Prefs::setInt("score", INT_MIN);
    EXPECT_FALSE(PlayerSettings::tryBuy(1));
    EXPECT_EQ(PlayerSettings::getMoney(), INT_MIN);
}

TEST_F(PlayerSettingsTest, MoneyIsSavedWithThePreferences) {
    PlayerSettings::addMoney(120);
    ASSERT_TRUE(Prefs::saveIfDirty());
    // Leaving the folder makes the money read 0, so the 120 found on return must come from what
    // was saved.
    Prefs::useMemoryOnly();
    EXPECT_EQ(PlayerSettings::getMoney(), 0);
    Prefs::useFolder(m_dir.path());
    EXPECT_EQ(PlayerSettings::getMoney(), 120);
}
