// The object handle inside object values: a script object, a component, an asset, a collision
// record or a value array, with the property routing to the tables.
#pragma once

#include <memory>
#include <string>

#include "host/core/Object.h"
#include "host/physics/Collider.h"
#include "host/physics/Rigidbody.h"
#include "host/render/Camera.h"
#include "host/render/Material.h"
#include "host/render/Renderer.h"
#include "host/render/Texture2D.h"
#include "host/ui/Canvas.h"
#include "host/ui/Graphic.h"
#include "host/ui/RectTransform.h"
#include "host/ui/Selectable.h"
#include "host/ui/Sprite.h"
#include "script/ObjectBindings.h"
#include "script/ScriptValue.h"
#include "script/bindings/PropertyTables.h"
#include "script/bindings/SVMObject.h"

namespace SVM {

class SVMObjectAccessor {
public:
    SVMObjectAccessor() = default;                                // holds nothing
    explicit SVMObjectAccessor(std::shared_ptr<ValueList> list);  // shares the list, no copy
    explicit SVMObjectAccessor(std::shared_ptr<const host::Collision> collision);
    static std::shared_ptr<SVMObjectAccessor> ofScriptObject(SVMObject* object);
    static std::shared_ptr<SVMObjectAccessor> ofCollider(host::Collider* collider);
    static std::shared_ptr<SVMObjectAccessor> ofMeshRenderer(host::MeshRenderer* renderer);
    static std::shared_ptr<SVMObjectAccessor> ofShader(host::Shader* s);
    static std::shared_ptr<SVMObjectAccessor> ofCamera(host::Camera* camera);
    static std::shared_ptr<SVMObjectAccessor> ofRigidbody(host::Rigidbody* body);

    // Members: each none unless set; weak, so a destroyed target reads as absent.
    host::Ref<SVMObject> go;
    host::Ref<host::Material> mat;
    host::Ref<host::MeshRenderer> mr;
    host::Ref<host::Rigidbody> rb;
    host::Ref<host::Camera> cam;
    host::Ref<host::Canvas> canvas;
    host::Ref<host::Image> img;
    host::Ref<host::Text> txt;
    host::Ref<host::Sprite> spr;
    host::Ref<host::Texture2D> tex;
    host::Ref<host::Button> bt;
    std::shared_ptr<const host::Collision> col;  // the record a collision callback got
    host::Ref<host::Collider> collider;
    host::Ref<host::Shader> shader;
    std::shared_ptr<ValueList> array;  // the elements of an array; shared with its maker

    // Resolution
    host::Transform* getTransform() const;  // of the first present scene member
    host::SceneObject* getGameObject() const;
    SVMObject* getSVMObject() const { return go.get(); }
    host::RectTransform* getRectTransform() const;  // the object's, none without
    // The held member of that kind, else that component of the transform's object.
    host::MeshRenderer* getMeshRenderer() const;
    host::Text* getText() const;
    host::Image* getImage() const;
    host::Button* getButton() const;
    host::Canvas* getCanvas() const;
    host::Camera* getCamera() const;
    host::Material* getMaterial() const { return mat.get(); }
    host::Shader* getShader() const { return shader.get(); }
    host::Sprite* getSprite() const { return spr.get(); }
    host::Texture2D* getTexture() const { return tex.get(); }
    std::string getStringShortName() const;  // the object's name, else "GenericSVMObject"
    std::string getName() const;             // warns and answers "NoNameFound" without a name
    void setName(const std::string& s);

