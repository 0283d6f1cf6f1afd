#include "script_library/builtins/FunctionAccessors.h"

#include <cmath>
#include <utility>

#include "host/core/App.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/core/Random.h"
#include "host/core/Screen.h"
#include "host/core/Text.h"
#include "host/core/World.h"
#include "host/ui/Input.h"
#include "script/FunctionTable.h"
#include "script/SVMObjectAccessor.h"
#include "script/ScriptBinaryStream.h"
#include "script/ScriptDownload.h"
#include "script/ScriptManager.h"

namespace SVM {

namespace {

using FA = FunctionAccessors;

// Families not built yet answer no value, with a warning naming the built-in.
FA::FunctionAccessor::DelegateFunction pending(const char* name) {
    std::string text = std::string("Function_") + name + ": not available in this build, no value";
    return [text](ScriptThread*, const ValueList*) -> ValuePtr {
        host::Log::warning(text);
        return nullptr;
    };
}

bool needsThread(ScriptThread* call, const char* name) {
    if (call) return true;
    host::Log::warning(std::string(name) + " requires a running script thread");
    return false;
}

float number(const ValueList* args, size_t i) {
    ValuePtr v = FA::arg(args, i);
    return v ? v->getFloatValue() : 0.0f;
}

std::string text(const ValueList* args, size_t i) {
    ValuePtr v = FA::arg(args, i);
    return v ? v->getStringValue() : std::string();
}

ValuePtr num(float f) {
    return ScriptValue::makeFloat(f);
}

ValuePtr waitFor(ScriptThread* call, const ValueList* args, EventForThreadToWait kind, const char* name,
                 bool withSource) {
    if (!needsThread(call, name)) return nullptr;
    call->waitingFor = kind;
    ValuePtr source = withSource ? FA::arg(args, 0) : nullptr;
    call->waitingForSource = source ? source->getSVMObject() : nullptr;
    return nullptr;
}

ValuePtr addDelay(ScriptThread* call, float seconds, const char* name) {
    if (!needsThread(call, name)) return nullptr;
    // A zero, negative or NaN duration adds nothing (it can't shorten a pending delay).
    if (seconds > 0 && std::isfinite(seconds)) call->curDelaySeconds += seconds;
    return nullptr;
}

// Number of UTF-16 units the text would take.
size_t utf16Length(const std::string& s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) == 0x80) continue;
        n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

SVMObjectAccessor* arrayOf(const ValuePtr& v) {
    return v && v->isArray() ? v->valueGo.get() : nullptr;
}

// Routes the core's built-in calls into the table.
class TableAdapter final : public FunctionTable {
public:
    ValuePtr callFunction(ScriptThread* call, const std::string& name, const ValueList* args,
                          bool& found) override {
        return FA::api().callFunction(call, name, args, found);
    }
};

TableAdapter g_adapter;
std::function<void(const std::string&)> g_printfSink;
[[maybe_unused]] const bool g_installed = (setFunctionTable(&g_adapter), true);

}  // namespace

void FunctionAccessors::setPrintfSink(std::function<void(const std::string&)> sink) {
    g_printfSink = std::move(sink);
}

ValuePtr FunctionAccessors::arg(const ValueList* args, size_t i) {
    return args && i < args->size() ? (*args)[i] : nullptr;
}

void FunctionAccessors::FunctionAccessorManager::registerHandlers(const std::vector<FunctionAccessor>& list) {
    for (const FunctionAccessor& f : list) {
        if (!dict.emplace(f.name, &f).second)
            host::Log::error("FunctionAccessorManager: " + f.name + " registered twice");
    }
}

ValuePtr FunctionAccessors::FunctionAccessorManager::callFunction(ScriptThread* call, const std::string& n,
                                                                  const ValueList* args, bool& bFound) const {
    auto it = dict.find(n);
    if (it == dict.end() || !it->second->Func) {
        bFound = false;
        return nullptr;
    }
    bFound = true;
    return it->second->Func(call, args);
}

