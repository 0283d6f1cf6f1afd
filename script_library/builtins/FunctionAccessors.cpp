/*
 * Binds the script-visible names of the built-in functions to their C++ handlers and connects that
 * table to the script core. During static initialization the core is given the address of
 * g_adapter; calls made on the adapter go through api(), whose manager indexes the vector built by
 * list(), and end in the handler stored in the matching entry. The core can pass a name with a
 * call, or resolve the name once to a handle and call through that. Vector and index are
 * function-local statics, built on first use. Printed text takes a separate path, through one
 * replaceable sink.
 */
#include "script_library/builtins/FunctionAccessors.h"

#include <utility>

#include "host/core/Log.h"
#include "script/FunctionTable.h"
#include "script_library/builtins/FunctionAccessors_local.h"

namespace SVM {

namespace {

using FA = FunctionAccessors;

// Routes the core's built-in calls into the table.
class TableAdapter final : public FunctionTable {
public:
    // Resolves the name anew for this call: the manager looks it up, writes found and runs the
    // handler. found is passed on by reference, so the core sees exactly what the manager decided.
    ValuePtr callFunction(ScriptThread* call, const std::string& name, const ValueList* args,
                          bool& found) override {
        return FA::api().callFunction(call, name, args, found);
    }
    // First half of the two-step route. The handle is the address of an entry in the static vector
    // of list(), so it can be kept and used again, which spares the hash lookup on later calls. A
    // null handle means that the name is unknown or that its entry has an empty Func.
    const void* lookup(const std::string& name) override { return FA::api().find(name); }
    // Second half of the route: runs the handler behind a handle without searching again. There is
    // no found flag here, so the caller must have ruled out a null handle beforehand.
    ValuePtr callLooked(const void* handle, ScriptThread* call, const ValueList* args) override {
        // The handle has lost its type, so the cast is right only for a pointer that lookup()
        // returned, and it must name the same type that find() returns. Func needs no test because
        // find() does not hand out entries without a handler.
        return static_cast<const FA::FunctionAccessor*>(handle)->Func(call, args);
    }
    // Tells the core which of four array operations, if any, a handle stands for. The answer comes
    // from the handler's address and not from the script name, so a second name mapped to the same
    // handler in list() would get the same mark. The handle must not be null, since it is
    // dereferenced at once.
    Intrinsic intrinsic(const void* handle) override {
        // target() gives the stored callable only if its type matches exactly. Static functions
        // and Handler constants are both stored as a plain Handler pointer, so they are
        // recognized; a lambda with the same signature would run as well but give null here.
        const FA::Handler* target = static_cast<const FA::FunctionAccessor*>(handle)->Func.target<FA::Handler>();
        const FA::Handler f = target ? *target : nullptr;
        // Has to come before the comparisons: if f is null, a Handler constant that is null too
        // would compare equal and yield a wrong mark.
        if (!f) return Intrinsic::None;
        if (f == FA::Function_getArrayElement) return Intrinsic::ArrayGet;
        // setArrayElement and addToArrayEnd are Handler constants, while getArrayElement and
        // getSize are functions. The comparisons look alike because a function name turns into its
        // address.
        if (f == FA::Function_setArrayElement) return Intrinsic::ArraySet;
        if (f == FA::Function_addToArrayEnd) return Intrinsic::ArrayAppend;
        // Only the handler is known at this point, not the arguments, so the mark says nothing
        // about the type of value that a call to getSize will pass.
        if (f == FA::Function_getSize) return Intrinsic::ArraySize;
        return Intrinsic::None;
    }
};

// Stands above g_installed because namespace-scope objects in one source file are initialized in
// the order of their definitions. It must live as long as the core may call it, and it holds no
// data of its own; the state sits behind FA::api().
TableAdapter g_adapter;
// Shared by setPrintfSink and printfLine. It starts empty, so printfLine drops its text until a
// sink is set.
std::function<void(const std::string&)> g_printfSink;
// The comma expression is there for its side effect: setFunctionTable runs while this constant is
// initialized, and true is merely the value left to store. Evaluating the argument takes an
// address and does not build the table; that happens when a lookup or call first reaches
// FA::api().
[[maybe_unused]] const bool g_installed = (setFunctionTable(&g_adapter), true);

}  // namespace

// Replaces the current sink, so at most one is active. Passing an empty std::function removes it
// again.
void FunctionAccessors::setPrintfSink(std::function<void(const std::string&)> sink) {
    // The parameter is already this function's own object, so moving it avoids a second copy of
    // the callable and its captures.
    g_printfSink = std::move(sink);
}

void FunctionAccessors::printfLine(const std::string& text) {
    // Calling an empty std::function throws std::bad_function_call, so without the test a program
    // that sets no sink would fail at its first printed line. The text is passed on unchanged,
    // with no line break added.
    if (g_printfSink) g_printfSink(text);
}

ValuePtr FunctionAccessors::arg(const ValueList* args, size_t i) {
    // The null test has to come first, since args->size() is evaluated only when it passes. With
    // two arguments, i = 1 gives the second, while i = 2 fails 2 < 2 and gives null. Null can also
    // mean that the list holds null at that position; argCount() tells the two cases apart.
    return args && i < args->size() ? (*args)[i] : nullptr;
}

// Files the address of each entry under its name and does not copy the entries. The list must
// therefore outlive the manager and must not grow afterwards, as a reallocation would leave the
// pointers dangling. A further call with another list adds to the names already present.
void FunctionAccessors::FunctionAccessorManager::registerHandlers(const std::vector<FunctionAccessor>& list) {
    // f has to be a reference: with a copy, &f would be the address of a loop variable that is
    // gone after the pass.
    for (const FunctionAccessor& f : list) {
        // emplace does not overwrite. If a name comes twice, the earlier entry stays in use, the
        // later one cannot be reached by name, and the loop goes on with the remaining entries
        // after logging the error.
        if (!dict.emplace(f.name, &f).second)
            host::Log::error("FunctionAccessorManager: " + f.name + " registered twice");
    }
}

// Folds two cases into one null result, a name that is not in dict and an entry without a handler,
// so callers need a single test. Case counts: printf is found, Printf is not.
const FunctionAccessors::FunctionAccessor* FunctionAccessors::FunctionAccessorManager::find(
    const std::string& n) const {
    auto it = dict.find(n);
    // The end test must come first, because it->second may be read only for a real entry. Func is
    // empty when the entry was built from a null function pointer, which std::function treats as
    // having no target; calling it would throw.
    return it == dict.end() || !it->second->Func ? nullptr : it->second;
}

// One-step route from a name to its handler's result. For Printf, which is not in the table,
// find() gives null, bFound becomes false, no handler runs and the result is null.
ValuePtr FunctionAccessors::FunctionAccessorManager::callFunction(ScriptThread* call, const std::string& n,
                                                                  const ValueList* args, bool& bFound) const {
    const FunctionAccessor* f = find(n);
    // Written before the handler runs, so the flag is already right if the handler throws.
    bFound = f != nullptr;
    // call and args are handed on unchecked, null included, so testing them is left to the
    // handler.
    return f ? f->Func(call, args) : nullptr;
}

// The first column is the spelling that scripts must use. Several names can lead to one handler,
// as getScreenW and getScreenWidth both reach Function_getScreenWidth, and a number of names share
// builtins::noValue. A new entry needs a name that is not yet taken, and NAME_COUNT has to be
// raised with it.
const std::vector<FunctionAccessors::FunctionAccessor>& FunctionAccessors::list() {
    // Built once, at the first call. The entries copy the Handler constants at that moment: if the
    // first call came during static initialization, before a constant from another source file had
    // its value, the copied null would stay and find() would report that name as unknown. The
    // vector is const and so does not reallocate, which the pointers in dict and the core's
    // handles rely on.
    static const std::vector<FunctionAccessor> table = {
        {"delay_frames", FA::Function_delay_frames, ""},
        {"delay_ms", FA::Function_delay_ms, ""},
        {"delay_s", FA::Function_delay_s, ""},
        {"delay_seconds", FA::Function_delay_s, ""},
        {"printf", FA::Function_printf, ""},
        {"strContainsIgnoreCase", FA::Function_strContainsIgnoreCase, ""},
        {"containsIgnoreCase", FA::Function_strContainsIgnoreCase, ""},
        {"strlen", FA::Function_strlen, ""},
        {"contains", FA::Function_strContains, ""},
        {"strContains", FA::Function_strContains, ""},
        {"startsWith", FA::Function_startsWith, ""},
        {"startWith", FA::Function_startsWith, ""},
        {"addNotification", FA::Function_addNotification, ""},
        {"centerPrintRed", FA::Function_centerPrintRed, ""},
        {"centerPrint", FA::Function_centerPrint, ""},
        {"debugCenterPrint", FA::Function_debugCenterPrint, ""},
        {"centerPrintf", FA::Function_centerPrint, ""},
        {"addComponent", FA::Function_addComponent, ""},
        {"getComponent", FA::Function_getComponent, ""},
        {"createPlane", FA::Function_createPlane, ""},
        {"createSphere", FA::Function_createSphere, ""},
        {"createCube", FA::Function_createCube, ""},
        {"createCylinder", FA::Function_createCylinder, ""},
        {"createCapsule", FA::Function_createCapsule, ""},
        {"waitForGameReady", FA::Function_waitForGameReady, ""},
        {"isDebugBuild", FA::Function_isDebugBuild, ""},
        {"isReleaseBuild", FA::Function_isReleaseBuild, ""},
        {"create3DHintFor", FA::Function_create3DHintFor, ""},
        {"setMaterial", FA::Function_setMaterial, ""},
        {"getChildrenOf", FA::Function_getChildrenOf, ""},
        {"getChildCount", FA::Function_getChildCount, ""},
        {"getChild", FA::Function_getChild, ""},
        {"findGameObjectByName", FA::Function_findGameObjectByName, ""},
        {"findGameObjectsWithComponent", FA::Function_findGameObjectsWithComponent, ""},
        {"findPrefabByName", FA::Function_findPrefabByName, ""},
        {"findPrefabByNameAndInstantiate", FA::Function_findPrefabByNameAndInstantiate, ""},
        {"setScale", FA::Function_setScale, ""},
        {"startThread", FA::Function_startThread, ""},
        {"getKeyHold", FA::Function_getKeyHold, ""},
        {"waitForKeyDownEvent", FA::Function_waitForKeyDownEvent, ""},
        {"getMainCamera", FA::Function_getMainCamera, ""},
        {"getScreenWidth", FA::Function_getScreenWidth, ""},
        {"getScreenHeight", FA::Function_getScreenHeight, ""},
        {"getScreenW", FA::Function_getScreenWidth, ""},
        {"getScreenH", FA::Function_getScreenHeight, ""},
        {"toUpper", FA::Function_toUpper, ""},
        {"toLower", FA::Function_toLower, ""},
        {"setRandomItemsSpawnShowerEnabled", builtins::noValue, ""},
        {"setAutoGameEndingEnabled", builtins::noValue, ""},
        {"closeApplication", FA::Function_closeApplication, ""},
        {"createGameObject", FA::Function_createGameObject, ""},
        {"chooseRandomly", FA::Function_chooseRandomly, ""},
        {"randomizeArrayOrder", FA::Function_radomizeArrayOrder, ""},
        {"shuffleArray", FA::Function_radomizeArrayOrder, ""},
        {"setEulerAngles", FA::Function_setEulerAngles, ""},
        {"setPosition", FA::Function_setPosition, ""},
        {"setLocalPosition", FA::Function_setLocalPosition, ""},
        {"getObjectProperty", FA::Function_getObjectProperty, ""},
        {"setObjectProperty", FA::Function_setObjectProperty, ""},
        {"createCanvas", FA::Function_createCanvas, ""},
        {"createImageInCanvas", FA::Function_createImageInCanvas, ""},
        {"createTextInCanvas", FA::Function_createTextInCanvas, ""},
        {"setRectTransformSize", FA::Function_setRectTransformSize, ""},
        {"setRectTransformPivot", FA::Function_setRectTransformPivot, ""},
        {"setRectTransformAnchors", FA::Function_setRectTransformAnchors, ""},
        {"setRectTransformXY", FA::Function_setRectTransformXY, ""},
        {"setRectTransformLeftTopRightBottom", FA::Function_setRectTransformLeftTopRightBottom, ""},
        {"downloadSprite", FA::Function_downloadSprite,
         "this is blocking call, thread will wait for it to finish"},
        {"downloadTexture", FA::Function_downloadTexture,
         "this is blocking call, thread will wait for it to finish"},
        {"downloadString", FA::Function_downloadString,
         "this is blocking call, thread will wait for it to finish"},
        {"findSprite", FA::Function_findSprite,
         "the sprite must have been downloaded earlier by downloadSprite"},
        {"findTexture", FA::Function_findTexture,
         "the texture must have been downloaded earlier by downloadTexture"},
        {"findString", FA::Function_findString,
         "the text must have been downloaded earlier by downloadString"},
        {"findTextureInAssets", FA::Function_findTextureInAssets, "not used yet"},
        {"downloadAndShowBanner", FA::Function_downloadAndShowBanner, ""},
        {"setUIHintArrowVisible", FA::Function_setUIHintArrowVisible, ""},
        {"setUIHintArrowPosition", FA::Function_setUIHintArrowPosition, ""},
        {"setUIHintArrowText", FA::Function_setUIHintArrowText, ""},
        {"getMouseX", FA::Function_getMouseX, ""},
        {"getMouseY", FA::Function_getMouseY, ""},
        {"getMousePosition", FA::Function_getMousePosition, ""},
        {"setMaterialTiling", FA::Function_setMaterialTiling, ""},
        {"createMaterial", FA::Function_createMaterial, ""},
        {"screenPointToLocalPointInRectangle", FA::Function_screenPointToLocalPointInRectangle, ""},
        {"setGameObjectActive", FA::Function_setGameObjectActive, ""},
        {"createButtonInCanvas", FA::Function_createButtonInCanvas, ""},
        {"setTransformIdentity", FA::Function_setTransformIdentity, ""},
        {"setupButtonImageAndText", FA::Function_setupButtonImageAndText, ""},
        {"setButtonTextAlign", FA::Function_setButtonTextAlign, ""},
        {"setButtonTextSize", FA::Function_setButtonTextSize, ""},
        {"addLayoutElement", FA::Function_addLayoutElement, ""},
        {"addVerticalLayout", FA::Function_addVerticalLayout, ""},
        {"findChild", FA::Function_findChild, ""},
        {"findDeepChild", FA::Function_findDeepChild, ""},
        {"setAsFirstSibling", FA::Function_setAsFirstSibling, ""},
        {"setAsLastSibling", FA::Function_setAsLastSibling, ""},
        {"getDeltaTime", FA::Function_getDeltaTime, ""},
        {"getFixedDeltaTime", FA::Function_getFixedDeltaTime, ""},
        {"instantiate", FA::Function_instantiate, ""},
        {"destroyGameObject", FA::Function_destroyGameObject, ""},
        {"findFirstConstructableWithType", FA::Function_findFirstConstructableWithType, ""},
        {"rotateWorld", FA::Function_rotateWorld, ""},
        {"rotateSelf", FA::Function_rotateSelf, ""},
        {"addToEulerAngles", FA::Function_addToEulerAngles, ""},
        {"fileReadAllText", FA::Function_fileReadAllText, ""},
        {"findFirstWithComponent", FA::Function_findFirstWithComponent, ""},
        {"getFieldValue", FA::Function_getFieldValue, ""},
        {"setFieldValue", FA::Function_setFieldValue, ""},
        {"makeArray", FA::Function_makeArray, ""},
        {"alertAllArrayMembersAboutPlayer", FA::Function_alertAllArrayMembersAboutPlayer, ""},
        {"alertAboutPlayer", FA::Function_alertAboutPlayer, ""},
        {"removeDeadOrNullGameObjectsFromArray", FA::Function_removeDeadOrNullGameObjectsFromArray, ""},
        {"getArrayElement", FA::Function_getArrayElement, ""},
        {"setArrayElement", FA::Function_setArrayElement, ""},
        {"addToArrayEnd", FA::Function_addToArrayEnd, ""},
        {"addToArrayFront", FA::Function_addToArrayFront, ""},
        {"insertToArray", FA::Function_insertToArray, ""},
        {"abs", FA::Function_abs, ""},
        {"sqrt", FA::Function_sqrt, ""},
        {"sin", FA::Function_sin, ""},
        {"cos", FA::Function_cos, ""},
        {"asin", FA::Function_asin, ""},
        {"acos", FA::Function_acos, ""},
        {"atan", FA::Function_Atan, ""},
        {"atan2", FA::Function_Atan2, ""},
        {"deg2rad", FA::Function_deg2rad, ""},
        {"rad2deg", FA::Function_rad2deg, ""},
        {"addOrGetRigidbody", FA::Function_addOrGetRigidbody, ""},
        {"randomVector3OnUnitSphere", FA::Function_randomVector3OnUnitSphere, ""},
        {"randomVector3InsideUnitSphere", FA::Function_randomVector3InsideUnitSphere, ""},
        {"randomVector2InsideUnitCircle", FA::Function_randomVector2InsideUnitCircle, ""},
        {"randomRange", FA::Function_randomRange, ""},
        {"randomRangeInteger", FA::Function_randomRangeInteger, ""},
        {"setPlayerPrefsString", FA::Function_setPlayerPrefsString, ""},
        {"getPlayerPrefsString", FA::Function_getPlayerPrefsString, ""},
        {"makeVec3", FA::Function_makeVec3, ""},
        {"inverseTransformPoint", FA::Function_inverseTransformPoint, ""},
        {"transformPoint", FA::Function_transformPoint, ""},
        {"inverseTransformDirection", FA::Function_inverseTransformDirection, ""},
        {"transformDirection", FA::Function_transformDirection, ""},
        {"inverseTransformVector", FA::Function_inverseTransformVector, ""},
        {"transformVector", FA::Function_transformVector, ""},
        {"lookAt", FA::Function_lookAt, ""},
        {"translateSelf", FA::Function_translateSelf, ""},
        {"translateWorld", FA::Function_translateWorld, ""},
        {"translate", FA::Function_translate, ""},
        {"sendMessage", FA::Function_sendMessage, ""},
        {"sendMessageUpwards", FA::Function_sendMessageUpwards, ""},
        {"getSibilingIndex", FA::Function_getSibilingIndex, ""},
        {"findGameObjectsWithTag", FA::Function_findGameObjectsWithTag, ""},
        {"findGameObjects", FA::Function_findGameObjects, ""},
        {"isPlayer", FA::Function_isPlayer, ""},
        {"distanceBetween", FA::Function_distanceBetween, ""},
        {"setItemCount", FA::Function_setItemCount, ""},
        {"rotateTowardsLocalEulerAngles", FA::Function_rotateTowardsLocalEulerAngles, ""},
        {"moveTowardsPosition", FA::Function_moveTowardsPosition, ""},
        {"findCraftMenuItemEntry", FA::Function_findCraftMenuItemEntry, ""},
        {"setPlayerUsageLocked", FA::Function_setPlayerUsageLocked, ""},
        {"setColliderEnabled", FA::Function_setColliderEnabled, ""},
        {"makeSureHasConvexMeshCollider", FA::Function_makeSureHasConvexMeshCollider, ""},
        {"isActiveInHierarchy", FA::Function_isActiveInHierarchy, ""},
        {"isGameObject", FA::Function_isGameObject, ""},
        {"setOnBulletHit", FA::Function_setOnBulletHit, ""},
        {"setOnDeath", FA::Function_setOnDeath, ""},
        {"createExplosion", builtins::noValue, ""},
        {"setComponentEnabled", FA::Function_setComponentEnabled, ""},
        {"setColliderTriggerFlag", FA::Function_setColliderTriggerFlag, ""},
        {"setGameMode", builtins::noValue, ""},
        {"beginPatrol", FA::Function_beginPatrol, ""},
        {"aimAt", FA::Function_aimAt, ""},
        {"aimAtWithRaycast", FA::Function_aimAtWithRaycast, ""},
        {"aimAndFireAt", FA::Function_aimAndFireAt, ""},
        {"doFire", FA::Function_doFire, ""},
        {"isAlive", FA::Function_isAlive, ""},
        {"setNickName", FA::Function_setNickName, ""},
        {"playLoopAnim", FA::Function_playLoopAnim, ""},
        {"startWalkPath", FA::Function_startWalkPath, ""},
        {"setOnPathDone", FA::Function_setOnPathDone, ""},
        {"givePlayerItem", FA::Function_givePlayerItem, ""},
        {"getPlayerItemCount", FA::Function_getPlayerItemCount, ""},
        {"addItemToContainer", FA::Function_addItemToContainer, ""},
        {"clearContainer", FA::Function_clearContainer, ""},
        {"breakpoint", FA::Function_breakpoint, ""},
        {"destroyLinkedHealthBar", FA::Function_destroyLinkedHealthBar, ""},
        {"createHealthBar3D", builtins::noValue, ""},
        {"linkHealthBar3D", FA::Function_linkHealthBar3D, ""},
        {"setOnDamageTaken", FA::Function_setOnDamageTaken, ""},
        {"setupBehaviourPickupItem", FA::Function_setupBehaviourPickupItem, ""},
        {"setupBehaviourAttackLocalPlayer", FA::Function_setupBehaviourAttackLocalPlayer, ""},
        {"setupBehaviourStayHere", FA::Function_setupBehaviourStayHere, ""},
        {"setupBehaviourSitting", FA::Function_setupBehaviourSitting, ""},
        {"spawnCharacterAt", FA::Function_spawnCharacterAt, ""},
        {"spawnWeapon", FA::Function_spawnWeapon, ""},
        {"setWeapon", FA::Function_setWeapon, ""},
        {"hasWeapon", FA::Function_hasWeapon, ""},
        {"setCanTakeOrdersFromPlayer", FA::Function_setCanTakeOrdersFromPlayer, ""},
        {"setTeam", FA::Function_setTeam, ""},
        {"getLocalPlayer", FA::Function_getLocalPlayer, ""},
        {"getTeam", FA::Function_getTeam, ""},
        {"setOnPlayerEnter", FA::Function_setOnPlayerEnter, ""},
        {"setOnPlayerUse", FA::Function_setOnPlayerUse, ""},
        {"setOnPlayerUIAction", FA::Function_setOnPlayerUIAction, ""},
        {"findHotbarItemByName", FA::Function_findHotbarItemByName, ""},
        {"disableAI", FA::Function_disableAI, ""},
        {"enableAI", FA::Function_enableAI, ""},
        {"setUITargetVisible", FA::Function_setUITargetVisible, ""},
        {"setUITarget", FA::Function_setUITarget, ""},
        {"waitForRotationDone", FA::Function_waitForRotationDone, ""},
        {"waitForMoveDone", FA::Function_waitForMoveDone, ""},
        {"waitForAimDone", FA::Function_waitForAimDone, ""},
        {"waitForBehaviourDone", FA::Function_waitForBehaviourDone, ""},
        {"setHealth", FA::Function_setHealth, ""},
        {"startDrivePath", FA::Function_startDrivePath, ""},
        {"spawnVehicle", FA::Function_spawnVehicle, ""},
        {"getItemType", FA::Function_getItemType, ""},
        {"getItemLabel", FA::Function_getItemLabel, ""},
        {"setPickUpHandler", FA::Function_setPickUpHandler, ""},
        {"setOnPlayerActiveItemChange", FA::Function_setOnPlayerActiveItemChange, ""},
        {"setOnPlayerBuild", FA::Function_setOnPlayerBuild, ""},
        {"activateCinematicCamera", FA::Function_activateCinematicCamera, ""},
        {"disableCinematic", FA::Function_disableCinematic, ""},
        {"setCinematicText", FA::Function_setCinematicText, ""},
        {"setCinematicSkipButtonDelay", FA::Function_setCinematicSkipButtonDelay, ""},
        {"waitForCinematicSkip", FA::Function_waitForCinematicSkip, ""},
        {"waitForMessageBoxClose", FA::Function_waitForMessageBoxClose, ""},
        {"showRestartOrExitDialogBox", builtins::noValue, ""},
        {"showInfoBox", builtins::noValue, ""},
        {"exitToMainMenu", builtins::noValue, ""},
        {"createBinaryStream", FA::Function_createBinaryStream, ""},
        {"writeByte", FA::Function_writeByte, ""},
        {"writeFloat", FA::Function_writeFloat, ""},
        {"writeInt", FA::Function_writeInt, ""},
        {"writeStr", FA::Function_writeStr, ""},
        {"seek", FA::Function_seek, ""},
        {"getSize", FA::Function_getSize, ""},
        {"getPosition", FA::Function_getPosition, ""},
        {"readByte", FA::Function_readByte, ""},
        {"readInt", FA::Function_readInt, ""},
        {"readFloat", FA::Function_readFloat, ""},
        {"readStr", FA::Function_readStr, ""},
        {"udpSendTo", FA::Function_udpSendTo, ""},
        {"getVelderVersion", FA::Function_getVelderVersion, ""},
        {"getSystemLanguage", FA::Function_getSystemLanguage, ""},
        {"getProductName", FA::Function_getProductName, ""},
        {"getPlatform", FA::Function_getPlatform, ""},
        {"getVersion", FA::Function_getVersion, ""},
        {"getStreamingAssetsPath", FA::Function_getStreamingAssetsPath, ""},
        {"getBuildNumber", FA::Function_getBuildNumber, ""},
        {"instantiateGameObjectFromBundle", FA::Function_instantiateGameObjectFromBundle, ""},
        {"getGoldCount", FA::Function_getGold, ""},
        {"getGold", FA::Function_getGold, ""},
        {"tryTakeGold", FA::Function_tryTakeGold, ""},
        {"giveGold", FA::Function_giveGold, ""},
    };
    // Goes out by reference: a copy would hold its entries at other addresses, and a manager built
    // from a temporary copy would point to destroyed ones.
    return table;
}

// One manager serves all callers, so a name resolves to the same entry for each of them, and
// duplicates in the table are reported once, when the manager is built.
const FunctionAccessors::FunctionAccessorManager& FunctionAccessors::api() {
    // list() finishes before the manager does, and statics are destroyed in reverse order, so at
    // exit the manager goes first and its pointers do not outlast the entries.
    static const FunctionAccessorManager manager(list());
    return manager;
}

}  // namespace SVM
