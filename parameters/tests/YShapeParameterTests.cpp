/*
 * Checks how shape parameters drive a generator: a change asks for rendering and posts one change
 * event, and a sync commits the generator's pending state. A small generator with a real shape
 * state stands behind the parameters, so the tests see both the commit count and the data that
 * moved. The remaining tests cover snapping to steps, texts made by an installed formatter and the
 * cache of custom curve points. Posted events wait in the global pending queue, which a test must
 * run or cancel itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "parameters/YShapeParameter.h"

namespace YShapeParameterTestsDetail {

// The two plain structs fill the typed parts of the shape state and give the commit test fields it
// can recognise afterwards.
struct Settings {
    double level = 0;
    int32_t waveform = 0;
};
struct Trailing {
    float values[4] = {};
};

// A generator over a shape state, counting its commits.
struct Generator : YShapeGeneratorHook {
    // Holds a pending and an active copy of settings, tables and trailing data; a commit brings
    // the pending copy into the active one.
    YShapeState<Settings, Trailing> state;
    int commits = 0;
    // Reached through the hook interface when a parameter syncs its current value.
    void CommitPending() override {
        state.CommitPending();
        ++commits;
    }
};

struct Listener : YEventReceiver {
    int count = 0;
    YShapeGeneratorHook* last = nullptr;
    void On(YShapeChangeRecord* record) {
        ++count;
        last = record->generator;
    }
};

// The waveform names "W0" to "W15"; in-between positions as "?".
YString PositionText(double position) {
    // Steps 0 to 15 have names. Halfway along that range lies 7.5, which falls between two steps
    // and gives "?".
    if (position != std::floor(position)) return YString("?");
    YString text("W");
    text.Append(YString::FromInteger(int64_t(position)));
    return text;
}

// Installs the names for one test.
struct Formatter {
    // The formatter is a global setting, so the destructor takes it out again even when a test
    // leaves early. Later tests then do not see these names.
    Formatter() { SetShapePositionFormatter(&PositionText); }
    ~Formatter() { SetShapePositionFormatter(nullptr); }
};

TEST(YShapeParameterTests, SettingTwiceBeforeTheTickPostsTheChangeOnce) {
    Generator generator;
    Listener listener;
    generator.changeEvent.ConnectMethod(&listener, &Listener::On);
    // Set beforehand so that the change can be seen to clear it.
    generator.tablesRecompute = 1;
    YShapeParameter parameter(YValueCell<double>(0), -1, 1);
    parameter.SetGenerator(&generator);

    parameter.SetNormalized(0.25);
    parameter.SetNormalized(0.75);
    // The range is -1 to 1, so a normalized 0.75 gives -1 + 0.75 * 2 = 0.5.
    EXPECT_DOUBLE_EQ(parameter.GetCurrentValue(), 0.5);
    EXPECT_EQ(generator.renderNeeded.load(), 1);
    EXPECT_EQ(generator.tablesRecompute.load(), 0);
    // The second change finds the event still pending and does not queue it twice.
    EXPECT_EQ(generator.changeEvent.PendingCount(), 1);

    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(listener.last, &generator);
    parameter.SetNormalized(0.5);
    EXPECT_EQ(generator.changeEvent.PendingCount(), 1) << "posted again after the tick";
    // The last change had no tick. Its event is withdrawn before the generator and the listener go
    // out of scope.
    generator.changeEvent.CancelPending();
}

// The render request is a flag on the generator and does not depend on a listener, while the event
// is queued just when somebody is connected.
TEST(YShapeParameterTests, WithoutHandlersNothingIsPostedButRenderingIsAsked) {
    Generator generator;
    YSteppedShapeParameter parameter(YValueCell<double>(0), 0, 15, 1);
    parameter.SetGenerator(&generator);
    parameter.SetNormalized(1);
    EXPECT_EQ(generator.renderNeeded.load(), 1);
    EXPECT_EQ(generator.changeEvent.PendingCount(), 0);

    YShapeParameter alone;
    alone.SetNormalized(0.5); // no generator: only the ranged behaviour
    EXPECT_DOUBLE_EQ(alone.GetCurrentValue(), 0.5);
}

TEST(YShapeParameterTests, SyncCommitsThePendingSettings) {
    Generator generator;
    // Fills the pending side alone, with a different value in each part, so that the active side
    // can get these values just from a commit.
    generator.state.pendingSettings = Settings{0.5, 3};
    generator.state.pendingTables[1][1023] = 7;
    generator.state.pendingTrailing.values[3] = 2.5f;
    YShapeParameter shape(YValueCell<double>(0), 0, 1);
    YSteppedShapeParameter stepped(YValueCell<double>(0), 0, 15, 1);
    shape.SetGenerator(&generator);
    stepped.SetGenerator(&generator);

    // Moves the value but leaves the current value for the sync on the next line, which also
    // commits the generator.
    shape.SetNormalizedChecked(0.4);
    shape.SyncCurrentValue();
    EXPECT_DOUBLE_EQ(shape.GetCurrentValue(), 0.4);
    EXPECT_EQ(generator.commits, 1);
    EXPECT_EQ(generator.state.activeSettings.level, 0.5);
    EXPECT_EQ(generator.state.activeSettings.waveform, 3);
    EXPECT_EQ(generator.state.activeTables[1][1023], 7);
    EXPECT_EQ(generator.state.activeTrailing.values[3], 2.5f);

    // Nothing was changed on this parameter, yet its sync commits as well: the commit belongs to
    // the sync, not to a change.
    stepped.SyncCurrentValue();
    EXPECT_EQ(generator.commits, 2);
    YSteppedParameter plain(YValueCell<double>(0), 0, 15, 1);
    plain.SyncCurrentValue(); // no owner to commit
}

// The value is counted in steps and rounded half up: 0.37 / 0.25 = 1.48 gives one step, 0.38 /
// 0.25 = 1.52 gives two, and 0.125 is exactly half a step and goes up to 0.25. With step 0.3 the
// value 0.95 lands on 0.9, NaN becomes the minimum, and a step of 0 turns snapping off.
TEST(YShapeParameterTests, SteppedClampSnapsHalfUpAndStaysInRange) {
    struct Case {
        double step, value, expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : {Case{0.25, 0.37, 0.25}, Case{0.25, 0.38, 0.5}, Case{0.25, 0.125, 0.25},
                          Case{0.25, 0.99, 1.0}, Case{0.25, 1.2, 1.0}, Case{0.25, -0.3, 0.0},
                          Case{0.3, 0.95, 0.9}, Case{0.25, nan, 0.0}, Case{0, 0.37, 0.37}}) {
        YSteppedParameter parameter(YValueCell<double>(0), 0, 1, c.step);
        parameter.Member().SetValue(c.value);
        // Clears the mark so that finding it set below is the work of Clamp.
        parameter.Member().ClearSet();
        parameter.Clamp();
        // A tolerance is needed because multiples of 0.3 are not exact in binary.
        EXPECT_NEAR(parameter.GetValue(), c.expected, 1e-12) << c.step << " " << c.value;
        if (c.step > 0) {
            EXPECT_TRUE(parameter.Member().IsSet()) << c.value;
        }
    }
}

TEST(YShapeParameterTests, SteppedTextIsTheWaveformPosition) {
    Formatter names;
    YSteppedShapeParameter parameter(YValueCell<double>(0), 0, 15, 1);
    EXPECT_EQ(parameter.NormalizedToText(1), "W15");
    EXPECT_EQ(parameter.NormalizedToText(0), "W0");
    EXPECT_EQ(parameter.NormalizedToText(0.5), "?");
}

TEST(YShapeParameterTests, CustomShapeCachesAtMost32Points) {
    std::vector<YEnvelopePoint> curve;
    // Forty points, more than the cache holds, with values that tell each index apart: point i has
    // y = i / 2.
    for (int i = 0; i < 40; ++i) curve.emplace_back(i / 40.0, i * 0.5, i);
    std::vector<const YEnvelopePoint*> pointers;
    // Pointers are taken once the curve is complete, since a growing vector moves its points and
    // would leave them dangling.
    for (const YEnvelopePoint& point : curve) pointers.push_back(&point);

    YCustomShapeCache cache;
    cache.Refresh(pointers.data(), 40);
    // Index 31 is the last one the cache keeps.
    for (int i : {0, 17, 31}) {
        EXPECT_EQ(cache.GetPoint(i).x, curve[size_t(i)].x) << i;
        EXPECT_EQ(cache.GetPoint(i).y, curve[size_t(i)].y) << i;
        EXPECT_EQ(cache.GetPoint(i).c, curve[size_t(i)].c) << i;
    }

    cache.Refresh(pointers.data(), 0); // an empty curve leaves the cache
    EXPECT_EQ(cache.GetPoint(31).y, 15.5);
    // Passes one pointer, to point 39, whose y is 19.5. It lands at index 0 because the cache
    // counts from the start of the array it is given.
    cache.Refresh(pointers.data() + 39, 1);
    EXPECT_EQ(cache.GetPoint(0).y, 19.5);
    EXPECT_EQ(cache.GetPoint(1).y, 0.5) << "only the first point replaced";
}

} // namespace YShapeParameterTestsDetail
