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
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YBlockScan.h"

namespace YBlockEntryDetail {

constexpr float kSilence = 1e-8f;
// Outputs are kept within this magnitude.
constexpr float kOutputLimit = 100000.0f;

// The bus layout the block entry works with before it holds the processing lock.
using Layout = YProcessingConfiguration::BlockLayout;

// Magnitudes compared as the bit patterns of |x| (YBlockScan).
constexpr uint32_t kMagnitudeMask = YBlockScan::kMagnitudeMask;
constexpr int32_t kSilenceBits = int32_t(std::bit_cast<uint32_t>(kSilence));
constexpr int32_t kLimitBits = int32_t(std::bit_cast<uint32_t>(kOutputLimit));
constexpr int32_t kInfinityBits = 0x7f800000;
// Scans stop at the end of the first chunk that holds sound.
constexpr int32_t kScanChunk = 256;

using YBlockScan::LargestBits;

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

// Whether the block entry watches for silence: the global switch, the
// plug-in's own, and its options (a child sleeps only when they allow it).
// The option bits are switches of their own and publish nothing else.
bool TracksSleep(YAudioPlugin& p) noexcept {
    const uint8_t optionsI = p.GetOptions().optionFlagsI.load(std::memory_order_relaxed);
    return YSleepTracker::GlobalSleepOnSilence() &&
           p.GetBuiltIns().switches.sleepOnSilence.load(std::memory_order_relaxed) &&
           (optionsI & YPluginOptions::I::kSleepAllowed) &&
           ((optionsI & YPluginOptions::I::kSleepAsChild) || !p.GetParent());
}

// A block the sleeping plug-in skips: silent outputs, while the transport
// and the control-rate work of the plug-in's tree go on (StepAsleep). Without
// the locks, what moves with time stands still for the block.
void SleepThrough(YAudioPlugin& p, float* const* outputs, const Layout& layout, int32_t n,
                  const YTransportInfo& hostTransport) noexcept {
    layout.ZeroOutputs(outputs, n);
    YTriedLock processing(p.Locks().GetProcessingLock(), 0);
    if (!processing.Holds()) return;
    YTriedLock ramp(p.Locks().GetRampLock(), 0);
    if (ramp.Holds()) p.StepAsleep(hostTransport, n);
}

// A block that found a lock busy passes dry, through the processed block's
// clamp, with its edges smoothed. False when there are no outputs to write.
bool PassDry(YAudioPlugin& p, float* const* inputs, float* const* outputs, const Layout& layout,
             int32_t n) noexcept {
    if (!outputs || !outputs[0]) return false;
    CopyDry(inputs, outputs, layout, n);
    p.GetBlockRoad().dryBlockFade.AfterDry(outputs, layout, n, !p.GetParent());
    ClampAndFindSound(outputs, layout.outputBuses, layout.stride, layout.routed, n);
    return true;
}

// The processed block under the processing and ramp locks: the oversampling
// and output stages, the clamp, the silence watch, and the block's tap,
// display and meter signals to the parent.
void ProcessHeld(YAudioPlugin& p, YSleepTracker& sleep, bool tracking, float* const* inputs,
                 float* const* outputs, int32_t n, const YTransportInfo& hostTransport) {
    const YProcessingConfiguration& c = p.GetConfiguration();
    YPluginBlockRoad& road = p.GetBlockRoad();
    road.meterSignals.BeginBlock();
    const Layout locked{c.RoutedChannels(), c.channelStride, c.inputBusCount, c.outputBusCount};
    if (outputs && outputs[0]) road.dryBlockFade.BeforeProcessed(inputs, locked, n);
    const int32_t factor = road.outputStage.ProcessOversampled(p, inputs, outputs, n, hostTransport);
    const bool faded =
        outputs && outputs[0] && road.dryBlockFade.AfterProcessed(outputs, locked, n, !p.GetParent());
    // A dry copy that the fade left alone was scanned as it was made; within
    // the limit it needs no clamp.
    const int32_t dryLargest = road.outputStage.TakeDryLargestBits();
    // Under the lock the configuration is the layout of this block.
    const bool outputSound =
        !faded && dryLargest >= 0 && dryLargest <= kLimitBits
            ? dryLargest >= kSilenceBits
            : ClampAndFindSound(outputs, c.outputBusCount, c.channelStride, c.RoutedChannels(), n);
    // The clamp's scan has answered for the outputs; the inputs are scanned
    // only when the outputs are silent.
    if (tracking) {
        const bool sound =
            outputSound || AnyAtLeast(inputs, c.inputBusCount, c.channelStride, c.RoutedChannels(), n);
        sleep.UpdateSleepState(sound, c.sampleRate, n, p);
    }
    // The whole block at the host's rate, once: a block cut into sub-blocks
    // or oversampled still reaches the parent whole.
    p.ForwardTapSignal(outputs, n, std::min(c.processingChannelCount, c.channelStride));
    if (p.IsDisplayFed())
        p.ForwardDisplaySamples(&p, outputs, std::min(c.processingChannelCount, c.channelStride), n);
    road.HandMeterSignalsToParent(factor);
}

// Whether the parent's processed block, which holds the locks this plug-in
// shares, runs around this block: the locks are held for it already.
bool ParentHoldsLocks(YAudioPlugin& p) noexcept {
    YAudioPlugin* parent = p.GetParent();
    return parent && parent->GetBlockRoad().holdingLocks.load(std::memory_order_acquire) &&
           &parent->Locks().GetProcessingLock() == &p.Locks().GetProcessingLock() &&
           &parent->Locks().GetRampLock() == &p.Locks().GetRampLock();
}

// Marks a plug-in's block as running with its locks held, for the children
// it runs, while it lives.
struct LocksHeldMark {
    std::atomic<bool>& flag;
    explicit LocksHeldMark(YAudioPlugin& p) : flag(p.GetBlockRoad().holdingLocks) {
        flag.store(true, std::memory_order_release);
    }
    ~LocksHeldMark() { flag.store(false, std::memory_order_release); }
};

// The processed block with its locks held, marked for the children it runs.
void ProcessLockedBlock(YAudioPlugin& p, YSleepTracker& sleep, bool tracking, float* const* inputs,
                        float* const* outputs, int32_t n, const YTransportInfo& hostTransport) {
    const LocksHeldMark mark(p);
    ProcessHeld(p, sleep, tracking, inputs, outputs, n, hostTransport);
}

// Whether the block to come passes the dry signal only (bypassed, its
// crossfade settled): it then reads nothing the ramp lock keeps (no ramp,
// modulator or child runs), so it runs under the processing lock alone.
// A plug-in with side inputs hands them on in its dry pass and takes both.
// The processing lock held.
bool PassesDryOnlyAhead(YAudioPlugin& p) noexcept {
    const bool smartBypass = p.GetBuiltIns().switches.smartBypass.load(std::memory_order_relaxed);
    return p.GetBlockRoad().outputStage.PlanDryOnly(smartBypass) &&
           !(p.GetOptions().kindFlags1 & YPluginOptions::Kind1::kSideInputs);
}

} // namespace YBlockEntryDetail

