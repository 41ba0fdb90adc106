/*
 * Runs the crossover lane kernel of each build that ForEachKernelBuild hands over beside a scalar
 * model of the same filters. MakeLanes fills the coefficients, then the kernel and Reference work
 * on separate copies of that state, and both copies carry their filter memories from block to
 * block, so a memory lost between calls shows as a later difference. A second test feeds levels
 * and layouts the kernel must refuse and compares the whole state with a snapshot taken before the
 * call.
 */
#include "kernels/VecCrossoverLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "testing/YKernelBuildScope.h"

namespace {

using YKernels::Build;
using Run = bool (*)(YCrossoverLanes*, const YBandLaneRamps*, const float*, const float*, float* const*, int);

Run BuildOf(Build build) {
    switch (build) {
    case Build::Avx512:
        return YKernels::Avx512::VecCrossoverLanesRun;
    case Build::Avx2:
        return YKernels::Avx2::VecCrossoverLanesRun;
    default:
        return YKernels::Sse2::VecCrossoverLanesRun;
    }
}

// Stable low-pass sections of different corners on every lane, lane j with
// pass-throughs before its last 1 + j % stages stages.
YCrossoverLanes MakeLanes(int stages, int lanes) {
    YCrossoverLanes l{};
    l.stageCount = stages;
    l.laneCount = lanes;
    for (int j = 0; j < YCrossoverLanes::kLanes; ++j)
        for (int k = 0; k < stages; ++k) {
            // With 3 stages, lane 0 filters only in stage 2, lane 1 in stages 1 and 2, lane 2 in
            // all three, and lane 3 is back to stage 2.
            const bool own = k >= stages - 1 - j % stages;
            // The poles lie at radius r and angle w, and r falls from 0.9 to 0.68 at the twelfth
            // stage, so each section decays. A1 and A2 are added in the recurrence, hence the
            // negative A2.
            const double w = 0.05 + 0.04 * j + 0.01 * k, r = 0.9 - 0.02 * k;
            l.b0[k][j] = own ? 0.25 * w : 1.0;
            l.b1[k][j] = own ? 0.5 * w : 0.0;
            l.b2[k][j] = own ? 0.25 * w : 0.0;
            l.A1[k][j] = own ? 2 * r * std::cos(w) : 0.0;
            l.A2[k][j] = own ? -r * r : 0.0;
        }
    return l;
}

// The lanes one sample at a time in double, with the ramps.
void Reference(YCrossoverLanes& l, const YBandLaneRamps& r, const float* left, const float* right,
               std::vector<std::vector<float>>& outs, int count) {
    for (int i = 0; i < count; ++i) {
        double lane[YCrossoverLanes::kLanes];
        for (int j = 0; j < l.laneCount; ++j) {
            const double x = j % 2 ? right[i] : left[i];
            // A stage's past inputs are the past outputs of the stage before it, so only the first
            // stage needs x1 and x2.
            double v = x, in1 = l.x1[j], in2 = l.x2[j];
            for (int k = 0; k < l.stageCount; ++k) {
                const double y = l.b0[k][j] * v + l.b1[k][j] * in1 + l.b2[k][j] * in2 +
                                 l.A1[k][j] * l.y1[k][j] + l.A2[k][j] * l.y2[k][j];
                // Take the old outputs before the shift below overwrites them; the next stage
                // reads them as its past inputs.
                in1 = l.y1[k][j];
                in2 = l.y2[k][j];
                l.y2[k][j] = l.y1[k][j];
                l.y1[k][j] = y;
                v = y;
            }
            l.x2[j] = l.x1[j];
            l.x1[j] = x;
            // The gain follows the filters and never enters their memories. Since i restarts at 0
            // in each block, the ramp is relative to the block.
            lane[j] = double(float(v) * (r.gain[j] + float(i) * r.gainStep[j]));
        }
        for (int j = 0; j < l.laneCount; ++j) {
            // A positive q keeps 1 - q of the lane, a negative one adds -q of the partner j ^ 1.
            // With 0.6 on lane 0 and -0.6 on lane 1, lane 0 keeps 0.4 of itself and lane 1 gains
            // 0.6 of lane 0.
            const double q = r.panned ? r.pan[j] + i * r.panStep[j] : 0.0;
            outs[size_t(j)].push_back(
                float((1 - std::max(q, 0.0)) * lane[j] + std::max(-q, 0.0) * lane[j ^ 1]));
        }
    }
}

} // namespace

