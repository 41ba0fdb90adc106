/*
 * Checks the stable sorts of string arrays and envelope points, the binary search in sorted
 * arrays, and the envelope point record. Sort compares without case and accents and SortWith by a
 * function passed in; both must keep equal elements in their order. Strings are moved rather than
 * copied while sorting, so reference counts and block addresses are checked beside the text.
 * Points are sorted through an array of pointers, and the points themselves stay where they are.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/YArray.h"
#include "core/YEnvelopePoint.h"
#include "core/YTextCompare.h"

namespace YStringSortTestsDetail {

std::vector<std::string> Elements(const YStringArray& array) {
    std::vector<std::string> out;
    for (const YString& s : array) out.push_back(s.ToUtf8());
    return out;
}

YStringArray ArrayOf(const std::vector<const char*>& texts) {
    YStringArray array;
    // The texts passed in are literals, which outlive the array, so static strings are enough.
    for (const char* text : texts) array.Add(YString::Static(text));
    return array;
}

// Names of mixed storage: literals, inline texts and shared blocks, with many
// equal names under the no-case order so that stability shows.
YStringArray MixedNames(int count, std::vector<YString>& sharers) {
    // Bass, bass and BÂSS are equal in the sort order, and so are the two spellings of drum and of
    // Lead; the spelling tells them apart afterwards.
    static const char* const kStems[] = {"Bass", "bass", "B\xC2SS", "drum", "Drum", "pad", "Lead", "lead"};
    YStringArray array;
    uint32_t state = 12345;
    for (int i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps, so the fixed start value gives the same names on each run.
        state = state * 1103515245 + 12345;
        const char* stem = kStems[(state >> 16) % 8];
        switch (i % 3) {
        case 0:
            array.Add(YString::Static(stem));
            break;
        case 1:
            array.Add(YString(std::u16string_view(YString::Static(stem).ToU16())));
            break;
        default: {
            // The 70 blanks make the text long enough for a shared block. sharers keeps one
            // reference to it, so a count of 2 later means that the array holds exactly one more.
            std::string text = std::string(stem) + std::string(70, ' ') + std::to_string(i % 5);
            sharers.push_back(YString::ConstructAnsi(text.c_str()));
            array.Add(sharers.back());
        }
        }
    }
    return array;
}

int32_t CompareByLength(const YString& first, const YString& second) {
    // Lengths aren't negative, so the difference can't overflow.
    return first.Length() - second.Length();
}

// Counts down to the comparison that fails: 1 makes the first one throw, 7 the seventh. It has to
// be set again before each sort that should fail.
int throwAfter = 0;
int32_t CompareOrThrow(const YString& first, const YString& second) {
    if (--throwAfter == 0) throw std::runtime_error("comparison failed");
    return CompareTextNoCase(first, second);
}

// pointers refers into points, so points must not grow after construction, and a copy of a
// PointList would still point into the first one.
struct PointList {
    std::vector<YEnvelopePoint> points;
    std::vector<YEnvelopePoint*> pointers;
    explicit PointList(const std::vector<YEnvelopePoint>& list) : points(list) {
        for (YEnvelopePoint& p : points) pointers.push_back(&p);
    }
    // The indices of the points in their sorted order.
    std::vector<int> Sorted() {
        // Sorts pointers in place, so a second call starts from the order the first one left. An
        // empty list passes a count of 0.
        SortEnvelopePoints(pointers.data(), int32_t(pointers.size()));
        std::vector<int> order;
        // The distance from the start of points is the index the point was given in the list.
        for (YEnvelopePoint* p : pointers) order.push_back(int(p - points.data()));
        return order;
    }
};

YEnvelopePoint PointWithFlags(double x, uint32_t flags) {
    YEnvelopePoint p(x, 0.0);
    // Replaces the flags that the constructor has set, 0x8C, entirely.
    p.flags = flags;
    return p;
}

} // namespace YStringSortTestsDetail

TEST(YStringSortTests, SortIsStableUnderTheNoCaseOrder) {
    using namespace YStringSortTestsDetail;
    YStringArray array = ArrayOf({"b", "A", "a", "B"});
    array.Sort();
    EXPECT_EQ(Elements(array), (std::vector<std::string>{"A", "a", "b", "B"}));

    // É counts as e, so three of the names are equal and keep the order in which they were added.
    // Et comes first because it is shorter, and éu last because u follows t.
    YStringArray accents = ArrayOf({"\xC9t\xE9", "ete", "ETE", "Et", "\xE9u"});
    accents.Sort();
    EXPECT_EQ(Elements(accents),
              (std::vector<std::string>{"Et", "\xC3\x89t\xC3\xA9", "ete", "ETE", "\xC3\xA9u"}));
}

// Stack scratch below 1600 strings, heap from 1600 on; counts with odd and
// even numbers of passes. Elements are relocated, never copied: the shared
// blocks keep their reference counts.
TEST(YStringSortTests, SortMatchesAStableReferenceForEveryScratchArea) {
    using namespace YStringSortTestsDetail;
    for (int count : {0, 1, 2, 3, 5, 8, 9, 100, 1599, 1600, 2500}) {
        std::vector<YString> sharers;
        YStringArray array = MixedNames(count, sharers);
        // Copying shares the blocks, so a shared text has three references until expected is
        // cleared.
        std::vector<YString> expected(array.begin(), array.end());
        std::stable_sort(expected.begin(), expected.end(),
                         [](const YString& a, const YString& b) { return CompareTextNoCase(a, b) < 0; });
        array.Sort();
        ASSERT_EQ(array.Count(), count);
        for (int i = 0; i < count; ++i) {
            // Equal names in their first order: a shared text holds the very block expected there.
            if (array[i].GetMode() == YString::kShared) {
                // Two shared texts can read the same, so the address of the characters shows
                // whether this is the right one of them.
                ASSERT_EQ(array[i].Units(), expected[size_t(i)].Units()) << count << " at " << i;
            }
            ASSERT_EQ(array[i].ToUtf8(), expected[size_t(i)].ToUtf8()) << count << " at " << i;
        }
        expected.clear();
        // One reference from sharers and one from the array: the sort has neither dropped nor
        // added any.
        for (const YString& s : sharers) ASSERT_EQ(s.ReferenceCount(), 2);
    }
}

TEST(YStringSortTests, SortWithUsesTheGivenOrder) {
    using namespace YStringSortTestsDetail;
    YStringArray files = ArrayOf({"track10.wav", "Track9.wav", "track 10", "track 9", "track 009b", "a"});
    // Digits after the blank are compared by value: 9 and 009 come before 10, which plain
    // character order would put ahead of 9. The number isn't the whole order, as Track9.wav still
    // follows track10.wav.
    files.SortWith(YString::CompareNatural);
    EXPECT_EQ(Elements(files), (std::vector<std::string>{"a", "track 9", "track 009b", "track 10",
                                                         "track10.wav", "Track9.wav"}));

    YStringArray byLength = ArrayOf({"ccc", "a", "bb", "x", "dd"});
    // a and x have equal lengths, as do bb and dd, and the pairs stay in the order they were
    // added.
    byLength.SortWith(CompareByLength);
    EXPECT_EQ(Elements(byLength), (std::vector<std::string>{"a", "x", "bb", "dd", "ccc"}));
}

TEST(YStringSortTests, FailingComparisonLeavesEveryElementOnce) {
    using namespace YStringSortTestsDetail;
    // The sort is broken off at its first comparison, early on, and after some merging is likely
    // done.
    for (int failAt : {1, 7, 40}) {
        std::vector<YString> sharers;
        YStringArray array = MixedNames(33, sharers);
        std::vector<std::string> before = Elements(array);
        throwAfter = failAt;
        EXPECT_THROW(array.SortWith(CompareOrThrow), std::runtime_error);
        std::vector<std::string> after = Elements(array);
        // The order after a failed sort isn't fixed, so both lists are sorted before they are
        // compared; a lost or doubled element still shows.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before) << failAt;
    }
}

TEST(YStringSortTests, FindSortedBisectsTheGivenRange) {
    using namespace YStringSortTestsDetail;
    const YStringArray abc = ArrayOf({"a", "b", "c"});
    // Both ends of the range are included, and the result is an index into the array, not into the
    // range.
    EXPECT_EQ(YStringArray::FindSorted(0, 2, abc, "B"), 1);
    EXPECT_EQ(YStringArray::FindSorted(0, 2, abc, "a"), 0);
    EXPECT_EQ(YStringArray::FindSorted(0, 2, abc, "C"), 2);
    EXPECT_EQ(YStringArray::FindSorted(0, 2, abc, "bb"), -1);
    // A last index below the first is an empty range.
    EXPECT_EQ(YStringArray::FindSorted(1, 0, abc, "a"), -1);
    EXPECT_EQ(YStringArray::FindSorted(1, 2, abc, "a"), -1);
    EXPECT_EQ(YStringArray::FindSorted(1, 1, abc, "b"), 1);
    // Indices beyond the array search only the elements that exist.
    EXPECT_EQ(YStringArray::FindSorted(-5, 50, abc, "c"), 2);
    EXPECT_EQ(YStringArray::FindSorted(0, 10, YStringArray(), "c"), -1);

    YStringArray extensions = ArrayOf({"wav", "AIFF", "mp3", "flac", "\xE9t\xE9"});
    // Bisection relies on the order that Sort leaves, so the array has to be sorted first.
    extensions.Sort();
    const int32_t last = extensions.Count() - 1;
    // ETE has to find the accented name, because the search ignores case and accents as Sort does.
    for (const char* name : {"WAV", "aiff", "Mp3", "FLAC", "ETE"})
        EXPECT_GE(YStringArray::FindSorted(0, last, extensions, YString::Static(name)), 0) << name;
    EXPECT_EQ(YStringArray::FindSorted(0, last, extensions, "ogg"), -1);
}

TEST(YStringSortTests, EnvelopePointRecord) {
    const YEnvelopePoint point(0.25, 0.75);
    EXPECT_EQ(point.x, 0.25);
    EXPECT_EQ(point.y, 0.75);
    EXPECT_EQ(point.flags, 0x8Cu);
    EXPECT_EQ(point.cx, 0.0);
    EXPECT_EQ(point.c, 0.0);
    EXPECT_EQ(point.type, 1);
    EXPECT_EQ(point.smoothingType, 0);
    // The third argument is c, which is 0 if left out.
    EXPECT_EQ(YEnvelopePoint(0, 0, 0.5).c, 0.5);

    struct Case {
        uint32_t before, after;
    };
    // Reset sets the bits of 0x8C, clears 0x40 and leaves the others, including those above the
    // low byte: 0xFF without 0x40 is 0xBF.
    for (const Case& c : {Case{0xFF, 0xBF}, Case{0x00, 0x8C}, Case{0x1234FF40, 0x1234FF8C}}) {
        YEnvelopePoint p(1.0, 2.0, 3.0);
        p.flags = c.before;
        p.cx = p.smoothX1 = p.smoothX2 = 4.0;
        p.type = 5;
        p.smoothingType = 6;
        p.Reset();
        EXPECT_EQ(p.flags, c.after) << std::hex << c.before;
        EXPECT_EQ(p.x, 1.0);
        EXPECT_EQ(p.y, 2.0);
        // The old values were positive, so one left behind would show in the sum.
        EXPECT_EQ(p.c + p.cx + p.smoothX1 + p.smoothX2, 0.0);
        EXPECT_EQ(p.type, 1);
        EXPECT_EQ(p.smoothingType, 0);
    }

    YEnvelopePoint target(1.0, 2.0, 3.0), source(9.0, 9.0, 9.0);
    target.flags = 0xFF;
    target.cx = 4.0;
    source.flags = 0x00;
    source.type = 7;
    source.smoothingType = 2;
    target.CopyStyle(source);
    // The bits of 0x8C come from the source and the rest stay with the target: 0xFF without 0x8C
    // is 0x73.
    EXPECT_EQ(target.flags, 0x73u);
    EXPECT_EQ(target.type, 7);
    EXPECT_EQ(target.smoothingType, 2);
    // 1 + 2 + 3 + 4 are the target's own values, so none of the source's nines has come across.
    EXPECT_EQ(target.x + target.y + target.c + target.cx, 10.0);
}

TEST(YStringSortTests, PointsSortByXWithinTolerance) {
    using namespace YStringSortTestsDetail;
    struct Case {
        std::vector<YEnvelopePoint> points;
        std::vector<int> order;
    };
    // A difference of 1e-11 counts as equal, so those points keep their order even with the larger
    // x first, while 1e-9 is enough to swap them. With equal x, a point that has both bits of 0x03
    // goes ahead, as 0x8F does before 0x8C; 0x01 or 0x02 alone changes nothing.
    for (Case& c : std::vector<Case>{
             {{YEnvelopePoint(0.5, 0), YEnvelopePoint(0.5 + 1e-11, 0)}, {0, 1}},
             {{YEnvelopePoint(0.5 + 1e-11, 0), YEnvelopePoint(0.5, 0)}, {0, 1}},
             {{YEnvelopePoint(0.5 + 1e-9, 0), YEnvelopePoint(0.5, 0)}, {1, 0}},
             {{YEnvelopePoint(3, 0), YEnvelopePoint(1, 0), YEnvelopePoint(2, 0)}, {1, 2, 0}},
             // Equal x: both low flag bits set goes first; otherwise the order stays.
             {{PointWithFlags(1, 0x01), PointWithFlags(1, 0x03)}, {1, 0}},
             {{PointWithFlags(1, 0x03), PointWithFlags(1, 0x03)}, {0, 1}},
             {{PointWithFlags(1, 0x02), PointWithFlags(1, 0x01)}, {0, 1}},
             {{PointWithFlags(1, 0x8C), PointWithFlags(1, 0x8F), PointWithFlags(0, 0x8C)}, {2, 1, 0}},
             {{}, {}},
         }) {
        PointList list(c.points);
        EXPECT_EQ(list.Sorted(), c.order);
    }

    // A long list sorts like a stable sort by x.
    std::vector<YEnvelopePoint> many;
    // 7919 and 1000 share no factor, so each x from 0 to 999 comes up 30 times. y holds i and so
    // records the order in which the points were added.
    for (int i = 0; i < 30000; ++i) many.push_back(YEnvelopePoint(double((i * 7919) % 1000), double(i)));
    PointList list(many);
    list.Sorted();
    for (size_t i = 1; i < list.pointers.size(); ++i) {
        const YEnvelopePoint& a = *list.pointers[i - 1];
        const YEnvelopePoint& b = *list.pointers[i];
        // Among points of equal x, a rising y shows that none has overtaken another.
        ASSERT_TRUE(a.x < b.x || (a.x == b.x && a.y < b.y)) << i;
    }
}
