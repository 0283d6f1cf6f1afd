/*
 * Builds a conversation as a graph of nodes joined by replies. setup picks a builder by dialogue
 * kind; the builder creates nodes through newNode, which keeps them in m_nodes, and sets root,
 * where the window starts. Links between nodes are plain pointers, so replies may lead back to
 * earlier nodes without ownership cycles, and they stay valid as long as the script lives. The
 * texts in square brackets are placeholders that the window overwrites before it shows their node.
 */
#include "ui/dialogue/DialogueScript.h"

#include "ai/SpawnPoint.h"
#include "host/core/Random.h"
#include "ui/menus/LocationNames.h"

using Code = SpecialDialogueCode;

const std::array<std::string, 4> DialogueScript::imBusyDialogues{
    "Sorry, I'm busy.", "Sorry, can't talk now.", "Sorry, I am busy.", "I have no time for chat now."};

DialogueReply& DialogueNode::addReply(const std::string& text, DialogueNode* target, SpecialDialogueCode code,
                                      SpecialDialogueCondition condition) {
    // Replies are held by shared_ptr, so the returned reference stays good when the vector grows
    // and the caller can still set locationCode on it.
    auto r = std::make_shared<DialogueReply>();
    r->text = text;
    r->target = target;
    r->specialCode = code;
    r->specialCondition = condition;
    replies.push_back(r);
    return *r;
}

DialogueNode* DialogueScript::newNode(const std::string& message, SpecialDialogueCode code) {
    // Each node has its own allocation: m_nodes may grow in the middle of a conversation without
    // moving the node being shown.
    m_nodes.push_back(std::make_unique<DialogueNode>());
    DialogueNode* n = m_nodes.back().get();
    n->message = message;
    n->specialCode = code;
    return n;
}

std::string DialogueScript::randomStr(const std::vector<std::string>& texts) {
    // An empty list has no valid index to draw.
    if (texts.empty()) return {};
    return texts[static_cast<size_t>(host::Random::range(0, static_cast<int>(texts.size())))];
}

void DialogueScript::setup(DialogueType type) {
    switch (type) {
        case DialogueType::Checkpoint_Neutral: setupDialogueCheckpoint_Neutral(); break;
        case DialogueType::Checkpoint_Patroller_Neutral: setupDialogueCheckpointPatroller_Neutral(); break;
        case DialogueType::Checkpoint_Friendly: setupDialogueCheckpoint_Friendly(); break;
        case DialogueType::Checkpoint_Patroller_Friendly: setupDialogueCheckpointPatroller_Friendly(); break;
        case DialogueType::GoToTheBoss: setupDialogueGoToTheBoss(); break;
        case DialogueType::BossDead: setupDialogueBossDead(); break;
        case DialogueType::IdlingInCamp: setupDialogueIdlingInCamp(); break;
        case DialogueType::Trader: setupDialogueTrader(); break;
        case DialogueType::Checkpoint_Patroller_Neutral_Shop: setupDialogueCheckpointPatroller_Neutral_Shop(); break;
        case DialogueType::Checkpoint_Shop: setupDialogueCheckpoint_Neutral_Shop(); break;
        case DialogueType::FollowingPlayer: setupDialogueFollowingPlayer(); break;
        default: setupDialogueImBusy(); break;
    }
}

void DialogueScript::setupOneLiner(const std::string& message, const std::string& reply) {
    root = newNode(message);
    // The target is not followed: the window closes on Goodbye before it looks at the target.
    root->addReply(reply, root, Code::Goodbye);
}

void DialogueScript::setupDialogueImBusy() {
    setupOneLiner(randomStr(imBusyDialogues), "Ok...");
}

// root must be set before this is called, since the first reply points at it. The bribe node
// starts without replies; the window adds them when it shows the node.
void DialogueScript::addRepliesForBribingGuards(DialogueNode* node) {
    node->addReply("Ok... I will go away now.", root, Code::Goodbye);
    DialogueNode* bribe = newNode("[BRIBE REPLY]", Code::BribeGuardReply);
    node->addReply("Well... I understand you, but... I have a special offer, 500 Coins. Will you let me pass for "
                   "such a fee?",
                   bribe, Code::BribeGuard);
}

void DialogueScript::setupDialogueCheckpoint_Neutral() {
    root = newNode("You can't pass here! We will shoot you if you try!");
    addRepliesForBribingGuards(root);
}

void DialogueScript::setupDialogueCheckpointPatroller_Neutral() {
    root = newNode("I am patrolling the area and you can't pass here! We will shoot you if you try!");
    addRepliesForBribingGuards(root);
}

