/*
 * Holds the crossover to three kinds of reference: the input or all-pass path that its bands must
 * add up to, a plain scalar run of the designed filters, and its own band-by-band path, against
 * which the faster paths are compared. The tests that process sound design a crossover for a slope
 * index and band count, then feed it seeded noise or a sine. Filter memories live in the
 * YCrossoverState objects and carry over from block to block, so runs compared block by block get
 * states of their own and see the same blocks in the same order.
 */
#include "plugin/multiband/YAnalogCrossover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "kernels/VecIIR.h"
#include "testing/YKernelBuildScope.h"

namespace YAnalogCrossoverTestsDetail {

constexpr double kRate = 48000.0;
// Five edges are enough for six bands. Tests with fewer bands pass the same array and use its
// start: three bands split at 120 and 700 Hz.
const double kEdges[5] = {120.0, 700.0, 2500.0, 6000.0, 12000.0};

float LargestDifference(const std::vector<float>& a, const std::vector<float>& b) {
    // Vectors of different length report at least 1, far above the 1e-6 limits used below, so a
    // size mismatch cannot pass as a match.
    float largest = a.size() == b.size() ? 0.0f : 1.0f;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::fabs(a[i] - b[i]));
    return largest;
}

// The seed fixes the sequence, so a failure repeats from run to run; different seeds give the left
// and right channels different signals.
std::vector<float> Noise(int32_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v = std::vector<float>(std::size_t(n));
    for (float& x : v) x = d(random);
    return v;
}

// Splits input into every band, block by block, and returns the bands.
std::vector<std::vector<float>> Split(YAnalogCrossover& crossover, YCrossoverState& state,
                                      const std::vector<float>& input, int32_t block) {
    const int32_t n = crossover.BandCount();
    std::vector<std::vector<float>> bands(std::size_t(n), std::vector<float>(input.size()));
    // ProcessBand silences a block longer than the scratch, so the room has to be there before the
    // first block.
    state.ReserveScratch(block);
    for (std::size_t at = 0; at < input.size(); at += std::size_t(block)) {
        // The last block may be shorter: 6000 samples in blocks of 63 make 95 full blocks and a
        // rest of 15, which also exercises a change of block length.
        const int32_t count = int32_t(std::min(input.size() - at, std::size_t(block)));
        for (int32_t b = 0; b < n; ++b)
            crossover.ProcessBand(state, b, input.data() + at, bands[std::size_t(b)].data() + at, count);
    }
    return bands;
}

std::vector<float> Sum(const std::vector<std::vector<float>>& bands) {
    // The first band sets the length, so there must be at least one band and the others must be no
    // shorter.
    std::vector<float> sum(bands[0].size(), 0.0f);
    for (const auto& band : bands)
        for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += band[i];
    return sum;
}

} // namespace YAnalogCrossoverTestsDetail

using namespace YAnalogCrossoverTestsDetail;

// firstQ is the Q of the first section, which is the highest of its Butterworth filter: 1 / (2 cos
// 45°) = 0.7071 for the one section of slope 3, 1 / (2 cos 67.5°) = 1.3066 for the two of slope 4,
// and 1 / (2 cos 81°) = 3.1962 for the five of slope 7. Slopes 0 and 1 have no all-pass sections,
// because their bands already add up to the input.
TEST(YAnalogCrossoverTests, DesignUsesTheSectionsAndButterworthQOfEachSlope) {
    struct Case {
        int32_t slope, sections, hpType, lpType, apSections;
        double firstQ;
    };
    for (const Case& c : {Case{0, 1, YBiquad::kHighPassBilinear, YBiquad::kLowPassBilinear, 0, 0.5},
                          Case{1, 1, YBiquad::kHighPassZero, YBiquad::kLowPassZero, 0, 0.5},
                          Case{2, 1, YBiquad::kHighPass, YBiquad::kLowPass, 1, 0.5},
                          Case{3, 1, YBiquad::kHighPass, YBiquad::kLowPass, 1, 0.7071},
                          Case{4, 2, YBiquad::kHighPass, YBiquad::kLowPass, 2, 1.3066},
                          Case{7, 5, YBiquad::kHighPass, YBiquad::kLowPass, 5, 3.1962}}) {
        YAnalogCrossover crossover;
        crossover.Design(3, kEdges, kRate, c.slope);
        // Three bands have two edges. This is an ASSERT because the checks after it index edge 1.
        ASSERT_EQ(crossover.highPass.Count(), 2);
        EXPECT_EQ(crossover.highPass[1].count, c.sections) << c.slope;
        EXPECT_EQ(crossover.lowPass[1].count, c.sections) << c.slope;
        EXPECT_EQ(crossover.allPass[1].count, c.apSections) << c.slope;
        EXPECT_EQ(crossover.highPass[1].sections[0].type, c.hpType) << c.slope;
        EXPECT_EQ(crossover.lowPass[0].sections[0].type, c.lpType) << c.slope;
        EXPECT_NEAR(crossover.lowPass[1].sections[0].q, c.firstQ, 1e-4) << c.slope;
        EXPECT_DOUBLE_EQ(crossover.highPass[1].sections[0].frequency, kEdges[1]);
    }
}

