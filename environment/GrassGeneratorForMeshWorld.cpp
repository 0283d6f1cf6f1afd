/*
 * Grows grass in square cells on the XZ plane and cuts single tufts out of it. In play, a check a
 * few times a second hides the cells, shows those around the camera and starts a routine for
 * missing ones, which samples the ground by rays, lists tufts and builds one mesh. A finished
 * routine resets the remembered camera cell, so the next check shows the result and starts more.
 * The editor way instead walks the whole bounds in one go and then builds all meshes. Both need
 * startGeneration first, since it prepares the grassable meshes and the skip zones that sampling
 * reads.
 */
#include "environment/GrassGeneratorForMeshWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "environment/GrassableMesh.h"
#include "environment/Settings.h"
#include "host/content/Digest.h"
#include "host/core/Log.h"
#include "host/core/Prefs.h"
#include "host/core/Random.h"
#include "host/core/Text.h"
#include "host/physics/Physics.h"
#include "host/render/Camera.h"
#include "host/render/Material.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "host/render/Texture2D.h"
#include "host/terrain/Terrain.h"
#include "tools/TerrainInspectorTools.h"

using namespace host;

HOST_REGISTER(GrassGeneratorForMeshWorld)
HOST_REGISTER(GrassCell)

void GrassTypeDef::describe(StructBuilder<GrassTypeDef>& b) {
    b.field("scale", &GrassTypeDef::scale).field("chance", &GrassTypeDef::chance);
}

void UVRect::describe(StructBuilder<UVRect>& b) { b.field("uvs", &UVRect::uvs); }

void GrassGeneratorForMeshWorld::describe(TypeBuilder<GrassGeneratorForMeshWorld>& t) {
    using G = GrassGeneratorForMeshWorld;
    t.field("cellSize", &G::cellSize)
        .field("step", &G::step)
        .field("randomOffsetStepMult", &G::randomOffsetStepMult)
        .field("maxRadius", &G::maxRadius)
        .field("maxCacheRadius", &G::maxCacheRadius)
        .field("globalScale", &G::globalScale)
        .field("updateDelay", &G::updateDelay)
        .field("bRealtimeGeneration", &G::bRealtimeGeneration)
        .field("grassTypes", &G::grassTypes)
        .field("uvRects", &G::uvRects)
        .field("savedChances", &G::savedChances)
        .field("atlasSize", &G::atlasSize)
        .field("rayLayers", &G::rayLayers)
        .field("grassablesParent", &G::grassablesParent)
        .field("bTestCompressData", &G::bTestCompressData)
        .field("bShowCurrentStats", &G::bShowCurrentStats)
        .field("bDisableGrassSettingsInOptions", &G::bDisableGrassSettingsInOptions)
        .field("bEnableGrassSettingsInOptions", &G::bEnableGrassSettingsInOptions)
        .field("bPrintGrassSettings", &G::bPrintGrassSettings)
        .field("bClearEverything", &G::bClearEverything)
        .field("bClearMeshInstances", &G::bClearMeshInstances)
        .field("bRegenerateGrassAndBuildMeshes", &G::bRegenerateGrassAndBuildMeshes)
        .field("bRegenerateGrassWithoutMeshes", &G::bRegenerateGrassWithoutMeshes)
        .field("bRebuildMeshInstances", &G::bRebuildMeshInstances)
        .field("bBuildAtlas", &G::bBuildAtlas);
    assetField(t, "atlasMat", &G::atlasMat);
    t.method("TestCompressData", &G::TestCompressData)
        .method("ShowCurrentStats", &G::ShowCurrentStats)
        .method("DisableGrassSettingsInOptions", &G::DisableGrassSettingsInOptions)
        .method("EnableGrassSettingsInOptions", &G::EnableGrassSettingsInOptions)
        .method("PrintGrassSettings", &G::PrintGrassSettings)
        .method("ClearEverything", &G::ClearEverything)
        .method("ClearMeshInstances", &G::ClearMeshInstances)
        .method("RegenerateGrassAndBuildMeshes", &G::RegenerateGrassAndBuildMeshes)
        .method("RegenerateGrassWithoutMeshes", &G::RegenerateGrassWithoutMeshes)
        .method("RebuildMeshInstances", &G::RebuildMeshInstances)
        .method("BuildAtlas", &G::BuildAtlas)
        .method("onGameReady", &G::onGameReady);
}

// ---- lifecycle ----

