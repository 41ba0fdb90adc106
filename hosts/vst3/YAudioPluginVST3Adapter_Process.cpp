// The host's block on the audio thread: parameter points, transport,
// incoming and outgoing MIDI and the audio buses.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/YException.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "plugin/core/YAudioPlugin.h"

vst3::tresult YAudioPluginVST3Adapter::process(vst3::ProcessData& data) {
    GuardBorder("YAudioPluginVST3Adapter::process", [&] {
        audioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
        // Hosts flush parameter changes and events with blocks of no samples:
        // those are taken, only the audio is skipped.
        const int32_t n = std::max(data.numSamples, int32_t(0));
        ReadParameterChanges(data.inputParameterChanges, n);
        ReadEvents(data.inputEvents, n);
        if (n == 0) return;
        ReadTransport(data.processContext);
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
        FlushMIDI(data.outputEvents);
    });
    return vst3::kResultOk;
}

void YAudioPluginVST3Adapter::ReadParameterChanges(vst3::IParameterChanges* changes,
                                                   int32_t sampleCount) noexcept {
    // A bypass point that found the plug-in busy in an earlier block.
    if (const int8_t bypass = pendingBypass.load(std::memory_order_relaxed); bypass >= 0)
        ApplyBypass(bypass != 0);
    const int32_t queues = changes ? changes->getParameterCount() : 0;
    for (int32_t q = 0; q < queues; ++q) {
        vst3::IParamValueQueue* queue = changes->getParameterData(q);
        if (!queue) continue;
        const vst3::ParamID id = queue->getParameterId();
        const int32_t points = queue->getPointCount();
        for (int32_t i = 0; i < points; ++i) {
            int32_t offset = 0;
            vst3::ParamValue value = 0;
            if (queue->getPoint(i, offset, value) != vst3::kResultOk) continue;
            // A point on the last sample belongs to the end of the block.
            if (offset == sampleCount - 1) offset = sampleCount;
            ApplyParameterPoint(id, offset, value);
        }
    }
    // The host's values have reached the plug-in: getParamNormalized reads
    // the plug-in's again. A busy list is emptied by a later block; the
    // memory stays for the next values.
    if (havePendingValues.load(std::memory_order_acquire) && pendingLock.Acquire(false)) {
        pendingValues.clear();
        havePendingValues.store(false, std::memory_order_release);
        pendingLock.Release();
    }
}

