// The property tables of rendering things: materials (main colour, shader, main texture), mesh
// renderers (their own material) and textures. Targets: the held asset or renderer itself.
#pragma once

#include <vector>

#include "script_library/properties/ClassAccessor.h"

namespace host {
class Material;
class MeshRenderer;
class Texture2D;
}  // namespace host

namespace SVM {

class MaterialAccessors {
public:
    using Target = host::Material;
    static const std::vector<ClassAccessor<Target>>& list();  // 3 entries
    static const ClassAccessorManager<Target>& api();

    static ValuePtr Get_Color(Target& m);  // no value
    static ValuePtr Set_Color(Target& m, const ValuePtr& sv);
    static ValuePtr Get_Shader(Target& m);  // 1 or 0, never a handle
    // A text names a shader (an unknown name warns and leaves none); else the shader the handle holds.
    static ValuePtr Set_Shader(Target& m, const ValuePtr& sv);
    static ValuePtr Get_Texture(Target& m);  // 1 or 0
    static ValuePtr Set_Texture(Target& m, const ValuePtr& sv);  // what holds no texture clears it
};

class MeshRendererAccessors {
public:
    using Target = host::MeshRenderer;
    static const std::vector<ClassAccessor<Target>>& list();  // 1 entry
    static const ClassAccessorManager<Target>& api();

    static ValuePtr Get_Material(Target& r);  // the renderer's own copy, not the shared one
    static ValuePtr Set_Material(Target& r, const ValuePtr& sv);  // only a handle holding a material
};

class TextureAccessors {
public:
    using Target = host::Texture2D;
    static const std::vector<ClassAccessor<Target>>& list();  // 1 entry
    static const ClassAccessorManager<Target>& api();

    static ValuePtr Get_Color(Target& t);  // no value; writes do nothing
    static ValuePtr Set_Color(Target& t, const ValuePtr& sv);
};

}  // namespace SVM
