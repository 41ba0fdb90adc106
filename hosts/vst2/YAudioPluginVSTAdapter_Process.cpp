// The host's block on the audio thread: transport, incoming MIDI, the
// channel mapping onto the plug-in's buses and the outgoing MIDI.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/YException.h"
#include "hosts/vst2/YAudioPluginVSTAdapter.h"
#include "plugin/core/YAudioPlugin.h"

void YAudioPluginVSTAdapter::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    GuardBorder("YAudioPluginVSTAdapter::processReplacing", [&] {
        if (!outputs || sampleFrames <= 0) return;
        audioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
        if (!GetPlugin()) return PassThrough(inputs, outputs, sampleFrames);
        // Only a change of the host's process level sets the plug-in up again here.
        SetOfflineAndApply(HostIsOffline());
        ReadTransport();
        ScheduleIncomingMIDI(sampleFrames);
        ProcessChannels(inputs, outputs, sampleFrames);
        SendOutgoingMIDI();
    });
}

void YAudioPluginVSTAdapter::ReadTransport() noexcept {
    YTransportInfo& t = transport;
    t.ForgetHostFigures();
    const vst2::VstTimeInfo* info = GetTimeInfo(kTimeRequest);
    if (!info) return;
    const bool offline = GetPlugin()->GetConfiguration().IsRenderingOffline();
    const int32_t flags = info->flags;
    // Host values beyond these are no positions.
    constexpr double kLargest = 1e15;
    if (!(offline && info->samplePos <= 1e-10) && std::fabs(info->samplePos) < kLargest)
        t.samplePosition = std::llround(info->samplePos);
    if ((flags & vst2::kTempoValid) && info->tempo > 1.0 && info->tempo < kLargest) t.tempo = info->tempo;
    if ((flags & vst2::kPpqPosValid) && !(offline && info->ppqPos <= 1e-10) &&
        std::fabs(info->ppqPos) < kLargest)
        t.position = info->ppqPos;
    if ((flags & vst2::kTimeSigValid) && info->timeSigNumerator != 0) {
        t.numerator = info->timeSigNumerator;
        t.denominator = info->timeSigDenominator;
    }
    if ((flags & vst2::kBarsValid) && std::fabs(info->barStartPos) < kLargest) {
        // The bar start on the grid of the time signature's beat.
        const int32_t grid = std::max(t.denominator / 4, int32_t(1));
        t.barStart = std::nearbyint(info->barStartPos * grid) / grid;
    }
    if (info->cycleEndPos - 1e-10 > info->cycleStartPos && std::fabs(info->cycleStartPos) < kLargest &&
        std::fabs(info->cycleEndPos) < kLargest) {
        t.cycleStart = info->cycleStartPos;
        t.cycleEnd = info->cycleEndPos;
    }
    if (offline || (flags & vst2::kTransportPlaying)) t.flags |= YTransportInfo::kPlaying;
}

void YAudioPluginVSTAdapter::ScheduleIncomingMIDI(int32_t sampleFrames) noexcept {
    YAudioPlugin* p = GetPlugin();
    // Events of a block that the lock kept back wait for the next one; an
    // offset outside the block is the block's nearest sample.
    incomingMIDI.Drain([&](const YMIDIEvent& event) {
        p->ScheduleMIDIEvent(std::clamp(event.position, int32_t(0), sampleFrames - 1), event.bytes);
    });
}

