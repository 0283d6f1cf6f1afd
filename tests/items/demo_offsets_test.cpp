// The aiming offsets shipped with the game: the player reads them when it starts, and every item
// the demo map can put into the hands (its templates and the items lying about) has its entry.
#include "../ui/DemoMapFixture.h"
#include "characters/TestVMAnim.h"
#include "items/OffsetsBase.h"
#include "items/ViewWeapon.h"

namespace {

using DemoOffsets = DemoMapFixture;

TEST_F(DemoOffsets, EveryItemTheMapCanHoldHasItsAimingOffset) {
    host::LogCapture log;
    ASSERT_TRUE(world.loadSceneNow("Ashgrove_Demo", host::LoadSceneMode::Single));
    frames(2);
    ASSERT_TRUE(TestVMAnim::Singleton);
    EXPECT_FALSE(log.containsPart(host::LogLevel::Info, "OFFSETS LOADING FROM offsets.txt exception!"));
    const size_t shipped = OffsetsBase::offsets.size();
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "Loaded " + std::to_string(shipped) + " offsets from offsets.txt"));

    std::vector<ViewWeapon*> items = world.findObjectsOfType<ViewWeapon>(true);
    ASSERT_GE(items.size(), 40u);
    for (ViewWeapon* w : items) {
        // A held copy is named after its template with "(Clone)", which the lookup drops.
        std::string held = w->sceneObject().name() + "(Clone)";
        OffsetsBase::registerOffset(held);
        EXPECT_EQ(OffsetsBase::offsets.size(), shipped) << w->sceneObject().name() << " has no entry";
        while (OffsetsBase::offsets.size() > shipped) OffsetsBase::offsets.pop_back();
    }
}

}  // namespace
