#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "dsp/YAutomaticGainControl.h"
#include "dsp/YLatencyDelay.h"
#include "plugin/core/YChannelModes.h"
#include "plugin/core/YProcessingConfiguration.h"

class YAudioPlugin;
struct YTransportInfo;

// The stages around the plug-in's processing that decide what the host
// hears: the copy of the inputs that the processing may overwrite, the
// delay lines that keep the unprocessed channels, the dry signal, the
// channel mode's unprocessed part and the audition input aligned with the
// latency, the bypass crossfade, the automatic gain, the clip level of the
// oversampled output and the safety limiter.
// Threads: the block operations on the audio thread with the processing and
// ramp locks held shared, without allocating for blocks up to the host's
// largest; the sizing and configuration at set-up with both locks held
// exclusively.
class YOutputStage {
public:
    // The safety limiter's ceiling, -0.05 dB.
    static constexpr double kLimiterCeiling = 0.9942600727081299;

    // What the latency compensation is sized for.
    struct Latency {
        // Processing samples of the plug-in's own processing.
        int32_t raw = 0;
        // Host samples: raw / factor plus the oversampler's.
        int32_t total = 0;
        // The channel mode's channel count, whether it is multichannel and
        // how many routed channels it enables.
        int32_t modeChannels = 0;
        bool multichannel = false;
        int32_t enabledChannels = 0;
        // "AuditionDifference" and "AGC".
        bool audition = false;
        bool agc = false;
    };

    // --- Set-up ---
    // Delay lines of every kind, the automatic gain and the safety limiter.
    void Allocate(const YProcessingConfiguration& configuration, const Latency& latency);
    // The input copy for blocks up to the host's largest.
    void SizeInputCopy(const YProcessingConfiguration& configuration);

    // The "Bypass" switch as the audio thread reads it: the switch's
    // changed handler, SetBypass and set-up keep it equal to the parameter.
    // Any thread.
    void SetBypassSwitch(bool on) noexcept { bypassOn.store(on, std::memory_order_relaxed); }
    // Set-up: the processing starts again, so the first block takes the
    // switch as it stands then, without a crossfade from a sound nobody
    // heard. Both locks held.
    void RestartBypass(bool on) noexcept {
        SetBypassSwitch(on);
        bypassFollowed = false;
    }

