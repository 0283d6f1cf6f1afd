/*
 * Lets scripts read and change host objects through one handle type whose members can refer to a
 * script object, a renderer, a collider, an array, a collision record and other targets. Names,
 * placement and hierarchy start from getTransform, which takes the first component member that
 * resolves and leads on to its scene object. Property access by name tries the common table first,
 * then the script object's variables, then one table chosen by the kind of member held. A handle
 * without a fitting target gives neutral values on reads and leaves the scene as it is on writes.
 */
#include "script/bindings/SVMObjectAccessor.h"

#include <typeinfo>
#include <utility>

#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/render/Camera.h"
#include "script/bindings/SVMObject.h"

namespace SVM {

namespace {

// Answers "not found" to each request, so propertyTables() can return a reference even when
// nothing is installed, and property access falls through to the script object's variables.
class EmptyTables final : public PropertyTables {
public:
    ValuePtr get(PropertyTable, SVMObjectAccessor&, const std::string&, bool& found) override {
        found = false;
        return nullptr;
    }
    ValuePtr set(PropertyTable, SVMObjectAccessor&, const std::string&, const ValuePtr&,
                 bool& found) override {
        found = false;
        return nullptr;
    }
};

EmptyTables g_emptyTables;
// Null means that nothing is installed. The tables are not owned here, so they must outlive their
// use or be replaced with null first.
PropertyTables* g_tables = nullptr;

}  // namespace

void setPropertyTables(PropertyTables* tables) {
    g_tables = tables;
    // Called after the new pointer is stored, so that code reacting to the change already gets the
    // new tables from propertyTables().
    memberRoutingChanged();
}
PropertyTables& propertyTables() {
    return g_tables ? *g_tables : g_emptyTables;
}

// The list is shared, not copied: an element added through this handle is seen by each other
// holder of the same list.
SVMObjectAccessor::SVMObjectAccessor(std::shared_ptr<ValueList> list) : array(std::move(list)) {}

SVMObjectAccessor::SVMObjectAccessor(std::shared_ptr<const host::Collision> collision)
    : col(std::move(collision)) {}

// This and the factories below fill one member of a default-made handle, and that member then
// decides which transform and which property table the handle leads to.
std::shared_ptr<SVMObjectAccessor> SVMObjectAccessor::ofScriptObject(SVMObject* object) {
    auto h = std::make_shared<SVMObjectAccessor>();
    h->go = object;
    return h;
}

std::shared_ptr<SVMObjectAccessor> SVMObjectAccessor::ofMeshRenderer(host::MeshRenderer* r) {
    auto h = std::make_shared<SVMObjectAccessor>();
    h->mr = r;
    return h;
}

// getTransform does not look at the shader member, so a handle with only a shader has no scene
// object and answers placement reads with zero vectors.
std::shared_ptr<SVMObjectAccessor> SVMObjectAccessor::ofShader(host::Shader* s) {
    auto h = std::make_shared<SVMObjectAccessor>();
    h->shader = s;
    return h;
}

std::shared_ptr<SVMObjectAccessor> SVMObjectAccessor::ofCollider(host::Collider* c) {
    auto h = std::make_shared<SVMObjectAccessor>();
    h->collider = c;
    return h;
}

std::shared_ptr<SVMObjectAccessor> SVMObjectAccessor::ofCamera(host::Camera* camera) {
    auto h = std::make_shared<SVMObjectAccessor>();
    h->cam = camera;
    return h;
}

std::shared_ptr<SVMObjectAccessor> SVMObjectAccessor::ofRigidbody(host::Rigidbody* body) {
    auto h = std::make_shared<SVMObjectAccessor>();
    h->rb = body;
    return h;
}

namespace {

// The component a physics member holds, found without its type: the physics part's types stay
// out of what the bindings link. Members are set only from components of their own type.
template <typename T>
host::Component* heldComponent(const host::Ref<T>& r) {
    // dynamic_cast turns a null pointer into null, so a handle that resolves to nothing reads the
    // same as a member that was never set.
    return dynamic_cast<host::Component*>(host::ObjectTable::resolve(r.handle()));
}

// A script object member's target without the cast's walk of the class tree when the object is a
// script object exactly (as members are set); the handle's own cast otherwise.
SVMObject* scriptObjectOf(const host::Ref<SVMObject>& r) {
    host::Object* o = host::ObjectTable::resolve(r.handle());
    // The null test must come first, since typeid on a dereferenced null pointer throws. The
    // static_cast holds only because the exact type has just been compared; an object of a derived
    // class takes the slower path below.
    if (o && typeid(*o) == typeid(SVMObject)) return static_cast<SVMObject*>(o);
    return r.get();
}

}  // namespace

// Material, texture, sprite, shader, collision and array members are not consulted, so a handle
// holding only those gives null. When several members are set the earlier one wins: with both a
// script object and a camera, the script object's transform is the answer.
host::Transform* SVMObjectAccessor::getTransform() const {
    // The first member set, in this order; each is resolved only when the ones before are unset,
    // since every property access of a script comes here.
    const auto of = [](host::Component* c) { return c ? &c->transform() : nullptr; };
    host::Transform* t = of(scriptObjectOf(go));
    if (!t) t = of(mr.get());
    if (!t) t = of(heldComponent(rb));
    if (!t) t = of(img.get());
    if (!t) t = of(cam.get());
    if (!t) t = of(canvas.get());
    if (!t) t = of(txt.get());
    if (!t) t = of(bt.get());
    if (!t) t = of(heldComponent(collider));
    return t;
}

host::SceneObject* SVMObjectAccessor::getGameObject() const {
    host::Transform* t = getTransform();
    return t ? &t->sceneObject() : nullptr;
}

namespace {
// The handle's own member wins; otherwise the component is looked up on the handle's scene object.
// A camera handle can therefore still answer getText when its object also carries a text
// component.
template <typename T>
T* heldOrOnObject(const host::Ref<T>& held, host::SceneObject* object) {
    if (T* t = held.get()) return t;
    return object ? object->getComponent<T>() : nullptr;
}
}  // namespace

host::RectTransform* SVMObjectAccessor::getRectTransform() const {
    host::SceneObject* o = getGameObject();
    return o ? host::RectTransform::find(*o) : nullptr;
}
host::MeshRenderer* SVMObjectAccessor::getMeshRenderer() const {
    return heldOrOnObject(mr, getGameObject());
}
host::Text* SVMObjectAccessor::getText() const {
    return heldOrOnObject(txt, getGameObject());
}
host::Image* SVMObjectAccessor::getImage() const {
    return heldOrOnObject(img, getGameObject());
}
host::Button* SVMObjectAccessor::getButton() const {
    return heldOrOnObject(bt, getGameObject());
}
host::Canvas* SVMObjectAccessor::getCanvas() const {
    return heldOrOnObject(canvas, getGameObject());
}
host::Camera* SVMObjectAccessor::getCamera() const {
    return heldOrOnObject(cam, getGameObject());
}

// Looks only at the scene object and logs nothing: a handle with just a material gives
// "GenericSVMObject" here, but the material's own name from getName.
std::string SVMObjectAccessor::getStringShortName() const {
    host::SceneObject* o = getGameObject();
    return o ? o->name() : "GenericSVMObject";
}

std::string SVMObjectAccessor::getName() const {
    // The scene object's name takes precedence over the material's, and setName tests in the same
    // order, so a name that was set is read back from the same target.
    if (host::SceneObject* o = getGameObject()) return o->name();
    if (host::Object* m = mat.get()) return m->name();
    host::Log::warning("Has no name, can't get!");
    return "NoNameFound";
}

void SVMObjectAccessor::setName(const std::string& s) {
    if (host::SceneObject* o = getGameObject()) {
        o->setName(s);
    } else if (host::Object* m = mat.get()) {
        m->setName(s);
    } else {
        host::Log::warning("Has no name, can't set " + s + "!");
    }
}

// ---- placement ----

host::Vector3 SVMObjectAccessor::getPosition() const {
    // Without a transform the getters of this group answer the zero vector, scale included, and
    // the setters do nothing.
    host::Transform* t = getTransform();
    return t ? t->position() : host::Vector3::zero();
}
void SVMObjectAccessor::setPosition(host::Vector3 v) {
    if (host::Transform* t = getTransform()) t->setPosition(v);
}
host::Vector3 SVMObjectAccessor::getLocalPosition() const {
    host::Transform* t = getTransform();
    return t ? t->localPosition() : host::Vector3::zero();
}
void SVMObjectAccessor::setLocalPosition(host::Vector3 v) {
    if (host::Transform* t = getTransform()) t->setLocalPosition(v);
}
host::Vector3 SVMObjectAccessor::getEulerAngles() const {
    host::Transform* t = getTransform();
    return t ? t->eulerAngles() : host::Vector3::zero();
}
void SVMObjectAccessor::setEulerAngles(host::Vector3 v) {
    if (host::Transform* t = getTransform()) t->setEulerAngles(v);
}
host::Vector3 SVMObjectAccessor::getLocalEulerAngles() const {
    host::Transform* t = getTransform();
    return t ? t->localEulerAngles() : host::Vector3::zero();
}
void SVMObjectAccessor::setLocalEulerAngles(host::Vector3 v) {
    if (host::Transform* t = getTransform()) t->setLocalEulerAngles(v);
}
host::Vector3 SVMObjectAccessor::getLocalScale() const {
    host::Transform* t = getTransform();
    return t ? t->localScale() : host::Vector3::zero();
}
void SVMObjectAccessor::setLocalScale(host::Vector3 v) {
    if (host::Transform* t = getTransform()) t->setLocalScale(v);
}

// Changes one axis by reading the whole vector, replacing one entry and writing all three back.
// With a position of (1, 2, 3), axis 1 and f 5, the setter receives (1, 5, 3). The getter and
// setter must belong to the same property, and axis must be a valid index of the vector.
void SVMObjectAccessor::setComponent(Getter get, Setter set, int axis, float f) {
    if (!getTransform()) return;
    host::Vector3 v = (this->*get)();
    v[axis] = f;
    (this->*set)(v);
}

// Without a transform this and the next two directions are zero vectors rather than unit vectors,
// so callers must not count on a length of one.
host::Vector3 SVMObjectAccessor::getRight() const {
    host::Transform* t = getTransform();
    return t ? t->right() : host::Vector3::zero();
}
host::Vector3 SVMObjectAccessor::getUp() const {
    host::Transform* t = getTransform();
    return t ? t->up() : host::Vector3::zero();
}
host::Vector3 SVMObjectAccessor::getForward() const {
    host::Transform* t = getTransform();
    return t ? t->forward() : host::Vector3::zero();
}
void SVMObjectAccessor::setRight(host::Vector3 v) {
    if (host::Transform* t = getTransform()) t->setRight(v);
}
void SVMObjectAccessor::setUp(host::Vector3 v) {
    if (host::Transform* t = getTransform()) t->setUp(v);
}
void SVMObjectAccessor::setForward(host::Vector3 v) {
    if (host::Transform* t = getTransform()) t->setForward(v);
}

// ---- hierarchy ----

int SVMObjectAccessor::getLayer() const {
    host::SceneObject* o = getGameObject();
    return o ? o->layer() : 0;
}
void SVMObjectAccessor::setLayer(int layer) {
    if (host::SceneObject* o = getGameObject()) o->setLayer(layer);
}
std::string SVMObjectAccessor::getTag() const {
    host::SceneObject* o = getGameObject();
    return o ? o->tag() : "";
}
void SVMObjectAccessor::setTag(const std::string& tag) {
    if (host::SceneObject* o = getGameObject()) o->setTag(tag);
}
int SVMObjectAccessor::getChildCount() const {
    host::Transform* t = getTransform();
    return t ? t->childCount() : 0;
}
host::Transform* SVMObjectAccessor::getFirstChild() const {
    host::Transform* t = getTransform();
    return t ? t->child(0) : nullptr;
}
host::Transform* SVMObjectAccessor::getParentTransform() const {
    host::Transform* t = getTransform();
    return t ? t->parent() : nullptr;
}
SVMObject* SVMObjectAccessor::getParentObject() const {
    host::Transform* p = getParentTransform();
    // This read can change the scene: a parent without a script object gets one added.
    return p ? SVM::getSVMObject(&p->sceneObject()) : nullptr;
}
void SVMObjectAccessor::setParent(host::Transform* newParent) {
    host::Transform* t = getTransform();
    if (!t) return;
    // An object put under an interface element becomes one itself.
    if (newParent && host::RectTransform::find(newParent->sceneObject()) &&
        !host::RectTransform::find(t->sceneObject()))
        host::RectTransform::of(t->sceneObject());
    // A null parent skips the interface step above and is passed to the host as it is.
    t->setParent(newParent, true);
}

// Repeated calls reuse the renderer already on the object. The answer is a new handle; this
// handle's own mr member stays as it was, though getMeshRenderer can find the renderer through the
// scene object.
std::shared_ptr<SVMObjectAccessor> SVMObjectAccessor::addMeshRenderer() {
    host::SceneObject* o = getGameObject();
    if (!o) return nullptr;
    host::MeshRenderer* r = o->getComponent<host::MeshRenderer>();
    if (!r) r = &o->addComponent<host::MeshRenderer>();
    return ofMeshRenderer(r);
}

host::Button* SVMObjectAccessor::addButton() {
    host::SceneObject* o = getGameObject();
    if (!o) return nullptr;
    if (host::Button* b = o->getComponent<host::Button>()) return b;
    host::Button& b = o->addComponent<host::Button>();
    // Set only for a button made here, from the image the object has at this moment. A button that
    // was already there keeps its own target, and an image added later is not picked up.
    b.targetGraphic = o->getComponent<host::Image>();
    return &b;
}

// Null has several sources: no array, which is silent, an index out of range, which is logged, or
// a null element. With size 3 the valid indexes are 0 to 2.
ValuePtr SVMObjectAccessor::getArrayElement(int i) const {
    if (!array) return nullptr;
    int size = getArraySize();
    if (i < 0 || i >= size) {
        host::Log::error("getArrayElement: SVM array index out of range (" + std::to_string(i) +
                         ") while size is " + std::to_string(size));
        return nullptr;
    }
    return (*array)[static_cast<size_t>(i)];
}

void SVMObjectAccessor::setArrayElement(int i, const ValuePtr& v) {
    if (!array) return;
    int size = getArraySize();
    if (i < 0 || i >= size) {
        host::Log::error("setArrayElement: SVM array index out of range (" + std::to_string(i) +
                         ") while size is " + std::to_string(size));
        return;
    }
    (*array)[static_cast<size_t>(i)] = v;
}

void SVMObjectAccessor::addToArrayEnd(const ValuePtr& v) {
    if (!array) {
        host::Log::error("addToArrayEnd: this is not an array");
        return;
    }
    if (!roomForOneMore(*array)) return;  // past the script memory budget: the thread stops
    array->push_back(v);
}

void SVMObjectAccessor::addToArrayFront(const ValuePtr& v) {
    if (!array) {
        host::Log::error("addToArrayFront: this is not an array");
        return;
    }
    if (!roomForOneMore(*array)) return;
    // Inserting at the front moves each element already in the list, so the cost grows with its
    // length, unlike addToArrayEnd.
    array->insert(array->begin(), v);
}

void SVMObjectAccessor::insertToArray(int i, const ValuePtr& v) {
    if (!array) {
        host::Log::error("insertToArray: this is not an array");
        return;
    }
    int size = getArraySize();
    // An index equal to the size is allowed here, unlike in setArrayElement: with size 3, index 3
    // appends and index 4 is refused.
    if (i < 0 || i > size) {
        host::Log::error("insertToArray: SVM array index out of range (" + std::to_string(i) +
                         ") while size is " + std::to_string(size));
        return;
    }
    if (!roomForOneMore(*array)) return;
    array->insert(array->begin() + i, v);
}

// Walks forward and swaps each position with a random one from itself to the end, so a settled
// position is not touched again. With 4 elements, i takes 0, 1 and 2; the last element has nothing
// left to swap with, and lists of zero or one element skip the loop. range(i, n) has to stay below
// n, since n would index past the end.
void SVMObjectAccessor::shuffleArray() {
    if (!array) return;
    int n = getArraySize();
    for (int i = 0; i + 1 < n; ++i) {
        int j = host::Random::range(i, n);
        std::swap((*array)[static_cast<size_t>(i)], (*array)[static_cast<size_t>(j)]);
    }
}

// Picks the one table that serves this handle's own kind of member. When it answers false, out is
// left untouched, so callers may read it only after true.
bool SVMObjectAccessor::tableMember(PropertyTable& out, bool forWrite) const {
    // Reads try the material before the mesh renderer and the image before the text; writes
    // the other way round.
    const std::pair<bool, PropertyTable> reads[] = {
        {mat.get() != nullptr, PropertyTable::Material},
        {img.get() != nullptr, PropertyTable::Image},
        {txt.get() != nullptr, PropertyTable::Text},
        {mr.get() != nullptr, PropertyTable::MeshRenderer},
    };
    // The order matters only for a handle with several of these members: one holding both a
    // material and a mesh renderer reads from the material table but writes to the mesh renderer
    // table.
    const std::pair<bool, PropertyTable> writes[] = {
        {mr.get() != nullptr, PropertyTable::MeshRenderer},
        {mat.get() != nullptr, PropertyTable::Material},
        {txt.get() != nullptr, PropertyTable::Text},
        {img.get() != nullptr, PropertyTable::Image},
    };
    // Tried after the four above, in the same order for reads and writes. Canvas, collider and
    // shader members have no row, so a handle with only one of those finds no table here.
    const std::pair<bool, PropertyTable> rest[] = {
        {heldComponent(rb) != nullptr, PropertyTable::Rigidbody},
        {cam.get() != nullptr, PropertyTable::Camera},
        {tex.get() != nullptr, PropertyTable::Texture},
        {spr.get() != nullptr, PropertyTable::Sprite},
        {bt.get() != nullptr, PropertyTable::Button},
        {col != nullptr, PropertyTable::Collision},
        {array != nullptr, PropertyTable::Array},
    };
    const std::pair<bool, PropertyTable>* first = forWrite ? writes : reads;
    // The bound 4 is the length of both reads and writes; a row added to one must be matched in
    // the other and in this bound.
    for (int i = 0; i < 4; ++i)
        if (first[i].first) {
            out = first[i].second;
            return true;
        }
    for (const auto& [present, table] : rest)
        if (present) {
            out = table;
            return true;
        }
    return false;
}

namespace {

// A member that a script object's variables answer, for a thread to keep (plain names only: a
// path or "$" name is resolved within the variables each time).
void noteHit(SVMObject& o, const std::string& name, MemberHit* hit) {
    // Leaves hit as it was for an empty name, for names such as "a.b" or "$x", and below for a
    // name without a variable, so a caller should pass in a cleared hit to tell whether one was
    // noted.
    if (!hit || name.empty() || name[0] == '$' || name.find('.') != std::string::npos) return;
    if (ASTVariableValue* v = o.vars.findVariable(name)) {
        hit->variable = v;
        // The variable belongs to this object's list, so the owner's handle is kept beside it to
        // let the holder check that the owner still exists.
        hit->owner = o.handle();
    }
}

}  // namespace

ValuePtr SVMObjectAccessor::getPropertyValue(const std::string& name, MemberHit* hit) {
    PropertyTables& tables = propertyTables();
    bool found = false;
    // The common table comes first, so a name it knows hides a script variable of the same name.
    ValuePtr v = tables.get(PropertyTable::Common, *this, name, found);
    if (found) return v;
    // A script object answers any remaining name, with a Null value if it was never set, so the
    // member tables below serve only handles without one. This is also the only branch that fills
    // hit.
    if (SVMObject* o = go.get()) {
        ValuePtr read = o->getPropertyValue(name);
        noteHit(*o, name, hit);
        return read;
    }
    PropertyTable member;
    // The table's answer is returned whether or not it knew the name; the error below is only for
    // handles that have no table at all. Such a read gives the number 0, while the matching write
    // gives null.
    if (tableMember(member, false)) return tables.get(member, *this, name, found);
    host::Log::error("getPropertyValue: not supported case " + name + "!");
    return ScriptValue::makeFloat(0);
}

ValuePtr SVMObjectAccessor::setPropertyValue(const std::string& name, const ValuePtr& value, MemberHit* hit) {
    PropertyTables& tables = propertyTables();
    bool found = false;
    ValuePtr v = tables.set(PropertyTable::Common, *this, name, value, found);
    if (found) return v;
    if (SVMObject* o = go.get()) {
        ValuePtr written = o->setPropertyValue(name, value);
        // Noted after the write, so that a variable which the write itself brought into being can
        // be found as well.
        noteHit(*o, name, hit);
        return written;
    }
    PropertyTable member;
    // Passing true selects the write order, so on a handle with several members this may be a
    // different table from the one a read of the same name uses.
    if (tableMember(member, true)) return tables.set(member, *this, name, value, found);
    host::Log::error("setPropertyValue Not supported case for " + name + "!");
    return nullptr;
}

}  // namespace SVM
