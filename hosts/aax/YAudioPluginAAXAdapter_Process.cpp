// The host's block on the audio thread: the process procedure, the
// transport, incoming and outgoing MIDI and the channel pointers.
#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "hosts/aax/YAudioPluginAAXAdapter.h"
#include "plugin/core/YAudioPlugin.h"

// The host passes the range as an array of context pointers, end excluded. Each context is
// processed on its own, so a skipped one doesn't stop those after it.
void YAAXProcessCallback(void* const* first, void* const* end) {
    GuardBorder("YAudioPluginAAXAdapter::YAAXProcessCallback", [&] {
        for (void* const* at = first; at && at < end; ++at) {
            auto* context = static_cast<YAAXContext*>(*at);
            // The private data field is a pointer to a slot that holds the adapter pointer, so
            // both levels are tested before use.
            if (!context || !context->privateData || !*context->privateData) continue;
            (*context->privateData)->Process(*context);
        }
    });
}

void YAudioPluginAAXAdapter::Process(YAAXContext& context) noexcept {
    GuardBorder("YAudioPluginAAXAdapter::Process", [&] {
        // Stored before any processing so that GenerateMIDIEvent, when called from within this
        // block, recognises the audio thread. It is stored again each block, so a change of thread
        // is followed. Relaxed order is enough because only the id itself is compared.
        audioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
        YAudioPlugin* p = GetPlugin();
        // A missing or negative length counts as 0 and ends the block here, which keeps n - 1
        // below from going negative.
        const int32_t n = context.bufferLength ? std::max(*context.bufferLength, int32_t(0)) : 0;
        if (!p || n == 0) return;
        GetPlaybackInfo();
        const YProcessingConfiguration& c = p->GetConfiguration();
        if ((p->GetOptions().kindFlags1 & YPluginOptions::Kind1::kHandlesMIDI) && context.midiInput)
            if (const aax::MIDIStream* stream = context.midiInput->GetNodeBuffer(); stream && stream->buffer)
                for (uint32_t i = 0; i < stream->bufferSize; ++i) {
                    const aax::MIDIPacket& packet = stream->buffer[i];
                    // A time outside the block is the block's nearest sample.
                    const int32_t at = int32_t(std::min(packet.timestamp, uint32_t(n - 1)));
                    p->ScheduleMIDIEvent(at, packet.data);
                }

        // Both pointer arrays are laid out bus by bus: channel ch of bus b sits at b * stride +
        // ch.
        const int32_t stride = std::max(c.ReadBlockLayout().stride, int32_t(1));
        const int32_t inputBuses = std::clamp(c.inputBusCount, int32_t(0), int32_t(2));
        const int32_t outputBuses = std::max(p->GetOutputBusCount(), int32_t(1));
        // The limit applies to input and output slots together, so each local array is large
        // enough alone. Two input buses and one output bus at stride 2 need (2 + 1) * 2 = 6 slots.
        if ((std::max(inputBuses, int32_t(1)) + outputBuses) * stride > kMaximumChannelSlots) return;
        float* inputs[kMaximumChannelSlots];
        float* outputs[kMaximumChannelSlots];
        // Slots without a host channel stay null. Only the part in use is cleared, as the arrays
        // start uninitialised.
        std::fill_n(inputs, std::max(inputBuses, int32_t(1)) * stride, nullptr);
        std::fill_n(outputs, outputBuses * stride, nullptr);
        const int32_t mainChannels = std::min(inputChannels, stride);
        if (inputBuses >= 1 && context.inputs && inputChannels > 0)
            for (int32_t ch = 0; ch < mainChannels; ++ch) inputs[ch] = context.inputs[ch];
        // The host's input array holds the main channels and one side-chain
        // channel; an index outside it is ignored.
        if (inputBuses >= 2 && context.inputs && context.sideChainIndex && inputChannels > 0) {
            const int32_t index = *context.sideChainIndex;
            if (index >= 0 && index <= inputChannels) {
                // With 2 main channels the host array has 3 entries. Index 2 leaves 1 available,
                // so the second bus gets one channel and its other slot stays null.
                const int32_t available = inputChannels + 1 - index;
                for (int32_t j = 0; j < mainChannels && j < available; ++j)
                    inputs[stride + j] = context.inputs[index + j];
            }
        }
        // The plug-in's mapping may rewrite the arrays: the host's stays as it is.
        if (context.outputs)
            for (int32_t ch = 0; ch < std::min(outputChannels, stride); ++ch)
                outputs[ch] = context.outputs[ch];
        ProcessAudio(inputs, outputs, n);

        // Drained after ProcessAudio, so messages queued while this block was processed leave with
        // it.
        if (c.midiThru && context.midiOutput)
            outgoingMIDI.Drain([&](const YMIDIEvent& message) {
                aax::MIDIPacket packet;
                // A negative position would wrap to a huge unsigned time, so it becomes 0.
                packet.timestamp = uint32_t(std::max(message.position, int32_t(0)));
                packet.length = 4;
                for (int i = 0; i < 4; ++i) packet.data[i] = message.bytes[i];
                context.midiOutput->PostMIDIPacket(&packet);
            });
    });
}

