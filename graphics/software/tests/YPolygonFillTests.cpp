#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/software/YPolygonFill.h"
#include "graphics/software/tests/ShapeTestSupport.h"

namespace YPolygonFillTestsDetail {

using namespace ShapeTestSupport;
using Pixels = std::set<std::pair<int, int>>; // (x, y)

Draw Polygon(std::vector<YPoint> points, YPoint offset = {}) {
    return [=](YDrawer& d, YMixingMode mode, const uint32_t& c) {
        d.FillPolygon(points.data(), int32_t(points.size()), c, mode, offset);
    };
}
Draw PolygonF(std::vector<YPointF> points, YPoint offset = {}) {
    return [=](YDrawer& d, YMixingMode mode, const uint32_t& c) {
        YAlignedArray<YPointF, 32> list;
        for (const YPointF& p : points) list.Add(p);
        d.FillPolygonF(list, c, mode, offset);
    };
}
Draw Triangle(YPoint a, YPoint b, YPoint c) {
    return
        [=](YDrawer& d, YMixingMode mode, const uint32_t& colour) { d.FillTriangle(a, b, c, colour, mode); };
}

// The pixels a fill covers; every one of them at full coverage.
Pixels Filled(int32_t width, int32_t height, const Draw& draw, const YRect* clip = nullptr) {
    const CoverageMap map = Coverage(width, height, draw, clip);
    Pixels out;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (map.At(x, y) >= 0) {
                EXPECT_EQ(map.At(x, y), 255) << x << ", " << y;
                out.insert({x, y});
            }
    return out;
}

// Row y from x1 to x2, both included.
void AddRow(Pixels& pixels, int y, int x1, int x2) {
    for (int x = x1; x <= x2; ++x) pixels.insert({x, y});
}

Pixels RowsOf(std::initializer_list<std::pair<int, std::pair<int, int>>> rows) {
    Pixels out;
    for (const auto& [y, span] : rows) AddRow(out, y, span.first, span.second);
    return out;
}

std::vector<YPolygonEdge> Edges(const YPolygonEdgeList& list) {
    return {list.begin(), list.end()};
}

} // namespace YPolygonFillTestsDetail

using namespace YPolygonFillTestsDetail;

void PrintTo(const YPolygonEdge& e, std::ostream* os) {
    *os << "{" << e.x << ", " << e.topX << ", " << e.topY << ", " << e.bottomX << ", " << e.bottomY << ", "
        << e.winding << "}";
}

