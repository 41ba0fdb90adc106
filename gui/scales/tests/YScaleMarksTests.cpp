#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "graphics/YLabelContent.h"
#include "gui/scales/YScaleMarks.h"
#include "testing/YTextStyleDrawer.h"

namespace YScaleMarksTestsDetail {

std::string Text(const YScaleMark& mark) {
    return mark.label.GetText().ToUtf8();
}

// "label@position/priority" of every mark, for compact comparisons.
std::vector<std::string> Describe(const YScaleMarks& scale) {
    std::vector<std::string> out;
    for (const YScaleMark& mark : scale.GetMarks()) {
        char position[32];
        std::snprintf(position, sizeof position, "%.4g", mark.position);
        out.push_back(Text(mark) + "@" + position + "/" + std::to_string(mark.priority));
    }
    return out;
}

std::vector<std::string> Labels(const YScaleLayout& layout) {
    std::vector<std::string> out;
    for (const YScaleMark& mark : layout.labels) out.push_back(Text(mark));
    return out;
}

} // namespace YScaleMarksTestsDetail

using namespace YScaleMarksTestsDetail;

TEST(YScaleMarksTests, StepsFollowTheFixedTableAndTheDivisorRule) {
    struct Case {
        int32_t n, s1, s2, s3;
    };
    const Case cases[] = {{1, 1, 1, 1},    {9, 1, 1, 1},     {10, 2, 1, 1},  {12, 2, 1, 1},
                          {20, 5, 1, 1},   {25, 5, 1, 1},    {50, 10, 2, 1}, {60, 20, 5, 1},
                          {100, 20, 5, 1}, {180, 60, 10, 2}, {30, 6, 1, 1},  {1000, 200, 40, 8},
                          {14, 7, 7, 7},   {11, 11, 11, 11}, {24, 4, 1, 1},  {0, 1, 1, 1},
                          {-5, 1, 1, 1}};
    for (const Case& c : cases) {
        const YScaleSteps steps = ChooseScaleSteps(c.n);
        EXPECT_EQ(steps.s1, c.s1) << c.n;
        EXPECT_EQ(steps.s2, c.s2) << c.n;
        EXPECT_EQ(steps.s3, c.s3) << c.n;
    }
}

