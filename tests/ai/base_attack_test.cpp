// The squad a loaded game's base attack brings: its size by the player's level, the zombie spawn
// points it starts from (nearest first, in turn) and what those points had spawned before; and the
// staged attack of ten on a narrow arc.
#include <set>

#include "ZombieFixture.h"
#include "ai/CampAttackManager.h"
#include "ai/ZombieSpawnPoint.h"
#include "foundation/SaveLoad.h"
#include "ui/common/UIMessageBox.h"

using host::Vector3;

namespace {

// Takes a base attack from its announcement to the squad on the ground. Spawn points are placed
// before fight(), since that is when they are chosen. startLoaded() saves, loads and only then
// makes the player, whose start opens the message box; fight() answers the box, and squad() reads
// the attackers from the player's own list. Later rounds call announceBaseAttack directly, and the
// staged attack uses CampAttackManager with neither box nor player.
struct BaseAttack : ZombieWorld {
    std::vector<ZombieSpawnPoint*> points;

    BaseAttack() {
        loadModule("Module_MessageBox");
        // The inherited slab reaches only 40 m from the centre, while the points lie up to 120 m
        // out; this one reaches 150 m. Its top is at y = -0.1, just under the other's top at 0.
        box("Field", {0, -0.6f, 0}, {300, 1, 300})->setStatic(true);
        frames(1);
        // The base constructor built the navigation mesh before this field existed, so it is built
        // again to cover the outer points.
        host::NavMesh::rebuild();
    }
    ZombieSpawnPoint* point(Vector3 at) { return spawnPoint(at); }
    // A saved game read back, so the player's start announces the attack.
    void startLoaded() {
        host::BinaryWriter bw;
        SaveLoad::saveGame(bw);
        ASSERT_TRUE(SaveLoad::loadGame(bw.take()));
        makePlayer({0, 0, 0});
        frames(2);
        ASSERT_TRUE(UIMessageBox::isMessageBoxVisibleSafe());
        ASSERT_EQ(UIMessageBox::Singleton->txtLabel->text(), "Zombies approaching!");
    }
    // The box's onClicked_no handler is the one that brings the squad.
    void fight() { UIMessageBox::Singleton->onClicked_no(); }
    // The squad's members in spawn order.
    std::vector<AI_Zombie*> squad() const {
        std::vector<AI_Zombie*> out;
        for (const auto& r : player->teamAttackingPlayerBase)
            if (auto* z = dynamic_cast<AI_Zombie*>(r.get())) out.push_back(z);
        return out;
    }
    // Index in `points` of the point a member stands on, -1 when none.
    int pointOf(AI_Zombie* z) const {
        for (size_t i = 0; i < points.size(); ++i) {
            Vector3 d = z->transform().position() - points[i]->transform().position();
            // Within 0.5 m on the ground plane (0.5 squared is 0.25); height is ignored.
            if (d.x * d.x + d.z * d.z < 0.25f) return int(i);
        }
        return -1;
    }
};

TEST_F(BaseAttack, TheSquadComesFromThePointsAroundTheBaseInTurn) {
    // Level 1: saved radius 21 m, so the points between 41 m and 101 m take part.
    point({30, 0, 0});    // too near
    points = {point({0, 0, 50}), point({-70, 0, 0}), point({0, 0, -60})};
    point({120, 0, 0});  // too far
    startLoaded();
    ZombieSpawnPoint* used = points[1];
    AI_Zombie* earlier = spawn(used->transform().position());
    // Makes the zombie count as the point's own, as if it had been spawned there earlier, so that
    // the squad's arrival has something to clear away.
    used->lastSpawnedByMe = earlier;
    frames(1);
    fight();
    frames(1);
    EXPECT_FALSE(used->lastSpawnedByMe) << "a point's own zombie makes way for the squad";

    std::vector<AI_Zombie*> s = squad();
    ASSERT_EQ(s.size(), 4u) << "level 1 always brings 4";
    // Indices into `points`, whose distances are 50, 70 and 60 m, hence 0, 2, 1. The first member
    // may start anywhere on this ring; each later one must take the next place, so a member at
    // index 2 is followed by one at index 1.
    const std::vector<int> ring = {0, 2, 1};  // the points by distance, nearest first
    for (size_t i = 0; i < s.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s[i]->sceneObject().name().rfind("bandit_", 0), 0u);
        EXPECT_EQ(s[i]->myEnemy.get(), player);
        int at = pointOf(s[i]);
        ASSERT_NE(at, -1) << "every member stands on an attack point";
        if (i > 0) {
            auto prev = std::find(ring.begin(), ring.end(), pointOf(s[i - 1])) - ring.begin();
            EXPECT_EQ(at, ring[(prev + 1) % 3]) << "the points are taken in turn";
        }
    }
}

