/*
 * Builds the marks of graph and meter axes and lays them out along a rectangle for the current
 * zoom. The fillers collect marks in a local vector and hand it to Replace, which puts it in place
 * under the lock; AddMark instead appends to the stored marks directly. Paint holds the same lock
 * while it writes pixels and boxes into the stored marks, picks the labels that fit and copies
 * them into the caller's layout. A mark's priority links the two halves: the fillers derive it
 * from the step it falls on, and Paint compares it with the detail level of the zoom.
 */
#include "gui/scales/YScaleMarks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/YFormatter.h"
#include "core/YValueText.h"
#include "graphics/YDrawer.h"
#include "graphics/YLabelContent.h"

namespace {

constexpr uint8_t kLabelFormat = 24;
// ln 10 / 20: dB to the natural log of the amplitude ratio.
constexpr double kDecibelToLn = 0.11512925464970228;
// Values beyond this are no axis a user reads; they also keep rint in range.
constexpr double kLargestValue = 1e15;

YLabelRef MakeLabel(const std::string& text) {
    return YLabelRef(YString::FromUtf8(text), kLabelFormat);
}

// The number needs at most 20 characters, which leaves 27 for the suffix; snprintf cuts a longer
// one.
std::string NumberText(int64_t value, const char* suffix) {
    char text[48];
    std::snprintf(text, sizeof text, "%lld%s", static_cast<long long>(value), suffix);
    return text;
}

// The main step and its finer steps, plus the step by which marks advance:
// the finest one that keeps a span within kMaxMarks.
struct Stepping {
    int64_t n = 1, s1 = 1, s2 = 1, step = 1;

    // The coarsest step is tested first because a multiple of n is also a multiple of the finer
    // steps. With n 20, s1 5 and s2 1, 40 gives 0, 15 gives 1 and 7 gives 2. Negative values work
    // too, since only a zero remainder counts.
    int8_t PriorityOf(int64_t v) const {
        if (v % n == 0) return 0;
        if (v % s1 == 0) return 1;
        if (v % s2 == 0) return 2;
        return 3;
    }
};

// Tries the steps from fine to coarse and, if even the main step makes too many marks, starts
// again with a main step ten times as large. Span 100 with n 20 keeps step 1 (101 marks). Span
// 100000 with n 20 would still make 5001 marks at the main step, so main becomes 200 with finer
// steps 40, 8 and 1; only step 200 fits, with 501 marks.
Stepping ChooseStepping(int64_t span, int32_t n) {
    int64_t main = n;
    for (;;) {
        YScaleSteps steps{int32_t(main), int32_t(main), int32_t(main)};
        if (main <= INT32_MAX) steps = ChooseScaleSteps(int32_t(main));
        for (int64_t step : {int64_t(steps.s3), int64_t(steps.s2), int64_t(steps.s1), main}) {
            // The + 1 counts the mark at the start as well as the one at the end.
            if (span / step + 1 <= YScaleMarks::kMaxMarks) return Stepping{main, steps.s1, steps.s2, step};
        }
        main *= 10;
    }
}

// The order of the list is a preference, not a size order: 40 is split by 5 rather than 8, and 12
// by 6 rather than 4. Returns 0 when nothing in the list divides n, as for 1, 7 or 11.
int32_t FirstDivisor(int32_t n) {
    for (int32_t divisor : {5, 10, 6, 8, 4, 9, 3, 2}) {
        if (n % divisor == 0) return divisor;
    }
    return 0;
}

bool Finite(std::initializer_list<double> values) {
    for (double v : values) {
        if (!std::isfinite(v) || std::fabs(v) > kLargestValue) return false;
    }
    return true;
}

} // namespace

// In every result each step divides the next coarser one, which PriorityOf relies on. Values
// without a fixed entry are divided up to three times: 200 gives 40, then 8, then 1. A division
// that finds no divisor repeats the last step, so 30 gives 6, 1, 1.
YScaleSteps ChooseScaleSteps(int32_t n) {
    // Below 10 every whole number is a step, so marks are either main (priority 0) or priority 1.
    if (n < 10) return {1, 1, 1};
    switch (n) {
    case 10:
    case 12:
        return {2, 1, 1};
    case 20:
    case 25:
        return {5, 1, 1};
    case 50:
        return {10, 2, 1};
    case 60:
    case 100:
        return {20, 5, 1};
    case 180:
        return {60, 10, 2};
    default:
        break;
    }
    YScaleSteps steps;
    const int32_t d1 = FirstDivisor(n);
    // With no divisor, as for 11, all steps equal n and only multiples of n count as more than the
    // finest priority.
    if (!d1) return {n, n, n};
    steps.s1 = n / d1;
    const int32_t d2 = FirstDivisor(steps.s1);
    if (!d2) return {steps.s1, steps.s1, steps.s1};
    steps.s2 = steps.s1 / d2;
    const int32_t d3 = FirstDivisor(steps.s2);
    steps.s3 = d3 ? steps.s2 / d3 : steps.s2;
    return steps;
}

