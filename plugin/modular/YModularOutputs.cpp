/*
 * Fills the plug-in's output buses around a run of the processors. Begin may copy input bus 0 to
 * output 0 beforehand; Finish then silences outputs that hold nothing yet, adds the bus copies
 * and, outside voices, the passed-through inputs. Finish needs Begin's result, and Clear has to
 * size the flags before PassAllBuses, which only fills what is there.
 */
#include "plugin/modular/YModularOutputs.h"

#include <algorithm>

void YModularOutputs::SetOutputBus(int32_t bus, bool on) {
    if (bus >= 0 && size_t(bus) < outputBuses.size()) outputBuses[size_t(bus)] = on ? 1 : 0;
}

// Buses that already exist keep their switch; added ones start switched on.
void YModularOutputs::SizeOutputBuses(int32_t busCount) {
    outputBuses.resize(size_t(busCount), 1);
}

void YModularOutputs::Clear(int32_t busCount, int32_t outputCount) {
    copies.clear();
    passThroughFlags.assign(size_t(busCount), 0);
    outputDirect.assign(size_t(std::max(outputCount, int32_t(0))), 0);
}

// With the flags gone, Begin returns false and Finish passes no input through.
void YModularOutputs::Release() noexcept {
    copies.clear();
    passThroughFlags.clear();
    outputDirect.clear();
}

void YModularOutputs::PassAllBuses() noexcept {
    std::fill(passThroughFlags.begin(), passThroughFlags.end(), uint8_t(1));
}

bool YModularOutputs::Begin(const YModularPlanBlock& block, int32_t outputCount) const noexcept {
    using Block = YModularPlanBlock;
    const int32_t stride = block.stride;
    const int32_t in = block.inputBusCount;
    // The input reaches output 0 before the processors, which may read it.
    if (passThroughFlags.empty() || !passThroughFlags[0]) return false;
    // A voice copies whenever it has an input bus. The main block copies only with passThrough
    // off: when it is on, Finish adds the input itself, and a copy here could count it twice.
    if (block.voice ? in <= 0 : passThrough) return false;
    for (int32_t ch = 0; ch < block.channelCount; ++ch)
        Block::CopyOrClear(Block::Channel(block.inputs, 0, in, stride, ch),
                           Block::Channel(block.outputs, 0, outputCount, stride, ch), block.sampleCount);
    return true;
}

void YModularOutputs::Finish(const YModularPlanBlock& block, int32_t outputCount,
                             const std::vector<YModularBusChannel>& buses, bool inputCopied,
                             bool latencyPresent) const noexcept {
    using Block = YModularPlanBlock;
    const int32_t stride = block.stride;
    const int32_t channels = block.channelCount;
    const int32_t in = block.inputBusCount;
    const int32_t out = outputCount;
    const int32_t n = block.sampleCount;
    const auto input = [&](int32_t bus, int32_t ch) {
        return Block::Channel(block.inputs, bus, in, stride, ch);
    };
    const auto output = [&](int32_t bus, int32_t ch) {
        return Block::Channel(block.outputs, bus, out, stride, ch);
    };
    // Every output that no producer wrote and no input reached starts silent;
    // the copies and the pass-through then add into it.
    for (int32_t bus = 0; bus < out; ++bus) {
        if (size_t(bus) < outputDirect.size() && outputDirect[size_t(bus)]) continue;
        // With latencyPresent the early copy is not kept: output 0 is cleared here unless it is
        // marked direct.
        if (bus == 0 && inputCopied && !latencyPresent) continue;
        for (int32_t ch = 0; ch < channels; ++ch) Block::Clear(output(bus, ch), n);
    }
    for (const Copy& copy : copies) {
        for (int32_t ch = 0; ch < channels; ++ch) {
            const size_t index = size_t(copy.sourceBus) * size_t(stride) + size_t(ch);
            const YModularBusChannel* source = index < buses.size() ? &buses[index] : nullptr;
            if (!source || source->phase[copy.busPhase].empty()) continue;
            // The output index wraps: outputIndex 3 with 2 outputs adds into output 1.
            Block::Add(source->phase[copy.busPhase].data(), output(copy.outputIndex % out, ch), n);
        }
    }
    if (!passThrough || block.voice) return;
    for (int32_t bus = 0; bus < int32_t(passThroughFlags.size()); ++bus) {
        if (!passThroughFlags[size_t(bus)]) continue;
        // Never past the host's buses.
        const int32_t target = out == 1 ? 0 : bus;
        if (bus >= in || target >= out) continue;
        for (int32_t ch = 0; ch < channels; ++ch) Block::Add(input(bus, ch), output(target, ch), n);
    }
}
