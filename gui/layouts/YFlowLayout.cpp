/*
 * Breaks the controls into balanced horizontal lines and lets a top side layout measure and place
 * each one. ChooseLines builds the lines from minimal extents; Measure and Arrange run them in
 * order, each line starting from what the one before it left. Adding or removing a control or
 * changing the width empties the list, and the next pass chooses again.
 */
#include "gui/layouts/YFlowLayout.h"

#include <algorithm>

#include "gui/core/YControl.h"
#include "gui/layouts/YObjectLayout.h"

// A top side layout that places the flow layout's controls without taking
// them over: they stay the flow layout's (their owner layout, flags and
// borders are its business).
class YFlowLayout::Line : public YSideLayout {
public:
    explicit Line(int32_t space) : YSideLayout(nullptr, 2) { this->space = space; }
    ~Line() override { controls.RemoveAll(); }
    void Hold(YControl& control) { controls.Add(&control); }
};

YFlowLayout::YFlowLayout(YControl* owner, int32_t width) : YControlLayout(owner), lineWidth(width) {}

YFlowLayout::~YFlowLayout() {
    lines.clear();
}

void YFlowLayout::AddControl(YControl& control) {
    YControlLayout::AddControl(control);
    lines.clear();
}

void YFlowLayout::RemoveControl(YControl& control) {
    YControlLayout::RemoveControl(control);
    // A line kept here would still point to the removed control.
    lines.clear();
}

void YFlowLayout::SetLineWidth(int32_t width) {
    if (width == lineWidth) return;
    lineWidth = width;
    lines.clear();
}

// The space is copied now, so a later change of it reaches the lines only when they are chosen
// again.
std::unique_ptr<YFlowLayout::Line> YFlowLayout::MakeLine(int32_t first, int32_t last) const {
    auto line = std::make_unique<Line>(space);
    for (int32_t i = first; i <= last; ++i) line->Hold(*controls[i]);
    return line;
}

int32_t YFlowLayout::LeastWidth(YControl& owner, Line& line) {
    YLayoutMeasure measured;
    line.Measure(owner, measured, kMinimalExtents);
    return measured.innerWidth;
}

void YFlowLayout::ChooseLines(YControl& owner) {
    lines.clear();
    std::vector<int32_t> visible;
    for (int32_t i = 0; i < controls.Count(); ++i)
        if (controls[i]->Has(YControlFlag::Visible)) visible.push_back(i);
    const int32_t n = int32_t(visible.size());
    if (lineWidth < 1 || n <= 1) {
        if (controls.Count() > 0) lines.push_back(MakeLine(0, controls.Count() - 1));
        return;
    }
    // The fewest balanced lines that fit; a hidden control travels with the
    // visible one before it.
    for (int32_t count = 1; count <= n; ++count) {
        std::vector<std::unique_ptr<Line>> tried;
        bool fits = true;
        int32_t next = 0;
        for (int32_t k = 0; k < count; ++k) {
            // Seven visible controls on three lines: 7 / 3 = 2 with 1 over, so the lines take 3, 2
            // and 2.
            const int32_t take = n / count + (k < n % count ? 1 : 0);
            const int32_t first = k == 0 ? 0 : visible[size_t(next)];
            next += take;
            // With controls 0 to 5, of which 1, 2 and 4 are visible, two lines become 0 to 3 and 4
            // to 5.
            const int32_t last = k + 1 == count ? controls.Count() - 1 : visible[size_t(next)] - 1;
            tried.push_back(MakeLine(first, last));
            fits = fits && LeastWidth(owner, *tried.back()) <= lineWidth;
        }
        // With one visible control a line, the lines are kept even if too wide, so the loop always
        // ends with a choice.
        if (fits || count == n) {
            lines = std::move(tried);
            return;
        }
    }
}

void YFlowLayout::MeasureMinimal(YControl& owner, YLayoutMeasure& values) {
    // Chosen afresh in each minimal pass, since the minimal sizes may have changed.
    ChooseLines(owner);
    Measure(owner, values, kMinimalExtents);
}

void YFlowLayout::Measure(YControl& owner, YLayoutMeasure& values, const YExtentFunctions& functions) {
    if (lines.empty()) ChooseLines(owner);
    for (const std::unique_ptr<Line>& line : lines) line->Measure(owner, values, functions);
}

YRect YFlowLayout::Arrange(YControl& owner, YRect r) {
    if (lines.empty()) ChooseLines(owner);
    for (const std::unique_ptr<Line>& line : lines) r = line->Arrange(owner, r);
    return r;
}

uint8_t YFlowLayout::GetResizable() {
    uint8_t answer = 0;
    for (const std::unique_ptr<Line>& line : lines) answer |= line->GetResizable();
    return answer;
}
