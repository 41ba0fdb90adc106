// Opening a popup menu of 100 rows under an X server (run the benchmark
// binary through testing/xvfb-run-test): measuring the rows in the style's
// font, placing the window at the pointer, mapping it and painting it
// onto the screen (waited for with XSync); then it is hidden again.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/YHashedString.h"
#include "graphics/YFont.h"
#include "gui/controls/YMenu.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/style/YStyle.h"
#include "io/resources/YResourceLibrary.h"
#include "platform/X11Display.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YX11TestHost.h"

namespace MenuBenchDetail {

// Times how long a menu takes to appear in a real X window. Definition builds a small style
// resource in memory, which the benchmark gives to the style before the GUI starts. A root window
// inside the test host then becomes the menu's parent, and one menu is shown and hidden again in
// every iteration.
std::shared_ptr<YResourceLibrary> Definition() {
    auto library = std::make_shared<YResourceLibrary>();
    YXMLItem& fonts = library->AddSubItem(YString("fonts"));
    // The seven entries differ only in name; face and height are the same.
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

void BM_OpenAMenuOf100Rows(benchmark::State& state) {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YX11TestHost host{400, 300};
    // Leaves before anything is allocated with new, so there is nothing to delete on this path.
    if (!host.IsReady()) {
        state.SkipWithError("no X server: run through testing/xvfb-run-test");
        return;
    }
    YFont::InitializeLibrary();
    YWindows::GetGlobalSettings().enable = 0;
    auto module = std::make_unique<YWindowsModule>();
    auto* style = new YStyle;
    style->SetResources(Definition());
    module->InitializeGUI(nullptr, style);
    style->LoadDefinition(module.get());
    auto* root = new YControl(module->GetContextControl(), YString::Static("window"));
    root->size = {400, 300};
    root->Clear(YControlFlag::GrowToMinimal);
    root->CreateNativeWindow(YString::Static("bench"), false, {}, root->size, nullptr, true);
    root->SetHostParent(host.Window());
    root->ShowWindow();
    host.Pump(200);
    auto* menu = new YMenu(root, YString::Static("menu"));
    for (int32_t i = 0; i < 100; ++i)
        menu->AddItem(YListItem::FromTextAndIcon(
            YString::FromUtf8(("Preset number " + std::to_string(i)).c_str()), -1, i, false));
    // The menu opens at the pointer, so parking it here gives each iteration the same position.
    host.MoveTo(20, 20);
    host.Pump(50);
    X11Display* display = YGUIBasics::InstalledWindowSystem()->GetDisplay();
    for (auto _ : state) {
        menu->ShowModeless();
        menu->RepaintNow();
        // Xlib queues requests, so without this wait the timer could stop before the server has
        // drawn anything.
        display->Sync();
        state.PauseTiming();
        menu->HideWindow();
        // Handles the events of hiding while the clock is stopped, so that they do not count
        // towards the next opening.
        host.Pump(5);
        state.ResumeTiming();
    }
    state.counters["columns"] = menu->columnCount;
    // Children go before what they were built on: the menu before its parent root, and root before
    // the module that supplied its context control.
    delete menu;
    delete root;
    module.reset();
    // These settings are global and outlive the function; the value of enable set above could
    // otherwise reach benchmarks run later in this process.
    YWindows::GetGlobalSettings().Reset();
}
// The count is fixed because the library would otherwise choose it from measured time, which
// leaves out the paused hiding and pumping.
BENCHMARK(BM_OpenAMenuOf100Rows)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace MenuBenchDetail
