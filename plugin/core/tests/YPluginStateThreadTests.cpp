// State saves and loads on the UI thread while the audio thread runs blocks
// as a host does, measured by the blocks that pass unprocessed (label
// "threads": they also run under ThreadSanitizer).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "io/module/YWarningBox.h"
#include "io/streams/YMemoryStream.h"
#include "runtime/YLock.h"
#include "testing/YAudioThread.h"
#include "testing/YTestHostAdapter.h"

namespace YPluginStateThreadTestsDetail {

constexpr int32_t kStateBlock = 256;
constexpr float kStateInput = 0.25f;

// The gain plug-in with its polarity turned: a processed block ends below
// zero on a constant positive input, an unprocessed one at the input.
struct InvertingPlugin : YTestGainPlugin {
    InvertingPlugin() : YTestGainPlugin(2) {}
    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) override {
        YTestGainPlugin::ProcessBasicPlugin(inputs, outputs, n);
        for (int32_t c = 0; c < configuration.processingChannelCount; ++c)
            if (float* out = outputs[c])
                for (int32_t i = 0; i < n; ++i) out[i] = -out[i];
    }
};

struct StateHost {
    StateHost() {
        EXPECT_TRUE(adapter.Start(plugin, 48000.0, 2, 2, kStateBlock));
        for (int32_t c = 0; c < 2; ++c)
            std::fill(adapter.Input(c).begin(), adapter.Input(c).end(), kStateInput);
        adapter.Process(kStateBlock);
    }
    std::vector<uint8_t> SaveChunk() {
        YMemoryStream chunk;
        EXPECT_TRUE(adapter.SaveSettingsChunk(chunk));
        return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.GetSize());
    }
    YTestHostAdapter adapter;
    InvertingPlugin* plugin = new InvertingPlugin;
};

// What the audio thread saw of each block.
struct StateBlockLog {
    int32_t blocks = 0;
    int32_t unprocessed = 0;
    // Runs of unprocessed blocks one after another: the longest.
    int32_t longestRun = 0;
    // The largest step between one block's end and the next block's start
    // where either block passed unprocessed.
    float largestEdgeStep = 0;
    // The blocks so far, for the other thread.
    std::atomic<int32_t> running{0};

    void Add(const std::vector<float>& output) {
        const bool dry = output[kStateBlock - 1] == kStateInput;
        if (blocks > 0 && (dry || lastDry))
            largestEdgeStep = std::max(largestEdgeStep, std::fabs(output[0] - last));
        run = dry ? run + 1 : 0;
        longestRun = std::max(longestRun, run);
        unprocessed += dry ? 1 : 0;
        lastDry = dry;
        last = output[kStateBlock - 1];
        ++blocks;
        running.fetch_add(1);
    }

private:
    bool lastDry = false;
    float last = 0;
    int32_t run = 0;
};

// One block for the tests' audio thread, logged: at the pace of a 48 kHz
// host (paced) or back to back.
struct StateAudio {
    StateAudio(StateHost& h, StateBlockLog& l, bool pacedBlocks) : host(h), log(l), paced(pacedBlocks) {}
    void operator()(int32_t) {
        host.adapter.Process(kStateBlock);
        log.Add(host.adapter.Output(0));
        if (paced) {
            next += std::chrono::microseconds(kStateBlock * 1000000 / 48000);
            std::this_thread::sleep_until(next);
        }
    }

    StateHost& host;
    StateBlockLog& log;
    bool paced;
    std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now();
};

void Quiet(const YString&) {}

} // namespace YPluginStateThreadTestsDetail

using namespace YPluginStateThreadTestsDetail;

TEST(YPluginStateThreadTests, SavesLeaveEveryBlockProcessed) {
    StateHost host;
    StateBlockLog log;
    YAudioThread audio(StateAudio(host, log, false));
    audio.WaitForBlocks(1);
    int32_t saves = 0;
    // Back-to-back saves, as a host's autosave and undo snapshots make them.
    for (; saves < 300 || log.running.load() < 1000; ++saves) {
        YMemoryStream chunk;
        ASSERT_TRUE(host.adapter.SaveSettingsChunk(chunk));
    }
    audio.Stop();
    EXPECT_EQ(log.unprocessed, 0) << "of " << log.blocks << " blocks during " << saves << " saves";
    EXPECT_EQ(host.plugin->GetBlockRoad().dryBlockFade.GetDryBlockCount(), 0);
}

TEST(YPluginStateThreadTests, LoadsPassAtMostOneBlockUnprocessedWithoutSteps) {
    YWarningBoxHook previous = SetWarningBoxHook(&Quiet);
    StateHost host;
    const std::vector<uint8_t> chunk = host.SaveChunk();
    StateBlockLog log;
    YAudioThread audio(StateAudio(host, log, true));
    audio.WaitForBlocks(1);
    constexpr int32_t kLoads = 60;
    for (int32_t i = 0; i < kLoads; ++i) {
        EXPECT_TRUE(host.adapter.LoadSettingsChunk(chunk.data(), int64_t(chunk.size())));
        std::this_thread::sleep_for(std::chrono::microseconds(1500 + 2300 * (i % 7)));
    }
    audio.Stop();
    SetWarningBoxHook(previous);
#if !defined(__SANITIZE_THREAD__)
    // Under ThreadSanitizer a load can outlast a block period.
    EXPECT_LE(log.longestRun, 1) << log.unprocessed << " unprocessed of " << log.blocks;
    EXPECT_LE(log.unprocessed, kLoads);
#endif
    EXPECT_LT(log.largestEdgeStep, 0.01f);
}

TEST(YPluginStateThreadTests, BlocksThatFindTheProcessingLockBusyGlideInAndOut) {
    StateHost host;
    StateBlockLog log;
    YAudioThread audio(StateAudio(host, log, true));
    audio.WaitForBlocks(1);
    for (int32_t i = 0; i < 5; ++i) {
        {
            // As a set-up or a long load holds it: a few blocks pass unprocessed.
            YScopedLock hold(host.plugin->Locks().GetProcessingLock(), true, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(12));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    audio.Stop();
    EXPECT_GT(log.unprocessed, 0);
    // Processed -0.25 against the input's 0.25: without the glides each edge steps by 0.5.
    EXPECT_LT(log.largestEdgeStep, 0.01f);
    EXPECT_EQ(host.plugin->GetBlockRoad().dryBlockFade.GetDryBlockCount(), log.unprocessed);
}
