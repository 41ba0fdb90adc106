/*
 * Tests the band states the equalizer builds from its band items, and the audio it makes from
 * them. A test places bands on a Bench, calls Rebuild to design a pending set, then reads that set
 * directly or calls Run to process a block. Run first takes over a pending set that is ready, so
 * design checks read eq.pendingStates before a Run, while checks on filter memory and reported
 * gains read eq.bandStates after one. Expected levels are worked out from the dB settings, mostly
 * with a tone on the band's own centre frequency.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

#include "modules/dynamics/EqBandStateSet.h"
#include "modules/dynamics/EqFilterResponse.h"
#include "testing/EqualizerTestBands.h"

using EqualizerTestBands::Bench;

namespace {

// Measures the second half only, so the settling of filters and detectors at the start stays out
// of the peak. An empty buffer gives 0.
float SteadyPeak(const std::vector<float>& x) {
    float peak = 0;
    for (size_t i = x.size() / 2; i < x.size(); ++i) peak = std::max(peak, std::fabs(x[i]));
    return peak;
}

} // namespace

// A peak at 0 dB changes nothing, so no state is built for it. Listening needs its filter all the
// same, and the second Rebuild has to produce one.
TEST(EqualizerBandStateTests, NeutralBandsBuildNothingUnlessListenedTo) {
    Bench b;
    b.Place(2, EqBandItem::kPeak, 1000, 0.0);
    b.Rebuild();
    EXPECT_EQ(b.eq.pendingStates.count, 0);
    b.eq.listenState.listen = true;
    b.eq.listenState.listenedItem = 2;
    b.Rebuild();
    ASSERT_EQ(b.eq.pendingStates.count, 1);
    // listenedBand indexes the built states, not the band items: item 2 is the sole state built,
    // so it is found at 0.
    EXPECT_EQ(b.eq.pendingStates.listenedBand, 0);
    EXPECT_TRUE(b.eq.pendingStates.states[0]->plainFilter);
}

// Worked counts: the low pass runs 0.01, 0.005, 0.0025, 0.00125, and the next, 0.000625, is under
// the limit, leaving 4 states. The 1 kHz peak doubles up to 16 kHz and stops, as 32 kHz lies above
// half of 48 kHz, leaving 5.
TEST(EqualizerBandStateTests, HarmonicSeriesAndFrequencyLimits) {
    struct Case {
        int32_t type;
        double f, depth;
        int32_t maxCount;
        bool linear;
        int32_t states;
        double firstHz, secondHz;
    };
    // A pass band is never dynamic; its series starts from 0.01 and stops below 0.001.
    for (const Case& c : {Case{EqBandItem::kLowPass, 100, 0.5, 16, false, 4, 100, 200},
                          Case{EqBandItem::kPeak, 10, 1.0, 40, true, 17, 20, 40},
                          Case{EqBandItem::kPeak, 1000, 1.0, 16, false, 5, 1000, 2000}}) {
        Bench b;
        EqBandItem& item = b.Place(0, c.type, c.f, 3.0);
        item.harmonicsDepth = c.depth;
        item.harmonicsMaxCount = c.maxCount;
        item.harmonicsLinear = c.linear;
        b.Rebuild();
        const EqBandStateSet& set = b.eq.pendingStates;
        // In the linear case, doubling from 20 Hz would end after 11 states at 20480 Hz. So 17
        // states show equal steps, with the 40 asked for cut to the fundamental plus 16.
        ASSERT_EQ(set.count, c.states) << c.f;
        // The 10 Hz band is raised to 20 Hz before its series is formed, so the second member sits
        // at 40 Hz, not at 20.
        EXPECT_NEAR(set.states[0]->filters[0].sections[0].frequency, c.firstHz, 1e-9) << c.f;
        EXPECT_NEAR(set.states[1]->filters[0].sections[0].frequency, c.secondHz, 1e-9) << c.f;
        for (int32_t s = 0; s < set.count; ++s) EXPECT_FALSE(set.states[size_t(s)]->dynamicsActive);
    }
    Bench high(2, 44100.0);
    high.Place(0, EqBandItem::kPeak, 30000, 3.0);
    high.Rebuild();
    ASSERT_EQ(high.eq.pendingStates.count, 1);
    // 30 kHz is out of reach at this rate and is held 1 Hz below half of it: 44100 / 2 - 1 =
    // 22049.
    EXPECT_DOUBLE_EQ(high.eq.pendingStates.states[0]->filters[0].sections[0].frequency, 22049.0);
}

TEST(EqualizerBandStateTests, DetectorDepthCompensationAndLinkedFilters) {
    Bench b;
    b.PlaceDynamic(0, 1000, -6.0, 0.5, EqBandDynamics::kFilteredCompensated);
    EqBandItem& shelf = b.PlaceDynamic(1, 100, -6.0, 1.0, EqBandDynamics::kFilteredCompensated);
    shelf.type = EqBandItem::kHighShelf;
    b.Rebuild();
    const EqBandStateSet& set = b.eq.pendingStates;
    ASSERT_EQ(set.count, 2);
    const EqBandState& peak = *set.states[0];
    EXPECT_TRUE(peak.dynamicsActive);
    // Compensation gives the detector a deeper value than the band was set to, about -10.09 for
    // -6, while depthLimit stays at the -6 dB set.
    EXPECT_NEAR(peak.detectorDepth, -6.0 * 1.6817928305074292, 1e-6);
    EXPECT_DOUBLE_EQ(peak.depthLimit, -6.0);
    // Partly linked: one filter per channel, the second a copy of the first.
    ASSERT_EQ(peak.filters.size(), 2u);
    EXPECT_EQ(peak.filters[1].sections[0].b0, peak.filters[0].sections[0].b0);
    // The compensation factor is not one constant: this shelf gets 1.3145, about -7.89, where the
    // peak got 1.6818.
    EXPECT_NEAR(set.states[1]->detectorDepth, -6.0 * 1.3145365019512085, 1e-9);
    EXPECT_TRUE(set.anyDynamic);
}

TEST(EqualizerBlockTests, WithoutBandsOnlyTheCopyRuns) {
    Bench b;
    b.Sine(0, 0.5, 440);
    b.Rebuild();
    b.Run(300);
    // Equality is exact on purpose: with no band in the way, the samples must come out bit for
    // bit, without any rounding.
    for (int32_t i = 0; i < 300; ++i) EXPECT_EQ(b.out[0][size_t(i)], b.in[0][size_t(i)]);
    EXPECT_TRUE(b.eq.gainsReported);
}

TEST(EqualizerBlockTests, StaticBandFiltersAsDesigned) {
    Bench b;
    b.Place(1, EqBandItem::kPeak, 1000, 6.0);
    b.Sine(0, 0.5, 1000);
    b.Sine(1, 0.5, 1000);
    b.Rebuild();
    b.Run(8192);
    // 6 dB is a factor of 1.995, so the 0.5 sine has to settle near 0.998. The tone sits on the
    // band's centre, where the full gain applies.
    EXPECT_NEAR(SteadyPeak(b.out[0]), 0.5 * std::pow(10.0, 6.0 / 20.0), 3e-3);
    // "L" off: channel 0 passes unchanged.
    b.eq.Band(1).L = false;
    b.Rebuild();
    b.Run(8192);
    EXPECT_NEAR(SteadyPeak(b.out[0]), 0.5, 1e-3);
    EXPECT_NEAR(SteadyPeak(b.out[1]), 0.5 * std::pow(10.0, 6.0 / 20.0), 3e-3);
}

TEST(EqualizerBlockTests, ChannelLinkWeightsTheDetectorEnergies) {
    // Constant levels through an instant detector: the reported gain is
    // depth x sqrt(weighted energy).
    struct Case {
        int32_t channels;
        double link;
        bool grid;
        double gain0, gain1;
    };
    // The expected values follow energy = 2 x ((1 - link) x own + link x mean), with own = level
    // squared. For two channels at link 0.5, channel 0 gets 2 x (0.125 + 0.0625) = 0.375, a gain
    // of -12 x 0.612 = -7.35 dB. The silent channel 1 gets 2 x 0.0625 = 0.125, or -4.24 dB.
    const double a = 0.5;
    for (const Case& c :
         {Case{2, 1.0, false, -12 * a, -12 * a},
          Case{2, 0.5, false, -12 * std::sqrt(1.5 * a * a), -12 * std::sqrt(0.5 * a * a)},
          Case{2, 0.0, false, -12 * std::sqrt(2 * a * a), 0.0},
          Case{2, 0.0, true, -12 * std::sqrt(2 * a * a), 0.0},
          Case{1, 1.0, false, -12 * std::sqrt(2 * a * a), 0.0},
          Case{3, 1.0, false, -12 * std::sqrt(a * a * 2 / 3), -12 * std::sqrt(a * a * 2 / 3)}}) {
        Bench b(c.channels);
        EqBandItem& item = b.PlaceDynamic(0, 1000, -12.0, c.link);
        item.dynamics.LinkGridEnabled = c.grid;
        b.Constant(0, float(a));
        b.Rebuild();
        b.Run(256);
        const std::vector<double>& gains = b.eq.bandStates.bandGains.at(0);
        EXPECT_NEAR(gains[0], c.gain0, 1e-3) << c.channels << " " << c.link;
        // A mono bench has one channel to report, so the gain1 of its case is a filler that is not
        // read.
        if (c.channels > 1) {
            EXPECT_NEAR(gains[1], c.gain1, 1e-3) << c.channels << " " << c.link;
        }
    }
}

TEST(EqualizerBlockTests, ChunkedBlocksGiveTheSameResult) {
    std::vector<float> joined[2];
    // The two block lengths cut the same signal at different places, so detector and filter memory
    // must carry over the cuts without a trace.
    for (int32_t block : {1024, 1025}) {
        Bench b;
        b.PlaceDynamic(0, 1000, -9.0, 0.5, EqBandDynamics::kFiltered);
        b.Place(1, EqBandItem::kHighShelfHO, 4000, 3.0);
        b.Sine(0, 0.7, 900);
        b.Sine(1, 0.2, 1100);
        b.Rebuild();
        std::vector<float>& all = joined[block == 1024 ? 0 : 1];
        // done is the read position in the input and keeps the sine continuous. Five blocks fit in
        // either run, giving 5120 and 5125 samples; the shorter length is compared.
        for (int32_t done = 0; done + block <= 6000; done += block) {
            b.Run(block, done);
            all.insert(all.end(), b.out[0].begin(), b.out[0].end());
        }
    }
    const size_t n = std::min(joined[0].size(), joined[1].size());
    ASSERT_GT(n, 4000u);
    for (size_t i = 0; i < n; i += 7) ASSERT_NEAR(joined[0][i], joined[1][i], 1e-5) << i;
}

TEST(EqualizerBlockTests, BusyRebuildIsTakenOverAtALaterBlock) {
    Bench b;
    b.Place(0, EqBandItem::kPeak, 1000, 6.0);
    b.Rebuild();
    {
        // Holding buildLock plays the part of a rebuild in progress. Run must not wait for it, as
        // this same thread holds the lock; it goes on with the states it has, here none, and
        // leaves the pending set ready.
        std::lock_guard<std::mutex> busy(b.eq.buildLock);
        b.Run(64);
        EXPECT_EQ(b.eq.GetBandStateCount(), 0);
    }
    b.Run(64);
    EXPECT_EQ(b.eq.GetBandStateCount(), 1);
    EXPECT_FALSE(b.eq.pendingReady.load());
}

TEST(EqualizerBlockTests, RebuildKeepsRunningFilterStates) {
    // A gain edit must not restart the band's filter from silence (a click).
    Bench b;
    b.Place(0, EqBandItem::kLowShelf, 200, 6.0);
    b.Sine(0, 0.5, 150);
    b.Rebuild();
    b.Run(1000);
    const double before = b.eq.bandStates.states[0]->channelSections[0].states[0].y1;
    // A memory of zero would let the final comparison pass even after a restart, so it is ruled
    // out first.
    ASSERT_NE(before, 0.0);
    b.eq.Band(0).y = 5.5;
    b.eq.Band(0).RefreshCopies();
    b.Rebuild();
    // Taken over directly rather than by Run, because processing a block would change y1 and rule
    // out an exact comparison.
    b.eq.TakeOverPendingStates();
    EXPECT_EQ(b.eq.bandStates.states[0]->channelSections[0].states[0].y1, before);
}

TEST(EqualizerBlockTests, HostileInputLeavesFiniteOutputAndStates) {
    Bench b;
    b.Place(0, EqBandItem::kLowShelfHO, 100, 6.0);
    b.PlaceDynamic(1, 1000, -9.0, 1.0, EqBandDynamics::kFilteredCompensated);
    b.PlaceDynamic(2, 3000, 6.0, 0.0, EqBandDynamics::kFiltered);
    b.PlaceDynamic(3, 5000, -6.0, 0.5).dynamics.SideChain = true;
    b.Place(4, EqBandItem::kHighSlope, 9000, -4.0);
    // 1e-40f is below the smallest normal float, so denormal numbers are tried along with huge and
    // non-finite ones.
    const float hostile[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 1e30f, 1e-40f};
    for (int32_t k = 0; k < 2; ++k)
        for (size_t i = 0; i < b.in[size_t(k)].size(); ++i) {
            // The shift by k gives the channels different values at the same sample, for example
            // NaN against infinity at i = 0, so linked detectors meet mixtures too.
            b.in[size_t(k)][i] = hostile[(i + size_t(k)) % 5];
            b.side[size_t(k)][i] = hostile[(i + 2) % 5];
        }
    b.Rebuild();
    b.Run(4096);
    // Then ordinary audio: every state must have stayed usable.
    b.Sine(0, 0.5, 1000);
    b.Sine(1, 0.5, 1000);
    b.Run(4096);
    for (int32_t k = 0; k < 2; ++k)
        for (float v : b.out[size_t(k)]) ASSERT_TRUE(std::isfinite(v));
    // Finite output alone would not be enough: a NaN held in a filter's memory or a detector could
    // surface later, so the stored values are checked as well.
    for (int32_t s = 0; s < b.eq.bandStates.count; ++s) {
        const EqBandState& t = *b.eq.bandStates.states[size_t(s)];
        for (const EqSectionStateList& list : t.channelSections)
            for (const YBiquadState& st : list.states)
                ASSERT_TRUE(std::isfinite(st.y1) && std::isfinite(st.x1));
        for (const auto& d : t.channelDetectors) ASSERT_TRUE(std::isfinite(d->detector.Output));
    }
}

TEST(EqualizerBlockTests, StaticBandsRunTogetherAsEachBandAlone) {
    // Five static bands of a stereo pair run as one cascade; a band heard on
    // one channel only breaks the run. Each must filter as its own design.
    for (bool split : {false, true}) {
        Bench b;
        b.Place(0, EqBandItem::kLowShelf, 120, -4.0);
        b.Place(1, EqBandItem::kPeak, 400, 5.0);
        b.Place(2, EqBandItem::kHighShelfHO, 3000, 3.0);
        b.Place(3, EqBandItem::kPeak, 6000, -6.0);
        b.Place(4, EqBandItem::kHighShelf, 12000, 2.0);
        // Channel 0 then runs four bands and channel 1 all five. The state is still built, so the
        // count stays 5.
        if (split) b.eq.Band(2).L = false;
        for (int32_t k = 0; k < 2; ++k)
            for (size_t i = 0; i < b.in[size_t(k)].size(); ++i)
                b.in[size_t(k)][i] =
                    float(0.4 * std::sin(0.03 * double(i) + k) + 0.3 * std::sin(0.7 * double(i)));
        b.Rebuild();
        std::vector<float> joined[2];
        for (int32_t done = 0; done < 4096; done += 512) {
            b.Run(512, done);
            for (int32_t k = 0; k < 2; ++k)
                joined[k].insert(joined[k].end(), b.out[size_t(k)].begin(), b.out[size_t(k)].end());
        }
        const EqBandStateSet& set = b.eq.bandStates;
        ASSERT_EQ(set.count, 5);
        for (int32_t k = 0; k < 2; ++k) {
            std::vector<float> x(b.in[size_t(k)].begin(), b.in[size_t(k)].begin() + 4096);
            for (int32_t s = 0; s < set.count; ++s) {
                if (!set.states[size_t(s)]->channelEnabled[k]) continue;
                // The copied filter gets fresh section states, so the reference starts from
                // silence, as the first block did, and leaves the running set untouched. Filtering
                // x in place, state after state, gives what the whole cascade should produce.
                EqBandFilter f = set.states[size_t(s)]->filters[0];
                EqSectionStateList list;
                list.Prepare(f.sectionCount);
                f.Process(list, x.data(), x.data(), 4096);
            }
            float worst = 0.0f;
            for (size_t i = 0; i < x.size(); ++i) worst = std::max(worst, std::fabs(x[i] - joined[k][i]));
            EXPECT_LT(worst, 1e-5f) << "channel " << k << (split ? " split" : " whole");
        }
    }
}

TEST(EqualizerBlockTests, TransientHearsTheRisesOfATone) {
    // A 1 kHz tone at 0.5 through a band at 1 kHz cutting 12 dB per unit of
    // level: the level alone holds it at -6 dB; at Transient 1 the band
    // answers only the tone's onset and lets the steady tone through.
    struct Case {
        double transient;
        double steadyDb;
        float onsetBelow;
    };
    // A 0.5 sine has a mean square of 0.125, doubled to 0.25 by the detector, so its level is 0.5
    // and the gain -12 x 0.5 = -6 dB. The 0.42 bound lies 1.5 dB under the input peak; a bound of
    // 1.0 leaves the onset open.
    for (const Case& c : {Case{0.0, -6.0, 1.0f}, Case{0.5, -3.0, 1.0f}, Case{1.0, 0.0, 0.42f}}) {
        Bench b;
        EqBandItem& item = b.PlaceDynamic(0, 1000, -12.0, 1.0);
        item.dynamics.Attack = 0.001;
        item.dynamics.Release = 0.01;
        item.dynamics.RMSLength = 0.01;
        item.dynamics.Transient = c.transient;
        item.RefreshCopies();
        for (int32_t k = 0; k < 2; ++k) b.Sine(k, 0.5, 1000);
        b.Rebuild();
        b.Run(8192);
        float onset = 0.0f;
        // The first retune step runs at the gain the band starts with.
        for (size_t i = 24; i < 96; ++i) onset = std::max(onset, std::fabs(b.out[0][i]));
        EXPECT_LT(onset, c.onsetBelow) << c.transient;
        EXPECT_NEAR(20.0 * std::log10(SteadyPeak(b.out[0]) / 0.5), c.steadyDb, 0.1) << c.transient;
    }
}

TEST(EqualizerBandStateTests, RebuildsDesignDynamicBandsWithTheirRunningGain) {
    // A constant level through an instant detector holds each band at a
    // known gain; a rebuild must design its filters there, not at the
    // static 0 dB, and a band state beyond the last build starts at 0 dB.
    Bench b;
    b.PlaceDynamic(0, 1000, -12.0, 0.0);
    b.Constant(0, 0.5f);
    b.Constant(1, 0.25f);
    b.Rebuild();
    b.Run(256);
    // At link 0 each channel hears itself alone: sqrt(0.5) = 0.707 gives -8.49 dB and sqrt(0.125)
    // = 0.354 gives -4.24 dB.
    const double gain0 = -12.0 * std::sqrt(2 * 0.25), gain1 = -12.0 * std::sqrt(2 * 0.0625);
    ASSERT_NEAR(b.eq.bandStates.bandGains.at(0)[0], gain0, 1e-3);
    ASSERT_NEAR(b.eq.bandStates.bandGains.at(0)[1], gain1, 1e-3);

    // x holds the base-10 logarithm of the frequency. No Run follows the Rebuild, so the new
    // design can be read from pendingStates.
    b.eq.Band(0).x = std::log10(1100.0);
    b.eq.Band(0).RefreshCopies();
    b.Rebuild();
    const EqBandState& moved = *b.eq.pendingStates.states[0];
    ASSERT_EQ(moved.filters.size(), 2u);
    // Measured at the band's new centre, where the response equals the gain the filter was
    // designed with.
    EXPECT_NEAR(EqFilterResponseDb(moved.filters[0], 1100.0, 48000.0), gain0, 1e-3);
    EXPECT_NEAR(EqFilterResponseDb(moved.filters[1], 1100.0, 48000.0), gain1, 1e-3);
    EXPECT_NEAR(b.eq.pendingStates.bandGains.at(0)[0], gain0, 1e-3);

    b.PlaceDynamic(1, 3000, -12.0, 1.0);
    b.Rebuild();
    const EqBandStateSet& grown = b.eq.pendingStates;
    ASSERT_EQ(grown.count, 2);
    EXPECT_NEAR(EqFilterResponseDb(grown.states[0]->filters[0], 1100.0, 48000.0), gain0, 1e-3);
    EXPECT_NEAR(EqFilterResponseDb(grown.states[1]->filters[0], 3000.0, 48000.0), 0.0, 1e-9);

    // Static bands keep their static design.
    b.Place(1, EqBandItem::kPeak, 3000, 4.0);
    b.Rebuild();
    EXPECT_NEAR(EqFilterResponseDb(b.eq.pendingStates.states[1]->filters[0], 3000.0, 48000.0), 4.0, 1e-6);
}
