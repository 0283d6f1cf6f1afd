/*
 * Keeps a terrain's heights, splat weights, detail densities and trees, and the component that
 * places them in the scene. The block setters check the whole request before writing, then raise
 * that map's version; Terrain::update compares the height version with the one last sent to the
 * HeightfieldCollider and sends the heights again when they differ. awake builds the data from the
 * component's text fields unless it already has some. Resolutions come before contents, since
 * changing one clears its map. Terrains hold their data through a shared pointer, so a copied
 * component edits the same data.
 */
#include "host/terrain/Terrain.h"

#include <algorithm>
#include <cmath>

#include "host/core/Base64.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/math/Noise.h"
#include "host/physics/Collider.h"
#include "host/render/Texture2D.h"
#include "host/terrain/TerrainDraw.h"

namespace host {

HOST_REGISTER(Terrain)

namespace {

// Two samples a side is the least that makes a cell; with one, cellAt would have no cell to look
// in and getInterpolatedNormal would divide by zero.
int clampRes(int n) { return std::clamp(n, 2, TerrainData::kMaxResolution); }
// Splat and detail maps store one value per cell, not per corner, so a single cell is enough.
int clampCells(int n) { return std::clamp(n, 1, TerrainData::kMaxResolution); }

}  // namespace

// ---- heights ----

void TerrainData::setHeightmapResolution(int samples) {
    m_heightRes = clampRes(samples);
    // Existing heights are dropped, even when the resolution stays the same. The cast comes before
    // the product so that it is worked out in size_t, not int.
    m_heights.assign(static_cast<size_t>(m_heightRes) * m_heightRes, 0.0f);
    ++m_heightsVersion;
}

void TerrainData::setSize(Vector3 s) {
    // The finite test is needed as well as the comparisons, because NaN <= 0 is false. A refused
    // size leaves the old one in place, so the divisions by size elsewhere do not meet a zero from
    // here.
    if (!s.isFinite() || s.x <= 0 || s.y <= 0 || s.z <= 0) {
        Log::warning("TerrainData: size " + std::to_string(s.x) + " x " + std::to_string(s.y) + " x " +
                     std::to_string(s.z) + " refused");
        return;
    }
    m_size = s;
    // Heights are stored as 0..1 and scaled when read, so the samples need no change, but the
    // collider was given the old size and has to be sent again.
    ++m_heightsVersion;
}

// Values run row by row: xBase counts columns along x, yBase rows along z. A block that does not
// fit is refused whole, while bad values inside a fitting block are repaired and written.
bool TerrainData::setHeights(int xBase, int yBase, int columns, int rows, std::vector<float> values) {
    if (xBase < 0 || yBase < 0 || columns < 0 || rows < 0 || xBase + columns > m_heightRes ||
        yBase + rows > m_heightRes || values.size() != static_cast<size_t>(columns) * rows) {
        Log::error("TerrainData: " + std::to_string(values.size()) + " heights at (" + std::to_string(xBase) + ", " +
                   std::to_string(yBase) + ") do not fit a " + std::to_string(m_heightRes) + " x " +
                   std::to_string(m_heightRes) + " height map");
        return false;
    }
    bool clamped = false;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            float v = values[static_cast<size_t>(r) * columns + c];
            // clamp would let NaN through, so values that are not finite become 0, infinity
            // included; 1.5 becomes 1. NaN differs from everything, so the comparison below counts
            // it as clamped too.
            float k = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
            if (k != v) clamped = true;
            m_heights[static_cast<size_t>(yBase + r) * m_heightRes + xBase + c] = k;
        }
    if (clamped) Log::warning("TerrainData: heights outside 0..1 were clamped");
    ++m_heightsVersion;
    return true;
}

// Gives the stored 0..1 value, not metres. Indices past the edge give the edge sample.
float TerrainData::height(int row, int column) const {
    row = std::clamp(row, 0, m_heightRes - 1);
    column = std::clamp(column, 0, m_heightRes - 1);
    return m_heights[static_cast<size_t>(row) * m_heightRes + column];
}

