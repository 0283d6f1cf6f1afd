// The table of built-in script functions: 253 names in a fixed order, each with one handler.
// Handlers live by family: ThreadBuiltins.cpp (waits, threads, diagnostics, host facts),
// NumberBuiltins.cpp (numbers, random values, texts, arrays), StreamBuiltins.cpp (streams,
// downloads), SceneBuiltins.cpp (scene objects, children, properties, messages, materials),
// TransformBuiltins.cpp (placing, turning and measuring objects) and GameBuiltins.cpp (the
// names of the game's own systems, which only check their arguments). Same-shaped
// handlers are instances of the adapters in FunctionAccessors_local.h.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/ScriptThread.h"
#include "script/ScriptValue.h"

namespace SVM {

// Used without an object, since its functions and data are static. To add a script function,
// declare its handler here, define it and give it an entry in list(); without the entry, find()
// does not know the name. Handlers come in two forms, static functions and Handler constants,
// which the table treats alike.
class FunctionAccessors {
public:
    // Written by hand, not computed. It equals the number of entries in list(), aliases included:
    // getGold and getGoldCount share a handler but count as two. Neither list() nor
    // registerHandlers compares against it, so it has to be changed together with the table.
    static constexpr size_t NAME_COUNT = 253;

    // call is null at parse time; args is null for a call written without arguments.
    using Handler = ValuePtr (*)(ScriptThread* call, const ValueList* args);

    // One row of the table. The manager and the core's handles refer to rows by address, so a row
    // must stay where it is once it has been registered.
    struct FunctionAccessor {
        using DelegateFunction = std::function<ValuePtr(ScriptThread* call, const ValueList* args)>;
        // Both values are taken by value and moved into the members, so a literal and a function
        // pointer are converted only once. The third parameter has no name and is dropped: the
        // notes in list() help a reader of the table but cannot be queried at run time.
        FunctionAccessor(std::string n, DelegateFunction f, const char* /*description*/)
            : name(std::move(n)), Func(std::move(f)) {}
        // dict keeps its own copy of this string as the key, so changing the name after
        // registration would not change the lookup.
        std::string name;
        // Keep a plain Handler in here for functions that TableAdapter::intrinsic has to
        // recognize; other callables run just as well but get no mark. Can be empty, and find()
        // then hides the row.
        DelegateFunction Func;
    };

    // Index from names to rows. It owns none of the rows, so it is usable only while the list it
    // was built from is alive and unmoved.
    class FunctionAccessorManager {
    public:
        // Inside this constructor, list is the parameter and hides FunctionAccessors::list(). A
        // temporary passed here would leave dict with dangling pointers once the statement ends;
        // api() passes the static vector instead.
        explicit FunctionAccessorManager(const std::vector<FunctionAccessor>& list) {
            registerHandlers(list);
        }
        // Not const, unlike the lookups, so it cannot be called through the reference that api()
        // returns. Names already present win over new ones.
        void registerHandlers(const std::vector<FunctionAccessor>& list);
        // bFound is overwritten on both paths, so the caller need not preset it. It is the value
        // to test, because a null result alone does not prove that the name is missing.
        ValuePtr callFunction(ScriptThread* call, const std::string& n, const ValueList* args,
                              bool& bFound) const;
        // The pointer leads into the registered list, which keeps ownership, so the caller must
        // not delete it. It may be kept for later calls, which is what TableAdapter::lookup builds
        // on. Null also stands for a row with an empty Func.
        const FunctionAccessor* find(const std::string& n) const;  // none for an unknown name

    private:
        // Being unordered, it does not keep the fixed order of the table; that order can be read
        // only from list().
        std::unordered_map<std::string, const FunctionAccessor*> dict;  // exact, case-sensitive names
    };

    // Gives the same vector on each call, so the address of a row can serve as a lasting identity
    // for its function.
    static const std::vector<FunctionAccessor>& list();  // built on first use, never changed
    // The first call also builds the vector and the index. It belongs after static initialization,
    // when the Handler constants below have their values, because the rows copy them.
    static const FunctionAccessorManager& api();

    // printf lines also go here when set (the command-line runner prints them).
    static void setPrintfSink(std::function<void(const std::string&)> sink);
    static void printfLine(const std::string& text);  // to the sink, when one is set

    // Argument position i, or none when the list is absent or shorter: handlers never index past it.
    static ValuePtr arg(const ValueList* args, size_t i);
    // Null and an empty list both count as zero. With three arguments, arg() reads positions 0 to
    // 2 from the list, so a null there was in the list itself, while position 3 is null because it
    // is missing.
    static size_t argCount(const ValueList* args) { return args ? args->size() : 0; }

