// The preset management window on a collection of 5,000 presets in 50
// folders, under an X server (run the benchmark binary through
// testing/xvfb-run-test): opening it (building the controls, reading the
// index, filling the tree and the root's list, mapping and painting it),
// one search update, one folder switch; and the presets menu with its limit
// of 100 entries, built, shown and painted.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/YHashedString.h"
#include "editor/presets/YPresetWindow.h"
#include "graphics/YFont.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YListItem.h"
#include "gui/controls/YMenu.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/style/YStyle.h"
#include "io/resources/YResourceLibrary.h"
#include "platform/X11Display.h"
#include "presets/YPresetManager.h"
#include "testing/YPresetTestClient.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YX11TestHost.h"

namespace PresetWindowBenchDetail {

// Builds the style's resources in memory: a "fonts" item with seven named fonts, all of height 13
// and with the same face, so no definition file is read for them.
std::shared_ptr<YResourceLibrary> Definition() {
    auto library = std::make_shared<YResourceLibrary>();
    YXMLItem& fonts = library->AddSubItem(YString("fonts"));
    for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"}) {
        YXMLItem& font = fonts.AddSubItem(YString::FromUtf8(name));
        YVariant height;
        height.SetDouble(13);
        font.SetAttribute(YHashedString("height"), height);
        YVariant face;
        face.SetText(YString::Static("DejaVu Sans"));
        font.AddSubItem(YString("face")).SetAttribute(YHashedString("name"), face);
    }
    return library;
}

void SetText(YXMLItem& item, const char* key, const std::string& text) {
    YVariant v;
    v.SetText(YString::FromUtf8(text.c_str()));
    item.SetAttribute(YHashedString::Copied(key), v);
}

// A GUI in temporary user folders, embedded in the host window, with a
// collection of 50 folders of 100 presets each (and 100 in the root).
struct Scene {
    // Member order matters here: users is built from folder, and collection is given a pointer to
    // client. Destruction runs in reverse, so the collection goes before its client and the
    // temporary folder goes last.
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YX11TestHost host{400, 300};
    std::unique_ptr<YWindowsModule> module;
    YControl* root = nullptr;
    YPresetTestClient client;
    YPresetManager collection;

    // Has to succeed before a benchmark uses root, which stays null when this returns false. The
    // GUI comes first, then the presets, which are added straight to the index in memory.
    bool Start() {
        // Leaving here is fine for the destructor: root is null and module is empty, so deleting
        // and resetting them does nothing.
        if (!host.IsReady()) return false;
        YFont::InitializeLibrary();
        YWindows::GetGlobalSettings().enable = 0;
        module = std::make_unique<YWindowsModule>();
        auto* style = new YStyle;
        // The resources are set before LoadDefinition is called on the style.
        style->SetResources(Definition());
        module->InitializeGUI(nullptr, style);
        style->LoadDefinition(module.get());
        root = new YControl(module->GetContextControl(), YString::Static("window"));
        root->size = {400, 300};
        root->Clear(YControlFlag::GrowToMinimal);
        // The window is created first, then given the host window as its parent, and shown only
        // after that.
        root->CreateNativeWindow(YString::Static("bench"), false, {}, root->size, nullptr, true);
        root->SetHostParent(host.Window());
        root->ShowWindow();
        host.Pump(200);

        collection.SetPresetType(&client, YString::Static("bench"), YString());
        collection.LoadPresetIndex();
        YXMLItem& index = collection.GetIndexRoot();
        const char* words[] = {"Warm", "Bright", "Punchy", "Soft", "Wide",
                               "Deep", "Glue",   "Bass",   "Pad",  "Lead"};
        // Everything about a preset follows from i: 1234 becomes "Wide Soft 1234" (1234 % 10 = 4,
        // 123 % 10 = 3) with the info "for Glue" (1234 / 7 = 176, 176 % 10 = 6) and the value
        // 1234.
        auto preset = [&](YXMLItem& parent, int32_t i) {
            YXMLItem& item = parent.AddSubItem(YString("preset"));
            SetText(item, "name",
                    std::string(words[i % 10]) + " " + words[(i / 10) % 10] + " " + std::to_string(i));
            SetText(item, "info", std::string("for ") + words[(i / 7) % 10]);
            YVariant value;
            value.SetDouble(i);
            item.SetAttribute(YHashedString::Copied("value"), value);
        };
        // Folder f holds the numbers f * 100 to f * 100 + 99, so Folder 12 has 1200 to 1299.
        for (int32_t f = 0; f < 50; ++f) {
            YXMLItem& dir = index.AddSubItem(YString("Directory"));
            SetText(dir, "Name", "Folder " + std::to_string(f));
            for (int32_t i = 0; i < 100; ++i) preset(dir, f * 100 + i);
        }
        // The root's presets reuse the numbers 0 to 99, so they repeat the names in Folder 0, and
        // the index holds 5,100 presets in all.
        for (int32_t i = 0; i < 100; ++i) preset(index, i);
        collection.ChangeIndex([](YXMLItem&) { return true; });
        return true;
    }
    // The root control was created under the module's context control, so it is deleted while the
    // module still exists. The global settings, which Start changed, are reset last so that the
    // next scene does not inherit them.
    ~Scene() {
        delete root;
        module.reset();
        YWindows::GetGlobalSettings().Reset();
    }
};

