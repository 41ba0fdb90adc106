#include <cmath>
#include <gtest/gtest.h>

#include "graphics/YBitmap.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/graph/YMarkerLineGraph.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTextStyleDrawer.h"

namespace YMarkerLineGraphTestsDetail {

// Moves the line from the paint's own event.
struct Mover : YEventReceiver {
    void Move(YMarkerLineRecord* record) {
        ++calls;
        record->graph->Position = target;
    }
    double target = 0;
    int32_t calls = 0;
};

// The red byte that red at this alpha leaves on a cleared pixel.
uint32_t RedBlended(uint32_t alpha) {
    YBitmap pixel(1, 1);
    const uint32_t clear = 0;
    pixel.Fill(&clear);
    YDrawerToYBitmap(&pixel).FillRectangle(YRect{0, 0, 0, 0}, alpha << 24 | 0xFF0000u,
                                           YMixingMode::AlphaBlend);
    return (pixel.At(0, 0) >> 16) & 0xFF;
}

struct MarkerFixture {
    MarkerFixture() {
        editor = new YGraphEditor(gui.module.GetContextControl(), YString::FromUtf8("graph"));
        // A plot 400 columns wide from left: x value v (0..1) at left + 399 v.
        editor->size = {446, 122};
        editor->LayoutPlotArea();
        // Wider by whatever more than 36 pixels the y labels take.
        editor->size.x += editor->GetPlotRect().x1 - 41;
        editor->LayoutPlotArea();
        left = editor->GetPlotRect().x1;
        marker.ownColour = 0xFFFF0000u;
        marker.alphaFactor = 1.0f;
        editor->AddGraph(&marker, false);
        bitmap = YBitmap(editor->size.x, editor->size.y);
    }
    ~MarkerFixture() { delete editor; }
    void Paint() {
        const uint32_t clear = 0;
        bitmap.Fill(&clear);
        YTextStyleDrawer drawer(&bitmap);
        marker.Paint(*editor, drawer);
    }
    // Alpha of the pixel that the line at column x leaves (red on clear).
    uint32_t RedAt(int32_t x) const { return (bitmap.At(x, 60) >> 16) & 0xFF; }

    YTestGUIFixture gui;
    YGraphEditor* editor;
    YMarkerLineGraph marker;
    YBitmap bitmap;
    int32_t left = 41;
};

} // namespace YMarkerLineGraphTestsDetail

using namespace YMarkerLineGraphTestsDetail;

// LeftGlow 3 and RightGlow 1: two side lines on the left at the alpha
// divided by 2 and by 3, none on the right.
TEST(YMarkerLineGraphTests, GlowLinesFadeByTheirDistance) {
    MarkerFixture f;
    f.marker.Count = 1;
    f.marker.SnapToPixels = true;
    f.marker.LeftGlow = 3;
    f.marker.RightGlow = 1;
    f.marker.Position = 0.5;
    f.Paint();
    const int32_t ix = int32_t(std::rint(0.5 * 399 + f.left));
    EXPECT_EQ(f.RedAt(ix), 255u);
    EXPECT_EQ(f.RedAt(ix - 1), RedBlended(255 / 2));
    EXPECT_EQ(f.RedAt(ix - 2), RedBlended(255 / 3));
    EXPECT_EQ(f.RedAt(ix - 3), 0u);
    EXPECT_EQ(f.RedAt(ix + 1), 0u);
}

TEST(YMarkerLineGraphTests, EdgesCountAndTheBeforePaintEvent) {
    MarkerFixture f;
    Mover mover;
    f.marker.BeforePaint.ConnectMethod(&mover, &Mover::Move);
    f.marker.SnapToPixels = true;
    // Count 0 draws nothing but still raises the event.
    mover.target = 0.5;
    f.Paint();
    EXPECT_EQ(mover.calls, 1);
    EXPECT_EQ(f.RedAt(int32_t(std::rint(0.5 * 399 + f.left))), 0u);

    f.marker.Count = 1;
    struct Case {
        double position;
        int32_t column; // from the plot's left
    };
    for (const Case& c : {Case{0, 0}, Case{1, 399}, Case{0.75, 299}}) {
        mover.target = c.position;
        f.Paint();
        EXPECT_EQ(f.RedAt(f.left + c.column), 255u) << c.position;
    }
    for (double outside : {-1e-9, 1 + 1e-9}) {
        mover.target = outside;
        f.Paint();
        EXPECT_EQ(f.RedAt(f.left), 0u) << outside;
        EXPECT_EQ(f.RedAt(f.left + 399), 0u) << outside;
    }
    // An external position wins over Position.
    const double external = 0.25;
    f.marker.PositionSource = &external;
    f.Paint();
    EXPECT_EQ(f.RedAt(int32_t(std::rint(0.25 * 399 + f.left))), 255u);
    // An empty range draws nothing.
    f.editor->maxX = f.editor->minX;
    f.Paint();
    EXPECT_EQ(f.RedAt(int32_t(std::rint(0.25 * 399 + f.left))), 0u);
}
