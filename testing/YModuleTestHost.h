#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YModularBlockContext.h"
#include "testing/YTestHostAdapter.h"

// A module attached to a stereo parent plug-in on the test host, as a
// processor of the modular engine holds its module, and driven block by
// block through the plug-in core's block entry: its own main, side-chain and
// output buffers, set up for blocks of up to maxBlock samples. The parent
// starts on the host before make builds the module; prepare, when given, sees
// the attached module before its first set-up. The module goes before its
// parent, out of the parent's MIDI receivers.
// Threads: Process and ProcessModulated may run on a test's audio thread;
// they never allocate.
template <typename Module> class YModuleTestHost {
public:
    struct ParentSettings {
        // A name stands the test parent in for a plug-in of that name.
        const char* name = nullptr;
        // Raised before the parent starts, and lowered after, in its option flags A.
        uint8_t optionsA = 0;
        uint8_t optionsAOff = 0;
        // Another parent in place of a plain gain plug-in; the host owns it.
        YTestGainPlugin* plugin = nullptr;
    };

    explicit YModuleTestHost(const std::function<YAudioPlugin*()>& make, int32_t maxBlock = 512,
                             double rate = 48000.0, const ParentSettings& settings = {},
                             const std::function<void(Module&)>& prepare = {})
        : maxBlock(maxBlock), parent(settings.plugin ? settings.plugin : new YTestGainPlugin(2)) {
        if (settings.name)
            parent->SetNames(YString::ConstructAnsi(settings.name), YString::ConstructAnsi("Tools"));
        parent->GetOptions().optionFlagsA |= settings.optionsA;
        EXPECT_TRUE(adapter.Start(parent, rate, 2, 2, maxBlock));
        parent->GetOptions().optionFlagsA &= uint8_t(~settings.optionsAOff);
        module.reset(static_cast<Module*>(make()));
        parent->AttachChild(module.get(), true);
        if (prepare) prepare(*module);
        SetUp();
    }
    ~YModuleTestHost() {
        module->GetChildren().DetachMIDIFromParent();
        module.reset();
    }
    YModuleTestHost(const YModuleTestHost&) = delete;
    YModuleTestHost& operator=(const YModuleTestHost&) = delete;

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

    // Main input channel ch (side-chain channels follow at the stride).
    std::vector<float>& In(int32_t ch) { return inputs[size_t(ch)]; }
    std::vector<float>& SideChain(int32_t ch) { return inputs[size_t(Stride() + ch)]; }
    std::vector<float>& Out(int32_t ch) { return outputs[size_t(ch)]; }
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
    // The side-chain pointers made null, as when nothing is connected to it.
    void UnplugSideChain() {
        for (size_t ch = size_t(Stride()); ch < inputPointers.size(); ++ch) inputPointers[ch] = nullptr;
    }
    // The side-chain pointers made the main input's, as a host passes one
    // buffer for both when no side-chain is connected.
    void SideChainIsTheMainInput() {
        for (size_t ch = size_t(Stride()); ch < inputPointers.size(); ++ch)
            inputPointers[ch] = inputPointers[ch - size_t(Stride())];
    }
    void Process(int32_t n) {
        YAudioPlugin::ProcessBlock(module.get(), inputPointers.data(), outputPointers.data(), n, transport);
    }
    // The modulated entry as the modular engine calls it, under the
    // module's locks; state null is the module's own.
    int32_t ProcessModulated(YModularBlockContext* context, void* state, int32_t n) {
        module->PrepareModulatedBlock();
        return module->GetBlockRoad().ProcessLocked(context, state, inputPointers.data(),
                                                    outputPointers.data(), n, false);
    }

    Module& M() { return *module; }
    YTestGainPlugin& Parent() { return *parent; }
    int32_t Stride() const { return module->GetConfiguration().channelStride; }
    int32_t MaxBlock() const { return maxBlock; }
    YTransportInfo transport;

private:
    int32_t maxBlock;
    YTestHostAdapter adapter;
    YTestGainPlugin* parent;
    std::unique_ptr<Module> module;
    std::vector<std::vector<float>> inputs, outputs;
    std::vector<float*> inputPointers, outputPointers;
};
