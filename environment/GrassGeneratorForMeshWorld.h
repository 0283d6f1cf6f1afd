// Grass on mesh worlds and terrains around the camera. The ground is cut into square cells; each
// cell object holds the tufts of its square and one mesh of crossed, slanted quads. When the camera
// enters another cell the generator hides every cell, shows the disc around the camera and starts
// generation of missing cells, a few per check. Weapon hits cut the nearest tuft.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/Routine.h"
#include "host/core/World.h"
#include "host/math/Math.h"

namespace host {
class Material;
class Mesh;
class MeshRenderer;
class Terrain;
struct RaycastHit;
}  // namespace host
class GrassCell;
class SkipGrassZoneXZ;

// One tuft.
struct GrassDef {
    uint8_t typeIndex = 0;
    uint8_t normalLat = 0;   // made 0, never read
    uint8_t normalLong = 0;  // made 0, never read
    host::Vector3 center;    // where the sampling ray hit
    int32_t vertexFirst = 0;
    int32_t vertexCount = 0;
    bool bRemoved = false;
};

struct GrassTypeDef {
    HOST_STRUCT(GrassTypeDef)
    float scale = 1;
    float chance = 1;  // copied into savedChances by the editor; the game reads savedChances
    static void describe(host::StructBuilder<GrassTypeDef>& b);
};

struct UVRect {
    HOST_STRUCT(UVRect)
    std::vector<host::Vector2> uvs{{0, 0}, {1, 0}, {1, 1}, {0, 1}};  // corners a, b, c, d of every quad
    static void describe(host::StructBuilder<UVRect>& b);
};

class GrassGeneratorForMeshWorld : public host::Component {
    HOST_COMPONENT(GrassGeneratorForMeshWorld, host::Component)
public:
    // ---- settings ----
    float cellSize = 32;  // [Units: m]
    float step = 5;       // [Units: m] between sample points
    float randomOffsetStepMult = 1;
    int32_t maxRadius = 3;       // [Units: cells] of the shown disc
    int32_t maxCacheRadius = 6;  // [Units: cells] of the disc generated ahead
    float globalScale = 1;
    float updateDelay = 0.25f;  // [Units: s] to the next check
    bool bRealtimeGeneration = false;
    std::vector<GrassTypeDef> grassTypes;
    std::vector<UVRect> uvRects;
    std::vector<float> savedChances;
    std::shared_ptr<host::Material> atlasMat;
    int32_t atlasSize = 2048;
    std::vector<std::string> rayLayers;
    host::Ref<host::SceneObject> grassablesParent;
    bool bTestCompressData = false, bShowCurrentStats = false, bDisableGrassSettingsInOptions = false,
         bEnableGrassSettingsInOptions = false, bPrintGrassSettings = false, bClearEverything = false,
         bClearMeshInstances = false, bRegenerateGrassAndBuildMeshes = false, bRegenerateGrassWithoutMeshes = false,
         bRebuildMeshInstances = false, bBuildAtlas = false;  // inspector buttons

    // ---- state ----
    std::vector<host::Ref<GrassCell>> cells;  // in the order of making
    int32_t lastX = -9999999, lastZ = -9999999;
    int32_t rayFlags = 1;
    bool bGameReady = false;
    host::Bounds bb;  // editor way: the area to fill
    bool bHasBounds = false;
    float curX = 0, curZ = 0;
    int32_t expectedToDo = 0, totalDone = 0;
    float progressPercent = 0;
    bool bDone = false;
    std::vector<host::Ref<SkipGrassZoneXZ>> skipGrassZones;

    static inline host::Ref<GrassGeneratorForMeshWorld> Singleton;
    static constexpr int32_t INSTANT_LOAD_PATCHES = 36;
    static inline int32_t remainingInstantLoadPatches = INSTANT_LOAD_PATCHES;
    static inline int32_t settings_drawGrass = 1;
    static constexpr float kMinNormalUp = 0.7f;     // flatter hits take grass
    static constexpr float kCutReachSq = 0.49f;     // [Units: m^2] a hit cuts tufts nearer than 0.7

    // ---- called from other parts of the game ----
    static void onGrassDrawSettingChanged(int32_t iDrawGrass);
    void forceGrassRefreshOnSettingChange(int32_t iDrawGrass);
    static bool cutNearestGrassSafe(host::Vector3 hit);  // through the singleton; false without one
    bool cutNearestGrass(host::Vector3 hit, int32_t& cutGrassTypeIndex);
    void onGameReady();

