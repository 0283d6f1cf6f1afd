/*
 * Runs one conversation in the singleton window: a node is shown as a message row with reply
 * buttons, and a clicked button leads to the target node of its reply, shown in turn.
 * showCurrentNode and onClickedReply both run the special code through processSpecialCode first
 * and stop if it closed the conversation. curScript keeps alive the nodes that curNode points to,
 * so the two are replaced and cleared together, while curAI can go empty by itself, upon which
 * update closes the window. Rows are copies of two hidden templates, tracked in messages and
 * replies.
 */
#include "ui/dialogue/UIDialogue.h"

#include <cfloat>
#include <cmath>

#include "ai/AI_Soldier.h"
#include "ai/SpawnPoint.h"
#include "characters/PlayerSettings.h"
#include "characters/TestVMAnim.h"
#include "host/core/App.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/ui/Input.h"
#include "ui/common/UIExtensions.h"
#include "ui/common/UIScaler.h"
#include "ui/dialogue/CheckpointPass.h"
#include "ui/dialogue/DialogueManager.h"
#include "ui/inventory/UICanvasGridInventories.h"
#include "ui/menus/LocationNames.h"

using Code = SpecialDialogueCode;
using host::Ref;

HOST_REGISTER(UIDialogueMessage)
HOST_REGISTER(UIDialogueReply)
HOST_REGISTER(UIDialogue)

namespace {

// The amount is also written out in the BribeGuardReply message below, so the two must change
// together.
constexpr int kBribePrice = 1000;
constexpr float kAtDistance = 20.0f;    // [Units: m] "at" the place below this
constexpr float kNearDistance = 40.0f;  // [Units: m] "near" it below this

std::string randomString(int minLen, int maxLen) {
    static const std::string kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The upper bound of range is exclusive, hence the + 1: randomString(4, 14) gives 4 to 14
    // characters.
    int n = host::Random::range(minLen, maxLen + 1);
    std::string s;
    for (int i = 0; i < n; ++i) s += kChars[static_cast<size_t>(host::Random::range(0, int(kChars.size())))];
    return s;
}

// The bribe must not take money that buys nothing: the pass service exists before the charge.
CheckpointPass* ensureCheckpointPass() {
    if (CheckpointPass* c = CheckpointPass::Singleton.get()) return c;
    host::SceneObject* o = host::world().createObject("CheckpointPass");
    // Returned directly, so the caller does not depend on Singleton being set already.
    return &o->addComponent<CheckpointPass>();
}

}  // namespace

// ---- rows ----

void UIDialogueMessage::setName(const std::string& s) {
    if (host::Text* t = txtName.get()) t->setText(s);
}

void UIDialogueMessage::setText(const std::string& s) {
    if (host::Text* t = txtMessage.get()) t->setText(s);
}

void UIDialogueMessage::describe(host::TypeBuilder<UIDialogueMessage>& t) {
    t.field("dlg", &UIDialogueMessage::dlg)
        .field("txtName", &UIDialogueMessage::txtName)
        .field("txtMessage", &UIDialogueMessage::txtMessage);
}

void UIDialogueReply::onClickedReply() {
    if (UIDialogue* d = dlg.get()) d->onClickedReply(this);
}

void UIDialogueReply::setText(const std::string& s) {
    if (host::Text* t = txtMessage.get()) t->setText(s);
}

void UIDialogueReply::describe(host::TypeBuilder<UIDialogueReply>& t) {
    t.field("dlg", &UIDialogueReply::dlg)
        .field("txtMessage", &UIDialogueReply::txtMessage)
        .method("onClickedReply", &UIDialogueReply::onClickedReply, host::MarkBindable);
}

// ---- the window ----

void UIDialogue::setVisible(bool b) {
    if (UIDialogue* s = Singleton.get()) s->sceneObject().setActive(b);
}

// The caller makes the window visible first; this only swaps the content. Old rows go before the
// new script moves in, and without a window the script is simply dropped.
void UIDialogue::startDialogue(std::shared_ptr<DialogueScript> script, AI_Target* partner) {
    UIDialogue* s = Singleton.get();
    if (!s) return;
    s->clearAllReplies();
    s->clearAllMessages();
    s->curScript = std::move(script);
    s->curNode = s->curScript ? s->curScript->root : nullptr;
    s->curAI = partner;
    s->m_hadPartner = partner != nullptr;
    s->showCurrentNode();
}

