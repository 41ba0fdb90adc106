/*
 * Drives modules from the catalogue's factories block by block through a test host and compares
 * each output sample with one worked out from the input. The host is set up again after mode,
 * latency, bypass or oversampling have changed, and the samples are collected across blocks, so a
 * delay that loses its place between two blocks shows up. Further tests cover the latency signal,
 * the reported tail and a module running at twice the parent's rate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "plugin/modular/YModuleCatalogue.h"
#include "plugin/modular/YModuleStandIn.h"
#include "plugin/modular/tests/YModuleStandInHost.h"

using YModuleStandInHost::ModuleHost;

TEST(YModuleStandInTests, OutputsTheMainInputScaledAndDelayed) {
    using Mode = YModuleStandIn::Mode;
    struct Case {
        const char* what;
        YModuleFactory factory;
        Mode mode;
        double gain;
        int32_t latency;
        bool bypass;
        // Output sample i is scale x input sample i - delay (0 before).
        float scale;
        int32_t delay;
    };
    const Case cases[] = {
        {"gain", &YModuleStandIn::CreateUtility, Mode::kProcess, 0.5, 0, false, 0.5f, 0},
        {"gain and latency", &YModuleStandIn::CreateSaturator, Mode::kProcess, 1.5, 37, false, 1.5f, 37},
        {"side-chain module", &YModuleStandIn::CreateZestraComp, Mode::kProcess, 0.25, 3, false, 0.25f, 3},
        {"muted", &YModuleStandIn::CreateRatio, Mode::kMute, 0.5, 5, false, 0.0f, 0},
        {"passing through", &YModuleStandIn::CreateUtility, Mode::kPassThrough, 0.5, 5, false, 1.0f, 5},
        {"bypassed", &YModuleStandIn::CreateSaturatorMB, Mode::kProcess, 0.5, 11, true, 1.0f, 11},
    };
    for (const Case& c : cases) {
        ModuleHost host(c.factory);
        YModuleStandIn& module = host.Module();
        // The normalized value spans gains from 0 to 2, so a gain of 1.5 is set as 0.75.
        module.gain.SetNormalizedChecked(c.gain / 2.0);
        module.gain.SyncCurrentValue();
        module.SetMode(c.mode);
        module.SetLatency(c.latency);
        if (c.bypass) {
            module.GetBuiltIns().switches.smartBypass.store(false);
            module.SetBypass(true);
        }
        // The owner sets a module up again when its latency changed; the
        // bypass path's delay lines follow then.
        host.SetUp();
        // Blocks of uneven lengths move the delay's position across its end.
        std::vector<float> in, out;
        // The input counts 1, 2, 3 up to 276 across all blocks. Each sample is distinct and exact
        // as a float, so a shift by a single sample fails the comparison.
        int32_t next = 1;
        for (int32_t n : {7, 64, 1, 100, 29, 37, 38}) {
            host.FillMain(n, [&](int32_t) { return float(next++); });
            // The side chain carries a level far outside the main input's range, so a trace of it
            // in the output would break the comparison.
            host.FillSideChain(n, -1000.0f);
            in.insert(in.end(), host.Main().begin(), host.Main().begin() + n);
            host.Process(n);
            out.insert(out.end(), host.Output().begin(), host.Output().begin() + n);
        }
        for (size_t i = 0; i < out.size(); ++i) {
            // With a delay of 37 and a scale of 1.5, outputs 0 to 36 are 0, output 37 is 1.5 x 1
            // and output 38 is 1.5 x 2.
            const float expected = i < size_t(c.delay) ? 0.0f : c.scale * in[i - size_t(c.delay)];
            ASSERT_FLOAT_EQ(out[i], expected) << c.what << " at " << i;
        }
        // The latency set is reported in each mode: the muted case has no delay to hear but still
        // reads 5.
        EXPECT_EQ(module.GetLatency(), c.latency) << c.what;
    }
}

TEST(YModuleStandInTests, LatencyChangesAreReportedAndTheTailIsTheOnesSet) {
    struct LatencyListener : YEventReceiver {
        std::vector<int32_t> flags;
        void On(YParameterOwner::LatencyRecord* record) { flags.push_back(record->flag); }
    };
    ModuleHost host(&YModuleStandIn::CreateRatioMB);
    LatencyListener listener;
    host.Module().latencyChanged.ConnectMethod(&listener, &LatencyListener::On);
    host.Module().SetLatency(64);
    // Moves the latency from 64 back to 0, which is a change of its own and gives the second
    // record.
    host.Module().SetLatency(-3);
    EXPECT_EQ(listener.flags, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(host.Module().GetLatency(), 0) << "a negative latency reads 0";
    EXPECT_EQ(host.Module().GetBlockRoad().GetReportedTailLength(), -1);
    host.Module().SetTail(4800);
    EXPECT_EQ(host.Module().GetBlockRoad().GetReportedTailLength(), 4800);
}

TEST(YModuleStandInTests, RunsTwiceOversampledAtTheDoubleRate) {
    ModuleHost host(&YModuleStandIn::CreateSaturator);
    YModuleStandIn& module = host.Module();
    module.gain.SetNormalizedChecked(0.75);
    module.gain.SyncCurrentValue();
    // Counted at the doubled rate: 40 samples there last as long as 20 of the parent's.
    module.SetLatency(40);
    module.GetBuiltIns().SetOversamplingFactor(2);
    host.SetUp();
    EXPECT_EQ(module.GetConfiguration().processingSampleRate,
              2 * host.Parent().GetConfiguration().sampleRate);
    const int32_t latency = module.GetLatency();
    EXPECT_GT(latency, 20) << "half the processing latency plus the filters'";
    // A steady input comes out scaled once the filters have settled.
    float last = 0;
    // Eight blocks of 256 samples give the filters 2048 samples to settle. Only the final sample
    // is compared: 0.5 times the gain of 1.5 is 0.75.
    for (int32_t block = 0; block < 8; ++block) {
        host.FillMain(256, [](int32_t) { return 0.5f; });
        host.Process(256);
        last = host.Output()[255];
    }
    EXPECT_NEAR(last, 0.75f, 1e-3f);
}
