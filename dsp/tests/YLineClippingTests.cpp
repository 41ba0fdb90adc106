/*
 * Runs a table of segments through ClipLineToRect, which edits both end points in place and
 * returns whether part of the segment lies in the rectangle. The points are compared after
 * rejected segments too, because a false result can still leave them reordered or partly clipped.
 */
#include "dsp/YLineClipping.h"

#include <gtest/gtest.h>

#include <climits>

TEST(YLineClippingTests, ClipsToTheInclusiveRectangle) {
    struct Case {
        const char* name;
        YClipRect rect;
        YClipPoint p0, p1;
        bool visible;
        YClipPoint q0, q1; // the points afterwards
    };
    constexpr YClipRect box{0, 0, 5, 10};
    constexpr YClipRect square{0, 0, 10, 10};
    // A segment running right to left comes back with its ends swapped, so p0 has the smaller x.
    // Cut positions round to the nearest integer: from (0, -10) to (10, 20), y = 0 falls at x =
    // 3.33, giving 3, and y = 10 at 6.67, giving 7.
    for (const Case& c : {
             Case{"empty rectangle", {5, 0, 4, 10}, {1, 1}, {2, 2}, false, {1, 1}, {2, 2}},
             Case{"flat rectangle", {0, 5, 10, 4}, {1, 1}, {2, 2}, false, {1, 1}, {2, 2}},
             Case{"left of it, only reordered", box, {-5, 3}, {-10, 0}, false, {-10, 0}, {-5, 3}},
             Case{"horizontal through it", box, {-10, 5}, {10, 5}, true, {0, 5}, {5, 5}},
             Case{"horizontal, reversed", box, {10, 5}, {-10, 5}, true, {0, 5}, {5, 5}},
             Case{"vertical, clipped in y only", box, {2, -5}, {2, 20}, true, {2, 0}, {2, 10}},
             Case{"top to bottom", square, {0, -10}, {10, 20}, true, {3, 0}, {7, 10}},
             Case{"bottom to top", square, {0, 20}, {10, -10}, true, {3, 10}, {7, 0}},
             Case{"a point inside", box, {3, 3}, {3, 3}, true, {3, 3}, {3, 3}},
             Case{"on the edges", box, {0, 0}, {5, 10}, true, {0, 0}, {5, 10}},
             Case{"misses a corner", square, {-10, 5}, {5, -10}, false, {0, -5}, {5, -10}},
             Case{"beyond 32-bit products",
                  {0, 0, 100000, 100000},
                  {-2000000000, -2000000000},
                  {2000000000, 2000000000},
                  true,
                  {0, 0},
                  {100000, 100000}},
             Case{"beyond 64-bit products",
                  {2000000000, 2000000000, 2100000000, 2100000000},
                  {INT_MIN, INT_MIN},
                  {INT_MAX, INT_MAX},
                  true,
                  {2000000000, 2000000000},
                  {2100000000, 2100000000}},
         }) {
        // Copies, because the call overwrites its arguments and the table entry is const.
        YClipPoint p0 = c.p0, p1 = c.p1;
        EXPECT_EQ(ClipLineToRect(c.rect, p0, p1), c.visible) << c.name;
        EXPECT_EQ(p0.x, c.q0.x) << c.name;
        EXPECT_EQ(p0.y, c.q0.y) << c.name;
        EXPECT_EQ(p1.x, c.q1.x) << c.name;
        EXPECT_EQ(p1.y, c.q1.y) << c.name;
    }
}
