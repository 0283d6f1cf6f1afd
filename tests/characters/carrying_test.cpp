// Carrying an object and putting items down: the carried box floats ahead of the camera or stands
// on the aimed ground, is put down only on a valid spot, and goes back where it was picked up when
// something comes between the camera and the spot; items of the place-on-ground kind go down one
// unit at a time; an item taken out of the inventory leaves the hands at once.
#include "BuildFixture.h"
#include "characters/DynamicCrosshairController.h"
#include "items/InteractionableBase.h"
#include "ui/inventory/UIGridObject.h"

using host::Vector3;

namespace {

class CarryBox : public InteractionableBase {
    HOST_COMPONENT(CarryBox, InteractionableBase)
public:
    bool isCarryable() const override { return true; }
    float getPlacingOffset() const override { return 0.25f; }
};

struct Carrying : BuildWorld {
    CarryBox* crate = nullptr;

    Carrying() {
        world.createObject("Crosshair")->addComponent<DynamicCrosshairController>();
        host::SceneObject* o = world.createObject("Crate");
        o->transform().setPosition({0, 0.25f, 1.0f});
        o->addComponent<host::BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
        o->addComponent<host::MeshFilter>().setSharedMesh(host::primitiveMesh(host::PrimitiveType::Cube));
        o->addComponent<host::MeshRenderer>().setSharedMaterial(wood);
        crate = &o->addComponent<CarryBox>();
        frames(2);
    }
    void pickUp() {
        aimAt(crate->transform().position());
        frames(15);  // the crosshair looks four times a second
        ASSERT_TRUE(DynamicCrosshairController::hasCarryAvailableSafe());
        player->onKeyDown(ButtonAction::Carry);
        ASSERT_TRUE(player->isCarryingNow());
    }
    static void expectNear(Vector3 got, Vector3 want, const char* what) {
        EXPECT_LT((got - want).magnitude(), 1e-3f) << what << " (" << got.x << ", " << got.y << ", " << got.z << ")";
    }
};

TEST_F(Carrying, LookingAtTheSkyTheBoxFloatsAheadRedAndStaysCarried) {
    pickUp();
    EXPECT_FALSE(allCollidersOn(crate->sceneObject()));
    player->camPitch = -70;
    frames(2);
    host::Transform& c = cam->transform();
    expectNear(crate->transform().position(), c.position() + c.forward() * 1.5f - c.up() * 1.0f, "ahead and below");
    expectNear(crate->transform().forward(), c.forward(), "facing the view");
    EXPECT_TRUE(isTinted(crate->sceneObject(), host::Color::red()));
    player->onKeyDown(ButtonAction::Carry);
    EXPECT_TRUE(player->isCarryingNow());
}

TEST_F(Carrying, PickingUpTheBoxThePlayerLeansOnLeavesHimWhereHeStands) {
    pickUp();
    const Vector3 at = body->transform().position();
    player->camPitch = 60;  // looking down: the box follows the view under the camera
    frames(10);
    EXPECT_LT((body->transform().position() - at).magnitude(), 0.1f)
        << "(" << body->transform().position().x << ", " << body->transform().position().y << ", "
        << body->transform().position().z << ")";
}

TEST_F(Carrying, OnFlatGroundTheBoxIsPutDownUprightUntintedAndSolid) {
    pickUp();
    player->currentPlacingRotation = 45;
    aimAt({0.5f, 0, 2.0f});
    EXPECT_TRUE(player->bPlaceOnGroundOkPos);
    EXPECT_TRUE(isTinted(crate->sceneObject(), host::Color::green()));
    Vector3 at = crate->transform().position();
    EXPECT_NEAR(at.y, 0.25f, 1e-3f);  // the hit point raised by its placing offset
    expectNear(crate->transform().forward(), host::Quaternion::euler(0, 45, 0) * Vector3::forward(), "yaw");
    expectNear(crate->transform().up(), Vector3::up(), "upright");

    player->onKeyDown(ButtonAction::Carry);
    EXPECT_FALSE(player->isCarryingNow());
    EXPECT_TRUE(allCollidersOn(crate->sceneObject()));
    EXPECT_EQ(crate->getComponent<host::MeshRenderer>()->sharedMaterial(), wood);
    frames(3);
    expectNear(crate->transform().position(), at, "it stays where it was put");
}

TEST_F(Carrying, ABoxPutDownBehindAWallGoesBackWhereItWasPickedUp) {
    const Vector3 from = crate->transform().position();
    pickUp();
    aimAt({0, 0, 2.2f});
    ASSERT_TRUE(player->bPlaceOnGroundOkPos);
    // A wall comes between the camera and the spot in the frame of the press.
    box("Wall", {0, 1, 1.8f}, {3, 2, 0.2f});
    player->onKeyDown(ButtonAction::Carry);
    EXPECT_FALSE(player->isCarryingNow());
    expectNear(crate->transform().position(), from, "back at the pick-up point");
    EXPECT_TRUE(allCollidersOn(crate->sceneObject()));
}

TEST_F(Carrying, TheCarryButtonDoesNothingWithTheHammerOrWithNothingCarryableInReach) {
    aimAt(crate->transform().position());
    frames(15);
    takeHammer();
    player->onKeyDown(ButtonAction::Carry);
    EXPECT_FALSE(player->isCarryingNow()) << "with the hammer";

    player->activateWeapon(nullptr);
    frames(2);
    // The crosshair's last object is still the box, but it now lies out of reach.
    DynamicCrosshairController::lastHitDist = 9.0f;
    player->onKeyDown(ButtonAction::Carry);
    EXPECT_FALSE(player->isCarryingNow()) << "out of reach";
}

TEST_F(Carrying, PlaceOnGroundItemsGoDownOneUnitAtATime) {
    ViewWeapon* traps = holdPlaceOnGroundItems(ItemType::Glass_Shards, 3);
    ASSERT_EQ(player->wpState, WeaponState::Idle);
    aimAt({0.4f, 0, 2.0f});
    ASSERT_TRUE(player->bPlaceOnGroundOkPos);

    player->requestFire(true);  // a held attack puts nothing down
    EXPECT_EQ(traps->curClipSize, 3);
    player->requestFire(false);
    EXPECT_EQ(traps->curClipSize, 2);
    std::vector<ViewWeapon*> down;
    for (ViewWeapon* w : world.findObjectsOfType<ViewWeapon>())
        if (w != traps && w->itemType == ItemType::Glass_Shards) down.push_back(w);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0]->curClipSize, 1);
    EXPECT_EQ(down[0]->owner.get(), nullptr);
    expectNear(down[0]->transform().position(), traps->transform().position(), "where the preview stood");

    traps->curClipSize = 1;
    player->requestFire(false);
    EXPECT_EQ(player->wpn.get(), nullptr) << "the last one leaves the hands at once";
    EXPECT_EQ(traps->owner.get(), nullptr);
    EXPECT_EQ(UICanvasGridInventories::safeCountAmmo(ItemType::Glass_Shards), 0);
}

TEST_F(Carrying, AnItemTakenOutOfTheInventoryLeavesTheHandsAtOnce) {
    addTemplate(ItemType::WP_Colt, WPAnimGroup::Pistol, 7, 7);
    ViewWeapon* colt = wm->instantiateWeaponByType(ItemType::WP_Colt);
    ASSERT_TRUE(UICanvasGridInventories::Singleton->addToPlayerInv(colt));
    player->activateWeapon(colt);
    frames(4);
    ASSERT_EQ(player->wpn.get(), colt);
    UIGridObject* tile = colt->linkedUISlot.get();
    ASSERT_NE(tile, nullptr);
    player->onItemTakenOut(tile);
    EXPECT_EQ(player->wpn.get(), nullptr);
    EXPECT_EQ(player->wpState, WeaponState::None);
    EXPECT_TRUE(player->bAmmoGuiDirty);
    frames(3);
    EXPECT_EQ(player->wpn.get(), nullptr) << "not raised again";
}

}  // namespace
