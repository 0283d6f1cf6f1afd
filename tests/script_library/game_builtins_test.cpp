/*
 * Checks the game-related built-ins through tables of script calls. Each call is evaluated in a
 * scene of its own, and both the text form of its result and its complete log output are compared.
 * With valid arguments the calls log nothing and give a neutral answer or no value; bad arguments
 * are reported in one line. To cover another case, add a row with the exact message.
 */
#include <gtest/gtest.h>

#include "tests/script_library/HandleScene.h"

using scripttest::Scene;

namespace {

// One row: a call and everything it may show. A null logged means that the call must stay silent,
// and level is then ignored. Most rows expect a warning, so that is the default, and only rows
// with errors name a level.
struct Line {
    const char* call;
    const char* expected;  // the text form of the result, "<no value>" for none
    const char* logged;    // the one line logged, or none
    host::LogLevel level = host::LogLevel::Warning;
};

// Evaluates the rows independently of each other, so their order carries no meaning and a failing
// row does not stop the rest.
void runLines(const std::vector<Line>& lines) {
    for (const Line& l : lines) {
        // A new scene for each row keeps changes made by one call out of the next. The capture
        // opens after it, so lines logged while the scene is built are not counted.
        Scene s;
        host::LogCapture log;
        // Result and log are checked separately, since some calls give a value and a warning at
        // once.
        EXPECT_EQ(Scene::printed(s.eval(l.call)), l.expected) << l.call;
        if (l.logged) {
            EXPECT_TRUE(log.contains(l.level, l.logged)) << l.call << ": missing \"" << l.logged << "\"";
            // The count covers all levels, so a second message fails the row even when the
            // expected one is present.
            EXPECT_EQ(log.lines().size(), 1u) << l.call << ": one line";
        } else {
            EXPECT_EQ(log.lines().size(), 0u) << l.call << ": logs nothing";
        }
    }
}

}  // namespace

