// The product's level meters in its editor on a real X server: audio of a
// known level through the product, the GUI tick moving the bars.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "editor/YPluginEditorPanel.h"
#include "editor/YPluginEditorWindow.h"
#include "graphics/YBitmap.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/displays/YLevelMeter.h"
#include "io/module/YWarningBox.h"
#include "modules/dynamics/YZestraComp.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YValue.h"
#include "plugin/core/YMeters.h"
#include "plugin/midi/YMultiParameter.h"
#include "plugin/midi/YMultiParameterEditorControls.h"
#include "plugin/midi/YParameterLink.h"
#include "product/CustomPlugin.h"
#include "product/YProductMeterScales.h"
#include "product/tests/CustomPluginTestHost.h"
#include "product/tests/editor/CustomPluginEditorSession.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestHostAdapter.h"
#include "testing/YX11TestHost.h"

namespace CustomPluginEditorLevelMeterTestsDetail {

constexpr int32_t kBlock = 512;

YLevelMeter* FindMeter(YMeters& meters, const char* name) {
    for (int32_t i = 0; i < meters.GetLevelMeterCount(); ++i)
        if (meters.GetLevelMeter(i).name == YString::FromUtf8(name))
            return &static_cast<YLevelMeter&>(meters.GetLevelMeter(i));
    return nullptr;
}

// Pixels of a control's rectangle in a capture of its window that differ
// from another capture's.
int64_t ChangedPixels(const YBitmap& a, const YBitmap& b, const YControl& control) {
    int64_t changed = 0;
    for (int32_t y = control.totalPosition.y; y < control.totalPosition.y + control.size.y; ++y)
        for (int32_t x = control.totalPosition.x; x < control.totalPosition.x + control.size.x; ++x)
            if (a.At(x, y) != b.At(x, y)) ++changed;
    return changed;
}

// The sum of a pixel's colour channels.
int32_t Brightness(uint32_t pixel) {
    return int32_t((pixel >> 16) & 0xFF) + int32_t((pixel >> 8) & 0xFF) + int32_t(pixel & 0xFF);
}

// What a user reads off the editor: where a bar's lit part ends, the dB
// marks printed between the two bars, and the needle's angle.
struct ReadOff {
    const YBitmap& shot;
    // The last lit pixel along the bar's middle row, -1 for none.
    int32_t LitEnd(const YControl& bar) const {
        const int32_t y = bar.totalPosition.y + bar.size.y / 2;
        for (int32_t x = bar.totalPosition.x + bar.size.x - 1; x >= bar.totalPosition.x; --x)
            if (Brightness(shot.At(x, y)) > 250) return x;
        return -1;
    }
    // The columns of the marks in the gap between the bars.
    std::vector<int32_t> Marks(const YControl& upper, const YControl& lower) const {
        const int32_t y = (upper.totalPosition.y + upper.size.y + lower.totalPosition.y) / 2;
        const int32_t ground = Brightness(shot.At(upper.totalPosition.x + 2, y));
        std::vector<int32_t> columns;
        for (int32_t x = upper.totalPosition.x; x < upper.totalPosition.x + upper.size.x + 2; ++x)
            if (Brightness(shot.At(x, y)) > ground + 60) columns.push_back(x);
        return columns;
    }
    // The angle (degrees) of the darkest point on the arc of radius r
    // around (cx, cy), between the needle's ends.
    double Needle(double cx, double cy, double r) const {
        double best = 0;
        int32_t darkest = 1 << 30;
        for (double a = YProductMeterScales::kNeedleRightDegrees - 3;
             a <= YProductMeterScales::kNeedleLeftDegrees + 3; a += 0.25) {
            const double t = a * 3.14159265358979 / 180;
            const int32_t b = Brightness(shot.At(int32_t(std::lrint(cx + r * std::cos(t))),
                                                 int32_t(std::lrint(cy - r * std::sin(t)))));
            if (b < darkest) {
                darkest = b;
                best = a;
            }
        }
        return best;
    }
};

} // namespace CustomPluginEditorLevelMeterTestsDetail

using namespace CustomPluginEditorLevelMeterTestsDetail;

