#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "modules/dynamics/tests/YZestraCompTestHost.h"
#include "testing/YAudioThread.h"
#include "testing/YPlainMeterDisplays.h"

using namespace YZestraCompTestHost;

namespace {

using Options = YPluginMembership::Options;

// An owner that records what its member reports: the smallest gain and the
// largest envelope value over all calls, and how many calls came.
class RecordingOwner : public YTestGainPlugin {
public:
    void PublishGainReduction(YAudioPlugin* child, const float* const* gains, int32_t n,
                              int32_t channels) override {
        ++reductionCalls;
        reporter = child;
        reportedChannels = channels;
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < n; ++i) smallestGain = std::min(smallestGain, gains[c][i]);
    }
    void PublishLevelDetector(YAudioPlugin* child, const float* const* levels, int32_t n,
                              int32_t channels) override {
        ++levelCalls;
        reporter = child;
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < n; ++i) largestLevel = std::max(largestLevel, levels[c][i]);
    }

    int32_t reductionCalls = 0;
    int32_t levelCalls = 0;
    int32_t reportedChannels = 0;
    float smallestGain = 1.0f;
    float largestLevel = 0.0f;
    YAudioPlugin* reporter = nullptr;
};

// The engine's meters as an open editor has them: level meters made,
// active, every graph shown.
void ShowMeters(YZestraComp& m) {
    YPlainMeterDisplays displays;
    m.Meters().Meters().MakeLevelMeters(displays);
    m.Meters().Meters().SetActive(true);
    for (DynamicsMeterFeed* source :
         {&m.Meters().GainReduction(), &m.Meters().Input(), &m.Meters().SideChain(), &m.Meters().Output()})
        source->GetLevelMeter()->SetVisibility(true);
}

double Peak(const DynamicsMeterFeed& source, int32_t channel) {
    return source.GetUnit()->GetChannelCurrent(channel);
}

// A loud input with a quieter side chain, +6 dB of "Input gain".
void Feed(Host& h, int32_t n) {
    h.Fill(h.in, n, 0.0f);
    h.Fill(h.side, n, 0.0f);
    for (int32_t i = 0; i < n; ++i) {
        h.in[0][size_t(i)] = 0.9f * float(std::sin(0.05 * i));
        h.in[1][size_t(i)] = 0.6f * float(std::sin(0.05 * i));
        h.side[0][size_t(i)] = h.side[1][size_t(i)] = 0.25f;
    }
}

float LargestMagnitude(const std::vector<float>& channel, int32_t n) {
    float largest = 0;
    for (int32_t i = 0; i < n; ++i) largest = std::max(largest, std::fabs(channel[size_t(i)]));
    return largest;
}

} // namespace

// The input meter shows the inputs before "Input gain", the side-chain meter
// the side-chain bus, the output meter the block after "Final gain", and the
// gain-reduction meter and the owner the same reduction, per channel.
TEST(YZestraCompMetersTests, MetersAndOwnerSeeTheBlockAtTheirPoints) {
    auto* owner = new RecordingOwner();
    Host h(4096, 48000.0, owner);
    YZestraComp& m = h.M();
    Set(m.Parameters().gainIn, 6.0);
    Set(m.Parameters().finalGain, -3.0);
    ShowMeters(m);
    constexpr int32_t n = 512;
    Feed(h, n);
    h.Process(n);

    for (int32_t c = 0; c < 2; ++c) {
        EXPECT_NEAR(Peak(m.Meters().Input(), c), LargestMagnitude(h.in[size_t(c)], n), 1e-6) << c;
        EXPECT_NEAR(Peak(m.Meters().SideChain(), c), 0.25, 1e-6) << c;
        EXPECT_NEAR(Peak(m.Meters().Output(), c), LargestMagnitude(h.out[size_t(c)], n), 1e-6) << c;
    }
    // A 0.9 peak raised by 6 dB against a 0.5 threshold at 4:1 is reduced.
    const double reduction = m.Meters().GainReduction().GetUnit()->GetChannelCurrent(0);
    EXPECT_LT(reduction, 0.8);
    EXPECT_GT(reduction, 0.1);
    EXPECT_EQ(owner->reductionCalls, 1);
    EXPECT_EQ(owner->levelCalls, 1);
    EXPECT_EQ(owner->reporter, &m);
    EXPECT_EQ(owner->reportedChannels, 2);
    EXPECT_NEAR(owner->smallestGain, reduction, 1e-6);
    EXPECT_GT(owner->largestLevel, 0.9f);

    // A block longer than the engine's chunk reports each chunk.
    Feed(h, 3000);
    h.Process(3000);
    EXPECT_EQ(owner->reductionCalls, 1 + 3);
    EXPECT_EQ(owner->levelCalls, 1 + 3);
}

