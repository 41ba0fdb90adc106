// Proves that the analyzer's sonogram, which listens to the analysis on the
// audio thread, captures its frames there without allocating or waiting.

#include <gtest/gtest.h>

#include <cmath>

#include "editor/analyzer/YAnalyzerGraphs.h"
#include "graphics/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/graph/YGraphEditor.h"
#include "plugin/core/YSpectrumAnalyzer.h"
#include "testing/YAllocationCounter.h"
#include "testing/YTestHostAdapter.h"

namespace YAnalyzerSonogramRealtimeTestsDetail {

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

} // namespace YAnalyzerSonogramRealtimeTestsDetail

// The sonogram captures a row on the audio thread inside the analysis: with
// its ring sized by a paint, a frame goes into the pool made on the GUI
// thread, and a frame that meets the GUI holding its lock is dropped.
TEST(YAnalyzerSonogramRealtimeTests, TheSonogramCapturesFramesWithoutAllocatingOrWaiting) {
    using namespace YAnalyzerSonogramRealtimeTestsDetail;
    YTestHostAdapter adapter;
    auto* plugin = new AnalyzingPlugin;
    YSpectrumAnalyzer& analyzer = plugin->analyzer;
    analyzer.enableWhenHidden = true;
    analyzer.settings.sonogramEnabled = true;
    analyzer.settings.fftSizePow = 10;
    ASSERT_TRUE(adapter.Start(plugin, 48000, 2, 2, 4096));
    analyzer.ownerLock = &plugin->Locks().GetProcessingLock();
    analyzer.Setup(48000, true);
    YAnalyzerSonogram& sonogram = YAnalyzerGraphs::Of(analyzer).GetSonogram();
    // A paint sizes the ring: 48 rows.
    YGraphEditor editor(nullptr, YString::FromUtf8("analyzer"));
    editor.size = {64, 48};
    editor.SetPlain();
    YBitmap bitmap(64, 48);
    YDrawerToYBitmap drawer(&bitmap);
    sonogram.Paint(editor, drawer);
    ASSERT_EQ(sonogram.GetHistoryLength(), 48);

    int64_t allocations = 0;
    uint64_t waits = 0;
    for (int32_t round = 0; round < 4; ++round) {
        for (int32_t n : YAllocationCounter::SparseBlockSizes()) {
            for (int32_t ch = 0; ch < 2; ch++)
                for (int32_t i = 0; i < n; i++) adapter.Input(ch)[size_t(i)] = float(std::sin(0.05 * i + ch));
            YAllocationCounter::Watch watch;
            adapter.Process(n);
            allocations += watch.Allocations();
            waits += watch.Waits();
        }
        sonogram.Paint(editor, drawer);
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    EXPECT_GT(sonogram.GetWriteIndex() + int32_t(sonogram.GetDroppedFrames()), 0)
        << "frames reached the sonogram";
}
