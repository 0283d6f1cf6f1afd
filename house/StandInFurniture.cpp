// Stand-in furniture of our own: each template is one mesh of coloured boxes and cylinders, its
// pivot on the floor under the middle of its footprint, its back towards -Z (it faces +Z).
#include <cmath>
#include <functional>
#include <string>

#include "geometry/dVec.h"
#include "host/math/Mathf.h"
#include "host/core/World.h"
#include "host/render/Material.h"
#include "house/FurnitureList.h"
#include "procmesh/ProceduralGeneratorLibrary.h"

namespace house {

HOST_REGISTER(FurnitureList)
HOST_REGISTER(StandInFurniture)

using host::Color;
using host::Vector3;

namespace {

// One template being built: one submesh per colour.
class Piece {
public:
    explicit Piece(std::string name) : m_name(std::move(name)) {}

    // Starts a new submesh that takes all shapes added until the next call, so it has to come
    // before a piece's first shape. Each call adds one entry to mats and one to m_materials, which
    // keeps the two lists in step; make() hands the materials over in that order.
    Piece& colour(Color c) {
        m_gen.mats.emplace_back();
        m_gen.curSubmesh = static_cast<int32_t>(m_gen.mats.size()) - 1;
        auto m = host::Material::create("Standard");
        m->setName(m_name + "_" + std::to_string(m_gen.curSubmesh));
        m->setColor(c);
        m_materials.push_back(std::move(m));
        return *this;
    }

    // Axis-aligned box, faces outward.
    Piece& box(Vector3 lo, Vector3 hi) {
        // Corners 0 to 3 go round the bottom and 4 to 7 round the top, so corner i + 4 stands
        // above corner i.
        const Vector3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
                              {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
        // Top, bottom, -Z, +Z, +X, -X. In each row the cross product of the first two edges points
        // out of the box; reversing a row would turn that face inward.
        static constexpr int faces[6][4] = {{4, 7, 6, 5}, {0, 1, 2, 3}, {0, 4, 5, 1},
                                            {2, 6, 7, 3}, {1, 5, 6, 2}, {3, 7, 4, 0}};
        for (const auto& f : faces) m_gen.addQuad(p[f[0]], p[f[1]], p[f[2]], p[f[3]]);
        return *this;
    }
    // Box by centre of its bottom face and size.
    Piece& block(float x, float y, float z, float sx, float sy, float sz) {
        // y is the underside, not the middle, so a part is stacked by passing the top height of
        // the one below.
        return box({x - sx / 2, y, z - sz / 2}, {x + sx / 2, y + sy, z + sz / 2});
    }
    // Thin rods (a lamp cord, a handle) go without end caps: their cap edges would be shorter than
    // the mesh builder keeps, and nobody sees the end of a cord.
    Piece& cylinder(Vector3 a, Vector3 b, float radius, int corners = 12) {
        // Length of one side of the regular polygon with this radius. With 6 corners it equals the
        // radius, so a 0.01 rod has sides of 0.01; with 12 corners and radius 0.2 it is about
        // 0.104. The threshold is a squared length, hence side * side.
        const float side = 2.0f * radius * std::sin(host::mathf::PI / static_cast<float>(corners));
        const bool caps = side * side >= procmesh::MeshData::DegenerateEdgeSq;
        m_gen.addBeamFromTo(geom::dVec3(a), geom::dVec3(b), corners, radius, caps);
        return *this;
    }

    // Passes on a null from GenerateObject, so callers have to expect one.
    host::SceneObject* make(host::Transform& under) {
        host::SceneObject* o = m_gen.GenerateObject(m_name, m_materials, false);
        if (o) o->transform().setParent(&under, false);
        return o;
    }

private:
    std::string m_name;
    procmesh::ProceduralGeneratorLibrary m_gen;
    std::vector<std::shared_ptr<host::Material>> m_materials;
};

const Color kWood{0.55f, 0.36f, 0.2f, 1}, kDarkWood{0.35f, 0.22f, 0.12f, 1}, kWhite{0.92f, 0.92f, 0.9f, 1},
    kSteel{0.62f, 0.64f, 0.66f, 1}, kBlack{0.08f, 0.08f, 0.08f, 1}, kFabric{0.3f, 0.38f, 0.55f, 1},
    kRed{0.7f, 0.15f, 0.12f, 1}, kBlue{0.15f, 0.3f, 0.7f, 1}, kGreen{0.3f, 0.5f, 0.3f, 1},
    kLampShade{0.95f, 0.85f, 0.6f, 1};

// h is the height of the upper surface: with h = 0.75 the top fills 0.71 to 0.75 and the legs end
// at 0.71. Leg centres sit 0.05 in from the edges, so a width of 1.2 puts them at x = -0.55 and
// 0.55. Leaves the dark wood submesh current.
void table(Piece& p, float w, float d, float h) {
    p.colour(kWood).block(0, h - 0.04f, 0, w, 0.04f, d).colour(kDarkWood);
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) p.block(sx * (w / 2 - 0.05f), 0, sz * (d / 2 - 0.05f), 0.05f, h - 0.04f, 0.05f);
}

// x and z give the seat's centre. Each call opens a submesh of its own, even when the current
// colour is already dark wood.
void chair(Piece& p, float x, float z, bool backAtMinusZ) {
    p.colour(kDarkWood).block(x, 0.42f, z, 0.42f, 0.04f, 0.42f);
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) p.block(x + sx * 0.18f, 0, z + sz * 0.18f, 0.04f, 0.42f, 0.04f);
    // The back is 0.04 thick, so a centre 0.19 out puts its outer face at 0.21, flush with the
    // edge of the 0.42 seat.
    const float bz = backAtMinusZ ? z - 0.19f : z + 0.19f;
    p.block(x, 0.46f, bz, 0.42f, 0.45f, 0.04f);
}

// The door is a panel 0.01 thick laid on the front face, from d / 2 to d / 2 + 0.01, and so
// extends past the given depth. It stays 0.02 clear of each side and 0.05 clear of top and bottom.
// The door colour stays current for whatever is added next.
void cabinetBody(Piece& p, float w, float d, float h, Color body, Color door) {
    p.colour(body).block(0, 0, 0, w, h, d).colour(door).block(0, 0.05f, d / 2 + 0.005f, w - 0.04f, h - 0.1f, 0.01f);
}

using Build = std::function<void(Piece&)>;

host::SceneObject* make(host::Transform& under, const std::string& name, const Build& build) {
    Piece p(name);
    build(p);
    return p.make(under);
}

}  // namespace