// obj is a scene object, mat a material (no scene object), arr an array of three numbers.
TEST(GameBuiltins, CharactersAndBehavioursOnlyCheckTheirArguments) {
    // The alert functions report bad arguments as errors where the others only warn, so their rows
    // name the level.
    const host::LogLevel E = host::LogLevel::Error;
    // The number of arguments is checked before their content, so beginPatrol(obj) complains about
    // the count and beginPatrol(mat, obj) about the object. A material is a handle without a scene
    // object and is refused like a number. Messages that name the given type say SVMObject for
    // such a handle, and Float, String, Vector3 or NULL for other values. Where two objects are
    // needed, some messages also say which one was null. Rows with a null last column are accepted
    // calls, which return no value either.
    runLines({
        {"beginPatrol(obj)", "<no value>", "Function_beginPatrol: requires two arguments!"},
        {"beginPatrol(mat, obj)", "<no value>", "Function_beginPatrol: NULL object given!"},
        {"beginPatrol(obj, top)", "<no value>", nullptr},
        {"aimAt()", "<no value>", "Function_aimAt: requires two arguments!"},
        {"aimAtWithRaycast(nothing, obj)", "<no value>", "Function_aimAtWithRaycast: NULL object given!"},
        {"aimAndFireAt(obj)", "<no value>", "Function_aimAndFireAt: requires two arguments!"},
        {"doFire()", "<no value>", "Function_doFire: requires argument!"},
        {"doFire(5)", "<no value>", "Function_doFire: NULL object given!"},
        {"setNickName(obj)", "<no value>", "Function_setNickName: requires two arguments!"},
        {"playLoopAnim(mat, \"idle\")", "<no value>", "Function_playLoopAnim: NULL object given!"},
        {"startWalkPath(obj)", "<no value>", nullptr},
        {"startDrivePath()", "<no value>", nullptr},
        {"setupBehaviourAttackLocalPlayer()", "<no value>",
         "Function_setupBehaviourAttackLocalPlayer: requires one argument (gameObject)!"},
        {"setupBehaviourAttackLocalPlayer(\"x\")", "<no value>",
         "Function_setupBehaviourAttackLocalPlayer: requires gameobject, given String!"},
        {"setupBehaviourStayHere(5)", "<no value>", "Function_setupBehaviourStayHere: requires gameobject, given Float!"},
        {"setupBehaviourStayHere(nothing)", "<no value>",
         "Function_setupBehaviourStayHere: [first argument] requires gameobject, given NULL !"},
        {"setupBehaviourSitting(obj)", "<no value>",
         "Function_setupBehaviourSitting: requires two arguments (gameObject, gameObject)!"},
        {"setupBehaviourSitting(mat, obj)", "<no value>",
         "Function_setupBehaviourSitting: requires gameobject, given SVMObject!"},
        {"setupBehaviourSitting(obj, nothing)", "<no value>",
         "Function_setupBehaviourSitting: [second argument] requires gameobject, given NULL !"},
        {"setupBehaviourPickupItem(obj)", "<no value>",
         "Function_setupBehaviourPickupItem: requires two arguments (gameObject,gameObject)!"},
        {"setupBehaviourPickupItem(nothing, obj)", "<no value>",
         "Function_setupBehaviourPickupItem: [first argument] requires gameobject, given NULL !"},
        {"setupBehaviourPickupItem(obj, makeVec3(1, 2, 3))", "<no value>",
         "Function_setupBehaviourPickupItem: requires target wpn/item, given Vector3!"},
        {"setupBehaviourPickupItem(obj, top)", "<no value>", nullptr},
        {"enableAI(mat)", "<no value>", "Function_enableAI: requires NON-null object"},
        {"disableAI()", "<no value>", "Function_disableAI: requires NON-null object"},
        {"setHealth(nothing, 5)", "<no value>", "Function_setHealth: requires NON-null object"},
        {"setCanTakeOrdersFromPlayer(5, 1)", "<no value>", "Function_setCanTakeOrdersFromPlayer: NULL object given"},
        {"setWeapon(mat, \"gun\")", "<no value>", "Function_setWeapon: NULL object given"},
        {"setTeam(obj, \"Reds\")", "<no value>", nullptr},
        {"setPlayerUsageLocked(nothing, 1)", "<no value>", "Function_setPlayerUsageLocked: NULL object given"},
        {"setItemCount(obj)", "<no value>", "Function_setItemCount: requires two arguments"},
        {"setItemCount(mat, 3)", "<no value>", "Function_setItemCount: NULL object given"},
        {"setItemCount(obj, nothing)", "<no value>", "Function_setItemCount: second argument should be count"},
        {"alertAboutPlayer()", "<no value>", "Function_alertAboutPlayer: requires one argument", E},
        {"alertAboutPlayer(nothing)", "<no value>", "Function_alertAboutPlayer: first argument is NULL", E},
        {"alertAboutPlayer(mat)", "<no value>", "Function_alertAboutPlayer: first argument should be an go", E},
        {"alertAllArrayMembersAboutPlayer(nothing)", "<no value>",
         "Function_alertAllArrayMembersAboutPlayer: first argument is NULL", E},
        {"alertAllArrayMembersAboutPlayer(obj)", "<no value>",
         "Function_alertAllArrayMembersAboutPlayer: first argument should be an array", E},
        {"alertAllArrayMembersAboutPlayer(arr)", "<no value>", nullptr},
    });
}

