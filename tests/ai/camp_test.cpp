// Camps: finding them, manning their places with soldiers of their faction, the reinforcements an
// attacked camp sends towards the player, and the squads and manning the world population asks for.
#include "ZombieFixture.h"
#include "ai/AI_Soldier.h"
#include "ai/CampArea.h"
#include "ai/PatrolNode.h"
#include "ai/WorldAIManager.h"
#include "house/Polyline.h"
#include "host/core/Log.h"
#include "items/TriggerBase.h"
#include "ui/dialogue/CheckpointPass.h"

using host::Vector3;

namespace {

// The fixture lays a flat field 400 m square whose top is at y = -0.05, and prepares what manning
// a camp needs before a test starts: soldier templates, weapon templates and a navigation mesh.
// Tests then place camps with camp(), man them through spawnCamp or the world manager, and count
// the result with soldiers().
struct Camps : ZombieWorld {
    host::SceneObject* soldierTemplates = nullptr;

    Camps() {
        box("Field", {0, -0.55f, 0}, {400, 1, 400})->setStatic(true);
        soldierTemplates = world.createObject("SoldierTemplates");
        // The parent is switched off before any template gets its AI_Soldier, so the templates are
        // never active in the scene and only serve to be copied.
        soldierTemplates->setActive(false);
        for (SharedPrefabCode c : {SharedPrefabCode::SoldierMilitary, SharedPrefabCode::SoldierSpecial, SharedPrefabCode::Monk,
                                   SharedPrefabCode::Mudeater}) {
            host::SceneObject* o = world.createObject("pfb_" + host::enumName(c));
            o->transform().setParent(&soldierTemplates->transform(), false);
            o->addComponent<AI_Soldier>().soldierType = c;
            // Manning looks soldiers up by this code. A kind that is not cached here cannot be
            // spawned, which the missing template test brings about by clearing the cache.
            PrefabCachingSystem::makeSurePrefabIsCached_bySceneObject(o, c);
        }
        // Only the weapons of wpns_combats get templates, so a check that a soldier holds a weapon
        // is made for a Military camp, whose list this is.
        for (ItemType w : CampArea::wpns_combats) addTemplate(w, WPAnimGroup::Rifle, 30, 30);
        frames(1);
        // The mesh is built once, after a frame with the field in place and before any camp
        // exists, so objects that camp() adds later are not part of it.
        host::NavMesh::rebuild();
    }

