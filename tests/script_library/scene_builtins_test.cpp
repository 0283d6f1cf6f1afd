/*
 * Checks the functions scripts use to create, find, copy, switch and destroy scene objects, walk
 * their children, send them messages and reach their components, colliders and materials. Most
 * checks are table rows: a title, script text to run, an expression to evaluate, its expected
 * printed value and, where a message is expected, its text. Rows do not build on each other, so
 * each sets up what it needs. What a printed value cannot show is checked on a Scene made in the
 * test, by running script text and then reading the host objects directly.
 */
#include <gtest/gtest.h>

#include "host/core/Reflection.h"
#include "host/physics/Collider.h"
#include "tests/script_library/HandleScene.h"

using SVM::ScriptValue;
using scripttest::runRows;
using scripttest::Scene;

namespace {

// A component with one method scripts may call and one they may not.
class Chime : public host::Component {
    HOST_COMPONENT(Chime, host::Component)
public:
    // Static, so one counter adds up the calls on every Chime in the scene; that is how the test
    // can tell one receiver from two. The counts outlive a Scene, so a test has to zero them
    // before it sends anything.
    static inline int rung = 0;
    static inline int secret = 0;
    void ring() { ++rung; }
    void openSafe() { ++secret; }
    static void describe(host::TypeBuilder<Chime>& t) {
        // Both methods are registered and only ring carries the mark, so a silent openSafe shows
        // that the mark decides, not a missing registration.
        t.method("ring", &Chime::ring, host::MarkScriptVisible).method("openSafe", &Chime::openSafe);
    }
};
HOST_REGISTER(Chime)

}  // namespace

// Box lies under Parent; Top at the top level; mat is a material (no object).
TEST(SceneBuiltins, CreatingFindingAndDestroying) {
    // No value and an empty string are different outcomes: findPrefabByName("Nope") gives no value
    // and a message, while findGameObjectByName("Nope") gives a Null that prints as nothing.
    // getMainCamera without a tagged camera gives a third, a result whose classname is ErrorClass.
    // findGameObjects returns an array, 2 long once a second Top is made and 0 long for no match,
    // but findGameObjectsWithTag returns a single object even with Top and Parent both tagged.
    // Several refusal rows read something back, such as mat.name, to see that the target is
    // unchanged.
    runRows({
        {"createGameObject", "made = createGameObject(\"Lamp\")", "made.name", "Lamp"},
        {"createGameObject needs a name", "made = createGameObject()", "made", "<no value>",
         "Function_createGameObject: requires a name"},
        {"createCube takes the host's name", "made = createCube()", "made.name", "Cube"},
        {"createSphere named", "made = createSphere(\"Ball\")", "findGameObjectByName(\"Ball\")", "[Object=Ball]"},
        {"createPlane", "made = createPlane()", "made.classname", "SceneObject"},
        {"instantiate", "copy = instantiate(top)", "copy.name", "Top(Clone)"},
        {"instantiate without arguments", "copy = instantiate()", "copy", "<no value>",
         "Function_instantiate: requires one argument, 0 given"},
        {"instantiate of nothing", "copy = instantiate(nothing)", "copy", "<no value>",
         "Function_instantiate: given argument 0 is NULL"},
        {"instantiate of a material", "copy = instantiate(mat)", "copy", "<no value>",
         "Function_instantiate: No gameobject."},
        {"findPrefabByNameAndInstantiate", "copy = findPrefabByNameAndInstantiate(\"Top\")", "copy.name", "Top(Clone)"},
        {"findPrefabByNameAndInstantiate of nothing", "copy = findPrefabByNameAndInstantiate(\"Nope\")", "copy",
         "<no value>", "Function_findPrefabByNameAndInstantiate: Failed to find Nope"},
        {"findPrefabByName finds inactive objects", "setGameObjectActive(top, 0)", "findPrefabByName(\"Top\")",
         "[Object=Top]"},
        {"findPrefabByName of nothing", "", "findPrefabByName(\"Nope\")", "<no value>",
         "Function_findPrefabByName: Failed to find Nope"},
        {"destroyGameObject of a material", "destroyGameObject(mat)", "mat.name", "Stone",
         "Function_destroyGameObject: No gameobject."},
        {"findGameObjectByName of nothing is Null", "", "findGameObjectByName(\"Nope\")", ""},
        {"findGameObjects", "createGameObject(\"Top\"); r = findGameObjects(\"Top\")", "r.size", "2"},
        {"findGameObjects of nothing is an empty array", "r = findGameObjects(\"Nope\")", "r.size", "0"},
        {"findGameObjectsWithTag gives one", "top.tag = \"Loot\"; par.tag = \"Loot\"; r = findGameObjectsWithTag(\"Loot\")",
         "r.classname", "SceneObject"},
        {"findGameObjectsWithTag of nothing", "", "findGameObjectsWithTag(\"Loot\")", "<no value>"},
        {"findFirstConstructableWithType", "", "findFirstConstructableWithType(\"Camera\")", "<no value>"},
        {"isGameObject", "", "isGameObject(obj)", "1"},
        {"isGameObject of a material", "", "isGameObject(mat)", "0"},
        {"isActiveInHierarchy", "setGameObjectActive(par, 0)", "isActiveInHierarchy(obj)", "0"},
        {"isActiveInHierarchy of nothing", "", "isActiveInHierarchy(nothing)", "0"},
        {"setGameObjectActive needs two", "setGameObjectActive(obj)", "isActiveInHierarchy(obj)", "1",
         "Function_setGameObjectActive: requires two arguments"},
        {"setGameObjectActive needs an object", "setGameObjectActive(mat, 0)", "isActiveInHierarchy(obj)", "1",
         "Function_setGameObjectActive: requires GO"},
        {"getMainCamera without one holds nothing", "r = getMainCamera()", "r.classname", "ErrorClass"},
        {"getMainCamera", "cam.tag = \"MainCamera\"; r = getMainCamera()", "r.name", "Cam"},
    });
    Scene s;
    s.run("destroyGameObject(top)");
    // The lookup comes after a step, so the test holds whether destruction happens in the call or
    // when the frame ends.
    s.world.step();
    EXPECT_EQ(s.world.find("Top"), nullptr);
}

