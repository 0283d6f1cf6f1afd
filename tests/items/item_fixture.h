// A world with an item registry and a few hand-made templates, for the item and inventory suites.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/core/World.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"

struct ItemWorld : ::testing::Test {
    host::World world;
    WeaponManager* wm = nullptr;
    host::SceneObject* templates = nullptr;

    ItemWorld() {
        wm = &world.createObject("WeaponManager")->addComponent<WeaponManager>();
        templates = world.createObject("Templates");
        templates->setActive(false);
        addTemplate(ItemType::Ammo_SMG, WPAnimGroup::SMG, 30, 60, 1, 1, "Ammo SMG");
        addTemplate(ItemType::Ammo_Pistol_9mm, WPAnimGroup::SMG, 15, 60, 1, 1, "9mm");
        addTemplate(ItemType::WP_AK47, WPAnimGroup::Rifle, 30, 30, 3, 1, "AK47");
        addTemplate(ItemType::WP_Colt, WPAnimGroup::Pistol, 7, 7, 1, 1, "Colt");
        addTemplate(ItemType::WP_BaseballBat_Simple, WPAnimGroup::Axe, 1, 1, 2, 1, "Bat");
        addTemplate(ItemType::Medical_Bandage, WPAnimGroup::SMG, 1, 10, 1, 1, "Bandage");
        addTemplate(ItemType::Food_CanBeefStew, WPAnimGroup::SMG, 1, 10, 1, 1, "Stew");
        addTemplate(ItemType::Grenade_Pineapple, WPAnimGroup::Grenade, 1, 5, 1, 1, "Pineapple");
        addTemplate(ItemType::WP_M4A1, WPAnimGroup::Rifle, 30, 30, 2, 3, "M4");
        addTemplate(ItemType::Ammo_Bolt, WPAnimGroup::SMG, 1, 20, 1, 1, "Bolt");
    }

    // Templates sit under an inactive root, so they never wake; their copies are active and do.
    ViewWeapon& addTemplate(ItemType kind, WPAnimGroup group, int count, int max, int w, int h,
                            std::string uiName) {
        host::SceneObject* o = world.createObject("pfb_" + host::enumName(kind));
        o->transform().setParent(&templates->transform(), false);
        ViewWeapon& vw = o->addComponent<ViewWeapon>();
        vw.itemType = kind;
        vw.animGroup = group;
        vw.curClipSize = count;
        vw.maxClipSize = max;
        vw.gridW = w;
        vw.gridH = h;
        vw.uiName = std::move(uiName);
        vw.param_addFood = 10;
        vw.param_addHealth = 5;
        wm->cacheWeapon(&vw);
        return vw;
    }

    // A new item as an inventory holds it: hidden, with the given count.
    ViewWeapon* make(ItemType kind, int count) {
        ViewWeapon* vw = wm->instantiateWeaponByType(kind);
        if (!vw) return nullptr;
        vw->sceneObject().setActive(false);
        vw->curClipSize = count;
        return vw;
    }
};
