// The control tree's layout work for an editor of 500 controls (a tool bar
// and a side list in bands, a grid of 30 panels of 14 knobs each, a status
// row): a full relayout (the minimal-size pass and the arrangement of every
// control), and the dispatch of one pointer move through the tree (hit
// tests along the hover path), and the deletion of a large tree (its cost
// per control must not grow with the tree). No X server: the window has no
// native window, so no cursor is set and nothing is painted.
#include <benchmark/benchmark.h>

#include <memory>

#include "gui/core/YControl.h"
#include "gui/layouts/YGridLayout.h"
#include "gui/layouts/YObjectLayout.h"

namespace GUIControlsBenchDetail {

YControl* Leaf(YControl* parent, YPoint extent, YPoint ratio) {
    auto* c = new YControl(parent, YString::Static("leaf"));
    c->minimalSize = extent;
    c->layoutRatio = ratio;
    c->Clear(YControlFlag::AutoMinimalWidth);
    c->Clear(YControlFlag::AutoMinimalHeight);
    return c;
}

struct Editor {
    std::unique_ptr<YControl> root = std::make_unique<YControl>(nullptr, YString::Static("editor"));
    int32_t controls = 0;

    Editor() {
        root->size = {1200, 800};
        root->Clear(YControlFlag::GrowToMinimal);
        auto* tools = new YSideLayout(root.get(), 2);
        for (int i = 0; i < 24; ++i) tools->Add(*Leaf(root.get(), {40, 24}, {0, 0}));
        auto* list = new YSideLayout(root.get(), 0);
        for (int i = 0; i < 16; ++i) list->Add(*Leaf(root.get(), {80, 24}, {0, 0}));
        auto* status = new YSideLayout(root.get(), 3);
        for (int i = 0; i < 10; ++i) status->Add(*Leaf(root.get(), {60, 20}, {100, 0}));
        auto* grid = new YGridLayout(root.get(), 6);
        for (int p = 0; p < 30; ++p) {
            auto* panel = new YControl(root.get(), YString::Static("panel"));
            auto* knobs = new YObjectLayout(panel, 1);
            for (int k = 0; k < 14; ++k) knobs->Add(*Leaf(panel, {24, 20}, {100, 100}));
            grid->Add(*panel);
        }
        controls = root->CountDescendants();
        root->Relayout();
    }
};

void BM_RelayoutOf500Controls(benchmark::State& state) {
    Editor editor;
    for (auto _ : state) {
        editor.root->Clear(YControlFlag::MinimalSizeValid);
        editor.root->Relayout();
        benchmark::DoNotOptimize(editor.root->GetChild(editor.controls / 2)->position);
    }
    state.counters["controls"] = editor.controls;
}
BENCHMARK(BM_RelayoutOf500Controls)->Unit(benchmark::kMicrosecond);

void BM_PointerMoveHitTest(benchmark::State& state) {
    Editor editor;
    // From knob to knob across the grid, so that the hover path changes.
    const YPoint points[] = {{300, 200}, {700, 500}, {1000, 300}, {150, 700}};
    int32_t next = 0;
    for (auto _ : state) {
        YInputEvent move;
        move.Control = editor.root.get();
        move.Type = kMouseMove;
        move.X = points[next].x;
        move.Y = points[next].y;
        next = (next + 1) % 4;
        benchmark::DoNotOptimize(editor.root->DispatchEvent(move));
    }
}
BENCHMARK(BM_PointerMoveHitTest)->Unit(benchmark::kMicrosecond);

// Deletes a window of n leaves held by one object layout, as a long list of
// value buttons is; building it is not timed.
void BM_DeleteControlTree(benchmark::State& state) {
    const auto count = int32_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto* root = new YControl(nullptr, YString::Static("editor"));
        auto* column = new YObjectLayout(root, 1);
        for (int32_t i = 0; i < count; ++i) column->Add(*Leaf(root, {24, 20}, {100, 100}));
        state.ResumeTiming();
        delete root;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.counters["controls"] = count;
}
BENCHMARK(BM_DeleteControlTree)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace GUIControlsBenchDetail
