/*
 * Checks that a YKernelBuildScope points the kernels at the build it is given for as long as it
 * lives, then puts the earlier pointers back. The tests compare the function addresses that Get
 * returns, so they see which build is selected without looking at results. The scope's choice is
 * also held against the dispatcher's own for this processor, and ForEachKernelBuild against the
 * list of builds that can run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kernels/ScrambleBytes.h"
#include "kernels/VecCurve.h"
#include "kernels/VecDoubleArray.h"
#include "kernels/VecFloatArray.h"
#include "kernels/VecIIR.h"
#include "kernels/VecResample.h"
#include "testing/YKernelBuildScope.h"

namespace YKernelBuildScopeTestsDetail {

using YKernels::Build;

// Lets the kernels that choose another build for some level dispatch, with
// counts of zero where they take one.
void DispatchChoosingKernels() {
    uint8_t byte = 0, key = kScrambleInitialKey;
    ScrambleBytes(&byte, 0, key);
    int64_t position = 0;
    int valid = 0;
    VecIndexRamp(&position, 0, 0, 1, 1, &valid);
    float sample = 0;
    VecMultiplyAddB(&sample, &sample, 0, 1);
    const CurveLinearParams linear{1, 0, 1};
    VecCurveLinearArray(&linear, &sample, &sample, 0);
    // This kernel takes no count, so it really computes, on a section that is then thrown away.
    YBiquad section;
    VecBiquadBlockMatrix(&section);
}

} // namespace YKernelBuildScopeTestsDetail

using namespace YKernelBuildScopeTestsDetail;

// Only the pointers change: no kernel runs, so every build may be named here.
TEST(YKernelBuildScopeTests, PointsEveryFamilyAtTheBuildOfTheLevelAndRestores) {
    // One kernel with a plain choice and two with special ones, saved before any scope exists and
    // compared again once all three have ended.
    const auto add = VecAdd.Get();
    const auto matrix = VecBiquadBlockMatrix.Get();
    const auto scramble = ScrambleBytes.Get();
    {
        const YKernelBuildScope scope(Build::Avx512);
        EXPECT_EQ(VecAdd.Get(), &YKernels::Avx512::VecAdd);
        EXPECT_EQ(VecStereoMix.Get(), &YKernels::Avx512::VecStereoMix);
        EXPECT_EQ(VecCubeDouble.Get(), &YKernels::Avx512::VecCubeDouble);
        EXPECT_EQ(VecCurveSineRampDouble.Get(), &YKernels::Avx512::VecCurveSineRampDouble);
        EXPECT_EQ(VecResampleRead.Get(), &YKernels::Avx512::VecResampleRead);
        EXPECT_EQ(VecIIRCascade.Get(), &YKernels::Avx512::VecIIRCascade);
        // Where the dispatch chooses another build for the level, so does the scope.
        EXPECT_EQ(VecBiquadBlockMatrix.Get(), &YKernels::Avx2::VecBiquadBlockMatrix);
        EXPECT_EQ(VecCurveLinearArrayDouble.Get(), &YKernels::Avx2::VecCurveLinearArrayDouble);
        // Two kernels share one function at this level: VecMultiplyAddB is pointed at
        // VecMultiplyAdd. Only the baseline scope below expects a VecMultiplyAddB of its own.
        EXPECT_EQ(VecMultiplyAddB.Get(), &YKernels::Avx512::VecMultiplyAdd);
        EXPECT_EQ(ScrambleBytes.Get(), &YKernels::Sse2::ScrambleBytes);
        EXPECT_EQ(VecIndexRamp.Get(), &YKernels::Sse2::VecIndexRamp);
    }
    {
        const YKernelBuildScope scope(Build::Avx2);
        EXPECT_EQ(VecAdd.Get(), &YKernels::Avx2::VecAdd);
        EXPECT_EQ(VecMultiplyAddB.Get(), &YKernels::Avx2::VecMultiplyAdd);
        // The choice does not simply follow the level: ScrambleBytes has its AVX2 build here, yet
        // falls back to the SSE2 one in the AVX-512 scope above.
        EXPECT_EQ(ScrambleBytes.Get(), &YKernels::Avx2::ScrambleBytes);
    }
    {
        const YKernelBuildScope scope(Build::Baseline);
        EXPECT_EQ(VecAdd.Get(), &YKernels::Sse2::VecAdd);
        EXPECT_EQ(VecMultiplyAddB.Get(), &YKernels::Sse2::VecMultiplyAddB);
        EXPECT_EQ(VecCurveLinearArray.Get(), &YKernels::Sse2::VecCurveLinearArray);
    }
    // Each scope ended with its block before the next began, so these must be the pointers saved
    // at the start.
    EXPECT_EQ(VecAdd.Get(), add);
    EXPECT_EQ(VecBiquadBlockMatrix.Get(), matrix);
    EXPECT_EQ(ScrambleBytes.Get(), scramble);
}

TEST(YKernelBuildScopeTests, AFamilyScopeLeavesTheOtherFamiliesAlone) {
    const auto add = VecAdd.Get();
    // With a family given, only that family's pointers may move: VecBiquadStage goes to the
    // baseline, while VecAdd keeps whatever it had.
    const YKernelBuildScope scope(Build::Baseline, YKernelFamily::IIR);
    EXPECT_EQ(VecBiquadStage.Get(), &YKernels::Sse2::VecBiquadStage);
    EXPECT_EQ(VecAdd.Get(), add);
}

TEST(YKernelBuildScopeTests, TheScopeOfThisProcessorsLevelMatchesTheDispatcher) {
    // Must come before the pointers are saved: the calls make the dispatcher choose, so the values
    // kept below are its choices and not the state before a first call.
    DispatchChoosingKernels();
    const auto scramble = ScrambleBytes.Get();
    const auto ramp = VecIndexRamp.Get();
    const auto multiplyAdd = VecMultiplyAddB.Get();
    const auto linear = VecCurveLinearArray.Get();
    const auto matrix = VecBiquadBlockMatrix.Get();
    // The scope gets the build that belongs to this processor's level, so for these five kernels,
    // where level and build can differ, it must change nothing.
    const YKernelBuildScope scope(YKernels::BuildForLevel(GetCPULevel()));
    EXPECT_EQ(ScrambleBytes.Get(), scramble);
    EXPECT_EQ(VecIndexRamp.Get(), ramp);
    EXPECT_EQ(VecMultiplyAddB.Get(), multiplyAdd);
    EXPECT_EQ(VecCurveLinearArray.Get(), linear);
    EXPECT_EQ(VecBiquadBlockMatrix.Get(), matrix);
}

TEST(YKernelBuildScopeTests, ForEachKernelBuildRunsTheRunnableBuildsInOrderInTheirScope) {
    // Comparing whole vectors catches a build that is skipped, repeated or out of order. On a
    // processor without AVX-512, for instance, Avx512 must be missing from both.
    std::vector<Build> ran, expected;
    for (Build build : kKernelBuilds)
        if (YKernels::CanRun(build)) expected.push_back(build);
    ForEachKernelBuild([&](Build build) {
        ran.push_back(build);
        // Checked inside the callback, because the build's scope is in force only while it runs.
        // Any build other than the two AVX ones counts as the SSE2 baseline.
        EXPECT_EQ(VecNegate.Get(), build == Build::Avx512 ? &YKernels::Avx512::VecNegate
                                   : build == Build::Avx2 ? &YKernels::Avx2::VecNegate
                                                          : &YKernels::Sse2::VecNegate);
    });
    EXPECT_EQ(ran, expected);
}