TEST(YScaleMarksTests, FillersMakeTheirMarksWithPriorities) {
    YTextStyleDrawer drawer;
    // -30..0 dB every dB: multiples of 10 main, other even values 1, odd 2.
    YScaleMarks linear(-30, 0, 10, YString::FromUtf8("dB"));
    std::vector<std::string> marks = Describe(linear);
    ASSERT_EQ(marks.size(), 31u);
    EXPECT_EQ(marks[0], "-30 dB@0/0");
    EXPECT_EQ(marks[1], "-29 dB@0.03333/2");
    EXPECT_EQ(marks[2], "-28 dB@0.06667/1");
    EXPECT_EQ(marks[30], "0 dB@1/0");
    // A range across 0 moves the first mark onto a multiple of the step.
    linear.SetLinear(-25, 24, 6, YString());
    marks = Describe(linear);
    EXPECT_EQ(marks.front(), "-24@0.02041/0");
    EXPECT_EQ(marks.back(), "24@1/0");
    EXPECT_EQ(marks[25], "1@0.5306/1");

    YScaleMarks percent;
    percent.SetIntegerRange(0, 100, 20);
    marks = Describe(percent);
    ASSERT_EQ(marks.size(), 101u);
    EXPECT_EQ(marks[5], "5%@0.05/1");
    EXPECT_EQ(marks[7], "7%@0.07/2");
    EXPECT_EQ(marks[40], "40%@0.4/0");
    percent.SetIntegerRangePlain(-10, 10, 10);
    marks = Describe(percent);
    EXPECT_EQ(marks.front(), "-10@0/0");
    EXPECT_EQ(marks[1], "-9@0.05/2");
    EXPECT_EQ(marks[2], "-8@0.1/1");

    YScaleMarksHolder holder;
    holder.SetIntegerRange(0, 4, 2);
    EXPECT_EQ(Describe(holder),
              (std::vector<std::string>{"0@0/0", "1@0.25/1", "2@0.5/0", "3@0.75/1", "@1/0"}));

    // Whole milliseconds: short forms below 10 s, priorities from the step.
    holder.SetRealRange(0, 1, 0.25, 1.7e308);
    marks = Describe(holder);
    // 250 ms gives steps 50, 10 and 2: a mark every 2 ms.
    ASSERT_EQ(marks.size(), 501u);
    EXPECT_EQ(marks[125], "250ms@0.25/0");
    EXPECT_EQ(marks[25], "50ms@0.05/1");
    EXPECT_EQ(marks[5], "10ms@0.01/2");
    EXPECT_EQ(marks[1], "2ms@0.002/3");
    holder.SetRealRange(0, 0.004, 0.002, 1.7e308);
    EXPECT_EQ(Describe(holder),
              (std::vector<std::string>{"0 s@0/0", "1ms@0.25/1", "2ms@0.5/0", "3ms@0.75/1", "4ms@1/0"}));
    // An end override stretches the axis beyond b.
    holder.SetRealRange(0, 0.002, 0.001, 0.004);
    marks = Describe(holder);
    ASSERT_EQ(marks.size(), 5u);
    EXPECT_EQ(marks[2], "2ms@0.5/0");
    // A step of no whole millisecond: plain marks of priority 0.
    holder.SetRealRange(0, 0.001, 0.0005, 1.7e308);
    EXPECT_EQ(Describe(holder).size(), 3u);

    const std::unique_ptr<YScaleMarks> sqrtScale = YScaleMarks::SetDecibelSqrtScale(0);
    marks = Describe(*sqrtScale);
    ASSERT_EQ(marks.size(), 122u);
    EXPECT_EQ(marks[0], "silence@0/0");
    EXPECT_EQ(marks[121], "0 dB@1/0");
    EXPECT_EQ(marks[118], "-3 dB@0.8414/1");
    EXPECT_EQ(marks[120], "-1 dB@0.9441/2");
    const std::unique_ptr<YScaleMarks> amplitude = YScaleMarks::SetDecibelAmplitudeScale(6);
    marks = Describe(*amplitude);
    ASSERT_EQ(marks.size(), 98u);
    EXPECT_EQ(marks.back(), "6 dB@1/0");
    EXPECT_EQ(marks[97 - 24], "-18 dB@0.0631/1");
    EXPECT_EQ(marks[97 - 23], "-17 dB@0.07079/0");

    YFrequencyMarks frequencies(20, 20000);
    marks = Describe(frequencies);
    EXPECT_EQ(marks.front(), "20@0/0");
    EXPECT_EQ(marks[1], "25@0.0323/2");
    EXPECT_EQ(marks.back(), "20k@1/0");
    EXPECT_EQ(std::count(marks.begin(), marks.end(), "1.5k@0.625/2"), 1);
    EXPECT_EQ(Describe(YFrequencyMarks(1, 20000)).size(), 77u);

    YBarBeatMarks bars;
    marks = Describe(bars);
    ASSERT_EQ(marks.size(), 17u);
    EXPECT_EQ(marks[0], "1@0/0");
    EXPECT_EQ(marks[1], "1.2@0.0625/1");
    EXPECT_EQ(marks[4], "2@0.25/0");
    EXPECT_EQ(marks[16], "@1/0");
}

