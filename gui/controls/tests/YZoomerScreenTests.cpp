/*
 * Runs a zoomer in a window of a real X server and drags its scroll bar's thumb with simulated
 * mouse input. Input takes effect with a delay, so the steps are separated by Pump calls that wait
 * for the state the next step relies on: the layout, the start of the drag, the moved view and the
 * release.
 */
#include <gtest/gtest.h>

#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "gui/controls/YScrollBar.h"
#include "gui/controls/YZoomer.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindowsModule.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YX11TestHost.h"

namespace YZoomerScreenTestsDetail {

class Backdrop : public YControl {
public:
    using YControl::YControl;
    void Paint(YDrawer& drawer) override {
        const YPoint shown = GetEffectiveSize();
        // The rectangle includes its last pixel, so a size of 300 by 80 fills 0 to 299 and 0 to
        // 79.
        drawer.FillRectangle({0, 0, shown.x - 1, shown.y - 1}, 0xFF303840u, YMixingMode::Copy);
    }
};

// An XTest drag of the bar's thumb moves the view.
TEST(YZoomerScreenTests, DraggingTheThumbMovesTheView) {
    YX11TestHost host(300, 80);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    module.InitializeGUI(nullptr, nullptr);
    auto* window = new Backdrop(module.GetContextControl(), YString("window"));
    window->size = {300, 80};
    window->Clear(YControlFlag::GrowToMinimal);
    auto* zoomer = new YZoomer(window, YString("zoomer"), 1, 0, 1, YZoomer::kAllButtons, 0.1);
    zoomer->Clear(YControlFlag::GrowToMinimal);
    zoomer->position = {10, 30};
    zoomer->size = {280, 20};
    window->CreateNativeWindow(YString("zoomer"), false, {}, window->size, nullptr, true);
    ASSERT_TRUE(window->SetHostParent(host.Window()));
    window->ShowWindow();
    host.Pump(1000, [&] { return zoomer->GetScrollBar().size.x > 0 && zoomer->totalPosition.y == 30; });
    zoomer->ZoomIn(true, false);
    zoomer->ZoomIn(true, false);
    // Each step multiplies the span by 0.8 around the centre 0.5: 0.8 * 0.8 = 0.64, and 0.5 - 0.32
    // = 0.18.
    EXPECT_NEAR(zoomer->GetSpan(), 0.64, 1e-12);
    EXPECT_NEAR(zoomer->GetPosition(), 0.18, 1e-12);

    // Dragging the thumb to the track's end shows the range's end.
    YScrollBar& bar = zoomer->GetScrollBar();
    bar.UpdateThumb(bar.GetArrowLength(), bar.GetMinimalThumb());
    const int32_t grabX = bar.totalPosition.x + (bar.GetThumbFirst() + bar.GetThumbLast()) / 2;
    const int32_t y = bar.totalPosition.y + bar.size.y / 2;
    host.MoveTo(grabX, y);
    host.Button(1, true);
    // The move must not overtake the press, so it waits until the bar reports the drag.
    host.Pump(500, [&] { return bar.IsDragging(); });
    // The target lies 40 pixels beyond the bar's end, so the view has to stop at 1 - 0.64 = 0.36;
    // the wait after it ends just under that value.
    host.MoveTo(bar.totalPosition.x + bar.size.x + 40, y);
    host.Pump(2000, [&] { return zoomer->GetPosition() > 0.35; });
    host.Button(1, false);
    host.Pump(500, [&] { return !bar.IsDragging(); });
    EXPECT_NEAR(zoomer->GetPosition(), 0.36, 1e-6);

    host.Pump(300);
    host.SaveScreenshot(host.Capture(), "Zoomer");
    delete window;
}

} // namespace YZoomerScreenTestsDetail
