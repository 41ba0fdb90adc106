/*
 * Drives a signal generator through its public members and compares the tables it renders with
 * values worked out by hand or by a slower reference calculation. Most tests change `edited`, copy
 * it to `active` with CommitPending, call UpdateTable and then read the table; an edit that isn't
 * committed doesn't reach a render. Others pass settings through XML items with Store, which reads
 * or writes according to the store's flags, and check round trips, clamped values and loads that
 * throw. The checks that scan a whole table also cover its guard points, which lie just outside
 * the period at -1, N and N + 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "plugin/generator/YSignalGenerator.h"
#include "plugin/generator/YWaveformTables.h"
#include "runtime/YEvent.h"
#include "testing/YExpectThrows.h"

namespace YSignalGeneratorTestsDetail {

// Points in one period, 8192. Loops that include the guard points run from -1 to below N + 2,
// which makes N + 3 values.
constexpr int32_t N = YSignalGenerator::kTableSize;

// Each test gets a new fixture object, so the generator starts from its defaults and edits don't
// carry over from one test to the next.
struct Generator : ::testing::Test {
    // Renders the edited settings as the active ones.
    const float* Render() {
        // The commit has to come first, because UpdateTable renders the active settings and would
        // otherwise show the old ones.
        generator.CommitPending();
        EXPECT_TRUE(generator.UpdateTable());
        // Once the generator has its own table, later renders write to the same memory. Several
        // tests rely on this and keep reading an earlier pointer after another Render. The first
        // render that leaves the shared default table does change the pointer.
        return generator.GetTable();
    }
    // Store works in both directions: kWriting makes it fill the item, while flags of 0 make it
    // read the item into the generator.
    void Save(YXMLItem& item) {
        YXMLStore store;
        store.flags = YXMLStore::kWriting;
        store.item = &item;
        generator.Store(store);
    }
    YSignalGenerator generator;
};

// Turns a whole saved state into one string, so two states can be compared with a single equality
// check. The length comes from the stream, as the bytes carry no terminator to rely on.
std::string XMLText(const YXMLItem& item) {
    YMemoryStream stream;
    YXMLDocument::WriteXMLText(item, stream, false, false);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

void LoadText(YSignalGenerator& generator, const char* text) {
    YMemoryStream stream;
    stream.Write(text, int64_t(std::strlen(text)));
    // Writing leaves the stream's position at its end; without the rewind the load would find
    // nothing to read.
    stream.Seek(0, 0);
    YXMLItem item;
    YXMLDocument::Load(item, stream);
    YXMLStore store{0, &item};
    generator.Store(store);
}

} // namespace YSignalGeneratorTestsDetail

using YSignalGeneratorTestsDetail::Generator;
using YSignalGeneratorTestsDetail::LoadText;
using YSignalGeneratorTestsDetail::N;
using YSignalGeneratorTestsDetail::XMLText;

// The points are fractions of the period: 2048 is a quarter, where the sine peaks at 1, 6144 is
// three quarters, where it is -1, and 1024 is an eighth, where it is the square root of one half.
TEST_F(Generator, ANewGeneratorHoldsANormalisedSine) {
    const float* t = generator.GetTable();
    EXPECT_FLOAT_EQ(t[2048], 1);
    EXPECT_FLOAT_EQ(t[6144], -1);
    EXPECT_NEAR(t[1024], std::sqrt(0.5), 1e-6);
    // Guard points wrap the period.
    EXPECT_EQ(t[-1], t[N - 1]);
    EXPECT_EQ(t[N], t[0]);
    EXPECT_EQ(t[N + 1], t[1]);
    // With interpolate10 off the guard points repeat the nearest end of the table instead of
    // wrapping, so t[-1] equals t[0] rather than t[N - 1].
    generator.interpolate10 = false;
    Render();
    // No longer the default table: the generator's own.
    t = generator.GetTable();
    EXPECT_EQ(t[-1], t[0]);
    EXPECT_EQ(t[N], t[N - 1]);
    EXPECT_EQ(t[N + 1], t[N - 1]);
}

// Generators that never take a custom sample share one silent table; the
// first write makes a generator's own, silent until written, which a reset
// silences again.
TEST(YSignalGeneratorTests, OnlyAGeneratorWithACustomSampleHoldsItsTable) {
    YSignalGenerator first, second;
    EXPECT_EQ(first.GetCustomSample(), second.GetCustomSample());
    for (int32_t i : {0, 4096, YSignalGenerator::kTableSize - 1}) EXPECT_EQ(first.GetCustomSample()[i], 0.0f);
    float* own = second.EditCustomSample();
    EXPECT_NE(own, first.GetCustomSample());
    EXPECT_EQ(own, second.GetCustomSample());
    EXPECT_EQ(own[100], 0.0f);
    // A write through the pointer must stay in this generator's table; the other generator still
    // reads the shared one.
    own[100] = 0.5f;
    EXPECT_EQ(first.GetCustomSample()[100], 0.0f) << "the shared table stays silent";
    // The sample is read back through GetCustomSample instead of `own`, so the check doesn't
    // depend on which memory the generator uses after the reset.
    second.ResetStepSequence();
    EXPECT_EQ(second.GetCustomSample()[100], 0.0f);
}

// A generator whose settings render the default table reads the one the
// process shares and renders nothing on the audio thread; one whose table
// differs, or that MakeLive prepares for the audio thread, holds its own,
// the table as it stood.
TEST(YSignalGeneratorTests, OnlyALiveGeneratorHoldsATableOfItsOwn) {
    YSignalGenerator first, second;
    EXPECT_FALSE(first.IsLive());
    EXPECT_EQ(first.GetTable(), YSignalGenerator::DefaultTable());
    EXPECT_EQ(second.GetTable(), first.GetTable());
    // Step levels that the default depth leaves silent render the same table.
    first.edited.stepLevels[1] = 1;
    first.CommitPending();
    ASSERT_TRUE(first.UpdateTable());
    EXPECT_FALSE(first.IsLive());
    EXPECT_EQ(first.GetTable(), YSignalGenerator::DefaultTable());

    // Shape 11 is the rectangle, which is 1 at point 1024, where the shared sine is about 0.707.
    // That one point is enough to tell the tables apart.
    first.edited.shapePosition = 11;
    first.CommitPending();
    ASSERT_TRUE(first.UpdateTable());
    EXPECT_TRUE(first.IsLive());
    EXPECT_NE(first.GetTable(), YSignalGenerator::DefaultTable());
    EXPECT_NE(first.GetTable()[1024], second.GetTable()[1024]);

    second.MakeLive();
    EXPECT_TRUE(second.IsLive());
    EXPECT_NE(second.GetTable(), YSignalGenerator::DefaultTable());
    // The comparison covers N + 3 values, from the guard point at -1 to the one at N + 1, so
    // MakeLive has to copy the guard points too.
    EXPECT_TRUE(
        std::equal(second.GetTable() - 1, second.GetTable() + N + 2, YSignalGenerator::DefaultTable() - 1));
    // Only now does a render on the audio thread run.
    YSignalGenerator third;
    // Any shape that differs from the default sine will do: the render can't be answered with the
    // shared table, and this generator has none of its own yet.
    third.edited.shapePosition = 3;
    third.CommitPending();
    third.renderNeeded.store(1);
    {
        YRealtimeEventScope realtime;
        EXPECT_FALSE(third.UpdateTable());
        // The refused render leaves its mark set, so the request isn't lost and a later
        // UpdateTable can still serve it.
        EXPECT_EQ(third.renderNeeded.load(), 1);
    }
    // MakeLive runs between the two realtime scopes, not inside one. It gives the generator its
    // own table, and after that the same UpdateTable call succeeds on the audio thread.
    third.MakeLive();
    YRealtimeEventScope realtime;
    EXPECT_TRUE(third.UpdateTable());
    EXPECT_NE(third.GetTable()[1024], second.GetTable()[1024]);
}

// Even a render of unchanged default settings has to post the event, since nothing is edited
// before UpdateTable here.
TEST_F(Generator, EveryRenderPostsTheTableUpdatedEvent) {
    struct Viewer : YEventReceiver {
        void OnUpdated(YShapeChangeRecord* record) { seen = record->generator; }
        YShapeGeneratorHook* seen = nullptr;
    } viewer;
    generator.tableUpdated.ConnectHandler(&viewer, &Viewer::OnUpdated);
    generator.UpdateTable();
    // The event waits in the global queue until it is run, so `seen` can only be checked after
    // this call.
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(viewer.seen, &generator);
}

TEST_F(Generator, MorphsNeighbouringShapes) {
    // Normalisation would scale the blend to a peak of 1, and the table would no longer equal the
    // plain weighted sum of the two shapes.
    generator.normalize = false;
    generator.edited.shapePosition = 14.5;
    const float* t = Render();
    for (int32_t i : {0, 100, 5000})
        EXPECT_FLOAT_EQ(t[i], 0.5f * YWaveformTables::Shape(14)[i] + 0.5f * YWaveformTables::Shape(15)[i]);
    generator.edited.shapePosition = 15;
    Render();
    EXPECT_EQ(t[77], YWaveformTables::Shape(15)[77]);
    // Shape 15 is the last one and has no upper neighbour. The position therefore counts as shape
    // 14 with a fraction of 1, not as shape 15 with a fraction of 0.
    EXPECT_EQ(generator.GetMorphFraction(), 1);
    // A position below the range is held at the first shape, and the active settings carry the
    // corrected 0 instead of -3.
    generator.edited.shapePosition = -3;
    Render();
    EXPECT_EQ(generator.active.shapePosition, 0);
}

// The step depth crossfades the morph with the step layer. At a depth of 0.5 half of the default
// sine remains and steps that all stand at 1 add 0.25, so point 2048 becomes 0.5 * 1 + 0.25 =
// 0.75.
TEST_F(Generator, StepsLayerOverTheMorph) {
    generator.normalize = false;
    generator.edited.stepDepth = 0.5;
    for (double& level : generator.edited.stepLevels) level = 1;
    const float* t = Render();
    for (int32_t i : {0, 1024, 2048, 7000})
        EXPECT_NEAR(t[i], 0.5 * YWaveformTables::Shape(5)[i] + 0.25, 1e-6) << i;

    // Three steps cover 2730, 2731 and 2731 points.
    generator.steps.count = 3;
    YGeneratorSettings settings;
    settings.stepLevels[0] = 1;
    settings.stepLevels[1] = 2;
    settings.stepLevels[2] = 3;
    // The steps are rendered straight into this buffer, without the generator's morph,
    // normalisation or post-processing. The step ends are 8192 * k / 3 rounded down: 2730, 5461
    // and 8192.
    std::vector<float> steps(N);
    generator.steps.Render(settings, steps.data(), 1);
    int32_t counts[4] = {};
    // The levels 1, 2 and 3 act as labels: each value, cut to an integer, picks the counter of the
    // step that wrote the point.
    for (float v : steps) ++counts[int32_t(v)];
    EXPECT_EQ(counts[1], 2730);
    EXPECT_EQ(counts[2], 2731);
    EXPECT_EQ(counts[3], 2731);
}

TEST_F(Generator, PhaseRotatesByWholePoints) {
    generator.edited.shapePosition = 13; // a saw: its start is its peak
    // Only the fraction of the phase matters, and a positive phase moves the peak to the right:
    // 0.25 * 8192 = 2048. The phase -3.75 wraps to 0.25 and lands on the same point, while 1e30 is
    // a whole number of periods and leaves the peak at 0.
    const struct {
        double phase;
        int32_t peakAt;
    } cases[] = {{0.25, 2048}, {-0.25, 6144}, {1.0, 0}, {1e30, 0}, {-3.75, 2048}};
    for (const auto& c : cases) {
        generator.edited.phase = c.phase;
        const float* t = Render();
        EXPECT_FLOAT_EQ(t[c.peakAt], 1) << c.phase;
    }
}

TEST_F(Generator, HalveStretchesTheFirstHalf) {
    generator.normalize = false;
    generator.edited.shapePosition = 11;
    generator.edited.halve = 0.5; // h = 2047: the first half becomes 6143 points
    const float* t = Render();
    EXPECT_FLOAT_EQ(t[6142], YWaveformTables::Shape(11)[4095]);
    EXPECT_FLOAT_EQ(t[6143], YWaveformTables::Shape(11)[4096]);
    // Point 5000 lies in the second half of the plain rectangle, where it is -1. Stretched, it
    // reads about point 5000 * 4096 / 6143 = 3334 of the source, still on the upper level. The
    // source's second half is squeezed into the last 2049 points, so 7000 is on the lower level.
    EXPECT_FLOAT_EQ(t[5000], 1);
    EXPECT_FLOAT_EQ(t[7000], -1);
}

TEST_F(Generator, HarmonicsAddTheTableReadFaster) {
    generator.normalize = false;
    generator.edited.harmonics[0] = 1; // n = 2
    const float* t = Render();
    const float* sine = YWaveformTables::Shape(5);
    // Index k of the harmonics stands for the multiple k + 2, so index 0 reads the table at twice
    // the speed. At i = 1024 the sum is about 0.707 + 1, which is why normalisation is off here.
    for (int32_t i : {0, 500, 1024, 3000}) EXPECT_FLOAT_EQ(t[i], sine[i] + sine[(2 * i) % N]) << i;
}

// A flat table at 0.05 would need a gain of 20 to reach full scale. The gain stops at 10, so the
// result is 0.05 * 10 = 0.5.
TEST_F(Generator, NormalisationAmplifiesAtMostTenTimes) {
    generator.edited.stepDepth = 1;
    for (double& level : generator.edited.stepLevels) level = 0.05;
    generator.steps.baseLowest = false;
    const float* t = Render();
    EXPECT_FLOAT_EQ(t[100], 0.5f);
}

// The two steps put 1.5 in the first half and -1.25 in the second, both outside full scale.
// Wrapping moves a value by 2 into the range, giving -0.5 and 0.75; clamping gives 1 and -1.
TEST_F(Generator, PostProcessingWrapsOrClamps) {
    generator.normalize = false;
    generator.edited.stepDepth = 1;
    generator.steps.baseLowest = false;
    generator.steps.count = 2;
    generator.edited.stepLevels[0] = 1.5;
    generator.edited.stepLevels[1] = -1.25;
    generator.edited.postEnable = true;
    generator.edited.postWrap = true;
    const float* t = Render();
    EXPECT_FLOAT_EQ(t[0], -0.5f);
    EXPECT_FLOAT_EQ(t[N - 1], 0.75f);
    generator.edited.postWrap = false;
    Render();
    EXPECT_FLOAT_EQ(t[0], 1);
    EXPECT_FLOAT_EQ(t[N - 1], -1);
    // Inversion flips the clamped result: the first step goes from 1 to -1.
    generator.invert = true;
    Render();
    EXPECT_FLOAT_EQ(t[0], -1);
}

TEST_F(Generator, HostileSettingsStillGiveAFiniteTable) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {nan, inf, -inf, 1e30, -1e30, 5};
    generator.shapeTransformEnable = true;
    generator.amplitudeTransformEnable = true;
    // Both types are outside the range of step shapes, one above and one below, and they stay set
    // for all the rounds because the reset below only covers the edited settings.
    generator.steps.types[0] = 99;
    generator.steps.types[1] = -4;
    for (double v : values) {
        YGeneratorSettings& s = generator.edited;
        // Starting from fresh settings keeps one round's values from hiding the effect of the
        // next.
        s = YGeneratorSettings();
        s.shapePosition = s.phase = s.skew = s.fullSkew = s.halve = v;
        s.customShapeDepth = s.stepDepth = s.smoothness = 0.5;
        s.harmonics[3] = s.harmonicPhases[3] = v;
        s.stepLevels[0] = v;
        s.postEnable = true;
        s.postScale = s.postAdd = v;
        // Counts of 0 and 40 lie on either side of the range 1 to 32, so both ends are tried: 0 in
        // the round with 5, and 40 in the others, NaN included.
        generator.steps.count = v == 5 ? 0 : 40;
        generator.fundamental = v;
        const float* t = Render();
        // The guard points are checked as well, since an interpolating reader uses them like the
        // others.
        for (int32_t i = -1; i < N + 2; ++i) ASSERT_TRUE(std::isfinite(t[i])) << v << " at " << i;
    }
    // And it recovers.
    generator.ResetSettings(true);
    // There is no Render call here: the reset itself has to leave the sine in the table, with none
    // of the bad values remaining.
    EXPECT_FLOAT_EQ(generator.GetTable()[2048], 1);
}

TEST_F(Generator, SmoothingKeepsTheLevelOfAFlatTable) {
    generator.normalize = false;
    generator.edited.stepDepth = 1;
    generator.steps.baseLowest = false;
    for (double& level : generator.edited.stepLevels) level = 0.5;
    // This is the widest kernel. A flat table keeps its level only if the weights add up to 1 and
    // the kernel wraps round the period; otherwise the points at 0 and N - 1 would sag.
    generator.edited.smoothness = 1;
    const float* t = Render();
    for (int32_t i : {0, 4000, N - 1}) EXPECT_NEAR(t[i], 0.5, 1e-5);
    // A rectangle loses its corners.
    generator.edited = YGeneratorSettings();
    generator.edited.shapePosition = 11;
    generator.edited.smoothness = 0.1;
    Render();
    // The rectangle jumps from -1 to 1 across the wrap, so the smoothed value is about 0 at the
    // start. Smoothness 0.1 gives a radius of 25.6 points, so point 20 still feels the edge, while
    // point 2048 is too far away to change.
    EXPECT_NEAR(t[0], 0, 0.05);
    EXPECT_LT(t[20], 0.99);
    EXPECT_FLOAT_EQ(t[2048], 1);
}

// The reference is a direct sum over the kernel for every point, slow but simple, and it has to
// agree with the generator whichever way the generator computes the convolution.
TEST_F(Generator, SmoothingIsTheCircularGaussianConvolutionOfTheTable) {
    // A rectangle's corners, and its ends that meet across the period.
    generator.normalize = false;
    generator.edited.shapePosition = 11;
    const float* table = Render();
    // The unsmoothed table is copied because the renders in the loop below overwrite the memory it
    // was read from.
    const std::vector<float> sharp(table, table + N);
    struct Case {
        double smoothness;
        double tolerance;
    };
    // Half-lengths 13 (direct), 31 and 256 (through the FFT); 1/512 gives a
    // radius of 1, which leaves the table alone.
    for (const Case& c : {Case{0.05, 1e-6}, Case{0.12, 2e-6}, Case{1.0, 2e-6}, Case{1.0 / 512, 0.0}}) {
        generator.edited.smoothness = c.smoothness;
        const float* t = Render();
        // The radius is 256 times the smoothness, held to 1..256, and n rounds it up: 0.05 gives
        // 12.8 and n = 13, 0.12 gives 30.72 and n = 31, and 1/512 gives 0.5, which is raised to 1.
        const double r = std::clamp(c.smoothness * 256, 1.0, 256.0);
        const int32_t n = int32_t(std::ceil(r));
        // The kernel covers offsets -n to n, stored at index k + n so that the index never goes
        // negative. It is divided by its sum later, which keeps the level of the table.
        std::vector<double> kernel(size_t(2 * n + 1));
        double sum = 0;
        for (int32_t k = -n; k <= n; ++k)
            sum += kernel[size_t(k + n)] = std::exp(-(2.0 * k / r) * (2.0 * k / r));
        double worst = 0;
        for (int32_t i = 0; i < N; ++i) {
            double expected = sharp[size_t(i)];
            // With n = 1 the expected value stays the sharp one, and the tolerance of 0 demands
            // that the table is exactly unchanged.
            if (n > 1) {
                expected = 0;
                for (int32_t k = -n; k <= n; ++k)
                    expected += kernel[size_t(k + n)] / sum * sharp[size_t((i + k + N) % N)];
            }
            // Only the largest error over the period is kept, so a failure reports one number for
            // each smoothness instead of thousands of lines.
            worst = std::max(worst, std::fabs(t[i] - expected));
        }
        EXPECT_LE(worst, c.tolerance) << c.smoothness;
    }
}

TEST_F(Generator, SettingsRoundTripAndDefaultsStayShort) {
    YXMLItem plain("Generator");
    Save(plain);
    EXPECT_EQ(plain.GetAttributeCount(), 1); // the step pattern marker
    EXPECT_EQ(plain.GetSubItemCount(), 0);

    // Every value set here differs from its default, as a setting left at its default isn't
    // written and the load would prove nothing about it.
    YGeneratorSettings& s = generator.edited;
    s.shapePosition = 7.25;
    s.smoothness = 0.125;
    s.customShapeDepth = 0.5;
    s.stepDepth = 0.75;
    s.phase = 0.3;
    s.skew = -0.5;
    s.fullSkew = 0.25;
    s.halve = 0.125;
    s.harmonics[2] = 0.5;
    s.harmonicPhases[2] = 0.25;
    s.stepLevels[3] = 0.5;
    s.postEnable = true;
    s.postScale = 2;
    s.postAdd = -0.25;
    generator.steps.count = 12;
    generator.steps.types[5] = 22;
    generator.steps.baseLowest = false;
    generator.fundamental = 0.5;
    generator.invert = true;
    generator.shapeTransformEnable = true;
    generator.customShape.AddPoint(0.5, 0.5);
    generator.customShape.Update();
    // The source has to be rendered too, because its table is the reference for the point by point
    // comparison at the end.
    generator.CommitPending();
    generator.UpdateTable();
    YXMLItem item("Generator");
    Save(item);

    YSignalGenerator loaded;
    YXMLStore store;
    store.item = &item;
    loaded.Store(store);
    const YGeneratorSettings& r = loaded.edited;
    EXPECT_EQ(r.shapePosition, 7.25);
    EXPECT_EQ(r.smoothness, 0.125);
    EXPECT_EQ(r.customShapeDepth, 0.5);
    EXPECT_EQ(r.stepDepth, 0.75);
    EXPECT_EQ(r.phase, 0.3);
    EXPECT_EQ(r.skew, -0.5);
    EXPECT_EQ(r.fullSkew, 0.25);
    EXPECT_EQ(r.halve, 0.125);
    EXPECT_EQ(r.harmonics[2], 0.5);
    EXPECT_EQ(r.harmonicPhases[2], 0.25);
    EXPECT_EQ(r.stepLevels[3], 0.5);
    EXPECT_EQ(r.stepLevels[4], 1); // "Item" keys default to 1 without the marker
    EXPECT_TRUE(r.postEnable);
    EXPECT_EQ(r.postScale, 2);
    EXPECT_EQ(r.postAdd, -0.25);
    EXPECT_EQ(loaded.steps.count, 12);
    EXPECT_EQ(loaded.steps.types[5], 22);
    EXPECT_FALSE(loaded.steps.baseLowest);
    EXPECT_EQ(loaded.fundamental, 0.5);
    EXPECT_TRUE(loaded.invert);
    EXPECT_TRUE(loaded.shapeTransformEnable);
    EXPECT_EQ(loaded.customShape.GetPointCount(), 5);
    // The comparison is exact, guard points included. `loaded` gets no UpdateTable call, so the
    // load itself has to leave a rendered table.
    for (int32_t i = -1; i < N + 2; ++i) ASSERT_EQ(loaded.GetTable()[i], generator.GetTable()[i]) << i;
}

TEST_F(Generator, NumberedKeysKeepTheirNamesAfterTheWrite) {
    generator.edited.stepLevels[3] = 0.5;
    generator.steps.types[5] = 22;
    generator.edited.harmonics[1] = 0.5;
    generator.edited.harmonicPhases[1] = 0.25;
    YXMLItem item("Generator");
    Save(item);
    // A render reuses the stack that the write built its keys on.
    generator.ResetSettings(true);
    // The text is made only after the reset, so a key that still pointed into the reused stack
    // would show up as a damaged name.
    const std::string text = XMLText(item);
    // Step keys carry the array index, as in Item3 for stepLevels[3]. Harmonic keys carry the
    // multiple, which is the index plus 2, so harmonics[1] is written as Harmonic3.
    for (const char* written :
         {R"(Item3="0.5")", R"(Types5="22")", R"(Harmonic3="0.5")", R"(HarmonicPhase3="0.25")"})
        EXPECT_NE(text.find(written), std::string::npos) << written;
}

TEST_F(Generator, ReadCountsAndTypesAreHeldInsideTheirArrays) {
    YXMLItem item("Generator");
    YXMLItem& step = item.AddSubItem(YString::Static("Step"));
    // A count of 0 is raised to 1 and type 99 is lowered to 36, the last step shape. StepDepth 1
    // lets the step layer through, so a render of the loaded settings really uses both values.
    const struct {
        const char* key;
        double value;
    } attributes[] = {{"StepItemCount", 0}, {"Types0", 99}, {"StepDepth", 1}};
    for (const auto& a : attributes) {
        YVariant v;
        v.SetDouble(a.value);
        step.SetAttribute(YHashedString(a.key), v);
    }
    YVariant skew;
    // NaN fails every comparison, so an ordinary range check could let it pass; the load has to
    // turn it into 0.
    skew.SetDouble(std::numeric_limits<double>::quiet_NaN());
    item.AddSubItem(YString::Static("Operations")).SetAttribute(YHashedString("Skew"), skew);
    YXMLStore store;
    store.item = &item;
    generator.Store(store);
    EXPECT_EQ(generator.steps.count, 1);
    EXPECT_EQ(generator.steps.types[0], 36);
    EXPECT_EQ(generator.edited.skew, 0);

    YXMLItem big("Generator");
    YVariant count;
    count.SetDouble(1e9);
    big.AddSubItem(YString::Static("Step")).SetAttribute(YHashedString("StepItemCount"), count);
    store.item = &big;
    generator.Store(store);
    EXPECT_EQ(generator.steps.count, 32);
}

TEST_F(Generator, WithoutACodecTheCustomSampleIsStoredAsRawFloats) {
    generator.customSamplePresent = true;
    // The values are multiples of 1/128, which a float holds exactly, so the saved sample can be
    // compared byte for byte.
    for (int32_t i = 0; i < N; ++i) generator.EditCustomSample()[i] = float(i % 100) / 128.0f;
    generator.edited.sampleDepth = 0.5;
    generator.CommitPending();
    YXMLItem item("Generator");
    Save(item);
    YXMLItem* sample = item.FindSubItem(YString::Static("CustomSample"));
    ASSERT_NE(sample, nullptr);
    EXPECT_FALSE(sample->HasAttribute(YHashedString("flac")));
    YSignalGenerator loaded;
    YXMLStore load{0, &item};
    loaded.Store(load);
    EXPECT_TRUE(loaded.customSamplePresent);
    // The load fills the active settings as well as the edited ones, with no commit by the caller.
    EXPECT_EQ(loaded.active.sampleDepth, 0.5);
    EXPECT_EQ(std::memcmp(loaded.GetCustomSample(), generator.GetCustomSample(), sizeof(float) * N), 0);

    // Raw values are anything: held to full scale, non-finite as 0.
    std::vector<float> raw(N, 0.25f);
    raw[1] = std::numeric_limits<float>::quiet_NaN();
    raw[2] = 1e30f;
    raw[3] = -std::numeric_limits<float>::infinity();
    // This replaces the value inside the saved item. `load` still points to that item, so the next
    // load sees the new data without saving again.
    YXMLBinaryValue::Set(*sample, raw.data(), int64_t(raw.size() * sizeof(float)), false);
    loaded.Store(load);
    EXPECT_EQ(loaded.GetCustomSample()[0], 0.25f);
    EXPECT_EQ(loaded.GetCustomSample()[1], 0);
    EXPECT_EQ(loaded.GetCustomSample()[2], 1);
    EXPECT_EQ(loaded.GetCustomSample()[3], 0);
    for (int32_t i = -1; i < N + 2; ++i) ASSERT_TRUE(std::isfinite(loaded.GetTable()[i])) << i;

    // A short raw value, and a FLAC value that nothing can decode here.
    YXMLBinaryValue::Set(*sample, raw.data(), 100, false);
    ExpectThrows([&] { loaded.Store(load); }, "Value doesn't have correct format.");
    EXPECT_EQ(loaded.GetCustomSample()[2], 1) << "the sample held before the load stays";
    // The value has its full length again, so the flac flag alone makes this load fail.
    YXMLBinaryValue::Set(*sample, raw.data(), int64_t(raw.size() * sizeof(float)), false);
    YVariant flag;
    flag.SetInt8(1);
    sample->SetAttribute(YHashedString("flac"), flag);
    ExpectThrows([&] { loaded.Store(load); }, "Could not load FLAC file.");
    EXPECT_EQ(loaded.GetCustomSample()[2], 1);
}

TEST_F(Generator, ARefusedLoadLeavesEverySettingAsItWas) {
    // Every setting a load replaces away from its default; the shared
    // highlight flag is set by a load only.
    LoadText(generator, R"(<Generator ShowHighlightPosition="0"/>)");
    YGeneratorSettings& s = generator.edited;
    s.shapePosition = 7.25;
    s.customShapeDepth = 0.5;
    s.stepDepth = 0.25;
    s.stepLevels[3] = 0.5;
    s.sampleDepth = 0.25;
    s.harmonics[1] = 0.5;
    generator.steps.count = 12;
    generator.steps.types[5] = 22;
    generator.fundamental = 0.5;
    generator.normalize = false;
    generator.invert = true;
    generator.interpolateShapeChanges = false;
    generator.interpolate10 = false;
    generator.assignable = false;
    generator.customShape.AddPoint(0.5, 0.5);
    generator.customShape.Update();
    generator.shapeTransformEnable = true;
    generator.shapeTransform.AddPoint(0.5, 0.25);
    generator.shapeTransform.Update();
    generator.customSamplePresent = true;
    for (int32_t i = 0; i < N; ++i) generator.EditCustomSample()[i] = float(i % 64) / 64;
    YHarmonicSpectrum& h = generator.editedSpectrum;
    for (int32_t k = 0; k < 40; ++k) h.magnitudes[k] = h.phases[k] = float(k) / 40;
    h.slope = 0.125;
    generator.harmonicCount = 40;
    generator.seed = 12345;
    generator.sampleAnalysis.position = 0.6;
    generator.sampleAnalysis.detectionMode = 0;
    generator.sampleAnalysis.filePath = YString::Static("/samples/voice.flac");
    generator.sampleAnalysis.available = true;
    generator.sampleAnalysis.magnitudes[39] = 0.5f;

    // Each text is damaged in one place: an X element without a value, a Y element whose attribute
    // has the wrong name, and a sample far too short for a table. The first two also hold readable
    // harmonics, so a load that stored them before throwing would be noticed.
    const struct {
        const char* text;
        const char* error;
    } damaged[] = {
        {R"(<Generator Mode="Harmonics"><Harmonics Count="4" X1="0.5"><X0/></Harmonics></Generator>)",
         "Could not find required attribute (value)."},
        {R"(<Generator Mode="Harmonics"><Harmonics Count="2" X0="1" X1="1"><Y1 Y="0"/></Harmonics></Generator>)",
         "Could not find required attribute (value)."},
        {R"(<Generator><CustomSample Depth="1">$AAAAAA==</CustomSample></Generator>)",
         "Value doesn't have correct format."},
    };
    // Each mode writes and renders its own share of the settings. A write
    // commits the edited settings; the table shows the active ones.
    const int32_t modes[] = {YSignalGenerator::kShapeMode, YSignalGenerator::kHarmonicsMode};
    // The mode constants are used as indexes here, so they have to be 0 and 1.
    std::string texts[2];
    std::vector<float> tables[2];
    for (int32_t mode : modes) {
        generator.mode = mode;
        YXMLItem written("Generator");
        // The save has to come before UpdateTable, because it commits the edits made above and the
        // reference table must show them.
        Save(written);
        texts[mode] = XMLText(written);
        ASSERT_TRUE(generator.UpdateTable());
        tables[mode].assign(generator.GetTable() - 1, generator.GetTable() + N + 2);
    }
    for (const auto& c : damaged)
        for (int32_t mode : modes) {
            generator.mode = mode;
            ExpectThrows([&] { LoadText(generator, c.text); }, c.error);
            // The table is rendered again after the refused load; a changed active setting would
            // otherwise stay hidden behind the old table.
            ASSERT_TRUE(generator.UpdateTable());
            EXPECT_TRUE(std::equal(tables[mode].begin(), tables[mode].end(), generator.GetTable() - 1))
                << mode << c.text;
            YXMLItem written("Generator");
            Save(written);
            EXPECT_EQ(XMLText(written), texts[mode]) << mode << c.text;
        }
    LoadText(generator, "<Generator/>"); // the shared flag back for the other tests
}

TEST_F(Generator, ALoadRefusesOnlyTheOlderElementsItWouldRead) {
    // A valueless element the count leaves out, or a mode that reads no
    // harmonics, loads as before. The count is the stored one held to
    // 0..256, else the reset's 32, not the count held before the load.
    const struct {
        const char* text;
        int32_t count;
    } loads[] = {
        {R"(<Generator Mode="Harmonics"><Harmonics Count="2" X0="0.5"><X2/></Harmonics></Generator>)", 2},
        {R"(<Generator Mode="Harmonics"><Harmonics><X0 value="0.5"/><Y32/></Harmonics></Generator>)", 32},
        {R"(<Generator Mode="Harmonics"><Harmonics Count="1e9"><X256/></Harmonics></Generator>)", 256},
        {R"(<Generator><Harmonics Count="2"><X0/></Harmonics></Generator>)", 32},
    };
    // The valueless elements sit at the first index their count leaves out: X2 for 2, Y32 for 32
    // and X256 for 256. In the last text the mode isn't harmonics, so neither X0 nor Count="2" is
    // read and the count is the reset's 32.
    for (const auto& c : loads) {
        // 40 matches none of the expected counts, so a value left over from before the load can't
        // pass for a loaded one.
        generator.harmonicCount = 40;
        LoadText(generator, c.text);
        EXPECT_EQ(generator.harmonicCount, c.count) << c.text;
    }
}