    // A square camp of side 30 around `at`: a sitting, a standing and a checkpoint position, a
    // trader place, two reinforcement areas 40 m east and west with two markers each, an object to
    // remove and a zombie spawn point inside.
    CampArea* camp(const char* name, Vector3 at, AI_Team team, bool full = true) {
        // With `full` false the camp has nothing but its outline and team, which suits tests of
        // searching or tests that add their own parts.
        host::SceneObject* o = world.createObject(name);
        o->transform().setPosition(at);
        auto& pl = o->addComponent<house::Polyline>();
        pl.nodes = {{-15, 0, -15}, {15, 0, -15}, {15, 0, 15}, {-15, 0, 15}};
        auto& c = o->addComponent<CampArea>();
        c.team = team;
        if (full) {
            const CampPositionType types[] = {CampPositionType::Sit, CampPositionType::Stand, CampPositionType::StandCheckpoint};
            for (int i = 0; i < 3; ++i) {
                host::SceneObject* p = world.createObject("CampPos");
                // The three places stand at x = -4, 0 and 4 from the centre, 5 m to the north.
                // They are not children of the camp, yet the manning test finds all three in
                // areaCampPositions, so a place belongs to a camp without being parented to it.
                p->transform().setPosition(at + Vector3(float(i) * 4 - 4, 0, 5));
                p->addComponent<HintCampPosition>().type = types[i];
            }
            child(o, "Trader", at + Vector3(0, 0, -5))->addComponent<TraderSpawn>();
            for (float side : {1.0f, -1.0f}) {
                host::SceneObject* a = child(o, "AlertArea", at + Vector3(40 * side, 0, 0));
                auto& b = a->addComponent<host::BoxCollider>();
                b.setSize({10, 4, 10});
                b.setTrigger(true);
                a->addComponent<CampAlertSpawnArea>();
                for (float dz : {-2.0f, 2.0f}) child(a, "Marker", at + Vector3(40 * side, 0, dz))->addComponent<CampAlertSpawn>();
            }
            child(o, "Tent", at + Vector3(5, 0, 0))->addComponent<CampAreaObjectsToDeleteOnSpawn>();
            spawnPoint(at + Vector3(-6, 0, -6));
        }
        // This has to come after every part has been created, because it fills the lists that
        // manning and reinforcements read. Anything added later stays unknown to the camp until it
        // is called again.
        c.CacheLocalObjects();
        return &c;
    }
    host::SceneObject* child(host::SceneObject* parent, const char* name, Vector3 at) {
        host::SceneObject* o = world.createObject(name);
        // The parent is set first and the position second, so `at` is a world position whatever
        // the parent's own place is.
        o->transform().setParent(&parent->transform(), false);
        o->transform().setPosition(at);
        return o;
    }
    static std::vector<AI_Soldier*> soldiers() {
        std::vector<AI_Soldier*> out;
        // The target list is shared by all AIs, so the cast drops zombies and other targets, and
        // the alive check drops soldiers that have died but are still listed. The templates' own
        // state does not matter to callers as long as they are not registered here.
        for (const auto& r : AI_Target::ai_targets)
            if (auto* s = dynamic_cast<AI_Soldier*>(r.get()); s && s->bIsAlive) out.push_back(s);
        return out;
    }
};

// Camp A covers x from -15 to 15 and camp B from 85 to 115. A point at x = 50 lies in neither
// outline, while the centre searches ignore the outlines and compare distances only.
TEST_F(Camps, CampsAreFoundByOutlineAndCentre) {
    CampArea* a = camp("A", {0, 0, 0}, AI_Team::Military, false);
    CampArea* b = camp("B", {100, 0, 0}, AI_Team::Monks, false);
    EXPECT_EQ(CampArea::findAreaContainingPointXZ({10, 50, -10}), a) << "height does not matter";
    EXPECT_EQ(CampArea::findAreaContainingPointXZ({50, 0, 0}), nullptr);
    // From x = 70 camp B is 30 m away and A is 70 m. A limit of -1 means no limit, as the search
    // from 300 m away also shows.
    EXPECT_EQ(CampArea::findNearestCampByCenter({70, 0, 0}, -1), b);
    EXPECT_EQ(CampArea::findNearestCampByCenter({-300, 0, 0}, -1), a) << "no limit";
    EXPECT_EQ(CampArea::findNearestCampByCenter({-50, 0, 0}, 50), nullptr) << "50 m away is not nearer than 50";
    EXPECT_EQ(CampArea::findNearestCampByCenter({-49, 0, 0}, 50), a);
    std::vector<CampArea*> near = CampArea::findNearestCampsByCenter({90, 0, 0}, 90);
    ASSERT_EQ(near.size(), 1u) << "A at exactly 90 m is out";
    EXPECT_EQ(near[0], b);
    // B is 40 m away and A is 60 m, so both are within 61 and the nearer comes first.
    near = CampArea::findNearestCampsByCenter({60, 0, 0}, 61);
    ASSERT_EQ(near.size(), 2u);
    EXPECT_EQ(near[0], b);
    // sortValue holds the squared distance: 100 - 60 = 40, and 40 * 40 = 1600.
    EXPECT_EQ(near[0]->sortValue, 1600.0f);
}

// The test follows one camp from empty to manned, manned a second time, and emptied again. Whether
// it is empty is judged by the users of its places, so nothing has to be reset on the camp when
// its soldiers disappear.
TEST_F(Camps, ManningFillsEveryPlaceWithTheFactionsSoldiers) {
    host::LogCapture log;
    CampArea* c = camp("Camp_A", {0, 0, 0}, AI_Team::Military);
    EXPECT_EQ(c->areaCampPositions.size(), 3u);
    EXPECT_EQ(c->campAlertAreas.size(), 2u);
    EXPECT_EQ(c->zombieSpawnsToDisable.size(), 1u);
    EXPECT_EQ(c->center, Vector3(0, 0, 0));
    EXPECT_TRUE(c->isCampEmpty());
    // The reference is taken before manning, since it turns false once its object is destroyed and
    // so shows that the tent is gone.
    host::Ref<CampAreaObjectsToDeleteOnSpawn> tent = c->deleteOnSpawn.at(0);
    c->spawnCamp(SpawnCampMode::OnPlayerSpawn);
    frames(1);
    EXPECT_TRUE(log.containsPart(host::LogLevel::Info, ", Camp_A] Spawning camp AIs for Camp_A..."));
    EXPECT_FALSE(tent);
    EXPECT_FALSE(c->zombieSpawnsToDisable[0]->sceneObject().activeSelf());
    std::vector<AI_Soldier*> all = soldiers();
    ASSERT_EQ(all.size(), 4u) << "three camp positions and a trader";
    for (AI_Soldier* s : all) {
        EXPECT_EQ(s->team, AI_Team::Military);
        EXPECT_EQ(s->soldierType, SharedPrefabCode::SoldierSpecial);
        EXPECT_EQ(s->health, 110.0f);
        EXPECT_EQ(s->sightDistance, 100.0f);
        EXPECT_EQ(s->ownerArea.get(), c);
        ASSERT_TRUE(s->curWeapon);
        EXPECT_NE(std::find(CampArea::wpns_combats.begin(), CampArea::wpns_combats.end(), s->curWeapon->itemType),
                  CampArea::wpns_combats.end());
    }
    for (const auto& p : c->areaCampPositions) {
        ASSERT_TRUE(p->currentUser);
        EXPECT_LT((p->currentUser->transform().position() - p->transform().position()).magnitude(), 0.5f);
    }
    EXPECT_FALSE(c->isCampEmpty());
    // The trader is not counted as an idle soldier, so four spawned soldiers give three here.
    EXPECT_EQ(c->countActiveCampIdleSoldiers(), 3);
    // All three camp positions still have their user and are skipped, while the trader place
    // spawns once more: 4 + 1 = 5.
    c->spawnCamp(SpawnCampMode::OnPlayerApproaching);
    EXPECT_EQ(soldiers().size(), 5u) << "occupied positions stay; a trader place is manned regardless";
    AI_Target::removeAllAIsExceptPlayer();
    frames(1);
    EXPECT_TRUE(c->isCampEmpty()) << "empty once every occupant is gone";
}

// A team decides the template, the health and the weapon list. Survivors share template and
// weapons with AutoTeam1 and Reds but have twice their health, 100 against 50.
TEST_F(Camps, EachFactionHasItsKindHealthAndWeapons) {
    struct Row {
        AI_Team team;
        SharedPrefabCode kind;
        int health;
        const std::vector<ItemType>* weapons;
    } rows[] = {{AI_Team::Military, SharedPrefabCode::SoldierSpecial, 110, &CampArea::wpns_combats},
                {AI_Team::Monks, SharedPrefabCode::Monk, 65, &CampArea::wpns_monks},
                {AI_Team::Mudeaters, SharedPrefabCode::Mudeater, 30, &CampArea::wpns_mudEaters},
                {AI_Team::Survivors, SharedPrefabCode::SoldierMilitary, 100, &CampArea::wpns_milits},
                {AI_Team::AutoTeam1, SharedPrefabCode::SoldierMilitary, 50, &CampArea::wpns_milits},
                {AI_Team::Reds, SharedPrefabCode::SoldierMilitary, 50, &CampArea::wpns_milits}};
    for (const Row& r : rows) {
        SCOPED_TRACE(host::enumName(r.team));
        EXPECT_EQ(CampArea::getCodeForTeam(r.team), r.kind);
        EXPECT_EQ(CampArea::getHealthForTeam(r.team), r.health);
        // The addresses are compared, so the function must return the shared list itself and not a
        // copy with equal contents.
        EXPECT_EQ(&CampArea::getWeaponsForTeam(r.team), r.weapons);
    }
    EXPECT_EQ(CampArea::wpns_monks.size(), 7u);
}

TEST_F(Camps, AMissingTemplateLeavesThePlaceFreeWithALogLine) {
    host::LogCapture log;
    CampArea* c = camp("Camp_M", {0, 0, 0}, AI_Team::Monks);
    // After this only the zombie entry is put back, so asking for a Monk finds no template.
    PrefabCachingSystem::Singleton->cached.clear();
    PrefabCachingSystem::makeSurePrefabIsCached_bySceneObject(
        PrefabCachingSystem::findPrefabForCode(SharedPrefabCode::Zombie), SharedPrefabCode::Zombie);
    c->spawnCamp(SpawnCampMode::OnPlayerApproaching);
    // The one line taken off is the message that the camp is being manned, so four Info lines in
    // all mean three failed positions.
    EXPECT_EQ(log.texts(host::LogLevel::Info).size() - 1, 3u) << "one line a camp position, none for the trader";
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "Failed to spawn soldier."));
    EXPECT_TRUE(c->isCampEmpty());
}

