#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YModularBlockContext.h"
#include "testing/YTestHostAdapter.h"

// A companion module attached to a stereo parent plug-in on the test host
// and driven block by block through the plug-in core's block entry, as the
// modular engine drives a processor: its own main, side-chain and output
// buffers, set up for blocks of up to maxBlock samples.
// Threads: Process may run on a test's audio thread; it never allocates.
namespace YCompanionTestHost {

// A plain value set at once, without a ramp.
inline void Set(YRangedParameter& p, double plain) {
    p.Member().SetValue(plain);
    p.SyncCurrentValue();
}
// A choice's item by index.
inline void Choose(YChoiceParameter& p, int32_t index) {
    p.SetNormalizedChecked((index + 0.5) / p.GetStepCount());
}

template <typename Module> class Host {
public:
    // A parent name stands the test parent in for a plug-in of that name; a
    // description is the module's creation record; parentOptionsA are raised
    // and parentOptionsAOff lowered in the parent's option flags A before the
    // module is attached.
    explicit Host(int32_t maxBlock = 512, double rate = 48000.0, const char* parentName = nullptr,
                  const YModuleDescription* description = nullptr, uint8_t parentOptionsA = 0,
                  uint8_t parentOptionsAOff = 0)
        : maxBlock(maxBlock) {
        if (parentName) parent->SetNames(YString::ConstructAnsi(parentName), YString::ConstructAnsi("Tools"));
        parent->GetOptions().optionFlagsA |= parentOptionsA;
        EXPECT_TRUE(adapter.Start(parent, rate, 2, 2, maxBlock));
        parent->GetOptions().optionFlagsA &= uint8_t(~parentOptionsAOff);
        module.reset(static_cast<Module*>(Module::Create(description)));
        parent->AttachChild(module.get(), true);
        SetUp();
    }
    ~Host() {
        module->GetChildren().DetachMIDIFromParent();
        module.reset();
    }

    // The parent's set-up copied into the module, whose set-up then runs.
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
        return module->ProcessLocked(context, state, inputPointers.data(), outputPointers.data(), n, false);
    }

    Module& M() { return *module; }
    int32_t Stride() const { return module->GetConfiguration().channelStride; }
    YTransportInfo transport;

private:
    int32_t maxBlock;
    YTestHostAdapter adapter;
    YTestGainPlugin* parent = new YTestGainPlugin(2);
    std::unique_ptr<Module> module;
    std::vector<std::vector<float>> inputs, outputs;
    std::vector<float*> inputPointers, outputPointers;
};

} // namespace YCompanionTestHost
