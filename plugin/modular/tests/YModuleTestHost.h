#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "plugin/modular/YModuleCatalogue.h"
#include "plugin/modular/YModuleStandIn.h"
#include "testing/YTestHostAdapter.h"

// A module made by a catalogue factory, attached to a stereo parent plug-in
// on the test host and driven block by block through the plug-in core's
// block entry, as a processor of the modular engine drives its module: its
// own channel buffers (main input, side-chain input, outputs), set up for
// blocks of the parent's size.
// Threads: Process may run on a test's audio thread; it never allocates.
namespace YModuleTestHost {

class ModuleHost {
public:
    explicit ModuleHost(YModuleFactory factory, int32_t maxBlock = 512, double rate = 48000.0)
        : maxBlock(maxBlock) {
        EXPECT_TRUE(adapter.Start(parent, rate, 2, 2, maxBlock));
        module.reset(static_cast<YModuleStandIn*>(factory(nullptr)));
        parent->AttachChild(module.get(), true);
        SetUp();
    }
    ~ModuleHost() {
        // The module goes before its parent, out of the parent's MIDI receivers.
        module->GetChildren().DetachMIDIFromParent();
        module.reset();
    }

    // The parent's processing set-up copied into the module, whose set-up
    // then runs; the channel buffers follow its bus layout.
    void SetUp() {
        module->GetConfiguration().hostMaxBlockSize = parent->GetProcessingBlockLimit();
        parent->CopyProcessingSetup(*module, true);
        const YProcessingConfiguration& c = module->GetConfiguration();
        const size_t stride = size_t(c.channelStride);
        inputs.assign(stride * size_t(std::max(c.inputBusCount, int32_t(1))),
                      std::vector<float>(size_t(maxBlock)));
        outputs.assign(stride * size_t(c.outputBusCount), std::vector<float>(size_t(maxBlock)));
        inputPointers.clear();
        outputPointers.clear();
        for (auto& channel : inputs) inputPointers.push_back(channel.data());
        for (auto& channel : outputs) outputPointers.push_back(channel.data());
    }

    // Every channel of the main input bus gets value(i) at sample i.
    template <typename Value> void FillMain(int32_t n, Value&& value) {
        for (int32_t i = 0; i < n; ++i) {
            const float v = value(i);
            for (int32_t ch = 0; ch < Stride(); ++ch) inputs[size_t(ch)][size_t(i)] = v;
        }
    }
    void FillSideChain(int32_t n, float value) {
        for (size_t ch = size_t(Stride()); ch < inputs.size(); ++ch)
            std::fill(inputs[ch].begin(), inputs[ch].begin() + n, value);
    }
    void Process(int32_t n) {
        YAudioPlugin::ProcessBlock(module.get(), inputPointers.data(), outputPointers.data(), n, transport);
    }

    const std::vector<float>& Main() const { return inputs[0]; }
    // Channel 0 of output bus 0.
    const std::vector<float>& Output() const { return outputs[0]; }
    YModuleStandIn& Module() { return *module; }
    YTestGainPlugin& Parent() { return *parent; }
    int32_t Stride() const { return module->GetConfiguration().channelStride; }

private:
    int32_t maxBlock;
    YTestHostAdapter adapter;
    YTestGainPlugin* parent = new YTestGainPlugin(2);
    std::unique_ptr<YModuleStandIn> module;
    std::vector<std::vector<float>> inputs, outputs;
    std::vector<float*> inputPointers, outputPointers;
    YTransportInfo transport;
};

} // namespace YModuleTestHost
