// Terrains: a grid of heights with splat (paint) layers, detail (grass) layers and tree instances,
// kept in a shared TerrainData, and the Terrain component that places it in the world at its
// object's position (the grid's minimum corner), gives it a heightfield collider and has the renderer
// draw it: splat-blended patches, the tree instances from their prototypes and the detail grass.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/Object.h"
#include "host/math/Math.h"

namespace host {

class Material;
class Shader;
class Mesh;
class Texture2D;

// A paint layer: its texture, tiled every tileSize metres.
struct SplatPrototype {
    std::shared_ptr<Texture2D> texture;
    Vector2 tileSize{15, 15};  // [Units: m]
};

// A kind of tree: drawn from the mesh renderers of the prefab tree (itself and its children).
struct TreePrototype {
    Ref<SceneObject> prefab;
};

// One tree: position normalised to 0..1 of the terrain's size on every axis.
struct TreeInstance {
    Vector3 position;
    float widthScale = 1, heightScale = 1;
    float rotation = 0;  // [Units: rad] about up
    Color color = Color::white(), lightmapColor = Color::white();
    int prototypeIndex = 0;
};

// A kind of detail object (grass): tufts of that colour and size.
struct DetailPrototype {
    Color healthyColor{0.35f, 0.6f, 0.2f, 1};
    Color dryColor{0.6f, 0.6f, 0.25f, 1};
    float minHeight = 0.4f, maxHeight = 0.8f;  // [Units: m]
    float minWidth = 0.5f, maxWidth = 0.9f;    // [Units: m]
};

class TerrainData {
public:
    static constexpr int kMaxResolution = 4097;  // [Limit: 2..4097] samples or cells per side

    // ---- heights, [row, column] flat row-major, rows along z and columns along x, 0..1 of size.y ----
    int heightmapResolution() const { return m_heightRes; }  // rows == columns
    void setHeightmapResolution(int samples);  // clamped to 2..kMaxResolution; heights become 0
    Vector3 size() const { return m_size; }     // [Units: m]
    void setSize(Vector3 s);                    // non-finite or non-positive sides refused
    std::vector<float> getHeights() const { return m_heights; }
    const std::vector<float>& heights() const { return m_heights; }
    // Replaces a block of `columns` x `rows` samples from column xBase, row yBase. Values outside 0..1
    // are clamped with one warning; a block that does not fit is refused (false, logged).
    bool setHeights(int xBase, int yBase, int columns, int rows, std::vector<float> values);
    bool setHeights(std::vector<float> values) {  // the whole grid
        return setHeights(0, 0, m_heightRes, m_heightRes, std::move(values));
    }
    float height(int row, int column) const;  // 0..1; clamped to the grid
    // [Units: m] height above the terrain's base at normalised x (along size.x) and z (along size.z).
    float getInterpolatedHeight(float x, float z) const;
    Vector3 getInterpolatedNormal(float x, float z) const;
    float getSteepness(float x, float z) const;  // [Units: degrees] of the slope there, 0 flat
    Bounds bounds() const;                       // local: min corner at the origin

    // ---- splat map: per cell one weight per layer ----
    int alphamapResolution() const { return m_alphaRes; }
    int alphamapWidth() const { return m_alphaRes; }
    int alphamapHeight() const { return m_alphaRes; }
    int alphamapLayers() const { return static_cast<int>(m_splats.size()); }
    void setAlphamapResolution(int cells);  // weights reset: all on layer 0
    const std::vector<SplatPrototype>& splatPrototypes() const { return m_splats; }
    void setSplatPrototypes(std::vector<SplatPrototype> p);  // another layer count resets the weights
    // Weights of the block of `w` x `h` cells from cell (x, y), as [row][column][layer]; cells outside
    // the map are clamped to its edge.
    std::vector<float> getAlphamaps(int x, int y, int w, int h) const;
    bool setAlphamaps(int x, int y, int w, int h, const std::vector<float>& weights);  // false (logged) if it doesn't fit

    // ---- detail layers: one density per cell and layer ----
    int detailResolution() const { return m_detailRes; }
    int detailWidth() const { return m_detailRes; }
    int detailHeight() const { return m_detailRes; }
    void setDetailResolution(int cells);  // densities reset to 0
    const std::vector<DetailPrototype>& detailPrototypes() const { return m_detailProtos; }
    void setDetailPrototypes(std::vector<DetailPrototype> p);  // one layer each; densities reset
    int detailLayerCount() const { return static_cast<int>(m_detailProtos.size()); }
    // Densities of the block as [row][column] (row along z); empty for a layer that does not exist.
    std::vector<int32_t> getDetailLayer(int x, int y, int w, int h, int layer) const;
    bool setDetailLayer(int x, int y, int w, int h, int layer, const std::vector<int32_t>& densities);

