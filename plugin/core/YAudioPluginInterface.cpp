#include "plugin/core/YAudioPluginInterface.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/YException.h"
#include "io/module/YWarningBox.h"
#include "platform/Ipp.h"
#include "plugin/core/YAudioPlugin.h"

std::atomic<bool> gHostIsBitwig{false};

namespace YAudioPluginInterfaceDetail {

constexpr size_t kAlignment = 32;

void FreeAligned(float* samples) {
    std::free(samples);
}

// Holds the touch lock when the acquisition succeeded (an attempt without
// waiting may fail).
class TouchLockHold {
public:
    TouchLockHold(YCriticalSection& lock, bool wait) : held(lock.Acquire(wait, 1, false) ? &lock : nullptr) {}
    TouchLockHold(const TouchLockHold&) = delete;
    TouchLockHold& operator=(const TouchLockHold&) = delete;
    ~TouchLockHold() {
        if (held) held->Release(1);
    }
    bool Holds() const noexcept { return held != nullptr; }

private:
    YCriticalSection* held;
};

// Raises a plug-in's echo counter for a scope; the counter never stays negative.
class EchoHold {
public:
    explicit EchoHold(YAudioPluginBase& plugin) : counter(plugin.GetAutomation().EchoCounter()) {
        counter.fetch_add(1);
    }
    EchoHold(const EchoHold&) = delete;
    EchoHold& operator=(const EchoHold&) = delete;
    ~EchoHold() {
        if (counter.fetch_sub(1) - 1 < 0) counter.exchange(0);
    }

private:
    std::atomic<int32_t>& counter;
};

} // namespace YAudioPluginInterfaceDetail

using namespace YAudioPluginInterfaceDetail;

void YAudioPluginInterface::FallbackBuffer::Reserve(int32_t count) {
    if (count <= capacity) return;
    const int32_t wanted = count < 3 ? count : int32_t(std::bit_ceil(uint32_t(count)));
    const size_t bytes = (sizeof(float) * size_t(wanted) + kAlignment - 1) / kAlignment * kAlignment;
    auto* block = static_cast<float*>(std::aligned_alloc(kAlignment, bytes));
    if (!block) throw std::bad_alloc();
    std::memset(block, 0, bytes);
    samples = std::unique_ptr<float[], void (*)(float*)>(block, &FreeAligned);
    capacity = wanted;
}

YAudioPluginInterface::YAudioPluginInterface() {
    for (std::atomic<int32_t>& slot : handedTouches) slot.store(-1, std::memory_order_relaxed);
}

YAudioPluginInterface::~YAudioPluginInterface() {
    constexpr const char* kContext = "YAudioPluginInterface::~YAudioPluginInterface";
    GuardBorder(kContext, [&] {
        if (plugin) plugin->Shutdown();
    });
    GuardBorder(kContext, [&] {
        std::unique_ptr<YAudioPlugin> owned = std::move(plugin);
        owned.reset();
    });
}

// --- Gestures ---

void YAudioPluginInterface::TouchAutomation(int32_t index, int32_t kind) {
    if (kind == kTouchBegin)
        BeginTouch(index);
    else if (kind == kTouchEnd)
        EndTouch(index);
}

void YAudioPluginInterface::BeginTouch(int32_t index) {
    const bool realtime = OnAudioThread();
    TouchLockHold hold(touchLock, !realtime);
    if (!hold.Holds()) {
        HandOverTouch(index);
        return;
    }
    const int64_t now = YAudioPluginBase::Now();
    for (TouchEntry& entry : touches)
        if (entry.index == index) {
            entry.time = now;
            return;
        }
    // Growing the list beyond its inline places would allocate on the audio thread.
    if (realtime && touches.Count() >= touches.Capacity() && touches.Count() >= touches.kInlineCount) {
        HandOverTouch(index);
        return;
    }
    touches.Add(TouchEntry{index, now});
    BeginParameterEdit(index);
}

void YAudioPluginInterface::HandOverTouch(int32_t index) noexcept {
    if (index < 0) return;
    for (std::atomic<int32_t>& slot : handedTouches)
        if (slot.load() == index) return;
    for (std::atomic<int32_t>& slot : handedTouches) {
        int32_t expected = -1;
        if (slot.compare_exchange_strong(expected, index)) return;
    }
}