void YAudioPluginVST3Adapter::ReadTransport(const vst3::ProcessContext* context) noexcept {
    YTransportInfo& t = transport;
    t.ForgetHostFigures();
    if (!context) return;
    using Context = vst3::ProcessContext;
    const uint32_t state = context->state;
    t.samplePosition = context->projectTimeSamples;
    if ((state & Context::kTempoValid) && context->tempo > 1.0) t.tempo = context->tempo;
    if (state & Context::kProjectTimeMusicValid) t.position = context->projectTimeMusic;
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

bool YAudioPluginVST3Adapter::ConvertInputEvent(const vst3::Event& event, uint8_t* bytes) noexcept {
    const auto scaled = [](float amount) {
        const float v = std::nearbyint(amount * 127.0f);
        // Out-of-range and NaN amounts from a host stay within a data byte.
        return uint8_t(v >= 0.0f && v <= 127.0f ? v : (v > 127.0f ? 127.0f : 0.0f));
    };
    bytes[3] = 1;
    switch (event.type) {
    case vst3::Event::kNoteOnEvent:
        bytes[0] = uint8_t((event.noteOn.velocity != 0.0f ? 0x90 : 0x80) | event.noteOn.channel);
        bytes[1] = uint8_t(event.noteOn.pitch);
        bytes[2] = scaled(event.noteOn.velocity);
        return true;
    case vst3::Event::kNoteOffEvent:
        bytes[0] = uint8_t(0x80 | event.noteOff.channel);
        bytes[1] = uint8_t(event.noteOff.pitch);
        bytes[2] = scaled(event.noteOff.velocity);
        return true;
    case vst3::Event::kDataEvent: {
        const uint32_t size = event.data.bytes ? event.data.size : 0;
        for (uint32_t i = 0; i < 4; ++i) bytes[i] = i < size ? event.data.bytes[i] : 0;
        return true;
    }
    case vst3::Event::kPolyPressureEvent:
        bytes[0] = uint8_t(0xA0 | event.polyPressure.channel);
        bytes[1] = uint8_t(event.polyPressure.pitch);
        bytes[2] = scaled(event.polyPressure.pressure);
        return true;
    default:
        return false;
    }
}

void YAudioPluginVST3Adapter::ReadEvents(vst3::IEventList* events, int32_t sampleCount) noexcept {
    YAudioPlugin* p = GetPlugin();
    if (!events || !p) return;
    const int32_t count = events->getEventCount();
    for (int32_t i = 0; i < count; ++i) {
        vst3::Event event{};
        if (events->getEvent(i, event) != vst3::kResultOk) continue;
        uint8_t bytes[4] = {};
        if (!ConvertInputEvent(event, bytes)) continue;
        // An offset outside the block is the block's nearest sample.
        const int32_t offset =
            std::clamp(event.sampleOffset, int32_t(0), std::max(sampleCount - 1, int32_t(0)));
        p->ScheduleMIDIEvent(offset, bytes);
    }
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
    const auto collect = [&](float** slots, int32_t buses, const vst3::AudioBusBuffers* host,
                             int32_t hostBuses) {
        if (!host) return;
        for (int32_t b = 0; b < buses && b < hostBuses; ++b) {
            if (!host[b].channelBuffers32) continue;
            const int32_t channels = std::min(host[b].numChannels, stride);
            for (int32_t ch = 0; ch < channels; ++ch) slots[b * stride + ch] = host[b].channelBuffers32[ch];
        }
    };
    collect(inputs, inputBuses, data.inputs, data.numInputs);
    collect(outputs, outputBuses, data.outputs, data.numOutputs);
    ProcessAudio(inputs, outputs, data.numSamples);
}

void YAudioPluginVST3Adapter::PassThrough(vst3::ProcessData& data) noexcept {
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

// --- Outgoing MIDI ---

vst3::Event YAudioPluginVST3Adapter::MakeOutputEvent(const YMIDIEvent& message, uint8_t* dataBytes) noexcept {
    vst3::Event event{};
    event.busIndex = 0;
    event.sampleOffset = message.position;
    const uint8_t* b = message.bytes;
    const int16_t channel = int16_t(b[0] & 0x0F);
    // The plug-in core's note bytes are signed data bytes.
    const float velocity = float(int8_t(b[2])) * (1.0f / 127.0f);
    switch (b[0] & 0xF0) {
    case 0x80:
        event.type = vst3::Event::kNoteOffEvent;
        event.noteOff.channel = channel;
        event.noteOff.pitch = int8_t(b[1]);
        event.noteOff.velocity = velocity;
        event.noteOff.noteId = -1;
        return event;
    case 0x90:
        event.type = vst3::Event::kNoteOnEvent;
        event.noteOn.channel = channel;
        event.noteOn.pitch = int8_t(b[1]);
        event.noteOn.velocity = velocity;
        event.noteOn.noteId = -1;
        return event;
    case 0xB0:
        event.type = vst3::Event::kLegacyMIDICCOutEvent;
        event.midiCCOut.controlNumber = b[1];
        event.midiCCOut.channel = int8_t(channel);
        event.midiCCOut.value = int8_t(b[2] & 0x7F);
        event.midiCCOut.value2 = int8_t(b[3] & 0x7F);
        return event;
    case 0xE0:
        event.type = vst3::Event::kLegacyMIDICCOutEvent;
        event.midiCCOut.controlNumber = vst3::kPitchBend;
        event.midiCCOut.channel = int8_t(channel);
        event.midiCCOut.value = int8_t(b[1] & 0x7F);
        event.midiCCOut.value2 = int8_t(b[2] & 0x7F);
        return event;
    default:
        std::memcpy(dataBytes, b, 4);
        event.type = vst3::Event::kDataEvent;
        event.data.size = 4;
        event.data.type = vst3::DataEvent::kMidiSysEx;
        event.data.bytes = dataBytes;
        return event;
    }
}

void YAudioPluginVST3Adapter::GenerateMIDIEvent(int32_t offset, const uint8_t* event) {
    const bool onAudioThread = audioThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
    outgoingMIDI.Add(offset, event, !onAudioThread);
}

void YAudioPluginVST3Adapter::FlushMIDI(vst3::IEventList* events) noexcept {
    if (!events) return;
    int32_t sent = 0;
    outgoingMIDI.Drain([&](const YMIDIEvent& message) {
        vst3::Event event = MakeOutputEvent(message, sentData[sent++]);
        events->addEvent(event);
    });
}