YScaleMarks::YScaleMarks(double minimum, double maximum, int32_t n, const YString& unit) {
    SetLinear(minimum, maximum, n, unit);
}

// The fillers build their marks before they come here, so the lock is held only for the exchange,
// and a Paint on another thread works on either the old marks or the new ones, never on a mixture.
void YScaleMarks::Replace(std::vector<YScaleMark> newMarks) {
    YScopedLock hold(lock);
    marks = std::move(newMarks);
}

// Paint takes the first and last stored marks as the two ends of the axis and searches placed
// labels by pixel, so add marks in ascending position. Once kMaxMarks is reached, further marks
// are dropped silently.
void YScaleMarks::AddMark(double position, const YString& text) {
    YScopedLock hold(lock);
    if (int32_t(marks.size()) >= kMaxMarks) return;
    marks.emplace_back(position, YLabelRef(text, kLabelFormat), int8_t(0));
}

void YScaleMarks::FreeMarks() {
    Replace({});
}

int32_t YScaleMarks::GetCount() const {
    YScopedLock hold(lock);
    return int32_t(marks.size());
}

std::vector<YScaleMark> YScaleMarks::GetMarks() const {
    YScopedLock hold(lock);
    return marks;
}

void YScaleMarks::SetLinear(double minimum, double maximum, int32_t n, const YString& unit) {
    std::vector<YScaleMark> made;
    if (n >= 1 && Finite({minimum, maximum}) && minimum < maximum - 1e-10) {
        std::string suffix;
        if (!unit.IsEmpty()) suffix.append(" ").append(unit.ToUtf8());
        int64_t v = int64_t(std::rint(minimum));
        const int64_t last = int64_t(std::rint(maximum));
        const Stepping stepping = ChooseStepping(std::max<int64_t>(last - v, 0), n);
        // Moves a negative start up to the next multiple of the main step, so that stepping from
        // there lands on 0 even when the finer steps were dropped. For -50 with n 20 the remainder
        // is -10, and the marks start at -40.
        if (v < 0 && last >= 0) v -= v % stepping.n;
        for (; v <= last; v += stepping.step) {
            // Positions are measured against the unrounded ends, so a label stands at its true
            // value: on an axis from 0.5 to 2.5, the mark 1 sits at 0.25.
            made.emplace_back((double(v) - minimum) / (maximum - minimum),
                              MakeLabel(NumberText(v, suffix.c_str())), stepping.PriorityOf(v));
        }
    }
    Replace(std::move(made));
}

void YScaleMarks::FillIntegers(int32_t from, int32_t to, int32_t n, bool percent, bool excludeEnd) {
    std::vector<YScaleMark> made;
    if (n >= 1 && from < to) {
        // Both ends are widened before subtracting, since the distance between two int32_t values
        // may not fit in one.
        const double span = double(to) - double(from);
        const Stepping stepping = ChooseStepping(int64_t(to) - from, n);
        // A 64-bit counter can step past a range that ends at INT32_MAX without overflowing.
        for (int64_t v = from; excludeEnd ? v < to : v <= to; v += stepping.step) {
            made.emplace_back((double(v) - from) / span, MakeLabel(NumberText(v, percent ? "%" : "")),
                              stepping.PriorityOf(v));
        }
        // Paint aligns the last mark's label to the end of the axis. This empty mark takes that
        // role, so the last number is laid out as an inner mark: for 0 to 16, 15 stays at 15/16.
        if (excludeEnd) made.emplace_back(1.0, MakeLabel(""), int8_t(0));
    }
    Replace(std::move(made));
}

void YScaleMarks::SetIntegerRange(int32_t from, int32_t to, int32_t n) {
    FillIntegers(from, to, n, true, false);
}

void YScaleMarks::SetIntegerRangePlain(int32_t from, int32_t to, int32_t n) {
    FillIntegers(from, to, n, false, false);
}