void YAudioPluginInterface::BeginHandedTouches() {
    for (std::atomic<int32_t>& slot : handedTouches) {
        const int32_t index = slot.exchange(-1);
        if (index >= 0) BeginTouch(index);
    }
}

int32_t YAudioPluginInterface::GetHandedTouchCount() const noexcept {
    int32_t count = 0;
    for (const std::atomic<int32_t>& slot : handedTouches)
        if (slot.load() >= 0) ++count;
    return count;
}

void YAudioPluginInterface::EndTouch(int32_t index) {
    YScopedLock hold(touchLock);
    for (int32_t i = 0; i < touches.Count(); ++i)
        if (touches[i].index == index) {
            EndParameterEdit(index);
            touches.RemoveAt(i, true);
            return;
        }
}

// --- Automation ---

void YAudioPluginInterface::SendAutomation(int32_t index, double value) {
    if (!plugin || index >= plugin->GetHostTable().GetHostParameterCount()) return;
    EchoHold echo(*plugin);
    GuardBorder("YAudioPluginInterface::SendAutomation", [&] {
        BeginTouch(index);
        SetParameterAutomated(index, value);
    });
}

void YAudioPluginInterface::SendAllAutomation(YAudioPluginBase& target) {
    EchoHold echo(target);
    GuardBorder("YAudioPluginInterface::SendAllAutomation", [&] {
        const int32_t count = target.GetHostTable().GetHostParameterCount();
        if (YPluginHost* host = target.GetHostInterface()) {
            host->SendAllValues(target);
            return;
        }
        for (int32_t i = 0; i < count; ++i) {
            YHostParameterTable::Parameter* entry = target.GetHostTable().GetEntry(i);
            if (!entry) break;
            YParameterEventRecord record;
            record.parameter = entry->parameter;
            entry->parameter->undoPoint.ExecuteImmediately(record);
        }
    });
}

void YAudioPluginInterface::SendAllValues(YAudioPluginBase& target) {
    const int32_t count = target.GetHostTable().GetHostParameterCount();
    for (int32_t i = 0; i < count; ++i) {
        YHostParameterTable::Parameter* entry = target.GetHostTable().GetEntry(i);
        if (!entry) break;
        if (!entry->parameter->HasOption(YAutomatable::kInAutomationSnapshot)) continue;
        const double value = entry->parameter->GetValueNormalized();
        if (std::fabs(value - entry->lastValue.load()) < 1e-8) continue;
        SetParameterAutomatedIndirect(i, value);
        entry->lastValue.store(value);
    }
    // Touches the audio thread handed over would otherwise begin after the end.
    for (std::atomic<int32_t>& slot : handedTouches) slot.store(-1);
    YScopedLock hold(touchLock);
    for (const TouchEntry& touch : touches) EndParameterEdit(touch.index);
    touches.Free();
}

int32_t YAudioPluginInterface::GetTouchCount() {
    YScopedLock hold(touchLock);
    return touches.Count();
}

void YAudioPluginInterface::EndStaleTouches() {
    YScopedLock hold(touchLock);
    if (touches.IsEmpty()) return;
    const int64_t now = YAudioPluginBase::Now();
    for (int32_t i = 0; i < touches.Count();) {
        if (std::llabs(touches[i].time - now) > kGestureTimeout) {
            EndParameterEdit(touches[i].index);
            touches.RemoveAt(i, true);
        } else {
            ++i;
        }
    }
}

// --- Set-up (UI thread) ---

