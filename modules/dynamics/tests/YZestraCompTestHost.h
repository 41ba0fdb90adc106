#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "modules/dynamics/YZestraComp.h"
#include "testing/YSettledParameter.h"
#include "testing/YTestHostAdapter.h"

// A dynamics engine attached to a stereo parent on the test host and set up
// for blocks of up to maxBlock samples; blocks go straight to the engine's
// block operation, so that a test sees exactly the samples it fed. The
// engine starts as a plain compressor: follower 1 (peak, attack 0, release
// 50 ms, unlinked) and processor 1 (threshold 0.5, ratio 4, no knee).
namespace YZestraCompTestHost {

// A plain value set at once, without a ramp; a choice's item by index.
using YSettledParameter::Choose;
using YSettledParameter::Set;

inline void SetFollower(FollowerParameters& f, bool on) {
    f.section.SetOn(on);
    Set(f.attack, 0.0);
    Set(f.releaseMin, 0.0);
    Set(f.release, 0.05);
    Choose(f.releaseMode, 0);
    Set(f.autoSpeed, 0.1);
    Set(f.peakHold, 0.0);
    Set(f.rmsLength, 0.0);
    Set(f.delay, 0.0);
    Set(f.linkChannels, 0.0);
    Choose(f.operation, 0);
    Set(f.depth, 1.0);
    f.sideChain.SetOn(false);
    f.invert.SetOn(false);
}

inline void SetProcessor(ProcessorParameters& p, bool on, double threshold, double ratio) {
    p.section.SetOn(on);
    Set(p.threshold, threshold);
    Set(p.ratio, ratio);
    Set(p.knee, 0.0);
    Set(p.range, 96.0);
    p.expander.SetOn(false);
    p.inverse.SetOn(false);
}

class Host {
public:
    // owner, when given, becomes the parent instead of a plain gain plug-in; the host owns it.
    explicit Host(int32_t maxBlock = 4096, double rate = 48000.0, YTestGainPlugin* owner = nullptr)
        : maxBlock(maxBlock), parent(owner ? owner : new YTestGainPlugin(2)) {
        EXPECT_TRUE(adapter.Start(parent, rate, 2, 2, maxBlock));
        module.reset(static_cast<YZestraComp*>(CreateYZestraComp(nullptr)));
        parent->AttachChild(module.get(), true);
        YZestraComp& m = *module;
        for (YDecibelParameter* g :
             {&m.Parameters().gainIn, &m.Parameters().drive, &m.Parameters().postGain,
              &m.Parameters().tempGain, &m.Parameters().outputGain, &m.Parameters().outputGain2,
              &m.Parameters().postSatGain, &m.Parameters().finalGain, &m.Parameters().grOffset})
            Set(*g, 0.0);
        Set(m.Parameters().dryWet, 1.0);
        Set(m.Parameters().lookAhead, 0.0);
        Set(m.Parameters().maximize, 0.0);
        Choose(m.Parameters().shapeMode, 1);
        for (int32_t k = 0; k < 4; ++k) {
            SetFollower(m.Parameters().followerParameters[size_t(k)], k == 0);
            SetProcessor(m.Parameters().processorParameters[size_t(k)], k == 0, 0.5, 4.0);
        }
        SetUp();
    }
    ~Host() {
        module->GetChildren().DetachMIDIFromParent();
        module.reset();
    }

    // The parent's set-up copied into the engine, whose set-up then runs.
    void SetUp() {
        module->GetConfiguration().hostMaxBlockSize = parent->GetProcessingBlockLimit();
        parent->CopyProcessingSetup(*module, true);
        for (auto* set : {&in, &side, &out}) set->assign(2, std::vector<float>(size_t(maxBlock)));
    }

    // n samples of in (and side, a separate side-chain bus unless unplugged) through the engine.
    void Process(int32_t n) {
        const float* inputs[4] = {in[0].data(), in[1].data(), side[0].data(), side[1].data()};
        if (unplugged) {
            inputs[2] = inputs[0];
            inputs[3] = inputs[1];
        }
        float* outputs[2] = {out[0].data(), out[1].data()};
        module->ProcessBasicPlugin(const_cast<float* const*>(inputs), outputs, n);
    }
    // Fills the first n samples of both channels of a buffer set.
    static void Fill(std::vector<std::vector<float>>& set, int32_t n, float value) {
        for (auto& channel : set) std::fill_n(channel.begin(), n, value);
    }
    // The level the gain follower saw at sample i of the last chunk.
    float Level(int32_t channel, int32_t i) { return module->GainChannel(channel).RawLevels[i]; }

    YZestraComp& M() { return *module; }
    std::vector<std::vector<float>> in, side, out;
    bool unplugged = false;

private:
    int32_t maxBlock;
    YTestHostAdapter adapter;
    YTestGainPlugin* parent;
    std::unique_ptr<YZestraComp> module;
};

} // namespace YZestraCompTestHost