    // Waits, threads, diagnostics and host facts
    static ValuePtr Function_delay_frames(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_delay_ms(ScriptThread* call, const ValueList* args);
    // Two script names lead here, delay_s and delay_seconds, so a change to the arguments it
    // accepts affects both.
    static ValuePtr Function_delay_s(ScriptThread* call, const ValueList* args);
    // A Handler constant is a pointer and not a function: its definition chooses the function it
    // points to. It is called and listed with the same syntax as the others, but it must have its
    // value before list() first runs.
    static const Handler Function_waitForGameReady;
    static const Handler Function_waitForCinematicSkip;
    static const Handler Function_waitForMessageBoxClose;
    static const Handler Function_waitForAimDone;
    static const Handler Function_waitForMoveDone;
    static const Handler Function_waitForBehaviourDone;
    static const Handler Function_waitForRotationDone;
    // Unlike the waits above, this is a function itself and not a pointer to one. In list() both
    // forms end up as the same stored type.
    static ValuePtr Function_waitForKeyDownEvent(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getKeyHold(ScriptThread* call, const ValueList* args);
    static const Handler Function_getMouseX;
    static const Handler Function_getMouseY;
    static ValuePtr Function_getMousePosition(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_startThread(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_printf(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_breakpoint(ScriptThread* call, const ValueList* args);
    // Serves centerPrint and centerPrintf. centerPrintRed and debugCenterPrint have members of
    // their own, so check their definitions before expecting a change here to reach them.
    static ValuePtr Function_centerPrint(ScriptThread* call, const ValueList* args);
    static const Handler Function_centerPrintRed;
    static const Handler Function_debugCenterPrint;
    static const Handler Function_addNotification;
    static const Handler Function_getDeltaTime;
    static const Handler Function_getFixedDeltaTime;
    // Listed as getScreenW too, and the height below as getScreenH. The short names are rows of
    // their own, so removing one form leaves the other working.
    static const Handler Function_getScreenWidth;
    static const Handler Function_getScreenHeight;
    static const Handler Function_isDebugBuild;
    static const Handler Function_isReleaseBuild;
    static const Handler Function_getBuildNumber;
    static const Handler Function_getVelderVersion;
    static const Handler Function_getSystemLanguage;
    static const Handler Function_getProductName;
    static const Handler Function_getPlatform;
    static const Handler Function_getVersion;
    static const Handler Function_getStreamingAssetsPath;
    // closeApplication has its own handler, whereas exitToMainMenu is listed with
    // builtins::noValue and so has no member in this class.
    static ValuePtr Function_closeApplication(ScriptThread* call, const ValueList* args);

    // Numbers, random values, texts and arrays
    static const Handler Function_abs;
    static const Handler Function_sqrt;
    static const Handler Function_sin;
    static const Handler Function_cos;
    static const Handler Function_asin;
    static const Handler Function_acos;
    // The capital A, here and in Atan2, belongs to the C++ names only. The table lists atan and
    // atan2, and since names match exactly, a script that writes Atan finds nothing.
    static const Handler Function_Atan;
    static ValuePtr Function_Atan2(ScriptThread* call, const ValueList* args);
    static const Handler Function_deg2rad;
    static const Handler Function_rad2deg;
    static ValuePtr Function_makeVec3(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_randomRange(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_randomRangeInteger(ScriptThread* call, const ValueList* args);
    static const Handler Function_randomVector3OnUnitSphere;
    static const Handler Function_randomVector3InsideUnitSphere;
    static const Handler Function_randomVector2InsideUnitCircle;
    static ValuePtr Function_chooseRandomly(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_strlen(ScriptThread* call, const ValueList* args);
    // This and the next two have two script names each: contains and strContains,
    // containsIgnoreCase and strContainsIgnoreCase, startsWith and startWith. What one handler
    // accepts or returns therefore changes for both of its names.
    static const Handler Function_strContains;
    static const Handler Function_strContainsIgnoreCase;
    static const Handler Function_startsWith;
    static const Handler Function_toUpper;
    static const Handler Function_toLower;
    static ValuePtr Function_makeArray(ScriptThread* call, const ValueList* args);
    // TableAdapter::intrinsic compares a row's pointer with this function to mark it as ArrayGet.
    // If the row in list() were given another handler, the mark would be lost unless intrinsic
    // changed with it.
    static ValuePtr Function_getArrayElement(ScriptThread* call, const ValueList* args);
    // Compared by value in intrinsic, like addToArrayEnd. The two constants must hold different
    // functions: the test for ArraySet comes first and would otherwise claim rows meant for
    // ArrayAppend.
    static const Handler Function_setArrayElement;
    static const Handler Function_addToArrayEnd;
    // Not among the handlers that intrinsic tests for, and neither is insertToArray, so the core
    // gets Intrinsic::None for both and has only the ordinary call.
    static const Handler Function_addToArrayFront;
    static const Handler Function_insertToArray;
    // This spelling matters only inside the C++ code. Scripts reach the handler as
    // randomizeArrayOrder or shuffleArray, so renaming the member would mean editing two rows of
    // the table but no script.
    static ValuePtr Function_radomizeArrayOrder(ScriptThread* call, const ValueList* args);

    // Binary streams and downloads
    static ValuePtr Function_createBinaryStream(ScriptThread* call, const ValueList* args);
    static const Handler Function_writeByte;
    static const Handler Function_writeInt;
    static const Handler Function_writeFloat;
    static const Handler Function_writeStr;
    // Script names share one flat table without family prefixes, so seek, getSize and getPosition
    // are taken for all families. A second row under such a name would be logged and then ignored.
    static const Handler Function_seek;
    static const Handler Function_readByte;
    static const Handler Function_readInt;
    static const Handler Function_readFloat;
    static const Handler Function_readStr;
    // Also tested in TableAdapter::intrinsic, which reports it as ArraySize, so a new meaning for
    // this handler or a replacement in list() has to be matched there.
    static ValuePtr Function_getSize(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getPosition(ScriptThread* call, const ValueList* args);
    // The rows of the three downloads note that the script thread waits for the result. The table
    // drops that note and enforces nothing, so the waiting has to come from the handlers
    // themselves.
    static const Handler Function_downloadString;
    static const Handler Function_downloadTexture;
    static const Handler Function_downloadSprite;
    // By the notes in list(), a find call expects an earlier download of the same kind: findString
    // after downloadString, findTexture after downloadTexture, findSprite after downloadSprite.
    // The table does not check this order.
    static ValuePtr Function_findString(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_findTexture(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_findSprite(ScriptThread* call, const ValueList* args);

    // Transforms
    static const Handler Function_setPosition;
    static const Handler Function_setEulerAngles;
    static const Handler Function_setLocalPosition;
    static ValuePtr Function_setScale(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setTransformIdentity(ScriptThread* call, const ValueList* args);
    static const Handler Function_setAsFirstSibling;
    static const Handler Function_setAsLastSibling;
    // Here the spelling is part of the script interface as well: the row is listed as
    // getSibilingIndex, so a different spelling in the table would break scripts that use the
    // name.
    static ValuePtr Function_getSibilingIndex(ScriptThread* call, const ValueList* args);
    // translate, translateSelf and translateWorld are three rows with three members; the plain
    // name is not listed as an alias of either of the others.
    static ValuePtr Function_translate(ScriptThread* call, const ValueList* args);
    static const Handler Function_translateSelf;
    static const Handler Function_translateWorld;
    static const Handler Function_rotateSelf;
    static const Handler Function_rotateWorld;
    static ValuePtr Function_addToEulerAngles(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_lookAt(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_moveTowardsPosition(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_rotateTowardsLocalEulerAngles(ScriptThread* call, const ValueList* args);
    static const Handler Function_transformPoint;
    static const Handler Function_inverseTransformPoint;
    static const Handler Function_transformDirection;
    static const Handler Function_inverseTransformDirection;
    static const Handler Function_transformVector;
    static const Handler Function_inverseTransformVector;
    static ValuePtr Function_distanceBetween(ScriptThread* call, const ValueList* args);
    // Scene objects, components and materials
    static ValuePtr Function_createGameObject(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_instantiate(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_findPrefabByNameAndInstantiate(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_destroyGameObject(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_findGameObjectByName(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_findGameObjects(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_findGameObjectsWithTag(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_findFirstConstructableWithType(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_findPrefabByName(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getChildrenOf(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getChildCount(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getChild(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getMainCamera(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_isGameObject(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_isActiveInHierarchy(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getComponent(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_makeSureHasConvexMeshCollider(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setGameObjectActive(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getObjectProperty(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setObjectProperty(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setMaterial(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_createMaterial(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_addComponent(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_addOrGetRigidbody(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setComponentEnabled(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setColliderEnabled(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setColliderTriggerFlag(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_findGameObjectsWithComponent(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_findFirstWithComponent(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setMaterialTiling(ScriptThread* call, const ValueList* args);
    static const Handler Function_createSphere;
    static const Handler Function_createCapsule;
    static const Handler Function_createCylinder;
    static const Handler Function_createCube;
    static const Handler Function_createPlane;
    static const Handler Function_findChild;
    static const Handler Function_findDeepChild;
    static const Handler Function_sendMessage;
    static const Handler Function_sendMessageUpwards;
    // Characters, items, money and game events (checks and fixed answers only)
    static ValuePtr Function_doFire(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setupBehaviourAttackLocalPlayer(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setupBehaviourStayHere(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setItemCount(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_alertAboutPlayer(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_isAlive(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getTeam(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getLocalPlayer(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getPlayerItemCount(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_findCraftMenuItemEntry(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_findHotbarItemByName(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_spawnCharacterAt(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_spawnVehicle(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_spawnWeapon(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_addItemToContainer(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_clearContainer(ScriptThread* call, const ValueList* args);
    // Listed as getGold and as getGoldCount, so both names run the same code.
    static ValuePtr Function_getGold(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_giveGold(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_tryTakeGold(ScriptThread* call, const ValueList* args);
    // A function, where the other setOn handlers of this family are Handler constants. The table
    // makes no difference between them, but the address of this one does not depend on the order
    // of static initialization.
    static ValuePtr Function_setOnPlayerUIAction(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_removeDeadOrNullGameObjectsFromArray(ScriptThread* call, const ValueList* args);
    // Being const, this pointer and those that follow must be given their functions where they are
    // defined and cannot be switched later, so the copies in the table cannot fall out of step
    // with them.
    static const Handler Function_beginPatrol;
    static const Handler Function_aimAt;
    static const Handler Function_aimAtWithRaycast;
    static const Handler Function_aimAndFireAt;
    static const Handler Function_setNickName;
    static const Handler Function_playLoopAnim;
    static const Handler Function_startWalkPath;
    static const Handler Function_startDrivePath;
    static const Handler Function_setTeam;
    static const Handler Function_givePlayerItem;
    static const Handler Function_setupBehaviourSitting;
    static const Handler Function_setupBehaviourPickupItem;
    static const Handler Function_enableAI;
    static const Handler Function_disableAI;
    static const Handler Function_setHealth;
    static const Handler Function_setCanTakeOrdersFromPlayer;
    static const Handler Function_setWeapon;
    static const Handler Function_setPlayerUsageLocked;
    static const Handler Function_alertAllArrayMembersAboutPlayer;
    static const Handler Function_isPlayer;
    static const Handler Function_hasWeapon;
    static const Handler Function_getItemType;
    static const Handler Function_getItemLabel;
    static const Handler Function_setOnBulletHit;
    static const Handler Function_setOnDeath;
    static const Handler Function_setOnDamageTaken;
    static const Handler Function_setOnPathDone;
    static const Handler Function_setOnPlayerEnter;
    static const Handler Function_setOnPlayerUse;
    static const Handler Function_setPickUpHandler;
    static const Handler Function_setOnPlayerBuild;
    static const Handler Function_setOnPlayerActiveItemChange;

    // Canvas user interface
    static ValuePtr Function_createCanvas(ScriptThread* call, const ValueList* args);
    // Do not add an overload under one of these names: list() passes the bare name to a
    // std::function parameter, and an overloaded name cannot be converted there without a cast.
    static ValuePtr Function_createImageInCanvas(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_createTextInCanvas(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_createButtonInCanvas(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setupButtonImageAndText(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setButtonTextAlign(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setButtonTextSize(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_addVerticalLayout(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_addLayoutElement(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setRectTransformSize(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setRectTransformPivot(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setRectTransformAnchors(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setRectTransformXY(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setRectTransformLeftTopRightBottom(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_screenPointToLocalPointInRectangle(ScriptThread* call, const ValueList* args);

    // Cinematics, hints and game flow
    static ValuePtr Function_activateCinematicCamera(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_disableCinematic(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setCinematicText(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setCinematicSkipButtonDelay(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setUIHintArrowText(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setUIHintArrowPosition(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setUIHintArrowVisible(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setUITarget(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setUITargetVisible(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_create3DHintFor(ScriptThread* call, const ValueList* args);
    // Linking and destroying a bar have handlers of their own, while createHealthBar3D is listed
    // with builtins::noValue and is therefore not declared here.
    static ValuePtr Function_linkHealthBar3D(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_destroyLinkedHealthBar(ScriptThread* call, const ValueList* args);

    // Datagrams, preferences, files, textures and packages
    static ValuePtr Function_udpSendTo(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setPlayerPrefsString(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getPlayerPrefsString(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_fileReadAllText(ScriptThread* call, const ValueList* args);
    // The text "not used yet" in its row has no effect. The row is registered like the others, so
    // a script that calls the name does reach this handler.
    static ValuePtr Function_findTextureInAssets(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_instantiateGameObjectFromBundle(ScriptThread* call, const ValueList* args);
    // Its row carries no note about blocking, unlike those of downloadString, downloadTexture and
    // downloadSprite, so look at the definition before relying on either behaviour.
    static ValuePtr Function_downloadAndShowBanner(ScriptThread* call, const ValueList* args);

    // Component fields by name
    static ValuePtr Function_getFieldValue(ScriptThread* call, const ValueList* args);
    // Has a return value like the getter because the rows hold a single signature. A handler with
    // nothing to report can return null, and callFunction still sets bFound to true for it.
    static ValuePtr Function_setFieldValue(ScriptThread* call, const ValueList* args);
};


}  // namespace SVM
