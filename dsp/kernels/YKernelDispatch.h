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
// already dispatched keep their build; tests call builds directly instead.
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

// Defines kernel `name` whose builds are YKernels::<Build>::name, with the
// standard choice by level. The dispatcher stores the chosen build and runs it.
// Usage (in a dispatch source compiled once):
//   YKERNEL_DEFINE(VecAdd, void, (const float* a, const float* b, float* d, int n), (a, b, d, n))
#define YKERNEL_DEFINE_CHOICE(name, R, params, args, baseline, avx2, avx512)                                 \
    namespace {                                                                                              \
    R name##_Dispatch params {                                                                               \
        auto build = YKernels::ChooseBuild<R(*) params>(baseline, avx2, avx512);                             \
        name.Set(build);                                                                                     \
        return build args;                                                                                   \
    }                                                                                                        \
    }                                                                                                        \
    YKernels::YKernelPointer<R params> name(&name##_Dispatch);

#define YKERNEL_DEFINE(name, R, params, args)                                                                \
    YKERNEL_DEFINE_CHOICE(name, R, params, args, &YKernels::Sse2::name, &YKernels::Avx2::name,               \
                          &YKernels::Avx512::name)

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
