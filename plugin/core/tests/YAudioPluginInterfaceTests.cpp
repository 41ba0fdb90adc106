/*
 * Runs gain plug-ins behind a test host adapter and checks what passes between host and plug-in:
 * audio buffers, transport, automation gestures, rates and channel counts, latency reports and the
 * timer's work. Most tests follow one path: start the adapter with a plug-in, fill the inputs,
 * process a block, then compare the outputs or the adapter's record of what the host was told.
 * Work that must not happen on the audio thread is left waiting by a block and done by the timer,
 * so those tests check the state before and after a timer run. Time comes from the adapter's
 * shared clock, which the tests move forward themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <xmmintrin.h>

#include "core/YException.h"
#include "io/module/YProcessSettings.h"
#include "io/module/YWarningBox.h"
#include "testing/YForeignLockHolder.h"
#include "testing/YTestHostAdapter.h"

namespace YAudioPluginInterfaceTestsDetail {

constexpr double kRate = 48000.0;
constexpr int32_t kMaxBlock = 512;

// A stereo gain plug-in on a stereo host at 48 kHz.
struct Host {
    // The latency is stored before the start so that the first set-up already sees it. The check
    // is an EXPECT because gtest's ASSERT macros return from the function and cannot be used in a
    // constructor.
    explicit Host(int32_t inputs = 2, int32_t outputs = 2, int32_t latency = 0) {
        plugin->processingLatency.store(latency);
        EXPECT_TRUE(adapter.Start(plugin, kRate, inputs, outputs, kMaxBlock));
    }
    YTestHostAdapter adapter;
    YTestGainPlugin* plugin = new YTestGainPlugin(2);
};

// Counted outside any object, as the warning hook is a plain function. A test sets it to 0 before
// use.
int gWarnings = 0;
void CountWarning(const YString&) {
    ++gWarnings;
}

// Throws out of the initialization, to show what attaching does with a plug-in that cannot start.
struct FailingPlugin : YTestGainPlugin {
    void Initialize() override { ThrowYException(YString::ConstructAnsi("No licence.")); }
};

// An adapter whose touch lock a test can hold, on a gain plug-in whose blocks
// run on a thread of their own, as the host's audio thread.
struct TouchAdapter : YTestHostAdapter {
    YCriticalSection& TouchLock() { return GetTouchList().GetLock(); }
};
struct TouchHost {
    TouchHost() {
        EXPECT_TRUE(adapter.Start(plugin, kRate, 2, 2, kMaxBlock));
        // The thread is joined before the constructor returns, so later calls from the test's own
        // thread come from another thread than the one that ran the block.
        std::thread audio([&] { adapter.Process(64); });
        audio.join();
    }
    int32_t Count(YTestHostAdapter::Automation::Kind kind) const {
        int32_t n = 0;
        for (int32_t i = 0; i < adapter.automation.Count(); ++i)
            if (adapter.automation[i].kind == kind) ++n;
        return n;
    }
    TouchAdapter adapter;
    YTestGainPlugin* plugin = new YTestGainPlugin(2);
};

// Records the MXCSR that its processing runs under.
struct ModePlugin : YTestGainPlugin {
    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) override {
        // Read before the gain runs, so this is the mode the caller set up for the block, not one
        // left by the processing.
        modes = _mm_getcsr();
        YTestGainPlugin::ProcessBasicPlugin(inputs, outputs, n);
    }
    unsigned modes = 0;
};

} // namespace YAudioPluginInterfaceTestsDetail

TEST(YAudioPluginInterfaceTests, InputGuardReadsOnlyTheBadSamplesAsZeroAndLeavesTheHostBufferAlone) {
    using namespace YAudioPluginInterfaceTestsDetail;
    struct Case {
        float value;
        bool kept;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (int32_t hostInputs : {2, 1})
        for (const Case& c : {Case{100000.0f, true}, Case{-100000.0f, true}, Case{100000.01f, false},
                              Case{-2e5f, false}, Case{std::nanf(""), false}, Case{inf, false}})
            for (int32_t at : {0, 5, 63}) {
                Host host(hostInputs, 2);
                std::fill(host.adapter.Input(0).begin(), host.adapter.Input(0).end(), 0.5f);
                host.adapter.Input(0)[size_t(at)] = c.value;
                if (hostInputs == 2)
                    std::fill(host.adapter.Input(1).begin(), host.adapter.Input(1).end(), 0.25f);
                host.adapter.Process(64);
                const float other = hostInputs == 2 ? 0.25f : 0.5f;
                for (int32_t i = 0; i < 64; ++i) {
                    // Only the sample at the tested place may differ: it passes if within the
                    // limit and reads as 0 if not, while its neighbours keep 0.5.
                    const float expected = i != at ? 0.5f : c.kept ? c.value : 0.0f;
                    ASSERT_EQ(host.adapter.Output(0)[size_t(i)], expected)
                        << hostInputs << " inputs, " << c.value << " at " << at << ", sample " << i;
                    // With one host input the second plug-in input repeats the first, so the
                    // second output shows the same replaced sample; with two it stays at 0.25
                    // throughout.
                    ASSERT_EQ(host.adapter.Output(1)[size_t(i)],
                              hostInputs == 2 || i != at ? other : expected)
                        << hostInputs << " inputs, " << c.value << " at " << at << ", sample " << i;
                }
                // The host's buffer still holds what the host wrote.
                const float held = host.adapter.Input(0)[size_t(at)];
                // NaN is unequal even to itself, so a NaN that was left in place needs the second
                // test.
                EXPECT_TRUE(held == c.value || (std::isnan(held) && std::isnan(c.value))) << c.value;
                // Looks at a sample other than the tested one: index 1 if that is 0, otherwise
                // index 0.
                EXPECT_EQ(host.adapter.Input(0)[size_t(at == 0 ? 1 : 0)], 0.5f) << c.value;
            }
}

TEST(YAudioPluginInterfaceTests, MissingHostChannelsReadSilenceOrRepeatTheMonoInput) {
    using namespace YAudioPluginInterfaceTestsDetail;
    // Mono in, stereo out: the one input feeds both plug-in inputs.
    Host mono(1, 2);
    std::fill(mono.adapter.Input(0).begin(), mono.adapter.Input(0).end(), 0.5f);
    mono.adapter.Process(32);
    EXPECT_EQ(mono.adapter.Output(0)[5], 0.5f);
    EXPECT_EQ(mono.adapter.Output(1)[5], 0.5f);

    // Stereo in, mono out: the second output goes to the scratch buffer.
    Host narrow(2, 1);
    std::fill(narrow.adapter.Input(0).begin(), narrow.adapter.Input(0).end(), 0.5f);
    std::fill(narrow.adapter.Input(1).begin(), narrow.adapter.Input(1).end(), 0.75f);
    narrow.adapter.Process(32);
    EXPECT_EQ(narrow.adapter.Output(0)[5], 0.5f);
    // The whole block ran although the host gave only one output; the missing channel does not
    // make the plug-in skip.
    EXPECT_EQ(narrow.plugin->processedSamples.load(), 32);
}

TEST(YAudioPluginInterfaceTests, NullFirstOutputProcessesNothing) {
    using namespace YAudioPluginInterfaceTestsDetail;
    Host host;
    // The 7 in the output is a value that the input of 0.5 would not produce, so any write to it
    // shows.
    std::vector<float> in(64, 0.5f), out(64, 7.0f);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {nullptr, out.data()};
    // Called with the test's own pointers, since the adapter's Process takes only a length and
    // offers no way to pass a null channel.
    host.adapter.ProcessAudio(inputs, outputs, 64);
    // The valid second output does not help: without the first the block is dropped before the
    // plug-in is called.
    EXPECT_EQ(host.plugin->processedSamples.load(), 0);
    EXPECT_EQ(out[0], 7.0f);
}

TEST(YAudioPluginInterfaceTests, TransportMovesBackByTheLatencyOnlyWithAKnownTempo) {
    using namespace YAudioPluginInterfaceTestsDetail;
    struct Case {
        double tempo, position;
        int32_t numerator;
        double expectedPosition, expectedBar;
    };
    // The latency in beats is 512 * 120 / (48000 * 60) = 0.02133, so position 4.0 becomes about
    // 3.97867. That crosses back over a bar line: in bars of 3 the bar now starts at 3.0. A
    // numerator of 0 has to give a bar start of 0.0.
    const double shifted = 4.0 - 512.0 * 120.0 / (48000.0 * 60.0);
    // In the last two cases the tempo or the position is -1, not known. No shift can be worked
    // out, so position and bar start stay as the host gave them.
    for (const Case& c : {Case{120, 4.0, 3, shifted, 3.0}, Case{120, 4.0, 0, shifted, 0.0},
                          Case{-1, 4.0, 3, 4.0, -1.0}, Case{120, -1, 3, -1, -1.0}}) {
        Host host(2, 2, 512);
        EXPECT_EQ(host.adapter.GetReportedLatency(), 512);
        // A reference to the adapter's own transport: the block changes it in place, and the
        // checks below read the result from it.
        YTransportInfo& transport = host.adapter.Transport();
        transport.tempo = c.tempo;
        transport.position = c.position;
        transport.numerator = c.numerator;
        transport.barStart = -1;
        host.adapter.Process(64);
        EXPECT_NEAR(transport.position, c.expectedPosition, 1e-9) << c.tempo << " " << c.numerator;
        EXPECT_EQ(transport.barStart, c.expectedBar) << c.tempo << " " << c.numerator;
    }
}

TEST(YAudioPluginInterfaceTests, GesturesOpenOnceAndCloseAfterASecondWithoutValues) {
    using namespace YAudioPluginInterfaceTestsDetail;
    Host host;
    // Both calls begin a gesture for the same index, and the host may hear of only one.
    host.adapter.BeginTouch(3);
    host.adapter.TouchAutomation(3, YTouchList::kBegin);
    ASSERT_EQ(host.adapter.automation.Count(), 1);
    EXPECT_EQ(host.adapter.automation[0].kind, YTestHostAdapter::Automation::kBegin);

    // The clock is shared by all adapters, so it is moved on by an amount, not set. At exactly
    // 1000 ms the gesture is still open; it takes one more, 1001, for the timer to close it.
    YTestHostAdapter::Time().fetch_add(1000);
    host.adapter.OnTimer();
    EXPECT_EQ(host.adapter.GetTouchList().GetCount(), 1);
    YTestHostAdapter::Time().fetch_add(1);
    host.adapter.OnTimer();
    EXPECT_EQ(host.adapter.GetTouchList().GetCount(), 0);
    ASSERT_EQ(host.adapter.automation.Count(), 2);
    EXPECT_EQ(host.adapter.automation[1].kind, YTestHostAdapter::Automation::kEnd);

    // An explicit end closes at once; an end without a gesture does nothing.
    host.adapter.TouchAutomation(4, YTouchList::kBegin);
    host.adapter.TouchAutomation(4, YTouchList::kEnd);
    host.adapter.EndTouch(4);
    // Two entries from the first gesture and a begin and an end from the second make 4; the extra
    // EndTouch adds none.
    EXPECT_EQ(host.adapter.automation.Count(), 4);
}

TEST(YAudioPluginInterfaceTests, SettersReportOnlyChanges) {
    using namespace YAudioPluginInterfaceTestsDetail;
    Host host;
    // The setters return whether something changed. Near 48000 doubles are about 7e-12 apart, so
    // this is a different number, yet close enough to count as the same rate.
    EXPECT_FALSE(host.adapter.SetSampleRate(kRate + 5e-11));
    EXPECT_TRUE(host.adapter.SetSampleRate(44100.0));
    EXPECT_EQ(host.plugin->GetConfiguration().sampleRate, 44100.0);
    EXPECT_FALSE(host.adapter.SetChannelCounts(2, 2));
    EXPECT_TRUE(host.adapter.SetChannelCounts(1, 2));
    EXPECT_TRUE(host.adapter.SetOffline(true));
    EXPECT_FALSE(host.adapter.SetOffline(true));
    EXPECT_TRUE(host.plugin->GetConfiguration().IsRenderingOffline());
}

TEST(YAudioPluginInterfaceTests, RatesOutsideTheAcceptedRangeAreRefusedAndTheRateKept) {
    using namespace YAudioPluginInterfaceTestsDetail;
    const double inf = std::numeric_limits<double>::infinity();
    // 0.999 and 1.0000001e7 lie just outside the range of 1 to 1e7. NaN fails every ordered
    // comparison, so it slips past a check that only asks whether a rate is too low or too high.
    // The smallest denormal is above 0, yet dividing by it overflows.
    for (const double rate : {std::nan(""), inf, -inf, 0.0, -44100.0, 1e12, 0.999, 1.0000001e7,
                              std::numeric_limits<double>::denorm_min()}) {
        Host host;
        EXPECT_FALSE(host.adapter.SetSampleRate(rate)) << rate;
        EXPECT_EQ(host.plugin->GetConfiguration().sampleRate, kRate) << rate;
        // The adapter follows with the set-up; the plug-in runs on at the kept rate.
        host.adapter.ApplyChannelCounts(false);
        std::fill(host.adapter.Input(0).begin(), host.adapter.Input(0).end(), 0.5f);
        std::fill(host.adapter.Input(1).begin(), host.adapter.Input(1).end(), 0.25f);
        host.adapter.Process(64);
        EXPECT_EQ(host.adapter.Output(0)[63], 0.5f) << rate;
        EXPECT_EQ(host.adapter.Output(1)[63], 0.25f) << rate;
        // At 48000 these 960 samples are 20 ms and the 96000 below are 2 seconds, so both lengths
        // show which rate the set-up worked with.
        EXPECT_EQ(host.plugin->Ramps().GetEditRampLength(), 960) << rate;
        EXPECT_EQ(host.plugin->GetSleepTracker().GetSleepCountdown(), 96000) << rate;
    }
    // The ends of the range are accepted.
    Host host;
    for (const double rate : {1.0, 1e7}) {
        EXPECT_TRUE(host.adapter.SetSampleRate(rate)) << rate;
        EXPECT_EQ(host.plugin->GetConfiguration().sampleRate, rate);
    }
}

TEST(YAudioPluginInterfaceTests, ABlockFlushesDenormalsAndGivesTheHostThreadItsModesBack) {
    using namespace YAudioPluginInterfaceTestsDetail;
    // Bits of the SSE control register MXCSR: 15 flushes denormal results to zero, 6 reads
    // denormal operands as zero, and 13 and 14 choose the rounding, both set meaning toward zero.
    constexpr unsigned kFlushToZero = 1u << 15, kDenormalsAreZero = 1u << 6, kRoundTowardZero = 3u << 13;
    const unsigned saved = _mm_getcsr();
    // Both denormal bits are cleared for the caller, so a block that forgets to restore them
    // leaves a visible difference.
    const unsigned plain = saved & ~(kFlushToZero | kDenormalsAreZero);
    struct Case {
        const char* name;
        unsigned modes;
        int32_t samples;
    };
    // An empty block leaves the entry early.
    for (const Case& c :
         {Case{"plain", plain, 64}, Case{"rounding toward zero", plain | kRoundTowardZero, 64},
          Case{"empty block", plain, 0}}) {
        YTestHostAdapter adapter;
        ModePlugin* plugin = new ModePlugin;
        ASSERT_TRUE(adapter.Start(plugin, kRate, 2, 2, kMaxBlock));
        std::fill(adapter.Input(0).begin(), adapter.Input(0).end(), 0.5f);
        // Nothing but the block stands between setting and reading the register, and the thread's
        // own modes return before gtest runs its checks.
        _mm_setcsr(c.modes);
        adapter.Process(c.samples);
        const unsigned after = _mm_getcsr();
        _mm_setcsr(saved);
        // The whole register is compared, so the rounding mode and the sticky exception bits have
        // to come back along with the two denormal bits.
        EXPECT_EQ(after, c.modes) << c.name;
        // For the empty block the plug-in's processing never ran, so there is no recorded mode to
        // check.
        if (c.samples > 0) {
            EXPECT_EQ(plugin->modes & (kFlushToZero | kDenormalsAreZero), kFlushToZero | kDenormalsAreZero)
                << c.name;
        }
    }
}

TEST(YAudioPluginInterfaceTests, ApplyChannelCountsSetsUpOnlyForANewCount) {
    using namespace YAudioPluginInterfaceTestsDetail;
    Host host(2, 2, 100);
    // The start has already made its reports, so the test counts from here.
    const int32_t reports = host.adapter.latencyReports.Count();
    // With true an unchanged count does nothing. After the change to one channel below, the same
    // call sets up again, which shows as exactly one more latency report.
    host.adapter.ApplyChannelCounts(true);
    EXPECT_EQ(host.adapter.latencyReports.Count(), reports);
    host.adapter.SetChannelCounts(1, 1);
    host.adapter.ApplyChannelCounts(true);
    EXPECT_EQ(host.plugin->GetConfiguration().channelCount, 1);
    ASSERT_EQ(host.adapter.latencyReports.Count(), reports + 1);
    EXPECT_EQ(host.adapter.latencyReports[reports], 100);
}

TEST(YAudioPluginInterfaceTests, LatencyChangesAreReportedByTheTimerNotTheAudioThread) {
    using namespace YAudioPluginInterfaceTestsDetail;
    Host host(2, 2, 100);
    // Lets the timer deal with what the start left over, so that the count taken next stands still
    // until the latency changes.
    host.adapter.RunTimer(100);
    const int32_t reports = host.adapter.latencyReports.Count();
    host.plugin->processingLatency.store(300);
    // Twelve thousand samples to wait. Blocks of 512 use them up in the 24th (23 * 512 = 11776, 24
    // * 512 = 12288), so the 30 blocks below run well past the end.
    host.plugin->GetBlockRoad().latencyTracker.SetCountdown(12000);
    for (int32_t block = 0; block < 30; ++block) host.adapter.Process(kMaxBlock);
    // The end of the countdown only leaves a request. The host hears nothing yet, because telling
    // it is the timer's work.
    EXPECT_EQ(host.adapter.latencyReports.Count(), reports);
    EXPECT_TRUE(host.plugin->GetBlockRoad().latencyTracker.HasRequest());

    host.adapter.RunTimer(100);
    ASSERT_GT(host.adapter.latencyReports.Count(), reports);
    EXPECT_EQ(host.adapter.latencyReports[host.adapter.latencyReports.Count() - 1], 300);
    EXPECT_EQ(host.adapter.GetReportedLatency(), 300);
    EXPECT_EQ(host.adapter.GetLastTimerLatency(), 300);
    // After the report nothing is pending: -1 means no countdown is running, and 0 that no check
    // is requested.
    EXPECT_EQ(host.plugin->GetBlockRoad().latencyTracker.GetCountdown(), -1);
    EXPECT_EQ(host.adapter.GetLatencyCheckRequest(), 0);

    // A compare request with an unchanged latency reports nothing; a forced
    // one reports again, and with reporting off the host hears 0.
    const int32_t settled = host.adapter.latencyReports.Count();
    host.adapter.RequestLatencyCheck(YAudioPluginInterface::kLatencyCompare);
    host.adapter.RunTimer(100);
    EXPECT_EQ(host.adapter.latencyReports.Count(), settled);
    host.adapter.RequestLatencyCheck(YAudioPluginInterface::kLatencyForce);
    host.adapter.RunTimer(100);
    EXPECT_EQ(host.adapter.latencyReports.Count(), settled + 1);
    // A compare is enough here: with reporting off the value for the host is 0, which differs from
    // the 300 it heard last.
    host.plugin->GetBuiltIns().switches.latencyReporting.store(false);
    host.adapter.RequestLatencyCheck(YAudioPluginInterface::kLatencyCompare);
    host.adapter.RunTimer(100);
    EXPECT_EQ(host.adapter.latencyReports[host.adapter.latencyReports.Count() - 1], 0);
}

TEST(YAudioPluginInterfaceTests, TheTimerRunsThePluginsUpdatesOnlyWithoutAnEditor) {
    using namespace YAudioPluginInterfaceTestsDetail;
    // Counts the updates and still passes them on, so the plug-in behaves as usual.
    struct CountingPlugin : YTestGainPlugin {
        void ProcessUpdate() override {
            ++updates;
            YTestGainPlugin::ProcessUpdate();
        }
        int updates = 0;
    };
    auto* plugin = new CountingPlugin;
    YTestHostAdapter adapter;
    ASSERT_TRUE(adapter.Start(plugin, kRate, 2, 2, kMaxBlock));
    // The start may have run updates already, so only the difference counts.
    const int before = plugin->updates;
    adapter.OnTimer();
    EXPECT_EQ(plugin->updates, before + 1);
    plugin->FirstContext().editorShown.store(1);
    // The timer itself still runs; with an editor showing it merely leaves the updates out, so
    // they are not done twice.
    adapter.OnTimer();
    EXPECT_EQ(plugin->updates, before + 1) << "the editor's timer runs them";
}

// The instance's own queue: its set-up's GUI set-up waits there, for the
// timer while no editor shows, for the editor's tick while one does; the
// tick never waits for a host's call into the instance.
TEST(YAudioPluginInterfaceTests, AnOpenEditorsTickRunsTheInstancesPostsInPlaceOfTheTimer) {
    using namespace YAudioPluginInterfaceTestsDetail;
    auto* plugin = new YTestGainPlugin;
    YTestHostAdapter adapter;
    ASSERT_TRUE(adapter.Start(plugin, kRate, 2, 2, kMaxBlock));
    YEvent<YPluginEventRecord>& guiSetup = plugin->Events().guiSetup;
    ASSERT_EQ(guiSetup.PendingCount(), 1);
    // The global queue is run to show that it is separate: the instance's event stays pending.
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(guiSetup.PendingCount(), 1) << "the GUI tick ran the instance's work";
    plugin->FirstContext().editorShown.store(1);
    adapter.OnTimer();
    EXPECT_EQ(guiSetup.PendingCount(), 1) << "the timer ran it beside an open editor";
    {
        // Holds the host call lock for this scope, as a host's call in progress would. The tick
        // has to return without the work; if it waited for the lock the test would never end,
        // since the lock is released only after the tick.
        YForeignLockHolder call(plugin->Locks().GetHostCallLock());
        plugin->GetEditor().UpdateFromEditor();
        EXPECT_EQ(guiSetup.PendingCount(), 1) << "the tick ran beside a host's call";
    }
    plugin->GetEditor().UpdateFromEditor();
    EXPECT_EQ(guiSetup.PendingCount(), 0);
    plugin->FirstContext().editorShown.store(0);
    // Sets up again with unchanged counts, which posts the event anew. With the editor marked as
    // closed it is the timer that runs it this time.
    adapter.ApplyChannelCounts(false);
    ASSERT_EQ(guiSetup.PendingCount(), 1);
    adapter.OnTimer();
    EXPECT_EQ(guiSetup.PendingCount(), 0);
}

TEST(YAudioPluginInterfaceTests, APlugInThatFailsToInitializeIsNotAttached) {
    using namespace YAudioPluginInterfaceTestsDetail;
    gWarnings = 0;
    // The hook replaces the warning box during the attach and is put back before the checks.
    const YWarningBoxHook previous = SetWarningBoxHook(&CountWarning);
    YTestHostAdapter adapter;
    // The exception does not reach the caller. Attach turns it into a false and one warning, and
    // keeps no plug-in.
    EXPECT_FALSE(adapter.Attach(new FailingPlugin, YString::ConstructAnsi("VST3")));
    SetWarningBoxHook(previous);
    EXPECT_EQ(gWarnings, 1);
    EXPECT_EQ(adapter.GetPlugin(), nullptr);
    // The host's calls find no plug-in and do nothing.
    std::vector<float> out(16, 3.0f);
    float* outputs[2] = {out.data(), out.data()};
    // Input and output are the same buffers, and 3.0 has to survive, so a block without a plug-in
    // neither processes nor clears.
    adapter.ProcessAudio(outputs, outputs, 16);
    adapter.ApplyChannelCounts(false);
    adapter.OnTimer();
    EXPECT_EQ(out[0], 3.0f);
}

TEST(YAudioPluginInterfaceTests, OnlyABitwigProductNameSetsTheKeyboardQuirk) {
    using namespace YAudioPluginInterfaceTestsDetail;
    YTestHostAdapter adapter;
    // The flag is process-wide and never cleared by the interface.
    YProcessSettings::Get().hostIsBitwig.store(false);
    // The near misses: nothing at all, a name that ends too early, and one that differs only in
    // its sixth letter.
    for (const char* name : {"", "Bit", "Bitwit Studio", "Reaper"}) {
        adapter.HostProductName() = YString::ConstructAnsi(name);
        adapter.CheckHostQuirks();
        EXPECT_FALSE(YProcessSettings::Get().hostIsBitwig.load()) << name;
    }
    // Lower case and with more text behind it, so the match ignores case and looks only at the
    // beginning.
    adapter.HostProductName() = YString::ConstructAnsi("bitwig studio");
    adapter.CheckHostQuirks();
    EXPECT_TRUE(YProcessSettings::Get().hostIsBitwig.load());
}

TEST(YAudioPluginInterfaceTests, AudioThreadTouchesNeverWaitAndReachTheHostThroughTheTimer) {
    using namespace YAudioPluginInterfaceTestsDetail;
    struct Case {
        const char* name;
        bool lockBusy;
        int32_t openBefore;
    };
    // Two reasons why the audio thread cannot enter a gesture itself: another thread holds the
    // list's lock, or 16 gestures are already open. In both it has to hand the touch over instead
    // of waiting or making room.
    for (const Case& c : {Case{"lock busy", true, 0}, Case{"list full", false, 16}}) {
        TouchHost host;
        // Indices from 100 keep clear of parameter 0, which is touched below. Their begin entries
        // are cleared next, so that the counts cover only the new gesture.
        for (int32_t i = 0; i < c.openBefore; ++i) host.adapter.BeginTouch(100 + i);
        host.adapter.automation.Clear();
        // Taken on the test's thread and held until the audio thread has finished, so that thread
        // finds it busy throughout.
        if (c.lockBusy) host.adapter.TouchLock().Acquire(true);
        // Starts at 1, so the check for 0 passes only if the thread really stored its result.
        uint64_t waits = 1;
        std::thread audio([&] {
            // The block comes first so that this thread is known as the audio thread when it sends
            // the value.
            host.adapter.Process(32);
            const uint64_t before = YLockWaitCount();
            host.adapter.SendAutomation(0, 0.3);
            waits = YLockWaitCount() - before;
        });
        audio.join();
        if (c.lockBusy) host.adapter.TouchLock().Release();
        EXPECT_EQ(waits, 0u) << c.name;
        // The value went out; the gesture waits for the timer.
        EXPECT_EQ(host.Count(YTestHostAdapter::Automation::kValue), 1) << c.name;
        EXPECT_EQ(host.Count(YTestHostAdapter::Automation::kBegin), 0) << c.name;
        EXPECT_EQ(host.adapter.GetTouchList().GetHandedCount(), 1) << c.name;
        // 100 ms is less than the second after which gestures close, so the timer enters the
        // handed touch and the 16 older ones stay: 17 in the full case.
        host.adapter.RunTimer(100);
        EXPECT_EQ(host.Count(YTestHostAdapter::Automation::kBegin), 1) << c.name;
        EXPECT_EQ(host.adapter.GetTouchList().GetHandedCount(), 0) << c.name;
        EXPECT_EQ(host.adapter.GetTouchList().GetCount(), c.openBefore + 1) << c.name;
    }
}

TEST(YAudioPluginInterfaceTests, EachSentValueKeepsItsGestureOpenForAnotherSecond) {
    using namespace YAudioPluginInterfaceTestsDetail;
    TouchHost host;
    host.adapter.automation.Clear();
    host.adapter.SendAutomation(0, 0.3);
    // The second value comes at 900 ms. At 1900 ms the gesture is 1000 ms past that value and
    // still open, although a second counted from its beginning would be long over; another 100 ms
    // closes it.
    host.adapter.RunTimer(900);
    host.adapter.SendAutomation(0, 0.4);
    host.adapter.RunTimer(1000);
    EXPECT_EQ(host.adapter.GetTouchList().GetCount(), 1);
    host.adapter.RunTimer(100);
    EXPECT_EQ(host.adapter.GetTouchList().GetCount(), 0);
    // The second value joins the open gesture instead of starting one: one begin, two values, one
    // end.
    EXPECT_EQ(host.Count(YTestHostAdapter::Automation::kBegin), 1);
    EXPECT_EQ(host.Count(YTestHostAdapter::Automation::kValue), 2);
    EXPECT_EQ(host.Count(YTestHostAdapter::Automation::kEnd), 1);
}

// Behind a host, ramp records are kept for the rows a host reaches, not for
// every row: host values for all of them ramp in one block, and an edit of a
// row no host reaches makes the record it needs off the audio thread.
TEST(YAudioPluginInterfaceTests, RampRecordsCoverTheHostRowsAndEditsMakeTheirOwn) {
    using namespace YAudioPluginInterfaceTestsDetail;
    // Adds 32 parameters that are not automatable, so the table has many rows the host cannot
    // reach, placed after those it can.
    struct Plugin : YTestGainPlugin {
        Plugin() {
            for (int32_t i = 0; i < 32; ++i) {
                hidden.push_back(std::make_unique<YRangedParameter>(YValueCell<double>(0.5), 0.0, 1.0));
                const YString name = YString::ConstructAnsi(("Hidden " + std::to_string(i)).c_str());
                YParameter::SetupReal(*hidden.back(), this, name, name, YString());
                hidden.back()->SetOption(YParameterFlags::kAutomatable, false);
            }
        }
        // The plug-in owns the parameters, and the pointers keep their addresses fixed while the
        // vector grows.
        std::vector<std::unique_ptr<YRangedParameter>> hidden;
    };
    YTestHostAdapter adapter;
    auto* plugin = new Plugin;
    ASSERT_TRUE(adapter.Start(plugin, kRate, 2, 2, kMaxBlock));
    // A signal, so that the plug-in stays awake and values ramp.
    for (int32_t c = 0; c < 2; ++c) std::fill(adapter.Input(c).begin(), adapter.Input(c).end(), 0.5f);
    adapter.Process(64);
    const YHostParameterTable& table = plugin->GetHostTable();
    const YParameterRamps& store = plugin->Ramps().GetStore();
    ASSERT_GT(table.GetHostParameterCount(), 0);
    for (int32_t row = 0; row < table.GetHostParameterCount(); ++row) {
        const double now = table.GetParameter(row)->GetValueNormalized();
        // The target is always at least 0.25 away from the present value: 0.4 goes to 0.75 and 0.6
        // to 0.25. An equal value might need no ramp and so no record.
        plugin->SetParameterFromHost(32, row, now < 0.5 ? 0.75 : 0.25);
        EXPECT_NE(store.Find(row), nullptr) << row;
    }
    // Used and spare records together are fewer than the rows, so the store was not sized for the
    // whole table.
    EXPECT_LT(store.GetActiveCount() + store.GetFreeCount(), table.GetTableSize());

    const int32_t hiddenRow = table.GetParameterIndex(plugin->hidden[31].get());
    // Makes sure the chosen row really lies beyond the host's rows; otherwise the edit below would
    // find a record that was there anyway.
    ASSERT_GE(hiddenRow, table.GetHostParameterCount());
    plugin->Ramps().SetParameterEdited(32, hiddenRow, 0.9);
    EXPECT_NE(store.Find(hiddenRow), nullptr);
    adapter.Process(64);
    // The parameter started at 0.5, so 0.9 shows that the edit took effect through the record made
    // for it.
    EXPECT_DOUBLE_EQ(plugin->hidden[31]->GetCurrentValue(), 0.9);
}