    // --- Per block ---
    // Reads the bypass switch and "SmartBypass" for the next block ahead of
    // it, which then follows these and not newer values, and answers whether
    // that block passes dry only (the block entry then needs no ramp lock).
    // Audio thread, the processing lock held; ForgetPlan when no block follows.
    bool PlanDryOnly(bool smartBypass) noexcept {
        plannedOn = bypassOn.load(std::memory_order_relaxed);
        plannedSmart = smartBypass;
        planned = true;
        return DryOnlyWith(plannedOn, smartBypass);
    }
    // Whether a block that took the switch now would pass dry only, without
    // planning it: what a sleeping block steps follows it. Audio thread.
    bool WouldPassDryOnly(bool smartBypass) const noexcept {
        return DryOnlyWith(bypassOn.load(std::memory_order_relaxed), smartBypass);
    }
    void ForgetPlan() noexcept { planned = false; }
    // Takes the bypass switch for this block (the planned one, and with it
    // the planned smartBypass, when there is a plan); a change restarts the
    // crossfade, which only "SmartBypass" runs.
    void FollowBypass(bool& smartBypass) noexcept {
        bool on = false;
        if (planned) {
            on = plannedOn;
            smartBypass = plannedSmart;
            planned = false;
        } else {
            on = bypassOn.load(std::memory_order_relaxed);
        }
        const uint8_t state = on ? 1 : 0;
        if (state != bypassState) {
            bypassState = state;
            dryFade = 0;
        }
        if (!smartBypass || !bypassFollowed) dryFade = 1;
        bypassFollowed = true;
    }
    // Bypassed with nothing left to process: no crossfade and no dry
    // delay lines to keep current.
    bool PassesDryOnly(bool smartBypass) const noexcept {
        return bypassState && (!smartBypass || (dryDelays.empty() && dryFade >= 0.9999999999f));
    }
    // Bypassed or crossfading: the block ends with the dry pass.
    bool NeedsDryPass() const noexcept { return bypassState || dryFade < 0.9999999999f; }
    // The channels beyond the routed ones from input to output, through
    // their delay lines.
    void PassExtraChannels(const YProcessingConfiguration& configuration, float* const* inputs,
                           float* const* outputs, int32_t n) {
        if (std::min(configuration.channelCount, configuration.channelStride) >
            configuration.RoutedChannels())
            RunExtraChannels(configuration, inputs, outputs, n);
    }
    // In-place blocks and the stereo channel modes overwrite the inputs,
    // which the dry path still needs afterwards: the copy's pointers, or the
    // inputs when no copy is needed or it has no room (a block longer than
    // the host's maximum runs in place). The multichannel modes only
    // rearrange pointers of their own, so a child's block (surround mode)
    // that is not in place needs no copy.
    float* const* CopyInputs(const YProcessingConfiguration& configuration, float* const* inputs,
                             float* const* outputs, int32_t n) {
        if (!inputs || configuration.inputBusCount <= 0 || n > copyLength ||
            (inputs[0] != outputs[0] && !YChannelModes::UsesStereoStages(configuration.channelMode)))
            return inputs;
        return FillInputCopy(configuration, inputs, n);
    }
    // Set up by the last set-up that ran with "AGC" on.
    bool HasAutoGain() const noexcept { return autoGain != nullptr && autoGainReady; }
    // Measures the inputs, or aims at a fixed level without input buses.
    void MeasureAutoGain(const YProcessingConfiguration& configuration, float* const* inputs, int32_t n);
    void ApplyAutoGain(const YProcessingConfiguration& configuration, float* const* outputs, int32_t n);
    void ApplySafetyLimiter(const YProcessingConfiguration& configuration, float* const* outputs, int32_t n);
    // The dry signal, or the crossfade towards it, in the outputs; output
    // buses beyond the inputs are zeroed.
    void DryPass(const YProcessingConfiguration& configuration, float* const* inputs, float* const* outputs,
                 int32_t n, bool useDelayLines);
    // A settled bypassed block as a plain wire: the routed channels of the
    // paired buses copied, the other output buses' routed channels zeroed,
    // the extra channels passed; no scan, no state. Audio thread.
    void Wire(const YProcessingConfiguration& configuration, float* const* inputs, float* const* outputs,
              int32_t n) noexcept;
    // The largest |x| (as float bits) in the routed outputs of the last
    // DryPass when it copied the dry signal unchanged, so that the block's
    // clamp needs no scan of its own; -1 when it faded or delayed. Taking it
    // forgets it.
    int32_t TakeDryLargestBits() noexcept { return std::exchange(dryLargestBits, -1); }
    // Keeps the dry delay lines current while processing runs unbypassed.
    void FeedDryDelayLines(const YProcessingConfiguration& configuration, float* const* inputs, int32_t n) {
        if (inputs && !dryDelays.empty()) WriteDryDelayLines(configuration, inputs, n);
    }

