/*
 * Redirects the process-wide kernel pointers to one build and puts them back afterwards. The
 * constructor expands each chosen family's kernel list into calls of Point, which saves a
 * pointer's present function before setting the new one. The destructor walks the saved entries
 * backwards. Nothing here asks whether the processor can run the build, so callers must check
 * CanRun first, and nested scopes must end in the reverse order of their start.
 */
#include "testing/YKernelBuildScope.h"

#include <cstdio>

#include "kernels/ScrambleBytes.h"
#include "kernels/VecCurve.h"
#include "kernels/VecDoubleArray.h"
#include "kernels/VecFloatArray.h"
#include "kernels/VecIIR.h"
#include "kernels/VecLevelRatio.h"
#include "kernels/VecLogExp.h"
#include "kernels/VecPixelBlend.h"
#include "kernels/VecResample.h"
#include "kernels/VecTextRun.h"
#include "kernels/VecWaveform.h"
#include "kernels/Waveshaper.h"

using YKernels::Build;

const char* KernelBuildName(Build build) {
    switch (build) {
    case Build::Avx512:
        return "AVX-512";
    case Build::Avx2:
        return "AVX2";
    default:
        return "SSE2";
    }
}

// Differs from the message name only for AVX-512, which loses its hyphen.
const char* KernelBuildTag(Build build) {
    return build == Build::Avx512 ? "AVX512" : KernelBuildName(build);
}

void NoteSkippedKernelBuild(Build build) {
    // One note per test and build, however many loops a test runs.
    static const testing::TestInfo* noted[3] = {};
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // Each build remembers the last test that noted it, so the next test prints its own note.
    // Outside a running test the test pointer is null, which equals the initial entry, so nothing
    // is printed until some test has noted that build.
    if (noted[int(build)] == test) return;
    noted[int(build)] = test;
    std::printf("[   NOTE   ] this processor cannot run the %s build; its checks did not run\n",
                KernelBuildName(build));
}

// The signature R(A...) is deduced from the pointer and must match all three functions. It is lost
// in the saved entry, which holds untyped pointers, so the entry also carries the Restore instance
// made for the same signature. The old function has to be saved before Set overwrites it.
template <typename R, typename... A>
void YKernelBuildScope::Point(YKernels::YKernelPointer<R(A...)>& pointer, Build build, R (*baseline)(A...),
                              R (*avx2)(A...), R (*avx512)(A...)) {
    // Function pointers keep their value through a cast to another function type and back.
    saved.push_back({&Restore<R, A...>, &pointer, reinterpret_cast<void (*)()>(pointer.Get())});
    // Any build other than the two named ones falls to the baseline function.
    pointer.Set(build == Build::Avx512 ? avx512 : build == Build::Avx2 ? avx2 : baseline);
}

// Undoes both casts made in Point. This is sound only with the same R and A, which the instance
// stored beside the pointer guarantees.
template <typename R, typename... A> void YKernelBuildScope::Restore(void* pointer, void (*function)()) {
    static_cast<YKernels::YKernelPointer<R(A...)>*>(pointer)->Set(reinterpret_cast<R (*)(A...)>(function));
}

// The list entries of every family, as calls of Point.
#define YKERNEL_SCOPE_OWN(name, R, params, args)                                                             \
    Point(name, build, &YKernels::Sse2::name, &YKernels::Avx2::name, &YKernels::Avx512::name);
// For kernels whose list names the function for each level, so a level may reuse the function of
// another, for example an AVX2 one at the AVX-512 level.
#define YKERNEL_SCOPE_CHOICE(name, R, params, args, baseline, avx2, avx512)                                  \
    Point(name, build, &YKernels::baseline, &YKernels::avx2, &YKernels::avx512);
