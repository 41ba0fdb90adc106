/*
 * Sets up an envelope modulator's parameters and joins them to the envelope processor they drive.
 * The parameter set is built with no envelope, so nothing is marked changed or committed until
 * SetEnvelope hands every parameter the same hook. From then on, setting a parameter marks that
 * hook and synchronising one commits its pending settings. The preset operations pass through the
 * hook's virtual functions, with one settings routine serving both directions.
 */
#include "parameters/YADSRParameter.h"

#include "parameters/YValue.h"

namespace YADSRParameterDetail {

// Steps of the envelope's 0..1 values.
constexpr double kFineStep = 0.00025;
constexpr double kLargestStep = 0.0025;
// Steps of the tremolo rate (log10 of Hz).
constexpr double kRateFineStep = 0.00075;
// Both rate steps are the same fraction of their range as the unit steps: 0.0075 of a log10 span
// of 3 is 1/400, like 0.0025 of 1. Being logarithmic, a step scales the frequency: 440 Hz goes to
// about 447.7 Hz.
constexpr double kRateLargestStep = 0.0075;

// The steps of the 0..1 values.
template <typename Parameter> void SetUnitSteps(Parameter& parameter) {
    parameter.Member().SetIncrements(kFineStep, kLargestStep);
}

} // namespace YADSRParameterDetail

// --- YADSRHook ---

bool YADSRHook::SavePreset(YXMLItem& item) {
    const bool saved = SaveClientPreset(item);
    // A failed client save leaves the item without envelope settings.
    if (saved) {
        YXMLStore store;
        store.flags = YXMLStore::kWriting;
        store.item = &item;
        StoreSettings(store);
    }
    return saved;
}

bool YADSRHook::LoadPreset(YXMLItem& item) {
    YXMLStore store;
    store.item = &item;
    // The store isn't marked as writing here, which is what tells this call from the one in
    // SavePreset.
    StoreSettings(store);
    return true;
}

// --- YLogFrequencyParameter ---

YLogFrequencyParameter::YLogFrequencyParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameterOf(std::make_unique<YLogFrequencyValue>(source, min, max)) {}

// The header declares these three extern, so their code must be instantiated here or users fail to
// link.
template class YEnvelopeParameterOf<YRangedParameter>;
template class YEnvelopeParameterOf<YGainParameter>;
template class YEnvelopeParameterOf<YLogFrequencyParameter>;

// --- YEnvelopeSpareSet ---

YEnvelopeSpareSet::YEnvelopeSpareSet() {
    for (YEnvelopeParameter& parameter : parameters) YADSRParameterDetail::SetUnitSteps(parameter);
}

// --- YEnvelopeParameterSet ---

YEnvelopeParameterSet::YEnvelopeParameterSet(YEventReceiver* owner)
    : delay(YValueCell<double>(0.0), 0.0, 1.0, YSmallString()),
      attack(YValueCell<double>(0.0), 0.0, 1.0, YSmallString()),
      hold(YValueCell<double>(0.0), 0.0, 1.0, YSmallString()),
      decay(YValueCell<double>(0.0), 0.0, 1.0, YSmallString()),
      release(YValueCell<double>(0.0), 0.0, 1.0, YSmallString()),
      tremoloFadeIn(YValueCell<double>(0.0), 0.0, 1.0, YSmallString()),
      sustain(YValueCell<double>(1.0), 0.0, 1.0), holdLevel(YValueCell<double>(1.0), 0.0, 1.0),
      smoothing(YValueCell<double>(0.0), 0.0, 1.0, YSmallString()),
      tremolo(YValueCell<double>(0.0), 0.0, 1.0, YSmallString()),
      attackShape(YValueCell<double>(0.0), 0.0, 1.0, YSmallString()),
      decayShape(YValueCell<double>(0.0), 0.0, 1.0, YSmallString()),
      releaseShape(YValueCell<double>(0.0), 0.0, 1.0, YSmallString()),
      tremoloRate(YValueCell<double>(kTremoloRateDefault), kTremoloRateMin, kTremoloRateMax), owner(owner) {
    using YADSRParameterDetail::SetUnitSteps;
    SetUnitSteps(delay);
    SetUnitSteps(attack);
    SetUnitSteps(hold);
    SetUnitSteps(decay);
    SetUnitSteps(release);
    SetUnitSteps(tremoloFadeIn);
    SetUnitSteps(sustain);
    SetUnitSteps(holdLevel);
    SetUnitSteps(smoothing);
    SetUnitSteps(tremolo);
    SetUnitSteps(attackShape);
    SetUnitSteps(decayShape);
    SetUnitSteps(releaseShape);
    tremoloRate.Member().SetIncrements(YADSRParameterDetail::kRateFineStep,
                                       YADSRParameterDetail::kRateLargestStep);
    // From the initial 0 this gives 0x01: full envelope on, spares not registered.
    flags = uint8_t((flags | kFullEnvelope) & ~kSpareParameters);
}

// Null detaches the parameters, which then neither mark nor commit. The hook isn't owned, so
// detach before it is destroyed if the parameters live on. A parameter added to the set needs a
// line here too.
void YEnvelopeParameterSet::SetEnvelope(YADSRHook* envelope) noexcept {
    delay.SetEnvelope(envelope);
    attack.SetEnvelope(envelope);
    hold.SetEnvelope(envelope);
    decay.SetEnvelope(envelope);
    release.SetEnvelope(envelope);
    tremoloFadeIn.SetEnvelope(envelope);
    sustain.SetEnvelope(envelope);
    holdLevel.SetEnvelope(envelope);
    smoothing.SetEnvelope(envelope);
    tremolo.SetEnvelope(envelope);
    attackShape.SetEnvelope(envelope);
    decayShape.SetEnvelope(envelope);
    releaseShape.SetEnvelope(envelope);
    tremoloRate.SetEnvelope(envelope);
    for (YEnvelopeParameter& parameter : spares.parameters) parameter.SetEnvelope(envelope);
}