    // ---- trees ----
    const std::vector<TreePrototype>& treePrototypes() const { return m_treeProtos; }
    void setTreePrototypes(std::vector<TreePrototype> p) { m_treeProtos = std::move(p); ++m_treeVersion; }
    const std::vector<TreeInstance>& treeInstances() const { return m_trees; }
    int treeInstanceCount() const { return static_cast<int>(m_trees.size()); }
    void setTreeInstances(std::vector<TreeInstance> trees);  // replaced as a list

    // What changed, for the collider and the renderer's caches.
    uint64_t heightsVersion() const { return m_heightsVersion; }
    uint64_t alphaVersion() const { return m_alphaVersion; }
    uint64_t detailVersion() const { return m_detailVersion; }
    uint64_t treeVersion() const { return m_treeVersion; }

private:
    int m_heightRes = 33;
    Vector3 m_size{100, 30, 100};
    std::vector<float> m_heights = std::vector<float>(33 * 33, 0.0f);
    int m_alphaRes = 16;
    std::vector<SplatPrototype> m_splats;
    std::vector<float> m_alpha;  // [row][column][layer]
    int m_detailRes = 16;
    std::vector<DetailPrototype> m_detailProtos;
    std::vector<std::vector<int32_t>> m_detail;  // per layer, [row][column]
    std::vector<TreePrototype> m_treeProtos;
    std::vector<TreeInstance> m_trees;
    uint64_t m_heightsVersion = 1, m_alphaVersion = 1, m_detailVersion = 1, m_treeVersion = 1;
};

// A paint layer as a scene file gives it: a texture of that name made from two colours.
struct TerrainLayerDef {
    HOST_STRUCT(TerrainLayerDef)
    std::string name;  // the texture's name
    Color color{0.5f, 0.5f, 0.5f, 1};
    Color color2{0.4f, 0.4f, 0.4f, 1};
    Vector2 tileSize{15, 15};
    static void describe(StructBuilder<TerrainLayerDef>& b);
};

class Terrain : public Component {
    HOST_COMPONENT(Terrain, Component)
public:
    // ---- scene data (read at awake into terrainData) ----
    Vector3 size{100, 30, 100};
    int heightmapResolution = 33;
    std::string heightsData;  // base64 of little-endian 16-bit heights, row-major, 0..65535 for 0..1
    int alphamapResolution = 16;
    std::string splatData;    // base64 of one byte per cell and layer, [row][column][layer]
    std::vector<TerrainLayerDef> splatLayers;
    int detailResolution = 16;
    std::string detailData;   // base64 of one byte per cell of layer 0, [row][column]
    std::vector<DetailPrototype> detailPrototypes;  // from code; the scene's tufts use the default one
    std::vector<Ref<SceneObject>> treePrefabs;
    std::string treeData;     // base64 of trees, 12 bytes each (see encodeTrees)

    // ---- drawing ----
    bool drawTreesAndFoliage = true;  // the "draw trees and details" flag
    float detailObjectDistance = 60;  // [Units: m]
    float treeDistance = 400;         // [Units: m]

    std::shared_ptr<TerrainData> terrainData() const { return m_data; }
    void setTerrainData(std::shared_ptr<TerrainData> d);  // shared; the collider follows it
    Vector3 getPosition() const;                           // the grid's minimum corner in the world
    float sampleHeight(Vector3 worldPos) const;            // [Units: m] of the ground under the point, in world y
    void flush();  // the collider takes the heights now (it follows them each frame anyway)

    static std::vector<Terrain*> activeTerrains();               // enabled, on active objects, in creation order
    static std::vector<Terrain*> terrainsUnder(const SceneObject& root);  // itself and its descendants

    // Scene-data codecs, also used by the tools that write terrains.
    static std::string encodeHeights(const std::vector<float>& heights);
    static bool decodeHeights(const std::string& text, int samples, std::vector<float>& out);
    static std::string encodeBytes(const std::vector<uint8_t>& bytes);
    static bool decodeBytes(const std::string& text, std::vector<uint8_t>& out);
    static std::string encodeTrees(const std::vector<TreeInstance>& trees);
    static bool decodeTrees(const std::string& text, std::vector<TreeInstance>& out);
    // A small tileable texture of two colours mixed by noise, named `name`.
    static std::shared_ptr<Texture2D> makeLayerTexture(const std::string& name, Color a, Color b);
    // Lit as facing up, the texture's alpha cutting the shape out: tufts and billboards.
    static std::shared_ptr<Shader> cutoutShader();

    void awake() override;
    void update() override;
    static void describe(TypeBuilder<Terrain>& t);

    // The renderer's caches (TerrainDraw.cpp).
    struct DrawCache;
    DrawCache& drawCache();
    Terrain();
    Terrain(const Terrain& other);  // shares the data; draws from caches of its own
    ~Terrain() override;

private:
    void loadSceneData();
    void syncCollider();
    std::shared_ptr<TerrainData> m_data;
    uint64_t m_colliderVersion = 0;
    std::unique_ptr<DrawCache> m_draw;
};

}  // namespace host