// The guard is tried on ScriptManager and then on an ordinary Top handed to keepAcrossLoads. The
// plain Box at the end must still go, so a guard that refused everything would fail.
TEST(SceneBuiltins, TheGamesServicesAreOutOfReach) {
    // Each row reads the manager back after the refused call: it still answers to its name, and it
    // is still active although it was told to switch off.
    runRows({
        {"the script manager is not destroyed",
         "m = createMaterial(); sm = findGameObjectByName(\"ScriptManager\"); destroyGameObject(sm)",
         "sm.name", "ScriptManager",
         "Function_destroyGameObject: ScriptManager is one of the game's services; scripts may not change it"},
        {"nor switched off",
         "m = createMaterial(); sm = findGameObjectByName(\"ScriptManager\"); setGameObjectActive(sm, 0)",
         "isActiveInHierarchy(sm)", "1",
         "Function_setGameObjectActive: ScriptManager is one of the game's services; "
         "scripts may not change it"},
    });
    Scene s;
    // This call is what puts Top under the guard: the test before this one destroys the same
    // object without it.
    s.world.keepAcrossLoads(s.top);
    host::LogCapture log;
    // The first two calls each log a warning and the third logs none, which gives the 2 counted
    // below.
    s.run("destroyGameObject(top); setGameObjectActive(top, 0); setGameObjectActive(top, 1)");
    s.world.step();
    // Compares the pointer as well as the name, so another object called Top would not pass.
    ASSERT_EQ(s.world.find("Top"), s.top) << "an object kept across loads stays";
    EXPECT_EQ(log.count(host::LogLevel::Warning), 2u) << "switching it on is harmless";
    s.run("destroyGameObject(obj)");
    s.world.step();
    EXPECT_EQ(s.world.find("Box"), nullptr) << "ordinary objects go";
}