bool UIDialogue::isPlayerTalkingTo(const AI_Target* t) {
    UIDialogue* s = Singleton.get();
    return s && t && s->curAI.get() == t && s->sceneObject().activeInHierarchy();
}

bool UIDialogue::isBlockingCursor() {
    UIDialogue* s = Singleton.get();
    return s && s->sceneObject().activeInHierarchy();
}

// Releases the script and with it the nodes, so no node pointer may be used after this call.
// Message rows stay in the hidden window until startDialogue clears them.
void UIDialogue::closeDialogue() {
    sceneObject().setActive(false);
    curScript.reset();
    curNode = nullptr;
    curAI.reset();
    m_hadPartner = false;
}

std::string UIDialogue::partnerName() const {
    const AI_Target* a = curAI.get();
    return a ? a->uiName : std::string();
}

void UIDialogue::addPartnerMessage(const std::string& text) {
    addMessage(partnerName(), text);
}

void UIDialogue::showCurrentNode() {
    if (host::Text* t = txtName.get()) t->setText(partnerName());
    clearAllReplies();
    DialogueNode* node = curNode;
    if (!node) return;
    // When this returns true, closeDialogue has run and node may be gone.
    if (processSpecialCode(node->specialCode, node)) return;
    addMessage(partnerName(), node->message);  // read after the action, which may rewrite it
    // Borrowing is followed for one step only, so the node pointed to needs replies of its own, as
    // the root in setupDialogueInternal has.
    const DialogueNode* from = node->useRepliesFrom ? node->useRepliesFrom : node;
    const auto list = from->replies;  // an action may append while we walk
    for (const std::shared_ptr<DialogueReply>& r : list) addReply(r->text, r);
    invokeForcedScrollDown();
}

void UIDialogue::onClickedReply(UIDialogueReply* button) {
    // Takes a share before the buttons holding the reply are destroyed; Goodbye may release the
    // script as well, and the reply must outlive both.
    std::shared_ptr<DialogueReply> reply = button ? button->r : nullptr;
    clearAllReplies();
    // The rows of addRandomReply carry no reply: clicking one clears the buttons and goes no
    // further.
    if (!reply) return;
    // Remembered across nodes: a place is picked first, then "Yes, let's go!" arrives with NotSet
    // and leaves the choice as it was for doFastTravelForAd.
    if (reply->locationCode != SpawnLocation::NotSet) lastChosenLocation = reply->locationCode;
    if (processSpecialCode(reply->specialCode, nullptr)) return;
    addMessage("You", reply->text);
    // A null target leaves the window open with its messages but without buttons, as
    // showCurrentNode returns early.
    curNode = curScript ? reply->target : nullptr;  // targets live in the script
    showCurrentNode();
}

void UIDialogue::addMessage(const std::string& label, const std::string& text) {
    UIDialogueMessage* tmpl = pfbMessage.get();
    if (!tmpl) return;
    UIDialogueMessage* row = copyTemplateRow(tmpl->sceneObject())->getComponent<UIDialogueMessage>();
    if (!row) return;
    row->dlg = this;
    row->setName(label);
    row->setText(text);
    messages.push_back(row);
}

void UIDialogue::addReply(const std::string& text, std::shared_ptr<DialogueReply> reply) {
    // Conditions are tested each time a node is shown, not when the tree is built, so a change of
    // leader during the talk takes effect at the next list.
    if (reply && !checkCondition(reply->specialCondition)) return;
    UIDialogueReply* tmpl = pfbReply.get();
    if (!tmpl) return;
    UIDialogueReply* button = copyTemplateRow(tmpl->sceneObject())->getComponent<UIDialogueReply>();
    if (!button) return;
    button->dlg = this;
    button->setText(text);
    button->r = std::move(reply);
    replies.push_back(button);
}

bool UIDialogue::checkCondition(SpecialDialogueCondition condition) const {
    if (condition != SpecialDialogueCondition::PlayerIsNotMyLeader) return true;
    // The cast gives null for a partner that is no soldier and for no partner at all; in both
    // cases the reply is offered.
    auto* sol = dynamic_cast<AI_Soldier*>(curAI.get());
    return !sol || !sol->isPlayerMyLeader();
}