TEST_F(BaseAttack, TheSquadSizeFollowsTheLevel) {
    // Twelve points on a 60 m circle, 0.5 radians apart. The last is at 5.5, short of a full turn
    // of 6.28, so none overlap.
    for (int k = 0; k < 12; ++k) points.push_back(point({60 * std::cos(k * 0.5f), 0, 60 * std::sin(k * 0.5f)}));
    startLoaded();
    fight();
    frames(1);
    EXPECT_EQ(squad().size(), 4u);
    struct Row {
        const char* name;
        int level;
        std::set<int> sizes;
    } rows[] = {{"level 3", 3, {4, 6}}, {"level 9", 9, {4, 6, 8, 10}}};
    for (const Row& r : rows) {
        std::set<int> seen;
        for (int i = 0; i < 12; ++i) {
            // The list and the count are cleared for each round, so that both describe this squad
            // alone.
            player->teamAttackingPlayerBase.clear();
            player->skills.level = r.level;
            player->incoming_bandits_count = 0;
            player->announceBaseAttack();
            fight();
            int n = int(squad().size());
            EXPECT_EQ(n, player->incoming_bandits_count) << r.name;
            seen.insert(n);
            AI_Target::removeAllAIsExceptPlayer();
            frames(1);
        }
        // Size varies from round to round, so the test accepts any size from the row's set and
        // does not demand that each one turns up.
        for (int n : seen) EXPECT_TRUE(r.sizes.count(n)) << r.name << ": " << n;
    }
}

TEST_F(BaseAttack, NoPointInReachOrNoTemplateBringsNobody) {
    point({10, 0, 0});
    startLoaded();
    fight();
    EXPECT_TRUE(squad().empty()) << "no point between 41 m and 121 m";
    // 110 m is outside the first band, which ends at 101 m, but inside the wider one, which ends
    // at 121 m. The point at 10 m is too near for both.
    points = {point({0, 0, 110})};  // only in the wider band
    frames(1);
    player->announceBaseAttack();
    fight();
    EXPECT_FALSE(squad().empty()) << "the wider band is looked at when the first has none";
    player->teamAttackingPlayerBase.clear();
    DebugTools::bDisabledAISpawn = true;
    player->announceBaseAttack();
    fight();
    EXPECT_TRUE(squad().empty());
    // The switch is static, so it is turned back for whatever runs next.
    DebugTools::bDisabledAISpawn = false;
}

TEST_F(BaseAttack, AStagedAttackBringsTenOnANarrowArcOnce) {
    struct Row {
        const char* name;
        float delay;
        bool withTemplate;
        int framesBeforeAttack;
    } rows[] = {{"no delay: the first frame", 0, true, 0}, {"a delay of 0.99 s: the 50th frame", 0.99f, true, 50}, {"no templates", 0, false, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        host::SceneObject* o = world.createObject("Attack");
        o->transform().setPosition({10, 0, -5});
        auto& m = o->addComponent<CampAttackManager>();
        m.startDelay = r.delay;
        if (r.withTemplate) m.prefabs = {PrefabCachingSystem::findPrefabForCode(SharedPrefabCode::Zombie)};
        int before = AI_Base::countZombieAIs();
        if (r.framesBeforeAttack > 0) {
            // At 0.02 s a frame, 49 frames make 0.98 s, still short of the 0.99 s delay; the next
            // one reaches 1.00 s and starts the attack.
            frames(r.framesBeforeAttack - 1);
            EXPECT_EQ(AI_Base::countZombieAIs(), before);
            EXPECT_TRUE(m.enabled());
        }
        frames(1);
        EXPECT_FALSE(m.enabled()) << "it switches itself off";
        if (!r.withTemplate) {
            EXPECT_EQ(AI_Base::countZombieAIs(), before);
            continue;
        }
        EXPECT_EQ(AI_Base::countZombieAIs(), before + 10);
        std::vector<float> angles;
        // Only zombies younger than 0.05 s are measured, which limits the angles to the ones this
        // frame brought.
        for (const auto& t : AI_Target::ai_targets)
            if (auto* z = dynamic_cast<AI_Zombie*>(t.get()); z && z->timeSinceSpawn < 0.05f) {
                Vector3 d = z->transform().position() - o->transform().position();
                EXPECT_NEAR(std::sqrt(d.x * d.x + d.z * d.z), m.radius, 1.0f);
                angles.push_back(std::atan2(d.z, d.x) * 180.0f / host::mathf::PI);
            }
        ASSERT_EQ(angles.size(), 10u);
        std::sort(angles.begin(), angles.end());
        // Angles of 179 and -179 are 2 degrees apart but sort to opposite ends with a gap of 358.
        // Adding 360 to the negative ones gives 179 and 181, and the second sort restores the
        // order.
        if (angles.back() - angles.front() > 180) {  // the arc straddles ±180°
            for (float& a : angles)
                if (a < 0) a += 360;
            std::sort(angles.begin(), angles.end());
        }
        // Ten zombies at steps of 2 degrees span 18 degrees in all.
        for (size_t i = 1; i < angles.size(); ++i) EXPECT_NEAR(angles[i] - angles[i - 1], 2.0f, 0.3f);
        frames(5);
        EXPECT_EQ(AI_Base::countZombieAIs(), before + 10) << "never twice";
        // Cleared so that the next row counts from a world without this row's attackers.
        AI_Target::removeAllAIsExceptPlayer();
        frames(1);
    }
}

}  // namespace
