// The block entry of YAudioPlugin: sleep on silence, the dry pass while a
// reconfiguration holds the processing lock, the processed block with its
// output clamp, the plug-in's transport and the latency countdown. Audio
// thread: nothing here allocates or waits, except the shared ramp lock that
// the processed block takes behind the processing lock.

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/YException.h"
#include "dsp/kernels/YKernelDispatch.h"
#include "plugin/core/YAudioPlugin.h"

namespace YBlockEntryDetail {

// This lies 160 dB below a full scale of 1.0.
constexpr float kSilence = 1e-8f;

// Holds a lock acquired by a successful try (mode 0: shared).
class TriedLock {
public:
    TriedLock(YLock& lock, int32_t mode) : lock(lock), mode(mode), held(lock.Acquire(false, mode, false)) {}
    TriedLock(const TriedLock&) = delete;
    TriedLock& operator=(const TriedLock&) = delete;
    ~TriedLock() {
        if (held) lock.Release(mode);
    }
    bool Held() const noexcept { return held; }

private:
    YLock& lock;
    int32_t mode;
    bool held;
};

// The bus layout the block entry works with before it holds the processing lock.
struct Layout {
    int32_t routed, stride, inputBuses, outputBuses;
};

Layout ReadLayout(const std::atomic<uint64_t>& word) noexcept {
    // All four counts travel in one word, so a block sees one whole layout and not a mix of two;
    // the acquire pairs with the release store in PublishBlockLayout.
    const uint64_t w = word.load(std::memory_order_acquire);
    const int32_t stride = int32_t((w >> 16) & 0xffff);
    // The word 0x0002000100020002 reads as 2 routed channels, stride 2, 1 input bus and 2 output
    // buses. The cap at the stride keeps bus * stride + c within the pointers of its own bus.
    return {std::min(int32_t(w & 0xffff), stride), stride, int32_t((w >> 32) & 0xffff), int32_t(w >> 48)};
}

// Magnitudes compared as the bit patterns of |x|: for non-negative floats
// the integer order is the number order, the infinities lie above every
// finite value and NaN above them, and the integer maximum vectorises
// without the float maximum's NaN rules.
constexpr uint32_t kMagnitudeMask = 0x7fffffffu;
constexpr int32_t kSilenceBits = int32_t(std::bit_cast<uint32_t>(kSilence));
constexpr int32_t kLimitBits = int32_t(std::bit_cast<uint32_t>(YAudioPlugin::kOutputLimit));
constexpr int32_t kInfinityBits = 0x7f800000;
// Scans stop at the end of the first chunk that holds sound.
constexpr int32_t kScanChunk = 256;

// Forced inline so that each wrapper below compiles the loop for its own instruction set.
[[gnu::always_inline]] inline int32_t LargestBitsBody(const float* channel, int32_t n) noexcept {
    int32_t largest = 0;
    for (int32_t i = 0; i < n; ++i) {
        // Clearing the sign bit turns -1.0 and 1.0 both into 0x3f800000 and keeps the value
        // non-negative as a signed integer, so the signed comparison orders magnitudes correctly.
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
// Starts out at the dispatcher, which puts the chosen build in its place on the first call; later
// calls go straight to that build.
YKernels::YKernelPointer<int32_t(const float*, int32_t)> LargestBits(&LargestBitsDispatch);

int32_t LargestBitsDispatch(const float* channel, int32_t n) noexcept {
    using YKernels::Build;
    const Build build = YKernels::BuildForLevel(GetCPULevel());
    // The choice steps down: a level that asks for AVX-512 where it cannot run takes AVX2 if that
    // can run, and the baseline otherwise.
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
        // Bits above those of infinity mean that a NaN won the maximum; at or below them the
        // largest value is real sound.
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
            // Infinity and NaN lie above the bits of a finite limit, so this one comparison also
            // shows that the channel holds neither.
            if (largest <= kLimitBits) {
                sound = sound || largest >= kSilenceBits;
                continue;
            }
            for (int32_t i = 0; i < n; ++i) {
                const float x = channel[i];
                const float magnitude = std::fabs(x);
                // NaN fails both comparisons and infinity fails the second, so both become 0; a
                // finite overshoot is set to the limit with its sign kept.
                channel[i] = magnitude <= YAudioPlugin::kOutputLimit ? x
                             : magnitude < std::numeric_limits<float>::infinity()
                                 ? std::copysign(YAudioPlugin::kOutputLimit, x)
                                 : 0.0f;
            }
            // Scanned again after the rewrite, because a channel that held nothing but NaN is now
            // zero and counts as silent.
            sound = sound || LargestBits(channel, n) >= kSilenceBits;
        }
    return sound;
}

void ZeroChannels(float* const* outputs, const Layout& layout, int32_t n) noexcept {
    if (!outputs) return;
    for (int32_t bus = 0; bus < layout.outputBuses; ++bus)
        for (int32_t c = 0; c < layout.routed; ++c)
            if (float* channel = outputs[bus * layout.stride + c])
                std::memset(channel, 0, sizeof(float) * size_t(n));
}

// The dry copy of a block that found the processing lock busy: set-up may be
// changing the plug-in's members, so only the published layout is read.
void CopyDry(float* const* inputs, float* const* outputs, const Layout& layout, int32_t n) noexcept {
    // With one input bus and two output buses, the second output bus has no partner and is
    // cleared. In-place channels already hold the dry signal.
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
        // Changes reported on this thread are queued for the UI thread's undo.
        p.undo.MarkAudioThread();
        const uint8_t optionsI = p.options.optionFlagsI;
        const bool tracking = GlobalSleepOnSilence() &&
                              p.switches.sleepOnSilence.load(std::memory_order_relaxed) &&
                              (optionsI & YPluginOptions::I::kSleepAllowed) &&
                              ((optionsI & YPluginOptions::I::kSleepAsChild) || !p.parent);
        // Read before any lock is held, since the sleep test and the dry copy may both run while
        // set-up has the lock.
        const YBlockEntryDetail::Layout layout = YBlockEntryDetail::ReadLayout(p.blockLayout);
        const int32_t n = sampleCount;

        bool sleeping = false;
        if (tracking && p.IsAsleep() && p.midiQueue.IsEmpty() &&
            !YBlockEntryDetail::AnyAtLeast(inputs, layout.inputBuses, layout.stride, layout.routed, n)) {
            sleeping = true;
            // Cleared before the lock is tried, so the output is silent even while set-up holds
            // it; the transport and activity updates are then skipped for this block.
            YBlockEntryDetail::ZeroChannels(outputs, layout, n);
            YBlockEntryDetail::TriedLock processing(p.GetProcessingLock(), 0);
            if (processing.Held()) {
                p.UpdateTransport(hostTransport);
                p.UpdateActivity();
            }
        }
        if (!sleeping) {
            // Reached on sound, on queued MIDI or when sleep is no longer tracked. The countdown
            // starts over in full: 96000 samples, two seconds, at 48000 Hz.
            if (p.IsAsleep()) {
                p.asleep.store(false, std::memory_order_relaxed);
                p.sleepCountdown = 2 * int32_t(std::rint(p.sampleRate));
                p.sleepFlags &= uint8_t(~SleepFlags::kTailPhase);
            }
            // Host values kept while the locks were busy apply first, in the
            // lock order: parameter lock, processing lock, ramp lock.
            p.Ramps().ApplyPendingHostValues();
            YBlockEntryDetail::TriedLock processing(p.GetProcessingLock(), 0);
            if (!processing.Held()) {
                // CopyDry indexes outputs without testing it for null. Returning here also skips
                // the latency countdown for this block.
                if (!outputs || !outputs[0]) return;
                YBlockEntryDetail::CopyDry(inputs, outputs, layout, n);
            } else {
                YScopedLock ramp(p.GetRampLock(), true, 0);
                p.ProcessOversampled(inputs, outputs, n, hostTransport);
                // Under the lock the members are the layout of this block.
                const int32_t routed = std::min(p.routedChannelCount, p.channelStride);
                const bool outputSound = YBlockEntryDetail::ClampAndFindSound(outputs, p.outputBusCount,
                                                                              p.channelStride, routed, n);
                // Silent outputs need no second scan.
                if (tracking) p.UpdateSleepState(inputs, outputSound ? outputs : nullptr, n);
            }
        }

        // A latency change is carried out by the host interface's timer on
        // the UI thread; the audio thread only raises the request.
        int32_t countdown = p.latencyCountdown.load(std::memory_order_relaxed);
        // A negative countdown means that none is running. From 1000, blocks of 512 leave 488 and
        // then -24, which raises the request and parks the value at -1; a countdown that lands on
        // exactly 0 fires in the next block.
        if (countdown >= 0) {
            countdown -= n;
            if (countdown < 0) {
                p.latencyRequest.store(true);
                countdown = -1;
            }
            p.latencyCountdown.store(countdown, std::memory_order_relaxed);
        }
    });
}

