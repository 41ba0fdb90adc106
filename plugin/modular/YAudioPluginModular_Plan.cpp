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
    rebuilds.Run(setupModules, [this](bool setup) { BuildPlan(setup); });
}

// One rebuild of the plan: the grid's active cells, what each level must
// provide and what it writes, the buses as the walk over the levels finds
// them, and the steps that turn them into processing states, alignments,
// output copies and pass-through flags.
struct YAudioPluginModular::PlanBuild {
    using BusWork = YAudioPluginModularPlanDetail::BusWork;

    PlanBuild(YAudioPluginModular& plugin, bool setupModules);

    uint8_t& Cell(int32_t bus, int32_t level) { return active[size_t(bus) * size_t(levels) + size_t(level)]; }
    float* BusBuffer(int32_t bus, int32_t channel, int32_t phase);
    // The plan emptied, latency and placement marks cleared.
    void Clear();
    // True when some processor is active.
    bool MarkActiveCells();
    // The plan of a grid without active processors: every bus passes.
    void PassEverything();
    // Backwards: what each level must provide for the levels after it.
    void FindNeeded();
    // Without inputs, an effect whose input is never produced is off, and
    // so is what depends only on it.
    void SwitchOffUnfed();
    // The buses as the plug-in inputs feed them.
    void FeedInputs();
    // The processors of level d that the levels after it need, then the
    // buses they wrote and the level's alignment.
    void PlaceLevel(int32_t d);
    void PlaceProcessor(Processor& p, int32_t col, const std::vector<BusWork>& start, int32_t& largest);
    void MapInputs(Processor& p, ProcessingState& state, int32_t col, const std::vector<BusWork>& start);
    void MapOutputs(Processor& p, ProcessingState& state, int32_t col, int32_t latency,
                    const std::vector<BusWork>& start);
    // Delay lines that bring every bus of level d to its largest latency.
    void AlignLevel(int32_t d, int32_t largest);
    // The buses that reach the plug-in's outputs: a producer writing an
    // output directly, a copy, or the pass-through.
    void RouteOutputs();
    // Every voice table gets lines of its own for each alignment.
    void SizeVoiceLines();

    YAudioPluginModular& m;
    const bool setupModules;
    const int32_t buses;
    const int32_t levels;
    const int32_t stride;
    const int32_t inputStreams;
    const int32_t outputStreams;
    const int32_t channels;
    // The active marks, by cell.
    std::vector<uint8_t> active;
    // By level, and one past the last: the buses a level must provide, the
    // ones its processors take away and the ones they write.
    std::vector<uint64_t> needed, stolen, written;
    std::vector<BusWork> work;
};

YAudioPluginModular::PlanBuild::PlanBuild(YAudioPluginModular& plugin, bool setupModules)
    : m(plugin), setupModules(setupModules), buses(std::min(plugin.busCount, int32_t(plugin.grid.size()))),
      levels(plugin.levelCount), stride(std::max(plugin.configuration.channelStride, int32_t(1))),
      inputStreams(plugin.configuration.inputBusCount), outputStreams(plugin.configuration.outputBusCount),
      channels(std::min(std::max(plugin.configuration.processingChannelCount, int32_t(1)), stride)),
      needed(size_t(levels) + 1, 0), stolen(size_t(levels) + 1, 0), written(size_t(levels) + 1, 0) {}

float* YAudioPluginModular::PlanBuild::BusBuffer(int32_t bus, int32_t channel, int32_t phase) {
    return m.buffers.Buffer(size_t(bus) * size_t(stride) + size_t(channel), phase);
}

void YAudioPluginModular::PlanBuild::Clear() {
    m.states.clear();
    m.outputRouting.Clear(m.busCount, outputStreams);
    m.totalLatency = 0;
    m.latencyPresent = false;
    for (auto& entry : m.fx) static_cast<Processor&>(*entry).Plan().placed = false;
}

bool YAudioPluginModular::PlanBuild::MarkActiveCells() {
    active.assign(size_t(buses) * size_t(levels), 0);
    bool anyActive = false;
    for (int32_t b = 0; b < buses; ++b)
        for (int32_t l = 0; l < levels; ++l)
            if (Processor* p = m.grid[size_t(b)][size_t(l)]; p && p->IsActive())
                Cell(b, l) = 1, anyActive = true;
    return anyActive;
}

