// The UI thread edits and loads an envelope while the audio thread prepares
// and evaluates it; run under ThreadSanitizer in the "threads" stage.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "parameters/envelope/YEnvelope.h"
#include "parameters/envelope/YEnvelopeEvaluator.h"
#include "runtime/YEvent.h"
#include "runtime/YLock.h"

TEST(YEnvelopeThreadTests, AudioThreadSeesWholeEditsOnly) {
    constexpr int32_t kEdits = 2000;
    constexpr int32_t kBlock = 64;
    YRWLock lock;
    YEnvelope envelope;
    envelope.SetLock(&lock);
    envelope.SetLine(0, 1);

    // A saved form that the UI thread loads now and then.
    YXMLItem saved;
    {
        YEnvelope source;
        for (int32_t i = 0; i < 6; i++) source.AddPoint(i / 5.0, (i % 2) * 0.8).c = 0.4;
        source.Update();
        YXMLStore store{YXMLStore::kWriting, &saved};
        source.Store(store, false);
    }

    std::atomic<bool> done{false};
    std::atomic<int32_t> rebuilds{0};
    std::atomic<bool> outside{false};
    std::atomic<int32_t> passes{0};
    std::thread audio([&] {
        YRealtimeEventScope realtime;
        YEnvelopeEvaluator evaluator;
        evaluator.Reserve(16);
        std::vector<float> out(kBlock), levels(kBlock);
        for (int32_t i = 0; i < kBlock; i++) levels[size_t(i)] = float(i) / (kBlock - 1);
        while (!done.load()) {
            if (evaluator.Prepare(envelope)) rebuilds.fetch_add(1);
            evaluator.FillRamp(out.data(), 0, 1.0 / kBlock, kBlock);
            evaluator.MapBlock(out.data(), levels.data(), kBlock);
            // Quartic segments between points in 0..1 stay in 0..1: anything
            // else is a half-edited envelope.
            for (float value : out)
                if (!(value >= -1e-6f && value <= 1 + 1e-6f)) outside.store(true);
            const double single = evaluator.GetValue(0.37);
            if (!(single >= -1e-6 && single <= 1 + 1e-6)) outside.store(true);
            passes.fetch_add(1);
        }
    });

    // Two whole audio passes between batches of edits: each batch is seen.
    auto awaitPasses = [&] {
        const int32_t start = passes.load();
        while (passes.load() < start + 2) std::this_thread::yield();
    };
    for (int32_t edit = 0; edit < kEdits; edit++) {
        if (edit % 100 == 0) awaitPasses();
        if (edit % 100 == 99) {
            YXMLStore store{0, &saved};
            envelope.Store(store, true); // takes the lock itself
            continue;
        }
        {
            YScopedLock hold(lock, true, 1);
            const int32_t count = 2 + edit % 9;
            envelope.RemoveAllPoints();
            for (int32_t i = 0; i < count; i++) {
                YEnvelopePoint& point =
                    envelope.AddPoint(double(i) / (count - 1), 0.5 + 0.5 * std::sin(edit + i));
                point.c = (edit % 3 - 1) * 0.5;
            }
            envelope.Validate();
            envelope.RefreshCache();
        }
        envelope.BumpChangeCounter();
    }
    awaitPasses();
    done.store(true);
    audio.join();
    EXPECT_FALSE(outside.load());
    EXPECT_GE(rebuilds.load(), kEdits / 100);
}