TEST(YPolygonFillTests, OutlinesFillByTheirSpans) {
    struct Case {
        const char* name;
        Draw draw;
        Pixels expected;
    };
    Pixels bowTie, twoWay, stair;
    for (int y = 2; y <= 20; ++y) {
        if (y <= 11)
            AddRow(bowTie, y, 2, y), AddRow(bowTie, y, 22 - y, 20);
        else
            AddRow(bowTie, y, 2, 22 - y), AddRow(bowTie, y, y, 20);
        twoWay.insert({2, y}), twoWay.insert({28, y});
    }
    for (const auto& p : {std::pair{2, 2},
                          {4, 3},
                          {6, 4},
                          {8, 5},
                          {10, 6},
                          {11, 6},
                          {12, 7},
                          {14, 8},
                          {16, 9},
                          {18, 10},
                          {20, 11}})
        stair.insert(p);
    Pixels peaks =
        RowsOf({{2, {8, 8}}, {2, {14, 14}}, {3, {7, 9}}, {3, {13, 15}}, {4, {6, 10}}, {4, {12, 16}}});
    for (int y = 5; y <= 15; ++y) AddRow(peaks, y, 5, 17);
    Pixels sliver;
    for (int y = 1; y <= 19; ++y) sliver.insert({5, y});
    sliver.insert({5, 20}), sliver.insert({6, 20});

    const Case cases[] = {
        {"rectangle", Polygon({{2, 3}, {5, 3}, {5, 6}, {2, 6}}),
         RowsOf({{3, {2, 5}}, {4, {2, 5}}, {5, {2, 5}}, {6, {2, 5}}})},
        {"rectangle traced twice", Polygon({{2, 3}, {5, 3}, {5, 6}, {2, 6}, {2, 3}, {5, 3}, {5, 6}, {2, 6}}),
         RowsOf({{3, {2, 5}}, {4, {2, 5}}, {5, {2, 5}}, {6, {2, 5}}})},
        {"sliver", Polygon({{5, 1}, {6, 20}, {5, 20}}), sliver},
        {"nearly collinear", Polygon({{2, 2}, {20, 11}, {11, 6}}), stair},
        {"one row", Polygon({{2, 4}, {20, 4}, {11, 4}}), {}},
        {"peaks", Polygon({{5, 5}, {8, 2}, {11, 5}, {14, 2}, {17, 5}, {17, 15}, {5, 15}}), peaks},
        {"thin band", Polygon({{0, 10}, {31, 11}, {31, 12}, {0, 11}}),
         RowsOf({{10, {0, 0}}, {11, {0, 31}}, {12, {31, 31}}})},
        {"bow tie", Polygon({{2, 2}, {20, 20}, {20, 2}, {2, 20}}), bowTie},
        {"rectangle both ways",
         Polygon({{2, 2}, {28, 2}, {28, 20}, {2, 20}, {2, 2}, {2, 20}, {28, 20}, {28, 2}}), twoWay},
        {"two points", Polygon({{3, 4}, {3, 9}}),
         RowsOf({{4, {3, 3}}, {5, {3, 3}}, {6, {3, 3}}, {7, {3, 3}}, {8, {3, 3}}, {9, {3, 3}}})},
        {"one point", Polygon({{3, 4}}), {}},
        {"no points", Polygon({}), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Filled(32, 24, c.draw), c.expected) << c.name;
}

TEST(YPolygonFillTests, NonZeroRuleFillsTheStarsCentre) {
    std::vector<YPoint> star;
    for (int i = 0; i < 5; ++i) {
        const double a = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
        star.push_back({int(std::lround(16 + 11 * std::cos(a))), int(std::lround(12 + 11 * std::sin(a)))});
    }
    const Pixels pixels = Filled(32, 24, Polygon(star));
    for (int x = 13; x <= 19; ++x) EXPECT_TRUE(pixels.count({x, 12})) << x;
    EXPECT_TRUE(pixels.count({16, 1}));
    EXPECT_FALSE(pixels.count({16, 22}));
    EXPECT_FALSE(pixels.count({1, 1}));
}

TEST(YPolygonFillTests, TrianglesFillLikeTheirOutlines) {
    Pixels small, wide;
    for (int y = 0; y <= 4; ++y) AddRow(small, y, 0, 4 - y);
    for (int y = 0; y <= 10; ++y) AddRow(wide, y, (y + 1) / 2, 10 - (y + 1) / 2);
    EXPECT_EQ(small.size(), 15u);
    EXPECT_EQ(wide.size(), 61u);
    EXPECT_EQ(Filled(32, 24, Triangle({0, 0}, {4, 0}, {0, 4})), small);
    // Every order of the corners, either way round, fills the same.
    std::vector<YPoint> corners{{0, 0}, {10, 0}, {5, 10}};
    std::sort(corners.begin(), corners.end(),
              [](YPoint a, YPoint b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    do {
        EXPECT_EQ(Filled(32, 24, Triangle(corners[0], corners[1], corners[2])), wide);
    } while (std::next_permutation(corners.begin(), corners.end(),
                                   [](YPoint a, YPoint b) { return a.x != b.x ? a.x < b.x : a.y < b.y; }));

    // Corners on one line: one pixel a row, so a shallow line shows gaps.
    EXPECT_EQ(Filled(101, 3, Triangle({0, 0}, {100, 2}, {50, 1})), (Pixels{{0, 0}, {50, 1}, {100, 2}}));
    EXPECT_EQ(Filled(32, 24, Triangle({2, 5}, {2, 5}, {2, 5})), Pixels{});
    EXPECT_EQ(Filled(32, 24, Triangle({2, 5}, {9, 5}, {20, 5})), Pixels{});
}

TEST(YPolygonFillTests, EdgeRecordsFollowTheOutline) {
    struct Case {
        const char* name;
        std::vector<YPoint> points;
        YPoint offset;
        std::vector<YPolygonEdge> edges;
    };
    for (const Case& c : {
             Case{"corner", {{0, 0}, {10, 10}, {0, 10}}, {}, {{0, 0, 0, 0, 10, -1}, {0, 0, 0, 10, 10, 1}}},
             Case{"moved",
                  {{0, 0}, {10, 10}, {0, 10}},
                  {5, -3},
                  {{327680, 5, -3, 5, 7, -1}, {327680, 5, -3, 15, 7, 1}}},
             Case{"flat top",
                  {{0, 0}, {10, 0}, {5, 10}},
                  {},
                  {{0, 0, 0, 5, 10, -1}, {655360, 10, 0, 5, 10, 1}}},
             Case{"flat top turned",
                  {{5, 10}, {0, 0}, {10, 0}},
                  {},
                  {{655360, 10, 0, 5, 10, 1}, {0, 0, 0, 5, 10, -1}}},
             Case{"left of zero",
                  {{-3, 0}, {4, 6}},
                  {},
                  {{-196608, -3, 0, 4, 6, -1}, {-196608, -3, 0, 4, 6, 1}}},
         }) {
        YPolygonEdgeList list;
        EXPECT_TRUE(YPolygonFill::BuildOutline(c.points.data(), int32_t(c.points.size()), c.offset, list));
        EXPECT_EQ(Edges(list), c.edges) << c.name;
    }
    const YPointF real[] = {{0, 0}, {10, 5}, {0, 10}};
    YPolygonEdgeList list;
    EXPECT_TRUE(YPolygonFill::BuildOutline(real, 3, YPoint{}, list));
    EXPECT_EQ(Edges(list), (std::vector<YPolygonEdge>{
                               {0, 0, 0, 0, 10, -1}, {0, 0, 0, 10, 5, 1}, {655360, 10, 5, 0, 10, 1}}));
}

TEST(YPolygonFillTests, RealPointsFillAsTheirTruncatedPixels) {
    EXPECT_EQ(Filled(32, 24, PolygonF({{0.9, 0.9}, {10.9, 0.9}, {10.9, 10.9}})),
              Filled(32, 24, Polygon({{0, 0}, {10, 0}, {10, 10}})));
    // Toward zero: -0.7 lands on column 0 like 0.7.
    EXPECT_EQ(Filled(32, 24, PolygonF({{-0.7, 3}, {5, 0}, {5, 8}})),
              Filled(32, 24, Polygon({{0, 3}, {5, 0}, {5, 8}})));
    // The offset comes before the truncation: -0.5 + 1 is column 0, not 1.
    EXPECT_EQ(Filled(32, 24, PolygonF({{-0.5, 2}, {-0.5, 6}}, {1, 0})),
              RowsOf({{2, {0, 0}}, {3, {0, 0}}, {4, {0, 0}}, {5, {0, 0}}, {6, {0, 0}}}));
    // All on row 4 once truncated: nothing, however far apart in x.
    EXPECT_EQ(Filled(32, 24, PolygonF({{1, 4.1}, {30, 4.8}, {15, 4.0}})), Pixels{});
}

// The whole outline is walked for the clip's rows only, and every span is cut
// after it is found: clipped, a fill shows exactly its unclipped pixels.
TEST(YPolygonFillTests, ClipCutsSpansWithoutMovingThem) {
    const YRect clip{4, 5, 20, 15};
    const Pixels covering = Filled(32, 24, Polygon({{0, 0}, {31, 0}, {31, 23}, {0, 23}}), &clip);
    EXPECT_EQ(covering.size(), 187u);
    EXPECT_EQ(Filled(32, 24, Polygon({{0, 0}, {3, 4}, {0, 20}}), &clip), Pixels{});
    EXPECT_EQ(Filled(32, 24, Polygon({{21, 0}, {31, 4}, {22, 20}}), &clip), Pixels{});

    const YRect rightOn20{0, 0, 20, 23};
    Pixels leftEdge;
    for (int y = 3; y <= 17; ++y) leftEdge.insert({20, y});
    EXPECT_EQ(Filled(32, 24, Triangle({20, 3}, {25, 10}, {20, 17}), &rightOn20), leftEdge);

    // A span narrower than a pixel keeps its one pixel when the clip's left
    // edge lies on it: rows 1 to 10 of this line get x = 3.
    const YRect leftOn3{3, 0, 31, 23};
    Pixels right;
    for (int y = 1; y <= 10; ++y) right.insert({3, y});
    EXPECT_EQ(Filled(32, 24, Polygon({{2, 0}, {3, 10}}), &leftOn3), right);

    for (const YRect& r :
         {YRect{0, 0, 31, 23}, YRect{6, 3, 13, 9}, YRect{0, 11, 31, 11}, YRect{10, 0, 10, 23}})
        for (const Draw& draw :
             {Polygon({{2, 2}, {20, 20}, {20, 2}, {2, 20}}), Polygon({{2, 2}, {20, 11}, {11, 6}}),
              Polygon({{5, 5}, {8, 2}, {11, 5}, {14, 2}, {17, 5}, {17, 15}, {5, 15}}),
              Polygon({{2, 2}, {28, 2}, {28, 20}, {2, 20}, {2, 2}, {2, 20}, {28, 20}, {28, 2}}),
              Triangle({1, 22}, {30, 1}, {16, 12})}) {
            Pixels inside;
            for (const auto& p : Filled(32, 24, draw))
                if (p.first >= r.x1 && p.first <= r.x2 && p.second >= r.y1 && p.second <= r.y2)
                    inside.insert(p);
            EXPECT_EQ(Filled(32, 24, draw, &r), inside)
                << r.x1 << ", " << r.y1 << ", " << r.x2 << ", " << r.y2;
        }
}

// What the fill cannot hold draws nothing; rows far above and below the
// bitmap cost nothing, and a hand-made list that never closes stays inside it.
TEST(YPolygonFillTests, HostileOutlinesDrawNothingOrTheirClippedPart) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    for (const Draw& draw :
         {Polygon({{0, 0}, {40000, 5}, {0, 10}}), Polygon({{0, 0}, {-32769, 5}, {0, 10}}),
          Polygon({{0, 0}, {32767, 5}, {0, 10}}, {1, 0}), Polygon({{0, 0}, {5, 5}, {0, 10}}, {0, INT_MAX}),
          PolygonF({{0, 0}, {nan, 5}, {0, 10}}), PolygonF({{0, 0}, {5, inf}, {0, 10}}),
          PolygonF({{0, 0}, {32768.0, 5}, {0, 10}}), PolygonF({{0, 0}, {5, 3e9}, {0, 10}}),
          Draw([](YDrawer&d, YMixingMode mode, const uint32_t&c) {
              const YPoint points[] = {{0, 0}, {9, 9}, {0, 9}};
              d.FillPolygon(points, -3, c, mode, YPoint{});
              d.FillPolygon(nullptr, 3, c, mode, YPoint{});
          })})
        EXPECT_EQ(Filled(32, 24, draw), Pixels{});
    // Just inside the limits: drawn.
    EXPECT_FALSE(Filled(32, 24, PolygonF({{0, 0}, {32767.9, 5}, {0, 10}})).empty());

    // Spanning the whole 32-bit row range: rows 0 to 23 get columns 0 to 15.
    Pixels tall;
    for (int y = 0; y < 24; ++y) AddRow(tall, y, 0, 15);
    EXPECT_EQ(Filled(32, 24, Polygon({{0, INT_MIN}, {31, INT_MAX}, {0, INT_MAX}})), tall);

    YBitmap bitmap(8, 8);
    YPolygonEdgeList open;
    open.Add(YPolygonEdge{0, 0, 0, 7, 7, 1});
    open.Add(YPolygonEdge{2 << 16, 2, 0, 2, 7, 1});
    YPolygonFill::ScanFill(bitmap, open, 0xFF000000u, YMixingMode::Copy);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(bitmap.GetPixels()[i], 0xFFFFFFFFu);
}

TEST(YPolygonFillTests, ModesOutsideTheTableDrawNothing) {
    for (int mode : {0, 27, -1})
        for (const Draw& draw : {Polygon({{1, 1}, {7, 1}, {4, 7}}), PolygonF({{1, 1}, {7, 1}, {4, 7}}),
                                 Triangle({1, 1}, {7, 1}, {4, 7})}) {
            YBitmap bitmap(9, 9);
            YDrawerToYBitmap drawer(&bitmap);
            draw(drawer, YMixingMode(mode), 0xFF000000u);
            for (int i = 0; i < 81; ++i) ASSERT_EQ(bitmap.GetPixels()[i], 0xFFFFFFFFu) << "mode " << mode;
        }
}