const std::vector<FunctionAccessors::FunctionAccessor>& FunctionAccessors::list() {
    static const std::vector<FunctionAccessor> table = {
        {"delay_frames", &FunctionAccessors::Function_delay_frames, ""},
        {"delay_ms", &FunctionAccessors::Function_delay_ms, ""},
        {"delay_s", &FunctionAccessors::Function_delay_s, ""},
        {"delay_seconds", &FunctionAccessors::Function_delay_s, ""},
        {"printf", &FunctionAccessors::Function_printf, ""},
        {"strContainsIgnoreCase", &FunctionAccessors::Function_strContainsIgnoreCase, ""},
        {"containsIgnoreCase", &FunctionAccessors::Function_strContainsIgnoreCase, ""},
        {"strlen", &FunctionAccessors::Function_strlen, ""},
        {"contains", &FunctionAccessors::Function_strContains, ""},
        {"strContains", &FunctionAccessors::Function_strContains, ""},
        {"startsWith", &FunctionAccessors::Function_startsWith, ""},
        {"startWith", &FunctionAccessors::Function_startsWith, ""},
        {"addNotification", &FunctionAccessors::Function_addNotification, ""},
        {"centerPrintRed", &FunctionAccessors::Function_centerPrintRed, ""},
        {"centerPrint", &FunctionAccessors::Function_centerPrint, ""},
        {"debugCenterPrint", &FunctionAccessors::Function_debugCenterPrint, ""},
        {"centerPrintf", &FunctionAccessors::Function_centerPrint, ""},
        {"addComponent", pending("addComponent"), ""},
        {"getComponent", pending("getComponent"), ""},
        {"createPlane", pending("createPlane"), ""},
        {"createSphere", pending("createSphere"), ""},
        {"createCube", pending("createCube"), ""},
        {"createCylinder", pending("createCylinder"), ""},
        {"createCapsule", pending("createCapsule"), ""},
        {"waitForGameReady", &FunctionAccessors::Function_waitForGameReady, ""},
        {"isDebugBuild", &FunctionAccessors::Function_isDebugBuild, ""},
        {"isReleaseBuild", &FunctionAccessors::Function_isReleaseBuild, ""},
        {"create3DHintFor", pending("create3DHintFor"), ""},
        {"setMaterial", pending("setMaterial"), ""},
        {"getChildrenOf", pending("getChildrenOf"), ""},
        {"getChildCount", pending("getChildCount"), ""},
        {"getChild", pending("getChild"), ""},
        {"findGameObjectByName", pending("findGameObjectByName"), ""},
        {"findGameObjectsWithComponent", pending("findGameObjectsWithComponent"), ""},
        {"findPrefabByName", pending("findPrefabByName"), ""},
        {"findPrefabByNameAndInstantiate", pending("findPrefabByNameAndInstantiate"), ""},
        {"setScale", pending("setScale"), ""},
        {"startThread", &FunctionAccessors::Function_startThread, ""},
        {"getKeyHold", &FunctionAccessors::Function_getKeyHold, ""},
        {"waitForKeyDownEvent", &FunctionAccessors::Function_waitForKeyDownEvent, ""},
        {"getMainCamera", pending("getMainCamera"), ""},
        {"getScreenWidth", &FunctionAccessors::Function_getScreenWidth, ""},
        {"getScreenHeight", &FunctionAccessors::Function_getScreenHeight, ""},
        {"getScreenW", &FunctionAccessors::Function_getScreenWidth, ""},
        {"getScreenH", &FunctionAccessors::Function_getScreenHeight, ""},
        {"toUpper", &FunctionAccessors::Function_toUpper, ""},
        {"toLower", &FunctionAccessors::Function_toLower, ""},
        {"setRandomItemsSpawnShowerEnabled", pending("setRandomItemsSpawnShowerEnabled"), ""},
        {"setAutoGameEndingEnabled", pending("setAutoGameEndingEnabled"), ""},
        {"closeApplication", &FunctionAccessors::Function_closeApplication, ""},
        {"createGameObject", pending("createGameObject"), ""},
        {"chooseRandomly", &FunctionAccessors::Function_chooseRandomly, ""},
        {"randomizeArrayOrder", &FunctionAccessors::Function_radomizeArrayOrder, ""},
        {"shuffleArray", &FunctionAccessors::Function_radomizeArrayOrder, ""},
        {"setEulerAngles", pending("setEulerAngles"), ""},
        {"setPosition", pending("setPosition"), ""},
        {"setLocalPosition", pending("setLocalPosition"), ""},
        {"getObjectProperty", pending("getObjectProperty"), ""},
        {"setObjectProperty", pending("setObjectProperty"), ""},
        {"createCanvas", pending("createCanvas"), ""},
        {"createImageInCanvas", pending("createImageInCanvas"), ""},
        {"createTextInCanvas", pending("createTextInCanvas"), ""},
        {"setRectTransformSize", pending("setRectTransformSize"), ""},
        {"setRectTransformPivot", pending("setRectTransformPivot"), ""},
        {"setRectTransformAnchors", pending("setRectTransformAnchors"), ""},
        {"setRectTransformXY", pending("setRectTransformXY"), ""},
        {"setRectTransformLeftTopRightBottom", pending("setRectTransformLeftTopRightBottom"), ""},
        {"downloadSprite", &FunctionAccessors::Function_downloadSprite,
         "this is blocking call, thread will wait for it to finish"},
        {"downloadTexture", &FunctionAccessors::Function_downloadTexture,
         "this is blocking call, thread will wait for it to finish"},
        {"downloadString", &FunctionAccessors::Function_downloadString,
         "this is blocking call, thread will wait for it to finish"},
        {"findSprite", &FunctionAccessors::Function_findSprite,
         "the sprite must have been downloaded earlier by downloadSprite"},
        {"findTexture", &FunctionAccessors::Function_findTexture,
         "the texture must have been downloaded earlier by downloadTexture"},
        {"findString", &FunctionAccessors::Function_findString,
         "the text must have been downloaded earlier by downloadString"},
        {"findTextureInAssets", pending("findTextureInAssets"), "not used yet"},
        {"downloadAndShowBanner", pending("downloadAndShowBanner"), ""},
        {"setUIHintArrowVisible", pending("setUIHintArrowVisible"), ""},
        {"setUIHintArrowPosition", pending("setUIHintArrowPosition"), ""},
        {"setUIHintArrowText", pending("setUIHintArrowText"), ""},
        {"getMouseX", &FunctionAccessors::Function_getMouseX, ""},
        {"getMouseY", &FunctionAccessors::Function_getMouseY, ""},
        {"getMousePosition", &FunctionAccessors::Function_getMousePosition, ""},
        {"setMaterialTiling", pending("setMaterialTiling"), ""},
        {"createMaterial", pending("createMaterial"), ""},
        {"screenPointToLocalPointInRectangle", pending("screenPointToLocalPointInRectangle"), ""},
        {"setGameObjectActive", pending("setGameObjectActive"), ""},
        {"createButtonInCanvas", pending("createButtonInCanvas"), ""},
        {"setTransformIdentity", pending("setTransformIdentity"), ""},
        {"setupButtonImageAndText", pending("setupButtonImageAndText"), ""},
        {"setButtonTextAlign", pending("setButtonTextAlign"), ""},
        {"setButtonTextSize", pending("setButtonTextSize"), ""},
        {"addLayoutElement", pending("addLayoutElement"), ""},
        {"addVerticalLayout", pending("addVerticalLayout"), ""},
        {"findChild", pending("findChild"), ""},
        {"findDeepChild", pending("findDeepChild"), ""},
        {"setAsFirstSibling", pending("setAsFirstSibling"), ""},
        {"setAsLastSibling", pending("setAsLastSibling"), ""},
        {"getDeltaTime", &FunctionAccessors::Function_getDeltaTime, ""},
        {"getFixedDeltaTime", &FunctionAccessors::Function_getFixedDeltaTime, ""},
        {"instantiate", pending("instantiate"), ""},
        {"destroyGameObject", pending("destroyGameObject"), ""},
        {"findFirstConstructableWithType", pending("findFirstConstructableWithType"), ""},
        {"rotateWorld", pending("rotateWorld"), ""},
        {"rotateSelf", pending("rotateSelf"), ""},
        {"addToEulerAngles", pending("addToEulerAngles"), ""},
        {"fileReadAllText", pending("fileReadAllText"), ""},
        {"findFirstWithComponent", pending("findFirstWithComponent"), ""},
        {"getFieldValue", pending("getFieldValue"), ""},
        {"setFieldValue", pending("setFieldValue"), ""},
        {"makeArray", &FunctionAccessors::Function_makeArray, ""},
        {"alertAllArrayMembersAboutPlayer", pending("alertAllArrayMembersAboutPlayer"), ""},
        {"alertAboutPlayer", pending("alertAboutPlayer"), ""},
        {"removeDeadOrNullGameObjectsFromArray", pending("removeDeadOrNullGameObjectsFromArray"), ""},
        {"getArrayElement", &FunctionAccessors::Function_getArrayElement, ""},
        {"setArrayElement", &FunctionAccessors::Function_setArrayElement, ""},
        {"addToArrayEnd", &FunctionAccessors::Function_addToArrayEnd, ""},
        {"addToArrayFront", &FunctionAccessors::Function_addToArrayFront, ""},
        {"insertToArray", &FunctionAccessors::Function_insertToArray, ""},
        {"abs", &FunctionAccessors::Function_abs, ""},
        {"sqrt", &FunctionAccessors::Function_sqrt, ""},
        {"sin", &FunctionAccessors::Function_sin, ""},
        {"cos", &FunctionAccessors::Function_cos, ""},
        {"asin", &FunctionAccessors::Function_asin, ""},
        {"acos", &FunctionAccessors::Function_acos, ""},
        {"atan", &FunctionAccessors::Function_Atan, ""},
        {"atan2", &FunctionAccessors::Function_Atan2, ""},
        {"deg2rad", &FunctionAccessors::Function_deg2rad, ""},
        {"rad2deg", &FunctionAccessors::Function_rad2deg, ""},
        {"addOrGetRigidbody", pending("addOrGetRigidbody"), ""},
        {"randomVector3OnUnitSphere", &FunctionAccessors::Function_randomVector3OnUnitSphere, ""},
        {"randomVector3InsideUnitSphere", &FunctionAccessors::Function_randomVector3InsideUnitSphere, ""},
        {"randomVector2InsideUnitCircle", &FunctionAccessors::Function_randomVector2InsideUnitCircle, ""},
        {"randomRange", &FunctionAccessors::Function_randomRange, ""},
        {"randomRangeInteger", &FunctionAccessors::Function_randomRangeInteger, ""},
        {"setPlayerPrefsString", pending("setPlayerPrefsString"), ""},
        {"getPlayerPrefsString", pending("getPlayerPrefsString"), ""},
        {"makeVec3", &FunctionAccessors::Function_makeVec3, ""},
        {"inverseTransformPoint", pending("inverseTransformPoint"), ""},
        {"transformPoint", pending("transformPoint"), ""},
        {"inverseTransformDirection", pending("inverseTransformDirection"), ""},
        {"transformDirection", pending("transformDirection"), ""},
        {"inverseTransformVector", pending("inverseTransformVector"), ""},
        {"transformVector", pending("transformVector"), ""},
        {"lookAt", pending("lookAt"), ""},
        {"translateSelf", pending("translateSelf"), ""},
        {"translateWorld", pending("translateWorld"), ""},
        {"translate", pending("translate"), ""},
        {"sendMessage", pending("sendMessage"), ""},
        {"sendMessageUpwards", pending("sendMessageUpwards"), ""},
        {"getSibilingIndex", pending("getSibilingIndex"), ""},
        {"findGameObjectsWithTag", pending("findGameObjectsWithTag"), ""},
        {"findGameObjects", pending("findGameObjects"), ""},
        {"isPlayer", pending("isPlayer"), ""},
        {"distanceBetween", pending("distanceBetween"), ""},
        {"setItemCount", pending("setItemCount"), ""},
        {"rotateTowardsLocalEulerAngles", pending("rotateTowardsLocalEulerAngles"), ""},
        {"moveTowardsPosition", pending("moveTowardsPosition"), ""},
        {"findCraftMenuItemEntry", pending("findCraftMenuItemEntry"), ""},
        {"setPlayerUsageLocked", pending("setPlayerUsageLocked"), ""},
        {"setColliderEnabled", pending("setColliderEnabled"), ""},
        {"makeSureHasConvexMeshCollider", pending("makeSureHasConvexMeshCollider"), ""},
        {"isActiveInHierarchy", pending("isActiveInHierarchy"), ""},
        {"isGameObject", pending("isGameObject"), ""},
        {"setOnBulletHit", pending("setOnBulletHit"), ""},
        {"setOnDeath", pending("setOnDeath"), ""},
        {"createExplosion", pending("createExplosion"), ""},
        {"setComponentEnabled", pending("setComponentEnabled"), ""},
        {"setColliderTriggerFlag", pending("setColliderTriggerFlag"), ""},
        {"setGameMode", pending("setGameMode"), ""},
        {"beginPatrol", pending("beginPatrol"), ""},
        {"aimAt", pending("aimAt"), ""},
        {"aimAtWithRaycast", pending("aimAtWithRaycast"), ""},
        {"aimAndFireAt", pending("aimAndFireAt"), ""},
        {"doFire", pending("doFire"), ""},
        {"isAlive", pending("isAlive"), ""},
        {"setNickName", pending("setNickName"), ""},
        {"playLoopAnim", pending("playLoopAnim"), ""},
        {"startWalkPath", pending("startWalkPath"), ""},
        {"setOnPathDone", pending("setOnPathDone"), ""},
        {"givePlayerItem", pending("givePlayerItem"), ""},
        {"getPlayerItemCount", pending("getPlayerItemCount"), ""},
        {"addItemToContainer", pending("addItemToContainer"), ""},
        {"clearContainer", pending("clearContainer"), ""},
        {"breakpoint", &FunctionAccessors::Function_breakpoint, ""},
        {"destroyLinkedHealthBar", pending("destroyLinkedHealthBar"), ""},
        {"createHealthBar3D", pending("createHealthBar3D"), ""},
        {"linkHealthBar3D", pending("linkHealthBar3D"), ""},
        {"setOnDamageTaken", pending("setOnDamageTaken"), ""},
        {"setupBehaviourPickupItem", pending("setupBehaviourPickupItem"), ""},
        {"setupBehaviourAttackLocalPlayer", pending("setupBehaviourAttackLocalPlayer"), ""},
        {"setupBehaviourStayHere", pending("setupBehaviourStayHere"), ""},
        {"setupBehaviourSitting", pending("setupBehaviourSitting"), ""},
        {"spawnCharacterAt", pending("spawnCharacterAt"), ""},
        {"spawnWeapon", pending("spawnWeapon"), ""},
        {"setWeapon", pending("setWeapon"), ""},
        {"hasWeapon", pending("hasWeapon"), ""},
        {"setCanTakeOrdersFromPlayer", pending("setCanTakeOrdersFromPlayer"), ""},
        {"setTeam", pending("setTeam"), ""},
        {"getLocalPlayer", pending("getLocalPlayer"), ""},
        {"getTeam", pending("getTeam"), ""},
        {"setOnPlayerEnter", pending("setOnPlayerEnter"), ""},
        {"setOnPlayerUse", pending("setOnPlayerUse"), ""},
        {"setOnPlayerUIAction", pending("setOnPlayerUIAction"), ""},
        {"findHotbarItemByName", pending("findHotbarItemByName"), ""},
        {"disableAI", pending("disableAI"), ""},
        {"enableAI", pending("enableAI"), ""},
        {"setUITargetVisible", pending("setUITargetVisible"), ""},
        {"setUITarget", pending("setUITarget"), ""},
        {"waitForRotationDone", &FunctionAccessors::Function_waitForRotationDone, ""},
        {"waitForMoveDone", &FunctionAccessors::Function_waitForMoveDone, ""},
        {"waitForAimDone", &FunctionAccessors::Function_waitForAimDone, ""},
        {"waitForBehaviourDone", &FunctionAccessors::Function_waitForBehaviourDone, ""},
        {"setHealth", pending("setHealth"), ""},
        {"startDrivePath", pending("startDrivePath"), ""},
        {"spawnVehicle", pending("spawnVehicle"), ""},
        {"getItemType", pending("getItemType"), ""},
        {"getItemLabel", pending("getItemLabel"), ""},
        {"setPickUpHandler", pending("setPickUpHandler"), ""},
        {"setOnPlayerActiveItemChange", pending("setOnPlayerActiveItemChange"), ""},
        {"setOnPlayerBuild", pending("setOnPlayerBuild"), ""},
        {"activateCinematicCamera", pending("activateCinematicCamera"), ""},
        {"disableCinematic", pending("disableCinematic"), ""},
        {"setCinematicText", pending("setCinematicText"), ""},
        {"setCinematicSkipButtonDelay", pending("setCinematicSkipButtonDelay"), ""},
        {"waitForCinematicSkip", &FunctionAccessors::Function_waitForCinematicSkip, ""},
        {"waitForMessageBoxClose", &FunctionAccessors::Function_waitForMessageBoxClose, ""},
        {"showRestartOrExitDialogBox", pending("showRestartOrExitDialogBox"), ""},
        {"showInfoBox", pending("showInfoBox"), ""},
        {"exitToMainMenu", pending("exitToMainMenu"), ""},
        {"createBinaryStream", &FunctionAccessors::Function_createBinaryStream, ""},
        {"writeByte", &FunctionAccessors::Function_writeByte, ""},
        {"writeFloat", &FunctionAccessors::Function_writeFloat, ""},
        {"writeInt", &FunctionAccessors::Function_writeInt, ""},
        {"writeStr", &FunctionAccessors::Function_writeStr, ""},
        {"seek", &FunctionAccessors::Function_seek, ""},
        {"getSize", &FunctionAccessors::Function_getSize, ""},
        {"getPosition", &FunctionAccessors::Function_getPosition, ""},
        {"readByte", &FunctionAccessors::Function_readByte, ""},
        {"readInt", &FunctionAccessors::Function_readInt, ""},
        {"readFloat", &FunctionAccessors::Function_readFloat, ""},
        {"readStr", &FunctionAccessors::Function_readStr, ""},
        {"udpSendTo", pending("udpSendTo"), ""},
        {"getVelderVersion", &FunctionAccessors::Function_getVelderVersion, ""},
        {"getSystemLanguage", &FunctionAccessors::Function_getSystemLanguage, ""},
        {"getProductName", &FunctionAccessors::Function_getProductName, ""},
        {"getPlatform", &FunctionAccessors::Function_getPlatform, ""},
        {"getVersion", &FunctionAccessors::Function_getVersion, ""},
        {"getStreamingAssetsPath", &FunctionAccessors::Function_getStreamingAssetsPath, ""},
        {"getBuildNumber", &FunctionAccessors::Function_getBuildNumber, ""},
        {"instantiateGameObjectFromBundle", pending("instantiateGameObjectFromBundle"), ""},
        {"getGoldCount", pending("getGoldCount"), ""},
        {"getGold", pending("getGold"), ""},
        {"tryTakeGold", pending("tryTakeGold"), ""},
        {"giveGold", pending("giveGold"), ""},
    };
    return table;
}

