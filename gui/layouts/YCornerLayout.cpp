/*
 * Lays controls out around a free centre: one control in each of four corners, and an object
 * layout along each of four edges. ReadControlAttributes turns the target name into an index and
 * Place files the control under it. Measure and Arrange both start from MeasureStrips, so the
 * space asked for and the space handed out rest on the same strip sizes. Arrange returns the
 * rectangle left in the middle.
 */
#include "gui/layouts/YCornerLayout.h"

#include <algorithm>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "core/YKeywordTable.h"
#include "gui/core/YControl.h"
#include "gui/core/YStyleBase.h"
#include "io/xml/YXMLItem.h"

namespace {

// The order is fixed by its users: Place takes 0 to 3 as corners and 4 to 7 as edges, and Arrange
// puts corners 0 to 3 at top left, top right, bottom left and bottom right.
const char* const kTargets[] = {"corner0", "corner1", "corner2", "corner3", "left", "top", "right", "bottom"};

YKeywordTable<8>& TargetTable() {
    static YKeywordTable<8> table(kTargets);
    return table;
}

} // namespace

YCornerLayout::YCornerLayout(YControl* owner) : YControlLayout(owner) {}

// The edges go first (their members' destructors), releasing their
// controls; then the base removes the corners.
YCornerLayout::~YCornerLayout() = default;

void YCornerLayout::ReadControlAttributes(YControl& control, YXMLItem& element) {
    const YString target = element.GetRequiredAttribute(YHashedString("target")).GetString();
    const int32_t index = TargetTable().Find(target);
    if (index < 0) ThrowYException(YString::Static("Invalid target for corner layout."));
    Place(control, index, &element);
}

// A corner holds one control, so a previous one is removed first, while an edge takes further
// controls. Without an element, an edge control keeps layoutValue 0.
void YCornerLayout::Place(YControl& control, int32_t target, YXMLItem* element) {
    if (target >= 0 && target <= 3) {
        if (corners[target]) RemoveControl(*corners[target]);
        AddControl(control);
        control.layoutPlacement = 0;
        corners[target] = &control;
        return;
    }
    YObjectLayout* edges[] = {&leftEdge, &topEdge, &rightEdge, &bottomEdge};
    if (target < 4 || target > 7) ThrowYException(YString::Static("Invalid target for corner layout."));
    YObjectLayout& edge = *edges[target - 4];
    edge.AddControl(control);
    // Reset before the element is read, so that a value set by the reading is not overwritten.
    control.layoutValue = 0;
    if (element) edge.ReadControlAttributes(control, *element);
}

bool YCornerLayout::CornerShown(int32_t index) const {
    return corners[index] && corners[index]->Has(YControlFlag::Visible);
}

// A hidden corner control still counts here, unlike in CornerShown. With no corner control at all,
// the plain space applies, held to 0 or more.
int32_t YCornerLayout::CornerGap() const {
    bool anyCorner = false;
    for (YControl* c : corners) anyCorner = anyCorner || c;
    if (!anyCorner) return std::max(0, space);
    return Gap();
}

void YCornerLayout::RemoveControl(YControl& control) {
    // The corner is cleared as well, so that no later measuring reaches a control that has left
    // the layout.
    for (YControl*& corner : corners)
        if (corner == &control) corner = nullptr;
    YControlLayout::RemoveControl(control);
}

YCornerLayout::Strips YCornerLayout::MeasureStrips(YControl& owner) {
    Strips s;
    YLayoutMeasure left, right, top, bottom;
    leftEdge.MeasureMinimal(owner, left);
    rightEdge.MeasureMinimal(owner, right);
    topEdge.MeasureMinimal(owner, top);
    bottomEdge.MeasureMinimal(owner, bottom);
    s.leftW = left.consumedWidth;
    s.rightW = right.consumedWidth;
    s.topH = top.consumedHeight;
    s.bottomH = bottom.consumedHeight;
    s.colH = std::max(left.innerHeight, right.innerHeight);
    s.rowW = std::max(top.innerWidth, bottom.innerWidth);
    // A shown corner widens the two strips it lies in. With a left edge 40 wide, a top edge 30
    // high and a corner 0 of 60 x 20, leftW becomes 60 and topH stays 30.
    auto raise = [&](int32_t corner, int32_t& width, int32_t& height) {
        if (!CornerShown(corner)) return;
        width = std::max(width, corners[corner]->minimalSize.x);
        height = std::max(height, corners[corner]->minimalSize.y);
    };
    raise(0, s.leftW, s.topH);
    raise(1, s.rightW, s.topH);
    raise(2, s.leftW, s.bottomH);
    raise(3, s.rightW, s.bottomH);
    return s;
}

