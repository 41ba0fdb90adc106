#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "plugin/modular/YAudioPluginModular.h"

namespace YAudioPluginModularPlanDetail {

uint64_t Bit(int32_t bus) noexcept {
    return uint64_t(1) << (uint32_t(bus) & 63u);
}

// The plug-in input that a bus carries while no processor has written it,
// from the bus whose source it takes; -1 when the plug-in has no input.
int32_t InputOfSource(int32_t sourceBus, int32_t inputCount) noexcept {
    if (inputCount <= 0) return -1;
    if (inputCount == 1) return 0;
    if (inputCount == 2) return sourceBus == 3 ? 1 : 0;
    return sourceBus % inputCount;
}

// What one rebuild knows about a bus while it walks the levels.
struct BusWork {
    int32_t sourceBus = 0;
    // -1 while the bus carries a plug-in input, else the level that wrote it.
    int32_t sourceLevel = -1;
    int32_t phase = 0;
    int32_t latency = 0;
    int32_t producer = -1;
    int32_t producerOutput = 0;
    bool readSinceWritten = false;
    bool written = false;
    bool delayed = false;
};

} // namespace YAudioPluginModularPlanDetail

void YAudioPluginModular::RebuildPlan(bool setupModules) {
    const int32_t asked = setupModules ? 2 : 1;
    int32_t idle = 0;
    if (!planBusy.compare_exchange_strong(idle, 1)) {
        // A rebuild runs (this is a nested call): it runs once more when done.
        int32_t seen = planRequested.load();
        while (seen < asked && !planRequested.compare_exchange_weak(seen, asked)) {
        }
        return;
    }
    bool setup = setupModules;
    for (;;) {
        planRequested.store(0);
        BuildPlan(setup);
        // The request is checked before the busy flag clears, so none is lost.
        const int32_t again = planRequested.exchange(0);
        if (again == 0) break;
        setup = again == 2;
    }
    planBusy.store(0);
}

