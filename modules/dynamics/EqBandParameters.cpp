/*
 * Makes the parameters of one band, points them at a band item's fields and passes their changes
 * on to the equaliser. A set value raises the equaliser's update flag and posts its change event,
 * while a finished ramp refreshes the processing copies of its bands. The text helpers decide
 * whether typed text means anything, so that BandParameter can keep the current value when it does
 * not. A group works on its own numbers until Bind, and reports to nobody until SetOwner.
 */
#include "modules/dynamics/EqBandParameters.h"

#include "dsp/YHarmonics.h"
#include "modules/dynamics/EqBandItem.h"
#include "modules/dynamics/EqualizerProcessor.h"

namespace EqBandParametersDetail {

// log10 of 440 Hz, the frequency a group is built with.
constexpr double kBuildFrequency = 2.6434526764861874;

// The parameter starts with its own cell holding value; Bind later replaces that cell with a band
// item's field.
template <typename P> std::unique_ptr<P> MakeReal(double value, double min, double max, double origin) {
    auto parameter = std::make_unique<P>(YValueCell<double>(value), min, max);
    parameter->Member().SetOrigin(origin);
    return parameter;
}

bool IsDigit(char16_t c) noexcept {
    return c >= u'0' && c <= u'9';
}

} // namespace EqBandParametersDetail

bool ReadLeadingNumber(const YString& text, double& number) {
    using namespace EqBandParametersDetail;
    int32_t at = 0;
    while (text.At(at) == u' ' || (text.At(at) >= u'\t' && text.At(at) <= u'\r')) ++at;
    if (text.At(at) == u'+' || text.At(at) == u'-') ++at;
    const char16_t first = text.At(at);
    const bool point = first == u'.' || first == u',';
    // A point or comma counts only with a digit right after it: " -,5 dB" passes, while "-,", "."
    // and "Auto" fail and leave number untouched.
    if (!IsDigit(first) && !(point && IsDigit(text.At(at + 1)))) return false;
    number = text.ToReal();
    return true;
}

bool NamesBandValue(const YRangedParameter& parameter, const YString& text) {
    // The test is on the value object and not on the parameter's class, so Attack and Release are
    // both recognised here, each by its own off text.
    if (auto* timeOff = dynamic_cast<const YTimeOffValue*>(&parameter.Member()))
        return IsOffText(text, timeOff->GetOffText());
    if (dynamic_cast<const YSquaredGainValue*>(&parameter.Member()))
        return IsOffText(text, YString::Static("silence"));
    // For the remaining kinds a text without a number names nothing, and BandParameter then
    // returns the present position.
    return false;
}

EqLinearTimeParameter::EqLinearTimeParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameterOf(std::make_unique<EqLinearTimeValue>(source, min, max)) {}

void MarkBandParametersChanged(EqualizerProcessor* owner) noexcept {
    if (!owner) return;
    // The flag goes up before the event is posted, so a receiver that runs at once already finds
    // it set.
    owner->updatePending.store(true);
    owner->changed.PostUnlessPending(DynamicsProcessorEvent{nullptr, owner});
}

void RefreshBandProcessingCopies(EqualizerProcessor* owner) noexcept {
    if (!owner) return;
    // The call does not say which band's ramp ended, so every item is refreshed.
    for (int32_t i = 0; i < owner->BandItemCount(); i++) owner->Band(i).RefreshCopies();
}

