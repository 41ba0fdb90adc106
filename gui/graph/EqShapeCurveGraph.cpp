/*
 * Computes and draws an equaliser's magnitude response from biquad coefficients. Paint calls Copy
 * first, which fills the member arrays and the sample rate, then asks GetResponseDb for one value
 * per pixel column and hands the resulting polyline to the drawer as a fill and an outline.
 * GetResponseDb depends on the last Copy for its data, and the axis limits Paint clamps to come
 * from Refresh.
 */
#include "gui/graph/EqShapeCurveGraph.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/YException.h"
#include "dsp/YDSPHelpers.h"
#include "dsp/YFilterBandGraph.h"
#include "dsp/YHarmonics.h"
#include "graphics/YDrawer.h"
#include "gui/graph/YGraphEditor.h"
#include "runtime/YLock.h"

namespace EqShapeCurveGraphDetail {

// Evaluates (b0 + b1 z1 + b2 z2) / (1 - A1 z1 - A2 z2), where z1 and z2 are the one and two sample
// delays. The feedback coefficients are subtracted here, so they are stored with the sign that
// adds past output; the opposite convention would give a wrong curve.
YComplex Response(const YBiquad& s, const YComplex& z1, const YComplex& z2) {
    YComplex num{s.b0 + s.b1 * z1.re + s.b2 * z2.re, s.b1 * z1.im + s.b2 * z2.im};
    const YComplex den{1.0 - s.A1 * z1.re - s.A2 * z2.re, -s.A1 * z1.im - s.A2 * z2.im};
    return ComplexDivide(num, den);
}

YComplex Times(const YComplex& a, const YComplex& b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

double Magnitude(const YComplex& a) {
    return std::hypot(a.re, a.im);
}

} // namespace EqShapeCurveGraphDetail

void EqShapeCurveGraph::Copy() {
    if (!Owner) return;
    GuardBorder("EqShapeGraph::Paint", [&] {
        YFilterBandGraph& owner = *Owner;
        SampleRate = owner.SampleRate();
        if (SampleRate < 1) return;
        // The rebuild takes the lock exclusively for itself and only briefly.
        if (owner.needsUpdate) {
            // Cleared before the rebuild, because clearing it afterwards would wipe out a request
            // raised while the rebuild runs.
            owner.needsUpdate = false;
            owner.UpdateFilters();
        }
        // Shared: the audio thread goes on filtering while the copy is made.
        YScopedLock hold = YScopedLock::IfAny(owner.lock, true, 0);
        LogNyquist = std::log10(SampleRate * 0.5);
        const int32_t n = owner.SectionCount();
        // The vector only grows, so it can hold stale entries past the end; SectionCount, not
        // Sections.size(), is the limit for readers.
        if (int32_t(Sections.size()) < n) Sections.resize(size_t(n));
        int32_t copied = 0;
        for (int32_t i = 0; i < n; ++i) {
            const YFilterSection& section = owner.Section(i);
            if (!section.band || section.band->mute) continue;
            // Bands are matched by address. A disabled Band leaves no sections, which
            // GetResponseDb shows as a flat 0 dB.
            if (Band && (section.band != Band || !Band->enabled)) continue;
            Sections[size_t(copied++)] = section;
        }
        SectionCount = copied;
        if (owner.parallelSwitch) ParallelMode = owner.parallelMode;
        if (Band) {
            HighPassActive = LowPassActive = AnyCutActive = false;
            return;
        }
        YEqCutFilters& cuts = owner.CutFilters();
        HighPassActive = cuts.HighPassActive();
        if (HighPassActive) {
            // The arrays hold kCascadeSize records, so a longer cascade is cut off here rather
            // than written past their end.
            HighPassCount = std::clamp(cuts.HighPassCount(), 0, kCascadeSize);
            std::copy(cuts.HighPassCascade(), cuts.HighPassCascade() + HighPassCount, HighPass.begin());
        }
        LowPassActive = cuts.LowPassActive();
        if (LowPassActive) {
            LowPassCount = std::clamp(cuts.LowPassCount(), 0, kCascadeSize);
            std::copy(cuts.LowPassCascade(), cuts.LowPassCascade() + LowPassCount, LowPass.begin());
        }
        AnyCutActive = HighPassActive || LowPassActive;
    });
}

double EqShapeCurveGraph::GetResponseDb(double x) const {
    using namespace EqShapeCurveGraphDetail;
    if (Band && SectionCount == 0) return 0;
    if (x >= LogNyquist) return -200;
    double a = 1;
    // With neither sections nor cuts the gain stays 1, which is 0 dB.
    if (SectionCount > 0 || AnyCutActive) {
        const double w = 2 * std::numbers::pi * std::pow(10.0, x) / SampleRate;
        const double c = std::cos(w), s = std::sin(w);
        YComplex z1{1, 0}, z2{1, 0};
        // ComplexDivide changes its first argument in place: 1 / (cos w + j sin w) makes z1 the
        // one sample delay. The next line divides by the double angle for two samples.
        ComplexDivide(z1, {c, s});
        ComplexDivide(z2, {c * c - s * s, 2 * s * c});
        if (SectionCount > 0) {
            const bool parallel = Owner && Owner->parallelSwitch && ParallelMode != 0;
            if (parallel) {
                YComplex sum{};
                for (int32_t i = 0; i < SectionCount; ++i) {
                    const YFilterSection& section = Sections[size_t(i)];
                    // In the parallel sum a section that is off for this channel passes the signal
                    // unchanged and counts as 1; in the series branch below it is skipped, which
                    // comes to the same factor.
                    const YComplex h = (Channel == 0 ? section.left : section.right)
                                           ? Response(section.filter, z1, z2)
                                           : YComplex{1, 0};
                    sum.re += h.re;
                    sum.im += h.im;
                }
                a = Magnitude(sum);
                // Two flat sections sum to 2: divided by the count they show 0 dB, while mode 2
                // keeps the sum and shows about 6 dB.
                if (ParallelMode != 2) a /= SectionCount;
            } else {
                for (int32_t i = 0; i < SectionCount; ++i) {
                    const YFilterSection& section = Sections[size_t(i)];
                    if (Channel == 0 ? section.left : section.right)
                        a *= Magnitude(Response(section.filter, z1, z2));
                }
            }
        }
        const auto cascade = [&](const std::array<YBiquad, kCascadeSize>& records, int32_t count) {
            YComplex p{1, 0};
            for (int32_t i = 0; i < count; ++i) p = Times(p, Response(records[size_t(i)], z1, z2));
            a *= Magnitude(p);
        };
        if (HighPassActive) cascade(HighPass, HighPassCount);
        if (LowPassActive) cascade(LowPass, LowPassCount);
    }
    // The factor is 20 / ln 10, so a gain of 2 gives 6.02 dB. The floor of 1e-10 avoids the
    // logarithm of zero and equals the -200 dB returned from half the sample rate upwards.
    return std::log(std::max(a, 1e-10)) * 8.685889638065037;
}

void EqShapeCurveGraph::Refresh(YGraphEditor& editor) {
    minimumX = kMinFrequencyLog;
    maximumX = kMaxFrequencyLog;
    if (SymmetricRange) {
        // Range is read through its pointer here, so a changed value reaches the axis only with
        // the next Refresh.
        const double r = Range ? *Range : 24.0;
        minimumY = -r;
        maximumY = r;
    } else {
        minimumY = RangeLow;
        maximumY = RangeHigh;
    }
    YValueGraph::Refresh(editor);
}

void EqShapeCurveGraph::Paint(YGraphEditor& editor, YDrawer& drawer) {
    YClipRectGuard clip(&drawer, editor.GetPlotRect(), true);
    // Leaves before Copy, so a paint that misses the plot runs no pending filter rebuild.
    if (clip.IsEmpty()) return;
    Copy();
    // Nothing to show before the equaliser has a sample rate.
    if (SampleRate < 1) return;
    const YRect r = drawer.GetClipRect();
    const uint32_t colour = GetColor(editor, drawer);
    const uint32_t rgb = colour & 0x00FFFFFFu;
    const double alpha = std::max<uint32_t>(colour >> 24, 1);
    // Ordered because std::clamp needs its low bound first, and the axis may run downwards.
    const double low = std::min(minimumY, maximumY), high = std::max(minimumY, maximumY);
    Curve.RemoveAll();
    for (int32_t c = r.x1; c <= r.x2; ++c) {
        double db = low;
        try {
            db = std::clamp(GetResponseDb(XOf(c)), low, high);
        } catch (const YException&) {
            // A section without a response there (cannot happen on the unit circle) shows the floor.
        }
        Curve.Add(YPointF{double(c), RowOf(db)});
    }
    if (FillOpacity > 1e-10f) {
        // A colour alpha of 200 at opacity 0.3 gives 60. The cap at 255 keeps the value within the
        // eight bits left after the shift.
        const uint32_t a = uint32_t(std::min(alpha * FillOpacity, 255.0));
        YTwoColorGradient fill(rgb | a << 24);
        drawer.PaintHorizontalGraph(Curve, int32_t(std::lround(RowOf(BaselineDb))), &fill,
                                    YMixingMode::AlphaBlend, YPoint{});
    }
    if (OutlineOpacity > 1e-10f) {
        const uint32_t a = uint32_t(std::min(alpha * OutlineOpacity, 255.0));
        // Widths of 2 and more grow with the display scale; a thinner line keeps its pixel width.
        const int32_t width = OutlineWidth >= 2 ? drawer.ScaleX(OutlineWidth) : OutlineWidth;
        drawer.PaintHorizontalPolyLine(Curve, YLinePen{rgb | a << 24, width, YMixingMode::AlphaBlend},
                                       YPoint{});
    }
}
