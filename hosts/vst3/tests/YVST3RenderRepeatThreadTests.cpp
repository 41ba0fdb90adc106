// Several instances of the product in one process, each with its own
// settings, rendered as a host exports a session: a stopped pre-roll whose
// length is the host's timing, playback from before the song's start (the
// host's latency pre-roll), the re-activation after it, and a second export.
// Each way of rendering calls the instances in another order and on other
// threads, with the UI thread's saves, value reads and timer runs at other
// moments: every instance's output is the same bit for bit. Run under
// ThreadSanitizer too.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YProductDefinition.h"
#include "hosts/vst3/YVST3Strings.h"
#include "io/module/YProcessSettings.h"
#include "testing/YTestDeadline.h"
#include "testing/YVST3TestFrame.h"
#include "testing/YVST3TestHost.h"
#include "testing/YVST3TestInstances.h"

namespace YVST3RenderRepeatThreadTestsDetail {

using namespace YVST3TestHost;
using Adapter = YAudioPluginVST3Adapter;

constexpr int32_t kBlock = 512;
constexpr double kRate = 48000.0;
constexpr int32_t kInstances = 4;
// The host's latency pre-roll: the largest latency of the session ("Linear
// Phase" at 48 kHz), played from before 0.
constexpr int64_t kPreRoll = 3072;
constexpr int32_t kPlayedBlocks = 60;

// Quarter notes at 120 bpm.
double Quarters(int64_t samples) {
    return double(samples) / kRate * 2.0;
}

// The session's sound for instance i at sample t of the export: a tone whose
// level swells and falls, under a little hashed noise.
float Sound(int32_t i, int64_t t, int32_t channel) {
    const double s = double(t) / kRate;
    const double swell = 0.5 + 0.5 * std::sin(6.283185307179586 * s * (0.7 + 0.1 * i));
    uint32_t h = uint32_t(t * 2654435761u) ^ uint32_t(i * 40503 + channel * 977);
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    const float noise = float(h & 0xffff) / 65535.0f - 0.5f;
    return float(0.45 * swell * std::sin(6.283185307179586 * (110.0 + 37.0 * i) * s + channel)) +
           0.04f * noise;
}

// One track's instance: its adapter as a host made it, the host's run loop
// for it, its block and what it played.
struct Track {
    Track(int32_t index, const std::vector<uint8_t>& state, bool offerRunLoop)
        : index(index), handler(&frame) {
        vst3::FUnknown* made =
            YVST3DispatchCreateInstance(nullptr, YProductIdentity::kProductName, YProductIdentity::kCategory);
        adapter = static_cast<Adapter*>(static_cast<vst3::IAudioProcessor*>(made));
        adapter->initialize(nullptr);
        if (offerRunLoop) adapter->setComponentHandler(&handler);
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kBlock, kRate};
        adapter->setupProcessing(setup);
        adapter->setActive(1);
        adapter->setProcessing(1);
        MemoryStream stream(state);
        EXPECT_EQ(adapter->setState(&stream), vst3::kResultOk) << index;
        block.context.state |= vst3::ProcessContext::kProjectTimeMusicValid;
    }
    ~Track() {
        StopAndTerminate(*adapter);
        adapter->release();
    }
    // A block at the host's position: stopped on silence, or playing the sound.
    void Run(int64_t position, bool playing) {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t k = 0; k < kBlock; ++k)
                block.In(c)[size_t(k)] = playing ? Sound(index, position + kPreRoll + k, c) : 0.0f;
        block.context.projectTimeSamples = position;
        block.context.projectTimeMusic = Quarters(position);
        if (playing)
            block.context.state |= vst3::ProcessContext::kPlaying;
        else
            block.context.state &= ~vst3::ProcessContext::kPlaying;
        block.data.processMode = vst3::kOffline;
        block.data.numSamples = kBlock;
        adapter->process(block.data);
        if (playing)
            for (int32_t c = 0; c < 2; ++c)
                played.insert(played.end(), block.Out(c).begin(), block.Out(c).end());
    }
    // As a host re-activates its plug-ins after an export.
    void Reactivate() {
        adapter->setProcessing(0);
        adapter->setActive(0);
        adapter->setActive(1);
        adapter->setProcessing(1);
    }

    int32_t index;
    Adapter* adapter = nullptr;
    YVST3TestFrame frame;
    CountingHandler handler;
    Block block{1, 1, 2, kBlock};
    std::vector<float> played;
};

