/*
 * Draws a small example picture for each envelope point type into a coverage mask. Draw traces
 * types 8 and 9 from fixed corner lists and the others by joining 41 samples of SampleCurve, whose
 * values are flipped because mask rows grow downwards. DrawAll fills an array whose index is the
 * type.
 */
#include "gui/graph/YCurvatureKindPictures.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kStepX = 0.023809523809523808; // the double nearest to 1/42

double Fraction(double v) {
    return v - std::floor(v);
}

// 1 - (max(0, 1 - x^p))^r
double PowerArc(double x, double p, double r) {
    // In the calls below r is 1/p to rounding, so the arc satisfies x^p + (1 - y)^p = 1: a large p
    // stays low and rises late, a p below 1 rises early.
    return 1 - std::pow(std::max(0.0, 1 - std::pow(x, p)), r);
}

} // namespace

namespace YCurvatureKindPictures {

double SampleCurve(int32_t type, int32_t j) noexcept {
    const double x = j * kStepX;
    switch (type) {
    case 0:
        return x * x;
    case 1: {
        const double square = x * x;
        return square * square;
    }
    case 2:
        return PowerArc(x, 14.879731724872837, 0.06720551273974976);
    case 3: {
        // The quadratic Bezier from (0, 0) over (1, 0.6) to (1, 1), solved for x.
        const double s = 1 - std::sqrt(1 - x);
        return s * (1.2 - 0.2 * s);
    }
    // Two halves that meet at (0.5, 0.5); the second is the first turned by 180 degrees about that
    // point.
    case 4: {
        if (x < 0.5) {
            const double u = 2 * x, c = 1 - 0.9;
            return 0.5 * (0.9 * u * u * u * u + c * u);
        }
        const double u = 2 * x - 1;
        return 0.5 + 0.5 * (-0.9 * u * u * u * u + 3.6 * u * u * u - 5.4 * u * u + 3.7 * u);
    }
    case 5:
        if (x < 0.5) return 0.5 * PowerArc(2 * x, 6.578813478960581, 0.15200309344505006);
        return 0.5 + 0.5 * PowerArc(2 * x - 1, 0.30102999566398114, 3.321928094887363);
    case 6:
    case 7:
        return ((3 * x - 4) * x + 2) * x;
    case 10:
        return Fraction(j * 0.07142857142857142);
    // Steps of 1/14 give three rising ramps over the width.
    case 11:
        // Two and a half triangle periods, from 0 at the left edge to 1 at the right; case 12 is
        // the sine with the same period.
        return 1 - std::fabs(2 * Fraction(j * 0.05952380952380952) - 1);
    case 12:
        return 0.5 + 0.5 * std::sin(j * 0.3739991254273563 - 1.5707963267948966);
    default:
        return 0;
    }
}

void Draw(YAlphaMask& mask, int32_t type) {
    mask.Create(kSize, kSize);
    mask.Fill(0);
    // The unit square's origin, where every picture starts.
    YPointF pen{3, 45};
    auto lineTo = [&](YPointF to) {
        if (std::fabs(to.x - pen.x) < 1e-10 && std::fabs(to.y - pen.y) < 1e-10) return;
        mask.AddLine(pen, to, 255);
        pen = to;
    };
    if (type == 8 || type == 9) {
        static constexpr YPointF stairs[] = {{13.5, 45},    {13.5, 31.14}, {24, 31.14}, {24, 17.28},
                                             {34.5, 17.28}, {34.5, 3},     {45, 3}};
        static constexpr YPointF pulses[] = {{3, 3},    {13.5, 3},  {13.5, 45}, {24, 45}, {24, 3},
                                             {34.5, 3}, {34.5, 45}, {45, 45},   {45, 3}};
        if (type == 8) {
            for (const YPointF& p : stairs) lineTo(p);
        } else {
            for (const YPointF& p : pulses) lineTo(p);
        }
        return;
    }
    const bool middleDot = type == 0 || type == 1 || type == 2 || type == 4 || type == 5;
    for (int32_t j = 1; j <= 41; ++j) {
        // Value 0 lands on row 45 and value 1 on row 3; step 21 is x = 0.5, column 24.
        const YPointF p{double(j + 3), SampleCurve(type, j) * -42 + 45};
        lineTo(p);
        if (j == 21 && middleDot) mask.AddCircle(YPoint{24, int32_t(p.y)}, 2, 255);
    }
    // At step 41 this curve has only reached about 0.08, so the steep last rise needs its own line
    // to the corner.
    if (type == 2) lineTo({45, 3});
    if (type == 3) mask.AddCircle(YPoint{45, 37}, 2, 255);
}

void DrawAll(std::array<YAlphaMask, kEnvelopePointTypeCount>& masks) {
    for (int32_t type = 0; type < kEnvelopePointTypeCount; ++type) Draw(masks[size_t(type)], type);
}

} // namespace YCurvatureKindPictures
