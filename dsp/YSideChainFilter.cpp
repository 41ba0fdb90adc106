/*
 * Runs a side-chain signal through a row of optional stages, each switched by a public setting or
 * by a flag derived from one. Initialize builds the equaliser's bands and parameters, Prepare
 * turns settings and rate into coefficients, and Reset readies the state of a channel; Process
 * then reads all of these. Store only moves settings, so after a load the cut filters need Prepare
 * or SetSampleRate and the equaliser needs UpdateEq. Edits of band parameters arrive through
 * OnBandsChanged and lead to the same UpdateEq.
 */
#include "dsp/YSideChainFilter.h"
#include "dsp/YBiquadDesign.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/YAttributeStore.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "kernels/VecIIR.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YStore.h"

namespace YSideChainFilterDetail {

// The equaliser's element, written with the switch on or off.
constexpr char kEqElement[] = "SideChainEq";

struct Design {
    int32_t type;
    // The frequency is kept as log10 of Hz: 3.137128 is about 1371 Hz.
    double log10f, q, gain;
};

// The psychoacoustic weighting bands.
constexpr Design kPsychoBands[4] = {{YBiquad::kHighPass, 1.973123, 0.273167, 0.0},
                                    {YBiquad::kLowShelf, 1.347759, 0.457839, -17.494531},
                                    {YBiquad::kPeak, 3.137128, 2.248291, -3.0},
                                    {YBiquad::kHighShelf, 3.805944, 0.41, 13.152}};

// The quadrature all-pass pair, chain A then chain B per row, designed at
// a fixed rate whatever the actual one.
constexpr double kQuadratureRate = 44100.0;
// Each chain has a frequency in Hz followed by its Q.
constexpr double kQuadrature[4][4] = {{11629.519168, 0.089854, 14284.124297, 0.186869},
                                      {13678.52373, 0.282245, 16529.744963, 0.106929},
                                      {10391.091572, 0.365443, 15265.468762, 0.432385},
                                      {72.411621, 0.289566, 222.787805, 0.342432}};

constexpr double kKWeightingScale = 1.0049859725991726;
// Samples per pass of the three-phase stage; its two float buffers take 8 KB of stack at this
// size.
constexpr int32_t kChunk = 1024;

// A stored real held to low..high; a value that is not finite reads the default.
void StoreHeld(YXMLStore& store, const char* key, double& value, double defaultValue, double low,
               double high) {
    YAttributeStore::Real(store, key, value, defaultValue);
    // Only values read are held: a stored SideChainMinF of 5 loads as 20, while writing puts out
    // the field as it is.
    if (!store.IsWriting()) value = std::clamp(value, low, high);
}

// A cut filter's frequency (log10 of Hz) and type keyword.
void StoreCut(YXMLStore& store, const char* frequencyKey, const char* typeKey, YRangedParameter& frequency,
              YChoiceParameter& type, double defaultLog, bool highPass) {
    using namespace YAttributeStore;
    // Starting from the current value lets the same Real call serve both directions; when writing,
    // the parameter itself is not touched.
    double value = frequency.Member().GetValue();
    Real(store, frequencyKey, value, defaultLog);
    if (store.IsWriting()) {
        const int32_t index = type.GetIndex();
        // The type is written as its keyword, not as its index, and looked up by name again when
        // read.
        Set(*store.item, typeKey,
            TextValue(YString::Static(highPass ? YEqCutFilters::HighPassTypeName(index)
                                               : YEqCutFilters::LowPassTypeName(index))));
        return;
    }
    frequency.Member().SetValue(value);
    // The store may hold any number, so the value is brought into the parameter's range right
    // after it is set.
    frequency.Member().Clamp();
    const YVariant* text = Find(*store.item, typeKey);
    int32_t index = -1;
    if (text) {
        const YString name = text->GetString();
        index = highPass ? YEqCutFilters::FindHighPassType(name) : YEqCutFilters::FindLowPassType(name);
    }
    // A missing or unknown keyword selects step 2, the same type that RestoreEqDefaults chooses.
    type.Member().SelectStep(index < 0 ? 2 : index);
}

} // namespace YSideChainFilterDetail

using namespace YSideChainFilterDetail;

YSideChainFilter::YSideChainFilter() {
    SetDefaults();
}

YSideChainFilter::~YSideChainFilter() {
    // The band change is posted: the GUI tick may be rebuilding the
    // equaliser here while a host's load deletes the owner on its own thread.
    DisconnectAllAndWait();
}

// Store repeats these values as its fallbacks for absent attributes, so a change here has to be
// made there too. Coefficients and active flags stay as they are until the next design.
void YSideChainFilter::SetDefaults() {
    enabledSideChain = false;
    sideChainMinF = 20.0;
    sideChainMaxF = 20000.0;
    sideChainResonance = 0.7071067811865476;
    sideChainMaxQ = 0.5;
    sideChainGain = 1.0;
    psychoAcousticPrefiltering = false;
    itu1770Prefiltering = false;
    threePhaseFiltering = false;
    sideChainEqEnabled = false;
}