// A curve stands for two pointers: an entry Foo points both Foo and FooDouble. The empty arguments
// fill the places of the return type and parameters, which the expansion ignores.
#define YKERNEL_SCOPE_CURVE(name, Params)                                                                    \
    YKERNEL_SCOPE_OWN(name, , , )                                                                            \
    YKERNEL_SCOPE_OWN(name##Double, , , )
// Here the list gives a scope for each level rather than a function, and the kernel's name is
// appended to it: baseline::Foo and baseline::FooDouble.
#define YKERNEL_SCOPE_CURVE_CHOICE(name, Params, baseline, avx2, avx512)                                     \
    YKERNEL_SCOPE_CHOICE(name, , , , baseline::name, avx2::name, avx512::name)                               \
    YKERNEL_SCOPE_CHOICE(name##Double, , , , baseline::name##Double, avx2::name##Double, avx512::name##Double)

// The macros use the parameter name build in their expansion, so renaming it here breaks them.
// Each family's list is expanded at compile time, and the tests below choose at run time which
// expansions are executed.
YKernelBuildScope::YKernelBuildScope(Build build, YKernelFamily family) {
    const auto in = [family](YKernelFamily one) { return family == YKernelFamily::All || family == one; };
    if (in(YKernelFamily::FloatArray)) {
        YVEC_FLOAT_ARRAY_KERNELS(YKERNEL_SCOPE_OWN, YKERNEL_SCOPE_CHOICE)
    }
    if (in(YKernelFamily::Stereo)) {
        YVEC_STEREO_KERNELS(YKERNEL_SCOPE_OWN, YKERNEL_SCOPE_CHOICE)
    }
    if (in(YKernelFamily::DoubleArray)) {
        YVEC_DOUBLE_ARRAY_KERNELS(YKERNEL_SCOPE_OWN, YKERNEL_SCOPE_CHOICE)
    }
    if (in(YKernelFamily::Curve)) {
        YVEC_CURVE_KERNELS(YKERNEL_SCOPE_CURVE, YKERNEL_SCOPE_CURVE, YKERNEL_SCOPE_CURVE_CHOICE)
    }
    if (in(YKernelFamily::IIR)) {
        YVEC_IIR_KERNELS(YKERNEL_SCOPE_OWN, YKERNEL_SCOPE_CHOICE)
    }
    if (in(YKernelFamily::Resample)) {
        YVEC_RESAMPLE_KERNELS(YKERNEL_SCOPE_OWN, YKERNEL_SCOPE_CHOICE)
    }
    if (in(YKernelFamily::ScrambleBytes)) {
        YSCRAMBLE_BYTES_KERNELS(YKERNEL_SCOPE_OWN, YKERNEL_SCOPE_CHOICE)
    }
    if (in(YKernelFamily::Waveshaper)) {
        // The family's pointers are its getters; the kernels are reached through them.
        YKERNEL_SCOPE_OWN(GetWaveshaperKernel, , , )
        YKERNEL_SCOPE_OWN(GetWaveshaperRampKernel, , , )
    }
    if (in(YKernelFamily::Waveform)) {
        YVEC_WAVEFORM_KERNELS(YKERNEL_SCOPE_OWN, YKERNEL_SCOPE_CHOICE)
    }
    if (in(YKernelFamily::LogExp)) {
        YVEC_LOG_EXP_KERNELS(YKERNEL_SCOPE_OWN, YKERNEL_SCOPE_CHOICE)
    }
    if (in(YKernelFamily::LevelRatio)) {
        YVEC_LEVEL_RATIO_KERNELS(YKERNEL_SCOPE_OWN, YKERNEL_SCOPE_CHOICE)
    }
    if (in(YKernelFamily::TextRun)) {
        YVEC_TEXT_RUN_KERNELS(YKERNEL_SCOPE_OWN, YKERNEL_SCOPE_CHOICE)
    }
    if (in(YKernelFamily::PixelBlend)) {
        YVEC_PIXEL_BLEND_KERNELS(YKERNEL_SCOPE_OWN, YKERNEL_SCOPE_CHOICE)
    }
    // A scoped trace belongs to a running test. Benchmarks have none, so the optional stays empty
    // for them.
    if (testing::UnitTest::GetInstance()->current_test_info())
        trace.emplace(__FILE__, __LINE__, KernelBuildName(build));
}

YKernelBuildScope::~YKernelBuildScope() {
    // Going backwards matters when a pointer was saved more than once: the later entry holds the
    // build's function and the first one the original, which must be written last.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) it->restore(it->pointer, it->function);
}
