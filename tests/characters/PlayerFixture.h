// A player built in code the way the map's template holds it: the body with its capsule, motor and
// input controller, the view model with the player component and health, and the camera; over a
// ground slab, with the game's HUD (for the game log), an item registry and a few templates. Frames
// are stepped at the fixed step, so every frame runs exactly one physics step.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/ScreenFixture.h"
#include "characters/CharacterMotorC.h"
#include "characters/FPSInputControllerC.h"
#include "characters/PlayerHealth.h"
#include "characters/TeamRelations.h"
#include "characters/TestVMAnim.h"
#include "foundation/CanvasLoadingScreen.h"
#include "host/physics/CharacterController.h"
#include "host/physics/Collider.h"
#include "host/render/Camera.h"
#include "host/ui/Input.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"
#include "ui/hud/UIGameLog.h"

struct PlayerWorld : ScreenFixture {
    static constexpr float kDt = 0.02f;  // one frame = one physics step

    WeaponManager* wm = nullptr;
    host::SceneObject* templates = nullptr;
    host::SceneObject* body = nullptr;
    CharacterMotorC* motor = nullptr;
    TestVMAnim* player = nullptr;
    PlayerHealth* health = nullptr;
    host::Camera* cam = nullptr;

    PlayerWorld() {
        loadModule("BaseGame");
        wm = &world.createObject("WeaponManager")->addComponent<WeaponManager>();
        templates = world.createObject("Templates");
        templates->setActive(false);
    }

    ViewWeapon& addTemplate(ItemType kind, WPAnimGroup group, int count, int max, ItemType ammo = ItemType::None) {
        host::SceneObject* o = world.createObject("pfb_" + host::enumName(kind));
        o->transform().setParent(&templates->transform(), false);
        ViewWeapon& vw = o->addComponent<ViewWeapon>();
        vw.itemType = kind;
        vw.animGroup = group;
        vw.curClipSize = count;
        vw.maxClipSize = max;
        vw.ammoType = ammo;
        vw.uiName = host::enumName(kind);
        wm->cacheWeapon(&vw);
        return vw;
    }

    host::SceneObject* box(const char* name, host::Vector3 pos, host::Vector3 size, bool trigger = false) {
        host::SceneObject* o = world.createObject(name);
        o->transform().setPosition(pos);
        auto& c = o->addComponent<host::BoxCollider>();
        c.setSize(size);
        c.setTrigger(trigger);
        return o;
    }

    // The player standing at `at` (the capsule's foot). Start-up runs in the first frame.
    template <typename P = TestVMAnim>
    void makePlayer(host::Vector3 at) {
        body = world.createObject("PlayerBody");
        body->setLayer(host::LayerMask::nameToLayer("Player"));
        body->transform().setPosition(at);
        auto& capsule = body->addComponent<host::CharacterController>();
        capsule.setRadius(0.4f);
        capsule.setHeight(1.6f);
        capsule.setCenter({0, 0.8f, 0});
        motor = &body->addComponent<CharacterMotorC>();
        body->addComponent<FPSInputControllerC>();
        host::SceneObject* camObj = world.createObject("PlayerCamera");
        camObj->setTag("MainCamera");
        cam = &camObj->addComponent<host::Camera>();
        host::SceneObject* hands = world.createObject("PlayerHands");
        player = &hands->addComponent<P>();
        player->cam = cam;
        player->ch = motor;
        health = &hands->addComponent<PlayerHealth>();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kDt);
    }
    void holdKey(host::KeyCode k, bool down) { host::Input::injectKey(k, down); }

    // The game log's lines as first given, oldest first.
    static std::vector<std::string> logLines() {
        std::vector<std::string> out;
        if (UIGameLog* log = UIGameLog::Singleton.get())
            for (const auto& e : log->entries)
                if (e && e->timeLeft >= 0) out.push_back(e->origText);
        return out;
    }
};