bool YAudioPluginInterface::Attach(YAudioPlugin* newPlugin, const YString& name) {
    std::unique_ptr<YAudioPlugin> owned(newPlugin);
    if (!owned) return false;
    apiName = name;
    owned->SetHostInterface(this);
    bool initialized = false;
    try {
        owned->Initialize();
        initialized = true;
    } catch (const YException& error) {
        ShowWarningBox(error.GetMessage());
    } catch (...) {
        ReportSystemException("YAudioPluginInterface::Attach");
    }
    if (!initialized) {
        // A half-built plug-in is never handed to the host.
        GuardBorder("YAudioPluginInterface::Attach", [&] { owned->Shutdown(); });
        owned->SetHostInterface(nullptr);
        return false;
    }
    plugin = std::move(owned);
    const int32_t channels = plugin->GetOptions().defaultChannelCount;
    hostInputChannels = channels;
    hostOutputChannels = channels;
    plugin->GetConfiguration().channelCount = channels;
    return true;
}

void YAudioPluginInterface::CheckHostQuirks() {
    static const YString bitwig = YString::ConstructAnsi("Bitwig");
    // Names shorter than the word cannot be Bitwig, even when they are a
    // prefix of it.
    if (hostProductName.Length() >= bitwig.Length() &&
        hostProductName.CompareNoCase(0, bitwig, 0, bitwig.Length()) == 0)
        gHostIsBitwig.store(true);
}

bool YAudioPluginInterface::SetSampleRate(double rate) {
    if (!plugin || std::fabs(rate - plugin->GetConfiguration().sampleRate) < 1e-10) return false;
    plugin->GetConfiguration().sampleRate = rate;
    return true;
}

bool YAudioPluginInterface::SetChannelCounts(int32_t inputs, int32_t outputs) {
    if (inputs == hostInputChannels && outputs == hostOutputChannels) return false;
    hostInputChannels = inputs;
    hostOutputChannels = outputs;
    return true;
}

bool YAudioPluginInterface::SetOffline(bool offline) {
    if (!plugin || plugin->GetConfiguration().IsRenderingOffline() == offline) return false;
    plugin->GetConfiguration().SetRenderingOffline(offline);
    return true;
}

void YAudioPluginInterface::SetOfflineAndApply(bool offline) {
    if (SetOffline(offline)) ApplyChannelCounts(false);
}

void YAudioPluginInterface::ApplyChannelCounts(bool onlyIfChanged) {
    if (!plugin) return;
    // The clamp stores the count in the plug-in, so the comparison needs the
    // count from before it.
    YProcessingConfiguration& configuration = plugin->GetConfiguration();
    const int32_t previous = configuration.channelCount;
    int32_t count = std::max(hostInputChannels, hostOutputChannels);
    plugin->ClampChannelCount(count);
    if (onlyIfChanged && count == previous) return;
    configuration.channelCount = count;
    // The audio thread maps missing channels to these; size them now.
    const int32_t maxBlock = std::max(configuration.hostMaxBlockSize, int32_t(1));
    inputFallback.Reserve(maxBlock);
    outputFallback.Reserve(maxBlock);
    plugin->Setup();
    const int32_t latency = plugin->GetLatency();
    plugin->GetLatencyTracker().SetValue(latency);
    ReportLatency(plugin->GetSwitches().latencyReporting.load() ? latency : 0);
    plugin->StopLatencyCountdown();
    RequestLatencyCheck(kLatencyCompare);
}

void YAudioPluginInterface::RequestLatencyCheck(uint8_t request) noexcept {
    uint8_t current = latencyCheckRequest.load();
    while (current < request && !latencyCheckRequest.compare_exchange_weak(current, request)) {
    }
}

// --- The 100 ms timer (UI thread) ---

void YAudioPluginInterface::OnTimer() {
    GuardBorder("YAudioPluginInterface::OnTimer", [&] {
        BeginHandedTouches();
        EndStaleTouches();
        if (!plugin) return;
        // Parameter changes that the audio thread queued join the undo history.
        plugin->GetUndo().ProcessPendingChanges();
        // The block entry only raises a request; the recompute, the rebuild
        // of the compensation under both locks and the report happen here.
        if (plugin->ServiceLatencyRequest()) RequestLatencyCheck(kLatencyCompare);
        const uint8_t request = latencyCheckRequest.load();
        if (request == kLatencyNothing) return;
        const bool reporting = plugin->GetSwitches().latencyReporting.load();
        const int32_t latency = reporting ? plugin->GetLatency() : 0;
        if (request == kLatencyCompare && latency == lastTimerLatency) {
            latencyCheckRequest.store(kLatencyNothing);
            return;
        }
        lastTimerLatency = latency;
        const int32_t total = plugin->GetLatency();
        plugin->GetLatencyTracker().SetValue(total);
        ReportLatency(reporting ? total : 0);
        plugin->StopLatencyCountdown();
        latencyCheckRequest.store(kLatencyNothing);
    });
}

