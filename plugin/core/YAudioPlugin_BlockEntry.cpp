// The block entry of YAudioPlugin: sleep on silence, the dry pass while a
// reconfiguration holds the processing lock (its edges smoothed by
// YDryBlockFade), the processed block with its
// output clamp, the plug-in's transport and the latency countdown. Audio
// thread: nothing here allocates or waits, except the shared ramp lock that
// the processed block takes behind the processing lock.

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "core/YException.h"
#include "kernels/YKernelDispatch.h"
#include "plugin/core/YAudioPlugin.h"

namespace YBlockEntryDetail {

constexpr float kSilence = 1e-8f;
// Outputs are kept within this magnitude.
constexpr float kOutputLimit = 100000.0f;

// The bus layout the block entry works with before it holds the processing lock.
using Layout = YProcessingConfiguration::BlockLayout;

// Magnitudes compared as the bit patterns of |x|: for non-negative floats
// the integer order is the number order, the infinities lie above every
// finite value and NaN above them, and the integer maximum vectorises
// without the float maximum's NaN rules.
constexpr uint32_t kMagnitudeMask = 0x7fffffffu;
constexpr int32_t kSilenceBits = int32_t(std::bit_cast<uint32_t>(kSilence));
constexpr int32_t kLimitBits = int32_t(std::bit_cast<uint32_t>(kOutputLimit));
constexpr int32_t kInfinityBits = 0x7f800000;
// Scans stop at the end of the first chunk that holds sound.
constexpr int32_t kScanChunk = 256;

[[gnu::always_inline]] inline int32_t LargestBitsBody(const float* channel, int32_t n) noexcept {
    int32_t largest = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t bits = int32_t(std::bit_cast<uint32_t>(channel[i]) & kMagnitudeMask);
        largest = bits > largest ? bits : largest;
    }
    return largest;
}

// The largest |x| as bits, built for each vector unit and chosen on the
// first call as the kernels choose theirs.
int32_t LargestBitsBaseline(const float* channel, int32_t n) noexcept {
    return LargestBitsBody(channel, n);
}
[[gnu::target("avx2")]] int32_t LargestBitsAvx2(const float* channel, int32_t n) noexcept {
    return LargestBitsBody(channel, n);
}
[[gnu::target("avx512f,avx512bw,avx512vl,avx2")]] int32_t LargestBitsAvx512(const float* channel,
                                                                            int32_t n) noexcept {
    return LargestBitsBody(channel, n);
}

int32_t LargestBitsDispatch(const float* channel, int32_t n) noexcept;
YKernels::YKernelPointer<int32_t(const float*, int32_t)> LargestBits(&LargestBitsDispatch);

int32_t LargestBitsDispatch(const float* channel, int32_t n) noexcept {
    using YKernels::Build;
    const Build build = YKernels::BuildForLevel(GetCPULevel());
    LargestBits.Set(build == Build::Avx512 && YKernels::CanRun(Build::Avx512)   ? &LargestBitsAvx512
                    : build != Build::Baseline && YKernels::CanRun(Build::Avx2) ? &LargestBitsAvx2
                                                                                : &LargestBitsBaseline);
    return LargestBits(channel, n);
}

// Some |x| reaches the silence threshold; NaN is no sound.
bool HasSound(const float* channel, int32_t n) noexcept {
    for (int32_t done = 0; done < n; done += kScanChunk) {
        const int32_t count = std::min(kScanChunk, n - done);
        const int32_t largest = LargestBits(channel + done, count);
        if (largest < kSilenceBits) continue;
        if (largest <= kInfinityBits) return true;
        // A NaN hides what else the chunk holds.
        for (int32_t i = 0; i < count; ++i) {
            const int32_t bits = int32_t(std::bit_cast<uint32_t>(channel[done + i]) & kMagnitudeMask);
            if (bits >= kSilenceBits && bits <= kInfinityBits) return true;
        }
    }
    return false;
}

bool AnyAtLeast(float* const* channels, int32_t buses, int32_t stride, int32_t routed, int32_t n) {
    if (!channels) return false;
    for (int32_t bus = 0; bus < buses; ++bus)
        for (int32_t c = 0; c < routed; ++c)
            if (const float* channel = channels[bus * stride + c]; channel && HasSound(channel, n))
                return true;
    return false;
}

// The output clamp in one read pass per channel: a channel within the limit
// is left unwritten. True when some output holds sound.
bool ClampAndFindSound(float* const* outputs, int32_t buses, int32_t stride, int32_t routed, int32_t n) {
    if (!outputs) return false;
    bool sound = false;
    for (int32_t bus = 0; bus < buses; ++bus)
        for (int32_t c = 0; c < routed; ++c) {
            float* channel = outputs[bus * stride + c];
            if (!channel) continue;
            const int32_t largest = LargestBits(channel, n);
            if (largest <= kLimitBits) {
                sound = sound || largest >= kSilenceBits;
                continue;
            }
            for (int32_t i = 0; i < n; ++i) {
                const float x = channel[i];
                const float magnitude = std::fabs(x);
                channel[i] = magnitude <= kOutputLimit ? x
                             : magnitude < std::numeric_limits<float>::infinity()
                                 ? std::copysign(kOutputLimit, x)
                                 : 0.0f;
            }
            sound = sound || LargestBits(channel, n) >= kSilenceBits;
        }
    return sound;
}

