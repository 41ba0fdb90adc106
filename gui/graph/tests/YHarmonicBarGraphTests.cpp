#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/YBitmap.h"
#include "graphics/YPNGImage.h"
#include "gui/core/YInputEvent.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/graph/YHarmonicBarGraph.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTestPaths.h"
#include "testing/YTextStyleDrawer.h"

namespace YHarmonicBarGraphTestsDetail {

struct Changes : YEventReceiver {
    void OnBar(YHarmonicBarRecord* record) { bars.push_back(record->bar); }
    std::vector<int32_t> bars;
};

// A plain editor whose plot is its whole 401 x 201 pixels (x 0..1 on
// columns 0..400, y 0..1 on rows 200..0) showing the magnitudes.
class YHarmonicBarGraphTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {500, 300});
        window->Clear(YControlFlag::AutoSaveState);
        editor = new YGraphEditor(window, YString::Static("Magnitudes"));
        editor->position = {0, 0};
        editor->size = {401, 201};
        editor->SetPlain();
        editor->Clear(YControlFlag::GrowToMinimal);
        window->ShowWindow();
        graph().values = magnitudes;
        graph().count = &count;
        editor->AddGraph(&graph(), true);
        graph().Refresh(*editor);
        graph().changeEvent.ConnectMethod(&changes, &Changes::OnBar);
        graphs.magnitudesEditor = editor;
    }
    void TearDown() override {
        graphs.magnitudesEditor = nullptr;
        delete window;
    }
    YHarmonicBarGraph& graph() { return graphs.magnitudes; }
    void Send(int32_t type, YPoint at, uint8_t modifiers = 0) {
        YInputEvent e;
        e.Control = window;
        e.Type = type;
        e.X = at.x;
        e.Y = at.y;
        e.Modifiers = modifiers;
        gui.system->pointer = at;
        gui.system->modifiers = modifiers;
        window->DispatchEvent(e);
    }
    YBitmap Paint() {
        YBitmap bitmap(editor->size.x, editor->size.y);
        const uint32_t clear = 0;
        bitmap.Fill(&clear);
        YTextStyleDrawer drawer(&bitmap);
        graph().Paint(*editor, drawer);
        return bitmap;
    }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    float magnitudes[YHarmonicBarGraph::kMaxBars] = {};
    int32_t count = 8;
    YHarmonicGraphs graphs;
    Changes changes;
};

void SaveScreenshot(const YBitmap& bitmap, const char* name) {
    SaveBitmapAsPNG(bitmap, YString::FromUtf8(YTestScreenshotPath(std::string(name) + ".png")));
}

// What colour c at this alpha leaves on a cleared pixel.
uint32_t Blended(uint32_t colour) {
    YBitmap pixel(1, 1);
    const uint32_t clear = 0;
    pixel.Fill(&clear);
    YDrawerToYBitmap(&pixel).FillRectangle({0, 0, 0, 0}, colour, YMixingMode::AlphaBlend);
    return pixel.At(0, 0);
}

TEST(YHarmonicBarLabelTests, OctaveBarsAreHighlightedAndLabelled) {
    struct Case {
        int32_t bar;
        bool octave;
        const char* label;
    };
    for (const Case& c : {Case{0, true, "Fundamental"}, Case{1, true, "+1 oct"}, Case{2, false, ""},
                          Case{3, true, "+2 oct"}, Case{7, true, "+3 oct"}, Case{15, true, "+4 oct"},
                          Case{30, false, ""}, Case{31, true, "+5 oct"}, Case{255, true, "+8 oct"}}) {
        EXPECT_EQ(YHarmonicBarGraph::IsOctave(c.bar), c.octave) << c.bar;
        EXPECT_EQ(YHarmonicBarGraph::LabelOf(c.bar), c.label) << c.bar;
    }
}

