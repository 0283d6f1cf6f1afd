// The tile-cache build: sources voxelized tile by tile into height layers, each deflated into a
// tile-cache tile; the baked blob that stores those tiles; base64 for keeping it in a scene.
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/core/BinaryRecord.h"
#include "host/core/BuildContext.h"
#include "host/nav/NavWorld.h"

namespace host {

namespace {

// Turns source triangles into compressed tile layers and moves those layers in and out of a byte
// blob. buildNavTiles lays a grid over the source bounds, bins the triangles by tile and hands
// each non-empty bin to buildTile, which appends its layers to the caller's NavTileSet.
// writeNavBlob flattens such a set and readNavBlob validates it on the way back, so the two must
// agree on field order. NavCompressor packs the layers during the build, and its decompress has to
// undo exactly what its compress wrote.
constexpr uint32_t kBlobMagic = 0x56414e41;   // "ANAV" little-endian
// readNavBlob refuses any other value, so a change to the field order or to the settings written
// must raise it, or old blobs would be misread.
constexpr uint32_t kBlobVersion = 1;
// Applied both when building and when reading, so a set that was built is never refused for its
// grid size. It also keeps the layer-count limit in 32 bits: 1024 * 1024 * 255 is 267,386,880.
constexpr int kMaxTilesPerAxis = 1024;         // a blob claiming more is not ours
constexpr float kMaxSimplificationError = 1.3f;   // [Units: cells] contour simplification
constexpr int kVertsPerPoly = 6;

// Recast's lines go to the build context; its own timers stay off (the stages time themselves).
class RecastContext : public rcContext {
public:
    explicit RecastContext(BuildContext& ctx) : rcContext(true), m_ctx(ctx) { enableTimer(false); }

protected:
    // Recast passes the text with its length, and a negative length becomes an empty message.
    // Categories other than error and warning, progress included, go out at debug level.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        LogLevel level = category == RC_LOG_ERROR     ? LogLevel::Error
                         : category == RC_LOG_WARNING ? LogLevel::Warning
                                                      : LogLevel::Debug;
        m_ctx.log(level, "Navigation: " + std::string(msg, static_cast<size_t>(std::max(0, len))));
    }

private:
    // Held by reference, so the build context must outlive this object.
    BuildContext& m_ctx;
};

// The radius in whole cells, rounded up, plus three spare cells. With a radius of 0.5 and cells of
// 0.25 this is 2 + 3 = 5. The border must exceed the erosion radius so that walls just outside a
// tile still push its walkable area back.
int borderCells(const NavMeshSettings& s) { return static_cast<int>(std::ceil(s.agentRadius / s.cellSize)) + 3; }

struct TileJob {
    rcConfig cfg{};
    std::vector<int> tris;
    std::vector<unsigned char> areas;
};

// Voxelizes one tile and appends its layers. False only on a Recast failure (logged).
bool buildTile(const NavSource& src, const std::vector<int>& triIds, int tx, int tz, const rcConfig& base,
               rcContext& rc, NavCompressor& comp, NavTileSet& out) {
    // A copy, because base is shared by all tiles and only the bounds differ from one to the next.
    rcConfig cfg = base;
    const float tcs = cfg.tileSize * cfg.cs;
    // The box is the tile plus its border on each side. With 48 cells of 0.25 and a border of 5,
    // tile 1 covers 12 to 24 from the origin and its box 10.75 to 25.25, which is 14.5 or 58
    // cells, matching cfg.width.
    cfg.bmin[0] = out.origin.x + tx * tcs - cfg.borderSize * cfg.cs;
    cfg.bmin[1] = out.heightMin;
    cfg.bmin[2] = out.origin.z + tz * tcs - cfg.borderSize * cfg.cs;
    cfg.bmax[0] = out.origin.x + (tx + 1) * tcs + cfg.borderSize * cfg.cs;
    cfg.bmax[1] = out.heightMax;
    cfg.bmax[2] = out.origin.z + (tz + 1) * tcs + cfg.borderSize * cfg.cs;

    std::vector<int> tris;
    tris.reserve(triIds.size() * 3);
    // Gathers the index triples of this tile's triangles into one run, as Recast expects. They
    // still index the full shared vertex array, so no vertices are copied.
    for (int t : triIds) tris.insert(tris.end(), &src.tris[t * 3], &src.tris[t * 3] + 3);
    const int ntris = static_cast<int>(triIds.size());
    std::vector<unsigned char> areas(triIds.size(), 0);
    const int nverts = static_cast<int>(src.verts.size() / 3);

    rcHeightfield* solid = rcAllocHeightfield();
    if (!solid || !rcCreateHeightfield(&rc, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        rcFreeHeightField(solid);
        rc.log(RC_LOG_ERROR, "could not make the heightfield of a tile");
        return false;
    }
    // The areas start at 0, Recast's null area, and only triangles within the slope limit are
    // marked walkable. Steeper ones are rasterized all the same, so they still block and take up
    // height.
    rcMarkWalkableTriangles(&rc, cfg.walkableSlopeAngle, src.verts.data(), nverts, tris.data(), ntris, areas.data());
    bool ok = rcRasterizeTriangles(&rc, src.verts.data(), nverts, tris.data(), areas.data(), ntris, *solid,
                                   cfg.walkableClimb);
    if (ok) {
        // This pass can turn spans walkable while the next two take walkability away. Run after
        // them, it could give back spans that the ledge or clearance test had just removed.
        rcFilterLowHangingWalkableObstacles(&rc, cfg.walkableClimb, *solid);
        rcFilterLedgeSpans(&rc, cfg.walkableHeight, cfg.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&rc, cfg.walkableHeight, *solid);
    }
    rcCompactHeightfield* chf = ok ? rcAllocCompactHeightfield() : nullptr;
    ok = chf && rcBuildCompactHeightfield(&rc, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf);
    // From here each stage runs only if the one before succeeded, while the frees sit outside
    // those tests, so the intermediate data is released on failure as well.
    rcFreeHeightField(solid);
    // Shrinks the walkable area by the agent's radius, so that later queries can treat the agent
    // as a point.
    ok = ok && rcErodeWalkableArea(&rc, cfg.walkableRadius, *chf);
    rcHeightfieldLayerSet* lset = ok ? rcAllocHeightfieldLayerSet() : nullptr;
    ok = lset && rcBuildHeightfieldLayers(&rc, *chf, cfg.borderSize, cfg.walkableHeight, *lset);
    rcFreeCompactHeightfield(chf);
    if (!ok) {
        rcFreeHeightfieldLayerSet(lset);
        rc.log(RC_LOG_ERROR, "could not build the layers of a tile");
        return false;
    }
    // Layer numbers stop at 254, the same limit that layerHeaderFits and the layer count in
    // readNavBlob enforce. Layers beyond that are left out.
    for (int i = 0; i < lset->nlayers && i < 255; ++i) {
        const rcHeightfieldLayer& layer = lset->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        // Detour calls the second grid axis y; here it is the world's z.
        header.ty = tz;
        header.tlayer = i;
        std::memcpy(header.bmin, layer.bmin, sizeof(header.bmin));
        std::memcpy(header.bmax, layer.bmax, sizeof(header.bmax));
        // The border is already stripped from a layer, so its sides equal tileSize. The settings
        // limit of 200 is what lets them fit in a byte.
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        unsigned char* data = nullptr;
        int size = 0;
        if (dtStatusFailed(dtBuildTileCacheLayer(&comp, &header, layer.heights, layer.areas, layer.cons, &data,
                                                 &size))) {
            rc.log(RC_LOG_ERROR, "could not compress a tile layer");
            // Drops this one layer and goes on, so the tile still counts as built.
            continue;
        }
        // Detour allocated the buffer, so it is copied into the set and handed back through
        // dtFree. It starts with the uncompressed header, which readNavBlob relies on to check a
        // layer without inflating it.
        out.layers.emplace_back(data, data + size);
        dtFree(data);
    }
    rcFreeHeightfieldLayerSet(lset);
    return true;
}

// Writer and reader must share this exact function: a change to either constant makes each stored
// blob fail its checksum test.
uint64_t fnv1a(std::span<const uint8_t> bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

void writeSettings(BinaryWriter& w, const NavMeshSettings& s) {
    w.writeFloat(s.agentRadius);
    w.writeFloat(s.agentHeight);
    w.writeFloat(s.agentClimb);
    w.writeFloat(s.agentSlope);
    w.writeFloat(s.cellSize);
    w.writeFloat(s.cellHeight);
    w.writeInt32(s.tileSize);
    w.writeInt32(s.maxObstacles);
}

// One read per statement keeps the order equal to writeSettings. Nothing is validated here;
// readNavBlob tests the reader and the values afterwards.
NavMeshSettings readSettings(BinaryReader& r) {
    NavMeshSettings s;
    s.agentRadius = r.readFloat();
    s.agentHeight = r.readFloat();
    s.agentClimb = r.readFloat();
    s.agentSlope = r.readFloat();
    s.cellSize = r.readFloat();
    s.cellHeight = r.readFloat();
    s.tileSize = r.readInt32();
    s.maxObstacles = r.readInt32();
    return s;
}

// Detour trusts a layer's header: a box away from its tile's place in the grid, or a usable
// region outside the layer, takes queries outside its data. Only what our own build writes passes.
bool layerHeaderFits(const dtTileCacheLayerHeader& h, const NavTileSet& set) {
    const NavMeshSettings& s = set.settings;
    if (h.magic != DT_TILECACHE_MAGIC || h.version != DT_TILECACHE_VERSION || h.tx < 0 || h.ty < 0 ||
        h.tx >= set.tilesX || h.ty >= set.tilesZ || h.tlayer < 0 || h.tlayer >= 255)
        return false;
    // The usable region is given by inclusive cell indexes, so a layer 48 cells wide allows a maxx
    // of 47 at most.
    if (h.width == 0 || h.height == 0 || h.width > s.tileSize || h.height > s.tileSize || h.minx > h.maxx ||
        h.maxx >= h.width || h.miny > h.maxy || h.maxy >= h.height || h.hmin > h.hmax)
        return false;
    // The finite tests are needed beside the ordering test, because a comparison with NaN is false
    // and would let it through.
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(h.bmin[k]) || !std::isfinite(h.bmax[k]) || h.bmin[k] > h.bmax[k]) return false;
    // The expected box is the tile without its border, give or take one cell for rounding. With
    // the default settings tile 3 must run from 36 to 48 past the origin, each within 0.25.
    const float tile = s.tileSize * s.cellSize, slack = s.cellSize;
    auto near = [&](float v, float want) { return std::abs(v - want) <= slack; };
    if (!near(h.bmin[0], set.origin.x + h.tx * tile) || !near(h.bmax[0], set.origin.x + (h.tx + 1) * tile) ||
        !near(h.bmin[2], set.origin.z + h.ty * tile) || !near(h.bmax[2], set.origin.z + (h.ty + 1) * tile))
        return false;
    // With the default settings a layer may reach 0.4 below heightMin and 1.8 + 0.4 = 2.2 above
    // heightMax.
    const float margin = 2 * s.cellHeight;
    return h.bmin[1] >= set.heightMin - margin && h.bmax[1] <= set.heightMax + s.agentHeight + margin;
}

}  // namespace

// ---- compressor and mesh process ---------------------------------------------------------------

int NavCompressor::maxCompressedSize(const int bufferSize) {
    // zlib's worst case for the given input, so a buffer of this size cannot be too small for
    // compress. A negative size counts as zero.
    return static_cast<int>(compressBound(static_cast<uLong>(std::max(0, bufferSize))));
}

dtStatus NavCompressor::compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                                 const int maxCompressedSize, int* compressedSize) {
    // zlib reads this as the capacity and overwrites it with the bytes produced. On failure
    // compressedSize is left untouched.
    uLongf n = static_cast<uLongf>(maxCompressedSize);
    if (compress2(compressed, &n, buffer, static_cast<uLong>(bufferSize), Z_BEST_SPEED) != Z_OK) return DT_FAILURE;
    *compressedSize = static_cast<int>(n);
    return DT_SUCCESS;
}

