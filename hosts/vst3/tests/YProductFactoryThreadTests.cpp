#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "hosts/vst3/YProductDefinition.h"

// Hosts may scan and instantiate on several threads: every caller must get
// the one live factory, and releases racing with new calls must neither
// free a factory that is handed out nor hand out a dying one.
TEST(YProductFactoryThreadTests, ConcurrentCallersShareOneFactory) {
    constexpr int kThreads = 8;
    std::array<vst3::IPluginFactory*, kThreads> seen{};
    vst3::IPluginFactory* holder = GetProductFactory();
    std::array<std::thread, kThreads> threads;
    for (int t = 0; t < kThreads; ++t)
        threads[size_t(t)] = std::thread([&seen, t] {
            seen[size_t(t)] = GetProductFactory();
            for (int round = 0; round < 200; ++round) {
                vst3::IPluginFactory* extra = GetProductFactory();
                extra->release();
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (vst3::IPluginFactory* factory : seen) {
        EXPECT_EQ(factory, holder);
        factory->release();
    }
    EXPECT_EQ(holder->release(), 0u);
}

TEST(YProductFactoryThreadTests, LastReleasesRacingWithNewCallsStaySound) {
    std::array<std::thread, 4> threads;
    for (std::thread& thread : threads)
        thread = std::thread([] {
            for (int round = 0; round < 500; ++round) {
                vst3::IPluginFactory* factory = GetProductFactory();
                ASSERT_NE(factory, nullptr);
                EXPECT_EQ(factory->countClasses(), 1);
                factory->release();
            }
        });
    for (std::thread& thread : threads) thread.join();
}