// The option bits decide what the owner hears; hidden meters measure nothing.
TEST(YZestraCompMetersTests, OptionBitsAndHiddenMetersSilenceTheirOutputs) {
    struct Case {
        const char* name;
        uint8_t options;
        bool shown;
        int32_t reductionCalls, levelCalls;
    };
    for (const Case& c :
         {Case{"both", Options::kGainReductionOutput | Options::kLevelDetectorOutput, true, 1, 1},
          Case{"gain reduction", Options::kGainReductionOutput, false, 1, 0},
          Case{"detector", Options::kLevelDetectorOutput, true, 0, 1}, Case{"none", 0, true, 0, 0}}) {
        auto* owner = new RecordingOwner();
        Host h(1024, 48000.0, owner);
        YZestraComp& m = h.M();
        EXPECT_TRUE(m.GetMembership().HasOption(Options::kGainReductionOutput)) << "set by the constructor";
        EXPECT_TRUE(m.GetMembership().HasOption(Options::kLevelDetectorOutput)) << "set by the constructor";
        m.GetMembership().SetOption(Options::kGainReductionOutput | Options::kLevelDetectorOutput, false);
        m.GetMembership().SetOption(c.options, true);
        if (c.shown) ShowMeters(m);
        Feed(h, 256);
        h.Process(256);
        EXPECT_EQ(owner->reductionCalls, c.reductionCalls) << c.name;
        EXPECT_EQ(owner->levelCalls, c.levelCalls) << c.name;
        EXPECT_EQ(Peak(m.Meters().Input(), 0) > 0.5, c.shown) << c.name;
        EXPECT_EQ(m.Meters().GainReduction().GetUnit()->GetChannelCurrent(0) < 0.99, c.shown) << c.name;
    }
}

// While the editor holds its lock on another thread, blocks produce the same
// audio and still report gain reduction, but feed no meter and pass no
// envelope on.
TEST(YZestraCompMetersTests, ABusyEditorLockSkipsOnlyTheMeters) {
    auto* freeOwner = new RecordingOwner();
    auto* lockedOwner = new RecordingOwner();
    Host free(1024, 48000.0, freeOwner), locked(1024, 48000.0, lockedOwner);
    ShowMeters(free.M());
    ShowMeters(locked.M());

    std::atomic<bool> held{false}, release{false};
    std::thread editor([&] {
        YLock& lock = locked.M().Locks().GetEditorLock();
        lock.Acquire(true, 1, false);
        held.store(true);
        while (!release.load()) std::this_thread::yield();
        lock.Release(1);
    });
    while (!held.load()) std::this_thread::yield();
    for (int32_t block = 0; block < 4; ++block) {
        Feed(free, 300);
        Feed(locked, 300);
        free.Process(300);
        locked.Process(300);
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < 300; ++i)
                ASSERT_EQ(free.out[size_t(c)][size_t(i)], locked.out[size_t(c)][size_t(i)])
                    << block << " " << i;
    }
    release.store(true);
    editor.join();

    EXPECT_GT(Peak(free.M().Meters().Input(), 0), 0.5);
    for (DynamicsMeterFeed* source :
         {&locked.M().Meters().Input(), &locked.M().Meters().SideChain(), &locked.M().Meters().Output()})
        EXPECT_EQ(Peak(*source, 0), 0.0);
    EXPECT_EQ(locked.M().Meters().GainReduction().GetUnit()->GetChannelCurrent(0), 1.0);
    EXPECT_EQ(lockedOwner->levelCalls, 0);
    EXPECT_EQ(lockedOwner->reductionCalls, 4);
    EXPECT_EQ(lockedOwner->smallestGain, freeOwner->smallestGain);

    // Free again: the next block feeds the meters.
    Feed(locked, 300);
    locked.Process(300);
    EXPECT_GT(Peak(locked.M().Meters().Input(), 0), 0.5);
    EXPECT_EQ(lockedOwner->levelCalls, 1);
}

