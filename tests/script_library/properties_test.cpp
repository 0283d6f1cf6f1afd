/*
 * Checks the property names that scripts read and write on host objects, from the lookup tables
 * down to the effect on the host. Much of it is rows of script text given to runRows: a case name,
 * the statements to run first, the expression to read, its printed value and, where one is
 * expected, the message logged. Where a row can't show the effect, a test builds a Scene and looks
 * at host objects, accessors or the log directly. The fixtures based on ScriptWorld run script
 * files through the manager and step the world by hand, so the order of starting a thread, moving
 * an object and stepping decides what a waiting script sees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/physics/Collision.h"
#include "host/physics/Rigidbody.h"
#include "host/render/Camera.h"
#include "host/render/Material.h"
#include "host/render/Renderer.h"
#include "host/render/Texture2D.h"
#include "host/ui/Graphic.h"
#include "host/ui/Input.h"
#include "host/ui/Selectable.h"
#include "host/ui/Sprite.h"
#include "script/ParseAST.h"
#include "script/ScriptThread.h"
#include "script/Trace.h"
#include "script/bindings/SVMObject.h"
#include "script/bindings/SVMObjectAccessor.h"
#include "script_library/properties/ArrayAccessors.h"
#include "script_library/properties/CommonAccessors.h"
#include "script_library/properties/GetTypeHelper.h"
#include "script_library/properties/InterfaceAccessors.h"
#include "script_library/properties/RenderAccessors.h"
#include "script_library/properties/SceneAccessors.h"
#include "script_library/properties/StringExtensions.h"
#include "script/bindings/ScriptMover.h"
#include "tests/script/ScriptFixture.h"
#include "tests/script_library/HandleScene.h"

using SVM::ScriptValue;
using SVM::SVMObjectAccessor;
using SVM::ValuePtr;
using scripttest::runRows;
using scripttest::Scene;


// Compares two views of a table: list() counts entries as registered, while api() is looked up by
// name, so two entries with one name collapse there. A name doubled in the camera table would
// still list 7 but look up 6. Adding or removing a property means changing the expected number
// here too.
TEST(PropertyTables, EveryTableHoldsItsEntriesOnce) {
    struct Count {
        const char* table;
        size_t listed, looked;
        size_t expected;
    };
    const Count counts[] = {
        {"common", SVM::CommonAccessors::list().size(), SVM::CommonAccessors::api().size(), 38},
        {"array", SVM::ArrayAccessors::list().size(), SVM::ArrayAccessors::api().size(), 9},
        {"camera", SVM::CameraAccessors::list().size(), SVM::CameraAccessors::api().size(), 7},
        {"rigid body", SVM::RigidbodyAccessors::list().size(), SVM::RigidbodyAccessors::api().size(), 7},
        {"collision", SVM::CollisionAccessors::list().size(), SVM::CollisionAccessors::api().size(), 4},
        {"text", SVM::TextAccessors::list().size(), SVM::TextAccessors::api().size(), 6},
        {"button", SVM::ButtonAccessors::list().size(), SVM::ButtonAccessors::api().size(), 3},
        {"image", SVM::ImageAccessors::list().size(), SVM::ImageAccessors::api().size(), 3},
        {"sprite", SVM::SpriteAccessors::list().size(), SVM::SpriteAccessors::api().size(), 1},
        {"material", SVM::MaterialAccessors::list().size(), SVM::MaterialAccessors::api().size(), 3},
        {"mesh renderer", SVM::MeshRendererAccessors::list().size(), SVM::MeshRendererAccessors::api().size(), 1},
        {"texture", SVM::TextureAccessors::list().size(), SVM::TextureAccessors::api().size(), 1},
    };
    for (const Count& c : counts) {
        EXPECT_EQ(c.listed, c.expected) << c.table;
        EXPECT_EQ(c.looked, c.expected) << c.table << ": a name registered twice";
    }
    // Ties the missing setter to the name in both directions: a camera entry with "Ray" in its
    // name must have no setter, and an entry without it must have one. A new read-only camera
    // property under another kind of name fails here.
    for (const auto& e : SVM::CameraAccessors::list())
        EXPECT_EQ(e.SetProperty == nullptr, std::string(e.name).find("Ray") != std::string::npos) << e.name;
    // A contact reports something that has happened, so none of its entries may carry a setter.
    for (const auto& e : SVM::CollisionAccessors::list()) EXPECT_EQ(e.SetProperty, nullptr) << e.name;
}

// Rows don't see each other's writes: obj is renamed in one row and still prints as Box in a later
// one. A row therefore has to do its whole setup in its second field, with several statements
// joined by semicolons.
TEST(PropertyTables, CommonPlacementAndIdentity) {
    // The parent stands at x = 10, which gives the local values: world (1, 2, 3) is local (-9, 2,
    // 3), and top, at the world origin, gets local x -10 when it moves under par. Writing one
    // component keeps the other two, but writing a plain number to the whole vector gives zero,
    // not (7, 7, 7). For parent, a number or no value is refused with a message, a handle without
    // transform moves the object to the top level, and a parent below its own child is refused.
    runRows({
        {"position", "obj.position = makeVec3(1, 2, 3)", "obj.position", "(1.0, 2.0, 3.0)"},
        {"position.x keeps y and z", "obj.position = makeVec3(1, 2, 3); obj.position.x = 5", "obj.position",
         "(5.0, 2.0, 3.0)"},
        {"a number written whole is its zero vector", "obj.position = makeVec3(1, 2, 3); obj.position = 7",
         "obj.position", "(0.0, 0.0, 0.0)"},
        {"origin is position", "obj.origin = makeVec3(4, 5, 6)", "obj.position", "(4.0, 5.0, 6.0)"},
        {"origin.y", "obj.origin.y = 9", "obj.position.y", "9"},
        {"origin.z read", "obj.position = makeVec3(1, 2, 3)", "obj.origin.z", "3"},
        {"world and local position", "obj.position = makeVec3(1, 2, 3)", "obj.localPosition", "(-9.0, 2.0, 3.0)"},
        {"localPosition.z", "obj.localPosition.z = 4", "obj.localPosition", "(0.0, 0.0, 4.0)"},
        {"localEulerAngles", "obj.localEulerAngles = makeVec3(0, 90, 0)", "obj.localEulerAngles",
         "(0.0, 90.0, 0.0)"},
        {"localEulerAngles.x", "obj.localEulerAngles.x = 30", "obj.localEulerAngles", "(30.0, 0.0, 0.0)"},
        {"eulerAngles", "obj.eulerAngles = makeVec3(0, 45, 0)", "obj.eulerAngles", "(0.0, 45.0, 0.0)"},
        {"eulerAngles.z", "obj.eulerAngles.z = 10", "obj.eulerAngles", "(0.0, 0.0, 10.0)"},
        {"localScale", "obj.localScale = makeVec3(2, 3, 4)", "obj.localScale", "(2.0, 3.0, 4.0)"},
        {"localScale.y", "obj.localScale.y = 5", "obj.localScale", "(1.0, 5.0, 1.0)"},
        {"forward read", "", "obj.forward", "(0.0, 0.0, 1.0)"},
        {"forward write", "obj.forward = makeVec3(1, 0, 0)", "obj.forward.x", "1"},
        {"right write", "obj.right = makeVec3(0, 0, -1)", "obj.right.z", "-1"},
        {"up write", "obj.up = makeVec3(0, 0, 1)", "obj.up.z", "1"},
        {"a zero direction keeps the rotation", "obj.forward = makeVec3(1, 0, 0); obj.forward = makeVec3(0, 0, 0)",
         "obj.forward.x", "1"},
        {"a zero up keeps the rotation", "obj.up = makeVec3(0, 0, 1); obj.up = 0", "obj.up.z", "1"},
        {"classname of a script object", "", "obj.classname", "SceneObject"},
        {"classname is read-only", "obj.classname = 3", "obj.classname", "SceneObject", "You can't set classname"},
        {"name", "obj.name = \"Crate\"", "obj.name", "Crate"},
        {"a number as a name", "obj.name = 12", "obj.name", "12"},
        {"parent", "", "obj.parent", "[Object=Parent]"},
        {"parent at the top level is no value", "", "top.parent", "<no value>"},
        {"parent write", "top.parent = obj", "obj.childCount", "1"},
        {"parent write keeps the world place", "top.parent = par", "top.localPosition", "(-10.0, 0.0, 0.0)"},
        {"parent of no value", "obj.parent = top.parent", "obj.parent", "[Object=Parent]",
         "parent can't be set to Null because it is not an object (or is null)"},
        {"parent of a number", "obj.parent = 5", "obj.parent", "[Object=Parent]",
         "parent can't be set to Float because it is not an object (or is null)"},
        {"parent under its own child is refused", "par.parent = obj", "par.parent", "<no value>"},
        {"parent to a handle without transform: top level", "obj.parent = mat", "obj.parent", "<no value>"},
        {"layer truncates", "obj.layer = 5.9", "obj.layer", "5"},
        {"layer texts are names", "obj.layer = \"5\"", "obj.layer", "0"},
        {"layer out of range refused", "obj.layer = 40", "obj.layer", "0"},
        {"tag", "obj.tag = \"Enemy\"", "obj.tag", "Enemy"},
        {"childCount ignores writes", "par.childCount = 7", "par.childCount", "1"},
        {"firstChild", "", "par.firstChild", "[Object=Box]"},
        {"firstChild without children is no value", "", "obj.firstChild", "<no value>"},
        {"firstChild write puts it first", "par.firstChild = top", "par.firstChild", "[Object=Top]"},
        {"firstChild write adds a child", "par.firstChild = top", "par.childCount", "2"},
        {"callbacks read no value", "obj.onCollisionEnter = \"a::b\"", "obj.onCollisionEnter", "<no value>"},
        {"case-sensitive names reach the object's variables", "", "obj.Position", ""},
    });
}

// Handles that hold a material, texture, sprite, button or array have no transform, yet still
// answer the common table. Placement falls back to zero and a write to it leaves no trace. The
// name depends on the kind: a material has one, while a texture gives NoNameFound with a message.
TEST(PropertyTables, HandlesWithoutTransform) {
    runRows({
        {"a material's position is zero", "mat.position = makeVec3(1, 2, 3)", "mat.position", "(0.0, 0.0, 0.0)"},
        {"a material's name", "", "mat.name", "Stone"},
        {"a material renamed", "mat.name = \"Granite\"", "mat.name", "Granite"},
        {"a material's classname", "", "mat.classname", "Material"},
        {"euler angle components read 0", "", "mat.eulerAngles", "(0.0, 0.0, 0.0)"},
        {"a texture has no name", "", "tex.name", "NoNameFound", "Has no name, can't get!"},
        {"a texture's classname", "", "tex.classname", "Texture2D"},
        {"a sprite's classname", "", "spr.classname", "Sprite"},
        {"a button's classname", "", "bt.classname", "ErrorClass"},
        {"an array's classname", "", "arr.classname", "Array"},
        {"layer without transform", "mat.layer = 3", "mat.layer", "0"},
        {"tag without transform", "mat.tag = \"x\"", "mat.tag", ""},
        {"childCount without transform", "", "mat.childCount", "0"},
    });
    // Components the evaluator would take from the whole vector, read by their own entries.
    Scene s;
    // The value returned by eval is gone after this statement, so the reference stays good only
    // while the scene itself holds the handle. Keep s alive for as long as mat is used.
    SVMObjectAccessor& mat = *s.eval("mat")->getAccessor();
    // Without a transform the entries for position and scale components give a null value, unlike
    // the whole vector, which reads as zero.
    EXPECT_EQ(mat.getPropertyValue("position.x"), nullptr);
    EXPECT_EQ(mat.getPropertyValue("localScale.z"), nullptr);
    // The angle components differ from the two above: they give a real 0 even though there is no
    // transform.
    EXPECT_EQ(Scene::printed(mat.getPropertyValue("eulerAngles.x")), "0");
    EXPECT_EQ(Scene::printed(mat.getPropertyValue("localEulerAngles.y")), "0");
    // The contrast case: obj has a transform, so the same kind of component entry reads the value
    // just written, here y = 2 out of (1, 2, 3).
    SVMObjectAccessor& obj = *s.eval("obj")->getAccessor();
    obj.setPropertyValue("position", ScriptValue::makeVector({1, 2, 3}));
    EXPECT_EQ(Scene::printed(obj.getPropertyValue("position.y")), "2");
    host::LogCapture log;
    // A null value is not ignored. It is reported as a warning and the write still goes through,
    // leaving the name empty instead of keeping the old one.
    obj.setPropertyValue("name", nullptr);
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "Set_name: given NULL argument"));
    EXPECT_EQ(s.box->name(), "");
}

// Covers the tables for lists, cameras, rigid bodies and contacts, including how they fall through
// to the common table. A camera or body finds its object's name or class there, while an array or
// contact has no placement and reads zero.
TEST(PropertyTables, ArraysCameraAndBodies) {
    // Limits are applied on writing and seen on reading back. Field of view stays within 1 to 179.
    // Far is held beyond near: with near at 0.3, a far of 0.001 reads back as 0.31. Mass has a
    // floor of 1e-07, which a word such as "heavy" also ends up at. For useGravity, however, a
    // text switches it on, even "no". Array names are matched by case, so Count and count are
    // entries and COUNT is not.
    runRows({
        {"size", "", "arr.size", "3"},
        {"Count", "", "arr.Count", "3"},
        {"Length", "", "arr.Length", "3"},
        {"count", "", "arr.count", "3"},
        {"length", "", "arr.length", "3"},
        {"COUNT is not an entry", "", "arr.COUNT", "<no value>"},
        {"size is read-only", "arr.size = 5", "arr.size", "3", "Size is read only."},
        {"first", "", "arr.first", "1"},
        {"last", "", "arr.last", "3"},
        {"first write", "arr.first = 9", "arr.first", "9"},
        {"last write", "arr.last = \"z\"", "arr.last", "z"},
        {"random is read-only", "arr.random = 1", "arr.size", "3", "Random is read only."},
        {"empty first", "", "empty.first", "<no value>"},
        {"empty random", "", "empty.random", "<no value>"},
        {"writing first of an empty list adds nothing", "empty.first = 1", "empty.size", "0"},
        {"an array answers the common table too", "", "arr.position", "(0.0, 0.0, 0.0)"},

        {"fov", "cam.fov = 75", "cam.fov", "75"},
        {"fov clamped high", "cam.fov = 500", "cam.fov", "179"},
        {"fov clamped low", "cam.fov = 0", "cam.fov", "1"},
        {"far", "cam.far = 500", "cam.far", "500"},
        {"far kept beyond near", "cam.far = 0.001", "cam.far", "0.31"},
        {"near", "cam.near = 2", "cam.near", "2"},
        {"near at least 0.01", "cam.near = -1", "cam.near", "0.01"},
        {"a camera answers position", "", "cam.position", "(0.0, 0.0, 0.0)"},
        {"a camera answers its object's name", "", "cam.name", "Cam"},
        {"ray entries are read-only", "cam.centerRayDirection = makeVec3(1, 1, 1)", "cam.centerRayDirection",
         "(0.0, 0.0, 1.0)"},
        {"centre ray starts on the near plane", "", "cam.centerRayPosition", "(0.0, 0.0, 0.3)"},

        {"useGravity", "", "rb.useGravity", "1"},
        {"useGravity off", "rb.useGravity = 0", "rb.useGravity", "0"},
        {"useGravity on by a text", "rb.useGravity = 0; rb.useGravity = \"no\"", "rb.useGravity", "1"},
        {"mass", "rb.mass = 5", "rb.mass", "5"},
        {"mass of zero is the least mass", "rb.mass = 0", "rb.mass", "1e-07"},
        {"mass of a word", "rb.mass = \"heavy\"", "rb.mass", "1e-07"},
        {"drag", "rb.drag = 2", "rb.drag", "2"},
        {"negative drag", "rb.drag = -1", "rb.drag", "0"},
        {"angularDrag", "rb.angularDrag = 0.5", "rb.angularDrag", "0.5"},
        {"velocity", "rb.velocity = makeVec3(1, 2, 3)", "rb.velocity", "(1.0, 2.0, 3.0)"},
        {"velocity of a number", "rb.velocity = makeVec3(1, 2, 3); rb.velocity = 4", "rb.velocity",
         "(0.0, 0.0, 0.0)"},
        {"angularVelocity", "rb.angularVelocity = makeVec3(0, 1, 0)", "rb.angularVelocity", "(0.0, 1.0, 0.0)"},
        {"mode by name, any case", "rb.collisionDetectionMode = \"continuousdynamic\"", "rb.collisionDetectionMode",
         "ContinuousDynamic"},
        {"mode by number", "rb.collisionDetectionMode = 1", "rb.collisionDetectionMode", "Continuous"},
        {"unknown mode", "rb.collisionDetectionMode = \"Sideways\"", "rb.collisionDetectionMode", "Discrete",
         "collisionDetectionMode: no mode named Sideways, unchanged"},
        {"a body answers classname", "", "rb.classname", "Rigidbody"},

        {"relativeVelocity", "", "col.relativeVelocity", "(1.0, 0.0, 0.0)"},
        {"impulse is read-only", "col.impulse = makeVec3(9, 9, 9)", "col.impulse", "(0.0, 2.0, 0.0)"},
        {"rigidBody of a static collider holds nothing", "", "col.rigidBody", "[Object=GenericSVMObject]"},
        {"collider", "", "col.collider", "[Object=Wall]"},
        {"collider's name", "", "col.collider.name", "Wall"},
        {"a contact has no placement", "", "col.position", "(0.0, 0.0, 0.0)"},
        {"a contact answers ErrorClass", "", "col.classname", "ErrorClass"},
    });
}

// Colours, button text and onClick can be written but read as no value, so their rows prove only
// that the read is empty; the colour writes on text, image and material are checked on the host
// objects further down. Alignment and font style take a number or a name in any case, and an
// unknown alignment name leaves the old one. A material's shader and texture read as 1 or 0 for
// present or not.
TEST(PropertyTables, InterfaceAndRendering) {
    // Wrong kinds of value are treated differently by property: a number written to an image's
    // sprite clears it, but a handle that is no material leaves the renderer's material as it was.
    runRows({
        {"text", "txt.text = \"Hello\"", "txt.text", "Hello"},
        {"text of a number", "txt.text = 12.5", "txt.text", "12.5"},
        {"text of a handle", "txt.text = obj", "txt.text", "[Object=Box]"},
        {"text colour reads no value", "txt.color = \"red\"", "txt.color", "<no value>"},
        {"alignment by number", "txt.alignment = 4", "txt.alignment", "MiddleCenter"},
        {"alignment by name", "txt.alignment = \"lowerright\"", "txt.alignment", "LowerRight"},
        {"unknown alignment", "txt.alignment = \"Diagonal\"", "txt.alignment", "UpperLeft",
         "alignment: no anchor named Diagonal, unchanged"},
        {"fontStyle in capitals", "txt.fontStyle = \"BOLDANDITALIC\"", "txt.fontStyle", "BoldAndItalic"},
        {"fontStyle by number", "txt.fontStyle = 2", "txt.fontStyle", "Italic"},
        {"fontSize truncates", "txt.fontSize = 14.7", "txt.fontSize", "14"},
        {"size is fontSize", "txt.size = 20", "txt.fontSize", "20"},
        {"fontSize is size", "txt.fontSize = 9", "txt.size", "9"},
        {"a text answers its object's name", "", "txt.name", "Label"},

        {"button text", "bt.text = \"Go\"", "bt.text", "<no value>"},
        {"button colour", "bt.color = \"red\"", "bt.color", "<no value>"},
        {"onClick reads no value", "", "bt.onClick", "<no value>"},

        {"image colour reads no value", "img.color = \"red\"", "img.color", "<no value>"},
        {"raycastTarget", "", "img.raycastTarget", "1"},
        {"raycastTarget off", "img.raycastTarget = 0", "img.raycastTarget", "0"},
        {"image without sprite", "", "img.sprite", "[Object=GenericSVMObject]"},
        {"image sprite write", "img.sprite = spr", "img.sprite.classname", "Sprite"},
        {"a number clears the sprite", "img.sprite = spr; img.sprite = 5", "img.sprite.classname", "ErrorClass"},
        {"sprite colour", "spr.color = \"red\"", "spr.color", "<no value>"},

        {"material colour reads no value", "mat.color = \"red\"", "mat.color", "<no value>"},
        {"material shader", "", "mat.shader", "1"},
        {"unknown shader leaves none", "mat.shader = \"NoSuchShader\"", "mat.shader", "0",
         "shader: no shader named NoSuchShader, the material has none now"},
        {"material texture", "", "mat.texture", "0"},
        {"material texture write", "mat.texture = tex", "mat.texture", "1"},
        {"material texture of 0 removes it", "mat.texture = tex; mat.texture = 0", "mat.texture", "0"},
        {"renderer's material", "", "mr.material.classname", "Material"},
        {"renderer's material write", "mr.material = moss", "mr.material.name", "Moss"},
        {"a renderer is not a material", "mr.material = moss; mr.material = mr", "mr.material.name", "Moss"},
        {"a renderer answers its object's name", "", "mr.name", "Rock"},
        {"a renderer answers classname", "", "mr.classname", "MeshRenderer"},
        {"texture colour", "tex.color = \"red\"", "tex.color", "<no value>"},
    });
    // A fresh scene, since the rows above leave nothing behind here. The colours are read from the
    // host objects because a script can't read them back.
    Scene s;
    s.run("txt.color = \"red\"; img.color = \"green\"; mat.color = \"blue\"; mr.material = moss");
    EXPECT_EQ(s.text->color, host::Color(1, 0, 0, 1));
    EXPECT_EQ(s.image->color, host::Color(0, 1, 0, 1));
    EXPECT_EQ(s.material->color(), host::Color(0, 0, 1, 1));
    // Compares identity and not contents: the renderer shares the material behind moss, so a later
    // change to that material shows on the renderer too.
    EXPECT_EQ(s.renderer->material(), s.other) << "the renderer takes the material itself";
    host::LogCapture log;
    // A live handle asked for a name its table lacks gives a null value in silence. A handle whose
    // object is gone reports an error instead, as the stale handle test shows.
    EXPECT_EQ(s.eval("tex.width"), nullptr);
    EXPECT_EQ(s.eval("cam.text"), nullptr);
    EXPECT_EQ(log.lines().size(), 0u) << "a name the chosen table lacks logs nothing";

    // Ten characters over the limit must be cut to exactly the limit, not refused. The text is
    // bound as a variable so that it needn't be written out as a script literal.
    std::string huge(SVM::TextAccessors::MAX_SHOWN_TEXT + 10, 'a');
    s.bind("huge", ScriptValue::makeString(huge));
    s.run("txt.text = huge");
    EXPECT_EQ(s.text->text().size(), SVM::TextAccessors::MAX_SHOWN_TEXT);
    EXPECT_TRUE(log.containsPart(host::LogLevel::Warning, "cut to"));
}

// Separates two situations that a script could confuse: a handle whose object has been destroyed,
// and a live handle of the wrong kind. The first falls back to zero, NoNameFound or an error that
// the case isn't supported; the second gives no value and logs nothing.
TEST(PropertyTables, StaleHandlesAndWrongKinds) {
    Scene s;
    // The objects go before the log capture is opened, so that whatever their removal may log
    // stays out of the checks.
    s.world.destroyNow(s.box);
    s.world.destroyNow(&s.camera->sceneObject());
    // The handle bound to moss doesn't own the material. Once the scene lets go of it here,
    // reading moss.shader finds no kind that fits and reports an unsupported case.
    s.other.reset();
    host::LogCapture log;
    struct Case {
        const char* name;
        const char* read;
        const char* expected;
        const char* logged;  // exact warning or error, or none
    };
    // A null last field is a demand of its own: the log must then be completely empty, not just
    // free of one message.
    const Case cases[] = {
        {"placement of a destroyed object reads zero", "obj.position", "(0.0, 0.0, 0.0)", nullptr},
        {"a component of it reads from the zero vector", "obj.position.x", "0", nullptr},
        {"its name", "obj.name", "NoNameFound", "Has no name, can't get!"},
        {"its variables are gone", "obj.speed", "0", "getPropertyValue: not supported case speed!"},
        {"a destroyed camera", "cam.fov", "0", "getPropertyValue: not supported case fov!"},
        {"a destroyed material", "moss.shader", "0", "getPropertyValue: not supported case shader!"},
        {"a camera property of a text", "txt.fov", "<no value>", nullptr},
        {"a text property of a body", "rb.text", "<no value>", nullptr},
    };
    for (const Case& c : cases) {
        // Clearing for every case keeps a message from an earlier read from satisfying, or
        // spoiling, the check of this one.
        log.clear();
        EXPECT_EQ(Scene::printed(s.eval(c.read)), c.expected) << c.name;
        // Either severity is accepted, because the table gives the text without saying whether it
        // is logged as a warning or an error.
        if (c.logged)
            EXPECT_TRUE(log.contains(host::LogLevel::Warning, c.logged) || log.contains(host::LogLevel::Error, c.logged))
                << c.name;
        else
            EXPECT_EQ(log.lines().size(), 0u) << c.name;
    }
    log.clear();
    // All five writes go in one run, so the error for speed, the last of them, also shows that the
    // earlier writes through dead handles let the script carry on.
    s.run("obj.position = makeVec3(1, 2, 3); obj.parent = top; cam.fov = 10; moss.color = \"red\"; obj.speed = 1");
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "setPropertyValue Not supported case for fov!"));
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "setPropertyValue Not supported case for speed!"));
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "setPropertyValue Not supported case for color!"));
    // A component entry passed whole, as getObjectProperty does, gives no value.
    EXPECT_EQ(s.eval("obj")->getAccessor()->getPropertyValue("position.x"), nullptr);
}

namespace {

struct ScriptedProperties : scripttest::ScriptWorld {
    // Starts the function on self, or on a new object named Actor when none is given, and steps
    // the world once, so that a function without waits has made its writes before the caller
    // looks. Returns the object it ran on.
    host::SceneObject* run(const std::string& function, host::SceneObject* self = nullptr) {
        if (!self) self = world.createObject("Actor");
        manager->runScriptFileOn(self, "props", function);
        step();
        return self;
    }
};

}  // namespace

// A callback path without "::" gets the writer's file in front, so "hit" becomes "props::hit"; a
// path that names a file is kept as written. Writing again replaces the path: "other::first"
// followed by "second" leaves only "props::second".
TEST_F(ScriptedProperties, CallbackWritesKeepOnePathBehindTheWritersFile) {
    scripts.texts["props"] =
        "void Setup(){\n"
        "self.onTriggerEnter = \"other::first\";\n"
        "self.onTriggerEnter = \"second\";\n"
        "self.onCollisionEnter = \"hit\";\n"
        "self.onCollisionExit = \"\";\n"
        "self.onTriggerExit = \"x::gone\";\n"
        "}\n";
    host::SceneObject* o = run("Setup");
    // Fetches all forwarders and not just the first, because a second one added by the second
    // write would otherwise go unseen and pass the event on twice.
    auto enter = o->getComponents<SVM::SVMObject_OnTriggerEnter>();
    ASSERT_EQ(enter.size(), 1u) << "one forwarder however often written";
    EXPECT_EQ(enter[0]->onTriggerEnterList.toCall, std::vector<std::string>{"props::second"});
    auto* hit = o->getComponent<SVM::SVMObject_OnCollisionEnter>();
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->onCollisionEnterList.toCall, std::vector<std::string>{"props::hit"});
    // Writing an empty text still adds the forwarder, and its list holds one empty path. It isn't
    // an empty list, and the text gets no "props::" in front.
    auto* exit = o->getComponent<SVM::SVMObject_OnCollisionExit>();
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->onCollisionExitList.toCall, std::vector<std::string>{""}) << "an empty text stays empty";
    // The path is stored without checking that it leads anywhere: no script text named "x" is set
    // up in this test.
    auto* leave = o->getComponent<SVM::SVMObject_OnTriggerExit>();
    ASSERT_NE(leave, nullptr);
    EXPECT_EQ(leave->onTriggerExitList.toCall, std::vector<std::string>{"x::gone"});
}

// Writing onClick several times must leave one listener on the button and the last path in the
// list. The script tells the handlers apart by amount: first adds 100 and last adds 1, so the
// final count shows which ran and how often.
TEST_F(ScriptedProperties, OnClickRegistersOneHandlerAndTheLastPath) {
    scripts.texts["props"] =
        "static_var clicks = 0;\n"
        "void Setup(){\n"
        "}\n"
        "void first(){ clicks += 100; }\n"
        "void last(){ clicks += 1; }\n";
    host::SceneObject* o = world.createObject("Press");
    host::Button& b = o->addComponent<host::Button>();
    // The handle is built by hand around the button, with no script variable involved, so the
    // writes below go straight to the accessor.
    auto h = std::make_shared<SVMObjectAccessor>();
    h->bt = &b;
    ValuePtr handle = ScriptValue::makeObject(h);
    auto file = manager->registerFile("props");
    ASSERT_NE(file, nullptr);
    // Written from a running thread, so plain names take the writer's file.
    auto thread = manager->createThread(o, file->findFunction("Setup"));
    ASSERT_NE(thread, nullptr);
    // Plain names are completed from the file of the current thread, which is why "last" becomes
    // "props::last". This is a bare pointer, so thread has to outlive its use, and it is set back
    // to null before the world is stepped.
    manager->currentThread = thread.get();
    h->setPropertyValue("onClick", ScriptValue::makeString("first"));
    h->setPropertyValue("onClick", ScriptValue::makeString("props::first"));
    h->setPropertyValue("onClick", ScriptValue::makeString("last"));
    manager->currentThread = nullptr;
    // Three writes, one listener. With one listener per write, a single press would call the
    // handler three times.
    EXPECT_EQ(b.onClick.listenerCount(), 1u);
    // The path list belongs to the object's SVMObject and not to the handle, so it remains when
    // the handle goes.
    auto* so = o->getComponent<SVM::SVMObject>();
    ASSERT_NE(so, nullptr);
    ASSERT_NE(so->onClickCalls, nullptr);
    EXPECT_EQ(so->onClickCalls->toCall, std::vector<std::string>{"props::last"});
    host::LogCapture log;
    // The step after the press gives the started handler its turn. The count is then exactly 1; a
    // leftover call to first would make it at least 100.
    b.press();
    step();
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "buttonClickHandler called!"));
    EXPECT_EQ(staticOf("props", "clicks"), 1);
}

// GetType takes a host type by its plain name but a script type with its namespace, whereas
// GetTypeInternal wants the full name for a host type. Passing the wrong form gives null and not a
// near match, so callers have to know which form they hold.
TEST(PropertyHelpers, TypesByNameAndCaseBlindContains) {
    using SVM::GetTypeHelper;
    const host::TypeInfo* cam = GetTypeHelper::GetType("Camera");
    ASSERT_NE(cam, nullptr) << "a host type by its plain name";
    EXPECT_EQ(cam, &host::Camera::staticType());
    EXPECT_EQ(GetTypeHelper::GetType("VelderEngine.Camera"), nullptr) << "the prefix is added once";
    EXPECT_EQ(GetTypeHelper::GetTypeInternal("VelderEngine.Camera"), cam);
    EXPECT_EQ(GetTypeHelper::GetTypeInternal("Camera"), nullptr) << "a host type goes by its full name";
    EXPECT_EQ(GetTypeHelper::GetType("SVMObject"), nullptr) << "a namespaced type needs its namespace";
    EXPECT_EQ(GetTypeHelper::GetType("SVM.SVMObject"), &SVM::SVMObject::staticType());
    EXPECT_EQ(GetTypeHelper::GetType("NoSuchType"), nullptr);

    using SVM::StringComparison;
    using SVM::StringExtensions;
    // An empty search text is contained in every text, the empty one included.
    EXPECT_TRUE(StringExtensions::Contains("abc", "", StringComparison::OrdinalIgnoreCase));
    EXPECT_TRUE(StringExtensions::Contains("", "", StringComparison::OrdinalIgnoreCase));
    EXPECT_TRUE(StringExtensions::Contains("HELLO", "ell", StringComparison::OrdinalIgnoreCase));
    EXPECT_FALSE(StringExtensions::Contains("HELLO", "ell", StringComparison::Ordinal));
    // The search text is longer than the text here. A loop bound worked out as 2 - 5 in an
    // unsigned type would wrap to a huge number, so the lengths have to be compared first.
    EXPECT_FALSE(StringExtensions::Contains("he", "hello", StringComparison::OrdinalIgnoreCase));
}

namespace {

// Both script functions wait for an arrival of their own object and then add to a counter. The
// counters are static to the file and so shared by all objects running it within a test, which
// makes them a count of released waiters, not of objects.
struct Movers : scripttest::ScriptWorld {
    Movers() {
        scripts.texts["wait"] =
            "static_var moved = 0;\n"
            "static_var turned = 0;\n"
            "void Move(){\n waitForMoveDone(self);\n moved += 1;\n}\n"
            "void Turn(){\n waitForRotationDone(self);\n turned += 1;\n}\n";
    }
};

}  // namespace

// At speed 2 and 0.1 s a frame the crate covers 0.2 units each time, so 10 units take 50 frames.
// The waiting script must stay held through the first 49 and be released by the last.
TEST_F(Movers, AMoverReachesItsTargetOverFixedFramesAndRaisesItsEventOnce) {
    host::SceneObject* crate = world.createObject("Crate");
    // The object needs its script object before it arrives, because the arrival event reaches
    // waiting scripts through it.
    SVM::getSVMObject(crate);
    auto& mover = crate->addComponent<SVM::ScriptMover>();
    // The wait has to begin before the arrival. The event isn't kept for later, so a thread that
    // starts waiting afterwards is held until the next arrival.
    manager->runScriptFileOn(crate, "wait", "Move");
    step();  // the thread now waits
    mover.beginMovementTowards({10, 0, 0}, 2);
    int frames = 0;
    // The limit of 100 frames makes a mover that never arrives fail the count below instead of
    // hanging the test.
    while (mover.bMoving && frames < 100) {
        // The mover goes first and the world after it, so a thread released by the arrival runs in
        // the same round and the counter is already 1 when the loop ends. Stepping the world
        // doesn't advance the mover as well, or fewer than 50 rounds would do.
        mover.step(0.1f);
        ++frames;
        step(1, 0.1f);
        if (mover.bMoving) {
            EXPECT_EQ(staticOf("wait", "moved"), 0) << "released early, frame " << frames;
        }
    }
    EXPECT_EQ(frames, 50) << "10 units at 2 per second is 5 s";
    // The last frame has to set the target itself, since adding up fifty steps of 0.2 in float
    // need not give exactly 10.
    EXPECT_EQ(crate->transform().position(), host::Vector3(10, 0, 0)) << "exactly on the target";
    EXPECT_EQ(staticOf("wait", "moved"), 1);
    // A second waiter after arrival is not released: the event went once.
    manager->runScriptFileOn(crate, "wait", "Move");
    // Stepping a mover that has already arrived must not raise the event again, so this second
    // thread stays waiting and is the one released below.
    for (int i = 0; i < 5; ++i) {
        mover.step(0.1f);
        step(1, 0.1f);
    }
    EXPECT_EQ(staticOf("wait", "moved"), 1);

    // A target equal to the position arrives in the first frame.
    mover.beginMovementTowards({10, 0, 0}, 2);
    // With no distance to cover the mover must still raise its event, or a script that waits for
    // the move would never go on. The thread left waiting above is released by it, taking the
    // counter from 1 to 2.
    mover.step(0.1f);
    step();
    EXPECT_FALSE(mover.bMoving);
    EXPECT_EQ(staticOf("wait", "moved"), 2);
}

// The thread waits on b while a is the one that moves. At speed 100 a frame covers 10 units, more
// than either distance here, so one mover step is enough to arrive.
TEST_F(Movers, WaitsAreForTheirOwnObjectAndPlainObjectsRaiseNothing) {
    host::SceneObject* a = world.createObject("A");
    host::SceneObject* b = world.createObject("B");
    SVM::getSVMObject(a);
    SVM::getSVMObject(b);
    manager->runScriptFileOn(b, "wait", "Move");
    step();
    auto& mover = a->addComponent<SVM::ScriptMover>();
    mover.beginMovementTowards({1, 0, 0}, 100);
    mover.step(0.1f);
    // Without this step the check on the counter would prove nothing, since a wrongly released
    // thread would have had no chance to run.
    step();
    EXPECT_FALSE(mover.bMoving);
    EXPECT_EQ(staticOf("wait", "moved"), 0) << "another object's arrival releases nothing";

    // This object never gets a script object. The mover must still move it, and must not create
    // one just to raise an event that no script could be waiting for.
    host::SceneObject* plain = world.createObject("Plain");
    auto& plainMover = plain->addComponent<SVM::ScriptMover>();
    plainMover.beginMovementTowards({0, 5, 0}, 100);
    plainMover.step(0.1f);
    EXPECT_EQ(plain->transform().position(), host::Vector3(0, 5, 0));
    EXPECT_EQ(plain->getComponent<SVM::SVMObject>(), nullptr) << "arriving adds no script object";
}

// A speed that can't give a normal arrival must not leave the mover or rotater running for ever,
// with scripts waiting on it. It is warned about when the movement begins, and the next step ends
// it on the target.
TEST_F(Movers, SpeedsThatNeverArrivePlaceOnTheTarget) {
    // NaN is false in every ordered comparison, so a plain test for speed <= 0 would let it
    // through, and infinity passes that test as well.
    const float speeds[] = {0, -3, std::nanf(""), INFINITY};
    for (float speed : speeds) {
        host::SceneObject* o = world.createObject("Slow");
        SVM::getSVMObject(o);
        auto& mover = o->addComponent<SVM::ScriptMover>();
        auto& rotater = o->addComponent<SVM::ScriptRotater>();
        // Opened inside the loop so the count starts at zero for each speed: one warning from the
        // mover and one from the rotater.
        host::LogCapture log;
        mover.beginMovementTowards({3, 0, 0}, speed);
        rotater.beginRotationTowards({0, 90, 0}, speed);
        EXPECT_EQ(log.count(host::LogLevel::Warning), 2u) << speed;
        mover.step(0.1f);
        rotater.step(0.1f);
        EXPECT_FALSE(mover.bMoving) << speed;
        EXPECT_FALSE(rotater.bMoving) << speed;
        EXPECT_EQ(o->transform().position(), host::Vector3(3, 0, 0)) << speed;
    }
}

// Angles repeat every 360 degrees, so a rotater has to pick the shorter direction and recognise
// its target in whatever form the transform reports it; -90 and 270 are the same turn.
TEST_F(Movers, RotatersTakeTheShortWayAndFinishOnNegativeTargets) {
    struct Case {
        const char* name;
        float from, to, speed;
        float afterOneFrame;  // the y angle the rotater keeps after one frame of 0.1 s
        int frames;           // frames until done
    };
    // From 10 to 350 the short way is -20 degrees; at 100 a second that is 10 a frame, so 0 and
    // then 350. From 0 to -90 at 450 a second goes through -45. In the last case a frame allows 18
    // degrees for a gap of 10, so it lands on 100 without passing it.
    const Case cases[] = {
        {"10 to 350 turns through 0", 10, 350, 100, 0, 2},
        {"0 to -90 completes", 0, -90, 450, -45, 2},
        {"90 to 100 in one step", 90, 100, 180, 100, 1},
    };
    for (const Case& c : cases) {
        host::SceneObject* o = world.createObject("Wheel");
        SVM::getSVMObject(o);
        o->transform().setLocalEulerAngles({0, c.from, 0});
        auto& r = o->addComponent<SVM::ScriptRotater>();
        manager->runScriptFileOn(o, "wait", "Turn");
        step();
        // The counter is static and carries over from the earlier cases, so only its increase
        // tells about this one.
        float before = staticOf("wait", "turned");
        r.beginRotationTowards({0, c.to, 0}, c.speed);
        int frames = 0;
        while (r.bMoving && frames < 1000) {
            r.step(0.1f);
            ++frames;
            // Looks at the halfway angle only while the turn is unfinished. The case that ends in
            // one frame skips this and is judged by the final angle.
            if (frames == 1 && r.bMoving) {
                host::Vector3 e = o->transform().localEulerAngles();
                // fmod keeps the sign of its first argument, so a full turn is added first: -45
                // becomes 315, and a reading of 315 stays 315.
                float y = std::fmod(e.y + 360.0f, 360.0f);
                float want = std::fmod(c.afterOneFrame + 360.0f, 360.0f);
                EXPECT_NEAR(y, want, 0.01f) << c.name;
            }
        }
        // The world isn't stepped inside the loop, so the waiting thread gets its turn here. An
        // increase of exactly one shows that the event came once over the whole turn.
        step();
        EXPECT_EQ(frames, c.frames) << c.name;
        EXPECT_EQ(staticOf("wait", "turned"), before + 1) << c.name;
        host::Vector3 e = o->transform().localEulerAngles();
        // Adding 720 keeps the difference positive before the remainder is taken. For a target of
        // -90, a reading of 270 gives 1080 and a reading of -90 gives 720, and both leave 0.
        EXPECT_NEAR(std::fmod(e.y - c.to + 720.0f, 360.0f), 0, 0.01f) << c.name;
    }
}