template <typename Row>
static void destroyRows(std::vector<Ref<Row>>& rows) {
    for (const Ref<Row>& r : rows)
        if (Row* row = r.get()) {
            // Hidden before it is destroyed, so the old row takes no place in the layout beside
            // the new ones, whenever the destruction takes effect.
            row->sceneObject().setActive(false);
            host::destroy(&row->sceneObject());
        }
    rows.clear();
}

void UIDialogue::clearAllReplies() {
    destroyRows(replies);
}

void UIDialogue::clearAllMessages() {
    destroyRows(messages);
}

// The scroll method is named by a string, the same one describe registers, so a rename must change
// both.
void UIDialogue::invokeForcedScrollDown() {
    // The rows settle only after layout: scroll again as they do.
    for (float delay : {0.00001f, 0.01f, 0.05f, 0.1f, 0.2f}) host::world().invoke(*this, "scrollMessagesToBottom", delay);
}

void UIDialogue::scrollMessagesToBottom() {
    if (host::ScrollRect* s = scrollRectMessages.get()) ScrollRectExtensions::ScrollToBottom(*s);
}

// ---- special actions ----

bool UIDialogue::processSpecialCode(SpecialDialogueCode code, DialogueNode* node) {
    // node is the node about to be shown, or null when the code comes from a clicked reply; the
    // cases that rewrite a message therefore act on nodes alone. True is returned for Goodbye
    // only, and the callers go on with the conversation after every other code.
    AI_Target* partner = curAI.get();
    switch (code) {
        case Code::Goodbye: closeDialogue(); return true;
        case Code::SetAILeaderToPlayer: DialogueManager::setAILeaderToPlayer(partner); return false;
        case Code::ShowTraderOffer:
            if (partner) UICanvasGridInventories::beginExamineSafe(partner);
            return false;
        case Code::AcceptFastTravelForAd:
            if (!partner) return false;
            if (bWatchedFastTravelAd) {
                doFastTravelForAd();
            } else {
                // The result may arrive after the window is gone, so the callback holds a Ref and
                // looks the window up again instead of using a raw pointer.
                Ref<UIDialogue> self(this);
                MyAdsLib::showRewardVideo(
                    [self](MyAdResult r) {
                        if (UIDialogue* d = self.get()) d->callback_rewardedVideo(r);
                    },
                    this);
            }
            return false;
        case Code::AskingForLocation:
            if (node) node->message = formatWhereAreWeReply();
            return false;
        case Code::TravelForAdOrFree:
            if (node)
                node->message = bWatchedFastTravelAd ? "Would you like to fast-travel there for free?"
                                                     : "Would you like to fast-travel there for watching a short ad? "
                                                       "(all next travels will be for free in this game session)";
            return false;
        case Code::BribeGuardReply:
            if (node && curScript) {
                // This runs before showCurrentNode reads the message and copies the reply list, so
                // the text and both replies added here appear at once.
                node->message = "Well... 1000... I will let you go for 1000!";
                // The payment is a node of its own so that the charge happens only when the player
                // picks the reply leading to it.
                DialogueNode* pays = curScript->newNode("[PLAYER_PAYS]", Code::PlayerWantsToPayBribe);
                node->addReply("Well, alright. Here, now I will pay.", pays);
                node->addReply("No, this is too much. Goodbye.", nullptr, Code::Goodbye);
            }
            return false;
        case Code::PlayerWantsToPayBribe: {
            if (!node || !partner) return false;
            DialogueNode* back = curScript ? curScript->root : nullptr;
            CheckpointPass* pass = ensureCheckpointPass();
            // The charge is tried as the node is shown, and its outcome decides the answer. Either
            // way the single reply ends the talk.
            if (PlayerSettings::tryBuy(kBribePrice)) {
                node->message = "Well... thanks. Now you can pass. Don't worry about my teammates.";
                AI_Target::event_onPlayerBoughtCheckpointPassFrom(partner);
                // The pass is for the partner's whole team, not for this guard alone.
                pass->givePlayerPassForTeam(partner->team);
                node->addReply("Thanks you.", back, Code::Goodbye);
            } else {
                node->message = "Hey, you don't have enough money!";
                node->addReply("Sorry, bye.", back, Code::Goodbye);
            }
            return false;
        }
        default: return false;
    }
}

