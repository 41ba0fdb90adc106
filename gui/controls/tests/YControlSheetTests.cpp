#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "graphics/YPNGImage.h"
#include "gui/controls/YBarMeter.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YKnob.h"
#include "gui/controls/YOrderControl.h"
#include "gui/controls/YProgressBar.h"
#include "gui/controls/YSelector.h"
#include "gui/controls/YStaticControls.h"
#include "gui/controls/YTracker.h"
#include "gui/controls/YXYPad.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YValue.h"
#include "testing/YControlsTestSupport.h"
#include "testing/YTestPaths.h"

namespace ControlSheetTests {

using YControlsTest::YEmbeddedWindow;

// The sheet as it was checked by eye, beside this file.
std::string KeptSheetPath() {
    return YTestSourcePath("gui/controls/tests/data/ControlSheet.png");
}

// Pixels whose channels differ by more than 24 from the kept sheet.
int32_t Differences(const YBitmap& a, const YBitmap& b) {
    int32_t count = 0;
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x) {
            const uint32_t p = a.At(x, y), q = b.At(x, y);
            for (int32_t shift : {0, 8, 16})
                if (std::abs(int32_t((p >> shift) & 0xFF) - int32_t((q >> shift) & 0xFF)) > 24) {
                    ++count;
                    break;
                }
        }
    return count;
}

