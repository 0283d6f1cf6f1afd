#include <gtest/gtest.h>

#include <vector>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/Camera.h"
#include "script/ParseAST.h"
#include "script/bindings/SVMObject.h"
#include "script/bindings/SVMObjectAccessor.h"
#include "script/ScriptThread.h"
#include "script/Trace.h"

using SVM::PropertyTable;
using SVM::ScriptValue;
using SVM::SVMObjectAccessor;
using SVM::ValuePtr;

namespace {

// Stand-in tables: the common table knows "position" and "name", the camera table "fov".
class RecordingTables final : public SVM::PropertyTables {
public:
    // The initialiser reads the installed tables before the body replaces them, so previous cannot
    // point to this object. The destructor reinstalls them, which means instances must end in the
    // reverse order of their creation.
    RecordingTables() : previous(&SVM::propertyTables()) { SVM::setPropertyTables(this); }
    ~RecordingTables() override { SVM::setPropertyTables(previous); }

    SVM::PropertyTables* previous;  // the game's tables, when linked

    // Gets one entry per get or set, in call order, including lookups that find nothing.
    std::vector<PropertyTable> asked;
    float fov = 0;

    ValuePtr get(PropertyTable table, SVMObjectAccessor& h, const std::string& name, bool& found) override {
        asked.push_back(table);
        // found separates an unknown name from a known one. In set it is the only signal, since
        // nullptr is returned either way.
        found = true;
        if (table == PropertyTable::Common && name == "position")
            return ScriptValue::makeVector(h.getPosition());
        if (table == PropertyTable::Common && name == "name") return ScriptValue::makeString(h.getName());
        if (table == PropertyTable::Camera && name == "fov") return ScriptValue::makeFloat(fov);
        found = false;
        return nullptr;
    }
    ValuePtr set(PropertyTable table, SVMObjectAccessor& h, const std::string& name, const ValuePtr& v,
                 bool& found) override {
        asked.push_back(table);
        found = true;
        if (table == PropertyTable::Common && name == "position") {
            h.setPosition(v->getVec3());
            return nullptr;
        }
        if (table == PropertyTable::Camera && name == "fov") {
            // The number is kept in this object and not in the host camera, so a test can tell
            // that the write arrived here.
            fov = v->getFloatValue();
            return nullptr;
        }
        found = false;
        return nullptr;
    }
};

struct Handles : ::testing::Test {
    Handles() { SVM::setTraceEnabled(false); }
    ~Handles() override { SVM::setTraceEnabled(true); }

    // Gives nullptr when the text does not parse; tests that dereference the result directly rely
    // on valid text.
    ValuePtr eval(const std::string& text) {
        auto ast = SVM::ParseAST::parseAST(text, nullptr);
        return ast ? ctx.resolveVariable(ast->evaluateAST(ctx)) : nullptr;
    }

    // Members are destroyed in reverse order: first the context with its handles, then the tables,
    // and the world last. Moving world below ctx would leave handles alive after their objects.
    host::World world;
    RecordingTables tables;
    SVM::ASTInput_Basic ctx;
};

}  // namespace

TEST_F(Handles, ScriptObjectsKeepVariablesWithoutAskingComponentTables) {
    host::SceneObject* door = world.createObject("Door");
    // The camera gives the object a component with a table of its own, so the loop over asked
    // below has something to rule out.
    door->addComponent<host::Camera>();
    ctx.setVariable("obj", ScriptValue::makeObject(door));
    ctx.setVariable("other", ScriptValue::makeObject(door));
    eval("obj.speed = 3");
    EXPECT_EQ(eval("other.speed")->valueFloat, 3) << "any handle on the object reads it";
    EXPECT_EQ(eval("obj.unset")->type, SVM::ValueType::Null);
    for (PropertyTable t : tables.asked) EXPECT_EQ(t, PropertyTable::Common);
    EXPECT_EQ(door->getComponents<SVM::SVMObject>().size(), 1u) << "one script object per scene object";
    EXPECT_EQ(eval("obj")->getStringValue(), "[Object=Door]");
}