// A square wave of 0.5 on the left and 0.25 on the right: the dynamics
// module's input meter settles at those peaks (its unit shows peaks
// linearly) within a deadline of GUI ticks, and the product's own meter
// multiparameters (IN and OUT, -80..0 dB) follow their meters; when the
// audio stops all of them go back to silence. While the module's meters sit
// in the editor's hidden holder, nothing feeds them.
TEST(CustomPluginEditorLevelMeterTests, TheInputMetersBarsFollowTheAudioOnTheGUITick) {
    YX11TestHost host(1600, 420);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder folder;
    YScopedUserFolders user{folder};
    YTestHostAdapter adapter;
    CustomPlugin* plugin = StartProductInTestHost(adapter, kBlock);
    ASSERT_NE(plugin, nullptr);
    auto& dynamics =
        dynamic_cast<YZestraComp&>(*plugin->FindModule(YString::ConstructAnsi("ZestraComp 1")).plugin);
    YMeters& meters = dynamics.Meters().Meters();

    YWindowsModule module;
    module.InitializeGUI();
    YPluginEditorWindow window(&module, plugin);
    ASSERT_TRUE(window.Create());
    ASSERT_TRUE(window.Attach(host.Window()));
    YLevelMeter* input = FindMeter(meters, "Input");
    ASSERT_NE(input, nullptr);
    ASSERT_GE(input->GetChannelControlCount(), 2);

    const auto feed = [&](float left, float right) {
        for (int32_t i = 0; i < kBlock; ++i) {
            const float sign = i % 2 ? -1.0f : 1.0f;
            adapter.Input(0)[size_t(i)] = sign * left;
            adapter.Input(1)[size_t(i)] = sign * right;
        }
        adapter.Process(kBlock);
    };
    // The product's IN and OUT bars and the meters they read.
    const auto shown = [&](int32_t number) {
        return plugin->GetMultiParameters().Get(number - 1)->GetValueParameter().GetNormalized();
    };
    const auto read = [&](int32_t number) {
        YAutomatable* target = plugin->GetMultiParameters().Get(number - 1)->GetParameterLink(0)->GetTarget();
        return target ? target->GetNormalized() : -1.0;
    };
    const auto settle = [&](float left, float right) {
        host.Pump(10000, [&] {
            feed(left, right);
            YPluginEditorWindow::RunGUI();
            return std::fabs(input->GetChannelControl(0)->level - left) < 0.01 &&
                   std::fabs(input->GetChannelControl(1)->level - right) < 0.01 &&
                   std::fabs(shown(11) - read(11)) < 0.02 && std::fabs(shown(12) - read(12)) < 0.02 &&
                   (left > 0 ? shown(12) > 0.8 : shown(11) < 0.05 && shown(12) < 0.05);
        });
        EXPECT_NEAR(input->GetChannelControl(0)->level, left, 0.01);
        EXPECT_NEAR(input->GetChannelControl(1)->level, right, 0.01);
        for (int32_t number : {11, 12}) EXPECT_NEAR(shown(number), read(number), 0.02) << number;
        // A 0.5 peak is -6 dB: 0.92 of the range.
        if (left > 0) {
            EXPECT_NEAR(shown(12), 74.0 / 80.0, 0.02);
        }
    };
    // The product's layout shows no module meters: their holder is hidden,
    // and blocks leave them unfed while IN and OUT follow the audio.
    YControl* holder = input->GetPanel()->GetParent();
    ASSERT_FALSE(holder->IsVisibleInTree());
    host.Pump(10000, [&] {
        feed(0.5f, 0.25f);
        YPluginEditorWindow::RunGUI();
        return shown(12) > 0.8 && std::fabs(shown(11) - read(11)) < 0.02;
    });
    EXPECT_GT(shown(12), 0.8);
    EXPECT_FALSE(meters.ShouldProcessShownGraph(input));
    EXPECT_EQ(input->GetChannelControl(0)->level, 0.0) << "a hidden meter is not fed";
    EXPECT_EQ(dynamics.Meters().Input().GetUnit()->GetCurrent(), 0.0);
    host.SaveScreenshot(host.Capture(), "ProductEditorLevelMeters");

    // Shown, the same meter follows from the next GUI pass.
    holder->SetVisible(true);
    settle(0.5f, 0.25f);
    EXPECT_GE(input->GetChannelControl(0)->peak, input->GetChannelControl(0)->level);
    settle(0.0f, 0.0f);

    window.Detach();
}