// Reinforcements come in two ways: a pair at the first attack, then single soldiers on a timer.
// The test takes both in turn, then calls sendAnotherAlertSoldier directly to see which areas it
// accepts.
TEST_F(Camps, AnAttackedCampSendsReinforcementsTowardsThePlayer) {
    CampArea* c = camp("Camp_R", {0, 0, 0}, AI_Team::Mudeaters);
    EXPECT_FALSE(c->sendAnotherAlertSoldier(SendAlertSoldierMode::Nearest)) << "no player to send them to";
    // The player is 10 m from the eastern area's centre at x = 40 and 70 m from the western one at
    // x = -40.
    makePlayer({30, 0, 0});  // nearer the eastern area
    frames(2);
    // The areas are told apart by their centre, because the order in which the camp lists them is
    // not relied on.
    CampAlertSpawnArea* east = c->campAlertAreas[0]->centerWorld.x > 0 ? c->campAlertAreas[0].get() : c->campAlertAreas[1].get();
    CampAlertSpawnArea* west = east == c->campAlertAreas[0].get() ? c->campAlertAreas[1].get() : c->campAlertAreas[0].get();
    // Twelve seconds is longer than the ten second interval, so an empty list shows that the timer
    // alone sends nobody before an attack.
    frames(int(12.0f / kDt));
    EXPECT_TRUE(c->alertSoldiersSent.empty()) << "nothing until the player attacks";

    c->onAttackedByPlayer();
    ASSERT_EQ(c->alertSoldiersSent.size(), 2u) << "the first attack brings two at once";
    // The pair is split over the two areas, one soldier each, instead of both coming from the
    // nearest.
    EXPECT_EQ(east->spawnedCount, 1);
    EXPECT_EQ(west->spawnedCount, 1);
    for (const auto& r : c->alertSoldiersSent) {
        EXPECT_TRUE(r->ai) << "sent alerted towards the player, under a camp controller";
        EXPECT_FALSE(r->ownerArea) << "reinforcements do not belong to the camp";
        EXPECT_EQ(r->health, 30.0f);
    }
    c->onAttackedByPlayer();
    EXPECT_EQ(c->alertSoldiersSent.size(), 2u) << "only the first attack";

    // One more every 10 s while fewer than four are out.
    auto cycle = [&] { frames(int(10.0f / kDt) + 1); };
    // Two cycles add one soldier each to the first pair: 2 + 1 + 1 = 4, which is the limit.
    cycle();
    cycle();
    EXPECT_EQ(c->alertSoldiersSent.size(), 4u);
    cycle();
    EXPECT_EQ(c->alertSoldiersSent.size(), 4u) << "four alive: none sent";
    c->alertSoldiersSent[0]->bIsAlive = false;
    cycle();
    EXPECT_EQ(c->alertSoldiersSent.size(), 4u) << "the dead one dropped, a new one sent";
    // The areas count every soldier they sent and do not count down when one dies: two at first,
    // two by timer and one replacement make five, though only four are in the list.
    EXPECT_EQ(east->spawnedCount + west->spawnedCount, 5);

    // An area the player stands in, or one that has sent its six, sends none.
    for (const auto& r : c->alertSoldiersSent) r->bIsAlive = false;
    // The flag is set by hand, and no frame runs after it that could work it out again from where
    // the player really is.
    east->bTouchingPlayer = true;
    int westBefore = west->spawnedCount;
    EXPECT_TRUE(c->sendAnotherAlertSoldier(SendAlertSoldierMode::Nearest));
    EXPECT_EQ(west->spawnedCount, westBefore + 1) << "the nearest eligible area";
    // The second nearest needs two eligible areas, and it fails here instead of falling back to
    // the nearest.
    EXPECT_FALSE(c->sendAnotherAlertSoldier(SendAlertSoldierMode::SecondNearest)) << "only one area left";
    // Now the east is ruled out by the player and the west by its count, so even a random choice
    // has nothing to pick from.
    west->spawnedCount = west->maxSpawnCount;
    EXPECT_FALSE(c->sendAnotherAlertSoldier(SendAlertSoldierMode::Random));
}