// The rows try three kinds of wrong argument: mat holds something other than a scene object,
// nothing is empty, and 5 is a plain number. They can be refused differently: getComponent of 5
// prints as Null and getComponent of nothing gives no value, though the message is the same.
TEST(SceneBuiltins, ChildrenComponentsPropertiesAndMessages) {
    // findDeepChild goes depth first. Parent's children are Box, then Y; Box holds Z, which holds
    // an X, and Y holds another X. The X under Z wins although it lies one level deeper. getChild
    // cuts its index to a whole number, so 0.9 means child 0; with one child, -1 and 1 are both
    // out of range. setObjectProperty without a value warns, yet the name still becomes empty.
    runRows({
        {"findChild", "", "findChild(par, \"Box\")", "[Object=Box]"},
        {"findChild of nothing", "", "findChild(par, \"Nope\")", "<no value>"},
        {"findDeepChild", "top.parent = obj", "findDeepChild(par, \"Top\")", "[Object=Top]"},
        {"findDeepChild goes down each child's subtree before the next child",
         "z = createGameObject(\"Z\"); z.parent = obj; a = createGameObject(\"X\"); a.parent = z; "
         "y = createGameObject(\"Y\"); y.parent = par; b = createGameObject(\"X\"); b.parent = y; "
         "r = findDeepChild(par, \"X\")",
         "r.parent", "[Object=Z]"},
        {"findDeepChild of a material", "", "findDeepChild(mat, \"Top\")", "<no value>"},
        {"getChildrenOf", "top.parent = par; r = getChildrenOf(par)", "r.last", "[Object=Top]"},
        {"getChildrenOf of nothing", "", "getChildrenOf(mat)", "<no value>",
         "Function_getChildrenOf: requires NON-null object"},
        {"getChildCount", "", "getChildCount(par)", "1"},
        {"getChildCount of nothing", "", "getChildCount(nothing)", "<no value>",
         "Function_getChildCount: requires NON-null object"},
        {"getChild", "", "getChild(par, 0.9)", "[Object=Box]"},
        {"getChild needs two", "", "getChild(par)", "<no value>", "Function_getChild: requires NON-null object and indx"},
        {"getChild of nothing", "", "getChild(nothing, 0)", "<no value>", "Function_getChild: requires NON-null object"},
        {"getChild without index", "", "getChild(par, nothing)", "<no value>", "Function_getChild: requires valid index"},
        {"getChild below 0", "", "getChild(par, -1)", "<no value>", "Function_getChild: child index out of range"},
        {"getChild at the count", "", "getChild(par, 1)", "<no value>", "Function_getChild: child index out of range"},
        {"getComponent of a renderer", "r = getComponent(mr, \"MeshRenderer\")", "r.name", "Rock"},
        {"getComponent of a missing text", "r = getComponent(obj, \"Text\")", "r.classname", "ErrorClass"},
        {"getComponent of an image", "r = getComponent(bt, \"Image\")", "r.raycastTarget", "1"},
        {"getComponent of a button", "r = getComponent(img, \"Button\")", "r.onClick", "<no value>"},
        {"getComponent of a number is Null", "", "getComponent(5, \"Text\")", "",
         "getComponent - first argument should be an object"},
        {"getComponent of nothing", "", "getComponent(nothing, \"Text\")", "<no value>",
         "getComponent - first argument should be an object"},
        {"getComponent of an unknown kind", "", "getComponent(obj, \"Wheel\")", "", "Unknown component class Wheel"},
        {"getObjectProperty passes the name whole", "obj.position = makeVec3(1, 2, 3)",
         "getObjectProperty(obj, \"position.y\")", "2"},
        {"getObjectProperty of a material's component", "", "getObjectProperty(mat, \"position.x\")", "<no value>"},
        {"getObjectProperty of an angle without transform", "", "getObjectProperty(mat, \"eulerAngles.x\")", "0"},
        {"getObjectProperty of nothing", "", "getObjectProperty(nothing, \"name\")", "<no value>",
         "Function_getObjectProperty: NULL object given!"},
        {"setObjectProperty", "setObjectProperty(obj, \"localScale.y\", 4)", "obj.localScale", "(1.0, 4.0, 1.0)"},
        {"setObjectProperty gives the router's answer", "", "setObjectProperty(rb, \"useGravity\", 0)", "0"},
        {"setObjectProperty of nothing", "setObjectProperty(5, \"name\", 1)", "obj.name", "Box",
         "Function_setObjectProperty: NULL object given!"},
        {"setObjectProperty of a name without value", "setObjectProperty(obj, \"name\")", "obj.name", "",
         "Set_name: given NULL argument"},
        {"makeSureHasConvexMeshCollider", "makeSureHasConvexMeshCollider(nothing)", "obj.name", "Box",
         "Function_makeSureHasConvexMeshCollider: NULL object given"},
        {"sendMessage of nothing", "sendMessage(nothing, \"ring\")", "obj.name", "Box",
         "Function_sendMessage: requires an object"},
        {"setMaterial", "setMaterial(mr, moss)", "mr.material.name", "Moss"},
        {"setMaterial needs a material", "setMaterial(mr, obj)", "mr.material.name", "Stone",
         "Function_setMaterial: requires two NON-null objects"},
        {"setMaterial needs a renderer", "setMaterial(top, moss)", "top.name", "Top",
         "Function_setMaterial: this object has no Renderer"},
        {"setMaterialTiling of a number", "setMaterialTiling(5, 2, 2)", "obj.name", "Box",
         "Function_setMaterialTiling requires Material"},
    });
    Scene s;
    s.run("setMaterialTiling(mat, 2, 3)");
    // Two numbers or one vector will do; only x and y of a vector are used, so (4, 5, 0) becomes
    // (4, 5).
    EXPECT_EQ(s.material->mainTextureScale(), host::Vector2(2, 3));
    s.run("setMaterialTiling(mat, makeVec3(4, 5, 0))");
    EXPECT_EQ(s.material->mainTextureScale(), host::Vector2(4, 5));

    // Parent gets a Chime as well, so that a message leaking upwards from sendMessage would show
    // as 2 instead of 1.
    s.parent->addComponent<Chime>();
    s.box->addComponent<Chime>();
    Chime::rung = Chime::secret = 0;
    s.run("sendMessage(obj, \"ring\"); sendMessage(obj, \"openSafe\")");
    EXPECT_EQ(Chime::rung, 1);
    EXPECT_EQ(Chime::secret, 0) << "only methods marked for scripts";
    // The counter is not zeroed in between: 1 from sendMessage plus one each from Box and Parent
    // makes 3.
    s.run("sendMessageUpwards(obj, \"ring\")");
    EXPECT_EQ(Chime::rung, 3) << "the object, then its parent";
}

