// The GUI's two steady costs, under an X server (run the benchmark binary
// through testing/xvfb-run-test): a full paint of an 800 x 600 window
// through the software path (every control painted into the back buffer,
// which XPutImage or MIT-SHM puts on screen, waited for with XSync), and one
// GUI tick with nothing to do.
#include <benchmark/benchmark.h>

#include <memory>

#include "graphics/YDrawer.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "platform/X11Display.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YX11TestHost.h"

namespace GUIBenchDetail {

// A panel of the editor: a filled rectangle.
class Panel : public YControl {
public:
    Panel(YControl* parent, uint32_t colour, YPoint at, YPoint extent)
        : YControl(parent, YString::Static("panel")), colour(colour) {
        position = at;
        size = extent;
        Clear(YControlFlag::GrowToMinimal);
    }
    void Paint(YDrawer& drawer) override {
        const YPoint shown = GetEffectiveSize();
        drawer.FillRectangle({0, 0, shown.x - 1, shown.y - 1}, colour, YMixingMode::Copy);
    }

private:
    uint32_t colour;
};

// An 800 x 600 editor of 1 + 12 panels embedded in a host window.
struct Editor {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YX11TestHost host{800, 600};
    std::unique_ptr<YWindowsModule> module;
    Panel* root = nullptr;

    bool Open() {
        if (!host.IsReady()) return false;
        module = std::make_unique<YWindowsModule>();
        // The software path: no OpenGL drawer for the window.
        YWindows::GetGlobalSettings().enable = 0;
        module->InitializeGUI();
        root = new Panel(module->GetContextControl(), 0xFF2B2F36, {}, {800, 600});
        for (int32_t i = 0; i < 12; ++i)
            new Panel(root, 0xFF000000u | uint32_t(i * 0x131517), {10 + (i % 4) * 195, 10 + (i / 4) * 195},
                      {180, 180});
        root->CreateNativeWindow(YString::Static("bench"), false, {}, root->size, nullptr, true);
        root->SetHostParent(host.Window());
        root->ShowWindow();
        host.Pump(200);
        return true;
    }
    ~Editor() {
        delete root;
        module.reset();
        YWindows::GetGlobalSettings().Reset();
    }
};

void FullPaint800x600(benchmark::State& state) {
    Editor editor;
    if (!editor.Open()) {
        state.SkipWithError("no X server: run through testing/xvfb-run-test");
        return;
    }
    YWindowSystem& system = *YGUIBasics::InstalledWindowSystem();
    for (auto _ : state) {
        editor.root->RequestFullPaint();
        system.InvalidateRect(*editor.root, nullptr);
        system.UpdateWindow(*editor.root);
        system.GetDisplay()->Sync();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 800 * 600);
}
BENCHMARK(FullPaint800x600)->Unit(benchmark::kMicrosecond);

void IdleGUITick(benchmark::State& state) {
    Editor editor;
    if (!editor.Open()) {
        state.SkipWithError("no X server: run through testing/xvfb-run-test");
        return;
    }
    YWindows& windows = *YWindows::Get();
    for (auto _ : state) windows.OnTimer();
}
BENCHMARK(IdleGUITick)->Unit(benchmark::kMicrosecond);

} // namespace GUIBenchDetail
