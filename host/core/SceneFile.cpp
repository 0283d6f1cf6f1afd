// Scene loading: requests, sources (built-in files, open bundles, code builders) and the JSON
// scene file reader.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "host/core/JsonText.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/BuiltinAssets.h"

namespace host {

using nlohmann::json;

// Registering a name again replaces the function in place, so the scene keeps its position in the
// order that builtInScenes reports.
void World::registerSceneBuilder(std::string name, std::function<void(World&)> build) {
    for (auto& b : m_sceneBuilders)
        if (b.first == name) {
            b.second = std::move(build);
            return;
        }
    m_sceneBuilders.emplace_back(std::move(name), std::move(build));
}

void World::addSceneFolder(std::string folder) { m_sceneFolders.push_back(std::move(folder)); }

void World::addSceneSource(std::shared_ptr<SceneSource> source) { m_sceneSources.push_back(std::move(source)); }

// Matches by pointer, so the caller must pass the same shared object it added. Removing one that
// is not in the list does nothing.
void World::removeSceneSource(const std::shared_ptr<SceneSource>& source) {
    m_sceneSources.erase(std::remove(m_sceneSources.begin(), m_sceneSources.end(), source), m_sceneSources.end());
}

// The resolver is asked first when a field names an asset. With none set, or when it returns an
// empty handle, the built-in assets are tried.
void World::setAssetResolver(std::function<Handle(const TypeInfo*, std::string_view)> resolver) {
    m_assetResolver = std::move(resolver);
}

// The name becomes a file name inside a scene folder, so it must not be able to leave that folder.
// The test for two dots is plain: "a..b" is refused too. Sources and code builders are looked up
// without this check.
static bool validSceneName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Folders are searched in the order they were added, then the sources, and the first match wins.
// Scenes made by code builders have no text, so they give nullopt here and loadSceneNow looks for
// them itself.
std::optional<std::string> World::sceneTextFor(std::string_view name) const {
    if (validSceneName(name)) {
        for (const std::string& folder : m_sceneFolders) {
            std::filesystem::path p = std::filesystem::path(folder) / (std::string(name) + ".json");
            // With an error code the query returns false for a missing or unreadable path instead
            // of throwing, and the search moves on.
            std::error_code ec;
            if (!std::filesystem::is_regular_file(p, ec)) continue;
            std::ifstream in(p, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            return ss.str();
        }
    }
    for (const auto& src : m_sceneSources)
        if (src->hasScene(name)) return src->sceneText(name);
    return std::nullopt;
}

// Looks in the same places as sceneTextFor, and in the code builders too, without reading any
// text. A new kind of scene origin has to be added to both this and loadSceneNow.
bool World::sceneExists(std::string_view name) const {
    if (validSceneName(name))
        for (const std::string& folder : m_sceneFolders) {
            std::error_code ec;
            if (std::filesystem::is_regular_file(std::filesystem::path(folder) / (std::string(name) + ".json"), ec))
                return true;
        }
    for (const auto& src : m_sceneSources)
        if (src->hasScene(name)) return true;
    for (const auto& b : m_sceneBuilders)
        if (b.first == name) return true;
    return false;
}

std::vector<std::string> World::builtInScenes() const {
    std::vector<std::string> files;
    for (const std::string& folder : m_sceneFolders) {
        // A folder that cannot be opened yields an empty iteration instead of an exception, so it
        // adds no names.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                files.push_back(entry.path().stem().string());
    }
    // Only the file names are sorted. Builder names follow in registration order, skipping those a
    // file already has, since a file wins over a builder when loading. Scenes from added sources
    // are not listed.
    std::sort(files.begin(), files.end());
    for (const auto& b : m_sceneBuilders)
        if (std::find(files.begin(), files.end(), b.first) == files.end()) files.push_back(b.first);
    return files;
}

// Only queues the request; the running scene stays untouched until runSceneLoadsDue. An unknown
// name is refused at once, so the error appears at the call that caused it.
void World::loadScene(std::string_view name, LoadSceneMode mode) {
    if (!sceneExists(name)) {
        Log::error("Scene '" + std::string(name) + "' couldn't be loaded: it is not in the build list or an open bundle");
        return;
    }
    m_sceneRequests.emplace_back(std::string(name), mode);
}

void World::runSceneLoadsDue() {
    std::vector<std::pair<std::string, LoadSceneMode>> requests;
    // The queue is emptied before loading starts. A load requested by a callback during this loop
    // goes into the fresh queue and waits for the next call, and the loop never walks a vector
    // that is growing.
    requests.swap(m_sceneRequests);
    for (auto& [name, mode] : requests) loadSceneNow(name, mode);
}

void World::unloadScene(Scene& s) {
    // Works on a copy because destroying objects can change the scene's own root list. The lookup
    // in m_objects skips a root that has already gone, for instance one destroyed by an earlier
    // root's callback.
    std::vector<SceneObject*> roots = s.m_roots;
    for (SceneObject* r : roots)
        if (m_objects.count(r)) destroyObjectTree(*r);
    s.m_loaded = false;
}

bool World::loadSceneNow(std::string_view name, LoadSceneMode mode) {
    // Looked up again although loadScene has checked, since a source may have been removed while
    // the request was queued. Text wins over a builder of the same name.
    std::optional<std::string> text = sceneTextFor(name);
    const std::function<void(World&)>* builder = nullptr;
    if (!text)
        for (auto& b : m_sceneBuilders)
            if (b.first == name) builder = &b.second;
    // This exit comes before anything is unloaded, so a name that cannot be found leaves the
    // present scenes as they are.
    if (!text && !builder) {
        Log::error("Scene '" + std::string(name) + "' couldn't be loaded: it is not in the build list or an open bundle");
        return false;
    }
    if (mode == LoadSceneMode::Single) {
        std::vector<std::unique_ptr<Scene>> old;
        // The scenes are taken out of m_scenes before their objects are destroyed. The Scene
        // objects themselves move to m_unloadedScenes instead of being freed here, so pointers to
        // them do not dangle during the load.
        old.swap(m_scenes);
        for (auto& s : old) {
            unloadScene(*s);
            m_unloadedScenes.push_back(std::move(s));
        }
        // Roots created by onDestroy callbacks meanwhile landed in unloaded scenes; they go too.
        m_activeScene = newScene(name);
    }
    // Single mode fills the new active scene made above. The other mode adds a scene beside the
    // existing ones.
    Scene* target = mode == LoadSceneMode::Single ? m_activeScene : newScene(name);
    // Saved and put back afterwards, so a load that starts inside another build returns the outer
    // build to its own target.
    Scene* previousTarget = m_buildTarget;
    m_buildTarget = target;
    bool ok = true;
    if (text) ok = buildFromSceneText(*text, name);
    else (*builder)(*this);
    m_buildTarget = previousTarget;
    // Navigation sources are complete only now: the mesh is built for the scenes as loaded.
    if (m_navigation) m_navigation->sceneLoaded();
    return ok;
}

// ---- scene file reader ---------------------------------------------------------------------

static bool readFloats(const json& j, float* out, size_t n) {
    // The length must match exactly: two or four numbers are refused where three are wanted.
    if (!j.is_array() || j.size() != n) return false;
    // A bad element stops the loop with the earlier ones already written, so callers may use the
    // output only after a true result.
    for (size_t i = 0; i < n; ++i)
        if (!jsonToFloat(j[i], out[i])) return false;
    return true;
}

// Returns -1 for a character that is not a hex digit; both letter cases are accepted.
static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#rrggbb" or "#rrggbbaa", or 3 or 4 numbers.
static bool readColor(const json& j, Color& out) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        // Alpha starts at 255, so the six-digit form is opaque.
        unsigned v[4] = {0, 0, 0, 255};
        // Reads one pair of digits per channel after the '#'. For "#ff8000" the loop runs three
        // times and gives 255, 128 and 0, so the colour is about (1, 0.5, 0, 1). Nine characters
        // allow a fourth round for alpha.
        for (size_t i = 0; 2 + i * 2 < s.size(); ++i) {
            int hi = hexDigit(s[1 + i * 2]), lo = hexDigit(s[2 + i * 2]);
            if (hi < 0 || lo < 0) return false;
            v[i] = static_cast<unsigned>(hi * 16 + lo);
        }
        out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
        return true;
    }
    float f[4] = {0, 0, 0, 1};
    if (j.is_array() && j.size() == 3 && readFloats(j, f, 3)) {
        out = {f[0], f[1], f[2], 1};
        return true;
    }
    // Numbers are taken as they are, with no division by 255 and no clamping.
    if (readFloats(j, f, 4)) {
        out = {f[0], f[1], f[2], f[3]};
        return true;
    }
    return false;
}