namespace {

// The bilinear cell under a normalised point: its corner heights and the fractions inside it.
struct Cell {
    float h00, h10, h01, h11;  // [z][x]: h10 is one column on
    float u, v;
};

Cell cellAt(const TerrainData& d, float x, float z) {
    int n = d.heightmapResolution() - 1;
    float fx = std::clamp(x, 0.0f, 1.0f) * n, fz = std::clamp(z, 0.0f, 1.0f) * n;
    // With 5 samples n is 4, so x = 0.3 gives fx = 1.2: column 1 and u = 0.2. At x = 1, fx is 4,
    // and the min keeps column 3 with u = 1, so the far edge is the end of the last cell, not the
    // start of one that isn't there.
    int c = std::min(static_cast<int>(fx), n - 1), r = std::min(static_cast<int>(fz), n - 1);
    Cell k;
    k.u = fx - c;
    k.v = fz - r;
    k.h00 = d.height(r, c);
    k.h10 = d.height(r, c + 1);
    k.h01 = d.height(r + 1, c);
    k.h11 = d.height(r + 1, c + 1);
    return k;
}

}  // namespace

float TerrainData::getInterpolatedHeight(float x, float z) const {
    Cell k = cellAt(*this, x, z);
    float a = k.h00 + (k.h10 - k.h00) * k.u, b = k.h01 + (k.h11 - k.h01) * k.u;
    return (a + (b - a) * k.v) * m_size.y;
}

Vector3 TerrainData::getInterpolatedNormal(float x, float z) const {
    Cell k = cellAt(*this, x, z);
    int n = m_heightRes - 1;
    // Slopes of the bilinear patch in metres per metre.
    float dhdu = ((k.h10 - k.h00) * (1 - k.v) + (k.h11 - k.h01) * k.v) * m_size.y;
    float dhdv = ((k.h01 - k.h00) * (1 - k.u) + (k.h11 - k.h10) * k.u) * m_size.y;
    // The slopes above are metres per cell, so they are divided by the cell's width: 100 m with 5
    // samples makes cells of 25 m. A rise of 25 m across one gives (-1, 1, 0) before it is
    // normalised.
    float dx = m_size.x / n, dz = m_size.z / n;
    return Vector3{-dhdu / dx, 1.0f, -dhdv / dz}.normalized();
}

float TerrainData::getSteepness(float x, float z) const {
    // Rounding can leave y a hair above 1, for which acos gives NaN. Flat ground gives 0 degrees,
    // and a y of about 0.707 gives 45.
    float y = std::clamp(getInterpolatedNormal(x, z).y, -1.0f, 1.0f);
    return std::acos(y) * mathf::Rad2Deg;
}

// In the terrain's own space, with its corner at the origin. The vertical range is that of the
// actual heights, so a terrain with no sample at 0 has a box that starts above its base. Each call
// scans the whole map.
Bounds TerrainData::bounds() const {
    float lo = 0, hi = 0;
    if (!m_heights.empty()) {
        auto [mn, mx] = std::minmax_element(m_heights.begin(), m_heights.end());
        lo = *mn * m_size.y;
        hi = *mx * m_size.y;
    }
    Bounds b;
    b.setMinMax({0, lo, 0}, {m_size.x, hi, m_size.z});
    return b;
}

// ---- splat map ----

void TerrainData::setAlphamapResolution(int cells) {
    m_alphaRes = clampCells(cells);
    // Passing the layers back in lets one function decide about a reset: a new resolution no
    // longer matches the size of m_alpha, so the weights start again, while an unchanged one keeps
    // them.
    setSplatPrototypes(m_splats);
}