void YAudioPluginVSTAdapter::ProcessChannels(float** inputs, float** outputs, int32_t n) noexcept {
    YAudioPlugin& p = *GetPlugin();
    const YProcessingConfiguration& c = p.GetConfiguration();
    const int32_t stride = std::max(c.ReadBlockLayout().stride, int32_t(1));
    // The host channels per bus, never more than the plug-in's bus holds.
    const int32_t perBus = std::clamp(c.channelCount, int32_t(1), stride);
    const int32_t inputBuses = inputs ? std::max(c.inputBusCount, int32_t(0)) : 0;
    const int32_t outputBuses = std::max(p.GetOutputBusCount(), int32_t(1));
    if ((inputBuses + outputBuses) * stride > kMaximumChannelSlots) return PassThrough(inputs, outputs, n);
    const size_t block = size_t(scratchBlock);
    // A block beyond the scratch memory (a host that broke its block size)
    // hands the host's channels on as they are.
    const bool scratch = n <= scratchBlock && size_t(inputBuses * stride) * block <= inputScratch.size() &&
                         size_t(outputBuses * stride) * block <= outputScratch.size();
    float* in[kMaximumChannelSlots];
    float* out[kMaximumChannelSlots];
    const size_t bytes = sizeof(float) * size_t(n);
    for (int32_t b = 0; b < inputBuses; ++b) {
        float** slots = in + b * stride;
        const int32_t first = b * perBus;
        if (first >= hostInputs || !inputs[first]) {
            std::fill_n(slots, stride, nullptr);
            continue;
        }
        float* last = inputs[first];
        for (int32_t j = 0; j < stride; ++j) {
            if (j < perBus) {
                float* given = inputs[std::min(first + j, hostInputs - 1)];
                if (given) last = given;
            }
            slots[j] = last;
            // Every channel gets a copy of its own: the plug-in may write its
            // inputs (an input guard silences a bad one), the host's stay as given.
            if (scratch) {
                float* copy = inputScratch.data() + size_t(b * stride + j) * block;
                std::memcpy(copy, last, bytes);
                slots[j] = copy;
            }
        }
    }
    for (int32_t b = 0; b < outputBuses; ++b) {
        float** slots = out + b * stride;
        const int32_t first = b * perBus;
        if (first >= hostOutputs || !outputs[first]) {
            std::fill_n(slots, stride, nullptr);
            continue;
        }
        for (int32_t j = 0; j < stride; ++j) {
            const int32_t h = first + j;
            // Outputs the host does not give write scratch of their own, never
            // a host channel a second time.
            if (j < perBus && h < hostOutputs && outputs[h])
                slots[j] = outputs[h];
            else
                slots[j] = scratch ? outputScratch.data() + size_t(b * stride + j) * block : nullptr;
        }
    }
    ProcessAudio(inputBuses > 0 ? in : nullptr, out, n);
}

void YAudioPluginVSTAdapter::PassThrough(float** inputs, float** outputs, int32_t n) noexcept {
    const size_t bytes = sizeof(float) * size_t(n);
    for (int32_t k = 0; k < effect.numOutputs; ++k) {
        float* target = outputs[k];
        if (!target) continue;
        const float* source = inputs && k < effect.numInputs ? inputs[k] : nullptr;
        if (!source)
            std::memset(target, 0, bytes);
        else if (source != target)
            std::memmove(target, source, bytes);
    }
}

// --- MIDI ---

int32_t YAudioPluginVSTAdapter::processEvents(vst2::VstEvents* events) {
    // Hosts call this on the audio thread: the queue never waits.
    GuardBorder("YAudioPluginVSTAdapter::processEvents", [&] {
        if (events) incomingMIDI.Add(*events);
    });
    return 1;
}

void YAudioPluginVSTAdapter::GenerateMIDIEvent(int32_t offset, const uint8_t* event) {
    const bool onAudioThread = audioThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
    if (outgoingMIDI.Add(offset, event, !onAudioThread))
        outgoingPending.store(true, std::memory_order_release);
}

void YAudioPluginVSTAdapter::SendOutgoingMIDI() noexcept {
    auto* block = reinterpret_cast<vst2::VstEvents*>(eventsBlock.get());
    auto** list = reinterpret_cast<vst2::VstEvent**>(eventsBlock.get() + offsetof(vst2::VstEvents, events));
    if (!outgoingPending.exchange(false, std::memory_order_acq_rel)) return;
    int32_t count = 0;
    const bool drained = outgoingMIDI.Drain([&](const YMIDIEvent& message) {
        vst2::VstMidiEvent& record = eventRecords[size_t(count)];
        record = vst2::VstMidiEvent{};
        record.type = vst2::kMidiType;
        record.byteSize = int32_t(sizeof(vst2::VstMidiEvent));
        record.deltaFrames = message.position;
        std::memcpy(record.midiData, message.bytes, 4);
        list[count++] = reinterpret_cast<vst2::VstEvent*>(&record);
    });
    // A queue busy with a message being added is tried again next block.
    if (!drained) outgoingPending.store(true, std::memory_order_release);
    if (count == 0) return;
    block->numEvents = count;
    block->reserved = 0;
    CallHost(vst2::audioMasterProcessEvents, 0, 0, block);
}
