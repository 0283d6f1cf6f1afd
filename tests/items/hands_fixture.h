// A player with first-person hands (a clip player holding every clip the hands ask for, and the
// two hand bones) and an inventory screen with the player's grid, over the item world.
#pragma once

#include <string>

#include "host/anim/Animation.h"
#include "host/anim/AnimationClip.h"
#include "inventory/grid_fixture.h"
#include "ui/inventory/UICanvasGridInventories.h"

struct HandsWorld : GridWorld {
    static constexpr float kDt = 0.02f;
    host::Animation* anim = nullptr;
    UIGridInventory* grid = nullptr;

    HandsWorld() {
        host::SceneObject& p = player->sceneObject();
        for (const char* bone : {"Bone49", "Bone27"}) world.createObject(bone)->transform().setParent(&p.transform(), false);
        anim = &p.addComponent<host::Animation>();
        struct Sub {
            const char* name;
            float length;
        };
        const Sub subs[] = {{"_Start", 0.5f}, {"_Stop", 0.4f},   {"_Idle", 2.0f},     {"_Aim", 0.3f},  {"_Reload", 1.6f},
                            {"_Primary", 0.2f}, {"_Show", 1.0f}, {"_Prethrow", 0.6f}, {"_Throw", 0.5f}};
        for (const char* g : {"SMG", "MG", "Pistol", "Rifle", "Axe", "Grenade"})
            for (const Sub& s : subs) {
                std::string n = std::string(g) + s.name;
                anim->addClip(host::AnimationClip::create(n, s.length), n);
            }
        anim->addClip(host::AnimationClip::create("Axe_Secondary", 0.9f), "Axe_Secondary");
        anim->addClip(host::AnimationClip::create("No_Weapon", 1.0f), "No_Weapon");

        grid = &makeGrid(6, 4);
        auto& screen = world.createObject("Inventories")->addComponent<UICanvasGridInventories>();
        screen.inv = grid;
        addTemplate(ItemType::WP_SMG, WPAnimGroup::SMG, 30, 30, 2, 1, "SMG").ammoType = ItemType::Ammo_SMG;
        world.step(kDt);  // the player starts
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kDt);
    }
    // Steps at least one frame, then until the hands reach `s` (at most `limit` frames); answers
    // the frames taken.
    int until(WeaponState s, int limit = 200) {
        for (int i = 1; i <= limit; ++i) {
            world.step(kDt);
            if (player->wpState == s) return i;
        }
        return -1;
    }
    // An item the player holds as the inventory hands it over.
    ViewWeapon* held(ItemType kind, int count) {
        ViewWeapon* w = make(kind, count);
        w->setOwner(&player->sceneObject());
        return w;
    }
    void giveAmmo(ItemType kind, int count) {
        ViewWeapon* a = make(kind, count);
        ASSERT_TRUE(grid->addItem(a, false));
    }
};
