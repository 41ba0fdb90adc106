#pragma once
#include <cstdint>

#include "kernels/YBiquad.h"

// Designs biquad sections and answers their frequency response. The section
// record and the kernels that run it live in kernels/; the design maths
// needs the core library, so it lives here.
// Threads: the section owner's set-up or edit path; never while a kernel runs
// on the section.
class YBiquadDesign {
public:
    // Designs the section: gain in dB, frequency and sample rate in Hz. A
    // frequency or sample rate that is not finite and above 0, a two-pole
    // design with such a Q, or a gain that is not finite gives a section that
    // passes its input unchanged. Throws YException "Invalid filter type."
    // (code 2) for a code outside 0..15, after storing the values.
    static void Design(YBiquad& section, int32_t type, double gain, double frequency, double sampleRate,
                       double q);
    // Recomputes a two-pole design (codes 0 to 5 and 8 to 10) for the gain
    // factor a = 10^(gain / 40) from the stored type, Q, w, cos w and alpha;
    // stores neither a nor a gain. Throws "Invalid filter type." for the
    // other codes, with the coefficients kept. A factor that is not finite
    // and above 0 gives the pass-through section.
    static void UpdateCoefficients(YBiquad& section, double a);
    // The complex response at the normalized angular frequency omega
    // (2 pi f / fs): real and imaginary part.
    static void Response(const YBiquad& section, double omega, double& re, double& im) noexcept;
    // |H| at the normalized angular frequency omega.
    static double Magnitude(const YBiquad& section, double omega) noexcept;
};