// Bad ranges and steps give empty scales, and no range makes more marks than
// an axis can show: hours in whole milliseconds used to make millions.
TEST(YScaleMarksTests, BadInputGivesEmptyOrCoarsenedScales) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    YScaleMarksHolder scale;
    struct Linear {
        double minimum, maximum;
        int32_t n;
    };
    for (const Linear& c : {Linear{0, 10, 0}, Linear{0, 10, -3}, Linear{5, 5, 1}, Linear{10, 0, 1},
                            Linear{nan, 1, 1}, Linear{0, inf, 1}, Linear{-1e300, 1e300, 1}}) {
        scale.SetLinear(c.minimum, c.maximum, c.n, YString());
        EXPECT_EQ(scale.GetCount(), 0) << c.minimum << " " << c.maximum << " " << c.n;
    }
    scale.SetIntegerRange(3, 3, 1);
    EXPECT_EQ(scale.GetCount(), 0);
    scale.YScaleMarks::SetIntegerRange(0, 10, 0);
    EXPECT_EQ(scale.GetCount(), 0);
    scale.SetIntegerRangePlain(7, 7, 2);
    EXPECT_EQ(scale.GetCount(), 0);
    for (double step : {0.0, -1.0, nan, inf}) {
        scale.SetRealRange(0, 10, step, 1.7e308);
        EXPECT_EQ(scale.GetCount(), 0) << step;
    }
    scale.SetRealRange(0, 1e12, 1, 1.7e308);
    EXPECT_EQ(scale.GetCount(), 0);
    EXPECT_EQ(YFrequencyMarks(0, 20000).GetCount(), 0);
    EXPECT_EQ(YFrequencyMarks(-5, 20000).GetCount(), 0);
    EXPECT_EQ(YFrequencyMarks(100, 100).GetCount(), 0);

    // An hour every millisecond: marks every 2 s, main marks every 10 s.
    scale.SetRealRange(0, 3600, 0.001, 1.7e308);
    std::vector<YScaleMark> marks = scale.GetMarks();
    ASSERT_EQ(marks.size(), 1801u);
    EXPECT_EQ(marks[1].label.GetText().ToUtf8(), "2 s");
    EXPECT_EQ(marks[5].priority, 0);
    EXPECT_EQ(marks[1].priority, 1);
    EXPECT_DOUBLE_EQ(marks.back().position, 1.0);
    scale.SetRealRange(0, 3600, 0.0005, 1.7e308);
    EXPECT_LE(scale.GetCount(), YScaleMarks::kMaxMarks);
    EXPECT_GT(scale.GetCount(), 1000);
    scale.SetIntegerRange(INT32_MIN, INT32_MAX, 1);
    EXPECT_LE(scale.GetCount(), YScaleMarks::kMaxMarks);
    EXPECT_GT(scale.GetCount(), 100);
    scale.SetLinear(-1e9, 1e9, 1, YString());
    EXPECT_LE(scale.GetCount(), YScaleMarks::kMaxMarks);
    EXPECT_EQ(YScaleMarks::SetDecibelSqrtScale(INT32_MAX)->GetCount(), YScaleMarks::kMaxMarks);
}

