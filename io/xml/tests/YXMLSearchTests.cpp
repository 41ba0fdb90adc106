#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/YRandom.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLRandomMerge.h"
#include "io/xml/YXMLSearch.h"

namespace YXMLSearchTestsDetail {

YString Name(const char* name) {
    return YString::FromUtf8(name);
}

YHashedString Key(const char* name) {
    return YHashedString().Assign(YString::FromUtf8(name));
}

YVariant Int(int32_t number) {
    YVariant value;
    value.SetInt(number);
    return value;
}

YVariant Text(const char* text) {
    YVariant value;
    value.SetText(YString::FromUtf8(text));
    return value;
}

// "a&b|c": alternatives split at '|', terms at '&', as the preset search parses them.
YSearchQuery Query(std::vector<std::vector<const char*>> alternatives) {
    YSearchQuery query;
    for (const auto& terms : alternatives) {
        YSearchQuery::Alternative alternative;
        for (const char* term : terms) alternative.emplace_back(Name(term), false);
        query.alternatives.push_back(std::move(alternative));
    }
    return query;
}

std::string SubItemNames(const YXMLItem& item) {
    std::string names;
    for (YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (!names.empty()) names += ',';
        names += sub->GetName().ToUtf8();
    }
    return names;
}

// The random recurrence, replayed on the test's side.
uint64_t Step(uint64_t x) {
    return (x * 25214903917ULL + 11) & ((uint64_t(1) << 48) - 1);
}

bool Bit16(uint64_t x) {
    return (x >> 16) & 1;
}

using Draw = std::function<bool(uint64_t)>;

// A seed whose next draws satisfy each predicate in turn.
uint64_t FindSeed(const std::vector<Draw>& draws) {
    for (uint64_t seed = 1;; seed++) {
        uint64_t x = seed;
        bool all = true;
        for (const Draw& draw : draws) {
            x = Step(x);
            if (!draw(x)) {
                all = false;
                break;
            }
        }
        if (all) return seed;
    }
}

TEST(YXMLSearchTests, QueryMatchesWhenOneAlternativeHasAllItsTerms) {
    struct Case {
        std::vector<std::vector<const char*>> query;
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {{}, "anything", true},
        {{{}}, "anything", true},
        {{{"bass"}}, "Deep Bass drums", true},
        {{{"bass", "drum"}}, "Deep Bass drums", true},
        {{{"bass", "lead"}}, "Deep Bass drums", false},
        {{{"bass", "lead"}, {"deep"}}, "Deep Bass drums", true},
        {{{"cafe"}}, "Café pad", true},
        {{{"x"}, {"y"}}, "abc", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Query(c.query).Matches(Name(c.text)), c.matches) << c.text;
}

TEST(YXMLSearchTests, CountMatchingSearchesEveryDepthAndJoinsTheTwoAttributes) {
    YXMLItem root(Name("presets"));
    YXMLItem& outer = root.AddSubItem(Name("preset"));
    outer.SetAttribute(Key("name"), Text("Warm"));
    outer.SetAttribute(Key("info"), Text("bass"));
    YXMLItem& inner = outer.AddSubItem(Name("PRESET"));
    inner.SetAttribute(Key("name"), Text("Cold"));
    inner.SetAttribute(Key("info"), Text("bass"));
    YXMLItem& folder = root.AddSubItem(Name("folder"));
    folder.SetAttribute(Key("name"), Text("bass"));
    folder.AddSubItem(Name("preset")); // no attributes: the text is a single space
    root.AddSubItem(Name("presetx")).SetAttribute(Key("name"), Text("bass"));

    struct Case {
        std::vector<std::vector<const char*>> query;
        int32_t count;
    };
    for (const Case& c : {Case{{}, 3}, Case{{{"bass"}}, 2}, Case{{{"warm bass"}}, 1}, Case{{{"m b"}}, 1},
                          Case{{{"cold", "bass"}}, 1}, Case{{{" "}}, 3}, Case{{{"nothing"}}, 0}}) {
        EXPECT_EQ(Query(c.query).CountMatching(root, Name("preset"), Key("name"), Key("info")), c.count)
            << c.count;
    }
}

TEST(YXMLSearchTests, PrefixIteratorAcceptsEveryNameThatBeginsWithIt) {
    YXMLItem root;
    for (const char* name : {"resource", "other", "Resources", "res", "resourcé"})
        root.AddSubItem(Name(name));
    struct Case {
        const char* prefix;
        const char* found;
    };
    for (const Case& c :
         {Case{"resource", "resource,Resources,resourcé"}, Case{"RES", "resource,Resources,res,resourcé"},
          Case{"resources", "Resources"}, Case{"", "resource,other,Resources,res,resourcé"}, Case{"x", ""}}) {
        YXMLSubItemIterator iterator(root, Name(c.prefix));
        std::string found;
        while (iterator.NextWithPrefix()) {
            if (!found.empty()) found += ',';
            found += iterator.Current()->GetName().ToUtf8();
        }
        EXPECT_EQ(found, c.found) << c.prefix;
    }
}

TEST(YXMLSearchTests, RandomMergeFollowsTheDraws) {
    // Target: value "t", subitem "a" (with child "keep"); source: value "s",
    // two subitems "a" (each with child "src"), one "new" with a child, and
    // attribute "k". One draw for the value, one for the matched "a", one per
    // source subitem left, one per source attribute.
    auto build = [](YXMLItem& target, YXMLItem& source) {
        target.Value().SetText(Name("t"));
        target.AddSubItem(Name("a")).AddSubItem(Name("keep"));
        source.Value().SetText(Name("s"));
        for (int i = 0; i < 2; i++) {
            YXMLItem& a = source.AddSubItem(Name("a"));
            a.SetAttribute(Key("n"), Int(i));
            a.AddSubItem(Name("src"));
        }
        YXMLItem& added = source.AddSubItem(Name("new"));
        added.SetAttribute(Key("x"), Int(9));
        added.AddSubItem(Name("child"));
        source.SetAttribute(Key("k"), Int(5));
    };
    const Draw set = [](uint64_t x) { return Bit16(x); };
    const Draw clear = [](uint64_t x) { return !Bit16(x); };
    const Draw any = [](uint64_t) { return true; };
    const Draw third = [](uint64_t x) { return uint32_t(x >> 16) % 3 == 0; };
    for (int d = 0; d < 8; d++) {
        for (bool recursive : {false, true}) {
            const Draw choice = [d](uint64_t x) { return int((x >> 16) & 7) == d; };
            std::vector<Draw> draws = {set, choice};
            // The merge of the two "a": its value, its "src" appended, its attribute "n" set.
            const bool nested = recursive && d >= 2;
            if (nested) draws.insert(draws.end(), {any, set, third});
            // The second "a" appended, "new" not, "k" set.
            draws.insert(draws.end(), {set, clear, third});
            const uint64_t seed = FindSeed(draws);
            GlobalRandom.Seed(seed);
            YXMLItem target, source;
            build(target, source);
            RandomMerge(target, source, recursive);

            EXPECT_EQ(target.GetValue().GetString().ToUtf8(), "s");
            // The matched first "a" always leaves the source; the second stays.
            EXPECT_EQ(SubItemNames(source), "a,new") << d;
            EXPECT_EQ(source.GetFirstSubItem()->GetRequiredAttribute(Key("n")).GetInt(), 1);
            // The rest: the second "a" is appended without its subitems; "new" is not.
            EXPECT_EQ(SubItemNames(target), "a,a") << d;
            YXMLItem& appended = *target.GetSubItems().GetLast();
            EXPECT_EQ(appended.GetSubItemCount(), 0);
            EXPECT_EQ(appended.GetRequiredAttribute(Key("n")).GetInt(), 1);
            EXPECT_EQ(target.GetRequiredAttribute(Key("k")).GetInt(), 5);

            YXMLItem& merged = *target.GetFirstSubItem();
            if (d == 1) {
                EXPECT_EQ(SubItemNames(merged), "src") << d; // a whole copy of the first source "a"
                EXPECT_EQ(merged.GetRequiredAttribute(Key("n")).GetInt(), 0);
            } else if (d == 0 || !recursive) {
                EXPECT_EQ(SubItemNames(merged), "keep") << d;
                EXPECT_EQ(merged.GetAttributeCount(), 0) << d;
            } else {
                EXPECT_EQ(SubItemNames(merged), "keep,src") << d;
                EXPECT_EQ(SubItemNames(*merged.GetSubItems().GetLast()), "");
                EXPECT_EQ(merged.GetRequiredAttribute(Key("n")).GetInt(), 0);
            }
        }
    }
}

TEST(YXMLSearchTests, RandomMergeWithASiblingOfTheSameNameRemovesOrAppends) {
    auto build = [](YXMLItem& target, YXMLItem& source) {
        target.AddSubItem(Name("p")).SetAttribute(Key("t"), Int(0));
        target.AddSubItem(Name("p")).SetAttribute(Key("t"), Int(1));
        YXMLItem& p = source.AddSubItem(Name("p"));
        p.SetAttribute(Key("s"), Int(0));
        p.AddSubItem(Name("inner"));
    };
    const Draw isTwo = [](uint64_t x) { return ((x >> 16) & 7) == 2; };
    const Draw set = [](uint64_t x) { return Bit16(x); };
    const Draw clear = [](uint64_t x) { return !Bit16(x); };

    // Removal: the first "p" goes, the walk continues with the second, which
    // finds no source "p" any more.
    {
        GlobalRandom.Seed(FindSeed({clear, isTwo, set}));
        YXMLItem target, source;
        build(target, source);
        RandomMerge(target, source, false);
        EXPECT_EQ(target.GetSubItemCount(), 1);
        EXPECT_EQ(target.GetFirstSubItem()->GetRequiredAttribute(Key("t")).GetInt(), 1);
        EXPECT_EQ(source.GetSubItemCount(), 0);
    }
    // Append: a deep copy of the source "p" goes to the end; the walk reaches
    // the second "p" and the copy, which no longer find a source "p".
    {
        GlobalRandom.Seed(FindSeed({clear, isTwo, clear}));
        YXMLItem target, source;
        build(target, source);
        RandomMerge(target, source, false);
        ASSERT_EQ(target.GetSubItemCount(), 3);
        YXMLItem& copy = *target.GetSubItems().GetLast();
        EXPECT_EQ(copy.GetRequiredAttribute(Key("s")).GetInt(), 0);
        EXPECT_EQ(SubItemNames(copy), "inner");
        EXPECT_EQ(source.GetSubItemCount(), 0);
    }
}

TEST(YXMLSearchTests, NonRecursiveMergeOnlyReplacesWholeDirectSubItems) {
    YXMLItem target;
    YXMLItem& band = target.AddSubItem(Name("band"));
    band.SetAttribute(Key("gain"), Int(1));
    band.AddSubItem(Name("filter")).SetAttribute(Key("q"), Int(1));
    target.AddSubItem(Name("mix"));
    YXMLItem source;
    YXMLItem& otherBand = source.AddSubItem(Name("band"));
    otherBand.SetAttribute(Key("gain"), Int(2));
    otherBand.AddSubItem(Name("filter")).SetAttribute(Key("q"), Int(2));
    source.AddSubItem(Name("mix")).Value().SetInt(3);
    source.AddSubItem(Name("extra")).AddSubItem(Name("below"));

    YXMLItem bandBefore, bandSource, mixBefore, mixSource;
    bandBefore.Assign(band);
    bandSource.Assign(otherBand);
    mixBefore.Assign(*target.FindSubItem(Name("mix")));
    mixSource.Assign(*source.FindSubItem(Name("mix")));
    for (uint64_t seed = 1; seed <= 200; seed++) {
        GlobalRandom.Seed(seed);
        YXMLItem t, s;
        t.Assign(target);
        s.Assign(source);
        RandomMerge(t, s, false);
        const YXMLItem& b = t.GetRequiredSubItem(Name("band"));
        EXPECT_TRUE(b.Compare(bandBefore) == 0 || b.Compare(bandSource) == 0) << seed;
        const YXMLItem& m = t.GetRequiredSubItem(Name("mix"));
        EXPECT_TRUE(m.Compare(mixBefore) == 0 || m.Compare(mixSource) == 0) << seed;
        EXPECT_LE(t.CountSubItems(Name("extra")), 1) << seed;
        EXPECT_EQ(t.CountSubItems(Name("below")), 0) << seed;
    }
}

} // namespace YXMLSearchTestsDetail
