#include "dsp/YFFT.h"

#include <fftw3.h>

#include <bit>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// FFTW's planner keeps process-wide tables; every plan is made under this.
std::mutex& PlannerLock() {
    static std::mutex lock;
    return lock;
}

// Plans by FFTW's estimate, never by measuring: a measured plan is the
// algorithm that timed best on a busy or an idle machine, so two processes
// (two bounces of one mix) could transform one size differently and round
// differently. Estimated plans ran within 5 % of measured ones from 256 to
// 8192 points here, and plan in 1.3 to 4 ms instead of 110 to 200 ms.
constexpr unsigned kPlanningRigour = FFTW_ESTIMATE;

// The two plans of one size, planned once per process, here: every object of
// it executes these on its own arrays (FFTW's new-array execution, which any
// thread may run), so objects of a size that come and go, or many instances,
// share the plans' tables and never plan again.
struct SizePlans {
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
    int32_t alignment = 0;
};

// Under PlannerLock; throws std::bad_alloc when FFTW cannot plan the size.
const SizePlans& PlansFor(int32_t order) {
    // Never destroyed: plans outlive every object, and the process ends with them.
    static SizePlans* plans = new SizePlans[32];
    SizePlans& p = plans[order];
    if (p.forward != nullptr) return p;
    const int32_t length = int32_t(1) << order;
    // Planning may write into the arrays: planning ones, not an object's.
    float* real = fftwf_alloc_real(std::size_t(length));
    fftwf_complex* complex = fftwf_alloc_complex(std::size_t(length / 2 + 1));
    fftwf_plan forward = nullptr, inverse = nullptr;
    if (real != nullptr && complex != nullptr) {
        forward = fftwf_plan_dft_r2c_1d(length, real, complex, kPlanningRigour);
        inverse = fftwf_plan_dft_c2r_1d(length, complex, real, kPlanningRigour);
    }
    const int32_t alignment = real != nullptr ? fftwf_alignment_of(real) : 0;
    fftwf_free(real);
    fftwf_free(complex);
    if (forward == nullptr || inverse == nullptr) {
        if (forward != nullptr) fftwf_destroy_plan(forward);
        if (inverse != nullptr) fftwf_destroy_plan(inverse);
        throw std::bad_alloc();
    }
    p.inverse = inverse;
    p.alignment = alignment;
    p.forward = forward;
    return p;
}

} // namespace

YFFT::~YFFT() {
    Release();
}

void YFFT::Release() noexcept {
    forwardPlan = nullptr;
    inversePlan = nullptr;
    fftwf_free(spectrum);
    fftwf_free(staging);
    spectrum = nullptr;
    staging = nullptr;
    size = 0;
    order = 0;
    requestedSize = 0;
}

void YFFT::SetSize(int32_t n) {
    if (n == requestedSize || n == size) return;
    Release();
    if (n < 2) {
        requestedSize = n;
        return;
    }
    const int32_t newOrder = int32_t(std::bit_width(uint32_t(n))) - 1;
    const int32_t length = int32_t(1) << newOrder;
    float* newSpectrum = fftwf_alloc_real(std::size_t(length) + 2);
    float* newStaging = fftwf_alloc_real(std::size_t(length));
    if (newSpectrum == nullptr || newStaging == nullptr) {
        fftwf_free(newSpectrum);
        fftwf_free(newStaging);
        throw std::bad_alloc();
    }
    const SizePlans* plans = nullptr;
    try {
        std::lock_guard<std::mutex> guard(PlannerLock());
        plans = &PlansFor(newOrder);
    } catch (...) {
        fftwf_free(newSpectrum);
        fftwf_free(newStaging);
        throw;
    }
    forwardPlan = plans->forward;
    inversePlan = plans->inverse;
    spectrum = newSpectrum;
    staging = newStaging;
    // The object's arrays come from FFTW's allocator, as the planning ones did.
    planAlignment = plans->alignment;
    order = newOrder;
    size = length;
    requestedSize = n;
}

void YFFT::Forward(const float* input, float* output) noexcept {
    const int32_t n = size;
    if (n < 2) return;
    float* source = const_cast<float*>(input);
    if (fftwf_alignment_of(source) != planAlignment) {
        std::memcpy(staging, input, std::size_t(n) * sizeof(float));
        source = staging;
    }
    fftwf_execute_dft_r2c(static_cast<fftwf_plan>(forwardPlan), source,
                          reinterpret_cast<fftwf_complex*>(spectrum));
    output[0] = spectrum[0];
    output[1] = spectrum[n];
    if (n > 2) std::memcpy(output + 2, spectrum + 2, std::size_t(n - 2) * sizeof(float));
}

void YFFT::Inverse(const float* input, float* output) noexcept {
    const int32_t n = size;
    if (n < 2) return;
    const float nyquist = input[1];
    if (normalizeInverse) {
        const float scale = 1.0f / float(n);
        spectrum[0] = input[0] * scale;
        for (int32_t i = 2; i < n; ++i) spectrum[i] = input[i] * scale;
        spectrum[n] = nyquist * scale;
    } else {
        spectrum[0] = input[0];
        if (n > 2) std::memcpy(spectrum + 2, input + 2, std::size_t(n - 2) * sizeof(float));
        spectrum[n] = nyquist;
    }
    spectrum[1] = 0.0f;
    spectrum[n + 1] = 0.0f;
    auto* complex = reinterpret_cast<fftwf_complex*>(spectrum);
    if (fftwf_alignment_of(output) != planAlignment) {
        fftwf_execute_dft_c2r(static_cast<fftwf_plan>(inversePlan), complex, staging);
        std::memcpy(output, staging, std::size_t(n) * sizeof(float));
    } else {
        fftwf_execute_dft_c2r(static_cast<fftwf_plan>(inversePlan), complex, output);
    }
}

void MultiplyPacked(float* x, const float* y, int32_t n) noexcept {
    x[0] *= y[0];
    x[1] *= y[1];
    for (int32_t k = 2; k < n; k += 2) {
        const float re = x[k] * y[k] - x[k + 1] * y[k + 1];
        const float im = x[k] * y[k + 1] + x[k + 1] * y[k];
        x[k] = re;
        x[k + 1] = im;
    }
}