void TerrainData::setSplatPrototypes(std::vector<SplatPrototype> p) {
    size_t layers = p.size();
    // Swapping textures without changing how many layers there are keeps the painted weights;
    // another count changes the stride of m_alpha, so old weights could not be read correctly.
    bool reset = layers != m_splats.size() || m_alpha.size() != static_cast<size_t>(m_alphaRes) * m_alphaRes * layers;
    m_splats = std::move(p);
    if (reset) {
        // A cell's weights lie side by side, at (row * resolution + column) * layers + layer.
        // After a reset layer 0 has weight 1 and the others 0, so each cell still adds up to 1.
        m_alpha.assign(static_cast<size_t>(m_alphaRes) * m_alphaRes * layers, 0.0f);
        if (layers)
            for (size_t i = 0; i < m_alpha.size(); i += layers) m_alpha[i] = 1.0f;
    }
    ++m_alphaVersion;
}

std::vector<float> TerrainData::getAlphamaps(int x, int y, int w, int h) const {
    int layers = alphamapLayers();
    std::vector<float> out;
    if (w <= 0 || h <= 0 || layers == 0) return out;
    out.reserve(static_cast<size_t>(w) * h * layers);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // Reading past the edge repeats the edge cells, so the result holds w * h * layers
            // values wherever the block lies; setAlphamaps refuses such a block instead.
            int rr = std::clamp(y + r, 0, m_alphaRes - 1), cc = std::clamp(x + c, 0, m_alphaRes - 1);
            size_t at = (static_cast<size_t>(rr) * m_alphaRes + cc) * layers;
            out.insert(out.end(), m_alpha.begin() + at, m_alpha.begin() + at + layers);
        }
    return out;
}

// Weights are limited to 0..1 one by one and not scaled to add up to 1, so that is left to the
// caller. Values that are not finite become 0.
bool TerrainData::setAlphamaps(int x, int y, int w, int h, const std::vector<float>& weights) {
    int layers = alphamapLayers();
    if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > m_alphaRes || y + h > m_alphaRes ||
        weights.size() != static_cast<size_t>(w) * h * layers) {
        Log::error("TerrainData: " + std::to_string(weights.size()) + " splat weights do not fit the block");
        return false;
    }
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            for (int l = 0; l < layers; ++l) {
                float v = weights[(static_cast<size_t>(r) * w + c) * layers + l];
                m_alpha[(static_cast<size_t>(y + r) * m_alphaRes + x + c) * layers + l] =
                    std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
            }
    ++m_alphaVersion;
    return true;
}

// ---- detail layers ----

void TerrainData::setDetailResolution(int cells) {
    m_detailRes = clampCells(cells);
    // All layers are cleared, even at an unchanged resolution, so densities have to be set
    // afterwards.
    for (auto& layer : m_detail) layer.assign(static_cast<size_t>(m_detailRes) * m_detailRes, 0);
    ++m_detailVersion;
}

void TerrainData::setDetailPrototypes(std::vector<DetailPrototype> p) {
    m_detailProtos = std::move(p);
    // Unlike the splat layers, detail layers are always emptied here, even when their number stays
    // the same.
    m_detail.assign(m_detailProtos.size(), std::vector<int32_t>(static_cast<size_t>(m_detailRes) * m_detailRes, 0));
    ++m_detailVersion;
}

std::vector<int32_t> TerrainData::getDetailLayer(int x, int y, int w, int h, int layer) const {
    std::vector<int32_t> out;
    if (layer < 0 || layer >= detailLayerCount() || w <= 0 || h <= 0) return out;
    out.reserve(static_cast<size_t>(w) * h);
    const auto& d = m_detail[layer];
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // Cells past the edge repeat the edge, as in getAlphamaps.
            int rr = std::clamp(y + r, 0, m_detailRes - 1), cc = std::clamp(x + c, 0, m_detailRes - 1);
            out.push_back(d[static_cast<size_t>(rr) * m_detailRes + cc]);
        }
    return out;
}