dtStatus NavCompressor::decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                                   const int maxBufferSize, int* bufferSize) {
    // The capacity bounds the output: a stream that would inflate past it makes zlib return an
    // error, which becomes DT_FAILURE.
    uLongf n = static_cast<uLongf>(maxBufferSize);
    if (uncompress(buffer, &n, compressed, static_cast<uLong>(compressedSize)) != Z_OK) return DT_FAILURE;
    *bufferSize = static_cast<int>(n);
    return DT_SUCCESS;
}

// Gives all polygons one area and one flag bit. The flag must not be zero, since a Detour query
// filter passes only polygons that share a flag with its include mask.
void NavMeshProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) {
    for (int i = 0; i < params->polyCount; ++i) {
        polyAreas[i] = 0;
        polyFlags[i] = 1;
    }
}

// ---- build -------------------------------------------------------------------------------------

bool buildNavTiles(const NavSource& src, const NavMeshSettings& s, BuildContext& ctx, NavTileSet& out) {
    out = NavTileSet{};
    out.settings = s;
    // Having no sources is a success with an empty grid; the settings are already stored in the
    // result.
    if (src.tris.empty()) return true;
    const float tcs = s.tileSize * s.cellSize;
    out.origin = src.bmin;
    // One cell of room below the lowest source and an agent's height above the highest, so that
    // the top surface has clearance inside the voxel box.
    out.heightMin = src.bmin.y - s.cellHeight;
    out.heightMax = src.bmax.y + s.agentHeight;
    // Rounded up so the last partial tile is kept: 30 units over tiles of 12 gives 3. The minimum
    // of 1 covers sources with no extent along an axis.
    out.tilesX = std::max(1, static_cast<int>(std::ceil((src.bmax.x - src.bmin.x) / tcs)));
    out.tilesZ = std::max(1, static_cast<int>(std::ceil((src.bmax.z - src.bmin.z) / tcs)));
    if (out.tilesX > kMaxTilesPerAxis || out.tilesZ > kMaxTilesPerAxis) {
        ctx.error("Navigation: the sources span " + std::to_string(out.tilesX) + " x " + std::to_string(out.tilesZ) +
                  " tiles, more than " + std::to_string(kMaxTilesPerAxis) + " a side; no mesh built");
        out.tilesX = out.tilesZ = 0;
        return false;
    }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Rounding is on the cautious side: clearance and radius go up, climb goes down. The defaults
    // give 9 cells of height, 2 of climb and 2 of radius.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = kMaxSimplificationError;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = kVertsPerPoly;
    cfg.tileSize = s.tileSize;
    cfg.borderSize = borderCells(s);
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;

    // Triangles binned by the tiles their footprint (with the border) touches.
    std::vector<std::vector<int>> bins(static_cast<size_t>(out.tilesX) * out.tilesZ);
    {
        ScopedBuildTimer timer(&ctx, "navigation: binning");
        const float margin = cfg.borderSize * cfg.cs;
        for (int t = 0; t < src.triangleCount(); ++t) {
            float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
            for (int k = 0; k < 3; ++k) {
                const float* v = &src.verts[static_cast<size_t>(src.tris[t * 3 + k]) * 3];
                lo[0] = std::min(lo[0], v[0]);
                hi[0] = std::max(hi[0], v[0]);
                lo[1] = std::min(lo[1], v[2]);
                hi[1] = std::max(hi[1], v[2]);
            }
            // Widening by the margin puts a triangle in each tile whose border it reaches. With
            // tiles of 12 and a margin of 1.25, one spanning 11 to 11.5 gives floor(0.81) = 0 and
            // floor(1.06) = 1, so it lands in both. The clamp catches triangles at the outer
            // edges, where the margin points outside the grid.
            int x0 = std::clamp(static_cast<int>(std::floor((lo[0] - margin - out.origin.x) / tcs)), 0, out.tilesX - 1);
            int x1 = std::clamp(static_cast<int>(std::floor((hi[0] + margin - out.origin.x) / tcs)), 0, out.tilesX - 1);
            int z0 = std::clamp(static_cast<int>(std::floor((lo[1] - margin - out.origin.z) / tcs)), 0, out.tilesZ - 1);
            int z1 = std::clamp(static_cast<int>(std::floor((hi[1] + margin - out.origin.z) / tcs)), 0, out.tilesZ - 1);
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x) bins[static_cast<size_t>(z) * out.tilesX + x].push_back(t);
        }
    }

    RecastContext rc(ctx);
    NavCompressor comp;
    ScopedBuildTimer timer(&ctx, "navigation: layers");
    for (int z = 0; z < out.tilesZ; ++z)
        for (int x = 0; x < out.tilesX; ++x) {
            const auto& ids = bins[static_cast<size_t>(z) * out.tilesX + x];
            if (ids.empty()) continue;
            // A tile that fails has logged its error and adds no layers; the remaining tiles are
            // still built.
            buildTile(src, ids, x, z, cfg, rc, comp, out);
        }
    return true;
}

