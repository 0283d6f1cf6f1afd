// What a brush face needs of a surface material: an identity (the pointer) and a name to sort by.
// The renderer's own material sits behind this interface, so the kernel stays free of rendering.
#pragma once

#include <memory>
#include <string>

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

using MaterialPtr = std::shared_ptr<SurfaceMaterial>;  // shared; null means no material

inline MaterialPtr makeNamedMaterial(std::string name) {
    return std::make_shared<NamedMaterial>(std::move(name));
}

}  // namespace geom
