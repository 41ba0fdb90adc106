/*
 * Paints bar meters into bitmaps and compares single pixels with expected colours, then tests the
 * readout's click and the layers a meter holds. The fixture keeps the painted meter, whose layers
 * read their ranges through links to doubles in the test body, so a test can change those and
 * paint again. Expected colours come from blending the same alpha values over a second white
 * bitmap.
 */
#include <gtest/gtest.h>

#include "graphics/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/controls/YBarMeter.h"
#include "gui/controls/YButton.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "testing/YRecordingWindowSystem.h"

namespace BarMeterTests {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

class YBarMeterTests : public ::testing::Test {
protected:
    YBarMeter* Meter(YPoint extent) {
        auto* meter = new YBarMeter(gui.Context(), YString::Static("meter"));
        meter->size = extent;
        // Rectangles include their last pixel: a width of 101 covers columns 0 to 100.
        meter->clientRect = {0, 0, extent.x - 1, extent.y - 1};
        // Deletes the meter of an earlier call, so a pointer from that call is dead from here on.
        owned.reset(meter);
        return meter;
    }
    // The meter painted over white.
    YBitmap Painted(YBarMeter& meter) {
        YBitmap image(meter.size.x, meter.size.y);
        image.Fill(&kWhite);
        YDrawerToYBitmap target(&image);
        PaintContextDrawer drawer(&target, &meter, {}, meter.size.x, meter.size.y);
        drawer.SetClipRect({0, 0, meter.size.x - 1, meter.size.y - 1});
        meter.Paint(drawer);
        return image;
    }
    // A rectangle filled over white with the colour, as the rules ask.
    static YBitmap Filled(YPoint extent, uint32_t color) {
        YBitmap image(extent.x, extent.y);
        image.Fill(&kWhite);
        YDrawerToYBitmap target(&image);
        target.FillRectangle({0, 0, extent.x - 1, extent.y - 1}, color, YMixingMode::AlphaBlend);
        return image;
    }
    YBarMeterLayer* Layer(YBarMeter& meter, double& from, double& to) {
        auto* layer = meter.AddLayer(std::make_unique<YBarMeterLayer>());
        // The layer is linked to the caller's doubles, which must therefore outlive every paint.
        layer->fromSource = YValueLink<double>::To(&from);
        layer->toSource = YValueLink<double>::To(&to);
        // Lies above every value the tests use (2 at most), so the bar keeps to the lower tint.
        layer->split = 10;
        return layer;
    }

    YRecordingGUIFixture gui;
    // Declared after gui and so destroyed before it, while the context the meter was made with
    // still exists.
    std::unique_ptr<YBarMeter> owned;
};

TEST_F(YBarMeterTests, ASegmentedBarPaints21SegmentsOfFourPixelsWithOnePixelGaps) {
    YBarMeter* meter = Meter({101, 8});
    meter->segmentSize = 5;
    double from = 0, to = 1;
    Layer(*meter, from, to);
    const YBitmap image = Painted(*meter);
    // The track alone paints the gaps; a segment paints over it.
    const uint32_t gap = image.At(4, 4);
    int32_t segments = 0;
    for (int32_t x = 0; x < 101; ++x) {
        if (x % 5 == 4) {
            EXPECT_EQ(image.At(x, 4), gap) << x;
        } else {
            EXPECT_NE(image.At(x, 4), gap) << x;
            // Segments start at 0, 5 and so on up to 100, which makes 21; of the last one only
            // column 100 is in the picture.
            if (x % 5 == 0) ++segments;
        }
    }
    EXPECT_EQ(segments, 21);
}

TEST_F(YBarMeterTests, ASolidBarIsTheColourAt200Of256AndEmptyRangesPaintNothing) {
    YBarMeter* meter = Meter({50, 6});
    meter->segmentSize = 1;
    double from = 0, to = 1;
    YBarMeterLayer* layer = Layer(*meter, from, to);
    layer->lowerTint = 0xFF0000FFu;
    const YBitmap whole = Painted(*meter);
    // The track (black at (255 + 1) * 32 >> 8, then 200 of 256) under the
    // layer (blue at 200 of 256).
    YBitmap expected = Filled({50, 6}, 0x19000000u);
    // The track's alpha is 32 * 200 >> 8 = 25, or 0x19, and the layer's is 200, or 0xC8. The track
    // must be blended first, as the layer lies over it.
    YDrawerToYBitmap over(&expected);
    over.FillRectangle({0, 0, 49, 5}, 0xC80000FFu, YMixingMode::AlphaBlend);
    EXPECT_EQ(whole.At(25, 3), expected.At(25, 3));
    // Ranges at or below the minimum, above the maximum, shorter than 1e-6,
    // or of a meter whose range is empty: only the track.
    const uint32_t track = Filled({1, 1}, 0x19000000u).At(0, 0);
    struct Case {
        double from, to, minimum, maximum;
    };
    for (const Case& c : {Case{-1, 0, 0, 1}, Case{1.5, 2, 0, 1}, Case{0.5, 0.5 + 1e-7, 0, 1}}) {
        // Assigning the doubles is enough, since the layer added above still reads them.
        from = c.from;
        to = c.to;
        meter->minimum = c.minimum;
        meter->maximum = c.maximum;
        EXPECT_EQ(Painted(*meter).At(25, 3), track) << c.from << ".." << c.to;
    }
    // With the minimum equal to the maximum not even the track is painted, so the pixel stays
    // white.
    meter->minimum = meter->maximum = 0.5;
    from = 0;
    to = 1;
    EXPECT_EQ(Painted(*meter).At(25, 3), kWhite);
}

TEST_F(YBarMeterTests, TheReadoutClickRaisesTheMetersClickEventAndTheMeterOwnsItsLayers) {
    // This meter is not handed to owned, because the test deletes it itself with three layers
    // attached.
    auto* meter = new YBarMeter(gui.Context(), YString::Static("meter"), true);
    ASSERT_NE(meter->GetReadout(), nullptr);
    EXPECT_EQ(meter->GetReadout()->GetId().ToUtf8(), "text");
    struct Listener : YEventReceiver {
        int32_t clicks = 0;
        void OnClick(YClickRecord*) { ++clicks; }
    } listener;
    meter->clickEvent.ConnectMethod(&listener, &Listener::OnClick);
    meter->GetReadout()->Click();
    // Runs the pending events, so a queued click has reached the listener before the count is
    // read.
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(listener.clicks, 1);
    for (int32_t i = 0; i < 3; ++i) meter->AddLayer(std::make_unique<YBarMeterLayer3>());
    EXPECT_EQ(meter->GetLayerCount(), 3);
    EXPECT_EQ(meter->GetPreferredSize(), (YPoint{10, 10}));
    delete meter;
    EXPECT_EQ(YBarMeter(gui.Context(), YString::Static("plain")).GetChildCount(), 0);
}

} // namespace BarMeterTests
