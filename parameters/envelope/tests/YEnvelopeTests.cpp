/*
 * Exercises the envelope itself: its defaults, change counter, validation, sorting, point cache,
 * editing helpers and copying. Tests append points with Fill in the order given, call one
 * operation, and then read the points, the cache or the counter. The counter tells readers that
 * something changed, and the cache is a second set of points that may lag behind the edited ones,
 * so several tests check which operations update them and which leave that to the caller.
 */
#include "parameters/envelope/YEnvelope.h"

#include <gtest/gtest.h>

#include "core/YException.h"
#include "parameters/envelope/YEnvelopeEdits.h"
#include "testing/YExpectThrows.h"

namespace YEnvelopeTestsDetail {

using namespace YEnvelopePointFlags;

std::string Text(const YString& text) {
    return text.ToUtf8();
}

// Points (x, y, flags) appended in the given order.
struct FlaggedPoint {
    double x, y;
    uint32_t flags = YEnvelopePoint::kStyleFlags;
};

// Points are neither sorted nor validated here, so a test can hand over disorder on purpose. The
// flags replace those of the new point instead of being added to them.
void Fill(YEnvelope& envelope, std::initializer_list<FlaggedPoint> flaggedPoints) {
    for (const FlaggedPoint& flagged : flaggedPoints)
        envelope.AddPoint(flagged.x, flagged.y).flags = flagged.flags;
}

} // namespace YEnvelopeTestsDetail

TEST(YEnvelopeTests, NewEnvelopeHasDefaultsAndDistinctCounters) {
    using namespace YEnvelopeTestsDetail;
    YEnvelope first, second;
    EXPECT_EQ(first.GetPointCount(), 0);
    EXPECT_EQ(first.GetMinX(), 0);
    EXPECT_EQ(first.GetMaxX(), 1);
    EXPECT_EQ(first.GetMinY(), 0);
    EXPECT_EQ(first.GetMaxY(), 1);
    EXPECT_EQ(first.options, 0x0a);
    EXPECT_TRUE(first.assignable);
    EXPECT_NE(first.GetChangeCounter(), second.GetChangeCounter());
    // Starting counters differ between envelopes, so one sample proves little. A start in the
    // upper half of the range would wrap to 0 on the first edit.
    for (int32_t i = 0; i < 64; i++) {
        YEnvelope envelope;
        envelope.BumpChangeCounter();
        EXPECT_NE(envelope.GetChangeCounter(), 0u)
            << "a fresh envelope after one edit must not rebuild always";
    }
    // The envelope has no points, yet cache entry 31 can be read and holds the defaults of a new
    // point.
    EXPECT_EQ(first.GetCachedPoint(31).flags, 0x8cu);
    EXPECT_EQ(first.GetCachedPoint(31).type, 1);
}

TEST(YEnvelopeTests, ChangeCounterWrapsToZeroAndNeverReachesAllOnes) {
    using namespace YEnvelopeTestsDetail;
    struct Case {
        uint32_t from, to;
    };
    // Counting is normal up to 0x80000000, and from there on the next step is 0. All ones is
    // therefore not reached by counting, and an envelope set to it leaves it with the first edit.
    for (const Case& c : {Case{5, 6}, Case{0x7FFFFFFF, 0x80000000}, Case{0x80000000, 0}, Case{0xFFFFFFFE, 0},
                          Case{0xFFFFFFFF, 0}}) {
        YEnvelope envelope;
        envelope.SetChangeCounter(c.from);
        envelope.BumpChangeCounter();
        EXPECT_EQ(envelope.GetChangeCounter(), c.to) << c.from;
    }
}

TEST(YEnvelopeTests, SetLineLeavesTwoFixedEndsAndAdvancesTwice) {
    using namespace YEnvelopeTestsDetail;
    YEnvelope envelope;
    Fill(envelope, {{0, 0}, {0.2, 0.1}, {0.4, 0.3}, {0.6, 0.9}, {1, 1}});
    // A known start makes the number of advances visible: 100 becomes 102, so one SetLine counts
    // as two changes.
    envelope.SetChangeCounter(100);
    envelope.SetLine(0.2, 0.8);
    ASSERT_EQ(envelope.GetPointCount(), 2);
    EXPECT_EQ(envelope.GetPoint(0).x, 0);
    EXPECT_EQ(envelope.GetPoint(0).y, 0.2);
    EXPECT_EQ(envelope.GetPoint(1).x, 1);
    EXPECT_EQ(envelope.GetPoint(1).y, 0.8);
    EXPECT_EQ(envelope.GetPoint(0).flags, 0x8du);
    EXPECT_EQ(envelope.GetPoint(1).flags, 0x8du);
    EXPECT_EQ(envelope.GetChangeCounter(), 102u);
    // The test does not refresh the cache itself, so SetLine must have done it.
    EXPECT_EQ(envelope.GetCachedPoint(1).y, 0.8);
}