// Each case mans a camp, gives it a border and calls the border's callback directly, then checks
// the warning, the relation between the teams and whom the soldiers are after.
TEST_F(Camps, CrossingACampsTerritoryTurnsItOnThePlayerUnlessHeHoldsItsPass) {
    makePlayer({0, 0, -150});
    frames(2);
    world.createObject("Passes")->addComponent<CheckpointPass>().givePlayerPassForTeam(AI_Team::Mudeaters);
    const std::string violated = "You've violated <color=red>territory</color> restrictions!";
    struct Case {
        const char* name;
        AI_Team team;
        bool warned;       // the violation line is shown
        bool setOnPlayer;  // the camp's soldiers go after the player
    };
    const Case cases[] = {
        {"a neutral camp", AI_Team::Military, true, true},
        {"a camp already hostile", AI_Team::Reds, false, true},
        {"a camp whose pass the player holds", AI_Team::Mudeaters, false, false},
    };
    float x = -150;  // out of each other's sight: enemy camps would take each other on first
    for (const Case& c : cases) {
        // The relation is read before the crossing, because a camp that was hostile already must
        // stay so although no warning is shown for it.
        const bool wasEnemy = TeamRelations::isEnemy(c.team, AI_Team::Player);
        CampArea* area = camp(c.name, {x, 0, 0}, c.team);
        x += 150;
        area->spawnCamp(SpawnCampMode::OnPlayerSpawn);
        frames(1);
        TriggerAttackPlayer& border = area->sceneObject().addComponent<TriggerAttackPlayer>();
        border.area = area;
        // The lines shown to the player pile up over the cases, so only those added after this
        // point are searched. Otherwise the first camp's warning would count for the later ones
        // too.
        const size_t linesBefore = logLines().size();
        host::LogCapture log;

        border.onPlayerEnteredTrigger(motor);

        EXPECT_TRUE(log.contains(host::LogLevel::Info, "TriggerAttackPlayer::onPlayerEnteredTrigger:! ")) << c.name;
        std::vector<std::string> lines = logLines();
        const bool warned = std::find(lines.begin() + static_cast<long>(linesBefore), lines.end(), violated) != lines.end();
        EXPECT_EQ(warned, c.warned) << c.name;
        // The camp ends up hostile if it was before or if the warning came up. For the pass holder
        // neither applies, so the crossing must leave the relation as it was.
        EXPECT_EQ(TeamRelations::isEnemy(c.team, AI_Team::Player), wasEnemy || c.warned) << c.name;
        EXPECT_EQ(TeamRelations::isEnemy(AI_Team::Player, c.team), wasEnemy || c.warned) << c.name << ", both ways";
        // The count makes sure the loop below has really checked soldiers, since with every place
        // empty it would pass without testing anything.
        int manned = 0;
        for (const auto& pos : area->areaCampPositions) {
            AI_Soldier* s = pos && pos->currentUser ? pos->currentUser.get() : nullptr;
            if (!s) continue;
            ++manned;
            EXPECT_EQ(s->myEnemy.get() == player, c.setOnPlayer) << c.name;
        }
        EXPECT_EQ(manned, 3) << c.name;
    }

    // A boundary without its camp does nothing, not even the log line.
    host::LogCapture log;
    world.createObject("Border")->addComponent<TriggerAttackPlayer>().onPlayerEnteredTrigger(motor);
    EXPECT_FALSE(log.contains(host::LogLevel::Info, "TriggerAttackPlayer::onPlayerEnteredTrigger:! "));
}

