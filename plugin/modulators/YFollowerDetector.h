#pragma once
#include <cstdint>
#include <vector>

#include "core/YArray.h"
#include "dsp/YDelayLine.h"
#include "dsp/YFollowerSettings.h"
#include "dsp/YLevelDetector.h"
#include "dsp/YLevelFollower.h"
#include "dsp/YSampleBuffer.h"
#include "dsp/YSideChainFilter.h"
#include "plugin/modulators/YTransientDetector.h"

struct YTransportInfo;

// The level-detection unit of a modulator's "Envelope", "MIDI Envelope" and
// "Pitch" modes: band-pass filtering per channel, channel energy (or the
// direct signal), the optional transient blend, the level follower and the
// delay. The modulator creates it when a mode first needs it and owns it.
// Levels leave the follower as amplitudes (the square root of the mean
// power), the form the modulator's dB window and gate thresholds expect.
// Threads: construction, Setup, SetChannelCount and Configure on the set-up
// path (the plug-in's processing lock held exclusively, or the UI thread
// before processing starts); they size every buffer. The block operations
// run on the audio thread and never allocate, wait or throw; they take at
// most kChunk samples per call.
class YFollowerDetector : public YSideChainFilter {
public:
    // Most samples one block operation takes; the modulator splits longer blocks.
    static constexpr int32_t kChunk = 1024;
    // Largest delay the follower's "Delay" reaches without allocating once
    // ReserveDelay ran: this long at the rate of the set-up.
    static constexpr double kReservedDelaySeconds = 1.0;
    // Samples beyond this magnitude (+100 dB) count as this magnitude, and
    // NaN as silence, before the filter sees them.
    static constexpr float kLargestSample = 1e5f;

    // Transient blend modes ("TransientMode").
    enum TransientMode : int32_t { kEnhanced = 0, kBasic = 1, kEnhancedAttack = 2, kBasicAttack = 3 };

    explicit YFollowerDetector(void* ownerData = nullptr);
    ~YFollowerDetector() override;

    // Resets the level detector; gives the transport to the follower; enables
    // and prepares the filter for the rate; sizes the channel records and the
    // scratch; sets the transient windows for the rate.
    void Setup(double rate, int32_t channels, const YTransportInfo* transport);
    // Room for delays up to kReservedDelaySeconds at the set-up's rate, so
    // that the audio thread can lengthen the delay (a link moving "Delay")
    // without asking the set-up path; nothing before Setup.
    void ReserveDelay();
    // Channel records: capacity the count up to 2, else the next power of
    // two; new records are zero, dropped ones free what they own; every
    // record is reset.
    void SetChannelCount(int32_t channels);
    // Takes the settings: follower coefficients, detector, delay length (in
    // samples), filter enable and design, channel records.
    void Configure(const YFollowerSettings& newSettings, int32_t delaySamples, int32_t channels);
    // Audio thread: Configure when no buffer has to change its size (same
    // RMS window and hold lengths, delay within its reserve); false, with
    // nothing changed, when it needs the set-up path.
    bool ConfigureInPlace(const YFollowerSettings& newSettings, int32_t delaySamples) noexcept;

    // The "Advanced" settings in the store's direction: the follower
    // settings, the custom attack and release curves that their shapes ask
    // for ("CustomAttackShape", "CustomReleaseShape"), then the side-chain
    // filter with its filter keys. Values read are held to their ranges; a
    // read takes effect at once. UI thread, the plug-in's processing lock
    // held (the state store holds it).
    // A write stores the attack, release, RMS length, hold and release-time
    // mode of modeTimes: the unit takes those from the modulator's mode at
    // every set-up, so the stored form follows the parameters.
    void StoreAdvanced(YXMLStore& store, const YFollowerSettings& modeTimes);
    // The follower settings, custom curves and side-chain filter back to
    // their defaults. Same thread rule as StoreAdvanced.
    void RestoreAdvancedDefaults();

    // Audio thread: redesigns the user band-pass when a setting moved by 1e-10 or more.
    void SetBandPass(double minimum, double maximum, double q) noexcept;
    // Audio thread: filters each channel (when the filter is active) and
    // returns the channel blocks the detection reads, n <= kChunk. While the
    // filter is active c drops to the number of channel records.
    const float* const* FilterInputs(const float* const* inputs, int32_t n, int32_t& c) noexcept;
    // Audio thread: the mean power over the c channels per sample into the
    // level block; with maximize each sample is 1 / c when the summed power
    // reaches threshold, else 0.
    float* ChannelEnergy(const float* const* channels, int32_t n, int32_t c, bool maximize,
                         double threshold) noexcept;
    // Audio thread: the middle of the smallest and largest sample of all
    // channels (finite, within kLargestSample); the level block holds it.
    double DirectLevel(const float* const* channels, int32_t n, int32_t c) noexcept;
    // Audio thread: blends the transients of the level block into it by
    // amount t (0..1): b^(1 - t) * s^t. True when the detection ran.
    bool BlendTransients(int32_t n, double amount, int32_t mode) noexcept;
    // Audio thread: the follower and the delay over the level block, in
    // place; squared afterwards when asked. Returns the block.
    float* Follow(int32_t n, bool square) noexcept;

    // Audio thread: n <= kChunk samples with NaN as 0 and overloads held to
    // kLargestSample, in a scratch block of the unit (for the pitch analysis).
    const float* SanitizedCopy(const float* input, int32_t n) noexcept;

    float* LevelBlock() noexcept { return level.Data(); }
    int32_t GetChannelCount() const noexcept { return channelStates.Count(); }
    // Records the unit holds without allocating: the two inline places while
    // they are used.
    int32_t GetChannelCapacity() const noexcept {
        return channelStates.IsInline() ? YArray<YSideChainChannelState, 2>::kInlineCount
                                        : channelStates.Capacity();
    }
    // True while the channel records lie inside the unit (two or fewer).
    bool ChannelRecordsInline() const noexcept { return channelStates.IsInline(); }
    const YFollowerSettings& GetSettings() const noexcept { return settings; }
    YLevelFollower& GetFollower() noexcept { return follower; }
    YLevelDetector& GetLevelDetector() noexcept { return detector; }
    YDelayLine& GetDelay() noexcept { return delay; }
    YTransientDetector& GetTransients() noexcept { return transients; }

    // Blends a pitch value h (0..1, power-like) into a level block by amount
    // p: b^(1 - p) * h^p, every value at least 1e-4 first.
    static void BlendPitch(float* block, int32_t n, double h, double p) noexcept;

private:
    YFollowerSettings settings;
    YLevelFollower follower;
    YLevelDetector detector;
    // Room for two records inside the unit, the usual stereo case; sized
    // only by SetChannelCount, so the audio thread never grows or frees it.
    YArray<YSideChainChannelState, 2> channelStates;
    // kChunk values each.
    YSampleBuffer level;
    YSampleBuffer transientScratch;
    YSampleBuffer sanitized;
    // kChunk values per channel record.
    YSampleBuffer filtered;
    std::vector<const float*> filteredPointers;
    YDelayLine delay;
    YTransientDetector transients;
    const YTransportInfo* transport = nullptr;
};

// The name the modulator's modes know the unit by.
using YModulatorDetector = YFollowerDetector;