void YAudioPlugin::ProcessBlock(YAudioPlugin* plugin, float* const* inputs, float* const* outputs,
                                int32_t sampleCount, const YTransportInfo& hostTransport) {
    if (!plugin || sampleCount <= 0) return;
    // Events fired from here on (ramped values, posted changes) neither
    // allocate nor wait.
    YRealtimeEventScope realtime;
    GuardBorder("YAudioPluginBase::ProcessBlock", [&] {
        using namespace YBlockEntryDetail;
        YAudioPlugin& p = *plugin;
        const YProcessingConfiguration& c = p.configuration;
        // Changes reported on this thread are queued for the UI thread's undo.
        p.automation.GetUndo().MarkAudioThread();
        const bool tracking = TracksSleep(p);
        const Layout layout = c.ReadBlockLayout();
        const int32_t n = sampleCount;

        // A block asked for by a change left for it is processed, and the
        // silence watch may put the plug-in back to sleep after it.
        const bool requested = p.sleep.TakeBlockRequest();
        const bool slept = tracking && p.sleep.IsAsleep() && !requested && p.midiQueue.IsEmpty() &&
                           !AnyAtLeast(inputs, layout.inputBuses, layout.stride, layout.routed, n);
        if (slept) {
            SleepThrough(p, outputs, layout, n, hostTransport);
        } else {
            if (p.sleep.IsAsleep() && !requested) p.sleep.WakeUp(c.sampleRate);
            // Host values kept while the locks were busy apply first, in the
            // lock order: parameter lock, processing lock, ramp lock.
            p.Ramps().ApplyPendingHostValues();
            if (ParentHoldsLocks(p)) {
                ProcessLockedBlock(p, p.sleep, tracking, inputs, outputs, n, hostTransport);
            } else {
                YTriedLock processing(p.Locks().GetProcessingLock(), 0);
                if (processing.Holds() && PassesDryOnlyAhead(p)) {
                    // The one lock of a settled bypassed block.
                    ProcessHeld(p, p.sleep, tracking, inputs, outputs, n, hostTransport);
                } else {
                    // An edit of the ramps holds the ramp lock alone for a
                    // moment: such a block passes dry rather than wait.
                    std::optional<YTriedLock> ramp;
                    if (processing.Holds()) ramp.emplace(p.Locks().GetRampLock(), 0);
                    if (ramp && ramp->Holds()) {
                        ProcessLockedBlock(p, p.sleep, tracking, inputs, outputs, n, hostTransport);
                    } else {
                        if (processing.Holds()) p.road.outputStage.ForgetPlan();
                        // The asked-for block is still to come.
                        if (requested) p.sleep.RequestBlock();
                        if (!PassDry(p, inputs, outputs, layout, n)) return;
                    }
                }
            }
        }

        // A latency change is carried out by the host interface's timer on
        // the UI thread; the audio thread only raises the request.
        p.road.latencyTracker.CountDown(n);
    });
}

