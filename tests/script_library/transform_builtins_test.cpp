/*
 * Checks the functions that place, turn, scale, order and convert between transforms, and the two
 * that move or turn an object over several frames. The instant ones are table rows that run a
 * script and compare a printed position, angle or index; for a refusal the row also gives the
 * message and reads a transform that must not have changed. The gradual ones work through
 * ScriptMover and ScriptRotater components that the call adds to the object, so that test steps
 * the world for a second and then reads both component and transform.
 */
#include <gtest/gtest.h>

#include "script/bindings/ScriptMover.h"
#include "tests/script_library/HandleScene.h"

using scripttest::runRows;
using scripttest::Scene;

// Box lies under Parent at (10, 0, 0); Top at the top level; mat is a material (no transform).
TEST(TransformBuiltins, PlacingTurningAndScaling) {
    // Positions are in world space unless the name says local: Parent at x 10 and a local x of 1
    // put Box at 11. Copying Box's local position hands Top 2, not 12. A yaw of 90 turns an
    // object's own z axis onto world x, so translate by z 1 raises x by 1 while translateWorld
    // leaves x alone and changes z. The setTransformIdentity row adds position 0, scale 1 and
    // angles 0, so one printed (1, 1, 1) covers all three. lookAt with four arguments changes
    // nothing, and its row names no message.
    runRows({
        {"setPosition from a vector", "setPosition(obj, makeVec3(1, 2, 3))", "obj.position", "(1.0, 2.0, 3.0)"},
        {"setPosition from numbers", "setPosition(obj, 4, 5, 6)", "obj.position", "(4.0, 5.0, 6.0)"},
        {"setPosition from an object", "setPosition(top, par)", "top.position", "(10.0, 0.0, 0.0)"},
        {"setPosition needs two", "setPosition(obj)", "obj.position", "(10.0, 0.0, 0.0)",
         "setPosition - requires two arguments - object and position (vec3, 3 floats or source gameobject)"},
        {"setPosition of nothing", "setPosition(nothing, 1, 2, 3)", "obj.position", "(10.0, 0.0, 0.0)",
         "setPosition - first argument is NULL"},
        {"setPosition to nothing", "setPosition(obj, nothing)", "obj.position", "(10.0, 0.0, 0.0)",
         "setPosition - second argument is NULL"},
        {"setPosition of a number", "setPosition(5, 1, 2, 3)", "obj.position", "(10.0, 0.0, 0.0)",
         "setPosition - first argument should be an object"},
        {"setEulerAngles needs two", "setEulerAngles(obj)", "obj.eulerAngles", "(0.0, 0.0, 0.0)",
         "Function_setEulerAngles - requires two arguments - object and position (vec3, 3 floats or source "
         "gameobject)"},
        {"setEulerAngles", "setEulerAngles(obj, 0, 90, 0)", "obj.eulerAngles", "(0.0, 90.0, 0.0)"},
        {"setLocalPosition", "setLocalPosition(obj, makeVec3(1, 0, 0))", "obj.position", "(11.0, 0.0, 0.0)"},
        {"setLocalPosition from an object's local", "setLocalPosition(obj, 2, 0, 0); setLocalPosition(top, obj)",
         "top.position", "(2.0, 0.0, 0.0)"},
        {"setLocalPosition of nothing", "setLocalPosition(nothing, obj)", "obj.position", "(10.0, 0.0, 0.0)",
         "Function_setLocalPosition - first argument is NULL"},
        {"setScale", "setScale(obj, 3)", "obj.localScale", "(3.0, 3.0, 3.0)"},
        {"setScale of a number", "setScale(2, 3)", "obj.localScale", "(1.0, 1.0, 1.0)",
         "setScale - first argument should be an object"},
        {"setTransformIdentity", "setLocalPosition(obj, 1, 2, 3); setScale(obj, 2); setEulerAngles(obj, 0, 30, 0); "
         "setTransformIdentity(obj)", "obj.localPosition + obj.localScale + obj.localEulerAngles", "(1.0, 1.0, 1.0)"},
        {"setTransformIdentity of a material", "setTransformIdentity(mat)", "mat.position", "(0.0, 0.0, 0.0)",
         "Function_setTransformIdentity: first argument should be an object with a transform"},
        {"translate along own axes", "setEulerAngles(top, 0, 90, 0); translate(top, 0, 0, 1)", "top.position.x", "1"},
        {"translateSelf along own axes", "setEulerAngles(top, 0, 90, 0); translateSelf(top, makeVec3(0, 0, 2))",
         "top.position.x", "2"},
        {"translateWorld along world axes", "setEulerAngles(top, 0, 90, 0); translateWorld(top, 0, 0, 2)",
         "top.position.z", "2"},
        {"translate needs two", "translate(top)", "top.position", "(0.0, 0.0, 0.0)",
         "Function_translate: requires at least 2 arguments"},
        {"translateWorld of a material", "translateWorld(mat, 1, 0, 0)", "mat.position", "(0.0, 0.0, 0.0)",
         "Function_translateWorld: first argument should be an object with a transform"},
        {"rotateSelf", "rotateSelf(top, 0, 45, 0); rotateSelf(top, 0, 45, 0)", "top.eulerAngles", "(0.0, 90.0, 0.0)"},
        {"rotateWorld", "setEulerAngles(top, 90, 0, 0); rotateWorld(top, 0, 90, 0)", "top.forward", "(0.0, -1.0, 0.0)"},
        {"rotateSelf without object", "rotateSelf(mat, 0, 45, 0)", "mat.eulerAngles", "(0.0, 0.0, 0.0)",
         "Function_rotateSelf: No gameobject."},
        {"rotateWorld without object", "rotateWorld(nothing, 0, 45, 0)", "top.eulerAngles", "(0.0, 0.0, 0.0)",
         "Function_rotateWorld: No gameobject."},
        {"addToEulerAngles", "setEulerAngles(top, 0, 30, 0); addToEulerAngles(top, 0, 90, 0)", "top.eulerAngles",
         "(0.0, 120.0, 0.0)"},
        {"addToEulerAngles without object", "addToEulerAngles(5, 0, 90, 0)", "top.eulerAngles", "(0.0, 0.0, 0.0)",
         "Function_addToEulerAngles: No gameobject."},
        {"lookAt a point", "lookAt(top, makeVec3(5, 0, 0))", "top.forward", "(1.0, 0.0, 0.0)"},
        {"lookAt an object", "lookAt(top, par)", "top.forward", "(1.0, 0.0, 0.0)"},
        {"lookAt with four arguments does nothing", "lookAt(top, makeVec3(5, 0, 0), makeVec3(0, 1, 0), 1)",
         "top.forward", "(0.0, 0.0, 1.0)"},
        {"lookAt without arguments", "lookAt()", "top.forward", "(0.0, 0.0, 1.0)",
         "Function_lookAt: requires an object and a target"},
        {"lookAt a material", "lookAt(top, mat)", "top.forward", "(0.0, 0.0, 1.0)",
         "Function_lookAt: the target is neither a point nor an object with a transform"},
    });
}

