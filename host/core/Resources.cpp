/*
 * Keeps a per-world cache of inactive template objects and fills it on demand. A lookup first
 * tries the cache, then a registered builder, and finally a JSON file that goes through the same
 * scene reader as ordinary scenes. The registry is one static shared by the functions here, and
 * its cache is emptied when a lookup finds a different current world.
 */
#include "host/core/Resources.h"

#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "host/core/Files.h"
#include "host/core/JsonText.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/core/World.h"

namespace host {

namespace {

struct Registry {
    std::map<std::string, Resources::Builder, std::less<>> builders;
    World* world = nullptr;  // whose templates `built` holds
    std::map<std::string, Ref<SceneObject>, std::less<>> built;
    // Names already warned about. Nothing here removes them, so a name that fails again in another
    // world stays quiet.
    std::set<std::string, std::less<>> warned;
};

Registry& registry() {
    static Registry r;
    return r;
}

std::optional<std::string> contentPath(std::string_view name) {
    return Paths::resolveUnder(Paths::streamingAssetsFolder(), "templates/" + std::string(name) + ".json");
}

SceneObject* buildFromFile(World& w, std::string_view name) {
    auto path = contentPath(name);
    if (!path || !Files::exists(*path)) return nullptr;
    auto text = Files::readText(*path);
    std::string why;
    nlohmann::json t = text ? parseJson(*text, &why) : nlohmann::json();
    // A document with a non-empty "objects" array gives its first entry and the rest are ignored;
    // otherwise the document itself is taken as the object.
    nlohmann::json root = t.is_object() && t.contains("objects") && t["objects"].is_array() && !t["objects"].empty()
                              ? t["objects"][0]
                              : t;
    Scene* scene = w.activeScene();
    if (!root.is_object() || !scene) {
        Log::error("Resources: template " + std::string(name) + " could not be read" + (why.empty() ? "" : ": " + why));
        return nullptr;
    }
    // Overrides whatever the file says: the scene reader activates roots that are active when the
    // build ends, and a template must not run.
    root["active"] = false;
    nlohmann::json doc = {{"objects", nlohmann::json::array({root})}};
    // The reader returns true even when it made no object, so the root count has to grow before
    // the last root is taken as the new one.
    size_t before = scene->roots().size();
    if (!w.buildFromSceneText(doc.dump(), "templates/" + std::string(name)) || scene->roots().size() <= before)
        return nullptr;
    return scene->roots().back();
}

}  // namespace

void Resources::registerTemplate(std::string name, Builder build) {
    Registry& r = registry();
    // Forgets the cached object so that the next load calls the new builder. This must come before
    // the name is moved from.
    r.built.erase(name);
    r.builders[std::move(name)] = std::move(build);
}

void Resources::unregisterTemplate(std::string_view name) {
    Registry& r = registry();
    if (auto it = r.builders.find(name); it != r.builders.end()) r.builders.erase(it);
    if (auto it = r.built.find(name); it != r.built.end()) r.built.erase(it);
}

bool Resources::hasTemplate(std::string_view name) {
    if (registry().builders.count(name)) return true;
    auto path = contentPath(name);
    return path && Files::exists(*path);
}

SceneObject* Resources::loadTemplate(std::string_view name) {
    Registry& r = registry();
    World* w = World::current();
    if (!w) return nullptr;
    if (r.world != w) {
        r.built.clear();
        r.world = w;
    }
    if (auto it = r.built.find(name); it != r.built.end()) {
        if (SceneObject* o = it->second.get()) return o;
        // The reference is empty because the object has gone, so the entry is dropped and the
        // template is built again.
        r.built.erase(it);
    }
    SceneObject* obj = nullptr;
    if (auto it = r.builders.find(name); it != r.builders.end()) {
        // A builder takes precedence over a file of the same name, and when it returns null the
        // file is not tried.
        obj = it->second(*w);
        if (obj) obj->setActive(false);
    } else {
        obj = buildFromFile(*w, name);
    }
    if (!obj) {
        if (r.warned.emplace(name).second) Log::warning("Resources: no template named " + std::string(name));
        return nullptr;
    }
    if (obj->transform().parent()) obj->transform().setParent(nullptr, true);
    w->keepAcrossLoads(obj);
    r.built.emplace(std::string(name), Ref<SceneObject>(obj));
    return obj;
}

}  // namespace host
