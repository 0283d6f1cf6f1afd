// The interface's per-frame work: sizing and laying out a screen of text rows, and a pointer
// raycast over it.
#include <benchmark/benchmark.h>

#include <string>

#include "host/core/World.h"
#include "host/ui/Canvas.h"
#include "host/ui/EventSystem.h"
#include "host/ui/Graphic.h"
#include "host/ui/Layout.h"

using namespace host;

namespace {

// A canvas with a vertical list of `rows` rows, each an image with a text on it.
struct ListScreen {
    // Owns the whole screen, so the canvas and its rows last as long as the ListScreen.
    World world;
    explicit ListScreen(int rows) {
        SceneObject* canvas = world.createObject("Canvas");
        canvas->addComponent<Canvas>();
        SceneObject* list = world.createObject("List");
        list->transform().setParent(&canvas->transform(), false);
        RectTransform& lrt = RectTransform::of(*list);
        // Anchors on opposite corners with no size added stretch the list over the whole canvas.
        lrt.setAnchorMin({0, 0});
        lrt.setAnchorMax({1, 1});
        lrt.setSizeDelta({0, 0});
        auto& group = list->addComponent<VerticalLayoutGroup>();
        // Without this the group would share spare height among the rows instead of keeping the
        // preferred height set below.
        group.childForceExpandHeight = false;
        for (int i = 0; i < rows; ++i) {
            SceneObject* row = world.createObject("Row");
            row->transform().setParent(&list->transform(), false);
            row->addComponent<Image>();
            SceneObject* label = world.createObject("Text");
            label->transform().setParent(&row->transform(), false);
            Text& t = label->addComponent<Text>();
            // The bold tags bring rich text handling into the work, and the number makes each
            // row's text different.
            t.setText("<b>Row " + std::to_string(i) + "</b> with a few words of text");
            row->addComponent<LayoutElement>().preferredHeightValue = 6;
        }
    }
};

// The screen does not change between iterations, so this times forced passes over a settled
// layout. Items are rows, which lets the 20 and 100 row runs be compared per row.
void BM_LayoutPass(benchmark::State& state) {
    ListScreen s(static_cast<int>(state.range(0)));
    for (auto _ : state) Canvas::forceUpdateCanvases();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayoutPass)->Arg(20)->Arg(100);

// A fitted list sized by its wrapped texts, as the game log and the dialogue window are.
void BM_TextListLayout(benchmark::State& state) {
    World world;
    SceneObject* canvas = world.createObject("Canvas");
    canvas->addComponent<Canvas>();
    SceneObject* list = world.createObject("List");
    list->transform().setParent(&canvas->transform(), false);
    // The width is fixed at 400 so that long lines wrap; the height of 0 is only a start, since
    // the fitter below sets it from the rows.
    RectTransform::of(*list).setSizeDelta({400, 0});
    auto& group = list->addComponent<VerticalLayoutGroup>();
    group.childForceExpandHeight = false;
    list->addComponent<ContentSizeFitter>().verticalFit = FitMode::PreferredSize;
    for (int i = 0; i < state.range(0); ++i) {
        SceneObject* row = world.createObject("Line");
        row->transform().setParent(&list->transform(), false);
        // The text sits directly on the row with no LayoutElement, so the row's height has to come
        // from measuring the wrapped text.
        row->addComponent<Text>().setText(
            "<color=green>Line " + std::to_string(i) +
            "</color> of a log that wraps onto a second line when it runs long");
    }
    for (auto _ : state) Canvas::forceUpdateCanvases();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TextListLayout)->Arg(20)->Arg(100);

void BM_Raycast(benchmark::State& state) {
    ListScreen s(static_cast<int>(state.range(0)));
    // One layout pass first, so the ray meets rows that already have their places and sizes.
    Canvas::forceUpdateCanvases();
    // The same point is tested each time, and the result is kept so that the call cannot be
    // optimized away.
    for (auto _ : state) benchmark::DoNotOptimize(EventSystem::raycastTop({640, 360}));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Raycast)->Arg(20)->Arg(100);

}  // namespace