namespace {

// Our stand-in atlas: two tuft kinds side by side, blades on the left half, taller thinner blades
// with pale tips on the right; the alpha cuts them out.
std::shared_ptr<Material> standInAtlas() {
    // Held weakly: generators alive at the same time share one material, it is freed with its last
    // user, and a later call makes it afresh.
    static std::weak_ptr<Material> made;
    if (auto m = made.lock()) return m;
    constexpr int w = 64, h = 32;
    auto tex = Texture2D::create(w, h, "GrassAtlas");
    // Empty pixels are green with alpha 0, so colours blended across a blade's edge stay green
    // instead of turning dark.
    std::vector<Color> px(static_cast<size_t>(w) * h, Color{0.3f, 0.5f, 0.2f, 0});
    for (int half = 0; half < 2; ++half)
        for (int b = 0; b < 7; ++b) {
            // b * 37 % 7 runs through 0, 2, 4, 6, 1, 3, 5, so the seven blades get seven different
            // leans, from -2.7 to 2.7 pixels at the tip, and neighbours do not look alike.
            float root = half * 32 + 3 + b * 4.3f, lean = ((b * 37) % 7 - 3) * 0.9f;
            float tall = half ? 0.95f - 0.05f * (b % 3) : 0.7f + 0.1f * (b % 3);
            for (int y = 0; y < h * tall; ++y) {
                float t = y / (h * tall);
                // The lean grows with the square of the height, which bends the blade instead of
                // tilting it.
                int x = static_cast<int>(root + lean * t * t);
                Color c = half && t > 0.8f ? Color{0.85f, 0.8f, 0.45f, 1} : Color{0.22f + 0.2f * t, 0.42f + 0.2f * t, 0.16f, 1};
                // Two pixels wide up to 60% of the height, one above. Pixels outside the blade's
                // own half are dropped, or they would show up in the other tuft's texture area.
                for (int dx = 0; dx < (t < 0.6f ? 2 : 1); ++dx)
                    if (x + dx >= half * 32 && x + dx < half * 32 + 32) px[static_cast<size_t>(y) * w + x + dx] = c;
            }
        }
    tex->setPixels(std::move(px));
    tex->apply();
    auto mat = Material::create(Terrain::cutoutShader());
    mat->setName("GrassAtlas");
    mat->setMainTexture(tex);
    made = mat;
    return mat;
}

}  // namespace

void GrassGeneratorForMeshWorld::awake() {
    if (!atlasMat) atlasMat = standInAtlas();
    // Without named layers the rays hit the lowest layer bit alone.
    rayFlags = rayLayers.empty() ? 1 : LayerMask::getMask(rayLayers);
    // The count is shared by all cells and used up as they generate, so each awakened generator
    // starts with the full allowance.
    remainingInstantLoadPatches = INSTANT_LOAD_PATCHES;
    Singleton = this;
    // A cell far from any real camera position, so the first check does not take the camera for
    // unmoved.
    lastX = lastZ = -9999999;
}

void GrassGeneratorForMeshWorld::start() {
    // The lower-case key wins when both are stored; with neither, grass is off.
    if (Prefs::hasKey("grass"))
        settings_drawGrass = Prefs::getInt("grass", 0);
    else if (Prefs::hasKey("Grass"))
        settings_drawGrass = Prefs::getInt("Grass", 0);
    else
        settings_drawGrass = 0;
    // Warns at most; the result is not needed, as later steps test each type's index themselves.
    checkLengths();
    // Cells made in play need the grassables and skip zones prepared here; the walk over the whole
    // bounds is not run.
    if (bRealtimeGeneration) startGeneration();
}

void GrassGeneratorForMeshWorld::onDestroy() {
    if (Singleton.get() == this) Singleton = nullptr;
}

bool GrassGeneratorForMeshWorld::checkLengths() const {
    if (grassTypes.size() == uvRects.size() && uvRects.size() == savedChances.size()) return true;
    Log::warning("GrassGeneratorForMeshWorld: " + std::to_string(grassTypes.size()) + " grass types, " +
                 std::to_string(uvRects.size()) + " uv rects and " + std::to_string(savedChances.size()) +
                 " chances; types without all three are not drawn");
    return false;
}

// Guards the loops that advance by step, which would not end at 0, and the division by cellSize in
// cellCoord. Infinite and NaN values are refused too. The error is logged once per generator,
// because checkCells asks again several times a second.
bool GrassGeneratorForMeshWorld::settingsUsable() const {
    bool ok = std::isfinite(step) && std::isfinite(cellSize) && step > 0 && cellSize > 0;
    if (!ok && !m_loggedBadSettings) {
        Log::error("GrassGeneratorForMeshWorld: step " + text::formatFloat(step) + " and cell size " +
                   text::formatFloat(cellSize) + " must be above 0; no grass is made");
        m_loggedBadSettings = true;
    }
    return ok;
}

// ---- called from other parts ----

void GrassGeneratorForMeshWorld::onGrassDrawSettingChanged(int32_t iDrawGrass) {
    if (GrassGeneratorForMeshWorld* g = Singleton.get()) g->forceGrassRefreshOnSettingChange(iDrawGrass);
}

void GrassGeneratorForMeshWorld::forceGrassRefreshOnSettingChange(int32_t iDrawGrass) {
    settings_drawGrass = iDrawGrass;
    // Makes the camera's cell look changed, so the next check runs in full and applies the setting
    // to all cells.
    lastX = lastZ = -99999;
}

void GrassGeneratorForMeshWorld::forceGrassRefresh() { lastX = lastZ = -99999; }

// Until this is called checkCells does nothing, so no cell is shown or generated in play.
void GrassGeneratorForMeshWorld::onGameReady() {
    lastX = lastZ = -99999;
    bGameReady = true;
}