// This hides the base method rather than overriding it. A call through a YScaleMarks pointer or
// reference runs the base version, with percent signs and the end included.
void YScaleMarksHolder::SetIntegerRange(int32_t from, int32_t to, int32_t n) {
    FillIntegers(from, to, n, false, true);
}

void YScaleMarksHolder::SetRealRange(double a, double b, double c, double end) {
    std::vector<YScaleMark> made;
    const bool noEnd = end >= 1.7e308;
    const double axisEnd = noEnd ? b : end;
    // Milliseconds are formatted as 32-bit numbers.
    const double msLimit = double(INT32_MAX) / 1000.0;
    const bool usable = Finite({a, b, c, axisEnd}) && c > 0 && a < b && std::fabs(a) <= msLimit &&
                        std::fabs(b) <= msLimit && std::fabs(axisEnd) <= msLimit;
    if (usable) {
        // Compares with a tolerance because seconds such as 0.1 have no exact binary value.
        auto wholeMs = [](double seconds) {
            return std::fabs(seconds * 1000.0 - std::rint(seconds * 1000.0)) < 1e-10;
        };
        const int64_t startMs = int64_t(std::rint(a * 1000.0));
        const int64_t endMs = int64_t(std::rint(axisEnd * 1000.0));
        const int64_t stepMs = int64_t(std::rint(c * 1000.0));
        if (wholeMs(a) && wholeMs(b) && wholeMs(c) && stepMs >= 1 && stepMs <= INT32_MAX) {
            // The label form follows b, not the axis end: up to 10 seconds the short form is used.
            const bool shortForm = std::rint(b * 1000.0) < 10001;
            // An end at or before a leaves the scale empty, even though a < b holds.
            if (endMs > startMs) {
                // From here on the unit is the millisecond. For 0 to 2 s every 0.5 s, the span is
                // 2000 and the main step 500, with finer steps 100, 20 and 4. Step 4 fits, giving
                // 501 marks with main marks at 0, 500, 1000, 1500 and 2000.
                const Stepping stepping = ChooseStepping(endMs - startMs, int32_t(stepMs));
                for (int64_t h = startMs; h <= endMs; h += stepping.step) {
                    made.emplace_back(double(h - startMs) / double(endMs - startMs),
                                      YLabelRef(FormatMilliseconds(int32_t(h), shortForm), kLabelFormat),
                                      stepping.PriorityOf(h));
                }
            }
        } else {
            // Steps of no whole millisecond: plain marks, as many as fit.
            const double count = std::floor((b - a) / c) + 1;
            // Widens the step by a whole factor, so the remaining marks still fall on multiples of
            // c from a. A count of 5001 gives factor 3 and 1667 marks.
            const double step = count > kMaxMarks ? c * std::ceil(count / kMaxMarks) : c;
            for (int64_t k = 0;; ++k) {
                // Multiplying by k instead of adding the step repeatedly keeps rounding errors
                // from piling up.
                const double f = a + double(k) * step;
                if (f > b) break;
                made.emplace_back(
                    (f - a) / (b - a),
                    YLabelRef(FormatMilliseconds(int32_t(std::rint(f * 1000.0)), true), kLabelFormat),
                    int8_t(0));
            }
        }
    }
    Replace(std::move(made));
}

// The position is the square root of the amplitude ratio to maximumDb, so with a maximum of 0, -40
// dB lies at 0.1 and 0 dB at 1. Multiples of 6 dB are main marks, the odd multiples of 3 come
// next, and the rest have priority 2. The caller owns the new scale.
std::unique_ptr<YScaleMarks> YScaleMarks::SetDecibelSqrtScale(int32_t maximumDb) {
    static constexpr int8_t kPriorities[6] = {0, 2, 2, 1, 2, 2};
    auto scale = std::make_unique<YScaleMarks>();
    std::vector<YScaleMark> made;
    made.emplace_back(0.0, MakeLabel("silence"), int8_t(0));
    const YString format = YString::FromUtf8("{0} dB");
    for (int32_t dB = -120; dB <= maximumDb && int32_t(made.size()) < kMaxMarks; ++dB) {
        YFormatter text(format);
        text.AddInt(dB);
        made.emplace_back(std::sqrt(std::exp((double(dB) - maximumDb) * kDecibelToLn)),
                          YLabelRef(text.GetResult(), kLabelFormat), kPriorities[std::abs(dB) % 6]);
    }
    scale->Replace(std::move(made));
    return scale;
}

