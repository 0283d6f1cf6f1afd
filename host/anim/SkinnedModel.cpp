/*
 * Converts skinned models between JSON and memory and builds scene objects from them. Loading
 * looks in a process-wide map first, then reads and parses the file, has fromJson check it, and
 * keeps the result only on success. fromJson stops at the first problem, so toJson and instantiate
 * can index bones and meshes without testing them again. The bone order carries meaning: a parent
 * stands before its children, and both the parser and the instance builder rely on that.
 */
#include "host/anim/SkinnedModel.h"

#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "host/anim/Animation.h"
#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/core/World.h"
#include "host/render/Material.h"
#include "host/render/Renderer.h"

namespace host {

using nlohmann::json;

namespace {

// An empty array passes, since 0 is a multiple of anything, and so does one of twice the expected
// length. Callers therefore test the resulting size themselves. After a failure the contents of
// out are not to be used: they may be old values or a partial list.
bool readFloats(const json& j, size_t multiple, std::vector<float>& out) {
    if (!j.is_array() || j.size() % multiple != 0) return false;
    out.clear();
    out.reserve(j.size());
    for (const json& v : j) {
        if (!v.is_number() || !std::isfinite(v.get<double>())) return false;
        out.push_back(v.get<float>());
    }
    return true;
}

// v must point at n consecutive floats. toJson passes the address of the first vector's x and
// counts 3 floats per position or normal and 2 per uv, so it depends on those vectors being packed
// without gaps.
json floats(const float* v, size_t n) {
    json a = json::array();
    for (size_t i = 0; i < n; ++i) a.push_back(v[i]);
    return a;
}

}  // namespace

// A linear search in bone order. While fromJson is still filling the list it sees only the bones
// read so far, which is what the duplicate and parent checks there depend on.
int SkinnedModel::findBone(std::string_view n) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == n) return int(i);
    return -1;
}

// Walks from the bone up to the root, putting each parent's matrix on the left. For a chain 0, 1,
// 2 the result for bone 2 is M0 * M1 * M2. An index of -1 skips the loop and gives the identity.
// The walk ends because a parent's index is lower than its child's.
Matrix4x4 SkinnedModel::restMatrix(int bone) const {
    Matrix4x4 m = Matrix4x4::identity();
    for (int b = bone; b >= 0; b = bones[size_t(b)].parent)
        m = Matrix4x4::TRS(bones[size_t(b)].position, bones[size_t(b)].rotation, Vector3::one()) * m;
    return m;
}