void YAudioPluginModular::BuildPlan(bool setupModules) {
    using namespace YAudioPluginModularPlanDetail;
    // Not set up yet: there are no buffers to plan with.
    if (busBuffers.empty()) return;
    const YProcessingConfiguration& c = configuration;
    const int32_t buses = std::min(busCount, int32_t(grid.size()));
    const int32_t levels = levelCount;
    const int32_t stride = std::max(c.channelStride, int32_t(1));
    const int32_t inputStreams = c.inputBusCount;
    const int32_t outputStreams = c.outputBusCount;

    states.clear();
    outputCopies.clear();
    passThroughFlags.assign(size_t(busCount), 0);
    outputDirect.assign(size_t(std::max(outputStreams, int32_t(0))), 0);
    totalLatency = 0;
    latencyPresent = false;
    for (auto& entry : fx) static_cast<Processor&>(*entry).planPlaced = false;

    // The active marks, by cell.
    std::vector<uint8_t> active(size_t(buses) * size_t(levels), 0);
    const auto cell = [&](int32_t bus, int32_t level) -> uint8_t& {
        return active[size_t(bus) * size_t(levels) + size_t(level)];
    };
    bool anyActive = false;
    for (int32_t b = 0; b < buses; ++b)
        for (int32_t l = 0; l < levels; ++l)
            if (Processor* p = grid[size_t(b)][size_t(l)]; p && p->IsActive())
                cell(b, l) = 1, anyActive = true;

    if (!anyActive) {
        std::fill(passThroughFlags.begin(), passThroughFlags.end(), uint8_t(1));
        if (outputStreams > 0 && inputStreams > 0 && !passThrough) outputDirect[0] = 1;
        planCounter.fetch_add(1);
        if (setupModules) Setup();
        return;
    }

    uint64_t outputMask = 0;
    for (int32_t b = 0; b < buses; ++b)
        if (IsOutputBus(b)) outputMask |= Bit(b);
    std::vector<uint64_t> needed(size_t(levels) + 1, 0), stolen(size_t(levels) + 1, 0),
        written(size_t(levels) + 1, 0);
    // Backwards: what each level must provide for the levels after it.
    const auto neededPass = [&] {
        needed[size_t(levels)] = outputMask;
        for (int32_t n = levels - 1; n >= 0; --n) {
            const uint64_t later = needed[size_t(n) + 1];
            needed[size_t(n)] = stolen[size_t(n)] = written[size_t(n)] = 0;
            for (int32_t b = 0; b < buses; ++b) {
                Processor* p = grid[size_t(b)][size_t(n)];
                if (!p || !cell(b, n)) {
                    if (later & Bit(b)) needed[size_t(n)] |= Bit(b);
                    continue;
                }
                p->UpdateRouting(b);
                if (!(p->maskOut & later)) continue;
                needed[size_t(n)] |= p->maskIn;
                stolen[size_t(n)] |= p->maskInSteal;
                written[size_t(n)] |= p->maskOut;
            }
        }
    };
    neededPass();

    if (inputStreams <= 0) {
        // Without inputs, an effect whose input is never produced is off, and
        // so is what depends only on it.
        uint64_t produced = 0;
        for (int32_t n = 0; n < levels; ++n) {
            for (int32_t b = 0; b < buses; ++b) {
                Processor* p = grid[size_t(b)][size_t(n)];
                if (!p || !cell(b, n)) continue;
                if ((p->maskIn & ~produced) || (p->maskIn == 0 && p->catalogueInputCount != 0)) {
                    cell(b, n) = 0;
                    produced &= ~p->maskOut;
                } else {
                    produced |= p->maskOut;
                }
            }
            needed[size_t(n) + 1] &= produced;
        }
        neededPass();
    }

    // The buses as the plug-in inputs feed them.
    std::vector<BusWork> work(static_cast<size_t>(buses));
    int32_t fedBus = 0;
    for (int32_t b = 0; b < buses; ++b) {
        const bool fed = b == 0 || (inputStreams >= 2 && b == (inputStreams == 2 ? 3 : 1));
        if (fed) fedBus = b;
        work[size_t(b)].sourceBus = fedBus;
    }
    const auto busBuffer = [&](int32_t bus, int32_t channel, int32_t phase) -> float* {
        std::vector<float>& buffer = busBuffers[size_t(bus) * size_t(stride) + size_t(channel)].phase[phase];
        return buffer.empty() ? nullptr : buffer.data();
    };
    const int32_t channels = std::min(std::max(c.processingChannelCount, int32_t(1)), stride);

    for (int32_t d = 0; d < levels; ++d) {
        const uint64_t available = needed[size_t(d)];
        const uint64_t later = needed[size_t(d) + 1];
        int32_t largest = 0;
        written[size_t(d)] = 0;
        for (BusWork& w : work) w.latency = 0;
        // Sources as the level found them; writes take effect for the next level.
        const std::vector<BusWork> start = work;
        for (int32_t col = 0; col < buses; ++col) {
            Processor* p = grid[size_t(col)][size_t(d)];
            if (!p || !cell(col, d) || !(p->maskOut & later)) continue;
            if (!(p->maskIn & available) && p->catalogueInputCount != 0) continue;
            written[size_t(d)] |= p->maskOut;

            auto state = std::make_unique<ProcessingState>();
            state->processor = p;
            p->planIndex = int32_t(states.size());
            p->planPlaced = true;
            if (setupModules) p->Setup();
            const int32_t latency = latencyCompensation ? std::max(p->plugin->GetLatency(), int32_t(0)) : 0;
            p->processingLatency = latency;
            largest = std::max(largest, latency);

            const int32_t inputs = std::clamp(p->inputCount, int32_t(0), buses);
            state->inputs.assign(size_t(inputs) * size_t(stride), nullptr);
            state->inputMap.assign(size_t(inputs) * size_t(stride), -1);
            state->inputFirstChannel.assign(size_t(inputs), -1);
            state->inputPhase.assign(size_t(inputs), 0);
            int32_t firstBus = col;
            for (int32_t i = 0; i < inputs; ++i) {
                const int32_t entry = p->inputIndex[size_t(i)];
                int32_t bus = entry >= 0 && entry < buses ? entry : col;
                // Only -1 on the second input of a two-input module follows the first.
                if (i == 1 && entry == -1 && p->catalogueInputCount == 2) bus = firstBus;
                if (i == 0) firstBus = bus;
                const BusWork& from = start[size_t(bus)];
                const size_t base = size_t(i) * size_t(stride);
                if (from.sourceLevel < 0) {
                    const int32_t k = InputOfSource(from.sourceBus, inputStreams);
                    for (int32_t ch = 0; ch < stride; ++ch) {
                        if (k >= 0)
                            state->inputMap[base + size_t(ch)] = k * stride + ch;
                        else
                            state->inputs[base + size_t(ch)] = silence.data();
                    }
                } else {
                    for (int32_t ch = 0; ch < stride; ++ch)
                        state->inputs[base + size_t(ch)] = busBuffer(bus, ch, from.phase);
                    work[size_t(bus)].readSinceWritten = true;
                    state->inputFirstChannel[size_t(i)] = bus * stride;
                    state->inputPhase[size_t(i)] = from.phase;
                }
            }
            p->planInputCount = inputs;

            const int32_t outputs = std::clamp(p->outputCount, int32_t(0), buses);
            state->outputs.assign(size_t(outputs) * size_t(stride), nullptr);
            state->outputMap.assign(size_t(outputs) * size_t(stride), -1);
            state->outputFirstChannel.assign(size_t(outputs), 0);
            state->outputPhase.assign(size_t(outputs), 0);
            for (int32_t j = 0; j < outputs; ++j) {
                const int32_t entry = p->outputIndex[size_t(j)];
                const int32_t bus = entry >= 0 && entry < buses ? entry : col;
                const int32_t phase = 1 - start[size_t(bus)].phase;
                for (int32_t ch = 0; ch < stride; ++ch)
                    state->outputs[size_t(j) * size_t(stride) + size_t(ch)] = busBuffer(bus, ch, phase);
                state->outputFirstChannel[size_t(j)] = bus * stride;
                state->outputPhase[size_t(j)] = phase;
                BusWork& w = work[size_t(bus)];
                w.latency = latency;
                w.producer = int32_t(states.size());
                w.producerOutput = j;
                w.readSinceWritten = false;
                w.written = true;
            }
            p->planOutputCount = outputs;
            p->ApplyMIDISelection();
            states.push_back(std::move(state));
        }
        for (int32_t b = 0; b < buses; ++b) {
            if (!(written[size_t(d)] & Bit(b))) continue;
            BusWork& w = work[size_t(b)];
            w.sourceBus = b;
            w.sourceLevel = d;
            w.phase = 1 - w.phase;
        }

        if (largest > 0 && !states.empty()) {
            auto alignment = std::make_unique<LevelAlignment>();
            alignment->channelCount = channels;
            alignment->buses.resize(size_t(buses));
            alignment->channels.assign(size_t(buses) * size_t(channels), nullptr);
            alignment->lines.resize(size_t(buses) * size_t(channels));
            for (int32_t b = 0; b < buses; ++b) {
                BusWork& w = work[size_t(b)];
                LevelAlignment::Bus& a = alignment->buses[size_t(b)];
                a.delay = largest - w.latency;
                a.firstChannel = b * stride;
                a.phase = w.phase;
                a.input = -1;
                if (w.sourceLevel < 0) {
                    // Chosen from the bus itself; the bus now holds that input.
                    a.input = InputOfSource(b, inputStreams);
                    w.sourceBus = b;
                    w.sourceLevel = d;
                }
                if (a.delay > 0) w.delayed = true;
                for (int32_t ch = 0; ch < channels; ++ch) {
                    const size_t index = size_t(b) * size_t(channels) + size_t(ch);
                    alignment->channels[index] = busBuffer(b, ch, w.phase);
                    if (a.delay <= 0) continue;
                    alignment->lines[index].SetLength(a.delay);
                    alignment->lines[index].Clear();
                }
            }
            states.back()->alignment = std::move(alignment);
            totalLatency += largest;
        }
        needed[size_t(d) + 1] =
            ((available & ~stolen[size_t(d)]) | written[size_t(d)]) & needed[size_t(d) + 1];
    }

    // The buses that reach the plug-in's outputs.
    const uint64_t delivered = needed[size_t(levels)];
    bool directAssigned = false;
    for (int32_t j = 0; j < buses; ++j) {
        if (!(delivered & Bit(j))) continue;
        const BusWork& w = work[size_t(j)];
        if (!passThrough) {
            if (!w.written && !(j == 0 && outputStreams == 1)) continue;
        } else if (!w.written && !w.delayed) {
            passThroughFlags[size_t(j)] = 1;
            continue;
        }
        if (outputStreams <= 0) continue;
        // A bus without an output of its own (several outputs) goes through a
        // copy, so that no producer writes past the host's outputs.
        const bool beyond = outputStreams != 1 && j >= outputStreams;
        if (totalLatency > 0 || w.readSinceWritten || (outputStreams == 1 && directAssigned) || beyond) {
            if (w.sourceLevel >= 0) outputCopies.push_back({w.sourceBus, work[size_t(w.sourceBus)].phase, j});
            continue;
        }
        const int32_t output = outputStreams == 1 ? 0 : j;
        if (w.producer >= 0) {
            ProcessingState& producer = *states[size_t(w.producer)];
            for (int32_t k = 0; k < stride; ++k)
                producer.outputMap[size_t(w.producerOutput) * size_t(stride) + size_t(k)] =
                    output * stride + k;
            outputDirect[size_t(output)] = 1;
        } else if (j == 0 && inputStreams > 0) {
            // Bus 0 still carries the input: it passes to output 0.
            passThroughFlags[0] = 1;
            if (!passThrough) outputDirect[0] = 1;
        }
        if (outputStreams == 1) directAssigned = true;
    }

    // Every voice table gets lines of its own for each alignment.
    size_t lineCount = 0;
    for (const auto& state : states)
        if (state->alignment) {
            state->alignment->voiceLines = lineCount;
            lineCount += state->alignment->lines.size();
        }
    for (VoiceTable& table : voiceTables) {
        table.lines.resize(lineCount);
        for (const auto& state : states) {
            if (!state->alignment) continue;
            const LevelAlignment& a = *state->alignment;
            for (size_t i = 0; i < a.lines.size(); ++i) {
                YDelayLine& line = table.lines[a.voiceLines + i];
                if (a.lines[i].GetLength() > 0) line.SetLength(a.lines[i].GetLength());
                line.Clear();
            }
        }
    }

    latencyPresent = totalLatency > 0;
    planCounter.fetch_add(1);
    if (setupModules) Setup();
}