TEST_F(Camps, TheAreaKnowsWhenThePlayerIsInside) {
    CampArea* c = camp("Camp_T", {0, 0, 0}, AI_Team::Mudeaters);
    makePlayer({0, 0, 0});
    frames(2);
    CampAlertSpawnArea* a = c->campAlertAreas[0].get();
    // The area's box is 4 m high and reaches 2 m below its centre, so 1.9 m down is still inside.
    // Either area will do, as both have the same size.
    player->setPosition(a->centerWorld - Vector3::up() * 1.9f);
    frames(3);
    EXPECT_TRUE(a->bTouchingPlayer);
    // The camp's centre is 40 m from the area, whose half width is 5 m, so the flag has to be
    // cleared again.
    player->setPosition({0, 0, 0});
    frames(3);
    EXPECT_FALSE(a->bTouchingPlayer);
}

// A squad leaves only when the manager finds the camera in the same camp on two ticks running. It
// is made of soldiers who already man the camp, and the camp's timer then holds back the next one.
TEST_F(Camps, SquadsLeaveTheCampTheCameraStaysIn) {
    CampArea* c = camp("Camp_S", {0, 0, 0}, AI_Team::Survivors);
    makePlayer({0, 0, 0});
    auto* mgr = &world.createObject("WorldAI")->addComponent<WorldAIManager>();
    frames(2);
    EXPECT_FALSE(c->isCampEmpty()) << "the start-up fill mans the nearest camp";
    Vector3 p{0, 0, 0};
    // A step moves player and camera 1.5 m and waits a little over half a second, so the manager
    // sees a moved camera once its delay has run out. The three steps reach x = 4.5, well within
    // the outline that ends at 15.
    auto tick = [&] {
        p.x += 1.5f;
        player->setPosition(p);
        cam->transform().setPosition(p + Vector3::up() * 1.6f);
        frames(int(0.5f / kDt) + 1);
    };
    frames(int(1.0f / kDt) + 1);  // the first tick: the camera has come 1.6 m up from the origin
    EXPECT_EQ(mgr->prevCamp.get(), c) << "the first tick in the camp only records it";
    // The timer starts above an hour, so a fresh camp can send its first squad without waiting.
    EXPECT_GT(c->timeSinceLastGroupLeft, 3600.0f);
    tick();
    EXPECT_LT(c->timeSinceLastGroupLeft, 1.0f) << "the second sends a squad";
    int leaders = 0, followers = 0;
    for (AI_Soldier* s : soldiers()) {
        // Squad members are recognised by the name of their object, which changes when they are
        // picked for a squad.
        leaders += s->sceneObject().name() == "groupLeader";
        followers += s->sceneObject().name() == "groupFollower";
    }
    EXPECT_EQ(leaders, 1);
    EXPECT_EQ(followers, 1) << "two camping soldiers besides the checkpoint guard: a squad of two";
    tick();
    tick();
    // Two more steps take just over a second. Had either of them sent a squad, the timer would
    // have restarted and could not be above 0.9 after both.
    EXPECT_GT(c->timeSinceLastGroupLeft, 0.9f) << "no other squad for an hour";

    CampArea* checkpoint = camp("Checkpoint", {200, 0, 0}, AI_Team::Military, false);
    host::SceneObject* o = world.createObject("Guard");
    o->transform().setPosition({200, 0, 5});
    o->addComponent<HintCampPosition>().type = CampPositionType::StandCheckpoint;
    // camp() has already collected its parts before the guard's place existed, so they must be
    // collected again for the camp to know it.
    checkpoint->CacheLocalObjects();
    checkpoint->spawnCamp(SpawnCampMode::OnPlayerApproaching);
    EXPECT_FALSE(checkpoint->isCampEmpty());
    EXPECT_TRUE(checkpoint->selectNearSoldiersGroup(3).empty()) << "checkpoint guards never leave";
}