// Negative densities are stored as 0, and there is no upper limit. A block that does not fit, or a
// layer that does not exist, changes nothing.
bool TerrainData::setDetailLayer(int x, int y, int w, int h, int layer, const std::vector<int32_t>& densities) {
    if (layer < 0 || layer >= detailLayerCount() || x < 0 || y < 0 || w < 0 || h < 0 || x + w > m_detailRes ||
        y + h > m_detailRes || densities.size() != static_cast<size_t>(w) * h) {
        Log::error("TerrainData: " + std::to_string(densities.size()) + " detail densities do not fit layer " +
                   std::to_string(layer));
        return false;
    }
    auto& d = m_detail[layer];
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            d[static_cast<size_t>(y + r) * m_detailRes + x + c] = std::max(0, densities[static_cast<size_t>(r) * w + c]);
    ++m_detailVersion;
    return true;
}

// Replaces the whole list; prototype indices are not checked against the prototypes here.
void TerrainData::setTreeInstances(std::vector<TreeInstance> trees) {
    m_trees = std::move(trees);
    ++m_treeVersion;
}

// ---- the component ----

void TerrainLayerDef::describe(StructBuilder<TerrainLayerDef>& b) {
    b.field("name", &TerrainLayerDef::name)
        .field("color", &TerrainLayerDef::color)
        .field("color2", &TerrainLayerDef::color2)
        .field("tileSize", &TerrainLayerDef::tileSize);
}

void Terrain::describe(TypeBuilder<Terrain>& t) {
    // detailPrototypes is not among these fields, so it can only come from code; loadSceneData
    // uses one default prototype when it is empty.
    t.field("size", &Terrain::size)
        .field("heightmapResolution", &Terrain::heightmapResolution)
        .field("heightsData", &Terrain::heightsData)
        .field("alphamapResolution", &Terrain::alphamapResolution)
        .field("splatData", &Terrain::splatData)
        .field("splatLayers", &Terrain::splatLayers)
        .field("detailResolution", &Terrain::detailResolution)
        .field("detailData", &Terrain::detailData)
        .field("treePrefabs", &Terrain::treePrefabs)
        .field("treeData", &Terrain::treeData)
        .field("drawTreesAndFoliage", &Terrain::drawTreesAndFoliage)
        .field("detailObjectDistance", &Terrain::detailObjectDistance)
        .field("treeDistance", &Terrain::treeDistance);
}

Terrain::Terrain() = default;
// Copies the fields by hand, so a new one has to be added here too. The data is shared with the
// original, while the draw cache and the collider version are left out because they belong to one
// component.
Terrain::Terrain(const Terrain& other)
    : Component(other),
      size(other.size),
      heightmapResolution(other.heightmapResolution),
      heightsData(other.heightsData),
      alphamapResolution(other.alphamapResolution),
      splatData(other.splatData),
      splatLayers(other.splatLayers),
      detailResolution(other.detailResolution),
      detailData(other.detailData),
      detailPrototypes(other.detailPrototypes),
      treePrefabs(other.treePrefabs),
      treeData(other.treeData),
      drawTreesAndFoliage(other.drawTreesAndFoliage),
      detailObjectDistance(other.detailObjectDistance),
      treeDistance(other.treeDistance),
      m_data(other.m_data) {}
// Defined here, where DrawCache is a complete type.
Terrain::~Terrain() = default;

Terrain::DrawCache& Terrain::drawCache() {
    // Made on first use, and dropped by setTerrainData, so a reference to it must not be kept
    // across that call.
    if (!m_draw) m_draw = std::make_unique<DrawCache>();
    return *m_draw;
}

void Terrain::setTerrainData(std::shared_ptr<TerrainData> d) {
    m_data = std::move(d);
    m_draw.reset();
    // Versions of two TerrainData objects count separately and may be equal, so the old number
    // says nothing about the new data.
    m_colliderVersion = 0;
    syncCollider();
}

Vector3 Terrain::getPosition() const { return transform().position(); }