// For callers that may run without a generator, which gives false, and that do not need the kind
// of grass cut.
bool GrassGeneratorForMeshWorld::cutNearestGrassSafe(Vector3 hit) {
    int32_t type = -1;
    GrassGeneratorForMeshWorld* g = Singleton.get();
    return g && g->cutNearestGrass(hit, type);
}

// Looks through the hit's cell and its eight neighbours, since the nearest tuft may lie across a
// border. best is a squared distance that starts at the reach and is handed from cell to cell; a
// cell reports true just when it lowers it, so the last one chosen holds the nearest tuft and
// bestIndex belongs to it. The type stays -1 when nothing is in reach.
bool GrassGeneratorForMeshWorld::cutNearestGrass(Vector3 hit, int32_t& cutGrassTypeIndex) {
    cutGrassTypeIndex = -1;
    if (!settingsUsable()) return false;
    int32_t cx = cellCoord(hit.x), cz = cellCoord(hit.z);
    float best = kCutReachSq;
    int bestIndex = 0;
    GrassCell* chosen = nullptr;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
            GrassCell* c = findCell(cx + i, cz + j);
            if (c && c->findNearestGrass(hit, best, bestIndex)) chosen = c;
        }
    if (!chosen) return false;
    chosen->cutGrass(bestIndex, cutGrassTypeIndex);
    return true;
}

// ---- cells ----

int32_t GrassGeneratorForMeshWorld::cellCoord(float v) const {
    // Cells are centred on multiples of the size: with size 10, cell 1 covers 5 to 15, so 14 falls
    // in cell 1 and 16 in cell 2. runtimeGeneration computes its edges from the same rule, and the
    // two must change together.
    return static_cast<int32_t>(std::nearbyint(v / cellSize));  // the default rounding: halves to even
}

GrassCell* GrassGeneratorForMeshWorld::findCell(int32_t cellX, int32_t cellZ) const {
    for (const auto& r : cells)
        if (GrassCell* c = r.get(); c && c->cellX == cellX && c->cellZ == cellZ) return c;
    return nullptr;
}

// Gives back the existing cell if there is one, so a coordinate pair has one live cell in the
// list. The coordinates and the generator are filled in before the caller starts generation, which
// depends on them.
GrassCell* GrassGeneratorForMeshWorld::registerCell(int32_t cellX, int32_t cellZ) {
    if (GrassCell* c = findCell(cellX, cellZ)) return c;
    SceneObject* o = world().createObject("Cell_" + std::to_string(cellX) + "_" + std::to_string(cellZ));
    o->setStatic(true);
    o->transform().setParent(&transform(), false);
    auto& gc = o->addComponent<GrassCell>();
    gc.cellX = cellX;
    gc.cellZ = cellZ;
    gc.globalScale = globalScale;
    gc.grassGen = this;
    cells.emplace_back(&gc);
    return &gc;
}

// Returns true when the cell is missing in a map that generates in play, whether or not it was
// started now; checkCells counts these as pending. An existing cell gives false, and so does a
// missing one when generation in play is off, as there is nothing to wait for.
bool GrassGeneratorForMeshWorld::showCell(int32_t cellX, int32_t cellZ, bool bCanGenerateNew) {
    if (GrassCell* c = findCell(cellX, cellZ)) {
        // A cell still generating builds its own mesh at the end; a second build would write into
        // the same buffers.
        if (!c->bRuntimeGenerationInProgress && !c->bMeshInstantiated) world().startRoutine(*c, c->buildMesh());
        c->sceneObject().setActive(true);
        // finishBuild leaves the renderer off, and this is where it is turned on.
        if (MeshRenderer* mr = c->myMr.get()) mr->setEnabled(true);
        return false;
    }
    if (!bRealtimeGeneration) return false;
    if (bCanGenerateNew) registerCell(cellX, cellZ)->startInGameGeneration();
    return true;
}

void GrassGeneratorForMeshWorld::update() { checkCells(); }

