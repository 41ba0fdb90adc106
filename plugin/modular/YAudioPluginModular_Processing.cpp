#include <algorithm>
#include <cstdint>

#include "core/YException.h"
#include "kernels/VecFloatArray.h"
#include "platform/Ipp.h"
#include "plugin/core/YFeedbackChannels.h"
#include "plugin/modular/YAudioPluginModular.h"

namespace YAudioPluginModularProcessingDetail {

// out = in, or silence without an input. Audio thread.
void CopyOrClear(const float* in, float* out, int32_t n) noexcept {
    if (!out || in == out) return;
    if (in)
        ippsCopy_32f(in, out, n);
    else
        ippsZero_32f(out, n);
}

void Clear(float* out, int32_t n) noexcept {
    if (out) ippsZero_32f(out, n);
}

void Add(const float* in, float* out, int32_t n) noexcept {
    if (in && out) ippsAdd_32f_I(in, out, n);
}

// Channel ch of bus in a bus-major channel array; null past its end.
float* Channel(float* const* array, int32_t bus, int32_t busCount, int32_t stride, int32_t ch) noexcept {
    if (!array || bus < 0 || bus >= busCount) return nullptr;
    return array[bus * stride + ch];
}

} // namespace YAudioPluginModularProcessingDetail

void YAudioPluginModular::ProcessBasicPlugin(float* const* inputs, float* const* outputs,
                                             int32_t sampleCount) {
    using namespace YAudioPluginModularProcessingDetail;
    const YProcessingConfiguration& c = configuration;
    const int32_t stride = std::max(c.channelStride, int32_t(1));
    const int32_t channels = std::min(std::max(c.processingChannelCount, int32_t(1)), stride);
    const int32_t in = inputs ? c.inputBusCount : 0;
    const int32_t out = c.outputBusCount;
    const int32_t n = sampleCount;
    if (n <= 0 || !outputs || out <= 0) return;
    const auto input = [&](int32_t bus, int32_t ch) { return Channel(inputs, bus, in, stride, ch); };
    const auto output = [&](int32_t bus, int32_t ch) { return Channel(outputs, bus, out, stride, ch); };

    if (fx.empty()) {
        if (out != 1 || !passThrough) {
            for (int32_t bus = 0; bus < out; ++bus)
                for (int32_t ch = 0; ch < channels; ++ch) CopyOrClear(input(bus, ch), output(bus, ch), n);
            return;
        }
        // One output: the sum of the input buses that lead to it.
        bool first = true;
        for (int32_t bus = 0; bus < in; ++bus) {
            if (!IsOutputBus(bus)) continue;
            for (int32_t ch = 0; ch < channels; ++ch) {
                if (first)
                    CopyOrClear(input(bus, ch), output(0, ch), n);
                else
                    Add(input(bus, ch), output(0, ch), n);
            }
            first = false;
        }
        if (first)
            for (int32_t ch = 0; ch < channels; ++ch) Clear(output(0, ch), n);
        return;
    }

    BlockContext context;
    context.inputs = in > 0 ? inputs : nullptr;
    context.outputs = outputs;
    context.sampleCount = n;
    context.channelCount = channels;
    context.stride = stride;
    context.inputBusCount = in;
    context.scratch = scratch.data();
    const bool inputCopied = BeginOutputs(context);
    feedbackStarted = 0;
    for (const auto& state : states) state->processor->Process(*state, context);
    FinishOutputs(context, busBuffers, inputCopied);
}

bool YAudioPluginModular::BeginOutputs(const BlockContext& context) noexcept {
    using namespace YAudioPluginModularProcessingDetail;
    const int32_t stride = context.stride;
    const int32_t in = context.inputBusCount;
    const int32_t out = configuration.outputBusCount;
    // The input reaches output 0 before the processors, which may read it;
    // a voice takes it whatever the pass-through option, which mixes the
    // input into blocks only.
    if (passThroughFlags.empty() || !passThroughFlags[0]) return false;
    if (context.voice ? in <= 0 : passThrough) return false;
    for (int32_t ch = 0; ch < context.channelCount; ++ch)
        CopyOrClear(Channel(context.inputs, 0, in, stride, ch), Channel(context.outputs, 0, out, stride, ch),
                    context.sampleCount);
    return true;
}