bool YAudioPlugin::RunsAsWire(YAudioPlugin& p) noexcept {
    const bool smartBypass = p.builtIns.switches.smartBypass.load(std::memory_order_relaxed);
    return p.road.outputStage.IsSettledWire(smartBypass) && !p.tapSignal.IsPassed() &&
           !(p.options.kindFlags1 & YPluginOptions::Kind1::kSideInputs);
}

void YAudioPlugin::RejoinAfterWire(YAudioPlugin& p, const YAudioPlugin& parent) noexcept {
    if (!p.road.wired) return;
    p.transport.Rejoin(parent.GetTransport().GetInfo());
    p.road.wired = false;
}

bool YAudioPlugin::ProcessPlanned(YAudioPlugin& p, float* const* inputs, float* const* outputs,
                                  int32_t sampleCount, const YAudioPlugin& parent) noexcept {
    if (sampleCount <= 0) return false;
    bool wire = false;
    GuardBorder("YAudioPlugin::ProcessPlanned", [&] {
        const YProcessingConfiguration& c = p.configuration;
        YPluginBlockRoad& road = p.road;
        const int32_t n = sampleCount;
        // Host values kept while the locks were busy apply first.
        p.Ramps().ApplyPendingHostValues();
        if (RunsAsWire(p)) {
            if (outputs && outputs[0]) road.outputStage.Wire(c, inputs, outputs, n);
            road.wired = wire = true;
            // A latency report it asked for before still comes in time.
            road.latencyTracker.CountDown(n);
            return;
        }
        RejoinAfterWire(p, parent);
        // Its own children find the locks held.
        const YBlockEntryDetail::LocksHeldMark mark(p);
        road.meterSignals.BeginBlock();
        road.subBlockState.TakeTransport(parent.GetTransport().GetInfo());
        p.transport.SetLastBlockLength(n);
        const int32_t factor = road.outputStage.ProcessStages(p, inputs, outputs, n);
        p.ForwardTapSignal(outputs, n, std::min(c.processingChannelCount, c.channelStride));
        if (p.IsDisplayFed())
            p.ForwardDisplaySamples(&p, outputs, std::min(c.processingChannelCount, c.channelStride), n);
        road.HandMeterSignalsToParent(factor);
        road.latencyTracker.CountDown(n);
    });
    return wire;
}

void YAudioPlugin::StepPlannedAsleep(YAudioPlugin& p, int32_t sampleCount,
                                     const YAudioPlugin& parent) noexcept {
    if (sampleCount <= 0) return;
    if (RunsAsWire(p)) {
        p.road.wired = true;
        return;
    }
    RejoinAfterWire(p, parent);
    p.StepAsleep(parent.GetTransport().GetInfo(), sampleCount);
}
