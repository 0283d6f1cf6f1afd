/*
 * Resolves an asset name to a handle, trying meshes, then materials, then textures, then the
 * lookup registered for the requested type. A given type skips the built-in stages of other types.
 * A null type walks the three built-in stages but no registered lookup, so a name shared by a mesh
 * and a texture gives the mesh. Materials are read from JSON on first request and cached here.
 */
#include "host/render/BuiltinAssets.h"

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/render/BuiltinTextures.h"
#include "host/render/Material.h"
#include "host/render/Primitives.h"
#include "host/ui/RichText.h"

namespace host {

namespace {

constexpr size_t kMaxMaterialFile = 64 * 1024;

std::shared_ptr<Mesh> primitiveByName(std::string_view name) {
    struct Entry {
        std::string_view name;
        PrimitiveType type;
    };
    static const Entry entries[] = {{"Cube", PrimitiveType::Cube},         {"Sphere", PrimitiveType::Sphere},
                                    {"Capsule", PrimitiveType::Capsule},   {"Cylinder", PrimitiveType::Cylinder},
                                    {"Plane", PrimitiveType::Plane}};
    // The match is exact, so "cube" finds nothing.
    for (const Entry& e : entries)
        if (e.name == name) return primitiveMesh(e.type);
    return nullptr;
}

// Returns null without a message when there is no such file, since builtinAsset() may still find a
// texture by that name; a file that holds no JSON object is logged.
std::shared_ptr<Material> readMaterial(std::string_view name) {
    std::optional<std::string> path =
        Paths::resolveUnder(Files::join(Paths::streamingAssetsFolder(), "materials"), std::string(name) + ".json");
    if (!path || !Files::isFile(*path)) return nullptr;
    std::optional<std::string> text = Files::readText(*path, kMaxMaterialFile);
    // With exceptions off, a parse failure yields a discarded value, and unreadable text yields a
    // null one; neither is an object, so both end in the error below.
    nlohmann::json j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!j.is_object()) {
        Log::error("Material '" + std::string(name) + "': " + *path + " is not a material description");
        return nullptr;
    }
    std::string shader = j.value("shader", std::string("Standard"));
    auto m = Material::create(shader);
    // An unknown shader only warns: the material is still filled in and returned.
    if (!m->shader()) Log::warning("Material '" + std::string(name) + "': no shader named " + shader);
    m->setName(std::string(name));
    auto colour = [&](const nlohmann::json& v) -> std::optional<Color> {
        return v.is_string() ? parseRichTextColor(v.get<std::string>()) : std::nullopt;
    };
    if (j.contains("color"))
        if (auto c = colour(j["color"])) m->setColor(*c);
    if (j.contains("colors") && j["colors"].is_object())
        for (auto& [k, v] : j["colors"].items())
            if (auto c = colour(v)) m->setColor(k, *c);
    if (j.contains("floats") && j["floats"].is_object())
        for (auto& [k, v] : j["floats"].items())
            if (v.is_number()) m->setFloat(k, v.get<float>());
    if (j.contains("textures") && j["textures"].is_object())
        for (auto& [k, v] : j["textures"].items()) {
            auto t = v.is_string() ? builtinTexture(v.get<std::string>()) : nullptr;
            if (t) m->setTexture(k, t);
            else Log::warning("Material '" + std::string(name) + "': no texture named " + v.dump());
        }
    // Integers only: 3000 is taken, while 3000.0 parses as a float and is ignored.
    if (j.contains("renderQueue") && j["renderQueue"].is_number_integer()) m->setRenderQueue(j["renderQueue"].get<int>());
    return m;
}

// A function-local static, so the map exists even when a lookup is registered during static
// initialisation.
std::map<const TypeInfo*, AssetLookup>& lookups() {
    static std::map<const TypeInfo*, AssetLookup> l;
    return l;
}

}  // namespace

void registerAssetLookup(const TypeInfo* type, AssetLookup lookup) {
    if (type) lookups()[type] = std::move(lookup);
}

Handle builtinAsset(const TypeInfo* type, std::string_view name) {
    if (!type || type == &Mesh::staticType())
        if (auto m = primitiveByName(name)) return m->handle();
    if (!type || type == &Material::staticType()) {
        // Never destroyed: materials are objects, and the object table outlives them.
        static auto& cache = *new std::map<std::string, std::shared_ptr<Material>, std::less<>>();
        auto it = cache.find(name);
        if (it != cache.end() && !it->second->isDestroyed()) return it->second->handle();
        // A miss is not cached, so the file is looked for again on the next request; a destroyed
        // material is read anew and replaces its entry.
        if (auto m = readMaterial(name)) {
            cache[std::string(name)] = m;
            return m->handle();
        }
    }
    if (!type || type == &Texture2D::staticType())
        if (auto t = builtinTexture(name)) return t->handle();
    // A registered but empty function counts as no lookup.
    if (type)
        if (auto it = lookups().find(type); it != lookups().end() && it->second) return it->second(name);
    return {};
}

}  // namespace host