namespace {

// A game component scripts may name (it marks a method for them), and one they may not.
class Lantern : public host::Component {
    HOST_COMPONENT(Lantern, host::Component)
public:
    void light() {}
    static void describe(host::TypeBuilder<Lantern>& t) { t.method("light", &Lantern::light, host::MarkScriptVisible); }
};
HOST_REGISTER(Lantern)

class Vault : public host::Component {
    HOST_COMPONENT(Vault, host::Component)
public:
    void open() {}
    // Registered but unmarked, so addComponent turns it down with the wording it uses for a name
    // that does not exist at all, such as Wheelbarrow; a script cannot tell the two apart.
    static void describe(host::TypeBuilder<Vault>& t) { t.method("open", &Vault::open); }
};
HOST_REGISTER(Vault)

}  // namespace

TEST(SceneBuiltins, ComponentsByTypeNameBodiesCollidersAndMaterials) {
    // Adding a Rigidbody twice gives back the first: mass 3 set through r is read through q.
    // Unknown type names get different texts depending on the function, such as "There is no type
    // called Nope" and "Type Nope is not known.", so a new row needs the exact wording of its own
    // function. findFirstWithComponent("Camera") gives no value although the scene has a camera,
    // and setComponentEnabled does not support cameras either.
    runRows({
        {"addComponent of a renderer", "r = addComponent(top, \"MeshRenderer\")", "r.classname", "MeshRenderer"},
        {"addComponent of a body", "r = addComponent(top, \"Rigidbody\"); r.mass = 3; q = addComponent(top, \"Rigidbody\")",
         "q.mass", "3"},
        {"addComponent of a button", "r = addComponent(bt, \"Button\")", "r.classname", "ErrorClass"},
        {"addComponent of a visible game type gives no value", "", "addComponent(top, \"Lantern\")", "<no value>"},
        {"addComponent needs two", "addComponent(top)", "top.name", "Top",
         "addComponent - first argument should be an object, second type name"},
        {"addComponent of a number", "addComponent(5, \"Lantern\")", "top.name", "Top",
         "addComponent - first argument should be an object"},
        {"addComponent of an unknown type", "addComponent(top, \"Wheelbarrow\")", "top.name", "Top",
         "addComponent Wheelbarrow is not known."},
        {"addComponent of an unmarked game type", "addComponent(top, \"Vault\")", "top.name", "Top",
         "addComponent Vault is not known."},
        {"addComponent of the script manager", "addComponent(top, \"SVM.ScriptManager\")", "top.name", "Top",
         "addComponent SVM.ScriptManager is not known."},
        {"addOrGetRigidbody", "r = addOrGetRigidbody(top)", "r.useGravity", "1"},
        {"addOrGetRigidbody of a number", "r = addOrGetRigidbody(5)", "r", "<no value>",
         "Function_addOrGetRigidbody - first argument should be an object"},
        {"setComponentEnabled needs three", "setComponentEnabled(top, \"Lantern\")", "top.name", "Top",
         "Function_setComponentEnabled: requires three arguments"},
        {"setComponentEnabled of nothing", "setComponentEnabled(top, nothing, 1)", "top.name", "Top",
         "Function_setComponentEnabled: requires three non-null arguments"},
        {"setComponentEnabled of a material", "setComponentEnabled(mat, \"Lantern\", 1)", "top.name", "Top",
         "Function_setComponentEnabled: requires GameObject"},
        {"setComponentEnabled of an unknown type", "setComponentEnabled(top, \"Nope\", 1)", "top.name", "Top",
         "There is no type called Nope"},
        {"setComponentEnabled of a missing component", "setComponentEnabled(top, \"Lantern\", 1)", "top.name", "Top",
         "Component Lantern + not supported"},
        {"setComponentEnabled of a camera", "setComponentEnabled(cam, \"Camera\", 0)", "cam.name", "Cam",
         "Component Camera + not supported"},
        {"setColliderEnabled of nothing", "setColliderEnabled(nothing, 0)", "top.name", "Top",
         "Function_setColliderEnabled: NULL object given"},
        {"setColliderTriggerFlag needs two", "setColliderTriggerFlag(col)", "top.name", "Top",
         "Function_setColliderTriggerFlag: requires two arguments"},
        {"setColliderTriggerFlag of nothing", "setColliderTriggerFlag(top, nothing)", "top.name", "Top",
         "Function_setColliderTriggerFlag: requires two non-null arguments"},
        {"setColliderTriggerFlag of a material", "setColliderTriggerFlag(mat, 1)", "top.name", "Top",
         "Function_setColliderTriggerFlag: requires GameObject"},
        {"findGameObjectsWithComponent of an unknown type", "", "findGameObjectsWithComponent(\"Nope\")", "<no value>",
         "There is no type called Nope"},
        {"findFirstWithComponent of an unknown type", "", "findFirstWithComponent(\"Nope\")", "<no value>",
         "Type Nope is not known."},
        {"findFirstWithComponent of a host kind", "", "findFirstWithComponent(\"Camera\")", "<no value>"},
        {"createMaterial", "m = createMaterial()", "m.shader", "1"},
        {"createMaterial of an unknown shader", "m = createMaterial(\"NoSuchShader\")", "m", "<no value>",
         "Function_createMaterial: no shader named NoSuchShader"},
        {"a made material can be set", "m = createMaterial(); m.name = \"Glow\"; setMaterial(mr, m)", "mr.material.name",
         "Glow"},
    });
    Scene s;
    // Top gets one Lantern first and Box gets two after it. The list has 1 + 2 = 3 entries, and
    // the first found is still Box, so the order of adding does not decide.
    s.top->addComponent<Lantern>();
    s.box->addComponent<Lantern>();
    s.box->addComponent<Lantern>();
    s.run("found = findGameObjectsWithComponent(\"Lantern\")");
    EXPECT_EQ(Scene::printed(s.eval("found.size")), "3") << "an object with two is listed twice";
    EXPECT_EQ(Scene::printed(s.eval("findFirstWithComponent(\"Lantern\")")), "[Object=Box]");
    s.run("setComponentEnabled(top, \"Lantern\", 0)");
    EXPECT_FALSE(s.top->getComponent<Lantern>()->enabled());
    // mr reaches the scene's renderer, so the function is checked on a host component here and on
    // a game component above.
    s.run("setComponentEnabled(mr, \"MeshRenderer\", 0)");
    EXPECT_FALSE(s.renderer->enabled()) << "renderers switch too";
    host::SceneObject* wall = s.world.find("Wall");
    // Stops the test if Wall is absent, since the pointer is handed to the script and read below.
    ASSERT_NE(wall, nullptr);
    s.bind("wall", ScriptValue::makeObject(wall));
    // Both flags are set in one run and read separately afterwards, so neither call may undo the
    // other.
    s.run("setColliderTriggerFlag(wall, 1); setColliderEnabled(wall, 0)");
    EXPECT_TRUE(wall->getComponent<host::BoxCollider>()->isTrigger());
    EXPECT_FALSE(wall->getComponent<host::BoxCollider>()->enabled());
}