const FunctionAccessors::FunctionAccessorManager& FunctionAccessors::api() {
    static const FunctionAccessorManager manager(list());
    return manager;
}

// ---- waits, threads, diagnostics, host facts ----

ValuePtr FunctionAccessors::Function_delay_frames(ScriptThread* call, const ValueList* args) {
    if (!needsThread(call, "delay_frames")) return nullptr;
    ValuePtr n = arg(args, 0);
    call->curDelayFrames = n ? std::max(0, n->getIntValue()) : 0;
    return nullptr;
}

ValuePtr FunctionAccessors::Function_delay_ms(ScriptThread* call, const ValueList* args) {
    return addDelay(call, number(args, 0) * 0.001f, "delay_ms");
}

ValuePtr FunctionAccessors::Function_delay_s(ScriptThread* call, const ValueList* args) {
    return addDelay(call, number(args, 0), "delay_s");
}

ValuePtr FunctionAccessors::Function_waitForGameReady(ScriptThread* call, const ValueList* args) {
    return waitFor(call, args, EventForThreadToWait::WaitForGameReady, "waitForGameReady", false);
}
ValuePtr FunctionAccessors::Function_waitForCinematicSkip(ScriptThread* call, const ValueList* args) {
    return waitFor(call, args, EventForThreadToWait::WaitForCinematicSkip, "waitForCinematicSkip", false);
}
ValuePtr FunctionAccessors::Function_waitForMessageBoxClose(ScriptThread* call, const ValueList* args) {
    return waitFor(call, args, EventForThreadToWait::WaitForMessageBoxClose, "waitForMessageBoxClose", false);
}
ValuePtr FunctionAccessors::Function_waitForAimDone(ScriptThread* call, const ValueList* args) {
    return waitFor(call, args, EventForThreadToWait::WaitForAimDone, "waitForAimDone", true);
}
ValuePtr FunctionAccessors::Function_waitForMoveDone(ScriptThread* call, const ValueList* args) {
    return waitFor(call, args, EventForThreadToWait::WaitForMoveDone, "waitForMoveDone", true);
}
ValuePtr FunctionAccessors::Function_waitForBehaviourDone(ScriptThread* call, const ValueList* args) {
    return waitFor(call, args, EventForThreadToWait::WaitForBehaviourDone, "waitForBehaviourDone", true);
}
ValuePtr FunctionAccessors::Function_waitForRotationDone(ScriptThread* call, const ValueList* args) {
    return waitFor(call, args, EventForThreadToWait::WaitForRotationDone, "waitForRotationDone", true);
}