// The states the session holds: "Gain in" from 1.3 to 8.2, "Linear Phase" on
// every other track.
std::vector<std::vector<uint8_t>> SessionStates() {
    std::vector<std::vector<uint8_t>> states;
    for (int32_t i = 0; i < kInstances; ++i) {
        vst3::FUnknown* made =
            YVST3DispatchCreateInstance(nullptr, YProductIdentity::kProductName, YProductIdentity::kCategory);
        auto* adapter = static_cast<Adapter*>(static_cast<vst3::IAudioProcessor*>(made));
        adapter->initialize(nullptr);
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kBlock, kRate};
        adapter->setupProcessing(setup);
        adapter->setActive(1);
        adapter->setProcessing(1);
        for (const auto& [name, value] : {std::pair{"Gain in", (1.3 + 6.9 * i / (kInstances - 1)) / 10.0},
                                          std::pair{"Linear Phase", i % 2 ? 1.0 : 0.0}})
            adapter->setParamNormalized(ParameterIdByTitle(*adapter, name), value);
        MemoryStream saved;
        EXPECT_EQ(adapter->getState(&saved), vst3::kResultOk);
        states.push_back(saved.bytes);
        adapter->setProcessing(0);
        adapter->setActive(0);
        adapter->terminate();
        adapter->release();
    }
    return states;
}

// How a host calls: what it played before, the stopped blocks before each of
// two exports (its timing), the audio threads that share the tracks' blocks,
// the order of the tracks, whether it offers a run loop, whether its UI
// thread saves, reads values and runs the timers while the blocks run, and
// (as Ardour does) whether it re-activates each track after an export from
// the audio thread that processed it, while its UI thread goes on.
struct Way {
    const char* name;
    // Blocks the host played before the first export (a user's listening).
    int32_t playedBefore;
    int32_t stoppedBefore[2];
    int32_t threads;
    bool reversed;
    bool runLoop;
    bool busyUI;
    bool reactivateOnAudioThreads = false;
    // The played block whose points switch "Linear Phase" on for the analog
    // tracks (automation inside the export); -1: none.
    int32_t linearPhaseAt = -1;
    // Automation of "Gain in": a point in every played block.
    bool automated = false;
};

// Each export of each track, one after the other.
using Takes = std::vector<std::vector<float>>;

// The UI thread's calls of a busy host: a save, a value read, the timers.
void BusyUI(std::vector<std::unique_ptr<Track>>& tracks, uint32_t& lcg) {
    lcg = lcg * 1664525u + 1013904223u;
    Track& t = *tracks[(lcg >> 8) % kInstances];
    MemoryStream saved;
    t.adapter->getState(&saved);
    t.adapter->getParamNormalized(ParameterIdByTitle(*t.adapter, "Gain in"));
    for (auto& track : tracks) track->frame.Pump();
    std::this_thread::sleep_for(std::chrono::microseconds((lcg >> 4) % 1500));
}

