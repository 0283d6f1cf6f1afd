// Built-ins of transforms: placing, turning, scaling and ordering objects, smooth moves and
// turns, space conversions and distances.
#include "host/core/Object.h"
#include "script/bindings/SVMObjectAccessor.h"
#include "script/bindings/ScriptMover.h"
#include "script_library/builtins/FunctionAccessors_local.h"

namespace SVM {

using namespace builtins;

namespace {

using Space = host::Transform::Space;

// Answers null both for a missing argument and for a value that has no transform. It logs nothing,
// so each caller decides whether to warn, report an error or stay silent.
host::Transform* transformArg(const ValueList* args, size_t i) {
    ValuePtr v = FA::arg(args, i);
    return v ? v->getTransform() : nullptr;
}

// The vector at i when it is one, else the numbers at i, i + 1 and i + 2.
host::Vector3 vectorOrNumbers(const ValueList* args, size_t i) {
    ValuePtr v = FA::arg(args, i);
    // A vector at i wins and whatever follows it is ignored. With i = 1, translateSelf(o, v) uses
    // v, while translateSelf(o, 1, 2, 3) builds (1, 2, 3) from arguments 1 to 3.
    if (v && v->isVec3()) return v->vec3;
    return {number(args, i), number(args, i + 1), number(args, i + 2)};
}

// The first argument's transform, else a warning naming the built-in (where its Part is silent).
host::Transform* transformOrWarn(const ValueList* args, const char* name) {
    host::Transform* t = transformArg(args, 0);
    if (!t) host::Log::warning(std::string("Function_") + name + ": first argument should be an object with a transform");
    return t;
}

// setPosition, setEulerAngles, setLocalPosition: from another object's transform, a vector or
// three numbers.
template <Name P, host::Vector3 (host::Transform::*Read)() const, void (SVMObjectAccessor::*Write)(host::Vector3)>
ValuePtr setFromSource(ScriptThread*, const ValueList* args) {
    // The name is a template argument, so each built-in gets its own instance with its own log
    // prefix. The prefix is used exactly as written, including its trailing separator.
    const std::string prefix = P.text;
    if (FA::argCount(args) < 2) {
        host::Log::error(prefix + "requires two arguments - object and position (vec3, 3 floats or source gameobject)");
        return nullptr;
    }
    ValuePtr target = FA::arg(args, 0);
    ValuePtr source = FA::arg(args, 1);
    if (!target) {
        host::Log::error(prefix + "first argument is NULL");
        return nullptr;
    }
    if (!source) {
        host::Log::error(prefix + "second argument is NULL");
        return nullptr;
    }
    // The target is written through its accessor, not its transform, so a value without an
    // accessor is refused here. The source needs no accessor.
    SVMObjectAccessor* h = target->getAccessor();
    if (!h) {
        host::Log::error(prefix + "first argument should be an object");
        return nullptr;
    }
    // An object as source is tried before a vector or numbers. Read and Write are given as a pair,
    // so setLocalPosition copies the source's local position and setPosition its position. The
    // value is copied once; the target does not follow the source afterwards.
    host::Vector3 v;
    if (host::Transform* t = source->getTransform())
        v = (t->*Read)();
    else
        v = vectorOrNumbers(args, 1);
    (h->*Write)(v);
    return nullptr;
}

// Moves by an offset along the object's own axes or the world's.
template <Space S, Name N>
ValuePtr translateBy(ScriptThread*, const ValueList* args) {
    // The space is fixed by the template argument, so the Self and World built-ins differ only in
    // how the same offset is applied.
    if (host::Transform* t = transformOrWarn(args, N.text)) t->translate(vectorOrNumbers(args, 1), S);
    return nullptr;
}

// Turns by Euler angles about the object's own axes or the world's.
template <Space S, Name N>
ValuePtr rotateBy(ScriptThread*, const ValueList* args) {
    host::Transform* t = transformArg(args, 0);
    if (!t) {
        host::Log::error(std::string("Function_") + N.text + ": No gameobject.");
        return nullptr;
    }
    // The angles must be three separate numbers at arguments 1 to 3; unlike translateBy, this has
    // no form that takes a vector.
    t->rotate({number(args, 1), number(args, 2), number(args, 3)}, S);
    return nullptr;
}

// (object, vector) -> vector through one of the transform's conversions.
template <host::Vector3 (host::Transform::*Convert)(host::Vector3) const, Name N>
ValuePtr convert(ScriptThread*, const ValueList* args) {
    host::Transform* t = transformOrWarn(args, N.text);
    if (!t) return nullptr;
    // A missing vector is not an error: the zero vector is converted instead. Only a missing
    // transform ends the call without a value.
    ValuePtr v = FA::arg(args, 1);
    return ScriptValue::makeVector((t->*Convert)(v ? v->getVec3() : host::Vector3::zero()));
}

// Order is a transform method without parameters that changes its place among its siblings. An
// argument without a transform is skipped without a log line.
template <void (host::Transform::*Order)()>
ValuePtr sibling(ScriptThread*, const ValueList* args) {
    if (host::Transform* t = transformArg(args, 0)) (t->*Order)();
    return nullptr;
}

// Finds the object's component of type C or adds one. Repeated smooth moves of one object
// therefore reuse a single ScriptMover instead of piling up several that would compete for the
// same transform.
template <typename C>
C& componentOf(host::SceneObject& o) {
    if (C* c = o.getComponent<C>()) return *c;
    return o.addComponent<C>();
}

}  // namespace

// Each entry pairs a transform getter with the accessor setter of the same quantity. Mixing the
// pair, such as a local getter with a world setter, would compile but misplace objects that have a
// parent.
const FA::Handler FA::Function_setPosition =
    setFromSource<"setPosition - ", &host::Transform::position, &SVMObjectAccessor::setPosition>;
const FA::Handler FA::Function_setEulerAngles =
    setFromSource<"Function_setEulerAngles - ", &host::Transform::eulerAngles, &SVMObjectAccessor::setEulerAngles>;
const FA::Handler FA::Function_setLocalPosition =
    setFromSource<"Function_setLocalPosition - ", &host::Transform::localPosition, &SVMObjectAccessor::setLocalPosition>;

ValuePtr FA::Function_setScale(ScriptThread*, const ValueList* args) {
    ValuePtr o = arg(args, 0);
    SVMObjectAccessor* h = o ? o->getAccessor() : nullptr;
    if (!h) {
        host::Log::error("setScale - first argument should be an object");
        return nullptr;
    }
    // One number serves all three axes, so setScale(o, 2) sets the local scale to (2, 2, 2).
    float f = number(args, 1);
    h->setLocalScale({f, f, f});
    return nullptr;
}

// Resets the local values only, so an object with a parent ends up at the parent's origin, with
// the parent's rotation and scale, and not at the origin of the world.
ValuePtr FA::Function_setTransformIdentity(ScriptThread*, const ValueList* args) {
    if (host::Transform* t = transformOrWarn(args, "setTransformIdentity")) {
        t->setLocalPosition(host::Vector3::zero());
        t->setLocalRotation(host::Quaternion::identity());
        t->setLocalScale(host::Vector3::one());
    }
    return nullptr;
}

const FA::Handler FA::Function_setAsFirstSibling = sibling<&host::Transform::setAsFirstSibling>;
const FA::Handler FA::Function_setAsLastSibling = sibling<&host::Transform::setAsLastSibling>;

// Without a transform the answer is a null pointer and not 0, because 0 is a real index, that of
// the first sibling.
ValuePtr FA::Function_getSibilingIndex(ScriptThread*, const ValueList* args) {
    host::Transform* t = transformArg(args, 0);
    return t ? num(static_cast<float>(t->siblingIndex())) : nullptr;
}

// Does the same as translateSelf but first insists on an offset argument. The check sits here
// because the shared template does not count arguments.
ValuePtr FA::Function_translate(ScriptThread* call, const ValueList* args) {
    if (argCount(args) < 2) {
        host::Log::warning("Function_translate: requires at least 2 arguments");
        return nullptr;
    }
    return translateBy<Space::Self, "translate">(call, args);
}
const FA::Handler FA::Function_translateSelf = translateBy<Space::Self, "translateSelf">;
const FA::Handler FA::Function_translateWorld = translateBy<Space::World, "translateWorld">;
const FA::Handler FA::Function_rotateSelf = rotateBy<Space::Self, "rotateSelf">;
const FA::Handler FA::Function_rotateWorld = rotateBy<Space::World, "rotateWorld">;

ValuePtr FA::Function_addToEulerAngles(ScriptThread*, const ValueList* args) {
    host::Transform* t = transformArg(args, 0);
    if (!t) {
        host::Log::error("Function_addToEulerAngles: No gameobject.");
        return nullptr;
    }
    // Adds angle by angle and writes the sum back, which is not the same as composing rotations as
    // rotateSelf does. From (0, 350, 0), adding (0, 20, 0) hands (0, 370, 0) to the setter.
    t->setEulerAngles(t->eulerAngles() + host::Vector3(number(args, 1), number(args, 2), number(args, 3)));
    return nullptr;
}

ValuePtr FA::Function_lookAt(ScriptThread*, const ValueList* args) {
    size_t n = argCount(args);
    if (n == 0) {
        host::Log::warning("Function_lookAt: requires an object and a target");
        return nullptr;
    }
    // Only the forms with two or three arguments do anything. One argument, or more than three,
    // returns without a warning, while an empty call has been reported above.
    if (n != 2 && n != 3) return nullptr;
    host::Transform* t = transformOrWarn(args, "lookAt");
    if (!t) return nullptr;
    ValuePtr target = arg(args, 1);
    host::Vector3 point;
    // A vector is taken as the point itself; otherwise the target's transform supplies its current
    // position. The object turns once and does not track a target that moves later.
    if (target && target->isVec3()) {
        point = target->vec3;
    } else if (host::Transform* other = target ? target->getTransform() : nullptr) {
        point = other->position();
    } else {
        host::Log::warning("Function_lookAt: the target is neither a point nor an object with a transform");
        return nullptr;
    }
    ValuePtr up = arg(args, 2);
    // The third argument replaces the default up direction only when it was passed and is not
    // null.
    t->lookAt(point, n == 3 && up ? up->getVec3() : host::Vector3::up());
    return nullptr;
}

ValuePtr FA::Function_moveTowardsPosition(ScriptThread*, const ValueList* args) {
    if (argCount(args) != 3) {
        host::Log::warning("Function_moveTowardsPosition: requires 3 arguments");
        return nullptr;
    }
    host::Transform* t = transformArg(args, 0);
    if (!t) {
        host::Log::warning("Function_moveTowardsPosition: first arugment should be objevt, tranfsorm");
        return nullptr;
    }
    // The call only starts the movement and returns; the ScriptMover on the object carries it on.
    // A null target is read as the zero vector, not refused.
    ValuePtr target = arg(args, 1);
    componentOf<ScriptMover>(t->sceneObject())
        .beginMovementTowards(target ? target->getVec3() : host::Vector3::zero(), number(args, 2));
    return nullptr;
}

ValuePtr FA::Function_rotateTowardsLocalEulerAngles(ScriptThread*, const ValueList* args) {
    if (argCount(args) != 3) {
        host::Log::warning("Function_rotateTowardsLocalEulerAngles: requires 3 arguments");
        return nullptr;
    }
    host::Transform* t = transformOrWarn(args, "rotateTowardsLocalEulerAngles");
    if (!t) return nullptr;
    ValuePtr target = arg(args, 1);
    // ScriptRotater is a separate component from ScriptMover, so an object can be given a turn and
    // a move at the same time.
    componentOf<ScriptRotater>(t->sceneObject())
        .beginRotationTowards(target ? target->getVec3() : host::Vector3::zero(), number(args, 2));
    return nullptr;
}

const FA::Handler FA::Function_transformPoint = convert<&host::Transform::transformPoint, "transformPoint">;
const FA::Handler FA::Function_inverseTransformPoint =
    convert<&host::Transform::inverseTransformPoint, "inverseTransformPoint">;
const FA::Handler FA::Function_transformDirection =
    convert<&host::Transform::transformDirection, "transformDirection">;
const FA::Handler FA::Function_inverseTransformDirection =
    convert<&host::Transform::inverseTransformDirection, "inverseTransformDirection">;
const FA::Handler FA::Function_transformVector = convert<&host::Transform::transformVector, "transformVector">;
const FA::Handler FA::Function_inverseTransformVector =
    convert<&host::Transform::inverseTransformVector, "inverseTransformVector">;

ValuePtr FA::Function_distanceBetween(ScriptThread*, const ValueList* args) {
    if (argCount(args) != 2) {
        host::Log::warning("Function_distanceBetween: requires two arguments");
        return nullptr;
    }
    ValuePtr a = arg(args, 0);
    ValuePtr b = arg(args, 1);
    if (!a || !b) {
        host::Log::warning("Function_distanceBetween: argument is NULL");
        return nullptr;
    }
    // Each side may be a vector or an object with a position, in any mix. For the points (0, 0, 0)
    // and (3, 4, 0) the result is 5, and swapping the arguments does not change it.
    return num((a->getVec3OrPosition() - b->getVec3OrPosition()).magnitude());
}

}  // namespace SVM
