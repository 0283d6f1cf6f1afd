/*
 * Tests conversations from the script trees up to the dialogue window, and the actions they set
 * off: telling the location, recruiting, bribing a guard and fast travel paid for with a rewarded
 * video. A test usually makes a Talker, opens the window through DialogueManager, picks replies by
 * their text with the simulated mouse and reads the message rows and reply buttons back. The tree
 * tests look at DialogueScript nodes directly, without a window. The fast-travel tests also have
 * to let the ads SDK go idle and step the world before a video's result can be seen.
 */
#include <functional>

#include "ScreenFixture.h"
#include "ai/AI_Animal.h"
#include "ai/AI_Soldier.h"
#include "ai/SoldierAIController.h"
#include "ai/SpawnPoint.h"
#include "characters/PlayerSettings.h"
#include "characters/TeamRelations.h"
#include "characters/TestVMAnim.h"
#include "foundation/MyAdsLib.h"
#include "host/content/AdsSdk.h"
#include "ui/dialogue/CheckpointPass.h"
#include "ui/dialogue/DialogueManager.h"
#include "ui/dialogue/UIDialogue.h"
#include "ui/missions/MissionManager.h"

using namespace host;

namespace {

// A character that offers the conversation it is told to, and counts the bribes it hears of.
class Talker : public AI_Target {
    HOST_COMPONENT(Talker, AI_Target)
public:
    DialogueType kind = DialogueType::IdlingInCamp;
    int passesHeard = 0;
    DialogueType determineDialogueType() override { return kind; }
    // Counts every notice and ignores which guard sold the pass, so a test can tell whether a
    // teammate was told and how often.
    void onPlayerBoughtCheckpointPassFrom(AI_Target*) override { ++passesHeard; }
    // An override replaces the inherited awake(), so the target's own set-up has to be called here
    // by name.
    void awake() override { awakeAITarget(); }
};
HOST_REGISTER(Talker)

struct Dialogue : ScreenFixture {
    UIDialogue* dlg = nullptr;
    TestVMAnim* player = nullptr;

    Dialogue() {
        TeamRelations::setDefaultTeamRelations();
        // The flag is static and outlives a test. Left set by an earlier one, it would make the
        // first travel free.
        UIDialogue::bWatchedFastTravelAd = false;
        SceneObject* p = world.createObject("Player");
        p->setActive(false);  // only asked about: it never starts
        player = &p->addComponent<TestVMAnim>();
        // Set by hand, because the player object is kept inactive and its own start-up does not
        // run.
        TestVMAnim::Singleton = player;
        loadModule("Module_Dialogue");
        dlg = UIDialogue::Singleton.get();
    }
    // The SDK's state is global too, so it is put back for whichever test runs next.
    ~Dialogue() override { AdsSdk::reset(); }

    // Every talker is called "Vera", which is why the expected lines begin with "Vera: ". The
    // default team is one the player can talk to.
    Talker& talker(DialogueType kind, AI_Team team = AI_Team::Survivors, Vector3 at = {}) {
        SceneObject* o = world.createObject("Talker");
        o->transform().setPosition(at);
        Talker& t = o->addComponent<Talker>();
        t.kind = kind;
        t.team = team;
        t.uiName = "Vera";
        return t;
    }
    // The order of these calls matters to tests that compare travel replies, since the replies
    // come in the order the points were made.
    SpawnPoint& spawn(SpawnLocation l, Vector3 at) {
        SceneObject* o = world.createObject("Spawn");
        o->transform().setPosition(at);
        SpawnPoint& s = o->addComponent<SpawnPoint>();
        s.location = l;
        return s;
    }
    // Gives the message rows from oldest to newest as "name: text", skipping references that are
    // empty.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& m : dlg->messages)
            if (m) out.push_back(m->txtName->text() + ": " + m->txtMessage->text());
        return out;
    }
    // Reads the buttons really on offer, so replies whose condition failed are absent. texts()
    // reads the tree instead and knows nothing of conditions.
    std::vector<std::string> replyTexts() const {
        std::vector<std::string> out;
        for (const auto& r : dlg->replies)
            if (r) out.push_back(r->txtMessage->text());
        return out;
    }
    std::string lastLine() const {
        auto l = lines();
        return l.empty() ? "" : l.back();
    }
    // Picks a reply with the simulated pointer.
    void pick(const std::string& text) {
        // The first button with this text wins, so where two replies read the same the later one
        // cannot be picked by this helper.
        for (const auto& r : dlg->replies)
            if (r && r->txtMessage->text() == text) {
                clickOn(r->sceneObject());
                // The loop must end here: the click steps the world, and the conversation then
                // replaces the very list of replies being walked.
                return;
            }
        // Records a failure without stopping the test, so the checks that follow a missed pick may
        // fail as well.
        ADD_FAILURE() << "no reply \"" << text << "\"";
    }
    bool open() const { return UIDialogue::isBlockingCursor(); }
};

