// Installs the property tables behind the object handles' router: each table is asked with the
// handle's member of its target type (the handle itself for the common and array tables).
#include "host/physics/Collision.h"
#include "host/physics/Rigidbody.h"
#include "script/bindings/PropertyTables.h"
#include "script/bindings/SVMObjectAccessor.h"
#include "script_library/properties/ArrayAccessors.h"
#include "script_library/properties/CommonAccessors.h"
#include "script_library/properties/InterfaceAccessors.h"
#include "script_library/properties/RenderAccessors.h"
#include "script_library/properties/SceneAccessors.h"

namespace SVM {

namespace {

// T is deduced from the pointer, so a caller names only the table. A null target ends here as not
// found; otherwise the table's manager gets found to fill in.
template <typename Table, typename T>
ValuePtr read(T* target, const std::string& name, bool& found) {
    if (!target) {  // gone since the router looked
        found = false;
        return nullptr;
    }
    return Table::api().getPropertyValue(*target, name, found);
}

// The write side of read: with a null target, found becomes false and v goes nowhere.
template <typename Table, typename T>
ValuePtr write(T* target, const std::string& name, const ValuePtr& v, bool& found) {
    if (!target) {
        found = false;
        return nullptr;
    }
    return Table::api().setPropertyValue(*target, name, v, found);
}

// Turns a table choice and a handle into a typed lookup. It has no state, so one instance can
// serve every handle. A new PropertyTable value needs a case in both get and set, or it counts as
// not found.
class Tables final : public PropertyTables {
public:
    // Each case passes the raw pointer from the handle's matching member to read, so asking for
    // Camera while h.cam is empty gives found = false instead of a dereference.
    ValuePtr get(PropertyTable table, SVMObjectAccessor& h, const std::string& name, bool& found) override {
        switch (table) {
            case PropertyTable::Common: return read<CommonAccessors>(&h, name, found);
            case PropertyTable::Material: return read<MaterialAccessors>(h.mat.get(), name, found);
            case PropertyTable::Image: return read<ImageAccessors>(h.img.get(), name, found);
            case PropertyTable::Text: return read<TextAccessors>(h.txt.get(), name, found);
            case PropertyTable::MeshRenderer: return read<MeshRendererAccessors>(h.mr.get(), name, found);
            case PropertyTable::Rigidbody: return read<RigidbodyAccessors>(h.rb.get(), name, found);
            case PropertyTable::Camera: return read<CameraAccessors>(h.cam.get(), name, found);
            case PropertyTable::Texture: return read<TextureAccessors>(h.tex.get(), name, found);
            case PropertyTable::Sprite: return read<SpriteAccessors>(h.spr.get(), name, found);
            case PropertyTable::Button: return read<ButtonAccessors>(h.bt.get(), name, found);
            case PropertyTable::Collision: return read<CollisionAccessors>(h.col.get(), name, found);
            // An array handle is its own target, so isArray takes the place of the null test the
            // other members get.
            case PropertyTable::Array: return read<ArrayAccessors>(h.isArray() ? &h : nullptr, name, found);
        }
        found = false;
        return nullptr;
    }
    // Must pair each table with the same member as get, or a property would be read from one
    // object and written to another.
    ValuePtr set(PropertyTable table, SVMObjectAccessor& h, const std::string& name, const ValuePtr& v,
                 bool& found) override {
        switch (table) {
            case PropertyTable::Common: return write<CommonAccessors>(&h, name, v, found);
            case PropertyTable::Material: return write<MaterialAccessors>(h.mat.get(), name, v, found);
            case PropertyTable::Image: return write<ImageAccessors>(h.img.get(), name, v, found);
            case PropertyTable::Text: return write<TextAccessors>(h.txt.get(), name, v, found);
            case PropertyTable::MeshRenderer: return write<MeshRendererAccessors>(h.mr.get(), name, v, found);
            case PropertyTable::Rigidbody: return write<RigidbodyAccessors>(h.rb.get(), name, v, found);
            case PropertyTable::Camera: return write<CameraAccessors>(h.cam.get(), name, v, found);
            case PropertyTable::Texture: return write<TextureAccessors>(h.tex.get(), name, v, found);
            case PropertyTable::Sprite: return write<SpriteAccessors>(h.spr.get(), name, v, found);
            case PropertyTable::Button: return write<ButtonAccessors>(h.bt.get(), name, v, found);
            case PropertyTable::Collision: return write<CollisionAccessors>(h.col.get(), name, v, found);
            case PropertyTable::Array: return write<ArrayAccessors>(h.isArray() ? &h : nullptr, name, v, found);
        }
        // Reached only by a table value without a case above.
        found = false;
        return nullptr;
    }
};

// Static storage keeps the address given to setPropertyTables valid after the call. It stands
// before g_installed because statics in one source file are initialised in order.
Tables g_tables;
// The comma expression makes the call for its effect and yields true, so registration happens
// during static initialisation.
[[maybe_unused]] const bool g_installed = (setPropertyTables(&g_tables), true);

}  // namespace

}  // namespace SVM