void YCornerLayout::Measure(YControl& owner, YLayoutMeasure& v, const YExtentFunctions&) {
    const Strips s = MeasureStrips(owner);
    const int32_t g = CornerGap();
    const int32_t leftCount = CornerShown(0) + CornerShown(2), rightCount = CornerShown(1) + CornerShown(3);
    const int32_t topCount = CornerShown(0) + CornerShown(1), bottomCount = CornerShown(2) + CornerShown(3);
    const int32_t w = s.leftW + s.rightW + g * std::max(leftCount, rightCount);
    const int32_t h = s.topH + s.bottomH + g * std::max(topCount, bottomCount);
    v.consumedWidth += w;
    v.consumedHeight += h;
    // The inner size first gives up what the strips take, not going below 0, and then grows to
    // what the edges need: 300 - 120 = 180 is raised to a rowW of 200.
    v.innerWidth = std::max(std::max(0, v.innerWidth - w), s.rowW);
    v.innerHeight = std::max(std::max(0, v.innerHeight - h), s.colH);
    v.gapLeft = v.gapTop = v.gapRight = v.gapBottom = 0;
}

YRect YCornerLayout::Arrange(YControl& owner, YRect r) {
    const Strips s = MeasureStrips(owner);
    const int32_t g = CornerGap();
    const int32_t L = r.x1, T = r.y1, Rt = r.x2, B = r.y2;
    // Rectangles include their last pixel, hence the - 1 and + 1: a leftW of 20 from L = 0 covers
    // columns 0 to 19.
    const YRect cells[4] = {{L, T, L + s.leftW - 1, T + s.topH - 1},
                            {Rt - s.rightW + 1, T, Rt, T + s.topH - 1},
                            {L, B - s.bottomH + 1, L + s.leftW - 1, B},
                            {Rt - s.rightW + 1, B - s.bottomH + 1, Rt, B}};
    for (int32_t i = 0; i < 4; ++i)
        if (CornerShown(i)) corners[i]->PlaceInCell(cells[i]);
    // An edge keeps a gap only towards a shown corner; next to an empty or hidden one it runs
    // right up to the strip.
    const auto gapIf = [&](int32_t corner) { return CornerShown(corner) ? g : 0; };
    leftEdge.Arrange(owner, {L, T + s.topH + gapIf(0), L + s.leftW - 1, B - s.bottomH - gapIf(2)});
    topEdge.Arrange(owner, {L + s.leftW + gapIf(0), T, Rt - s.rightW - gapIf(1), T + s.topH - 1});
    rightEdge.Arrange(owner, {Rt - s.rightW + 1, T + s.topH + gapIf(1), Rt, B - s.bottomH - gapIf(3)});
    bottomEdge.Arrange(owner, {L + s.leftW + gapIf(2), B - s.bottomH + 1, Rt - s.rightW - gapIf(3), B});
    // Here the gap depends on the strip's size, not on the corners, and a strip of size 0 costs
    // the centre nothing.
    return {L + s.leftW + (s.leftW > 0 ? g : 0), T + s.topH + (s.topH > 0 ? g : 0),
            Rt - s.rightW - (s.rightW > 0 ? g : 0), B - s.bottomH - (s.bottomH > 0 ? g : 0)};
}

// Only the edges contribute flags; corner controls have no say.
uint8_t YCornerLayout::GetResizable() {
    return uint8_t(leftEdge.GetResizable() | rightEdge.GetResizable() | topEdge.GetResizable() |
                   bottomEdge.GetResizable());
}
