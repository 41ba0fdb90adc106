/*
 * Drives two scroll bars with real pointer input on an X server and checks both their positions
 * and their painted pixels. The bars sit in a window that is placed inside the test host's window,
 * so host coordinates are also window coordinates. Input arrives asynchronously, so each action is
 * followed by a pump that waits for its effect, and the check after it reports a wait that ran
 * out. The presses and the drag run in sequence, each starting from the position the one before
 * left.
 */
#include <gtest/gtest.h>

#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "gui/controls/YScrollBar.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindowsModule.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YX11TestHost.h"

namespace YScrollBarScreenTestsDetail {

// Gives the window a plain, opaque ground, so that the captured pixels around the bars are
// defined.
class Backdrop : public YControl {
public:
    using YControl::YControl;
    void Paint(YDrawer& drawer) override {
        const YPoint shown = GetEffectiveSize();
        // Rectangle corners are inclusive, hence the - 1: a width of 260 covers pixels 0 to 259.
        drawer.FillRectangle({0, 0, shown.x - 1, shown.y - 1}, 0xFF303840u, YMixingMode::Copy);
    }
};

TEST(YScrollBarScreenTests, ArrowsTrackAndThumbScrollUnderThePointer) {
    YX11TestHost host(260, 240);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    module.InitializeGUI(nullptr, nullptr);
    auto* window = new Backdrop(module.GetContextControl(), YString("window"));
    window->size = {260, 240};
    window->Clear(YControlFlag::GrowToMinimal);
    // Vertical: 200 pixels with 16-pixel arrows, a track of 168.
    auto* vertical = new YScrollBar(window, YString("v"), 2, 0, 99, 0, 10);
    vertical->position = {20, 20};
    vertical->size = {16, 200};
    auto* horizontal = new YScrollBar(window, YString("h"), 1, 0, 9, 0, 10);
    horizontal->position = {50, 204};
    horizontal->size = {200, 16};
    for (YScrollBar* bar : {vertical, horizontal}) bar->Clear(YControlFlag::GrowToMinimal);
    window->CreateNativeWindow(YString("bars"), false, {}, window->size, nullptr, true);
    ASSERT_TRUE(window->SetHostParent(host.Window()));
    window->ShowWindow();
    vertical->SetValues(0, 99, 0, 10, false);
    // The range 0 to 9 holds ten units and the page shows all ten, so there is nothing to scroll.
    horizontal->SetValues(0, 9, 0, 10, false); // one page: disabled
    host.Pump(1000, [&] { return vertical->totalPosition.y == 20; });

    const struct {
        const char* name;
        int32_t y;
        // The positions add up over the presses: 0 + 1 for the line, + 10 for the page, - 1 for
        // the line back.
        int32_t want;
    } presses[] = {
        {"end arrow", 20 + 195, 1}, // a line step of 1
        {"track after the thumb", 20 + 150, 11},
        {"start arrow", 20 + 4, 10},
    };
    for (const auto& p : presses) {
        host.Click(28, p.y);
        host.Pump(2000, [&] { return vertical->GetPosition() == p.want; });
        EXPECT_EQ(vertical->GetPosition(), p.want) << p.name;
    }
    // Drag the thumb down by 84 pixels: half the track, 50 units.
    vertical->UpdateThumb(vertical->GetArrowLength(), vertical->GetMinimalThumb());
    // Two pixels into the thumb, so the press grabs it and does not page the track. The drag keeps
    // this offset, so only the 84 pixels moved count: 84 / 168 of 100 units is 50, added to 10.
    const int32_t grabY = 20 + vertical->GetThumbFirst() + 2;
    host.MoveTo(28, grabY);
    host.Button(1, true);
    host.Pump(500, [&] { return vertical->IsDragging(); });
    host.MoveTo(28, grabY + 84);
    host.Pump(2000, [&] { return vertical->GetPosition() == 60; });
    host.Button(1, false);
    host.Pump(500, [&] { return !vertical->IsDragging(); });
    EXPECT_EQ(vertical->GetPosition(), 60);
    EXPECT_FALSE(vertical->IsDragging());
    // The disabled bar ignores presses.
    host.Click(245, 212);
    host.Pump(200);
    EXPECT_EQ(horizontal->GetPosition(), 0);

    host.Pump(300);
    const YBitmap shot = host.Capture();
    host.SaveScreenshot(shot, "ScrollBars");
    // The thumb is painted where the bar computes it, brighter than the track.
    vertical->UpdateThumb(vertical->GetArrowLength(), vertical->GetMinimalThumb());
    const uint32_t thumb =
        shot.At(28, 20 + (vertical->GetThumbFirst() + vertical->GetThumbLast()) / 2) & 0xFFFFFF;
    // At position 60 the thumb starts about 100 pixels into the track, so ten pixels before it is
    // still bare track and not the arrow.
    const uint32_t track = shot.At(28, 20 + vertical->GetThumbFirst() - 10) & 0xFFFFFF;
    EXPECT_GT(thumb & 0xFF, track & 0xFF);
    delete window;
}

} // namespace YScrollBarScreenTestsDetail
