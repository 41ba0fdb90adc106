#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/YEqCutFilters.h"
#include "dsp/YFilterBandParameters.h"
#include "dsp/YFilterSectionList.h"
#include "dsp/YGraphAreas.h"
#include "dsp/YGraphPointList.h"
#include "dsp/YHarmonics.h"
#include "kernels/YBiquad.h"
#include "runtime/YEvent.h"

class YFilterBandGraph;
class YLock;

// The argument of the equaliser's display-changed event.
struct YFilterBandGraphEvent {
    YPendingEventQueue* postedTo = nullptr;
    YFilterBandGraph* graph = nullptr;
};

// Processing state of one channel of an equaliser: one state per filter
// section (room for every section the bands can build, sized when created)
// and the states of the high-pass and low-pass cascades.
struct YEqChannelState {
    std::vector<YBiquadState> sections;
    std::array<YBiquadState, 10> highPass{};
    std::array<YBiquadState, 10> lowPass{};
};

// The band equaliser: its bands, its cut filters (YEqCutFilters), the
// section list built from the bands, and the listen modes used while the
// user edits. The owner sets it up for a rate, asks it to rebuild its filters
// when a band, a cut filter or a listen mode changes, and runs it per channel.
// The display objects of the equaliser editor (scales, response, listen and
// marker graphs, marker images) belong to the GUI and are not held here.
// Threads: bands, parameters, Setup and UpdateFilters on the set-up and edit
// paths, under Lock (exclusive) when the owner gave one; ProcessChannel on
// the audio thread, which only ever tries Lock (shared). RefreshDisplay on
// the UI thread.
class YFilterBandGraph : public YEventReceiver {
public:
    // Sections one band can build: its order (0..15) plus one, the harmonic
    // series (16 copies) plus the fundamental, or a listen section more.
    static constexpr int32_t kMaxSectionsPerBand = 17;

    YFilterBandGraph();
    ~YFilterBandGraph() override;

    // Stores the rate and channel count, lets every band take over its
    // current values and rebuilds the filters (a rebuild left to a paint
    // would never come without an editor).
    virtual void Setup(int32_t newChannels, double newSampleRate);
    // Designs the cut cascades (none while a listen mode holds), then posts
    // OnDisplayChanged unless on the audio thread.
    virtual void UpdateFilters();
    // Zeroes every section and cascade state of the channel.
    virtual void ResetState(YEqChannelState& state);
    // True once after each filter update: the bound control must repaint.
    // The equaliser display (gui/graph) asks it on every display notice and
    // invalidates its control, so the notices of one update repaint once.
    virtual bool RefreshDisplay();

    // Creates or removes bands until there are BandCount, gives them the
    // defaults (with force, or when the count changed) and takes over their
    // applied values; the parameters stay bound to the band records.
    void SetBandCount(bool force);
    // A channel state with room for every section the bands can build.
    std::unique_ptr<YEqChannelState> CreateChannelState() const;
    // Runs the sections of the channel (channel % 2 picks the Left or Right
    // switch), then the cut cascades; in may be out. When Lock is busy the
    // input passes unchanged for this block. A section state gone non-finite
    // is reset and the block silenced. Audio thread; never allocates.
    void ProcessChannel(int32_t channel, YEqChannelState& state, const float* in, float* out,
                        int32_t count) noexcept;

    int32_t BandCount() const noexcept { return bandCount; }
    void SetBandCountValue(int32_t count) noexcept { bandCount = count; }
    YHarmonics& Band(int32_t i) noexcept { return *bands[size_t(i)]; }
    int32_t BandRecordCount() const noexcept { return int32_t(bands.size()); }
    // The bands as a point list for the "Graph" store.
    YGraphPointList& BandList() noexcept { return bandList; }
    YGraphAreas& AreasGraph() noexcept { return areasGraph; }
    YFilterBandParameters& BandParameters() noexcept { return bandParameters; }
    const YFilterSection& Section(int32_t i) const noexcept { return sections[i]; }
    int32_t SectionCount() const noexcept { return sectionCount; }
    double SampleRate() const noexcept { return sampleRate; }
    int32_t Channels() const noexcept { return channels; }

    // The high-pass and low-pass cascades with their parameters (created by
    // the owner through CreateParameters).
    YEqCutFilters& CutFilters() noexcept { return cutFilters; }
    const YEqCutFilters& CutFilters() const noexcept { return cutFilters; }

    // Resets the states that went non-finite and then silences the block;
    // true when it did. Audio thread.
    static bool RecoverStates(YBiquadState* states, int32_t count, float* out, int32_t length) noexcept;

    YEvent<YFilterBandGraphEvent> onDisplayChanged;

    bool parallelSwitch = false;
    int32_t parallelMode = 0;
    bool autoListen = false;
    bool temporaryListen = false;
    int32_t listenedBand = -1;
    bool frequencyListen = false;
    double listenFrequency = 1000.0;
    double listenWidth = kEqDefaultWidth;
    double frequencyFactor = 1.0;
    // The owner's processing lock; null: no locking.
    YLock* lock = nullptr;
    float gainScale = 1.0f;
    float gainCurve = 0.0f;
    bool channelTracking = true;
    bool channelSpecific = false;
    // Set by Setup; a response graph's paint may run the update it asks for.
    bool needsUpdate = false;

protected:
    // Designs the cut cascades (none while listening); the caller holds Lock.
    void UpdateCascades();
    void PostDisplayChanged();
    // True while a band or frequency listen mode holds.
    bool Listening() const noexcept;

    int32_t bandCount = 0;
    std::vector<std::unique_ptr<YHarmonics>> bands;
    YGraphPointList bandList;
    YGraphAreas areasGraph;
    double sampleRate = 0.0;
    int32_t channels = 1;
    YFilterSectionList sections;
    int32_t sectionCount = 0;
    // Set by updates on the set-up and edit paths, taken on the UI thread.
    std::atomic<bool> displayChanged{false};
    YEqCutFilters cutFilters;
    YFilterBandParameters bandParameters;
};