// Percent 0..100 (main marks every 20, finer every 5 and 1) on a 600-pixel
// band: whole, main labels and grid lines for the 5s; zoomed, finer levels.
TEST(YScaleMarksTests, PaintPlacesLabelsLevelByLevelOnBothAxes) {
    YTextStyleDrawer drawer;
    YScaleMarks scale;
    scale.SetIntegerRange(0, 100, 20);
    const YRect band{100, 300, 700, 320};
    YScaleLayoutOptions options;

    YScaleLayout whole;
    EXPECT_TRUE(scale.Paint(drawer, band, YScaleMarks::kHorizontal, whole, options, 0, 1, -1));
    EXPECT_EQ(Labels(whole), (std::vector<std::string>{"0%", "20%", "40%", "60%", "80%", "100%"}));
    // The first label starts at its mark, the last ends at it, the others centre.
    ASSERT_EQ(whole.labels.size(), 6u);
    EXPECT_EQ(whole.labels[0].boxLeft, 100);
    EXPECT_EQ(whole.labels[5].boxRight, 700);
    EXPECT_EQ(whole.labels[5].boxRight - whole.labels[5].boxLeft + 1, whole.labels[5].extent);
    const YScaleMark& middle = whole.labels[2];
    EXPECT_EQ(middle.boxLeft, 340 - middle.extent / 2);
    EXPECT_EQ(middle.boxTop, 300);
    EXPECT_EQ(middle.boxBottom, 320);
    // Priority 1 (multiples of 5 that are not of 20) makes grid lines only.
    ASSERT_EQ(whole.grid.size(), 15u);
    EXPECT_DOUBLE_EQ(whole.grid[0].position, 0.05);
    EXPECT_DOUBLE_EQ(whole.grid[0].pixel, 130);

    // A fifth of the axis (detail 2): labels every 5 %, with grid lines only
    // for those that crowd; odd values are left out, and nothing is outside.
    YScaleLayout zoomed;
    EXPECT_TRUE(scale.Paint(drawer, band, YScaleMarks::kHorizontal, zoomed, options, 0.4, 0.6, -1));
    const std::vector<std::string> labels = Labels(zoomed);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "50%"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "45%"), labels.end());
    for (const YScaleMark& mark : zoomed.labels) {
        if (&mark == &zoomed.labels.front() || &mark == &zoomed.labels.back()) continue;
        EXPECT_GE(mark.boxRight, 100) << Text(mark);
        EXPECT_LE(mark.boxLeft, 700) << Text(mark);
    }
    for (size_t i = 1; i < zoomed.labels.size(); ++i) {
        EXPECT_LT(zoomed.labels[i - 1].pixel, zoomed.labels[i].pixel);
    }
    for (const YScaleGridLine& line : zoomed.grid) {
        EXPECT_GE(line.pixel, 100);
        EXPECT_LT(line.pixel, 700);
    }

    // The vertical axis counts from the bottom: the lowest value sits at the
    // bottom with its label above it, the top label hangs below the top.
    YScaleLayout vertical;
    const YRect left{0, 10, 40, 410};
    EXPECT_TRUE(scale.Paint(drawer, left, 2, vertical, options, 0, 1, 3));
    ASSERT_EQ(vertical.labels.size(), 6u);
    EXPECT_EQ(Text(vertical.labels.front()), "100%");
    EXPECT_DOUBLE_EQ(vertical.labels.front().pixel, 10);
    EXPECT_EQ(vertical.labels.front().boxTop, 10);
    const YScaleMark& bottom = vertical.labels.back();
    EXPECT_EQ(Text(bottom), "0%");
    EXPECT_DOUBLE_EQ(bottom.pixel, 410);
    EXPECT_EQ(bottom.boxBottom, 410);
    EXPECT_EQ(bottom.boxLeft, 0);
    EXPECT_EQ(bottom.boxRight, 40);
    EXPECT_EQ(YLabelContent::Of(bottom.label).fontIndex, 3);
    EXPECT_DOUBLE_EQ(vertical.grid[0].pixel, 410 - 0.05 * 400);

    // A wide gap keeps all but the end labels out; with labels hidden every
    // extent is 0 and everything fits.
    YScaleLayout crowded;
    YScaleLayoutOptions wide;
    wide.gap = 400;
    scale.Paint(drawer, band, YScaleMarks::kHorizontal, crowded, wide, 0, 1, -1);
    EXPECT_EQ(Labels(crowded), (std::vector<std::string>{"0%", "100%"}));
    EXPECT_EQ(crowded.grid.size(), 4u + 15u);
    YScaleLayout bare;
    YScaleLayoutOptions hidden;
    hidden.showLabels = false;
    scale.Paint(drawer, band, YScaleMarks::kHorizontal, bare, hidden, 0, 1, -1);
    EXPECT_EQ(bare.labels.size(), 6u);
    EXPECT_EQ(bare.labels[1].extent, 0);
}