// The Linkwitz-Riley bands sum to the all-pass path that a bypassed channel
// takes, sample by sample, so bypass and split line up in phase. At 12 dB/oct
// the first-order all-pass is -1 at 0 Hz, so the path carries the sum's
// polarity only with an even number of edges, and its matched pole follows
// the bilinear sections closely only at low edges (120 and 700 Hz here).
TEST(YAnalogCrossoverTests, LinkwitzRileyBandsSumToTheAllpassPath) {
    const std::vector<float> input = Noise(6000, 3);
    for (int32_t slope = 2; slope <= 7; ++slope)
        for (int32_t bands : {2, 3, 6}) {
            if (slope == 2 && bands > 3) continue;
            YAnalogCrossover crossover;
            crossover.Design(bands, kEdges, kRate, slope);
            // The two paths keep separate memories; sharing one state would let the split disturb
            // the all-pass run.
            YCrossoverState state, bypass;
            const std::vector<float> sum = Sum(Split(crossover, state, input, 63));
            std::vector<float> allpassed(input.size());
            // The all-pass takes the whole signal as one block while the split ran in blocks of
            // 63, so the match also shows that block length does not alter the result.
            crossover.ProcessAllpass(bypass, 0, input.data(), allpassed.data(), int32_t(input.size()));
            // At 0 Hz the bands sum to +1, while each edge contributes -1 to the 12 dB all-pass
            // path. Two bands have one edge, so the path is -1 and the sign must flip; three bands
            // have two edges, (-1)(-1) = 1, and it stays.
            const float sign = slope == 2 && bands % 2 == 0 ? -1.0f : 1.0f;
            double worst = 0.0;
            for (std::size_t i = 0; i < sum.size(); ++i)
                worst = std::max(worst, double(std::fabs(sum[i] - sign * allpassed[i])));
            // The limit is ten times wider for slope 2, whose all-pass only approximates the sum
            // of its bilinear sections.
            EXPECT_LT(worst, slope == 2 ? 2e-3 : 2e-4) << "slope " << slope << ", " << bands << " bands";
        }
}

// A first-order low-pass and high-pass at the same edge add up to 1, so no phase correction is
// needed and the sum can be compared with the input directly instead of with an all-passed copy.
TEST(YAnalogCrossoverTests, FirstOrderBandsSumToTheInput) {
    const std::vector<float> input = Noise(4000, 5);
    for (int32_t slope : {0, 1})
        for (int32_t bands : {2, 3, 6}) {
            YAnalogCrossover crossover;
            crossover.Design(bands, kEdges, kRate, slope);
            YCrossoverState state;
            const std::vector<float> sum = Sum(Split(crossover, state, input, 64));
            for (std::size_t i = 0; i < sum.size(); ++i)
                ASSERT_NEAR(sum[i], input[i], 1e-4)
                    << "slope " << slope << ", " << bands << " bands, sample " << i;
            std::vector<float> bypassed(input.size());
            crossover.ProcessAllpass(state, 1, input.data(), bypassed.data(), int32_t(input.size()));
            // Exact equality is asked for here, unlike the 1e-4 allowed for the sum: with no
            // all-pass sections there is no arithmetic that could round.
            EXPECT_EQ(bypassed, input) << "the 6 dB bypass path is a copy";
        }
}

