#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "gui/core/YControlLayout.h"

class YSideLayout;

// A band along the top of the remaining rectangle whose controls go side by
// side in lines no wider than lineWidth, as many lines as that takes; each
// line is a top side layout of its own, so the controls of a line share its
// width as in one. The lines are balanced: the fewest that fit, the visible
// controls spread evenly over them in their order, the earlier lines taking
// one more. Controls too wide for any line get a line each. With lineWidth
// below 1 everything stays in one line: a top side layout.
// The lines are chosen in the minimal-size pass (from the minimal extents)
// and kept for the natural pass and the arrangement, so that stretching a
// line never moves a control to another one.
// Threads: the GUI thread.
class YFlowLayout : public YControlLayout {
public:
    explicit YFlowLayout(YControl* owner, int32_t lineWidth = 0);
    ~YFlowLayout() override;

    void AddControl(YControl& control) override;
    void RemoveControl(YControl& control) override;
    YRect Arrange(YControl& owner, YRect r) override;
    void Measure(YControl& owner, YLayoutMeasure& values, const YExtentFunctions& functions) override;
    void MeasureMinimal(YControl& owner, YLayoutMeasure& values) override;
    uint8_t GetResizable() override;

    // The widest a line may be; the lines are chosen again at the next
    // minimal-size pass.
    void SetLineWidth(int32_t width);
    int32_t GetLineWidth() const noexcept { return lineWidth; }
    // The lines of the last choice; 0 before the first.
    int32_t GetLineCount() const noexcept { return int32_t(lines.size()); }

private:
    class Line;
    void ChooseLines(YControl& owner);
    // The lines' controls from first to last (indices into controls) as
    // one line, and its least width.
    std::unique_ptr<Line> MakeLine(int32_t first, int32_t last) const;
    static int32_t LeastWidth(YControl& owner, Line& line);

    int32_t lineWidth;
    std::vector<std::unique_ptr<Line>> lines;
};