// Turns one JSON value into a Value of the given kind, calling itself for lists and structs. False
// means the value does not fit; the caller then reports it and leaves the field unset. The kind is
// passed apart from the field so that list elements can use the field's element kind.
bool World::resolveSceneValue(const FieldInfo& f, FieldKind kind, const json& j, Value& out,
                              const std::unordered_map<int64_t, Handle>& ids) {
    float v[4];
    switch (kind) {
        case FieldKind::Bool:
            if (j.is_boolean()) { out = Value(j.get<bool>()); return true; }
            // Any number other than zero counts as true, so 0.5 does as well.
            if (j.is_number()) { out = Value(j.get<double>() != 0); return true; }
            return false;
        case FieldKind::Int: {
            int32_t i = 0;
            if (!jsonToInt32(j, i)) return false;  // out of the field's range: refused
            out = Value(i);
            return true;
        }
        case FieldKind::Float:
            if (!jsonToFloat(j, v[0])) return false;
            out = Value(v[0]);
            return true;
        case FieldKind::String:
            if (!j.is_string()) return false;
            out = Value(j.get<std::string>());
            return true;
        case FieldKind::Enum:
            // A number is taken without checking it against the enum's table; only names are
            // looked up there.
            if (j.is_number()) {
                int32_t i = 0;
                if (!jsonToInt32(j, i)) return false;
                out = Value(i);
                return true;
            }
            if (j.is_string() && f.enumTable) {
                if (auto e = f.enumTable->valueOf(j.get<std::string>())) {
                    out = Value(static_cast<int32_t>(*e));
                    return true;
                }
            }
            return false;
        case FieldKind::Vector2:
            if (!readFloats(j, v, 2)) return false;
            out = Value(Vector2{v[0], v[1]});
            return true;
        case FieldKind::Vector3:
            if (!readFloats(j, v, 3)) return false;
            out = Value(Vector3{v[0], v[1], v[2]});
            return true;
        case FieldKind::Quaternion:
            // Accepts angles such as {"euler": [0, 90, 0]} or four raw components. The raw form is
            // normalized because rounded numbers in a file seldom have exactly unit length.
            if (j.is_object() && j.contains("euler") && readFloats(j["euler"], v, 3)) {
                out = Value(Quaternion::euler(v[0], v[1], v[2]));
                return true;
            }
            if (!readFloats(j, v, 4)) return false;
            out = Value(Quaternion{v[0], v[1], v[2], v[3]}.normalized());
            return true;
        case FieldKind::Color: {
            Color c;
            if (!readColor(j, c)) return false;
            out = Value(c);
            return true;
        }
        case FieldKind::Rect:
            if (!readFloats(j, v, 4)) return false;
            out = Value(Rect{v[0], v[1], v[2], v[3]});
            return true;
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            // An explicit null is a valid value that clears the reference, unlike an id that is
            // not in the file, which is refused.
            if (j.is_null()) { out = Value(); return true; }
            if (!j.is_object() || !j.contains("ref") || !j["ref"].is_number_integer()) return false;
            // The ids come from the file being built, so a reference cannot reach an object of
            // another scene. The map has to be complete by now, which is why fields are applied
            // after the objects are made.
            auto it = ids.find(j["ref"].get<int64_t>());
            if (it == ids.end()) return false;
            Handle h = it->second;
            Object* target = ObjectTable::resolve(h);
            // An object id where a component is wanted names that object's component of the field's type.
            if (kind == FieldKind::ComponentRef)
                if (auto* obj = dynamic_cast<SceneObject*>(target)) {
                    const TypeInfo* want = f.refType ? f.refType() : nullptr;
                    Component* c = want ? obj->getComponent(*want) : nullptr;
                    if (!c) return false;
                    h = c->handle();
                }
            // The reverse case: a component's id where an object is wanted stands for the object
            // that owns the component.
            if (kind == FieldKind::ObjectRef)
                if (auto* comp = dynamic_cast<Component*>(target)) h = comp->sceneObject().handle();
            out = Value(h);
            return true;
        }
        case FieldKind::AssetRef: {
            if (j.is_null()) { out = Value(); return true; }
            if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string()) return false;
            const TypeInfo* type = f.refType ? f.refType() : nullptr;
            std::string name = j["asset"].get<std::string>();
            Handle h = m_assetResolver ? m_assetResolver(type, name) : Handle{};
            if (h.isNone()) h = builtinAsset(type, name);  // the host's own meshes and materials
            if (h.isNone()) return false;
            out = Value(h);
            return true;
        }
        case FieldKind::List: {
            if (!j.is_array()) return false;
            ValueList list;
            for (const json& e : j) {
                Value ev;
                // One bad element refuses the whole list, so the indexes of the others never
                // shift. Elements share the list field's own description, including its reference
                // type and enum table.
                if (!resolveSceneValue(f, f.elementKind, e, ev, ids)) return false;
                list.push_back(std::move(ev));
            }
            out = Value(std::move(list));
            return true;
        }
        case FieldKind::Struct: {
            if (!j.is_object() || !f.structInfo) return false;
            ValueFields fields;
            for (const FieldInfo& sf : f.structInfo->fields) {
                // Members absent from the JSON are left out of the result. A bad member is dropped
                // with a warning and the rest are kept, so a struct is less strict than a list.
                // Keys the struct does not know are ignored.
                if (!j.contains(sf.name)) continue;
                Value sv;
                if (resolveSceneValue(sf, sf.kind, j[sf.name], sv, ids)) fields.emplace_back(sf.name, std::move(sv));
                else Log::warning("Scene: bad value for " + f.structInfo->name + "." + sf.name);
            }
            out = Value(std::move(fields));
            return true;
        }
    }
    return false;
}