void DialogueScript::setupDialogueCheckpoint_Friendly() {
    setupDialogueInternal("Hey, I'm on guard duty now. I am guarding the area.");
}

void DialogueScript::setupDialogueCheckpointPatroller_Friendly() {
    setupDialogueInternal(
        "Hey, I am patrolling the area in case of enemy or roamers attack. Be quick, I can't talk now!");
}

void DialogueScript::setupDialogueGoToTheBoss() {
    setupOneLiner("Go to the boss if you need something.", "Ok...");
}

void DialogueScript::setupDialogueBossDead() {
    root = newNode("Our boss is dead, would you like to take the lead?");
    root->addReply("Yes, I will lead you. Follow me!", root, Code::Goodbye);
    root->addReply("No, I can't help you. Sorry.", root, Code::Goodbye);
}

void DialogueScript::setupDialogueIdlingInCamp() {
    setupDialogueUniversal(false);
}

void DialogueScript::setupDialogueTrader() {
    root = newNode("Welcome to my shop. How can I help you?");
    // ShowTraderOffer does not end the talk, so the greeting and its replies are shown again after
    // the click.
    root->addReply("Show me your offer.", root, Code::ShowTraderOffer);
    root->addReply("Bye.", root, Code::Goodbye);
}

void DialogueScript::setupDialogueCheckpointPatroller_Neutral_Shop() {
    setupOneLiner("Hey, I'm patrolling the shop. You can come in, but don't try anything dirty.", "Ok...");
}

void DialogueScript::setupDialogueCheckpoint_Neutral_Shop() {
    setupOneLiner("Hey, I'm guarding the shop. You can come in, but don't try anything dirty.", "Ok...");
}

void DialogueScript::setupDialogueFollowingPlayer() {
    setupDialogueUniversal(true);
}

void DialogueScript::setupDialogueUniversal(bool travelsWithPlayer) {
    setupDialogueInternal(travelsWithPlayer ? "Hello again, how are you my friend? Are you happy with our journey?"
                                            : "Hello, how may I help you?");
}

// For example, asking for news leads to F, the only reply there leads to N1, and N1 offers the
// root's replies again without repeating the welcome.
void DialogueScript::setupDialogueInternal(const std::string& welcome) {
    using Cond = SpecialDialogueCondition;
    DialogueNode* R = root = newNode(welcome);
    DialogueNode* N1 = newNode("No problem.");
    // The code runs as this node is shown, so once the soldier follows the player, the replies
    // marked PlayerIsNotMyLeader drop out of the root's list the next time it is offered.
    DialogueNode* N2 = newNode("Okay, so take the lead. I will follow you.", Code::SetAILeaderToPlayer);
    DialogueNode* N3 = newNode("Okay, then not.");
    DialogueNode* N4 = newNode("[TRAVEL_FOR_FREE_OR_AD]", Code::TravelForAdOrFree);
    // Each of its replies, added by the loop below, leads to the same N4; locationCode carries the
    // choice.
    DialogueNode* A = newNode("Sure, where would you like to go?");
    DialogueNode* B = newNode("I'm just looking around.");
    DialogueNode* D = newNode("", Code::AskingForLocation);
    DialogueNode* F = newNode("I've heard that there've been a big conflict between military and bandits recently.");

    R->addReply("Can you take me somewhere?", A);
    R->addReply("What are you doing now?", B, Code::None, Cond::PlayerIsNotMyLeader);
    R->addReply("Can you tell me where are we?", D);
    R->addReply("Can you tell me any news?", F);
    R->addReply("I need fire support, can you go with me?", N2, Code::None, Cond::PlayerIsNotMyLeader);
    R->addReply("Bye.", nullptr, Code::Goodbye);

    // Only the pointer is stored: the replies are read from R when N1 is shown, not copied here.
    N1->useRepliesFrom = R;
    N2->addReply("Follow me!.", N1);
    N3->useRepliesFrom = R;
    // This reply names no place: the window still remembers the location of the reply picked
    // before N4.
    N4->addReply("Yes, let's go!", R, Code::AcceptFastTravelForAd);
    N4->addReply("Maybe later.", N3);
    // Two points sharing a location give two equal replies.
    for (SpawnPoint* sp : SpawnPoint::getSpawnPointsWithLocation())
        A->addReply(LocationNames::toName(sp->location), N4).locationCode = sp->location;
    B->useRepliesFrom = R;
    D->addReply("Thank you.", N1);
    F->addReply("Thank you for information.", N1);
}
