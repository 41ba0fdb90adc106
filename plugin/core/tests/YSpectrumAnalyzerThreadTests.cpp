// The UI thread applies analyzer settings (set-up under the plug-in's
// processing lock, source and channel changes, reading the curves) while the
// audio thread processes blocks that feed the analyzer.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "plugin/core/YSpectrumAnalyzer.h"
#include "testing/YAudioThread.h"
#include "testing/YTestHostAdapter.h"

namespace YSpectrumAnalyzerThreadTestsDetail {

// Applies the gain first and feeds the analyzer from the same callback, so FeedSignals sees the
// finished outputs of the block and runs on the audio thread.
class AnalyzingPlugin : public YTestGainPlugin {
public:
    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) override {
        YTestGainPlugin::ProcessBasicPlugin(inputs, outputs, n);
        analyzer.FeedSignals(inputs, outputs, inputs, n, configuration.processingChannelCount);
    }
    YSpectrumAnalyzer analyzer;
};

} // namespace YSpectrumAnalyzerThreadTestsDetail

TEST(YSpectrumAnalyzerThreadTests, SettingsApplyWhileTheAudioThreadFeeds) {
    using namespace YSpectrumAnalyzerThreadTestsDetail;
    YTestHostAdapter adapter;
    auto* plugin = new AnalyzingPlugin;
    YSpectrumAnalyzer& analyzer = plugin->analyzer;
    analyzer.flags = YSpectrumAnalyzer::kInputSource | YSpectrumAnalyzer::kSideChainSource;
    analyzer.enableWhenHidden = true;
    ASSERT_TRUE(adapter.Start(plugin, 48000.0, 2, 2, 512));
    analyzer.ownerLock = &plugin->Locks().GetProcessingLock();
    analyzer.settings.fftSizePow = 10;
    analyzer.Setup(48000.0, true);
    // Filled before the audio thread starts, so nothing reads the buffers while they are written.
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t i = 0; i < 512; ++i) adapter.Input(ch)[size_t(i)] = float(std::sin(0.1 * i + ch));

    // From here on only the callback uses n. The lengths run 1, 38, 75 and so on up to 482, then
    // drop to 44 (482 % 475 = 7, plus 37), so the block size changes from call to call.
    int32_t n = 1;
    YAudioThread audio([&](int32_t) {
        adapter.Process(n);
        n = n % 475 + 37; // 1 .. 511, within the adapter's 512
    });
    std::vector<float> out(4096);
    // Goes on until both minimums are met: 60 rounds of settings, and 200 blocks for those changes
    // to collide with.
    for (int round = 0; round < 60 || audio.GetBlockCount() < 200; ++round) {
        analyzer.settings.superResolution = round % 3 == 1;
        // Follows round % 3 like superResolution, so that option is on exactly when this is 10.
        // The other settings cycle with different periods, which varies the combinations.
        analyzer.settings.fftSizePow = 9 + round % 3;
        analyzer.settings.overlapPow = round % 5;
        analyzer.settings.windowType = round % 9;
        analyzer.analyzerChannelMode = round % 4;
        analyzer.source = round % 6;
        analyzer.settings.sourceEnabled[round % 4] = !analyzer.settings.sourceEnabled[round % 4];
        analyzer.Setup(48000.0, true);
        analyzer.ApplySettings(round % 2 == 0);
        for (int32_t input = 0; input < 2; ++input) {
            YAnalyzerInput& in = analyzer.GetInput(input);
            // The accumulator pointer is fetched and used under the input's lock, because a
            // settings change may replace the accumulators. A null one is skipped.
            YScopedLock hold(in.GetLock());
            for (int32_t s = 0; s < 4; ++s)
                if (YSpectrumAccumulator* accumulator = in.GetAccumulator(0, s)) {
                    // Checked before Output, which gets only a pointer and cannot know where the
                    // vector ends.
                    ASSERT_LE(accumulator->Length(), int32_t(out.size()));
                    accumulator->Output(out.data());
                    for (int32_t k = 0; k < accumulator->Length(); ++k)
                        ASSERT_TRUE(std::isfinite(out[size_t(k)])) << round;
                }
        }
        if (round % 4 == 0) std::this_thread::yield();
    }
    // Blocks that met a settings change passed dry; after the last one the
    // analyzer must take frames again.
    audio.WaitForBlocks(50);
    audio.Stop();
    EXPECT_GT(analyzer.GetInput(0).GetFrameCount(), 0u);
}