std::unique_ptr<YScaleMarks> YScaleMarks::SetDecibelAmplitudeScale(int32_t maximumDb) {
    auto scale = std::make_unique<YScaleMarks>();
    std::vector<YScaleMark> made;
    made.emplace_back(0.0, MakeLabel("silence"), int8_t(0));
    const YString format = YString::FromUtf8("{0} dB");
    for (int32_t dB = -90; dB <= maximumDb && int32_t(made.size()) < kMaxMarks; ++dB) {
        YFormatter text(format);
        text.AddInt(dB);
        // Quiet marks crowd together near 0 on this axis, so priority drops by one for every 24 dB
        // below the maximum: with a maximum of 0, 0 to -23 dB are main marks and -24 to -47 dB
        // have priority 1. The cap of 100 keeps the value within int8_t.
        const int64_t below = std::abs(int64_t(maximumDb) - dB) / 24;
        made.emplace_back(std::exp((double(dB) - maximumDb) * kDecibelToLn),
                          YLabelRef(text.GetResult(), kLabelFormat), int8_t(std::min<int64_t>(below, 100)));
    }
    scale->Replace(std::move(made));
    return scale;
}

YFrequencyMarks::YFrequencyMarks(int32_t minimumHz, int32_t maximumHz) {
    struct Row {
        double hertz;
        int8_t priority;
        std::string label;
    };
    std::vector<Row> rows;
    // Indexed by half steps of the multiple: 1, 2 and 5 are main marks, the other whole multiples
    // have priority 1 and the halves priority 2.
    static constexpr int8_t kDecadePriorities[18] = {0, 2, 0, 2, 1, 2, 1, 2, 0, 2, 1, 2, 1, 2, 1, 2, 1, 2};
    for (int32_t decade = 1; decade <= 1000; decade *= 10) {
        for (int32_t k = 0; k < 18; ++k) {
            const double multiple = 1.0 + 0.5 * k;
            const double hertz = multiple * decade;
            // "1.5", "150", "1.5k": plain below 1000, thousands with "k".
            const int32_t shown = decade < 1000 ? int32_t(hertz) : int32_t(multiple);
            const bool half = decade < 1000 ? hertz != std::rint(hertz) : k % 2 != 0;
            char label[16];
            std::snprintf(label, sizeof label, "%d%s%s", int(shown), half ? ".5" : "",
                          decade < 1000 ? "" : "k");
            rows.push_back({hertz, kDecadePriorities[k], label});
        }
    }
    // Rows must stay in ascending order, because the loop below stops at the first one above the
    // maximum.
    rows.push_back({10000, 0, "10k"});
    rows.push_back({12000, 2, "12k"});
    rows.push_back({15000, 2, "15k"});
    rows.push_back({18000, 2, "18k"});
    rows.push_back({20000, 0, "20k"});

    std::vector<YScaleMark> made;
    // Logarithms of 0 and below have no axis.
    if (minimumHz > 0 && maximumHz > minimumHz) {
        const double lnMin = std::log(double(minimumHz));
        const double lnSpan = std::log(double(maximumHz)) - lnMin;
        for (const Row& row : rows) {
            const double whole = std::rint(row.hertz);
            if (whole < minimumHz) continue;
            if (whole > maximumHz) break;
            // Equal ratios take equal lengths: on an axis from 20 to 20000 Hz, 200 Hz lies at 1/3.
            made.emplace_back((std::log(row.hertz) - lnMin) / lnSpan, MakeLabel(row.label), row.priority);
        }
    }
    Replace(std::move(made));
}

// A bar covers 0.25 of the axis and a beat 0.0625, so "2.3" lies at 0.25 + 0.125 = 0.375.
YBarBeatMarks::YBarBeatMarks() {
    std::vector<YScaleMark> made;
    static constexpr const char* kBeatSuffixes[3] = {".2", ".3", ".4"};
    for (int32_t bar = 1; bar <= 4; ++bar) {
        const double start = (bar - 1) * 0.25;
        made.emplace_back(start, MakeLabel(std::to_string(bar)), int8_t(0));
        for (int32_t beat = 2; beat <= 4; ++beat) {
            made.emplace_back(start + (beat - 1) * 0.0625,
                              MakeLabel(NumberText(bar, kBeatSuffixes[beat - 2])), int8_t(1));
        }
    }
    made.emplace_back(1.0, MakeLabel(""), int8_t(0));
    Replace(std::move(made));
}