TEST_F(Handles, ComponentHandlesRouteToTheirTable) {
    host::SceneObject* camObj = world.createObject("Cam");
    camObj->transform().setPosition({1, 2, 3});
    host::Camera& cam = camObj->addComponent<host::Camera>();
    ctx.setVariable("cam", ScriptValue::makeObject(SVMObjectAccessor::ofCamera(&cam)));
    eval("cam.fov = 60");
    EXPECT_EQ(tables.fov, 60);
    EXPECT_EQ(eval("cam.position")->vec3, host::Vector3(1, 2, 3));
    EXPECT_EQ(eval("cam.position.y")->valueFloat, 2) << "reads split at the last dot";
    EXPECT_EQ(eval("cam.name")->getStringValue(), "Cam");

    auto texture = host::Texture2D::create(4, 4, "bricks");
    auto texOnly = std::make_shared<SVMObjectAccessor>();
    // With nothing but a texture set there is no scene object behind the handle, so position falls
    // back to zero and the name to a placeholder.
    texOnly->tex = texture.get();
    host::LogCapture log;
    EXPECT_EQ(texOnly->getPropertyValue("width"), nullptr);
    EXPECT_EQ(texOnly->getPosition(), host::Vector3::zero());
    // Has to come before getName, which logs a warning and would make the count nonzero.
    EXPECT_EQ(log.lines().size(), 0u) << "a name the table lacks logs nothing";
    EXPECT_EQ(texOnly->getName(), "NoNameFound");
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "Has no name, can't get!"));

    auto material = host::Material::create();
    material->setName("Stone");
    auto matOnly = std::make_shared<SVMObjectAccessor>();
    matOnly->mat = material.get();
    EXPECT_EQ(matOnly->getName(), "Stone");
    matOnly->setName("Moss");
    EXPECT_EQ(material->name(), "Moss");
    EXPECT_EQ(matOnly->getPosition(), host::Vector3::zero()) << "a material has no transform";

    // A handle with no target behaves differently from one whose tables lack the name: reading
    // gives a value of 0 instead of nullptr, and both reading and writing log an error.
    SVMObjectAccessor empty;
    log.clear();
    EXPECT_EQ(empty.getPropertyValue("x")->valueFloat, 0);
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "getPropertyValue: not supported case x!"));
    EXPECT_EQ(empty.setPropertyValue("x", ScriptValue::makeFloat(1)), nullptr);
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "setPropertyValue Not supported case for x!"));
}

TEST_F(Handles, DestroyedTargetsReadAsAbsent) {
    host::SceneObject* box = world.createObject("Box");
    ValuePtr v = ScriptValue::makeObject(box);
    // Shows that the transform was reachable before the object is destroyed; otherwise the null
    // afterwards would prove nothing.
    ASSERT_NE(v->getTransform(), nullptr);
    world.destroyNow(box);
    EXPECT_EQ(v->getTransform(), nullptr);
    EXPECT_EQ(v->valueGo->getStringShortName(), "GenericSVMObject");
    EXPECT_EQ(v->getVec3OrPosition(), host::Vector3::zero());
    // The cast picks the scene object overload, as a bare nullptr names no pointer type. The
    // result is a value of type Null, not a null pointer.
    EXPECT_EQ(ScriptValue::makeObject(static_cast<host::SceneObject*>(nullptr))->type, SVM::ValueType::Null);
}

