#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/YFilterBandParameters.h"
#include "dsp/YFilterSectionList.h"
#include "dsp/YGraphAreas.h"
#include "dsp/YGraphPointList.h"
#include "dsp/YHarmonics.h"
#include "kernels/YBiquad.h"
#include "runtime/YEvent.h"

class YChoiceParameter;
class YFilterBandGraph;
class YLock;
class YRangedParameter;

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

// The band equaliser: its bands, a high-pass and a low-pass cascade, the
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
    static constexpr int32_t kCascadeSize = 10;
    // Cut filter choices: "Off", first order, then 2 to 20 poles in even steps.
    static constexpr int32_t kCutTypeCount = 12;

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
    // Stand-in: the GUI's control invalidation replaces the returned flag.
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
    const YBiquad& HighPassSection(int32_t i) const noexcept { return highPass[size_t(i)]; }
    const YBiquad& LowPassSection(int32_t i) const noexcept { return lowPass[size_t(i)]; }
    int32_t HighPassCount() const noexcept { return highPassCount; }
    int32_t LowPassCount() const noexcept { return lowPassCount; }
    bool HighPassActive() const noexcept { return highPassActive; }
    bool LowPassActive() const noexcept { return lowPassActive; }
    double SampleRate() const noexcept { return sampleRate; }
    int32_t Channels() const noexcept { return channels; }

    // The cut filters' parameters (log10 of Hz, and the choice "Off",
    // "HP 6" .. "HP 120" or "LP 6" .. "LP 120"); created by CreateCutParameters.
    void CreateCutParameters();
    YRangedParameter* HighPassFrequency() noexcept { return highPassFrequency.get(); }
    YRangedParameter* LowPassFrequency() noexcept { return lowPassFrequency.get(); }
    YChoiceParameter* HighPassType() noexcept { return highPassType.get(); }
    YChoiceParameter* LowPassType() noexcept { return lowPassType.get(); }
    static const char* HighPassTypeName(int32_t index) noexcept;
    static const char* LowPassTypeName(int32_t index) noexcept;
    // The index of a cut filter keyword (case ignored), or -1.
    static int32_t FindHighPassType(const YString& text);
    static int32_t FindLowPassType(const YString& text);

    // Resets the states that went non-finite and then silences the block;
    // true when it did. Audio thread.
    static bool RecoverStates(YBiquadState* states, int32_t count, float* out, int32_t length) noexcept;
    // Q of section j of an n-section Butterworth cascade, highest Q first.
    static double ButterworthQ(int32_t j, int32_t n) noexcept;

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
    // Designs the cut cascades; the caller holds Lock.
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
    bool displayChanged = false;
    bool highPassActive = false;
    bool lowPassActive = false;
    std::array<YBiquad, kCascadeSize> highPass;
    int32_t highPassCount = kCascadeSize;
    std::array<YBiquad, kCascadeSize> lowPass;
    int32_t lowPassCount = kCascadeSize;
    YFilterBandParameters bandParameters;
    std::unique_ptr<YRangedParameter> highPassFrequency;
    std::unique_ptr<YRangedParameter> lowPassFrequency;
    std::unique_ptr<YChoiceParameter> highPassType;
    std::unique_ptr<YChoiceParameter> lowPassType;
    int32_t highPassIndex = 2;
    int32_t lowPassIndex = 2;
    double highPassLog = kEqMinFrequencyLog;
    double lowPassLog = kEqMaxFrequencyLog;
};