// The dry copy of a block that found the processing lock busy: set-up may be
// changing the plug-in's members, so only the published layout is read.
void CopyDry(float* const* inputs, float* const* outputs, const Layout& layout, int32_t n) noexcept {
    for (int32_t bus = 0; bus < layout.outputBuses; ++bus)
        for (int32_t c = 0; c < layout.routed; ++c) {
            float* output = outputs[bus * layout.stride + c];
            if (!output) continue;
            const float* input = inputs && bus < layout.inputBuses ? inputs[bus * layout.stride + c]
                                                                   : static_cast<const float*>(nullptr);
            if (!input)
                std::memset(output, 0, sizeof(float) * size_t(n));
            else if (input != output)
                std::memcpy(output, input, sizeof(float) * size_t(n));
        }
}

} // namespace YBlockEntryDetail

void YAudioPlugin::ProcessBlock(YAudioPlugin* plugin, float* const* inputs, float* const* outputs,
                                int32_t sampleCount, const YTransportInfo& hostTransport) {
    if (!plugin || sampleCount <= 0) return;
    // Events fired from here on (ramped values, posted changes) neither
    // allocate nor wait.
    YRealtimeEventScope realtime;
    GuardBorder("YAudioPluginBase::ProcessBlock", [&] {
        YAudioPlugin& p = *plugin;
        const YProcessingConfiguration& c = p.configuration;
        // Changes reported on this thread are queued for the UI thread's undo.
        p.automation.GetUndo().MarkAudioThread();
        // The bits are switches of their own and publish nothing else.
        const uint8_t optionsI = p.options.optionFlagsI.load(std::memory_order_relaxed);
        const bool tracking = YSleepTracker::GlobalSleepOnSilence() &&
                              p.builtIns.switches.sleepOnSilence.load(std::memory_order_relaxed) &&
                              (optionsI & YPluginOptions::I::kSleepAllowed) &&
                              ((optionsI & YPluginOptions::I::kSleepAsChild) || !p.GetParent());
        const YBlockEntryDetail::Layout layout = c.ReadBlockLayout();
        const int32_t n = sampleCount;

        bool sleeping = false;
        if (tracking && p.sleep.IsAsleep() && p.midiQueue.IsEmpty() &&
            !YBlockEntryDetail::AnyAtLeast(inputs, layout.inputBuses, layout.stride, layout.routed, n)) {
            sleeping = true;
            layout.ZeroOutputs(outputs, n);
            YTriedLock processing(p.Locks().GetProcessingLock(), 0);
            if (processing.Holds()) {
                p.transport.Update(hostTransport, c.sampleRate);
                p.UpdateActivity();
                // Multiparameters and modulators keep moving while the plug-in
                // sleeps: one step per host block at the processing rate.
                YTriedLock ramp(p.Locks().GetRampLock(), 0);
                if (ramp.Holds()) p.PrepareSubBlock(n * std::max(p.options.oversamplingFactor, int32_t(1)));
            }
        }
        if (!sleeping) {
            if (p.sleep.IsAsleep()) p.sleep.WakeUp(c.sampleRate);
            // Host values kept while the locks were busy apply first, in the
            // lock order: parameter lock, processing lock, ramp lock.
            p.Ramps().ApplyPendingHostValues();
            YTriedLock processing(p.Locks().GetProcessingLock(), 0);
            // An edit of the ramps holds the ramp lock alone for a moment:
            // such a block passes dry rather than wait.
            std::optional<YTriedLock> ramp;
            if (processing.Holds()) ramp.emplace(p.Locks().GetRampLock(), 0);
            if (!ramp || !ramp->Holds()) {
                if (!outputs || !outputs[0]) return;
                YBlockEntryDetail::CopyDry(inputs, outputs, layout, n);
                p.road.dryBlockFade.AfterDry(outputs, layout, n, !p.GetParent());
                // The host hears the dry block through the processed block's clamp.
                YBlockEntryDetail::ClampAndFindSound(outputs, layout.outputBuses, layout.stride,
                                                     layout.routed, n);
            } else {
                p.road.meterSignals.BeginBlock();
                const YBlockEntryDetail::Layout locked{c.RoutedChannels(), c.channelStride, c.inputBusCount,
                                                       c.outputBusCount};
                if (outputs && outputs[0]) p.road.dryBlockFade.BeforeProcessed(inputs, locked, n);
                const int32_t factor =
                    p.road.outputStage.ProcessOversampled(p, inputs, outputs, n, hostTransport);
                if (outputs && outputs[0])
                    p.road.dryBlockFade.AfterProcessed(outputs, locked, n, !p.GetParent());
                // Under the lock the configuration is the layout of this block.
                const bool outputSound = YBlockEntryDetail::ClampAndFindSound(
                    outputs, c.outputBusCount, c.channelStride, c.RoutedChannels(), n);
                // Silent outputs need no second scan.
                if (tracking) {
                    const int32_t routed = c.RoutedChannels();
                    const bool sound =
                        YBlockEntryDetail::AnyAtLeast(outputSound ? outputs : nullptr, c.outputBusCount,
                                                      c.channelStride, routed, n) ||
                        YBlockEntryDetail::AnyAtLeast(inputs, c.inputBusCount, c.channelStride, routed, n);
                    p.sleep.UpdateSleepState(sound, c.sampleRate, n, p);
                }
                // The whole block at the host's rate, once: a block cut into
                // sub-blocks or oversampled still reaches the parent whole.
                p.ForwardTapSignal(outputs, n, std::min(c.processingChannelCount, c.channelStride));
                p.road.HandMeterSignalsToParent(factor);
            }
        }

        // A latency change is carried out by the host interface's timer on
        // the UI thread; the audio thread only raises the request.
        p.road.latencyTracker.CountDown(n);
    });
}