bool World::buildFromSceneText(std::string_view text, std::string_view sceneName) {
    std::string why;
    json doc = parseJson(text, &why);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        Log::error("Scene '" + std::string(sceneName) + "' is not a valid scene description" +
                   (why.empty() ? std::string() : ": " + why));
        return false;
    }
    // The checks below keep the library from throwing; this is the last guard for outside input.
    try {
        return buildFromSceneDocument(doc, sceneName);
    } catch (const std::exception& e) {
        Log::error("Scene '" + std::string(sceneName) + "' could not be built: " + e.what());
        return false;
    }
}

// Works in two passes and a final step: make the objects and components, set the fields, then
// activate the roots. References may therefore point forward, and activation callbacks see the
// fields already filled in. Bad single entries are logged and skipped, so true means the document
// was processed, not that it was free of errors.
bool World::buildFromSceneDocument(const json& doc, std::string_view sceneName) {
    std::unordered_map<int64_t, Handle> ids;
    struct PendingFields {
        Handle component;
        // Points into the document, which must outlive the second pass. The component is held by
        // handle, so one destroyed in between is noticed instead of being used.
        const json* fields;
    };
    std::vector<PendingFields> pending;
    std::vector<SceneObject*> roots;
    struct DepthGuard {  // the depth comes back down even when a throw cuts the build short
        int& depth;
        bool on = true;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { end(); }
        // May run twice, once by hand before activation and once from the destructor; the flag
        // keeps the depth from dropping a second time.
        void end() {
            if (on) --depth;
            on = false;
        }
    } depthGuard(m_buildDepth);

    std::function<void(const json&, Transform*)> build = [&](const json& o, Transform* parent) {
        if (!o.is_object()) return;
        bool named = o.contains("name") && o["name"].is_string();
        SceneObject* obj = createObject(named ? o["name"].get<std::string>() : std::string("New Game Object"));
        // The parent is set before the position, rotation and scale, which are read as local
        // values under it.
        if (parent) obj->transform().setParent(parent, false);
        else roots.push_back(obj);
        // Objects and components share one id map, so an id used twice refers to whichever was
        // read last.
        if (o.contains("id") && o["id"].is_number_integer()) ids[o["id"].get<int64_t>()] = obj->handle();
        if (o.contains("tag") && o["tag"].is_string()) obj->setTag(o["tag"].get<std::string>());
        int32_t layer = 0;
        if (o.contains("layer") && jsonToInt32(o["layer"], layer)) obj->setLayer(layer);
        if (o.contains("static") && o["static"].is_boolean()) obj->setStatic(o["static"].get<bool>());
        if (o.contains("active") && o["active"].is_boolean()) {
            // Written directly, because activation is left to the loop at the end, when the whole
            // tree and its fields are ready.
            obj->m_activeSelf = o["active"].get<bool>();
            SceneObject::activityChanged();
        }
        float v[4];
        if (o.contains("position") && readFloats(o["position"], v, 3)) obj->transform().setLocalPosition({v[0], v[1], v[2]});
        if (o.contains("euler") && readFloats(o["euler"], v, 3)) obj->transform().setLocalEulerAngles({v[0], v[1], v[2]});
        // Applied after "euler", so it wins when an object has both.
        if (o.contains("rotation") && readFloats(o["rotation"], v, 4))
            obj->transform().setLocalRotation({v[0], v[1], v[2], v[3]});
        if (o.contains("scale") && readFloats(o["scale"], v, 3)) obj->transform().setLocalScale({v[0], v[1], v[2]});
        if (o.contains("components") && o["components"].is_array()) {
            for (const json& c : o["components"]) {
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    Log::error("Scene '" + std::string(sceneName) + "': a component of " + obj->name() + " has no type");
                    continue;
                }
                std::string type = c["type"].get<std::string>();
                Component* comp = nullptr;
                // An object already has its transform, so this entry adds nothing; it lets the
                // file give the transform an id or set its fields.
                if (type == "Transform") {
                    comp = &obj->transform();
                } else if (const TypeInfo* ti = TypeRegistry::find(type); ti && ti->isComponent && ti->create) {
                    comp = obj->addComponent(*ti);
                } else {
                    Log::error("Scene '" + std::string(sceneName) + "': unknown component type " + type + " on " +
                               obj->name());
                    continue;
                }
                if (c.contains("id") && c["id"].is_number_integer()) ids[c["id"].get<int64_t>()] = comp->handle();
                if (c.contains("enabled") && c["enabled"].is_boolean()) comp->m_enabled = c["enabled"].get<bool>();
                // Fields wait for the second pass because they may name ids that have not been
                // read yet.
                if (c.contains("fields") && c["fields"].is_object()) pending.push_back({comp->handle(), &c["fields"]});
            }
        }
        // Children come after the object's own components, depth first, so a parent's components
        // are created before those of its children.
        if (o.contains("children") && o["children"].is_array())
            for (const json& child : o["children"]) build(child, &obj->transform());
    };
    for (const json& o : doc.at("objects")) build(o, nullptr);

    // With the ids complete, the first object can refer to id 7 even if that object stands last in
    // the file.
    for (const PendingFields& p : pending) {
        auto* comp = dynamic_cast<Component*>(ObjectTable::resolve(p.component));
        if (!comp) continue;
        const TypeInfo* ti = comp->typeInfo();
        for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
            const FieldInfo* f = ti ? ti->findField(it.key()) : nullptr;
            if (!f) {
                Log::warning("Scene '" + std::string(sceneName) + "': " + (ti ? ti->name : std::string("?")) +
                             " has no field " + it.key());
                continue;
            }
            Value v;
            // The value can fail in two ways, by not converting or by being refused by the setter.
            // Both give a warning, and loading goes on with the next field.
            if (!resolveSceneValue(*f, f->kind, it.value(), v, ids) || !f->set(static_cast<Object*>(comp), v))
                Log::warning("Scene '" + std::string(sceneName) + "': bad value for " + ti->name + "." + f->name);
        }
    }
    // Ended before activation, so the callbacks below do not run with this build still counted in
    // m_buildDepth.
    depthGuard.end();
    // A callback of one root may destroy another, hence the lookup before each pointer is used.
    // Inactive roots are passed over, which is what keeps templates from Resources quiet.
    for (SceneObject* r : roots)
        if (m_objects.count(r) && r->activeInHierarchy()) onActivated(*r);
    return true;
}

}  // namespace host