TEST_F(Camps, CampsComingIntoRangeAreMannedUnlessAttacked) {
    makePlayer({0, 0, 0});
    auto* mgr = &world.createObject("WorldAI")->addComponent<WorldAIManager>();
    frames(2);  // nothing near yet: the fill mans no camp
    // The camps are created after the start-up fill, so it cannot have manned them and only the
    // ticks can.
    CampArea* atEdge = camp("AtEdge", {0, 0, 108}, AI_Team::Monks);
    CampArea* inside = camp("Inside", {107, 0, 0}, AI_Team::Monks);
    CampArea* attacked = camp("Attacked", {-60, 0, 0}, AI_Team::Monks);
    attacked->bAttackedByPlayer = true;
    cam->setFarClipPlane(500);
    frames(int(1.0f / kDt));
    // Centres measured from where the camera is now, and a tick forced from 5 m back.
    Vector3 eye = cam->transform().position();
    // Only the stored centres are changed while the objects stay put, since nearness is judged by
    // the centre. The three lie 108, 107.9 and 60 m from the camera at its own height, so the
    // attacked camp is kept empty by its flag and not by distance.
    atEdge->center = eye + Vector3(0, 0, 108);
    inside->center = eye + Vector3(107.9f, 0, 0);
    attacked->center = eye + Vector3(-60, 0, 0);
    mgr->lastPos = eye - Vector3(0, 0, 5);
    mgr->updateDelayLeft = 0;
    frames(1);
    // The distances above mean something only if the spawn distance is exactly 108, so the test
    // stops here if it is not.
    ASSERT_EQ(mgr->spawnDist, 108.0f);
    EXPECT_TRUE(atEdge->isCampEmpty()) << "a centre exactly at the spawn distance is not near";
    EXPECT_FALSE(inside->isCampEmpty());
    EXPECT_TRUE(attacked->isCampEmpty()) << "an attacked camp is not manned again";
}