TEST_F(Handles, PlacementAndHierarchy) {
    host::SceneObject* parent = world.createObject("Parent");
    host::SceneObject* child = world.createObject("Child");
    auto h = SVMObjectAccessor::ofScriptObject(SVM::getSVMObject(child));
    h->setPosition({1, 2, 3});
    h->setPositionY(7);
    EXPECT_EQ(h->getPosition(), host::Vector3(1, 7, 3));
    parent->transform().setPosition({10, 0, 0});
    h->setParent(&parent->transform());
    // The child stays at (1, 7, 3) in the world, so under a parent at (10, 0, 0) its local x
    // becomes 1 - 10 = -9.
    EXPECT_EQ(h->getLocalPosition(), host::Vector3(-9, 7, 3)) << "the world pose is kept";
    SVM::SVMObject* parentScript = h->getParentObject();
    // Checked separately because the comparison below would also pass if both sides were null.
    EXPECT_NE(parentScript, nullptr);
    EXPECT_EQ(parentScript, parent->getComponent<SVM::SVMObject>()) << "added to the parent";
    auto p = SVMObjectAccessor::ofScriptObject(SVM::getSVMObject(parent));
    EXPECT_EQ(p->getChildCount(), 1);
    EXPECT_EQ(p->getFirstChild(), &child->transform());
    host::LogCapture log;
    // The child already hangs under this parent, so the call would close a loop. The parent stays
    // without a parent of its own.
    p->setParent(&child->transform());
    EXPECT_EQ(p->getParentTransform(), nullptr) << "a cycle is refused";
    h->setLayer(5);
    h->setTag("Loot");
    EXPECT_EQ(h->getLayer(), 5);
    EXPECT_EQ(h->getTag(), "Loot");

    host::SceneObject* panel = world.createObject("Panel");
    // Turns the panel into an interface element, which is what makes setParent below give the
    // plain object a rectangle.
    host::RectTransform::of(*panel);
    host::SceneObject* plain = world.createObject("Plain");
    auto q = SVMObjectAccessor::ofScriptObject(SVM::getSVMObject(plain));
    EXPECT_EQ(q->getRectTransform(), nullptr);
    q->setParent(&panel->transform());
    EXPECT_NE(q->getRectTransform(), nullptr) << "under an interface element it gets a rectangle first";

    // Added before the button so that addButton has an image to take as its target graphic. A
    // second addButton call returns the existing button.
    host::Image& image = plain->addComponent<host::Image>();
    host::Button* button = q->addButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->targetGraphic.get(), &image);
    EXPECT_EQ(q->addButton(), button);
    EXPECT_EQ(q->getImage(), &image);
    // Unlike addButton, this returns a new handle, whose mr refers to the component on the same
    // object.
    auto r = q->addMeshRenderer();
    EXPECT_EQ(r->mr.get(), plain->getComponent<host::MeshRenderer>());
    EXPECT_EQ(r->getTransform(), &plain->transform());
}

TEST_F(Handles, DollarNamesFindSceneObjects) {
    host::SceneObject* door = world.createObject("Door");
    door->transform().setPosition({4, 5, 6});
    host::SceneObject* hidden = world.createObject("Hidden");
    host::SceneObject* deep = world.createObject("Deep");
    // Deep is active itself but sits under an inactive parent, so the lookup has to pass through
    // inactive objects to reach it.
    deep->transform().setParent(&hidden->transform());
    hidden->setActive(false);

    ValuePtr d = eval("$Door");
    ASSERT_NE(d->getSVMObject(), nullptr);
    EXPECT_EQ(d->getGameObject(), door);
    EXPECT_EQ(eval("$Deep")->getGameObject(), deep) << "inactive objects of the active scene are found";
    eval("$Door.speed = 3");
    EXPECT_EQ(eval("$Door.speed")->valueFloat, 3);
    // The dots are read as a path: Door is found, its position is (4, 5, 6), and x gives 4.
    EXPECT_EQ(eval("$Door.position.x")->valueFloat, 4) << "no object is named Door.position";
    EXPECT_EQ(eval("$Nobody.speed")->type, SVM::ValueType::Null);

    // Sits on an object with another name, so getting it for $Door can only come from the registry
    // and not from a scene search.
    SVM::SVMObject* registered = SVM::getSVMObject(world.createObject("Registered"));
    SVM::ASTVariableList::setScriptObjectRegistry(
        [&](const std::string& name) { return name == "Door" ? registered : nullptr; });
    EXPECT_EQ(eval("$Door")->getSVMObject(), registered) << "the registry is asked first";
    // The registry is shared state and the lambda refers to a local variable, so it must be
    // removed before the test returns.
    SVM::ASTVariableList::setScriptObjectRegistry(nullptr);
}

TEST_F(Handles, RigidBodyHandlesAskTheRigidBodyTableAndAddTheBodyOnce) {
    host::SceneObject* crate = world.createObject("Crate");
    SVMObjectAccessor onObject;
    // Only the collider is set; addRigidbody has to find the scene object through it.
    onObject.collider = &crate->addComponent<host::BoxCollider>();
    host::Rigidbody* body = onObject.addRigidbody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(onObject.addRigidbody(), body) << "added only when missing";
    auto handle = SVMObjectAccessor::ofRigidbody(body);
    EXPECT_EQ(handle->getGameObject(), crate);
    // Drops earlier entries so that the count below covers this one lookup.
    tables.asked.clear();
    handle->getPropertyValue("mass");
    ASSERT_EQ(tables.asked.size(), 2u);
    EXPECT_EQ(tables.asked[1], PropertyTable::Rigidbody);
    // Destroys the component alone. The crate still exists, but the handle was made from the body
    // and no longer leads to it.
    world.destroyNow(body);
    EXPECT_EQ(handle->getGameObject(), nullptr) << "a destroyed body reads as absent";
}
