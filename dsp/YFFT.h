#pragma once
#include <cstdint>

// One real FFT size over FFTW single-precision plans, in the packed layout the
// DSP blocks share: element 0 is the value at 0 Hz, element 1 the value at
// N/2, elements 2k and 2k + 1 the real and imaginary parts of bin k for
// k = 1 .. N/2 - 1. The forward transform is unscaled; the inverse divides by
// N only when normalizeInverse is set. Arrays may be any float arrays of N
// elements, the same array for input and output included.
// A size is planned once per process, under one process-wide lock (FFTW's
// planner is not re-entrant), and its plans are shared by every object of
// that size and kept.
// Threads: SetSize and the destructor allocate and free (SetSize plans a new
// size), so they belong to the set-up path; Forward and Inverse run on the
// audio thread without allocating, locking or throwing, one caller per
// object at a time.
class YFFT {
public:
    YFFT() noexcept = default;
    YFFT(const YFFT&) = delete;
    YFFT& operator=(const YFFT&) = delete;
    ~YFFT();

    // Plans for size n (a size that is not a power of two counts as the power
    // of two of its order; below 2 nothing is planned and the transforms do
    // nothing) and makes the work buffers. The current size does nothing.
    void SetSize(int32_t n);
    // Sets normalizeInverse; takes effect at once.
    void SetNormalizeInverse(bool normalize) noexcept { normalizeInverse = normalize; }
    // Releases the plans and buffers; the size becomes 0.
    void Release() noexcept;

    // In-place capable forward transform of N samples into the packed layout.
    void Forward(const float* input, float* output) noexcept;
    // Inverse of the packed layout back into N samples.
    void Inverse(const float* input, float* output) noexcept;

    int32_t Size() const noexcept { return size; }
    int32_t Order() const noexcept { return order; }

    bool normalizeInverse = true;
    // What users of the inverse multiply its result by when it differs from 1
    // by 1e-10 or more.
    float outputScale = 1.0f;

private:
    int32_t size = 0;
    int32_t order = 0;
    // The size last asked for, so that asking again for a size that is not a
    // power of two plans nothing.
    int32_t requestedSize = 0;
    void* forwardPlan = nullptr;
    void* inversePlan = nullptr;
    // N + 2 floats: the half spectrum of N/2 + 1 complex values.
    float* spectrum = nullptr;
    // N floats for caller arrays whose alignment the plans cannot take.
    float* staging = nullptr;
    int32_t planAlignment = 0;
};

// x *= y for two spectra of n floats in the packed layout above: elements 0
// and 1 are real, then re, im pairs. No allocation; any thread.
void MultiplyPacked(float* x, const float* y, int32_t n) noexcept;
