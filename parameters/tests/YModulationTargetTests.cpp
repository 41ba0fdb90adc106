/*
 * Checks how a modulation target turns modulator outputs into an amount and applies it to its
 * parameter. Sources in a row are combined by operation and depth, rows are summed, then the
 * target's depth and optional transformation follow, and drift is added on its own. The tests
 * compare the single-value form with the block form, because both paths have to agree. A block
 * starts with BeginBlock on the context, and UpdateBlockValues publishes the parameter's value
 * before it is read. Fixture holds the list, the context and the parameter that share this state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "parameters/YModulatorList.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YParameterModulation.h"

namespace YModulationTargetTestsDetail {

// A modulator with one output for every sample; it may claim to be constant
// over the block (then the targets ask for one value) or render the block.
struct Source : YModulator {
    // The tests change these fields between calls: value is the output in both forms, and constant
    // decides whether the block form asks for one value or for a rendered buffer.
    double value = 0;
    bool constant = false;
    bool isStatic = false;
    bool on = true;
    YString GetModulatorName() const override { return YString("Source"); }
    double GetValue(YModulationContext&, YModulatorState*, YParameter&, int32_t, bool) override {
        return value;
    }
    void RenderBlock(YModulationContext&, YModulatorState*, YParameter&, float* buffer, int32_t n) override {
        for (int32_t i = 0; i < n; ++i) buffer[i] = float(value);
    }
    bool IsConstantInBlock(YModulationContext&, YModulatorState*, int32_t) override { return constant; }
    bool IsStatic() const override { return isStatic; }
    bool IsSwitchedOn() const override { return on; }
};

constexpr int32_t kBlock = 300;

// Four sources, a context and a parameter 0..1 at value x with a modulation.
struct Fixture : YModulatorList {
    // The sources are members of the list they are added to, so they live exactly as long as the
    // fixture.
    Source sources[4];
    YModulationContext context;
    YRangedParameter parameter{YValueCell<double>(0), 0, 1, "{0.2}"};
    YParameterModulation* m = nullptr;

    explicit Fixture(double x = 0.5) {
        // The order matters: the sources join the list before Prepare receives it, and the
        // modulation has to be enabled before its target can be fetched. A depth of 1 lets the
        // combined amount through unscaled.
        for (Source& s : sources) Add(s);
        parameter.Member().SetValue(x);
        parameter.SyncCurrentValue();
        parameter.EnableModulation(*this);
        m = parameter.GetModulationTarget();
        m->Depth().SetValueAndCurrent(1);
        // A fixed seed before Prepare makes the drift draws repeatable.
        context.Seed(12345);
        context.Prepare(*this, kBlock);
        context.BeginBlock();
    }
    // Row row's source j reads modulator index with depth c.
    void Use(int32_t row, int32_t j, int32_t index, double c, int32_t op = YModulationSourceSlot::kMul) {
        // Counts only grow here, so the rows and sources of a test can be set in any order without
        // cutting off earlier ones.
        m->SetRowCount(std::max(m->GetRowCount(), row + 1));
        m->SetSourceCount(row, std::max(m->GetSourceCount(row), j + 1));
        YModulationSourceSlot& slot = m->Slot(row, j);
        slot.SetSourceIndex(index);
        slot.Amount().SetValueAndCurrent(c);
        slot.SetOperation(op);
    }
    std::vector<float> Block(int32_t n = kBlock) {
        // The buffer starts at -99, far from the amounts expected here, so a sample that is left
        // unwritten fails the comparison.
        std::vector<float> out(size_t(n), -99.0f);
        // A new block makes the modulators render again; within one block an earlier rendering
        // could be handed out although a test has changed the source since.
        context.BeginBlock();
        m->GetAmountBlock(context, out.data(), n);
        return out;
    }
    void DriftOn(double amount, double global, double speed) {
        Drift().enabled = true;
        // The list's global amount multiplies the target's own, so amounts of 0.5 and 0.4 bound
        // the drift at 0.2.
        Drift().amount = global;
        Drift().speed = speed;
        Drift().sampleRate = 48000;
        m->SetDriftAmount(amount);
    }
};

} // namespace YModulationTargetTestsDetail

using namespace YModulationTargetTestsDetail;

TEST(YModulationTargetTests, AmountsCombineRowsBySourceOperationAndDepth) {
    using S = YModulationSourceSlot;
    struct Case {
        const char* what;
        double first, firstDepth;
        bool upAndDown;
        double second, secondDepth;
        int32_t op;
        double depth, amount;
    };
    // Depth 0 leaves the running amount alone and depth 1 applies the operation in full. Half way
    // to the minimum is 0.8 + 0.5 * (0.4 - 0.8) = 0.6; add gives 0.25 + 0.5 * 0.5 = 0.5. Up and
    // down first maps a source from 0..1 to -1..1, so 0.5 becomes 0. The operation -1 marks a row
    // with a single source.
    const Case cases[] = {
        {"up and down at 0.5", 0.5, 1, true, 0, 0, -1, 1, 0},
        {"up and down at 1, depth 0.5", 1, 0.5, true, 0, 0, -1, 1, 0.5},
        {"mul depth 0 keeps", 0.6, 1, false, 0.5, 0, S::kMul, 1, 0.6},
        {"mul depth 1 multiplies", 0.6, 1, false, 0.5, 1, S::kMul, 1, 0.3},
        {"add", 0.25, 1, false, 0.5, 0.5, S::kAdd, 1, 0.5},
        {"sub", 0.25, 1, false, 0.5, 0.5, S::kSub, 1, 0.0},
        {"max depth 1 raises", 0.2, 1, false, 0.7, 1, S::kMax, 1, 0.7},
        {"max of a lower source keeps", 0.8, 1, false, 0.7, 1, S::kMax, 1, 0.8},
        {"min half way", 0.8, 1, false, 0.4, 0.5, S::kMin, 1, 0.6},
        {"depth -1 inverts", 0.3, 1, false, 0, 0, -1, -1, -0.3},
    };
    for (bool constant : {false, true}) {
        for (const Case& c : cases) {
            Fixture f;
            f.sources[0].value = c.first;
            f.sources[1].value = c.second;
            for (Source& s : f.sources) s.constant = constant;
            f.Use(0, 0, 0, c.firstDepth);
            f.m->Data().upAndDown[0] = c.upAndDown;
            if (c.op >= 0) f.Use(0, 1, 1, c.secondDepth, c.op);
            f.m->Depth().SetValueAndCurrent(c.depth);
            // The single value is computed in double, so it is held to 1e-12; the block holds
            // floats and gets 1e-6.
            EXPECT_NEAR(f.m->GetAmount(f.context, 64), c.amount, 1e-12) << c.what;
            // The block form gives the same amount on every sample, whether
            // the modulators render blocks or give one value.
            const std::vector<float> block = f.Block();
            for (int32_t i : {0, 255, 256, kBlock - 1})
                EXPECT_NEAR(block[size_t(i)], c.amount, 1e-6)
                    << c.what << " constant " << constant << " " << i;
        }
    }
}

TEST(YModulationTargetTests, MissingAndSwitchedOffSourcesAndDisabledTargets) {
    // Two rows of 0.25 and 0.5; then one thing is changed.
    struct Case {
        const char* what;
        void (*change)(Fixture&);
        double amount;
    };
    // Rows add up, 0.25 + 0.5 = 0.75. A switched-off first source silences only its own row and
    // leaves 0.25, whereas a missing one, by index -1 or beyond the list, brings the whole amount
    // to 0. The line to 0.5 halves the finished sum: 0.75 becomes 0.375.
    const Case cases[] = {
        {"both rows", [](Fixture&) {}, 0.75},
        {"first source of row 1 switched off", [](Fixture& f) { f.sources[1].on = false; }, 0.25},
        {"first source of row 1 missing", [](Fixture& f) { f.m->Slot(1, 0).SetSourceIndex(-1); }, 0.0},
        {"source beyond the list", [](Fixture& f) { f.m->Slot(1, 0).SetSourceIndex(9); }, 0.0},
        {"disabled", [](Fixture& f) { f.m->SetEnabled(false); }, 0.0},
        {"count 0", [](Fixture& f) { f.m->SetRowCount(0); }, 0.0},
        {"transformation maps the sum",
         [](Fixture& f) {
             f.m->SetOutputTransformationEnabled(true);
             f.m->OutputTransformation().SetLine(0, 0.5);
         },
         0.375},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.sources[0].value = 0.25;
        f.sources[1].value = 0.5;
        f.Use(0, 0, 0, 1);
        f.Use(1, 0, 1, 1);
        c.change(f);
        EXPECT_NEAR(f.m->GetAmount(f.context, 16), c.amount, 1e-12) << c.what;
        EXPECT_NEAR(f.Block(16)[7], c.amount, 1e-6) << c.what;
    }
}

TEST(YModulationTargetTests, ModulateWrapsClampsAndAddsHertzInTheFrequencyDomain) {
    struct Case {
        int32_t domain;
        bool circular;
        double x, amount, y;
    };
    // In domain 0 the amount is added to the position, then wrapped or clamped: 0.75 + 0.5 gives
    // 0.25 when circular and 1 when not. In domain 1 equal amounts move the position unevenly: 1
    // lifts position 0 to 0.899946 instead of 1, and -0.1 already takes 0.5 down to 0.
    const Case cases[] = {
        {0, true, 0.75, 0.5, 0.25},     {0, true, 0.25, -0.5, 0.75}, {0, false, 0.75, 0.5, 1.0},
        {0, false, 0.25, -0.5, 0.0},    {1, false, 0.0, 0.0, 0.0},   {1, false, 1.0, 0.0, 1.0},
        {1, false, 0.0, 1.0, 0.899946}, {1, false, 0.5, -0.1, 0.0},
    };
    for (const Case& c : cases) {
        Fixture f(c.x);
        // Up and down from 0.5 + a / 2 gives the amount a.
        f.sources[0].value = 0.5 + c.amount / 2;
        f.Use(0, 0, 0, 1);
        f.m->Data().upAndDown[0] = true;
        f.m->SetDomain(c.domain);
        f.m->SetCircular(c.circular);
        EXPECT_NEAR(f.m->Modulate(c.x, f.context, 1), c.y, 1e-5) << c.domain << " " << c.x << " " << c.amount;
        // The parameter reads what UpdateBlockValues published. The value has not moved since the
        // fixture synchronized it, so the ramp has no glide and its last sample equals the single
        // modulated value.
        f.parameter.UpdateBlockValues();
        EXPECT_NEAR(f.parameter.GetModulatedValue(&f.context, 1), c.y, 1e-5);
        float ramp[kBlock];
        f.context.BeginBlock();
        f.parameter.GetBlockRamp(&f.context, kBlock, ramp);
        EXPECT_NEAR(ramp[kBlock - 1], c.y, 1e-5) << c.domain << " " << c.x << " " << c.amount;
    }
}

TEST(YModulationTargetTests, BlockRampGlidesFromTheLastBlockAndReadsEqualRangesAsTheMinimum) {
    Fixture f(0.2);
    // The first update makes 0.2 the start of the ramp and the second makes 0.6 its end; with a
    // single update there would be nothing to glide from.
    f.parameter.UpdateBlockValues();
    f.parameter.SetCurrentValue(0.6);
    f.parameter.UpdateBlockValues();
    EXPECT_TRUE(f.parameter.GetBlockValues().changed);
    // Without modulation in use the ramp runs from 0.2 towards 0.6.
    float ramp[4];
    f.parameter.GetBlockRamp(&f.context, 4, ramp);
    // The step is (0.6 - 0.2) / 4 = 0.1 and the first sample is the start itself, so the four
    // samples end at 0.5 and 0.6 is left for the next block. The single value reports the end,
    // 0.6, at once.
    for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(ramp[i], 0.2 + 0.1 * i, 1e-6) << i;
    EXPECT_DOUBLE_EQ(f.parameter.GetModulatedValue(&f.context, 4), 0.6);

    // With a constant amount the ramp is lifted by it.
    f.sources[0].value = 0.25;
    f.Use(0, 0, 0, 1);
    f.parameter.SetCurrentValue(0.2);
    f.parameter.UpdateBlockValues();
    f.context.BeginBlock();
    f.parameter.GetBlockRamp(&f.context, 4, ramp);
    // The glide now runs from 0.6 back to 0.2 and every sample carries 0.25 more, which starts it
    // at 0.85.
    for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(ramp[i], 0.85 - 0.1 * i, 1e-6) << i;

    // A parameter whose range is one point never divides by zero.
    YRangedParameter point{YValueCell<double>(3), 3, 3, "{0.2}"};
    point.EnableModulation(f);
    point.GetModulationTarget()->Depth().SetValueAndCurrent(1);
    point.GetModulationTarget()->SetRowCount(1);
    point.GetModulationTarget()->Slot(0, 0).SetSourceIndex(0);
    point.UpdateBlockValues();
    // With minimum and maximum both 3 a position cannot be derived from the value, so the result
    // is the minimum, even though a source with amount 0.25 is in use.
    EXPECT_DOUBLE_EQ(point.GetModulatedValue(&f.context, 4), 3.0);
    point.GetBlockRamp(&f.context, 4, ramp);
    for (float v : ramp) EXPECT_EQ(v, 3.0f);
}

TEST(YModulationTargetTests, NonFiniteModulatorOutputsNeverReachTheValue) {
    // The list includes 1e30, which is finite but far outside the range. Both the rendered and the
    // constant path are run, since a bad number enters each at a different place.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(), 1e30}) {
        for (bool constant : {false, true}) {
            Fixture f;
            f.sources[0].value = bad;
            f.sources[0].constant = constant;
            f.Use(0, 0, 0, 1);
            f.parameter.UpdateBlockValues();
            const double one = f.parameter.GetModulatedValue(&f.context, 8);
            // Comparisons with NaN are false, so this one test catches NaN as well as values
            // outside 0..1.
            EXPECT_TRUE(one >= 0 && one <= 1) << bad;
            float ramp[8];
            f.context.BeginBlock();
            f.parameter.GetBlockRamp(&f.context, 8, ramp);
            for (float v : ramp) EXPECT_TRUE(v >= 0 && v <= 1) << bad << " " << constant;
        }
    }
}

TEST(YModulationTargetTests, DriftIsSmoothBoundedUnscaledByDepthAndKeptPerTarget) {
    Fixture f;
    f.DriftOn(0.5, 0.4, 0.75);
    f.m->Depth().SetValueAndCurrent(-1);
    // No rows are set up, yet drift alone makes the target active and no longer static.
    EXPECT_TRUE(f.m->IsActive());
    EXPECT_FALSE(f.m->IsStatic());
    YRangedParameter second{YValueCell<double>(0.5), 0, 1, "{0.2}"};
    // The second target uses the same list and context. It therefore shares the global drift
    // settings but takes a drift state of its own.
    second.EnableModulation(f);
    second.GetModulationTarget()->SetDriftAmount(0.5);

    // Count 0 with drift: the noise alone, within +-0.2, continuous across blocks.
    std::vector<float> first, other;
    const double limit = 0.5 * 0.4 + 1e-6;
    for (int32_t block = 0; block < 40; ++block) {
        f.context.BeginBlock();
        float a[kBlock], b[kBlock];
        f.m->GetAmountBlock(f.context, a, kBlock);
        second.GetModulationTarget()->GetAmountBlock(f.context, b, kBlock);
        first.insert(first.end(), a, a + kBlock);
        other.insert(other.end(), b, b + kBlock);
    }
    double largestStep = 0, moved = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_LE(std::fabs(first[i]), limit) << i;
        // The samples of all blocks lie end to end, so this step check also covers the joins
        // between blocks. The later lower bound on moved rules out a noise that passes merely by
        // standing still.
        if (i > 0) largestStep = std::max(largestStep, double(std::fabs(first[i] - first[i - 1])));
        moved = std::max(moved, double(std::fabs(first[i] - first[0])));
    }
    EXPECT_LT(largestStep, 0.01);
    EXPECT_GT(moved, 0.01);
    EXPECT_NE(first, other);
    // The value form draws uniformly within the same bounds.
    for (int32_t i = 0; i < 100; ++i) EXPECT_LE(std::fabs(f.m->GetAmount(f.context, 0)), limit);

    // A stored phase beyond 1 draws a new point at once and restarts at 0;
    // the global switch and the inhibit flag stop the drift.
    f.context.BeginBlock();
    // States are handed out in the same order in each block, so the first one taken here is the
    // one the target receives after the next BeginBlock.
    YDriftState* state = f.context.TakeDriftState();
    ASSERT_NE(state, nullptr);
    state->phase = 1.5;
    f.context.BeginBlock();
    float a[4];
    f.m->GetAmountBlock(f.context, a, 4);
    EXPECT_LT(state->phase, 0.01);
    f.Drift().inhibited = true;
    EXPECT_FALSE(f.m->IsActive());
    // With the drift stopped and no rows in use nothing can move the amount, so the target is
    // inactive and static again.
    EXPECT_TRUE(f.m->IsStatic());
}
