/*
 * Turns the world into one camera's sorted and batched draw lists. gather lists the enabled
 * renderers and LOD groups; setupCameraFrame empties the frame and fills in matrices, lighting,
 * sky and the shadow box; collect reads all of these, so it has to come after both. Renderers,
 * particles and registered draw sources are culled and go through pushItem for the view and,
 * particles aside, pushCaster for the sun's map. Sorting must precede batching, because a batch is
 * a run of neighbouring items.
 */
#include "host/render/SceneCollector.h"

#include <algorithm>
#include <cmath>

#include "host/core/QualitySettings.h"
#include "host/core/Screen.h"
#include "host/core/World.h"
#include "host/render/Camera.h"
#include "host/render/LODGroup.h"
#include "host/render/Material.h"
#include "host/render/MeshFilter.h"
#include "host/render/ParticleSystem.h"
#include "host/render/RenderTexture.h"
#include "host/render/Renderer.h"
#include "host/ui/UiLookup.h"

namespace host {

// ---- frustum ----

Frustum Frustum::fromViewProjection(const Matrix4x4& m) {
    // Rows of the matrix combined (clip -w <= x, y, z <= w), each plane normalised.
    auto row = [&](int r) { return Vector4{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
    Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Frustum f;
    // A row times a point gives one clip coordinate, so x >= -w becomes (r3 + r0) . p >= 0. All
    // six planes therefore give positive values on the inner side, which intersects relies on.
    f.planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (Vector4& p : f.planes) {
        float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // Unit normals turn the plane equation into a distance. A plane without a normal is left
        // as it is, to avoid dividing by zero.
        if (len > 0) p = p * (1.0f / len);
    }
    return f;
}

bool Frustum::intersects(const Bounds& b) const {
    for (const Vector4& p : planes) {
        // The box's half size measured along the plane's normal; the absolute values pick the
        // corner farthest inwards.
        float reach = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
        float dist = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
        // Drops a box only when it lies wholly behind one plane. For the plane x >= 0 and a centre
        // at x = -3, an extent of 2 gives -1 and is out, while 3 gives 0 and stays. A box outside
        // near a frustum corner may pass, which costs a draw but loses nothing visible.
        if (dist + reach < 0) return false;
    }
    return true;
}

// ---- camera set-up ----

namespace {

SkyState skyFromSettings(const LightingState& light) {
    SkyState sky;
    if (light.hasSun) sky.sunDirection = light.sunDirection;
    std::shared_ptr<Material> m = RenderSettings::skybox();
    if (!m) return sky;
    if (m->hasProperty("_SkyTint")) {
        Color tint = m->getColor("_SkyTint");
        // Both sky colours come from the one tint: a channel of 0.5 gives 0.5 + 0.5 * 0.35 = 0.675
        // at the horizon and 0.5 * 0.7 = 0.35 at the zenith.
        sky.horizon = Color::lerp(tint, Color::white(), 0.35f);
        sky.zenith = tint * 0.7f;
        sky.zenith.a = sky.horizon.a = 1;
    }
    if (m->hasProperty("_GroundColor")) sky.ground = m->getColor("_GroundColor");
    if (m->hasProperty("_SunColor")) sky.sunColor = m->getColor("_SunColor");
    if (m->hasProperty("_SunSize")) sky.sunSize = std::max(0.0f, m->getFloat("_SunSize"));
    if (m->hasProperty("_Exposure")) sky.exposure = std::max(0.0f, m->getFloat("_Exposure"));
    if (m->hasProperty("_SunDir")) {
        Vector4 d = m->getVector("_SunDir");  // towards the sun
        Vector3 v{d.x, d.y, d.z};
        // sunDirection is the way the light travels, hence the minus. The material's direction
        // overrides the light's; one of almost no length cannot be normalised and is ignored.
        if (v.sqrMagnitude() > 1e-8f) sky.sunDirection = -v.normalized();
    }
    return sky;
}

LightingState lightingFromSettings() {
    LightingState l;
    if (Light* sun = RenderSettings::sun()) {
        l.hasSun = true;
        l.sunDirection = sun->direction().normalized();
        // The intensity is folded into the colour; alpha is then set back to 1 so that it carries
        // no brightness.
        l.sunColor = sun->color * sun->intensity();
        l.sunColor.a = 1;
    }
    // Scales the three ambient colours. In Skybox mode setupCameraFrame replaces them with colours
    // taken from the sky.
    float k = RenderSettings::ambientIntensity();
    auto scaled = [k](Color c) { return Color{c.r * k, c.g * k, c.b * k, 1}; };
    l.ambientMode = RenderSettings::ambientMode();
    l.ambientSky = scaled(RenderSettings::ambientSkyColor());
    l.ambientEquator = scaled(RenderSettings::ambientEquatorColor());
    l.ambientGround = scaled(RenderSettings::ambientGroundColor());
    l.fog = RenderSettings::fog();
    l.fogMode = RenderSettings::fogMode();
    l.fogColor = RenderSettings::fogColor();
    l.fogStart = RenderSettings::fogStartDistance();
    l.fogEnd = RenderSettings::fogEndDistance();
    l.fogDensity = RenderSettings::fogDensity();
    return l;
}

}  // namespace

constexpr float kSkyLightShare = 0.5f;
constexpr float kCasterReach = 200;  // [Units: m] casters this far towards the sun from the view still cast
constexpr float kShadowFade = 0.2f;  // share of the shadow distance over which shadows fade out

namespace {

// The sun's map for this camera: a box round the sphere that holds the view's frustum up to the
// shadow distance, looking along the sun's rays.
void fitShadow(const Camera& camera, const QualityLevel& q, bool soft, CameraFrame& out) {
    ShadowFrame& sh = out.shadow;
    float farther = std::min(q.shadowDistance, out.farClip);
    // Leaves shadows off, as setupCameraFrame has just set them, when no depth lies between the
    // near plane and the shadow distance or the map has no size.
    if (farther <= out.nearClip || q.shadowResolution <= 0) return;
    Vector3 lo, hi;
    std::array<Vector3, 8> corners;
    const Transform& t = camera.transform();
    auto nearC = camera.frustumCorners(Rect{0, 0, 1, 1}, out.nearClip);
    auto farC = camera.frustumCorners(Rect{0, 0, 1, 1}, farther);
    for (int i = 0; i < 4; ++i) {
        // The corners come in the camera's own space; rotation and position take them to world
        // space, and the transform's scale is left out.
        corners[size_t(i)] = t.position() + t.rotation() * nearC[size_t(i)];
        corners[size_t(i) + 4] = t.position() + t.rotation() * farC[size_t(i)];
    }
    // The sphere: centred on the view axis where it is nearest to every corner.
    Vector3 centre;
    // The centre is the mean of the eight corners. The radius below reaches to the farthest of
    // them, so the sphere holds them all.
    for (const Vector3& c : corners) centre = centre + c * (1.0f / 8);
    float radius = 0;
    for (const Vector3& c : corners) radius = std::max(radius, (c - centre).magnitude());
    radius = std::ceil(radius);  // whole metres: the map's scale holds while the view turns
    // Written as a negated test so that a NaN radius is turned away along with zero.
    if (!(radius > 0)) return;

    Vector3 f = out.lighting.sunDirection.normalized();
    // The helper axis must not run along the sun's rays, or the cross product shrinks to nothing;
    // a nearly vertical sun therefore switches from y to x.
    Vector3 up0 = std::fabs(f.y) < 0.99f ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
    Vector3 r = Vector3::cross(up0, f).normalized();
    Vector3 u = Vector3::cross(f, r);
    Vector3 c{Vector3::dot(r, centre), Vector3::dot(u, centre), Vector3::dot(f, centre)};
    // World size of one map texel: a radius of 40 at a resolution of 2048 gives 80 / 2048, about
    // 0.039.
    float texel = 2 * radius / float(q.shadowResolution);
    // Moves the box in whole texels, so shadow edges do not crawl while the camera glides.
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    // The near side is pulled back towards the sun to take in casters outside the view. With c.z =
    // 0 and a radius of 40 the depth runs from -240 to 40.
    float zNear = c.z - radius - kCasterReach, zFar = c.z + radius;
    Matrix4x4 m;
    const Vector3 rows[3] = {r, u, f};
    const float scale[3] = {1 / radius, 1 / radius, 2 / (zFar - zNear)};
    // Maps the box to -1..1 on each axis: zNear goes to -1 and zFar to 1, so for -240..40 the
    // middle, -100, lands on 0. The loop writes three rows only and relies on a new Matrix4x4
    // having 0, 0, 0, 1 in the last.
    const float shift[3] = {-c.x / radius, -c.y / radius, -2 * zNear / (zFar - zNear) - 1};
    for (int i = 0; i < 3; ++i) {
        m.at(i, 0) = rows[i].x * scale[i];
        m.at(i, 1) = rows[i].y * scale[i];
        m.at(i, 2) = rows[i].z * scale[i];
        m.at(i, 3) = shift[i];
    }
    sh.on = true;
    sh.soft = soft;
    sh.resolution = q.shadowResolution;
    sh.distance = farther;
    sh.texelSize = texel;
    sh.depthRange = zFar - zNear;
    sh.lightViewProjection = m;
}

}  // namespace

void setupCameraFrame(const Camera& camera, int width, int height, CameraFrame& out) {
    out.view = camera.worldToCameraMatrix();
    out.projection = camera.projectionMatrix();
    out.viewProjection = out.projection * out.view;
    out.position = camera.transform().position();
    out.nearClip = camera.nearClipPlane();
    out.farClip = camera.farClipPlane();
    Rect r = camera.rect();
    float x0 = mathf::clamp01(r.xMin()), y0 = mathf::clamp01(r.yMin());
    float x1 = mathf::clamp01(r.xMax()), y1 = mathf::clamp01(r.yMax());
    // Edges are rounded, not sizes, so adjoining cameras meet without a gap or overlap: on a width
    // of 101, halves split at 0.5 cover 0..51 and 51..101.
    out.pixelRect = Rect::minMax(std::round(x0 * width), std::round(y0 * height), std::round(x1 * width),
                                 std::round(y1 * height));
    out.clearSolid = camera.clearSolid;
    out.clearDepthOnly = camera.clearDepthOnly;
    out.clearColor = camera.backgroundColor;
    out.lighting = lightingFromSettings();
    // Needs the lighting of the line before, whose sun direction the sky takes unless its material
    // has its own.
    out.sky = skyFromSettings(out.lighting);
    if (out.lighting.ambientMode == AmbientMode::Skybox) {
        // Light from the sky itself: its zenith, horizon and ground colours, at the share of the
        // sky's brightness a surface takes in from half the sky.
        float k = RenderSettings::ambientIntensity() * kSkyLightShare;
        auto scaled = [k](Color c) { return Color{c.r * k, c.g * k, c.b * k, 1}; };
        out.lighting.ambientSky = scaled(out.sky.zenith);
        out.lighting.ambientEquator = scaled(out.sky.horizon);
        out.lighting.ambientGround = scaled(out.sky.ground);
    }
    // The frame may hold an earlier picture's contents, so each list and counter that collection
    // adds to starts empty.
    out.opaque.clear();
    out.opaqueBatches.clear();
    out.transparent.clear();
    out.transparentBatches.clear();
    out.worldUi.clear();
    out.debug = {};
    out.screenPasses.clear();
    out.renderersSeen = out.culled = out.lodHidden = 0;
    // A plain pointer: the camera's target texture has to outlive the use of this frame.
    out.target = camera.targetTexture.get();
    ShadowFrame& sh = out.shadow;
    // Stays off unless fitShadow gets to its end; collect looks at this before it takes any
    // caster.
    sh.on = false;
    sh.casters.clear();
    sh.casterBatches.clear();
    QualityLevel q = QualitySettings::current();
    Light* sun = RenderSettings::sun();
    // Soft shadows need both the quality level and the sun to ask for them; if either says hard,
    // the map is read hard.
    if (q.shadows != ShadowQuality::Off && sun && sun->shadows != LightShadows::None && out.lighting.hasSun)
        fitShadow(camera, q, q.shadows == ShadowQuality::Soft && sun->shadows == LightShadows::Soft, out);
}

// ---- collection ----

void SceneCollector::gather(World& world) {
    ++m_frameStamp;
    // By reflected type rather than dynamic_cast: this walk runs over every object each frame.
    m_renderers.clear();
    for (Component* c : world.findObjectsOfType(Renderer::staticType()))
        if (c->enabled() && !c->isPendingDestroy()) m_renderers.push_back(static_cast<Renderer*>(c));
    // Like m_renderers, this holds plain pointers, so collect must run before any of the listed
    // objects is freed.
    m_lodGroups.clear();
    for (Component* c : world.findObjectsOfType(LODGroup::staticType()))
        if (c->enabled() && !c->isPendingDestroy()) m_lodGroups.push_back(static_cast<LODGroup*>(c));
}

namespace {

constexpr int kTransparentFrom = 2500;  // render queues from here on blend, back to front
constexpr uint32_t kMaxBatch = 256;     // instances per draw

ProgramId programOf(const Material* m) {
    if (!m || !m->shader()) return ProgramId::Fallback;
    return programForName(m->shader()->program());
}

// Packs the sort order into 64 bits, most important first: queue 12 bits, program 4, material 20,
// mesh 20, submesh 8. Any item of queue 2000 thus sorts before any of queue 2001, and equal
// materials and meshes end up side by side. Cut-off bits can give two different items the same
// key; that affects only the order, since sameBatch compares the real fields.
uint64_t opaqueKey(int queue, ProgramId program, const Material* m, const Mesh* mesh, int submesh) {
    uint64_t q = static_cast<uint64_t>(std::clamp(queue, 0, 4095));
    uint64_t p = static_cast<uint64_t>(program) & 0xFu;  // registered programs may share bits: only the order
    uint64_t mat = m ? (m->handle().slot & 0xFFFFFu) : 0;
    uint64_t me = mesh->handle().slot & 0xFFFFFu;
    return (q << 52) | (p << 48) | (mat << 28) | (me << 8) | (static_cast<uint64_t>(submesh) & 0xFFu);
}

// Negative when the matrix mirrors, which reverses the triangles' winding: a scale of (-1, 1, 1)
// gives -1, while (-1, -1, 1) gives 1 and is just a half turn.
float determinant3(const Matrix4x4& m) {
    return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
           m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
           m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

// Posed items never share a batch, because their vertices belong to a single renderer.
bool sameBatch(const DrawItem& a, const DrawItem& b) {
    return a.mesh == b.mesh && a.submesh == b.submesh && a.material == b.material && a.program == b.program &&
           a.mirrored == b.mirrored && a.receiveShadows == b.receiveShadows && !a.pose && !b.pose;
}

void buildBatches(const std::vector<DrawItem>& items, std::vector<DrawBatch>& out) {
    out.clear();
    for (uint32_t i = 0; i < items.size(); ++i) {
        if (!out.empty()) {
            DrawBatch& last = out.back();
            // Comparing with the batch's first item is enough, as the others matched it too. 300
            // equal items become {0, 256} and {256, 44}.
            if (last.count < kMaxBatch && sameBatch(items[last.first], items[i])) {
                ++last.count;
                continue;
            }
        }
        out.push_back({i, 1});
    }
}

// `program` other than Count replaces the one the material's shader names.
DrawItem* pushItem(CameraFrame& out, const Mesh* mesh, int s, const Material* m, const SkinnedPose* pose,
                   const Matrix4x4& model, float depth, bool mirrored, ProgramId program = ProgramId::Count,
                   bool receiveShadows = true) {
    if (mesh->submeshTriangles(s).empty()) return nullptr;
    if (m && m->isDestroyed()) m = nullptr;
    DrawItem item;
    item.mesh = mesh;
    item.submesh = s;
    item.material = m;
    item.pose = pose;
    item.program = program == ProgramId::Count ? programOf(m) : program;
    item.model = model;
    item.viewDepth = depth;
    item.mirrored = mirrored;
    item.receiveShadows = receiveShadows;
    int queue = m ? m->renderQueue() : Shader::GeometryQueue;
    if (isBlendedProgram(item.program)) queue = std::max(queue, Shader::TransparentQueue);  // whatever the material says
    item.sortKey = opaqueKey(queue, item.program, m, mesh, s);
    // The queue alone can also send an item to the blended list: an opaque program at queue 2500
    // is sorted back to front.
    std::vector<DrawItem>& list = queue >= kTransparentFrom || isBlendedProgram(item.program) ? out.transparent : out.opaque;
    list.push_back(item);
    // Valid only until the next item is pushed, since the vector may move its contents.
    return &list.back();
}

// An opaque submesh into the sun's map, when it lies in the map's box.
void pushCaster(ShadowFrame& sh, const Mesh* mesh, int s, const Material* m, const SkinnedPose* pose,
                const Matrix4x4& model, bool mirrored) {
    if (mesh->submeshTriangles(s).empty()) return;
    if (m && m->isDestroyed()) m = nullptr;
    int queue = m ? m->renderQueue() : Shader::GeometryQueue;
    if (queue >= kTransparentFrom || isBlendedProgram(programOf(m))) return;  // glass and the like let light through
    // Cut-out materials (a texture's alpha) keep their holes in the map; the rest draw plain, so a
    // mesh batches whatever its materials.
    bool cutout = m && m->mainTexture();
    DrawItem item;
    item.mesh = mesh;
    item.submesh = s;
    // Dropping the material lets casters of different materials but the same mesh pass sameBatch.
    item.material = cutout ? m : nullptr;
    item.pose = pose;
    item.program = cutout ? ProgramId::Lit : ProgramId::Fallback;
    item.model = model;
    item.mirrored = mirrored;
    // Queue 0 for all, so casters sort by program, material and mesh alone.
    item.sortKey = opaqueKey(0, item.program, item.material, mesh, s);
    sh.casters.push_back(item);
}

std::vector<std::pair<std::string, DrawSource>>& drawSources() {
    // A static inside the function exists from its first use, so sources can be registered during
    // static initialisation too.
    static std::vector<std::pair<std::string, DrawSource>> sources;
    return sources;
}

}  // namespace

void setDrawSource(const std::string& name, DrawSource source) {
    auto& list = drawSources();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->first == name) {
            // Replacing in place keeps the source's turn in the order. After an erase the iterator
            // is no longer valid, hence the return straight away.
            if (source) it->second = std::move(source);
            else list.erase(it);
            return;
        }
    if (source) list.emplace_back(name, std::move(source));
}

bool DrawSink::add(const Mesh* mesh, int submesh, const Material* material, const Matrix4x4& model,
                   const Bounds& worldBounds, DrawFlags flags) {
    if (!mesh || mesh->isDestroyed() || mesh->vertexCount() == 0 || submesh < 0 || submesh >= mesh->subMeshCount())
        return false;
    bool mirrored = determinant3(model) < 0;
    // Comes before the view test because something out of sight can still throw a shadow into it.
    // Such an item is cast, yet counted as culled and answered with false.
    if (flags.castShadows && m_shadow && m_shadow->intersects(worldBounds))
        pushCaster(m_out.shadow, mesh, submesh, material, nullptr, model, mirrored);
    if (!m_frustum.intersects(worldBounds)) {
        ++m_out.culled;
        return false;
    }
    // Depth is measured along the view direction, not as the distance from the eye, and from the
    // box's centre.
    pushItem(m_out, mesh, submesh, material, nullptr, model, Vector3::dot(worldBounds.center - m_eye, m_forward),
             mirrored, ProgramId::Count, flags.receiveShadows);
    return true;
}

void SceneCollector::collectParticles(ParticleSystemRenderer& r, const Frustum& frustum, Vector3 eye,
                                      Vector3 forward, CameraFrame& out) {
    Bounds wb = r.bounds();
    if (!frustum.intersects(wb)) {
        ++out.culled;
        return;
    }
    Matrix4x4 model;
    // The mesh is built only after culling, so particles out of view cost no more than their
    // bounds.
    const Mesh* mesh = r.buildMesh(eye, m_frameStamp, model);
    if (!mesh) return;
    const Material* m = r.sharedMaterial().get();
    // Whatever shader the material names, particles draw with one of the two particle programs.
    ProgramId program = programOf(m) == ProgramId::ParticleAdditive ? ProgramId::ParticleAdditive : ProgramId::Particle;
    DrawItem* item = pushItem(out, mesh, 0, m, nullptr, model, Vector3::dot(wb.center - eye, forward), false, program);
    // The list holds its own copy of the item, so the stretch is written through the returned
    // pointer, which is null when the mesh has no triangles.
    if (item && r.renderMode == ParticleRenderMode::Stretch) item->stretch = {r.lengthScale, r.velocityScale};
}

void SceneCollector::collect(const Camera& camera, uint64_t stamp, CameraFrame& out) {
    Vector3 eye = out.position;
    Vector3 forward = camera.transform().forward();

    // LOD selection: every renderer of a group that is not in its current level sits this pass out.
    // The quality level's bias scales the heights, so a higher level keeps detail farther out.
    const float lodBias = QualitySettings::levels()[size_t(QualitySettings::qualityLevel())].lodBias;
    for (LODGroup* g : m_lodGroups) {
        if (!g->sceneObject().activeInHierarchy()) continue;
        // With a bias of 2 a group filling 0.2 of the height is judged as if it filled 0.4.
        int level = g->levelForHeight(g->relativeHeight(eye, camera.fieldOfView()) * lodBias);
        g->setActiveLevel(level);
        const auto& lods = g->getLODs();
        for (int i = 0; i < static_cast<int>(lods.size()); ++i) {
            if (i == level) continue;
            for (const Ref<Renderer>& r : lods[i].renderers)
                if (Renderer* rr = r.get()) rr->setLodHiddenStamp(stamp);
        }
        // Must follow the loop above, or a renderer shared between levels would be hidden again.
        // Clearing to 0 means the caller's stamp must not be 0. A negative level shows none of the
        // group.
        if (level >= 0)  // a renderer listed in several levels shows when its level is current
            for (const Ref<Renderer>& r : lods[level].renderers)
                if (Renderer* rr = r.get()) rr->setLodHiddenStamp(0);
    }

    Frustum frustum = Frustum::fromViewProjection(out.viewProjection);
    const Transform* under = camera.drawOnlyUnder.get();
    ShadowFrame& sh = out.shadow;
    // Made even when shadows are off, but consulted only where sh.on holds.
    Frustum shadowBox = Frustum::fromViewProjection(sh.lightViewProjection);
    for (Renderer* r : m_renderers) {
        ++out.renderersSeen;
        if (under && !r->transform().isChildOf(*under)) continue;
        if (r->lodHiddenStamp() == stamp) {
            ++out.lodHidden;
            continue;
        }
        // Particle systems build their own mesh and leave here, so they never reach the shadow
        // map.
        if (r->typeInfo()->isA(&ParticleSystemRenderer::staticType())) {
            collectParticles(static_cast<ParticleSystemRenderer&>(*r), frustum, eye, forward, out);
            continue;
        }
        const Mesh* mesh = nullptr;
        const SkinnedPose* pose = nullptr;
        SkinnedMeshRenderer* skinned = r->typeInfo()->isA(&SkinnedMeshRenderer::staticType())
                                           ? static_cast<SkinnedMeshRenderer*>(r)
                                           : nullptr;
        if (skinned) {
            mesh = skinned->sharedMesh().get();
        } else if (const MeshFilter* f = uiComponent<MeshFilter>(r->sceneObject())) {
            mesh = f->sharedMesh().get();
        }
        if (!mesh || mesh->isDestroyed() || mesh->vertexCount() == 0) continue;
        // A skinned mesh starts with its root bone's matrix, which remains in use if no pose turns
        // up below.
        Matrix4x4 model = skinned && skinned->rootBone() ? skinned->rootBone()->localToWorldMatrix()
                                                         : r->transform().localToWorldMatrix();
        // Skinned bounds can differ from the mesh's box moved by model, because they may take in a
        // bind pose or the deformed vertices.
        Bounds wb = skinned ? r->bounds() : transformBounds(mesh->bounds(), model);
        // View and shadow map are tested apart: a ShadowsOnly renderer is never seen but may cast,
        // and one behind the camera can do the same.
        bool seen = r->shadowCastingMode() != ShadowCastingMode::ShadowsOnly && frustum.intersects(wb);
        bool casts = sh.on && r->castShadows() && shadowBox.intersects(wb);
        if (!seen && !casts) {
            ++out.culled;
            continue;
        }
        if (skinned) {  // the animation part's deformed vertices, already in world space
            const SkinnedPose& p = skinned->pose();
            // A pose whose vertex count differs from the mesh's would not fit its triangles, so
            // the undeformed mesh is drawn with model instead.
            if (!p.positions.empty() && p.positions.size() == mesh->vertices().size()) {
                pose = &p;
                model = Matrix4x4::identity();
            }
        }
        float depth = Vector3::dot(wb.center - eye, forward);
        bool mirrored = !pose && determinant3(model) < 0;
        const auto& mats = r->sharedMaterials();
        // Submeshes without a material slot are not drawn: three submeshes with two slots draw
        // two. A slot that holds null does draw, with the fallback program.
        int subs = std::min(mesh->subMeshCount(), static_cast<int>(mats.size()));
        for (int s = 0; s < subs; ++s) {
            const Material* m = mats[s].get();
            if (seen) pushItem(out, mesh, s, m, pose, model, depth, mirrored, ProgramId::Count, r->receiveShadows());
            if (casts) pushCaster(sh, mesh, s, m, pose, model, mirrored);
        }
    }
    if (!under && !drawSources().empty()) {  // terrain and the like are world, not under anything
        DrawSink sink(frustum, eye, forward, out, sh.on ? &shadowBox : nullptr);
        // A source must not call setDrawSource from here, as that would change the list being
        // walked.
        for (auto& [name, source] : drawSources()) source(camera, sink);
    }

    // Within one key the nearer items come first, so they can hide farther ones before those are
    // shaded.
    std::sort(out.opaque.begin(), out.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.sortKey != b.sortKey) return a.sortKey < b.sortKey;
        return a.viewDepth < b.viewDepth;
    });
    // Only the queue bits count before depth; the full key would group by material and break the
    // back-to-front order that blending needs. The stable sort keeps items of equal depth in the
    // order they were collected, so they do not swap from frame to frame.
    std::stable_sort(out.transparent.begin(), out.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        if ((a.sortKey >> 52) != (b.sortKey >> 52)) return (a.sortKey >> 52) < (b.sortKey >> 52);  // queue
        return a.viewDepth > b.viewDepth;
    });
    buildBatches(out.opaque, out.opaqueBatches);
    buildBatches(out.transparent, out.transparentBatches);
    // Casters carry no view depth, so the key alone orders them, for the longest batches.
    std::sort(sh.casters.begin(), sh.casters.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.sortKey < b.sortKey; });
    buildBatches(sh.casters, sh.casterBatches);
}

}  // namespace host
