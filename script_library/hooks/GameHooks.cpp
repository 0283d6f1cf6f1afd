// The game's answers to the built-ins' hooks: the cinematic manager, the hint arrow, the content
// packages and datagrams.
#include <memory>

#include "foundation/BundlesManager.h"
#include "host/content/ContentBundle.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/net/Datagram.h"
#include "script/bindings/ScriptGameHooks.h"
#include "ui/common/CinematicManager.h"
#include "ui/hud/UICanvasHintArrow.h"

namespace SVM {

namespace {

// Holds no state of its own: every override passes the call on to a manager, the HUD arrow or the
// host. One shared instance is therefore enough.
class GameHooks final : public ScriptGameHooks {
public:
    // The manager is asked for on each call instead of being kept in a field, so the hooks hold no
    // pointer that could go stale.
    void activateCinematicCamera(host::SceneObject& o) override { CinematicManager::ensureAllocated().activateCamera(&o); }
    void disableCinematic() override { CinematicManager::ensureAllocated().disableCinematic(); }
    void setCinematicText(const std::string& text) override { CinematicManager::ensureAllocated().setCinematicText(text); }
    void setCinematicSkipButtonDelay(float seconds) override {
        CinematicManager::ensureAllocated().setCinematicSkipButtonDelay(seconds);
    }
    void setHintArrowText(const std::string& text) override { UICanvasHintArrow::setTextSafe(text); }
    void setHintArrowPosition(host::SceneObject& target) override { UICanvasHintArrow::setPositionSafe(&target); }
    void setHintArrowVisible(bool visible) override { UICanvasHintArrow::setVisibleSafe(visible); }

    // Runs a chain of checks, from package to object, and each failure logs its own reason and
    // returns null. The verification has to stay ahead of registerBundle and loadAsset, so that
    // nothing from a mismatched package is loaded here.
    host::SceneObject* instantiateFromPackage(const std::string& package, const std::string& object) override {
        BundlesManager* bm = BundlesManager::Singleton();
        if (!BundlesManager::hasBundle(package)) {
            host::Log::warning("Function_instantiateGameObjectFromBundle: No such bundle: " + package);
            return nullptr;
        }
        // Only what the world list vouches for is copied into the scene.
        if (!bm->isVerified(package)) {
            host::Log::warning("Function_instantiateGameObjectFromBundle: " + package +
                               " does not match the world list; nothing is copied");
            return nullptr;
        }
        BundleWrapper* w = bm->registerBundle(package);
        if (!w) {
            host::Log::warning("Function_instantiateGameObjectFromBundle: No such bundle: " + package);
            return nullptr;
        }
        // A registered package may have a wrapper but no content bundle, so this must be checked
        // before loadAsset is called through it.
        if (!w->bundle) {
            host::Log::warning("Function_instantiateGameObjectFromBundle: " + package + " holds scripts, not objects");
            return nullptr;
        }
        std::shared_ptr<host::BundleAsset> asset = w->bundle->loadAsset(object);
        if (!asset) {
            host::Log::warning("Function_instantiateGameObjectFromBundle: No such object: " + object + " inside " +
                               package);
            return nullptr;
        }
        // The cast gives null for any other kind of asset, so one message covers both a wrong type
        // and a template without a root. The raw pointer stays valid because asset owns the
        // template until the function returns.
        auto* tpl = dynamic_cast<host::TemplateAsset*>(asset.get());
        host::SceneObject* root = tpl ? tpl->root() : nullptr;
        if (!root) {
            host::Log::warning("Function_instantiateGameObjectFromBundle: Wrong type of object: " + object +
                               " inside " + package);
            return nullptr;
        }
        // The scene gets a copy and the loaded template stays as it was, ready for further copies.
        // The copy is switched on explicitly, whatever state the template's root was in.
        host::SceneObject* copy = host::instantiate(*root);
        copy->setActive(true);
        return copy;
    }

    bool sendDatagram(const std::string& address, int port, std::span<const uint8_t> bytes,
                      std::string& error, uintptr_t sender) override {
        return host::Datagram::sendTo(address, port, bytes, error, sender);
    }
};

GameHooks g_gameHooks;
// Exists for its side effect: the comma expression installs the hooks while static objects are
// initialised, then yields true. It must stay below g_gameHooks, since objects in one source file
// are initialised in order of definition.
[[maybe_unused]] const bool g_installed = (setScriptGameHooks(&g_gameHooks), true);

}  // namespace

}  // namespace SVM