// A load of the engine's contents rebuilds the chain while the editor is
// open: the new dynamics module's meters get their panels in the editor at
// the next GUI pass and are fed, and the old module's panels went with it;
// a GUI switch keeps them.
TEST(CustomPluginEditorLevelMeterTests, AModuleRebuiltWhileTheEditorIsOpenGetsItsMeterPanels) {
    YX11TestHost host(1600, 420);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder folder;
    YScopedUserFolders user{folder};
    YTestHostAdapter adapter;
    CustomPlugin* plugin = StartProductInTestHost(adapter, kBlock);
    ASSERT_NE(plugin, nullptr);
    const auto dynamics = [&] {
        return &dynamic_cast<YZestraComp&>(
            *plugin->FindModule(YString::ConstructAnsi("ZestraComp 1")).plugin);
    };

    YWindowsModule module;
    module.InitializeGUI();
    YPluginEditorWindow window(&module, plugin);
    ASSERT_TRUE(window.Create());
    ASSERT_TRUE(window.Attach(host.Window()));
    YControl* holder = FindMeter(dynamics()->Meters().Meters(), "Input")->GetPanel()->GetParent();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetChildCount(), 4);

    // The modular engine's whole contents, read back.
    YXMLItem contents(YString::ConstructAnsi("YXXXsettings"));
    {
        YXMLStore store{YXMLStore::kWriting, &contents};
        ASSERT_TRUE(plugin->StoreContentsLock(store));
    }
    {
        YXMLStore store{0, &contents};
        ASSERT_TRUE(plugin->StoreContentsLock(store));
    }
    // The new module (which may sit where the old one was) has no panels yet.
    ASSERT_EQ(dynamics()->Meters().Meters().GetContainer(), nullptr) << "the load made a new module";
    EXPECT_EQ(holder->GetChildCount(), 0) << "the old module's panels went with it";
    host.Pump(5000, [&] {
        YPluginEditorWindow::RunGUI();
        return dynamics()->Meters().Meters().GetContainer() != nullptr;
    });
    YMeters& meters = dynamics()->Meters().Meters();
    EXPECT_EQ(meters.GetContainer(), holder);
    EXPECT_TRUE(meters.IsActive());
    EXPECT_EQ(holder->GetChildCount(), 4);
    for (int32_t i = 0; i < meters.GetLevelMeterCount(); ++i)
        EXPECT_EQ(static_cast<YLevelMeter&>(meters.GetLevelMeter(i)).GetPanel()
                      ? static_cast<YLevelMeter&>(meters.GetLevelMeter(i)).GetPanel()->GetParent()
                      : nullptr,
                  holder)
            << i;
    YLevelMeter* input = FindMeter(meters, "Input");
    // The holder is hidden in the product; shown, the new meters are fed.
    holder->SetVisible(true);
    host.Pump(5000, [&] {
        for (int32_t i = 0; i < kBlock; ++i) adapter.Input(0)[size_t(i)] = adapter.Input(1)[size_t(i)] = 0.5f;
        adapter.Process(kBlock);
        YPluginEditorWindow::RunGUI();
        return input->GetChannelControl(0)->level > 0.4;
    });
    EXPECT_NEAR(input->GetChannelControl(0)->level, 0.5, 0.01) << "the new meters are fed";

    // A GUI switch deletes every control of the panel, the holder with
    // them: the meters get a new one and keep their panels.
    window.GetPanel()->ReloadGUI();
    ASSERT_NE(input->GetPanel(), nullptr);
    YControl* newHolder = input->GetPanel()->GetParent();
    EXPECT_EQ(meters.GetContainer(), newHolder);
    EXPECT_EQ(newHolder->GetParent(), window.GetPanel());
    host.Pump(200, [&] {
        YPluginEditorWindow::RunGUI();
        return false;
    });
    EXPECT_EQ(newHolder->GetChildCount(), 4);
    window.Detach();
}