bool YAudioPlugin::ServiceLatencyRequest() {
    if (!TakeLatencyRequest()) return false;
    if (RecomputeLatency(true, false)) return true;
    // The recomputation did not succeed, so the request is put back and the next call tries again.
    latencyRequest.store(true);
    return false;
}

void YAudioPlugin::ClampOutputs(float* const* outputs, int32_t sampleCount) const {
    YBlockEntryDetail::ClampAndFindSound(outputs, outputBusCount, channelStride,
                                         std::min(routedChannelCount, channelStride), sampleCount);
}

void YAudioPlugin::PublishBlockLayout() noexcept {
    // Each count is clamped to 16 bits, so that a negative or oversized one cannot spill into its
    // neighbours: -1 is stored as 0.
    const auto field = [](int32_t value) { return uint64_t(std::clamp(value, 0, 0xffff)); };
    blockLayout.store(field(routedChannelCount) | field(channelStride) << 16 | field(inputBusCount) << 32 |
                          field(outputBusCount) << 48,
                      std::memory_order_release);
}

// Silence passes through two phases before sleep: the two-second countdown, then the length from
// GetSilenceTail, with kTailPhase marking the second. At 48000 Hz and 512 samples a block, the
// first phase ends in the 188th silent block. Sound on an input or output starts both over.
// Returns true once the plug-in is asleep.
bool YAudioPlugin::UpdateSleepState(float* const* inputs, float* const* outputs, int32_t sampleCount) {
    const int32_t routed = std::min(routedChannelCount, channelStride);
    if (YBlockEntryDetail::AnyAtLeast(outputs, outputBusCount, channelStride, routed, sampleCount) ||
        YBlockEntryDetail::AnyAtLeast(inputs, inputBusCount, channelStride, routed, sampleCount)) {
        asleep.store(false, std::memory_order_relaxed);
        sleepCountdown = 2 * int32_t(std::rint(sampleRate));
        sleepFlags &= uint8_t(~SleepFlags::kTailPhase);
        return false;
    }
    if (sleepCountdown > 0) sleepCountdown -= sampleCount;
    if (!(sleepFlags & SleepFlags::kTailPhase) && sleepCountdown <= 0) {
        sleepFlags |= SleepFlags::kTailPhase;
        sleepCountdown = GetSilenceTail();
    }
    // The countdown stays spent while IsIdle is false, so the test is repeated in each silent
    // block until the plug-in is idle.
    if ((sleepFlags & SleepFlags::kTailPhase) && sleepCountdown <= 0 && IsIdle()) sleepCountdown = kSleepMark;
    if (sleepCountdown != kSleepMark) return false;
    asleep.store(true, std::memory_order_relaxed);
    return true;
}