void YSideChainFilter::Initialize(void* newOwner) {
    SetDefaults();
    owner = newOwner;
    eq.SetBandCountValue(6);
    // With the switch off, BuildBandSections ends a harmonic series at half the sample rate
    // instead of folding it back to low frequencies.
    eq.parallelSwitch = false;
    eq.BandParameters().Build(eq, YString());
    eq.CutFilters().CreateParameters();
    eq.SetBandCount(false);
    // Connected once the bands and cut filters exist, because the handler goes on to rebuild the
    // filters from them.
    eq.BandParameters().onChange.ConnectMethod(this, &YSideChainFilter::OnBandsChanged);
    // At rate 0 the checks in DesignUserFilters turn down every positive frequency, so neither cut
    // filter is switched on before a real rate arrives.
    sampleRate = 0.0;
}

void YSideChainFilter::OnBandsChanged(YFilterBandParametersEvent*) {
    if (eq.BandParameters().TakeChanged()) UpdateEq();
}

// Changes settings only; the sections still follow the old ones until UpdateEq runs. A cut filter
// parameter that does not exist is skipped.
void YSideChainFilter::RestoreEqDefaults() {
    eq.SetBandCount(true);
    eq.AreasGraph().Reset();
    eq.autoListen = false;
    YEqCutFilters& cut = eq.CutFilters();
    if (YRangedParameter* f = cut.HighPassFrequency()) f->Member().SetValue(kEqMinFrequencyLog);
    if (YRangedParameter* f = cut.LowPassFrequency()) f->Member().SetValue(kEqMaxFrequencyLog);
    if (YChoiceParameter* t = cut.HighPassType()) t->Member().SelectStep(2);
    if (YChoiceParameter* t = cut.LowPassType()) t->Member().SelectStep(2);
}

void YSideChainFilter::StoreEq(YXMLStore& store) {
    const bool writing = store.IsWriting();
    if (!writing) {
        eq.SetBandCount(true);
        // Bands start switched off, so one that the load leaves alone does not keep sounding from
        // the previous setup.
        for (int32_t i = 0; i < eq.BandRecordCount(); i++) eq.Band(i).enabled = false;
    }
    YXMLStore graph = MakeSubStore(store, store.item->GetOrAddSubItem(YString::Static("Graph")));
    eq.BandList().Store(graph);
    YXMLStore areas = MakeSubStore(store, store.item->GetOrAddSubItem(YString::Static("Areas")));
    eq.AreasGraph().Store(areas);
    eq.SetBandCount(false);
    YAttributeStore::Bool(store, "AutoListenEnabled", eq.autoListen, false);
    YEqCutFilters& cut = eq.CutFilters();
    if (cut.HighPassFrequency() && cut.HighPassType())
        StoreCut(store, "HighPassF", "HighPassType", *cut.HighPassFrequency(), *cut.HighPassType(),
                 kEqMinFrequencyLog, true);
    if (cut.LowPassFrequency() && cut.LowPassType())
        StoreCut(store, "LowPassF", "LowPassType", *cut.LowPassFrequency(), *cut.LowPassType(),
                 kEqMaxFrequencyLog, false);
    // BuildBandSections works from appliedX, appliedY and appliedWidth, so the loaded values have
    // to be taken over before the next UpdateEq.
    if (!writing)
        for (int32_t i = 0; i < eq.BandRecordCount(); i++) eq.Band(i).TakeOverAppliedValues();
}

