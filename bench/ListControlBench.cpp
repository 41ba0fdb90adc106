// A list control of 100, 10,000 and 100,000 text rows in a 300 x 400 view,
// scrolled by one page and painted by the software drawer; and a tree of
// 10,000 nodes (100 branches of 100 leaves) opened all at once and painted.
// Painting visits only the rows in view, so both lists should cost the same.

#include <benchmark/benchmark.h>

#include <string>

#include "graphics/YBitmap.h"
#include "gui/controls/YListControl.h"
#include "gui/controls/YScrollBar.h"
#include "gui/controls/YTextListItem.h"
#include "gui/controls/YTreeControl.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTextStyleDrawer.h"

// Times the repainting of controls that hold far more rows than their view shows. Both benchmarks
// fill and arrange their control before the loop, so building the rows is not measured. Each
// iteration then changes what is in view, by the scroll bar or by folding and unfolding the tree,
// and paints over one reused bitmap.
static void BM_ListControlPageAndPaint(benchmark::State& state) {
    YTestGUIFixture gui;
    auto* list = new YListControl(gui.module.GetContextControl(), YString::FromUtf8("list"));
    list->size = {300, 400};
    list->itemHeight = 20;
    list->listFlags |= YListBox::kHeightsInPixels;
    auto* rows = new YArray<YListItemInterface*>;
    for (int64_t i = 0; i < state.range(0); ++i)
        rows->Add(new YTextListItem(YString::FromUtf8(("Preset " + std::to_string(i)).c_str())));
    list->itemSource = new YListInterfaceArray(rows, true);
    list->Arrange();
    YBitmap bitmap(list->size.x, list->size.y);
    YTextStyleDrawer drawer(&bitmap);
    const uint32_t clear = 0xFF202020u;
    YScrollBar& bar = *list->GetScrollBar();
    for (auto _ : state) {
        // Returns to the top once position plus page goes beyond the maximum; a sum equal to it
        // still pages down.
        if (bar.GetPosition() + bar.GetPageSize() > bar.GetMax())
            bar.SetPosition(0, true);
        else
            bar.PageDown(true);
        // The fill is timed too, but its 300 x 400 = 120,000 pixels are the same for every row
        // count.
        bitmap.Fill(&clear);
        list->Paint(drawer);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    // The list was built on gui's context control, so it is deleted while gui still exists.
    delete list;
}
// At 20 pixels a row, even 100 rows make 2,000 pixels, five times the height of the view.
BENCHMARK(BM_ListControlPageAndPaint)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

static void BM_TreeOpenAllAndPaint(benchmark::State& state) {
    YTestGUIFixture gui;
    auto* tree = new YTreeControl(gui.module.GetContextControl(), YString::FromUtf8("tree"));
    tree->size = {300, 400};
    tree->itemHeight = 18;
    tree->listFlags |= YListBox::kHeightsInPixels;
    YTreeNode* root = tree->MakeRoot();
    root->label.SetText(YString::FromUtf8("Presets"));
    for (int32_t b = 0; b < 100; ++b) {
        auto* branch = root->AddChild(new YTreeNode);
        branch->label.SetText(YString::FromUtf8(("Folder " + std::to_string(b)).c_str()));
        // 100 branches and 100 x 99 leaves make 10,000 nodes, the root not counted.
        for (int32_t l = 0; l < 99; ++l)
            branch->AddChild(new YTreeNode)
                ->label.SetText(YString::FromUtf8(("Preset " + std::to_string(l)).c_str()));
    }
    tree->Arrange();
    YBitmap bitmap(tree->size.x, tree->size.y);
    YTextStyleDrawer drawer(&bitmap);
    const uint32_t clear = 0xFF202020u;
    for (auto _ : state) {
        // Folding first gives the next call its full work again; otherwise only the first
        // iteration would open anything. Both calls are timed.
        tree->OpenBelow(root, false, true);
        tree->OpenBelow(root, true, true);
        bitmap.Fill(&clear);
        tree->Paint(drawer);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    state.counters["rows"] = double(tree->GetRowCount());
    delete tree;
}
BENCHMARK(BM_TreeOpenAllAndPaint)->Unit(benchmark::kMicrosecond);
