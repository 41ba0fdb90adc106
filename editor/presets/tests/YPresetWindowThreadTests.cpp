// Loading presets from the preset window while the audio thread runs blocks
// at a host's pace: a load is a state load, so at most one block at a time
// passes unprocessed (label "threads": also run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "editor/presets/YPresetWindow.h"
#include "gui/controls/YListControl.h"
#include "io/module/YWarningBox.h"
#include "io/xml/YXMLItem.h"
#include "presets/YPresetClient.h"
#include "presets/YPresetManager.h"
#include "testing/YAudioThread.h"
#include "testing/YControlsTestSupport.h"
#include "testing/YTestHostAdapter.h"

using namespace YControlsTest;

namespace YPresetWindowThreadTestsDetail {

constexpr int32_t kBlock = 256;
constexpr float kInput = 0.25f;

// Processed blocks end below zero on a positive input, unprocessed ones at it.
struct InvertingPlugin : YTestGainPlugin {
    InvertingPlugin() : YTestGainPlugin(2) {}
    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) override {
        YTestGainPlugin::ProcessBasicPlugin(inputs, outputs, n);
        for (int32_t c = 0; c < configuration.processingChannelCount; ++c)
            if (float* out = outputs[c])
                for (int32_t i = 0; i < n; ++i) out[i] = -out[i];
    }
};

// The plug-in as the collection's client: every preset is its state chunk.
struct PluginClient : YPresetClient {
    YTestHostAdapter& adapter;
    std::vector<uint8_t> chunk;
    int32_t loads = 0;
    explicit PluginClient(YTestHostAdapter& host) : adapter(host) {}
    bool LoadPreset(YXMLItem&) override {
        ++loads;
        return adapter.LoadSettingsChunk(chunk.data(), int64_t(chunk.size()));
    }
};

void Quiet(const YString&) {}

} // namespace YPresetWindowThreadTestsDetail

using namespace YPresetWindowThreadTestsDetail;

TEST(YPresetWindowThreadTests, LoadsFromTheWindowPassAtMostOneBlockUnprocessed) {
    YX11TestHost host{300, 200};
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YEmbeddedWindow window(host, {300, 200});
    ASSERT_TRUE(window.Show());
    YWarningBoxHook previous = SetWarningBoxHook(&Quiet);

    YTestHostAdapter adapter;
    auto* plugin = new InvertingPlugin;
    ASSERT_TRUE(adapter.Start(plugin, 48000.0, 2, 2, kBlock));
    for (int32_t c = 0; c < 2; ++c) std::fill(adapter.Input(c).begin(), adapter.Input(c).end(), kInput);
    adapter.Process(kBlock);
    PluginClient client(adapter);
    ASSERT_TRUE(adapter.SaveChunk(client.chunk));

    YPresetManager collection;
    collection.SetPresetType(&client, YString::Static("threadtest"), YString());
    collection.LoadPresetIndex();
    for (const char* name : {"One", "Two", "Three"}) {
        YXMLItem& item = collection.GetIndexRoot().AddSubItem(YString("preset"));
        YVariant v;
        v.SetText(YString::FromUtf8(name));
        item.SetAttribute(YHashedString::Copied("name"), v);
    }
    collection.ChangeIndex([](YXMLItem&) { return true; });
    YPresetWindowHolder holder;
    ASSERT_TRUE(ShowPresetsWindow(holder, collection, *window.root, false));
    host.Pump(100);
    YPresetWindow& presets = *holder.Get();
    ASSERT_EQ(presets.GetPresetList()->Count(), 3);

    // Blocks at a 48 kHz host's pace; the last sample tells processed from not.
    int32_t blocks = 0, unprocessed = 0, run = 0, longestRun = 0;
    std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now();
    YAudioThread audio([&](int32_t) {
        adapter.Process(kBlock);
        const bool dry = adapter.Output(0)[kBlock - 1] == kInput;
        run = dry ? run + 1 : 0;
        longestRun = std::max(longestRun, run);
        unprocessed += dry ? 1 : 0;
        ++blocks;
        next += std::chrono::microseconds(kBlock * 1000000 / 48000);
        std::this_thread::sleep_until(next);
    });
    audio.WaitForBlocks(1);
    constexpr int32_t kLoads = 40;
    for (int32_t i = 0; i < kLoads; ++i) {
        presets.LoadNextListedPreset();
        std::this_thread::sleep_for(std::chrono::microseconds(1500 + 2300 * (i % 7)));
    }
    audio.Stop();
    SetWarningBoxHook(previous);
    EXPECT_EQ(client.loads, kLoads);
    EXPECT_FALSE(collection.GetCurrentPreset().name.IsEmpty());
#if !defined(__SANITIZE_THREAD__)
    // Under ThreadSanitizer a load can outlast a block period.
    EXPECT_LE(longestRun, 1) << unprocessed << " unprocessed of " << blocks;
    EXPECT_LE(unprocessed, kLoads);
#endif
    holder.Close();
}
