#pragma once
#include <atomic>

// Every vector kernel is written once and compiled three times, into the
// namespaces YKernels::Sse2, YKernels::Avx2 and YKernels::Avx512. Callers
// reach a kernel only through its process-wide YKernelPointer, which starts
// at the kernel's dispatcher; the first call picks the build that suits this
// processor, stores it and runs it.
// Threads: any thread may call any kernel; dispatch takes no lock (two first
// callers may both dispatch, and both store a valid build).

// Processor level 0 to 9, detected on the first call and cached.
int GetCPULevel();

namespace YKernels {

enum class Build { Baseline, Avx2, Avx512 };

// The build the dispatcher chooses for a level: above 8 AVX-512, 8 AVX2,
// anything lower the SSE2 baseline.
Build BuildForLevel(int level);

// True when this processor and its operating system can run the build;
// tests use it to skip builds the machine cannot execute.
bool CanRun(Build build);

// Test-only: replaces the cached level (-1 detects again). Kernels that
// already dispatched keep their build; tests call builds directly or point
// the kernels at one build from the lists below instead.
void SetCPULevelForTesting(int level);

template <typename Signature> class YKernelPointer;

// One kernel's pointer. Relaxed atomics are enough: every build computes the
// same function, so a caller may see any of the stores.
template <typename R, typename... A> class YKernelPointer<R(A...)> {
public:
    using Function = R (*)(A...);

    constexpr explicit YKernelPointer(Function dispatcher) : function(dispatcher) {}
    YKernelPointer(const YKernelPointer&) = delete;
    YKernelPointer& operator=(const YKernelPointer&) = delete;

    R operator()(A... args) const { return function.load(std::memory_order_relaxed)(args...); }
    Function Get() const { return function.load(std::memory_order_relaxed); }
    void Set(Function build) { function.store(build, std::memory_order_relaxed); }

private:
    std::atomic<Function> function;
};

// Picks one of three builds by the processor level.
template <typename F> F ChooseBuild(F baseline, F avx2, F avx512) {
    switch (BuildForLevel(GetCPULevel())) {
    case Build::Avx512:
        return avx512;
    case Build::Avx2:
        return avx2;
    default:
        return baseline;
    }
}

} // namespace YKernels

// Kernel lists: each family's header lists its kernels in pointer order as
// LIST(X, C), with X(name, R, params, args) for a kernel that runs its own
// build at each level and C(name, R, params, args, baseline, avx2, avx512) for
// one whose dispatch deliberately runs another build at some level (one it has
// no build of its own for, or a twin that computes the same); the last three
// name, inside YKernels, the builds the SSE2, AVX2 and AVX-512 levels run. The
// dispatch source defines the pointers from the list, and tests and benchmarks
// point them at one build from it.

// Defines kernel `name` whose dispatcher runs the builds given for each level
// (inside YKernels), stores the chosen one and runs it.
// Usage (in a dispatch source compiled once):
//   YKERNEL_DEFINE_CHOICE(VecAdd, void, (const float* a, float* d, int n), (a, d, n),
//                         Sse2::VecAdd, Avx2::VecAdd, Avx2::VecAdd)
#define YKERNEL_DEFINE_CHOICE(name, R, params, args, baseline, avx2, avx512)                                 \
    namespace {                                                                                              \
    R name##_Dispatch params {                                                                               \
        auto build =                                                                                         \
            YKernels::ChooseBuild<R(*) params>(&YKernels::baseline, &YKernels::avx2, &YKernels::avx512);     \
        name.Set(build);                                                                                     \
        return build args;                                                                                   \
    }                                                                                                        \
    }                                                                                                        \
    YKernels::YKernelPointer<R params> name(&name##_Dispatch);

// Defines kernel `name` with the standard choice: its own build of each level.
#define YKERNEL_DEFINE(name, R, params, args)                                                                \
    YKERNEL_DEFINE_CHOICE(name, R, params, args, Sse2::name, Avx2::name, Avx512::name)

// Declares kernel `name` for callers.
#define YKERNEL_DECLARE(name, R, params) extern YKernels::YKernelPointer<R params> name;

// Declares the three builds of `name` (for dispatch sources and tests).
#define YKERNEL_DECLARE_BUILDS(name, R, params)                                                              \
    namespace YKernels::Sse2 {                                                                               \
    R name params;                                                                                           \
    }                                                                                                        \
    namespace YKernels::Avx2 {                                                                               \
    R name params;                                                                                           \
    }                                                                                                        \
    namespace YKernels::Avx512 {                                                                             \
    R name params;                                                                                           \
    }
