#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "dsp/YSideChainEq.h"
#include "graphics/YBitmap.h"
#include "gui/core/YStyleBase.h"
#include "gui/graph/YBandPointGraph.h"
#include "gui/graph/YGraphEditor.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTextStyleDrawer.h"

namespace YBandPointGraphPaintTestsDetail {

// The style's marker and guide opacities as the product's style has them.
class PointStyle : public YStyleBase {
public:
    int32_t GetMetric(int32_t index) override { return index == 41 ? 230 : index == 42 ? 25 : 0; }
    std::unique_ptr<YStyleBase> Clone() const override { return std::make_unique<PointStyle>(); }
};

// One Peak band at 632 Hz and 0 dB (column 300, row 120) among six in a
// plain editor of 601 x 241 pixels, painted in opaque white.
class YBandPointGraphPaintTests : public ::testing::Test {
protected:
    void SetUp() override {
        eq.SetBandCountValue(6);
        eq.BandParameters().Build(eq, YString());
        eq.SetBandCount(false);
        eq.Setup(1, 48000.0);
        for (int32_t i = 0; i < 6; ++i) eq.Band(i).enabled = false;
        window = new YControl(gui.Context(), YString::Static("window"));
        window->SetStyle(&style);
        gui.OpenWindow(window, {100, 100}, {700, 300});
        window->Clear(YControlFlag::AutoSaveState);
        editor = new YGraphEditor(window, YString::Static("eq"));
        editor->size = {601, 241};
        editor->SetPlain();
        graph.ownColour = 0xFFFFFFFFu;
        editor->AddGraph(&graph, false);
        graph.Refresh(*editor);
        for (int32_t i = 0; i < 6; ++i) {
            eq.Band(i).x = graph.XOf(50);
            eq.Band(i).y = graph.YOf(20);
        }
        YHarmonics& band = eq.Band(0);
        band.enabled = true;
        band.type = 0;
        band.x = graph.XOf(300);
        band.y = 0;
        band.width = 0.8746168546108438;
    }
    void TearDown() override { delete window; }
    YBitmap Paint() {
        YBitmap bitmap(editor->size.x, editor->size.y);
        const uint32_t clear = 0;
        bitmap.Fill(&clear);
        YTextStyleDrawer drawer(&bitmap);
        graph.Paint(*editor, drawer);
        return bitmap;
    }

    YRecordingGUIFixture gui;
    PointStyle style;
    YSideChainEq eq;
    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    YBandPointGraph graph{&eq};
};

// At scale 1 with radius 8: dNear 18, dFar 58; width 0.8746 puts the width
// handles' ticks 53 pixels left and right of the marker; +6 dB of dynamic
// gain with the sign rule puts one upper tick 28 pixels above it.
TEST_F(YBandPointGraphPaintTests, HandlesStandAtTheirWorkedDistances) {
    graph.handleOptions = YBandPointGraph::kShowWidthHandles | YBandPointGraph::kShowDynamicHandles |
                          YBandPointGraph::kDynamicHandleUp | YBandPointGraph::kDynamicHandleDown |
                          YBandPointGraph::kDynamicHandleBySign;
    eq.Band(0).dynamicsEnabled = true;
    eq.Band(0).dynamicGain = 6;
    const YBitmap bitmap = Paint();
    const auto painted = [&](int32_t x, int32_t y) { return bitmap.At(x, y) != 0; };
    // Ticks: 3 pixels wide (S 1), 7 high (T 3) at px +- 53.
    for (int32_t x : {247, 353}) {
        EXPECT_TRUE(painted(x, 117) && painted(x, 123)) << x;
        EXPECT_FALSE(painted(x, 116) || painted(x, 124)) << x;
    }
    EXPECT_FALSE(painted(245, 118));
    EXPECT_FALSE(painted(355, 118));
    // The upper dynamic tick at row 92, none below.
    EXPECT_TRUE(painted(297, 92) && painted(303, 92));
    EXPECT_FALSE(painted(298, 148)) << "the vertical guide line is column 300 only";
    // The marker: a disc of radius 8.
    EXPECT_TRUE(painted(300, 120) && painted(307, 120));
    EXPECT_EQ(YBandPointGraph::BandQText(eq.Band(0)), "Q 0.71");
    EXPECT_EQ(YBandPointGraph::FormatDynamicGain(eq.Band(0)), "Dynamic gain +6.00 dB");
}

TEST_F(YBandPointGraphPaintTests, ADisabledBandShowsOnlyAFaintMarker) {
    graph.handleOptions = 0x7E;
    const YBitmap on = Paint();
    const uint32_t onAlpha = on.At(300, 120);
    eq.Band(0).enabled = false;
    const YBitmap off = Paint();
    EXPECT_NE(off.At(300, 120), 0u);
    EXPECT_LT(off.At(300, 120) & 0xFF, onAlpha & 0xFF);
    // No guide line or width handle of the disabled band.
    EXPECT_NE(on.At(100, 120), 0u);
    EXPECT_EQ(off.At(100, 120), 0u);
    EXPECT_NE(on.At(247, 120), 0u);
    EXPECT_EQ(off.At(247, 120), 0u);
    // Type HighPass6 has no width handles.
    eq.Band(0).enabled = true;
    eq.Band(0).type = 7;
    EXPECT_EQ(Paint().At(247, 120) & 0xFF, Paint().At(240, 120) & 0xFF);
}

// A dragged band's readout is the owner's formatter's text when it installs
// one, followed by the Q line; else the editor's coordinate text.
TEST_F(YBandPointGraphPaintTests, AnInstalledReadoutFormatterWritesTheDraggedBandsText) {
    graph.handleOptions = YBandPointGraph::kShowWidthHandles;
    graph.pointers[0].draggedBand = 0;
    Paint();
    YString coordinates;
    YGraphEditor::DefaultReadoutText(coordinates, *editor, eq.Band(0).x, eq.Band(0).y);
    EXPECT_EQ(editor->readoutText.ToUtf8(), coordinates.ToUtf8() + "\nQ 0.71");
    int32_t asked = -1;
    graph.readoutFormatter = [&](const YBandPointGraph& shown, int32_t band) {
        EXPECT_EQ(&shown, &graph);
        asked = band;
        return YString("Band 1");
    };
    Paint();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(editor->readoutText.ToUtf8(), "Band 1\nQ 0.71");
}

TEST_F(YBandPointGraphPaintTests, BandColoursRepeatEveryTenAndEmptyListsDrawNothing) {
    for (int32_t band : {0, 3, 9})
        EXPECT_EQ(YBandPointGraph::BandColour(band + 10, 0xFFA0A0A0u),
                  YBandPointGraph::BandColour(band, 0xFFA0A0A0u));
    EXPECT_NE(YBandPointGraph::BandColour(0, 0xFFA0A0A0u), YBandPointGraph::BandColour(1, 0xFFA0A0A0u));
    // A marker image of density 0 counts as density 1.
    YBitmap image(16, 16);
    const uint32_t red = 0xFFFF0000u;
    image.Fill(&red);
    image.SetScaleDivisor(0);
    const YBitmap* images[1] = {&image};
    graph.markerImages = images;
    graph.markerImageCount = 1;
    EXPECT_NE(Paint().At(300, 120), 0u);
    // With no bands nothing is drawn and the readout stays.
    eq.SetBandCountValue(0);
    editor->readoutText = YString("kept");
    graph.pointers[0].draggedBand = 0;
    const YBitmap none = Paint();
    EXPECT_EQ(none.At(300, 120), 0u);
    EXPECT_EQ(editor->readoutText, "kept");
}

} // namespace YBandPointGraphPaintTestsDetail