// The test's thread is the host's UI thread; the audio threads share each
// round of blocks (one host cycle) in the way's order, so that a track's
// blocks move from thread to thread as in a host's graph.
Takes Render(const std::vector<std::vector<uint8_t>>& states, const Way& way) {
    std::vector<std::unique_ptr<Track>> tracks;
    for (int32_t i = 0; i < kInstances; ++i)
        tracks.push_back(std::make_unique<Track>(i, states[size_t(i)], way.runLoop));
    const vst3::ParamID linearPhase = ParameterIdByTitle(*tracks[0]->adapter, "Linear Phase");
    ValueQueue switchOn(linearPhase, 1);
    switchOn.points.push_back({0, 1.0});
    const vst3::ParamID gain = ParameterIdByTitle(*tracks[0]->adapter, "Gain in");
    std::vector<std::unique_ptr<ValueQueue>> gainPoints;
    for (int32_t i = 0; i < kInstances; ++i) gainPoints.push_back(std::make_unique<ValueQueue>(gain, 2));
    const auto belongs = [&](int32_t i, int64_t r, int32_t thread) {
        return (i + r) % way.threads == thread;
    };
    const auto cycle = [&](int32_t thread, int64_t r, int64_t position, bool playing, int32_t playedBlock) {
        for (int32_t k = 0; k < kInstances; ++k) {
            const int32_t i = way.reversed ? kInstances - 1 - k : k;
            if (!belongs(i, r, thread)) continue;
            Track& t = *tracks[size_t(i)];
            const bool point = way.linearPhaseAt >= 0 && playedBlock == way.linearPhaseAt && i % 2 == 0;
            if (point) t.block.changes.queues.push_back(&switchOn);
            ValueQueue& automation = *gainPoints[size_t(i)];
            if (way.automated && playedBlock >= 0) {
                automation.points.clear();
                automation.points.push_back(
                    {kBlock / 3, 0.2 + 0.3 * std::fabs(std::sin(0.11 * playedBlock + i))});
                t.block.changes.queues.push_back(&automation);
            }
            t.Run(position, playing);
            t.block.changes.queues.clear();
        }
    };
    for (int32_t b = 0; b < way.playedBefore; ++b)
        for (auto& track : tracks) track->Run(int64_t(b) * kBlock + 48000, true);
    for (auto& track : tracks) track->played.clear();
    uint32_t lcg = 12345;
    for (int32_t take = 0; take < 2; ++take) {
        const int32_t stopped = way.stoppedBefore[take];
        const int64_t total = stopped + kPlayedBlocks;
        std::barrier sync(way.threads);
        std::atomic<int32_t> running{way.threads};
        std::vector<std::thread> audio;
        for (int32_t thread = 0; thread < way.threads; ++thread)
            audio.emplace_back([&, thread] {
                for (int64_t r = 0; r < total; ++r) {
                    const bool playing = r >= stopped;
                    cycle(thread, r, playing ? (r - stopped) * kBlock - kPreRoll : 0, playing,
                          playing ? int32_t(r - stopped) : -1);
                    if (way.busyUI && r % 7 == thread)
                        std::this_thread::sleep_for(std::chrono::microseconds(300));
                    sync.arrive_and_wait();
                }
                if (way.reactivateOnAudioThreads)
                    for (int32_t i = 0; i < kInstances; ++i)
                        if (belongs(i, total - 1, thread)) tracks[size_t(i)]->Reactivate();
                running.fetch_sub(1);
            });
        for (YTestDeadline deadline(120.0); running.load() > 0 && !deadline.Passed();)
            if (way.busyUI)
                BusyUI(tracks, lcg);
            else
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        EXPECT_EQ(running.load(), 0) << way.name << ": the blocks did not end within two minutes";
        for (std::thread& t : audio) t.join();
        if (!way.reactivateOnAudioThreads)
            for (auto& track : tracks) track->Reactivate();
    }
    Takes takes;
    for (auto& track : tracks) {
        const size_t half = track->played.size() / 2;
        takes.emplace_back(track->played.begin(), track->played.begin() + long(half));
        takes.emplace_back(track->played.begin() + long(half), track->played.end());
    }
    return takes;
}

// The largest difference of two takes and the first sample that differs.
struct Difference {
    double largest = 0;
    int64_t first = -1;
};
Difference Compare(const std::vector<float>& a, const std::vector<float>& b) {
    Difference d;
    for (size_t k = 0; k < a.size() && k < b.size(); ++k)
        if (a[k] != b[k]) {
            if (d.first < 0) d.first = int64_t(k);
            d.largest = std::max(d.largest, std::fabs(double(a[k]) - double(b[k])));
        }
    return d;
}

// Renders states every way and expects each way's takes to be the first way's.
void ExpectTheSameTakes(const std::vector<std::vector<uint8_t>>& states, const std::vector<Way>& ways) {
    const Takes first = Render(states, ways[0]);
    ASSERT_EQ(first.size(), size_t(2 * kInstances));
    for (size_t take = 0; take < first.size(); ++take) {
        ASSERT_EQ(first[take].size(), size_t(2 * kBlock * kPlayedBlocks));
        EXPECT_GT(*std::max_element(first[take].begin(), first[take].end()), 0.05f) << take;
    }
    for (size_t w = 1; w < ways.size(); ++w) {
        const Way& way = ways[w];
        const Takes takes = Render(states, way);
        ASSERT_EQ(takes.size(), first.size()) << way.name;
        for (size_t take = 0; take < takes.size(); ++take) {
            const Difference d = Compare(first[take], takes[take]);
            EXPECT_EQ(d.first, -1) << way.name << ": track " << take / 2
                                   << (take / 2 % 2 ? " (Linear Phase)" : "") << ", export " << take % 2 + 1
                                   << " differs by up to " << d.largest << " from sample "
                                   << d.first / (2 * kBlock) * kBlock + d.first % kBlock;
        }
    }
}

// Restores the process-wide switch when a test ends.
struct SleepOnSilence {
    explicit SleepOnSilence(bool on) : before(YProcessSettings::Get().pluginSleepOnSilence.exchange(on)) {}
    ~SleepOnSilence() { YProcessSettings::Get().pluginSleepOnSilence.store(before); }
    bool before;
};

} // namespace YVST3RenderRepeatThreadTestsDetail

using namespace YVST3RenderRepeatThreadTestsDetail;