std::shared_ptr<SkinnedModel> SkinnedModel::fromJson(const json& j, std::string& error) {
    auto m = std::make_shared<SkinnedModel>();
    // The returned nullptr converts to an empty model pointer, so a check can report and leave in
    // one statement. Until the name has been read, the message starts with "model" instead.
    auto fail = [&](const std::string& why) {
        error = (m->name.empty() ? std::string("model") : m->name) + ": " + why;
        return nullptr;
    };
    if (!j.is_object()) return fail("a model is a JSON object");
    m->name = j.value("name", std::string("Model"));
    if (!j.contains("bones") || !j["bones"].is_array() || j["bones"].empty()) return fail("no bones");
    for (const json& bj : j["bones"]) {
        Bone b;
        if (!bj.is_object() || !bj.contains("name") || !bj["name"].is_string()) return fail("a bone needs a name");
        b.name = bj["name"].get<std::string>();
        // Names have to be unique because pieces, the humanoid map and child bones refer to bones
        // by name, and findBone would only ever reach the first of two equal ones.
        if (m->findBone(b.name) >= 0) return fail("two bones named " + b.name);
        if (bj.contains("parent") && !bj["parent"].is_null()) {
            // The bone itself is not in the list yet, so it cannot be its own parent, and cycles
            // cannot arise. With "Hips" first, "Spine" gets parent 0; listed the other way round,
            // the search gives -1 and the model is refused.
            if (!bj["parent"].is_string() || (b.parent = m->findBone(bj["parent"].get<std::string>())) < 0)
                return fail("bone " + b.name + " names a parent that does not come before it");
        }
        std::vector<float> v;
        if (bj.contains("position")) {
            // The exact size is tested as well, because readFloats would accept 0 or 6 numbers
            // here and the next line reads v[0] to v[2].
            if (!readFloats(bj["position"], 3, v) || v.size() != 3) return fail("bone " + b.name + ": bad position");
            b.position = {v[0], v[1], v[2]};
        }
        if (bj.contains("rotation")) {
            if (!readFloats(bj["rotation"], 4, v) || v.size() != 4) return fail("bone " + b.name + ": bad rotation");
            // Made unit length, as restMatrix and the instance's transforms use it as a pure
            // rotation. The four numbers are in the order toJson writes: x, y, z, w.
            b.rotation = Quaternion(v[0], v[1], v[2], v[3]).normalized();
        }
        m->bones.push_back(std::move(b));
    }
    if (j.contains("humanoid")) {
        if (!j["humanoid"].is_object()) return fail("humanoid maps bone kinds to bone names");
        for (const auto& [kind, bone] : j["humanoid"].items()) {
            auto k = enumTable<HumanBodyBones>().valueOf(kind);
            if (!k) return fail("no humanoid bone kind " + kind);
            if (!bone.is_string() || m->findBone(bone.get<std::string>()) < 0)
                return fail("humanoid " + kind + " names no bone of the model");
            m->humanoid.push_back({HumanBodyBones(*k), bone.get<std::string>()});
        }
    }
    if (j.contains("color")) {
        std::vector<float> c;
        if (!readFloats(j["color"], 4, c) || c.size() != 4) return fail("color is [r, g, b, a]");
        m->color = {c[0], c[1], c[2], c[3]};
    }
    if (j.contains("controller")) {
        if (!j["controller"].is_string()) return fail("controller is a controller name");
        m->controller = j["controller"].get<std::string>();
    }
    if (j.contains("clips")) {
        if (!j["clips"].is_object()) return fail("clips maps clip-player names to library clips");
        // A JSON object iterates in key order here, so legacyClips ends up sorted by clip-player
        // name, whatever order the file has.
        for (const auto& [state, clip] : j["clips"].items()) {
            if (!clip.is_string()) return fail("clip " + state + " names no library clip");
            m->legacyClips.emplace_back(state, clip.get<std::string>());
        }
        // Read only alongside clips, just as toJson writes it. The name is not compared with the
        // clips; if it matches none, instantiate sets no default.
        if (j.contains("defaultClip")) {
            if (!j["defaultClip"].is_string()) return fail("defaultClip is a clip-player name");
            m->legacyDefault = j["defaultClip"].get<std::string>();
        }
    }
    if (!j.contains("pieces") || !j["pieces"].is_array()) return fail("no pieces");
    for (const json& pj : j["pieces"]) {
        if (!pj.is_object() || !pj.contains("name") || !pj["name"].is_string()) return fail("a piece needs a name");
        Piece p;
        p.name = pj["name"].get<std::string>();
        // Adds the piece's name to the message and passes it on to fail. It refers to p, so it
        // reports the name set just above.
        auto bad = [&](const std::string& why) { return fail("piece " + p.name + ": " + why); };
        if (!pj.contains("bones") || !pj["bones"].is_array() || pj["bones"].empty()) return bad("no bones");
        for (const json& b : pj["bones"]) {
            if (!b.is_string() || m->findBone(b.get<std::string>()) < 0) return bad("names a bone the model lacks");
            // The order matters: vertex weights hold positions in this list, not in the model's
            // bones, and bind pose i belongs to entry i.
            p.bones.push_back(b.get<std::string>());
        }
        p.rootBone = pj.value("rootBone", p.bones.front());
        if (m->findBone(p.rootBone) < 0) return bad("the root bone is not a bone of the model");
        std::vector<float> pos, nrm, uv, w, binds;
        // Empty positions are refused, so n is at least 1 below and toJson can take the address of
        // the first vertex.
        if (!pj.contains("positions") || !readFloats(pj["positions"], 3, pos) || pos.empty()) return bad("bad positions");
        size_t n = pos.size() / 3;
        if (!pj.contains("normals") || !readFloats(pj["normals"], 3, nrm) || nrm.size() != pos.size()) return bad("bad normals");
        if (!pj.contains("uv") || !readFloats(pj["uv"], 2, uv) || uv.size() != 2 * n) return bad("bad uv");
        // Each vertex has eight numbers, four bone indices and then their four weights. Vertex 2,
        // for example, has its indices at 16 to 19 and its weights at 20 to 23.
        if (!pj.contains("weights") || !readFloats(pj["weights"], 8, w) || w.size() != 8 * n) return bad("bad weights");
        if (!pj.contains("bindPoses") || !readFloats(pj["bindPoses"], 16, binds) || binds.size() != 16 * p.bones.size())
            return bad("one bind pose per bone is needed");
        if (!pj.contains("triangles") || !pj["triangles"].is_array() || pj["triangles"].size() % 3 != 0)
            return bad("bad triangles");
        std::vector<int32_t> tri;
        for (const json& t : pj["triangles"]) {
            // The type is tested first because get would throw on a string, and the range is
            // tested on 64 bits so that a huge number cannot wrap into a valid index when
            // narrowed. With 4 vertices, 3 passes and 4 does not.
            if (!t.is_number_integer() || t.get<int64_t>() < 0 || size_t(t.get<int64_t>()) >= n) return bad("a triangle index out of range");
            tri.push_back(t.get<int32_t>());
        }
        std::vector<Vector3> vp(n), vn(n);
        std::vector<Vector2> vu(n);
        std::vector<BoneWeight> vw(n);
        for (size_t i = 0; i < n; ++i) {
            vp[i] = {pos[3 * i], pos[3 * i + 1], pos[3 * i + 2]};
            vn[i] = {nrm[3 * i], nrm[3 * i + 1], nrm[3 * i + 2]};
            vu[i] = {uv[2 * i], uv[2 * i + 1]};
            for (int k = 0; k < 4; ++k) {
                float bi = w[8 * i + size_t(k)];
                // Indices arrive as floats, so they must be whole as well as in range before the
                // cast. With two bones, 1 passes while 2 and 0.5 fail. Influences of weight 0 are
                // checked too, so unused slots still need a valid index such as 0.
                if (bi < 0 || bi >= float(p.bones.size()) || bi != std::floor(bi)) return bad("a bone index out of range");
                vw[i].boneIndex[size_t(k)] = int32_t(bi);
                vw[i].weight[size_t(k)] = w[8 * i + 4 + size_t(k)];
            }
        }
        std::vector<Matrix4x4> bp(p.bones.size());
        // Elements are copied in the matrix's own storage order, the same order toJson writes, so
        // no transposing happens in either direction.
        for (size_t b = 0; b < bp.size(); ++b)
            for (int e = 0; e < 16; ++e) bp[b].m[e] = binds[16 * b + size_t(e)];
        // The mesh is created only after all checks of the piece have passed; the arrays are moved
        // into it and must not be used afterwards.
        p.mesh = Mesh::create(p.name);
        p.mesh->setVertices(std::move(vp));
        p.mesh->setNormals(std::move(vn));
        p.mesh->setUV(0, std::move(vu));
        p.mesh->setBoneWeights(std::move(vw));
        p.mesh->setBindPoses(std::move(bp));
        p.mesh->setTriangles(std::move(tri));
        m->pieces.push_back(std::move(p));
    }
    return m;
}