void YAudioPlugin::UpdateTransport(const YTransportInfo& host) {
    YTransportInfo& own = transport;
    // A negative field means that the host gave no value. The tempo then keeps its last value, or
    // becomes 120 if it had none.
    if (host.tempo >= 0)
        own.tempo = host.tempo;
    else if (own.tempo < 0)
        own.tempo = 120;
    // Without a host value, the own position still marks the start of the previous block, so that
    // block's length is added to reach this one.
    if (host.samplePosition >= 0)
        own.samplePosition = host.samplePosition;
    else
        own.samplePosition = std::max<int64_t>(own.samplePosition, 0) + lastBlockLength;
    // At a tempo of 120 and 48000 Hz, a last block of 480 samples moves the position by 120 * 480
    // / (48000 * 60) = 0.02 beats.
    if (host.position >= 0)
        own.position = host.position;
    else if (sampleRate > 0)
        own.position = own.tempo * lastBlockLength / (sampleRate * 60) + std::max(own.position, 0.0);
    else
        own.position = std::max(own.position, 0.0);
    if (host.numerator > 0) own.numerator = host.numerator;
    if (host.denominator > 0) own.denominator = host.denominator;
    if (host.barStart >= 0) {
        own.barStart = host.barStart;
    } else {
        // The numerator is the divisor of the remainder below and must not be 0.
        if (own.numerator < 1) own.numerator = 4;
        // A position of 9.5 with a numerator of 4 gives a bar start of 8. This counts bars of the
        // present length from position 0.
        const int64_t whole = int64_t(own.position);
        own.barStart = double(whole - whole % own.numerator);
    }
    own.cycleStart = host.cycleStart;
    own.cycleEnd = host.cycleEnd;
    uint8_t flags = own.flags;
    // Taken before the own flags are overwritten below, since a start or stop shows only as a
    // difference between the old and the new playing bit.
    const bool changed =
        (host.flags & YTransportInfo::kStateChanged) || ((host.flags ^ flags) & YTransportInfo::kPlaying);
    flags = uint8_t((flags & ~YTransportInfo::kStateChanged) | (changed ? YTransportInfo::kStateChanged : 0));
    flags = uint8_t((flags & ~YTransportInfo::kPlaying) | (host.flags & YTransportInfo::kPlaying));
    // A move of more than 2 beats between two updates counts as a jump, in either direction, even
    // when the host does not flag it.
    const bool jumped =
        (host.flags & YTransportInfo::kJumped) || std::fabs(previousPosition - own.position) > 2.0;
    flags = uint8_t((flags & ~YTransportInfo::kJumped) | (jumped ? YTransportInfo::kJumped : 0));
    own.flags = flags;
    previousPosition = own.position;
}

