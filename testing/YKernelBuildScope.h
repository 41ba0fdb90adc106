#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "kernels/YKernelDispatch.h"

// The kernel families, each with its list in its header under kernels/.
enum class YKernelFamily {
    All,
    FloatArray,
    Stereo,
    DoubleArray,
    Curve,
    IIR,
    Resample,
    ScrambleBytes,
    Waveshaper,
    Waveform,
    LogExp,
    LevelRatio,
    TextRun,
    PixelBlend
};

// The builds in the order of YKernels::Build; a build's index is int(build).
inline constexpr YKernels::Build kKernelBuilds[] = {YKernels::Build::Baseline, YKernels::Build::Avx2,
                                                    YKernels::Build::Avx512};

// "SSE2", "AVX2" or "AVX-512", for messages.
const char* KernelBuildName(YKernels::Build build);
// "SSE2", "AVX2" or "AVX512", for benchmark names.
const char* KernelBuildTag(YKernels::Build build);

// Points every kernel pointer of every family (or of one family) at the
// build that the dispatcher chooses for the level of build, following each
// list's choices, and restores the earlier pointers when destroyed; so the
// kernels that call each other through their pointers stay in that build. In
// a running test it also adds a scoped trace naming the build.
// Threads: the test's or benchmark's own thread, while no other thread runs
// kernels; the pointers are process-wide.
class YKernelBuildScope {
public:
    explicit YKernelBuildScope(YKernels::Build build, YKernelFamily family = YKernelFamily::All);
    ~YKernelBuildScope();
    YKernelBuildScope(const YKernelBuildScope&) = delete;
    YKernelBuildScope& operator=(const YKernelBuildScope&) = delete;

private:
    struct Saved {
        void (*restore)(void* pointer, void (*function)());
        void* pointer;
        void (*function)();
    };

    template <typename R, typename... A>
    void Point(YKernels::YKernelPointer<R(A...)>& pointer, YKernels::Build build, R (*baseline)(A...),
               R (*avx2)(A...), R (*avx512)(A...));
    template <typename R, typename... A> static void Restore(void* pointer, void (*function)());

    std::vector<Saved> saved;
    std::optional<testing::ScopedTrace> trace;
};

// Says once per test that this processor cannot run build, so its checks
// were skipped.
void NoteSkippedKernelBuild(YKernels::Build build);

// Runs body(build) once for each build this processor can run, inside a
// YKernelBuildScope of that build (and family). Builds it cannot run are
// skipped, with a note in the test's output; the test still passes on the
// builds it ran.
template <typename Body> void ForEachKernelBuild(Body&& body, YKernelFamily family = YKernelFamily::All) {
    for (YKernels::Build build : kKernelBuilds) {
        if (!YKernels::CanRun(build)) {
            NoteSkippedKernelBuild(build);
            continue;
        }
        const YKernelBuildScope scope(build, family);
        body(build);
    }
}

// For a benchmark: runs body() inside a YKernelBuildScope of build, or marks
// the benchmark skipped when this processor cannot run the build.
template <typename State, typename Body>
void RunInKernelBuild(State& state, YKernels::Build build, Body&& body) {
    if (!YKernels::CanRun(build)) {
        state.SkipWithError("this processor cannot run the build");
        return;
    }
    const YKernelBuildScope scope(build);
    body();
}
