/*
 * Runs one audio block through the modules of the grid and prepares the channel pointers they read
 * and write. ProcessBasicPlugin fills a BlockContext, lets the output routing begin, runs the
 * plan's processors in order and lets the routing finish; with no processors it copies or sums the
 * buses itself. FindHostPatches lists ahead of time which pointer slots belong to host channels,
 * and PatchHostChannels fills those slots in the block before a module runs. A voice uses
 * MapChannels instead, which writes into arrays of its caller. LevelAlignment::Run serves blocks
 * and voices alike and delays buses after a processor has run.
 */
#include <algorithm>
#include <cstdint>

#include "core/YException.h"
#include "plugin/core/YFeedbackChannels.h"
#include "plugin/modular/YAudioPluginModular.h"

void YAudioPluginModular::ProcessBasicPlugin(float* const* inputs, float* const* outputs,
                                             int32_t sampleCount) {
    const YProcessingConfiguration& c = configuration;
    // Buses lie stride pointers apart in the channel arrays, so the stride is kept at 1 or more.
    // The channel count is then held between 1 and the stride, so that one bus never reaches into
    // the next: a count of 6 with a stride of 2 gives 2 channels.
    const int32_t stride = std::max(c.channelStride, int32_t(1));
    const int32_t channels = std::min(std::max(c.processingChannelCount, int32_t(1)), stride);
    // Without an input array the block counts as having no input buses, whatever the configuration
    // says.
    const int32_t in = inputs ? c.inputBusCount : 0;
    const int32_t out = c.outputBusCount;
    const int32_t n = sampleCount;
    if (n <= 0 || !outputs || out <= 0) return;
    const auto input = [&](int32_t bus, int32_t ch) {
        return BlockContext::Channel(inputs, bus, in, stride, ch);
    };
    const auto output = [&](int32_t bus, int32_t ch) {
        return BlockContext::Channel(outputs, bus, out, stride, ch);
    };

    if (fx.empty()) {
        // With several outputs, or a routing that is not a plain pass-through, buses are paired by
        // number instead of summed.
        if (out != 1 || !outputRouting.IsPassThrough()) {
            for (int32_t bus = 0; bus < out; ++bus)
                for (int32_t ch = 0; ch < channels; ++ch)
                    BlockContext::CopyOrClear(input(bus, ch), output(bus, ch), n);
            return;
        }
        // One output: the sum of the input buses that lead to it.
        bool first = true;
        for (int32_t bus = 0; bus < in; ++bus) {
            if (!outputRouting.IsOutputBus(bus)) continue;
            // The first bus that leads to the output is copied and later ones are added, so what
            // the output held before does not enter the sum. With buses 1 and 2 leading to the
            // output, bus 1 is copied and bus 2 added.
            for (int32_t ch = 0; ch < channels; ++ch) {
                if (first)
                    BlockContext::CopyOrClear(input(bus, ch), output(0, ch), n);
                else
                    BlockContext::Add(input(bus, ch), output(0, ch), n);
            }
            first = false;
        }
        // No input bus led to the output, so nothing has been written to it yet and it must be
        // silenced.
        if (first)
            for (int32_t ch = 0; ch < channels; ++ch) BlockContext::Clear(output(0, ch), n);
        return;
    }

    BlockContext context;
    context.inputs = in > 0 ? inputs : nullptr;
    context.outputs = outputs;
    context.sampleCount = n;
    context.channelCount = channels;
    context.stride = stride;
    context.inputBusCount = in;
    context.scratch = buffers.Scratch();
    // Begin comes before the processors and its answer goes on to Finish, so the two calls belong
    // together around the loop.
    const bool inputCopied = outputRouting.Begin(context, out);
    // The sends are opened for this block before the loop, because processors send into them while
    // they run.
    feedbackSends.BeginBlock();
    FollowEntryMeterReaders(n);
    // The order of the states is the order of processing, and a later processor may read buses
    // that an earlier one has written.
    for (const auto& state : states) state->processor->Process(*state, context);
    outputRouting.Finish(context, out, buffers.Buses(), inputCopied, latencyPresent);
}