// Order counts, because whole lists are compared and the tree tests index replies by these
// positions. The texts must match the script letter for letter.
const std::vector<std::string> kUniversalReplies{"Can you take me somewhere?",
                                                 "What are you doing now?",
                                                 "Can you tell me where are we?",
                                                 "Can you tell me any news?",
                                                 "I need fire support, can you go with me?",
                                                 "Bye."};

std::vector<std::string> texts(const DialogueNode& n) {
    std::vector<std::string> out;
    for (const auto& r : n.replies) out.push_back(r->text);
    return out;
}

TEST(DialogueTrees, EachKindGetsItsTree) {
    struct Case {
        const char* name;
        DialogueType type;
        std::string root;  // "" for the busy tree, whose text is drawn
        std::vector<std::string> replies;
    };
    const std::vector<std::string> bribe{
        "Ok... I will go away now.",
        "Well... I understand you, but... I have a special offer, 500 Coins. Will you let me pass for such a fee?"};
    // The last two rows cast 12 and -1, which stand for no kind. They must fall back to the same
    // one-reply busy tree as None and still give a root.
    const Case cases[] = {
        {"none", DialogueType::None, "", {"Ok..."}},
        {"checkpoint neutral", DialogueType::Checkpoint_Neutral, "You can't pass here! We will shoot you if you try!",
         bribe},
        {"patroller neutral", DialogueType::Checkpoint_Patroller_Neutral,
         "I am patrolling the area and you can't pass here! We will shoot you if you try!", bribe},
        {"checkpoint friendly", DialogueType::Checkpoint_Friendly,
         "Hey, I'm on guard duty now. I am guarding the area.", kUniversalReplies},
        {"patroller friendly", DialogueType::Checkpoint_Patroller_Friendly,
         "Hey, I am patrolling the area in case of enemy or roamers attack. Be quick, I can't talk now!",
         kUniversalReplies},
        {"go to the boss", DialogueType::GoToTheBoss, "Go to the boss if you need something.", {"Ok..."}},
        {"boss dead", DialogueType::BossDead, "Our boss is dead, would you like to take the lead?",
         {"Yes, I will lead you. Follow me!", "No, I can't help you. Sorry."}},
        {"idling", DialogueType::IdlingInCamp, "Hello, how may I help you?", kUniversalReplies},
        {"trader", DialogueType::Trader, "Welcome to my shop. How can I help you?", {"Show me your offer.", "Bye."}},
        {"patroller shop", DialogueType::Checkpoint_Patroller_Neutral_Shop,
         "Hey, I'm patrolling the shop. You can come in, but don't try anything dirty.", {"Ok..."}},
        {"checkpoint shop", DialogueType::Checkpoint_Shop,
         "Hey, I'm guarding the shop. You can come in, but don't try anything dirty.", {"Ok..."}},
        {"following", DialogueType::FollowingPlayer,
         "Hello again, how are you my friend? Are you happy with our journey?", kUniversalReplies},
        {"outside the kinds", static_cast<DialogueType>(12), "", {"Ok..."}},
        {"negative", static_cast<DialogueType>(-1), "", {"Ok..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogueScript s;
        s.setup(c.type);
        ASSERT_NE(s.root, nullptr);
        if (c.root.empty()) {
            // The busy message is picked from a list, so the test can only ask that it is one of
            // the entries.
            const auto& busy = DialogueScript::imBusyDialogues;
            EXPECT_NE(std::find(busy.begin(), busy.end(), s.root->message), busy.end()) << s.root->message;
        } else {
            EXPECT_EQ(s.root->message, c.root);
        }
        EXPECT_EQ(texts(*s.root), c.replies);
    }
    // Pins the list itself, since the membership check above would accept whatever the list held.
    EXPECT_EQ(DialogueScript::imBusyDialogues,
              (std::array<std::string, 4>{"Sorry, I'm busy.", "Sorry, can't talk now.", "Sorry, I am busy.",
                                          "I have no time for chat now."}));
}

TEST(DialogueTrees, SpecialCodesAndConditionsSitWhereTheTreeNeedsThem) {
    World world;
    DialogueScript s;
    s.setupDialogueInternal("Hi");
    // Positions follow kUniversalReplies: 1 asks what the speaker is doing, 2 where they are, 4
    // asks for fire support and 5 says goodbye.
    const auto& r = s.root->replies;
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[1]->specialCondition, SpecialDialogueCondition::PlayerIsNotMyLeader);
    EXPECT_EQ(r[4]->specialCondition, SpecialDialogueCondition::PlayerIsNotMyLeader);
    EXPECT_EQ(r[5]->specialCode, SpecialDialogueCode::Goodbye);
    EXPECT_EQ(r[5]->target, nullptr);
    EXPECT_EQ(r[2]->target->specialCode, SpecialDialogueCode::AskingForLocation);
    // The tree leaves this message empty because the location action fills it in during the
    // conversation.
    EXPECT_EQ(r[2]->target->message, "");
    DialogueNode* n2 = r[4]->target;
    EXPECT_EQ(n2->specialCode, SpecialDialogueCode::SetAILeaderToPlayer);
    EXPECT_EQ(texts(*n2), std::vector<std::string>{"Follow me!."});
    EXPECT_EQ(n2->replies[0]->target->message, "No problem.");
    // The node borrows the root's replies instead of having its own, which brings the conversation
    // back to the main choices.
    EXPECT_EQ(n2->replies[0]->target->useRepliesFrom, s.root);

    DialogueScript guard;
    guard.setupDialogueCheckpoint_Neutral();
    DialogueNode* bribe = guard.root->replies[1]->target;
    EXPECT_EQ(guard.root->replies[1]->specialCode, SpecialDialogueCode::BribeGuard);
    // The bracketed text is a placeholder. In a running conversation the bribe action replaces it
    // with the guard's demand for 1000.
    EXPECT_EQ(bribe->message, "[BRIBE REPLY]");
    EXPECT_EQ(bribe->specialCode, SpecialDialogueCode::BribeGuardReply);
}

TEST_F(Dialogue, TravelRepliesFollowTheNamedSpawnPointsInOrder) {
    spawn(SpawnLocation::Lighthouse, {0, 0, 0});
    // A point without a name is left out, so four spawn points give three replies.
    spawn(SpawnLocation::NotSet, {5, 0, 0});
    spawn(SpawnLocation::Farmhouse, {9, 0, 0});
    spawn(SpawnLocation::Lighthouse, {20, 0, 0});  // a shared location gives a second equal reply
    DialogueScript s;
    s.setupDialogueIdlingInCamp();
    DialogueNode* a = s.root->replies[0]->target;
    EXPECT_EQ(a->message, "Sure, where would you like to go?");
    EXPECT_EQ(texts(*a), (std::vector<std::string>{"Lighthouse", "Farmhouse", "Lighthouse"}));
    // The reply carries the location as a code, so the choice does not have to be worked out from
    // the button's text.
    EXPECT_EQ(a->replies[1]->locationCode, SpawnLocation::Farmhouse);
    EXPECT_EQ(a->replies[1]->target->message, "[TRAVEL_FOR_FREE_OR_AD]");
}

TEST_F(Dialogue, DeadAnimalsAndEnemiesGetNoConversation) {
    ASSERT_NE(dlg, nullptr);
    Talker& dead = talker(DialogueType::IdlingInCamp);
    dead.bIsAlive = false;
    {
        LogCapture log;
        // A dead partner is the one refusal that leaves a log line; the enemy and the animal below
        // are turned away silently.
        DialogueManager::beginDialogue(&dead);
        EXPECT_TRUE(log.contains(LogLevel::Info, "DialogueManager::beginDialogue: can't talk with dead AI."));
    }
    EXPECT_FALSE(open());
    Talker& enemy = talker(DialogueType::IdlingInCamp, AI_Team::Zombies);
    SceneObject* wolf = world.createObject("Wolf");
    AI_Animal& animal = wolf->addComponent<AI_Animal>();
    animal.team = AI_Team::Player;  // an animal is refused whatever its faction
    LogCapture log;
    DialogueManager::beginDialogue(&enemy);
    DialogueManager::beginDialogue(&animal);
    EXPECT_FALSE(open());
    EXPECT_EQ(log.lines().size(), 0u);
    // The mission counts conversations that open, so none of the three refusals may add to it.
    EXPECT_EQ(MissionManager::Singleton()->valueOf(MissionTask::TalkToHuman), 0);
}

TEST_F(Dialogue, WalkingTheTreeWithThePointer) {
    Talker& vera = talker(DialogueType::IdlingInCamp);
    DialogueManager::beginDialogue(&vera);
    ASSERT_TRUE(open());
    EXPECT_TRUE(UIDialogue::isPlayerTalkingTo(&vera));
    EXPECT_EQ(MissionManager::Singleton()->valueOf(MissionTask::TalkToHuman), 1);
    EXPECT_EQ(dlg->txtName->text(), "Vera");
    EXPECT_EQ(lines(), std::vector<std::string>{"Vera: Hello, how may I help you?"});
    EXPECT_EQ(replyTexts(), kUniversalReplies);  // not a soldier: every condition holds

    pick("Can you tell me any news?");
    // Each pick adds two rows: the player's own line first, then the answer from the reply's
    // target.
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "Vera: Hello, how may I help you?", "You: Can you tell me any news?",
                           "Vera: I've heard that there've been a big conflict between military and bandits recently."}));
    EXPECT_EQ(replyTexts(), std::vector<std::string>{"Thank you for information."});
    pick("Thank you for information.");
    // "No problem." offers the root's replies.
    EXPECT_EQ(lastLine(), "Vera: No problem.");
    EXPECT_EQ(replyTexts(), kUniversalReplies);
    pick("What are you doing now?");
    EXPECT_EQ(lastLine(), "Vera: I'm just looking around.");

    const size_t before = lines().size();
    pick("Bye.");
    EXPECT_FALSE(open());
    EXPECT_EQ(lines().size(), before);  // no "You" line
    EXPECT_FALSE(UIDialogue::isPlayerTalkingTo(&vera));
    // Closing also lets go of the partner, so nothing still refers to Vera once the window is
    // gone.
    EXPECT_EQ(dlg->curAI.get(), nullptr);

    // A new conversation starts from empty rows.
    DialogueManager::beginDialogue(&vera);
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(Dialogue, TheWindowKeepsTheAnswerTheLocationActionWrites) {
    struct Case {
        const char* name;
        float distance;
        std::string answer;
    };
    // The distances sit on the edges: 19.9 still counts as being at the place, exactly 20 is
    // already near it, and exactly 40 is far.
    const Case cases[] = {
        {"just inside", 19.9f, "We're at the Lighthouse."},
        {"at twenty", 20.0f, "We're near the Lighthouse."},
        {"at forty", 40.0f, "We're pretty far in the map, b ut the nearest location to us is the Lighthouse."},
    };
    spawn(SpawnLocation::Lighthouse, {0, 0, 0});
    // At 500 along z this point is farther from each talker than the Lighthouse, so the nearest
    // name is the same in all cases.
    spawn(SpawnLocation::Farmhouse, {0, 0, 500});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Talker& t = talker(DialogueType::Checkpoint_Friendly, AI_Team::Survivors, {c.distance, 0, 0});
        // The previous case's window is still open here. Beginning again replaces that
        // conversation, so the last line belongs to the new talker.
        DialogueManager::beginDialogue(&t);
        pick("Can you tell me where are we?");
        EXPECT_EQ(lastLine(), "Vera: " + c.answer);
        EXPECT_EQ(replyTexts(), std::vector<std::string>{"Thank you."});
    }
}