// Returns a world height, with the terrain's own y added. Only its position counts, not rotation
// or scale: with the terrain at x = 100 and 200 m wide, a point at x = 150 is at 0.25. Points
// outside get the height of the nearest edge.
float Terrain::sampleHeight(Vector3 worldPos) const {
    if (!m_data) return getPosition().y;
    Vector3 o = getPosition(), s = m_data->size();
    return o.y + m_data->getInterpolatedHeight((worldPos.x - o.x) / s.x, (worldPos.z - o.z) / s.z);
}

std::vector<Terrain*> Terrain::activeTerrains() {
    std::vector<Terrain*> out;
    for (Terrain* t : world().findObjectsOfType<Terrain>())
        if (t->isActiveAndEnabled() && !t->isPendingDestroy()) out.push_back(t);
    return out;
}

std::vector<Terrain*> Terrain::terrainsUnder(const SceneObject& root) {
    return root.getComponentsInChildren<Terrain>(true, true);
}

void Terrain::awake() {
    // Data given by setTerrainData, or shared by a copied component, is kept; loading the scene
    // fields over it would lose any edits.
    if (!m_data) loadSceneData();
    syncCollider();
}

void Terrain::update() {
    // Comparing versions once per update means that many setHeights calls between two updates cost
    // one collider rebuild. Code that needs the new ground sooner calls flush.
    if (m_data && m_data->heightsVersion() != m_colliderVersion) syncCollider();
}

void Terrain::flush() { syncCollider(); }

void Terrain::syncCollider() {
    if (!m_data) return;
    auto* hf = sceneObject().getComponent<HeightfieldCollider>();
    // The collider is added when missing, so a scene need not list one beside the terrain.
    if (!hf) hf = &sceneObject().addComponent<HeightfieldCollider>();
    int n = m_data->heightmapResolution();
    hf->setHeights(n, n, m_data->getHeights(), m_data->size());
    m_colliderVersion = m_data->heightsVersion();
}

void Terrain::loadSceneData() {
    // Built in a local object and handed to m_data at the end. Text that cannot be read is logged
    // and leaves its map at the default, and loading goes on with the rest.
    auto d = std::make_shared<TerrainData>();
    d->setHeightmapResolution(heightmapResolution);
    d->setSize(size);
    const std::string where = "Terrain '" + sceneObject().name() + "': ";
    if (!heightsData.empty()) {
        std::vector<float> h;
        // The decoder is given the resolution TerrainData settled on, not the field, because the
        // setter limits it: a field of 1 becomes 2, and 4 samples are expected.
        if (decodeHeights(heightsData, d->heightmapResolution(), h))
            d->setHeights(std::move(h));
        else
            Log::error(where + "the height map does not hold " + std::to_string(d->heightmapResolution()) + " x " +
                       std::to_string(d->heightmapResolution()) + " samples; left flat");
    }
    std::vector<SplatPrototype> splats;
    for (const TerrainLayerDef& l : splatLayers)
        splats.push_back({makeLayerTexture(l.name, l.color, l.color2), l.tileSize});
    d->setAlphamapResolution(alphamapResolution);
    d->setSplatPrototypes(std::move(splats));
    if (!splatData.empty() && d->alphamapLayers() > 0) {
        std::vector<uint8_t> bytes;
        // One byte per weight in the order of m_alpha; 256 x 256 cells with 4 layers need 262144
        // bytes. The prototypes must be set by now, as they decide the layer count.
        size_t want = static_cast<size_t>(d->alphamapResolution()) * d->alphamapResolution() * d->alphamapLayers();
        if (decodeBytes(splatData, bytes) && bytes.size() == want) {
            std::vector<float> w(bytes.size());
            for (size_t i = 0; i < bytes.size(); ++i) w[i] = bytes[i] / 255.0f;
            d->setAlphamaps(0, 0, d->alphamapResolution(), d->alphamapResolution(), w);
        } else {
            Log::error(where + "the splat map does not hold " + std::to_string(want) + " weights; all on layer 0");
        }
    }
    d->setDetailResolution(detailResolution);
    // At least one prototype is made, so the density text below has a layer 0 to go into.
    d->setDetailPrototypes(detailPrototypes.empty() ? std::vector<DetailPrototype>{DetailPrototype{}} : detailPrototypes);
    if (!detailData.empty()) {
        std::vector<uint8_t> bytes;
        size_t want = static_cast<size_t>(d->detailResolution()) * d->detailResolution();
        if (decodeBytes(detailData, bytes) && bytes.size() == want)
            d->setDetailLayer(0, 0, d->detailResolution(), d->detailResolution(), 0,
                              std::vector<int32_t>(bytes.begin(), bytes.end()));
        else
            Log::error(where + "the detail layer does not hold " + std::to_string(want) + " cells; left empty");
    }
    std::vector<TreePrototype> protos;
    for (const auto& p : treePrefabs) protos.push_back({p});
    d->setTreePrototypes(std::move(protos));
    if (!treeData.empty()) {
        std::vector<TreeInstance> trees;
        if (decodeTrees(treeData, trees))
            d->setTreeInstances(std::move(trees));
        else
            Log::error(where + "the tree list is not whole; no trees");
    }
    m_data = std::move(d);
}