// These built-ins answer without any game behind them, so scripts that ask about characters, items
// or gold get the same neutral reply each time.
TEST(GameBuiltins, QueriesItemsMoneyAndCallbacksGiveFixedAnswers) {
    // An empty expected text differs from "<no value>": getTeam and the spawn functions do return
    // a value, but one that prints as nothing. Yes-or-no questions and gold amounts give 0, so
    // tryTakeGold(10) reports that nothing was taken. isAlive() without an argument warns and
    // still answers 0, whereas isPlayer(mat) warns and gives no value. Callback setters accept a
    // valid object and function name silently.
    runLines({
        {"isAlive(obj)", "0", nullptr},
        {"isAlive()", "0", "Function_isAlive: requires one argument"},
        {"isPlayer(obj)", "0", nullptr},
        {"isPlayer(mat)", "<no value>", "Function_isPlayer: requires NON-null object"},
        {"hasWeapon(nothing)", "<no value>", "Function_hasWeapon: NULL object given"},
        {"hasWeapon(obj)", "0", nullptr},
        {"getTeam(obj)", "", nullptr},
        {"getLocalPlayer()", "", nullptr},
        {"getItemType(mat)", "<no value>", "Function_getItemType: NULL object given"},
        {"getItemLabel(obj)", "<no value>", nullptr},
        {"getPlayerItemCount()", "<no value>", "Function_getPlayerItemCount: got NULL arguments"},
        {"getPlayerItemCount(nothing)", "<no value>", "Function_getPlayerItemCount: got NULL argument"},
        {"findCraftMenuItemEntry(nothing)", "<no value>", "Function_findCraftMenuItemEntry: requires NON-null arg"},
        {"findHotbarItemByName()", "<no value>", "Function_findHotbarItemByName: requires NON-null arg"},
        {"spawnCharacterAt(nothing, obj)", "<no value>",
         "Function_spawnCharacterAt: [first argument] requires string, given NULL !"},
        {"spawnCharacterAt(\"Zombie\", nothing)", "<no value>",
         "Function_spawnCharacterAt: [second argument] requires gameobject, given NULL !"},
        {"spawnCharacterAt(\"Zombie\", obj)", "", nullptr},
        {"spawnVehicle(\"Truck\", makeVec3(1, 2, 3))", "", nullptr},
        {"spawnWeapon(\"Rifle\")", "", nullptr},
        {"spawnWeapon()", "<no value>", "Function_spawnWeapon: NULL name given"},
        {"givePlayerItem(\"Apple\", 3)", "<no value>", nullptr},
        {"addItemToContainer()", "<no value>", "Function_addItemToContainer: got NULL arguments"},
        {"addItemToContainer(obj)", "<no value>", "Function_addItemToContainer: requires two arguments (at least)"},
        {"addItemToContainer(mat, \"Apple\")", "<no value>", "Function_addItemToContainer: got NULL GameObject"},
        {"clearContainer()", "<no value>", "Function_clearContainer: got NULL arguments"},
        {"clearContainer(5)", "<no value>", "Function_clearContainer: got NULL GameObject"},
        {"getGold()", "0", nullptr},
        {"getGoldCount()", "0", nullptr},
        {"giveGold()", "<no value>", "Requires one argument."},
        {"tryTakeGold(10)", "0", nullptr},
        {"tryTakeGold()", "<no value>", "Requires one argument."},
        {"setOnBulletHit(obj)", "<no value>", "Function_setOnBulletHit: requires two arguments - object and function name"},
        {"setOnBulletHit(mat, \"f::g\")", "<no value>", "Function_setOnBulletHit: NULL object given"},
        {"setOnDeath(obj, \"f::g\")", "<no value>", nullptr},
        {"setOnDeath(obj)", "<no value>", "Function_setOnDeath: requires two arguments - object and function name"},
        {"setOnDamageTaken()", "<no value>", "Function_setOnDamageTaken: requires NON-null object"},
        {"setOnPathDone(mat, \"f::g\")", "<no value>", "Function_setOnPathDone: NULL object given"},
        {"setOnPlayerEnter()", "<no value>", "Function_setOnPlayerEnter: NULL object given"},
        {"setOnPlayerUse(nothing)", "<no value>", "Function_setOnPlayerUse: requires NON-null object"},
        {"setPickUpHandler(5, \"f::g\")", "<no value>", "Function_setPickUpHandler: NULL object given"},
        {"setOnPlayerUIAction()", "<no value>", "Function_setOnPlayerUIAction: requires NON-null arg"},
        {"setOnPlayerUIAction(\"Use\", \"f::g\")", "<no value>", nullptr},
        {"setOnPlayerBuild(nothing)", "<no value>", "Function_setOnPlayerBuild: NULL object given"},
        {"setOnPlayerActiveItemChange(\"f::g\")", "<no value>", nullptr},
        {"removeDeadOrNullGameObjectsFromArray(nothing)", "<no value>",
         "Function_removeDeadOrNullGameObjectsFromArray: first argument is NULL", host::LogLevel::Error},
        {"removeDeadOrNullGameObjectsFromArray(obj)", "<no value>",
         "Function_removeDeadOrNullGameObjectsFromArray: first argument should be an array", host::LogLevel::Error},
    });
    // Two statements have to share one scene here, which the table cannot express because it
    // builds a new one for each row.
    Scene s;
    // Works on the script's array in place, so the effect is read back through the same variable.
    s.run("removeDeadOrNullGameObjectsFromArray(arr)");
    // The three entries are numbers, not game objects, and all of them are removed: the size goes
    // from 3 to 0.
    EXPECT_EQ(Scene::printed(s.eval("arr.size")), "0") << "every entry counts as dead";
}