TEST(YScaleMarksTests, PaintResultAndEmptyCases) {
    YTextStyleDrawer drawer;
    const YRect band{0, 0, 600, 20};
    YScaleLayoutOptions options;
    YScaleMarks empty;
    YScaleLayout layout;
    EXPECT_FALSE(empty.Paint(drawer, band, 1, layout, options, 0, 1, -1));
    EXPECT_TRUE(layout.labels.empty() && layout.grid.empty());

    YScaleMarks scale;
    scale.SetIntegerRange(0, 100, 20);
    // A view deep inside one step shows too little of the scale to read it.
    YScaleLayout deep;
    EXPECT_FALSE(scale.Paint(drawer, band, 1, deep, options, 0.4301, 0.4302, -1));
    YScaleLayout enough;
    EXPECT_TRUE(scale.Paint(drawer, band, 1, enough, options, 0.4, 0.5, -1));
    // Empty, reversed and broken views lay out nothing.
    for (auto view : {std::pair{0.5, 0.5}, std::pair{0.6, 0.2},
                      std::pair{std::numeric_limits<double>::quiet_NaN(), 1.0}}) {
        YScaleLayout none;
        EXPECT_FALSE(scale.Paint(drawer, band, 1, none, options, view.first, view.second, -1));
        EXPECT_TRUE(none.labels.empty());
    }
    // A one-pixel band still lays out without dividing by zero.
    YScaleLayout tiny;
    scale.Paint(drawer, YRect{5, 0, 5, 0}, 1, tiny, options, 0, 1, -1);
    EXPECT_GE(tiny.labels.size(), 2u);
}

TEST(YScaleMarksTests, MeterScalesPickOneOfNineKinds) {
    YTextStyleDrawer drawer;
    YMeterScales meters;
    struct Case {
        int32_t kind;
        size_t count;
        const char* first;
        const char* last;
    };
    const Case cases[] = {{1, 101, "0%", "100%"},     {2, 201, "-100%", "100%"},  {3, 122, "silence", "0 dB"},
                          {4, 97, "-48 dB", "48 dB"}, {5, 81, "-80 dB", "0 dB"},  {6, 41, "-40 dB", "0 dB"},
                          {7, 28, "-18 LU", "9 LU"},  {8, 55, "-36 LU", "18 LU"}, {9, 82, "-54 LU", "27 LU"}};
    for (const Case& c : cases) {
        YScaleMarks* scale = meters.GetScale(c.kind);
        ASSERT_NE(scale, nullptr);
        EXPECT_EQ(meters.GetScale(c.kind), scale) << "made once";
        const std::vector<YScaleMark> marks = scale->GetMarks();
        ASSERT_EQ(marks.size(), c.count) << c.kind;
        EXPECT_EQ(Text(marks.front()), c.first) << c.kind;
        EXPECT_EQ(Text(marks.back()), c.last) << c.kind;
        meters.kind = c.kind;
        YScaleLayout layout;
        EXPECT_TRUE(meters.Paint(drawer, YRect{0, 0, 30, 300}, 2, layout, YScaleLayoutOptions{}, 0, 1, -1));
        EXPECT_GE(layout.labels.size(), 2u) << c.kind;
    }
    for (int32_t kind : {0, 10, -1}) {
        meters.kind = kind;
        YScaleLayout layout;
        EXPECT_FALSE(meters.Paint(drawer, YRect{0, 0, 30, 300}, 2, layout, YScaleLayoutOptions{}, 0, 1, -1));
        EXPECT_EQ(meters.GetScale(kind), nullptr);
    }
}

TEST(YScaleMarksTests, ValueTextsOfAxes) {
    YString text;
    FormatPercentValue(text, 0.5);
    EXPECT_EQ(text.ToUtf8(), "50.0%");
    FormatDecibelValue(text, 1.5);
    EXPECT_EQ(text.ToUtf8(), "+1.50 dB");
    FormatDecibelValue(text, -3.25);
    EXPECT_EQ(text.ToUtf8(), "-3.25 dB");
    FormatLogFrequencyValue(text, 3);
    EXPECT_EQ(text.ToUtf8(), "1000 Hz");
}
