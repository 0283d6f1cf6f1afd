/*
 * The money line follows the player's balance: each update moves the shown amount towards it at a
 * limited rate and rewrites the text when the whole number changes. A click opens a question box,
 * a yes starts a reward video, and its result leads to an info box and, when finished, to the
 * bonus. The new balance is not pushed to the line; the next update picks it up. Callbacks hold a
 * weak reference, as the display may be gone when they run.
 */
#include "ui/inventory/UIInventoryFundsDisplay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "characters/PlayerSettings.h"
#include "host/core/World.h"
#include "ui/common/UIMessageBox.h"

HOST_REGISTER(UIInventoryFundsDisplay)

namespace {

UIMessageBox* messageBox() {
    return UIMessageBox::Singleton.get();
}

void showInfo(UIInventoryFundsDisplay* self, const std::string& text) {
    host::Ref<UIInventoryFundsDisplay> me = self;
    if (UIMessageBox* box = messageBox())
        box->showInfoBox("Info", text, [me] {
            if (UIInventoryFundsDisplay* d = me.get()) d->handler_ok_infobox();
        });
}

}  // namespace

void UIInventoryFundsDisplay::start() {
    // Three forced steps of 10 seconds bring the amount close to the balance or onto it, so the
    // line does not count up from its initial value. Forcing writes the text even if the whole
    // number is unchanged.
    for (int i = 0; i < 3; ++i) runLerp(10, true);
}

void UIInventoryFundsDisplay::update() {
    runLerp(host::Time::deltaTime(), false);
}

void UIInventoryFundsDisplay::runLerp(float seconds, bool force) {
    const float target = static_cast<float>(PlayerSettings::getMoney());
    // A negative time counts as 0; otherwise the amount would move away from the balance.
    const float step = MaxRatePerSecond * std::max(0.0f, seconds);
    // The bounds stop it at the balance: from 90 towards 100 a step of 25 ends at 100, not 115. An
    // equal amount takes the second branch and stays.
    if (cur < target)
        cur = std::min(target, cur + step);
    else
        cur = std::max(target, cur - step);
    refreshText(force);
}

void UIInventoryFundsDisplay::refreshText(bool force) {
    // The fraction is dropped, so 99.9 still shows 99.
    const auto whole = static_cast<int32_t>(std::trunc(cur));
    if (whole == curInt && !force) return;
    if (host::Text* t = txt.get())
        t->setText("FUNDS: <color=yellow>" + std::to_string(whole) +
                   "C</color> <color=green>[GET MORE]</color>");
    curInt = whole;
}

void UIInventoryFundsDisplay::onClicked() {
    UIMessageBox* box = messageBox();
    if (!box) return;
    host::Ref<UIInventoryFundsDisplay> me = this;
    box->showMessageBox(
        false, "Free bonus!",
        "Would you like to get extra " + std::to_string(GOLD_PRIZE_BONUS_FOR_AD_AMOUNT) +
            "C for watching a short video ad?",
        [me] {
            if (UIInventoryFundsDisplay* d = me.get()) d->msgbox_handler_moneyForAd_yes();
        },
        [me] {
            if (UIInventoryFundsDisplay* d = me.get()) d->msgbox_handler_moneyForAd_no();
        },
        "Yes", "No");
}

void UIInventoryFundsDisplay::msgbox_handler_moneyForAd_yes() {
    // The box stays open while the video runs.
    host::Ref<UIInventoryFundsDisplay> me = this;
    MyAdsLib::showRewardVideo(
        [me](MyAdResult r) {
            if (UIInventoryFundsDisplay* d = me.get()) d->reward_ad_handler(r);
        },
        this);
}

void UIInventoryFundsDisplay::msgbox_handler_moneyForAd_no() {
    if (UIMessageBox* box = messageBox()) box->hideMessageBox();
}

// Only a finished video pays. Skipped and Failed just tell the player, and Bad shows nothing.
void UIInventoryFundsDisplay::reward_ad_handler(MyAdResult result) {
    switch (result) {
        case MyAdResult::Finished:
            showInfo(this, "Bonus awarded! Good job!");
            PlayerSettings::addMoney(GOLD_PRIZE_BONUS_FOR_AD_AMOUNT);
            break;
        case MyAdResult::Skipped:
            showInfo(this, "You have canceled the ad!");
            break;
        case MyAdResult::Failed:
            showInfo(this, "Ad not available right now, try again later");
            break;
        case MyAdResult::Bad:
            break;
    }
}

void UIInventoryFundsDisplay::handler_ok_infobox() {
    if (UIMessageBox* box = messageBox()) box->hideMessageBox();
}

void UIInventoryFundsDisplay::describe(host::TypeBuilder<UIInventoryFundsDisplay>& t) {
    t.field("txt", &UIInventoryFundsDisplay::txt)
        .field("cur", &UIInventoryFundsDisplay::cur)
        .field("curInt", &UIInventoryFundsDisplay::curInt)
        .field("GOLD_PRIZE_BONUS_FOR_AD_AMOUNT", &UIInventoryFundsDisplay::GOLD_PRIZE_BONUS_FOR_AD_AMOUNT)
        .method("onClicked", &UIInventoryFundsDisplay::onClicked, host::MarkBindable);
}
