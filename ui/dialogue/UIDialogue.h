// The dialogue window: a scrolling list of message rows (speaker and text) and below it one button
// per reply the player may pick. It walks a conversation tree, running the special codes of nodes
// when it shows them and of replies when they are picked. Rows and buttons are copies of hidden
// templates.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/MyAdsLib.h"
#include "host/core/Object.h"
#include "host/ui/Graphic.h"
#include "host/ui/ScrollRect.h"
#include "ui/dialogue/DialogueScript.h"

class UIDialogue;

// One message row: who says it and what.
class UIDialogueMessage : public host::Component {
    HOST_COMPONENT(UIDialogueMessage, host::Component)
public:
    host::Ref<UIDialogue> dlg;  // weak
    host::Ref<host::Text> txtName;
    host::Ref<host::Text> txtMessage;

    void setName(const std::string& s);
    void setText(const std::string& s);
    static void describe(host::TypeBuilder<UIDialogueMessage>& t);
};

// One reply button.
class UIDialogueReply : public host::Component {
    HOST_COMPONENT(UIDialogueReply, host::Component)
public:
    host::Ref<UIDialogue> dlg;  // weak
    host::Ref<host::Text> txtMessage;
    std::shared_ptr<DialogueReply> r;  // the reply it stands for, or none

    void onClickedReply();  // the button's click
    void setText(const std::string& s);
    static void describe(host::TypeBuilder<UIDialogueReply>& t);
};

class UIDialogue : public host::Component {
    HOST_COMPONENT(UIDialogue, host::Component)
public:
    static inline host::Ref<UIDialogue> Singleton;
    static inline bool bWatchedFastTravelAd = false;  // a travel video was watched in this run; never reset

    // ---- set in the scene (weak) ----
    host::Ref<UIDialogueMessage> pfbMessage;  // hidden template row
    host::Ref<UIDialogueReply> pfbReply;      // hidden template button
    host::Ref<host::ScrollRect> scrollRectMessages;
    host::Ref<host::Text> txtName;  // the title: the partner's name

    std::vector<host::Ref<UIDialogueMessage>> messages;
    std::vector<host::Ref<UIDialogueReply>> replies;
    std::shared_ptr<DialogueScript> curScript;  // all none while closed
    DialogueNode* curNode = nullptr;            // borrowed from curScript
    host::Ref<AI_Target> curAI;                 // weak: the partner
    SpawnLocation lastChosenLocation = SpawnLocation::NotSet;  // kept between conversations

    static void setVisible(bool b);  // nothing when the window does not exist
    static void startDialogue(std::shared_ptr<DialogueScript> script, AI_Target* partner);
    static bool isPlayerTalkingTo(const AI_Target* t);  // the window exists, is shown and talks with t
    static bool isBlockingCursor();                     // the window exists and is shown
    void closeDialogue();                               // hides, and forgets script, node and partner

    void addMessage(const std::string& label, const std::string& text);
    void addReply(const std::string& text, std::shared_ptr<DialogueReply> reply);
    void showCurrentNode();
    void onClickedReply(UIDialogueReply* button);
    bool checkCondition(SpecialDialogueCondition condition) const;
    void clearAllReplies();
    void clearAllMessages();
    void invokeForcedScrollDown();
    void scrollMessagesToBottom();

    // ---- special actions ----
    bool processSpecialCode(SpecialDialogueCode code, DialogueNode* node);  // true: the conversation ended
    std::string formatWhereAreWeReply() const;
    void doFastTravelForAd();
    void callback_rewardedVideo(MyAdResult result);

    // ---- test aids ----
    void addRandomMessage();
    void addRandomReply();
    void addRandomMessageAndFewReplies();

    void awake() override;
    void start() override;  // the first showing hides the templates
    void update() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<UIDialogue>& t);

private:
    std::string partnerName() const;
    void addPartnerMessage(const std::string& text);
    void hideTemplates();
    bool m_hadPartner = false;  // a conversation with a partner runs: losing it closes the window
};