void YAudioPluginModular::PlanBuild::PassEverything() {
    m.outputRouting.PassAllBuses();
    if (outputStreams > 0 && inputStreams > 0 && !m.outputRouting.IsPassThrough())
        m.outputRouting.WriteDirectly(0);
}

void YAudioPluginModular::PlanBuild::FindNeeded() {
    using YAudioPluginModularPlanDetail::Bit;
    needed[size_t(levels)] = 0;
    for (int32_t b = 0; b < buses; ++b)
        if (m.outputRouting.IsOutputBus(b)) needed[size_t(levels)] |= Bit(b);
    for (int32_t n = levels - 1; n >= 0; --n) {
        const uint64_t later = needed[size_t(n) + 1];
        needed[size_t(n)] = stolen[size_t(n)] = written[size_t(n)] = 0;
        for (int32_t b = 0; b < buses; ++b) {
            Processor* p = m.grid[size_t(b)][size_t(n)];
            if (!p || !Cell(b, n)) {
                if (later & Bit(b)) needed[size_t(n)] |= Bit(b);
                continue;
            }
            p->UpdateRouting(b);
            if (!(p->Routing().maskOut & later)) continue;
            needed[size_t(n)] |= p->Routing().maskIn;
            stolen[size_t(n)] |= p->Routing().maskInSteal;
            written[size_t(n)] |= p->Routing().maskOut;
        }
    }
}

void YAudioPluginModular::PlanBuild::SwitchOffUnfed() {
    uint64_t produced = 0;
    for (int32_t n = 0; n < levels; ++n) {
        for (int32_t b = 0; b < buses; ++b) {
            Processor* p = m.grid[size_t(b)][size_t(n)];
            if (!p || !Cell(b, n)) continue;
            if ((p->Routing().maskIn & ~produced) ||
                (p->Routing().maskIn == 0 && p->Routing().catalogueInputCount != 0)) {
                Cell(b, n) = 0;
                produced &= ~p->Routing().maskOut;
            } else {
                produced |= p->Routing().maskOut;
            }
        }
        needed[size_t(n) + 1] &= produced;
    }
}

void YAudioPluginModular::PlanBuild::FeedInputs() {
    work.assign(size_t(buses), BusWork());
    int32_t fedBus = 0;
    for (int32_t b = 0; b < buses; ++b) {
        const bool fed = b == 0 || (inputStreams >= 2 && b == (inputStreams == 2 ? 3 : 1));
        if (fed) fedBus = b;
        work[size_t(b)].sourceBus = fedBus;
    }
}

void YAudioPluginModular::PlanBuild::PlaceLevel(int32_t d) {
    using YAudioPluginModularPlanDetail::Bit;
    const uint64_t available = needed[size_t(d)];
    const uint64_t later = needed[size_t(d) + 1];
    int32_t largest = 0;
    written[size_t(d)] = 0;
    for (BusWork& w : work) w.latency = 0;
    // Sources as the level found them; writes take effect for the next level.
    const std::vector<BusWork> start = work;
    for (int32_t col = 0; col < buses; ++col) {
        Processor* p = m.grid[size_t(col)][size_t(d)];
        if (!p || !Cell(col, d) || !(p->Routing().maskOut & later)) continue;
        if (!(p->Routing().maskIn & available) && p->Routing().catalogueInputCount != 0) continue;
        written[size_t(d)] |= p->Routing().maskOut;
        PlaceProcessor(*p, col, start, largest);
    }
    for (int32_t b = 0; b < buses; ++b) {
        if (!(written[size_t(d)] & Bit(b))) continue;
        BusWork& w = work[size_t(b)];
        w.sourceBus = b;
        w.sourceLevel = d;
        w.phase = 1 - w.phase;
    }
    if (largest > 0 && !m.states.empty()) AlignLevel(d, largest);
    needed[size_t(d) + 1] = ((available & ~stolen[size_t(d)]) | written[size_t(d)]) & needed[size_t(d) + 1];
}