void YAudioPluginModular::FinishOutputs(const BlockContext& context, const std::vector<BusChannel>& buses,
                                        bool inputCopied) noexcept {
    using namespace YAudioPluginModularProcessingDetail;
    const int32_t stride = context.stride;
    const int32_t channels = context.channelCount;
    const int32_t in = context.inputBusCount;
    const int32_t out = configuration.outputBusCount;
    const int32_t n = context.sampleCount;
    const auto input = [&](int32_t bus, int32_t ch) { return Channel(context.inputs, bus, in, stride, ch); };
    const auto output = [&](int32_t bus, int32_t ch) {
        return Channel(context.outputs, bus, out, stride, ch);
    };
    // Every output that no producer wrote and no input reached starts silent
    // (with latency in the plan an input copied undelayed does not count);
    // the copies and the pass-through then add into it.
    for (int32_t bus = 0; bus < out; ++bus) {
        if (size_t(bus) < outputDirect.size() && outputDirect[size_t(bus)]) continue;
        if (bus == 0 && inputCopied && !latencyPresent) continue;
        for (int32_t ch = 0; ch < channels; ++ch) Clear(output(bus, ch), n);
    }
    for (const OutputCopy& copy : outputCopies) {
        for (int32_t ch = 0; ch < channels; ++ch) {
            const size_t index = size_t(copy.sourceBus) * size_t(stride) + size_t(ch);
            const BusChannel* source = index < buses.size() ? &buses[index] : nullptr;
            if (!source || source->phase[copy.busPhase].empty()) continue;
            Add(source->phase[copy.busPhase].data(), output(copy.outputIndex % out, ch), n);
        }
    }
    if (!passThrough || context.voice) return;
    for (int32_t bus = 0; bus < int32_t(passThroughFlags.size()); ++bus) {
        if (!passThroughFlags[size_t(bus)]) continue;
        // Never past the host's buses.
        const int32_t target = out == 1 ? 0 : bus;
        if (bus >= in || target >= out) continue;
        for (int32_t ch = 0; ch < channels; ++ch) Add(input(bus, ch), output(target, ch), n);
    }
}

void YAudioPluginModular::Processor::Process(ProcessingState& state, const BlockContext& context) noexcept {
    YAudioPluginModular& o = GetOwner();
    GuardBorder("YAudioPluginModular::Processor::Process plugin", [&] {
        YAudioPlugin& module = *plugin;
        const bool bypassed = module.GetBuiltIns().bypass.IsOn();
        if (bypassed && dwb) return;
        const int32_t c = context.channelCount;
        const int32_t s = context.stride;
        const int32_t n = context.sampleCount;
        MapChannels(state, state.inputs.data(), state.outputs.data(), context);

        float* const* inputs = planInputCount > 0 ? state.inputs.data() : nullptr;
        float* const* outputs = planOutputCount > 0 ? state.outputs.data() : nullptr;
        if (!bypassed && inputs) o.PublishInputMeters(*this, inputs, n, c);
        YAudioPlugin::ProcessBlock(&module, inputs, outputs, n, o.GetTransport().GetInfo());
        if (mute)
            for (int32_t j = 0; j < planOutputCount * s; ++j)
                YAudioPluginModularProcessingDetail::Clear(state.outputs[size_t(j)], n);
        if (!bypassed && outputs) o.PublishOutputMeters(*this, outputs, n, c);
        if (feedbackChannel >= 0 && outputs) o.SendFeedback(*this, outputs, context);
    });
    // The level's alignment runs even when its last processor was skipped.
    if (state.alignment) o.RunAlignment(*state.alignment, context);
}

void YAudioPluginModular::Processor::MapChannels(const ProcessingState& state, float** inputs,
                                                 float** outputs,
                                                 const BlockContext& context) const noexcept {
    const int32_t c = context.channelCount;
    const int32_t s = context.stride;
    float* silent = GetOwner().silence.data();
    // A voice's own buses stand in for the plan's where no host channel is named.
    const auto own = [&](int32_t firstChannel, int32_t ch, int32_t phase) -> float* {
        const size_t index = size_t(firstChannel) + size_t(ch);
        if (!context.ownBuses || firstChannel < 0 || index >= context.ownBuses->size()) return nullptr;
        std::vector<float>& buffer = (*context.ownBuses)[index].phase[phase & 1];
        return buffer.empty() ? nullptr : buffer.data();
    };
    for (int32_t j = 0; j < planInputCount; ++j) {
        float** pointers = inputs + size_t(j) * size_t(s);
        const int32_t* map = state.inputMap.data() + size_t(j) * size_t(s);
        const auto host = [&](int32_t m) {
            float* channel = context.inputs ? context.inputs[m] : nullptr;
            return channel ? channel : silent;
        };
        for (int32_t ch = 0; ch < s; ++ch)
            if (map[ch] < 0)
                if (float* b = own(state.inputFirstChannel[size_t(j)], ch, state.inputPhase[size_t(j)]))
                    pointers[ch] = b;
        if (c == 1) {
            if (map[0] >= 0) pointers[0] = host(map[0]);
            if (s > 1) pointers[1] = pointers[0];
        } else {
            for (int32_t ch = 0; ch < s; ++ch)
                if (map[ch] >= 0) pointers[ch] = host(map[ch]);
        }
    }
    for (int32_t j = 0; j < planOutputCount; ++j) {
        float** pointers = outputs + size_t(j) * size_t(s);
        const int32_t* map = state.outputMap.data() + size_t(j) * size_t(s);
        const auto host = [&](int32_t m) {
            float* channel = context.outputs[m];
            return channel ? channel : context.scratch;
        };
        for (int32_t ch = 0; ch < s; ++ch)
            if (map[ch] < 0)
                if (float* b = own(state.outputFirstChannel[size_t(j)], ch, state.outputPhase[size_t(j)]))
                    pointers[ch] = b;
        if (c == 1) {
            if (map[0] >= 0) {
                pointers[0] = host(map[0]);
                if (s > 1) pointers[1] = context.scratch;
            } else if (s > 1) {
                pointers[1] = pointers[0];
            }
        } else {
            for (int32_t ch = 0; ch < s; ++ch)
                if (map[ch] >= 0) pointers[ch] = host(map[ch]);
        }
    }
}