void YAudioPluginAAXAdapter::GetPlaybackInfo() noexcept {
    YTransportInfo& t = transport;
    // Cleared first, so a query that fails below doesn't leave the previous block's figure in
    // place.
    t.ForgetHostFigures();
    const aax::ITransport* host = HostTransport();
    if (!host) return;
    constexpr double kTicksPerQuarter = 960000.0;
    int64_t samples = 0;
    if (host->GetCurrentNativeSampleLocation(&samples) == aax::AAX_SUCCESS) t.samplePosition = samples;
    // The result code isn't checked: -1 remains if the host writes nothing, and also replaces a
    // NaN or infinite tempo.
    double tempo = -1;
    host->GetCurrentTempo(&tempo);
    t.tempo = std::isfinite(tempo) ? tempo : -1;
    int64_t ticks = 0;
    if (host->GetCurrentTickPosition(&ticks) == aax::AAX_SUCCESS)
        t.SetHostPosition(double(ticks) / kTicksPerQuarter);
    int32_t numerator = 4, denominator = 4;
    host->GetCurrentMeter(&numerator, &denominator);
    if (numerator > 0 && denominator > 0) {
        t.numerator = numerator;
        t.denominator = denominator;
    }
    // A bar is numerator x 4 / denominator quarter notes long.
    const double bar = double(t.numerator) * 4.0 / double(t.denominator);
    if (t.position >= 0 && bar > 0) {
        // In 4/4 a bar is 4 quarters, so position 9.5 gives floor(2.375) = 2 and a bar start of 8.
        // The small addend keeps a position a rounding error short of a bar line from falling into
        // the bar before.
        const double bars = std::floor(t.position / bar + 1e-9);
        t.barStart = bars * bar;
    }
    bool looping = false;
    int64_t loopStart = 0, loopEnd = 0;
    if (host->GetCurrentLoopPosition(&looping, &loopStart, &loopEnd) == aax::AAX_SUCCESS && looping) {
        t.cycleStart = double(loopStart) / kTicksPerQuarter;
        t.cycleEnd = double(loopEnd) / kTicksPerQuarter;
    }
    bool playing = false;
    if (host->IsTransportPlaying(&playing) == aax::AAX_SUCCESS && playing)
        t.flags |= YTransportInfo::kPlaying;
}

void YAudioPluginAAXAdapter::GenerateMIDIEvent(int32_t offset, const uint8_t* event) {
    if (!event) return;
    // Until the first block the stored id is the default one, which matches no running thread, so
    // every caller counts as being off the audio thread.
    const bool onAudioThread = audioThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
    outgoingMIDI.Add(offset, event, !onAudioThread);
}