// Places the two end labels first, then the inner ones from coarse to fine, so that main labels
// win the space. Marks that find no room, and those one priority beyond the detail level, become
// grid lines. Results are appended, and the final steps reorder or shift everything in the layout,
// so pass an empty one.
bool YScaleMarks::Paint(YDrawer& drawer, const YRect& r, int32_t orientation, YScaleLayout& layout,
                        const YScaleLayoutOptions& options, double viewStart, double viewEnd,
                        int32_t fontIndex) {
    // Held to the end because the stored marks are written here and placed keeps pointers into the
    // vector.
    YScopedLock hold(lock);
    const double width = viewEnd - viewStart;
    // An empty or broken window shows nothing (and would divide by zero).
    if (marks.empty() || !std::isfinite(viewStart) || !std::isfinite(viewEnd) || !(width > 1e-12))
        return false;
    const bool whole = std::fabs(viewStart) < 1e-10 && std::fabs(viewEnd - 1) < 1e-10;
    // The narrower the window, the finer the priorities that may carry labels: the full axis shows
    // only level 0, a width of 0.3 level 1, 0.2 level 2 and 0.05 level 3.
    const int32_t detail = whole ? 0 : width > 0.5 ? 0 : width > 0.25 ? 1 : width > 0.1 ? 2 : 3;
    const bool horizontal = orientation == kHorizontal;

    // A vertical axis is laid out upwards from 0 and turned into screen rows only at the end, so
    // both orientations share the placement code.
    const double origin = horizontal ? r.x1 : 0;
    const double span = horizontal ? double(r.x2) - r.x1 : double(r.y2) - r.y1;
    const double visibleLow = origin, visibleHigh = origin + span;
    for (YScaleMark& mark : marks) {
        mark.viewPosition = whole ? mark.position : (mark.position - viewStart) / width;
        mark.pixel = mark.viewPosition * span + origin;
        if (mark.priority > detail) continue;
        if (!options.showLabels) {
            mark.extent = 0;
            continue;
        }
        if (fontIndex != -1) YLabelContent::WritableOf(mark.label).fontIndex = fontIndex;
        int32_t w = 0, h = 0;
        YLabelContent::WritableOf(mark.label).Measure(drawer, w, h);
        mark.extent = horizontal ? w : h;
    }

    // The box along the axis is kept in boxLeft..boxRight until the end.
    auto integerPixel = [](const YScaleMark& mark) { return int32_t(std::clamp(mark.pixel, -1e9, 1e9)); };
    auto meetsVisible = [&](const YScaleMark& mark) {
        return mark.boxRight >= visibleLow && mark.boxLeft <= visibleHigh;
    };
    std::vector<const YScaleMark*> placed;
    int32_t visible = 0;
    auto gridLine = [&](const YScaleMark& mark) {
        if (!whole && (mark.viewPosition < 0 || mark.viewPosition >= 1)) return;
        layout.grid.push_back({mark.viewPosition * span, mark.position});
    };

    // The first label extends forward from its pixel and the last one backward, so on the full
    // axis both grow inward instead of over the ends. Inner labels are centred.
    YScaleMark& first = marks.front();
    first.boxLeft = integerPixel(first);
    first.boxRight = first.boxLeft + first.extent - 1;
    visible += meetsVisible(first);
    placed.push_back(&first);
    if (marks.size() >= 2) {
        YScaleMark& last = marks.back();
        last.boxRight = integerPixel(last);
        last.boxLeft = last.boxRight - last.extent + 1;
        visible += meetsVisible(last);
        placed.push_back(&last);
    }
    for (int32_t level = 0; level <= detail && marks.size() >= 3; ++level) {
        for (size_t i = 1; i + 1 < marks.size(); ++i) {
            YScaleMark& mark = marks[i];
            if (mark.priority != level) continue;
            const int32_t p = integerPixel(mark);
            mark.boxLeft = p - mark.extent / 2;
            mark.boxRight = mark.boxLeft + mark.extent - 1;
            if (mark.boxRight < visibleLow || mark.boxLeft > visibleHigh) continue;
            ++visible;
            // The right neighbour is the first placed label at or above the pixel.
            size_t right = std::lower_bound(placed.begin(), placed.end(), mark.pixel,
                                            [](const YScaleMark* placedMark, double pixel) {
                                                return placedMark->pixel < pixel - 1e-10;
                                            }) -
                           placed.begin();
            // Remembers the insertion place before the clamp. The clamp serves only to pick two
            // existing neighbours; placed already holds both ends here, so indices right - 1 and
            // right are valid.
            const size_t at = right;
            right = std::clamp<size_t>(right, 1, placed.size() - 1);
            const YScaleMark& leftNeighbour = *placed[right - 1];
            const YScaleMark& rightNeighbour = *placed[right];
            if (mark.boxLeft >= leftNeighbour.boxRight + options.gap &&
                mark.boxRight <= rightNeighbour.boxLeft - options.gap) {
                placed.insert(placed.begin() + at, &mark);
            } else {
                gridLine(mark);
            }
        }
    }
    for (size_t i = 1; i + 1 < marks.size(); ++i) {
        if (marks[i].priority == detail + 1) gridLine(marks[i]);
    }

    for (const YScaleMark* mark : placed) {
        // Works on a copy, so the flip to screen coordinates leaves the stored marks alone.
        YScaleMark copy = *mark;
        if (horizontal) {
            copy.boxTop = r.y1;
            copy.boxBottom = r.y2;
        } else {
            // Rows grow downward, so the upper end of the span becomes the top of the box: with y2
            // 100, a span of 0 to 9 becomes rows 91 to 100.
            copy.pixel = r.y2 - copy.pixel;
            const int32_t low = copy.boxLeft, high = copy.boxRight;
            copy.boxLeft = r.x1;
            copy.boxRight = r.x2;
            copy.boxTop = r.y2 - high;
            copy.boxBottom = r.y2 - low;
        }
        layout.labels.push_back(std::move(copy));
    }
    // Kept sorted by pixel; the vertical axis turned the order over.
    if (!horizontal) std::reverse(layout.labels.begin(), layout.labels.end());
    for (YScaleGridLine& line : layout.grid) line.pixel = horizontal ? line.pixel + r.x1 : r.y2 - line.pixel;
    // The count includes marks in view that lost their label to a neighbour, so it measures the
    // marks available rather than the labels laid out.
    return width >= 0.2 || visible >= 4;
}