// ---- scene-data codecs ----

std::string Terrain::encodeHeights(const std::vector<float>& heights) {
    std::vector<uint8_t> bytes;
    bytes.reserve(heights.size() * 2);
    for (float h : heights) {
        // The nearest of 65536 steps, stored low byte first: 0.5 becomes 32768, so bytes 0x00 and
        // 0x80. On a terrain 600 m high one step is about 9 mm.
        auto v = static_cast<uint16_t>(std::lround(std::clamp(h, 0.0f, 1.0f) * 65535.0f));
        bytes.push_back(static_cast<uint8_t>(v & 0xff));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    return base64Encode(bytes);
}

bool Terrain::decodeHeights(const std::string& text, int samples, std::vector<float>& out) {
    std::vector<uint8_t> bytes;
    // Two bytes per sample, so 513 x 513 samples need 526338 bytes. The size is checked before out
    // is touched, and a failure leaves it as it was.
    if (!base64Decode(text, bytes) || bytes.size() != static_cast<size_t>(samples) * samples * 2) return false;
    out.resize(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = (bytes[2 * i] | (bytes[2 * i + 1] << 8)) / 65535.0f;
    return true;
}

std::string Terrain::encodeBytes(const std::vector<uint8_t>& bytes) { return base64Encode(bytes); }
bool Terrain::decodeBytes(const std::string& text, std::vector<uint8_t>& out) { return base64Decode(text, out); }

namespace {
// Three positions of 2 bytes and six single bytes. Encoder and decoder both step by this, so
// changing the record makes saved tree lists unreadable.
constexpr size_t kTreeBytes = 12;
// A position outside 0..1 is moved to the terrain's edge.
void put16(std::vector<uint8_t>& b, float unit) {
    auto v = static_cast<uint16_t>(std::lround(std::clamp(unit, 0.0f, 1.0f) * 65535.0f));
    b.push_back(static_cast<uint8_t>(v & 0xff));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
float get16(const uint8_t* p) { return (p[0] | (p[1] << 8)) / 65535.0f; }
}  // namespace

// Per tree: x, y, z as 16-bit fractions; width and height scale in 1/64 steps; rotation in 1/256 of
// a turn; prototype; grey of the colour; a spare byte.
std::string Terrain::encodeTrees(const std::vector<TreeInstance>& trees) {
    std::vector<uint8_t> b;
    b.reserve(trees.size() * kTreeBytes);
    // Rounds and stops at the ends of the byte instead of wrapping: a scale of 1.5 is stored as
    // 96, and scales above 255 / 64, about 3.98, all become 255.
    auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    for (const TreeInstance& t : trees) {
        put16(b, t.position.x);
        put16(b, t.position.y);
        put16(b, t.position.z);
        b.push_back(byte(t.widthScale * 64.0f));
        b.push_back(byte(t.heightScale * 64.0f));
        // fmod keeps the sign, so a negative turn is moved up by one: minus a quarter turn becomes
        // 0.75 and is stored as 192. A tiny negative turn can round to exactly 1 and give 256,
        // which the mask brings back to 0.
        float turn = std::fmod(t.rotation / (2.0f * mathf::PI), 1.0f);
        if (turn < 0) turn += 1.0f;
        b.push_back(static_cast<uint8_t>(static_cast<int>(turn * 256.0f) & 0xff));
        b.push_back(byte(static_cast<float>(t.prototypeIndex)));
        // Only red is stored; decodeTrees gives it back as an opaque grey.
        b.push_back(byte(t.color.r * 255.0f));
        b.push_back(0);
    }
    return base64Encode(b);
}

bool Terrain::decodeTrees(const std::string& text, std::vector<TreeInstance>& out) {
    std::vector<uint8_t> b;
    // A length that is not a whole number of records means the text was cut short or is something
    // else, and is refused before out is cleared.
    if (!base64Decode(text, b) || b.size() % kTreeBytes != 0) return false;
    out.clear();
    for (size_t i = 0; i < b.size(); i += kTreeBytes) {
        const uint8_t* p = b.data() + i;
        TreeInstance t;
        t.position = {get16(p), get16(p + 2), get16(p + 4)};
        t.widthScale = p[6] / 64.0f;
        t.heightScale = p[7] / 64.0f;
        t.rotation = p[8] / 256.0f * 2.0f * mathf::PI;
        t.prototypeIndex = p[9];
        float g = p[10] / 255.0f;
        t.color = {g, g, g, 1};
        out.push_back(t);
    }
    return true;
}

namespace {

// Value noise on a lattice of `period` cells that wraps, so the texture tiles.
float tiledNoise(float u, float v, int period, uint32_t seed) {
    auto lattice = [&](int i, int j) {
        // The double remainder brings negative indices into range as well, and index period gives
        // the same value as 0, which is what joins the edges. The unsigned products may wrap,
        // which is well defined.
        uint32_t h = static_cast<uint32_t>((i % period + period) % period) * 73856093u ^
                     static_cast<uint32_t>((j % period + period) % period) * 19349663u ^ seed;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return (h & 0xffff) / 65535.0f;
    };
    float x = u * period, y = v * period;
    int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
    float fx = x - i, fy = y - j;
    // Eases both fractions so that the slope is zero at the lattice points; plain linear blending
    // would show the lattice as creases.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = lattice(i, j) + (lattice(i + 1, j) - lattice(i, j)) * fx;
    float b = lattice(i, j + 1) + (lattice(i + 1, j + 1) - lattice(i, j + 1)) * fx;
    return a + (b - a) * fy;
}

}  // namespace

std::shared_ptr<Texture2D> Terrain::makeLayerTexture(const std::string& name, Color a, Color b) {
    constexpr int n = 64;
    auto tex = Texture2D::create(n, n, name);
    std::vector<Color> px(static_cast<size_t>(n) * n);
    // The seed comes from the name, so a layer gets the same pattern on each run, and two names
    // usually get different ones.
    uint32_t seed = fnv1a(name);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Divided by n, not n - 1: the last texel is at 63/64, and the next one, at 1, is the
            // first texel of the repeat, so no column or row appears twice.
            float u = x / static_cast<float>(n), v = y / static_cast<float>(n);
            float k = 0.6f * tiledNoise(u, v, 4, seed) + 0.4f * tiledNoise(u, v, 16, seed * 31u + 7u);
            // Doubles the contrast about the middle, since blended noise gathers round 0.5: 0.4
            // becomes 0.3, and 0.2 would be -0.1 and is held at 0, which gives patches of pure a
            // and pure b.
            k = std::clamp((k - 0.5f) * 2.0f + 0.5f, 0.0f, 1.0f);
            px[static_cast<size_t>(y) * n + x] = Color::lerp(a, b, k);
        }
    tex->setPixels(std::move(px));
    tex->apply();
    return tex;
}

}  // namespace host