TEST(YControlSheetTests, EveryControlKindInItsStatesMatchesTheSheetCheckedByEye) {
    YX11TestHost host(560, 332);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YEmbeddedWindow w(host, {560, 332});
    YControl* root = w.root;
    const auto text = [](const char* t) { return YLabelRef(YString::FromUtf8(t), 24); };
    // Statics, a vertical label and a highlighted static.
    w.Place(new YStatic(root, YString(), text("Threshold"), false), {10, 10}, {120, 20});
    auto* vertical = w.Place(new YStatic(root, YString(), text(""), false), {10, 40}, {20, 80});
    vertical->SetVerticalText(YString::Static("Output"), true);
    auto* lit = w.Place(new YStatic(root, YString(), text("Highlighted"), false), {40, 40}, {100, 20});
    lit->controlType = 1;
    lit->highlighted = true;
    // Buttons: plain, switched on, default.
    w.Place(new YButton(root, YString(), text("Apply")), {150, 10}, {80, 24});
    bool on = true;
    w.Place(new YButton(root, YString(), text("Bypass"), &on), {240, 10}, {80, 24});
    w.Place(YButton::ConstructStandard(root, YString(), YButton::kOk), {330, 10}, {80, 24})->MakeDefault();
    // Check boxes: off, on, grayed, a radio group.
    w.Place(new YCheckBox(root, YString(), text("Off")), {150, 44}, {80, 20});
    w.Place(new YCheckBox(root, YString(), text("On"), YValueLink<int8_t>(1, true)), {150, 66}, {80, 20});
    w.Place(new YCheckBox(root, YString(), text("Grayed"), YValueLink<int8_t>(2, true)), {150, 88}, {80, 20});
    YCheckBoxGroup group;
    for (int32_t i = 0; i < 2; ++i) {
        auto* radio =
            w.Place(new YCheckBox(root, YString(), text(i ? "Peak" : "RMS"), YValueLink<int8_t>(1, true)),
                    {240, 44 + 22 * i}, {80, 20});
        group.Add(*radio);
    }
    // Value controls: value button with its bar, switcher with arrows, knobs.
    auto* gain = w.Place(new YValueButton(root, YString(), new YValue(YValueCell<double>(0.3), 0, 1), true),
                         {40, 130}, {110, 22});
    (void)gain;
    static const char* const modes[] = {"Clean", "Warm", "Hard"};
    static const char* const* const modeList = modes;
    int32_t mode = 1;
    auto* switcher =
        w.Place(new YSwitcher(root, YString(),
                              new YChoiceValue(YValueCell<int32_t>::Refer(mode), &modeList, 3), true, true),
                {40, 160}, {110, 22});
    auto* ratio = w.Place(new YKnob(root, YString(), new YValue(YValueCell<double>(0.7), 0, 1), true),
                          {170, 130}, {120, 44});
    ratio->SetCaption(text("Ratio"));
    auto* pan = new YValue(YValueCell<double>(0.25), -1, 1, "{+0.2}");
    pan->SetOrigin(0.5);
    auto* balance = w.Place(new YKnob(root, YString(), pan, true), {290, 130}, {120, 44});
    balance->SetCaption(text("Balance"));
    auto* bar = w.Place(new YValueButton(root, YString(), new YValue(YValueCell<double>(1.0), 0, 1), true),
                        {170, 190}, {120, 22});
    (void)bar;
    // A progress bar with its text, an order control with one item off.
    w.Place(new YProgressBar(root, YString()), {10, 226}, {140, 22})->value = 42;
    auto* order = w.Place(new YOrderControl(root, YString(), nullptr), {170, 222}, {240, 30});
    for (const char* name : {"Gate", "Comp", "EQ", "Limit"}) order->AddItem(text(name), 0xFF808080u);
    order->Permutation().SetCount(4);
    order->Permutation().index = 7;
    order->Permutation().Decode();
    YRangedParameter off;
    off.SetNormalized(0);
    order->switches = {nullptr, nullptr, &off, nullptr};
    // XY pads: a square one with its corners, grid and weight lines, and a
    // circular one of six points.
    w.Place(new YXYPad(root, YString(), YString::Static("X"), new YValue(YValueCell<double>(0.7), 0, 1),
                       YString::Static("Y"), new YValue(YValueCell<double>(0.6), 0, 1), true, true, 4),
            {425, 10}, {125, 125})
        ->axisOrigin = {0.5, 0.5};
    w.Place(new YXYPad(root, YString(), YString::Static("X"), new YValue(YValueCell<double>(0.3), 0, 1),
                       YString::Static("Y"), new YValue(YValueCell<double>(0.4), 0, 1), true, true, 6),
            {425, 150}, {125, 125});
    // A selector over the list of modes.
    int32_t selected = 2;
    w.Place(new YSelector(root, YString(),
                          new YChoiceValue(YValueCell<int32_t>::Refer(selected), &modeList, 3), true, true),
            {10, 302}, {190, 24});
    // A segmented bar meter with a level and a peak layer.
    auto* meter = w.Place(new YBarMeter(root, YString()), {210, 304}, {200, 18});
    meter->segmentSize = 5;
    double level = 0.72, peak = 0.8, floor = 0;
    YBarMeterLayer* levelLayer = meter->AddLayer(std::make_unique<YBarMeterLayer>());
    levelLayer->fromSource = YValueLink<double>::To(&floor);
    levelLayer->toSource = YValueLink<double>::To(&level);
    levelLayer->split = 0.6;
    levelLayer->lowerTint = 0xFF40C060u;
    levelLayer->upperTint = 0xFFE0A020u;
    YBarMeterLayer* peakLayer = meter->AddLayer(std::make_unique<YBarMeterLayer>());
    peakLayer->fromSource = YValueLink<double>::To(&peak);
    double peakEnd = 0.82;
    peakLayer->toSource = YValueLink<double>::To(&peakEnd);
    peakLayer->lowerTint = peakLayer->upperTint = 0xFFE04040u;
    // A tracker and an interval tracker.
    w.Place(new YTracker(root, YString(), new YValue(YValueCell<double>(0.35), 0, 1), true), {10, 262},
            {190, 32});
    w.Place(new YTracker(root, YString(), new YValue(YValueCell<double>(0.2), 0, 1), true,
                         new YValue(YValueCell<double>(0.7), 0, 1), true),
            {210, 262}, {200, 32})
        ->valueBarColorize = -1;
    ASSERT_TRUE(w.Show());
    host.Pump(300);
    const YBitmap shot = host.Capture();
    host.SaveScreenshot(shot, "ControlSheet");
    // The switcher's arrows both sit at its right end, the right one outermost.
    const YControl& left = *switcher->GetLeftArrow();
    const YControl& right = *switcher->GetRightArrow();
    EXPECT_GT(left.totalPosition.x, switcher->totalPosition.x + switcher->size.x / 2);
    EXPECT_LT(left.totalPosition.x + left.size.x, right.totalPosition.x + 1);
    EXPECT_GT(right.totalPosition.x + right.size.x, switcher->totalPosition.x + switcher->size.x - 8);

    // The rules that are exact: the value bar of a full value covers the
    // field, and of 0.3 about 30% of it.
    EXPECT_NE(shot.At(170 + 118, 200), YControlsTest::kBackground);
    // 0.3 of the client width 0..109: the bar ends at x 33.
    EXPECT_EQ(shot.At(40 + 2, 131), shot.At(40 + 33, 131));
    EXPECT_NE(shot.At(40 + 33, 131), shot.At(40 + 34, 131));
    EXPECT_EQ(shot.At(40 + 34, 131), shot.At(40 + 100, 131));
    // The highlighted static is backed by the contrast of the text colour.
    EXPECT_EQ(shot.At(41, 41), ContrastBackdrop(root->GetStyleColor(1)) | 0xFF000000u);
    EXPECT_EQ(mode, 1);

    // The sheet as it was checked by eye: texts and curves may differ by a
    // few pixels between font builds, nothing more.
    YBitmap kept;
    ASSERT_NO_THROW(LoadPNGFile(kept, YString::FromUtf8(KeptSheetPath()))) << KeptSheetPath();
    ASSERT_EQ(kept.GetWidth(), shot.GetWidth());
    ASSERT_EQ(kept.GetHeight(), shot.GetHeight());
    EXPECT_LT(Differences(shot, kept), shot.GetWidth() * shot.GetHeight() / 200);
}

} // namespace ControlSheetTests
