// Conversations with living characters. So far the least the player's use action needs: the checks
// on the partner, opening the dialogue window and the progress report; the dialogue trees come with
// the dialogue itself.
#pragma once

class AI_Target;

class DialogueManager {
public:
    static void beginDialogue(AI_Target* partner);
    // The reply "take the lead": a soldier partner follows the player, and a recruit counts for
    // the missions.
    static void setAILeaderToPlayer(AI_Target* partner);
};
