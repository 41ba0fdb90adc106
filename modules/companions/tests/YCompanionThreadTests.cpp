#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>

#include "modules/companions/YUtility.h"
#include "modules/companions/tests/YCompanionTestHost.h"

// The UI thread edits the utility's expression and delay while the audio
// thread processes: the compiled trees change hands without a lock, and the
// delay storage grows under the processing lock that blocks only try.
TEST(YCompanionThreadTests, UtilityEditsWhileAudioRuns) {
    YCompanionTestHost::Host<YUtility> host(256);
    YUtility& u = host.M();
    u.expressionEnabled.SetOn(true);
    u.delayEnabled.SetOn(true);
    for (int32_t i = 0; i < 256; ++i)
        host.In(0)[size_t(i)] = host.In(1)[size_t(i)] = 0.5f * std::sin(0.1f * i);

    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        while (!stop.load()) {
            host.Process(256);
            for (int32_t i = 0; i < 256; ++i)
                if (!std::isfinite(host.Out(0)[size_t(i)])) finite.store(false);
        }
    });
    const char* texts[] = {"x*0.5", "0.3*x + 0.2*y1", "sin(x)", "x +", "", "tanh(x*p1) - 0.1*y2"};
    for (int32_t round = 0; round < 300; ++round) {
        u.expression.SetValueText(YString::ConstructAnsi(texts[round % 6]));
        u.delaySamples.Member().SetValue((round * 997) % 10000);
        u.ProcessUpdate();
    }
    stop.store(true);
    audio.join();
    EXPECT_TRUE(finite.load());
    // Once the blocks have stopped, the last edit has room.
    u.ProcessUpdate();
    host.Process(256);
    EXPECT_EQ(u.GetTailLength(), -1);
}