// --- The block (audio thread) ---

void YAudioPluginInterface::MapChannels(float** pointers, int32_t hostChannels, int32_t busCount,
                                        bool isInput, int32_t sampleCount) {
    if (hostChannels <= 0 || !pointers) return;
    FallbackBuffer& fallbackBuffer = isInput ? inputFallback : outputFallback;
    // Only a host that breaks its maximum block size makes this allocate.
    fallbackBuffer.Reserve(sampleCount);
    float* fallback = fallbackBuffer.samples.get();
    const YProcessingConfiguration& configuration = plugin->GetConfiguration();
    const int32_t channels = std::min(configuration.channelCount, configuration.channelStride);
    const int32_t stride = configuration.channelStride;
    for (int32_t bus = 0; bus < busCount; ++bus) {
        float** p = pointers + size_t(bus) * size_t(stride);
        if (!p[0]) {
            for (int32_t c = 0; c < channels; ++c) p[c] = fallback;
            continue;
        }
        const int32_t given = std::min(hostChannels, channels);
        for (int32_t c = 1; c < given; ++c)
            if (!p[c]) p[c] = p[c - 1];
        for (int32_t c = given; c < channels; ++c) p[c] = fallback;
        // A mono input feeds both channels of a stereo plug-in.
        if (isInput && channels == 2 && hostChannels == 1) p[1] = p[0];
    }
}

void YAudioPluginInterface::GuardInputs(float* const* inputs, int32_t sampleCount) const {
    const YProcessingConfiguration& configuration = plugin->GetConfiguration();
    const int32_t stride = configuration.channelStride;
    const int32_t channels = std::min(hostInputChannels, stride);
    for (int32_t bus = 0; bus < configuration.inputBusCount; ++bus)
        for (int32_t c = 0; c < channels; ++c) {
            float* channel = inputs[size_t(bus) * size_t(stride) + size_t(c)];
            // Not a number counts as too loud.
            if (channel && !(std::fabs(channel[0]) <= kInputLimit))
                std::memset(channel, 0, sizeof(float) * size_t(sampleCount));
        }
}

void YAudioPluginInterface::CompensateTransport() {
    const int32_t latency = reportedLatency.load(std::memory_order_relaxed);
    const double rate = plugin->GetConfiguration().sampleRate;
    // Without a tempo the latency has no length in quarter notes.
    if (latency <= 0 || transport.position < 0 || !(transport.tempo > 0) || !(rate > 0)) return;
    transport.position += double(latency) * transport.tempo / (rate * -60.0);
    if (transport.numerator < 1) transport.numerator = 4;
    const double whole = std::trunc(transport.position);
    transport.barStart = whole - std::fmod(whole, double(transport.numerator));
}

void YAudioPluginInterface::ProcessAudio(float** inputs, float** outputs, int32_t sampleCount) {
    GuardBorder("YAudioPluginInterface::ProcessAudio", [&] {
        audioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
        ippSetDenormAreZeros(1);
        ippSetFlushToZero(1, nullptr);
        if (!plugin || !outputs || !outputs[0] || sampleCount <= 0) return;
        const int32_t inputBuses = plugin->GetConfiguration().inputBusCount;
        const bool hasInputs = inputBuses > 0 && inputs;
        if (hasInputs) MapChannels(inputs, hostInputChannels, inputBuses, true, sampleCount);
        MapChannels(outputs, hostOutputChannels, plugin->GetOutputBusCount(), false, sampleCount);
        if (hasInputs) GuardInputs(inputs, sampleCount);
        CompensateTransport();
        YAudioPlugin::ProcessBlock(plugin.get(), hasInputs ? inputs : nullptr, outputs, sampleCount,
                                   transport);
    });
}
