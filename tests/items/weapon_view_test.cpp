// The held-weapon view: the aim offsets text, view-model bobbing, the scope overlays and the muzzle flash.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/core/World.h"
#include "items/OffsetsBase.h"
#include "items/ViewBobbing.h"
#include "items/WeaponViewParts.h"

namespace {

// A quote groups words only where it opens a field; inside a field it is an ordinary character.
// Blanks are not merged, so each one ends a field even if that field is empty.
TEST(OffsetsText, FieldsSplitAtBlanksWithQuotedNames) {
    struct Row {
        const char* name;
        std::string line;
        std::vector<std::string> fields;
    } rows[] = {
        {"quoted name with a blank", "\"My Gun\" 1 2 3 4 5 6", {"My Gun", "1", "2", "3", "4", "5", "6"}},
        {"two blanks make an empty field", "a  b", {"a", "", "b"}},
        {"a quote inside a field stays", "ab\"c d", {"ab\"c", "d"}},
        {"an empty line is one empty field", "", {""}},
    };
    for (const Row& r : rows) {
        auto f = OffsetsBase::ParseText(&r.line, ' ', '"');
        ASSERT_TRUE(f) << r.name;
        EXPECT_EQ(*f, r.fields) << r.name;
    }
    // A null line gives no result at all, unlike an empty line, which gives one empty field.
    EXPECT_FALSE(OffsetsBase::ParseText(nullptr, ' ', '"'));
}

TEST(OffsetsText, ReadingStopsAtANumberThatIsNotFiniteAndKeepsWhatWasRead) {
    const std::string dir = ::testing::TempDir() + "offsets_view_test";
    ASSERT_TRUE(host::Files::createFolders(dir));
    // The first line is good, the second fails at its fourth number, and the third is valid but
    // must not be reached, which is why two entries are expected and not three.
    ASSERT_TRUE(host::Files::writeText(host::Files::join(dir, "offsets.txt"),
                                       "\"WP_AK47\" 1 2 3 0.1 0.2 0.3\n\"Colt\" 0 0 0 nan 0 0\n\"Late\" 0 0 0 0 0 0\n"));
    host::Paths::setStreamingAssetsFolder(dir);
    host::LogCapture log;
    OffsetsBase::readOffsets();
    // The folder setting is shared by the whole process, so it is put back right after the read.
    host::Paths::setStreamingAssetsFolder("");
    ASSERT_EQ(OffsetsBase::offsets.size(), 2u);  // the second line's entry was made before its numbers failed
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "OFFSETS LOADING FROM offsets.txt exception! 'nan' is not a number"));
    // The last three numbers of a line are the position, so y is 0.2 and not 2.
    EXPECT_NEAR(OffsetsBase::offsets[0]->position.y, 0.2f, 1e-6f);
    // A clone of WP_AK47 finds its entry; a clone of WP_M4 finds nothing and gets a zero entry named WP_M4.
    EXPECT_EQ(OffsetsBase::registerOffset("WP_AK47(Clone)"), OffsetsBase::offsets[0]);
    // The entry is called just "Colt", so a match does not need the full object name.
    EXPECT_EQ(OffsetsBase::registerOffset("WP_Colt(Clone)"), OffsetsBase::offsets[1]);
    auto made = OffsetsBase::registerOffset("WP_M4(Clone)");
    EXPECT_EQ(made->name, "WP_M4");
    EXPECT_EQ(made->position.magnitude(), 0.0f);
    // The list is static and would carry these entries into later tests.
    OffsetsBase::offsets.clear();
}

TEST(ViewModelBobbing, AmplitudeNeverTurnsNegativeAndTheSwayStaysSmall) {
    host::World world;
    ViewBobbing& vb = world.createObject("Hands")->addComponent<ViewBobbing>();
    vb.bOnGround = true;
    // The movement calculation depends on the frame time, so the world needs a step before the
    // first call.
    world.step(0.02f);
    vb.CG_CalcViewModelMovement({5, 0, 0}, 0);
    EXPECT_NEAR(vb.fViewBobAmp, 2.5f, 1e-5f);  // the first step from rest
    vb.CG_CalcViewModelMovement({5, 0, 0}, 0);
    EXPECT_NEAR(vb.fViewBobAmp, 1.25f, 1e-5f);
    vb.bOnGround = false;
    // With dt = 0.8 the factor is -0.6. Applied without a limit, it would turn an amplitude of
    // 1.25 into -0.75.
    world.step(0.8f);  // one long airborne frame: 1 - 2 dt is negative
    for (int i = 0; i < 3; ++i) vb.CG_CalcViewModelMovement({300, -50, 0}, 0);
    EXPECT_GE(vb.fViewBobAmp, 0.0f);
    // The velocity of 300 is far beyond the earlier 5, yet the sway has to stay within its limit.
    // The small margin allows for float rounding.
    EXPECT_LE(vb.vMovement.magnitude(), vb.vm_offset_max + 1e-6f);
}