// A steady sine through all bands keeps its level within 1e-3 dB at every slope.
TEST(YAnalogCrossoverTests, SteadySinesStayFlatAcrossTheBands) {
    for (int32_t slope = 3; slope <= 7; ++slope)
        for (double frequency : {60.0, 120.0, 400.0, 2500.0, 9000.0, 16000.0}) {
            YAnalogCrossover crossover;
            crossover.Design(4, kEdges, kRate, slope);
            YCrossoverState state;
            // Half a second at 48 kHz. The first half lets the filters settle and is left out of
            // the measurement.
            const int32_t length = 24000;
            std::vector<float> input = std::vector<float>(std::size_t(length));
            for (int32_t i = 0; i < length; ++i)
                input[std::size_t(i)] = float(0.5 * std::sin(2.0 * std::numbers::pi * frequency * i / kRate));
            const std::vector<float> sum = Sum(Split(crossover, state, input, 256));
            // Amplitude of the last 0.25 s (whole periods) by projection on sine and cosine.
            double s = 0.0, c = 0.0;
            // The measured 12000 samples hold whole periods of each frequency, for example 15 at
            // 60 Hz and 4000 at 16 kHz. With a fraction of a period left over, the projections
            // would leak and the level would read wrong.
            const int32_t from = length / 2;
            for (int32_t i = from; i < length; ++i) {
                const double phase = 2.0 * std::numbers::pi * frequency * i / kRate;
                s += sum[std::size_t(i)] * std::sin(phase);
                c += sum[std::size_t(i)] * std::cos(phase);
            }
            // A sine of amplitude A projects to A times half the sample count, hence the factor 2
            // over the length. Taking the hypotenuse of both projections makes the result
            // independent of phase, which the all-pass behaviour of the sum shifts.
            const double amplitude = 2.0 * std::hypot(s, c) / (length - from);
            EXPECT_NEAR(20.0 * std::log10(amplitude / 0.5), 0.0, 1e-3)
                << "slope " << slope << " at " << frequency;
        }
}

TEST(YAnalogCrossoverTests, BandsFollowTheChainsOfTheirEdges) {
    const std::vector<float> input = Noise(2000, 9);
    const int32_t n = int32_t(input.size());
    // Reference filter: runs the sections of one chain in series over a copy of the signal. Each
    // pass starts with fresh memories, so two passes act as two separate filters in cascade, which
    // is how a Butterworth filter becomes a Linkwitz-Riley one.
    auto chain = [&](YBiquadChain& c, std::vector<float> x, int passes) {
        for (int p = 0; p < passes; ++p) {
            YCrossoverSectionStates states;
            for (int32_t i = 0; i < c.count; ++i) {
                YBiquad& q = c.sections[i];
                YBiquadState& st = states.sections[i];
                for (float& v : x) {
                    // The feedback terms are added, so A1 and A2 are stored with their signs
                    // already turned.
                    const double y = q.b0 * v + q.b1 * st.x1 + q.b2 * st.x2 + q.A1 * st.y1 + q.A2 * st.y2;
                    // The older value must be moved on before the newer one is overwritten. The
                    // memory keeps y in double precision while the sample passed to the next
                    // section is rounded to float, one reason the comparison allows 1e-4.
                    st.x2 = st.x1;
                    st.x1 = v;
                    st.y2 = st.y1;
                    st.y1 = y;
                    v = float(y);
                }
            }
        }
        return x;
    };
    auto expectNear = [&](const std::vector<float>& a, const std::vector<float>& b, const char* what) {
        for (int32_t i = 0; i < n; ++i)
            ASSERT_NEAR(a[std::size_t(i)], b[std::size_t(i)], 1e-4) << what << " " << i;
    };
    {
        YAnalogCrossover crossover;
        crossover.Design(2, kEdges, kRate, 2);
        YCrossoverState state;
        auto bands = Split(crossover, state, input, 100);
        // One pass is enough at 12 dB: a section with Q 0.5 has two equal real poles, so it is
        // already a first-order filter applied twice.
        expectNear(bands[0], chain(crossover.lowPass[0], input, 1), "12 dB band 0");
        // The high band is inverted because low-pass and high-pass are in opposite phase at this
        // slope. Low minus high gives (1 - s²) / (1 + s)² = (1 - s) / (1 + s), a first-order
        // all-pass, whereas adding them would cancel at the edge.
        std::vector<float> negated = chain(crossover.highPass[0], input, 1);
        for (float& v : negated) v = -v;
        expectNear(bands[1], negated, "12 dB band 1");
    }
    {
        YAnalogCrossover crossover;
        crossover.Design(3, kEdges, kRate, 3);
        YCrossoverState state;
        auto bands = Split(crossover, state, input, 100);
        // Band 2 never passes the split at edge 0, so it takes that edge's all-pass instead. Bands
        // 0 and 1 together carry the same all-pass, since the squared low-pass and high-pass of an
        // edge add up to it; without it band 2 would be out of phase with them around edge 1.
        expectNear(bands[2], chain(crossover.highPass[1], chain(crossover.allPass[0], input, 1), 2),
                   "24 dB band 2");
        // The lowest band passes the low-pass of both edges, each twice, which makes it the
        // longest chain of the split.
        expectNear(bands[0], chain(crossover.lowPass[1], chain(crossover.lowPass[0], input, 2), 2),
                   "24 dB band 0");
    }
    {
        YAnalogCrossover crossover;
        crossover.Design(3, kEdges, kRate, 0);
        YCrossoverState state;
        auto bands = Split(crossover, state, input, 100);
        // Without all-pass sections, the top band simply passes the high-pass of each edge in
        // series, once each.
        expectNear(bands[2], chain(crossover.highPass[1], chain(crossover.highPass[0], input, 1), 1),
                   "6 dB band 2");
    }
}