ValuePtr FunctionAccessors::Function_waitForKeyDownEvent(ScriptThread* call, const ValueList* args) {
    if (!needsThread(call, "waitForKeyDownEvent")) return nullptr;
    std::optional<host::KeyCode> key = host::Input::keyFromName(text(args, 0));
    if (!key)
        host::Log::warning("Function_waitForKeyDownEvent: unknown key " + text(args, 0) + ", not waiting");
    else
        call->waitingForKeyDown = static_cast<int>(*key);
    return ScriptValue::makeNull();
}

ValuePtr FunctionAccessors::Function_getKeyHold(ScriptThread*, const ValueList* args) {
    std::optional<host::KeyCode> key = host::Input::keyFromName(text(args, 0));
    if (!key) {
        host::Log::warning("Function_getKeyHold: unknown key " + text(args, 0));
        return num(0);
    }
    return ScriptValue::makeBool(host::Input::getKey(*key));
}

ValuePtr FunctionAccessors::Function_getMouseX(ScriptThread*, const ValueList*) {
    return num(host::Input::mousePosition().x);
}
ValuePtr FunctionAccessors::Function_getMouseY(ScriptThread*, const ValueList*) {
    return num(host::Input::mousePosition().y);
}
ValuePtr FunctionAccessors::Function_getMousePosition(ScriptThread*, const ValueList*) {
    host::Vector2 p = host::Input::mousePosition();
    return ScriptValue::makeVector({p.x, p.y, 0});
}

