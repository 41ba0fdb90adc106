#pragma once
#include <cstdint>

#include "core/YArray.h"
#include "graphics/YGeometry.h"
#include "gui/graph/YStepSequenceSource.h"
#include "gui/graph/YValueGraph.h"
#include "runtime/YEvent.h"

class YStepGraph;

struct YStepRecord {
    YPendingEventQueue* postedTo = nullptr;
    YStepGraph* graph = nullptr;
    int32_t step = -1;
};

// A row of 2 to 32 steps of an owner, each a value between MinValue and
// MaxValue, shown as bars along the x axis and drawn with the mouse: the
// left button sets the step under the pointer to the pointer's height
// (snapped to Quantization levels), Ctrl nudges the first step touched by
// 0.1 % of the range per pixel while the pointer stays put, the right button
// resets (Ctrl) or opens the value menu. With a step sequence source and a
// PaintShape, every edited step also takes that shape. The graph writes the
// owner's arrays in place; it owns none of the data.
// Threads: the GUI thread.
class YStepGraph : public YValueGraph {
public:
    static constexpr int32_t kPointers = 16;
    // Flags: steps along x, one colour for all bars.
    static constexpr uint8_t kStepsAlongX = 0x01, kOneColour = 0x02;

    struct YStepPointerState {
        bool leftDown = false;
        bool rightDown = false;
        int32_t lockedStep = -1;
    };

    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    int32_t OnEvent(YGraphEditor& editor, YInputEvent& event) override;
    int32_t GetMouseCursor(YGraphEditor& editor, YPoint at, void*) override;

    // The step takes value (single precision) and, with a source and a
    // PaintShape, that shape; then StepChanged and a repaint.
    void SetStep(YGraphEditor& editor, int32_t step, double value);
    void ResetStep(YGraphEditor& editor, int32_t step) { SetStep(editor, step, DefaultValue); }

    // The steps in use: *Count limited to the kMaxSteps entries of Values;
    // 0 when there is nothing to show.
    int32_t StepCount() const noexcept;
    // The value at the data height y (0 bottom, 1 top), limited and snapped.
    double ValueAt(double y) const noexcept;

    double* Values = nullptr;
    int32_t* Count = nullptr;
    YStepSequenceSource* Generator = nullptr;
    int32_t PaintShape = -1;
    double MinValue = -1, MaxValue = 1, DefaultValue = 0;
    int32_t Quantization = 1;
    int32_t BarColorIndex = 1;
    uint8_t BarAlpha = 220;
    YStepPointerState Pointers[kPointers];
    YPoint LastPosition;
    YEvent<YStepRecord> StepChanged;
    uint8_t Flags = kStepsAlongX | kOneColour;

protected:
    // The row of value v in a plot from top to bottom for the view ymin..ymax.
    double RowOfValue(double v, int32_t top, int32_t bottom, double ymin, double ymax) const noexcept;

private:
    int32_t StepAt(double x) const noexcept;
    int32_t RightAction(YGraphEditor& editor, int32_t step, uint8_t modifiers);
};

// A step graph that, with a source, shows the source's own rendering of the
// sequence (its step shapes included) as a filled outline instead of bars.
class YStepSequenceGraph : public YStepGraph {
public:
    void Paint(YGraphEditor& editor, YDrawer& drawer) override;

    float Preview[YStepSequenceSource::kPreviewSize] = {};
    YAlignedArray<YPointF, 32> PreviewPoints;
};