TEST_F(Dialogue, WithoutANamedSpawnPointTheLocationNameIsEmpty) {
    spawn(SpawnLocation::NotSet, {1, 0, 0});
    Talker& t = talker(DialogueType::IdlingInCamp);
    DialogueManager::beginDialogue(&t);
    pick("Can you tell me where are we?");
    // An unnamed point is no candidate. With none left the name stays empty and the wording is the
    // one for far away.
    EXPECT_EQ(lastLine(), "Vera: We're pretty far in the map, b ut the nearest location to us is the .");
}

TEST_F(Dialogue, ARecruitedSoldierNoLongerOffersTheLeaderReplies) {
    SceneObject* o = world.createObject("Soldier");
    AI_Soldier& sol = o->addComponent<AI_Soldier>();
    sol.team = AI_Team::Survivors;
    sol.uiName = "Sgt. Reyes";
    sol.setAI_Advanced_Camp(nullptr);  // only a soldier with a behaviour can follow
    auto script = std::make_shared<DialogueScript>();
    script->setAITarget(&sol);
    script->setupDialogueIdlingInCamp();
    // The window is opened and the script started directly, without DialogueManager, so the
    // soldier speaks the idling tree whatever kind it would choose itself.
    UIDialogue::setVisible(true);
    UIDialogue::startDialogue(script, &sol);
    EXPECT_EQ(replyTexts(), kUniversalReplies);
    pick("I need fire support, can you go with me?");
    EXPECT_EQ(lastLine(), "Sgt. Reyes: Okay, so take the lead. I will follow you.");
    // A recruit counts once the soldier really follows (a soldier without behaviour may not).
    EXPECT_EQ(MissionManager::Singleton()->valueOf(MissionTask::RecruitHuman), sol.isPlayerMyLeader() ? 1 : 0);
    // Sets the leader by hand, so the rest of the test holds whether or not the recruiting action
    // made the soldier follow.
    sol.leader = player;
    // The next node takes its replies from the root and the conditions are checked anew. The two
    // that need the player not to be leader drop out, so 6 become 4.
    pick("Follow me!.");
    EXPECT_EQ(lastLine(), "Sgt. Reyes: No problem.");
    // Conditions that fail leave no button at all.
    EXPECT_EQ(replyTexts(), (std::vector<std::string>{"Can you take me somewhere?", "Can you tell me where are we?",
                                                      "Can you tell me any news?", "Bye."}));
}