TEST(TransformBuiltins, OrderConversionsAndDistances) {
    // Box is child 0 of Parent, so Top joins as 1 and trades places when made first. With Parent
    // at x 10 and scale 2, the three kinds of conversion differ: a point gets both (10 + 1 * 2 =
    // 12), a vector only the scale (2), a direction only the rotation, so its length stays 1. The
    // inverse of the point is (12 - 10) / 2 = 1. A material has no position and counts as the
    // origin, hence 10 to Parent.
    runRows({
        {"sibling index", "top.parent = par", "getSibilingIndex(top)", "1"},
        {"setAsFirstSibling", "top.parent = par; setAsFirstSibling(top)", "getSibilingIndex(top)", "0"},
        {"setAsLastSibling", "top.parent = par; setAsFirstSibling(top); setAsLastSibling(top)", "getSibilingIndex(obj)",
         "0"},
        {"sibling index without transform", "", "getSibilingIndex(mat)", "<no value>"},
        {"transformPoint", "setScale(par, 2)", "transformPoint(par, makeVec3(1, 0, 0))", "(12.0, 0.0, 0.0)"},
        {"inverseTransformPoint", "setScale(par, 2)", "inverseTransformPoint(par, makeVec3(12, 0, 0))",
         "(1.0, 0.0, 0.0)"},
        {"transformDirection keeps length", "setScale(par, 2); setEulerAngles(par, 0, 90, 0)",
         "transformDirection(par, makeVec3(0, 0, 1))", "(1.0, 0.0, 0.0)"},
        {"inverseTransformDirection", "setEulerAngles(par, 0, 90, 0)", "inverseTransformDirection(par, makeVec3(1, 0, 0))",
         "(0.0, 0.0, 1.0)"},
        {"transformVector scales", "setScale(par, 2)", "transformVector(par, makeVec3(1, 0, 0))", "(2.0, 0.0, 0.0)"},
        {"inverseTransformVector", "setScale(par, 2)", "inverseTransformVector(par, makeVec3(2, 0, 0))", "(1.0, 0.0, 0.0)"},
        {"a conversion without transform", "", "transformPoint(mat, makeVec3(1, 0, 0))", "<no value>",
         "Function_transformPoint: first argument should be an object with a transform"},
        {"distance of vectors", "", "distanceBetween(makeVec3(0, 0, 0), makeVec3(3, 4, 0))", "5"},
        {"distance of objects", "", "distanceBetween(top, par)", "10"},
        {"distance of a material counts the origin", "", "distanceBetween(mat, par)", "10"},
        {"distance needs two", "", "distanceBetween(top)", "<no value>", "Function_distanceBetween: requires two arguments"},
        {"distance of nothing", "", "distanceBetween(top, nothing)", "<no value>",
         "Function_distanceBetween: argument is NULL"},
    });
}

