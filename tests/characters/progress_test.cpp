// Factions, experience and health: the relation table and its log lines, the level table and the
// death penalty, the damage rule and the food and regeneration ticks.
#include <climits>

#include "PlayerFixture.h"
#include "ai/AI_Soldier.h"
#include "characters/PlayerSettings.h"
#include "foundation/GameMode_Base.h"

namespace {

using R = TeamRelation;
using T = AI_Team;

struct Progress : PlayerWorld {
    Progress() {
        world.createObject("Mode")->addComponent<GameMode_Base>();
        makePlayer({0, 0, 0});
        frames(2);
    }
    ~Progress() override { PlayerSettings::cached_difficulty = 1; }
};

TEST_F(Progress, DefaultRelationTableAndTheEnemyLine) {
    size_t before = logLines().size();
    TeamRelations::setDefaultTeamRelations();
    EXPECT_EQ(logLines().size(), before);  // building the defaults logs nothing
    struct Case {
        T a, b;
        R want;
    } cases[] = {
        {T::Zombies, T::Zombies, R::Friend},  {T::Animals, T::Player, R::Enemy},    {T::Military, T::Player, R::Neutral},
        {T::CampAttackers, T::Player, R::Enemy}, {T::Survivors, T::Player, R::Friend}, {T::Monks, T::Player, R::Neutral},
        {T::Mudeaters, T::Player, R::Neutral}, {T::Survivors, T::Military, R::Neutral}, {T::Monks, T::Mudeaters, R::Enemy},
        {T::Reds, T::AutoTeam1, R::Enemy},    {T::Reds, T::Reds, R::Friend},         {T::CampAttackers, T::Monks, R::Neutral},
        {T::Animals, T::Animals, R::Friend},  {T::Zombies, T::Animals, R::Enemy},
    };
    for (const Case& c : cases) {
        for (auto [a, b] : {std::pair{c.a, c.b}, std::pair{c.b, c.a}}) {
            bool enemy = TeamRelations::isEnemy(a, b), neutral = TeamRelations::isNeutral(a, b),
                 friendly = TeamRelations::isFriendly(a, b);
            EXPECT_EQ(enemy, c.want == R::Enemy) << host::enumName(a) << "-" << host::enumName(b);
            EXPECT_EQ(neutral, c.want == R::Neutral) << host::enumName(a) << "-" << host::enumName(b);
            EXPECT_EQ(friendly, c.want == R::Friend) << host::enumName(a) << "-" << host::enumName(b);
        }
    }
    EXPECT_EQ(TeamRelations::getTeamNameStr(T::Monks), "Monks");
    EXPECT_EQ(TeamRelations::getTeamNameStr(T::Mudeaters), "Peasants");

    EXPECT_TRUE(TeamRelations::setRelation(T::Military, T::Player, R::Enemy, false));
    EXPECT_FALSE(TeamRelations::setRelation(T::Military, T::Player, R::Enemy, false));  // no change, no line
    EXPECT_TRUE(TeamRelations::setRelation(T::Player, T::Survivors, R::Enemy, false));
    EXPECT_TRUE(TeamRelations::setRelation(T::Reds, T::Zombies, R::Friend, false));  // not the player's: silent
    EXPECT_TRUE(TeamRelations::isFriendly(T::Zombies, T::Reds));
    EXPECT_TRUE(TeamRelations::setRelation(T::Monks, T::Player, R::Enemy, true));  // silent by request
    std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), before + 2);
    EXPECT_EQ(lines[before], "<color=red>Team Special Forces is now your ENEMY!!!</color>");
    EXPECT_EQ(lines[before + 1], "<color=red>Team Military is now your ENEMY!!!</color>");
}

TEST_F(Progress, ThePlayerStartForgetsEarlierEnmity) {
    TeamRelations::setRelation(T::Military, T::Player, R::Enemy, true);
    makePlayer({5, 0, 0});  // a new player start rebuilds the table
    frames(1);
    EXPECT_TRUE(TeamRelations::isNeutral(T::Military, T::Player));
}

TEST_F(Progress, LevelTableAndLevelsForExperience) {
    struct {
        int level, exp;
    } table[] = {{1, 0},    {2, 100},   {3, 200},   {4, 400},    {5, 800},  {6, 1500},
                 {7, 2600}, {8, 4200},  {9, 6400},  {10, 9300},  {11, 13000}, {20, 98800}};
    for (auto [l, e] : table) EXPECT_EQ(PlayerSkills::calcExpForLevel(l), e) << "level " << l;
    EXPECT_EQ(PlayerSkills::calcExpForLevel_Delta(5), 400);
    struct {
        int exp, level;
    } levels[] = {{-5, 1}, {0, 1}, {99, 1}, {100, 2}, {399, 3}, {400, 4}, {98799, 19}, {98800, 20}};
    for (auto [e, l] : levels) EXPECT_EQ(PlayerSkills::findLevelForExp(e), l) << "exp " << e;
    // From level 353 on the product leaves the 32-bit range: computed wide, and saturated where the
    // result itself no longer fits, never wrapped to a negative value.
    EXPECT_EQ(PlayerSkills::calcExpForLevel(352), 714612600);
    EXPECT_EQ(PlayerSkills::calcExpForLevel(353), 720755200);
    EXPECT_EQ(PlayerSkills::calcExpForLevel(1000), INT_MAX);
    EXPECT_EQ(PlayerSkills::findLevelForExp(800000000), 365);
    EXPECT_EQ(PlayerSkills::findLevelForExp(INT_MAX - 1), 507);
    PlayerSkills s;
    s.experience = INT_MAX - 5;
    s.addExperience(100);
    EXPECT_EQ(s.experience, INT_MAX);
}

