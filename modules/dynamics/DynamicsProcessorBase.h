#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "dsp/YGraphAreas.h"
#include "dsp/YGraphPointList.h"
#include "dsp/YHarmonics.h"
#include "dsp/YLevelFollower.h"
#include "kernels/YBiquad.h"
#include "modules/dynamics/EqBandItem.h"
#include "modules/dynamics/EqBandParameterSet.h"
#include "modules/dynamics/EqBandState.h"
#include "modules/dynamics/EqBandStateSet.h"
#include "modules/dynamics/EqChannelState.h"
#include "modules/dynamics/EqListenState.h"
#include "runtime/YEvent.h"

class DynamicsProcessorBase;
class EqBandDisplay;
class YChoiceParameter;
class YLock;
class YRangedParameter;

// The argument of the equaliser's change event.
struct DynamicsProcessorEvent {
    YPendingEventQueue* postedTo = nullptr;
    DynamicsProcessorBase* processor = nullptr;
};

// The engine's band equaliser with dynamic bands: its band items (the points
// of its band graph), the band states built from them, the cut cascades, the
// listen and selection state and what the editor's graphs read.
// Threads: bands, parameters, settings and Prepare on the UI thread (the
// plug-in's locks held for Prepare and loads); band states are built off the
// audio thread into a pending set which the audio thread takes over at a
// block start, trying the ramp lock only; ResetDisplays on the UI thread.
class DynamicsProcessorBase : public YEventReceiver {
public:
    static constexpr int32_t kCascadeSize = 10;
    static constexpr double kMinFrequencyLog = kEqMinFrequencyLog;
    static constexpr double kMaxFrequencyLog = kEqMaxFrequencyLog;
    static constexpr double kMinGain = -24.0;
    static constexpr double kMaxGain = 24.0;

    // A time graph of the editor that the block feeds for the selected band.
    class BandTimeGraph {
    public:
        virtual ~BandTimeGraph() = default;
        // Audio thread; never allocates.
        virtual void FeedValue(int32_t channel, float value, int32_t samples) noexcept = 0;
        virtual void FeedSecondValue(int32_t channel, float value, int32_t samples) noexcept = 0;
        virtual void SetSampleRate(double rate) = 0;
    };

    DynamicsProcessorBase();
    ~DynamicsProcessorBase() override;
    DynamicsProcessorBase(const DynamicsProcessorBase&) = delete;
    DynamicsProcessorBase& operator=(const DynamicsProcessorBase&) = delete;

    // Stores the channel count and rate, resizes every band's link grid to
    // the channel count (at least 2), refreshes the items' processing copies
    // and marks an update pending. UI thread, no block running.
    virtual void Prepare(int32_t channelCount, double rate);
    // Rebuilds the cut cascades and the band states. Never on the audio thread.
    virtual void Update();
    // Zeroes a channel's band section states and cascade states.
    virtual void ClearChannelFilters(EqChannelState& channel);
    // UI thread: refreshes the displays after a rebuild.
    virtual void ResetDisplays();
    // Clears a channel's filter states and sizes and resets its detector
    // states for the band-state count. Never on the audio thread.
    virtual void ResetChannel(EqChannelState& channel);
    // Sizes a channel's detector states for the band-state count and
    // configures them from their bands' followers. Never on the audio thread.
    virtual void ConfigureChannel(EqChannelState& channel);

    int32_t BandCount() const noexcept { return bandCount; }
    EqBandItem& Band(int32_t i) noexcept { return *bandItems[size_t(i)]; }
    int32_t BandItemCount() const noexcept { return int32_t(bandItems.size()); }
    double SampleRate() const noexcept { return sampleRate; }
    int32_t Channels() const noexcept { return channels; }

    // Band items, owned; bandGraph.points holds the same items.
    int32_t bandCount = 0;
    std::vector<std::unique_ptr<EqBandItem>> bandItems;
    YGraphPointList bandGraph;
    // The band states the audio thread runs, and the set a rebuild fills.
    EqBandStateSet bandStates;
    EqBandStateSet pendingStates;
    // Set when pendingStates is complete; the block start takes it over.
    std::atomic<bool> pendingReady{false};
    // Held while a finished set becomes pendingStates; the audio thread only
    // tries it. rebuildLock keeps two builders apart; buildingStates is the
    // set a rebuild fills.
    std::mutex buildLock;
    std::mutex rebuildLock;
    EqBandStateSet buildingStates;
    // The running gains (dB per state and channel) a rebuild designs its
    // dynamic bands with, copied from the running set; the rebuild's own.
    std::vector<std::vector<double>> designGains;

    // The cut filters' parameters (log10 of Hz; slope choice), set by the
    // engine's parameter set-up; null when the equaliser has none.
    YRangedParameter* highPassFrequency = nullptr;
    YChoiceParameter* highPassType = nullptr;
    YRangedParameter* lowPassFrequency = nullptr;
    YChoiceParameter* lowPassType = nullptr;

    // Listening, the single-filter mode and the selected band item.
    EqListenState listenState;

    // What the editor shows of the bands: the points to drag, and the
    // response of channel 0 and of channel 1. The editor makes them
    // (DynamicsEqualizerGraphs) and hands them in; null without an editor.
    EqBandDisplay* pointGraph = nullptr;
    EqBandDisplay* responseGraphs[2] = {nullptr, nullptr};

    // Set once a block has reported the running gains; cleared at set-up.
    std::atomic<bool> gainsReported{false};
    EqBandParameterSet bandParameters;
    // The display areas of the second graph ("Areas").
    YGraphAreas areas;
    BandTimeGraph* bandLevelGraph = nullptr;
    BandTimeGraph* bandGainGraph = nullptr;
    int32_t graphChannelOffset = 0;
    int32_t graphChannelCount = 0;
    // Float scratch of the side-chain band-pass, sized off the audio thread.
    std::vector<float> scratch;
    double sampleRate = 0.0;
    int32_t channels = 1;
    // Raised by Prepare, the engine's update and band edits.
    std::atomic<bool> updatePending{false};
    bool displayRefresh = false;
    // Posted after every rebuild; handlers follow the band settings.
    YEvent<DynamicsProcessorEvent> changed;
    // The owning plug-in's ramp lock; null: no locking.
    YLock* rampLock = nullptr;
    // Gain scale of every band (the dry/wet amount) and the frequency factor.
    float dryWetAmount = 1.0f;
    double frequencyFactor = 1.0;

    // Designs the set's cut cascades from their parameters: none while a
    // band is listened to or in the single-filter mode. Off the audio thread.
    void BuildCascades(EqBandStateSet& set) const;

protected:
    double lastDisplayRate = 0.0;
};