void YAudioPluginModular::SendFeedback(Processor& processor, const float* const* channels,
                                       const BlockContext& context) noexcept {
    YFeedbackChannels* feedback = Context().feedback.get();
    const int32_t index = processor.feedbackChannel;
    if (!feedback || index < 0 || index >= YFeedbackChannels::kChannelCount) return;
    YFeedbackChannels::Channel& channel = (*feedback)[index];
    const int32_t n = context.sampleCount;
    const int32_t c = std::min(context.channelCount, int32_t(channel.buffers.size()));
    const float gain = float(processor.feedbackGain);
    // The first send of a block starts the channel; later ones add, so a
    // channel never accumulates onto an earlier block.
    const uint32_t bit = uint32_t(1) << uint32_t(index);
    const bool adding =
        (feedbackStarted & bit) != 0 && channel.writtenLength == n && channel.channelCount == c;
    feedbackStarted |= bit;
    channel.writtenLength = n;
    channel.channelCount = c;
    for (int32_t k = 0; k < c; ++k) {
        std::vector<float>& buffer = channel.buffers[size_t(k)];
        const float* source = channels[k];
        // Sized at set-up; a buffer too short for the block is left alone.
        if (!source || int32_t(buffer.size()) < n) continue;
        if (adding)
            VecMultiplyAdd(buffer.data(), source, n, gain);
        else
            ippsMulC_32f(source, gain, buffer.data(), n);
    }
}

void YAudioPluginModular::RunAlignment(LevelAlignment& alignment, const BlockContext& context) noexcept {
    using YAudioPluginModularProcessingDetail::CopyOrClear;
    const int32_t c = std::min(context.channelCount, alignment.channelCount);
    const int32_t n = context.sampleCount;
    // A block delays with the plan's lines; a voice with its own, so that
    // no voice's signal reaches another voice or the blocks.
    YDelayLine* lines = alignment.lines.data();
    if (context.voice)
        lines =
            context.voiceLines && alignment.voiceLines + alignment.lines.size() <= context.voiceLines->size()
                ? context.voiceLines->data() + alignment.voiceLines
                : nullptr;
    for (size_t bus = 0; bus < alignment.buses.size(); ++bus) {
        const LevelAlignment::Bus& b = alignment.buses[bus];
        if (b.delay <= 0) continue;
        for (int32_t ch = 0; ch < c; ++ch) {
            const size_t index = bus * size_t(alignment.channelCount) + size_t(ch);
            float* buffer = alignment.channels[index];
            if (context.ownBuses) {
                const size_t own = size_t(b.firstChannel) + size_t(ch);
                std::vector<float>* phase =
                    own < context.ownBuses->size() ? &(*context.ownBuses)[own].phase[b.phase & 1] : nullptr;
                buffer = phase && !phase->empty() ? phase->data() : nullptr;
            }
            if (!buffer) continue;
            if (b.input >= 0) {
                const float* in = b.input < context.inputBusCount && context.inputs
                                      ? context.inputs[b.input * context.stride + ch]
                                      : nullptr;
                CopyOrClear(in, buffer, n);
            }
            // The rebuild sized the line; a line of another length is not run.
            if (!lines) continue;
            YDelayLine& line = lines[index];
            if (line.GetLength() == b.delay) line.Process(buffer, buffer, n);
        }
    }
}
