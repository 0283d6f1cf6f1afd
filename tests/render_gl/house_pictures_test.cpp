// A furnished generated house drawn headless from inside a room and from the street. The PNGs are
// kept under the build folder (artefacts/) for a person to look at.
#include <gtest/gtest.h>

#include <set>

#include "Artefacts.h"
#include "RenderFixture.h"
#include "geometry/Material.h"
#include "host/core/Files.h"
#include "host/core/Random.h"
#include "house/FurnitureList.h"
#include "house/HouseGrid.h"

using namespace host;
using namespace house;

namespace {

// Lays out a two-room house as rows of characters, turns them into grid cells, has HouseGrid build
// and furnish it, and photographs it from two places. The fixture does all the building in its
// constructor, in a fixed order: random seed, light, materials and furniture, then plan, styles
// and room markers, and createHouse() only after those. The test then checks how many pieces were
// placed and how many distinct colours each picture holds, which a blank or single-coloured frame
// would fail.
geom::MaterialPtr colour(const char* name, Color c) {
    auto m = Material::create("Standard");
    m->setName(name);
    m->setColor(c);
    return geom::wrapMaterial(m);
}

// Distinct colours in the picture, each channel rounded to 32 levels.
size_t colours(const RgbaImage& img) {
    std::set<int> seen;
    // Every second pixel in both directions is enough for a count and costs a quarter of the work.
    for (int y = 0; y < img.height; y += 2)
        for (int x = 0; x < img.width; x += 2) {
            const Color32 p = img.pixel(x, y);
            // Dividing by 8 leaves 0 to 31, five bits a channel, packed side by side so that no
            // two colours share a key: (200, 100, 50) becomes 25, 12 and 6, giving 25990.
            seen.insert((p.r / 8) << 10 | (p.g / 8) << 5 | (p.b / 8));
        }
    return seen.size();
}

// Two rooms, a living room and a kitchen, with hinged doors (the inner one open), framed
// windows with bars and glass, on a 8.2 x 4.2 m plan.
struct HousePictures : RenderFixture {
    HouseGrid* hg = nullptr;
    HousePictures() : RenderFixture(320, 180) {
        // A fixed seed, set before anything is generated, keeps random choices the same from run
        // to run.
        host::Random::seed(11);
        RenderSettings::setAmbientMode(AmbientMode::Flat);
        RenderSettings::setAmbientSkyColor({0.55f, 0.55f, 0.55f, 1});
        Light& sun = world.createObject("Sun")->addComponent<Light>();
        sun.transform().setRotation(Quaternion::euler(50, 30, 0));

        auto& mats = world.createObject("TestHouseMaterials")->addComponent<TestHouseMaterials>();
        mats.bricks1 = colour("Bricks", {0.62f, 0.3f, 0.22f, 1});
        mats.woodenFloor = colour("WoodenFloor", {0.5f, 0.34f, 0.2f, 1});
        mats.ceiling = colour("Ceiling", {0.9f, 0.9f, 0.88f, 1});
        mats.tapestry = colour("Tapestry", {0.75f, 0.7f, 0.5f, 1});
        mats.socket = colour("Socket", {0.95f, 0.95f, 0.95f, 1});
        mats.white = colour("White", {1, 1, 1, 1});
        mats.black = colour("Black", {0.05f, 0.05f, 0.05f, 1});
        mats.entranceDoorMaterials = {colour("Door", {0.3f, 0.18f, 0.1f, 1})};
        mats.glassMaterials = {colour("Glass", {0.6f, 0.8f, 0.95f, 1})};
        mats.concreteMats = {colour("Concrete", {0.6f, 0.6f, 0.6f, 1})};
        StandInFurniture::fill(world.createObject("Furniture")->addComponent<FurnitureList>());

        // 41 by 21 cells for 8.2 x 4.2 m makes a cell 0.2 m. Column 20 is the wall between the
        // rooms.
        std::vector<std::string> rows(21, std::string(41, '.'));
        for (int y = 0; y < 21; ++y) rows[y][0] = rows[y][40] = rows[y][20] = '#';
        for (int x = 0; x < 41; ++x) rows[0][x] = rows[20][x] = '#';
        // Openings overwrite wall cells, so they must come after the walls. Five cells make a door
        // 1 m wide, and eight make a window of 1.6 m.
        for (int y = 8; y < 13; ++y) rows[y][20] = 'D';
        for (int x = 5; x < 10; ++x) rows[20][x] = 'D';
        for (int x = 26; x < 34; ++x) rows[20][x] = 'W';
        for (int y = 6; y < 14; ++y) rows[y][0] = 'W';
        HGridData g(41, 21, 1);
        // The text is indexed row first, while the grid takes x first.
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 41; ++x)
                g.set(x, y, 0,
                      rows[y][x] == '#'   ? GridCellType::Wall
                      : rows[y][x] == 'D' ? GridCellType::Door
                      : rows[y][x] == 'W' ? GridCellType::Window
                                          : GridCellType::Empty);
        SceneObject* house = world.createObject("House");
        auto& settings = house->addComponent<HouseGridSettings>();
        settings.defaultStyleDoors.baseType = WindowType::FrameExceptDown_Door;
        settings.defaultStyleWindows.baseType = WindowType::FrameExceptDownAndWindowsil;
        settings.defaultStyleWindows.fillType = WindowFillType::Cross_Half;
        settings.defaultStyleWindows.bAddGlass = true;
        // The markers sit at x = 2 and x = 6, one on either side of the inner wall at about 4 m,
        // and are in place as children of the house before it is created.
        for (auto [type, x] : {std::pair{RoomType::LivingRoom, 2.0f}, std::pair{RoomType::Kitchen, 6.0f}}) {
            SceneObject* m = world.createObject("Room");
            m->transform().setParent(&house->transform());
            m->transform().setLocalPosition({x, 0.5f, 2.0f});
            m->addComponent<RoomDef>().type = type;
        }
        hg = &house->addComponent<HouseGrid>();
        hg->grid = g;
        hg->createHouse();
        // Doors exist only after createHouse(). The entrance lies between about 1 and 2 m and the
        // inner door at about 4 m, so the test against 3 picks the inner one.
        for (Door* d : house->getComponentsInChildren<Door>())
            if (d->transform().localPosition().x > 3) d->transform().setLocalRotation(Quaternion::euler(0, 75, 0));
    }
    // Runs before the base fixture's destructor, so the back end is detached while the world still
    // exists.
    ~HousePictures() override { RenderSystem::attach(nullptr, false); }

