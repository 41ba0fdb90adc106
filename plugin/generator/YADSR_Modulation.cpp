#include <algorithm>
#include <cmath>

#include "parameters/YModulatorList.h"
#include "parameters/YParameterModulation.h"
#include "plugin/generator/YADSR.h"

namespace YADSRModulationDetail {

// The 14 parameters of the set in the order of the envelope's settings.
void ListParameters(YEnvelopeParameterSet& set, YRangedNumberParameter<YValue>** out) noexcept {
    YRangedNumberParameter<YValue>* list[YADSR::kSettingCount] = {
        &set.delay,         &set.attack,     &set.hold,         &set.decay,      &set.release,
        &set.tremoloFadeIn, &set.sustain,    &set.holdLevel,    &set.smoothing,  &set.tremolo,
        &set.attackShape,   &set.decayShape, &set.releaseShape, &set.tremoloRate};
    std::copy(list, list + YADSR::kSettingCount, out);
}

// The parameter's modulation target when it changes the parameter's value.
YModulationTarget* ActiveTarget(YRangedNumberParameter<YValue>& parameter) noexcept {
    YModulationTarget* target = parameter.GetModulationTarget();
    if (!target || !target->IsEnabled()) return nullptr;
    return target->GetRowCount() > 0 || target->IsActive() ? target : nullptr;
}

// v modulated through target on the parameter's shaped normalized scale. A
// range whose ends are equal keeps v; a result that is not a number too.
double Modulated(YRangedNumberParameter<YValue>& parameter, YModulationTarget& target, double v,
                 YModulationContext& context) noexcept {
    const YValue& member = parameter.Member();
    const double low = member.GetMin(), high = member.GetMax();
    if (high == low || !std::isfinite(v)) return v;
    const double n = std::clamp((v - low) / (high - low), 0.0, 1.0);
    const double m = target.Modulate(member.ShapeToNormalized(n), context, 0);
    const double result = low + member.ShapeFromNormalized(m) * (high - low);
    return std::isfinite(result) ? result : v;
}

} // namespace YADSRModulationDetail

bool YADSR::BuildNoteCurve(YADSRVoice& voice) noexcept {
    const bool realtime = YIsRealtimeEventThread();
    if (!lock.Acquire(!realtime, 1, false)) return false;
    // The note curve keeps point objects for the shaped stages only; a
    // custom curve could need more, which the audio thread must not make.
    const bool build = !(realtime && switches.customShape);
    if (build) {
        BuildEnvelope(voice, noteCurve, voice.noteValues);
        // Every note has its own curve: the evaluator rebuilds whatever its counter says.
        noteCurve.BumpChangeCounter();
        voice.evaluator.Prepare(noteCurve);
    }
    lock.Release(1);
    return build;
}

void YADSR::NoteOn(YADSRVoice& voice, double offset, YModulationContext* context,
                   YEnvelopeParameterSet* parameters) noexcept {
    using namespace YADSRModulationDetail;
    if (!std::isfinite(offset) || offset < 0) offset = 0;
    // An edited tremolo shape is rendered here; a busy generator keeps its table.
    YSignalGenerator* tremolo = tremoloShape.load(std::memory_order_acquire);
    if (tremolo && tremolo->renderNeeded.load(std::memory_order_relaxed)) tremolo->UpdateTable();
    bool own = false;
    if (context && parameters) {
        YRangedNumberParameter<YValue>* list[kSettingCount];
        ListParameters(*parameters, list);
        double values[kSettingCount];
        for (int32_t i = 0; i < kSettingCount; ++i) {
            values[i] = GetInEffect(i);
            if (YModulationTarget* target = ActiveTarget(*list[i]))
                values[i] = Modulated(*list[i], *target, values[i], *context);
        }
        // The note's values are kept only when its curve could be built.
        double previous[kSettingCount];
        std::copy(voice.noteValues, voice.noteValues + kSettingCount, previous);
        std::copy(values, values + kSettingCount, voice.noteValues);
        const bool wasPerNote = voice.perNote;
        voice.perNote = true;
        voice.noteTremoloRate = values[kTremoloRate];
        voice.noteTremolo = values[kTremolo];
        voice.noteSustain = values[kSustain];
        voice.noteTremoloFadeIn = values[kTremoloFadeIn];
        own = BuildNoteCurve(voice);
        if (own) {
            SetTempo(voice, tempo);
        } else {
            std::copy(previous, previous + kSettingCount, voice.noteValues);
            voice.perNote = wasPerNote;
        }
    }
    if (!own) CopyTemplate(voice);
    StartVoice(voice, offset, context);
}

void YADSR::NoteOff(YADSRVoice& voice, double offset, bool releaseNow, YModulationContext* context,
                    YEnvelopeParameterSet* parameters) noexcept {
    using namespace YADSRModulationDetail;
    if (voice.inRelease || voice.released || voice.finished) return;
    if (voice.position >= voice.releaseEnd || voice.position <= -1e10) {
        voice.finished = true;
        return;
    }
    if (!std::isfinite(offset) || offset < 0) offset = 0;
    voice.released = true;
    voice.releaseCountdown =
        offset +
        (switches.immediateRelease && releaseNow ? 0 : std::max(0.0, voice.decayEnd - voice.position));
    if (!context || !parameters || !voice.perNote) return;
    YModulationTarget* release = ActiveTarget(parameters->release);
    YModulationTarget* shape = ActiveTarget(parameters->releaseShape);
    if (!release && !shape) return;
    const double oldRelease = voice.noteValues[kRelease], oldShape = voice.noteValues[kReleaseShape];
    voice.noteValues[kRelease] =
        release ? Modulated(parameters->release, *release, GetInEffect(kRelease), *context)
                : GetInEffect(kRelease);
    voice.noteValues[kReleaseShape] =
        shape ? Modulated(parameters->releaseShape, *shape, GetInEffect(kReleaseShape), *context)
              : GetInEffect(kReleaseShape);
    if (!BuildNoteCurve(voice)) {
        voice.noteValues[kRelease] = oldRelease;
        voice.noteValues[kReleaseShape] = oldShape;
    }
}
