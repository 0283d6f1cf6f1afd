/*
 * Serves the properties that object handles share, from placement and axes to hierarchy and
 * physics callbacks. A name found in list() leads to a small getter or setter, and many of these
 * pass a pointer to one of the handle's own member functions to a shared helper, which converts
 * between script values and host types. Setters return no value; their effect lands on the handle,
 * its transform or its script object. A handle may have no transform, and the answer then depends
 * on the property: a zero vector, 0 or no value.
 */
#include "script_library/properties/CommonAccessors.h"

#include "host/core/Log.h"
#include "host/physics/Physics.h"
#include "host/physics/Rigidbody.h"
#include "script/bindings/SVMObject.h"
#include "script/bindings/SVMObjectAccessor.h"
#include "script_library/properties/PropertyValues.h"

namespace SVM {

namespace {

using H = SVMObjectAccessor;
using props::number;
using props::vector;

using VecGet = host::Vector3 (H::*)() const;
using VecSet = void (H::*)(host::Vector3);
using AxisSet = void (H::*)(float);

ValuePtr readVec(H& h, VecGet get) {
    return vector((h.*get)());  // the handle's reader gives the zero vector without a transform
}
// Nothing is filtered here: whatever props::vec makes of the value is written, a zero vector
// included, in contrast to writeDir.
ValuePtr writeVec(H& h, VecSet set, const ValuePtr& sv) {
    (h.*set)(props::vec(sv));
    return nullptr;
}
// An axis turned onto a direction: a zero vector names none, so the rotation stays.
ValuePtr writeDir(H& h, VecSet set, const ValuePtr& sv) {
    host::Vector3 v = props::vec(sv);
    // The squared length is enough to detect a zero vector. The vector is passed on as it is,
    // without being normalized here.
    if (v.sqrMagnitude() > 0) (h.*set)(v);
    return nullptr;
}
// One component of a vector; without a transform, no value for positions and scales and 0 for angles.
ValuePtr readAxis(H& h, VecGet get, int axis, bool noneWithout) {
    // The transform is tested before the read because the reader alone would yield zero, and a
    // script could not tell a missing object from one at the origin. On a handle without a
    // transform, position.x therefore gives no value while eulerAngles.x gives 0.
    if (!h.getTransform()) return noneWithout ? nullptr : props::num(0);
    // The whole vector is read and one element is taken, with 0 for x, 1 for y and 2 for z:
    // localScale.y calls getLocalScale and returns element 1.
    return props::num((h.*get)()[axis]);
}
// The handle has a setter for each single axis, so this helper needs no read of the other two
// components before it writes.
ValuePtr writeAxis(H& h, AxisSet set, const ValuePtr& sv) {
    (h.*set)(number(sv));
    return nullptr;
}

// F is a pointer to an SVMObject member function that takes the path; the four collision and
// trigger setters differ only in that pointer. The write takes effect only if the handle has a
// transform and its scene object yields a script object. Otherwise it is dropped without a
// message.
template <typename F>
ValuePtr setCallback(H& h, const ValuePtr& sv, F set) {
    // The path is worked out before the handle is checked, so the value is converted even when
    // there is no object to store it on.
    std::string path = props::callbackPath(sv);
    host::Transform* t = h.getTransform();
    if (!t) return nullptr;
    if (SVMObject* o = getSVMObject(&t->sceneObject())) (o->*set)(path);
    return nullptr;
}

}  // namespace

using CA = CommonAccessors;

ValuePtr CA::Get_forward(H& h) { return readVec(h, &H::getForward); }
// The axis setters go through writeDir, the other vector setters through writeVec. Writing (0, 0,
// 0) to forward leaves the rotation alone, while writing it to position moves the object to the
// origin.
ValuePtr CA::Set_forward(H& h, const ValuePtr& sv) { return writeDir(h, &H::setForward, sv); }
ValuePtr CA::Get_right(H& h) { return readVec(h, &H::getRight); }
ValuePtr CA::Set_right(H& h, const ValuePtr& sv) { return writeDir(h, &H::setRight, sv); }
ValuePtr CA::Get_up(H& h) { return readVec(h, &H::getUp); }
ValuePtr CA::Set_up(H& h, const ValuePtr& sv) { return writeDir(h, &H::setUp, sv); }

// This function backs both "position" and "origin": the table lists it under both names, so a
// change here reaches scripts that use either one.
ValuePtr CA::Get_position(H& h) { return readVec(h, &H::getPosition); }
ValuePtr CA::Set_position(H& h, const ValuePtr& sv) { return writeVec(h, &H::setPosition, sv); }
// Components of positions and scales pass true as the last argument, components of angles pass
// false. A new component has to follow the same split, or scripts will see 0 where its neighbours
// give no value, or the reverse.
ValuePtr CA::Get_positionX(H& h) { return readAxis(h, &H::getPosition, 0, true); }
ValuePtr CA::Set_positionX(H& h, const ValuePtr& sv) { return writeAxis(h, &H::setPositionX, sv); }
ValuePtr CA::Get_positionY(H& h) { return readAxis(h, &H::getPosition, 1, true); }
ValuePtr CA::Set_positionY(H& h, const ValuePtr& sv) { return writeAxis(h, &H::setPositionY, sv); }
ValuePtr CA::Get_positionZ(H& h) { return readAxis(h, &H::getPosition, 2, true); }
ValuePtr CA::Set_positionZ(H& h, const ValuePtr& sv) { return writeAxis(h, &H::setPositionZ, sv); }

ValuePtr CA::Get_localPosition(H& h) { return readVec(h, &H::getLocalPosition); }
ValuePtr CA::Set_localPosition(H& h, const ValuePtr& sv) { return writeVec(h, &H::setLocalPosition, sv); }
ValuePtr CA::Get_localPositionX(H& h) { return readAxis(h, &H::getLocalPosition, 0, true); }
ValuePtr CA::Set_localPositionX(H& h, const ValuePtr& sv) { return writeAxis(h, &H::setLocalPositionX, sv); }
ValuePtr CA::Get_localPositionY(H& h) { return readAxis(h, &H::getLocalPosition, 1, true); }
ValuePtr CA::Set_localPositionY(H& h, const ValuePtr& sv) { return writeAxis(h, &H::setLocalPositionY, sv); }
ValuePtr CA::Get_localPositionZ(H& h) { return readAxis(h, &H::getLocalPosition, 2, true); }
ValuePtr CA::Set_localPositionZ(H& h, const ValuePtr& sv) { return writeAxis(h, &H::setLocalPositionZ, sv); }

ValuePtr CA::Get_localEulerAngles(H& h) { return readVec(h, &H::getLocalEulerAngles); }
ValuePtr CA::Set_localEulerAngles(H& h, const ValuePtr& sv) { return writeVec(h, &H::setLocalEulerAngles, sv); }
// With false as the last argument the result is a number even without a transform, in line with
// the zero vector that the whole-vector read gives.
ValuePtr CA::Get_localEulerAnglesX(H& h) { return readAxis(h, &H::getLocalEulerAngles, 0, false); }
ValuePtr CA::Set_localEulerAnglesX(H& h, const ValuePtr& sv) { return writeAxis(h, &H::setLocalEulerAnglesX, sv); }
ValuePtr CA::Get_localEulerAnglesY(H& h) { return readAxis(h, &H::getLocalEulerAngles, 1, false); }
ValuePtr CA::Set_localEulerAnglesY(H& h, const ValuePtr& sv) { return writeAxis(h, &H::setLocalEulerAnglesY, sv); }
ValuePtr CA::Get_localEulerAnglesZ(H& h) { return readAxis(h, &H::getLocalEulerAngles, 2, false); }
ValuePtr CA::Set_localEulerAnglesZ(H& h, const ValuePtr& sv) { return writeAxis(h, &H::setLocalEulerAnglesZ, sv); }

ValuePtr CA::Get_eulerAngles(H& h) { return readVec(h, &H::getEulerAngles); }
ValuePtr CA::Set_eulerAngles(H& h, const ValuePtr& sv) { return writeVec(h, &H::setEulerAngles, sv); }
ValuePtr CA::Get_eulerAnglesX(H& h) { return readAxis(h, &H::getEulerAngles, 0, false); }
ValuePtr CA::Set_eulerAnglesX(H& h, const ValuePtr& sv) { return writeAxis(h, &H::setEulerAnglesX, sv); }
ValuePtr CA::Get_eulerAnglesY(H& h) { return readAxis(h, &H::getEulerAngles, 1, false); }
ValuePtr CA::Set_eulerAnglesY(H& h, const ValuePtr& sv) { return writeAxis(h, &H::setEulerAnglesY, sv); }
ValuePtr CA::Get_eulerAnglesZ(H& h) { return readAxis(h, &H::getEulerAngles, 2, false); }
ValuePtr CA::Set_eulerAnglesZ(H& h, const ValuePtr& sv) { return writeAxis(h, &H::setEulerAnglesZ, sv); }

ValuePtr CA::Get_localScale(H& h) { return readVec(h, &H::getLocalScale); }
ValuePtr CA::Set_localScale(H& h, const ValuePtr& sv) { return writeVec(h, &H::setLocalScale, sv); }
ValuePtr CA::Get_localScaleX(H& h) { return readAxis(h, &H::getLocalScale, 0, true); }
ValuePtr CA::Set_localScaleX(H& h, const ValuePtr& sv) { return writeAxis(h, &H::setLocalScaleX, sv); }
ValuePtr CA::Get_localScaleY(H& h) { return readAxis(h, &H::getLocalScale, 1, true); }
ValuePtr CA::Set_localScaleY(H& h, const ValuePtr& sv) { return writeAxis(h, &H::setLocalScaleY, sv); }
ValuePtr CA::Get_localScaleZ(H& h) { return readAxis(h, &H::getLocalScale, 2, true); }
ValuePtr CA::Set_localScaleZ(H& h, const ValuePtr& sv) { return writeAxis(h, &H::setLocalScaleZ, sv); }

// Several members may be set at once, so the order of the tests decides the name: a handle with
// both a script object and a material reports the scene object's type. Only that first test asks
// the object itself for its type; the later ones return the fixed name of a host class, so a
// derived kind is not told apart there.
ValuePtr CA::Get_classname(H& h) {
    // By the first member held, in an order of its own (not the transform's).
    if (SVMObject* o = h.go.get()) return props::str(o->sceneObject().typeInfo()->hostName);
    if (h.mr.get()) return props::str(host::MeshRenderer::staticType().hostName);
    if (h.mat.get()) return props::str(host::Material::staticType().hostName);
    if (h.rb.get()) return props::str(host::Rigidbody::staticType().hostName);
    if (h.cam.get()) return props::str(host::Camera::staticType().hostName);
    if (h.canvas.get()) return props::str(host::Canvas::staticType().hostName);
    if (h.tex.get()) return props::str(host::Texture2D::staticType().hostName);
    if (h.txt.get()) return props::str(host::Text::staticType().hostName);
    if (h.spr.get()) return props::str(host::Sprite::staticType().hostName);
    // A value list has no host type behind it, hence the literal name. It is tested ahead of the
    // shader, so a handle holding both reports "Array".
    if (h.isArray()) return props::str("Array");
    if (h.shader.get()) return props::str(host::Shader::staticType().hostName);
    // A handle that holds none of the members above still answers with a text, so a script can
    // compare the result without testing for a missing value.
    return props::str("ErrorClass");
}
ValuePtr CA::Set_classname(H&, const ValuePtr&) {
    host::Log::warning("You can't set classname");
    return nullptr;
}

ValuePtr CA::Get_name(H& h) { return props::str(h.getName()); }
// Assigning no value still counts as a write: it warns and then clears the name instead of keeping
// the old one.
ValuePtr CA::Set_name(H& h, const ValuePtr& sv) {
    if (!sv) {
        host::Log::warning("Set_name: given NULL argument");
        h.setName("");
        return nullptr;
    }
    h.setName(sv->getStringValue());
    return nullptr;
}

ValuePtr CA::Get_parent(H& h) {
    // No value at the top level: an empty handle would count as true and never end a walk upwards.
    return props::scriptObjectOf(h.getParentTransform());
}
// A value that is not an object handle is refused and the parent stays as it was. To move an
// object to the top level, a script has to assign a handle that has no transform; assigning null
// does not do it.
ValuePtr CA::Set_parent(H& h, const ValuePtr& sv) {
    SVMObjectAccessor* other = props::handle(sv);
    if (!other) {
        // The type is read through props::valueOf because sv itself may be null here, and sv->type
        // would then fail.
        host::Log::warning("parent can't be set to " + valueTypeName(props::valueOf(sv).type) +
                           " because it is not an object (or is null)");
        return nullptr;
    }
    h.setParent(other->getTransform());  // a handle without a transform: the top level
    return nullptr;
}

ValuePtr CA::Get_layer(H& h) { return props::num(static_cast<float>(h.getLayer())); }
// The type of the value picks the conversion: the text "5" looks for a layer named 5, while the
// number 5 is taken as the layer index.
ValuePtr CA::Set_layer(H& h, const ValuePtr& sv) {
    // A text is always a layer name, digits too; the host refuses layers outside its range.
    int layer = sv && sv->type == ValueType::String ? host::LayerMask::nameToLayer(sv->text()) : props::whole(sv);
    if (h.getTransform()) h.setLayer(layer);
    return nullptr;
}

ValuePtr CA::Get_tag(H& h) { return props::str(h.getTag()); }
// Unlike Set_name, this has no branch of its own for a missing value: props::text decides what it
// turns into, and that is written as the tag.
ValuePtr CA::Set_tag(H& h, const ValuePtr& sv) {
    h.setTag(props::text(sv));
    return nullptr;
}

ValuePtr CA::Get_childCount(H& h) { return props::num(static_cast<float>(h.getChildCount())); }
// Because the entry exists, the lookup reports the name as found, and the caller does not mistake
// the write for one to an unknown property.
ValuePtr CA::Set_childCount(H&, const ValuePtr&) { return nullptr; }

ValuePtr CA::Get_firstChild(H& h) { return props::scriptObjectOf(h.getFirstChild()); }
// The new child may come from any value that yields a transform. If either the value or the handle
// has none, nothing changes and no message is logged.
ValuePtr CA::Set_firstChild(H& h, const ValuePtr& sv) {
    host::Transform* child = sv ? sv->getTransform() : nullptr;
    if (!child) return nullptr;
    host::Transform* t = h.getTransform();
    if (!t) return nullptr;
    // Sibling order belongs to a parent, so the child has to be attached before it is moved to the
    // front. If setParent reports failure the second step is skipped; otherwise the child would be
    // reordered under its old parent.
    if (child->setParent(t, true)) child->setAsFirstSibling();
    return nullptr;
}

// The getter has to exist although it has nothing to give: the lookup calls GetProperty without
// testing it for null, so an entry with a null getter would crash on a script's read. The other
// three callback getters are there for the same reason.
ValuePtr CA::Get_OnCollisionEnter(H&) { return nullptr; }
ValuePtr CA::Set_OnCollisionEnter(H& h, const ValuePtr& sv) {
    return setCallback(h, sv, &SVMObject::setOnCollisionEnter);
}
ValuePtr CA::Get_OnCollisionExit(H&) { return nullptr; }
ValuePtr CA::Set_OnCollisionExit(H& h, const ValuePtr& sv) {
    return setCallback(h, sv, &SVMObject::setOnCollisionExit);
}
ValuePtr CA::Get_OnTriggerEnter(H&) { return nullptr; }
ValuePtr CA::Set_OnTriggerEnter(H& h, const ValuePtr& sv) { return setCallback(h, sv, &SVMObject::setOnTriggerEnter); }
ValuePtr CA::Get_OnTriggerExit(H&) { return nullptr; }
ValuePtr CA::Set_OnTriggerExit(H& h, const ValuePtr& sv) { return setCallback(h, sv, &SVMObject::setOnTriggerExit); }

// Names are matched whole and with case. "position.x" is one ten-byte key and is not split at the
// point; the lookup compares it with the other names of that length, such as "localScale" and
// "firstChild". If a name were listed twice, the first entry would win and the second would be
// ignored.
const std::vector<ClassAccessor<H>>& CA::list() {
    // The lookup keeps the addresses of these entries, so the vector must stay static and must not
    // change once api() has been called.
    static const std::vector<ClassAccessor<H>> entries = {
        {"forward", Get_forward, Set_forward},
        {"right", Get_right, Set_right},
        {"up", Get_up, Set_up},
        {"position", Get_position, Set_position},
        {"position.x", Get_positionX, Set_positionX},
        {"position.y", Get_positionY, Set_positionY},
        {"position.z", Get_positionZ, Set_positionZ},
        {"origin", Get_position, Set_position},
        {"origin.x", Get_positionX, Set_positionX},
        {"origin.y", Get_positionY, Set_positionY},
        {"origin.z", Get_positionZ, Set_positionZ},
        {"localPosition", Get_localPosition, Set_localPosition},
        {"localPosition.x", Get_localPositionX, Set_localPositionX},
        {"localPosition.y", Get_localPositionY, Set_localPositionY},
        {"localPosition.z", Get_localPositionZ, Set_localPositionZ},
        {"localEulerAngles", Get_localEulerAngles, Set_localEulerAngles},
        {"localEulerAngles.x", Get_localEulerAnglesX, Set_localEulerAnglesX},
        {"localEulerAngles.y", Get_localEulerAnglesY, Set_localEulerAnglesY},
        {"localEulerAngles.z", Get_localEulerAnglesZ, Set_localEulerAnglesZ},
        {"eulerAngles", Get_eulerAngles, Set_eulerAngles},
        {"eulerAngles.x", Get_eulerAnglesX, Set_eulerAnglesX},
        {"eulerAngles.y", Get_eulerAnglesY, Set_eulerAnglesY},
        {"eulerAngles.z", Get_eulerAnglesZ, Set_eulerAnglesZ},
        {"localScale", Get_localScale, Set_localScale},
        {"localScale.x", Get_localScaleX, Set_localScaleX},
        {"localScale.y", Get_localScaleY, Set_localScaleY},
        {"localScale.z", Get_localScaleZ, Set_localScaleZ},
        {"classname", Get_classname, Set_classname},
        {"name", Get_name, Set_name},
        {"parent", Get_parent, Set_parent},
        {"layer", Get_layer, Set_layer},
        {"tag", Get_tag, Set_tag},
        {"childCount", Get_childCount, Set_childCount},
        {"firstChild", Get_firstChild, Set_firstChild},
        {"onCollisionEnter", Get_OnCollisionEnter, Set_OnCollisionEnter},
        {"onCollisionExit", Get_OnCollisionExit, Set_OnCollisionExit},
        {"onTriggerEnter", Get_OnTriggerEnter, Set_OnTriggerEnter},
        {"onTriggerExit", Get_OnTriggerExit, Set_OnTriggerExit},
    };
    return entries;
}

// The first call builds the index and later calls return the same object. The language guarantees
// that such a local static is initialized once, even if several threads arrive together.
const ClassAccessorManager<H>& CA::api() {
    return tableApi<CA>();
}

}  // namespace SVM