ValuePtr FunctionAccessors::Function_startThread(ScriptThread* call, const ValueList* args) {
    if (!needsThread(call, "startThread")) return nullptr;
    ValuePtr first = arg(args, 0);
    if (first && first->type == ValueType::SVMObject)
        host::Log::warning(
            "Function_startThread: first argument should be function name, you have passed SVMObject");
    std::string name = first ? first->getStringValue() : std::string();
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
    for (size_t i = 2; i < argCount(args); ++i) t->setArgument(static_cast<int>(i - 2), arg(args, i));
    return ScriptValue::makeThread(t);
}

ValuePtr FunctionAccessors::Function_printf(ScriptThread*, const ValueList* args) {
    for (size_t i = 0; i < argCount(args); ++i) {
        host::Log::info("[SVM]: " + text(args, i));
        if (g_printfSink) g_printfSink(text(args, i));
    }
    return nullptr;
}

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
ValuePtr FunctionAccessors::Function_centerPrintRed(ScriptThread*, const ValueList*) {
    return nullptr;
}
ValuePtr FunctionAccessors::Function_debugCenterPrint(ScriptThread*, const ValueList*) {
    return nullptr;
}
ValuePtr FunctionAccessors::Function_addNotification(ScriptThread*, const ValueList*) {
    return nullptr;
}