// With withFilters false the five filter settings are neither written nor read and keep their
// present values.
void YSideChainFilter::Store(YXMLStore& store, bool withFilters) {
    YAttributeStore::Bool(store, "EnabledSideChain", enabledSideChain, false);
    if (withFilters) {
        StoreHeld(store, "SideChainMinF", sideChainMinF, 20.0, 20.0, 20000.0);
        StoreHeld(store, "SideChainMaxF", sideChainMaxF, 20000.0, 20.0, 20000.0);
        StoreHeld(store, "SideChainResonance", sideChainResonance, 0.7071067811865476, 0.01, 100.0);
        StoreHeld(store, "SideChainMaxQ", sideChainMaxQ, 0.5, 0.01, 100.0);
        StoreHeld(store, "SideChainGain", sideChainGain, 1.0, 0.0, 1000.0);
    }
    YAttributeStore::Bool(store, "DynamicsPsychoAcousticPrefiltering", psychoAcousticPrefiltering, false);
    YAttributeStore::Bool(store, "DynamicsPsychoAcousticPrefilteringITU1770", itu1770Prefiltering, false);
    YAttributeStore::Bool(store, "ThreePhaseFiltering", threePhaseFiltering, false);
    YAttributeStore::Bool(store, "SideChainEqEnabled", sideChainEqEnabled, false);

    const YString eqName = YString::Static(kEqElement);
    if (!store.IsWriting()) {
        // Saved with the switch off, the bands are still there to load.
        if (YXMLItem* item = store.item->FindSubItem(eqName)) {
            YXMLStore sub = MakeSubStore(store, *item);
            StoreEq(sub);
        } else {
            RestoreEqDefaults();
        }
        return;
    }
    YXMLItem& item = store.item->GetOrAddSubItem(eqName);
    // The item may remain from an earlier save, so it is emptied first; old entries would
    // otherwise survive and also upset the text comparison below.
    item.ClearAttributes(false);
    item.ClearSubItems();
    YXMLStore sub = MakeSubStore(store, item);
    StoreEq(sub);
    if (sideChainEqEnabled) return;
    // Switched off: written only when it differs from a default equaliser.
    if (DefaultEqText(sub.flags) == YXMLDocument::SaveToBase64Text(item)) item.Delete();
}

// Builds a default filter and writes it with StoreEq rather than Store, which would call back into
// this method. The first call makes both texts, whichever one it asks for, and the returned
// reference stays valid until the process ends.
const YString& YSideChainFilter::DefaultEqText(uint8_t flags) {
    auto make = [](uint8_t storeFlags) {
        YSideChainFilter reference;
        reference.Initialize(nullptr);
        YXMLItem item(YString::Static(kEqElement));
        YXMLStore store{storeFlags, &item};
        reference.StoreEq(store);
        // Never destroyed, as the library's other globals: a host may save late.
        return new YString(YXMLDocument::SaveToBase64Text(item));
    };
    static const YString* const plain = make(YXMLStore::kWriting);
    static const YString* const shortKeys = make(YXMLStore::kWriting | YXMLStore::kShortKeys);
    return *(flags & YXMLStore::kShortKeys ? shortKeys : plain);
}

void YSideChainFilter::DesignUserFilters() {
    lowPassActive = false;
    highPassActive = false;
    if (!enabledSideChain) return;
    // A limit within 1 Hz of 20000 counts as off, and so does one above 0.499 of the rate: 18000
    // Hz is skipped at a rate of 32000, where the bound is 15968, but designed at 48000.
    if (std::fabs(sideChainMaxF - 20000.0) >= 1.0 && sideChainMaxF <= 0.499 * sampleRate) {
        lowPassActive = true;
        YBiquadDesign::Design(lowPass, YBiquad::kLowPass, 0.0, sideChainMaxF, sampleRate, sideChainResonance);
    }
    if (std::fabs(20.0 - sideChainMinF) >= 1.0 && sideChainMinF <= 0.499 * sampleRate) {
        highPassActive = true;
        // The low-pass takes its Q from sideChainResonance, the high-pass from sideChainMaxQ.
        YBiquadDesign::Design(highPass, YBiquad::kHighPass, 0.0, sideChainMinF, sampleRate, sideChainMaxQ);
    }
}

void YSideChainFilter::Prepare(double rate) {
    sampleRate = rate;
    // Written as a negation so that a rate that is not a number is turned away too. The earlier
    // coefficients then remain in place.
    if (!(rate >= 1.0)) return;
    for (size_t i = 0; i < psychoBands.size(); i++) {
        const Design& d = kPsychoBands[i];
        const double f = std::pow(10.0, d.log10f);
        if (f > rate / 2.0)
            psychoBands[i].SetPassThrough();
        else
            YBiquadDesign::Design(psychoBands[i], d.type, d.gain, f, rate, d.q);
    }
    YBiquadDesign::Design(ituSections[0], YBiquad::kHighShelf, 4.0, 1501.5, rate, 0.7072);
    YBiquadDesign::Design(ituSections[1], YBiquad::kHighPass, 0.0, 38.05, rate, 0.5);
    // Scaling the three feed-forward coefficients raises the section's gain by about 0.04 dB and
    // leaves its poles alone.
    ituSections[1].b0 *= kKWeightingScale;
    ituSections[1].b1 *= kKWeightingScale;
    ituSections[1].b2 *= kKWeightingScale;
    for (size_t row = 0; row < 4; row++) {
        // The chains are interleaved: row 1 fills sections 2 (chain A) and 3 (chain B). Process
        // relies on this even and odd split.
        YBiquadDesign::Design(quadraturePair[2 * row], YBiquad::kAllPass, 0.0, kQuadrature[row][0],
                              kQuadratureRate, kQuadrature[row][1]);
        YBiquadDesign::Design(quadraturePair[2 * row + 1], YBiquad::kAllPass, 0.0, kQuadrature[row][2],
                              kQuadratureRate, kQuadrature[row][3]);
    }
    // Set up for one channel only: all channels share this design, each with its own state, and
    // Process passes channel 0 for every one of them.
    eq.Setup(1, rate);
    DesignUserFilters();
}

