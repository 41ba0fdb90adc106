/*
 * Drives a small gain plug-in and checks the way from channel mode through processing, clamping,
 * bypass, sleep and capture. Rig owns the sample buffers and hands raw pointers to
 * YAudioPlugin::ProcessBlock, so a block needs no host around it; the tests of host rows, menus
 * and editor start the plug-in in YTestHostAdapter instead. Dialogs and Window take the place of
 * the user interface. Configuration is filled in before Setup, because Setup derives the
 * processing channels and delay lines from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plugin/core/YParameterMenu.h"
#include "testing/YTestHostAdapter.h"

namespace YPluginIntegrationTestsDetail {

constexpr int32_t kBlock = 64;

// A gain plug-in driven through the block entry with pointer arrays of its
// own: one input bus and outputBuses output buses of two channels each.
struct Rig {
    // The gain argument is the linear factor, not the normalised position: the parameter runs up
    // to 2.0, so a factor of 2.0 becomes 1.0 and a factor of 1.0 becomes 0.5. Configuration and
    // gain have to be written before Setup.
    explicit Rig(int32_t mode, double gain = 2.0, int32_t outputBuses = 1) {
        plugin.GetConfiguration().sampleRate = 48000;
        plugin.GetConfiguration().channelCount = 2;
        plugin.GetConfiguration().outputBusCount = outputBuses;
        plugin.GetConfiguration().hostMaxBlockSize = kBlock;
        plugin.GetConfiguration().channelMode = mode;
        plugin.gain.SetNormalizedChecked(gain / 2.0);
        plugin.gain.SyncCurrentValue();
        plugin.Setup();
        inputs.assign(2, std::vector<float>(kBlock, 0.0f));
        // The outputs start at 7, which no test here expects as a result, so a channel left
        // unwritten shows up. Channels lie bus by bus: with two buses, 2 and 3 belong to the
        // second.
        outputs.assign(size_t(2 * outputBuses), std::vector<float>(kBlock, 7.0f));
    }
    void Fill(float left, float right) {
        std::fill(inputs[0].begin(), inputs[0].end(), left);
        std::fill(inputs[1].begin(), inputs[1].end(), right);
    }
    void Process() {
        float* in[2] = {inputs[0].data(), inputs[1].data()};
        std::vector<float*> out;
        for (auto& channel : outputs) out.push_back(channel.data());
        YAudioPlugin::ProcessBlock(&plugin, in, out.data(), kBlock, YTransportInfo());
    }
    // Reads the last sample of the block, where a ramp has had the longest time to settle.
    float Out(int32_t channel) const { return outputs[size_t(channel)][kBlock - 1]; }

    YTestGainPlugin plugin;
    std::vector<std::vector<float>> inputs, outputs;
};

// Records the dialogs and chooses a set command.
class Dialogs : public YPluginDialogs {
public:
    // Keeps the handler it replaces for the destructor to put back, so instances must end in the
    // reverse order of their creation.
    Dialogs() { previous = SetPluginDialogs(this); }
    ~Dialogs() override { SetPluginDialogs(previous); }
    int32_t ShowPopupMenu(const YArray<YParameterMenuItem>& items, int32_t, int32_t) override {
        menus.push_back(items.Count());
        return choice;
    }
    void ShowInformationBox(const YString&, const YString&) override {}
    void RunEditDialogMultiLine(const YString& title, const YString& text) override {
        logs.push_back(title.ToUtf8() + ": " + text.ToUtf8());
    }
    int32_t choice = 0;
    std::vector<int32_t> menus;
    std::vector<std::string> logs;

private:
    YPluginDialogs* previous = nullptr;
};

// The work area is far larger than the sizes used here, so a resize shows the scale of 1.5 alone.
struct Window : YEditorWindow {
    double GetScaleFactor() const override { return 1.5; }
    int32_t GetWidth() const override { return width; }
    int32_t GetHeight() const override { return height; }
    int32_t GetWorkAreaWidth() const override { return 1000; }
    int32_t GetWorkAreaHeight() const override { return 1000; }
    void SetSize(int32_t w, int32_t h) override {
        width = w;
        height = h;
    }
    void ClearFlags(uint8_t) override {}
    int32_t width = 100, height = 100;
};

} // namespace YPluginIntegrationTestsDetail

using namespace YPluginIntegrationTestsDetail;

// The mono and stereo modes split a pair into mono = (left + right) / 2 and stereo = (left -
// right) / 2 and rebuild it as sum and difference. For 1 and 0 both parts are 0.5: kMono doubles
// the first, giving 1.0 + 0.5 = 1.5 and 1.0 - 0.5 = 0.5; kStereo doubles the second, giving 0.5 +
// 1.0 = 1.5 and 0.5 - 1.0 = -0.5. The Zero modes silence the other part instead of passing it, so
// kMonoZeroStereo gives 1.0 on both sides.
TEST(YPluginIntegrationTests, ChannelModesProcessTheirPartAndPassTheRest) {
    // The plug-in doubles what it processes.
    struct Case {
        int32_t mode;
        float left, right, outLeft, outRight;
    };
    for (const Case& c : {Case{YChannelModes::kLeftRight, 0.5f, 0.25f, 1.0f, 0.5f},
                          Case{YChannelModes::kLeft, 0.5f, 0.25f, 1.0f, 0.25f},
                          Case{YChannelModes::kRight, 0.5f, 0.25f, 0.5f, 0.5f},
                          Case{YChannelModes::kMono, 1.0f, 0.0f, 1.5f, 0.5f},
                          Case{YChannelModes::kStereo, 1.0f, 0.0f, 1.5f, -0.5f},
                          Case{YChannelModes::kMonoAndStereo, 1.0f, 0.0f, 2.0f, 0.0f},
                          Case{YChannelModes::kLeftRightNegated, 0.5f, 0.25f, 1.0f, -0.5f},
                          Case{YChannelModes::kLeftZeroRight, 0.5f, 0.25f, 1.0f, 0.0f},
                          Case{YChannelModes::kRightZeroLeft, 0.5f, 0.25f, 0.0f, 0.5f},
                          Case{YChannelModes::kMonoZeroStereo, 1.0f, 0.0f, 1.0f, 1.0f},
                          Case{YChannelModes::kStereoZeroMono, 0.5f, 0.5f, 0.0f, 0.0f}}) {
        Rig rig(c.mode);
        rig.Fill(c.left, c.right);
        rig.Process();
        EXPECT_FLOAT_EQ(rig.Out(0), c.outLeft) << YChannelModes::GetName(c.mode).ToUtf8();
        EXPECT_FLOAT_EQ(rig.Out(1), c.outRight) << YChannelModes::GetName(c.mode).ToUtf8();
        // The host's input buffers stay as they were.
        EXPECT_EQ(rig.inputs[1][0], c.right) << c.mode;
        EXPECT_EQ(rig.plugin.GetConfiguration().processingChannelCount,
                  YChannelModes::GetInfo(c.mode).modeChannels)
            << c.mode;
    }
}

// With one input bus and two output buses, the second output bus has nothing to pass on. Its
// passed channel must be written with silence, or the 7 from Rig would remain.
TEST(YPluginIntegrationTests, OutputBusWithoutAnInputBusGetsSilenceInItsPassedChannel) {
    for (const int32_t mode : {YChannelModes::kLeft, YChannelModes::kMono}) {
        Rig rig(mode, 2.0, 2);
        rig.Fill(0.5f, 0.25f);
        // The plug-in leaves the second bus's first channel alone; its
        // passed channel starts with something that is not silence.
        std::fill(rig.outputs[2].begin(), rig.outputs[2].end(), 0.0f);
        rig.Process();
        // Channel 3 is the second channel of the second bus. In kMono it is worked out from both
        // parts of that bus, so the missing stereo part has to count as silence for it to be zero.
        EXPECT_EQ(rig.Out(3), 0.0f) << mode;
    }
}

// The passed channel has to wait as long as the processed one, 10 samples here, so each output bus
// needs a delay line: one passed channel on two buses makes 2. kLeftRight passes nothing on, and
// the next Setup drops the lines.
TEST(YPluginIntegrationTests, ModeDelayLinesKeepThePassedChannelAlignedPerOutputBus) {
    YTestGainPlugin plugin;
    plugin.processingLatency.store(10);
    plugin.GetConfiguration().sampleRate = 48000;
    plugin.GetConfiguration().outputBusCount = 2;
    plugin.GetConfiguration().channelMode = YChannelModes::kLeft;
    plugin.Setup();
    EXPECT_EQ(plugin.GetBlockRoad().outputStage.GetModeDelayLineCount(), 2);
    plugin.GetConfiguration().channelMode = YChannelModes::kLeftRight;
    plugin.Setup();
    EXPECT_EQ(plugin.GetBlockRoad().outputStage.GetModeDelayLineCount(), 0);
}

// Channel 1 is switched off, which leaves three channels to process. From 0.25 at the input come
// 0.25 * 2 = 0.5 on channels 0 and 2, an untouched 0.25 on channel 1, and 0.25 * 2 * 0.5 = 0.25 on
// channel 3, where the volume cancels the gain.
TEST(YPluginIntegrationTests, SurroundModeProcessesTheEnabledChannelsWithTheirVolumes) {
    YTestGainPlugin plugin(4);
    plugin.GetConfiguration().sampleRate = 48000;
    plugin.GetConfiguration().channelCount = 4;
    plugin.GetConfiguration().hostMaxBlockSize = kBlock;
    plugin.GetConfiguration().channelMode = YChannelModes::kSurround;
    plugin.GetBlockRoad().channelModes.GetSurroundSettings().Resize(4);
    plugin.GetBlockRoad().channelModes.GetSurroundSettings().SetChannelEnabled(1, false);
    plugin.GetBlockRoad().channelModes.GetSurroundSettings().SetVolume(3, 0.5);
    plugin.gain.SetNormalizedChecked(1.0);
    plugin.gain.SyncCurrentValue();
    plugin.Setup();
    EXPECT_EQ(plugin.GetConfiguration().processingChannelCount, 3);
    std::vector<std::vector<float>> in(4, std::vector<float>(kBlock, 0.25f)),
        out(4, std::vector<float>(kBlock));
    float* inputs[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
    float* outputs[4] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
    YAudioPlugin::ProcessBlock(&plugin, inputs, outputs, kBlock, YTransportInfo());
    EXPECT_FLOAT_EQ(out[0][5], 0.5f);
    EXPECT_FLOAT_EQ(out[1][5], 0.25f);
    EXPECT_FLOAT_EQ(out[2][5], 0.5f);
    EXPECT_FLOAT_EQ(out[3][5], 0.25f);
}

// The limits apply to the doubled input: 7.5e4 becomes 1.5e5 and is held to 1e5. Infinities and
// NaN become 0 rather than a limit. The left channel carries a plain 0.25 to show that a bad value
// does not disturb its neighbour.
TEST(YPluginIntegrationTests, OutputsAreClampedAndCleanedInOnePass) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float input, output;
    };
    for (const Case& c : {Case{7.5e4f, 1e5f}, Case{-2e5f, -1e5f}, Case{inf, 0.0f}, Case{-inf, 0.0f},
                          Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}, Case{0.25f, 0.5f}}) {
        Rig rig(YChannelModes::kLeftRight);
        rig.Fill(0.25f, c.input);
        rig.inputs[1][kBlock / 2] = c.input;
        rig.Process();
        EXPECT_EQ(rig.Out(1), c.output) << c.input;
        EXPECT_EQ(rig.Out(0), 0.5f) << c.input;
    }
}

// The block entry must not wait for a busy lock: release is set only after Process returns, so
// waiting would hang the test. The expected output is the plain input, neither the doubled values
// nor the 7 of an unwritten buffer.
TEST(YPluginIntegrationTests, BusyProcessingLockGivesTheDryBlockOfThePublishedLayout) {
    Rig rig(YChannelModes::kLeftRight);
    rig.Fill(0.5f, 0.25f);
    std::atomic<bool> held{false}, release{false};
    // Another thread takes the lock, so the thread calling Process finds it in other hands; held
    // makes sure of that before the block starts.
    std::thread setup([&] {
        rig.plugin.Locks().GetProcessingLock().Acquire(true, 1, false);
        held.store(true);
        while (!release.load()) std::this_thread::yield();
        rig.plugin.Locks().GetProcessingLock().Release(1);
    });
    while (!held.load()) std::this_thread::yield();
    rig.Process();
    release.store(true);
    setup.join();
    EXPECT_EQ(rig.Out(0), 0.5f);
    EXPECT_EQ(rig.Out(1), 0.25f);
}

TEST(YPluginIntegrationTests, BypassReachesTheAudioThreadHoweverItIsWritten) {
    for (const bool direct : {false, true}) {
        Rig rig(YChannelModes::kLeftRight);
        rig.Fill(0.5f, 0.25f);
        rig.Process();
        EXPECT_EQ(rig.Out(0), 1.0f);
        if (direct) {
            // A state load writes the cell; the UI tick passes it on.
            rig.plugin.GetBuiltIns().bypass.SetOn(true);
            rig.plugin.ProcessUpdate();
        } else {
            rig.plugin.SetBypass(true);
        }
        // 100 blocks of 64 samples last about 133 ms at 48 kHz, which leaves a gradual change into
        // bypass time to end.
        for (int32_t i = 0; i < 100; ++i) rig.Process();
        EXPECT_EQ(rig.Out(0), 0.5f) << direct;
        EXPECT_EQ(rig.Out(1), 0.25f) << direct;
    }
}

// kLeft gives the block gain one channel although the bus has two. The meter falls are per sample,
// hence the division by 48000.
TEST(YPluginIntegrationTests, BlockGainFollowsTheProcessingConfiguration) {
    Rig rig(YChannelModes::kLeft);
    const YBlockGain& gain = rig.plugin.GetBlockGain();
    EXPECT_EQ(gain.GetProcessingChannelCount(), 1);
    EXPECT_DOUBLE_EQ(rig.plugin.GetBlockGain().GetMeterFallExponential(), std::exp(-1.0 / 48000.0));
    EXPECT_DOUBLE_EQ(rig.plugin.GetBlockGain().GetMeterFallLinear(), 40.0 / 48000.0);
    EXPECT_EQ(rig.plugin.GetProcessingBlockLimit(), kBlock);

    // The range of 80 dB maps 0.75 to -40 + 0.75 * 80 = 20 dB, a factor of 10, so 0.5 has to come
    // out as 5.0.
    YRangedParameter level(YValueCell<double>(20.0), -40.0, 40.0);
    YParameter::SetupReal(level, nullptr, YString("Level"), YString("Level"), YString());
    level.SetNormalizedChecked(0.75);
    level.SyncCurrentValue();
    std::vector<float> in(kBlock, 0.5f), out(kBlock, 0.0f);
    const float* inputs[1] = {in.data()};
    float* outputs[1] = {out.data()};
    rig.plugin.GetBlockGain().ApplyDecibelGain(nullptr, level, inputs, outputs, kBlock, 1.0f, 2147483647);
    EXPECT_NEAR(out[kBlock - 1], 5.0f, 1e-4f);
}

// A name that is found gives its row and leaves the log empty; an unknown one gives -1 and is
// logged with the not-found text.
TEST(YPluginIntegrationTests, ReplacementNamesResolveOrAreLoggedAsNotFound) {
    YTestHostAdapter adapter;
    auto* plugin = new YTestGainPlugin(2);
    ASSERT_TRUE(adapter.Start(plugin, 48000.0, 2, 2, kBlock));
    const int32_t gainRow = plugin->GetHostTable().GetParameterIndex(&plugin->gain);
    ASSERT_GE(gainRow, 0);
    YString chosen;
    EXPECT_EQ(plugin->GetHostTable().FindReplacementParameter(YString("Gain"), &chosen), gainRow);
    EXPECT_EQ(chosen.ToUtf8(), "Gain");
    EXPECT_TRUE(plugin->GetHostTable().GetReplacementLog().IsEmpty());
    for (const char* name : {"", "Nothing like it"})
        EXPECT_EQ(plugin->GetHostTable().FindReplacementParameter(YString::ConstructAnsi(name)), -1) << name;
    const std::string log = plugin->GetHostTable().GetReplacementLog().ToUtf8();
    EXPECT_NE(log.find(std::string("Nothing like it") + kReplacementLogArrow + kReplacementLogNotFound),
              std::string::npos)
        << log;

    // The log is shown once an editor is shown, then cleared.
    Dialogs dialogs;
    Window window;
    plugin->GetEditor().GetEditorState().window = &window;
    plugin->FirstContext().editorShown.store(1);
    plugin->GetOptions().optionFlagsI |= YPluginOptions::I::kMayShowReplacementLog;
    plugin->GetEditor().LogParameterReplacement(true);
    ASSERT_EQ(dialogs.logs.size(), 1u);
    EXPECT_EQ(dialogs.logs[0].rfind("Parameter replacement log: ", 0), 0u) << dialogs.logs[0];
    EXPECT_TRUE(plugin->GetHostTable().GetReplacementLog().IsEmpty());
    // The window is a local variable that ends before the adapter does, so the editor state must
    // not keep its address.
    plugin->GetEditor().GetEditorState().window = nullptr;
}

TEST(YPluginIntegrationTests, MenuEditorSizeAndEditorControlReachThePlugin) {
    YTestHostAdapter adapter;
    auto* plugin = new YTestGainPlugin(2);
    ASSERT_TRUE(adapter.Start(plugin, 48000.0, 2, 2, kBlock));
    const int32_t gainRow = plugin->GetHostTable().GetParameterIndex(&plugin->gain);
    plugin->gain.SetNormalizedChecked(0.9);

    Dialogs dialogs;
    // The menu is answered with the default-value command, which takes the gain from 0.9 * 2.0 =
    // 1.8 back to 1.0.
    dialogs.choice = kParameterMenuDefaultValue;
    EXPECT_TRUE(plugin->ShowParameterMenu(gainRow));
    ASSERT_EQ(dialogs.menus.size(), 1u);
    EXPECT_DOUBLE_EQ(plugin->gain.GetValue(), 1.0);

    Window window;
    YPluginEditorState& editor = plugin->GetEditor().GetEditorState();
    editor.window = &window;
    // The pending size is unscaled. The first call must keep the request, so that the second can
    // still apply it once the editor counts as shown: 200 * 1.5 = 300.
    editor.pendingWidth = 200;
    editor.pendingHeight = 100;
    editor.resizePending = 1;
    plugin->ApplyPendingEditorSize();
    EXPECT_EQ(window.width, 100) << "not before the editor is shown";
    plugin->FirstContext().editorShown.store(1);
    plugin->ApplyPendingEditorSize();
    EXPECT_EQ(window.width, 300);
    EXPECT_EQ(window.height, 150);
    EXPECT_EQ(editor.resizePending, 0);
    editor.window = nullptr;

    EXPECT_TRUE(plugin->GetEditor().HasHostInterface());
    EXPECT_EQ(plugin->GetEditor().GetHostProductName().ToUtf8(), adapter.HostProductName().ToUtf8());
}

// 1e-9 is too quiet to wake the plug-in and 2e-8 is enough, so the threshold lies between them.
// NaN counts as no sound, yet it must not hide a real sample that comes after it.
TEST(YPluginIntegrationTests, SleepingPluginWakesForSoundButNotForNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float fill, at300;
        bool awake;
    };
    for (const Case& c :
         {Case{nan, nan, false}, Case{nan, 0.5f, true}, Case{1e-9f, 1e-9f, false},
          Case{0.0f, -std::numeric_limits<float>::infinity(), true}, Case{0.0f, 2e-8f, true}}) {
        Rig rig(YChannelModes::kLeftRight);
        // 512 samples exceed the block limit of 64 from Rig. The sample at 300 lies in the second
        // channel, so looking at the first channel or the first 64 samples alone would miss it.
        rig.inputs.assign(2, std::vector<float>(512, 0.0f));
        for (auto& channel : rig.outputs) channel.assign(512, 0.0f);
        float* in[2] = {rig.inputs[0].data(), rig.inputs[1].data()};
        float* out[2] = {rig.outputs[0].data(), rig.outputs[1].data()};
        YAudioPlugin::ProcessBlock(&rig.plugin, in, out, 512, YTransportInfo());
        ASSERT_TRUE(rig.plugin.GetSleepTracker().IsAsleep());
        std::fill(rig.inputs[1].begin(), rig.inputs[1].end(), c.fill);
        rig.inputs[1][300] = c.at300;
        YAudioPlugin::ProcessBlock(&rig.plugin, in, out, 512, YTransportInfo());
        EXPECT_EQ(!rig.plugin.GetSleepTracker().IsAsleep(), c.awake) << c.fill << " " << c.at300;
    }
}

// 32 samples are captured but the block has 64, so lastBlock tells captured samples from block
// input. Once the analyzers are active, processing a block feeds the capture to them and empties
// the slot.
TEST(YPluginIntegrationTests, CapturedSignalReachesTheRegisteredAnalyzerAfterTheSubBlock) {
    struct Analyzer : YSpectrumAnalyzer {
        void FeedInput(const float* const*, int32_t n, int32_t, int32_t) noexcept override { lastBlock = n; }
        int32_t lastBlock = 0;
    };
    Rig rig(0);
    Analyzer analyzer;
    analyzer.enableWhenHidden = true;
    rig.plugin.GetAnalyzers().GetSlot(0).analyzer = &analyzer;
    YSignalCapture* capture = rig.plugin.Context().capture.get();
    ASSERT_NE(capture, nullptr); // set-up made it
    float samples[32] = {};
    const float* channels[2] = {samples, samples};
    capture->Capture(0, channels, 2, 32);

    rig.Fill(0.5f, 0.5f);
    rig.Process();
    EXPECT_EQ(analyzer.lastBlock, 0) << "an inactive holder feeds nothing";
    // Drops what the first capture left, so that the 32 samples expected below come from the
    // second alone.
    capture->ResetSlot(0);

    rig.plugin.GetAnalyzers().SetActive(true);
    capture->Capture(0, channels, 2, 32);
    rig.Process();
    EXPECT_EQ(analyzer.lastBlock, 32);
    EXPECT_EQ(capture->GetSlot(0).sampleCount, 0);
}
