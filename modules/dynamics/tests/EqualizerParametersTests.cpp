/*
 * Checks the equalizer's parameters as host and panel meet them: names, ranges, shown and typed
 * text, storage, listing, and the switch that lets the equalizer work. Values are followed through
 * the parameter, the EqBandItem its group is bound to, and the item's processing copy, which a
 * ramp moves by itself. Some tests build a whole Engine, whose set-up binds five band groups to
 * its bands; others use a bare EqualizerProcessor or a lone EqBandParameters and call Bind
 * themselves where an item is needed. A finished edit shows in updatePending, the request to
 * rebuild the filters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/YValueText.h"

#include "modules/dynamics/EqBandItem.h"
#include "modules/dynamics/EqBandParameters.h"
#include "modules/dynamics/EqualizerProcessor.h"
#include "modules/dynamics/tests/YZestraCompTestEngine.h"

namespace EqualizerParametersTestsDetail {

using YZestraCompTestEngine::Engine;
using YZestraCompTestEngine::KeyOf;

std::string Utf8(const YString& text) {
    return text.ToUtf8();
}

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

TEST(EqualizerParametersTests, BandParametersTakeTheirNamesRangesDefaultsAndMarks) {
    Engine engine;
    EqBandParameterSet& set = engine->Equalizer().bandParameters;
    ASSERT_EQ(set.groups.size(), 5u);
    EXPECT_EQ(Utf8(set.name), "Eq");
    struct Case {
        const char* name;
        const char* caption;
        double min, max, defaultValue;
        int32_t version;
        uint32_t option;
    };
    constexpr uint32_t kSmooth = YParameterFlags::kFineStep, kNow = YParameterFlags::kImmediate;
    // The rows follow the order of Member(i). The -1 in the Frequency row is a marker: that
    // default depends on the band, so the loop takes it from the frequencies table. The other
    // defaults are zero or more and are compared as they stand.
    const Case cases[EqBandParameters::kCount] = {
        {"Enable", "Enable", 0, 1, 1, 0, kNow},
        {"Frequency", "Frequency", kEqMinFrequencyLog, kEqMaxFrequencyLog, -1, 0, kSmooth},
        {"Gain", "Gain", -24, 24, 0, 0, kSmooth},
        {"Q", "Q", 0, 1, kEqDefaultWidth, 0, kSmooth},
        {"Type", "Type", 0, 14, 0, 0, kNow},
        {"Harmonics", "Harmonics", -1, 1, 0, 0, kNow},
        {"Harmonics semitones", "Semitones", 1, 48, 12, 0, kNow},
        {"Dynamics", "Dynamics", -24, 24, 0, 0, kSmooth},
        {"Attack", "Attack", 0, 1, 0, 0, kNow},
        {"Release", "Release", 0, 10, 0, 0, kNow},
        {"RMS Length", "RMS Length", 0, 1, 0.002, 120000, kNow},
        {"Peak hold", "Peak hold", 0, 1, 0.002, 120000, kNow},
        {"Threshold", "Threshold", 0, 1, 0, 0, kNow},
        {"Level gain", "Level gain", -24, 24, 0, 120000, kNow},
        {"Link channels", "Link channels", 0, 1, 1, 120000, kNow},
        {"Detector delay", "Detector delay", 0, 1, 0, 120000, kNow},
        {"Transient", "Transient", 0, 1, 0, 150000, kNow},
    };
    // Half a decade apart, centred on the log scale: 63.2 Hz to 6.32 kHz.
    const double frequencies[5] = {1.80103, 2.30103, 2.80103, 3.30103, 3.80103};
    for (int32_t band = 0; band < 5; band++) {
        EqBandParameters& group = *set.groups[size_t(band)];
        for (int32_t i = 0; i < EqBandParameters::kCount; i++) {
            const Case& c = cases[i];
            YParameter* p = group.Member(i);
            ASSERT_NE(p, nullptr);
            // Names carry the band number counted from 1, so member 1 of group 1 is "Frequency 2".
            const std::string name = std::string(c.name) + " " + std::to_string(band + 1);
            SCOPED_TRACE(name);
            EXPECT_EQ(Utf8(YString(p->GetName())), name);
            // The set-up gives them no owner; the engine's host table makes them the engine's.
            EXPECT_EQ(p->GetOwner(), static_cast<YParameterOwner*>(&*engine));
            EXPECT_FALSE(p->HasOption(YParameterFlags::kStored));
            EXPECT_FALSE(p->HasOption(YParameterFlags::kAutomatable));
            EXPECT_TRUE(p->HasOption(c.option));
            EXPECT_EQ(p->GetVersion(), c.version);
            // Only real-valued parameters pass this cast and have limits to compare.
            if (auto* real = dynamic_cast<YRangedParameter*>(p)) {
                EXPECT_EQ(real->Member().GetMin(), c.min);
                EXPECT_EQ(real->Member().GetMax(), c.max);
                const double expected = c.defaultValue >= 0 ? c.defaultValue : frequencies[band];
                EXPECT_NEAR(real->Member().GetDefault(), expected, 1e-5);
                // Comparing both ways also makes sure that a fine-step parameter is not marked
                // immediate as well.
                EXPECT_EQ(real->HasOption(YParameterFlags::kImmediate), c.option == kNow);
            }
        }
        EXPECT_EQ(Utf8(group.harmonicsSemitones->caption), "Semitones");
        EXPECT_EQ(Utf8(group.type->Member().GetItemName(14)), "AllPass");
        // Index 14 is the last of the 15 types, in step with the 0 to 14 range in the table.
        EXPECT_EQ(group.type->Member().GetCount(), 15);
        EXPECT_TRUE(group.enable->GetDefault());
    }
}

TEST(EqualizerParametersTests, BandParametersShowTheirDefaultsAsTheirKindsDo) {
    EqBandParameterSet set;
    EqualizerProcessor processor;
    // bandCount decides how many groups CreateBandParameters makes, so it is set first. Nothing is
    // bound here, and the texts come from the parameters' own defaults.
    processor.bandCount = 1;
    set.CreateBandParameters(processor, Text("Band"));
    EXPECT_EQ(Utf8(set.name), "Band");
    EqBandParameters& g = *set.groups[0];
    // A single band sits in the middle of the log range, at about (1.30103 + 4.30103) / 2 =
    // 2.80103, or 632 Hz.
    const double frequency = (kEqMinFrequencyLog + kEqMaxFrequencyLog) / 2;
    EXPECT_NEAR(g.frequency->Member().GetDefault(), frequency, 1e-12);
    struct Case {
        YParameter* parameter;
        const char* text;
    };
    // A value of 0 reads as a word where it has a special meaning: Auto for attack and release,
    // silence for the threshold.
    for (const Case& c :
         {Case{g.attack.get(), "Auto"}, Case{g.release.get(), "Auto"}, Case{g.threshold.get(), "silence"},
          Case{g.linkChannels.get(), "100.0%"}, Case{g.harmonicsSemitones.get(), "12.00"},
          Case{g.q.get(), "0.71"}, Case{g.gain.get(), "0.00 dB"}, Case{g.type.get(), "Peak"},
          Case{g.enable.get(), "On"}})
        EXPECT_EQ(Utf8(c.parameter->GetText()), c.text) << Utf8(YString(c.parameter->GetName()));
    // Typing the word back selects the lowest time.
    EXPECT_EQ(g.attack->TextToNormalized(Text("auto")), 0.0);
    EXPECT_EQ(g.rmsLength->Member().GetDisplayText().ToUtf8(), "2.0 ms");
}

struct WidthCase {
    int32_t type;
    const char* text;
    double width;
};

TEST(EqualizerParametersTests, WidthReadsAndParsesAsQOrPercentByBandType) {
    // A width w from 0 to 1 is shown as Q = 20 - 19.95 x w^(1/4), so 0 is the narrowest band, Q
    // 20, and 1 the widest, Q 0.05. A typed Q goes back by w = ((20 - Q) / 19.95)^4: Q 1 gives (19
    // / 19.95)^4 = 0.823.
    EqBandParameters g;
    EqBandQValue& value = g.q->Member();
    // Unbound, every width is a Q.
    EXPECT_EQ(Utf8(value.GetDisplayText()), "0.71");
    EXPECT_EQ(Utf8(g.q->NormalizedToText(0)), "20.00");
    EXPECT_EQ(Utf8(g.q->NormalizedToText(1)), "0.05");
    EqBandItem item;
    g.Bind(item);
    for (int32_t type = 0; type < EqBandItem::kTypeCount; type++) {
        item.type = type;
        // Relies on the high-order shelf types forming one unbroken range of numbers. The stored
        // width stays the same through this loop; the type alone decides whether it reads as a
        // percentage or as a Q.
        const bool percent = type >= EqBandItem::kBandShelfHO && type <= EqBandItem::kHighShelfHO;
        EXPECT_EQ(Utf8(g.q->GetText()), percent ? "87.5%" : "0.71") << type;
    }
    // Numbers beyond the range end at its limits: Q 0.01 is under 0.05 and gives width 1, Q 35
    // gives 0, and 150 percent gives 1. A decimal comma is read like a point, so "0,5" is Q 0.5, a
    // width of about 0.913.
    const WidthCase cases[] = {
        {EqBandItem::kPeak, "0", 1},
        {EqBandItem::kPeak, "-3", 1},
        {EqBandItem::kPeak, "0.01", 1},
        {EqBandItem::kPeak, "20", 0},
        {EqBandItem::kPeak, "35", 0},
        {EqBandItem::kPeak, "1", std::pow(19.0 / 19.95, 4)},
        {EqBandItem::kPeak, "0,5", std::pow(19.5 / 19.95, 4)},
        {EqBandItem::kBandShelfHO, "50", 0.5},
        {EqBandItem::kLowShelfHO, "150", 1},
        {EqBandItem::kHighShelfHO, "-5", 0},
    };
    for (const WidthCase& c : cases) {
        // The parameter looks up the bound item's type when it reads text, so changing the type
        // here is enough and no new Bind is needed.
        item.type = c.type;
        EXPECT_NEAR(g.q->TextToNormalized(Text(c.text)), c.width, 1e-12) << c.type << " " << c.text;
        // None of the cases expects this width, so a match below shows that the parser wrote the
        // value.
        item.q = 0.25;
        EXPECT_TRUE(value.ParseDisplayText(Text(c.text)) || c.width == 0.25);
        EXPECT_NEAR(item.q, c.width, 1e-12) << c.type << " " << c.text;
    }
}

TEST(EqualizerParametersTests, TypedTextWithoutANumberLeavesTheValue) {
    Engine engine;
    EqualizerProcessor& eq = engine->Equalizer();
    EqBandParameters& g = *eq.bandParameters.groups[0];
    EqBandItem item;
    g.Bind(item);
    item.q = 0.3;
    // None of these texts holds a digit. TextToNormalized answers such text with the present value
    // and ParseDisplayText with false, so a typing slip moves neither the parameter nor the item.
    for (const char* text : {"", "wide", "-", ".", "Q"}) {
        SCOPED_TRACE(text);
        EXPECT_DOUBLE_EQ(g.q->TextToNormalized(Text(text)), 0.3);
        EXPECT_FALSE(g.q->Member().ParseDisplayText(Text(text)));
        EXPECT_EQ(item.q, 0.3);
        // Both filters are moved away from their Off ends, to 1 kHz and 100 Hz on the log scale,
        // so that a failed parse falling back to Off would be noticed.
        eq.highPassParameter->Member().SetValue(3.0);
        eq.lowPassParameter->Member().SetValue(2.0);
        EXPECT_DOUBLE_EQ(eq.highPassParameter->TextToNormalized(Text(text)),
                         eq.highPassParameter->GetValueNormalized());
        EXPECT_FALSE(eq.highPassParameter->Member().ParseDisplayText(Text(text)));
        EXPECT_FALSE(eq.lowPassParameter->Member().ParseDisplayText(Text(text)));
        EXPECT_EQ(eq.highPassParameter->GetValue(), 3.0);
        EXPECT_EQ(eq.lowPassParameter->GetValue(), 2.0);
    }
    // Every real band parameter keeps its value; their words still read.
    for (int32_t i = 0; i < EqBandParameters::kCount; i++) {
        auto* real = dynamic_cast<YRangedParameter*>(g.Member(i));
        if (!real) continue;
        // 0.6 is neither an end nor the middle of the range, so a fall back to the minimum, the
        // maximum or a centred default would show.
        real->SetNormalizedChecked(0.6);
        for (const char* text : {"", "loud", "dB"})
            EXPECT_DOUBLE_EQ(real->TextToNormalized(Text(text)), real->GetValueNormalized())
                << Utf8(YString(real->GetName())) << " " << text;
    }
    EXPECT_EQ(g.attack->TextToNormalized(Text("Auto")), 0.0);
    EXPECT_EQ(g.release->TextToNormalized(Text("auto")), 0.0);
    EXPECT_EQ(g.threshold->TextToNormalized(Text("silence")), 0.0);
    // (-12 + 24) / 48 = 0.25, with the unit after the number accepted.
    EXPECT_NEAR(g.gain->TextToNormalized(Text("-12 dB")), 0.25, 1e-12);
    // The word at each filter's end reads back as that end.
    EXPECT_TRUE(eq.highPassParameter->Member().ParseDisplayText(Text("off")));
    EXPECT_EQ(eq.highPassParameter->GetValue(), kEqMinFrequencyLog);
    EXPECT_TRUE(eq.lowPassParameter->Member().ParseDisplayText(Text("Off")));
    EXPECT_EQ(eq.lowPassParameter->GetValue(), kEqMaxFrequencyLog);
    // For the low pass, Off is the top of the range, 1.0; for the high pass it is the bottom, 0.0.
    // Capital and small letters are read alike.
    EXPECT_EQ(eq.lowPassParameter->TextToNormalized(Text("Off")), 1.0);
    EXPECT_EQ(eq.highPassParameter->TextToNormalized(Text("OFF")), 0.0);
    // The prefix of the unit counts: 2 kHz is 3.30103 on the log scale, and (3.30103 - 1.30103) /
    // 3 = 0.667.
    EXPECT_NEAR(eq.highPassParameter->TextToNormalized(Text("2 kHz")), (std::log10(2000.0) - 1.30103) / 3,
                1e-5);
}

TEST(EqualizerParametersTests, PassFrequenciesShowTheWordAtTheirOffEnd) {
    Engine engine;
    EqualizerProcessor& eq = engine->Equalizer();
    EqHighPassParameter& high = *eq.highPassParameter;
    EqLowPassParameter& low = *eq.lowPassParameter;
    // A high pass at the lowest frequency and a low pass at the highest leave the range between
    // alone, so these ends read as Off. The opposite ends are ordinary frequencies.
    EXPECT_EQ(Utf8(high.GetText()), "Off");
    EXPECT_EQ(Utf8(low.GetText()), "Off");
    EXPECT_EQ(Utf8(high.NormalizedToText(0)), "Off");
    EXPECT_EQ(Utf8(low.NormalizedToText(1)), "Off");
    EXPECT_EQ(Utf8(high.NormalizedToText(1)), "20.0 kHz");
    EXPECT_EQ(Utf8(low.NormalizedToText(0)), "20.00 Hz");
    // One step above the bottom is a frequency again.
    high.Member().SetValue(kEqMinFrequencyLog + high.Member().GetInc());
    EXPECT_NE(Utf8(high.GetText()), "Off");
    low.Member().SetValue(kEqMaxFrequencyLog - low.Member().GetInc());
    EXPECT_NE(Utf8(low.GetText()), "Off");
    // The origin of each filter's range is its Off end, not the middle or the minimum for both.
    EXPECT_EQ(low.Member().GetOriginNormalized(), 1.0);
    EXPECT_EQ(high.Member().GetOriginNormalized(), 0.0);
}

TEST(EqualizerParametersTests, OwnParametersStartOffAndEveryChangeAsksForARebuild) {
    Engine engine;
    EqualizerProcessor& eq = engine->Equalizer();
    struct Case {
        YParameter* parameter;
        const char* key;
        const char* text;
        int32_t version;
        bool stored;
    };
    // The slope types are not marked as stored, although they do come back with the saved
    // settings; SlopesComeBackThroughTheSettingsOnly covers that path.
    const Case cases[] = {
        {&eq.dryWetParameter, "#DepthEq", "100.0%", 0, true},
        {&eq.shiftParameter, "#ShiftEq", "0", 150200, true},
        {eq.highPassParameter.get(), "#High-passEq", "Off", 0, true},
        {eq.highPassTypeParameter.get(), "#HPTypeEq", "HP 12", 140200, false},
        {eq.lowPassParameter.get(), "#Low-passEq", "Off", 0, true},
        // Not the high-pass slope's id: the two slopes are two values.
        {eq.lowPassTypeParameter.get(), "#LPTypeEq", "LP 12", 140200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Utf8(KeyOf(c.parameter)), c.key);
        EXPECT_EQ(Utf8(c.parameter->GetText()), c.text);
        EXPECT_EQ(c.parameter->GetVersion(), c.version);
        EXPECT_EQ(c.parameter->HasOption(YParameterFlags::kStored), c.stored);
        EXPECT_TRUE(c.parameter->HasOption(YParameterFlags::kAutomatable));
        EXPECT_EQ(c.parameter->GetOwner(), static_cast<YParameterOwner*>(&*engine));
        // Cleared for each parameter, because the one before has just raised the flag.
        eq.updatePending.store(false);
        // As an edit applies a value: the value, then the current value.
        c.parameter->SetNormalizedChecked(c.parameter->GetValueNormalized() < 0.5 ? 0.75 : 0.25);
        EXPECT_FALSE(eq.updatePending.load());
        // The request for a rebuild comes with this call and not with the value. Band parameters
        // differ: their SetNormalizedChecked raises updatePending by itself.
        c.parameter->SetState(false, true, false);
        EXPECT_TRUE(eq.updatePending.load());
    }
    // The processor also keeps plain pointers to these parameters, and they must lead to the same
    // objects as the owning members.
    EXPECT_EQ(eq.highPassFrequency, eq.highPassParameter.get());
    EXPECT_EQ(eq.lowPassType, eq.lowPassTypeParameter.get());
    EXPECT_TRUE(eq.dryWetParameter.HasOption(YParameterFlags::kFineStep));
    EXPECT_TRUE(eq.highPassParameter->HasOption(YParameterFlags::kFineStep));
    EXPECT_EQ(eq.shiftParameter.Member().GetMin(), -24);
    EXPECT_EQ(eq.shiftParameter.Member().GetMax(), 24);
}

TEST(EqualizerParametersTests, ASecondPassFilterSetUpReplacesTheFirstInTheEngineList) {
    Engine engine;
    EqualizerProcessor& eq = engine->Equalizer();
    const size_t count = engine->GetOwnParameters().size();
    // A second set-up replaces the parameter objects. The engine's list holds plain pointers, so
    // the old entries have to go: one left behind would point to a destroyed parameter and make
    // the list longer.
    eq.SetupHighPass(*engine, eq.idSuffix);
    eq.SetupLowPass(*engine, eq.idSuffix);
    ASSERT_EQ(engine->GetOwnParameters().size(), count);
    size_t found = 0;
    for (YAutomatable* p : engine->GetOwnParameters())
        found += p == eq.highPassParameter.get() || p == eq.highPassTypeParameter.get() ||
                 p == eq.lowPassParameter.get() || p == eq.lowPassTypeParameter.get();
    EXPECT_EQ(found, 4u);
}

TEST(EqualizerParametersTests, BoundBandParametersEditTheBandItem) {
    EqualizerProcessor processor;
    processor.bandCount = 1;
    processor.bandParameters.CreateBandParameters(processor, YString());
    EqBandParameters& g = *processor.bandParameters.groups[0];
    EqBandItem item;
    // These values differ from the parameters' defaults, so a Bind that wrote defaults into the
    // item would be noticed.
    item.enabled = false;
    item.type = EqBandItem::kLowShelfHO;
    item.x = 2.0;
    g.Bind(item);
    // Binding keeps the band's values.
    EXPECT_FALSE(g.enable->IsOn());
    EXPECT_EQ(g.type->GetIndex(), EqBandItem::kLowShelfHO);
    EXPECT_EQ(g.frequency->GetValue(), 2.0);
    // A reset to the parameters' defaults switches the band on as a peak.
    g.enable->SetNormalizedChecked(g.enable->GetDefaultNormalized());
    g.type->SetNormalizedChecked(g.type->GetDefaultNormalized());
    EXPECT_TRUE(item.enabled);
    EXPECT_EQ(item.type, EqBandItem::kPeak);
    processor.updatePending.store(false);
    // 0.75 of the -24 to 24 range is 12 dB. The checked set writes y through the binding and
    // raises updatePending at once.
    g.gain->SetNormalizedChecked(0.75);
    EXPECT_TRUE(processor.updatePending.load());
    EXPECT_DOUBLE_EQ(item.y, 12.0);
    // Ramps move the processing copy only; the end of a ramp takes the value.
    g.gain->SetNormalized(0.25);
    EXPECT_DOUBLE_EQ(item.yCopy, -12.0);
    EXPECT_DOUBLE_EQ(item.y, 12.0);
    // Copies y into yCopy, so the -12 dB left by the ramp gives way to the 12 dB that was set.
    g.gain->SyncCurrentValue();
    EXPECT_DOUBLE_EQ(item.yCopy, 12.0);
    struct Case {
        YRangedParameter* parameter;
        double* field;
    };
    EqBandDynamics& d = item.dynamics;
    for (const Case& c :
         {Case{g.dynamics.get(), &d.Depth}, Case{g.attack.get(), &d.Attack},
          Case{g.release.get(), &d.Release}, Case{g.rmsLength.get(), &d.RMSLength},
          Case{g.peakHold.get(), &d.PeakHold}, Case{g.threshold.get(), &d.Threshold},
          Case{g.levelGain.get(), &d.LevelGain}, Case{g.linkChannels.get(), &d.LinkChannels},
          Case{g.detectorDelay.get(), &d.DetectorDelay}, Case{g.transient.get(), &d.Transient},
          Case{g.harmonics.get(), &item.harmonicsDepth},
          Case{g.harmonicsSemitones.get(), &item.harmonicsSemitones}, Case{g.q.get(), &item.q},
          Case{g.frequency.get(), &item.x}}) {
        // At normalized 1 the result is the maximum whatever curve the parameter maps through, so
        // one check fits them all.
        c.parameter->SetNormalizedChecked(1.0);
        EXPECT_EQ(*c.field, c.parameter->Member().GetMax()) << Utf8(YString(c.parameter->GetName()));
    }
    // The detector delay maps linearly, the other times on the quartic curve.
    g.detectorDelay->SetNormalizedChecked(0.5);
    EXPECT_DOUBLE_EQ(d.DetectorDelay, 0.5);
    // 0.5^4 = 0.0625 of a range that ends at 1, so short attacks get most of the travel.
    g.attack->SetNormalizedChecked(0.5);
    EXPECT_DOUBLE_EQ(d.Attack, 0.0625);
}

TEST(EqualizerParametersTests, EngineBandParametersShowTheBandLayoutAndResetToTheirOwnDefaults) {
    Engine engine;
    EqualizerProcessor& eq = engine->Equalizer();
    ASSERT_EQ(eq.BandItemCount(), 5);
    EqBandParameters& first = *eq.bandParameters.groups[0];
    // The engine has already bound its groups to its bands, so the parameters show the layout
    // without a Bind here.
    EXPECT_EQ(first.item, &eq.Band(0));
    // The layout starts band 1 off as a high-order low shelf.
    EXPECT_FALSE(first.enable->IsOn());
    EXPECT_EQ(Utf8(first.type->GetText()), "LowShelfHO");
    EXPECT_EQ(Utf8(first.q->GetText()), Utf8(FormatPercent(eq.Band(0).q)));
    // A reset goes to the parameter's default, on and Peak, and not to the state the layout gave
    // the band.
    first.enable->SetNormalizedChecked(first.enable->GetDefaultNormalized());
    first.type->SetNormalizedChecked(first.type->GetDefaultNormalized());
    EXPECT_TRUE(eq.Band(0).enabled);
    EXPECT_EQ(eq.Band(0).type, EqBandItem::kPeak);
    // The stored width has not changed; the same number now reads as a Q because the band has
    // become a peak.
    EXPECT_EQ(Utf8(first.q->GetText()), Utf8(YString::FromReal(EqWidthToQ(eq.Band(0).q), 2)));
}

// The output energy of a 632 Hz tone through an engine whose middle band
// lifts 12 dB, with the panel switch and "Pre" as given.
double ToneEnergy(bool on, bool pre) {
    // Built anew for each measurement, so no filter memory passes from one call to the next.
    Engine engine;
    engine->Parameters().eqSection.SetOn(on);
    engine->Parameters().eqPre.SetOn(pre);
    EqualizerProcessor& eq = engine->Equalizer();
    EqBandParameters& middle = *eq.bandParameters.groups[2];
    middle.enable->SetNormalizedChecked(1);
    // 0.75 stands for 12 dB. The checked set changes the item, and SyncCurrentValue brings the
    // processing copy to the same value before the filters are designed.
    middle.gain->SetNormalizedChecked(0.75);
    middle.gain->SyncCurrentValue();
    // Update builds the states and TakeOverPendingStates makes them current before any audio, so
    // the first block already meets the new design.
    eq.Update();
    eq.TakeOverPendingStates();
    double energy = 0;
    int64_t t = 0;
    for (int32_t block = 0; block < 16; block++) {
        // t counts the samples of the blocks before, so the sine runs on without a jump at block
        // edges.
        for (int32_t c = 0; c < 2; c++)
            for (int32_t i = 0; i < 256; i++)
                engine.Host().Input(c)[size_t(i)] =
                    float(0.01 * std::sin(2 * M_PI * 632.5 * double(t + i) / 48000));
        t += 256;
        engine.Host().Process(256);
        // The first 8 blocks, 2048 samples, are left out to let the engine settle; the energy is
        // summed over the 2048 that follow.
        if (block >= 8)
            for (float x : engine.Host().Output(0)) energy += double(x) * x;
    }
    return energy;
}

TEST(EqualizerParametersTests, OnlyThePanelSwitchLetsTheEqualizerWork) {
    const double off = ToneEnergy(false, false);
    // Zero energy would make the comparison with 4 * off meaningless, so the tone has to come
    // through with the equalizer off.
    EXPECT_GT(off, 0);
    // Off, "Pre" changes nothing.
    EXPECT_EQ(ToneEnergy(false, true), off);
    // 12 dB is a factor of 15.8 in energy, so asking for 4 leaves room for whatever else in the
    // engine changes the level.
    for (bool pre : {false, true}) EXPECT_GT(ToneEnergy(true, pre), 4 * off) << pre;
}

TEST(EqualizerParametersTests, BandParametersJoinTheHostTableByBand) {
    Engine engine;
    // The engine is a module: its table is built by whoever hosts it, which
    // asks every parameter set of the engine for its parameters.
    YHostParameterTable& table = engine->GetHostTable();
    // Emptied first, so that the rows come from this AddSetParameters call and no earlier entries
    // shift them.
    table.Clear();
    table.AddSetParameters();
    EqBandParameterSet& set = engine->Equalizer().bandParameters;
    // The followers' curve targets come first; the bands are the last 85 rows.
    const int32_t first = table.GetTableSize() - 85;
    ASSERT_GE(first, 0);
    for (int32_t row = 0; row < 85; row++) {
        YAutomatable* p = table.GetParameter(first + row);
        EXPECT_EQ(p, set.groups[size_t(row / 17)]->Member(row % 17)) << row;
        EXPECT_EQ(p->GetOwner(), static_cast<YParameterOwner*>(&*engine)) << row;
    }
    // Row 23 splits into 23 / 17 = 1 and 23 % 17 = 6: the second band's member 6, Harmonics
    // semitones. Row 84 is group 4, member 16, the last of all.
    EXPECT_EQ(table.GetEntry(first + 23)->idName.ToUtf8(), "Eq - EQ 2 - Harmonics semitones 2");
    EXPECT_EQ(table.GetEntry(first + 84)->idName.ToUtf8(), "Eq - EQ 5 - Transient 5");
}

TEST(EqualizerParametersTests, SlopesComeBackThroughTheSettingsOnly) {
    Engine first;
    // The two steps differ, so a load that mixed up the two slopes would show.
    first->Equalizer().highPassTypeParameter->Member().SelectStep(7);
    first->Equalizer().lowPassTypeParameter->Member().SelectStep(11);
    YXMLItem tree(Text("State"));
    first.Save(tree);
    // A fresh engine shares nothing with the first but the tree, so matching slopes must have come
    // through the saved settings.
    Engine second;
    ASSERT_TRUE(second.Load(tree));
    EXPECT_EQ(second->Equalizer().highPassTypeParameter->GetIndex(), 7);
    EXPECT_EQ(second->Equalizer().lowPassTypeParameter->GetIndex(), 11);
}

TEST(EqualizerParametersTests, PanelStartsOffBehindTheDynamicsAndKeepsNoTab) {
    Engine engine;
    EXPECT_FALSE(engine->Parameters().eqSection.IsOn());
    EXPECT_FALSE(engine->Parameters().eqPre.IsOn());
    EXPECT_EQ(Utf8(KeyOf(&engine->Parameters().eqSection)), "#Eq");
    EXPECT_EQ(Utf8(KeyOf(&engine->Parameters().eqPre)), "#EqPre");
    EXPECT_FALSE(engine->Parameters().eqTab.HasOption(YParameterFlags::kStored));
    EXPECT_TRUE(engine->Parameters().eqTab.HasOption(YParameterFlags::kUnlisted));
    EXPECT_EQ(Utf8(YString(engine->Parameters().eqTab.GetName())), "Equalizer");
    // Panel order: section, Pre, then the equaliser's own parameters.
    const std::vector<YAutomatable*> list = engine.Parameters();
    size_t at = 0;
    while (at < list.size() && list[at] != &engine->Parameters().eqSection) ++at;
    // If eqSection is not listed, at ends at the list's size and this assert stops the test before
    // anything is read past the end.
    ASSERT_LT(at + 7, list.size());
    EXPECT_EQ(list[at + 1], &engine->Parameters().eqPre);
    EXPECT_EQ(list[at + 2], &engine->Equalizer().dryWetParameter);
    EXPECT_EQ(list[at + 3], &engine->Equalizer().shiftParameter);
    EXPECT_EQ(list[at + 4], engine->Equalizer().highPassParameter.get());
    EXPECT_EQ(list[at + 7], engine->Equalizer().lowPassTypeParameter.get());
}

} // namespace EqualizerParametersTestsDetail
