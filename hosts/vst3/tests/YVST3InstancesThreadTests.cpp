// Several instances of the product at once, as hosts hold them: one UI
// thread with an audio thread per instance, and hosts that make, set up and
// destroy instances on several threads at once. Each instance's work runs
// for that instance only, under its own locks: run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <malloc.h>

#include <array>
#include <atomic>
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
#include "testing/YAudioThread.h"
#include "testing/YTestDeadline.h"
#include "testing/YVST3TestHost.h"
#include "testing/YVST3TestInstances.h"

namespace YVST3InstancesThreadTestsDetail {

using namespace YVST3TestHost;
using Adapter = YAudioPluginVST3Adapter;

constexpr int32_t kInstanceBlock = 256;
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool kInstancesSanitized = true;
#else
constexpr bool kInstancesSanitized = false;
#endif

struct ReleaseInstance {
    void operator()(Adapter* adapter) const { adapter->release(); }
};
using InstancePtr = std::unique_ptr<Adapter, ReleaseInstance>;

// Without a run loop in the handler, the instances' 100 ms work runs from the
// host's calls and the worker makes their set-ups.
InstancePtr MakeInstance(CountingHandler* handler) {
    vst3::FUnknown* made =
        YVST3DispatchCreateInstance(nullptr, YProductIdentity::kProductName, YProductIdentity::kCategory);
    InstancePtr adapter(static_cast<Adapter*>(static_cast<vst3::IAudioProcessor*>(made)));
    if (!adapter) return adapter;
    adapter->initialize(nullptr);
    if (handler) adapter->setComponentHandler(handler);
    return adapter;
}

// Stops and starts processing around a set-up at rate, as a host that
// changes its rate does.
void RestartInstance(Adapter& adapter, double rate) {
    adapter.setProcessing(0);
    adapter.setActive(0);
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kInstanceBlock, rate};
    adapter.setupProcessing(setup);
    adapter.setActive(1);
    adapter.setProcessing(1);
}

// A block of a tone that switches the crossover now and then, so that the
// worker designs and makes set-ups while the host calls.
class InstanceBlock {
public:
    explicit InstanceBlock(vst3::ParamID id) : block(1, 1, 2, kInstanceBlock), change(id, 1) {
        change.points.push_back({0, 0.0});
    }
    void Run(Adapter& adapter, int32_t n) {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < kInstanceBlock; ++i)
                block.In(c)[size_t(i)] = float(0.3 * std::sin(0.05 * double(n * kInstanceBlock + i) + c));
        block.changes.queues.clear();
        if (n % 16 == 0) {
            change.points[0].value = (n / 16) % 2 == 0 ? 1.0 : 0.0;
            block.changes.queues.push_back(&change);
        }
        block.Run(adapter, kInstanceBlock);
    }

private:
    Block block;
    ValueQueue change;
};

// Heap bytes in use, every arena and mapped block counted.
int64_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return int64_t(info.uordblks) + int64_t(info.hblkhd);
}

} // namespace YVST3InstancesThreadTestsDetail

using namespace YVST3InstancesThreadTestsDetail;

