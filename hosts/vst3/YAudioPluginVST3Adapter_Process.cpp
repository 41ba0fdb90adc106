// The host's block on the audio thread: parameter points, transport,
// incoming and outgoing MIDI and the audio buses.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/YException.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "plugin/core/YAudioPlugin.h"
#include "runtime/YEvent.h"

namespace YAudioPluginVST3AdapterProcess {

// The host's transport record of the block, with what the host marks valid.
void ReadTransport(const vst3::ProcessContext* context, YTransportInfo& t) noexcept {
    t.ForgetHostFigures();
    if (!context) return;
    using Context = vst3::ProcessContext;
    const uint32_t state = context->state;
    t.samplePosition = context->projectTimeSamples;
    if ((state & Context::kTempoValid) && context->tempo > 1.0) t.tempo = context->tempo;
    if (state & Context::kProjectTimeMusicValid) t.SetHostPosition(context->projectTimeMusic);
    if (state & Context::kTimeSigValid) {
        t.numerator = context->timeSigNumerator < 2 ? 1 : context->timeSigNumerator;
        t.denominator = context->timeSigDenominator < 2 ? 1 : context->timeSigDenominator;
    }
    if (state & Context::kBarPositionValid) {
        // The bar start on the grid of the time signature's beat.
        const int32_t grid = std::max(t.denominator / 4, int32_t(1));
        const double scaled = context->barPositionMusic * grid;
        if (std::isfinite(scaled) && std::fabs(scaled) < 1e15) t.barStart = std::nearbyint(scaled) / grid;
    }
    if ((state & Context::kCycleActive) && context->cycleStartMusic < context->cycleEndMusic - 1e-10) {
        t.cycleStart = context->cycleStartMusic;
        t.cycleEnd = context->cycleEndMusic;
    }
    if (state & Context::kPlaying) t.flags |= YTransportInfo::kPlaying;
}

// The block of an adapter without a plug-in: the main input to the main
// output, every other output silent.
void PassThrough(vst3::ProcessData& data) noexcept {
    if (!data.outputs || data.numOutputs <= 0) return;
    const size_t bytes = sizeof(float) * size_t(data.numSamples);
    for (int32_t b = 0; b < data.numOutputs; ++b) {
        vst3::AudioBusBuffers& out = data.outputs[b];
        if (!out.channelBuffers32) continue;
        const vst3::AudioBusBuffers* in =
            b == 0 && data.inputs && data.numInputs > 0 ? &data.inputs[0] : nullptr;
        for (int32_t ch = 0; ch < out.numChannels; ++ch) {
            float* target = out.channelBuffers32[ch];
            if (!target) continue;
            const float* source =
                in && in->channelBuffers32 && ch < in->numChannels ? in->channelBuffers32[ch] : nullptr;
            if (!source)
                std::memset(target, 0, bytes);
            else if (source != target)
                std::memmove(target, source, bytes);
        }
    }
}

} // namespace YAudioPluginVST3AdapterProcess

using namespace YAudioPluginVST3AdapterProcess;

vst3::tresult YAudioPluginVST3Adapter::process(vst3::ProcessData& data) {
    // What the host values and the block post waits for this instance's calls.
    YPendingEventScope instance(&pendingEvents);
    GuardBorder("YAudioPluginVST3Adapter::process", [&] {
        midiEvents.MarkAudioThread();
        // Hosts flush parameter changes and events with blocks of no samples:
        // those are taken, only the audio is skipped.
        const int32_t n = std::max(data.numSamples, int32_t(0));
        hostValues.ReadChanges(data.inputParameterChanges, n);
        midiEvents.Read(data.inputEvents, n, GetPlugin());
        if (n == 0) return;
        ReadTransport(data.processContext, transport);
        // Without buses the outgoing MIDI waits for a block that has them.
        if (data.numInputs <= 0 && data.numOutputs <= 0) return;
        if (GetPlugin())
            ProcessBuses(data);
        else
            PassThrough(data);
        // The host's silence flags are not read: the plug-in detects silence
        // itself. The outputs are never claimed silent.
        if (data.outputs)
            for (int32_t b = 0; b < data.numOutputs; ++b) data.outputs[b].silenceFlags = 0;
        midiEvents.Flush(data.outputEvents);
        if (lacksTimer.load(std::memory_order_acquire)) ReportLatencyFromBlock();
    });
    return vst3::kResultOk;
}

// A host that gives no run loop (Ardour 7 headless, or its GUI while the
// plug-in's window is closed) makes no UI-thread call for as long as its
// transport is stopped, so a latency that the worker's set-up found would
// wait for the next save. The block is the one call such a host goes on
// making, and VST3 hosts take kLatencyChanged from their process thread
// (Ardour does so there without its process lock). Nothing here allocates
// or waits: the busy flag is only tried, and a host asking for the latency
// inside the restart hears the value stored here (getLatencySamples).
void YAudioPluginVST3Adapter::ReportLatencyFromBlock() noexcept {
    vst3::IComponentHandler* handler = GetComponentHandler();
    const int32_t latency = std::max(GetReportedLatency(), int32_t(0));
    if (!handler || latency == hostLatency.load(std::memory_order_relaxed) || !TakeBusy()) return;
    hostLatency.store(latency, std::memory_order_relaxed);
    YRealtimeEventScope realtime;
    handler->restartComponent(vst3::kLatencyChanged);
    busy.store(0);
}

void YAudioPluginVST3Adapter::ProcessBuses(vst3::ProcessData& data) noexcept {
    YAudioPlugin& p = *GetPlugin();
    const YProcessingConfiguration& c = p.GetConfiguration();
    const int32_t stride = std::max(c.ReadBlockLayout().stride, int32_t(1));
    const int32_t inputBuses = std::max(c.inputBusCount, int32_t(0));
    const int32_t outputBuses = std::max(p.GetOutputBusCount(), int32_t(1));
    if ((inputBuses + outputBuses) * stride > kMaximumChannelSlots) return PassThrough(data);
    // Only the slots the plug-in reads are cleared: the arrays are large.
    float* inputs[kMaximumChannelSlots];
    float* outputs[kMaximumChannelSlots];
    std::fill_n(inputs, inputBuses * stride, nullptr);
    std::fill_n(outputs, outputBuses * stride, nullptr);
    const auto collect = [&](float** slots, int32_t busCount, const vst3::AudioBusBuffers* host,
                             int32_t hostBuses) {
        if (!host) return;
        for (int32_t b = 0; b < busCount && b < hostBuses; ++b) {
            if (!host[b].channelBuffers32) continue;
            const int32_t channels = std::min(host[b].numChannels, stride);
            for (int32_t ch = 0; ch < channels; ++ch) slots[b * stride + ch] = host[b].channelBuffers32[ch];
        }
    };
    collect(inputs, inputBuses, data.inputs, data.numInputs);
    collect(outputs, outputBuses, data.outputs, data.numOutputs);
    ProcessAudio(inputs, outputs, data.numSamples);
}

// --- Outgoing MIDI ---

void YAudioPluginVST3Adapter::GenerateMIDIEvent(int32_t offset, const uint8_t* event) {
    midiEvents.Add(offset, event);
}
