// Proves that the envelope evaluator on the audio thread never allocates,
// never waits and never throws: rebuilding a changed envelope in Prepare,
// evaluating blocks of 1 to 4096 values, and keeping its segments when the
// envelope's lock is busy, the reserved storage is too small or a point type
// is broken. The counting allocation functions are those of
// YAllocationCounter.cpp in this binary.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <thread>
#include <vector>

#include "parameters/envelope/YEnvelope.h"
#include "parameters/envelope/YEnvelopeEvaluator.h"
#include "runtime/YEvent.h"
#include "runtime/YLock.h"
#include "testing/YAllocationCounter.h"
#include "testing/YForeignLockHolder.h"

namespace YEnvelopeRealtimeTestsDetail {

constexpr int32_t kPoints = 12;

// A curve of every point type with smoothing, shared with the UI through a lock.
void Shape(YEnvelope& envelope, double lift) {
    envelope.RemoveAllPoints();
    for (int32_t i = 0; i < kPoints; i++) {
        YEnvelopePoint& point = envelope.AddPoint(double(i) / (kPoints - 1), 0.5 + 0.4 * std::sin(i + lift));
        point.type = i % kEnvelopePointTypeCount;
        point.c = 0.3;
        point.smoothX1 = i % 3 == 0 ? 0.5 : 0;
    }
    envelope.Update();
}

// Runs body on a thread marked as the audio thread.
template <typename Body> void OnAudioThread(Body&& body) {
    std::thread audio([&] {
        YRealtimeEventScope realtime;
        body();
    });
    audio.join();
}

} // namespace YEnvelopeRealtimeTestsDetail

using namespace YEnvelopeRealtimeTestsDetail;

TEST(YEnvelopeRealtimeTests, PrepareOfAChangedEnvelopeAndEvaluationNeverAllocate) {
    YRWLock lock;
    YEnvelope envelope;
    envelope.SetLock(&lock);
    Shape(envelope, 0);
    YEnvelopeEvaluator evaluator;
    evaluator.Reserve(kPoints);
    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    std::vector<float> out(4096), values(4096);
    int64_t allocations = 0;
    uint64_t waits = 0;
    int32_t rebuilds = 0;
    bool finite = true;
    OnAudioThread([&] {
        for (int32_t n : sizes) {
            {
                // The UI's edit: under the exclusive lock, then the counter.
                YScopedLock hold(lock, true, 1);
                Shape(envelope, n);
            }
            for (int32_t i = 0; i < n; i++) values[size_t(i)] = float(1.2 * i / n - 0.1);
            YAllocationCounter::Watch watch;
            rebuilds += evaluator.Prepare(envelope) ? 1 : 0;
            evaluator.FillRamp(out.data(), -0.1, 1.2 / n, n);
            evaluator.MapBlock(out.data(), values.data(), n);
            for (int32_t i = 0; i < n; i++) finite = finite && std::isfinite(out[size_t(i)]);
            for (int32_t i = n - 1; i >= 0; i -= 3) evaluator.GetValue(values[size_t(i)]);
            GetValueOverX(&evaluator, 0);
            allocations += watch.Allocations();
            waits += watch.Waits();
        }
    });
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    EXPECT_EQ(rebuilds, int32_t(sizes.size()));
    EXPECT_TRUE(finite);
}

TEST(YEnvelopeRealtimeTests, PrepareKeepsItsSegmentsWhenItMayNotRebuild) {
    YRWLock lock;
    YEnvelope envelope;
    envelope.SetLock(&lock);
    envelope.SetLine(0.25, 0.25);
    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(envelope); // set-up: a flat line at 0.25

    struct Case {
        const char* name;
        void (*change)(YEnvelope&);
        bool holdLock;
    };
    const Case cases[] = {
        {"lock busy", [](YEnvelope& e) { e.SetLine(0.75, 0.75); }, true},
        {"more points than reserved",
         [](YEnvelope& e) {
             e.RemoveAllPoints();
             for (int32_t i = 0; i < 40; i++) e.AddPoint(i / 40.0, 0.75).smoothX1 = 0.5;
             e.Update();
         },
         false},
        {"broken point type",
         [](YEnvelope& e) {
             e.SetLine(0.75, 0.75);
             e.GetPoint(0).type = 77;
             e.BumpChangeCounter();
         },
         false},
    };
    for (const Case& c : cases) {
        c.change(envelope);
        int64_t allocations = -1;
        uint64_t waits = 1;
        bool rebuilt = true, threw = false;
        double value = 0;
        {
            std::optional<YForeignLockHolder> holder;
            if (c.holdLock) holder.emplace(lock);
            OnAudioThread([&] {
                YAllocationCounter::Watch watch;
                try {
                    rebuilt = evaluator.Prepare(envelope);
                } catch (...) {
                    threw = true;
                }
                value = evaluator.GetValue(0.5);
                allocations = watch.Allocations();
                waits = watch.Waits();
            });
        }
        EXPECT_FALSE(rebuilt) << c.name;
        EXPECT_FALSE(threw) << c.name;
        EXPECT_EQ(value, 0.25) << c.name;
        EXPECT_EQ(allocations, 0) << c.name;
        EXPECT_EQ(waits, 0u) << c.name;
    }
    // Off the audio thread the last change is taken up (and the broken type reported).
    envelope.GetPoint(0).type = 1;
    envelope.Update();
    EXPECT_TRUE(evaluator.Prepare(envelope));
    EXPECT_EQ(evaluator.GetValue(0.5), 0.75);
}