TEST_F(Camps, AnEmptyRouteOrAMarkerlessAreaSendsNobody) {
    host::LogCapture log;
    CampArea* c = camp("Camp_E", {0, 0, 0}, AI_Team::Survivors, false);
    auto route = std::make_shared<PatrolNodesGroup>();
    // The same empty route is listed twice and the camp is manned twice, so it is met four times
    // and must still give a single warning.
    c->patrolGroups = {route, route};
    c->spawnCamp(SpawnCampMode::OnPlayerApproaching);
    c->spawnCamp(SpawnCampMode::OnPlayerApproaching);
    EXPECT_TRUE(soldiers().empty()) << "a route with no nodes is left unmanned";
    EXPECT_EQ(log.texts(host::LogLevel::Warning).size(), 1u) << "warned once";

    // A reinforcement area without markers still counts its try.
    makePlayer({0, 0, 0});
    frames(2);
    host::SceneObject* a = child(&c->sceneObject(), "BareArea", {30, 0, 0});
    a->addComponent<host::BoxCollider>().setTrigger(true);
    auto& area = a->addComponent<CampAlertSpawnArea>();
    // The area is put into the camp's list by hand below, so its markers, here none, are also
    // collected by hand.
    area.cacheSpawns();
    c->campAlertAreas = {&area};
    EXPECT_FALSE(c->sendAnotherAlertSoldier(SendAlertSoldierMode::Nearest));
    // The count goes up before a marker is looked for, so failed tries also use up the number of
    // soldiers an area may send.
    EXPECT_EQ(area.spawnedCount, 1);
    EXPECT_TRUE(soldiers().empty());
}

}  // namespace
