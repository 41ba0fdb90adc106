/*
 * Tests the sample graph: its duration text, the picture it keeps of the visible frames, and the
 * spectrogram it can show instead. The picture tests put a graph in an editor without a native
 * window and paint into a bitmap. Zooming, resizing or choosing another channel changes what the
 * next paint must rebuild, and the tests then read the picture and its frame range straight from
 * the graph.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/YBitmap.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/graph/YSampleGraph.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTextStyleDrawer.h"

namespace YSampleGraphTestsDetail {

// A stereo sine sweep of n frames.
struct Stereo {
    explicit Stereo(int32_t n) : left(size_t(n)), right(size_t(n)) {
        for (int32_t i = 0; i < n; ++i) {
            const double t = double(i) / n;
            left[size_t(i)] = float(0.8 * std::sin(2 * M_PI * (3 * t + 20 * t * t)));
            right[size_t(i)] = -left[size_t(i)] * 0.5f;
        }
        pointers[0] = left.data();
        pointers[1] = right.data();
        // channels points into this object, and pointers into its vectors, so the object must stay
        // where it is and outlive the graph that shows it.
        channels.channels = pointers;
        channels.length = n;
        channels.channelCount = 2;
    }
    std::vector<float> left, right;
    const float* pointers[2] = {};
    YSampleChannels channels;
};

int32_t PaintedPixels(const YBitmap& bitmap) {
    int32_t count = 0;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y) {
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x) count += (bitmap.At(x, y) >> 24) != 0;
    }
    return count;
}

} // namespace YSampleGraphTestsDetail

using namespace YSampleGraphTestsDetail;

TEST(YSampleGraphTests, DurationTexts) {
    struct Case {
        int64_t frames;
        double rate;
        const char* text;
    };
    for (const Case& c :
         {Case{48000, 48000, "1.000"}, Case{1500, 48000, "0.031"}, Case{28800000, 48000, "600.000"},
          Case{1000, 0, ""}, Case{1000, -44100, ""}, Case{0, 48000, ""}, Case{1000, std::nan(""), ""}}) {
        // 1500 / 48000 is 0.03125, shown as 0.031. No frames, or a rate that is zero, negative or
        // not a number, gives an empty text.
        EXPECT_EQ(YSampleGraph::DurationText(c.frames, c.rate).ToUtf8(), c.text) << c.frames << " " << c.rate;
    }
}

TEST(YSampleGraphTests, PictureFollowsViewAndSizeAndShowsOnlyTheVisibleFrames) {
    YTestGUIFixture gui;
    auto* editor = new YGraphEditor(gui.module.GetContextControl(), YString::FromUtf8("graph"));
    editor->size = {300, 200};
    editor->LayoutPlotArea();
    Stereo stereo(1000);
    YSampleGraph graph;
    EXPECT_FLOAT_EQ(graph.alphaFactor, 0.75f);
    graph.SetSample(&stereo.channels, 48000);
    graph.options |= YSampleGraph::kShowDuration;
    editor->AddGraph(&graph, false);
    YBitmap canvas(300, 200);
    YTextStyleDrawer drawer(&canvas);
    editor->Paint(drawer);
    const YRect plot = editor->GetPlotRect();
    ASSERT_TRUE(graph.picture.HasPixels());
    EXPECT_EQ(graph.picture.GetWidth(), plot.x2 - plot.x1 + 1);
    EXPECT_EQ(graph.firstFrame, 0);
    EXPECT_EQ(graph.lastFrame, 999);
    EXPECT_GT(PaintedPixels(graph.picture), 100);
    EXPECT_GT(PaintedPixels(canvas), 100);

    // A paint without a change reuses the picture.
    graph.picture.At(0, 0) = 0x12345678u;
    editor->Paint(drawer);
    EXPECT_EQ(graph.picture.At(0, 0), 0x12345678u);

    // Zooming to the second half shows frames 500 to 999.
    editor->zoomX.position = 0.5;
    editor->zoomX.span = 0.5;
    // The zoomers' position and span reach the view through this call: 0.5 * 1000 is frame 500,
    // and the end at 1 gives the last frame, 999.
    editor->ViewFromZoomers();
    editor->Paint(drawer);
    EXPECT_EQ(graph.firstFrame, 500);
    EXPECT_EQ(graph.lastFrame, 999);

    // A resize recomputes at the new size.
    editor->size = {250, 150};
    editor->LayoutPlotArea();
    editor->Paint(drawer);
    EXPECT_EQ(graph.picture.GetWidth(), editor->GetPlotRect().x2 - editor->GetPlotRect().x1 + 1);

    // A channel the sample lacks leaves the graph empty.
    graph.channel = 2;
    // channel is a plain field and a paint without a change keeps the old picture, so this call
    // tells the graph to make a new one.
    graph.OnViewChanged(*editor);
    editor->Paint(drawer);
    EXPECT_FALSE(graph.picture.HasPixels());
    graph.channel = 1;
    graph.OnViewChanged(*editor);
    editor->Paint(drawer);
    EXPECT_TRUE(graph.picture.HasPixels());

    // A rate of 0 or an empty sample: no duration, no failure.
    graph.SetSample(&stereo.channels, 0);
    editor->Paint(drawer);
    EXPECT_TRUE(graph.picture.HasPixels());
    YSampleChannels empty;
    graph.SetSample(&empty, 48000);
    editor->Paint(drawer);
    EXPECT_FALSE(graph.picture.HasPixels());
    // Deleted by hand while graph, stereo and empty still exist, as the editor and the graph were
    // given their addresses.
    delete editor;
}

TEST(YSampleGraphTests, AnalysisPictureIsTheSpectrogramOfTheVisibleFrames) {
    YTestGUIFixture gui;
    auto* editor = new YGraphEditor(gui.module.GetContextControl(), YString::FromUtf8("graph"));
    editor->size = {200, 120};
    editor->LayoutPlotArea();
    Stereo stereo(48000);
    YSampleGraph graph;
    graph.SetSample(&stereo.channels, 48000);
    graph.options |= YSampleGraph::kAnalysis;
    editor->AddGraph(&graph, false);
    editor->zoomX.position = 0.25;
    editor->zoomX.span = 0.5;
    editor->ViewFromZoomers();
    YBitmap canvas(200, 120);
    YTextStyleDrawer drawer(&canvas);
    editor->Paint(drawer);
    ASSERT_TRUE(graph.picture.HasPixels());
    // 0.25 * 48000 = 12000, and (0.25 + 0.5) * 48000 = 36000. Unlike lastFrame, which is 999 for
    // 1000 frames, the last position isn't reduced by one.
    EXPECT_EQ(graph.analysis.firstPosition, 12000);
    EXPECT_EQ(graph.analysis.lastPosition, 36000);
    EXPECT_DOUBLE_EQ(graph.analysis.floor, -140.0);

    // The same render through a processor of the same settings.
    YBitmapThreadProcessor expected;
    // Only the range is set, so the other settings are the processor's defaults, and the graph has
    // to use the same ones for the pictures to match.
    expected.firstPosition = 12000;
    expected.lastPosition = 36000;
    YBitmap reference(graph.picture.GetWidth(), graph.picture.GetHeight());
    expected.Process(stereo.channels, 48000, reference);
    int32_t differing = 0;
    for (int32_t y = 0; y < reference.GetHeight(); ++y) {
        for (int32_t x = 0; x < reference.GetWidth(); ++x)
            differing += reference.At(x, y) != graph.picture.At(x, y);
    }
    EXPECT_EQ(differing, 0);
    // Two blank pictures would also agree, so this makes sure that something was drawn.
    EXPECT_GT(PaintedPixels(graph.picture), 100);
    delete editor;
}
