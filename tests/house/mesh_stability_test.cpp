// The meshes a house build makes, pinned by a digest of their exact contents: the build may get
// faster, but a house must come out the same, vertex for vertex.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>

#include "HouseFixtures.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/render/Mesh.h"
#include "host/render/MeshFilter.h"
#include "house/RoomsHouse.h"

using namespace house;
using namespace house_test;

namespace {

// Running 64-bit hash. Each byte is XORed in before the multiplication, so the order of the bytes
// matters, and the unsigned overflow simply wraps. Changing the start value, the multiplier or the
// order of the fields changes every recorded digest.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void u32(uint32_t v) { bytes(&v, 4); }
    // Hashes the bit pattern, not the value: a difference in the last bit counts, and 0.0 differs
    // from -0.0.
    void f(float v) { u32(std::bit_cast<uint32_t>(v)); }
    // The length goes in first, so "ab" then "c" cannot give the same bytes as "a" then "bc".
    void text(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        bytes(s.data(), s.size());
    }
};

// Every mesh under the house, in hierarchy order: its object's name, positions, normals, first
// texture coordinates and each submesh's triangles.
uint64_t meshDigest(host::SceneObject& house, size_t& meshes) {
    Digest d;
    meshes = 0;
    for (host::MeshFilter* mf : house.getComponentsInChildren<host::MeshFilter>(true)) {
        const std::shared_ptr<host::Mesh> m = mf->sharedMesh();
        // A filter without a mesh is neither hashed nor counted.
        if (!m) continue;
        ++meshes;
        d.text(mf->sceneObject().name());
        d.u32(static_cast<uint32_t>(m->vertexCount()));
        for (const host::Vector3& v : m->vertices()) d.f(v.x), d.f(v.y), d.f(v.z);
        for (const host::Vector3& n : m->normals()) d.f(n.x), d.f(n.y), d.f(n.z);
        for (const host::Vector2& t : m->uv(0)) d.f(t.x), d.f(t.y);
        d.u32(static_cast<uint32_t>(m->subMeshCount()));
        for (int s = 0; s < m->subMeshCount(); ++s)
            for (int32_t i : m->submeshTriangles(s)) d.u32(static_cast<uint32_t>(i));
    }
    return d.h;
}

}  // namespace

TEST(HouseMeshes, KnownHousesComeOutTheSame) {
    struct Case {
        const char* name;
        HGridData grid;
        bool roof;
        uint64_t digest;
    } cases[] = {
        {"one room with a door", paint({{"#D##", "#..#", "#..#", "####"}}), false, 0xd01961add3258203},
        {"two storeys of rooms, 26 x 18", roomsHouse(26, 18, 2, 9, 6), false, 0x62c4f3ab08a170ea},
        {"three storeys under a roof, 22 x 30", roomsHouse(22, 30, 3, 10, 6), true, 0xbbfc05bbb29d043e},
        {"three storeys of 12-cell rooms, 60 x 40", roomsHouse(60, 40, 3, 12, 6), false, 0x58176f1873f872ae},
    };
    host::Log::setEchoToStderr(false);
    for (Case& c : cases) {
        // Seeding anew for each case keeps its random picks independent of the cases before it.
        host::Random::seed(7);
        // The grid is moved out of the case, so a case can be built only once.
        HouseScene s(std::move(c.grid));
        s.hg.bLastFloorIsRoof = c.roof;
        s.hg.createHouse();
        size_t meshes = 0;
        const uint64_t got = meshDigest(*s.obj, meshes);
        // With no meshes the digest would be just the start value, so an empty house is reported
        // separately.
        EXPECT_GT(meshes, 0u) << c.name;
        EXPECT_EQ(got, c.digest) << c.name << ": 0x" << std::hex << got;
    }
    host::Log::setEchoToStderr(true);
}