    // Placement: no transform reads zero and writes nothing.
    host::Vector3 getPosition() const;
    void setPosition(host::Vector3 v);
    host::Vector3 getLocalPosition() const;
    void setLocalPosition(host::Vector3 v);
    host::Vector3 getEulerAngles() const;
    void setEulerAngles(host::Vector3 v);
    host::Vector3 getLocalEulerAngles() const;
    void setLocalEulerAngles(host::Vector3 v);
    host::Vector3 getLocalScale() const;
    void setLocalScale(host::Vector3 v);
    void setPositionX(float f) {
        setComponent(&SVMObjectAccessor::getPosition, &SVMObjectAccessor::setPosition, 0, f);
    }
    void setPositionY(float f) {
        setComponent(&SVMObjectAccessor::getPosition, &SVMObjectAccessor::setPosition, 1, f);
    }
    void setPositionZ(float f) {
        setComponent(&SVMObjectAccessor::getPosition, &SVMObjectAccessor::setPosition, 2, f);
    }
    void setLocalPositionX(float f) {
        setComponent(&SVMObjectAccessor::getLocalPosition, &SVMObjectAccessor::setLocalPosition, 0, f);
    }
    void setLocalPositionY(float f) {
        setComponent(&SVMObjectAccessor::getLocalPosition, &SVMObjectAccessor::setLocalPosition, 1, f);
    }
    void setLocalPositionZ(float f) {
        setComponent(&SVMObjectAccessor::getLocalPosition, &SVMObjectAccessor::setLocalPosition, 2, f);
    }
    void setEulerAnglesX(float f) {
        setComponent(&SVMObjectAccessor::getEulerAngles, &SVMObjectAccessor::setEulerAngles, 0, f);
    }
    void setEulerAnglesY(float f) {
        setComponent(&SVMObjectAccessor::getEulerAngles, &SVMObjectAccessor::setEulerAngles, 1, f);
    }
    void setEulerAnglesZ(float f) {
        setComponent(&SVMObjectAccessor::getEulerAngles, &SVMObjectAccessor::setEulerAngles, 2, f);
    }
    void setLocalEulerAnglesX(float f) {
        setComponent(&SVMObjectAccessor::getLocalEulerAngles, &SVMObjectAccessor::setLocalEulerAngles, 0, f);
    }
    void setLocalEulerAnglesY(float f) {
        setComponent(&SVMObjectAccessor::getLocalEulerAngles, &SVMObjectAccessor::setLocalEulerAngles, 1, f);
    }
    void setLocalEulerAnglesZ(float f) {
        setComponent(&SVMObjectAccessor::getLocalEulerAngles, &SVMObjectAccessor::setLocalEulerAngles, 2, f);
    }
    void setLocalScaleX(float f) {
        setComponent(&SVMObjectAccessor::getLocalScale, &SVMObjectAccessor::setLocalScale, 0, f);
    }
    void setLocalScaleY(float f) {
        setComponent(&SVMObjectAccessor::getLocalScale, &SVMObjectAccessor::setLocalScale, 1, f);
    }
    void setLocalScaleZ(float f) {
        setComponent(&SVMObjectAccessor::getLocalScale, &SVMObjectAccessor::setLocalScale, 2, f);
    }
    host::Vector3 getRight() const;
    host::Vector3 getUp() const;
    host::Vector3 getForward() const;
    void setRight(host::Vector3 v);
    void setUp(host::Vector3 v);
    void setForward(host::Vector3 v);

    // Hierarchy and identity
    int getLayer() const;
    void setLayer(int layer);
    std::string getTag() const;
    void setTag(const std::string& tag);
    int getChildCount() const;
    host::Transform* getFirstChild() const;
    host::Transform* getParentTransform() const;
    SVMObject* getParentObject() const;          // added to the parent when missing
    void setParent(host::Transform* newParent);  // keeps the world pose; cycles are refused

    // Components added on demand: none without a transform.
    std::shared_ptr<SVMObjectAccessor> addMeshRenderer();
    host::Rigidbody* addRigidbody();  // the object's rigid body, added when missing
    host::Button* addButton();  // a new button targets the object's image

    // Arrays
    bool isArray() const { return array != nullptr; }
    int getArraySize() const { return array ? static_cast<int>(array->size()) : 0; }
    ValuePtr getArrayElement(int i) const;           // none (and an error) out of range
    void setArrayElement(int i, const ValuePtr& v);  // out of range: an error, unchanged
    void addToArrayEnd(const ValuePtr& v);
    void addToArrayFront(const ValuePtr& v);
    void insertToArray(int i, const ValuePtr& v);  // i == size appends
    void shuffleArray();

    // Property routing: the common table, then the script object's variables, then the
    // table of the first present member.
    // hit: told where the member was when the script object's variables answered it.
    ValuePtr getPropertyValue(const std::string& name, MemberHit* hit = nullptr);
    ValuePtr setPropertyValue(const std::string& name, const ValuePtr& value, MemberHit* hit = nullptr);

private:
    using Getter = host::Vector3 (SVMObjectAccessor::*)() const;
    using Setter = void (SVMObjectAccessor::*)(host::Vector3);
    void setComponent(Getter get, Setter set, int axis, float f);
    bool tableMember(PropertyTable& out, bool forWrite) const;
};

}  // namespace SVM
