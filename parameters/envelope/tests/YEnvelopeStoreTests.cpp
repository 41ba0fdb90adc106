/*
 * Checks how envelopes and their points are written to XML items and read back. Save and Load run
 * the same Store method and differ in the store's mode, while SetNumber and SetText build items by
 * hand to present old keys, missing attributes and values out of range. The tests move from single
 * points to whole envelopes: short codes for plain lines, ranges, repeated points and the point
 * cap. The last one feeds pseudo-random items through load, save and load again to show that a
 * loaded envelope is stable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "parameters/YValue.h"
#include "parameters/envelope/YEnvelope.h"

namespace YEnvelopeStoreTestsDetail {

void Save(YEnvelope& envelope, YXMLItem& item) {
    YXMLStore store{YXMLStore::kWriting, &item};
    envelope.Store(store, false);
}

// A store without kWriting reads. The update argument is passed on to Store, and one test turns it
// off to see what a load does without it.
void Load(YEnvelope& envelope, YXMLItem& item, bool update = true) {
    YXMLStore store{0, &item};
    envelope.Store(store, update);
}

void SetNumber(YXMLItem& item, const char* key, double value) {
    YVariant number;
    number.SetDouble(value);
    item.SetAttribute(YHashedString(key), number);
}

void SetText(YXMLItem& item, const char* key, const char* text) {
    YVariant value;
    value.SetText(YString::FromUtf8(text));
    item.SetAttribute(YHashedString(key), value);
}

// A missing attribute comes back as "-", which lets a test tell "not written" from any stored
// value.
std::string Text(YXMLItem& item, const char* key) {
    return item.GetAttributeText(YHashedString(key), YString("-")).ToUtf8();
}

// A point loaded from an item that the setter fills.
YEnvelopePoint LoadedPoint(const std::function<void(YXMLItem&)>& fill) {
    YXMLItem item;
    fill(item);
    YXMLStore store{0, &item};
    // The starting values show whether a missing attribute keeps them or gets a reading default:
    // an item without any flags gives 0x0c, not the 0x8c of a new point.
    YEnvelopePoint point(0, 0);
    StoreEnvelopePoint(store, point);
    return point;
}

} // namespace YEnvelopeStoreTestsDetail

TEST(YEnvelopeStoreTests, PlainLinesSaveAsACode) {
    using namespace YEnvelopeStoreTestsDetail;
    struct Case {
        double y0, y1;
        int32_t firstType;
        double secondC;
        const char* code; // "-" when points are written
    };
    // Rising 0 to 1 is code 8, falling is 2 and level at the middle is 5. A c of 0.4 on the last
    // point does not prevent a code, but a first type other than 1 or an end at 0.3 does, and then
    // the points are written out.
    for (const Case& c : {Case{0, 1, 1, 0, "8"}, Case{1, 0, 1, 0, "2"}, Case{0.5, 0.5, 1, 0, "5"},
                          Case{0, 1, 1, 0.4, "8"}, Case{0, 1, 0, 0, "-"}, Case{0.3, 1, 1, 0, "-"}}) {
        YEnvelope envelope;
        envelope.SetLine(c.y0, c.y1);
        envelope.GetPoint(0).type = c.firstType;
        envelope.GetPoint(1).c = c.secondC;
        YXMLItem item;
        Save(envelope, item);
        EXPECT_EQ(Text(item, "ENVPRESET"), c.code) << c.y0 << " " << c.y1 << " " << c.firstType;
        // A code replaces the points, so the item has either no sub-items or both points.
        EXPECT_EQ(item.GetSubItemCount(), c.code[0] == '-' ? 2 : 0);
    }
    // A code loads over the present y range.
    YXMLItem item;
    SetNumber(item, "ENVPRESET", 8);
    YEnvelope envelope;
    envelope.SetYRange(0, 10);
    // Switched on beforehand so that the check below can see the load switch it off.
    envelope.view.drawingMode = true;
    Load(envelope, item);
    ASSERT_EQ(envelope.GetPointCount(), 2);
    EXPECT_EQ(envelope.GetPoint(0).y, 0);
    EXPECT_EQ(envelope.GetPoint(1).y, 10);
    EXPECT_FALSE(envelope.view.drawingMode);
}

TEST(YEnvelopeStoreTests, RoundTripKeepsEveryField) {
    using namespace YEnvelopeStoreTestsDetail;
    YEnvelope source;
    source.options |= YEnvelope::kStoreRanges;
    source.SetXRange(-2, 3);
    source.SetYRange(-1, 4);
    // Set against its default of true; an item without the attribute reads as true, so only a
    // false shows that the value was really stored.
    source.assignable = false;
    source.view.snapToGridY = true;
    source.view.overrideUnitsX = 3;
    // Work with each reference is finished before the next AddPoint, so it does not matter whether
    // adding a point moves the earlier ones in memory.
    YEnvelopePoint& a = source.AddPoint(-2, 1.25);
    a.type = 3;
    a.c = -0.5;
    a.cx = 0.75;
    // Two different values survive because kLockSides is left out of the flags below. With it set,
    // the load would copy 0.3 over the 0.6.
    a.smoothX1 = 0.3;
    a.smoothX2 = 0.6;
    a.flags = 0x89 | YEnvelopePointFlags::kSelected; // without kLockSides
    a.smoothingType = 1;
    YEnvelopePoint& b = source.AddPoint(1, -1);
    b.type = 12;
    b.c = 0.2;
    b.smoothX1 = b.smoothX2 = 0.4; // equal: the point locks its sides
    source.AddPoint(3, 4).type = 2;
    source.Update();
    YXMLItem item;
    Save(source, item);

    YEnvelope copy;
    copy.options |= YEnvelope::kStoreRanges;
    Load(copy, item);
    EXPECT_EQ(copy.GetMinX(), -2);
    EXPECT_EQ(copy.GetMaxY(), 4);
    EXPECT_FALSE(copy.assignable);
    EXPECT_TRUE(copy.view.snapToGridY);
    EXPECT_EQ(copy.view.overrideUnitsX, 3);
    ASSERT_EQ(copy.GetPointCount(), 3);
    for (int32_t i = 0; i < 3; i++) {
        // Expected values are read from the source after its Update, so anything Update adjusts is
        // the same on both sides. The comparison is exact because no rounding is allowed in the
        // round trip.
        const YEnvelopePoint& p = source.GetPoint(i);
        const YEnvelopePoint& q = copy.GetPoint(i);
        EXPECT_EQ(q.x, p.x) << i;
        EXPECT_EQ(q.y, p.y) << i;
        EXPECT_EQ(q.c, p.c) << i;
        EXPECT_EQ(q.cx, p.cx) << i;
        EXPECT_EQ(q.type, p.type) << i;
        EXPECT_EQ(q.flags, p.flags) << i;
        EXPECT_EQ(q.smoothX1, p.smoothX1) << i;
        EXPECT_EQ(q.smoothX2, p.smoothX2) << i;
        EXPECT_EQ(q.smoothingType, p.smoothingType) << i;
    }
    YEnvelope plain;
    YXMLItem emptyItem;
    Load(plain, emptyItem);
    EXPECT_TRUE(plain.assignable);
}

TEST(YEnvelopeStoreTests, PointItemsReadWithDefaultsLegacyKeysAndLimits) {
    using namespace YEnvelopeStoreTestsDetail;
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // fill writes the attributes of one point item, and holds judges the point that was loaded
    // from it.
    struct Case {
        const char* name;
        std::function<void(YXMLItem&)> fill;
        std::function<bool(const YEnvelopePoint&)> holds;
    };
    // Without a Type the curvature decides: c = 5 is held to 1 and gives type 2, while a NaN
    // becomes 0 and gives type 1. The old keys map to current bits: Flags 1 gains 0x80 and becomes
    // 0x81, and fixed 1 joins the default 0x0c to make 0x0d.
    const Case cases[] = {
        {"c held to 1", [](YXMLItem& i) { SetNumber(i, "c", 5); },
         [](auto& p) { return p.c == 1 && p.type == 2; }},
        {"type by name in any case", [](YXMLItem& i) { SetText(i, "Type", "sines"); },
         [](auto& p) { return p.type == 12; }},
        {"unknown name is type 1", [](YXMLItem& i) { SetText(i, "Type", "Wobble"); },
         [](auto& p) { return p.type == 1; }},
        {"type number outside the table is 1", [](YXMLItem& i) { SetNumber(i, "Type", 40); },
         [](auto& p) { return p.type == 1; }},
        {"type number inside the table", [](YXMLItem& i) { SetNumber(i, "Type", 7); },
         [](auto& p) { return p.type == 7; }},
        {"curvature alone gives type 2", [](YXMLItem& i) { SetNumber(i, "c", 0.3); },
         [](auto& p) { return p.type == 2; }},
        {"old Flags", [](YXMLItem& i) { SetNumber(i, "Flags", 1); }, [](auto& p) { return p.flags == 0x81; }},
        {"old fixed", [](YXMLItem& i) { SetNumber(i, "fixed", 1); }, [](auto& p) { return p.flags == 0x0d; }},
        {"no flags at all", [](YXMLItem&) {}, [](auto& p) { return p.flags == 0x0c; }},
        {"locked sides copy SmoothX1",
         [](YXMLItem& i) {
             // 0x8c contains the lock bit 0x04, so the stored SmoothX2 of 0.9 gives way to
             // SmoothX1.
             SetNumber(i, "FlagsB", 0x8c);
             SetNumber(i, "SmoothX1", 0.4);
             SetNumber(i, "SmoothX2", 0.9);
         },
         [](auto& p) { return p.smoothX2 == 0.4; }},
        {"non-finite x and y read as 0",
         [](YXMLItem& i) {
             SetNumber(i, "x", kNaN);
             SetNumber(i, "y", kInf);
         },
         [](auto& p) { return p.x == 0 && p.y == 0; }},
        {"smoothing held to 0..1",
         [](YXMLItem& i) {
             // 0x88 leaves the lock bit out; otherwise SmoothX2 would be a copy of SmoothX1 and
             // its own lower limit would go untested.
             SetNumber(i, "FlagsB", 0x88);
             SetNumber(i, "SmoothX1", 7);
             SetNumber(i, "SmoothX2", -3);
         },
         [](auto& p) { return p.smoothX1 == 1 && p.smoothX2 == 0; }},
        {"non-finite curvature reads as 0", [](YXMLItem& i) { SetNumber(i, "c", kNaN); },
         [](auto& p) { return p.c == 0 && p.type == 1; }},
        {"smoothing type by name", [](YXMLItem& i) { SetText(i, "SmoothingType", "MODE 2"); },
         [](auto& p) { return p.smoothingType == 1; }},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.holds(LoadedPoint(c.fill))) << c.name;

    // The writing side of the same rule: a new point has its sides locked, so SmoothX2 is left out
    // even though it differs from SmoothX1.
    YEnvelopePoint locked(0.5, 0.5);
    locked.smoothX1 = 0.4;
    locked.smoothX2 = 0.7;
    YXMLItem item;
    YXMLStore store{YXMLStore::kWriting, &item};
    StoreEnvelopePoint(store, locked);
    EXPECT_EQ(Text(item, "SmoothX2"), "-");
}

TEST(YEnvelopeStoreTests, PresetsFitTheirSavedRangesUnlessTheyHaveNoWidth) {
    using namespace YEnvelopeStoreTestsDetail;
    struct Case {
        bool preset;
        double savedMinX, savedMaxX;
        double x;
    };
    // A preset saved over 0..1 is stretched to the present 0..2, so x = 0.5 becomes 1. Outside a
    // preset x stays as stored. A saved range of 0.5..0.5 or one with an infinite end has no
    // usable width to divide by, so x stays 0.5 there too.
    for (const Case& c : {Case{true, 0, 1, 1.0}, Case{false, 0, 1, 0.5}, Case{true, 0.5, 0.5, 0.5},
                          Case{true, 0, std::numeric_limits<double>::infinity(), 0.5}}) {
        YXMLItem root;
        // The mark sits on the root while the envelope is read from a sub-item, so the load has to
        // look beyond its own item.
        if (c.preset) root.SetFlags(kStoreRootPreset);
        YXMLItem& item = root.AddSubItem(YString("Curve"));
        SetNumber(item, "MinX", c.savedMinX);
        SetNumber(item, "MaxX", c.savedMaxX);
        SetNumber(item.AddSubItem(YString("Point")), "x", 0.5);
        YEnvelope envelope;
        // The range must be set before loading, since it is the target the saved points are fitted
        // to.
        envelope.SetXRange(0, 2);
        Load(envelope, item);
        ASSERT_EQ(envelope.GetPointCount(), 1);
        EXPECT_EQ(envelope.GetPoint(0).x, c.x) << c.preset << " " << c.savedMinX << ".." << c.savedMaxX;
    }
}

TEST(YEnvelopeStoreTests, StoredRangesComeBackInOrder) {
    using namespace YEnvelopeStoreTestsDetail;
    YXMLItem item;
    // The ends are swapped on purpose and come back as -1..3. The NaN for MaxY leaves the present
    // 1 in place, and the point at 7 is clamped to 3, the larger end after the swap.
    SetNumber(item, "MinX", 3);
    SetNumber(item, "MaxX", -1);
    SetNumber(item, "MaxY", std::numeric_limits<double>::quiet_NaN());
    SetNumber(item.AddSubItem(YString("Point")), "x", 7);
    YEnvelope envelope;
    envelope.options |= YEnvelope::kStoreRanges;
    Load(envelope, item);
    EXPECT_EQ(envelope.GetMinX(), -1);
    EXPECT_EQ(envelope.GetMaxX(), 3);
    EXPECT_EQ(envelope.GetMaxY(), 1);
    EXPECT_EQ(envelope.GetPoint(0).x, 3);
}

TEST(YEnvelopeStoreTests, RepeatedPointsCollapseUnlessAutomatedOrFixedDiffer) {
    using namespace YEnvelopeStoreTestsDetail;
    struct Case {
        uint8_t options;
        int32_t secondFlags;
        int32_t count;
    };
    // Two points at the same place with the same flags become one. They stay two when points are
    // automated, or when the second has the extra bit 0x01 of 0x8d, which marks it as fixed.
    for (const Case& c : {Case{0, 0x8c, 1}, Case{YEnvelope::kAutomatedPoints, 0x8c, 2}, Case{0, 0x8d, 2}}) {
        YXMLItem item;
        for (int32_t flags : {0x8c, c.secondFlags}) {
            YXMLItem& point = item.AddSubItem(YString("Point"));
            SetNumber(point, "x", 0.5);
            SetNumber(point, "y", 0.5);
            SetNumber(point, "FlagsB", flags);
        }
        YEnvelope envelope;
        envelope.options |= c.options;
        Load(envelope, item);
        EXPECT_EQ(envelope.GetPointCount(), c.count) << int(c.options) << " " << c.secondFlags;
    }
}

TEST(YEnvelopeStoreTests, LoadTakesAtMostTheCapAndAdvancesTheCounter) {
    using namespace YEnvelopeStoreTestsDetail;
    YXMLItem item;
    // The x values rise in equal steps below 1, so no two points coincide and the count can be
    // lowered by the cap alone.
    for (int32_t i = 0; i < YEnvelope::kMaxStoredPoints + 10; i++)
        SetNumber(item.AddSubItem(YString("Point")), "x", double(i) / (YEnvelope::kMaxStoredPoints + 10));
    YEnvelope envelope;
    const uint32_t counter = envelope.GetChangeCounter();
    // Even with update off, the load must advance the counter so that readers notice the new
    // points.
    Load(envelope, item, false);
    EXPECT_EQ(envelope.GetPointCount(), YEnvelope::kMaxStoredPoints);
    EXPECT_NE(envelope.GetChangeCounter(), counter);
}

// What a load leaves loads the same again: a saved and reloaded envelope
// keeps every point (within the validation's nudges of 1e-10), also where
// the load's validation made neighbours equal, around fixed points and
// outside the ranges.
TEST(YEnvelopeStoreTests, ALoadedEnvelopeReloadsTheSame) {
    using namespace YEnvelopeStoreTestsDetail;
    // A fixed seed makes all runs of the test see the same items. The unsigned multiplication
    // wraps at 64 bits, which is well defined, and the top 53 bits divided by 2^53 give a double
    // from 0 up to but not including 1.
    uint64_t state = 12345;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) / double(1ull << 53);
    };
    int32_t differing = 0;
    for (int32_t run = 0; run < 400; ++run) {
        YXMLItem item;
        // next() * 6 truncates to 0..5, so an item has 2 to 7 points.
        const int32_t n = 2 + int32_t(next() * 6);
        for (int32_t i = 0; i < n; ++i) {
            YXMLItem& point = item.AddSubItem(YString("Point"));
            // Few distinct places, some outside the range.
            SetNumber(point, "x", std::floor(next() * 4) * 0.5 - 0.5);
            // x falls on -0.5, 0, 0.5 or 1 and y on -0.5, 0.25 or 1. With just twelve places,
            // repeated and out-of-range points are common.
            SetNumber(point, "y", std::floor(next() * 3) * 0.75 - 0.5);
            // About 30% of the points get 0x8d, 14% get 0x8e (0.2 of the remaining 0.7) and the
            // rest 0x8c.
            SetNumber(point, "FlagsB", next() < 0.3 ? 0x8d : next() < 0.2 ? 0x8e : 0x8c);
        }
        YEnvelope first;
        Load(first, item);
        YXMLItem saved;
        Save(first, saved);
        YEnvelope second;
        Load(second, saved);
        // The loop below depends on this result: with unequal counts it does not start, so no
        // index goes past the shorter envelope.
        bool same = first.GetPointCount() == second.GetPointCount();
        for (int32_t i = 0; same && i < first.GetPointCount(); ++i)
            same = std::fabs(first.GetPoint(i).x - second.GetPoint(i).x) < 1e-9 &&
                   std::fabs(first.GetPoint(i).y - second.GetPoint(i).y) < 1e-9;
        differing += !same;
    }
    EXPECT_EQ(differing, 0);
}
