// The property table of array handles: the length under five spellings, the first, last and a
// random element, and an element whose object lies beyond the main camera's far clip distance.
// Target: the handle itself; the router asks only when it holds a value list.
#pragma once

#include <vector>

#include "script_library/properties/ClassAccessor.h"

namespace SVM {

class SVMObjectAccessor;

class ArrayAccessors {
public:
    using Target = SVMObjectAccessor;
    static const std::vector<ClassAccessor<Target>>& list();  // 9 entries, registration order
    static const ClassAccessorManager<Target>& api();

    static ValuePtr Get_size(Target& h);
    static ValuePtr Set_size(Target& h, const ValuePtr& sv);  // read-only: an error
    static ValuePtr Get_first(Target& h);                     // no value when empty
    static ValuePtr Set_first(Target& h, const ValuePtr& sv);
    static ValuePtr Get_last(Target& h);
    static ValuePtr Set_last(Target& h, const ValuePtr& sv);
    static ValuePtr Get_random(Target& h);
    static ValuePtr Set_random(Target& h, const ValuePtr& sv);
    // A handle to the script object of an element's object farther than the far clip distance
    // from the main camera, searched from a random start; no value when none is.
    static ValuePtr Get_randomOutsideCameraViewDistance(Target& h);
    static ValuePtr Set_randomOutsideCameraViewDistance(Target& h, const ValuePtr& sv);
};

}  // namespace SVM
