#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "kernels/YBiquad.h"
#include "modules/dynamics/EqBandFilter.h"
#include "modules/dynamics/EqDetectorState.h"
#include "modules/dynamics/EqSectionStateList.h"
#include "parameters/envelope/YEnvelopeEvaluator.h"

class EqBandItem;

// One runtime band of the equaliser, built from a band item (or one of its
// harmonic copies): its designed filters, the filter its detector hears
// through and the detector's settings.
// Threads: built off the audio thread into a set that the audio thread takes
// over at a block start; from then on only the audio thread reads it.
class EqBandState {
public:
    EqBandState() = default;
    EqBandState(const EqBandState&) = delete;
    EqBandState& operator=(const EqBandState&) = delete;

    // One filter per channel; otherwise every channel runs filter 0.
    bool perChannel = false;
    std::vector<EqBandFilter> filters;
    // The item's "L" and "R": the band acts on even and on odd channels.
    bool channelEnabled[2] = {true, true};
    int32_t detectorMode = 0;
    int32_t detectorShape = 0;
    EqBandFilter detectorFilter;
    const EqBandItem* owner = nullptr;
    double staticGain = 0.0;
    // Dynamic depth times the detector compensation factors (dB).
    double detectorDepth = 0.0;
    // The dynamic depth itself, the bound of the dynamic gain (dB).
    double depthLimit = 0.0;
    float threshold = 0.0f;
    float levelGainFactor = 1.0f;
    bool levelGainOn = false;
    // The detector hears the rises of its input ("Transient") by this share;
    // the windows that find them run per channel (EqDetectorState).
    static constexpr double kTransientTime = 0.01;
    bool transientOn = false;
    float transientAmount = 0.0f;
    double linkAmount = 1.0;
    int32_t detectorDelay = 0;
    std::vector<std::vector<float>> linkGrid;
    bool linkGridOn = false;
    // Processed as a plain filter without detector.
    bool plainFilter = false;
    bool inputMeasurement = false;
    bool sideChain = false;
    bool dynamicsActive = false;
    bool sideChainHighPassOn = false;
    bool sideChainLowPassOn = false;
    YBiquad sideChainHighPass;
    YBiquad sideChainLowPass;
    bool gainShapeOn = false;
    YEnvelopeEvaluator gainShape;

    // Running data per channel, sized when the state is built so that the
    // block never allocates: the section states of the channel's filter and,
    // for a dynamic state, the detection state. A take-over carries the
    // running values of the state it replaces.
    std::vector<EqSectionStateList> channelSections;
    std::vector<std::unique_ptr<EqDetectorState>> channelDetectors;
};

class DynamicsProcessorBase;
class EqBandStateSet;

// The running gains a rebuild designs its dynamic bands with: dB per band
// state (in build order) and channel, as the blocks last reported them.
using EqDesignGains = std::vector<std::vector<double>>;

// Builds the states of a band item and its harmonic copies into the set;
// true when the item's dynamics are in use. With gains, a dynamic state is
// designed with its running gain (the state at the same place of the last
// build) instead of its static gain; gains grown for a state beyond them
// restart at 0 dB. Off the audio thread.
bool SetupBandItem(DynamicsProcessorBase& processor, EqBandStateSet& set, const EqBandItem& item,
                   float gainScale, EqDesignGains* gains = nullptr);
// One plain filter that passes what the item's band changes (listening).
void SetupListenBandState(EqBandState& state, const EqBandItem& item, double gain, double frequency,
                          double sampleRate, double q, double shape);
// One plain filter without detector (the single-filter mode).
void SetupSimpleBandState(EqBandState& state, bool sideChain, int32_t kind, double gain, double frequency,
                          double sampleRate, double q, double shape, double order);
// Builds every band state of the processor's items into the set: the single
// filter, the listened item alone, or every enabled item that is not muted
// while the gain scale is above 0; then sizes the gain arrays, which start
// from the design gains. Off the audio thread; the set must not be the one
// the audio thread runs.
void BuildBandStates(DynamicsProcessorBase& processor, EqBandStateSet& set, EqDesignGains* gains = nullptr);