void GrassGeneratorForMeshWorld::checkCells() {
    if (!bGameReady) return;
    Camera* cam = Camera::main();
    if (!cam) return;
    // After the first delay, which is a setting, the check runs about four times a second; between
    // checks it just counts down.
    if (updateDelay > 0) {
        updateDelay -= Time::deltaTime();
        return;
    }
    updateDelay = 0.25f;
    if (!settingsUsable()) return;
    Vector3 p = cam->transform().position();
    int32_t a = cellCoord(p.x), b = cellCoord(p.z);
    if (a == lastX && b == lastZ) return;
    // Cells are only ever hidden, never destroyed: cut grass stays cut when the camera comes back.
    int pending = 0;
    for (const auto& r : cells) {
        GrassCell* c = r.get();
        if (!c) continue;
        // Generating cells are left active and take up part of the budget, so earlier work limits
        // how many new cells start.
        if (c->bRuntimeGenerationInProgress)
            ++pending;
        else
            c->sceneObject().setActive(false);
    }
    // Leaves after hiding but before the camera cell is stored, so while grass is off every check
    // hides the cells again.
    if (settings_drawGrass == 0) return;
    // The number of cells that may be pending at once: 3 normally, more while the instant
    // allowance is larger, so 10 left gives 10. Fast loading adds one.
    int budget = std::max(remainingInstantLoadPatches, 3) + (GrassCell::bFastLoad ? 1 : 0);
    // Widening discs around the camera start the nearest cells first. Radius 0 is the camera's
    // cell and radius 1 adds its four side neighbours; cells met again on a wider disc were
    // registered before and cost nothing more.
    for (int i = 0; i <= maxRadius; ++i)
        for (int j = -i; j <= i; ++j)
            for (int k = -i; k <= i; ++k)
                if (j * j + k * k <= i * i) pending += showCell(a + j, b + k, pending < budget) ? 1 : 0;
    // Uses what is left of the budget to prepare cells further out. They are not shown yet: their
    // renderers stay off until showCell reaches them.
    if (bRealtimeGeneration) {
        for (int i = 0; i <= maxCacheRadius && pending <= budget; ++i)
            for (int x = -i; x <= i && pending <= budget; ++x)
                for (int z = -i; z <= i && pending <= budget; ++z)
                    if (x * x + z * z <= i * i && !findCell(a + x, b + z)) {
                        registerCell(a + x, b + z)->startInGameGeneration();
                        ++pending;
                    }
    }
    // Stored last. A cell that finishes later overwrites both, which lets the next check go on
    // with the remaining cells even if the camera stands still.
    lastX = a;
    lastZ = b;
}

// ---- sampling ----

namespace {
// The mark works on the object that carries it as well as on everything below it.
bool underNoGrassMark(Transform* t) {
    for (; t; t = t->parent())
        if (t->sceneObject().getComponent<DontPlaceGrassOnMyChildren>()) return true;
    return false;
}
}  // namespace

// Casts a ray from height 5000 down to -5000 and tells whether grass may grow where it lands. A
// miss returns the origin with bOverGrass false, so callers must test the flag before they use the
// point.
Vector3 GrassGeneratorForMeshWorld::samplePoint(float x, float z, bool& bOverGrass, Vector3& normal) {
    bOverGrass = false;
    RaycastHit rh;
    if (!Physics::raycast({x, 5000, z}, Vector3::down(), &rh, 10000, rayFlags, TriggerPolicy::Ignore)) {
        normal = Vector3::up();
        return Vector3::zero();
    }
    normal = rh.normal;
    SceneObject* hit = rh.gameObject();
    // The exclusion mark comes first and beats both a grassable mesh and a terrain.
    if (!hit || underNoGrassMark(&hit->transform())) return rh.point;
    // A marked object is judged by its terrain if it has one, otherwise by the triangle hit.
    // Unmarked objects count just when they carry a terrain.
    if (auto* mark = hit->getComponent<GrassableMesh>()) {
        if (Terrain* ter = mark->myTerrain.get() ? mark->myTerrain.get() : hit->getComponent<Terrain>())
            bOverGrass = checkTerrainForGrassSurface(*ter, rh);
        else
            bOverGrass = mark->isTriangleGrass(rh.triangleIndex);
        return rh.point;
    }
    Terrain* ter = hit->getComponent<Terrain>();
    if (hit == &sceneObject() || !ter) return rh.point;
    bOverGrass = checkTerrainForGrassSurface(*ter, rh);
    return rh.point;
}

bool GrassGeneratorForMeshWorld::checkTerrainForGrassSurface(const Terrain& ter, const RaycastHit& rh) const {
    std::shared_ptr<Texture2D> tex = TerrainInspectorTools::GetMainTextureTex(ter, rh.point);
    // The texture's name decides, in any letter case: a ground texture called MyGrass01 grows
    // grass, so renaming textures changes where grass appears.
    return tex && text::toLower(tex->name()).find("grass") != std::string::npos;
}

// Sees the zones collected by the last startGeneration; one added afterwards has no effect until
// that runs again.
bool GrassGeneratorForMeshWorld::isInSkipGrassZone(float x, float z) const {
    for (const auto& r : skipGrassZones)
        if (SkipGrassZoneXZ* s = r.get(); s && s->isInsideXZ(x, z)) return true;
    return false;
}

// The test used in play: one ray per tuft. The skip zones are checked before the ray is spent. The
// tuft goes to the given cell even if its random offset carried it over the border.
void GrassGeneratorForMeshWorld::tryToPlaceGrass2(float x, float z, GrassCell& gc) {
    if (isInSkipGrassZone(x, z)) return;
    bool over = false;
    Vector3 normal;
    Vector3 p = samplePoint(x, z, over, normal);
    if (!over) return;
    // For a unit normal the product is the cosine of the slope: 1 on level ground, 0 on a vertical
    // wall.
    if (Vector3::dot(normal, Vector3::up()) < kMinNormalUp) return;
    if (!GrassGenPlugin::canPlaceGrassSafe(p)) return;
    gc.addSimpleGrass(p);
}

