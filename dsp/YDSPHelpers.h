#pragma once

// Complex division for the equaliser response maths.
// Threads: any; plain functions on caller-owned values.

struct YComplex {
    double re = 0.0;
    double im = 0.0;
};

// a becomes a / b by Smith's method, and a is returned. Throws YException
// "Complex division by zero." for a zero or not-a-number divisor, leaving a
// unchanged.
YComplex& ComplexDivide(YComplex& a, const YComplex& b);
