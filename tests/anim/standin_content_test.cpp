// The stand-in content under content/ carries the names the characters look up and plays.
#include <gtest/gtest.h>

#include "host/anim/Animation.h"
#include "host/anim/Animator.h"
#include "host/anim/SkinnedMeshCombiner.h"
#include "host/anim/SkinnedModel.h"
#include "host/audio/AudioClip.h"
#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/core/World.h"
#include "host/render/Renderer.h"

using namespace host;

namespace {

// Looks depth first, the node itself before its children, and returns the first exact match or
// null. Bones sit at varying depths below the body, so the tests reach them by name without
// knowing the path. Where two nodes share a name, the one met first wins.
Transform* deep(Transform& t, const std::string& name) {
    if (t.sceneObject().name() == name) return &t;
    for (Transform* c : t.children())
        if (Transform* f = deep(*c, name)) return f;
    return nullptr;
}

TEST(StandInContent, TheHumanoidsCarryTheBonesAndPiecesCharactersLookUp) {
    World world;
    // Capturing starts before the first load, so messages from loading and instantiating count
    // towards the check at the end of the test.
    LogCapture log;
    for (const char* model : {"zombie", "soldier"}) {
        auto m = SkinnedModel::load(model);
        // An ASSERT leaves the whole test, so a model that fails to load also ends the checks for
        // the models after it. The EXPECTs below carry on and list each missing bone.
        ASSERT_TRUE(m) << model;
        SceneObject* body = m->instantiate(world);
        for (const char* bone : {"Bip01", "Bip01 Pelvis", "Bip01 Spine", "Bip01 Spine1", "Bip01 Spine2", "Bip01 Head",
                                 "Bip01 L Thigh", "Bip01 R Thigh", "Bip01 L Calf", "Bip01 R Calf", "Bip01 L UpperArm",
                                 "Bip01 R Forearm", "Bip01 R Hand", "Bip01 L Hand"})
            EXPECT_NE(deep(body->transform(), bone), nullptr) << model << ": " << bone;
        for (const char* piece : {"mesh_R_Hand", "mesh_R_Forearm", "mesh_R_UpperArm", "mesh_R_Calf", "mesh_L_Hand",
                                  "mesh_L_Forearm", "mesh_L_UpperArm", "mesh_L_Calf"}) {
            // Pieces are asked for with find on the body's transform, not with deep, so this also
            // pins that find reaches them from there.
            Transform* p = body->transform().find(piece);
            ASSERT_NE(p, nullptr) << model << ": " << piece;
            auto* r = p->sceneObject().getComponent<SkinnedMeshRenderer>();
            ASSERT_NE(r, nullptr) << piece;
            // A renderer's bone list can hold empty slots; each slot has to be bound to something
            // for this piece.
            for (const auto& b : r->bones()) EXPECT_TRUE(b) << piece;
        }
        auto* a = body->getComponent<Animator>();
        ASSERT_NE(a, nullptr) << model;
        EXPECT_TRUE(a->controller()) << model;
        // This goes through the animator's own mapping from body part to transform, which could be
        // unset even when the bones looked up by name above exist.
        for (HumanBodyBones hb : {HumanBodyBones::Head, HumanBodyBones::Chest, HumanBodyBones::Spine, HumanBodyBones::Hips,
                                  HumanBodyBones::LeftUpperLeg, HumanBodyBones::RightUpperLeg})
            EXPECT_NE(a->getBoneTransform(hb), nullptr) << model << ": " << enumName(hb);
    }
    // Warnings and errors are added together, so a problem that was only logged fails the test
    // even if every lookup succeeded.
    EXPECT_EQ(log.count(LogLevel::Warning) + log.count(LogLevel::Error), 0u);
}

TEST(StandInContent, EveryStateTheCharactersNameExistsWithItsClip) {
    // One row checks one layer of one controller, which is why the soldier has two rows, for
    // layers 0 and 1. Names are passed to findState as written, so it must resolve dotted ones
    // too: the zombie row asks for both "Idle" and "Base Layer.Idle".
    struct Case {
        const char* controller;
        int layer;
        std::vector<const char*> states;
    } cases[] = {
        {"zombie", 0, {"NotSet", "Idle", "ScratchIdle", "PainIdle", "InjuredWalkDragLeg", "WalkHandsForward", "Crawl",
                       "Walk", "StandToBitAndStand", "FeedingStart", "FeedingLoop", "FeedingStop", "Punching", "Punching2",
                       "Kicking", "Kicking2", "StandUpBack", "StandUpBelly", "Ragdoll", "GetUp.GetUpFromBelly",
                       "GetUp.GetUpFromBack", "Base Layer.Idle"}},
        {"soldier", 0, {"None", "UnarmedIdle", "RunForward", "WalkForward", "SittingOnGroundIdle", "SittingStyle1Idle",
                        "SittingStyle2Idle", "SittingStyle2GestureLookAround", "SittingStyle2GestureHead",
                        "SittingOnGroundDazed", "DrunkIdle", "DrunkIdleTripped", "UnarmedIdleLookingVer2",
                        "UnarmedIdleLookingVer1", "StandingIdle6", "StandingIdle8", "StandingIdle9",
                        "SittingTalkingToHisRight", "SittingTalkingToHisLeft", "CrouchWalkRifle", "CrouchRunRifle",
                        "CrouchIdleAimRifle", "CrouchWalkUnarmed", "CrouchIdleUnarmed", "ProneToCrouchRifle",
                        "CrouchToProneRifle", "ProneRifleIdle", "HostageSitationIdleHostage",
                        "HostageSitationIdleVillain", "GetUp.GetUpFromBelly", "GetUp.GetUpFromBack"}},
        {"soldier", 1, {"TorsoNone", "TorsoRifleIdle", "TorsoPistolIdle", "TorsoRifleReload", "TorsoPistolReload",
                        "TorsoRifleAim", "TorsoRifleBlock", "TorsoPunchLeft", "TorsoPunchRight"}},
        {"animal", 0, {"None", "Idle", "Run", "Attack", "Die"}},
    };
    LogCapture log;
    for (const Case& c : cases) {
        auto ctl = AnimatorController::load(c.controller);
        ASSERT_TRUE(ctl) << c.controller;
        // Guards the indexing on the next line: a layer number equal to the layer count is already
        // out of range.
        ASSERT_LT(size_t(c.layer), ctl->layers().size()) << c.controller;
        const AnimatorLayer& l = ctl->layers()[size_t(c.layer)];
        for (const char* s : c.states) {
            int i = l.findState(s);
            EXPECT_GE(i, 0) << c.controller << ": " << s;
            // Some states need to exist but may have no clip: NotSet, Ragdoll and names containing
            // "None", which covers "TorsoNone" as well as "None". Testing i first keeps a state
            // that was not found (a negative index) from being used as a subscript.
            if (i >= 0 && std::string(s).find("None") == std::string::npos && std::string(s) != "NotSet" &&
                std::string(s) != "Ragdoll") {
                EXPECT_TRUE(l.states[size_t(i)].clip) << c.controller << ": " << s;
            }
        }
    }
    // Only errors count here; unlike the test above, warnings are let through.
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

TEST(StandInContent, AZombieWalksAndItsSkinFollows) {
    World world;
    SceneObject* body = SkinnedModel::load("zombie")->instantiate(world);
    auto* a = body->getComponent<Animator>();
    auto* thighSkin = body->transform().find("mesh_L_Thigh")->sceneObject().getComponent<SkinnedMeshRenderer>();
    // A copy, not a reference, because pose() is asked again after the walk and the rest positions
    // are still needed then.
    std::vector<Vector3> rest = thighSkin->pose().positions;
    a->play("Walk");
    // Four steps of 0.0625 make 0.25, and 0.0625 is exact in binary, so no rounding builds up.
    world.stepFrames(4, 0.0625f);  // a quarter of the step
    Transform* thigh = deep(body->transform(), "Bip01 L Thigh");
    EXPECT_GT(Quaternion::angle(thigh->localRotation(), Quaternion::identity()), 10.0f);
    const SkinnedPose& moved = thighSkin->pose();
    // Both lists must be equally long before the loop below indexes them with the same i.
    ASSERT_EQ(moved.positions.size(), rest.size());
    float furthest = 0;
    // Keeps the largest displacement of any vertex. One vertex moving more than 0.05 is enough,
    // since parts of the skin may barely move.
    for (size_t i = 0; i < rest.size(); ++i) furthest = std::max(furthest, (moved.positions[i] - rest[i]).magnitude());
    EXPECT_GT(furthest, 0.05f);

    // The pieces merge into one skinned mesh as the zombie's combiner does.
    SceneObject* merged = world.createObject("LOD0_combined");
    // The combiner's object goes under the body before it collects, because the pieces it has to
    // find belong to that body.
    merged->transform().setParent(&body->transform(), false);
    auto& comb = merged->addComponent<SkinnedMeshCombiner>();
    // Collecting fills smRenderers, which doMerge then works from, so the order matters.
    comb.fGetAllSMsInMyParent();
    EXPECT_EQ(comb.smRenderers.size(), 12u);
    SkinnedMeshRenderer* r = comb.doMerge(false, true);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rootBone()->sceneObject().name(), "Bip01 Pelvis");
    // The merged renderer must pose one position for each vertex of its shared mesh.
    EXPECT_EQ(r->pose().positions.size(), size_t(r->sharedMesh()->vertexCount()));
}

TEST(StandInContent, TheFirstPersonHandsHaveEveryClipTheHeldItemsAskFor) {
    World world;
    SceneObject* hands = SkinnedModel::load("viewmodel")->instantiate(world);
    for (const char* bone : {"Bone7", "Bone27", "Bone49"}) EXPECT_NE(deep(hands->transform(), bone), nullptr) << bone;
    auto* an = hands->getComponent<Animation>();
    ASSERT_NE(an, nullptr);
    std::vector<std::string> want = {"No_Weapon", "MG_Show"};
    // Eight groups times six endings give 48 names, such as "SMG" + "_Start". With the two above
    // and the three extras below, 53 clips are looked for.
    for (const char* g : {"SMG", "MG", "Pistol", "Rifle", "MGShort", "Grenade", "Axe", "Flash"})
        for (const char* sub : {"_Start", "_Stop", "_Idle", "_Aim", "_Reload", "_Primary"}) want.push_back(std::string(g) + sub);
    for (const char* extra : {"Grenade_Prethrow", "Grenade_Throw", "Axe_Secondary"}) want.push_back(extra);
    for (const std::string& n : want) EXPECT_TRUE(an->hasClip(n)) << n;
    EXPECT_FALSE(an->hasClip("SMG_Secondary"));  // only the axe alternates its swings
    // Nothing here calls play, so "No_Weapon" has to start by itself once the world has stepped.
    world.step(0.1f);
    EXPECT_TRUE(an->isPlaying("No_Weapon"));

    SceneObject* beast = SkinnedModel::load("animal_legacy")->instantiate(world);
    auto* legacy = beast->getComponent<Animation>();
    ASSERT_NE(legacy, nullptr);
    for (const char* n : {"Idle", "Run", "Attack", "Die"}) EXPECT_TRUE(legacy->hasClip(n)) << n;
}

TEST(StandInContent, EverySoundIsASmallMonoClip) {
    std::string folder = Files::join(Paths::streamingAssetsFolder(), "sounds");
    auto files = Files::listFiles(folder, ".wav");
    // The minimum also keeps an empty or missing folder from passing, since the loop below would
    // then check nothing.
    EXPECT_GE(files.size(), 40u);
    for (const std::string& f : files) {
        // Clips load by bare name, so the folder and the extension are stripped from each listed
        // file.
        auto clip = AudioClip::load(Files::stem(f));
        ASSERT_TRUE(clip) << f;
        EXPECT_EQ(clip->channels(), 1) << f;
        EXPECT_EQ(clip->frequency(), 22050) << f;
        EXPECT_LE(clip->length(), 1.0f) << f;
        // At 22050 samples a second, the two bounds mean more than 882 samples and at most 22050.
        EXPECT_GT(clip->length(), 0.04f) << f;
    }
    // The count above cannot tell which sounds are present, so these are loaded by name.
    for (const char* needed : {"explosion", "shot_default", "no_ammo", "footstep_1", "zombie_pain", "coin_click",
                               "pickup_item", "hit_flesh", "underwater_loop", "level_up"})
        EXPECT_TRUE(AudioClip::load(needed)) << needed;
}

}  // namespace