// The editor's stricter test: three rays in a line along x must all land on grass at nearly the
// same height, which keeps tufts off ledges and steep ground.
void GrassGeneratorForMeshWorld::tryToPlaceGrass(float x, float z) {
    if (isInSkipGrassZone(x, z)) return;
    bool over = false;
    Vector3 n;
    Vector3 left = samplePoint(x - 0.3f, z, over, n);
    if (!over) return;
    Vector3 right = samplePoint(x + 0.3f, z, over, n);
    if (!over) return;
    Vector3 centre = samplePoint(x, z, over, n);
    if (!over) return;
    // All three pairs are compared, because small steps can add up: heights of 1.0, 1.3 and 1.5
    // pass against the centre but differ by 0.5 from left to right, so the tuft is refused.
    if (std::fabs(left.y - centre.y) > 0.4f || std::fabs(right.y - centre.y) > 0.4f ||
        std::fabs(left.y - right.y) > 0.4f)
        return;
    // The cell is taken from where the ray landed, not from the grid position, so a shifted tuft
    // is stored in the cell that covers it.
    registerCell(cellCoord(centre.x), cellCoord(centre.z))->addSimpleGrass(centre);
}

// Picks a type evenly and keeps it with its own chance, so types come up in proportion to their
// chances. With chances 0.2 and 0.8 a try succeeds half the time, and all four tries fail once in
// 16 calls; then an even pick decides, which may return a type of chance 0.
int GrassGeneratorForMeshWorld::getRandomAtlasUVIndex() const {
    if (savedChances.empty() || uvRects.empty()) return 0;
    int types = static_cast<int>(uvRects.size());
    size_t tries = 2 * savedChances.size();
    for (size_t n = 0; n < tries; ++n) {
        int t = Random::range(0, types);
        float chance = static_cast<size_t>(t) < savedChances.size() ? savedChances[t] : 0.0f;
        if (chance > Random::range(0.0f, 1.0f)) return t;
    }
    return Random::range(0, types);
}

// ---- the editor way ----

void GrassGeneratorForMeshWorld::startGeneration() {
    GrassableMesh* own = getComponent<GrassableMesh>();
    if (!own) own = &sceneObject().addComponent<GrassableMesh>();
    own->setupGrassable();
    // The first box found replaces the empty one; merging with that would pull the area out to the
    // origin.
    bHasBounds = false;
    bb = Bounds();
    if (auto* mr = getComponent<MeshRenderer>()) {
        bb = mr->bounds();
        bHasBounds = true;
    }
    auto widen = [&](const Bounds& b) {
        if (bHasBounds) {
            bb.encapsulate(b);
        } else {
            bb = b;
            bHasBounds = true;
        }
    };
    for (Terrain* ter : Terrain::terrainsUnder(sceneObject())) {
        if (!ter->terrainData()) continue;
        Bounds b = ter->terrainData()->bounds();
        // The terrain data's box is relative to the terrain, hence the shift by its position.
        b.center += ter->getPosition();
        widen(b);
    }
    processGrassablesOf(grassablesParent ? &grassablesParent->transform() : nullptr);
    processGrassablesOf(&transform());
    curX = bb.min().x;
    curZ = bb.min().z;
    progressPercent = 0;
    totalDone = 0;
    // Each side is rounded on its own: 100 by 50 at step 0.5 gives 200 * 100 = 20000 samples. The
    // test on step matters because start comes here without checking the settings.
    expectedToDo = step > 0 ? static_cast<int32_t>(std::nearbyint(bb.size().x / step) * std::nearbyint(bb.size().z / step)) : 0;
    skipGrassZones.clear();
    for (SkipGrassZoneXZ* z : world().findObjectsOfType<SkipGrassZoneXZ>()) {
        // The outline is cached before sampling starts asking the zone about points.
        z->cachePolylineRef();
        skipGrassZones.emplace_back(z);
    }
}

void GrassGeneratorForMeshWorld::processGrassablesOf(Transform* t) {
    if (!t) return;
    for (GrassableMesh* g : t->sceneObject().getComponentsInChildren<GrassableMesh>(true, true)) {
        g->setupGrassable();
        if (auto* mr = g->getComponent<MeshRenderer>()) {
            if (bHasBounds) {
                bb.encapsulate(mr->bounds());
            } else {
                bb = mr->bounds();
                bHasBounds = true;
            }
        }
    }
}

// Walks the grid to its end in one call, line by line along z. The position is kept in members
// that startGeneration sets, so a second call without it has nothing left to walk.
void GrassGeneratorForMeshWorld::updateGeneration(int /*maxIters*/) {
    progressPercent = expectedToDo > 0 ? static_cast<float>(totalDone) / static_cast<float>(expectedToDo) * 100.0f : 0.0f;
    if (!settingsUsable()) return;
    float maxOfs = step * randomOffsetStepMult;
    while (curX < bb.max().x) {
        while (curZ < bb.max().z) {
            ++totalDone;
            float r1 = Random::range(-maxOfs, maxOfs), r2 = Random::range(-maxOfs, maxOfs);
            tryToPlaceGrass(curX + r1, curZ + r2);
            curZ += step;
        }
        curZ = bb.min().z;
        curX += step;
    }
    bDone = true;
}

void GrassGeneratorForMeshWorld::genereteGrass() {
    if (generateInBackgroundStarted()) updateGeneration(-1);
}