void YAudioPluginModular::PlanBuild::PlaceProcessor(Processor& p, int32_t col,
                                                    const std::vector<BusWork>& start, int32_t& largest) {
    auto state = std::make_unique<ProcessingState>();
    state->processor = &p;
    p.Plan().index = int32_t(m.states.size());
    p.Plan().placed = true;
    if (setupModules) p.Setup();
    const int32_t latency = m.latencyCompensation ? std::max(p.plugin->GetLatency(), int32_t(0)) : 0;
    p.Plan().latency = latency;
    largest = std::max(largest, latency);
    MapInputs(p, *state, col, start);
    MapOutputs(p, *state, col, latency, start);
    p.ApplyMIDISelection();
    m.states.push_back(std::move(state));
}

void YAudioPluginModular::PlanBuild::MapInputs(Processor& p, ProcessingState& state, int32_t col,
                                               const std::vector<BusWork>& start) {
    using YAudioPluginModularPlanDetail::InputOfSource;
    const int32_t inputs = std::clamp(p.Routing().inputCount, int32_t(0), buses);
    state.inputs.assign(size_t(inputs) * size_t(stride), nullptr);
    state.inputMap.assign(size_t(inputs) * size_t(stride), -1);
    state.inputFirstChannel.assign(size_t(inputs), -1);
    state.inputPhase.assign(size_t(inputs), 0);
    int32_t firstBus = col;
    for (int32_t i = 0; i < inputs; ++i) {
        const int32_t entry = p.Routing().inputIndex[size_t(i)];
        int32_t bus = entry >= 0 && entry < buses ? entry : col;
        // Only -1 on the second input of a two-input module follows the first.
        if (i == 1 && entry == -1 && p.Routing().catalogueInputCount == 2) bus = firstBus;
        if (i == 0) firstBus = bus;
        const BusWork& from = start[size_t(bus)];
        const size_t base = size_t(i) * size_t(stride);
        if (from.sourceLevel < 0) {
            const int32_t k = InputOfSource(from.sourceBus, inputStreams);
            for (int32_t ch = 0; ch < stride; ++ch) {
                if (k >= 0)
                    state.inputMap[base + size_t(ch)] = k * stride + ch;
                else
                    state.inputs[base + size_t(ch)] = m.buffers.Silence();
            }
        } else {
            for (int32_t ch = 0; ch < stride; ++ch)
                state.inputs[base + size_t(ch)] = BusBuffer(bus, ch, from.phase);
            work[size_t(bus)].readSinceWritten = true;
            state.inputFirstChannel[size_t(i)] = bus * stride;
            state.inputPhase[size_t(i)] = from.phase;
        }
    }
    p.Plan().inputCount = inputs;
}

void YAudioPluginModular::PlanBuild::MapOutputs(Processor& p, ProcessingState& state, int32_t col,
                                                int32_t latency, const std::vector<BusWork>& start) {
    const int32_t outputs = std::clamp(p.Routing().outputCount, int32_t(0), buses);
    state.outputs.assign(size_t(outputs) * size_t(stride), nullptr);
    state.outputMap.assign(size_t(outputs) * size_t(stride), -1);
    state.outputFirstChannel.assign(size_t(outputs), 0);
    state.outputPhase.assign(size_t(outputs), 0);
    for (int32_t j = 0; j < outputs; ++j) {
        const int32_t entry = p.Routing().outputIndex[size_t(j)];
        const int32_t bus = entry >= 0 && entry < buses ? entry : col;
        const int32_t phase = 1 - start[size_t(bus)].phase;
        for (int32_t ch = 0; ch < stride; ++ch)
            state.outputs[size_t(j) * size_t(stride) + size_t(ch)] = BusBuffer(bus, ch, phase);
        state.outputFirstChannel[size_t(j)] = bus * stride;
        state.outputPhase[size_t(j)] = phase;
        BusWork& w = work[size_t(bus)];
        w.latency = latency;
        w.producer = int32_t(m.states.size());
        w.producerOutput = j;
        w.readSinceWritten = false;
        w.written = true;
    }
    p.Plan().outputCount = outputs;
}

