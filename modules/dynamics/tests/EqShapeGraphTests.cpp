/*
 * Checks the equaliser's graph: the response curve in dB, the mapping between plot area and axes,
 * and the snapshot that supplies the curve. An EqResponseSource holds the designed filters, and
 * EqBandResponseDb sums them at a frequency given as log10 of Hz, so 3.0 means 1000 Hz.
 * EqShapeGraph fills such a source from a running equaliser and reuses its entries between
 * snapshots.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "dsp/YBiquadDesign.h"
#include "modules/dynamics/EqBandFilter.h"
#include "modules/dynamics/EqShapeGraph.h"
#include "testing/EqualizerTestBands.h"

namespace {

EqResponseSource SourceWithPeak(double gain, bool left, bool right) {
    EqResponseSource s;
    s.sampleRate = 48000;
    // Log10 of half the sample rate, about 4.38, where the curve ends.
    s.top = std::log10(24000.0);
    EqResponseSource::Band& band = s.bands.emplace_back();
    DesignBandFilter(band.filters.emplace_back(), 0, gain, 1000, 48000, 1.0, 0.5, 5);
    // The counts tell how many entries are in use, so they must be set along with the vectors.
    band.filterCount = 1;
    s.bandCount = 1;
    band.channelEnabled[0] = left;
    band.channelEnabled[1] = right;
    return s;
}

} // namespace

TEST(EqShapeGraphTests, CurveInDecibels) {
    EqResponseSource s = SourceWithPeak(5.0, true, true);
    EXPECT_NEAR(EqBandResponseDb(s, 3.0), 5.0, 1e-9);
    // At and above half the sample rate: exactly -200 dB.
    EXPECT_EQ(EqBandResponseDb(s, s.top), -200.0);
    EXPECT_EQ(EqBandResponseDb(s, 4.5), -200.0);

    // A band on "R" only leaves channel 0's curve flat; channel 1 shows it.
    EqResponseSource right = SourceWithPeak(5.0, false, true);
    EXPECT_NEAR(EqBandResponseDb(right, 3.0), 0.0, 1e-12);
    right.channel = 1;
    EXPECT_NEAR(EqBandResponseDb(right, 3.0), 5.0, 1e-9);

    // A notch right on its zero reaches the -200 dB floor.
    EqResponseSource notch;
    notch.sampleRate = 48000;
    notch.top = std::log10(24000.0);
    DesignBandFilter(notch.bands.emplace_back().filters.emplace_back(), 16, 0, 1000, 48000, 1.0, 0.5, 5);
    notch.bands[0].filterCount = 1;
    notch.bandCount = 1;
    EXPECT_EQ(EqBandResponseDb(notch, 3.0), -200.0);

    // No bands, no cut filters: flat below the top; a single item without
    // states: 0 dB everywhere.
    EqResponseSource empty;
    empty.top = std::log10(24000.0);
    EXPECT_EQ(EqBandResponseDb(empty, 2.0), 0.0);
    int32_t item = 0;
    // This supplies only a non-null address; no band item lies behind it, so nothing may be read
    // through the pointer. 4.9 is above the top and would otherwise give -200 dB.
    empty.singleItem = reinterpret_cast<const EqBandItem*>(&item);
    EXPECT_EQ(EqBandResponseDb(empty, 4.9), 0.0);

    // A cut cascade joins the curve.
    EqResponseSource cut;
    cut.top = std::log10(24000.0);
    cut.highPassOn = cut.passFiltersPresent = true;
    YBiquadDesign::Design(cut.highPass[0], YBiquad::kHighPass, 0, 1000, 48000, 0.7071067811865476);
    cut.highPassCount = 1;
    // A Q of 0.7071 puts the high pass at 20 * log10(0.7071) = -3.01 dB at its corner.
    EXPECT_NEAR(EqBandResponseDb(cut, 3.0), -3.0103, 1e-3);
}

TEST(EqShapeGraphTests, AxesPlaceZeroDecibelsMidwayAndMapTheFrequencies) {
    EqShapeGraph g;
    EqPlotArea area;
    area.left = 10;
    area.right = 310;
    area.top = 0;
    area.bottom = 200;
    g.SetupAxes(area, EqShapeRange{});
    // Rows grow downwards over a default range of 24 dB either way, so 0 dB is at row 100 of 200
    // and +24 dB at row 0.
    EXPECT_DOUBLE_EQ(g.DbToRow(0.0), 100.0);
    EXPECT_DOUBLE_EQ(g.DbToRow(24.0), 0.0);
    EXPECT_NEAR(g.ColumnToFrequencyLog(10), EqShapeGraph::kMinFrequencyLog, 1e-12);
    EXPECT_NEAR(g.ColumnToFrequencyLog(310), EqShapeGraph::kMaxFrequencyLog, 1e-12);

    const double r = 12;
    g.SetupAxes(area, EqShapeRange{true, &r, 0, 0});
    EXPECT_DOUBLE_EQ(g.DbToRow(12.0), 0.0);
    // A range without a value falls back to 24 dB.
    g.SetupAxes(area, EqShapeRange{true, nullptr, 0, 0});
    EXPECT_DOUBLE_EQ(g.high, 24.0);

    // Scrolled half way in at zoom 0.5: the right half of the decades.
    area.horizontalScroll = true;
    area.horizontalPosition = 0.5;
    area.horizontalZoom = 1.0;
    g.SetupAxes(area, EqShapeRange{});
    // 2.801 is about 632 Hz, the middle of the axis on the log scale; the right edge stays where
    // it was.
    EXPECT_NEAR(g.ColumnToFrequencyLog(10), 2.8010299956639813, 1e-12);
    EXPECT_NEAR(g.ColumnToFrequencyLog(310), EqShapeGraph::kMaxFrequencyLog, 1e-12);
}

TEST(EqShapeGraphTests, BandGainCopyMatchesItsSource) {
    EqBandGainArrays source(12);
    for (size_t i = 0; i < source.size(); ++i) source[i].assign(i % 3 + 1, double(i));
    // The copy starts with more and longer arrays than the source, so leftovers would make the
    // comparison fail.
    EqBandGainArrays copy(30, std::vector<double>(5, 9.0));
    CopyBandGainArrays(copy, source);
    EXPECT_EQ(copy, source);
    CopyBandGainArrays(copy, EqBandGainArrays{});
    EXPECT_TRUE(copy.empty());
}

TEST(EqShapeGraphTests, SnapshotShowsTheRunningBandsAndOneItemAlone) {
    EqualizerTestBands::Bench b;
    b.Place(0, EqBandItem::kPeak, 100, 4.0);
    b.Place(3, EqBandItem::kPeak, 5000, -7.0);
    // Rebuild and a short run come before the snapshot, which shows the bands as they are running.
    b.Rebuild();
    b.Run(16);
    EqShapeGraph g;
    g.TakeSnapshot(b.eq, nullptr, nullptr, 0);
    EXPECT_NEAR(EqBandResponseDb(g.source, 2.0), 4.0, 0.05);
    EXPECT_NEAR(EqBandResponseDb(g.source, std::log10(5000.0)), -7.0, 0.05);
    ASSERT_EQ(g.bandGains.size(), 2u);
    g.TakeSnapshot(b.eq, nullptr, &b.eq.Band(3), 0);
    EXPECT_NEAR(EqBandResponseDb(g.source, 2.0), 0.0, 0.05);
    // With band 0 left out nothing else adds to the curve, so the tolerance can be far tighter
    // than for both bands together.
    EXPECT_NEAR(EqBandResponseDb(g.source, std::log10(5000.0)), -7.0, 1e-6);
    // Nothing was placed in band 1, so its curve is flat.
    g.TakeSnapshot(b.eq, nullptr, &b.eq.Band(1), 0);
    EXPECT_EQ(EqBandResponseDb(g.source, 3.0), 0.0);
    // The entries a narrower snapshot left idle come back in use, none twice.
    g.TakeSnapshot(b.eq, nullptr, nullptr, 0);
    EXPECT_EQ(g.source.bandCount, 2);
    EXPECT_NEAR(EqBandResponseDb(g.source, 2.0), 4.0, 0.05);
    EXPECT_NEAR(EqBandResponseDb(g.source, std::log10(5000.0)), -7.0, 0.05);
}