// Clears the old grass and sets up the walk, but does not run it.
void GrassGeneratorForMeshWorld::generateInBackground() { generateInBackgroundStarted(); }

// Both refusals come before the clearing, so missing types or bad settings leave the present grass
// in place.
bool GrassGeneratorForMeshWorld::generateInBackgroundStarted() {
    if (grassTypes.empty()) {
        Log::info("No grass types set!");
        return false;
    }
    if (!settingsUsable()) return false;
    clearEverything();
    startGeneration();
    bDone = false;
    return true;
}

void GrassGeneratorForMeshWorld::RegenerateGrassAndBuildMeshes() {
    genereteGrass();
    buildAllMeshes();
}

void GrassGeneratorForMeshWorld::buildAllMeshes() {
    for (const auto& r : cells)
        if (GrassCell* c = r.get()) c->buildMeshNow();
}

// Cells are found through the child objects, so those the list does not hold are destroyed as
// well.
void GrassGeneratorForMeshWorld::clearEverything() {
    cells.clear();
    for (GrassCell* c : sceneObject().getComponentsInChildren<GrassCell>(true, false))
        world().destroyNow(&c->sceneObject());
}

// The tuft lists stay, so the meshes can be built again without sampling the ground.
void GrassGeneratorForMeshWorld::clearMeshInstances() {
    for (const auto& r : cells)
        if (GrassCell* c = r.get()) c->deleteMesh();
}

// Packs the live cells as they could be stored and logs both sizes; nothing is kept. One cell with
// 10 tufts takes 4 bytes for the cell count, 8 for its coordinates, 4 for the tuft count and 10 *
// 13 for the tufts, 146 in all.
void GrassGeneratorForMeshWorld::TestCompressData() {
    std::vector<uint8_t> bw;
    auto put32 = [&](int32_t v) {
        for (int i = 0; i < 4; ++i) bw.push_back(static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff));
    };
    // Live cells are gathered first so that the count written ahead of them is right.
    std::vector<GrassCell*> live;
    for (const auto& r : cells)
        if (GrassCell* c = r.get()) live.push_back(c);
    put32(static_cast<int32_t>(live.size()));
    for (GrassCell* c : live) {
        put32(c->cellX);
        put32(c->cellZ);
        c->WriteGrassTo(bw);
    }
    Log::info("TestCompressData: uncompressed: " + std::to_string(bw.size()) + " b, " +
              text::formatFloat(static_cast<float>(bw.size()) / 1024.0f) + " KB");
    // If compression fails the logged size is 0.
    std::vector<uint8_t> packed = zlibCompress(bw).value_or(std::vector<uint8_t>{});
    Log::info("TestCompressData: compressed: " + std::to_string(packed.size()) + " b, " +
              std::to_string(packed.size() / 1024) + " KB");
}

void GrassGeneratorForMeshWorld::ShowCurrentStats() {
    size_t tufts = 0, live = 0;
    for (const auto& r : cells)
        if (GrassCell* c = r.get()) {
            ++live;
            tufts += c->grass.size();
        }
    // Counts the tuft records alone, without the meshes or spare room in the lists; the KB and MB
    // figures are rounded down.
    size_t bytes = tufts * sizeof(GrassDef);
    Log::info("Cells: " + std::to_string(live));
    Log::info("Grass instances: " + std::to_string(tufts));
    Log::info("Instances memory: " + std::to_string(bytes) + "b, " + std::to_string(bytes / 1024) + "KB, " +
              std::to_string(bytes / 1048576) + "MB");
    Log::info("Size of GrassDef: " + std::to_string(sizeof(GrassDef)));
}

void GrassGeneratorForMeshWorld::DisableGrassSettingsInOptions() { Settings::setGrass(0); }
void GrassGeneratorForMeshWorld::EnableGrassSettingsInOptions() { Settings::setGrass(1); }
void GrassGeneratorForMeshWorld::PrintGrassSettings() {
    Log::info("settings_drawGrass is " + std::to_string(settings_drawGrass));
}

// ---- GrassCell ----

void GrassCell::describe(TypeBuilder<GrassCell>& t) {
    t.field("cellX", &GrassCell::cellX)
        .field("cellZ", &GrassCell::cellZ)
        .field("globalScale", &GrassCell::globalScale)
        .field("bRebuildMesh", &GrassCell::bRebuildMesh);
    t.routine("runtimeGeneration", &GrassCell::runtimeGeneration).method("RebuildMesh", &GrassCell::RebuildMesh);
}

// The flag is set before the routine starts, so checks see the cell as pending at once and a
// repeated call does nothing.
void GrassCell::startInGameGeneration() {
    if (bRuntimeGenerationInProgress) return;
    bRuntimeGenerationInProgress = true;
    // Started by name, which must match the routine registered in describe.
    world().startRoutine(*this, "runtimeGeneration");
}