// ---- blob --------------------------------------------------------------------------------------

std::vector<uint8_t> writeNavBlob(const NavTileSet& tiles) {
    BinaryWriter w;
    w.writeUInt32(kBlobMagic);
    w.writeUInt32(kBlobVersion);
    writeSettings(w, tiles.settings);
    w.writeUInt64(tiles.sourceChecksum);
    w.writeVector3(tiles.origin);
    w.writeFloat(tiles.heightMin);
    w.writeFloat(tiles.heightMax);
    w.writeInt32(tiles.tilesX);
    w.writeInt32(tiles.tilesZ);
    w.writeUInt32(static_cast<uint32_t>(tiles.layers.size()));
    for (const auto& layer : tiles.layers) {
        w.writeUInt32(static_cast<uint32_t>(layer.size()));
        w.writeBytes(layer);
    }
    // Hashes what has been written so far, before the checksum itself is appended. The reader
    // therefore hashes all but the last 8 bytes.
    w.writeUInt64(fnv1a(w.bytes()));
    return w.take();
}

// Checks run from integrity through header and layers to staleness, so Stale is returned only for
// a well-formed blob. On Corrupt, out may be partly filled; on Stale it is complete but belongs to
// other settings or geometry.
NavBlobCheck readNavBlob(std::span<const uint8_t> blob, uint64_t sourceChecksum, const NavMeshSettings& s,
                         NavTileSet& out, std::string& why) {
    out = NavTileSet{};
    // Room for the magic, the version and the 8-byte checksum; without it the subtractions below
    // could wrap.
    if (blob.size() < 16) {
        why = "too short";
        return NavBlobCheck::Corrupt;
    }
    BinaryReader tail(blob.subspan(blob.size() - 8));
    if (tail.readUInt64() != fnv1a(blob.first(blob.size() - 8))) {
        why = "its checksum does not match its contents";
        return NavBlobCheck::Corrupt;
    }
    BinaryReader r(blob.first(blob.size() - 8));
    if (r.readUInt32() != kBlobMagic || r.readUInt32() != kBlobVersion) {
        why = "it is not a navigation mesh of this version";
        return NavBlobCheck::Corrupt;
    }
    out.settings = readSettings(r);
    out.sourceChecksum = r.readUInt64();
    out.origin = r.readVector3();
    out.heightMin = r.readFloat();
    out.heightMax = r.readFloat();
    out.tilesX = r.readInt32();
    out.tilesZ = r.readInt32();
    uint32_t count = r.readUInt32();
    // The settings are validated before any layer is read, because layerHeaderFits computes its
    // limits from them. The grid limits come before the count test so that its product cannot be
    // negative or overflow.
    if (r.failed() || !out.settings.isValid() || !out.origin.isFinite() || !std::isfinite(out.heightMin) ||
        !std::isfinite(out.heightMax) || out.heightMin > out.heightMax || out.tilesX < 0 || out.tilesZ < 0 ||
        out.tilesX > kMaxTilesPerAxis || out.tilesZ > kMaxTilesPerAxis ||
        count > static_cast<uint32_t>(out.tilesX) * out.tilesZ * 255u) {
        why = "its header is out of range";
        return NavBlobCheck::Corrupt;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size = r.readUInt32();
        // The lower limit makes the header copy below stay inside the layer; the upper one stops a
        // false size from causing a huge allocation.
        if (r.failed() || size < sizeof(dtTileCacheLayerHeader) || size > r.remaining()) {
            why = "a layer runs past its end";
            return NavBlobCheck::Corrupt;
        }
        std::vector<uint8_t> layer;
        r.readBytes(size, layer);
        dtTileCacheLayerHeader h;
        // Copied out because the byte vector holds raw bytes, not a header object.
        std::memcpy(&h, layer.data(), sizeof(h));
        if (!layerHeaderFits(h, out)) {
            why = "a layer header is out of range";
            return NavBlobCheck::Corrupt;
        }
        out.layers.push_back(std::move(layer));
    }
    if (r.failed() || r.remaining() != 0) {
        why = "it has bytes past its layers";
        return NavBlobCheck::Corrupt;
    }
    // Compared before the source checksum so that a change of settings is reported as such and not
    // as changed geometry.
    if (!(out.settings == s)) {
        why = "it was baked with other settings";
        return NavBlobCheck::Stale;
    }
    if (out.sourceChecksum != sourceChecksum) {
        why = "the scene's geometry changed since it was baked";
        return NavBlobCheck::Stale;
    }
    return NavBlobCheck::Matches;
}

}  // namespace host
