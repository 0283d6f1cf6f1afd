// A small scene with one handle of every kind bound to script variables, and a runner of
// named rows (expressions run, one read, its expected text form, a line the log must hold).
#pragma once

#include <gtest/gtest.h>

#include <memory>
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
#include "host/ui/Selectable.h"
#include "host/ui/Sprite.h"
#include "script/ParseAST.h"
#include "script/ScriptThread.h"
#include "script/Trace.h"
#include "script/bindings/SVMObjectAccessor.h"

namespace scripttest {

using SVM::ScriptValue;
using SVM::SVMObjectAccessor;
using SVM::ValuePtr;

// A small scene with one handle of every kind, bound to script variables:
// obj (Box, under Parent at (10, 0, 0)), par (Parent), top (Top, at the top level), cam, rb,
// col (a contact with the collider of Wall), txt, bt, img, spr, mat (Stone), mr, tex, arr, empty.
struct Scene {
    Scene() {
        SVM::setTraceEnabled(false);
        parent = world.createObject("Parent");
        parent->transform().setPosition({10, 0, 0});
        box = world.createObject("Box");
        box->transform().setParent(&parent->transform(), false);
        top = world.createObject("Top");
        host::SceneObject* camObj = world.createObject("Cam");
        camera = &camObj->addComponent<host::Camera>();
        host::SceneObject* bodyObj = world.createObject("Body");
        body = &bodyObj->addComponent<host::Rigidbody>();
        host::SceneObject* wall = world.createObject("Wall");
        auto contact = std::make_shared<host::Collision>();
        contact->collider = &wall->addComponent<host::BoxCollider>();
        contact->relativeVelocity = {1, 0, 0};
        contact->impulse = {0, 2, 0};
        host::SceneObject* label = world.createObject("Label");
        text = &label->addComponent<host::Text>();
        host::SceneObject* buttonObj = world.createObject("Press");
        image = &buttonObj->addComponent<host::Image>();
        button = &buttonObj->addComponent<host::Button>();
        texture = host::Texture2D::create(4, 4, "bricks");
        sprite = host::Sprite::create(texture, {0, 0, 4, 4});
        material = host::Material::create();
        material->setName("Stone");
        other = host::Material::create();
        other->setName("Moss");
        host::SceneObject* rock = world.createObject("Rock");
        renderer = &rock->addComponent<host::MeshRenderer>();
        renderer->setSharedMaterial(material);

        bind("obj", ScriptValue::makeObject(box));
        bind("par", ScriptValue::makeObject(parent));
        bind("top", ScriptValue::makeObject(top));
        bind("cam", ScriptValue::makeObject(SVMObjectAccessor::ofCamera(camera)));
        bind("rb", ScriptValue::makeObject(SVMObjectAccessor::ofRigidbody(body)));
        bind("col", ScriptValue::makeObject(std::make_shared<SVMObjectAccessor>(contact)));
        auto h = std::make_shared<SVMObjectAccessor>();
        h->txt = text;
        bind("txt", ScriptValue::makeObject(h));
        h = std::make_shared<SVMObjectAccessor>();
        h->bt = button;
        bind("bt", ScriptValue::makeObject(h));
        h = std::make_shared<SVMObjectAccessor>();
        h->img = image;
        bind("img", ScriptValue::makeObject(h));
        h = std::make_shared<SVMObjectAccessor>();
        h->spr = sprite.get();
        bind("spr", ScriptValue::makeObject(h));
        h = std::make_shared<SVMObjectAccessor>();
        h->mat = material.get();
        bind("mat", ScriptValue::makeObject(h));
        h = std::make_shared<SVMObjectAccessor>();
        h->mat = other.get();
        bind("moss", ScriptValue::makeObject(h));
        bind("mr", ScriptValue::makeObject(SVMObjectAccessor::ofMeshRenderer(renderer)));
        h = std::make_shared<SVMObjectAccessor>();
        h->tex = texture.get();
        bind("tex", ScriptValue::makeObject(h));
        bind("arr", ScriptValue::makeArray({ScriptValue::makeFloat(1), ScriptValue::makeFloat(2),
                                            ScriptValue::makeFloat(3)}));
        bind("empty", ScriptValue::makeArray({}));
    }
    ~Scene() { SVM::setTraceEnabled(true); }

    void bind(const std::string& name, ValuePtr v) { ctx.setVariable(name, std::move(v)); }
    ValuePtr eval(const std::string& text) {
        auto ast = SVM::ParseAST::parseAST(text, nullptr);
        return ast ? ctx.resolveVariable(ast->evaluateAST(ctx)) : nullptr;
    }
    // Runs "a; b; c" one expression at a time.
    void run(const std::string& lines) {
        size_t at = 0;
        while (at < lines.size()) {
            size_t end = lines.find("; ", at);
            if (end == std::string::npos) end = lines.size();
            eval(lines.substr(at, end - at));
            at = end + 2;
        }
    }
    static std::string printed(const ValuePtr& v) { return v ? v->getStringValue() : "<no value>"; }

    host::World world;
    SVM::ASTInput_Basic ctx;
    host::SceneObject* parent = nullptr;
    host::SceneObject* box = nullptr;
    host::SceneObject* top = nullptr;
    host::Camera* camera = nullptr;
    host::Rigidbody* body = nullptr;
    host::Text* text = nullptr;
    host::Image* image = nullptr;
    host::Button* button = nullptr;
    host::MeshRenderer* renderer = nullptr;
    std::shared_ptr<host::Texture2D> texture;
    std::shared_ptr<host::Sprite> sprite;
    std::shared_ptr<host::Material> material;
    std::shared_ptr<host::Material> other;
};

struct Row {
    const char* name;
    const char* writes;  // expressions run first, "; " between them; may be empty
    const char* read;    // the expression whose text form is checked
    const char* expected;
    const char* warning = nullptr;  // a warning or error line that must appear (exact text)
};

inline void runRows(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        Scene s;
        host::LogCapture log;
        s.run(r.writes);
        EXPECT_EQ(Scene::printed(s.eval(r.read)), r.expected) << r.name;
        if (r.warning) {
            EXPECT_TRUE(log.contains(host::LogLevel::Warning, r.warning) || log.contains(host::LogLevel::Error, r.warning))
                << r.name << ": missing \"" << r.warning << "\"";
        }
    }
}


}  // namespace scripttest