// Steps the modules on by a number of samples without audio. Processors that a block would skip
// are left out here too.
void YAudioPluginModular::StepMembersAsleep(int32_t samples) {
    for (const auto& state : states)
        if (!state->processor->IsSkippedInBlock())
            StepPlannedAsleep(*state->processor->plugin, samples, *this);
}

namespace YModularProcessingDetail {

// A module that was a plain wire in the last block and stays one, as
// YAudioPlugin::ProcessPlanned decides it: its block is the copy alone,
// made here without entering the module's road.
[[gnu::always_inline]] inline bool StaysWire(YAudioPlugin& module) noexcept {
    YPluginBlockRoad& road = module.GetBlockRoad();
    // A relaxed load is enough, as nothing but the flag's own value is used.
    const bool smartBypass = module.GetBuiltIns().switches.smartBypass.load(std::memory_order_relaxed);
    // Each condition names something the short copy would miss: waiting host values, an output
    // stage not yet settled, a passed tap signal or side inputs. If one of them fails, the caller
    // takes the full road through ProcessPlanned.
    return road.wired && !module.Ramps().HasPendingHostValues() &&
           road.outputStage.IsSettledWire(smartBypass) && !module.GetTapSignal().IsPassed() &&
           !(module.GetOptions().kindFlags1 & YPluginOptions::Kind1::kSideInputs);
}

} // namespace YModularProcessingDetail

// Runs one processor for a block on the pointer lists kept in its state. The order matters: host
// channels are patched in, input meters are read, the module runs, mute clears, and then output
// meters and the feedback send read the result. The early return leaves just the lambda, so the
// alignment at the end is still reached.
void YAudioPluginModular::Processor::Process(ProcessingState& state, const BlockContext& context) noexcept {
    YAudioPluginModular& o = GetOwner();
    GuardBorder("YAudioPluginModular::Processor::Process plugin", [&] {
        YAudioPlugin& module = *plugin;
        if (IsSkippedInBlock()) return;
        const bool bypassed = module.GetBuiltIns().bypass.IsOn();
        const int32_t c = context.channelCount;
        const int32_t s = context.stride;
        const int32_t n = context.sampleCount;
        // The lists still hold the host pointers of the previous block until this call, so it must
        // come before they are handed to the module.
        state.PatchHostChannels(context, o.buffers.Silence());

        float* const* inputs = plan.inputCount > 0 ? state.inputs.data() : nullptr;
        float* const* outputs = plan.outputCount > 0 ? state.outputs.data() : nullptr;
        if (bypassed && YModularProcessingDetail::StaysWire(module)) {
            YPluginBlockRoad& road = module.GetBlockRoad();
            if (outputs && outputs[0]) road.outputStage.Wire(module.GetConfiguration(), inputs, outputs, n);
            // The module's road is not entered for a wire, so its latency countdown is moved on
            // here by the same number of samples.
            road.latencyTracker.CountDown(n);
        } else {
            // Input levels are taken before the module runs, because an output may share its
            // buffer with an input and would overwrite it.
            if (!bypassed && inputs) o.PublishInputMeters(*this, inputs, n, c);
            YAudioPlugin::ProcessPlanned(module, inputs, outputs, n, o);
        }
        // Mute acts after the module has run, so the module's inner state moves on while it is
        // silent. The slots of the full stride are cleared, and the meters and the feedback send
        // below then see silence.
        if (mute)
            for (int32_t j = 0; j < plan.outputCount * s; ++j)
                BlockContext::Clear(state.outputs[size_t(j)], n);
        if (!bypassed && outputs) o.PublishOutputMeters(*this, outputs, n, c);
        // A channel of -1 means no send. A bypassed processor still sends, since bypass is not
        // tested here.
        if (feedbackChannel >= 0 && outputs)
            o.feedbackSends.Send(o.Context().feedback.get(), feedbackChannel, float(feedbackGain), outputs,
                                 context);
    });
    // The level's alignment runs even when its last processor was skipped.
    if (state.alignment) state.alignment->Run(context);
}