TEST(YEnvelopeTests, ValidateClampsOrdersAndKeepsFixedNeighboursApart) {
    using namespace YEnvelopeTestsDetail;
    struct Case {
        const char* name;
        std::initializer_list<FlaggedPoint> points;
        std::vector<double> x;
    };
    // Free points keep their order: 0.3 after 0.7 is raised to 0.7 instead of being sorted ahead.
    // Two fixed points are sorted, so -2 is clamped to 0 and comes first. A free point gives way
    // to a fixed or locked neighbour by 1e-10, even if that takes it just past the range, as with
    // 1 + 1e-10.
    const Case cases[] = {
        {"clamped to the range", {{0.2, 0}, {1.5, 2}}, {0.2, 1}},
        {"a free point dragged past its neighbour stops there", {{0.7, 0}, {0.3, 0}}, {0.7, 0.7}},
        {"out of order after clamping, then sorted", {{0.5, 0, 0x8d}, {-2, 0, 0x8d}}, {0, 0.5}},
        {"free point before a fixed one", {{0.6, 0, 0x8c}, {0.5, 0, 0x8d}}, {0.5 - 1e-10, 0.5}},
        {"free point after a fixed end", {{1, 0, 0x8d}, {1, 0, 0x8c}}, {1, 1 + 1e-10}},
        {"locked point holds", {{0.5, 0, 0x8c | kLocked}, {0.2, 0}}, {0.5, 0.5 + 1e-10}},
    };
    for (const Case& c : cases) {
        YEnvelope envelope;
        Fill(envelope, c.points);
        // Validate leaves the counter alone, so a caller that wants readers to notice the result
        // has to advance it.
        const uint32_t counter = envelope.GetChangeCounter();
        envelope.Validate();
        ASSERT_EQ(envelope.GetPointCount(), int32_t(c.x.size())) << c.name;
        for (size_t i = 0; i < c.x.size(); i++)
            EXPECT_DOUBLE_EQ(envelope.GetPoint(int32_t(i)).x, c.x[i]) << c.name;
        EXPECT_EQ(envelope.GetChangeCounter(), counter) << c.name;
    }
    YEnvelope clampedY;
    Fill(clampedY, {{0, -3}, {1, 7}});
    clampedY.Validate();
    EXPECT_EQ(clampedY.GetPoint(0).y, 0);
    EXPECT_EQ(clampedY.GetPoint(1).y, 1);
}

TEST(YEnvelopeTests, SortIsStableAndPutsEndPointsFirstAmongEqualX) {
    using namespace YEnvelopeTestsDetail;
    YEnvelope envelope;
    // y serves as a label for the original position. The point with 0x8f moves ahead of the
    // earlier one at the same x, while the plain points around 0.5 keep their order 1, 4.
    Fill(envelope, {{0.5, 1, 0x8c}, {0.2, 2, 0x8c}, {0.5, 3, 0x8f}, {0.5 + 5e-11, 4, 0x8c}, {0.1, 5, 0x8c}});
    envelope.Sort();
    const double expected[] = {5, 2, 3, 1, 4};
    for (int32_t i = 0; i < 5; i++) EXPECT_EQ(envelope.GetPoint(i).y, expected[i]) << i;

    YEnvelope many;
    // 7919 shares no factor with 1000, so the products modulo 1000 visit each of 0..999 once, in
    // scattered order.
    for (int32_t i = 0; i < 1000; i++) many.AddPoint(double((i * 7919) % 1000) / 1000, double(i));
    many.Sort();
    for (int32_t i = 1; i < 1000; i++) ASSERT_LE(many.GetPoint(i - 1).x, many.GetPoint(i).x) << i;
}

TEST(YEnvelopeTests, ValidateRefreshesCacheOfAutomatedPointsOnlyWhenItMovesThem) {
    using namespace YEnvelopeTestsDetail;
    YEnvelope envelope;
    Fill(envelope, {{0.2, 0.5}, {0.8, 0.5}});
    // Cache and points must agree before the option is set; otherwise the old y of 0.5 could not
    // be recognised below.
    envelope.RefreshCache();
    envelope.options |= YEnvelope::kAutomatedPoints;
    envelope.GetPoint(0).y = 0.7; // not a move: the cache keeps the old y
    envelope.Validate();
    EXPECT_EQ(envelope.GetCachedPoint(0).y, 0.5);
    envelope.GetPoint(1).x = 3; // clamped back to 1: a move
    envelope.Validate();
    EXPECT_EQ(envelope.GetCachedPoint(1).x, 1);
    // One moved point refreshes the whole cache, so the earlier edit of point 0 arrives along with
    // it.
    EXPECT_EQ(envelope.GetCachedPoint(0).y, 0.7);
}