ValuePtr FunctionAccessors::Function_getDeltaTime(ScriptThread*, const ValueList*) {
    return num(host::Time::deltaTime());
}
ValuePtr FunctionAccessors::Function_getFixedDeltaTime(ScriptThread*, const ValueList*) {
    return num(host::Time::fixedDeltaTime());
}
ValuePtr FunctionAccessors::Function_getScreenWidth(ScriptThread*, const ValueList*) {
    return num(static_cast<float>(host::Screen::width()));
}
ValuePtr FunctionAccessors::Function_getScreenHeight(ScriptThread*, const ValueList*) {
    return num(static_cast<float>(host::Screen::height()));
}
ValuePtr FunctionAccessors::Function_isDebugBuild(ScriptThread*, const ValueList*) {
    return num(0);
}
ValuePtr FunctionAccessors::Function_isReleaseBuild(ScriptThread*, const ValueList*) {
    return num(1);
}
ValuePtr FunctionAccessors::Function_getBuildNumber(ScriptThread*, const ValueList*) {
    return ScriptValue::makeString("1");
}

// ---- numbers ----

ValuePtr FunctionAccessors::Function_abs(ScriptThread*, const ValueList* a) {
    return num(std::fabs(number(a, 0)));
}
ValuePtr FunctionAccessors::Function_sqrt(ScriptThread*, const ValueList* a) {
    return num(std::sqrt(number(a, 0)));
}
ValuePtr FunctionAccessors::Function_sin(ScriptThread*, const ValueList* a) {
    return num(std::sin(number(a, 0)));
}
ValuePtr FunctionAccessors::Function_cos(ScriptThread*, const ValueList* a) {
    return num(std::cos(number(a, 0)));
}
ValuePtr FunctionAccessors::Function_asin(ScriptThread*, const ValueList* a) {
    return num(std::asin(number(a, 0)));
}
ValuePtr FunctionAccessors::Function_acos(ScriptThread*, const ValueList* a) {
    return num(std::acos(number(a, 0)));
}
ValuePtr FunctionAccessors::Function_Atan(ScriptThread*, const ValueList* a) {
    return num(std::atan(number(a, 0)));
}
ValuePtr FunctionAccessors::Function_Atan2(ScriptThread*, const ValueList* a) {
    return num(std::atan2(number(a, 0), number(a, 1)));
}
ValuePtr FunctionAccessors::Function_deg2rad(ScriptThread*, const ValueList* a) {
    return num(number(a, 0) * 0.017453292f);
}
ValuePtr FunctionAccessors::Function_rad2deg(ScriptThread*, const ValueList* a) {
    return num(number(a, 0) * 57.29578f);
}
ValuePtr FunctionAccessors::Function_makeVec3(ScriptThread*, const ValueList* a) {
    return ScriptValue::makeVector({number(a, 0), number(a, 1), number(a, 2)});
}

ValuePtr FunctionAccessors::Function_randomRange(ScriptThread*, const ValueList* args) {
    if (argCount(args) < 2) {
        host::Log::warning("Function_randomRange: requires two arguments");
        return nullptr;
    }
    if (!arg(args, 0) || !arg(args, 1)) {
        host::Log::warning("Function_randomRange: requires two NON-null arguments");
        return nullptr;
    }
    float a = number(args, 0), b = number(args, 1);
    if (std::isnan(a) || std::isnan(b)) {
        host::Log::warning("Function_randomRange: bounds are not numbers");
        return nullptr;
    }
    if (a == b) return num(a);
    return num(host::Random::range(std::min(a, b), std::max(a, b)));
}

ValuePtr FunctionAccessors::Function_randomRangeInteger(ScriptThread*, const ValueList* args) {
    if (argCount(args) < 2) {
        host::Log::warning("Function_randomRangeInteger: requires two arguments");
        return nullptr;
    }
    if (!arg(args, 0) || !arg(args, 1)) {
        host::Log::warning("Function_randomRangeInteger: requires two NON-null arguments");
        return nullptr;
    }
    if (std::isnan(number(args, 0)) || std::isnan(number(args, 1))) {
        host::Log::warning("Function_randomRangeInteger: bounds are not numbers");
        return nullptr;
    }
    int a = arg(args, 0)->getIntValue(), b = arg(args, 1)->getIntValue();
    if (b < a) std::swap(a, b);
    return num(static_cast<float>(host::Random::range(a, b)));
}

ValuePtr FunctionAccessors::Function_randomVector3OnUnitSphere(ScriptThread*, const ValueList*) {
    return ScriptValue::makeVector(host::Random::onUnitSphere());
}
ValuePtr FunctionAccessors::Function_randomVector3InsideUnitSphere(ScriptThread*, const ValueList*) {
    return ScriptValue::makeVector(host::Random::insideUnitSphere());
}
ValuePtr FunctionAccessors::Function_randomVector2InsideUnitCircle(ScriptThread*, const ValueList*) {
    host::Vector2 p = host::Random::insideUnitCircle();
    return ScriptValue::makeVector({p.x, p.y, 0});
}

ValuePtr FunctionAccessors::Function_chooseRandomly(ScriptThread*, const ValueList* args) {
    size_t n = argCount(args);
    if (n == 0) return nullptr;
    return arg(args, static_cast<size_t>(host::Random::range(0, static_cast<int>(n))));
}

// ---- texts ----