EqBandParameters::EqBandParameters() {
    using namespace EqBandParametersDetail;
    // Members are made in their fixed order; should one throw, those made
    // go with the unique pointers, last first.
    enable = std::make_unique<BandParameter<YBoolParameter>>(YValueCell<bool>(false));
    // Most ranges given here are replaced by the band set-up; q and linkChannels keep theirs.
    frequency = MakeReal<BandParameter<YLogFrequencyParameter>>(kBuildFrequency, kEqMinFrequencyLog,
                                                                kEqMaxFrequencyLog, 0);
    gain = MakeReal<BandParameter<YDecibelParameter>>(0, -24, 24, 0.5);
    q = MakeReal<BandParameter<EqBandQParameter>>(kEqDefaultWidth, 0, 1, 0);
    type = std::make_unique<BandParameter<YChoiceParameter>>(YValueCell<int32_t>(0));
    // Built as 0..1 but later set to -1..1. The origin of 0.5 goes to the four parameters whose
    // final range is symmetric about 0: this one, gain, dynamics and levelGain.
    harmonics = MakeReal<BandParameter<YPercentParameter>>(0, 0, 1, 0.5);
    // Made without MakeReal, because its constructor takes a fourth argument, and it is given no
    // origin.
    harmonicsSemitones = std::make_unique<BandParameter<YRangedParameter>>(YValueCell<double>(0.0), 0.0, 1.0,
                                                                           YSmallString("{0.2}"));
    dynamics = MakeReal<BandParameter<YDecibelParameter>>(0, -24, 24, 0.5);
    attack = MakeReal<BandParameter<YTimeOffParameter>>(0, 0, 1, 0);
    // NamesBandValue compares typed text with this word, so it must be set for "Auto" to be
    // accepted.
    attack->Member().SetOffText(YString::Static("Auto"));
    release = MakeReal<BandParameter<YTimeOffParameter>>(0, 0, 1, 0);
    release->Member().SetOffText(YString::Static("Auto"));
    rmsLength = MakeReal<BandParameter<YTimeParameter>>(0, 0, 1, 0);
    peakHold = MakeReal<BandParameter<YTimeParameter>>(0, 0, 1, 0);
    threshold = MakeReal<BandParameter<YSquaredGainPlainParameter>>(1, 0, 1, 0);
    levelGain = MakeReal<BandParameter<YDecibelParameter>>(0, -24, 24, 0.5);
    linkChannels = MakeReal<BandParameter<YPercentParameter>>(0, 0, 1, 0);
    detectorDelay = MakeReal<BandParameter<EqLinearTimeParameter>>(1, 0, 1, 0);
    transient = MakeReal<BandParameter<YPercentParameter>>(0, 0, 1, 0);
}

// The members go in reverse order of declaration: Transient first.
EqBandParameters::~EqBandParameters() = default;

YParameter* EqBandParameters::Member(int32_t i) noexcept {
    // This order is the one RegisterParameters follows. A further parameter needs an entry here
    // and in the constructor, Bind and SetOwner, and a larger kCount.
    YParameter* const members[kCount] = {
        enable.get(),        frequency.get(),          gain.get(),      q.get(),         type.get(),
        harmonics.get(),     harmonicsSemitones.get(), dynamics.get(),  attack.get(),    release.get(),
        rmsLength.get(),     peakHold.get(),           threshold.get(), levelGain.get(), linkChannels.get(),
        detectorDelay.get(), transient.get()};
    return i >= 0 && i < kCount ? members[i] : nullptr;
}

void EqBandParameters::Bind(EqBandItem& band) {
    // The item is referred to and not owned: it must outlive the group's use of it, or the group
    // must be bound anew.
    item = &band;
    EqBandDynamics& d = band.dynamics;
    enable->Bind(band.enabled);
    frequency->Bind(band.x, band.xCopy);
    gain->Bind(band.y, band.yCopy);
    q->Bind(band.q, band.qCopy);
    // The width's text depends on the band's type, so this value needs the whole item and not just
    // its field.
    q->Member().item = &band;
    type->Bind(band.type);
    // With no processing copy, value and current value share one field, so a ramp moves the stored
    // setting itself.
    harmonics->Bind(band.harmonicsDepth, band.harmonicsDepth);
    harmonicsSemitones->Bind(band.harmonicsSemitones, band.harmonicsSemitones);
    // The depth's copy lies in the band item, not beside Depth in the dynamics settings.
    dynamics->Bind(d.Depth, band.depthCopy);
    attack->Bind(d.Attack, d.Attack);
    release->Bind(d.Release, d.Release);
    rmsLength->Bind(d.RMSLength, d.RMSLength);
    peakHold->Bind(d.PeakHold, d.PeakHold);
    threshold->Bind(d.Threshold, d.Threshold);
    levelGain->Bind(d.LevelGain, d.LevelGain);
    linkChannels->Bind(d.LinkChannels, d.LinkChannels);
    detectorDelay->Bind(d.DetectorDelay, d.DetectorDelay);
    transient->Bind(d.Transient, d.Transient);
}

void EqBandParameters::SetOwner(EqualizerProcessor* processor) noexcept {
    owner = processor;
    // Each parameter tests its own owner pointer, so setting the group's alone would leave all of
    // them silent.
    enable->owner = processor;
    frequency->owner = processor;
    gain->owner = processor;
    q->owner = processor;
    type->owner = processor;
    harmonics->owner = processor;
    harmonicsSemitones->owner = processor;
    dynamics->owner = processor;
    attack->owner = processor;
    release->owner = processor;
    rmsLength->owner = processor;
    peakHold->owner = processor;
    threshold->owner = processor;
    levelGain->owner = processor;
    linkChannels->owner = processor;
    detectorDelay->owner = processor;
    transient->owner = processor;
}