TEST(YEnvelopeTests, FindSegmentCountsIntervals) {
    using namespace YEnvelopeTestsDetail;
    YEnvelope envelope;
    EXPECT_EQ(envelope.FindSegment(0.5), 0);
    Fill(envelope, {{0, 0}, {0.5, 1}, {1, 0}});
    struct Case {
        double x;
        int32_t segment;
    };
    // Positions before the first point give -1, and a position right on an inner point belongs to
    // the segment that starts there. At the last point the result is the point count, 3, which is
    // no valid segment index. An empty envelope gives 0, so callers must check the count first.
    for (const Case& c : {Case{-0.1, -1}, Case{0.2, 0}, Case{0.5, 1}, Case{1, 3}})
        EXPECT_EQ(envelope.FindSegment(c.x), c.segment) << c.x;
}

TEST(YEnvelopeTests, RemovePointRejectsBadIndexesAndChangesNothing) {
    using namespace YEnvelopeTestsDetail;
    YEnvelope envelope;
    Fill(envelope, {{0, 0}, {1, 1}});
    // The two indexes lie just outside the valid 0..1, one on either side.
    for (int32_t index : {-1, 2})
        ExpectThrows([&] { envelope.RemovePoint(index, false, true); }, "Index out of range.");
    EXPECT_EQ(envelope.GetPointCount(), 2);
    envelope.RemovePoint(0, false, true);
    ASSERT_EQ(envelope.GetPointCount(), 1);
    EXPECT_EQ(envelope.GetPoint(0).x, 1);
}

TEST(YEnvelopeTests, NormalizeYStretchesOnlyADistinctRange) {
    using namespace YEnvelopeTestsDetail;
    YEnvelope flat;
    // A flat envelope has no height to divide by, so normalizing leaves it at 0.3.
    Fill(flat, {{0, 0.3}, {1, 0.3}});
    YEnvelopeEdits::NormalizeY(flat, false);
    EXPECT_EQ(flat.GetPoint(1).y, 0.3);
    EXPECT_TRUE(YEnvelopeEdits::IsConstantY(flat, 0.3));
    // Without points nothing contradicts the value asked for, so the answer is true.
    EXPECT_TRUE(YEnvelopeEdits::IsConstantY(YEnvelope(), 0.9));

    YEnvelope envelope;
    envelope.SetYRange(0, 2);
    // The points span 0.25..0.75 and are stretched over 0..2, so the middle one becomes (0.5 -
    // 0.25) / 0.5 * 2 = 1.
    Fill(envelope, {{0, 0.25}, {0.5, 0.5}, {1, 0.75}});
    YEnvelopeEdits::NormalizeY(envelope, false);
    EXPECT_DOUBLE_EQ(envelope.GetPoint(0).y, 0);
    EXPECT_DOUBLE_EQ(envelope.GetPoint(1).y, 1);
    EXPECT_DOUBLE_EQ(envelope.GetPoint(2).y, 2);
    EXPECT_FALSE(YEnvelopeEdits::IsConstantY(envelope, 0));
}

TEST(YEnvelopeTests, RemoveDuplicatesAndDeleteSelectedKeepWhatTheyMust) {
    using namespace YEnvelopeTestsDetail;
    YEnvelope envelope;
    // The three equal points shrink to one, while the two at x = 0.5 both stay because their y
    // differs.
    Fill(envelope, {{0, 0}, {0, 0}, {0, 0}, {0.5, 0.5}, {0.5, 0.6}});
    envelope.RemoveDuplicates();
    EXPECT_EQ(envelope.GetPointCount(), 3);

    YEnvelope selected;
    // Four points are selected but just those at 0.3 and 1 go. Flags 0x8d and 0x8e protect their
    // points from deletion; being last in the envelope does not.
    Fill(selected, {{0, 0, 0x8d | kSelected},
                    {0.3, 0, 0x8c | kSelected},
                    {0.6, 0, 0x8c},
                    {0.8, 0, 0x8e | kSelected},
                    {1, 0, 0x8c | kSelected}});
    EXPECT_EQ(YEnvelopeEdits::CountSelected(selected), 4);
    YEnvelopeEdits::DeleteSelected(selected);
    ASSERT_EQ(selected.GetPointCount(), 3);
    EXPECT_EQ(selected.GetPoint(1).x, 0.6);
    EXPECT_EQ(selected.GetPoint(2).x, 0.8);
    YEnvelopeEdits::SelectAll(selected);
    EXPECT_EQ(YEnvelopeEdits::CountSelected(selected), 3);
    YEnvelopeEdits::DeselectAll(selected);
    EXPECT_EQ(YEnvelopeEdits::CountSelected(selected), 0);
}

