// A drag on a real X server while a mouse of another program's moves fast
// and the GUI thread is busy painting.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "graphics/YDrawer.h"
#include "gui/controls/YDragValueControl.h"
#include "gui/core/YWindowSystem.h"
#include "parameters/YValue.h"
#include "platform/X11TestInput.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YX11TestHost.h"

namespace DragValueScreenThreadTests {

// A window background that takes a few milliseconds to paint, as a frame of
// a busy editor does.
class YSlowControl : public YControl {
public:
    YSlowControl(YControl* parent, YPoint extent) : YControl(parent, YString::Static("root")) {
        size = extent;
        Clear(YControlFlag::GrowToMinimal);
    }
    void Paint(YDrawer& drawer) override {
        ++paints;
        drawer.FillRectangle({0, 0, size.x - 1, size.y - 1}, 0xFF404040, YMixingMode::Copy);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    int32_t paints = 0;
};

} // namespace DragValueScreenThreadTests

using namespace DragValueScreenThreadTests;

// 100 moves of one pixel up, from another program's connection: a slow
// mouse's and a fast one's (a 500 Hz mouse, moves 1-2 ms apart while each
// change repaints the window for 3 ms) drag the value by the same amount,
// in software and in OpenGL: every move counts once, and the pointer's
// warp back to where the drag measures from counts as none.
TEST(YDragValueControlScreenThreadTests, AFastDragSumsEveryMoveLikeASlowOne) {
    YX11TestHost host(400, 300);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    struct Case {
        int32_t enable;
        int32_t gapMicroseconds;
    };
    double slowTotal = 0;
    for (const Case& c :
         {Case{0, 20000}, Case{0, 1000}, Case{0, 250}, Case{1, 20000}, Case{1, 1000}, Case{1, 250}}) {
        const std::string name = std::string(c.enable ? "GL" : "Software") + " moves " +
                                 std::to_string(c.gapMicroseconds) + " us apart";
        SCOPED_TRACE(name);
        YTestGUIFixture gui(c.enable);
        auto* root = new YSlowControl(gui.module.GetContextControl(), {300, 200});
        auto* made = new YValue(YValueCell<double>(0.25), 0, 1, "{0.0000}");
        made->SetValue(0.2);
        auto* knob = new YDragValueControl(root, YString::Static("gain"), made, true);
        knob->position = {50, 50};
        knob->size = {100, 40};
        knob->Clear(YControlFlag::GrowToMinimal);
        root->CreateNativeWindow(YString::Static("editor"), false, {}, root->size, nullptr, true);
        ASSERT_TRUE(root->SetHostParent(host.Window()));
        root->ShowWindow();
        host.Pump(2000, [&] { return root->paints > 0; });

        X11TestMouse mouse;
        ASSERT_TRUE(mouse.IsReady());
        host.MoveTo(100, 70);
        host.Pump(100);
        host.Button(1, true);
        host.Pump(100);
        ASSERT_TRUE(knob->IsDragging());
        std::atomic<bool> moved{false};
        std::thread hand([&] {
            for (int32_t i = 0; i < 100; ++i) {
                mouse.MoveBy(0, -1);
                // 1 and 2 ms in turns for the fast mouse.
                std::this_thread::sleep_for(std::chrono::microseconds(c.gapMicroseconds * (1 + i % 2)));
            }
            moved = true;
        });
        host.Pump(20000, [&] { return moved.load(); });
        hand.join();
        host.Pump(300);
        host.Button(1, false);
        host.Pump(100);
        const double total = made->GetValue() - 0.2;
        if (c.gapMicroseconds == 20000) {
            EXPECT_GT(total, 0.05);
            slowTotal = total;
        } else {
            EXPECT_NEAR(total, slowTotal, 1e-9);
        }
        delete root;
    }
}