void FurnitureList::describe(host::TypeBuilder<FurnitureList>& t) {
    t.field("def_ceilingLamps", &FurnitureList::def_ceilingLamps)
        .field("bathroomToiletPrefabs", &FurnitureList::bathroomToiletPrefabs)
        .field("bathroomSinkPrefabs", &FurnitureList::bathroomSinkPrefabs)
        .field("tvSetupPrefabs", &FurnitureList::tvSetupPrefabs)
        .field("centerTables", &FurnitureList::centerTables)
        .field("cabinets", &FurnitureList::cabinets)
        .field("fridges", &FurnitureList::fridges)
        .field("washingMachines", &FurnitureList::washingMachines)
        .field("bed", &FurnitureList::bed)
        .field("sofa", &FurnitureList::sofa)
        .field("desk", &FurnitureList::desk)
        .field("industrialSink", &FurnitureList::industrialSink)
        .field("bathtub", &FurnitureList::bathtub)
        .field("simplestBookshelf", &FurnitureList::simplestBookshelf)
        .field("lockers", &FurnitureList::lockers)
        .field("officeDesk", &FurnitureList::officeDesk)
        .field("fillingCabinet", &FurnitureList::fillingCabinet)
        .field("vendingMachineSnacks", &FurnitureList::vendingMachineSnacks)
        .field("vendingMachineDrinks", &FurnitureList::vendingMachineDrinks)
        .field("oldArmchairs", &FurnitureList::oldArmchairs)
        .field("officeDeskSetups", &FurnitureList::officeDeskSetups);
}

// Does nothing when no FurnitureList is found.
void StandInFurniture::awake() {
    if (FurnitureList* list = getComponent<FurnitureList>()) fill(*list);
}