void YAudioPlugin::DryCopy(float* const* inputs, float* const* outputs, int32_t sampleCount) {
    const int32_t routed = std::min(routedChannelCount, channelStride);
    for (int32_t bus = 0; bus < outputBusCount; ++bus)
        for (int32_t c = 0; c < routed; ++c) {
            float* output = outputs[bus * channelStride + c];
            if (!output) continue;
            const float* input = inputs && bus < inputBusCount ? inputs[bus * channelStride + c]
                                                               : static_cast<const float*>(nullptr);
            if (!input)
                std::memset(output, 0, sizeof(float) * size_t(sampleCount));
            else if (input != output)
                std::memcpy(output, input, sizeof(float) * size_t(sampleCount));
        }
}

// dryFade is the progress of a fade from 0 to 1, whichever way it runs. With bypass on, the
// processed signal's weight is 1 - dryFade and falls; with bypass off it is dryFade and rises.
// During a fade the outputs must already hold the processed block, as the blend reads them.
void YAudioPlugin::DryPass(float* const* inputs, float* const* outputs, int32_t sampleCount,
                           bool useDelayLines) {
    const int32_t routed = std::min(routedChannelCount, channelStride);
    const int32_t buses = inputs ? std::min(inputBusCount, outputBusCount) : 0;
    const bool delayed = useDelayLines && HasDryDelayLines();
    const float fade = dryFade;
    // The literal rounds to 1.0f in single precision, so only a fade that has reached its end
    // takes this path, which copies the dry signal without blending.
    if (fade >= 0.9999999999f) {
        for (int32_t bus = 0; bus < buses; ++bus)
            for (int32_t c = 0; c < routed; ++c) {
                const float* input = inputs[bus * channelStride + c];
                float* output = outputs[bus * channelStride + c];
                if (!output) continue;
                if (!input)
                    std::memset(output, 0, sizeof(float) * size_t(sampleCount));
                else if (delayed)
                    RunDryDelay(bus * routed + c, input, output, sampleCount);
                else if (input != output)
                    std::memcpy(output, input, sizeof(float) * size_t(sampleCount));
            }
    } else {
        // A full fade takes sampleRate / 20 samples: 2400 at 48000 Hz, or 50 ms.
        float step = float(20.0 / sampleRate);
        float start = fade;
        if (bypassState) {
            start = 1 - fade;
            step = -step;
        }
        float w = start;
        constexpr int32_t kChunk = 256;
        // The fixed chunk lets the delayed signal sit on the stack, whatever the length of the
        // block.
        float delayedChunk[kChunk];
        for (int32_t bus = 0; bus < buses; ++bus)
            for (int32_t c = 0; c < routed; ++c) {
                const float* input = inputs[bus * channelStride + c];
                float* output = outputs[bus * channelStride + c];
                w = start;
                if (!output) continue;
                for (int32_t done = 0; done < sampleCount; done += kChunk) {
                    const int32_t count = std::min(kChunk, sampleCount - done);
                    const float* dry = input ? input + done : nullptr;
                    if (input && delayed) {
                        RunDryDelay(bus * routed + c, input + done, delayedChunk, count);
                        dry = delayedChunk;
                    }
                    float* out = output + done;
                    for (int32_t i = 0; i < count; ++i) {
                        const float d = dry ? dry[i] : 0.0f;
                        // A weight of 1 keeps the processed sample and 0 gives the dry one: 0.8
                        // over a dry 0.4 at a weight of 0.25 becomes 0.5.
                        out[i] = (out[i] - d) * w + d;
                        w = std::clamp(w + step, 0.0f, 1.0f);
                    }
                }
            }
        // 1 - w undoes the mirroring done at the start, so the next block goes on from here.
        // Without a bus pair the weight has not moved, and the fade is left alone.
        if (buses > 0) dryFade = bypassState ? 1 - w : w;
    }
    // Output buses without an input partner are cleared; with null inputs that is all of them.
    const int32_t zeroFrom = inputs ? std::min(inputBusCount, outputBusCount) : 0;
    for (int32_t bus = zeroFrom; bus < outputBusCount; ++bus)
        for (int32_t c = 0; c < routed; ++c)
            if (float* output = outputs[bus * channelStride + c])
                std::memset(output, 0, sizeof(float) * size_t(sampleCount));
    if (options.kindFlags1 & YPluginOptions::Kind1::kSideInputs)
        SetSideInputs(this, sideInputPointers.data(), sampleCount,
                      std::min(options.sideInputLimit, processingChannelCount));
}

// A busy processing lock gives silence and a result of 0, where ProcessBlock would pass the dry
// signal.
int32_t YAudioPlugin::ProcessLocked(YModularBlockContext* context, ProcessingState* state,
                                    float* const* inputs, float* const* outputs, int32_t sampleCount,
                                    bool countAsLockedCall) {
    YBlockEntryDetail::TriedLock processing(GetProcessingLock(), 0);
    if (!processing.Held()) {
        // Set-up may be changing the members: only the published layout is read.
        YBlockEntryDetail::ZeroChannels(outputs, YBlockEntryDetail::ReadLayout(blockLayout), sampleCount);
        return 0;
    }
    // Counted only once the lock is held, so a failed try leaves the count alone; the ramp lock is
    // released before the count goes down again.
    if (countAsLockedCall) lockedModuleCalls.fetch_add(1);
    int32_t result = 0;
    {
        YScopedLock ramp(GetRampLock(), true, 0);
        result = ProcessWithBuffers(context, state, inputs, outputs, sampleCount);
    }
    if (countAsLockedCall) lockedModuleCalls.fetch_sub(1);
    return result;
}