// One non-finite block is silenced and clears the memories: the following
// blocks come out as from a fresh crossover.
TEST(YAnalogCrossoverTests, NonFiniteInputLatchesNothing) {
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f})
        for (int32_t slope : {0, 2, 5}) {
            YAnalogCrossover crossover;
            crossover.Design(4, kEdges, kRate, slope);
            YCrossoverState state, fresh;
            std::vector<float> dirty = Noise(256, 1);
            // Sample 250 lies in the last of the four blocks of 64 (192 to 255), so the clean
            // signal follows the spoilt block directly and no good block in between can hide a
            // memory that was not cleared.
            dirty[250] = bad;
            const std::vector<float> clean = Noise(512, 2);
            auto spoilt = Split(crossover, state, dirty, 64);
            for (const auto& band : spoilt)
                for (float v : band) ASSERT_TRUE(std::isfinite(v)) << bad;
            // 1e30 is finite, so for it only the finiteness of the output is checked; what it
            // leaves in the memories is not compared. For NaN and infinity the comparison is
            // exact, because cleared memories equal those of a new state.
            if (!std::isfinite(bad)) {
                auto after = Split(crossover, state, clean, 64);
                auto expected = Split(crossover, fresh, clean, 64);
                EXPECT_EQ(after, expected) << "slope " << slope;
            }
        }
}

TEST(YAnalogCrossoverTests, BlocksLongerThanTheScratchComeOutSilentWithoutAllocating) {
    YAnalogCrossover crossover;
    crossover.Design(3, kEdges, kRate, 3);
    YCrossoverState state;
    state.ReserveScratch(64);
    const std::vector<float> input = Noise(128, 4);
    // Filled with 1 so that the zeros expected below must have been written by the call and cannot
    // be left over from the start.
    std::vector<float> out(128, 1.0f);
    crossover.ProcessBand(state, 2, input.data(), out.data(), 128);
    // An unchanged capacity shows that the oversized block did not make the scratch grow on the
    // processing path.
    EXPECT_EQ(state.ScratchCapacity(), 64);
    for (float v : out) ASSERT_EQ(v, 0.0f);
}