    // The stage between the block entry and the sub-block driver: transport,
    // bypass and its crossfade, extra channels, auto-gain, oversampling, clip
    // level and the safety limiter. Returns the factor the sub-blocks ran
    // at: 1 when the block passed dry or the oversampling is not ready.
    // Audio thread, both locks held shared; never allocates for blocks up
    // to the host's maximum size.
    int32_t ProcessOversampled(YAudioPlugin& plugin, float* const* inputs, float* const* outputs,
                               int32_t sampleCount, const YTransportInfo& hostTransport);
    // ProcessOversampled after the transport: what a processor of its
    // parent's plan runs once it has taken its parent's transport.
    int32_t ProcessStages(YAudioPlugin& plugin, float* const* inputs, float* const* outputs,
                          int32_t sampleCount);
    // Bypassed, settled and without dry delay lines: the block is the dry
    // copy and keeps nothing current. With the switch read as PlanDryOnly
    // reads it. Audio thread.
    bool IsSettledWire(bool smartBypass) const noexcept {
        return bypassFollowed && bypassState && bypassOn.load(std::memory_order_relaxed) &&
               dryDelays.empty() && (!smartBypass || dryFade >= 0.9999999999f);
    }
    // The plug-in's dry pass: the dry signal, or the bypass crossfade towards
    // it, then the side inputs. Audio thread.
    void DryPass(YAudioPlugin& plugin, float* const* inputs, float* const* outputs, int32_t sampleCount,
                 bool useDelayLines);
    // Sizes everything the output stages use for the plug-in's
    // configuration: delay lines for the latency, audition lines, the
    // auto-gain, the safety limiter's state and the stages' scratch. Set-up,
    // both locks held.
    void AllocateLatencyBuffers(YAudioPlugin& plugin);

    bool HasDryDelayLines() const noexcept { return !dryDelays.empty(); }
    bool HasAuditionDelayLines() const noexcept { return !auditionDelays.empty(); }
    // One routed channel (bus-major index) of the block's input through its
    // audition line, so that the difference audition subtracts the input
    // aligned with the processed output. Audio thread.
    void RunAuditionDelayLine(int32_t line, const float* input, float* output, int32_t n) noexcept;
    // The channel-mode stages' lines (raw, at the processing rate).
    int32_t GetModeDelayLineCount() const noexcept { return int32_t(modeDelays.size()); }
    void RunModeDelayLine(int32_t line, const float* input, float* output, int32_t n);

    // Set by modules that declare one (with YPluginOptions::I::kClipLevelValid).
    double GetClipLevel() const noexcept { return clipLevel; }
    void SetClipLevel(double level) noexcept { clipLevel = level; }

private:
    using Lines = std::vector<std::unique_ptr<YLatencyDelay>>;
    // A block that takes the switch at on passes dry only: bypassed, and
    // with "SmartBypass" its crossfade settled and no dry delay lines.
    bool DryOnlyWith(bool on, bool smartBypass) const noexcept {
        const bool restarts = uint8_t(on ? 1 : 0) != bypassState;
        const float fade = !smartBypass || !bypassFollowed ? 1.0f : restarts ? 0.0f : dryFade;
        return on && (!smartBypass || (dryDelays.empty() && fade >= 0.9999999999f));
    }
    // The bodies of the block operations above, once they have work to do.
    void RunExtraChannels(const YProcessingConfiguration& configuration, float* const* inputs,
                          float* const* outputs, int32_t n);
    float* const* FillInputCopy(const YProcessingConfiguration& configuration, float* const* inputs,
                                int32_t n);
    void WriteDryDelayLines(const YProcessingConfiguration& configuration, float* const* inputs, int32_t n);
    // One routed channel (bus-major index) of input through its dry line.
    void RunDryDelay(int32_t line, const float* input, float* output, int32_t n);

    // The input copy: the pointers (stride x input buses) and input buses x
    // routed channels of samples.
    std::vector<float*> copyPointers;
    std::vector<float> copySamples;
    int32_t copyLength = 0;
    Lines passDelays;
    Lines dryDelays;
    Lines auditionDelays;
    Lines modeDelays;
    std::unique_ptr<YAutomaticGainControl> autoGain;
    bool autoGainReady = false;
    double clipLevel = -1;
    double limiterRelease = 0;
    // Two doubles per routed channel: last magnitude and follower.
    std::vector<double> limiterState;
    std::atomic<bool> bypassOn{false};
    // The switch as the crossfade last followed it; the crossfade position
    // (1: settled).
    uint8_t bypassState = 0;
    float dryFade = 1;
    // A block took the switch since the last set-up.
    bool bypassFollowed = false;
    int32_t dryLargestBits = -1;
    // What PlanDryOnly read for the next block.
    bool planned = false;
    bool plannedOn = false;
    bool plannedSmart = false;
};
