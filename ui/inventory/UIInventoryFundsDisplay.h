// The money line of the player's grid: counts up or down towards the player's money, and offers
// a bonus for watching a rewarded video when tapped.
#pragma once

#include "foundation/MyAdsLib.h"
#include "host/core/Object.h"
#include "host/ui/Graphic.h"

class UIInventoryFundsDisplay : public host::Component {
    HOST_COMPONENT(UIInventoryFundsDisplay, host::Component)
public:
    host::Ref<host::Text> txt;                     // weak
    float cur = 0;                                 // the shown amount, running towards the money
    int32_t curInt = 0;                            // the amount last written
    int32_t GOLD_PRIZE_BONUS_FOR_AD_AMOUNT = 500;  // money for one watched video

    static constexpr float MaxRatePerSecond = 1000;  // [Units: money/s] how fast `cur` runs

    void refreshText(bool force);             // redraws when the whole part changed, or when forced
    void runLerp(float seconds, bool force);  // one step towards the money, then refreshText
    void onClicked();                         // asks whether to watch a video for the bonus
    void msgbox_handler_moneyForAd_yes();
    void msgbox_handler_moneyForAd_no();
    void reward_ad_handler(MyAdResult result);
    void handler_ok_infobox();

    void start() override;   // catches up at once
    void update() override;  // one step a frame
    static void describe(host::TypeBuilder<UIInventoryFundsDisplay>& t);
};