// Fills only what is still empty, so templates already set in the list are kept. Without a current
// world the list stays as it was.
void StandInFurniture::fill(FurnitureList& list) {
    host::World* world = host::World::current();
    if (!world) return;
    host::SceneObject* root = world->createObject("FurnitureTemplates");
    // Switched off before any template is attached, so they all hang under an inactive root from
    // the start.
    root->setActive(false);
    host::Transform& under = root->transform();
    auto one = [&](FurnitureList::Template& slot, const std::string& name, const Build& b) {
        if (!slot) slot = make(under, name, b);
    };
    // A list with even one entry is left alone, not topped up. Pieces that could not be made are
    // left out, so no null entry is added.
    auto many = [&](FurnitureList::Templates& slot, std::initializer_list<std::pair<std::string, Build>> pieces) {
        if (!slot.empty()) return;
        for (const auto& [name, b] : pieces)
            if (host::SceneObject* o = make(under, name, b)) slot.emplace_back(o);
    };

    many(list.def_ceilingLamps,
         {{"CeilingLamp", [](Piece& p) {
               // The lamp's origin is its upper end, unlike the pieces that stand on the floor:
               // the cord runs down from 0 to -0.4 and the shade from there to -0.6.
               p.colour(kBlack).cylinder({0, 0, 0}, {0, -0.4f, 0}, 0.01f, 6);
               p.colour(kLampShade).cylinder({0, -0.4f, 0}, {0, -0.6f, 0}, 0.2f);
           }}});
    many(list.bathroomToiletPrefabs, {{"Toilet", [](Piece& p) {
                                           // The bowl reaches from z = -0.2 to 0.3 and the tank,
                                           // standing on its top at 0.4, from -0.25 to -0.09.
                                           p.colour(kWhite).block(0, 0, 0.05f, 0.36f, 0.4f, 0.5f);
                                           p.block(0, 0.4f, -0.17f, 0.4f, 0.4f, 0.16f);
                                       }}});
    many(list.bathroomSinkPrefabs, {{"BathroomSink", [](Piece& p) {
                                         p.colour(kWhite).block(0, 0, -0.05f, 0.15f, 0.8f, 0.15f);
                                         p.block(0, 0.8f, 0, 0.55f, 0.12f, 0.42f);
                                         p.colour(kSteel).cylinder({0, 0.92f, -0.14f}, {0, 1.0f, -0.14f}, 0.02f, 6);
                                     }}});
    many(list.tvSetupPrefabs, {{"TVSetup", [](Piece& p) {
                                    // The stand is 0.5 high, which is where the screen begins;
                                    // changing one means changing the other.
                                    cabinetBody(p, 1.2f, 0.45f, 0.5f, kDarkWood, kWood);
                                    p.colour(kBlack).block(0, 0.5f, -0.05f, 1.0f, 0.6f, 0.08f);
                                }}});
    many(list.centerTables, {{"TableWithChairs", [](Piece& p) {
                                  table(p, 1.2f, 0.8f, 0.75f);
                                  // The table edge is at z = 0.4 and this seat starts at 0.44,
                                  // leaving a gap of 0.04. Both chairs have their backs on the
                                  // outer side and so face the table.
                                  chair(p, 0, -0.65f, true);
                                  chair(p, 0, 0.65f, false);
                              }}});
    many(list.cabinets, {{"Cabinet", [](Piece& p) { cabinetBody(p, 0.8f, 0.45f, 1.8f, kWood, kDarkWood); }},
                         {"LowCabinet", [](Piece& p) { cabinetBody(p, 1.0f, 0.45f, 0.9f, kDarkWood, kWood); }}});
    many(list.fridges, {{"Fridge", [](Piece& p) {
                             cabinetBody(p, 0.6f, 0.65f, 1.8f, kWhite, kWhite);
                             // The handle spans z = 0.325 to 0.355 and the door's front is at
                             // 0.335, so 0.02 of it stands out.
                             p.colour(kSteel).block(0.22f, 1.0f, 0.34f, 0.03f, 0.4f, 0.03f);
                         }}});
    many(list.washingMachines, {{"WashingMachine", [](Piece& p) {
                                     p.colour(kWhite).block(0, 0, 0, 0.6f, 0.85f, 0.6f);
                                     // The axis runs along Z, making a flat disc that starts on
                                     // the body's front face at z = 0.3.
                                     p.colour(kBlack).cylinder({0, 0.45f, 0.3f}, {0, 0.45f, 0.32f}, 0.2f);
                                 }}});
    one(list.bed, "Bed", [](Piece& p) {
        // The headboard spans z = -1.0 to -0.94, its back flush with the frame.
        p.colour(kDarkWood).block(0, 0, 0, 1.5f, 0.3f, 2.0f).block(0, 0, -0.97f, 1.5f, 0.9f, 0.06f);
        p.colour(kWhite).block(0, 0.3f, 0.05f, 1.4f, 0.2f, 1.85f);
        // The cover lies on the mattress top at 0.5 and starts at z = -0.45, leaving the head end
        // of the mattress, from -0.875, bare.
        p.colour(kFabric).block(0, 0.5f, 0.2f, 1.4f, 0.04f, 1.3f);
    });
    one(list.sofa, "Sofa", [](Piece& p) {
        p.colour(kFabric).block(0, 0, 0, 1.9f, 0.42f, 0.85f).block(0, 0.42f, -0.33f, 1.9f, 0.45f, 0.2f);
        // Armrests end at x = 0.95, flush with the 1.9 wide body, and run from just ahead of the
        // backrest to the front edge at z = 0.425.
        p.block(-0.87f, 0.42f, 0.1f, 0.16f, 0.2f, 0.65f).block(0.87f, 0.42f, 0.1f, 0.16f, 0.2f, 0.65f);
    });
    one(list.desk, "Desk", [](Piece& p) { table(p, 1.2f, 0.6f, 0.75f); });
    one(list.industrialSink, "KitchenSink", [](Piece& p) {
        cabinetBody(p, 1.2f, 0.6f, 0.88f, kWhite, kWood);
        // The worktop brings the 0.88 cabinet to 0.92, where the tap starts; the tap shares the
        // steel submesh.
        p.colour(kSteel).block(0, 0.88f, 0, 1.2f, 0.04f, 0.6f);
        p.cylinder({0, 0.92f, -0.22f}, {0, 1.15f, -0.22f}, 0.02f, 6);
    });
    one(list.bathtub, "Bathtub", [](Piece& p) {
        p.colour(kWhite).block(0, 0, 0, 1.6f, 0.55f, 0.75f);
        p.colour(kSteel).cylinder({0.7f, 0.55f, -0.3f}, {0.7f, 0.7f, -0.3f}, 0.02f, 6);
    });
    one(list.simplestBookshelf, "Bookshelf", [](Piece& p) {
        p.colour(kWood).block(0, 0, 0, 0.9f, 1.9f, 0.3f);
        // The shelf body is a solid block with its front at z = 0.15. The books reach 0.16, so
        // only their front 0.01 shows.
        p.colour(kRed).block(-0.2f, 0.3f, 0.1f, 0.4f, 0.28f, 0.12f);
        p.colour(kBlue).block(0.15f, 0.95f, 0.1f, 0.5f, 0.28f, 0.12f);
    });
    many(list.lockers, {{"Locker", [](Piece& p) { cabinetBody(p, 0.4f, 0.5f, 1.9f, kSteel, kGreen); }},
                        {"DoubleLocker", [](Piece& p) { cabinetBody(p, 0.8f, 0.5f, 1.9f, kSteel, kBlue); }}});
    one(list.officeDesk, "OfficeDesk", [](Piece& p) { table(p, 1.6f, 0.8f, 0.75f); });
    one(list.fillingCabinet, "FilingCabinet", [](Piece& p) {
        cabinetBody(p, 0.45f, 0.6f, 1.3f, kSteel, kSteel);
        p.colour(kBlack);
        // Each handle spans z = 0.30 to 0.32 against a door front at 0.31, so half its depth
        // stands out.
        for (float y : {0.3f, 0.7f, 1.1f}) p.block(0, y, 0.31f, 0.12f, 0.03f, 0.02f);
    });
    one(list.vendingMachineSnacks, "SnackMachine", [](Piece& p) {
        cabinetBody(p, 0.9f, 0.8f, 1.8f, kRed, kBlack);
    });
    one(list.vendingMachineDrinks, "DrinksMachine", [](Piece& p) {
        cabinetBody(p, 0.9f, 0.8f, 1.8f, kBlue, kWhite);
    });
    many(list.oldArmchairs, {{"Armchair", [](Piece& p) {
                                  // The backrest starts on the seat at 0.42 and ends flush with
                                  // the body's rear at z = -0.4.
                                  p.colour(kRed).block(0, 0, 0, 0.85f, 0.42f, 0.8f).block(0, 0.42f, -0.3f, 0.85f, 0.5f, 0.2f);
                              }}});
    many(list.officeDeskSetups, {{"OfficeDeskSetup", [](Piece& p) {
                                      table(p, 1.4f, 0.7f, 0.75f);
                                      p.colour(kBlack).block(0, 0.75f, -0.2f, 0.55f, 0.38f, 0.05f);
                                      // The desk's front edge is at z = 0.35 and the seat starts
                                      // at 0.34, slightly under the top. The back is on the +Z
                                      // side, so the chair faces the desk and the screen.
                                      chair(p, 0, 0.55f, false);
                                  }}});
}

}  // namespace house
