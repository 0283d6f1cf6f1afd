// The player over flat ground with the inventory screen, the building panel and the message box,
// a hammer and a few buildable templates: a wall (2 x 2 x 0.2 m, its origin at the bottom centre),
// a floor tile (2 x 0.2 x 2 m) and a ladder, each costing wood. The camera is aimed at points.
#pragma once

#include <cmath>

#include "PlayerFixture.h"
#include "foundation/LoadableObject.h"
#include "host/render/Material.h"
#include "host/render/MeshFilter.h"
#include "host/render/Primitives.h"
#include "host/render/Renderer.h"
#include "items/Buildable.h"
#include "items/Colorizer.h"
#include "ui/inventory/UIBuilding.h"
#include "ui/inventory/UICanvasGridInventories.h"

struct BuildWorld : PlayerWorld {
    std::shared_ptr<host::Material> wood = host::Material::create("Mobile/Diffuse");
    ViewWeapon* hammer = nullptr;
    int buildableLayer = host::LayerMask::nameToLayer("Buildable");

    BuildWorld() {
        box("Ground", {0, -0.5f, 0}, {100, 1, 100});
        addTemplate(ItemType::Wood, WPAnimGroup::SMG, 1, 500);
        addTemplate(ItemType::WP_Hammer, WPAnimGroup::Axe, 1, 1);
        loadModule("Module_MessageBox");
        loadModule("Module_UI_Inventory");
        PrefabCachingSystem::makeSureItExists();
        Buildable::prefabs.clear();
        buildableTemplate(SharedPrefabCode::Buildable_WoodenWall, "Wooden wall", {2, 2, 0.2f}, 4);
        buildableTemplate(SharedPrefabCode::Buildable_WoodenFloor, "Wooden floor", {2, 0.2f, 2}, 3);
        buildableTemplate(SharedPrefabCode::Buildable_WoodenLadder, "Wooden ladder", {0.8f, 2, 0.1f}, 2);
        makePlayer({0, 0, 0});
        frames(2);
    }
    ~BuildWorld() override { Buildable::prefabs.clear(); }

    host::SceneObject* buildableObject(SharedPrefabCode code, const std::string& name, host::Vector3 size) {
        host::SceneObject* o = world.createObject(name);
        o->setLayer(buildableLayer);
        auto& c = o->addComponent<host::BoxCollider>();
        c.setSize(size);
        c.setCenter({0, size.y * 0.5f, 0});
        o->addComponent<host::MeshFilter>().setSharedMesh(host::primitiveMesh(host::PrimitiveType::Cube));
        o->addComponent<host::MeshRenderer>().setSharedMaterial(wood);
        Buildable& b = o->addComponent<Buildable>();
        b.code = code;
        b.uiName = name;
        return o;
    }
    void buildableTemplate(SharedPrefabCode code, const std::string& name, host::Vector3 size, int woodCost) {
        host::SceneObject* o = buildableObject(code, name, size);
        o->getComponent<Buildable>()->reqs = {{ItemType::Wood, woodCost}};
        PrefabCachingSystem::makeSurePrefabIsCached_bySceneObject(o, code);
        host::destroy(o);
    }
    // A building already standing, as one placed earlier.
    Buildable* placed(SharedPrefabCode code, host::Vector3 at, float yaw = 0) {
        host::SceneObject* pfb = PrefabCachingSystem::findPrefabForCode(code);
        host::SceneObject* o = host::instantiate(*pfb, at, host::Quaternion::euler(0, yaw, 0));
        o->setActive(true);
        return o->getComponent<Buildable>();
    }

    void giveWood(int n) { player->giveWeapon(ItemType::Wood, n); }
    // `count` items of a kind put on the ground one at a time, in the inventory and in hand.
    ViewWeapon* holdPlaceOnGroundItems(ItemType kind, int count) {
        addTemplate(kind, WPAnimGroup::PlaceOnGround, 1, 10);
        ViewWeapon* items = wm->instantiateWeaponByType(kind);
        items->curClipSize = count;
        EXPECT_TRUE(UICanvasGridInventories::Singleton->addToPlayerInv(items));
        player->activateWeapon(items);
        frames(4);
        return items;
    }
    int woodHeld() const { return UICanvasGridInventories::safeCountAmmo(ItemType::Wood); }
    void takeHammer() {
        hammer = wm->instantiateWeaponByType(ItemType::WP_Hammer);
        player->activateWeapon(hammer);
        frames(2);
    }
    // Turns the view until the screen centre looks at `target`, and lets the preview follow. The
    // camera sits off the look pivot and the held item tilts the view, so the turn is corrected by
    // what the camera's ray actually shows.
    void aimAt(host::Vector3 target) {
        auto yawPitch = [](host::Vector3 d) {
            d = d.normalized();
            return std::pair{std::atan2(d.x, d.z) * host::mathf::Rad2Deg, -std::asin(d.y) * host::mathf::Rad2Deg};
        };
        auto [yaw, pitch] = yawPitch(target - cam->transform().position());
        player->camYaw = yaw;
        player->camPitch = pitch;
        frames(2);
        for (int i = 0; i < 6; ++i) {
            host::Ray r = cam->viewportPointToRay(TestVMAnim::halves);
            auto [wantYaw, wantPitch] = yawPitch(target - r.origin);
            auto [gotYaw, gotPitch] = yawPitch(r.direction);
            player->camYaw += wantYaw - gotYaw;
            player->camPitch += wantPitch - gotPitch;
            frames(2);
        }
    }
    Buildable* preview() const { return player->creatingBuildable.get(); }
    static bool isTinted(host::SceneObject& o, host::Color c) {
        auto* r = o.getComponent<host::MeshRenderer>();
        return r && r->sharedMaterial() && r->sharedMaterial()->color() == c &&
               Colorizer::decolorizeMat(r->sharedMaterial()) != r->sharedMaterial();
    }
    static bool allCollidersOn(host::SceneObject& o) {
        for (host::Collider* c : o.getComponentsInChildren<host::Collider>(true))
            if (!c->enabled()) return false;
        return true;
    }
};
