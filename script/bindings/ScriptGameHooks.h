// What the built-ins ask of the game beyond the scene: cinematic cameras, the hint arrow,
// templates from content packages and datagrams. The game installs the answers; a program
// without the game has none, and the built-ins say so.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace host {
class SceneObject;
}  // namespace host

namespace SVM {

class ScriptGameHooks {
public:
    virtual ~ScriptGameHooks() = default;
    virtual void activateCinematicCamera(host::SceneObject& o) = 0;
    virtual void disableCinematic() = 0;
    virtual void setCinematicText(const std::string& text) = 0;
    virtual void setCinematicSkipButtonDelay(float seconds) = 0;
    virtual void setHintArrowText(const std::string& text) = 0;
    virtual void setHintArrowPosition(host::SceneObject& target) = 0;
    virtual void setHintArrowVisible(bool visible) = 0;
    // A switched-on copy of the named template of a verified package; none after a warning.
    virtual host::SceneObject* instantiateFromPackage(const std::string& package, const std::string& object) = 0;
    // False, with the reason, when the datagram was refused or not sent; the sender (the calling
    // thread) has a rate of its own.
    virtual bool sendDatagram(const std::string& address, int port, std::span<const uint8_t> bytes,
                              std::string& error, uintptr_t sender) = 0;
};

void setScriptGameHooks(ScriptGameHooks* hooks);  // borrowed
ScriptGameHooks* scriptGameHooks();               // none without the game

}  // namespace SVM