// Sets a voice's pointers slot by slot, where slot j * stride + ch stands for channel ch of bus j;
// with a stride of 2, bus 1 has slots 2 and 3. The caller must have filled both arrays with the
// plan's pointers first, because a slot that gets neither an own buffer nor a host channel keeps
// what it holds. A map entry of 0 or more is a host channel, a negative one means none.
void YAudioPluginModular::Processor::MapChannels(const ProcessingState& state, float** inputs,
                                                 float** outputs,
                                                 const BlockContext& context) const noexcept {
    const int32_t c = context.channelCount;
    const int32_t s = context.stride;
    float* silent = GetOwner().buffers.Silence();
    // A voice's own buses stand in for the plan's where no host channel is named.
    const auto own = [&](int32_t firstChannel, int32_t ch, int32_t phase) -> float* {
        const size_t index = size_t(firstChannel) + size_t(ch);
        if (!context.ownBuses || firstChannel < 0 || index >= context.ownBuses->size()) return nullptr;
        // An own bus has two buffers, and the lowest bit of the phase picks one. An absent or
        // empty buffer gives null, which leaves the plan's pointer in place.
        const std::span<float> buffer = (*context.ownBuses)[index].phase[phase & 1];
        return buffer.empty() ? nullptr : buffer.data();
    };
    for (int32_t j = 0; j < plan.inputCount; ++j) {
        float** pointers = inputs + size_t(j) * size_t(s);
        const int32_t* map = state.inputMap.data() + size_t(j) * size_t(s);
        const auto host = [&](int32_t m) {
            // A missing host input reads as silence, so the module gets a valid pointer.
            float* channel = context.inputs ? context.inputs[m] : nullptr;
            return channel ? channel : silent;
        };
        for (int32_t ch = 0; ch < s; ++ch)
            if (map[ch] < 0)
                if (float* b = own(state.inputFirstChannel[size_t(j)], ch, state.inputPhase[size_t(j)]))
                    pointers[ch] = b;
        // In a mono block just the first map entry counts, and the second slot reads the same
        // channel as the first.
        if (c == 1) {
            if (map[0] >= 0) pointers[0] = host(map[0]);
            if (s > 1) pointers[1] = pointers[0];
        } else {
            for (int32_t ch = 0; ch < s; ++ch)
                if (map[ch] >= 0) pointers[ch] = host(map[ch]);
        }
    }
    for (int32_t j = 0; j < plan.outputCount; ++j) {
        float** pointers = outputs + size_t(j) * size_t(s);
        const int32_t* map = state.outputMap.data() + size_t(j) * size_t(s);
        const auto host = [&](int32_t m) {
            // A missing host output is sent to the scratch buffer, so the module can write without
            // a test for null.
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
                // The module may write a second channel that a mono host bus has no use for;
                // scratch takes it. Without a host channel the second slot shares the first one's
                // buffer instead.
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

// Turns the channel maps into a short list of slots to refill in each block, so that the audio
// path need not walk the maps. The pointer lists must already hold the plan's buffers, because
// mono slots without a host channel are joined here once and for good. The list fits one channel
// count and stride, and has to be found again when these or the maps change.
void YAudioPluginModular::ProcessingState::FindHostPatches(int32_t channels, int32_t stride,
                                                           int32_t inputCount, int32_t outputCount) {
    hostPatches.clear();
    const int32_t s = stride;
    for (int32_t j = 0; j < inputCount; ++j) {
        const size_t base = size_t(j) * size_t(s);
        const int32_t* map = inputMap.data() + base;
        // With a stride of 2, a mono input 1 mapped to host channel 2 has base 2 and gives two
        // patches, slots 2 and 3, both reading channel 2. With a stride of 1 there is no second
        // slot, and one patch is made.
        if (channels == 1) {
            // The second slot reads what the first reads.
            if (map[0] >= 0)
                for (int32_t ch = 0; ch < std::min(s, int32_t(2)); ++ch)
                    hostPatches.push_back({int32_t(base) + ch, map[0], false});
            else if (s > 1)
                inputs[base + 1] = inputs[base];
            continue;
        }
        for (int32_t ch = 0; ch < s; ++ch)
            if (map[ch] >= 0) hostPatches.push_back({int32_t(base) + ch, map[ch], false});
    }
    for (int32_t j = 0; j < outputCount; ++j) {
        const size_t base = size_t(j) * size_t(s);
        const int32_t* map = outputMap.data() + base;
        if (channels == 1) {
            if (map[0] >= 0) {
                // A mono output 0 mapped to host channel 0 gives slot 0 to channel 0 and slot 1 to
                // -1, which PatchHostChannels turns into scratch.
                hostPatches.push_back({int32_t(base), map[0], true});
                // The second channel of a mono block goes nowhere.
                if (s > 1) hostPatches.push_back({int32_t(base) + 1, -1, true});
            } else if (s > 1) {
                outputs[base + 1] = outputs[base];
            }
            continue;
        }
        for (int32_t ch = 0; ch < s; ++ch)
            if (map[ch] >= 0) hostPatches.push_back({int32_t(base) + ch, map[ch], true});
    }
}

// Writes this block's host pointers into the listed slots. It has to run in each block before the
// module does, since the pointers come from the current context. Slots without a patch keep the
// plan's own buffers.
void YAudioPluginModular::ProcessingState::PatchHostChannels(const BlockContext& context,
                                                             float* silence) noexcept {
    for (const HostPatch& patch : hostPatches) {
        if (patch.output) {
            float* channel = patch.host >= 0 ? context.outputs[patch.host] : nullptr;
            outputs[size_t(patch.slot)] = channel ? channel : context.scratch;
        } else {
            float* channel = context.inputs ? context.inputs[patch.host] : nullptr;
            inputs[size_t(patch.slot)] = channel ? channel : silence;
        }
    }
}

// Delays the buses of a level in place, with one line for each bus and channel. Lines and buffers
// share the index bus * channelCount + ch, so with 2 channels, channel 1 of bus 3 uses index 7.
void YAudioPluginModular::LevelAlignment::Run(const BlockContext& context) noexcept {
    // A block with more channels than the lines were laid out for would run into the next bus's
    // lines, so the smaller count is used.
    const int32_t c = std::min(context.channelCount, channelCount);
    const int32_t n = context.sampleCount;
    // A block delays with the plan's lines; a voice with its own, so that
    // no voice's signal reaches another voice or the blocks.
    YDelayLine* delays = lines.data();
    if (context.voice)
        delays = context.voiceLines && voiceLines + lines.size() <= context.voiceLines->size()
                     ? context.voiceLines->data() + voiceLines
                     : nullptr;
    for (size_t bus = 0; bus < buses.size(); ++bus) {
        const Bus& b = buses[bus];
        if (b.delay <= 0) continue;
        for (int32_t ch = 0; ch < c; ++ch) {
            const size_t index = bus * size_t(channelCount) + size_t(ch);
            float* buffer = channels[index];
            // A voice with own buses must not touch the plan's buffer, so the pointer is replaced
            // even when no own buffer is found; the channel is then left out.
            if (context.ownBuses) {
                const size_t own = size_t(b.firstChannel) + size_t(ch);
                const std::span<float>* phase =
                    own < context.ownBuses->size() ? &(*context.ownBuses)[own].phase[b.phase & 1] : nullptr;
                buffer = phase && !phase->empty() ? phase->data() : nullptr;
            }
            if (!buffer) continue;
            // This bus takes its signal straight from a host input, which is copied into the
            // buffer first so that the host's own memory is not changed by the delay. An absent
            // input gives silence, which still goes through the line and lets its older samples
            // out.
            if (b.input >= 0) {
                const float* in = b.input < context.inputBusCount && context.inputs
                                      ? context.inputs[b.input * context.stride + ch]
                                      : nullptr;
                BlockContext::CopyOrClear(in, buffer, n);
            }
            // The rebuild sized the line; a line of another length is not run.
            if (!delays) continue;
            YDelayLine& line = delays[index];
            if (line.GetLength() == b.delay) line.Process(buffer, buffer, n);
        }
    }
}