// Blocks of a rising level through the product with its editor open: the
// IN bar follows on the screen from one GUI tick to the next, with no input
// event and nothing else repainting the editor.
TEST(CustomPluginEditorLevelMeterTests, TheInBarRepaintsAsTheLevelRises) {
    CustomPluginEditorSession session(1600, 420);
    ASSERT_TRUE(session.Open(kBlock));
    YX11TestHost& host = session.host;
    YTestHostAdapter& adapter = session.adapter;
    CustomPlugin* plugin = session.plugin;
    // The IN bar: the lower one, the level after the trim.
    YMultiParameter& in = *plugin->GetMultiParameters().Get(11);
    ASSERT_NE(in.EditorControls().view, nullptr);
    ASSERT_TRUE(in.EditorControls().view->HasControls());
    const YControl& bar =
        *static_cast<YMultiParameterControlSet*>(in.EditorControls().view)->attached.front();
    session.Run(500);

    const auto feed = [&](float level) {
        for (int32_t i = 0; i < kBlock; ++i)
            adapter.Input(0)[size_t(i)] = adapter.Input(1)[size_t(i)] = i % 2 ? -level : level;
        adapter.Process(kBlock);
    };
    // From -48 dB up by 6 dB steps: each step moves the bar by 6/80 of its
    // length, two segments.
    float level = 0.004f;
    for (int32_t step = 0; step < 5; ++step, level *= 2) {
        const double before = in.GetValueParameter().GetNormalized();
        const YBitmap shown = host.Capture();
        // Blocks until the bar's value has moved; the GUI runs only its
        // timers and paints in between (no X input is sent).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (in.GetValueParameter().GetNormalized() < before + 0.05 &&
               std::chrono::steady_clock::now() < deadline)
            feed(level);
        ASSERT_GT(in.GetValueParameter().GetNormalized(), before + 0.05) << "step " << step;
        int64_t changed = 0;
        host.Pump(3000, [&] {
            YPluginEditorWindow::RunGUI();
            changed = ChangedPixels(shown, host.Capture(), bar);
            return changed > 0;
        });
        EXPECT_GT(changed, 0) << "step " << step << ": the IN bar kept its pixels";
    }
    host.SaveScreenshot(host.Capture(), "ProductEditorInBarRisen");
}