// 8 bars over 399 pixels (49.875 each). Bar 2 is no octave: only its bar in
// colour 1; bar 3 is: a full-height column of colour 4 under the mixed
// octave colour, and its label.
TEST_F(YHarmonicBarGraphTests, BarsColumnsAndLabelsFollowTheColours) {
    for (int32_t i = 0; i < 8; ++i) magnitudes[i] = 0.5f;
    const YBitmap bitmap = Paint();
    const uint32_t c1 = (YTextStyle::Colour(1) & 0xFFFFFF) | ((256 * 220) >> 8) << 24;
    const uint32_t column = (YTextStyle::Colour(4) & 0xFFFFFF) | ((256 * 100 >> 8) & 0x7F) << 24;
    // Value 0.5: row 199 - trunc(0.5 * 199) = 100; the base row of 0 is 199.
    EXPECT_EQ(bitmap.At(125, 150), Blended(c1));
    EXPECT_EQ(bitmap.At(125, 99), 0u);
    EXPECT_EQ(bitmap.At(125, 100), Blended(c1));
    EXPECT_EQ(bitmap.At(100, 150), 0u) << "the gap between bars 1 and 2";
    EXPECT_EQ(bitmap.At(175, 50), Blended(column));
    // The octave colour mixes 70/255 of blue into the grey 160.
    const uint32_t octave = 220u << 24 | 115u << 16 | 115u << 8 | 185u;
    EXPECT_EQ(bitmap.At(152, 190), [&] {
        YBitmap pixel(1, 1);
        const uint32_t clear = 0;
        pixel.Fill(&clear);
        YDrawerToYBitmap d(&pixel);
        d.FillRectangle({0, 0, 0, 0}, column, YMixingMode::AlphaBlend);
        d.FillRectangle({0, 0, 0, 0}, octave, YMixingMode::AlphaBlend);
        return pixel.At(0, 0);
    }());
    for (int32_t bar : {0, 1, 3, 7}) EXPECT_NE(graph().CachedLabel(bar), nullptr) << bar;
    EXPECT_EQ(graph().CachedLabel(2), nullptr);
    // A second paint keeps the rendered labels.
    const YHarmonicLabel* first = graph().CachedLabel(3);
    Paint();
    EXPECT_EQ(graph().CachedLabel(3), first);
}

TEST_F(YHarmonicBarGraphTests, LabelInkFlipsToBlackOnALightBar) {
    for (int32_t i = 0; i < 8; ++i) magnitudes[i] = 1;
    // Bar 7 spans columns 350..398; its label is near the bottom.
    const auto inkRange = [&](int32_t colourIndex) {
        graph().barColour = colourIndex;
        const YBitmap bitmap = Paint();
        const uint32_t bar = bitmap.At(374, 20);
        uint32_t darker = 0, lighter = 0;
        for (int32_t y = 100; y < 195; ++y)
            for (int32_t x = 352; x < 397; ++x) {
                const uint32_t p = bitmap.At(x, y);
                if ((p & 0xFF) < (bar & 0xFF)) ++darker;
                if ((p & 0xFF) > (bar & 0xFF)) ++lighter;
            }
        return std::pair{darker, lighter};
    };
    // Grey 160 mixed with blue has a luminance below 128: white text (a few
    // edge pixels of the scaled mask may fall below the bar).
    const auto [darkOnGrey, lightOnGrey] = inkRange(1);
    EXPECT_GT(lightOnGrey, 20u);
    EXPECT_GT(lightOnGrey, 5 * darkOnGrey);
    // Grey 200 mixed with blue is light: black text.
    const auto [darkOnLight, lightOnLight] = inkRange(0);
    EXPECT_GT(darkOnLight, 20u);
    EXPECT_GT(darkOnLight, 5 * lightOnLight);
}