void BM_PresetWindowOpen(benchmark::State& state) {
    Scene scene;
    // The return is needed as well as the skip, since the code below dereferences scene.root.
    if (!scene.Start()) {
        state.SkipWithError("no X server: run through testing/xvfb-run-test");
        return;
    }
    X11Display* display = YGUIBasics::InstalledWindowSystem()->GetDisplay();
    // Declared after scene, so it is destroyed first, while the root control and the collection it
    // was opened with still exist.
    YPresetWindowHolder holder;
    for (auto _ : state) {
        ShowPresetsWindow(holder, scene.collection, *scene.root, false);
        holder.Get()->RepaintNow();
        display->Sync();
        // Closing the window and pumping the host are kept out of the time, but they have to
        // happen in each pass so that the next one opens a window again.
        state.PauseTiming();
        holder.Close();
        scene.host.Pump(5);
        state.ResumeTiming();
    }
}
// The pass count is fixed, so the library does not search for one that fills its minimum time.
BENCHMARK(BM_PresetWindowOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PresetWindowSearchUpdate(benchmark::State& state) {
    Scene scene;
    if (!scene.Start()) {
        state.SkipWithError("no X server: run through testing/xvfb-run-test");
        return;
    }
    YPresetWindowHolder holder;
    ShowPresetsWindow(holder, scene.collection, *scene.root, false);
    scene.host.Pump(100);
    // This reference is good only while the holder keeps the window open, so the loop must not
    // close it.
    YPresetWindow& window = *holder.Get();
    int64_t rows = 0;
    bool flip = false;
    for (auto _ : state) {
        // A typed word narrows the whole index; the list and every label follow.
        window.GetSearchField()->SetText(YString::Static(flip ? "warm" : "pad"));
        // The text alternates so that each search differs from the one before; repeating one word
        // could leave nothing to update.
        flip = !flip;
        window.Refresh();
        rows = window.GetPresetList()->Count();
    }
    // This is the count of the last pass alone. The first pass searches for "pad" and the
    // thirtieth for "warm", so it belongs to "warm".
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_PresetWindowSearchUpdate)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_PresetWindowFolderSwitch(benchmark::State& state) {
    Scene scene;
    if (!scene.Start()) {
        state.SkipWithError("no X server: run through testing/xvfb-run-test");
        return;
    }
    YPresetWindowHolder holder;
    ShowPresetsWindow(holder, scene.collection, *scene.root, false);
    scene.host.Pump(100);
    YPresetWindow& window = *holder.Get();
    YPresetFolderTree& tree = *window.GetFolderTree();
    int32_t row = 1;
    for (auto _ : state) {
        tree.SelectRow(row, false);
        window.Refresh();
        // Alternating between rows 1 and 2 makes each pass select a row other than the one
        // selected before it. The thirtieth pass uses row 2, whose list the counter below reports.
        row = row == 1 ? 2 : 1;
    }
    state.counters["rows"] = double(window.GetPresetList()->Count());
}
BENCHMARK(BM_PresetWindowFolderSwitch)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_PresetsMenuOf100Entries(benchmark::State& state) {
    Scene scene;
    if (!scene.Start()) {
        state.SkipWithError("no X server: run through testing/xvfb-run-test");
        return;
    }
    X11Display* display = YGUIBasics::InstalledWindowSystem()->GetDisplay();
    scene.host.MoveTo(20, 20);
    scene.host.Pump(50);
    int32_t entries = 0;
    for (auto _ : state) {
        // What ShowPresetsMenu does up to its modal loop: the entries, the
        // menu's rows, the window mapped and painted.
        auto* menu = new YMenu(scene.root, YString::Static("PresetsMenu"));
        AddPresetsMenuEntries(scene.collection, *menu, false);
        menu->ShowModeless();
        menu->RepaintNow();
        display->Sync();
        state.PauseTiming();
        // Read while timing is paused and before the menu is deleted.
        entries = menu->Count();
        menu->HideWindow();
        delete menu;
        scene.host.Pump(5);
        state.ResumeTiming();
    }
    state.counters["entries"] = entries;
}
BENCHMARK(BM_PresetsMenuOf100Entries)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace PresetWindowBenchDetail

namespace PresetWindowBenchDetail {

// The menu's part before any window: the entries and the rows.
void BM_PresetsMenuEntriesAndRows(benchmark::State& state) {
    Scene scene;
    if (!scene.Start()) {
        state.SkipWithError("no X server: run through testing/xvfb-run-test");
        return;
    }
    for (auto _ : state) {
        // The menu is destroyed at the end of each pass with the clock running, so its destruction
        // counts here, unlike in BM_PresetsMenuOf100Entries, which deletes it while timing is
        // paused.
        std::unique_ptr<YMenu> menu(new YMenu(scene.root, YString::Static("PresetsMenu")));
        AddPresetsMenuEntries(scene.collection, *menu, false);
        benchmark::DoNotOptimize(menu->Count());
    }
}
BENCHMARK(BM_PresetsMenuEntriesAndRows)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace PresetWindowBenchDetail