// Writes the form fromJson reads, leaving out optional parts that are empty. Each piece needs a
// mesh with at least one position, normal and uv, because the address of the first one is taken;
// pieces from fromJson meet this.
json SkinnedModel::toJson() const {
    json j;
    j["name"] = name;
    json bj = json::array();
    for (const Bone& b : bones) {
        json o;
        o["name"] = b.name;
        // Parents are written by name, and a root bone gets null, which fromJson reads as no
        // parent.
        o["parent"] = b.parent >= 0 ? json(bones[size_t(b.parent)].name) : json(nullptr);
        o["position"] = {b.position.x, b.position.y, b.position.z};
        o["rotation"] = {b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w};
        bj.push_back(std::move(o));
    }
    j["bones"] = std::move(bj);
    if (!humanoid.empty()) {
        json h = json::object();
        for (const HumanBone& hb : humanoid) h[enumName(hb.bone)] = hb.boneName;
        j["humanoid"] = std::move(h);
    }
    j["color"] = {color.r, color.g, color.b, color.a};
    if (!controller.empty()) j["controller"] = controller;
    if (!legacyClips.empty()) {
        json c = json::object();
        for (const auto& [state, clip] : legacyClips) c[state] = clip;
        j["clips"] = std::move(c);
        if (!legacyDefault.empty()) j["defaultClip"] = legacyDefault;
    }
    json pj = json::array();
    for (const Piece& p : pieces) {
        const Mesh& mesh = *p.mesh;
        json o;
        o["name"] = p.name;
        o["bones"] = p.bones;
        o["rootBone"] = p.rootBone;
        o["positions"] = floats(&mesh.vertices()[0].x, mesh.vertices().size() * 3);
        o["normals"] = floats(&mesh.normals()[0].x, mesh.normals().size() * 3);
        o["uv"] = floats(&mesh.uv(0)[0].x, mesh.uv(0).size() * 2);
        json w = json::array();
        // Four indices and then four weights per vertex, the interleaving fromJson expects.
        for (const BoneWeight& bw : mesh.boneWeights()) {
            for (int32_t i : bw.boneIndex) w.push_back(i);
            for (float f : bw.weight) w.push_back(f);
        }
        o["weights"] = std::move(w);
        json binds = json::array();
        for (const Matrix4x4& b : mesh.bindPoses())
            for (float f : b.m) binds.push_back(f);
        o["bindPoses"] = std::move(binds);
        o["triangles"] = mesh.triangles();
        pj.push_back(std::move(o));
    }
    j["pieces"] = std::move(pj);
    return j;
}

