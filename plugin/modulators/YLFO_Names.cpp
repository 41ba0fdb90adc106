/*
 * Builds the modulator's group names from its index and enters its parameters in the plug-in's
 * parameter table. RegisterParameters fetches the base group, the version base and the audio
 * ability, enters the common parameters itself and hands the larger mode groups to helpers, which
 * share one AtLeast object for the usual tag rule. With ability 0 the follower, pitch, side-chain
 * and gate entries are left out, while the envelope and randomizer groups are entered regardless.
 * The groups follow the modulator's position in the list, so the index must be settled before the
 * call.
 */
#include <algorithm>

#include "plugin/core/YHostParameterTable.h"
#include "plugin/modulators/YHostSync.h"
#include "plugin/modulators/YLFO.h"
#include "plugin/modulators/YModulatorShape.h"

namespace {

// A modulator's entries are link targets, never host-automatable.
constexpr int32_t kNotAutomatable = 0;

// Enters parameters "at least k": with the tag max(b, k), where b is the
// modulator's version base; a larger tag already there stays.
struct AtLeast {
    // Held by reference: the object is meant for the length of one RegisterParameters call and
    // must not outlive the table.
    YHostParameterTable& table;
    int32_t b;
    void operator()(YAutomatable& parameter, const YString& group, int32_t k) const {
        // With b = 50, k = 10 gives tag 50 and k = 90000 gives 90000. The final true keeps a
        // larger tag that is already there; direct calls that pass false impose theirs.
        table.RegisterParameter(&parameter, group, std::max(b, k), kNotAutomatable, true);
    }
};

// The follower mode's group and the detection amounts it shares with the
// envelope mode, which stand in the modulator's own group.
void RegisterFollower(const AtLeast& atLeast, const YString& base, YLFO::FollowerGroup& f,
                      YLFO::DetectionGroup& detection) {
    const YString group = JoinWithDash(base, YString("Follower"));
    atLeast(f.lfoModulation, group, 10);
    atLeast(f.attack, group, 5);
    atLeast(f.release, group, 5);
    atLeast(f.hold, group, 62);
    atLeast(f.rmsLength, group, 62);
    atLeast(f.delay, group, 100300);
    atLeast(f.phase, group, 5);
    atLeast(f.intervalSize, group, 5);
    atLeast(f.threshold, group, 5);
    atLeast(f.levelMin, group, 9);
    atLeast(f.levelMax, group, 9);
    atLeast(f.bandpassMin, group, 6);
    atLeast(f.bandpassMax, group, 6);
    atLeast(f.bandpassQ, group, 6);
    atLeast(detection.pitchModulation, base, 90000);
    atLeast(detection.transientModulation, base, 90000);
}

// The envelope mode's group, its gate's settings with audio (ability 1 or 2),
// and the envelope's parameter set, whose entries keep their own tags.
void RegisterEnvelope(const AtLeast& atLeast, const YString& base, YLFO::EnvelopeGroup& e, int32_t ability) {
    const YString envelopeGroup = JoinWithDash(base, YString("Envelope"));
    atLeast(e.lfoModulation, envelopeGroup, 10);
    atLeast(e.trigger, envelopeGroup, 140000);
    // Without audio there is no level gate, so its nine settings stay out. Trigger, phase,
    // interval size and the envelope's own set are still entered, because notes and the Trigger
    // switch can drive the envelope.
    if (ability >= 1) {
        atLeast(e.thresholdOn, envelopeGroup, 5);
        atLeast(e.thresholdOff, envelopeGroup, 5);
        atLeast(e.detectorAttack, envelopeGroup, 90000);
        atLeast(e.detectorRelease, envelopeGroup, 90000);
        atLeast(e.detectorHold, envelopeGroup, 90000);
        atLeast(e.rmsLength, envelopeGroup, 5);
        atLeast(e.bandpassMin, envelopeGroup, 90000);
        atLeast(e.bandpassMax, envelopeGroup, 90000);
        atLeast(e.bandpassQ, envelopeGroup, 90000);
    }
    atLeast(e.phase, envelopeGroup, 5);
    atLeast(e.intervalSize, envelopeGroup, 5);
    YEnvelopeParameterSet& set = e.envelopeParameters;
    set.SetName(envelopeGroup);
    // The casts give the braced list one element type, which the range-for needs to deduce it.
    // Each parameter's own version goes back in as its tag, so the version base has no part here:
    // with b = 50, a version of 5 stays 5.
    for (YAutomatable* parameter :
         {static_cast<YAutomatable*>(&set.delay), static_cast<YAutomatable*>(&set.attack),
          static_cast<YAutomatable*>(&set.hold), static_cast<YAutomatable*>(&set.decay),
          static_cast<YAutomatable*>(&set.release), static_cast<YAutomatable*>(&set.tremoloFadeIn),
          static_cast<YAutomatable*>(&set.sustain), static_cast<YAutomatable*>(&set.smoothing),
          static_cast<YAutomatable*>(&set.holdLevel), static_cast<YAutomatable*>(&set.tremolo),
          static_cast<YAutomatable*>(&set.attackShape), static_cast<YAutomatable*>(&set.decayShape),
          static_cast<YAutomatable*>(&set.releaseShape), static_cast<YAutomatable*>(&set.tremoloRate)})
        atLeast.table.RegisterParameter(parameter, envelopeGroup, parameter->GetVersion(), kNotAutomatable,
                                        false);
}

// The pitch mode's group.
void RegisterPitch(const AtLeast& atLeast, const YString& base, YLFO::PitchGroup& p) {
    const YString group = JoinWithDash(base, YString("Pitch"));
    for (YAutomatable* parameter :
         {static_cast<YAutomatable*>(&p.lfoModulation), static_cast<YAutomatable*>(&p.shiftOctaves),
          static_cast<YAutomatable*>(&p.shiftSemitones), static_cast<YAutomatable*>(&p.shiftCents),
          static_cast<YAutomatable*>(&p.minFrequency), static_cast<YAutomatable*>(&p.maxFrequency)})
        atLeast(*parameter, group, 50);
    atLeast(p.minRecognizedFrequency, group, 54);
    atLeast(p.maxRecognizedFrequency, group, 54);
    // Entered directly, so the tag is 160500 as it stands; unlike the atLeast entries around it,
    // it does not rise with a larger version base.
    atLeast.table.RegisterParameter(&p.detectionMode, group, 160500, kNotAutomatable, true);
    atLeast(p.stabilization, group, 55);
    atLeast(p.speed, group, 74);
    atLeast(p.threshold, group, 51);
    atLeast(p.accuracy, group, 51);
    atLeast(p.fftSize, group, 150000);
    atLeast(p.autoTuneSpeed, group, 50);
    atLeast(p.autoTuneDepth, group, 50);
}

} // namespace