// Without an editor the meters are not fed and the sound is the same bit
// for bit; an editor that attaches after a loud passage finds them started
// afresh, so its first quiet block shows the quiet levels only.
TEST(YZestraCompMetersTests, MetersWaitForAnEditorAndStartAfresh) {
    constexpr int32_t n = 512;
    Host shown(1024), hidden(1024);
    ShowMeters(shown.M());
    auto quiet = [n](Host& h) {
        Feed(h, n);
        for (auto* channels : {&h.in, &h.side})
            for (auto& channel : *channels)
                for (float& x : channel) x *= 0.01f;
    };
    for (int32_t block = 0; block < 6; ++block) {
        if (block < 3) {
            Feed(shown, n);
            Feed(hidden, n);
        } else {
            quiet(shown);
            quiet(hidden);
        }
        shown.Process(n);
        hidden.Process(n);
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < n; ++i)
                ASSERT_EQ(shown.out[size_t(c)][size_t(i)], hidden.out[size_t(c)][size_t(i)])
                    << block << " " << i;
    }
    DynamicsMeters& meters = hidden.M().Meters();
    for (DynamicsMeterFeed* source : {&meters.Input(), &meters.SideChain(), &meters.Output()})
        EXPECT_EQ(Peak(*source, 0), 0.0);
    EXPECT_EQ(meters.GainReduction().GetUnit()->GetChannelCurrent(0), 1.0);

    // An editor sees a loud block and goes; quiet blocks follow unseen.
    ShowMeters(hidden.M());
    Feed(hidden, n);
    hidden.Process(n);
    EXPECT_GT(Peak(meters.Input(), 0), 0.5);
    EXPECT_LT(meters.GainReduction().GetUnit()->GetChannelCurrent(0), 0.8);
    meters.Meters().SetActive(false);
    quiet(hidden);
    hidden.Process(n);
    EXPECT_GT(Peak(meters.Input(), 0), 0.5) << "held while nobody reads";

    // The next editor finds nothing from before, then the quiet block's levels.
    meters.Meters().SetActive(true);
    EXPECT_EQ(Peak(meters.Input(), 0), 0.0);
    EXPECT_EQ(meters.GainReduction().GetUnit()->GetChannelCurrent(0), 1.0);
    quiet(hidden);
    hidden.Process(n);
    for (int32_t c = 0; c < 2; ++c) {
        EXPECT_NEAR(Peak(meters.Input(), c), LargestMagnitude(hidden.in[size_t(c)], n), 1e-7) << c;
        EXPECT_NEAR(Peak(meters.Output(), c), LargestMagnitude(hidden.out[size_t(c)], n), 1e-7) << c;
    }
}

// Once the meters let their graphs go (the editor closes), blocks feed
// nothing and touch none of the deleted objects.
TEST(YZestraCompMetersTests, ReleasedGraphsAreNoLongerFed) {
    Host h(1024);
    YZestraComp& m = h.M();
    ShowMeters(m);
    m.Meters().Meters().ReleaseAll();
    for (DynamicsMeterFeed* source :
         {&m.Meters().GainReduction(), &m.Meters().Input(), &m.Meters().SideChain(), &m.Meters().Output()}) {
        EXPECT_EQ(source->GetUnit(), nullptr);
        EXPECT_EQ(source->GetLevelMeter(), nullptr);
    }
    Feed(h, 256);
    h.Process(256);
    EXPECT_TRUE(std::isfinite(h.out[0][100]));
}

// The editor reads the meters on the UI thread, holding its lock, while the
// host's audio thread runs blocks through the block entry; now and then it
// resets them as a new set-up does.
TEST(YZestraCompMetersTests, TheEditorReadsMetersWhileBlocksRun) {
    constexpr int32_t kBlock = 256;
    YTestHostAdapter host;
    auto* engine = new YZestraComp();
    ASSERT_TRUE(host.Start(engine, 48000.0, 2, 2, kBlock));
    ShowMeters(*engine);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < kBlock; ++i) host.Input(c)[size_t(i)] = float(0.8 * std::sin(0.03 * i + c));

    std::atomic<bool> uiRunning{false};
    YAudioThread audio(
        [&](int32_t) {
            while (!uiRunning.load()) std::this_thread::yield();
            host.Process(kBlock);
        },
        400, 400);
    uiRunning.store(true);
    YLock& lock = engine->Locks().GetEditorLock();
    bool finite = true;
    double loudest = 0;
    for (int32_t round = 0; !audio.IsDone(); ++round) {
        lock.Acquire(true, 1, false);
        for (DynamicsMeterFeed* source :
             {&engine->Meters().GainReduction(), &engine->Meters().Input(), &engine->Meters().Output()})
            for (int32_t c = 0; c < 2; ++c) {
                const double v = source->GetUnit()->GetChannelCurrent(c);
                finite = finite && std::isfinite(v) && std::isfinite(source->GetUnit()->GetMaximum());
            }
        loudest = std::max(loudest, engine->Meters().Input().GetUnit()->GetChannelCurrent(0));
        lock.Release(1);
        if (round % 50 == 49) engine->Meters().Meters().Reset();
        std::this_thread::yield();
    }
    audio.Stop();
    EXPECT_TRUE(finite);
    // Every block may have found the editor holding the lock (the audio side
    // never waits for it), or a reset may have followed the last: one more
    // block with the lock free must feed the meters.
    host.Process(kBlock);
    loudest = std::max(loudest, engine->Meters().Input().GetUnit()->GetChannelCurrent(0));
    EXPECT_GT(loudest, 0.5);
}
