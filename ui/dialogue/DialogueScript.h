// Conversation trees: what a character says (nodes) and what the player may answer (replies), built
// anew for every conversation by the builder of the partner's dialogue kind. Special codes on nodes
// and replies are actions the dialogue window runs when it shows the node or the reply is picked.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ai/SpawnLocation.h"
#include "characters/AI_Target.h"
#include "host/core/EnumTable.h"

#define SPECIAL_DIALOGUE_CODE_LIST(X)                                                                     \
    X(None, 0) X(Goodbye, 1) X(SetAILeaderToPlayer, 2) X(ShowTraderOffer, 3) X(AcceptFastTravelForAd, 4) \
        X(AskingForLocation, 5) X(TravelForAdOrFree, 6) X(BribeGuard, 7) X(BribeGuardReply, 8)           \
            X(PlayerWantsToPayBribe, 9)
HOST_ENUM(SpecialDialogueCode, int32_t, SPECIAL_DIALOGUE_CODE_LIST)

// PlayerIsNotMyLeader: offered only when the partner is not a human soldier following the player.
#define SPECIAL_DIALOGUE_CONDITION_LIST(X) X(None, 0) X(PlayerIsNotMyLeader, 1)
HOST_ENUM(SpecialDialogueCondition, int32_t, SPECIAL_DIALOGUE_CONDITION_LIST)

struct DialogueNode;

struct DialogueReply {
    std::string text;              // what the player says
    DialogueNode* target = nullptr;  // borrowed from the script: the node shown next, or none
    SpecialDialogueCode specialCode = SpecialDialogueCode::None;
    SpecialDialogueCondition specialCondition = SpecialDialogueCondition::None;
    SpawnLocation locationCode = SpawnLocation::NotSet;  // a travel destination, or NotSet
};

struct DialogueNode {
    std::string message;                                // what the partner says
    std::vector<std::shared_ptr<DialogueReply>> replies;  // in order; shared with the reply buttons
    DialogueNode* useRepliesFrom = nullptr;             // borrowed: offer that node's replies instead
    SpecialDialogueCode specialCode = SpecialDialogueCode::None;

    DialogueReply& addReply(const std::string& text, DialogueNode* target,
                            SpecialDialogueCode code = SpecialDialogueCode::None,
                            SpecialDialogueCondition condition = SpecialDialogueCondition::None);
};

class DialogueScript {
public:
    DialogueNode* root = nullptr;  // the first node
    host::Ref<AI_Target> tg;       // weak: the partner
    static const std::array<std::string, 4> imBusyDialogues;

    // A node owned by the script (the window's actions add nodes while a conversation runs).
    DialogueNode* newNode(const std::string& message, SpecialDialogueCode code = SpecialDialogueCode::None);
    void setup(DialogueType type);  // the builder for the kind; the busy tree for None and unknown kinds

    void setupDialogueImBusy();
    void setupDialogueCheckpoint_Neutral();
    void setupDialogueCheckpointPatroller_Neutral();
    void setupDialogueCheckpoint_Friendly();
    void setupDialogueCheckpointPatroller_Friendly();
    void setupDialogueGoToTheBoss();
    void setupDialogueBossDead();
    void setupDialogueIdlingInCamp();
    void setupDialogueTrader();
    void setupDialogueCheckpointPatroller_Neutral_Shop();
    void setupDialogueCheckpoint_Neutral_Shop();
    void setupDialogueFollowingPlayer();
    // The universal tree: a partner that travels with the player greets as a companion.
    void setupDialogueUniversal(bool travelsWithPlayer);
    void setupDialogueInternal(const std::string& welcome);
    void addRepliesForBribingGuards(DialogueNode* node);
    void setAITarget(AI_Target* t) { tg = t; }

    template <size_t N>
    static std::string randomStr(const std::array<std::string, N>& texts);  // uniformly drawn
    static std::string randomStr(const std::vector<std::string>& texts);    // "" when empty

private:
    std::vector<std::unique_ptr<DialogueNode>> m_nodes;
    void setupOneLiner(const std::string& message, const std::string& reply);  // reply: Goodbye to root
};

template <size_t N>
std::string DialogueScript::randomStr(const std::array<std::string, N>& texts) {
    return randomStr(std::vector<std::string>(texts.begin(), texts.end()));
}
