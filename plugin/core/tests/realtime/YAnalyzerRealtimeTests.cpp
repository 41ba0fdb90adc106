// Proves that a spectrum analyzer fed from a plug-in's block (with
// "EnableWhenHidden", so without a display) neither allocates nor waits on
// the audio thread at every block size of the sparse list, in each analysis
// mode, also while another thread holds its feed lock or an input's lock,
// and that hostile samples leave its curves finite.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "plugin/core/YSpectrumAnalyzer.h"
#include "runtime/YLock.h"
#include "testing/YAllocationCounter.h"
#include "testing/YForeignLockHolder.h"
#include "testing/YTestHostAdapter.h"

namespace YAnalyzerRealtimeTestsDetail {

// A gain plug-in that owns an analyzer and feeds it its input, output and
// input again as side-chain after every block, as a module does.
class AnalyzingPlugin : public YTestGainPlugin {
public:
    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) override {
        YTestGainPlugin::ProcessBasicPlugin(inputs, outputs, n);
        analyzer.FeedSignals(inputs, outputs, inputs, n, configuration.processingChannelCount);
    }
    YSpectrumAnalyzer analyzer;
};

struct Mode {
    const char* name;
    double rate;
    bool superResolution;
    int32_t channelMode, source;
    double peakDetection;
};

} // namespace YAnalyzerRealtimeTestsDetail

TEST(YAnalyzerRealtimeTests, FeedingNeverAllocatesOrWaitsAndSkipsBusyLocks) {
    using namespace YAnalyzerRealtimeTestsDetail;
    for (const Mode& m : {Mode{"plain mix", 48000, false, 2, 1, 0},
                          Mode{"super resolution, left and right", 44100, true, 3, 3, 0},
                          Mode{"decimated, two inputs, peaks", 192000, false, 2, 4, 0.5},
                          Mode{"right channel", 96000, false, 1, 0, 0}}) {
        YTestHostAdapter adapter;
        auto* plugin = new AnalyzingPlugin;
        YSpectrumAnalyzer& analyzer = plugin->analyzer;
        analyzer.flags = YSpectrumAnalyzer::kInputSource | YSpectrumAnalyzer::kSideChainSource;
        analyzer.enableWhenHidden = true;
        analyzer.settings.superResolution = m.superResolution;
        analyzer.analyzerChannelMode = m.channelMode;
        analyzer.source = m.source;
        analyzer.peakDetection = m.peakDetection;
        analyzer.settings.fftSizePow = 11;
        for (bool& on : analyzer.settings.sourceEnabled) on = true;
        ASSERT_TRUE(adapter.Start(plugin, m.rate, 2, 2, 4096)) << m.name;
        analyzer.ownerLock = &plugin->Locks().GetProcessingLock();
        analyzer.Setup(m.rate, true);
        ASSERT_TRUE(analyzer.GetInput(0).IsConfigured()) << m.name;

        int64_t allocations = 0;
        uint64_t waits = 0;
        for (const int32_t held : {0, 1, 2}) {
            // 1: the UI holds the feed lock; 2: it holds input 0's lock.
            std::unique_ptr<YForeignLockHolder> holder;
            if (held == 1) holder = std::make_unique<YForeignLockHolder>(analyzer.GetFeedLock());
            if (held == 2) holder = std::make_unique<YForeignLockHolder>(analyzer.GetInput(0).GetLock());
            const uint64_t missed = analyzer.GetMissedBlocks();
            const uint64_t skipped = analyzer.GetInput(0).GetSkippedBlocks();
            for (int32_t n : YAllocationCounter::SparseBlockSizes()) {
                for (int32_t ch = 0; ch < 2; ch++)
                    for (int32_t i = 0; i < n; i++) {
                        float& x = adapter.Input(ch)[size_t(i)];
                        x = float(std::sin(0.05 * i + ch));
                        if (i % 97 == 3) x = std::nanf("");
                        if (i % 89 == 5) x = 1e30f;
                    }
                YAllocationCounter::Watch watch;
                adapter.Process(n);
                allocations += watch.Allocations();
                waits += watch.Waits();
            }
            if (held == 1) {
                EXPECT_GT(analyzer.GetMissedBlocks(), missed) << m.name;
            } else if (held == 2) {
                EXPECT_GT(analyzer.GetInput(0).GetSkippedBlocks(), skipped) << m.name;
            }
        }
        EXPECT_EQ(allocations, 0) << m.name;
        EXPECT_EQ(waits, 0u) << m.name;
        EXPECT_GT(analyzer.GetInput(0).GetFrameCount(), 0u) << m.name;
        const int32_t bands = m.superResolution ? 5 : 1;
        std::vector<float> out(static_cast<size_t>(analyzer.GetFFTSize() / 2));
        for (int32_t b = 0; b < bands; b++)
            for (int32_t s = 0; s < 4; s++) {
                YScopedLock hold(analyzer.GetInput(0).GetLock());
                analyzer.GetInput(0).GetAccumulator(b, s)->Output(out.data());
                for (float v : out)
                    ASSERT_TRUE(std::isfinite(v)) << m.name << " band " << b << " source " << s;
            }
    }
}
