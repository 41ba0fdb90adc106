// The UI thread edits and loads an envelope while the audio thread prepares
// and evaluates it; run under ThreadSanitizer in the "threads" stage.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "parameters/envelope/YEnvelope.h"
#include "parameters/envelope/YEnvelopeEvaluator.h"
#include "runtime/YEvent.h"
#include "runtime/YLock.h"
#include "testing/YAudioThread.h"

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

    int32_t rebuilds = 0;
    bool outside = false;
    YEnvelopeEvaluator evaluator;
    evaluator.Reserve(16);
    std::vector<float> out(kBlock), levels(kBlock);
    for (int32_t i = 0; i < kBlock; i++) levels[size_t(i)] = float(i) / (kBlock - 1);
    YAudioThread audio([&](int32_t) {
        YRealtimeEventScope realtime;
        if (evaluator.Prepare(envelope)) rebuilds++;
        evaluator.FillRamp(out.data(), 0, 1.0 / kBlock, kBlock);
        evaluator.MapBlock(out.data(), levels.data(), kBlock);
        // Quartic segments between points in 0..1 stay in 0..1: anything
        // else is a half-edited envelope.
        for (float value : out)
            if (!(value >= -1e-6f && value <= 1 + 1e-6f)) outside = true;
        const double single = evaluator.GetValue(0.37);
        if (!(single >= -1e-6 && single <= 1 + 1e-6)) outside = true;
    });

    // Two whole audio passes between batches of edits: each batch is seen.
    auto awaitPasses = [&] { audio.WaitForBlocks(2); };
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
    audio.Stop();
    EXPECT_FALSE(outside);
    EXPECT_GE(rebuilds, kEdits / 100);
}
