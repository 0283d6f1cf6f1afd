// The consent notice about advertising, shown at start until the player agrees. The answer lives in
// the stored "AgreedGDPR" (1 = agreed); refusing stores nothing, so the notice comes back.
#pragma once

#include <string>

#include "host/core/Object.h"

class CanvasGDPR : public host::Component {
    HOST_COMPONENT(CanvasGDPR, host::Component)
public:
    static inline host::Ref<CanvasGDPR> Singleton;
    static std::string privacyPolicyUrl;  // a setting: the advertising vendor's privacy page (https)

    static void showIfNeeded();              // shows it unless "AgreedGDPR" is 1
    static void setVisibleSafe(bool b);      // nothing when the notice does not exist
    static bool isVisibleSafe();             // false when the notice does not exist
    void onClickedAgree();                   // stores 1, tells the ads SDK, hides
    void onClickedNo();                      // hides; nothing stored
    void onClickedLearnMore();               // the privacy page in the system browser
    static bool OpenUrl(const std::string& address);  // https only, no shell

    void awake() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<CanvasGDPR>& t);
};