TEST(YAnalogCrossoverTests, PairSplitMatchesEachChannelAlone) {
    // Every slope with two and six bands, in blocks across the per-sample
    // path, whole chunks and their rests, within float rounding; a NaN in the
    // right channel's second block silences that channel alone, as the
    // one-channel path does.
    for (int32_t slope = 0; slope < YAnalogCrossover::kSlopeCount; ++slope)
        for (int32_t bands : {2, 6})
            for (int32_t block : {3, 64, 301}) {
                SCOPED_TRACE(testing::Message()
                             << "slope " << slope << ", " << bands << " bands, block " << block);
                YAnalogCrossover crossover;
                crossover.Design(bands, kEdges, kRate, slope);
                YCrossoverState left, right, leftAlone, rightAlone;
                for (YCrossoverState* s : {&left, &right, &leftAlone, &rightAlone}) {
                    s->SetBandCount(bands);
                    s->ReserveScratch(block);
                }
                const std::vector<float> leftIn = Noise(4 * block, 11);
                std::vector<float> rightIn = Noise(4 * block, 12);
                // The second sample of the second block. The two blocks after it show whether the
                // pair path clears the right channel's memories just as the one-channel path does.
                rightIn[std::size_t(block) + 1] = std::numeric_limits<float>::quiet_NaN();
                const std::size_t size = std::size_t(block);
                std::vector<float> l(size), r(size), la(size), ra(size);
                for (int32_t at = 0; at < 4 * block; at += block)
                    for (int32_t b = 0; b < bands; ++b) {
                        crossover.ProcessBandPair(left, right, b, leftIn.data() + at, rightIn.data() + at,
                                                  l.data(), r.data(), block);
                        crossover.ProcessBand(leftAlone, b, leftIn.data() + at, la.data(), block);
                        crossover.ProcessBand(rightAlone, b, rightIn.data() + at, ra.data(), block);
                        for (std::size_t i = 0; i < size; ++i) {
                            // ASSERT_NEAR fails on NaN, so these lines also prove that the bad
                            // sample reaches neither channel's output and that the left channel
                            // carries on undisturbed.
                            ASSERT_NEAR(l[i], la[i], 1e-6) << "band " << b << " at " << at + int32_t(i);
                            ASSERT_NEAR(r[i], ra[i], 1e-6) << "band " << b << " at " << at + int32_t(i);
                        }
                    }
            }
}

