/*
 * Shows or hides a consent notice according to a stored answer. awake publishes the instance and
 * hides it, so showIfNeeded has an effect only after awake has run.
 */
#include "ui/menus/CanvasGDPR.h"

#include "foundation/MyAdsLib.h"
#include "host/core/Prefs.h"
#include "host/ui/Browser.h"
#include "ui/common/UIScaler.h"

HOST_REGISTER(CanvasGDPR)

std::string CanvasGDPR::privacyPolicyUrl = "https://example.com/ads-privacy-policy";

void CanvasGDPR::showIfNeeded() {
    // A missing key reads as 0 and shows the notice; a stored 1 also hides one that is already up.
    setVisibleSafe(host::Prefs::getInt("AgreedGDPR", 0) != 1);
}

void CanvasGDPR::setVisibleSafe(bool b) {
    if (CanvasGDPR* s = Singleton.get()) s->sceneObject().setActive(b);
}

bool CanvasGDPR::isVisibleSafe() {
    CanvasGDPR* s = Singleton.get();
    return s && s->sceneObject().activeInHierarchy();
}

void CanvasGDPR::onClickedAgree() {
    // Stored as well as passed on, because showIfNeeded looks only at the stored value.
    host::Prefs::setInt("AgreedGDPR", 1);
    MyAdsLib::updateConsent(true);
    sceneObject().setActive(false);
}

void CanvasGDPR::onClickedNo() {
    sceneObject().setActive(false);
}

void CanvasGDPR::onClickedLearnMore() {
    OpenUrl(privacyPolicyUrl);
}

bool CanvasGDPR::OpenUrl(const std::string& address) {
    return host::Browser::openURL(address);
}

void CanvasGDPR::awake() {
    UIScaler::applyUIScale(&sceneObject());
    Singleton = this;
    sceneObject().setActive(false);
}

void CanvasGDPR::onDestroy() {
    // A notice that has since been replaced must not clear its successor's pointer.
    if (Singleton == this) Singleton.reset();
}

void CanvasGDPR::describe(host::TypeBuilder<CanvasGDPR>& t) {
    t.method("onClickedAgree", &CanvasGDPR::onClickedAgree, host::MarkBindable)
        .method("onClickedNo", &CanvasGDPR::onClickedNo, host::MarkBindable)
        .method("onClickedLearnMore", &CanvasGDPR::onClickedLearnMore, host::MarkBindable);
}
