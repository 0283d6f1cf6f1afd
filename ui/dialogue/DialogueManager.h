// Conversations with living characters: asks the partner which kind of conversation it offers,
// builds the tree for it, opens the dialogue window on it and reports the talk to the player's
// progress hooks.
#pragma once

class AI_Target;

class DialogueManager {
public:
    // A dead partner is refused with a log line; an animal or an enemy of the player silently.
    static void beginDialogue(AI_Target* partner);
    // The reply "take the lead": a soldier partner follows the player, and a recruit counts for
    // the missions.
    static void setAILeaderToPlayer(AI_Target* partner);
};
