#pragma once
#include <cstdint>
#include <mutex>

// The records that the biquad filters share with the IIR kernels
// (kernels/VecIIR.h), which run on them directly.

// Running state of one section for one channel: last output, last input, and
// the output and input before them. Zero means silence. The owner keeps one
// per section and channel.
struct YBiquadState {
    double y1 = 0.0, x1 = 0.0, y2 = 0.0, x2 = 0.0;
};

// History of a fourth-order section: xk = x[n-k], yk = y[n-k]. A merged pair
// keeps it in its two sections' states: the first holds y1, x1, y2, x2, the
// second y3, x3, y4, x4 in its own y1, x1, y2, x2.
struct YFourthOrderState {
    double x1 = 0.0, x2 = 0.0, x3 = 0.0, x4 = 0.0;
    double y1 = 0.0, y2 = 0.0, y3 = 0.0, y4 = 0.0;
};

// Two adjacent sections multiplied into one fourth-order section, so that a
// cascade filters the pair in one pass. Created zeroed by
// YBiquad::PrepareBlockState and owned by the pair's first section.
// Threads: the lock guards the rebuild of the block matrix only; the audio
// thread only ever tries it.
struct YFourthOrderSection {
    // y[n] = b0 x[n] + ... + b4 x[n-4] + A1 y[n-1] + ... + A4 y[n-4]
    double b0, b1, b2, b3, b4, A1, A2, A3, A4;
    // Set by VecMergeBiquads, cleared by VecFourthOrderBlockMatrix.
    uint8_t dirty;
    // Room for the 48-double block matrix at its first 32-byte boundary.
    alignas(8) unsigned char matrixArea[48 * sizeof(double) + 31];
    // The aligned start of the matrix inside matrixArea; null until built.
    double* blockMatrix;
    std::mutex lock;
};

// One second-order filter section: y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] +
// A1 y[n-1] + A2 y[n-2], the coefficients already divided by a0 and the
// feedback ones stored with the sign they are added with (A1 = -a1/a0).
// Filters lay sections out in arrays (or pointer lists) with one
// YBiquadState per section and channel. The section also keeps the values of
// its last design, so that a section whose gain alone moves can be
// recomputed cheaply (YBiquadDesign in dsp/ designs it).
// Threads: whoever changes the coefficients sets dirty and must not do so
// while a kernel runs on the section; a section list serves one thread at a
// time, since preparing it takes no lock.
class YBiquad {
public:
    // Filter type codes; 0 to 11 have the keywords that settings store
    // (10 and 11 both read "AllPass").
    enum Type : int32_t {
        kPeak = 0,
        kPeakAnalog = 1,
        kLowShelf = 2,
        kHighShelf = 3,
        kLowPass = 4,
        kHighPass = 5,
        kLowPass6 = 6,
        kHighPass6 = 7,
        kBandPass = 8,
        kNotch = 9,
        kAllPass = 10,
        kAllPass1 = 11,
        // One-pole low-pass with a fixed zero, and its complement.
        kLowPassZero = 12,
        kHighPassZero = 13,
        // One-pole low-pass through the bilinear transform, and its complement.
        kLowPassBilinear = 14,
        kHighPassBilinear = 15,
    };

    YBiquad() = default;
    // A copy takes the coefficients and mergeAllowed, never the matrix or the
    // merged section: those point into or belong to the source.
    YBiquad(const YBiquad& other) { CopyFrom(other); }
    YBiquad& operator=(const YBiquad& other) {
        if (this != &other) {
            delete merged;
            merged = nullptr;
            CopyFrom(other);
        }
        return *this;
    }
    ~YBiquad() { delete merged; }

    // Called on the first of two adjacent sections: returns their merged
    // section, merged again when either section is dirty. The first call
    // creates it and zeroes both states (either may be null), which from then
    // on hold the pair's fourth-order history.
    // Threads: the thread that runs the cascade; allocates on first use only.
    // Defined with the kernels that call it, in kernels/VecIIR.cpp.
    YFourthOrderSection* PrepareBlockState(YBiquad& second, YBiquadState* firstState,
                                           YBiquadState* secondState);

    // b0 = 1 and every other coefficient 0.
    void SetPassThrough() noexcept {
        b0 = 1.0;
        A1 = 0.0;
        b1 = 0.0;
        A2 = 0.0;
        b2 = 0.0;
        dirty = 1;
    }

    // An undesigned section passes its input unchanged.
    double b0 = 1.0, A1 = 0.0, b1 = 0.0, A2 = 0.0, b2 = 0.0;
    // Set to 1 on every coefficient change; cleared by VecBiquadBlockMatrix.
    uint8_t dirty = 1;
    // Read on a cascade's first section: non-zero lets the cascade merge pairs.
    uint8_t mergeAllowed = 0;
    // Room for the 24-double block matrix at its first 32-byte boundary.
    alignas(8) unsigned char matrixArea[24 * sizeof(double) + 31];
    // The aligned start of the matrix inside matrixArea; null until built.
    double* blockMatrix = nullptr;
    // The merged section of the pair that starts here; null until needed.
    YFourthOrderSection* merged = nullptr;

    // Values of the last design: gain in dB (two-pole designs only), corner
    // or centre frequency and sample rate in Hz, Q, the type code, and
    // cos w, alpha = sin w / (2 Q) (two-pole designs only) and w = 2 pi f / fs.
    double gain = 0.0;
    double frequency = 0.0;
    double sampleRate = 0.0;
    double q = 0.0;
    int32_t type = 0;
    double cosW = 0.0;
    double alpha = 0.0;
    double w = 0.0;

private:
    void CopyFrom(const YBiquad& other) {
        b0 = other.b0;
        A1 = other.A1;
        b1 = other.b1;
        A2 = other.A2;
        b2 = other.b2;
        mergeAllowed = other.mergeAllowed;
        gain = other.gain;
        frequency = other.frequency;
        sampleRate = other.sampleRate;
        q = other.q;
        type = other.type;
        cosW = other.cosW;
        alpha = other.alpha;
        w = other.w;
        dirty = 1;
        blockMatrix = nullptr;
    }
};

// One stereo chain of sections for VecIIRCascadeParallelStereo: its
// sections, each channel's state of each section and its two outputs.
struct YBiquadStereoChain {
    YBiquad* const* sections;
    YBiquadState* const* leftStates;
    YBiquadState* const* rightStates;
    int32_t sectionCount;
    float* leftOut;
    float* rightOut;
};