// What the user reads is what the meters measure: at two zooms in both
// drawings, each bar's lit part ends where its reading lies on the dB scale
// printed between the bars, every printed mark sits where a bar ends for
// that level, and the needle points at its reading on the dial. The dial's
// 0 is the needle's rest: the dynamics module's meter reads within half a
// dB of it without compression.
TEST(CustomPluginEditorLevelMeterTests, BarsAndNeedlePointAtTheirReadingsOnThePrintedScales) {
    using namespace YProductMeterScales;
    CustomPluginEditorSession session(1900, 420);
    ASSERT_TRUE(session.StartProduct(kBlock));
    YX11TestHost& host = session.host;
    YTestHostAdapter& adapter = session.adapter;
    CustomPlugin* plugin = session.plugin;
    YMultiParameterList& multis = plugin->GetMultiParameters();
    YMultiParameter &needle = *multis.Get(9), &upper = *multis.Get(10), &lower = *multis.Get(11);
    // The scales are the links' and the meters' ranges.
    for (YMultiParameter* bar : {&upper, &lower}) {
        YParameterLink& link = *bar->GetParameterLink(0);
        EXPECT_EQ(link.GetValue(), 0.0);
        EXPECT_EQ(link.GetMaxValue(), 1.0);
        EXPECT_EQ(dynamic_cast<YRangedParameter&>(*link.GetTarget()).Member().GetMin(), kLevelFloorDb);
        EXPECT_EQ(dynamic_cast<YRangedParameter&>(*link.GetTarget()).Member().GetMax(), kLevelTopDb);
    }
    YParameterLink& reduction = *needle.GetParameterLink(0);
    EXPECT_EQ(reduction.GetValue(), 0.0);
    EXPECT_EQ(reduction.GetMaxValue(), kNeedleLinkTop);
    EXPECT_EQ(dynamic_cast<YRangedParameter&>(*reduction.GetTarget()).Member().GetMin(), kReductionFloorDb);
    EXPECT_EQ(dynamic_cast<YRangedParameter&>(*reduction.GetTarget()).Member().GetMax(), kReductionTopDb);
    const auto db = [](YMultiParameter& multi) {
        const YValue& meter =
            dynamic_cast<YRangedParameter&>(*multi.GetParameterLink(0)->GetTarget()).Member();
        return meter.GetMin() +
               multi.GetParameterLink(0)->GetTarget()->GetNormalized() * (meter.GetMax() - meter.GetMin());
    };

    const auto feed = [&](float peak) {
        for (int32_t b = 0; b < 40; ++b) {
            for (int32_t i = 0; i < kBlock; ++i)
                adapter.Input(0)[size_t(i)] = adapter.Input(1)[size_t(i)] =
                    peak * std::sin(0.05f * float(b * kBlock + i));
            adapter.Process(kBlock);
        }
    };
    const int32_t savedEnable = YWindows::GetGlobalSettings().enable;
    struct Case {
        int32_t enable;
        double zoom; // of the background image
    };
    for (const Case& c : {Case{0, 1.0}, Case{1, 1.0}, Case{0, 0.5}, Case{1, 0.5}}) {
        const std::string name = std::string(c.enable ? "GL" : "Software") + (c.zoom < 1 ? "Half" : "Whole");
        SCOPED_TRACE(name);
        YWindows::GetGlobalSettings().enable = c.enable;
        YWindowsModule module;
        YPluginEditorWindow window(&module, plugin);
        ASSERT_TRUE(window.Create());
        ASSERT_TRUE(window.Attach(host.Window()));
        window.SetSize(int32_t(1800 * c.zoom), int32_t(380 * c.zoom));
        // Window pixels are the background's times the zoom.
        ASSERT_EQ(window.GetHostSize().x, int32_t(1800 * c.zoom));
        const YControl& upperBar =
            *static_cast<YMultiParameterControlSet*>(upper.EditorControls().view)->attached.front();
        const YControl& lowerBar =
            *static_cast<YMultiParameterControlSet*>(lower.EditorControls().view)->attached.front();

        // Silence: the needle rests on the dial's 0.
        feed(0.0f);
        EXPECT_NEAR(db(needle), kNeedleRestDb, 0.5) << "the module's rest is off the dial's 0";
        EXPECT_EQ(needle.GetValueParameter().GetNormalized(), 1.0);

        // A sine of peak 0.1 (-20 dBFS) in: the lower bar reads it after
        // the trim; the compressor reduces its gain.
        feed(0.1f);
        YBitmap shot;
        session.Run(1000);
        shot = host.Capture();
        const double upperDb = db(upper), lowerDb = db(lower), meterDb = db(needle);
        EXPECT_NEAR(lowerDb, -20, 0.2);
        EXPECT_LT(meterDb, kNeedleRestDb - 3) << "no compression to read";
        EXPECT_NEAR(upper.GetValueParameter().GetNormalized(), LevelShare(upperDb), 0.005);
        EXPECT_NEAR(lower.GetValueParameter().GetNormalized(), LevelShare(lowerDb), 0.005);
        EXPECT_NEAR(needle.GetValueParameter().GetNormalized(), NeedleShareOfMeter(meterDb), 0.005);
        host.SaveScreenshot(shot, "ProductEditorMeterScales" + name);

        const ReadOff read{shot};
        const auto along = [&](const YControl& bar, double level) {
            return bar.totalPosition.x + LevelShare(level) * (bar.size.x - 1);
        };
        for (const auto& [bar, level] : {std::pair{&upperBar, upperDb}, std::pair{&lowerBar, lowerDb}}) {
            const int32_t end = read.LitEnd(*bar);
            // The lit end may stop in the gap before the segment it reaches.
            EXPECT_LE(end, along(*bar, level) + 1.0) << level << " dB";
            EXPECT_GE(end, along(*bar, level) - 1.0 - 2 * c.zoom) << level << " dB";
        }
        const std::vector<int32_t> marks = read.Marks(upperBar, lowerBar);
        for (const int mark : kLevelMarks) {
            const double at = along(upperBar, mark);
            EXPECT_TRUE(
                std::any_of(marks.begin(), marks.end(), [&](int32_t x) { return std::fabs(x - at) <= 1.5; }))
                << "no mark for " << mark << " dB at " << at;
        }
        const double pivotX = kNeedlePivotX * c.zoom, pivotY = kNeedlePivotY * c.zoom;
        const double pointed = read.Needle(pivotX, pivotY, 122 * c.zoom);
        EXPECT_NEAR(pointed, NeedleDegrees(NeedleShareOfMeter(meterDb)), 1.5)
            << "the needle does not point at " << meterDb - kNeedleRestDb << " dB";
        // The dial's numbered marks lie where the needle points for them.
        for (const int mark : kNeedleMarks) {
            const double degrees = NeedleDegrees(NeedleShare(mark)), a = degrees * 3.14159265358979 / 180;
            if (std::fabs(degrees - pointed) < 4) continue;
            int32_t darkest = 1 << 30;
            for (double r = 128; r <= 138; r += 1)
                darkest = std::min(
                    darkest, Brightness(shot.At(int32_t(std::lrint(pivotX + r * c.zoom * std::cos(a))),
                                                int32_t(std::lrint(pivotY - r * c.zoom * std::sin(a))))));
            EXPECT_LT(darkest, 350) << "no dial mark for " << mark << " dB";
        }
        window.Detach();
    }
    YWindows::GetGlobalSettings().enable = savedEnable;
}