namespace {
// The map is built on first use. The transparent comparator std::less<> lets load search with a
// string_view without making a string.
std::map<std::string, std::shared_ptr<const SkinnedModel>, std::less<>>& loadedModels() {
    static std::map<std::string, std::shared_ptr<const SkinnedModel>, std::less<>> m;
    return m;
}
}  // namespace

std::shared_ptr<const SkinnedModel> SkinnedModel::load(std::string_view name) {
    auto& loaded = loadedModels();
    if (auto it = loaded.find(name); it != loaded.end()) return it->second;
    auto path = Paths::resolveUnder(Files::join(Paths::streamingAssetsFolder(), "anim/models"), std::string(name) + ".json");
    if (!path || !Files::isFile(*path)) {
        Log::error("SkinnedModel: no model named '" + std::string(name) + "'");
        return nullptr;
    }
    auto text = Files::readText(*path, size_t(64) << 20);
    if (!text) return nullptr;
    // With exceptions turned off, malformed text gives a discarded value instead of throwing. The
    // preset error below then stands, while fromJson replaces it with its own reason when it
    // fails.
    json j = json::parse(*text, nullptr, false);
    std::string error = "not JSON";
    std::shared_ptr<SkinnedModel> m = j.is_discarded() ? nullptr : fromJson(j, error);
    if (!m) {
        Log::error("SkinnedModel: " + *path + ": " + error);
        return nullptr;
    }
    // Only good models are kept, so a name that failed is looked up on disk again at the next
    // call.
    loaded.emplace(std::string(name), m);
    return m;
}

// Models still held elsewhere live on through their shared pointers; the next load of the same
// name reads the file anew and returns a different object.
void SkinnedModel::forgetLoaded() { loadedModels().clear(); }

SceneObject* SkinnedModel::instantiate(World& world) const {
    SceneObject* root = world.createObject(name);
    // The root stays inactive while it is put together, so the animator binds to the whole skeleton.
    root->setActive(false);
    std::vector<Transform*> made;
    // Parents come first, so made already holds the parent's transform: a bone with parent 1 finds
    // it in made[1]. Position and rotation are set after parenting because they are relative to
    // the parent.
    for (const Bone& b : bones) {
        Transform* t = &world.createObject(b.name)->transform();
        t->setParent(b.parent >= 0 ? made[size_t(b.parent)] : &root->transform(), false);
        t->setLocalPosition(b.position);
        t->setLocalRotation(b.rotation);
        made.push_back(t);
    }
    // Created anew for each instance and shared by its pieces, so changing its colour affects this
    // whole instance but no other.
    auto material = Material::create("Standard");
    material->setName(name);
    material->setColor(color);
    for (const Piece& p : pieces) {
        SceneObject* o = world.createObject(p.name);
        o->transform().setParent(&root->transform(), false);
        auto& r = o->addComponent<SkinnedMeshRenderer>();
        r.setSharedMesh(p.mesh);
        r.setBonesByName(p.bones, root->transform());
        // made has one entry per bone in the same order, so an index from findBone fits it
        // directly. The name must exist, which fromJson has checked.
        r.setRootBone(made[size_t(findBone(p.rootBone))]);
        r.setSharedMaterial(material);
    }
    if (!controller.empty()) {
        auto& a = root->addComponent<Animator>();
        a.setHumanBones(humanoid);
        // If the controller does not load, the Animator stays on the root with its humanoid map
        // and no controller set.
        if (auto c = AnimatorController::load(controller)) a.setController(std::move(c));
    }
    if (!legacyClips.empty()) {
        auto& anim = root->addComponent<Animation>();
        for (const auto& [state, clipName] : legacyClips)
            if (auto clip = AnimationLibrary::clip(clipName)) {
                anim.addClip(clip, state);
                if (state == legacyDefault) anim.setDefaultClip(clip);
            }
    }
    root->setActive(true);
    return root;
}

}  // namespace host