TEST_F(Progress, ExperienceGainsLevelsAndTheDeathPenaltyTakesAStep) {
    PlayerSkills& s = player->skills;
    size_t before = logLines().size();
    player->addExp(450);
    EXPECT_EQ(s.level, 4);
    EXPECT_EQ(logLines().at(before), "<b><color=green>You have advanced to level 4 </color></b>");
    EXPECT_EQ(s.expForNext, 800);
    EXPECT_EQ(s.remForNext, 350);
    player->takeDeathPenaltyExp();  // E(5) - E(4) = 400
    EXPECT_EQ(s.experience, 50);
    EXPECT_EQ(s.level, 1);
    EXPECT_EQ(logLines().back(), "<b><color=yellow>You have been downgraded to level 1 </color></b>");
    s.experience = 30;
    s.level = 1;
    s.takeDeathPenaltyExp();  // the step is 100: never below 0
    EXPECT_EQ(s.experience, 0);
}

TEST_F(Progress, DamageByDifficultyAndFriendlyFire) {
    struct Case {
        int difficulty, hit, cost;
    } cases[] = {{0, 2, 1}, {0, 3, 1}, {0, 10, 3}, {0, 0, 1}, {1, 1, 1}, {1, 3, 1}, {1, 10, 5}, {2, 10, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(PlayerHealth::damageForDifficulty(c.hit, c.difficulty), c.cost)
            << "difficulty " << c.difficulty << " hit " << c.hit;

    PlayerSettings::cached_difficulty = 2;
    auto& survivor = world.createObject("Survivor")->addComponent<AI_Soldier>();
    survivor.team = T::Survivors;
    auto& special = world.createObject("Special")->addComponent<AI_Soldier>();
    special.team = T::Military;
    health->curHealth = 100;
    player->applyDamage(DamageType::Bullet, &survivor, 30, AI_Target::r_unused, AI_Target::rh_unused, nullptr, nullptr);
    EXPECT_EQ(health->curHealth, 100);  // friends of the player do nothing
    player->applyDamage(DamageType::Bullet, &special, 30, AI_Target::r_unused, AI_Target::rh_unused, nullptr, nullptr);
    EXPECT_EQ(health->curHealth, 70);  // neutral: applied
    EXPECT_FALSE(player->applyDamage(DamageType::Bullet, nullptr, 500, AI_Target::r_unused, AI_Target::rh_unused,
                                     nullptr, nullptr));  // never reports a kill
    EXPECT_EQ(health->curHealth, 0);
    EXPECT_FALSE(player->bIsAlive);
    EXPECT_EQ(logLines().back(), "You are dead.");
    player->applyDamage(DamageType::Bullet, nullptr, 5, AI_Target::r_unused, AI_Target::rh_unused, nullptr, nullptr);
    EXPECT_EQ(health->curHealth, 0);  // ignored while dead

    health->revivePlayer(3, nullptr);
    EXPECT_EQ(health->curHealth, 300);  // above the maximum, as the video revival gives
    EXPECT_EQ(player->stance, MoveStance::Crouch);
}

TEST_F(Progress, FoodDrainsEveryFiveSecondsAndRegenerationStopsAtItsThresholds) {
    // Ticks fire on the frame the counter passes the period; frames of 0.02 s, read between ticks.
    health->curFood = 90;
    health->curHealth = 50;
    health->nextFiveSecondsTickIn = health->nextTwoSecondsTickIn = 0;
    frames(105);  // 2.1 s: one regeneration tick
    EXPECT_EQ(health->curHealth, 51);
    EXPECT_EQ(health->curFood, 90);
    frames(150);  // 5.1 s: the second regeneration tick, then the food tick with its +1
    EXPECT_EQ(health->curFood, 89);
    EXPECT_EQ(health->curHealth, 53);

    health->curFood = 80;  // from 80 down only the 5-second gain remains
    health->curHealth = 50;
    health->nextFiveSecondsTickIn = health->nextTwoSecondsTickIn = 0;
    frames(255);
    EXPECT_EQ(health->curFood, 79);
    EXPECT_EQ(health->curHealth, 51);

    health->curFood = 1;  // empty food stops regeneration and does not hurt
    health->curHealth = 50;
    health->nextFiveSecondsTickIn = health->nextTwoSecondsTickIn = 0;
    frames(1000);
    EXPECT_EQ(health->curFood, 0);
    EXPECT_EQ(health->curHealth, 50);

    health->healPlayer(60, false);
    EXPECT_EQ(health->curHealth, 100);
    health->curHealth = 95;
    health->healPlayer(20, false);
    EXPECT_EQ(health->curHealth, 100);
    health->healPlayer(15, true);
    EXPECT_EQ(health->curHealth, 115);
}

}  // namespace
