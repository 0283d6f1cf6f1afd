// Built-ins named after the game's own systems (characters, behaviours, the player, items,
// containers, money and game-event callbacks). None of them reaches those systems: each checks
// its arguments as scripts expect, logs what it is told to, and answers nothing or a fixed value.
#include "script/bindings/SVMObjectAccessor.h"
#include "script_library/builtins/FunctionAccessors_local.h"

namespace SVM {

using namespace builtins;

namespace {

// An absent argument and a value without a scene object both come out false here. Callers that
// must tell the two apart test FA::arg first, as behaviourObject does. The pointer test has to
// precede getGameObject, since an absent argument has no value to ask.
bool hasObject(const ValueList* args, size_t i) {
    ValuePtr v = FA::arg(args, i);
    return v && v->getGameObject();
}

// An absent argument is named as the Null type, so a message can be built without reading through
// an empty pointer.
std::string kindOf(const ValueList* args, size_t i) {
    ValuePtr v = FA::arg(args, i);
    return valueTypeName(v ? v->type : ValueType::Null);
}

// Logs "Function_<name>: <text>" at warning level; false, so a check can return it.
template <Name N>
bool warn(const std::string& text) {
    // The built-in's name comes from the template argument: warn<"isAlive">("requires one
    // argument") logs "Function_isAlive: requires one argument".
    host::Log::warning(std::string("Function_") + N.text + ": " + text);
    // Handlers that return a ValuePtr write "return warn<N>(...), nullptr": the comma drops this
    // false and the script gets no value.
    return false;
}
template <Name N>
bool fail(const std::string& text) {  // the same at error level
    host::Log::error(std::string("Function_") + N.text + ": " + text);
    return false;
}

// A character and a second object: "requires two arguments!", then "NULL object given!".
template <Name N>
ValuePtr characterAndTarget(ScriptThread*, const ValueList* args) {
    // The count goes first, so a call with one absent object reports the missing argument and not
    // the NULL object. The second argument is counted but not looked at: a list of an object and
    // an absent second entry passes silently.
    if (FA::argCount(args) < 2) warn<N>("requires two arguments!");
    else if (!hasObject(args, 0)) warn<N>("NULL object given!");
    return nullptr;
}

// One object that must be present: the warning named, no value.
template <Name N, Name Message>
ValuePtr needsObject(ScriptThread*, const ValueList* args) {
    if (!hasObject(args, 0)) warn<N>(Message.text);
    return nullptr;
}

// needsObject, then a fixed answer.
template <Name N, Name Message>
ValuePtr zeroForObject(ScriptThread*, const ValueList* args) {
    // A missing object gives no value rather than 0, so the two outcomes stay distinct: nullptr
    // after a warning, the number 0 for any scene object.
    if (!hasObject(args, 0)) return warn<N>(Message.text), nullptr;
    return num(0);
}

// The behaviour set-ups' object checks: "[which argument] requires gameobject, given NULL !" for
// an absent one, "requires <what>, given <kind>!" for one without a scene object.
template <Name N>
bool behaviourObject(const ValueList* args, size_t i, const char* which, const char* what) {
    // This test must come before hasObject, which is false for an absent argument too and would
    // lead to the other message. The text in "which" appears just here: "first" gives "[first
    // argument] requires gameobject, given NULL !".
    if (!FA::arg(args, i)) return warn<N>(std::string("[") + which + " argument] requires gameobject, given NULL !");
    // The argument is known to be present by now, so kindOf names its real type.
    if (!hasObject(args, i)) return warn<N>(std::string("requires ") + what + ", given " + kindOf(args, i) + "!");
    return true;
}

// Setups on two objects, the second an ordinary object or an item.
template <Name N, Name CountMessage, bool ItemTarget>
ValuePtr behaviourOnTwo(ScriptThread*, const ValueList* args) {
    // The count message is a template argument because the built-ins word it differently, down to
    // the space after a comma.
    if (FA::argCount(args) < 2) return warn<N>(CountMessage.text), nullptr;
    // behaviourObject has already logged the reason, so the handler stops here and the second
    // argument is not judged; a call yields at most one warning.
    if (!behaviourObject<N>(args, 0, "first", "gameobject")) return nullptr;
    if (!FA::arg(args, 1)) return warn<N>("[second argument] requires gameobject, given NULL !"), nullptr;
    // With ItemTarget false, a second argument that is present but has no scene object passes
    // without a message. No early return is needed, as the result is nullptr either way.
    if (ItemTarget && !hasObject(args, 1)) warn<N>("requires target wpn/item, given " + kindOf(args, 1) + "!");
    return nullptr;
}

// Callback built-ins: the path is made as for any callback and kept nowhere.
void makePath(ScriptThread* call, const ValuePtr& name) {
    // An absent name is skipped here, so the callback handlers can pass on FA::arg unchecked. The
    // cast marks the dropped result as intended.
    if (name) (void)name->getFullFunctionName(call);
}

template <Name N, Name CountMessage, Name ObjectMessage, bool ListChecked>
ValuePtr objectCallback(ScriptThread* call, const ValueList* args) {
    // ListChecked decides what a call with an object and no function name does. When true, the
    // count of 1 is below 2 and CountMessage is logged; when false, the call goes through silently
    // and makePath skips the absent name.
    if (ListChecked && FA::argCount(args) < 2) return warn<N>(CountMessage.text), nullptr;
    // An empty list also ends here when ListChecked is false, since hasObject is false for a
    // missing position.
    if (!hasObject(args, 0)) return warn<N>(ObjectMessage.text), nullptr;
    makePath(call, FA::arg(args, 1));
    return nullptr;
}

template <Name N>
ValuePtr playerCallback(ScriptThread* call, const ValueList* args) {
    // The function name sits at position 0, with no object before it as in objectCallback.
    if (!FA::arg(args, 0)) return warn<N>("NULL object given"), nullptr;
    makePath(call, FA::arg(args, 0));
    return nullptr;
}

// A present amount of money, else "Requires one argument.".
bool hasAmount(const ValueList* args) {
    // Presence is the whole test: the value is neither read as a number nor checked for sign, so a
    // text or a negative amount passes.
    if (FA::arg(args, 0)) return true;
    // The message carries no "Function_" prefix, so giveGold and tryTakeGold log the same line.
    host::Log::warning("Requires one argument.");
    return false;
}

template <Name N>
ValuePtr alertArray(ScriptThread*, const ValueList* args) {
    ValuePtr a = FA::arg(args, 0);
    // The absent case has to be settled before isArray is called through the pointer, and it has
    // its own error text.
    if (!a) return fail<N>("first argument is NULL"), nullptr;
    if (!a->isArray()) return fail<N>("first argument should be an array"), nullptr;
    return nullptr;  // the alert test does nothing to any entry
}

}  // namespace

// ---- characters and behaviours ----

const FA::Handler FA::Function_beginPatrol = characterAndTarget<"beginPatrol">;
const FA::Handler FA::Function_aimAt = characterAndTarget<"aimAt">;
const FA::Handler FA::Function_aimAtWithRaycast = characterAndTarget<"aimAtWithRaycast">;
const FA::Handler FA::Function_aimAndFireAt = characterAndTarget<"aimAndFireAt">;
// The adapter counts its second argument without reading it, so it serves equally where that
// argument need not be an object.
const FA::Handler FA::Function_setNickName = characterAndTarget<"setNickName">;
const FA::Handler FA::Function_playLoopAnim = characterAndTarget<"playLoopAnim">;

ValuePtr FA::Function_doFire(ScriptThread*, const ValueList* args) {
    // One argument is enough here, which is why characterAndTarget, with its minimum of two, is
    // not used.
    if (argCount(args) == 0) warn<"doFire">("requires argument!");
    else if (!hasObject(args, 0)) warn<"doFire">("NULL object given!");
    return nullptr;
}

// noValue looks at no argument, so these four log nothing even when called with an empty list.
const FA::Handler FA::Function_startWalkPath = noValue;
const FA::Handler FA::Function_startDrivePath = noValue;
const FA::Handler FA::Function_setTeam = noValue;
const FA::Handler FA::Function_givePlayerItem = noValue;

ValuePtr FA::Function_setupBehaviourAttackLocalPlayer(ScriptThread*, const ValueList* args) {
    // The arg test in the second branch keeps an absent entry in a non-empty list silent, whereas
    // setupBehaviourStayHere warns about it through behaviourObject.
    if (argCount(args) == 0) warn<"setupBehaviourAttackLocalPlayer">("requires one argument (gameObject)!");
    else if (arg(args, 0) && !hasObject(args, 0))
        warn<"setupBehaviourAttackLocalPlayer">("requires gameobject, given " + kindOf(args, 0) + "!");
    return nullptr;
}

ValuePtr FA::Function_setupBehaviourStayHere(ScriptThread*, const ValueList* args) {
    // The result of behaviourObject is ignored because it has done its logging and the handler
    // returns no value in either case.
    if (argCount(args) == 0) warn<"setupBehaviourStayHere">("requires one argument (gameObject)!");
    else behaviourObject<"setupBehaviourStayHere">(args, 0, "first", "gameobject");
    return nullptr;
}

const FA::Handler FA::Function_setupBehaviourSitting =
    behaviourOnTwo<"setupBehaviourSitting", "requires two arguments (gameObject, gameObject)!", false>;
// The true selects the item check: a present second argument without a scene object is reported as
// "requires target wpn/item".
const FA::Handler FA::Function_setupBehaviourPickupItem =
    behaviourOnTwo<"setupBehaviourPickupItem", "requires two arguments (gameObject,gameObject)!", true>;

// needsObject reads position 0 alone, so further arguments, such as a second one given to
// setHealth, are neither required nor checked.
const FA::Handler FA::Function_enableAI = needsObject<"enableAI", "requires NON-null object">;
const FA::Handler FA::Function_disableAI = needsObject<"disableAI", "requires NON-null object">;
const FA::Handler FA::Function_setHealth = needsObject<"setHealth", "requires NON-null object">;
const FA::Handler FA::Function_setCanTakeOrdersFromPlayer =
    needsObject<"setCanTakeOrdersFromPlayer", "NULL object given">;
const FA::Handler FA::Function_setWeapon = needsObject<"setWeapon", "NULL object given">;
const FA::Handler FA::Function_setPlayerUsageLocked = needsObject<"setPlayerUsageLocked", "NULL object given">;

ValuePtr FA::Function_setItemCount(ScriptThread*, const ValueList* args) {
    // The chain runs from count to object to second argument and logs the first problem found. The
    // count's value is not read, so zero or a negative number draws no warning.
    if (argCount(args) < 2) warn<"setItemCount">("requires two arguments");
    else if (!hasObject(args, 0)) warn<"setItemCount">("NULL object given");
    else if (!arg(args, 1)) warn<"setItemCount">("second argument should be count");
    return nullptr;
}

ValuePtr FA::Function_alertAboutPlayer(ScriptThread*, const ValueList* args) {
    // These checks log through fail, at error level, where the other character built-ins above use
    // warn.
    if (argCount(args) == 0) fail<"alertAboutPlayer">("requires one argument");
    else if (!arg(args, 0)) fail<"alertAboutPlayer">("first argument is NULL");
    else if (!hasObject(args, 0)) fail<"alertAboutPlayer">("first argument should be an go");
    return nullptr;
}

// Being an array is the only condition; entries are not examined, so an empty array or one with
// absent entries passes.
const FA::Handler FA::Function_alertAllArrayMembersAboutPlayer = alertArray<"alertAllArrayMembersAboutPlayer">;

// ---- queries and factories ----

ValuePtr FA::Function_isAlive(ScriptThread*, const ValueList* args) {
    // There is no return after the warning, so even an empty call answers 0. isPlayer differs:
    // without an object it gives no value.
    if (argCount(args) == 0) warn<"isAlive">("requires one argument");
    return num(0);  // nothing is alive to the scripts here
}

const FA::Handler FA::Function_isPlayer = zeroForObject<"isPlayer", "requires NON-null object">;
const FA::Handler FA::Function_hasWeapon = zeroForObject<"hasWeapon", "NULL object given">;

ValuePtr FA::Function_getTeam(ScriptThread*, const ValueList*) {
    return ScriptValue::makeString("");
}

ValuePtr FA::Function_getLocalPlayer(ScriptThread*, const ValueList*) {
    return ScriptValue::makeNull();
}

const FA::Handler FA::Function_getItemType = needsObject<"getItemType", "NULL object given">;
const FA::Handler FA::Function_getItemLabel = needsObject<"getItemLabel", "NULL object given">;

ValuePtr FA::Function_getPlayerItemCount(ScriptThread*, const ValueList* args) {
    // The list pointer is tested first because empty() is called through it. Each step has its own
    // text, and a correct call gives no value either.
    if (!args) warn<"getPlayerItemCount">("got NULL arguments");
    else if (args->empty()) warn<"getPlayerItemCount">("requires one argument");
    else if (!arg(args, 0)) warn<"getPlayerItemCount">("got NULL argument");
    return nullptr;
}

ValuePtr FA::Function_findCraftMenuItemEntry(ScriptThread*, const ValueList* args) {
    if (!arg(args, 0)) warn<"findCraftMenuItemEntry">("requires NON-null arg");
    return nullptr;
}

ValuePtr FA::Function_findHotbarItemByName(ScriptThread*, const ValueList* args) {
    if (!arg(args, 0)) warn<"findHotbarItemByName">("requires NON-null arg");
    return nullptr;
}

ValuePtr FA::Function_spawnCharacterAt(ScriptThread*, const ValueList* args) {
    // The messages speak of a string and a gameobject, but presence is all that is tested, so any
    // kind of value passes at either position.
    if (!arg(args, 0)) return warn<"spawnCharacterAt">("[first argument] requires string, given NULL !"), nullptr;
    if (!arg(args, 1)) return warn<"spawnCharacterAt">("[second argument] requires gameobject, given NULL !"), nullptr;
    return ScriptValue::makeNull();  // no character is ever made here
}

ValuePtr FA::Function_spawnVehicle(ScriptThread*, const ValueList*) {
    return ScriptValue::makeNull();
}

ValuePtr FA::Function_spawnWeapon(ScriptThread*, const ValueList* args) {
    // A missing name returns nullptr after the warning; a given one, whatever its kind, gets the
    // result of makeNull.
    if (!arg(args, 0)) return warn<"spawnWeapon">("NULL name given"), nullptr;
    return ScriptValue::makeNull();
}

// ---- items, containers and money ----

ValuePtr FA::Function_addItemToContainer(ScriptThread*, const ValueList* args) {
    // size() is called through the list pointer, so the NULL test must stay first. Arguments after
    // the object are counted but not inspected.
    if (!args) warn<"addItemToContainer">("got NULL arguments");
    else if (args->size() < 2) warn<"addItemToContainer">("requires two arguments (at least)");
    else if (!hasObject(args, 0)) warn<"addItemToContainer">("got NULL GameObject");
    return nullptr;
}

ValuePtr FA::Function_clearContainer(ScriptThread*, const ValueList* args) {
    if (!args) warn<"clearContainer">("got NULL arguments");
    else if (args->empty()) warn<"clearContainer">("requires one argument (at least)");
    else if (!hasObject(args, 0)) warn<"clearContainer">("got NULL GameObject");
    return nullptr;
}

ValuePtr FA::Function_getGold(ScriptThread*, const ValueList*) {
    return num(0);
}

ValuePtr FA::Function_giveGold(ScriptThread*, const ValueList* args) {
    // Called for its warning; the result does not matter because the handler returns no value in
    // both cases.
    hasAmount(args);
    return nullptr;
}

ValuePtr FA::Function_tryTakeGold(ScriptThread*, const ValueList* args) {
    // The script can tell the outcomes apart: 0 when an amount was given, no value when it was
    // missing.
    return hasAmount(args) ? num(0) : nullptr;  // the money is never taken
}

// ---- game-event callbacks ----

const FA::Handler FA::Function_setOnBulletHit =
    objectCallback<"setOnBulletHit", "requires two arguments - object and function name", "NULL object given", true>;
const FA::Handler FA::Function_setOnDeath =
    objectCallback<"setOnDeath", "requires two arguments - object and function name", "NULL object given", true>;
// With the final false the count is not checked, so the empty CountMessage is not logged; the same
// holds for the four below.
const FA::Handler FA::Function_setOnDamageTaken =
    objectCallback<"setOnDamageTaken", "", "requires NON-null object", false>;
const FA::Handler FA::Function_setOnPathDone = objectCallback<"setOnPathDone", "", "NULL object given", false>;
const FA::Handler FA::Function_setOnPlayerEnter = objectCallback<"setOnPlayerEnter", "", "NULL object given", false>;
const FA::Handler FA::Function_setOnPlayerUse = objectCallback<"setOnPlayerUse", "", "requires NON-null object", false>;
const FA::Handler FA::Function_setPickUpHandler = objectCallback<"setPickUpHandler", "", "NULL object given", false>;

ValuePtr FA::Function_setOnPlayerUIAction(ScriptThread* call, const ValueList* args) {
    // Any present value will do as the first argument. objectCallback would reject one without a
    // scene object, hence the separate handler.
    if (!arg(args, 0)) return warn<"setOnPlayerUIAction">("requires NON-null arg"), nullptr;
    makePath(call, arg(args, 1));
    return nullptr;
}

const FA::Handler FA::Function_setOnPlayerBuild = playerCallback<"setOnPlayerBuild">;
const FA::Handler FA::Function_setOnPlayerActiveItemChange = playerCallback<"setOnPlayerActiveItemChange">;

// ---- arrays ----

ValuePtr FA::Function_removeDeadOrNullGameObjectsFromArray(ScriptThread*, const ValueList* args) {
    ValuePtr a = arg(args, 0);
    if (!a) return fail<"removeDeadOrNullGameObjectsFromArray">("first argument is NULL"), nullptr;
    SVMObjectAccessor* h = a->getAccessor();
    // The accessor can be null for a value that has none, so it is tested before isArray is called
    // on it.
    if (!h || !h->isArray()) return fail<"removeDeadOrNullGameObjectsFromArray">("first argument should be an array"), nullptr;
    // Every entry fails the liveness test, so each goes, from the front.
    while (!h->array->empty()) h->array->erase(h->array->begin());
    return nullptr;
}

}  // namespace SVM