TEST(ScopeOverlay, OneScopeAtATimeAndNoneForAnIndexOutsideTheList) {
    host::World world;
    UIScopesCanvas& canvas = world.createObject("Scopes")->addComponent<UIScopesCanvas>();
    for (int i = 0; i < 2; ++i) {
        host::SceneObject* s = world.createObject("Scope" + std::to_string(i));
        canvas.scopes.emplace_back(&s->addComponent<UIScope>());
    }
    world.step(0.02f);
    // The scopes were created active and nobody asked for one, so the first frame has to hide
    // them.
    EXPECT_FALSE(canvas.scopes[0]->sceneObject().activeSelf());
    canvas.showScope(1);
    EXPECT_TRUE(canvas.scopes[1]->sceneObject().activeSelf());
    // With two scopes, index 5 matches none. The request still takes down the scope on show
    // instead of being ignored, so an index outside the list serves to hide the overlay.
    canvas.showScope(5);
    EXPECT_FALSE(canvas.scopes[1]->sceneObject().activeSelf());
    EXPECT_FALSE(canvas.active);
}


// The flash is a copy of the template placed at the muzzle and facing the way asked, with its
// particle system played; a template without one gives none and leaves no copy behind.
TEST(MuzzleFlash, ACopyAtTheMuzzlePlaysItsParticleSystem) {
    host::World world;
    MuzzleFlashManager& mfm = world.createObject("Flashes")->addComponent<MuzzleFlashManager>();
    host::SceneObject* templates = world.createObject("EffectTemplates");  // as the map keeps them: out of play
    templates->setActive(false);
    host::SceneObject* tpl = world.createObject("fx_MuzzleFlash");
    tpl->transform().setParent(&templates->transform(), false);
    host::SceneObject* burst = world.createObject("Flash");
    burst->transform().setParent(&tpl->transform(), false);
    auto& ps = burst->addComponent<host::ParticleSystem>();
    // With this off, a playing copy can only come from an explicit play call.
    ps.playOnAwake = false;
    // No steady emission and one burst of 5 at time 0 make the particle count exact after a single
    // step.
    ps.rateOverTime = 0;
    ps.bursts = {{0, 5}};
    mfm.pfb_muzzleFlash_defaultFPS = tpl;
    host::SceneObject* muzzle = world.createObject("Muzzle");
    muzzle->transform().setPosition({0, 1, 0});
    world.step(0.02f);

    host::ParticleSystem* flash = mfm.setupMuzzleFlash({0, 1, 0.25f}, {1, 0, 0}, &muzzle->transform());
    ASSERT_NE(flash, nullptr);
    EXPECT_NE(flash, &ps);
    EXPECT_TRUE(flash->isPlaying());
    // The particle system sits on a child of the template, so its parent is the copied root and
    // the muzzle is one level further up.
    EXPECT_EQ(flash->transform().parent()->parent(), &muzzle->transform());
    EXPECT_NEAR((flash->transform().parent()->forward() - host::Vector3{1, 0, 0}).magnitude(), 0, 1e-4f);
    world.step(0.02f);
    EXPECT_EQ(flash->particleCount(), 5);
    EXPECT_FALSE(ps.isPlaying()) << "the template does not play";

    // Counting transforms counts objects. The number is taken before the empty template is
    // created, hence the 1 added below.
    size_t objects = world.findObjectsOfType<host::Transform>(true).size();
    mfm.pfb_muzzleFlash_defaultFPS = world.createObject("Empty template");
    objects += 1;
    EXPECT_EQ(mfm.setupMuzzleFlash({0, 0, 0}, {0, 0, 1}, &muzzle->transform()), nullptr);
    // The step lets a copy whose removal waits for the end of the frame disappear before the
    // second count.
    world.step(0.02f);
    EXPECT_EQ(world.findObjectsOfType<host::Transform>(true).size(), objects) << "no copy kept";
}

}  // namespace
