// Built-ins of thread control, diagnostics, input, time and host facts.
#include <cmath>

#include "host/core/App.h"
#include "host/core/Paths.h"
#include "host/core/Screen.h"
#include "host/core/World.h"
#include "host/ui/Input.h"
#include "script/bindings/SVMObject.h"
#include "script/bindings/ScriptManager.h"
#include "script_library/builtins/FunctionAccessors_local.h"

namespace SVM {

using namespace builtins;

namespace {

// Shared end of delay_ms and delay_s. The duration is added to what the thread already has
// pending, so delay_s(1) followed by delay_s(2) leaves 3 seconds if nothing has been used up in
// between. The isfinite test keeps out positive infinity, which passes the > 0 test and would make
// the sum infinite for good.
ValuePtr addDelay(ScriptThread* call, float seconds, const char* name) {
    if (!needsThread(call, name)) return nullptr;
    // A zero, negative or NaN duration adds nothing (it can't shorten a pending delay).
    if (seconds > 0 && std::isfinite(seconds)) call->curDelaySeconds += seconds;
    return nullptr;
}

// These small wrappers give host calls one plain signature, float() or std::string(), so that
// hostNumber and hostText can take them as template arguments further down.
float mouseX() {
    return host::Input::mousePosition().x;
}
float mouseY() {
    return host::Input::mousePosition().y;
}
float deltaTime() {
    return host::Time::deltaTime();
}
float fixedDeltaTime() {
    return host::Time::fixedDeltaTime();
}
// The cast makes the screen size fit the float() signature that hostNumber is given.
float screenWidth() {
    return static_cast<float>(host::Screen::width());
}
float screenHeight() {
    return static_cast<float>(host::Screen::height());
}
float zero() {
    return 0;
}
float one() {
    return 1;
}
std::string buildNumber() {
    return "1";
}
std::string hostVersion() {
    return host::App::hostVersion();
}
std::string systemLanguage() {
    return host::App::systemLanguage();
}
std::string productName() {
    return host::App::productName();
}
std::string platformName() {
    return host::App::platformName();
}
std::string version() {
    return host::App::version();
}
std::string streamingAssets() {
    return host::Paths::streamingAssetsFolder();
}

using E = EventForThreadToWait;

}  // namespace

// ---- waits ----

ValuePtr FunctionAccessors::Function_delay_frames(ScriptThread* call, const ValueList* args) {
    // The thread check comes first because the lines after it write through call. The other
    // built-ins that use the calling thread follow the same order.
    if (!needsThread(call, "delay_frames")) return nullptr;
    ValuePtr n = arg(args, 0);
    // A missing argument and a negative count both become 0: delay_frames(-3) stores 0,
    // delay_frames(5) stores 5. The count is assigned, not added, so a second call replaces the
    // first, unlike the delays in seconds.
    call->curDelayFrames = n ? std::max(0, n->getIntValue()) : 0;
    return nullptr;
}

ValuePtr FunctionAccessors::Function_delay_ms(ScriptThread* call, const ValueList* args) {
    // Milliseconds are turned into seconds before they are added: delay_ms(250) adds 0.25 to the
    // same field that delay_s uses, so the two kinds of delay add up.
    return addDelay(call, number(args, 0) * 0.001f, "delay_ms");
}

ValuePtr FunctionAccessors::Function_delay_s(ScriptThread* call, const ValueList* args) {
    return addDelay(call, number(args, 0), "delay_s");
}

const FA::Handler FA::Function_waitForGameReady =
    waitForEvent<E::WaitForGameReady, false, "waitForGameReady">;
const FA::Handler FA::Function_waitForCinematicSkip =
    waitForEvent<E::WaitForCinematicSkip, false, "waitForCinematicSkip">;
const FA::Handler FA::Function_waitForMessageBoxClose =
    waitForEvent<E::WaitForMessageBoxClose, false, "waitForMessageBoxClose">;
// The aim, move, behaviour and rotation waits pass true as the flag, where the three waits above
// pass false. Keep flag, event and name together when copying an entry.
const FA::Handler FA::Function_waitForAimDone = waitForEvent<E::WaitForAimDone, true, "waitForAimDone">;
const FA::Handler FA::Function_waitForMoveDone = waitForEvent<E::WaitForMoveDone, true, "waitForMoveDone">;
const FA::Handler FA::Function_waitForBehaviourDone =
    waitForEvent<E::WaitForBehaviourDone, true, "waitForBehaviourDone">;
const FA::Handler FA::Function_waitForRotationDone =
    waitForEvent<E::WaitForRotationDone, true, "waitForRotationDone">;

// Only records the key on the thread and returns at once; nothing blocks inside this call. A later
// call with a known key overwrites the recorded one.
ValuePtr FunctionAccessors::Function_waitForKeyDownEvent(ScriptThread* call, const ValueList* args) {
    if (!needsThread(call, "waitForKeyDownEvent")) return nullptr;
    // The lookup answers an empty optional for an unknown name. In that case the field is left as
    // it was, so a misspelt key does not start a wait that no key press could end.
    std::optional<host::KeyCode> key = host::Input::keyFromName(text(args, 0));
    if (!key)
        host::Log::warning("Function_waitForKeyDownEvent: unknown key " + text(args, 0) + ", not waiting");
    else
        call->waitingForKeyDown = static_cast<int>(*key);
    return ScriptValue::makeNull();
}

// ---- input ----

ValuePtr FunctionAccessors::Function_getKeyHold(ScriptThread*, const ValueList* args) {
    std::optional<host::KeyCode> key = host::Input::keyFromName(text(args, 0));
    // An unknown key answers the number 0, while a known key answers a bool value, so the type of
    // the result depends on the name.
    if (!key) {
        host::Log::warning("Function_getKeyHold: unknown key " + text(args, 0));
        return num(0);
    }
    return ScriptValue::makeBool(host::Input::getKey(*key));
}

const FA::Handler FA::Function_getMouseX = hostNumber<mouseX>;
const FA::Handler FA::Function_getMouseY = hostNumber<mouseY>;

// Both coordinates come from one read of the pointer and z is filled with 0, so a pointer at (640,
// 360) gives the vector (640, 360, 0).
ValuePtr FunctionAccessors::Function_getMousePosition(ScriptThread*, const ValueList*) {
    host::Vector2 p = host::Input::mousePosition();
    return ScriptValue::makeVector({p.x, p.y, 0});
}

// ---- threads and diagnostics ----

ValuePtr FunctionAccessors::Function_startThread(ScriptThread* call, const ValueList* args) {
    if (!needsThread(call, "startThread")) return nullptr;
    // Argument 0 names the function, argument 1 is handed to createThread, and the rest become the
    // new thread's own arguments. Passing an SVMObject first only logs a warning; its string value
    // is still looked up as a name.
    ValuePtr first = arg(args, 0);
    if (first && first->type == ValueType::SVMObject)
        host::Log::warning(
            "Function_startThread: first argument should be function name, you have passed SVMObject");
    std::string name = first ? first->getStringValue() : std::string();
    // The name is searched only in the file of the function now on top of the calling thread. A
    // thread without a frame or a file ends in the same error as an unknown name.
    ScriptThreadCall* frame = call->getTopCall();
    ScriptFile* file = frame ? frame->getFile() : nullptr;
    ScriptFunction* fn = file ? file->findFunction(name) : nullptr;
    if (!fn) {
        host::Log::error("Failed to find " + name);
        return nullptr;
    }
    ScriptManager* manager = ScriptManager::Singleton();
    std::shared_ptr<ScriptThread> t =
        manager ? manager->createThread(argCount(args) >= 2 ? arg(args, 1) : nullptr, fn) : nullptr;
    if (!t) return nullptr;
    // Script arguments from index 2 on are renumbered from 0: with startThread("f", obj, 5, 7) the
    // new thread gets 5 as argument 0 and 7 as argument 1.
    for (size_t i = 2; i < argCount(args); ++i) t->setArgument(static_cast<int>(i - 2), arg(args, i));
    return ScriptValue::makeThread(t);
}

// Each argument becomes a line of its own, sent to both the host log and printfLine. There is no
// format string: printf("a", "b") writes two lines, and a call without arguments writes none.
ValuePtr FunctionAccessors::Function_printf(ScriptThread*, const ValueList* args) {
    for (size_t i = 0; i < argCount(args); ++i) {
        std::string line = text(args, i);
        host::Log::info("[SVM]: " + line);
        printfLine(line);
    }
    return nullptr;
}

// Does not pause the script: it logs the name of the function on top of the thread and returns.
ValuePtr FunctionAccessors::Function_breakpoint(ScriptThread* call, const ValueList*) {
    if (!needsThread(call, "breakpoint")) return nullptr;
    ScriptThreadCall* frame = call->getTopCall();
    host::Log::warning("Breakpoint in " + (frame ? frame->getFuncName() : std::string()));
    return nullptr;
}

ValuePtr FunctionAccessors::Function_centerPrint(ScriptThread*, const ValueList* args) {
    if (argCount(args) == 0) host::Log::warning("Center print requires argument");
    return nullptr;
}
const FA::Handler FA::Function_centerPrintRed = noValue;
const FA::Handler FA::Function_debugCenterPrint = noValue;
const FA::Handler FA::Function_addNotification = noValue;

// ---- time and host facts ----

const FA::Handler FA::Function_getDeltaTime = hostNumber<deltaTime>;
const FA::Handler FA::Function_getFixedDeltaTime = hostNumber<fixedDeltaTime>;
const FA::Handler FA::Function_getScreenWidth = hostNumber<screenWidth>;
const FA::Handler FA::Function_getScreenHeight = hostNumber<screenHeight>;
// Debug and release are fixed answers, 0 and 1, that do not depend on how the program was built.
const FA::Handler FA::Function_isDebugBuild = hostNumber<zero>;
const FA::Handler FA::Function_isReleaseBuild = hostNumber<one>;
const FA::Handler FA::Function_getBuildNumber = hostText<buildNumber>;
// Reads App::hostVersion, whereas getVersion below reads App::version; the two are separate
// strings.
const FA::Handler FA::Function_getVelderVersion = hostText<hostVersion>;
const FA::Handler FA::Function_getSystemLanguage = hostText<systemLanguage>;
const FA::Handler FA::Function_getProductName = hostText<productName>;
const FA::Handler FA::Function_getPlatform = hostText<platformName>;
const FA::Handler FA::Function_getVersion = hostText<version>;
const FA::Handler FA::Function_getStreamingAssetsPath = hostText<streamingAssets>;

ValuePtr FunctionAccessors::Function_closeApplication(ScriptThread*, const ValueList*) {
    host::App::quit();  // content may end the game; the host logs it
    return nullptr;
}

}  // namespace SVM
