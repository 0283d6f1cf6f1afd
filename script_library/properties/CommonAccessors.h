// The property table every object handle asks first: placement in world and parent space (whole
// vectors or one component), name, layer, tag, hierarchy, the kind held, and the collision and
// trigger callbacks of the handle's script object. Target: the handle itself.
#pragma once

#include <vector>

#include "script_library/properties/ClassAccessor.h"

namespace SVM {

class SVMObjectAccessor;

class CommonAccessors {
public:
    using Target = SVMObjectAccessor;
    static const std::vector<ClassAccessor<Target>>& list();  // 38 entries, registration order
    static const ClassAccessorManager<Target>& api();

    // Axes: writes turn the object so that axis points along the vector.
    static ValuePtr Get_forward(Target& h);
    static ValuePtr Set_forward(Target& h, const ValuePtr& sv);
    static ValuePtr Get_right(Target& h);
    static ValuePtr Set_right(Target& h, const ValuePtr& sv);
    static ValuePtr Get_up(Target& h);
    static ValuePtr Set_up(Target& h, const ValuePtr& sv);
    // World position ("position" and its alias "origin"); components give no value without a transform.
    static ValuePtr Get_position(Target& h);
    static ValuePtr Set_position(Target& h, const ValuePtr& sv);
    static ValuePtr Get_positionX(Target& h);
    static ValuePtr Set_positionX(Target& h, const ValuePtr& sv);
    static ValuePtr Get_positionY(Target& h);
    static ValuePtr Set_positionY(Target& h, const ValuePtr& sv);
    static ValuePtr Get_positionZ(Target& h);
    static ValuePtr Set_positionZ(Target& h, const ValuePtr& sv);
    static ValuePtr Get_localPosition(Target& h);
    static ValuePtr Set_localPosition(Target& h, const ValuePtr& sv);
    static ValuePtr Get_localPositionX(Target& h);
    static ValuePtr Set_localPositionX(Target& h, const ValuePtr& sv);
    static ValuePtr Get_localPositionY(Target& h);
    static ValuePtr Set_localPositionY(Target& h, const ValuePtr& sv);
    static ValuePtr Get_localPositionZ(Target& h);
    static ValuePtr Set_localPositionZ(Target& h, const ValuePtr& sv);
    // Euler angles in degrees; components read 0 without a transform.
    static ValuePtr Get_localEulerAngles(Target& h);
    static ValuePtr Set_localEulerAngles(Target& h, const ValuePtr& sv);
    static ValuePtr Get_localEulerAnglesX(Target& h);
    static ValuePtr Set_localEulerAnglesX(Target& h, const ValuePtr& sv);
    static ValuePtr Get_localEulerAnglesY(Target& h);
    static ValuePtr Set_localEulerAnglesY(Target& h, const ValuePtr& sv);
    static ValuePtr Get_localEulerAnglesZ(Target& h);
    static ValuePtr Set_localEulerAnglesZ(Target& h, const ValuePtr& sv);
    static ValuePtr Get_eulerAngles(Target& h);
    static ValuePtr Set_eulerAngles(Target& h, const ValuePtr& sv);
    static ValuePtr Get_eulerAnglesX(Target& h);
    static ValuePtr Set_eulerAnglesX(Target& h, const ValuePtr& sv);
    static ValuePtr Get_eulerAnglesY(Target& h);
    static ValuePtr Set_eulerAnglesY(Target& h, const ValuePtr& sv);
    static ValuePtr Get_eulerAnglesZ(Target& h);
    static ValuePtr Set_eulerAnglesZ(Target& h, const ValuePtr& sv);
    static ValuePtr Get_localScale(Target& h);
    static ValuePtr Set_localScale(Target& h, const ValuePtr& sv);
    static ValuePtr Get_localScaleX(Target& h);
    static ValuePtr Set_localScaleX(Target& h, const ValuePtr& sv);
    static ValuePtr Get_localScaleY(Target& h);
    static ValuePtr Set_localScaleY(Target& h, const ValuePtr& sv);
    static ValuePtr Get_localScaleZ(Target& h);
    static ValuePtr Set_localScaleZ(Target& h, const ValuePtr& sv);
    // Identity and hierarchy
    static ValuePtr Get_classname(Target& h);  // the host's type name of the first member held
    static ValuePtr Set_classname(Target& h, const ValuePtr& sv);  // refused with a warning
    static ValuePtr Get_name(Target& h);
    static ValuePtr Set_name(Target& h, const ValuePtr& sv);
    static ValuePtr Get_parent(Target& h);  // no value at the top level
    static ValuePtr Set_parent(Target& h, const ValuePtr& sv);
    static ValuePtr Get_layer(Target& h);
    static ValuePtr Set_layer(Target& h, const ValuePtr& sv);  // a text is a layer name
    static ValuePtr Get_tag(Target& h);
    static ValuePtr Set_tag(Target& h, const ValuePtr& sv);
    static ValuePtr Get_childCount(Target& h);
    static ValuePtr Set_childCount(Target& h, const ValuePtr& sv);  // ignored without a message
    static ValuePtr Get_firstChild(Target& h);                      // no value without children
    static ValuePtr Set_firstChild(Target& h, const ValuePtr& sv);
    // Callbacks of the handle's script object: reads give no value, a write keeps one path.
    static ValuePtr Get_OnCollisionEnter(Target& h);
    static ValuePtr Set_OnCollisionEnter(Target& h, const ValuePtr& sv);
    static ValuePtr Get_OnCollisionExit(Target& h);
    static ValuePtr Set_OnCollisionExit(Target& h, const ValuePtr& sv);
    static ValuePtr Get_OnTriggerEnter(Target& h);
    static ValuePtr Set_OnTriggerEnter(Target& h, const ValuePtr& sv);
    static ValuePtr Get_OnTriggerExit(Target& h);
    static ValuePtr Set_OnTriggerExit(Target& h, const ValuePtr& sv);
};

}  // namespace SVM