// Samples the cell, builds its mesh and reports back to the generator, spread over many frames
// unless loading is instant or fast. The generator can go away during a wait, so it is fetched
// again from the reference after the pauses.
Routine GrassCell::runtimeGeneration() {
    GrassGeneratorForMeshWorld* gen = grassGen.get();
    if (!gen || !gen->settingsUsable()) {
        bRuntimeGenerationInProgress = false;
        co_return;
    }
    bool instant = false;
    if (GrassGeneratorForMeshWorld::remainingInstantLoadPatches > 0) {
        instant = true;
        --GrassGeneratorForMeshWorld::remainingInstantLoadPatches;
        // Staggers instant cells over up to three frames: cell (2, 3) waits 5 % 3 = 2 frames. A
        // negative sum gives no positive remainder and so no wait.
        for (int i = 0; i < (cellX + cellZ) % 3; ++i) co_await nextFrame();
    }
    float size = gen->cellSize, step = gen->step;
    float maxOfs = step * gen->randomOffsetStepMult;
    float x0 = (cellX - 0.5f) * size, x1 = (cellX + 0.5f) * size;
    float z0 = (cellZ - 0.5f) * size, z1 = (cellZ + 0.5f) * size;
    int samples = 0;
    // Both borders are included, so a cell 10 wide at step 1 takes 11 * 11 = 121 samples.
    for (float x = x0; x <= x1; x += step)
        for (float z = z0; z <= z1; z += step) {
            float dx = Random::range(-maxOfs, maxOfs), dz = Random::range(-maxOfs, maxOfs);
            if (!(gen = grassGen.get())) co_return;
            gen->tryToPlaceGrass2(x + dx, z + dz, *this);
            ++samples;
            if (!instant && !bFastLoad && samples % kSamplesPerFrame == 0) co_await nextFrame();
        }
    co_await nextFrame();
    co_await buildMesh();
    if (!bFastLoad) co_await nextFrame();
    // Cleared after the mesh is complete; until then showCell must not start another build. The
    // reset of the camera cell follows, so the next check finds the cell finished and turns its
    // renderer on.
    bRuntimeGenerationInProgress = false;
    if ((gen = grassGen.get())) gen->lastX = gen->lastZ = -99999;
    co_await nextFrame();
}

// The buffers belong to the cell and are shared by all build steps, so two builds of one cell must
// not overlap.
void GrassCell::beginBuild() {
    size_t n = grass.size();
    pos.clear();
    norm.clear();
    uv.clear();
    tris.clear();
    pos.reserve(kVertsPerTuft * n);
    norm.reserve(kVertsPerTuft * n);
    uv.reserve(kVertsPerTuft * n);
    tris.reserve(kIndicesPerTuft * n);
}

// Notes which vertices the tuft got, which cutGrass relies on. A full tuft has 3 * 4 = 12, so the
// third one starts at vertex 24. A tuft that could not be built gets a count of 0.
void GrassCell::addTuft(size_t i) {
    GrassDef gs = grass[i];
    gs.vertexFirst = static_cast<int32_t>(pos.size());
    buildGrass_ThreeQuads(gs);
    gs.vertexCount = static_cast<int32_t>(pos.size()) - gs.vertexFirst;
    grass[i] = gs;
}

void GrassCell::finishBuild() {
    auto mesh = Mesh::create("GrassCell");
    // All normals point up, so the tilted quads are lit like level ground.
    norm.assign(pos.size(), Vector3::up());
    // Vertices are the sampled world positions unchanged, so the cell's object has to stay
    // unmoved, unrotated and unscaled at the origin.
    mesh->setVertices(pos);
    mesh->setUV(0, uv);
    mesh->setNormals(norm);
    mesh->setTriangles(tris);
    auto* mf = getComponent<MeshFilter>();
    if (!mf) mf = &sceneObject().addComponent<MeshFilter>();
    mf->setSharedMesh(mesh);
    auto* mr = getComponent<MeshRenderer>();
    if (!mr) mr = &sceneObject().addComponent<MeshRenderer>();
    myMr = mr;
    mr->setEnabled(false);
    mr->setShadowCastingMode(ShadowCastingMode::Off);
    if (GrassGeneratorForMeshWorld* gen = grassGen.get(); gen && gen->atlasMat) mr->setSharedMaterial(gen->atlasMat);
    bMeshInstantiated = true;
}

// Spreads the work over frames; the old mesh stays in use until finishBuild swaps in the new one.
Routine GrassCell::buildMesh() {
    beginBuild();
    for (size_t i = 0; i < grass.size(); ++i) {
        addTuft(i);
        if (i % kTuftsPerBuildFrame == 0) co_await nextFrame();
    }
    finishBuild();
    co_await nextFrame();
}

// The same build without pauses, for callers that need the meshes when the call returns.
void GrassCell::buildMeshNow() {
    beginBuild();
    for (size_t i = 0; i < grass.size(); ++i) addTuft(i);
    finishBuild();
}

void GrassCell::RebuildMesh() { world().startRoutine(*this, buildMesh()); }

void GrassCell::instantiateMeshIfNeeded() {
    if (!bRuntimeGenerationInProgress && !bMeshInstantiated) RebuildMesh();
}

