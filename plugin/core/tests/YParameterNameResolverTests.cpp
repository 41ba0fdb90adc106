/*
 * Feeds parameter names in older spellings to the resolver and checks which row of a host table
 * each one finds. Table supplies the rows and the lookups that the resolver calls back into, and
 * it counts calls and warnings so the tests can tell which lookups ran. Resolve turns the returned
 * index into row text, with "-" for a miss. The first two tests run the rename rules alone, and
 * the rest go through FindReplacementParameter and also read the log that it appends to. Log,
 * counters and word cache live in the Table, so they carry over from one Resolve to the next until
 * a test resets them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/core/YParameterNameResolver.h"

namespace YParameterNameResolverTestsDetail {

// A host table over a list of id names, with the plug-in's lookups: the
// exact lookup, its "Band 1 " fallback and a counted warning on a miss.
class Table : public YParameterNameSource {
public:
    explicit Table(std::vector<std::string> rows) : rows(std::move(rows)) {}

    int32_t GetParameterCount() const override { return int32_t(rows.size()); }
    YString GetParameterRowName(int32_t index) const override {
        if (index < 0 || index >= GetParameterCount()) return YString();
        return YString::FromUtf8(rows[size_t(index)]);
    }
    // A miss counts as a warning even when the "Band 1 " fallback then succeeds, because the
    // counter is raised before the second search. With a row "Band 1 Threshold", asking for
    // "Threshold" returns that row and leaves warnings at 1.
    int32_t FindParameter(const YString& name) override {
        ++findCalls;
        if (const int32_t* index = Map().Find(name)) return *index;
        ++warnings;
        const int32_t* band = Map().Find(YString("Band 1 ").Append(name));
        return band ? *band : -1;
    }
    // Searches the same map as FindParameter but has no fallback and touches neither counter, so
    // names probed through it don't show up in warnings or findCalls.
    int32_t LookupParameterName(const YString& name) const override {
        const int32_t* index = Map().Find(name);
        return index ? *index : -1;
    }
    // Knows a single translation, "Old Gain" to "Gain". The name is rewritten in place only when
    // the result is true, so after false the caller still holds its own spelling.
    bool TranslateParameterName(YString& name) override {
        if (!(name == "Old Gain")) return false;
        name = YString("Gain");
        return true;
    }
    YParameterWordCache& GetWordCache() override { return cache; }
    YString& GetReplacementLog() override { return log; }

    // The position in this list is the parameter index. The map is filled from it at the first
    // lookup and not refreshed afterwards, so the rows must be complete before any name is looked
    // up.
    std::vector<std::string> rows;
    YParameterWordCache cache;
    YString log;
    int32_t warnings = 0;
    int32_t findCalls = 0;

private:
    // Builds the name map on first use. It is const, with a mutable map, so that the const
    // LookupParameterName can trigger the build too. A table without rows stays empty and simply
    // repeats the empty setup on each call.
    YParameterNameTable& Map() const {
        if (map.IsEmpty()) {
            map.Init(GetParameterCount());
            for (size_t i = 0; i < rows.size(); ++i) map.Insert(rows[i].c_str(), int32_t(i));
        }
        return map;
    }
    mutable YParameterNameTable map;
};

// Returns the row's text instead of its index, so a failed expectation prints names that can be
// compared by eye.
std::string Resolve(Table& table, const char* name) {
    YString chosen;
    const int32_t index = FindReplacementParameter(table, YString::FromUtf8(name), &chosen);
    if (index < 0) return "-";
    // The name handed back through the pointer has to be the name of the returned row, so every
    // successful lookup in these tests also checks that the two results agree.
    EXPECT_EQ(chosen, table.GetParameterRowName(index)) << name;
    return table.rows[size_t(index)];
}

// Counts newline characters, so an entry is counted only once it is terminated. Each comparison
// adds 0 or 1.
int32_t LogLines(const YString& log) {
    int32_t lines = 0;
    for (int32_t i = 0; i < log.Length(); ++i) lines += log[i] == u'\n';
    return lines;
}

} // namespace YParameterNameResolverTestsDetail

namespace ResolverTests = YParameterNameResolverTestsDetail;

// Bracketed text moves to the front of the last " - " section: "Comp - Threshold (Band 1)" keeps
// "Comp - " and turns the rest into "Band 1 Threshold". Several brackets keep their order, and
// "(Band 2)" ends in a space because nothing follows the moved text. An unclosed bracket or a
// cut-off word such as "Contr" leaves the name as it was.
TEST(YParameterNameResolverTests, RenameRulesRewriteOlderForms) {
    struct Case {
        const char* stored;
        const char* renamed;
    };
    for (const Case& c :
         {Case{"Threshold (Band 1)", "Band 1 Threshold"},
          Case{"Comp - Threshold (Band 1)", "Comp - Band 1 Threshold"}, Case{"(Band 2)", "Band 2 "},
          Case{"Gain (Band 1) (Left)", "Band 1 Left Gain"}, Case{"Gain (open", "Gain (open"},
          Case{"Equalizer band 1 - Equalizer Band gain", "EQ 1 - EQ gain"},
          Case{"Note 1 - velocity MAX", "Note 1 - Enable"},
          Case{"MIDI controllers - Controller 3 - Value", "MIDI controllers - 3 - Value"},
          Case{"MIDI note controllers - Note controller 2", "MIDI note controllers - 2"},
          Case{"MIDI", "MIDI"}, Case{"MIDI controllers - Contr", "MIDI controllers - Contr"}}) {
        // The rules edit the string in place, so every case starts from a fresh copy.
        YString name = YString::FromUtf8(c.stored);
        ApplyParameterRenameRules(name);
        EXPECT_EQ(name.ToUtf8(), c.renamed) << c.stored;
    }
}

// Value, Range and MaxValue gain "Parameter 1 " on the way from LFO to Mod, while Rate keeps its
// bare name. The number is carried over whatever its length, as 3, 12 and 123 show.
TEST(YParameterNameResolverTests, ModulationRulesRewriteMultiparametersAndLFOs) {
    struct Case {
        const char* stored;
        const char* renamed;
    };
    for (const Case& c : {Case{"LFO 3 - Value", "Modulators - Mod 3 - Parameter 1 Value"},
                          Case{"LFO 12 - Range", "Modulators - Mod 12 - Parameter 1 Range"},
                          Case{"Modulators - LFO 2 - MaxValue", "Modulators - Mod 2 - Parameter 1 MaxValue"},
                          Case{"LFO 123 - Rate", "Modulators - Mod 123 - Rate"},
                          Case{"LFO 4 - Rate", "Modulators - Mod 4 - Rate"},
                          Case{"MultiParameter 2 - Value", "MultiParameters - Param 2 - Value"},
                          Case{"Macro multiparameter 2", "Macro Param 2"},
                          // Too short or without the number and separator: left alone.
                          Case{"L", "L"}, Case{"LFO ", "LFO "}, Case{"LFO x - Value", "LFO x - Value"},
                          Case{"LFO 3", "LFO 3"}, Case{"Modulators - LF", "Modulators - LF"}}) {
        YString name = YString::FromUtf8(c.stored);
        ApplyModulationRenameRules(name);
        EXPECT_EQ(name.ToUtf8(), c.renamed) << c.stored;
    }
}

// Some names need more than the rename rules. "MultiParameter 2 - Value" is renamed to
// "MultiParameters - Param 2 - Value", which is not a row here, so a later step has to reach the
// row with "Parameter 1 Value". "Q" gains a band section, and "Band 1 - Output" loses one.
TEST(YParameterNameResolverTests, StoredNamesResolveToTodaysRows) {
    ResolverTests::Table table(
        {"Output", "Band 1 Threshold", "Comp - Band 1 Threshold", "Modulators - Mod 3 - Parameter 1 Value",
         "Modulators - Mod 12 - Parameter 1 Range", "MultiParameters - Param 2 - Parameter 1 Value",
         "Band 1 - Q", "Legato - Time", "EQ 2 - Gain", "MIDI controllers - 3 - Value", "Comp - Attack time"});
    struct Case {
        const char* stored;
        const char* row;
    };
    for (const Case& c :
         {Case{"Threshold (Band 1)", "Band 1 Threshold"},
          Case{"Comp - Threshold (Band 1)", "Comp - Band 1 Threshold"},
          Case{"LFO 3 - Value", "Modulators - Mod 3 - Parameter 1 Value"},
          Case{"LFO 12 - Range", "Modulators - Mod 12 - Parameter 1 Range"},
          Case{"MultiParameter 2 - Value", "MultiParameters - Param 2 - Parameter 1 Value"},
          Case{"Q", "Band 1 - Q"}, Case{"Band 1 - Output", "Output"},
          Case{"Region selection - Time", "Legato - Time"}, Case{"Equalizer band 2 - Gain", "EQ 2 - Gain"},
          Case{"MIDI controllers - Controller 3 - Value", "MIDI controllers - 3 - Value"},
          Case{"Attack", "Comp - Attack time"}, Case{"Attack (Comp)", "Comp - Attack time"}})
        EXPECT_EQ(ResolverTests::Resolve(table, c.stored), c.row) << c.stored;
}

TEST(YParameterNameResolverTests, OnlyNamesPastTheFirstLookupsAreLogged) {
    ResolverTests::Table table({"Gain", "Legato - Time", "Band 1 Threshold", "Comp - Attack time"});
    struct Case {
        const char* stored;
        int32_t lines;
    };
    // Exact, translated and the legacy section are silent; later steps log one line each.
    for (const Case& c : {Case{"Gain", 0}, Case{"Old Gain", 0}, Case{"Region selection - Time", 0},
                          Case{"Threshold (Band 1)", 1}, Case{"Attack", 1}, Case{"Comp - Attack", 1}}) {
        // The table is shared by all cases and its log only grows, so it is emptied before each
        // count.
        table.log = YString();
        EXPECT_NE(ResolverTests::Resolve(table, c.stored), "-") << c.stored;
        EXPECT_EQ(ResolverTests::LogLines(table.log), c.lines) << c.stored;
    }
    table.log = YString();
    // The left side of the entry is the name as stored, not the renamed form that was finally
    // found.
    ResolverTests::Resolve(table, "Threshold (Band 1)");
    EXPECT_EQ(table.log, "Threshold (Band 1)   >>>>   Band 1 Threshold\n");
}

// For "Gain of Band 1" the rows share 0, 2, 2 and 1 words with the name. Rows 1 and 2 tie, and the
// earlier one wins. "Right Gain [Band 1)" shares a third word with row 2, which breaks the tie.
TEST(YParameterNameResolverTests, SimilarityPicksTheFirstRowWithMostCommonWords) {
    ResolverTests::Table table(
        {"Input - Level", "Band 1 - Gain - Left", "Band 1 - Gain - Right", "Band 2 - Gain"});
    EXPECT_EQ(ResolverTests::Resolve(table, "Gain of Band 1"), "Band 1 - Gain - Left");
    EXPECT_EQ(table.log, "Gain of Band 1   >>>>   Band 1 - Gain - Left   (similarity!)\n");
    // One similarity search leaves one cache entry for each of the four rows.
    EXPECT_EQ(table.cache.Count(), 4);
    // Brackets read as spaces, numbers join their word.
    EXPECT_EQ(ResolverTests::Resolve(table, "Right Gain [Band 1)"), "Band 1 - Gain - Right");
    EXPECT_EQ(ResolverTests::Resolve(table, "Gain 2"), "-") << "Gain 2 is one word";
}

TEST(YParameterNameResolverTests, NamesThatMatchNothingAreNotFoundAndLogged) {
    ResolverTests::Table table({"Gain", "Band 1 - Mix"});
    struct Case {
        const char* stored;
    };
    // No shared word (letter case counts), empty names and short fragments
    // never fall back to the first row.
    for (const Case& c : {Case{"Frequency"}, Case{"gain"}, Case{""}, Case{"Ga"}, Case{"Mi"}, Case{"L"},
                          Case{"Ban"}, Case{"MIDI"}}) {
        table.log = YString();
        EXPECT_EQ(ResolverTests::Resolve(table, c.stored), "-") << c.stored;
        // For the empty name the expected entry starts directly with the spaces before the arrow.
        EXPECT_EQ(table.log.ToUtf8(), std::string(c.stored) + "   >>>>   (not found)\n") << c.stored;
    }
    ResolverTests::Table empty({});
    EXPECT_EQ(FindReplacementParameter(empty, YString("Gain")), -1);
    // With no rows the resolver gives up before its first exact lookup, yet it still logs the name
    // as not found.
    EXPECT_EQ(empty.findCalls, 0);
    EXPECT_EQ(empty.log, "Gain   >>>>   (not found)\n");
}

TEST(YParameterNameResolverTests, LogAccumulatesAndWarningsComeFromFailedExactLookups) {
    ResolverTests::Table table({"Band 1 Threshold", "Output"});
    ResolverTests::Resolve(table, "Threshold (Band 1)");
    ResolverTests::Resolve(table, "Out");
    // An exact hit adds neither a log line nor a warning, so both expectations below stem from the
    // first two names.
    ResolverTests::Resolve(table, "Output");
    EXPECT_EQ(table.log, "Threshold (Band 1)   >>>>   Band 1 Threshold\nOut   >>>>   (not found)\n");
    // "Threshold (Band 1)": the first lookup fails, the renamed form is found.
    // "Out": the first lookup and the one after the renames fail.
    EXPECT_EQ(table.warnings, 3);
}