ValuePtr FunctionAccessors::Function_strlen(ScriptThread*, const ValueList* a) {
    return num(static_cast<float>(utf16Length(text(a, 0))));
}
ValuePtr FunctionAccessors::Function_strContains(ScriptThread*, const ValueList* a) {
    return ScriptValue::makeBool(text(a, 0).find(text(a, 1)) != std::string::npos);
}
ValuePtr FunctionAccessors::Function_strContainsIgnoreCase(ScriptThread*, const ValueList* a) {
    return ScriptValue::makeBool(host::text::toLower(text(a, 0)).find(host::text::toLower(text(a, 1))) !=
                                 std::string::npos);
}
ValuePtr FunctionAccessors::Function_startsWith(ScriptThread*, const ValueList* a) {
    return ScriptValue::makeBool(host::text::startsWith(text(a, 0), text(a, 1)));
}
ValuePtr FunctionAccessors::Function_toUpper(ScriptThread*, const ValueList* a) {
    if (!arg(a, 0)) {
        host::Log::error("Function_toUpper: requires one argument");
        return nullptr;
    }
    return ScriptValue::makeString(host::text::toUpper(text(a, 0)));
}
ValuePtr FunctionAccessors::Function_toLower(ScriptThread*, const ValueList* a) {
    if (!arg(a, 0)) {
        host::Log::error("Function_toLower: requires one argument");
        return nullptr;
    }
    return ScriptValue::makeString(host::text::toLower(text(a, 0)));
}

// ---- arrays ----

ValuePtr FunctionAccessors::Function_makeArray(ScriptThread*, const ValueList* args) {
    return ScriptValue::makeArray(args ? *args : ValueList{});
}

ValuePtr FunctionAccessors::Function_getArrayElement(ScriptThread*, const ValueList* args) {
    ValuePtr a = arg(args, 0);
    if (!a) {
        host::Log::error("Function_getArrayElement: first argument is NULL");
        return nullptr;
    }
    SVMObjectAccessor* h = arrayOf(a);
    if (!h) {
        host::Log::error("Function_getArrayElement: first argument should be an array");
        return nullptr;
    }
    ValuePtr i = arg(args, 1);
    return h->getArrayElement(i ? i->getIntValue() : 0);
}

ValuePtr FunctionAccessors::Function_setArrayElement(ScriptThread*, const ValueList* args) {
    SVMObjectAccessor* h = arrayOf(arg(args, 0));
    if (!h) {
        host::Log::error("Function_setArrayElement: first argument should be an array");
        return nullptr;
    }
    ValuePtr i = arg(args, 1);
    h->setArrayElement(i ? i->getIntValue() : 0, arg(args, 2));
    return nullptr;
}

ValuePtr FunctionAccessors::Function_addToArrayEnd(ScriptThread*, const ValueList* args) {
    SVMObjectAccessor* h = arrayOf(arg(args, 0));
    if (!h)
        host::Log::error("Function_addToArrayEnd: first argument should be an array");
    else
        h->addToArrayEnd(arg(args, 1));
    return nullptr;
}

ValuePtr FunctionAccessors::Function_addToArrayFront(ScriptThread*, const ValueList* args) {
    SVMObjectAccessor* h = arrayOf(arg(args, 0));
    if (!h)
        host::Log::error("Function_addToArrayFront: first argument should be an array");
    else
        h->addToArrayFront(arg(args, 1));
    return nullptr;
}

ValuePtr FunctionAccessors::Function_insertToArray(ScriptThread*, const ValueList* args) {
    SVMObjectAccessor* h = arrayOf(arg(args, 0));
    if (!h) {
        host::Log::error("Function_insertToArray: first argument should be an array");
        return nullptr;
    }
    ValuePtr i = arg(args, 1);
    h->insertToArray(i ? i->getIntValue() : 0, arg(args, 2));
    return nullptr;
}

ValuePtr FunctionAccessors::Function_radomizeArrayOrder(ScriptThread*, const ValueList* args) {
    if (argCount(args) == 0) {
        host::Log::error("Function_radomizeArrayOrder - first argument is required");
        return nullptr;
    }
    ValuePtr a = arg(args, 0);
    if (!a) {
        host::Log::error("Function_radomizeArrayOrder - first argument is NULL");
        return nullptr;
    }
    if (!a->isArray()) {
        host::Log::error("Function_radomizeArrayOrder - first argument is not an array");
        return nullptr;
    }
    a->shuffleArray();
    return a;
}

// ---- binary streams ----

namespace {

// The stream of an exactly-sized call, or none after the warning.
ScriptBinaryStream* streamArg(const ValueList* args, size_t count, const char* warning) {
    ValuePtr s = FA::arg(args, 0);
    if (FA::argCount(args) != count || !s || !s->getBinaryStream() || (count > 1 && !FA::arg(args, 1))) {
        host::Log::warning(warning);
        return nullptr;
    }
    return s->getBinaryStream();
}

}  // namespace

ValuePtr FunctionAccessors::Function_createBinaryStream(ScriptThread*, const ValueList*) {
    return ScriptValue::makeStream(std::make_shared<ScriptBinaryStream>());
}

ValuePtr FunctionAccessors::Function_writeByte(ScriptThread*, const ValueList* args) {
    if (auto* s = streamArg(args, 2, "Function_writeByte: requires two arguments (stream and byte)"))
        s->WriteByte(static_cast<uint8_t>(static_cast<uint32_t>(arg(args, 1)->getIntValue()) & 0xFF));
    return nullptr;
}

ValuePtr FunctionAccessors::Function_writeInt(ScriptThread*, const ValueList* args) {
    if (auto* s = streamArg(args, 2, "Function_writeInt: requires two arguments (stream and va)"))
        s->WriteInt(arg(args, 1)->getIntValue());
    return nullptr;
}

