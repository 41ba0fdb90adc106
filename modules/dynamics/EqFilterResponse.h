#pragma once
#include "dsp/YDSPHelpers.h"
#include "kernels/YBiquad.h"

class EqBandFilter;

// Frequency responses of designed equaliser sections, for the slope
// correction of the designs and for the curve display. Divisions go through
// ComplexDivide, so a vanishing denominator throws "Complex division by zero.".
// Threads: any; the caller keeps the filter from changing meanwhile.

// z^-1 and z^-2 on the unit circle at frequency (Hz) for the sample rate.
void EqFilterEvaluationPoint(double frequency, double sampleRate, YComplex& z1, YComplex& z2);
// (b0 + b1 z1 + b2 z2) / (1 - c1 z1 - c2 z2).
YComplex EqSectionResponse(const YBiquad& section, const YComplex& z1, const YComplex& z2);
// |product of the filter's section responses|; 1 without sections.
double EqFilterMagnitude(const EqBandFilter& filter, const YComplex& z1, const YComplex& z2);
// 20 log10 of that magnitude at frequency (Hz).
double EqFilterResponseDb(const EqBandFilter& filter, double frequency, double sampleRate);