TEST(TransformBuiltins, SmoothMovesAndTurnsUseTheScriptedComponents) {
    // These calls must be refused before anything moves, so the rows read the unchanged transform.
    runRows({
        {"moveTowardsPosition needs three", "moveTowardsPosition(top, makeVec3(1, 0, 0))", "top.position",
         "(0.0, 0.0, 0.0)", "Function_moveTowardsPosition: requires 3 arguments"},
        {"moveTowardsPosition of a material", "moveTowardsPosition(mat, makeVec3(1, 0, 0), 1)", "mat.position",
         "(0.0, 0.0, 0.0)", "Function_moveTowardsPosition: first arugment should be objevt, tranfsorm"},
        {"rotateTowardsLocalEulerAngles needs three", "rotateTowardsLocalEulerAngles(top)", "top.eulerAngles",
         "(0.0, 0.0, 0.0)", "Function_rotateTowardsLocalEulerAngles: requires 3 arguments"},
    });
    Scene s;
    // The third number acts as a speed per second: 4 units at 2 would take two seconds, longer
    // than the one second stepped below.
    s.run("moveTowardsPosition(top, makeVec3(0, 0, 4), 2)");
    auto* mover = s.top->getComponent<SVM::ScriptMover>();
    ASSERT_NE(mover, nullptr);
    // The flag is up as soon as the call returns, before any frame has run.
    EXPECT_TRUE(mover->bMoving);
    // Nothing has been stepped yet, so Top is still at the origin when it gets its new target.
    s.run("moveTowardsPosition(top, makeVec3(0, 0, 2), 4)");
    EXPECT_EQ(s.top->getComponents<SVM::ScriptMover>().size(), 1u) << "a new move replaces the old";
    // Read through the pointer taken before the second call, so the existing component has to be
    // retargeted, not swapped for a new one.
    EXPECT_EQ(mover->tg, host::Vector3(0, 0, 2));
    // Sixty frames make one second. The 2 units at speed 4 need half of it; the rest shows that
    // the mover stops at its target and does not overshoot.
    s.world.stepFrames(60, 1.0f / 60.0f);
    EXPECT_FALSE(mover->bMoving);
    EXPECT_EQ(s.top->transform().position(), host::Vector3(0, 0, 2));

    // 90 degrees at 180 per second again take half of the second stepped below.
    s.run("rotateTowardsLocalEulerAngles(top, makeVec3(0, 90, 0), 180)");
    auto* rotater = s.top->getComponent<SVM::ScriptRotater>();
    ASSERT_NE(rotater, nullptr);
    s.world.stepFrames(60, 1.0f / 60.0f);
    EXPECT_FALSE(rotater->bMoving);
    // The small tolerance leaves room for float rounding in the turned angle.
    EXPECT_NEAR(s.top->transform().localEulerAngles().y, 90, 0.01f);
    // The speed is left out. Box has had no mover so far, so a null here means the arguments are
    // checked before the component is added.
    s.run("moveTowardsPosition(obj, makeVec3(0, 0, 2))");
    EXPECT_EQ(s.box->getComponent<SVM::ScriptMover>(), nullptr) << "a refused move adds no mover";
}
