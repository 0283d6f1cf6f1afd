// What a brush face needs of a surface material: an identity (the pointer) and a name to sort by.
// A render material enters through HostMaterial; name-only materials serve tools and tests.
#pragma once

#include <memory>
#include <string>

#include "host/render/Material.h"

namespace geom {

class SurfaceMaterial {
public:
    virtual ~SurfaceMaterial() = default;
    virtual const std::string& materialName() const = 0;  // "" allowed
};

// A material that is only a name: for tools and tests, and for callers that map names later.
class NamedMaterial : public SurfaceMaterial {
public:
    explicit NamedMaterial(std::string name) : m_name(std::move(name)) {}
    const std::string& materialName() const override { return m_name; }

private:
    std::string m_name;
};

// A host render material as a face material; meshes of its faces are drawn with it.
class HostMaterial : public SurfaceMaterial {
public:
    explicit HostMaterial(std::shared_ptr<host::Material> m) : m_material(std::move(m)) {}
    const std::string& materialName() const override { return m_material ? m_material->name() : m_none; }
    const std::shared_ptr<host::Material>& hostMaterial() const { return m_material; }

private:
    std::shared_ptr<host::Material> m_material;
    std::string m_none;
};

using MaterialPtr = std::shared_ptr<SurfaceMaterial>;  // shared; null means no material

inline MaterialPtr makeNamedMaterial(std::string name) {
    return std::make_shared<NamedMaterial>(std::move(name));
}
// The face material of a render material: the same one for as long as it is in use, so faces of one
// render material form one mesh run. None for none.
MaterialPtr wrapMaterial(const std::shared_ptr<host::Material>& m);
// The render material behind a face material; null for none and for name-only materials.
inline std::shared_ptr<host::Material> toHostMaterial(const MaterialPtr& m) {
    auto* h = dynamic_cast<const HostMaterial*>(m.get());
    return h ? h->hostMaterial() : nullptr;
}

}  // namespace geom