// Scales stay owned by this object and are reused on later calls. The array has no lock of its
// own, so the first request for a kind must not run on two threads at once.
YScaleMarks* YMeterScales::GetScale(int32_t scaleKind) {
    if (scaleKind < 1 || scaleKind > 9) return nullptr;
    std::unique_ptr<YScaleMarks>& scale = scales[size_t(scaleKind - 1)];
    if (!scale) {
        const YString dB = YString::FromUtf8("dB"), lu = YString::FromUtf8("LU");
        switch (scaleKind) {
        case 1:
            scale = std::make_unique<YScaleMarks>();
            scale->SetIntegerRange(0, 100, 20);
            break;
        case 2:
            scale = std::make_unique<YScaleMarks>();
            scale->SetIntegerRange(-100, 100, 20);
            break;
        case 3:
            scale = YScaleMarks::SetDecibelSqrtScale(0);
            break;
        case 4:
            // With steps below 10, as here and in the LU scales, every whole unit gets a mark and
            // multiples of the step are the main ones.
            scale = std::make_unique<YScaleMarks>(-48, 48, 6, dB);
            break;
        case 5:
            scale = std::make_unique<YScaleMarks>(-80, 0, 10, dB);
            break;
        case 6:
            scale = std::make_unique<YScaleMarks>(-40, 0, 10, dB);
            break;
        case 7:
            scale = std::make_unique<YScaleMarks>(-18, 9, 3, lu);
            break;
        case 8:
            scale = std::make_unique<YScaleMarks>(-36, 18, 6, lu);
            break;
        default:
            scale = std::make_unique<YScaleMarks>(-54, 27, 9, lu);
            break;
        }
    }
    return scale.get();
}

bool YMeterScales::Paint(YDrawer& drawer, const YRect& r, int32_t orientation, YScaleLayout& layout,
                         const YScaleLayoutOptions& options, double viewStart, double viewEnd,
                         int32_t fontIndex) {
    // The initial kind 0 has no scale, so until kind is set this returns false and leaves the
    // layout untouched.
    YScaleMarks* scale = GetScale(kind);
    return scale && scale->Paint(drawer, r, orientation, layout, options, viewStart, viewEnd, fontIndex);
}

void FormatPercentValue(YString& text, double value) {
    text = FormatPercent(value);
}

void FormatDecibelValue(YString& text, double value) {
    YFormatter formatter(YString::FromUtf8("{+0.2} dB"));
    formatter.AddReal(value);
    text = formatter.GetResult();
}

void FormatLogFrequencyValue(YString& text, double value) {
    // The factor is ln 10, so the exponential yields 10 to the power of value: 3 becomes 1000 Hz.
    text = FormatFrequency(std::exp(value * 2.302585092994046));
}
