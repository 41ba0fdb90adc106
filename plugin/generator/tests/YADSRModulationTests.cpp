/*
 * Checks that an envelope note started or released with a modulation context takes its own
 * modulated stage times, while the shared template stays as it was. Fixture joins a constant
 * source, the modulation context, the envelope and its parameter set; a test calls Modulate to
 * connect the source to a parameter, then drives a YADSRVoice through NoteOn, Advance and NoteOff.
 * Stage lengths are read as differences between the voice's stage ends, in samples at 48 kHz.
 */
#include <gtest/gtest.h>

#include "parameters/YModulatorList.h"
#include "parameters/YParameterModulation.h"
#include "plugin/generator/YADSR.h"

namespace YADSRModulationTestsDetail {

// One modulator output, the same for every sample.
struct Source : YModulator {
    // With amount and depth also 1, this shifts a parameter by its whole range.
    double value = 1;
    YString GetModulatorName() const override { return YString("Source"); }
    double GetValue(YModulationContext&, YModulatorState*, YParameter&, int32_t, bool) override {
        return value;
    }
    void RenderBlock(YModulationContext&, YModulatorState*, YParameter&, float* buffer, int32_t n) override {
        for (int32_t i = 0; i < n; ++i) buffer[i] = float(value);
    }
    bool IsConstantInBlock(YModulationContext&, YModulatorState*, int32_t) override { return true; }
    bool IsStatic() const override { return true; }
    bool IsSwitchedOn() const override { return true; }
};

// An envelope at 48 kHz whose Attack and Release parameters (0..1 s) may
// be modulated by one source adding up to a whole range.
struct Fixture : YModulatorList {
    Source source;
    YModulationContext context;
    YADSR adsr;
    YEnvelopeParameterSet set;

    Fixture() {
        // The source is the first one added, which is why Modulate selects it by index 0.
        Add(source);
        adsr.SetSampleRate(48000);
        adsr.Update();
        set.SetEnvelope(&adsr);
        // The casts give both list elements one type, which the braced list needs.
        for (YRangedParameter* p : {(YRangedParameter*)&set.attack, (YRangedParameter*)&set.release}) {
            // Comes first, because the next line uses the parameter's modulation target.
            p->EnableModulation(*this);
            p->GetModulationTarget()->Depth().SetValueAndCurrent(1);
        }
        context.Seed(7);
        context.Prepare(*this, 64);
        context.BeginBlock();
    }
    // The parameter's target reads the source with amount c.
    void Modulate(YRangedParameter& p, double c) {
        YModulationTarget& m = *p.GetModulationTarget();
        m.SetRowCount(1);
        m.SetSourceCount(0, 1);
        m.Slot(0, 0).SetSourceIndex(0);
        m.Slot(0, 0).Amount().SetValueAndCurrent(c);
    }
};

} // namespace YADSRModulationTestsDetail

TEST(YADSRModulationTests, ANoteWithAContextTakesTheModulatedValuesOnceAtItsStart) {
    using namespace YADSRModulationTestsDetail;
    struct Case {
        const char* what;
        bool context;
        double amount;
        bool enabled;
        bool perNote;
        double attackSeconds;
    };
    const double templateAttack = 0.01;
    // The context and the parameter set are passed together or both left null. The note counts as
    // perNote whenever they are given, even if the target has no rows or is switched off.
    for (const Case& c : {Case{"no context copies the template", false, 1, true, false, templateAttack},
                          Case{"a target without rows changes nothing", true, 0, true, true, templateAttack},
                          Case{"a full amount takes the range's top", true, 1, true, true, 1.0},
                          Case{"a switched-off target is not asked", true, 1, false, true, templateAttack}}) {
        Fixture f;
        // Amount 0 skips Modulate altogether, so the target keeps no rows instead of having a row
        // of zero strength.
        if (c.amount != 0) f.Modulate(f.set.attack, c.amount);
        f.set.attack.GetModulationTarget()->SetEnabled(c.enabled);
        YADSRVoice voice;
        f.adsr.NoteOn(voice, 0, c.context ? &f.context : nullptr, c.context ? &f.set : nullptr);
        EXPECT_EQ(voice.perNote, c.perNote) << c.what;
        // 0.01 s is 480 samples; the fully modulated attack of 1 s is 48000.
        EXPECT_NEAR(voice.attackEnd - voice.delayEnd, c.attackSeconds * 48000, 1e-6) << c.what;
        EXPECT_NEAR(f.adsr.GetTemplate().attackEnd - f.adsr.GetTemplate().delayEnd, templateAttack * 48000,
                    1e-6)
            << c.what << ": the template stays";
        // The level rises along the note's own attack.
        double level = 0;
        // These 480 samples span the whole template attack but only a hundredth of the modulated
        // one, so the bounds below have to suit both.
        for (int32_t i = 0; i < 10; ++i) level = f.adsr.Advance(voice, 48);
        EXPECT_GT(level, 0) << c.what;
        EXPECT_LE(level, 1) << c.what;
    }
}

TEST(YADSRModulationTests, ANoteOffWithAContextTakesAModulatedReleaseAgain) {
    using namespace YADSRModulationTestsDetail;
    Fixture f;
    YADSRVoice voice;
    f.adsr.NoteOn(voice, 0, &f.context, &f.set);
    const double releaseBefore = voice.releaseEnd - voice.releasePoint;
    // Connected only after NoteOn, so the longer release can reach the voice through NoteOff
    // alone.
    f.Modulate(f.set.release, 1);
    for (int32_t i = 0; i < 10; ++i) f.adsr.Advance(voice, 48);
    f.adsr.NoteOff(voice, 0, true, &f.context, &f.set);
    EXPECT_TRUE(voice.released);
    EXPECT_DOUBLE_EQ(voice.noteValues[YADSR::kRelease], 1);
    EXPECT_NEAR(voice.releaseEnd - voice.releasePoint, 48000, 1e-6);
    EXPECT_LT(releaseBefore, 48000);
    f.adsr.NoteOff(voice, 0, true, &f.context, &f.set);
    EXPECT_NEAR(voice.releaseEnd - voice.releasePoint, 48000, 1e-6) << "a second note-off changes nothing";
}
