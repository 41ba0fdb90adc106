/*
 * Checks how a modulator list finds its sources by name and how it renders them through a context.
 * A rendering is kept until the next BeginBlock, so several targets can read one source without
 * running it again. The context also owns a pool of drift states that is filled by Prepare and
 * dealt out again from the start in every block. Both depend on the order Prepare, BeginBlock,
 * then use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parameters/YModulatorList.h"
#include "parameters/YParameterKinds.h"

namespace YModulatorListTestsDetail {

// Counts its renders and writes its render number into every sample.
struct CountingModulator : YModulator {
    // The buffer carries the render number, so a test can tell a kept rendering from a new one by
    // its samples.
    YString name;
    bool perRequest = false;
    int32_t renders = 0;
    explicit CountingModulator(const char* text) : name(YString::FromUtf8(text)) {}
    YString GetModulatorName() const override { return name; }
    double GetValue(YModulationContext&, YModulatorState*, YParameter&, int32_t, bool) override {
        return 0.5;
    }
    void RenderBlock(YModulationContext&, YModulatorState*, YParameter&, float* buffer, int32_t n) override {
        ++renders;
        for (int32_t i = 0; i < n; ++i) buffer[i] = float(renders);
    }
    bool RendersPerRequest() const override { return perRequest; }
};

struct List : YModulatorList {
    CountingModulator lfo{"LFO 1"}, env{"Env 1"}, velocity{"Velocity"};
    List() {
        Add(lfo);
        Add(env);
        Add(velocity);
    }
};

} // namespace YModulatorListTestsDetail

using namespace YModulatorListTestsDetail;

TEST(YModulatorListTests, FindSourceMatchesNamesAndRetriesWithoutTheNotePrefix) {
    List list;
    struct Case {
        const char* name;
        int32_t index;
    } cases[] = {
        {"LFO 1", 0},      {"env 1", 1},         {"Note velocity", 2}, {"NOTE velocity", 2},
        {"Note Env 1", 1}, {"Note nothing", -1}, {"Note ", -1},        {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(list.FindSource(YString::FromUtf8(c.name)), c.index) << c.name;
    EXPECT_EQ(list.GetSourceName(1).ToUtf8(), "Env 1");
    // An index past the last source yields an empty name instead of failing.
    EXPECT_TRUE(list.GetSourceName(3).IsEmpty());
}

TEST(YModulatorListTests, RenderModulatorRendersOncePerBlockUnlessAskedPerRequest) {
    List list;
    list.velocity.perRequest = true;
    YRangedParameter parameter;
    YModulationContext context;
    context.Prepare(list, 64);
    context.BeginBlock();
    const float* first = list.RenderModulator(context, parameter, 0, 16);
    const float* again = list.RenderModulator(context, parameter, 0, 16);
    ASSERT_NE(first, nullptr);
    // The same pointer comes back for the second request, so callers share one buffer and the
    // modulator ran once.
    EXPECT_EQ(first, again);
    EXPECT_EQ(list.lfo.renders, 1);
    list.RenderModulator(context, parameter, 2, 16);
    list.RenderModulator(context, parameter, 2, 16);
    EXPECT_EQ(list.velocity.renders, 2);
    context.BeginBlock();
    // The new block drops the kept rendering, and the second run writes 2 into the samples.
    EXPECT_EQ(list.RenderModulator(context, parameter, 0, 16)[15], 2.0f);

    // Off in the context: zeros, no render; beyond the prepared block or the list: nothing.
    context.SetActive(1, false);
    const float* silent = list.RenderModulator(context, parameter, 1, 8);
    ASSERT_NE(silent, nullptr);
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(silent[i], 0.0f);
    EXPECT_EQ(list.env.renders, 0);
    // A length of 65 is refused because Prepare made room for 64 samples.
    EXPECT_EQ(list.RenderModulator(context, parameter, 0, 65), nullptr);
    EXPECT_EQ(list.RenderModulator(context, parameter, 3, 8), nullptr);
}

TEST(YModulatorListTests, DriftStatesAreHandedOutInOrderEveryBlockUpToThePreparedPool) {
    List list;
    YModulationContext context;
    context.Seed(7);
    context.Prepare(list, 32, 2);
    context.BeginBlock();
    YDriftState* a = context.TakeDriftState();
    YDriftState* b = context.TakeDriftState();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // The points are already drawn when a state is first taken, uniformly from 0 up to but not
    // including 1.
    for (float p : a->p) EXPECT_TRUE(p >= 0 && p < 1);
    // The pool was prepared for two states, so a third request gets null and callers have to check
    // for it.
    EXPECT_EQ(context.TakeDriftState(), nullptr);
    a->phase = 0.25;
    context.BeginBlock();
    EXPECT_EQ(context.TakeDriftState(), a);
    // BeginBlock only rewinds the handing out; the contents stay, which is what keeps a drift
    // continuous from block to block.
    EXPECT_EQ(a->phase, 0.25);

    // Two contexts seeded alike draw alike.
    YModulationContext other;
    other.Seed(7);
    other.Prepare(list, 32, 1);
    other.BeginBlock();
    // The pools differ in size, 1 against 2, and the first state still matches, so its draws do
    // not depend on how many states follow.
    EXPECT_EQ(other.TakeDriftState()->p[3], a->p[3]);
}