// One UI thread saves each instance's state and loads it into the next every
// few milliseconds, and now and then stops one, sets it up at another rate
// and starts it, while each instance's own audio thread runs blocks that
// switch its crossover.
TEST(YVST3InstancesThreadTests, ThreeInstancesOnOneUIThreadEachWithItsAudioThread) {
    constexpr int32_t kInstances = 3;
    constexpr double kRates[] = {48000.0, 96000.0, 44100.0};
    std::array<CountingHandler, kInstances> handlers;
    std::array<InstancePtr, kInstances> adapters;
    std::array<std::unique_ptr<InstanceBlock>, kInstances> blocks;
    std::array<std::unique_ptr<YAudioThread>, kInstances> audio;
    const auto startAudio = [&](int32_t i) {
        audio[size_t(i)] = std::make_unique<YAudioThread>([&, i](int32_t n) {
            blocks[size_t(i)]->Run(*adapters[size_t(i)], n);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        });
    };
    for (int32_t i = 0; i < kInstances; ++i) {
        adapters[size_t(i)] = MakeInstance(&handlers[size_t(i)]);
        ASSERT_TRUE(adapters[size_t(i)]);
        RestartInstance(*adapters[size_t(i)], 48000.0);
        blocks[size_t(i)] =
            std::make_unique<InstanceBlock>(ParameterIdByTitle(*adapters[size_t(i)], "Linear Phase"));
        startAudio(i);
    }

    int32_t saved = 0, loaded = 0, restarted = 0;
    for (YTestDeadline deadline(kInstancesSanitized ? 8.0 : 4.0); !deadline.Passed(); ++saved) {
        const int32_t from = saved % kInstances;
        const int32_t to = (from + 1) % kInstances;
        MemoryStream state;
        ASSERT_EQ(adapters[size_t(from)]->getState(&state), vst3::kResultOk);
        state.position = 0;
        if (adapters[size_t(to)]->setState(&state) == vst3::kResultOk) ++loaded;
        if (saved % 40 == 39) {
            const int32_t which = (saved / 40) % kInstances;
            audio[size_t(which)]->Stop();
            RestartInstance(*adapters[size_t(which)], kRates[size_t(restarted % 3)]);
            startAudio(which);
            ++restarted;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int32_t i = 0; i < kInstances; ++i) {
        audio[size_t(i)]->Stop();
        StopAndTerminate(*adapters[size_t(i)]);
        adapters[size_t(i)].reset();
    }
    EXPECT_EQ(loaded, saved) << "every saved state loaded";
    EXPECT_GT(restarted, 0);
}

// Hosts that scan or load a session on several threads: each thread makes
// an instance, sets it up, runs blocks, saves and loads it and destroys it,
// over and over; calls into one instance stay on its thread. Nothing may
// crash or race, and the heap in use must not grow with the cycles.
TEST(YVST3InstancesThreadTests, EightThreadsMakeAndDestroyInstancesAtOnce) {
    constexpr int32_t kThreads = 8;
    constexpr double kRates[] = {44100.0, 48000.0, 96000.0};
    std::atomic<int32_t> cycles{0};
    std::atomic<int32_t> completed{0};
    std::atomic<int32_t> failures{0};
    // Runs cycles on every thread until target cycles ran or the time is up.
    const auto run = [&](int32_t target, double seconds) {
        const YTestDeadline deadline(seconds);
        std::vector<std::thread> threads;
        for (int32_t t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int32_t n = t; !deadline.Passed() && cycles.fetch_add(1) < target; n += kThreads) {
                    InstancePtr adapter = MakeInstance(nullptr);
                    if (!adapter) {
                        failures.fetch_add(1);
                        continue;
                    }
                    RestartInstance(*adapter, kRates[size_t(n % 3)]);
                    InstanceBlock block(ParameterIdByTitle(*adapter, "Linear Phase"));
                    for (int32_t b = 0; b < 4; ++b) block.Run(*adapter, b);
                    MemoryStream state;
                    if (adapter->getState(&state) != vst3::kResultOk) failures.fetch_add(1);
                    state.position = 0;
                    if (adapter->setState(&state) != vst3::kResultOk) failures.fetch_add(1);
                    block.Run(*adapter, 4);
                    StopAndTerminate(*adapter);
                    completed.fetch_add(1);
                }
            });
        for (std::thread& thread : threads) thread.join();
        cycles.store(0);
        return completed.exchange(0);
    };
    if (kInstancesSanitized) {
        // As many cycles as the time allows: the sanitizers' heap says
        // nothing of the plug-in's.
        EXPECT_GT(run(1 << 30, 10.0), kThreads);
        EXPECT_EQ(failures.load(), 0);
        return;
    }
    // The first cycles fill the process-wide caches (designs, tables).
    run(200, 30.0);
    malloc_trim(0);
    const int64_t before = HeapInUse();
    ASSERT_EQ(run(1000, 60.0), 1000) << "the cycles outlasted their minute";
    malloc_trim(0);
    const int64_t growth = HeapInUse() - before;
    EXPECT_EQ(failures.load(), 0);
    // An instance holds hundreds of kilobytes: a few bytes a cycle is noise.
    EXPECT_LT(growth, int64_t(64) << 10) << "the heap in use grew by " << growth << " bytes";
}