void YSideChainFilter::SetSampleRate(double rate) {
    sampleRate = rate;
    DesignUserFilters();
}

void YSideChainFilter::Reset(YSideChainChannelState& state) {
    state.lowPass = YBiquadState{};
    state.highPass = YBiquadState{};
    state.psycho.fill(YBiquadState{});
    state.itu.fill(YBiquadState{});
    state.quadrature.fill(YBiquadState{});
    // Sized for the largest section count the present bands can reach, with at least one band
    // assumed. A state that is large enough is kept and only reset, so repeated resets do not
    // allocate again.
    const size_t needed = size_t(std::max(eq.BandCount(), 1) * YFilterBandGraph::kMaxSectionsPerBand);
    if (!state.eq || state.eq->sections.size() < needed) state.eq = eq.CreateChannelState();
    eq.ResetState(*state.eq);
}

void YSideChainFilter::UpdateEq() {
    eq.UpdateFilters();
}

// source starts at input and moves to output after the first stage that runs, so that stage
// carries the signal across and the later ones work in place. If no stage ran, the gain step at
// the end does the copying.
void YSideChainFilter::Process(YSideChainChannelState& state, const float* input, float* output,
                               int32_t length, bool allowThreePhase) noexcept {
    if (length <= 0) return;
    const float* source = input;
    if (psychoAcousticPrefiltering) {
        VecIIRCascade(psychoBands.data(), state.psycho.data(), 4, source, output, length, false);
        source = output;
        YFilterBandGraph::RecoverStates(state.psycho.data(), 4, output, length);
    }
    if (itu1770Prefiltering) {
        VecIIRCascade(ituSections.data(), state.itu.data(), 2, source, output, length, false);
        source = output;
        YFilterBandGraph::RecoverStates(state.itu.data(), 2, output, length);
    }
    if (lowPassActive) {
        VecBiquadStage(&lowPass, &state.lowPass, source, output, length);
        source = output;
        YFilterBandGraph::RecoverStates(&state.lowPass, 1, output, length);
    }
    if (highPassActive) {
        VecBiquadStage(&highPass, &state.highPass, source, output, length);
        source = output;
        YFilterBandGraph::RecoverStates(&state.highPass, 1, output, length);
    }
    if (sideChainEqEnabled && state.eq) {
        eq.ProcessChannel(0, *state.eq, source, output, length);
        source = output;
    }
    if (allowThreePhase && threePhaseFiltering) {
        // Worked in chunks, so the scratch stays on the stack for any length.
        constexpr float h = 0.70710677f;
        float a[kChunk], b[kChunk];
        // The quadrature states carry over from chunk to chunk, so the split does not alter the
        // result. A length of 2500 runs as 1024, 1024 and 452.
        for (int32_t done = 0; done < length; done += kChunk) {
            const int32_t n = std::min(kChunk, length - done);
            const float* chunk = source + done;
            // Both chains read the same chunk, which may lie in output, so their first sections
            // write to the scratch buffers and output is touched only after the last section.
            VecBiquadStage(&quadraturePair[1], &state.quadrature[1], chunk, b, n);
            VecBiquadStage(&quadraturePair[0], &state.quadrature[0], chunk, a, n);
            for (size_t s = 1; s < 4; s++) {
                VecBiquadStage(&quadraturePair[2 * s + 1], &state.quadrature[2 * s + 1], b, b, n);
                VecBiquadStage(&quadraturePair[2 * s], &state.quadrature[2 * s], a, a, n);
            }
            float* out = output + done;
            for (int32_t i = 0; i < n; i++) {
                // Sums the sizes of the pair (a, b) along four axes 45 degrees apart, which nearly
                // gives its length without a square root. For length 1 the result stays between
                // about 0.854, as for (1, 0), and 0.924.
                const float ha = h * a[i], hb = h * b[i];
                out[i] = 0.35355338f *
                         (std::fabs(ha + hb) + std::fabs(ha - hb) + std::fabs(a[i]) + std::fabs(b[i]));
            }
            YFilterBandGraph::RecoverStates(state.quadrature.data(), 8, out, n);
        }
        source = output;
    }
    if (std::fabs(sideChainGain - 1.0) < 1e-10) {
        // Here source differs from output only when every stage was off. memmove also copes with
        // blocks that partly overlap.
        if (source != output) std::memmove(output, source, sizeof(float) * size_t(length));
        return;
    }
    const float gain = float(sideChainGain);
    for (int32_t i = 0; i < length; i++) output[i] = source[i] * gain;
}