TEST(YEnvelopeTests, ScaleAndOffsetMovePointsAndRangesAndAdvance) {
    using namespace YEnvelopeTestsDetail;
    YEnvelope envelope;
    Fill(envelope, {{0.5, 0.25}});
    const uint32_t counter = envelope.GetChangeCounter();
    // The last argument decides whether the range moves too. In x, 0.5 becomes 1 and then 2, and
    // the range goes from 0..1 through 0..2 to 1..3. In y, 0.25 becomes 1 and then 0, while the
    // range skips the scaling and is just shifted to -1..0.
    YEnvelopeEdits::ScaleX(envelope, 2, true);
    YEnvelopeEdits::ScaleY(envelope, 4, false);
    YEnvelopeEdits::Offset(envelope, 1, -1, true);
    EXPECT_EQ(envelope.GetPoint(0).x, 2);
    EXPECT_EQ(envelope.GetPoint(0).y, 0);
    EXPECT_EQ(envelope.GetMinX(), 1);
    EXPECT_EQ(envelope.GetMaxX(), 3);
    EXPECT_EQ(envelope.GetMinY(), -1);
    EXPECT_EQ(envelope.GetMaxY(), 0);
    EXPECT_EQ(envelope.GetCachedPoint(0).x, 2);
    EXPECT_NE(envelope.GetChangeCounter(), counter);
}

TEST(YEnvelopeTests, CurvatureTextNamesTheShape) {
    using namespace YEnvelopeTestsDetail;
    struct Case {
        int32_t type;
        double c, cx;
        uint32_t flags;
        const char* text;
    };
    // Type 3 shows cx before c. Counted shapes name a number of parts and use the singular for
    // one. Type 7 and the out-of-table type 40 give an empty text.
    for (const Case& c :
         {Case{1, -0.25, 0, 0x8c, "-25%"}, Case{0, 0.125, 0, 0x8c, "12%"},
          Case{3, -0.5, 0.5, 0x8c, "50% x -50%"}, Case{8, 0.5, 0, 0x8c, "16 stairs"},
          Case{8, 0.1, 0, 0x8c, "1 stair"}, Case{10, 0.25, 0, 0x0c, "4 teeth"},
          Case{12, 0.0, 0, 0x0c, "1 wave"}, Case{7, 0.5, 0, 0x8c, ""}, Case{40, 0.5, 0, 0x8c, ""}}) {
        YEnvelopePoint point(0, 0, c.c);
        point.type = c.type;
        point.cx = c.cx;
        point.flags = c.flags;
        EXPECT_EQ(Text(GetEnvelopeCurvatureText(point)), c.text) << c.type << " " << c.c;
    }
}

TEST(YEnvelopeTests, CopyFromMakesADeepCopyWithoutAutomation) {
    using namespace YEnvelopeTestsDetail;
    YEnvelope source;
    source.SetXRange(-1, 2);
    // Both options are set to show that the copy takes over kStoreRanges but drops
    // kAutomatedPoints. assignable is not copied either, so the target keeps its own true.
    source.options = YEnvelope::kAutomatedPoints | YEnvelope::kStoreRanges;
    source.assignable = false;
    source.view.drawingMode = true;
    Fill(source, {{-1, 0.5}, {0, 0.1}, {2, 0.9}});
    source.RefreshCache();
    YEnvelope copy;
    copy.CopyFrom(source);
    ASSERT_EQ(copy.GetPointCount(), 3);
    EXPECT_NE(&copy.GetPoint(0), &source.GetPoint(0));
    EXPECT_EQ(copy.GetPoint(2).y, 0.9);
    EXPECT_EQ(copy.GetMinX(), -1);
    EXPECT_EQ(copy.options, YEnvelope::kStoreRanges);
    EXPECT_TRUE(copy.assignable);
    EXPECT_TRUE(copy.view.drawingMode);
    EXPECT_EQ(copy.GetCachedPoint(1).y, 0.1);
    // The copy has its own counter value, so a reader that remembers the source's counter does not
    // take the two for the same state.
    EXPECT_NE(copy.GetChangeCounter(), source.GetChangeCounter());

    // Copying twenty points into an envelope that holds three checks that the target grows and
    // that its old points are replaced, not added to.
    YEnvelope many;
    for (int32_t i = 0; i < 20; i++) many.AddPoint(i / 20.0, 0);
    copy.CopyFrom(many);
    EXPECT_EQ(copy.GetPointCount(), 20);
}