    // ---- used by the cells ----
    const std::vector<host::Vector2>& getAtlasUV(int ri) const { return uvRects[ri].uvs; }
    int getRandomAtlasUVIndex() const;
    void tryToPlaceGrass2(float x, float z, GrassCell& gc);

    // ---- inner operations ----
    GrassCell* findCell(int32_t cellX, int32_t cellZ) const;
    GrassCell* registerCell(int32_t cellX, int32_t cellZ);
    bool showCell(int32_t cellX, int32_t cellZ, bool bCanGenerateNew);
    host::Vector3 samplePoint(float x, float z, bool& bOverGrass, host::Vector3& normal);
    bool checkTerrainForGrassSurface(const host::Terrain& ter, const host::RaycastHit& rh) const;
    bool isInSkipGrassZone(float x, float z) const;
    void tryToPlaceGrass(float x, float z);
    void startGeneration();
    void processGrassablesOf(host::Transform* t);
    void updateGeneration(int maxIters);
    void forceGrassRefresh();
    int32_t cellCoord(float v) const;  // nearest cell index, halves to even
    bool settingsUsable() const;       // step and cell size can make cells (logged once when not)

    // ---- inspector buttons ----
    void TestCompressData();
    void ShowCurrentStats();
    void DisableGrassSettingsInOptions();
    void EnableGrassSettingsInOptions();
    void PrintGrassSettings();
    void ClearEverything() { clearEverything(); }
    void ClearMeshInstances() { clearMeshInstances(); }
    void RegenerateGrassAndBuildMeshes();
    void RegenerateGrassWithoutMeshes() { genereteGrass(); }
    void RebuildMeshInstances() { buildAllMeshes(); }
    void BuildAtlas() {}  // atlas building is editor work
    void clearEverything();
    void clearMeshInstances();
    void genereteGrass();
    void generateInBackground();
    void buildAllMeshes();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<GrassGeneratorForMeshWorld>& t);

private:
    void checkCells();
    bool generateInBackgroundStarted();  // the checks and resets of both editor generations
    bool checkLengths() const;
    mutable bool m_loggedBadSettings = false;
};

class GrassCell : public host::Component {
    HOST_COMPONENT(GrassCell, host::Component)
public:
    static constexpr int kVertsPerTuft = 12;
    static constexpr int kIndicesPerTuft = 18;
    static constexpr int kSamplesPerFrame = 6;
    static constexpr int kTuftsPerBuildFrame = 100;

    host::Ref<GrassGeneratorForMeshWorld> grassGen;
    int32_t cellX = 0, cellZ = 0;
    float globalScale = 1;
    std::vector<GrassDef> grass;
    bool bMeshInstantiated = false;
    bool bRuntimeGenerationInProgress = false;
    host::Ref<host::MeshRenderer> myMr;
    std::vector<host::Vector3> pos, norm;
    std::vector<host::Vector2> uv;
    std::vector<int32_t> tris;
    bool bRebuildMesh = false;  // inspector button
    static inline bool bFastLoad = false;

    GrassCell() { grass.reserve(64); }
    void startInGameGeneration();
    host::Routine runtimeGeneration();
    host::Routine buildMesh();
    void RebuildMesh();
    void instantiateMeshIfNeeded();
    void addSimpleGrass(host::Vector3 center);
    void buildGrass(GrassDef gs) { buildGrass_ThreeQuads(gs); }
    void buildGrass_ThreeQuads(GrassDef& gs);
    void addQuad(host::Vector3 a, host::Vector3 b, host::Vector3 c, host::Vector3 d,
                 const std::vector<host::Vector2>& useUVs);
    bool findNearestGrass(host::Vector3 hit, float& bestDist, int& bestIndex) const;
    void cutGrass(int bi, int32_t& cutGrassTypeIndex);
    void deleteMesh();
    void WriteGrassTo(std::vector<uint8_t>& bw) const;
    void buildMeshNow();  // the whole build at once (editor way)

    static void describe(host::TypeBuilder<GrassCell>& t);

private:
    void beginBuild();
    void addTuft(size_t i);
    void finishBuild();
};