TEST(VecCrossoverLanesTests, LanesFollowTheirSectionsRampsAndPanoramaAcrossBlocks) {
    struct Case {
        int stages, lanes;
        bool panned;
    };
    const Case cases[] = {{1, 2, false}, {3, 8, false}, {4, 8, false}, {6, 8, false}, {6, 8, true}, {4, 6, true}, {12, 4, false}};
    ForEachKernelBuild([&](Build build) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.stages * 100 + c.lanes * 10 + c.panned);
            std::mt19937 random(7);
            std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
            YCrossoverLanes lanes = MakeLanes(c.stages, c.lanes), reference = lanes;
            std::vector<std::vector<float>> got(8), want(8);
            int at = 0;
            // Blocks across the chunk length, one sample and a chunk's remainder.
            for (int count : {1, 64, 37, 130, 3}) {
                std::vector<float> left(static_cast<size_t>(count)), right(static_cast<size_t>(count));
                for (int i = 0; i < count; ++i)
                    left[size_t(i)] = sample(random), right[size_t(i)] = sample(random);
                YBandLaneRamps ramps{};
                ramps.panned = c.panned;
                for (int j = 0; j < c.lanes; ++j) {
                    ramps.gain[j] = 0.5f + 0.1f * float(j);
                    ramps.gainStep[j] = j % 3 ? 0.001f : 0.0f;
                    // Pairs start at 0.6, 0.3, 0 and -0.3 with opposite signs inside a pair, so
                    // signal moves in both directions.
                    const double p = 0.6 - 0.3 * (j / 2);
                    ramps.pan[j] = j % 2 ? -p : p;
                    ramps.panStep[j] = j % 2 ? 0.002 : -0.002;
                }
                std::vector<std::vector<float>> out(8, std::vector<float>(size_t(count), -9.0f));
                float* outs[8] = {};
                for (int j = 0; j < c.lanes; ++j) outs[j] = out[size_t(j)].data();
                ASSERT_TRUE(BuildOf(build)(&lanes, &ramps, left.data(), right.data(), outs, count));
                for (int j = 0; j < c.lanes; ++j)
                    got[size_t(j)].insert(got[size_t(j)].end(), out[size_t(j)].begin(), out[size_t(j)].end());
                Reference(reference, ramps, left.data(), right.data(), want, count);
                at += count;
            }
            for (int j = 0; j < c.lanes; ++j)
                for (int i = 0; i < at; ++i)
                    ASSERT_NEAR(got[size_t(j)][size_t(i)], want[size_t(j)][size_t(i)], 1e-6)
                        << j << " at " << i;
            // The memories feed the next block, so they are held to a tighter bound than the float
            // outputs.
            for (int k = 0; k < c.stages; ++k)
                for (int j = 0; j < c.lanes; ++j) EXPECT_NEAR(lanes.y1[k][j], reference.y1[k][j], 1e-9);
        }
    });
}

TEST(VecCrossoverLanesTests, ValuesPastTheLimitAndBadLayoutsAreRefusedWithMemoriesKept) {
    ForEachKernelBuild([&](Build build) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        struct Case {
            float level;
            int stages, lanes;
        };
        for (const Case& c : {Case{nan, 6, 8}, Case{1e6f, 2, 4}, Case{0.5f, 13, 8}, Case{0.5f, 2, 9}}) {
            // Coefficients are built for at most 12 stages; the counts are set afterwards, so 13
            // stages or 9 lanes exist only as counts.
            YCrossoverLanes lanes = MakeLanes(std::min(c.stages, 12), 8);
            lanes.stageCount = c.stages;
            lanes.laneCount = c.lanes;
            // 1e6 passes the pass-throughs and first stage of lane 0 unchanged.
            lanes.b0[0][0] = 1.0;
            // With a nonzero memory, a kernel that clears its state before refusing fails the
            // comparison.
            lanes.y1[0][0] = 0.25;
            const YCrossoverLanes before = lanes;
            std::vector<float> in(16, c.level);
            std::vector<float> out(16);
            float* outs[8] = {out.data()};
            YBandLaneRamps ramps{};
            EXPECT_FALSE(BuildOf(build)(&lanes, &ramps, in.data(), in.data(), outs, 16));
            EXPECT_EQ(std::memcmp(&lanes, &before, sizeof lanes), 0);
        }
    });
}
