// The item icons: each kind's stand-in model drawn alone by the icon renderer into a square picture
// with a see-through background, as the inventory, shop, workbench and building panel show it; the
// shop's house and the traders' cart drawn the same way; and the grid cells' background.
#include <algorithm>
#include <cstdio>

#include "app/StandIns.h"
#include "foundation/StandInShape.h"
#include "host/core/Files.h"
#include "host/core/World.h"
#include "host/render/Lighting.h"
#include "host/render/RenderSystem.h"
#include "items/StandInItem.h"
#include "tools/MyScreenshotMaker.h"

namespace standins {

using namespace host;

std::vector<ItemType> iconKinds() {
    std::vector<ItemType> kinds;
    for (int v = 0; v < ItemTypeCount; ++v)
        if (ItemType t = ItemType(v); t != ItemType::None && t != ItemType::Empty) kinds.push_back(t);
    return kinds;
}

namespace {

// A part of a stand-in built from the host's shapes: a child of `root` at `pos` with `scale`.
void shape(SceneObject& root, PrimitiveType type, Vector3 pos, Vector3 scale, Color tint, Vector3 euler = {}) {
    SceneObject* o = World::current()->createObject("Part");
    o->setActive(false);  // it wakes with its shape and tint set
    o->transform().setParent(&root.transform(), false);
    o->transform().setLocalPosition(pos);
    o->transform().setLocalEulerAngles(euler);
    o->transform().setLocalScale(scale);
    StandInShape& s = o->addComponent<StandInShape>();
    s.shape = type;
    s.tint = tint;
    o->setActive(true);
}

// The shop's free rows and the traders' mark: a small house and a shopping cart.
void house(SceneObject& o) {
    shape(o, PrimitiveType::Cube, {0, 0.5f, 0}, {1.2f, 1, 1}, {0.85f, 0.78f, 0.6f, 1});
    shape(o, PrimitiveType::Cube, {-0.32f, 1.2f, 0}, {0.78f, 0.08f, 1.1f}, {0.7f, 0.18f, 0.12f, 1}, {0, 0, 40});
    shape(o, PrimitiveType::Cube, {0.32f, 1.2f, 0}, {0.78f, 0.08f, 1.1f}, {0.7f, 0.18f, 0.12f, 1}, {0, 0, -40});
    shape(o, PrimitiveType::Cube, {0, 0.32f, -0.5f}, {0.3f, 0.64f, 0.04f}, {0.4f, 0.25f, 0.12f, 1});
    shape(o, PrimitiveType::Cube, {0.35f, 0.6f, -0.5f}, {0.25f, 0.25f, 0.04f}, {0.55f, 0.75f, 0.9f, 1});
}

void cart(SceneObject& o) {
    const Color metal{0.6f, 0.62f, 0.66f, 1}, rubber{0.1f, 0.1f, 0.1f, 1};
    shape(o, PrimitiveType::Cube, {0, 0.55f, 0}, {1, 0.5f, 0.6f}, metal, {0, 0, -8});
    shape(o, PrimitiveType::Cube, {0.62f, 0.9f, 0}, {0.35f, 0.06f, 0.06f}, metal, {0, 0, 30});
    for (float x : {-0.35f, 0.35f})
        for (float z : {-0.25f, 0.25f}) shape(o, PrimitiveType::Cylinder, {x, 0.12f, z}, {0.22f, 0.04f, 0.22f}, rubber, {90, 0, 0});
}

// The grid cell's background: dark, with a lighter edge, so free cells read as empty places.
RgbaImage cellPicture() {
    RgbaImage img;
    const int n = 32;
    img.resize(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            int edge = std::min({x, y, n - 1 - x, n - 1 - y});
            img.setPixel(x, y, edge < 2 ? Color32{120, 138, 156, 255} : Color32{34, 44, 54, 235});
        }
    return img;
}

}  // namespace

bool writeItemIcons(const std::string& root) {
    World world;
    RenderSystem::attach(RenderBackends::createHeadless(), false);
    struct Detach {
        ~Detach() { RenderSystem::attach(nullptr, false); }
    } detach;
    if (!RenderSystem::backend() || RenderSystem::backend()->isNull()) {
        std::fprintf(stderr, "ashgrove-standins: nothing can draw here (no EGL or OSMesa): the item icons are left as they are\n");
        return false;
    }
    RenderSettings::setAmbientMode(AmbientMode::Flat);
    RenderSettings::setAmbientSkyColor({0.5f, 0.5f, 0.52f, 1});
    SceneObject* sun = world.createObject("Sun");
    sun->transform().setRotation(Quaternion::euler({40, -120, 0}));  // from above, behind the viewer's right
    sun->addComponent<Light>().setIntensity(0.9f);

    bool ok = Files::createFolders(root + "/icons");
    for (ItemType t : iconKinds()) {
        const ItemStandInModel& m = StandInItem::modelFor(t);
        SceneObject* o = world.createObject("Icon_" + enumName(t));
        StandInItem::buildOn(*o, t);
        // As laid out in the hand, and a tool or blade leaning so it fills the square corner to corner.
        Quaternion lean = m.hasTip ? Quaternion::euler({45, 0, 0}) : Quaternion::identity();
        o->transform().setRotation(lean * m.held.inverse());
        RgbaImage img;
        // Seen from its right, a little from above and ahead: a gun in profile, muzzle to the right.
        if (!NewIconRenderer::renderIcon(*o, {-1, -0.45f, -0.3f}, kIconSize, img) ||
            !writePng(root + "/icons/" + enumName(t) + ".png", img)) {
            std::fprintf(stderr, "ashgrove-standins: cannot draw the icon of %s\n", enumName(t).c_str());
            ok = false;
        }
        world.destroyNow(o);
    }
    const std::pair<const char*, void (*)(SceneObject&)> marks[] = {{"House", house}, {"ShoppingCart", cart}};
    for (const auto& [name, build] : marks) {
        SceneObject* o = world.createObject(name);
        build(*o);
        RgbaImage img;
        if (!NewIconRenderer::renderIcon(*o, {-0.6f, -0.4f, 1}, kIconSize, img) ||
            !writePng(root + "/icons/" + name + ".png", img)) {
            std::fprintf(stderr, "ashgrove-standins: cannot draw the icon %s\n", name);
            ok = false;
        }
        world.destroyNow(o);
    }
    ok &= writePng(root + "/icons/ui_cell.png", cellPicture());
    return ok;
}

}  // namespace standins
