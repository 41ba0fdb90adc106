#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YLabelRef.h"
#include "core/YString.h"
#include "graphics/YGeometry.h"
#include "runtime/YLock.h"

class YDrawer;

// One mark of an axis: a position from 0 (start) to 1 (end), a label and a
// priority (0 main marks; finer marks only show when zoomed in). Paint
// writes the pixel, view position, extent and box.
struct YScaleMark {
    YScaleMark(double position, const YLabelRef& label, int8_t priority)
        : label(label), position(position), priority(priority) {}

    YLabelRef label;
    double pixel = 0;
    double position = 0;
    double viewPosition = 0;
    // The label's width (horizontal axis) or height (vertical axis); 0 until measured.
    int32_t extent = 0;
    // Inclusive pixels.
    int32_t boxLeft = 0, boxTop = 0, boxRight = -1, boxBottom = -1;
    int8_t priority = 0;
};

struct YScaleGridLine {
    double pixel = 0;
    double position = 0;
};

// What Paint lays out, for the caller to draw: the labels that fit, sorted by
// pixel, and the marks that get only a grid line, in the order found.
struct YScaleLayout {
    std::vector<YScaleMark> labels;
    std::vector<YScaleGridLine> grid;
};

struct YScaleLayoutOptions {
    // Least free pixels between two labels.
    int32_t gap = 4;
    bool showLabels = true;
};

// The three finer steps of a main label step n (the priorities' divisors).
struct YScaleSteps {
    int32_t s1 = 1, s2 = 1, s3 = 1;
};
YScaleSteps ChooseScaleSteps(int32_t n);

// The marks of one graph axis, and their layout along one side of a pixel
// rectangle at the current zoom. Fillers replace all marks; a range that is
// empty, reversed or not finite, or a step below 1, gives an empty scale, and
// no filler makes more than kMaxMarks marks (finer steps are dropped first,
// then the main step grows tenfold).
// Threads: the lock guards the marks; fillers and Paint hold it throughout,
// so an owner may refill on another thread while the GUI paints.
class YScaleMarks {
public:
    static constexpr int32_t kMaxMarks = 2000;
    static constexpr int32_t kHorizontal = 1;

    YScaleMarks() = default;
    // A linear scale (SetLinear).
    YScaleMarks(double minimum, double maximum, int32_t n, const YString& unit);
    YScaleMarks(const YScaleMarks&) = delete;
    YScaleMarks& operator=(const YScaleMarks&) = delete;
    virtual ~YScaleMarks() = default;

    // Lays the marks out along rectangle r (orientation kHorizontal: along
    // its bottom band left to right; anything else: bottom to top) for the
    // visible window viewStart..viewEnd of the axis. fontIndex -1 leaves the
    // labels' fonts alone. Draws nothing. True when the view still shows
    // enough of the scale to read it; false for an empty scale or view.
    virtual bool Paint(YDrawer& drawer, const YRect& r, int32_t orientation, YScaleLayout& layout,
                       const YScaleLayoutOptions& options, double viewStart, double viewEnd,
                       int32_t fontIndex);

    // Marks every s3 from rint(minimum) to rint(maximum), labelled with the
    // number and the unit; a range across 0 puts a main mark on 0.
    void SetLinear(double minimum, double maximum, int32_t n, const YString& unit);
    // from..to inclusive, labels with a percent sign.
    void SetIntegerRange(int32_t from, int32_t to, int32_t n);
    // from..to inclusive, plain numbers.
    void SetIntegerRangePlain(int32_t from, int32_t to, int32_t n);

    // dB level scales: "silence" at 0, then every dB up to maximumDb, on a
    // square-root or a linear amplitude axis.
    static std::unique_ptr<YScaleMarks> SetDecibelSqrtScale(int32_t maximumDb);
    static std::unique_ptr<YScaleMarks> SetDecibelAmplitudeScale(int32_t maximumDb);

    // Appends one main mark labelled text (the marks of quantization levels
    // and harmonic bars are built one by one).
    void AddMark(double position, const YString& text);
    void FreeMarks();

    int32_t GetCount() const;
    // A copy of the marks, for tests and owners that list them.
    std::vector<YScaleMark> GetMarks() const;

protected:
    // Replaces the marks under the lock.
    void Replace(std::vector<YScaleMark> newMarks);
    void FillIntegers(int32_t from, int32_t to, int32_t n, bool percent, bool excludeEnd);

    mutable YCriticalSection lock;
    std::vector<YScaleMark> marks;
};

// The name under which the step-sequence graph and the level-to-graph dialog
// refill their scale.
class YScaleMarksHolder : public YScaleMarks {
public:
    // from..to with to excluded, then an unlabelled end mark at 1.
    void SetIntegerRange(int32_t from, int32_t to, int32_t n);
    // Time marks from a to b seconds every c seconds; end (1.7e308: none)
    // takes the place of b as the axis end when the times are whole ms.
    void SetRealRange(double a, double b, double c, double end);
};

// A logarithmic frequency scale from a built-in list of 1 Hz to 20 kHz.
class YFrequencyMarks : public YScaleMarks {
public:
    YFrequencyMarks(int32_t minimumHz, int32_t maximumHz);
};

// Four bars of four beats.
class YBarBeatMarks : public YScaleMarks {
public:
    YBarBeatMarks();
};

// One of nine meter scales, chosen by kind (1 to 9), each made on first use.
class YMeterScales {
public:
    virtual ~YMeterScales() = default;
    // False for a kind outside 1 to 9; else as YScaleMarks::Paint.
    virtual bool Paint(YDrawer& drawer, const YRect& r, int32_t orientation, YScaleLayout& layout,
                       const YScaleLayoutOptions& options, double viewStart, double viewEnd,
                       int32_t fontIndex);
    // The scale of a kind, made when first asked; null outside 1 to 9.
    YScaleMarks* GetScale(int32_t kind);

    int32_t kind = 0;

private:
    std::array<std::unique_ptr<YScaleMarks>, 9> scales;
};

// Value texts of graph axes.
void FormatPercentValue(YString& text, double value);
// "+1.50 dB": sign always, two decimals.
void FormatDecibelValue(YString& text, double value);
// The frequency of 10 to the power of the value, for axes over log10(Hz).
void FormatLogFrequencyValue(YString& text, double value);
