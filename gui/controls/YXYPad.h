#pragma once
#include <cstdint>
#include <vector>

#include "graphics/YAlphaMask.h"
#include "graphics/YGeometry.h"
#include "gui/controls/YValueControl.h"

// The morph points and weights of parameters/YMorphWeights.h, the ones a
// Banks multiparameter applies, with the pad's points: the normalized places
// of at most YXYPad::kMaxPoints morph points, and the weight of each at a
// normalized position (the positions too when given). Any thread; stack
// storage only.
void ComputeMorphPointPositions(int32_t count, YPointF* positions);
void ComputeMorphWeights(int32_t count, YPointF at, double* weights, YPointF* positions, double exponent);

// Two values edited with the two screen dimensions: X is the value, Y the
// maximum (the linked value). The pad shows its morph points (at least
// three: four make a square pad, other counts a circular one) with lines
// to the handle whose strength is each point's weight there. A drag is
// relative: the values follow the motion and the pointer goes back.
// Threads: the GUI thread.
class YXYPad : public YValueControl {
public:
    // Display flags.
    static constexpr uint8_t kDragging = 0x01, kLockX = 0x02, kLockY = 0x04, kTooltip = 0x08,
                             kTooltipNames = 0x10, kAxisNames = 0x20, kNamesOutside = 0x40,
                             kCornerLabels = 0x80;
    // Mode flags.
    static constexpr uint8_t kAxes = 0x01, kYUp = 0x02, kCircular = 0x04;
    static constexpr int32_t kMaxPoints = 64;

    YXYPad(YControl* parent, const YString& id, const YString& xName, YValueBase* x, const YString& yName,
           YValueBase* y, bool ownX, bool ownY, int32_t pointCount);

    // Any count of 3 or more (up to 64); circular for every count but 4.
    void SetPointCount(int32_t count);
    int32_t GetPointCount() const noexcept { return int32_t(colors.size()); }
    void ShowMorphPoints(int32_t count);
    // The rectangle the handle centre moves in; a skinned pad insets it.
    virtual YRect GetPadRect();
    // The display position (normalized, Y downwards, pulled into the
    // circle of a circular pad), or (-1, -1) without both values.
    YPointF GetDisplayPosition() const;
    YPointF GetHandlePosition();
    // The weights at the display position with the morph exponent.
    std::vector<double> GetWeights() const;

    void ReleaseStyleData() override;
    void Paint(YDrawer& drawer) override;
    int32_t OnEvent(YInputEvent& event) override;
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;
    void GetHelpEntry(YXMLItem& item) override;

    YString xName, yName;
    std::vector<YLabelRef> cornerLabels;
    std::vector<uint32_t> colors;
    YPointF axisOrigin;
    // The owner points it at its morph's exponent; the pad's own is 1.
    double* morphExponent = &ownExponent;
    uint8_t displayFlags = kTooltip | kTooltipNames | kAxisNames;
    uint8_t modeFlags = kAxes | kYUp;

protected:
    // The points and their lines to the handle: on a circular pad a disc of
    // six scaled pixels at each point; from each point whose weight at the
    // handle (the heaviest counting 1) is above 1e-5 a line at that part of
    // the colour's alpha. A point's own colour when perPoint and it has one,
    // else c.
    void PaintPoints(YDrawer& drawer, const YRect& pad, YPoint handle, uint32_t c, bool perPoint);

private:
    // Whether the window point lies in the pad's upper/left half (Y's).
    bool InYHalf(YPoint at);
    YPointF PullIntoCircle(YPointF p) const;
    void DragTo(YPoint at, const YInputEvent& event);
    void PaintGrid(YDrawer& drawer, uint32_t color, const YRect& r);

    // The axis names, and the corner labels of a square pad.
    void PaintNames(YDrawer& drawer, const YRect& pad, uint32_t color);

    double ownExponent = 1.0;
    // The Y name rendered for vertical reading; made at the first paint.
    YAlphaMask yNameMask;
    YPoint dragReference;
    double savedX = 0, savedY = 0;
};