TEST_F(Dialogue, ABribeNeedsAThousandCoins) {
    struct Case {
        const char* name;
        int money;
        bool passServiceInScene;
        std::string answer, reply;
        int moneyAfter;
        bool pass;
    };
    // The price is 1000 although the player's line offers 500. With 999 nothing is paid, 1000
    // leaves 0, and 1500 leaves 500.
    const Case cases[] = {
        {"999 coins", 999, true, "Hey, you don't have enough money!", "Sorry, bye.", 999, false},
        {"1000 coins", 1000, true, "Well... thanks. Now you can pass. Don't worry about my teammates.", "Thanks you.",
         0, true},
        {"no pass service yet", 1500, false, "Well... thanks. Now you can pass. Don't worry about my teammates.",
         "Thanks you.", 500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one world, so passes sold earlier are cleared here. The last case
        // removes the service altogether and still expects a pass, so buying must not depend on it
        // being there beforehand.
        if (CheckpointPass* cp = CheckpointPass::Singleton.get()) {
            if (c.passServiceInScene)
                cp->passTeams.clear();
            else
                world.destroyNow(&cp->sceneObject());
        }
        // The player's coins are kept in the "score" preference, so writing it sets the purse for
        // this case.
        Prefs::setInt("score", c.money);
        Talker& guard = talker(DialogueType::Checkpoint_Neutral, AI_Team::Military);
        // A teammate of the same faction, new for each case, so its count starts at 0 and must
        // reach exactly 1 when a pass is sold.
        Talker& mate = talker(DialogueType::None, AI_Team::Military);
        DialogueManager::beginDialogue(&guard);
        EXPECT_EQ(lastLine(), "Vera: You can't pass here! We will shoot you if you try!");
        pick("Well... I understand you, but... I have a special offer, 500 Coins. Will you let me pass for such a "
             "fee?");
        EXPECT_EQ(lastLine(), "Vera: Well... 1000... I will let you go for 1000!");
        EXPECT_EQ(replyTexts(), (std::vector<std::string>{"Well, alright. Here, now I will pay.",
                                                          "No, this is too much. Goodbye."}));
        pick("Well, alright. Here, now I will pay.");
        EXPECT_EQ(lastLine(), "Vera: " + c.answer);
        EXPECT_EQ(replyTexts(), std::vector<std::string>{c.reply});
        EXPECT_EQ(PlayerSettings::getMoney(), c.moneyAfter);
        EXPECT_EQ(CheckpointPass::hasPlayerCheckpointPassFor(AI_Team::Military), c.pass);
        EXPECT_EQ(mate.passesHeard, c.pass ? 1 : 0);
        // Either ending offers one reply, and picking it closes the window, which leaves the next
        // case a fresh start.
        pick(c.reply);
        EXPECT_FALSE(open());
    }
}

struct FastTravel : Dialogue {
    // The behaviour is set before the wrapper exists, so it already applies when the first step
    // starts the SDK. The second wait and step let the SDK finish and its queued events run before
    // a test asks for a video.
    FastTravel() {
        AdsSdk::reset();
        AdsBehaviour b;
        b.videoSeconds = 0;
        AdsSdk::setBehaviour(b);
        MyAdsLib::ensureExistsAds();
        world.step();  // the wrapper starts the SDK
        AdsSdk::waitIdle();
        world.step();
        spawn(SpawnLocation::Lighthouse, {0, 0, 0});
        // The two places differ only in x, 0 against 300, so the player's x alone tells where a
        // journey ended.
        spawn(SpawnLocation::Farmhouse, {300, 0, 0});
    }
    // This replaces the whole behaviour and not just the outcome, so the zero video length has to
    // be given again.
    void outcome(AdsVideoOutcome o) {
        AdsBehaviour b;
        b.videoSeconds = 0;
        b.rewardedOutcome = o;
        AdsSdk::setBehaviour(b);
    }
    void settle() {
        // A result comes from the SDK and is then handled in a frame, which may queue more work.
        // Repeating the wait and the step gives such follow-ups time to finish.
        for (int i = 0; i < 3; ++i) {
            AdsSdk::waitIdle();
            world.step();
        }
    }
    // Stops at the question whether to travel, free or for an ad, so the caller decides what to
    // answer.
    void chooseTravelTo(const std::string& place) {
        pick("Can you take me somewhere?");
        pick(place);
    }
};

TEST_F(FastTravel, TheFirstTravelCostsAVideoAndLaterOnesAreFree) {
    Talker& vera = talker(DialogueType::IdlingInCamp, AI_Team::Survivors, {5, 0, 0});
    DialogueManager::beginDialogue(&vera);
    chooseTravelTo("Farmhouse");
    EXPECT_EQ(lastLine(),
              "Vera: Would you like to fast-travel there for watching a short ad? (all next travels will be for free "
              "in this game session)");
    EXPECT_EQ(replyTexts(), (std::vector<std::string>{"Yes, let's go!", "Maybe later."}));
    EXPECT_EQ(dlg->lastChosenLocation, SpawnLocation::Farmhouse);
    pick("Yes, let's go!");
    // The conversation goes on at the root while the video plays.
    EXPECT_TRUE(MyAdsLib::isRewardedVideoPending());
    EXPECT_EQ(lastLine(), "Vera: Hello, how may I help you?");
    EXPECT_FALSE(UIDialogue::bWatchedFastTravelAd);
    settle();
    EXPECT_EQ(lastLine(), "Vera: Let's go!");
    EXPECT_TRUE(UIDialogue::bWatchedFastTravelAd);
    EXPECT_NEAR(player->transform().position().x, 300, 0.01f);
    // Accepts either result for the companion: following the player, or standing within 1.5 of the
    // Farmhouse point.
    EXPECT_TRUE(vera.isLeader(player) || (vera.transform().position() - Vector3{300, 0, 0}).magnitude() < 1.5f);

    // Taken after the paid journey, so any further SDK call made by the free one would show as a
    // difference.
    const int calls = int(AdsSdk::calls().size());
    chooseTravelTo("Lighthouse");
    EXPECT_EQ(lastLine(), "Vera: Would you like to fast-travel there for free?");
    pick("Yes, let's go!");
    // The action runs before the player's line is added.
    EXPECT_EQ(lines()[lines().size() - 3], "Vera: Let's go!");
    EXPECT_NEAR(player->transform().position().x, 0, 0.01f);
    EXPECT_FALSE(MyAdsLib::isRewardedVideoPending());
    EXPECT_EQ(int(AdsSdk::calls().size()), calls);  // no video asked for
}

TEST_F(FastTravel, ASkippedOrFailedVideoTakesTheGameNowhere) {
    struct Case {
        const char* name;
        AdsVideoOutcome outcome;
        std::string line;
    };
    const Case cases[] = {
        {"skipped", AdsVideoOutcome::Skipped, "Vera: You've closed the video!"},
        {"failed", AdsVideoOutcome::Failed, "Vera: Video not avaialble right now, try again later!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The outcome has to be chosen before the reply that asks for the video.
        outcome(c.outcome);
        Talker& vera = talker(DialogueType::IdlingInCamp, AI_Team::Survivors, {5, 0, 0});
        DialogueManager::beginDialogue(&vera);
        chooseTravelTo("Farmhouse");
        pick("Yes, let's go!");
        settle();
        EXPECT_EQ(lastLine(), c.line);
        // The flag must stay false, or the second case would be offered a free journey and never
        // reach its video.
        EXPECT_FALSE(UIDialogue::bWatchedFastTravelAd);
        EXPECT_NEAR(player->transform().position().x, 0, 0.01f);
    }
}

TEST_F(FastTravel, AVideoEndingAfterTheConversationChangesNothing) {
    Talker& vera = talker(DialogueType::IdlingInCamp, AI_Team::Survivors, {5, 0, 0});
    DialogueManager::beginDialogue(&vera);
    chooseTravelTo("Farmhouse");
    pick("Yes, let's go!");
    dlg->closeDialogue();  // before the result is handed over
    // Closing keeps the message rows, so a late result that still wrote into the window would
    // change this count.
    const size_t rows = lines().size();
    settle();
    EXPECT_EQ(lines().size(), rows);
    EXPECT_NEAR(player->transform().position().x, 0, 0.01f);
}

TEST_F(Dialogue, APartnerThatDiesOrIsGoneClosesTheWindowNextFrame) {
    Talker& a = talker(DialogueType::IdlingInCamp);
    DialogueManager::beginDialogue(&a);
    a.bIsAlive = false;
    // The window checks its partner once per frame, so a step is needed between the death and the
    // closing.
    world.step();
    EXPECT_FALSE(open());

    Talker& b = talker(DialogueType::IdlingInCamp);
    DialogueManager::beginDialogue(&b);
    world.destroyNow(&b.sceneObject());
    world.step();
    EXPECT_FALSE(open());
    // Asks about the first talker, since the second was destroyed above and its reference may no
    // longer be used.
    EXPECT_FALSE(UIDialogue::isPlayerTalkingTo(&a));
}

TEST_F(Dialogue, TestAidsAddRandomRowsOfTheirLengths) {
    UIDialogue::setVisible(true);
    dlg->addRandomMessageAndFewReplies();
    ASSERT_EQ(dlg->messages.size(), 1u);
    ASSERT_EQ(dlg->replies.size(), 3u);
    // Both strings are copied, so the checks do not depend on the rows staying as they are.
    const std::string label = dlg->messages[0]->txtName->text(), text = dlg->messages[0]->txtMessage->text();
    // The bounds include both ends: 4 to 14 characters for the name, 24 to 414 for the message and
    // 14 to 44 for each reply.
    EXPECT_TRUE(label.size() >= 4 && label.size() <= 14) << label;
    EXPECT_TRUE(text.size() >= 24 && text.size() <= 414) << text.size();
    for (const auto& r : dlg->replies) {
        const std::string s = r->txtMessage->text();
        EXPECT_TRUE(s.size() >= 14 && s.size() <= 44) << s;
        EXPECT_EQ(s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
                  std::string::npos);
    }
    clickOn(dlg->replies[0]->sceneObject());  // stands for no reply: only the buttons go
    EXPECT_TRUE(dlg->replies.empty());
    EXPECT_EQ(dlg->messages.size(), 1u);
    EXPECT_TRUE(open());
}

}  // namespace
