/*
 * Exercises the spectrum analyzer's settings rather than its signal path: construction and set-up,
 * loading from and saving to an XML item, and the state that ApplySettings derives. Loads and
 * saves go through one Store method whose direction depends on the mode of the YXMLStore given to
 * it; the helpers Save and Load hide that. Settings are plain fields that the tests write
 * directly, so Setup or ApplySettings has to follow before the derived state (transform size,
 * accumulators, prefilter gains, graph flags) is checked. A new analyzer and one loaded from an
 * empty item hold different values, and each set has its own test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/YAttributeStore.h"
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "parameters/envelope/YEnvelopeEdits.h"
#include "plugin/core/YSpectrumAnalyzer.h"

namespace YSpectrumAnalyzerTestsDetail {

// Runs Store in writing mode, which fills the caller's item in place. The store only points at the
// item, so both live just for this call.
void Save(YSpectrumAnalyzer& analyzer, YXMLItem& item) {
    YXMLStore store{YXMLStore::kWriting, &item};
    analyzer.Store(store);
}

void Load(YSpectrumAnalyzer& analyzer, YXMLItem& item) {
    // A mode of 0 lacks kWriting, so the same Store call reads from the item instead of filling
    // it.
    YXMLStore store{0, &item};
    analyzer.Store(store);
}

// Puts a number into the item without going through an analyzer, so a test can store values that
// no analyzer setting would hold, such as NaN or a negative power.
void SetReal(YXMLItem& item, const char* key, double value) {
    YAttributeStore::Set(item, key, YAttributeStore::RealValue(value));
}

// The text counterpart of SetReal, for settings stored by name; unknown names can be stored just
// as well.
void SetText(YXMLItem& item, const char* key, const char* text) {
    YAttributeStore::Set(item, key, YAttributeStore::TextValue(YString::ConstructAnsi(text)));
}

} // namespace YSpectrumAnalyzerTestsDetail

TEST(YSpectrumAnalyzerTests, NewAnalyzerAndSetup) {
    YSpectrumAnalyzer analyzer;
    EXPECT_TRUE(analyzer.settings.sourceEnabled[0]);
    EXPECT_FALSE(analyzer.settings.sourceEnabled[1] || analyzer.settings.sourceEnabled[2] ||
                 analyzer.settings.sourceEnabled[3]);
    EXPECT_EQ(analyzer.source.load(), 1);
    EXPECT_TRUE(analyzer.display.rainbowEnabled);
    ASSERT_EQ(analyzer.smoothing.GetBank().GetKernelCount(), 1);
    EXPECT_NEAR(analyzer.smoothing.GetBank().GetKernel(0).width, 51.2, 1e-9);
    // A rate of 0.5 is too low to analyse: the transform size stays 0 and the input unconfigured,
    // and a later Setup at a usable rate still succeeds.
    analyzer.Setup(0.5, true);
    EXPECT_EQ(analyzer.GetFFTSize(), 0);
    EXPECT_FALSE(analyzer.GetInput(0).IsConfigured());
    analyzer.Setup(48000, true);
    EXPECT_EQ(analyzer.GetFFTSize(), 4096);
    EXPECT_TRUE(analyzer.active.load());
    EXPECT_TRUE(analyzer.GetInput(0).IsConfigured());
    // Super resolution trades transform length for several accumulators per input: at the same
    // rate the size halves from 4096 to 2048, and an accumulator with index 4 exists.
    analyzer.settings.superResolution = true;
    analyzer.Setup(48000, true);
    EXPECT_EQ(analyzer.GetFFTSize(), 2048);
    EXPECT_NE(analyzer.GetInput(0).GetAccumulator(4, 0), nullptr);
}

// Keys absent from the item must reset a setting, not leave it alone. The fields are therefore
// first given values that differ from the expected ones, so an untouched field would fail the
// checks.
TEST(YSpectrumAnalyzerTests, EmptyItemLoadsTheReadingDefaults) {
    using namespace YSpectrumAnalyzerTestsDetail;
    YSpectrumAnalyzer analyzer;
    analyzer.flags = YSpectrumAnalyzer::kInputSource;
    analyzer.settings.windowType = 5;
    analyzer.display.axisColor = 0xFF102030u;
    analyzer.settings.sourceEnabled[0] = false;
    analyzer.settings.sourceEnabled[2] = true;
    analyzer.colors[3] = 1;
    YXMLItem item(YString("Analyzer"));
    Load(analyzer, item);
    EXPECT_TRUE(analyzer.settings.enabled);
    // The default depends on the flags set before loading: 3 with the input choice, while the
    // analyzer without flags below reads 0 from the same item.
    EXPECT_EQ(analyzer.source.load(), 3);
    EXPECT_DOUBLE_EQ(analyzer.smoothing.smoothness, 0.01);
    EXPECT_FLOAT_EQ(analyzer.alpha, analyzer.defaultAlpha);
    EXPECT_FALSE(analyzer.display.rainbowEnabled);
    EXPECT_EQ(analyzer.settings.windowType, 2);
    EXPECT_EQ(analyzer.display.axisColor, 0u);
    EXPECT_TRUE(analyzer.settings.sourceEnabled[0]);
    EXPECT_FALSE(analyzer.settings.sourceEnabled[2]);
    EXPECT_EQ(analyzer.colors[3], 0xFFFFBE00u);
    EXPECT_EQ(analyzer.smoothing.smoothnessEnv.GetPointCount(), 2);
    EXPECT_TRUE(YEnvelopeEdits::IsConstantY(analyzer.prefilter.curve, 0.0));
    ASSERT_EQ(analyzer.smoothing.GetBank().GetKernelCount(), 1);
    // The width follows the loaded smoothness: 0.01 of 1024 points is 10.24, so the kernel bank
    // was rebuilt by the load itself, without a Setup.
    EXPECT_NEAR(analyzer.smoothing.GetBank().GetKernel(0).width, 10.24, 1e-9);
    // An owner without input or side-chain choices reads every Source as 0.
    YSpectrumAnalyzer plain;
    Load(plain, item);
    EXPECT_EQ(plain.source.load(), 0);
    // Saving such an owner writes its choice and leaves it as it was.
    plain.source = 3;
    YXMLItem saved;
    Save(plain, saved);
    EXPECT_EQ(plain.source.load(), 3);
}

// Saves, loads into a second analyzer and saves again. Equal items show that nothing written is
// lost or altered on reading; the field checks after that also catch a setting that is never
// written, which comparing the items alone would not notice.
TEST(YSpectrumAnalyzerTests, EverySettingRoundTripsExactly) {
    using namespace YSpectrumAnalyzerTestsDetail;
    YSpectrumAnalyzer a;
    // Source 4 is only a valid choice with these flags; an analyzer with neither would read it
    // back as 0.
    a.flags = YSpectrumAnalyzer::kInputSource | YSpectrumAnalyzer::kSideChainSource;
    a.settings.enabled = false;
    a.source = 4;
    a.display.slope = 4.5;
    a.display.decay = 0.25;
    a.analyzerChannelMode = 3;
    a.freeze = true;
    a.settings.superResolution = true;
    a.alpha = 0.125f;
    a.settings.averageLength = 2.5;
    a.smoothing.smoothness = 0.5;
    a.smoothing.minSmoothness = 0.1;
    a.settings.timeResolution = 0.75;
    a.peakDetection = 0.5;
    a.enableWhenHidden = true;
    a.display.resolutiondB = -90;
    a.settings.fftSizePow = 14;
    a.settings.overlapPow = 3;
    a.settings.windowType = 8;
    a.display.axisColor = 0x80FF0011u;
    a.prefilter.depth = 0.5;
    a.prefilter.curve.AddPoint(2.5, 12.0);
    a.prefilter.curve.Sort();
    a.settings.sourceEnabled[3] = true;
    a.display.sourceDisplay[1].lineWidth = 3;
    a.display.sourceDisplay[2].color1 = 0x12345678u;
    a.display.comparisonEnable = true;
    // The exponent runs from 0 down to -39 and starts over, so the values span many magnitudes:
    // point 41 holds 42 / 2 = 21. Each is a small integer times a power of two and thus exact in a
    // float, which allows the comparison for equality below.
    for (int32_t i = 0; i < 1024; i++) a.display.comparisonSpectrum[i] = std::ldexp(1.0f + i, -i % 40);
    a.display.comparisonDisplay.fill = 0.5f;
    a.settings.sonogramEnabled = true;
    a.display.sonogramAlpha = 0.25f;
    a.colors[4] = 0x11223344u;
    YXMLItem first(YString("Analyzer"));
    Save(a, first);

    YSpectrumAnalyzer b;
    // The flags have to be in place before the load, because they decide how the stored Source is
    // read.
    b.flags = a.flags.load();
    Load(b, first);
    YXMLItem second(YString("Analyzer"));
    Save(b, second);
    EXPECT_EQ(first.Compare(second), 0);
    EXPECT_EQ(b.source.load(), 4);
    EXPECT_EQ(b.analyzerChannelMode.load(), 3);
    EXPECT_EQ(b.settings.windowType, 8);
    EXPECT_EQ(b.settings.fftSizePow, 14);
    EXPECT_FLOAT_EQ(b.alpha, 0.125f);
    EXPECT_EQ(b.display.axisColor, 0x80FF0011u);
    EXPECT_EQ(b.prefilter.curve.GetPointCount(), a.prefilter.curve.GetPointCount());
    EXPECT_TRUE(b.settings.sourceEnabled[0] && b.settings.sourceEnabled[3]);
    EXPECT_EQ(b.display.sourceDisplay[1].lineWidth, 3);
    EXPECT_EQ(b.display.sourceDisplay[2].color1, 0x12345678u);
    for (int32_t i = 0; i < 1024; i++)
        ASSERT_EQ(b.display.comparisonSpectrum[i], a.display.comparisonSpectrum[i]) << i;
    EXPECT_FLOAT_EQ(b.display.comparisonDisplay.fill, 0.5f);
    EXPECT_TRUE(b.settings.sonogramEnabled);
    EXPECT_EQ(b.colors[4], 0x11223344u);
    // One kernel in a new analyzer, five here: the loaded super resolution reaches the bank
    // through Store alone, as this test never calls Setup.
    EXPECT_EQ(b.smoothing.GetBank().GetKernelCount(), 5);
}

// Each case stores a single attribute, loads it and reads the resulting setting back through a
// captureless lambda, with integers widened to double so that one table serves all types.
TEST(YSpectrumAnalyzerTests, ReadValuesAreHeldToTheirRanges) {
    using namespace YSpectrumAnalyzerTestsDetail;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* key;
        double stored;
        double (*read)(const YSpectrumAnalyzer&);
        double expected;
    };
    // Most rows are held to the nearer limit. A NaN length reads as 0.3. FFTSize and Overlap store
    // plain counts that become powers of two, rounded down: 3000 lies between 2048 and 4096 and
    // gives 11, 1 << 30 gives 30 and is then held to 16, and an overlap of 1 gives 0.
    for (const Case& c :
         {Case{"FFTSizePow", 40, [](const YSpectrumAnalyzer& a) { return double(a.settings.fftSizePow); },
               16},
          Case{"FFTSizePow", -3, [](const YSpectrumAnalyzer& a) { return double(a.settings.fftSizePow); }, 8},
          Case{"OverlapPow", 9, [](const YSpectrumAnalyzer& a) { return double(a.settings.overlapPow); }, 4},
          Case{"Source", 9, [](const YSpectrumAnalyzer& a) { return double(a.source.load()); }, 5},
          Case{"AverageLength", 1e9, [](const YSpectrumAnalyzer& a) { return a.settings.averageLength; }, 60},
          Case{"AverageLength", nan, [](const YSpectrumAnalyzer& a) { return a.settings.averageLength; },
               0.3},
          Case{"Smoothness", -1, [](const YSpectrumAnalyzer& a) { return a.smoothing.smoothness; }, 0},
          Case{"MinSmoothness", 5, [](const YSpectrumAnalyzer& a) { return a.smoothing.minSmoothness; }, 1},
          Case{"Decay", 1, [](const YSpectrumAnalyzer& a) { return a.display.decay; }, 0.999},
          Case{"ResolutiondB", -5000,
               [](const YSpectrumAnalyzer& a) { return double(a.display.resolutiondB); }, -200},
          Case{"ResolutiondB", 0, [](const YSpectrumAnalyzer& a) { return double(a.display.resolutiondB); },
               -10},
          Case{"TimeResolution", 3, [](const YSpectrumAnalyzer& a) { return a.settings.timeResolution; }, 1},
          Case{"FFTSize", 3000, [](const YSpectrumAnalyzer& a) { return double(a.settings.fftSizePow); }, 11},
          Case{"FFTSize", 1 << 30, [](const YSpectrumAnalyzer& a) { return double(a.settings.fftSizePow); },
               16},
          Case{"Overlap", 1, [](const YSpectrumAnalyzer& a) { return double(a.settings.overlapPow); }, 0}}) {
        YSpectrumAnalyzer analyzer;
        // Without both choices a stored Source of 9 would read as 0 instead of being held to 5.
        analyzer.flags = YSpectrumAnalyzer::kInputSource | YSpectrumAnalyzer::kSideChainSource;
        YXMLItem item(YString("Analyzer"));
        SetReal(item, c.key, c.stored);
        Load(analyzer, item);
        EXPECT_DOUBLE_EQ(c.read(analyzer), c.expected) << c.key << " " << c.stored;
        // Whatever was read, the analysis sets up.
        analyzer.Setup(48000, true);
        // 256 is 2 to the power of 8, the smallest size that loading lets through.
        EXPECT_GE(analyzer.GetFFTSize(), 256) << c.key;
    }
}

TEST(YSpectrumAnalyzerTests, NamesSourcesAndComparisonLoadAsWritten) {
    using namespace YSpectrumAnalyzerTestsDetail;
    struct Case {
        const char* key;
        const char* text;
        int32_t window, mode;
    };
    // Names match whatever their case. An unknown window name or an empty channel mode falls back
    // to 2, the value the other column also shows when its key is absent.
    for (const Case& c :
         {Case{"WindowType", "kaiser", 8, 2}, Case{"WindowType", "HANN", 2, 2},
          Case{"WindowType", "Triangle", 2, 2}, Case{"AnalyzerChannelMode", "left AND right", 2, 3},
          Case{"AnalyzerChannelMode", "", 2, 2}}) {
        YSpectrumAnalyzer analyzer;
        YXMLItem item(YString("Analyzer"));
        SetText(item, c.key, c.text);
        Load(analyzer, item);
        EXPECT_EQ(analyzer.settings.windowType, c.window) << c.text;
        EXPECT_EQ(analyzer.analyzerChannelMode.load(), c.mode) << c.text;
    }

    // Only source 2 stored as enabled; the legacy comparison switch; a
    // comparison of 512 floats stretched to 1024 points.
    YSpectrumAnalyzer analyzer;
    YXMLItem item(YString("Analyzer"));
    YAttributeStore::Set(item.GetOrAddSubItem(YString("AP2")), "Enabled", YAttributeStore::BoolValue(true));
    YAttributeStore::Set(item, "ShowComparison", YAttributeStore::BoolValue(true));
    std::vector<float> half(512);
    for (int32_t i = 0; i < 512; i++) half[size_t(i)] = float(i);
    // The size is in bytes: 512 floats of 4 bytes each.
    YXMLBinaryValue::Set(item.GetOrAddSubItem(YString("Comparison")), half.data(), 2048, false);
    Load(analyzer, item);
    // Source 0 is on only when no source is stored, as with the empty item; one stored source is
    // enough to turn that default off.
    EXPECT_FALSE(analyzer.settings.sourceEnabled[0] || analyzer.settings.sourceEnabled[1] ||
                 analyzer.settings.sourceEnabled[3]);
    EXPECT_TRUE(analyzer.settings.sourceEnabled[2]);
    EXPECT_TRUE(analyzer.display.comparisonEnable);
    EXPECT_FLOAT_EQ(analyzer.display.comparisonSpectrum[0], 0.0f);
    EXPECT_FLOAT_EQ(analyzer.display.comparisonSpectrum[1023], 511.0f);
    // The stretch is linear and maps the end points onto each other, so point i reads position i *
    // 511 / 1023. The stored ramp equals its own index, which makes the value at 512 that
    // position, about 255.75.
    EXPECT_NEAR(analyzer.display.comparisonSpectrum[512], 512.0f * 511.0f / 1023.0f, 1e-3f);

    // Writing drops the source sub-items that hold nothing.
    YXMLItem written(YString("Analyzer"));
    Save(analyzer, written);
    EXPECT_EQ(written.FindSubItem(YString("AP0")), nullptr);
    EXPECT_NE(written.FindSubItem(YString("AP2")), nullptr);
    EXPECT_EQ(written.FindSubItem(YString("Sonogram")), nullptr);
}

TEST(YSpectrumAnalyzerTests, ApplySettingsDerivesPrefilterAndGraphFlags) {
    YSpectrumAnalyzer analyzer;
    analyzer.Setup(48000, true);
    EXPECT_FALSE(analyzer.prefilter.IsActive());
    // Depth 0 does not switch the prefilter off: it becomes active with a gain of 1 at every
    // point.
    analyzer.prefilter.depth = 0;
    analyzer.ApplySettings(false);
    EXPECT_TRUE(analyzer.prefilter.IsActive());
    for (int32_t i = 0; i < 1024; i++) ASSERT_FLOAT_EQ(analyzer.prefilter.GetGains()[i], 1.0f) << i;
    analyzer.prefilter.depth = 0.5;
    analyzer.prefilter.curve.SetLine(20.0, 20.0);
    analyzer.ApplySettings(false);
    // The curve is in dB and lowers the spectrum: 20 dB at depth 0.5 is a cut of 10 dB, a gain of
    // 10^(-10/20), about 0.316.
    EXPECT_NEAR(analyzer.prefilter.GetGains()[500], std::pow(10.0, -0.5), 1e-4);

    // Route 2 shows input 0 only; with "Left and right" both inputs.
    analyzer.flags = YSpectrumAnalyzer::kInputSource | YSpectrumAnalyzer::kSideChainSource;
    // Enabled on purpose although the route does not feed it: graph 2 must stay hidden all the
    // same.
    analyzer.settings.sourceEnabled[2] = true;
    analyzer.source = 2;
    analyzer.ApplySettings(true);
    EXPECT_TRUE(analyzer.display.IsSourceGraphVisible(0) && analyzer.display.IsSourceGraphVisible(4));
    EXPECT_FALSE(analyzer.display.IsSourceGraphVisible(1) || analyzer.display.IsSourceGraphVisible(5) ||
                 analyzer.display.IsSourceGraphVisible(2));
    analyzer.analyzerChannelMode = 3;
    analyzer.ApplySettings(true);
    // Graphs 1 and 5 appear although sourceEnabled[1] is still false; the channel mode alone
    // brings them in.
    EXPECT_TRUE(analyzer.display.IsSourceGraphVisible(1) && analyzer.display.IsSourceGraphVisible(5));

    // Disabled without sonogram: the prefilter leaves spectra alone and graphs hide.
    analyzer.settings.enabled = false;
    analyzer.ApplySettings(true);
    float spectrum[1024];
    std::fill(spectrum, spectrum + 1024, 2.0f);
    analyzer.ApplyPrefilter(spectrum);
    // With the gain from above still applied this would be about 0.63.
    EXPECT_FLOAT_EQ(spectrum[500], 2.0f);
    EXPECT_FALSE(analyzer.display.IsSourceGraphVisible(0));
    EXPECT_FALSE(analyzer.IsFeedWanted());
}