TEST(YAnalogCrossoverTests, AllBandsOfAPairFollowTheBandsOneByOne) {
    // The side-by-side path against ProcessBandPair band after band, in
    // every kernel build, over consecutive blocks so that the memories carry
    // over: the floats and the memories after within 1e-6. Where the path
    // does not apply (slopes below 24 dB/oct, more than four bands, the SSE2
    // build, a NaN in the input) it refuses and changes nothing, and the
    // band-by-band path then gives what it always gave.
    for (int32_t slope : {2, 3, 4, 7})
        for (int32_t bands : {2, 3, 4, 5})
            for (int32_t block : {1, 63, 64, 200}) {
                SCOPED_TRACE(testing::Message()
                             << "slope " << slope << ", " << bands << " bands, block " << block);
                // The lambda starts with new states for each build. A failed ASSERT returns from
                // the lambda only, so the remaining builds still run.
                ForEachKernelBuild([&](YKernels::Build build) {
                    YAnalogCrossover crossover;
                    crossover.Design(bands, kEdges, kRate, slope);
                    YCrossoverState left, right, leftOne, rightOne;
                    for (YCrossoverState* s : {&left, &right, &leftOne, &rightOne}) {
                        s->SetBandCount(bands);
                        s->ReserveScratch(block);
                    }
                    const std::vector<float> leftIn = Noise(4 * block, 21);
                    std::vector<float> rightIn = Noise(4 * block, 22);
                    // The third block holds a NaN: that block is refused.
                    rightIn[std::size_t(2 * block)] = std::numeric_limits<float>::quiet_NaN();
                    const std::size_t size = std::size_t(block);
                    // Two channels per band: left at index 2b and right at 2b + 1, the order in
                    // which ProcessBandsPair takes its output pointers.
                    std::vector<std::vector<float>> together(std::size_t(2 * bands),
                                                             std::vector<float>(size));
                    std::vector<float*> pointers;
                    for (auto& channel : together) pointers.push_back(channel.data());
                    std::vector<float> l(size), r(size);
                    // A band's chain: the all-passes below it, its high-pass twice, its low-passes twice.
                    const int32_t sections = crossover.lowPass[0].count;
                    // With four bands at slope 3 (one section per filter) the chains of bands 0 to
                    // 3 have 6, 6, 5 and 4 sections, so longest is 6. Higher slopes multiply this
                    // by their section count and can exceed kParallelSections even with few bands.
                    int32_t longest = 0;
                    for (int32_t b = 0; b < bands; ++b)
                        longest = std::max(longest, std::max(b - 1, int32_t(0)) * sections +
                                                        (b >= 1 ? 2 * sections : 0) +
                                                        2 * sections * (bands - 1 - b));
                    const bool applies = slope >= 3 && bands <= 4 && longest <= kParallelSections &&
                                         build != YKernels::Build::Baseline;
                    for (int32_t at = 0; at < 4 * block; at += block) {
                        const bool finite = at != 2 * block;
                        // A copy of the outputs from before the call, to show that a refused call
                        // wrote none of them.
                        const std::vector<std::vector<float>> before = together;
                        const bool ran = crossover.ProcessBandsPair(
                            left, right, leftIn.data() + at, rightIn.data() + at, pointers.data(), block);
                        // The return value must match the prediction both ways: a path that
                        // refuses a layout it should handle fails here too, instead of passing
                        // unnoticed through the fallback.
                        ASSERT_EQ(ran, applies && finite) << "at " << at;
                        if (!ran) {
                            EXPECT_EQ(together, before);
                            // The fallback uses the same states as the refused call. Had the
                            // refusal changed a memory, this block or the following ones would
                            // drift from the reference pair.
                            for (int32_t b = 0; b < bands; ++b)
                                crossover.ProcessBandPair(left, right, b, leftIn.data() + at,
                                                          rightIn.data() + at, pointers[std::size_t(2 * b)],
                                                          pointers[std::size_t(2 * b + 1)], block);
                        }
                        for (int32_t b = 0; b < bands; ++b) {
                            crossover.ProcessBandPair(leftOne, rightOne, b, leftIn.data() + at,
                                                      rightIn.data() + at, l.data(), r.data(), block);
                            ASSERT_LE(LargestDifference(together[std::size_t(2 * b)], l), 1e-6f)
                                << "band " << b << " at " << at;
                            ASSERT_LE(LargestDifference(together[std::size_t(2 * b + 1)], r), 1e-6f)
                                << "band " << b << " at " << at;
                        }
                    }
                    // Equal outputs do not prove equal memories, so each record is compared as
                    // well. Five sections cover the longest filter in this test, that of slope 7.
                    for (int32_t i = 0; i < left.RecordCount(); ++i)
                        for (int32_t k = 0; k < 5; ++k) {
                            const YBiquadState& a = left.Record(i).sections[k];
                            const YBiquadState& e = leftOne.Record(i).sections[k];
                            const auto near = [](double u, double v) { return std::fabs(u - v) <= 1e-6; };
                            ASSERT_TRUE(near(a.x1, e.x1) && near(a.x2, e.x2) && near(a.y1, e.y1) &&
                                        near(a.y2, e.y2))
                                << "record " << i << " section " << k;
                        }
                });
            }
}

