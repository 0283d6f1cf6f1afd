// The table of built-in script functions: 253 names in a fixed order, each with one handler.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/ScriptThread.h"
#include "script/ScriptValue.h"

namespace SVM {

class FunctionAccessors {
public:
    static constexpr size_t NAME_COUNT = 253;

    struct FunctionAccessor {
        // call is null at parse time; args is null for a call written without arguments.
        using DelegateFunction = std::function<ValuePtr(ScriptThread* call, const ValueList* args)>;
        FunctionAccessor(std::string n, DelegateFunction f, const char* /*description*/)
            : name(std::move(n)), Func(std::move(f)) {}
        std::string name;
        DelegateFunction Func;
    };

    class FunctionAccessorManager {
    public:
        explicit FunctionAccessorManager(const std::vector<FunctionAccessor>& list) {
            registerHandlers(list);
        }
        void registerHandlers(const std::vector<FunctionAccessor>& list);
        ValuePtr callFunction(ScriptThread* call, const std::string& n, const ValueList* args,
                              bool& bFound) const;

    private:
        std::unordered_map<std::string, const FunctionAccessor*> dict;  // exact, case-sensitive names
    };

    static const std::vector<FunctionAccessor>& list();  // built on first use, never changed
    static const FunctionAccessorManager& api();

    // printf lines also go here when set (the command-line runner prints them).
    static void setPrintfSink(std::function<void(const std::string&)> sink);

    // Argument position i, or none when the list is absent or shorter: handlers never index past it.
    static ValuePtr arg(const ValueList* args, size_t i);
    static size_t argCount(const ValueList* args) { return args ? args->size() : 0; }

    // Waits, threads, diagnostics and host facts
    static ValuePtr Function_delay_frames(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_delay_ms(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_delay_s(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_waitForGameReady(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_waitForCinematicSkip(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_waitForMessageBoxClose(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_waitForAimDone(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_waitForMoveDone(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_waitForBehaviourDone(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_waitForRotationDone(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_waitForKeyDownEvent(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getKeyHold(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getMouseX(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getMouseY(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getMousePosition(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_startThread(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_printf(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_breakpoint(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_centerPrint(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_centerPrintRed(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_debugCenterPrint(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_addNotification(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getDeltaTime(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getFixedDeltaTime(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getScreenWidth(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getScreenHeight(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_isDebugBuild(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_isReleaseBuild(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getBuildNumber(ScriptThread* call, const ValueList* args);

    // Numbers, random values, texts and arrays
    static ValuePtr Function_abs(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_sqrt(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_sin(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_cos(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_asin(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_acos(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_Atan(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_Atan2(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_deg2rad(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_rad2deg(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_makeVec3(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_randomRange(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_randomRangeInteger(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_randomVector3OnUnitSphere(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_randomVector3InsideUnitSphere(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_randomVector2InsideUnitCircle(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_chooseRandomly(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_strlen(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_strContains(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_strContainsIgnoreCase(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_startsWith(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_toUpper(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_toLower(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_makeArray(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getArrayElement(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_setArrayElement(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_addToArrayEnd(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_addToArrayFront(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_insertToArray(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_radomizeArrayOrder(ScriptThread* call, const ValueList* args);

    // Host facts
    static ValuePtr Function_getVelderVersion(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getSystemLanguage(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getProductName(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getPlatform(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getVersion(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getStreamingAssetsPath(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_closeApplication(ScriptThread* call, const ValueList* args);

    // Downloads
    static ValuePtr Function_downloadString(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_downloadTexture(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_downloadSprite(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_findString(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_findTexture(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_findSprite(ScriptThread* call, const ValueList* args);

    // Binary streams
    static ValuePtr Function_createBinaryStream(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_writeByte(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_writeInt(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_writeFloat(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_writeStr(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_seek(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_readByte(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_readInt(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_readFloat(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_readStr(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getSize(ScriptThread* call, const ValueList* args);
    static ValuePtr Function_getPosition(ScriptThread* call, const ValueList* args);
};

}  // namespace SVM
