/*
 * Drives a plug-in with one gain parameter through its life before and between audio blocks and
 * checks the state that results. Each test builds its own plug-in, so no state passes from one
 * test to another. Options, sample rate and channel counts are written into the plug-in first;
 * Initialize then builds the host table and Setup derives block size, processing rate and edit
 * ramp from them. Other tests skip both calls and work directly on bypass, latency, touch events
 * and update requests, which shows that these need no prior setup here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "parameters/YParameter.h"
#include "plugin/core/YAudioPlugin.h"

namespace YAudioPluginTestsDetail {

// A gain plug-in with one automatable parameter.
struct GainPlugin : YAudioPlugin {
    // The value of 1 and the range 0 to 2 go in the initialiser list because the parameter must
    // exist before the body registers it with this plug-in.
    GainPlugin() : gain(YValueCell<double>(1), 0, 2, "{0.2}") {
        YParameter::SetupReal(gain, this, "Gain", "Gain", "");
    }
    // Call this before Initialize: the rows of the host table follow from the option bytes in
    // place at that moment.
    void SetHostIndexOptions(uint8_t optionsE, uint8_t optionsG) {
        options.optionFlagsE = optionsE;
        options.optionFlagsG = optionsG;
    }
    YRangedParameter gain;
};

// Keeps the table's order, so comparing the result checks where a row stands as well as whether it
// is there.
std::vector<std::string> RowNames(const YAudioPluginBase& plugin) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < plugin.GetHostTable().GetTableSize(); ++i)
        names.push_back(plugin.GetHostTable().GetParameterRowName(i).ToUtf8());
    return names;
}

TEST(YAudioPluginTests, TheBuiltInParametersStartAtTheirDefaultsAndAreNotAutomatable) {
    GainPlugin plugin;
    plugin.Initialize();
    EXPECT_EQ(plugin.GetBuiltIns().oversamplingNormal.GetText().ToUtf8(), "1x");
    EXPECT_EQ(plugin.GetBuiltIns().oversamplingOffline.GetText().ToUtf8(), "1x");
    EXPECT_EQ(plugin.GetBuiltIns().oversamplingNormal.GetStepCount(), 15);
    EXPECT_TRUE(plugin.GetBuiltIns().hqOversampling.IsOn());
    EXPECT_FALSE(plugin.GetBuiltIns().bypass.IsOn());
    // The casts give the braced list a single element type, which the loop needs in order to
    // deduce it.
    for (const YAutomatable* parameter :
         {static_cast<const YAutomatable*>(&plugin.GetBuiltIns().oversamplingNormal),
          static_cast<const YAutomatable*>(&plugin.GetBuiltIns().oversamplingOffline),
          static_cast<const YAutomatable*>(&plugin.GetBuiltIns().hqOversampling),
          static_cast<const YAutomatable*>(&plugin.GetBuiltIns().bypass)}) {
        EXPECT_FALSE(parameter->HasOption(YParameterFlags::kAutomatable));
        EXPECT_FALSE(parameter->HasOption(YParameterFlags::kStored));
    }
    // Only the plug-in's own parameter is in its own list.
    EXPECT_EQ(plugin.GetOwnParameters().size(), 1u);
    // Initialize alone does not wake the tracker; that takes a Setup with a usable sample rate.
    EXPECT_TRUE(plugin.GetSleepTracker().IsAsleep());
    EXPECT_TRUE(plugin.GetOptions().kindFlags2 & YPluginOptions::Kind2::kInitialized);
}

TEST(YAudioPluginTests, TheBuiltInsJoinTheTableAfterTheOwnParametersAsTheOptionsSay) {
    struct Case {
        uint8_t optionsE, optionsG;
        std::vector<std::string> rows;
    };
    using namespace YPluginOptions;
    // Each mask clears one option from the defaults, so the second and third cases differ from the
    // first in a single choice. Without the oversampling option three rows go at once, leaving
    // Gain and Bypass.
    constexpr uint8_t noBypass = E::kDefault & ~E::kBypass;
    constexpr uint8_t noOversampling = G::kDefault & ~G::kOversamplingVisible;
    for (const Case& c :
         {Case{E::kDefault,
               G::kDefault,
               {"Gain", "Bypass", "Oversampling (normal)", "Oversampling (offline)", "HQ oversampling"}},
          Case{noBypass,
               G::kDefault,
               {"Gain", "Oversampling (normal)", "Oversampling (offline)", "HQ oversampling"}},
          Case{E::kDefault, noOversampling, {"Gain", "Bypass"}}}) {
        GainPlugin plugin;
        plugin.SetHostIndexOptions(c.optionsE, c.optionsG);
        plugin.Initialize();
        EXPECT_EQ(RowNames(plugin), c.rows) << int(c.optionsE) << " " << int(c.optionsG);
        // The built-ins add rows to the table but do not count as host parameters: the first case
        // has five rows and still a count of 1.
        EXPECT_EQ(plugin.GetHostTable().GetHostParameterCount(), 1);
    }
}

TEST(YAudioPluginTests, CreateMultiParametersMarksLargeCounts) {
    struct Case {
        int32_t count;
        uint8_t kind3Bits;
        bool created;
    };
    using namespace YPluginOptions;
    // The comparison below is exact, so a count may add its own mark and no other new bit. A count
    // of 4 adds none but is still created; a count of 0 creates nothing.
    for (const Case& c : {Case{0, 0, false}, Case{4, 0, true}, Case{16, Kind3::kOver15MultiParameters, true},
                          Case{32, Kind3::kAtLeast32MultiParameters, true}}) {
        GainPlugin plugin;
        const uint8_t kind3 = plugin.GetOptions().kindFlags3;
        // Cleared first, so that the flag found afterwards can only come from the call, and the
        // case with a count of 0 can show it staying clear.
        const uint8_t optionsD = plugin.GetOptions().multiParameterOptions & ~MultiParameters::kCreated;
        plugin.GetOptions().multiParameterOptions = optionsD;
        plugin.GetOptions().CreateMultiParameters(c.count);
        EXPECT_EQ(plugin.GetOptions().kindFlags3, kind3 | c.kind3Bits) << c.count;
        EXPECT_EQ((plugin.GetOptions().multiParameterOptions & MultiParameters::kCreated) != 0, c.created)
            << c.count;
    }
}

TEST(YAudioPluginTests, TheInternalBlockSizeFollowsTheProcessingChannels) {
    struct Case {
        int32_t channels, hostMaximum, expected;
    };
    // From 8 channels on, the block is capped: 512 at 8, 256 at 16, 128 at 32. Seven channels keep
    // the host's 2048, and 40 channels with a host maximum of 100 keep 100, since the cap only
    // lowers. A host maximum of 0 is raised to 1, so the block size never becomes zero.
    for (const Case& c : {Case{8, 2048, 512}, Case{7, 2048, 2048}, Case{2, 0, 1}, Case{16, 2048, 256},
                          Case{32, 2048, 128}, Case{40, 100, 100}}) {
        GainPlugin plugin;
        plugin.GetConfiguration().sampleRate = 48000;
        plugin.GetConfiguration().channelCount = c.channels;
        plugin.GetConfiguration().hostMaxBlockSize = c.hostMaximum;
        // A custom ambisonics stream of 64 channels processes every channel.
        plugin.GetConfiguration().channelMode = YChannelModes::kAmbisonics;
        plugin.GetBlockRoad().channelModes.GetSurroundSettings().SetAmbisonicsOrderIndex(
            YSurroundSettings::kCustomOrderIndex);
        // 64 is more than the largest case, 40, so the stream does not limit the channels and the
        // processing count equals the channel count.
        plugin.GetBlockRoad().channelModes.GetSurroundSettings().SetCustomChannelCount(64);
        plugin.Setup();
        EXPECT_EQ(plugin.GetConfiguration().processingChannelCount, c.channels);
        EXPECT_EQ(plugin.GetConfiguration().internalMaxBlockSize, c.expected)
            << c.channels << " " << c.hostMaximum;
    }
}

TEST(YAudioPluginTests, SetupNeedsASampleRateOfOneAndSetsTheEditRamp) {
    GainPlugin plugin;
    // Positive but below 1, so Setup must compare with 1 and not just with 0. It leaves the ramp
    // at 0 and the tracker asleep, and the same plug-in can still be set up properly afterwards.
    plugin.GetConfiguration().sampleRate = 0.5;
    plugin.Setup();
    EXPECT_EQ(plugin.Ramps().GetEditRampLength(), 0);
    EXPECT_TRUE(plugin.GetSleepTracker().IsAsleep());
    plugin.GetConfiguration().sampleRate = 48000;
    plugin.Setup();
    // The edit ramp lasts 20 ms: 48000 × 0.02 = 960 samples.
    EXPECT_EQ(plugin.Ramps().GetEditRampLength(), 960);
    EXPECT_EQ(plugin.GetConfiguration().processingSampleRate, 48000);
    // Setup wakes the tracker straight into its tail phase, with the countdown at the sleep mark.
    EXPECT_FALSE(plugin.GetSleepTracker().IsAsleep());
    EXPECT_TRUE(plugin.GetSleepTracker().InTailPhase());
    EXPECT_EQ(plugin.GetSleepTracker().GetSleepCountdown(), YSleepTracker::kSleepMark);
}

TEST(YAudioPluginTests, TheFirstSetupAt44100KeepsOneTimesOversampling) {
    GainPlugin plugin;
    plugin.GetOptions().optionFlagsI |= YPluginOptions::I::kFirstSetupChoosesOversampling;
    plugin.GetConfiguration().sampleRate = 44100;
    plugin.Setup();
    // Index 0 is also where the parameters start, so these two checks would hold even if nothing
    // had run; the flag below shows that the first setup was recorded.
    EXPECT_EQ(plugin.GetBuiltIns().oversamplingNormal.GetIndex(), 0);
    EXPECT_EQ(plugin.GetBuiltIns().oversamplingOffline.GetIndex(), 0);
    EXPECT_TRUE(plugin.GetOptions().optionFlagsI & YPluginOptions::I::kFirstSetupDone);
}

TEST(YAudioPluginTests, AChildRunsAtItsParentsProcessingRate) {
    GainPlugin parent, child;
    parent.GetConfiguration().sampleRate = 192000;
    parent.GetConfiguration().channelCount = 2;
    parent.Setup();
    // The child never calls Setup itself. The copy has to bring the rate, the channel count and
    // the edit ramp, here 192000 × 0.02 = 3840 samples.
    parent.CopyProcessingSetup(child, true);
    EXPECT_EQ(child.GetConfiguration().sampleRate, 192000);
    EXPECT_EQ(child.GetConfiguration().processingSampleRate, 192000);
    EXPECT_EQ(child.GetConfiguration().channelCount, 2);
    EXPECT_EQ(child.Ramps().GetEditRampLength(), 3840);
}

TEST(YAudioPluginTests, TheLatencyChangedEventArmsTheCountdown) {
    GainPlugin plugin;
    plugin.GetConfiguration().sampleRate = 48000;
    YParameterOwner::LatencyRecord record;
    record.flag = 1;
    plugin.latencyChanged.ExecuteImmediately(record);
    // A quarter of a second at the configured rate: 48000 / 4 = 12000 samples.
    EXPECT_EQ(plugin.GetBlockRoad().latencyTracker.GetCountdown(), 12000);
    record.flag = 0;
    plugin.latencyChanged.ExecuteImmediately(record);
    // A cleared flag leaves the countdown at 0, while stopping it gives -1, so the two states can
    // be told apart.
    EXPECT_EQ(plugin.GetBlockRoad().latencyTracker.GetCountdown(), 0);
    plugin.StopLatencyCountdown();
    EXPECT_EQ(plugin.GetBlockRoad().latencyTracker.GetCountdown(), -1);
}

TEST(YAudioPluginTests, ClampChannelCountRaisesToTheMinimum) {
    GainPlugin plugin;
    // Passed by reference: the raised count is returned, written back to the caller's variable and
    // stored in the configuration.
    int32_t count = 0;
    EXPECT_EQ(plugin.ClampChannelCount(count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(plugin.GetConfiguration().channelCount, 1);
}

TEST(YAudioPluginTests, SetBypassReportsAChange) {
    GainPlugin plugin;
    EXPECT_TRUE(plugin.SetBypass(true));
    EXPECT_TRUE(plugin.GetBuiltIns().bypass.IsOn());
    EXPECT_FALSE(plugin.SetBypass(true));
    // The result means that the state changed, not that bypass is on: it is true here although
    // bypass has just been switched off.
    EXPECT_TRUE(plugin.GetBuiltIns().ToggleBypass());
    EXPECT_FALSE(plugin.GetBuiltIns().bypass.IsOn());
}

TEST(YAudioPluginTests, ATouchedParameterFiresTheTouchEventWithItsValue) {
    // Declared before the plug-in and therefore destroyed after it, so the receiver outlives the
    // event it is connected to. The index starts at -1 to make an event that never fires visible.
    struct Listener : YEventReceiver {
        void On(YPluginTouchRecord* record) {
            index = record->index;
            value = record->value;
        }
        int32_t index = -1;
        double value = 0;
    } listener;
    GainPlugin plugin;
    plugin.Events().parameterTouched.ConnectMethod(&listener, &Listener::On);
    // The plug-in has only one parameter of its own, yet index 3 arrives unchanged: the event
    // carries the arguments as given.
    plugin.OnParameterTouched(3, 0.75);
    EXPECT_EQ(listener.index, 3);
    EXPECT_EQ(listener.value, 0.75);
}

TEST(YAudioPluginTests, ProcessUpdateRunsTheRequestedChangeHandlersOnce) {
    struct Counting : GainPlugin {
        void OnParametersChanged() override {
            ++parameters;
            // Raised from inside the handler. It is still served later, so the pending requests
            // must be cleared before the handler runs; clearing them afterwards would lose this
            // one.
            if (raiseSettings) Events().updateRequests.Raise(YPluginUpdateRequests::kUpdateSettings);
        }
        void OnSettingsChanged() override { ++settings; }
        int parameters = 0, settings = 0;
        bool raiseSettings = false;
    } plugin;
    plugin.Events().updateRequests.Raise(YPluginUpdateRequests::kUpdateSettings |
                                         YPluginUpdateRequests::kUpdateParameters);
    plugin.ProcessUpdate();
    // The parameters change clears both requests.
    EXPECT_EQ(plugin.parameters, 1);
    EXPECT_EQ(plugin.settings, 0);
    plugin.raiseSettings = true;
    plugin.Events().updateRequests.Raise(YPluginUpdateRequests::kUpdateParameters);
    // Over the two calls the parameters handler runs once more, from 1 to 2, and the settings
    // request raised inside it is served exactly once.
    plugin.ProcessUpdate();
    plugin.ProcessUpdate();
    EXPECT_EQ(plugin.parameters, 2);
    EXPECT_EQ(plugin.settings, 1);
}

} // namespace YAudioPluginTestsDetail
