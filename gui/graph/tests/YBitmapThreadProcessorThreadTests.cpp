#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "gui/graph/YBitmapThreadProcessor.h"
#include "io/module/YGlobalRegistry.h"

// 50 renders on the shared workers while another thread renders through a
// second processor (as a second sample graph would): no race, the same
// picture every time, every task idle afterwards.
TEST(YBitmapThreadProcessorThreadTests, FiftyRendersBesideAnotherRenderer) {
    const double rate = 48000;
    std::vector<float> samples(24000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(std::sin(0.001 * double(i) * double(i) / 100.0));
    const float* channel = samples.data();
    YSampleChannels view{&channel, int32_t(samples.size()), 1};

    YBitmapThreadProcessor first, second;
    first.lastPosition = second.lastPosition = view.length - 1;
    second.orientation = true;
    YBitmap reference(60, 30);
    first.Process(view, rate, reference);

    std::atomic<bool> stop{false};
    std::atomic<int32_t> otherRenders{0};
    std::thread other([&] {
        YBitmap picture(30, 60);
        while (!stop.load()) {
            second.Process(view, rate, picture);
            otherRenders.fetch_add(1);
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int32_t differing = 0;
    for (int32_t round = 0; round < 50 && std::chrono::steady_clock::now() < deadline; ++round) {
        YBitmap picture(60, 30);
        first.Process(view, rate, picture);
        for (int32_t y = 0; y < 30; ++y) {
            for (int32_t x = 0; x < 60; ++x) differing += picture.At(x, y) != reference.At(x, y);
        }
    }
    while (otherRenders.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    stop.store(true);
    other.join();
    EXPECT_LT(std::chrono::steady_clock::now(), deadline);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(otherRenders.load(), 0);
    for (const auto& task : first.workers) EXPECT_EQ(task->GetState(), YThreadPoolTask::kIdle);
    for (const auto& task : second.workers) EXPECT_EQ(task->GetState(), YThreadPoolTask::kIdle);
}

// A processor that rendered once keeps its tasks; when the shared pool has
// lost its threads since (a host shutting workers down), the next render must
// still finish instead of waiting for tasks nobody runs.
TEST(YBitmapThreadProcessorThreadTests, ARenderAfterThePoolStoppedFinishes) {
    std::vector<float> samples(4800, 0.25f);
    const float* channel = samples.data();
    YSampleChannels view{&channel, int32_t(samples.size()), 1};
    YBitmapThreadProcessor processor;
    processor.lastPosition = view.length - 1;
    YBitmap picture(40, 20);
    const auto renderWithin30s = [&] {
        auto render = std::async(std::launch::async, [&] { processor.Process(view, 48000, picture); });
        if (render.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << "the render waited 30 s for tasks no thread runs";
            std::_Exit(1); // the waiting thread cannot be joined
        }
    };
    renderWithin30s();
    ASSERT_FALSE(processor.workers.empty());
    YGlobalRegistry::Get().GetWorkerPool(0).Stop();
    renderWithin30s();
    EXPECT_GT(YGlobalRegistry::Get().GetWorkerPool(0).GetWorkerCount(), 0);
}