// The index counts from 0 and the shown number from 1: index 0 gives "Mod 1" behind "Modulators".
YString YLFO::GetGroupName() const {
    YString mod("Mod ");
    mod.Append(YString::FromInteger(index + 1));
    return JoinWithDash(YString("Modulators"), mod);
}

void YLFO::RegisterParameters(YHostParameterTable& table) {
    const YString base = GetGroupName();
    const int32_t b = versionBase;
    const int32_t ability = GetAudioAbility();
    const AtLeast atLeast{table, b};
    table.RegisterParameter(&settings.enabledParameter, base, b, kNotAutomatable, false);
    // The link ranges carry their tags as given: the first link's Value and
    // Range b, its MaxValue at least 3, every range of links 2 to 8 at least 71.
    if (HasRangeParameters())
        for (int32_t link = 0; link < YLinkTargetProxySet::kSlots; ++link)
            for (int32_t kind = 0; kind < YLinkTargetProxySet::kKinds; ++kind) {
                // With b = 0 the first link gets 0 for Value and Range and 3 for MaxValue, and
                // later links get 71. With b = 100 all of them get 100.
                const int32_t tag = link > 0                              ? std::max(b, 71)
                                    : kind == YLinkTargetProxy::kMaxValue ? std::max(b, 3)
                                                                          : b;
                table.RegisterParameter(GetRangeParameter(link, kind), base, tag, kNotAutomatable, false);
            }
    // With k = 0 the tag is simply the version base, as long as that is not negative.
    atLeast(settings.oscillator.frequency, base, 0);
    // Dereferenced without a test, so the host synchronisation must exist by now; the constructor
    // makes it.
    YHostSync& sync = *settings.oscillator.hostSync;
    atLeast(sync.GetSyncSection(), base, 110000);
    atLeast(sync.length, base, 75);
    atLeast(sync.type, base, 75);
    atLeast(sync.phase, base, 75);
    // Forced: replaces whatever tag Count had.
    table.RegisterParameter(&sync.count, base, std::max(b, 100200), kNotAutomatable, false);
    // "Modify" is not listed.
    table.RegisterParameter(&settings.midiResetParameter, base, 120000, kNotAutomatable, true);
    // Null until the modulator's set-up has made the shape; until then the shape's entries are
    // left out.
    if (YModulatorShape* shape = settings.oscillator.shape.Get()) {
        shape->SetName(JoinWithDash(base, YString("Shape")));
        // The plug-in says whether the curve points are listed.
        const bool points = !plugin || plugin->GetOptions().modulatorCurvePoints;
        // Replaces the one listing bit and leaves the other option bits as they are. It has to be
        // settled before the shape registers itself below. A modulator without a plug-in lists its
        // points.
        shape->options = uint8_t((shape->options & ~YModulatorShape::kListCurvePoints) |
                                 (points ? YModulatorShape::kListCurvePoints : 0));
        shape->RegisterParameters(table);
    }
    if (ability >= 1) {
        atLeast(settings.sideChain, base, 120000);
        RegisterFollower(atLeast, base, settings.follower, settings.detection);
    }
    RegisterEnvelope(atLeast, base, settings.envelope, ability);

    const YString randomGroup = JoinWithDash(base, YString("Randomizer"));
    RandomGroup& r = settings.random;
    for (YAutomatable* parameter :
         {static_cast<YAutomatable*>(&r.lfoModulation), static_cast<YAutomatable*>(&r.speed),
          static_cast<YAutomatable*>(&r.smoothness), static_cast<YAutomatable*>(&r.phase),
          static_cast<YAutomatable*>(&r.intervalSize)})
        atLeast(*parameter, randomGroup, 10);

    // The pitch mode has nothing to analyse without audio input, so its group depends on the
    // ability just as the follower's does.
    if (ability >= 1) RegisterPitch(atLeast, base, settings.pitch);
}