void GrassCell::addSimpleGrass(Vector3 center) {
    GrassDef g;
    GrassGeneratorForMeshWorld* gen = grassGen.get();
    // The type is kept in one byte, which leaves room for 256 types.
    g.typeIndex = static_cast<uint8_t>(gen ? gen->getRandomAtlasUVIndex() : 0);
    g.center = center;
    grass.push_back(g);
}

// Three quads 120 degrees apart cross at the centre and lean outwards, so a tuft has width from
// every side. At size 2 each has a lower edge 2 wide and an upper edge 1 wide, which sits 1 higher
// and 0.5 further out.
void GrassCell::buildGrass_ThreeQuads(GrassDef& gs) {
    GrassGeneratorForMeshWorld* gen = grassGen.get();
    // A type without its size and texture corners cannot be built; it stays out of the mesh.
    if (!gen || gs.typeIndex >= gen->grassTypes.size() || gs.typeIndex >= gen->uvRects.size() ||
        gen->uvRects[gs.typeIndex].uvs.size() < 4)
        return;
    float s = gen->grassTypes[gs.typeIndex].scale * globalScale;
    const std::vector<Vector2>& uvs = gen->getAtlasUV(gs.typeIndex);
    Vector3 up = Vector3::up();
    for (int q = 0; q < 3; ++q) {
        float theta = q * 120.0f * 0.017453292f;
        Vector3 dir = Vector3{std::cos(theta), 0, std::sin(theta)}.normalized();
        Vector3 side = Vector3::cross(dir, up).normalized();
        Vector3 a = gs.center + (side * -0.5f) * s;
        Vector3 b = gs.center + (side * 0.5f) * s;
        Vector3 c = gs.center + (dir * 0.25f + up * 0.5f + side * 0.25f) * s;
        Vector3 d = gs.center + (dir * 0.25f + up * 0.5f - side * 0.25f) * s;
        addQuad(a, b, c, d, uvs);
    }
}

// Corners go round the quad, lower edge first, and the texture corners must follow the same order.
// The two triangles share the diagonal from a to c: with 4 vertices present they are 4, 5, 6 and
// 6, 7, 4. The caller makes sure there are four texture corners.
void GrassCell::addQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, const std::vector<Vector2>& useUVs) {
    auto m = static_cast<int32_t>(pos.size());
    tris.insert(tris.end(), {m, m + 1, m + 2, m + 2, m + 3, m});
    pos.insert(pos.end(), {a, b, c, d});
    uv.insert(uv.end(), useUVs.begin(), useUVs.begin() + 4);
}

// Distances are squared. bestDist carries the limit in and the improved value out; at equal
// distance the earlier tuft stays.
bool GrassCell::findNearestGrass(Vector3 hit, float& bestDist, int& bestIndex) const {
    bool lowered = false;
    for (size_t i = 0; i < grass.size(); ++i) {
        float d = (grass[i].center - hit).sqrMagnitude();
        if (d < bestDist) {
            bestDist = d;
            bestIndex = static_cast<int>(i);
            lowered = true;
        }
    }
    return lowered;
}

void GrassCell::cutGrass(int bi, int32_t& cutGrassTypeIndex) {
    if (bi < 0 || static_cast<size_t>(bi) >= grass.size()) return;
    const GrassDef& g = grass[bi];
    // Set before the mesh is looked at, so the caller learns the kind even when there is no mesh
    // to change.
    cutGrassTypeIndex = g.typeIndex;
    auto* mf = getComponent<MeshFilter>();
    if (!mf || !mf->sharedMesh()) return;
    std::shared_ptr<Mesh> mesh = mf->sharedMesh();
    std::vector<Vector3> v = mesh->vertices();
    if (g.vertexFirst < 0 || g.vertexCount <= 0 || static_cast<size_t>(g.vertexFirst + g.vertexCount) > v.size()) return;
    // Moves the tuft's vertices onto its first one. Its triangles then have no area and draw
    // nothing, while the vertex ranges of the other tufts stay valid, which removing the vertices
    // would break.
    for (int i = 1; i < g.vertexCount; ++i) v[g.vertexFirst + i] = v[g.vertexFirst];
    // Same length: the other channels and the triangles stay.
    mesh->setVertices(std::move(v));
    mf->setSharedMesh(mesh);
}

void GrassCell::deleteMesh() {
    if (auto* mf = getComponent<MeshFilter>()) world().destroyNow(mf);
    if (auto* mr = getComponent<MeshRenderer>()) world().destroyNow(mr);
    // Lets showCell or instantiateMeshIfNeeded build the mesh again from the tuft list.
    bMeshInstantiated = false;
}

// Writes the count, then 13 bytes per tuft: one for the type and four for each coordinate. The
// vertex range is left out because each build sets it anew.
void GrassCell::WriteGrassTo(std::vector<uint8_t>& bw) const {
    auto put = [&](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bw.insert(bw.end(), b, b + n);  // the host is little-endian
    };
    auto count = static_cast<int32_t>(grass.size());
    put(&count, 4);
    for (const GrassDef& g : grass) {
        bw.push_back(g.typeIndex);
        put(&g.center.x, 4);
        put(&g.center.y, 4);
        put(&g.center.z, 4);
    }
}