ValuePtr FunctionAccessors::Function_writeFloat(ScriptThread*, const ValueList* args) {
    if (auto* s = streamArg(args, 2, "Function_writeFloat: requires two arguments (stream and va)"))
        s->WriteFloat(arg(args, 1)->getFloatValue());
    return nullptr;
}

ValuePtr FunctionAccessors::Function_writeStr(ScriptThread*, const ValueList* args) {
    if (auto* s = streamArg(args, 2, "Function_writeStr: requires two arguments (stream and va)"))
        s->WriteStr(arg(args, 1)->getStringValue());
    return nullptr;
}

ValuePtr FunctionAccessors::Function_seek(ScriptThread*, const ValueList* args) {
    if (auto* s = streamArg(args, 2, "Function_seek: requires two arguments (stream and va)"))
        s->seek(arg(args, 1)->getIntValue());
    return nullptr;
}

ValuePtr FunctionAccessors::Function_readByte(ScriptThread*, const ValueList* args) {
    auto* s = streamArg(args, 1, "Function_readByte: requires argument (stream)");
    return s ? num(static_cast<float>(s->ReadByte())) : nullptr;
}

ValuePtr FunctionAccessors::Function_readInt(ScriptThread*, const ValueList* args) {
    auto* s = streamArg(args, 1, "Function_readInt: requires argument (stream)");
    return s ? num(static_cast<float>(s->ReadInt())) : nullptr;
}

ValuePtr FunctionAccessors::Function_readFloat(ScriptThread*, const ValueList* args) {
    auto* s = streamArg(args, 1, "Function_readFloat: requires argument (stream)");
    return s ? num(s->ReadFloat()) : nullptr;
}

ValuePtr FunctionAccessors::Function_readStr(ScriptThread*, const ValueList* args) {
    auto* s = streamArg(args, 1, "Function_readStr: requires argument (stream)");
    return s ? ScriptValue::makeString(s->ReadStr()) : nullptr;
}

ValuePtr FunctionAccessors::Function_getSize(ScriptThread*, const ValueList* args) {
    ValuePtr v = arg(args, 0);
    if (!v) {
        host::Log::warning("Function_getSize: requires one argument (stream )");
        return nullptr;
    }
    if (v->getBinaryStream()) return num(static_cast<float>(v->getStreamSize()));
    if (v->isArray()) return num(static_cast<float>(v->getArraySize()));
    return nullptr;
}

ValuePtr FunctionAccessors::Function_getPosition(ScriptThread*, const ValueList* args) {
    ValuePtr v = arg(args, 0);
    if (!v) {
        host::Log::warning("Function_getPosition: requires one argument (stream or transform)");
        return nullptr;
    }
    if (v->getBinaryStream()) return num(static_cast<float>(v->getStreamPosition()));
    if (host::Transform* t = v->getTransform()) return ScriptValue::makeVector(t->position());
    return nullptr;
}

// ---- host facts ----

ValuePtr FunctionAccessors::Function_getVelderVersion(ScriptThread*, const ValueList*) {
    return ScriptValue::makeString(host::App::hostVersion());
}
ValuePtr FunctionAccessors::Function_getSystemLanguage(ScriptThread*, const ValueList*) {
    return ScriptValue::makeString(host::App::systemLanguage());
}
ValuePtr FunctionAccessors::Function_getProductName(ScriptThread*, const ValueList*) {
    return ScriptValue::makeString(host::App::productName());
}
ValuePtr FunctionAccessors::Function_getPlatform(ScriptThread*, const ValueList*) {
    return ScriptValue::makeString(host::App::platformName());
}
ValuePtr FunctionAccessors::Function_getVersion(ScriptThread*, const ValueList*) {
    return ScriptValue::makeString(host::App::version());
}
ValuePtr FunctionAccessors::Function_getStreamingAssetsPath(ScriptThread*, const ValueList*) {
    return ScriptValue::makeString(host::Paths::streamingAssetsFolder());
}

ValuePtr FunctionAccessors::Function_closeApplication(ScriptThread*, const ValueList*) {
    host::App::quit();  // content may end the game; the host logs it
    return nullptr;
}

// ---- downloads ----

ValuePtr FunctionAccessors::Function_downloadString(ScriptThread* call, const ValueList* args) {
    if (needsThread(call, "downloadString")) call->setupDownloadString(text(args, 0));
    return nullptr;
}

ValuePtr FunctionAccessors::Function_downloadTexture(ScriptThread* call, const ValueList* args) {
    if (needsThread(call, "downloadTexture")) call->setupDownloadTexture(text(args, 0));
    return nullptr;
}

ValuePtr FunctionAccessors::Function_downloadSprite(ScriptThread* call, const ValueList* args) {
    if (needsThread(call, "downloadSprite")) call->setupDownloadSprite(text(args, 0));
    return nullptr;
}

ValuePtr FunctionAccessors::Function_findString(ScriptThread*, const ValueList* args) {
    ScriptManager* m = ScriptManager::Singleton();
    return ScriptValue::makeString(m ? m->findDownloadedString(text(args, 0)) : std::string());
}

ValuePtr FunctionAccessors::Function_findTexture(ScriptThread*, const ValueList* args) {
    ScriptManager* m = ScriptManager::Singleton();
    auto h = std::make_shared<SVMObjectAccessor>();
    if (m) h->tex = m->findDownloadedTexture(text(args, 0));
    return ScriptValue::makeObject(h);
}

ValuePtr FunctionAccessors::Function_findSprite(ScriptThread*, const ValueList* args) {
    ScriptManager* m = ScriptManager::Singleton();
    auto h = std::make_shared<SVMObjectAccessor>();
    if (m) h->spr = m->findDownloadedSprite(text(args, 0));
    return ScriptValue::makeObject(h);
}

}  // namespace SVM