// Measures from the partner, not the player. The limits are exclusive: 19.9 m reads as "at", 20 m
// as "near" and 40 m as "pretty far".
std::string UIDialogue::formatWhereAreWeReply() const {
    const AI_Target* partner = curAI.get();
    host::Vector3 at = partner ? partner->transform().position() : host::Vector3::zero();
    SpawnPoint* sp = SpawnPoint::findNearestWithLocation(at);
    // No named place on the map: the far answer with an empty name.
    float d = sp ? (sp->transform().position() - at).magnitude() : FLT_MAX;
    std::string prefix = d < kAtDistance     ? "We're at the "
                         : d < kNearDistance ? "We're near the "
                                             : "We're pretty far in the map, b ut the nearest location to us is the ";
    return prefix + (sp ? LocationNames::toName(sp->location) : std::string()) + ".";
}

// Reached at once when the flag is already set, otherwise from the finished video. Setting the
// flag here makes the later trips skip the video and changes the offer text to the free one.
void UIDialogue::doFastTravelForAd() {
    addPartnerMessage("Let's go!");
    bWatchedFastTravelAd = true;
    if (TestVMAnim* p = TestVMAnim::Singleton.get()) p->warpTo(lastChosenLocation, curAI.get());
}

void UIDialogue::callback_rewardedVideo(MyAdResult result) {
    // The conversation may have been closed while the video ran; closeDialogue empties curAI, and
    // the result is then ignored.
    if (!curAI) return;
    switch (result) {
        case MyAdResult::Finished: doFastTravelForAd(); break;
        case MyAdResult::Skipped: addPartnerMessage("You've closed the video!"); break;
        case MyAdResult::Failed: addPartnerMessage("Video not avaialble right now, try again later!"); break;
        default: break;
    }
}

// ---- test aids ----

void UIDialogue::addRandomMessage() {
    addMessage(randomString(4, 14), randomString(24, 414));
}

void UIDialogue::addRandomReply() {
    // Without a reply object there is no condition to test, so the button is added
    // unconditionally.
    addReply(randomString(14, 44), nullptr);
}

void UIDialogue::addRandomMessageAndFewReplies() {
    addRandomMessage();
    for (int i = 0; i < 3; ++i) addRandomReply();
    invokeForcedScrollDown();
}

// ---- life ----

void UIDialogue::awake() {
    UIScaler::applyUIScale(&sceneObject());
    // Set before the window hides itself, because setVisible reaches the hidden window through
    // Singleton.
    Singleton = this;
    sceneObject().setActive(false);
    // Templates hidden at once too: a visible one would take a place in the first layout.
    hideTemplates();
}

void UIDialogue::start() {
    hideTemplates();
}

void UIDialogue::hideTemplates() {
    if (UIDialogueMessage* m = pfbMessage.get()) m->sceneObject().setActive(false);
    if (UIDialogueReply* r = pfbReply.get()) r->sceneObject().setActive(false);
}

// m_hadPartner tells a partner that vanished from a conversation started without one: curAI is
// empty in both cases, but only the first closes the window.
void UIDialogue::update() {
    // A partner that died or is gone ends the conversation.
    if (m_hadPartner && (!curAI || !curAI->bIsAlive)) {
        closeDialogue();
        return;
    }
    // The keys below add test rows and are not read on phones.
    if (host::App::isPhone()) return;
    if (host::Input::getKeyDown(host::KeyCode::G)) addRandomMessage();
    if (host::Input::getKeyDown(host::KeyCode::H)) addRandomReply();
}

void UIDialogue::onDestroy() {
    // Clears only its own entry, so a window that has since taken over Singleton stays registered.
    if (Singleton == this) Singleton.reset();
}

void UIDialogue::describe(host::TypeBuilder<UIDialogue>& t) {
    t.field("pfbMessage", &UIDialogue::pfbMessage)
        .field("pfbReply", &UIDialogue::pfbReply)
        .field("scrollRectMessages", &UIDialogue::scrollRectMessages)
        .field("txtName", &UIDialogue::txtName)
        .method("scrollMessagesToBottom", &UIDialogue::scrollMessagesToBottom)
        .method("closeDialogue", &UIDialogue::closeDialogue, host::MarkBindable)
        .method("addRandomMessage", &UIDialogue::addRandomMessage)
        .method("addRandomReply", &UIDialogue::addRandomReply)
        .method("addRandomMessageAndFewReplies", &UIDialogue::addRandomMessageAndFewReplies);
}
