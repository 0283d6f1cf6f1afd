// The item icons: each kind's stand-in model drawn alone by the icon renderer into a square picture
// with a see-through background, as the inventory, shop, workbench and building panel show it.
#include <cstdio>

#include "app/StandIns.h"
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
    return ok;
}

}  // namespace standins