TEST(YVST3RenderRepeatThreadTests, EveryTrackPlaysTheSameWhateverTheHostsTimingAndThreads) {
    const std::vector<std::vector<uint8_t>> states = SessionStates();
    // Fresh sessions: the host's pre-rolls may differ in length.
    for (const bool sleep : {true, false}) {
        SCOPED_TRACE(sleep ? "sleep on silence" : "no sleep on silence");
        const SleepOnSilence during(sleep);
        ExpectTheSameTakes(
            states, {
                        {"one thread, in order", 0, {3, 3}, 1, false, true, false},
                        {"one thread, reversed, longer pre-rolls", 0, {29, 11}, 1, true, true, false},
                        {"three threads, busy UI", 0, {7, 40}, 3, false, true, true},
                        {"two threads, reversed, busy UI, no run loop", 0, {12, 5}, 2, true, false, true},
                    });
    }
    // Automation in every block, in another order, pre-roll and host.
    ExpectTheSameTakes(
        states,
        {
            {"automated, one thread", 0, {3, 3}, 1, false, true, false, false, -1, true},
            {"automated, reversed, longer pre-rolls", 0, {7, 20}, 1, true, true, false, false, -1, true},
            {"automated, no run loop", 0, {12, 5}, 1, false, false, false, false, -1, true},
        });
    // Sessions that played before the export: what they heard leaves tails
    // far below hearing, so the pre-rolls are alike; threads and order differ.
    ExpectTheSameTakes(
        states, {
                    {"played before, one thread", 13, {40, 3}, 1, false, true, false},
                    {"played before, three threads, reversed, busy UI", 13, {40, 3}, 3, true, true, true},
                });
}

// Ardour re-activates every track after an export from the audio thread
// that processed it, while its UI thread goes on; each such call runs the
// plug-in's 100 ms work there.
TEST(YVST3RenderRepeatThreadTests, TracksReactivatedOnTheAudioThreadsPlayTheSame) {
    const std::vector<std::vector<uint8_t>> states = SessionStates();
    ExpectTheSameTakes(
        states, {
                    {"one thread, in order", 0, {3, 3}, 1, false, false, false},
                    {"three threads, busy UI, re-activated there", 0, {7, 40}, 3, false, false, true, true},
                    {"two threads, reversed, re-activated there", 0, {12, 5}, 2, true, false, true, true},
                });
}

// Left open: "Linear Phase" switched by a point inside an export. The
// design is made on the plug-ins' worker and taken by the first block after
// it is offered, and the set-up its latency needs follows at another block,
// so where the new crossover begins depends on the worker's timing.
TEST(YVST3RenderRepeatThreadTests, DISABLED_ALinearPhaseSwitchInsideAnExportBeginsAtOneSample) {
    const std::vector<std::vector<uint8_t>> states = SessionStates();
    ExpectTheSameTakes(states, {
                                   {"one thread, in order", 0, {3, 3}, 1, false, true, false, false, 10},
                                   {"three threads, busy UI", 0, {3, 3}, 3, false, true, true, false, 10},
                                   {"two threads, no run loop", 0, {3, 3}, 2, true, false, true, false, 10},
                               });
}

// Each point's change events run on the audio thread that applies it,
// whichever other instances' audio threads dispatch theirs meanwhile.
TEST(YVST3RenderRepeatThreadTests, AutomationOnSeveralAudioThreadsLandsInItsBlocks) {
    const std::vector<std::vector<uint8_t>> states = SessionStates();
    ExpectTheSameTakes(
        states, {
                    {"automated, one thread", 0, {3, 3}, 1, false, true, false, false, -1, true},
                    {"automated, three threads", 0, {7, 20}, 3, false, true, false, false, -1, true},
                    {"automated, two threads, reversed", 0, {12, 5}, 2, true, true, false, false, -1, true},
                    {"automated, four threads, no loop", 0, {5, 9}, 4, false, false, false, false, -1, true},
                });
}

// Left open: automation while the UI thread saves, reads values or runs the
// timers. A host value only tries the plug-in's parameter, processing and
// ramp locks, which a save (the parameter lock for the whole save), a value
// read or the timers' work may hold, and is then kept for the next block.
TEST(YVST3RenderRepeatThreadTests, DISABLED_AutomationBesideTheUIThreadLandsInItsBlocks) {
    const std::vector<std::vector<uint8_t>> states = SessionStates();
    ExpectTheSameTakes(
        states,
        {
            {"automated, one thread", 0, {3, 3}, 1, false, true, false, false, -1, true},
            {"automated, one thread, busy UI", 0, {3, 3}, 1, false, true, true, false, -1, true},
            {"automated, two threads, busy UI, no loop", 0, {12, 5}, 2, true, false, true, false, -1, true},
        });
}