TEST_F(YHarmonicBarGraphTests, NarrowBarsLoseTheirGapAndSubPixelBarsPaintNothing) {
    // 200 bars over 399 pixels: two pixels each, no gap.
    count = 200;
    std::fill(std::begin(magnitudes), std::end(magnitudes), 1.0f);
    const YBitmap narrow = Paint();
    for (int32_t x = 1; x < 399; ++x) ASSERT_NE(narrow.At(x, 10), 0u) << x;
    // A stored count of 1000 shows the 256 bars there are: under a pixel
    // each on a plot of 198 pixels.
    count = 1000;
    editor->size = {200, 201};
    editor->SetPlain();
    const YBitmap none = Paint();
    for (int32_t x = 0; x < 200; ++x) ASSERT_EQ(none.At(x, 10), 0u) << x;
    count = 0;
    Paint();
}

TEST_F(YHarmonicBarGraphTests, DrawingFineTuningAndResetting) {
    // A left drag sets each bar it crosses to the pointer's height.
    Send(kLeftDown, {10, 50});
    for (int32_t x = 10; x <= 210; x += 50) Send(kMouseMove, {x, 50});
    Send(kLeftUp, {210, 50});
    for (int32_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(magnitudes[i], 0.75f) << i;
    EXPECT_EQ(magnitudes[5], 0);
    // Ctrl: only the first bar, 0.1 % a pixel, the pointer kept in place.
    changes.bars.clear();
    Send(kLeftDown, {260, 100}, kModifierCtrl);
    Send(kMouseMove, {320, 50}, kModifierCtrl);
    EXPECT_EQ(gui.system->pointer, (YPoint{260, 100}));
    Send(kMouseMove, {100, 0}, kModifierCtrl);
    Send(kLeftUp, {100, 0});
    EXPECT_FLOAT_EQ(magnitudes[5], 0.15f);
    EXPECT_EQ(magnitudes[6], 0);
    EXPECT_FLOAT_EQ(magnitudes[2], 0.75f);
    EXPECT_EQ(changes.bars, (std::vector<int32_t>{5, 5}));
    // Steps: the drawn value snaps to the nearest of 5 levels.
    graph().steps = 5;
    Send(kLeftDown, {360, 130});
    Send(kLeftUp, {360, 130});
    EXPECT_FLOAT_EQ(magnitudes[7], 0.25f);
    // Ctrl + right resets at once; a plain right click resets nothing.
    Send(kRightDown, {60, 100});
    Send(kRightUp, {60, 100});
    EXPECT_FLOAT_EQ(magnitudes[1], 0.75f);
    Send(kRightDown, {60, 100}, kModifierCtrl);
    Send(kRightUp, {60, 100}, kModifierCtrl);
    EXPECT_EQ(magnitudes[1], 0);
    EXPECT_EQ(graph().GetMouseCursor(*editor, {}, nullptr), 0);
}

// 32 bars over a dark opaque background, for a person to look at.
TEST_F(YHarmonicBarGraphTests, ThirtyTwoBarsShowSixOctaves) {
    count = 32;
    for (int32_t i = 0; i < 32; ++i) magnitudes[i] = 1.0f / float(i + 1);
    YBitmap bitmap(editor->size.x, editor->size.y);
    const uint32_t dark = 0xFF202020u;
    bitmap.Fill(&dark);
    YTextStyleDrawer drawer(&bitmap);
    graph().Paint(*editor, drawer);
    SaveScreenshot(bitmap, "HarmonicBars32");
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_EQ(graph().CachedLabel(i) != nullptr,
                  i == 0 || i == 1 || i == 3 || i == 7 || i == 15 || i == 31)
            << i;
    EXPECT_EQ(graph().CachedLabel(31)->text, "+5 oct");
}

TEST_F(YHarmonicBarGraphTests, TheSharedScaleHasAMarkPerBarEdge) {
    for (int32_t n : {1, 32}) {
        graphs.RebuildMarks(n);
        const std::vector<YScaleMark> marks = graphs.marks.GetMarks();
        ASSERT_EQ(int32_t(marks.size()), n + 1) << n;
        EXPECT_DOUBLE_EQ(marks.back().position, 1.0);
        EXPECT_EQ(editor->marksX, &graphs.marks);
    }
}

} // namespace YHarmonicBarGraphTestsDetail