    RgbaImage picture(Vector3 from, Vector3 at, const char* file) {
        Camera& cam = camera(from, at);
        // The indoor camera stands close to the walls, and a larger near distance could cut into
        // what is beside it.
        cam.setNearClipPlane(0.05f);
        RgbaImage img = draw();
        EXPECT_TRUE(writePng(artefact(file), img)) << file;
        // Destroyed at once, so the first camera is gone when the second picture is drawn.
        world.destroyNow(&cam.sceneObject());
        return img;
    }
};

TEST_F(HousePictures, FurnishedInteriorAndTheStreetFront) {
    ASSERT_TRUE(expectGl()) << "headless GL is installed here";
    size_t pieces = 0;
    for (const auto& r : hg->hRooms) pieces += r->furniture.size();
    EXPECT_GE(pieces, 4u);
    // The view runs from a corner of the living room and crosses the inner wall at about z = 2.45,
    // within the doorway from 1.6 to 2.6, so the kitchen shows through the open door.
    const RgbaImage inside = picture({0.6f, 1.6f, 0.6f}, {5.0f, 0.6f, 3.0f}, "house_interior.png");
    // Seen from beyond the z = 4.2 side, which holds the entrance and the kitchen window.
    const RgbaImage outside = picture({7.5f, 1.8f, 7.5f}, {3.0f, 1.0f, 4.2f}, "house_exterior.png");
    EXPECT_GT(colours(inside), 12u) << "walls, floor, ceiling and furniture in their own colours";
    EXPECT_GT(colours(outside), 6u);
}

}  // namespace