TEST(YAnalogCrossoverTests, LanesCarryTheBandsAndHandTheirMemoriesBack) {
    // Blocks alternate between the lanes and the band-by-band path, so the
    // memories go into the lanes, back to the records and in again; every
    // block must match a pair that only ever ran band by band. Layouts the
    // lanes cannot hold are refused with the records untouched.
    for (int32_t slope : {2, 3, 4})
        for (int32_t bands : {2, 3, 4, 5})
            for (int32_t block : {1, 64, 200}) {
                SCOPED_TRACE(testing::Message()
                             << "slope " << slope << ", " << bands << " bands, block " << block);
                YAnalogCrossover crossover;
                crossover.Design(bands, kEdges, kRate, slope);
                YCrossoverState left, right, leftOne, rightOne;
                for (YCrossoverState* s : {&left, &right, &leftOne, &rightOne}) {
                    s->SetBandCount(bands);
                    s->ReserveScratch(block);
                }
                const std::vector<float> leftIn = Noise(4 * block, 31), rightIn = Noise(4 * block, 32);
                const std::size_t size = std::size_t(block);
                std::vector<std::vector<float>> out(8, std::vector<float>(size));
                float* outs[8] = {};
                // Five bands would need ten outputs, so the index stops at eight; such a layout is
                // refused before the pointers are used. With fewer bands the unused entries stay
                // null.
                for (int32_t j = 0; j < 2 * bands && j < 8; ++j) outs[j] = out[std::size_t(j)].data();
                YCrossoverLanes lanes;
                // Gain 1 in each lane, with the other fields zero from the initialiser, leaves the
                // bands unscaled so they can be compared with the plain split.
                YBandLaneRamps unit{};
                for (float& g : unit.gain) g = 1.0f;
                // Band 0 has the longest chain, two passes of each low-pass: four bands at slope
                // 4, with two sections each, need 2 * 3 * 2 = 12 stages.
                const int32_t longest = 2 * (bands - 1) * crossover.lowPass[0].count;
                const bool fits =
                    slope >= 3 && 2 * bands <= YCrossoverLanes::kLanes && longest <= YCrossoverLanes::kStages;
                bool loaded = false;
                std::vector<float> l(size), r(size);
                for (int32_t k = 0; k < 4; ++k) {
                    const int32_t at = k * block;
                    // Blocks 0, 2 and 3 go through the lanes and block 1 through the records, so
                    // block 1 depends on the store after block 0, and block 2 on a new load.
                    const bool viaLanes = fits && k != 1;
                    if (viaLanes) {
                        // Loading again before block 3 would overwrite the lanes with the records
                        // from before block 2, because nothing has been stored since then.
                        if (!loaded) {
                            ASSERT_TRUE(crossover.LoadLanes(left, right, lanes));
                        }
                        loaded = true;
                        ASSERT_TRUE(VecCrossoverLanesRun(&lanes, &unit, leftIn.data() + at,
                                                         rightIn.data() + at, outs, block));
                        // The last two blocks run on without a hand-back between them.
                        if (k != 2) {
                            crossover.StoreLanes(left, right, lanes);
                            loaded = false;
                        }
                    } else {
                        if (!fits) {
                            EXPECT_FALSE(crossover.LoadLanes(left, right, lanes));
                        }
                        // The modulo keeps the fifth band inside the eight buffers: band 4 writes
                        // to 0 and 1 over band 0. That does no harm, as layouts with five bands do
                        // not fit and their outputs are never compared.
                        for (int32_t b = 0; b < bands; ++b)
                            crossover.ProcessBandPair(left, right, b, leftIn.data() + at, rightIn.data() + at,
                                                      out[std::size_t(2 * b) % 8].data(),
                                                      out[std::size_t(2 * b + 1) % 8].data(), block);
                        if (!fits) continue;
                    }
                    for (int32_t b = 0; b < bands; ++b) {
                        crossover.ProcessBandPair(leftOne, rightOne, b, leftIn.data() + at,
                                                  rightIn.data() + at, l.data(), r.data(), block);
                        ASSERT_LE(LargestDifference(out[std::size_t(2 * b)], l), 1e-6f)
                            << "band " << b << " at " << k;
                        ASSERT_LE(LargestDifference(out[std::size_t(2 * b + 1)], r), 1e-6f)
                            << "band " << b << " at " << k;
                    }
                }
                if (!fits) continue;
                // Block 3 ended with a store, so the records are current again and must match
                // those of the pair that never used the lanes.
                for (int32_t i = 0; i < left.RecordCount(); ++i)
                    for (int32_t s = 0; s < 5; ++s) {
                        const YBiquadState& a = left.Record(i).sections[s];
                        const YBiquadState& e = leftOne.Record(i).sections[s];
                        const auto near = [](double u, double v) { return std::fabs(u - v) <= 1e-6; };
                        ASSERT_TRUE(near(a.x1, e.x1) && near(a.x2, e.x2) && near(a.y1, e.y1) &&
                                    near(a.y2, e.y2))
                            << "record " << i << " section " << s;
                    }
            }
}