void YAudioPluginModular::PlanBuild::AlignLevel(int32_t d, int32_t largest) {
    using YAudioPluginModularPlanDetail::InputOfSource;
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
            alignment->channels[index] = BusBuffer(b, ch, w.phase);
            if (a.delay <= 0) continue;
            alignment->lines[index].SetLength(a.delay);
            alignment->lines[index].Clear();
        }
    }
    m.states.back()->alignment = std::move(alignment);
    m.totalLatency += largest;
}

void YAudioPluginModular::PlanBuild::RouteOutputs() {
    using YAudioPluginModularPlanDetail::Bit;
    const uint64_t delivered = needed[size_t(levels)];
    bool directAssigned = false;
    for (int32_t j = 0; j < buses; ++j) {
        if (!(delivered & Bit(j))) continue;
        const BusWork& w = work[size_t(j)];
        if (!m.outputRouting.IsPassThrough()) {
            if (!w.written && !(j == 0 && outputStreams == 1)) continue;
        } else if (!w.written && !w.delayed) {
            m.outputRouting.PassBus(j);
            continue;
        }
        if (outputStreams <= 0) continue;
        // A bus without an output of its own (several outputs) goes through a
        // copy, so that no producer writes past the host's outputs.
        const bool beyond = outputStreams != 1 && j >= outputStreams;
        if (m.totalLatency > 0 || w.readSinceWritten || (outputStreams == 1 && directAssigned) || beyond) {
            if (w.sourceLevel >= 0)
                m.outputRouting.AddCopy({w.sourceBus, work[size_t(w.sourceBus)].phase, j});
            continue;
        }
        const int32_t output = outputStreams == 1 ? 0 : j;
        if (w.producer >= 0) {
            ProcessingState& producer = *m.states[size_t(w.producer)];
            for (int32_t k = 0; k < stride; ++k)
                producer.outputMap[size_t(w.producerOutput) * size_t(stride) + size_t(k)] =
                    output * stride + k;
            m.outputRouting.WriteDirectly(output);
        } else if (j == 0 && inputStreams > 0) {
            // Bus 0 still carries the input: it passes to output 0.
            m.outputRouting.PassBus(0);
            if (!m.outputRouting.IsPassThrough()) m.outputRouting.WriteDirectly(0);
        }
        if (outputStreams == 1) directAssigned = true;
    }
}

void YAudioPluginModular::PlanBuild::SizeVoiceLines() {
    size_t lineCount = 0;
    for (const auto& state : m.states)
        if (state->alignment) {
            state->alignment->voiceLines = lineCount;
            lineCount += state->alignment->lines.size();
        }
    for (VoiceTable& table : m.voiceTables) {
        table.lines.resize(lineCount);
        for (const auto& state : m.states) {
            if (!state->alignment) continue;
            const LevelAlignment& a = *state->alignment;
            for (size_t i = 0; i < a.lines.size(); ++i) {
                YDelayLine& line = table.lines[a.voiceLines + i];
                if (a.lines[i].GetLength() > 0) line.SetLength(a.lines[i].GetLength());
                line.Clear();
            }
        }
    }
}

void YAudioPluginModular::BuildPlan(bool setupModules) {
    // Not set up yet: there are no buffers to plan with.
    if (buffers.IsEmpty()) return;
    PlanBuild build(*this, setupModules);
    build.Clear();
    if (!build.MarkActiveCells()) {
        build.PassEverything();
    } else {
        build.FindNeeded();
        if (build.inputStreams <= 0) {
            build.SwitchOffUnfed();
            build.FindNeeded();
        }
        build.FeedInputs();
        for (int32_t d = 0; d < build.levels; ++d) build.PlaceLevel(d);
        build.RouteOutputs();
        for (const auto& state : states)
            state->FindHostPatches(build.channels, build.stride, state->processor->Plan().inputCount,
                                   state->processor->Plan().outputCount);
        build.SizeVoiceLines();
        latencyPresent = totalLatency > 0;
    }
    planCounter.fetch_add(1);
    if (setupModules) Setup();
}
