// The product's editor at rest on a real X server: silence through the
// product, the GUI ticking, and what the window paints meanwhile.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "editor/YPluginEditorWindow.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/displays/YLevelMeter.h"
#include "modules/dynamics/YZestraComp.h"
#include "platform/X11Window.h"
#include "plugin/core/YMeters.h"
#include "product/tests/editor/CustomPluginEditorSession.h"

namespace CustomPluginEditorRestTestsDetail {

constexpr int32_t kRestBlock = 512;

} // namespace CustomPluginEditorRestTestsDetail

using namespace CustomPluginEditorRestTestsDetail;

// Fed silent blocks, the face's meters (IN and OUT, the gain-reduction
// needle) and the module's level meters, shown as well, stand still: after
// the first paints the window paints nothing more, in software and in
// OpenGL. Hidden inside a host window that is hidden (as a VST3 host hides
// a closed editor), it paints nothing even when asked to, and paints again
// once shown.
TEST(CustomPluginEditorRestTests, AnEditorFedSilencePaintsNothingAndAHiddenOneNothingAtAll) {
    const int32_t savedEnable = YWindows::GetGlobalSettings().enable;
    for (const int32_t enable : {1, 0}) {
        SCOPED_TRACE(enable ? "GL" : "Software");
        YWindows::GetGlobalSettings().enable = enable;
        CustomPluginEditorSession session(1900, 500);
        ASSERT_TRUE(session.Open(kRestBlock));
        auto& dynamics = dynamic_cast<YZestraComp&>(
            *session.plugin->FindModule(YString::ConstructAnsi("ZestraComp 1")).plugin);
        YMeters& meters = dynamics.Meters().Meters();
        for (int32_t i = 0; i < meters.GetLevelMeterCount(); ++i)
            if (auto* meter = dynamic_cast<YLevelMeter*>(&meters.GetLevelMeter(i));
                meter && meter->GetPanel())
                meter->GetPanel()->GetParent()->SetVisible(true);
        YControl* root = session.window->GetRoot();
        ASSERT_NE(root, nullptr);
        const YX11WindowData* record = YWindowSystem::GetRecord(*root);
        ASSERT_NE(record, nullptr);
        const auto run = [&](int32_t milliseconds, const std::function<bool()>& done = {}) {
            session.host.Pump(milliseconds, [&] {
                for (int32_t c = 0; c < 2; ++c)
                    std::fill(session.adapter.Input(c).begin(), session.adapter.Input(c).end(), 0.0f);
                session.adapter.Process(kRestBlock);
                YPluginEditorWindow::RunGUI();
                return done && done();
            });
        };
        run(5000, [&] { return record->paints > 0; });
        ASSERT_GT(record->paints, 0u) << "the editor never painted";
        run(1000);
        const uint64_t settled = record->paints;
        // About thirty GUI ticks.
        run(1000);
        EXPECT_EQ(record->paints, settled) << "an editor at rest paints";

        X11Window::Unmap(session.host.Display(), session.host.Window());
        run(200);
        const uint64_t hidden = record->paints;
        root->InvalidateControl();
        run(500);
        EXPECT_EQ(record->paints, hidden) << "a hidden editor paints";
        X11Window::Map(session.host.Display(), session.host.Window());
        run(3000, [&] { return record->paints > hidden; });
        EXPECT_GT(record->paints, hidden) << "the editor shown again stays unpainted";
    }
    YWindows::GetGlobalSettings().enable = savedEnable;
}
