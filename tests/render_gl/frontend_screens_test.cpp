// The dialogue window in a conversation, the options screen and the help window loaded from their
// scene files and drawn headless. Their PNGs are kept under the build folder (artefacts/) for a
// person to look at; the checks only make sure each picture shows a panel with text on it.
#include <gtest/gtest.h>

#include "Artefacts.h"
#include "ai/SpawnPoint.h"
#include "characters/TestVMAnim.h"
#include "host/render/RenderSystem.h"
#include "ui/ScreenFixture.h"
#include "ui/dialogue/UIDialogue.h"
#include "ui/level/CanvasLevel.h"
#include "ui/menus/CanvasGDPR.h"
#include "ui/menus/UIHelp.h"
#include "ui/menus/UIOptions.h"

using namespace host;

namespace {

// Loads interface modules, brings each window into a chosen state through its own handlers, and
// saves a picture of it. The shared helper steps the world, makes sure a real back end is
// attached, captures the frame and requires enough edges in it, since an empty or flat picture has
// few. Tests that need a player create a switched-off one first, before the module is loaded and
// its window shown.
struct FrontEndPictures : ScreenFixture {
    void snap(const char* file, int minEdges = 800) {
        for (int i = 0; i < 3; ++i) world.step();
        // Attached only when none is there, so a test that takes several pictures keeps using the
        // same back end.
        if (!RenderSystem::backend()) RenderSystem::attach(RenderBackends::createHeadless(), false);
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        ASSERT_TRUE(RenderSystem::backend() && !RenderSystem::backend()->isNull());
        RgbaImage img;
        ASSERT_TRUE(RenderSystem::capture(img));
        ASSERT_TRUE(writePng(artefact(file), img)) << file;
        EXPECT_GT(edges(img), minEdges) << file;
    }
    TestVMAnim& idlePlayer() {
        SceneObject* p = world.createObject("Player");
        // The object is switched off before the component is added, and the Singleton is set by
        // hand, so nothing depends on the component registering itself.
        p->setActive(false);
        TestVMAnim::Singleton = &p->addComponent<TestVMAnim>();
        return *TestVMAnim::Singleton;
    }
};

TEST_F(FrontEndPictures, DialogueWithACamper) {
    idlePlayer();
    loadModule("Module_Dialogue");
    SceneObject* sp = world.createObject("Spawn");
    sp->addComponent<SpawnPoint>().location = SpawnLocation::Lighthouse;
    SceneObject* o = world.createObject("Camper");
    o->transform().setPosition({12, 0, 0});
    AI_Target& t = o->addComponent<AI_Target>();
    t.team = AI_Team::Survivors;
    t.uiName = "Vera";
    auto script = std::make_shared<DialogueScript>();
    script->setAITarget(&t);
    script->setupDialogueIdlingInCamp();
    UIDialogue::setVisible(true);
    UIDialogue::startDialogue(script, &t);
    UIDialogue* d = UIDialogue::Singleton.get();
    ASSERT_TRUE(d && UIDialogue::isBlockingCursor());
    world.step();
    // Replies are found by their text, not their position, and empty slots are skipped. The loop
    // ends right after the click, which may change the list being walked.
    for (const auto& r : d->replies)
        if (r && r->txtMessage->text() == "Can you tell me where are we?") {
            clickOn(r->sceneObject());
            break;
        }
    snap("dialogue.png");
}

TEST_F(FrontEndPictures, OptionsGraphicsMenu) {
    loadModule("Module_Options");
    UIOptions::showOptionsMenu();
    snap("options.png");
    UIOptions::Singleton->onClickedOptionsGraphics();
    snap("options_graphics.png");
}

TEST_F(FrontEndPictures, HelpWithASearch) {
    loadModule("Module_UI_Help");
    UIHelp::showHelpSafe();
    UIHelp* h = UIHelp::Singleton.get();
    h->field_search->setText("hammer");
    h->onClickedSearch();
    snap("help.png");
}

TEST_F(FrontEndPictures, ConsentNoticeAndLevelWindow) {
    TestVMAnim& p = idlePlayer();
    // The figures are filled in before the window opens, so they are there when it is first shown.
    p.skills.experience = 280;
    p.skills.level = 3;
    p.skills.killed_zombies = 12;
    loadModule("Module_Level");
    CanvasLevel::showSafe();
    snap("level.png");
    // Closed first so that the level window does not end up in the consent picture.
    CanvasLevel::Singleton->onClickedClose();
    loadModule("Module_GDPR_Caution");
    CanvasGDPR::showIfNeeded();
    snap("consent.png");
}

}  // namespace
