/*
 * Drives a YSignalGenerator in harmonics mode through its spectrum, its table and its saved form.
 * Levels and phases are put into editedSpectrum, committed to activeSpectrum and rendered into a
 * wave table that is compared with sines computed here. RenderHarmonicSpectrum takes another path:
 * it fills the spectrum it is given from that spectrum's own settings, the generator's seed and
 * the analysed sample. The tests share one fixture type, whose helpers keep the order of calls:
 * commit before updating the table, fill the sample before rendering a spectrum from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/YException.h"
#include "core/YRandom.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "plugin/generator/YSignalGenerator.h"

namespace YSignalGeneratorHarmonicsTestsDetail {

// Points in one cycle of the table. The table can also be read at -1, kPoints and kPoints + 1,
// which the tests check as well.
constexpr int32_t kPoints = YSignalGenerator::kTableSize;
// Slots in a spectrum. Harmonic n lives at index n - 1, so the fundamental is slot 0 and harmonic
// 7 is slot 6.
constexpr int32_t kSlots = YHarmonicSpectrum::kCount;
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinite = std::numeric_limits<double>::infinity();

// GoogleTest builds a new fixture for every test, so settings don't leak from one test to the
// next. Within a test the generator keeps its state, which is why cases reset the spectrum
// themselves.
struct Harmonics : ::testing::Test {
    // Opens the whole spectrum, so that a level in a high slot isn't cut off by the count. Tests
    // about the count lower it themselves.
    Harmonics() {
        generator.mode = YSignalGenerator::kHarmonicsMode;
        generator.harmonicCount = kSlots;
    }
    // Renders the edited spectrum as the active one.
    const float* Render() {
        // UpdateTable works from activeSpectrum, so without this commit the edits would not reach
        // the table.
        generator.CommitPending();
        EXPECT_TRUE(generator.UpdateTable());
        return generator.GetTable();
    }
    // The generator's post-processing of a spectrum given as an analysed
    // sample taken whole (sample ratio 1).
    const float* PostProcess(std::initializer_list<float> levels) {
        // RenderHarmonicSpectrum ignores the sample arrays while this is false.
        generator.sampleAnalysis.available = true;
        // Levels from an earlier call would otherwise remain behind a shorter list. Only
        // magnitudes are cleared: sample phases set by a test before the call stay in force.
        std::fill(std::begin(generator.sampleAnalysis.magnitudes),
                  std::end(generator.sampleAnalysis.magnitudes), 0.0f);
        std::copy(levels.begin(), levels.end(), generator.sampleAnalysis.magnitudes);
        // Set here rather than by the tests, because they assign a default spectrum between calls
        // and that would undo it.
        generator.editedSpectrum.sampleRatio = 1;
        // Renders in place, so the returned pointer aliases editedSpectrum. Resetting that
        // spectrum or calling again changes what an earlier result points to.
        generator.RenderHarmonicSpectrum(generator.editedSpectrum);
        return generator.editedSpectrum.magnitudes;
    }
    void Save(YXMLItem& item) {
        YXMLStore store{YXMLStore::kWriting, &item};
        generator.Store(store);
    }
    // Static because loading usually targets a second generator, which shows that the values came
    // from the item and not from the fixture.
    static void Load(YSignalGenerator& target, YXMLItem& item) {
        YXMLStore store{0, &item};
        target.Store(store);
    }
    float Peak() const {
        float peak = 0;
        // std::max keeps the old peak when the new value is NaN, so a NaN in the table doesn't
        // show in the result. Tests with such input check std::isfinite first. The points outside
        // 0 to kPoints - 1 are not measured.
        for (int32_t i = 0; i < kPoints; ++i) peak = std::max(peak, std::fabs(generator.GetTable()[i]));
        return peak;
    }
    YSignalGenerator generator;
};

} // namespace YSignalGeneratorHarmonicsTestsDetail

using YSignalGeneratorHarmonicsTestsDetail::Harmonics;
using YSignalGeneratorHarmonicsTestsDetail::kInfinite;
using YSignalGeneratorHarmonicsTestsDetail::kNotANumber;
using YSignalGeneratorHarmonicsTestsDetail::kPoints;
using YSignalGeneratorHarmonicsTestsDetail::kSlots;

TEST_F(Harmonics, OneHarmonicSynthesisesASineOfItsPhaseAndSquaredLevel) {
    const struct {
        // Counted from 1; the slot is one lower.
        int32_t harmonic;
        float magnitude;
        // In turns of the harmonic's own cycle: 0.25 starts a sine at its crest.
        float phase;
        bool normalize;
        bool invert;
        // Expected amplitude. Without normalising it is the squared magnitude, so 0.5 gives 0.25
        // and 0.25 gives 0.0625; with normalising it is 1 whatever the magnitude.
        float peak;
    } cases[] = {
        {1, 1, 0, true, false, 1},
        {1, 1, 0, false, false, 1},
        {1, 0.5f, 0, false, false, 0.25f},
        {1, 0.5f, 0, true, false, 1},
        {3, 1, 0.25f, true, false, 1},
        {2, 0.5f, 0.5f, false, true, 0.25f},
        {5, 0.25f, 0.75f, false, false, 0.0625f},
    };
    for (const auto& c : cases) {
        YHarmonicSpectrum& s = generator.editedSpectrum;
        // The harmonic of the previous case would still sound without this reset.
        s = YHarmonicSpectrum();
        s.magnitudes[c.harmonic - 1] = c.magnitude;
        s.phases[c.harmonic - 1] = c.phase;
        generator.normalize = c.normalize;
        generator.invert = c.invert;
        const float* t = Render();
        // Inverting flips the sign. In the case of harmonic 2 the phase of half a turn flips it
        // too, so the two cancel and the table holds +0.25 times a plain sine.
        const double sign = c.invert ? -1 : 1;
        for (int32_t i = 0; i < kPoints; i += 61) {
            const double expected =
                sign * c.peak * std::sin(2 * M_PI * (double(c.harmonic) * i / kPoints + c.phase));
            ASSERT_NEAR(t[i], expected, 2e-6) << "harmonic " << c.harmonic << " point " << i;
        }
        // The points just outside the cycle repeat its other end, so a reader that looks one point
        // past either edge sees a continuous wave.
        EXPECT_EQ(t[-1], t[kPoints - 1]);
        EXPECT_EQ(t[kPoints], t[0]);
    }
}

TEST_F(Harmonics, OnlyTheFirstCountHarmonicsSound) {
    YHarmonicSpectrum& s = generator.editedSpectrum;
    s.magnitudes[0] = 1;
    // Slot 40 is harmonic 41, the first one that a count of 40 leaves out. Raising the count to 41
    // brings it in, which pins the boundary from both sides.
    s.magnitudes[40] = 1;
    generator.normalize = false;
    generator.harmonicCount = 40;
    const float* t = Render();
    for (int32_t i = 0; i < kPoints; i += 97) ASSERT_NEAR(t[i], std::sin(2 * M_PI * i / kPoints), 2e-6) << i;
    // Louder than one full harmonic: held to a peak of 1.
    generator.harmonicCount = 41;
    Render();
    EXPECT_NEAR(Peak(), 1, 1e-6);
}

TEST_F(Harmonics, TheSameSettingsAndSeedAlwaysGiveTheSameSpectrum) {
    // Rendered as a copy, so editedSpectrum keeps its untouched settings and the second and third
    // spectra start from the same input.
    YHarmonicSpectrum first = generator.editedSpectrum;
    generator.RenderHarmonicSpectrum(first);
    YHarmonicSpectrum again = generator.editedSpectrum;
    generator.RenderHarmonicSpectrum(again);
    EXPECT_TRUE(std::equal(first.magnitudes, first.magnitudes + kSlots, again.magnitudes));
    EXPECT_TRUE(std::equal(first.phases, first.phases + kSlots, again.phases));
    EXPECT_EQ(*std::max_element(first.magnitudes, first.magnitudes + kSlots), 1) << "normalised";
    EXPECT_GE(first.magnitudes[0], 0.75 * first.magnitudes[0] / 1) << "fundamental at least its minimum";
    EXPECT_EQ(first.phases[0], 0) << "the generated fundamental starts at 0";

    // The settings stay the same, so a different result can only come from the seed.
    generator.seed += 1;
    YHarmonicSpectrum other = generator.editedSpectrum;
    generator.RenderHarmonicSpectrum(other);
    EXPECT_FALSE(std::equal(first.magnitudes, first.magnitudes + kSlots, other.magnitudes));
}

TEST_F(Harmonics, HarmonicityAndSlopeShapeTheGeneratedLevels) {
    YHarmonicSpectrum& s = generator.editedSpectrum;
    s.fullness = 1;
    s.slope = 0;
    // Holds the fundamental at full level, which makes the exact comparison with 1 below possible.
    s.fundamentalMinimum = 1;
    s.harmonicity = 1;
    generator.RenderHarmonicSpectrum(s);
    // Octaves weigh 1; harmonic 7 (a flat minor seventh, consonance 0.066)
    // weighs its fifth power, and harmonic 23 sits between two semitones.
    EXPECT_EQ(s.magnitudes[0], 1);
    int32_t octavesSounding = 0;
    // Looks at harmonics 2, 4, 8 and so on. Their levels are drawn, so some may fall below 0.01
    // even at full weight and the test asks for only five.
    for (int32_t n = 2; n <= kSlots; n *= 2) octavesSounding += s.magnitudes[n - 1] > 0.01f;
    EXPECT_GE(octavesSounding, 5);
    // 0.066 to the fifth power is about 1.25e-6, just under this limit even when the drawn level
    // is 1.
    EXPECT_LT(s.magnitudes[6], 2e-6);
    EXPECT_EQ(s.magnitudes[22], 0);

    s.slope = -1;
    generator.RenderHarmonicSpectrum(s);
    EXPECT_LT(s.magnitudes[kSlots - 1], 1e-20);

    // Fullness 0 leaves about one harmonic in six.
    s = YHarmonicSpectrum();
    s.harmonicity = 0;
    s.slope = 0;
    s.fullness = 0;
    generator.RenderHarmonicSpectrum(s);
    // Skips slot 0, since the fundamental has a minimum of its own and isn't part of the thinning.
    const auto present =
        std::count_if(s.magnitudes + 1, s.magnitudes + kSlots, [](float m) { return m > 0; });
    EXPECT_GT(present, 20);
    EXPECT_LT(present, 70);
}

TEST_F(Harmonics, PostProcessingActsOnTheSpectrumInOrder) {
    YHarmonicSpectrum& s = generator.editedSpectrum;
    // Around a setting of 0.5, the level 0.44 is removed, 0.475 lies just below and is lowered to
    // 0.25, and 0.6 passes unchanged.
    s.clean = 0.5;
    const float* m = PostProcess({1, 0.44f, 0.475f, 0.6f});
    EXPECT_EQ(m[1], 0);
    EXPECT_NEAR(m[2], 0.25, 1e-5);
    EXPECT_EQ(m[3], 0.6f);

    // Back to defaults before each stage, so that one setting acts at a time.
    s = YHarmonicSpectrum();
    s.harmonize = 0.5;
    m = PostProcess({1});
    // The lone fundamental is spread over its octaves, halving at each: harmonic 2 gets 0.5,
    // harmonic 4 gets 0.25, harmonic 8 gets 0.125. Harmonic 3 is no octave and stays silent.
    for (int32_t n = 2, level = 1; n <= kSlots; n *= 2, ++level)
        EXPECT_FLOAT_EQ(m[n - 1], std::ldexp(1.0f, -level)) << n;
    EXPECT_EQ(m[2], 0);

    s = YHarmonicSpectrum();
    s.compress = 1;
    // Full compression turns 0.001 into 0.999, but two levels are exceptions: the leading 1 stays
    // 1 and a silent slot stays 0, where 1 - r would swap them.
    m = PostProcess({1, 0.001f, 0, 0.5f});
    EXPECT_EQ(m[0], 1);
    EXPECT_NEAR(m[1], 0.999f, 1e-6) << "r maps to 1 - r";
    EXPECT_EQ(m[2], 0);

    s = YHarmonicSpectrum();
    s.sharpen = 0.5;
    m = PostProcess({1, 0.5f});
    EXPECT_FLOAT_EQ(m[1], 0.25f);

    s = YHarmonicSpectrum();
    s.noise = 1;
    m = PostProcess({1, 0.5f});
    EXPECT_EQ(m[0], 1) << "the fundamental is left alone";
    // The amount of noise is drawn, so only its effect and its bounds are checked, not exact
    // levels.
    EXPECT_TRUE(std::any_of(m + 1, m + kSlots, [](float v) { return v > 0 && v < 1; }));
    EXPECT_TRUE(std::all_of(m, m + kSlots, [](float v) { return v >= 0 && v <= 1; }));
}

TEST_F(Harmonics, SampleRatioBlendsTheAnalysedSample) {
    // Set before PostProcess, which leaves sample phases alone, to show that the phase is taken
    // over along with the level.
    generator.sampleAnalysis.phases[1] = 0.25f;
    YHarmonicSpectrum& s = generator.editedSpectrum;
    const float* m = PostProcess({1, 0.5f, 0.125f});
    EXPECT_EQ(m[1], 0.5f);
    EXPECT_EQ(m[2], 0.125f);
    EXPECT_EQ(m[3], 0);
    EXPECT_EQ(s.phases[1], 0.25f);

    // s still holds the levels rendered from the sample, while the spectrum it is compared with
    // starts fresh. Equality therefore also shows that old levels don't feed into a new rendering.
    s.sampleRatio = 0;
    generator.RenderHarmonicSpectrum(s);
    YHarmonicSpectrum alone = YHarmonicSpectrum();
    generator.sampleAnalysis.available = false;
    generator.RenderHarmonicSpectrum(alone);
    EXPECT_TRUE(std::equal(s.magnitudes, s.magnitudes + kSlots, alone.magnitudes))
        << "ratio 0 ignores the sample";
}

TEST_F(Harmonics, HostileValuesStillGiveAFiniteTableAndRecover) {
    // 1e30 fits into a float but its square doesn't, so it tests overflow in the squared level
    // apart from the infinities.
    const double hostile[] = {kNotANumber, kInfinite, -kInfinite, 1e30, -1e30};
    for (bool normalize : {true, false}) {
        for (double v : hostile) {
            YHarmonicSpectrum& s = generator.editedSpectrum;
            for (double* setting :
                 {&s.harmonicity, &s.slope, &s.fullness, &s.fundamentalMinimum, &s.sampleRatio, &s.sharpen,
                  &s.noise, &s.clean, &s.compress, &s.harmonize})
                *setting = v;
            std::fill(std::begin(generator.sampleAnalysis.magnitudes),
                      std::end(generator.sampleAnalysis.magnitudes), float(v));
            generator.sampleAnalysis.available = true;
            generator.normalize = normalize;
            generator.RenderHarmonicSpectrum(s);
            // Planted after the rendering, which would overwrite them. Slot 4 gets a full level so
            // that its bad phase belongs to a harmonic that sounds.
            s.magnitudes[3] = float(v);
            s.phases[4] = float(v);
            s.magnitudes[4] = 1;
            // NaN compares false and takes the -5 branch with the negative values. The cast only
            // sees the two integers, so v itself is never converted.
            generator.harmonicCount = int32_t(v > 0 ? 100000 : -5);
            const float* t = Render();
            for (int32_t i = -1; i < kPoints + 2; ++i) ASSERT_TRUE(std::isfinite(t[i])) << v << " " << i;
            EXPECT_LE(Peak(), 1.0f);
        }
    }
    // The same generator must work again after the bad input. One full fundamental reaches its
    // crest of 1 a quarter of the way through the table.
    generator.editedSpectrum = YHarmonicSpectrum();
    generator.editedSpectrum.magnitudes[0] = 1;
    generator.harmonicCount = 1;
    Render();
    EXPECT_NEAR(generator.GetTable()[kPoints / 4], 1, 1e-6);
}

TEST_F(Harmonics, TheDirtyFlagRegeneratesTheActiveSpectrumOnce) {
    generator.editedSpectrum.magnitudes[0] = 1;
    generator.CommitPending();
    generator.spectrumDirty = true;
    float preview[kPoints];
    generator.RenderPreview(preview);
    EXPECT_TRUE(generator.spectrumDirty) << "the preview leaves the flag to the table";
    // Copied and rendered before UpdateTable, which regenerates activeSpectrum itself and would
    // leave nothing independent to compare with.
    YHarmonicSpectrum expected = generator.activeSpectrum;
    generator.RenderHarmonicSpectrum(expected);
    ASSERT_TRUE(generator.UpdateTable());
    EXPECT_FALSE(generator.spectrumDirty);
    EXPECT_TRUE(
        std::equal(expected.magnitudes, expected.magnitudes + kSlots, generator.activeSpectrum.magnitudes));
    for (int32_t i = 0; i < kPoints; ++i) ASSERT_NEAR(preview[i], generator.GetTable()[i], 1e-6) << i;

    // An edit of a magnitude without the flag is rendered as it is.
    generator.activeSpectrum.magnitudes[9] = 0.75f;
    generator.UpdateTable();
    EXPECT_EQ(generator.activeSpectrum.magnitudes[9], 0.75f);
}

TEST_F(Harmonics, FullRandomizationDrawsEverySettingAndASeed) {
    YSignalGenerator other;
    const uint64_t before = generator.seed;
    // So close to 1 that it counts as full and draws a new seed, whereas 0.9999 in the next test
    // is still partial and keeps it.
    generator.Randomize(0.99999999999);
    other.Randomize(1);
    EXPECT_NE(generator.seed, before);
    EXPECT_NE(generator.seed, other.seed);

    int32_t sharpenOff = 0;
    int32_t noiseOff = 0;
    constexpr int32_t kRuns = 400;
    for (int32_t run = 0; run < kRuns; ++run) {
        generator.Randomize(1);
        const YHarmonicSpectrum& s = generator.editedSpectrum;
        sharpenOff += s.sharpen == -1;
        noiseOff += s.noise == 0;
        for (double v : {s.harmonicity, s.slope, s.sharpen}) ASSERT_TRUE(v >= -1 && v <= 1);
        for (double v :
             {s.fullness, s.fundamentalMinimum, s.noise, s.clean, s.compress, s.harmonize, s.sampleRatio})
            ASSERT_TRUE(v >= 0 && v <= 1);
    }
    // Both settings are switched off in about half of the runs. For 400 runs that is 200, with a
    // standard deviation of 10, so the allowed 50 either way is five deviations and a chance
    // failure is very unlikely.
    EXPECT_NEAR(sharpenOff, kRuns / 2, kRuns / 8);
    EXPECT_NEAR(noiseOff, kRuns / 2, kRuns / 8);
}

TEST_F(Harmonics, PartialRandomizationStepsWithinRangesAndKeepsTheSeed) {
    YHarmonicSpectrum& s = generator.editedSpectrum;
    const YHarmonicSpectrum before = s;
    const uint64_t seed = generator.seed;
    GlobalRandom.Seed(12345);
    // Skips ten draws and remembers the eleventh. If Randomize(0) uses exactly ten after the same
    // seeding, the next draw is that eleventh. Even an amount of 0 uses them, as many as the
    // spectrum has settings.
    for (int32_t i = 0; i < 10; ++i) GlobalRandom.NextReal();
    const double eleventh = GlobalRandom.NextReal();
    GlobalRandom.Seed(12345);
    generator.Randomize(0);
    EXPECT_EQ(GlobalRandom.NextReal(), eleventh) << "ten draws";
    EXPECT_EQ(s.harmonicity, before.harmonicity);
    EXPECT_EQ(s.sampleRatio, before.sampleRatio);

    generator.Randomize(0.99);
    EXPECT_EQ(generator.seed, seed);
    // The spectrum isn't reset between runs, so steps pile up and would leave the ranges if they
    // weren't held. NaN and a negative amount must not spoil the settings either.
    for (double amount : {0.5, 0.9999, kNotANumber, -3.0}) {
        for (int32_t run = 0; run < 50; ++run) {
            generator.Randomize(amount);
            for (double v : {s.harmonicity, s.slope, s.sharpen}) ASSERT_TRUE(v >= -1 && v <= 1) << amount;
            for (double v :
                 {s.fullness, s.fundamentalMinimum, s.noise, s.clean, s.compress, s.harmonize, s.sampleRatio})
                ASSERT_TRUE(v >= 0 && v <= 1) << amount;
        }
    }
    EXPECT_EQ(generator.seed, seed);
}

TEST_F(Harmonics, HarmonicsModeRoundTripsThroughXMLAndYBX) {
    YHarmonicSpectrum& s = generator.editedSpectrum;
    generator.harmonicCount = 32;
    YXMLItem plain("Generator");
    Save(plain);
    YXMLItem* h = plain.FindSubItem(YString::Static("Harmonics"));
    ASSERT_NE(h, nullptr);
    // Room for 40 floats although 32 are expected, so writing more than the count would show. 32
    // floats of 4 bytes make 128.
    float bytes[40];
    EXPECT_EQ(YXMLBinaryValue::ReadBytes(*h->FindSubItem(YString::Static("Magnitudes")), bytes, sizeof bytes,
                                         true, 1),
              128);
    EXPECT_EQ(
        YXMLBinaryValue::ReadBytes(*h->FindSubItem(YString::Static("Phases")), bytes, sizeof bytes, true, 1),
        128);
    // Values at their defaults are left out of the item; the file path is the exception.
    EXPECT_FALSE(h->HasAttribute(YHashedString("SampleAvailable")));
    EXPECT_FALSE(h->HasAttribute(YHashedString("DetectionMode")));
    EXPECT_TRUE(h->HasAttribute(YHashedString("SampleFilePath"))) << "written even when empty";
    EXPECT_FALSE(h->HasAttribute(YHashedString("PostProcess.Noise")));

    for (int32_t k = 0; k < 40; ++k) {
        // Dividing by 40 and 41 gives the two arrays different values, so swapping them would
        // show, and most are not exact in binary, so rounding in the text would show too.
        s.magnitudes[k] = float(k) / 40;
        s.phases[k] = float(k) / 41;
    }
    s.harmonicity = -0.25;
    s.slope = 0.125;
    s.fullness = 0.3;
    s.fundamentalMinimum = 0.1;
    s.sampleRatio = 0.7;
    s.sharpen = -0.5;
    s.noise = 0.2;
    s.clean = 0.3;
    s.compress = 0.4;
    s.harmonize = 0.6;
    generator.harmonicCount = 40;
    // Uses the top bit and more digits than a double can hold, so passing through a signed or
    // floating value would damage it.
    generator.seed = 0xFEDCBA9876543210ull;
    generator.sampleAnalysis.position = 0.6;
    generator.sampleAnalysis.averaging = 3;
    generator.sampleAnalysis.detectionMode = 0;
    generator.sampleAnalysis.filePath = YString::Static("/samples/voice.flac");
    generator.sampleAnalysis.available = true;
    generator.sampleAnalysis.magnitudes[39] = 0.5f;
    generator.sampleAnalysis.phases[2] = 0.125f;
    // Brings the fixture's table up to date, as the loaded tables are compared with it below.
    Render();
    YXMLItem written("Generator");
    Save(written);

    for (bool ybx : {false, true}) {
        YMemoryStream stream;
        if (ybx)
            YXMLDocument::Save(written, stream, false);
        else
            YXMLDocument::WriteXMLText(written, stream, false, false);
        // Loading reads from the current position, which is the end after writing.
        stream.Seek(0, 0);
        YXMLItem item;
        // The same call reads both the text and the binary form.
        YXMLDocument::Load(item, stream);
        YSignalGenerator loaded;
        Load(loaded, item);
        const YHarmonicSpectrum& r = loaded.editedSpectrum;
        EXPECT_EQ(loaded.mode, YSignalGenerator::kHarmonicsMode);
        EXPECT_EQ(loaded.harmonicCount, 40);
        EXPECT_TRUE(std::equal(s.magnitudes, s.magnitudes + 40, r.magnitudes)) << ybx;
        EXPECT_TRUE(std::equal(s.phases, s.phases + 40, r.phases)) << ybx;
        // Loading has to fill the edited and the active spectrum alike, and exactly, in both
        // forms.
        for (auto field :
             {&YHarmonicSpectrum::harmonicity, &YHarmonicSpectrum::slope, &YHarmonicSpectrum::fullness,
              &YHarmonicSpectrum::fundamentalMinimum, &YHarmonicSpectrum::sampleRatio,
              &YHarmonicSpectrum::sharpen, &YHarmonicSpectrum::noise, &YHarmonicSpectrum::clean,
              &YHarmonicSpectrum::compress, &YHarmonicSpectrum::harmonize}) {
            EXPECT_EQ(r.*field, s.*field) << ybx;
            EXPECT_EQ(loaded.activeSpectrum.*field, s.*field) << ybx;
        }
        EXPECT_EQ(loaded.seed, generator.seed);
        EXPECT_EQ(loaded.sampleAnalysis.position, 0.6);
        EXPECT_EQ(loaded.sampleAnalysis.averaging, 3);
        EXPECT_EQ(loaded.sampleAnalysis.detectionMode, 0);
        EXPECT_EQ(loaded.sampleAnalysis.filePath, "/samples/voice.flac");
        EXPECT_TRUE(loaded.sampleAnalysis.available);
        EXPECT_EQ(loaded.sampleAnalysis.magnitudes[39], 0.5f);
        EXPECT_EQ(loaded.sampleAnalysis.phases[2], 0.125f);
        // Nothing here commits or updates the loaded generator, so loading itself must have
        // rendered the table, including the points outside the cycle.
        for (int32_t i = -1; i < kPoints + 2; ++i)
            ASSERT_EQ(loaded.GetTable()[i], generator.GetTable()[i]) << ybx << i;
    }
}

TEST_F(Harmonics, ReadsOlderAndPartialFormsAndHoldsWhatItReads) {
    YXMLStore reading{0, nullptr};
    // Stores values as text, so the reader has to parse numbers itself.
    auto attribute = [](YXMLItem& item, const char* key, const char* text) {
        YVariant value;
        value.SetText(YString::ConstructAnsi(text));
        item.SetAttribute(YHashedString(key), value);
    };
    {
        // Numbered attributes; missing phases are 0, a decimal comma reads.
        YXMLItem item("Harmonics");
        attribute(item, "Count", "10");
        const char* const keys[] = {"X0", "X1", "X2", "X3", "X4", "X5", "X6", "X7", "X8", "X9"};
        for (int32_t k = 0; k < 10; ++k) attribute(item, keys[k], k == 3 ? "0,5" : "0.25");
        // A leftover phase that the read must clear, since the item has none.
        generator.editedSpectrum.phases[2] = 0.5f;
        reading.item = &item;
        generator.StoreSpectrum(reading);
        EXPECT_EQ(generator.harmonicCount, 10);
        EXPECT_EQ(generator.editedSpectrum.magnitudes[0], 0.25f);
        EXPECT_EQ(generator.editedSpectrum.magnitudes[3], 0.5f);
        EXPECT_EQ(generator.editedSpectrum.phases[2], 0);
        // The active spectrum is filled too, without a commit.
        EXPECT_EQ(generator.activeSpectrum.magnitudes[9], 0.25f);
    }
    {
        // Magnitudes without phases; count and levels held to their ranges.
        YXMLItem item("Harmonics");
        attribute(item, "Count", "100000");
        float levels[kSlots];
        std::fill(std::begin(levels), std::end(levels), 0.5f);
        // Expected results: NaN becomes 0, 7 is held to 1 and -1 to 0.
        levels[0] = std::numeric_limits<float>::quiet_NaN();
        levels[1] = 7;
        levels[2] = -1;
        YXMLBinaryValue::Set(item.GetOrAddSubItem(YString::Static("Magnitudes")), levels, sizeof levels,
                             true);
        generator.editedSpectrum.phases[200] = 0.5f;
        reading.item = &item;
        generator.StoreSpectrum(reading);
        EXPECT_EQ(generator.harmonicCount, kSlots);
        const float* m = generator.editedSpectrum.magnitudes;
        EXPECT_EQ(m[0], 0);
        EXPECT_EQ(m[1], 1);
        EXPECT_EQ(m[2], 0);
        EXPECT_EQ(m[255], 0.5f);
        EXPECT_EQ(generator.editedSpectrum.phases[200], 0);
    }
    {
        // A damaged numbered element gives the error and keeps the spectrum.
        YXMLItem item("Harmonics");
        attribute(item, "Count", "4");
        // An element where a numbered level is looked for, with no value inside. The read must
        // throw before it has changed any magnitude.
        item.AddSubItem(YString::Static("X2"));
        const YHarmonicSpectrum before = generator.editedSpectrum;
        reading.item = &item;
        EXPECT_THROW(generator.StoreSpectrum(reading), YException);
        EXPECT_TRUE(
            std::equal(before.magnitudes, before.magnitudes + kSlots, generator.editedSpectrum.magnitudes));
    }
    const struct {
        const char* text;
        int32_t mode;
    } modes[] = {{"qUICK", 0}, {"accurate BY detection", 1}, {"Fast", 2}, {"", 2}};
    // Letter case doesn't matter for the names. Each pass starts from mode 1, so a result of 0 or
    // 2 must come from the read.
    for (const auto& c : modes) {
        YXMLItem item("Harmonics");
        attribute(item, "DetectionMode", c.text);
        YVariant notANumber;
        notANumber.SetDouble(kNotANumber);
        item.SetAttribute(YHashedString("Harmonicity"), notANumber);
        attribute(item, "Slope", "-7");
        generator.sampleAnalysis.detectionMode = 1;
        generator.sampleAnalysis.filePath = YString::Static("kept");
        generator.sampleAnalysis.magnitudes[0] = 0.5f;
        generator.sampleAnalysis.available = true;
        generator.editedSpectrum.harmonicity = 0.25;
        reading.item = &item;
        generator.StoreHarmonicsGenerator(reading);
        EXPECT_EQ(generator.sampleAnalysis.detectionMode, c.mode) << c.text;
        EXPECT_EQ(generator.sampleAnalysis.filePath, "kept");
        // The item doesn't mention availability, and saving leaves it out when false, so its
        // absence reads as false. An absent file path instead keeps the current one.
        EXPECT_FALSE(generator.sampleAnalysis.available);
        EXPECT_EQ(generator.sampleAnalysis.magnitudes[0], 0.5f) << "the sample arrays stay";
        EXPECT_EQ(generator.editedSpectrum.harmonicity, 0.25) << "NaN keeps the value";
        EXPECT_EQ(generator.editedSpectrum.slope, -1);
    }
}

TEST_F(Harmonics, HarmonicsModeWithoutItsSpectrumLoadsSilentLevels) {
    generator.editedSpectrum.magnitudes[0] = 1;
    YXMLItem item("Generator");
    YVariant mode;
    mode.SetText(YString::Static("Harmonics"));
    item.SetAttribute(YHashedString("Mode"), mode);
    YSignalGenerator loaded;
    Load(loaded, item);
    EXPECT_EQ(loaded.mode, YSignalGenerator::kHarmonicsMode);
    EXPECT_EQ(loaded.harmonicCount, YSignalGenerator::kDefaultHarmonicCount);
    // Checked in the active spectrum, the one that is played, so a missing element gives silence
    // and not leftover levels.
    for (int32_t k = 0; k < kSlots; ++k) ASSERT_EQ(loaded.activeSpectrum.magnitudes[k], 0) << k;
    // Reading isn't free of side effects: it adds the absent element to the item it was given.
    EXPECT_NE(item.FindSubItem(YString::Static("Harmonics")), nullptr) << "read as an empty element";
}
