/*
 * Checks how module kinds are listed, looked up by name and turned into modules. Lookups run
 * either on the built-in catalogue or on an empty one that a test fills with records lacking a
 * factory, and Position turns the record found into a 1-based place so that a table can state the
 * answer. Names go through the kinds' own names and then through alias chains. The shared
 * catalogue depends on factories set for the whole process, so the test that changes one has to
 * put it back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plugin/modular/YModuleCatalogue.h"
#include "plugin/modular/YModuleStandIn.h"
#include "testing/YExpectThrows.h"

namespace YModuleCatalogueTestsDetail {

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}
YString Wide(const std::u16string& text) {
    YString result;
    // Appends UTF-16 units one at a time, for names with accented letters that Text's ANSI route
    // is not used for.
    for (char16_t c : text) result.Append(c);
    return result;
}

// A record without a factory, for catalogues that tests assemble.
std::unique_ptr<YModuleFactoryRecord> Record(const char* id, const char* longName = "",
                                             const char* displayName = "") {
    // The null factory is enough for lookups, which need nothing but the names. Tests that make
    // modules use the built-in catalogue instead.
    return std::make_unique<YModuleFactoryRecord>(Text(id), Text(longName), Text(displayName), Text("Tests"),
                                                  nullptr, 1, 1, false);
}

// The catalogue position of a name's kind, 0 for none.
int32_t Position(const YModuleCatalogue& catalogue, const YString& name) {
    // The search below compares addresses, so the record has to be the catalogue's own and not an
    // equal copy. A null result matches no element and falls through to 0.
    const YModuleFactoryRecord* found = catalogue.FindFactoryRecord(name);
    for (int32_t i = 0; i < catalogue.Count(); ++i)
        if (&catalogue[i] == found) return i + 1;
    return 0;
}

} // namespace YModuleCatalogueTestsDetail

using namespace YModuleCatalogueTestsDetail;

TEST(YModuleCatalogueTests, HoldsTheSixKindsInOrder) {
    struct Row {
        const char* id;
        const char* longName;
        const char* category;
        int32_t inputs, outputs;
    };
    // Rows follow catalogue order. The third kind is the one whose id differs from its long name,
    // and the display name is expected to equal the long name throughout.
    const Row rows[] = {
        {"ZestraComp", "ZestraComp", "Dynamics", 2, 1},  {"Saturator", "Saturator", "Distortion", 1, 1},
        {"SatMB", "SaturatorMB", "Distortion", 2, 1},    {"Ratio", "Ratio", "Building blocks", 2, 1},
        {"RatioMB", "RatioMB", "Building blocks", 2, 1}, {"Utility", "Utility", "Utility", 1, 1}};
    YModuleCatalogue catalogue;
    ASSERT_EQ(catalogue.Count(), 6);
    for (int32_t i = 0; i < 6; ++i) {
        const YModuleFactoryRecord& record = catalogue[i];
        const Row& row = rows[i];
        EXPECT_EQ(record.Id, row.id) << i;
        EXPECT_EQ(record.LongName, row.longName) << i;
        EXPECT_EQ(record.DisplayName, row.longName) << i;
        EXPECT_EQ(record.Category, row.category) << i;
        EXPECT_EQ(record.InputCount, row.inputs) << i;
        EXPECT_EQ(record.OutputCount, row.outputs) << i;
        EXPECT_FALSE(record.MIDIInputDefault) << i;
        EXPECT_NE(record.Factory, nullptr) << i;
    }
}

TEST(YModuleCatalogueTests, EmptyNamesFallBackToIdThenLongName) {
    struct Case {
        const char *id, *longName, *displayName, *expectedLong, *expectedDisplay;
    };
    // The long name is settled first and the display name falls back to that result: "A" with
    // "Long" shows "Long", and "A" alone shows "A". A display name never fills in for a missing
    // long name, as the third case has it.
    for (const Case& c :
         {Case{"A", "", "", "A", "A"}, Case{"A", "Long", "", "Long", "Long"},
          Case{"A", "", "Shown", "A", "Shown"}, Case{"A", "Long", "Shown", "Long", "Shown"}}) {
        const auto record = Record(c.id, c.longName, c.displayName);
        EXPECT_EQ(record->LongName, c.expectedLong) << c.longName << "/" << c.displayName;
        EXPECT_EQ(record->DisplayName, c.expectedDisplay) << c.longName << "/" << c.displayName;
    }
}

TEST(YModuleCatalogueTests, FindsKindsByNameIgnoringCaseAndAccents) {
    struct Case {
        YString name;
        int32_t position;
    };
    YModuleCatalogue catalogue;
    // Case and accents are ignored, but spaces are not trimmed, so "Ratio " with its trailing
    // blank finds nothing. An empty name finds nothing either.
    for (const Case& c : {Case{Text("SaturatorMB"), 3}, Case{Text("SatMB"), 3}, Case{Text("satmb"), 3},
                          Case{Text("SATURATORMB"), 3}, Case{Text("ZestraComp"), 1}, Case{Text("utility"), 6},
                          Case{Wide(u"Utílity"), 6}, Case{Wide(u"RATÎO"), 4},
                          // Whole texts only: no prefixes, no extensions.
                          Case{Text("Sat"), 0}, Case{Text("SatMBx"), 0}, Case{Text("Ratio "), 0},
                          Case{Text(""), 0}, Case{Text("Compressor"), 0},
                          // Aliases whose targets the catalogue does not hold.
                          Case{Text("AutoEq"), 0}, Case{Text("ChannelMatrix"), 0}})
        EXPECT_EQ(Position(catalogue, c.name), c.position) << c.name.ToUtf8();
}

TEST(YModuleCatalogueTests, LongNamesWinOverIdsAndDisplayNamesOfEarlierKinds) {
    YModuleCatalogue catalogue{YModuleCatalogue::Empty{}};
    // The word "Shared" is this kind's id and the next kind's long name, so the lookup below shows
    // which of the two counts first. A single pass over the kinds would stop here and give 1.
    catalogue.Add(Record("Shared", "First", "Other"));
    catalogue.Add(Record("Second", "Shared"));
    catalogue.Add(Record("Third", "Third long", "Second"));
    EXPECT_EQ(Position(catalogue, Text("shared")), 2) << "the long-name pass runs over every kind first";
    EXPECT_EQ(Position(catalogue, Text("Other")), 1) << "display names are matched";
    EXPECT_EQ(Position(catalogue, Text("Second")), 2) << "an id before a later display name";
}

TEST(YModuleCatalogueTests, AliasMapsHoldTheRetiredAndImportNames) {
    YModuleCatalogue catalogue;
    EXPECT_EQ(catalogue.ModuleAliases.Count(), 9);
    EXPECT_EQ(catalogue.ImportAliases.Count(), 2);
    struct Case {
        const YStringHashMap2* map;
        const char *name, *target;
    };
    // The maps are read directly because FindFactoryRecord would give nothing for a target the
    // catalogue does not hold, such as "DynamicEq". Case is ignored here too.
    for (const Case& c : {Case{&catalogue.ModuleAliases, "AutoDynamicEq", "DynamicEq"},
                          Case{&catalogue.ModuleAliases, "autoeqlp", "EqualizerLP"},
                          Case{&catalogue.ModuleAliases, "NOISEGENERATOR", "NoiseGen"},
                          Case{&catalogue.ImportAliases, "limiter", "Saturator"},
                          Case{&catalogue.ImportAliases, "Filter", "Equalizer"}}) {
        const YString* target = c.map->Find(Text(c.name));
        // Asserted rather than expected, since the next line reads through the pointer.
        ASSERT_NE(target, nullptr) << c.name;
        EXPECT_EQ(*target, c.target) << c.name;
    }
    EXPECT_EQ(catalogue.ModuleAliases.Find(Text("Limiter")), nullptr)
        << "import names are not module aliases";
}

TEST(YModuleCatalogueTests, FollowsAliasChainsForAtMostTheKindCount) {
    // Three kinds: a chain reaches "Ratio" in three alias steps, not in four.
    YModuleCatalogue catalogue{YModuleCatalogue::Empty{}};
    for (const char* id : {"Saturator", "Ratio", "Utility"}) catalogue.Add(Record(id));
    // The first pair is spelled out so that the type of the list can be deduced; the plain braces
    // after it are then converted to that type.
    for (auto [name, target] : {std::pair{"Three", "Two"},
                                {"Two", "One"},
                                {"One", "Ratio"},
                                {"Four", "Three"},
                                {"Loop", "Round"},
                                {"Round", "Loop"},
                                {"Into", "Circle"},
                                {"Circle", "Cycle"},
                                {"Cycle", "Circle"},
                                {"Old", "OLD"}})
        catalogue.ModuleAliases.Set(Text(name), Text(target));
    struct Case {
        const char* name;
        int32_t position;
    };
    // "Three" goes by way of "Two" and "One" to "Ratio", three steps for three kinds. "Four" needs
    // one step more and is given up, although its chain does end at a real kind. "Into" enters the
    // circle of two names without ever coming back to itself, so a check against the starting name
    // alone would not end it; "Old" leads to itself once case is ignored.
    for (const Case& c : {Case{"One", 2}, Case{"three", 2}, Case{"Four", 0},
                          // Back to the name asked for, or round a cycle that misses it.
                          Case{"Loop", 0}, Case{"Into", 0}, Case{"Old", 0}})
        EXPECT_EQ(Position(catalogue, Text(c.name)), c.position) << c.name;
}

TEST(YModuleCatalogueTests, FactoriesMakeModulesOfTheirKind) {
    struct Case {
        const char* id;
        const char* category;
    };
    // Indexed by catalogue position, so the rows must keep the order of the records, and a further
    // kind needs a row here. The modules' own ids and categories are not those of the records: the
    // last kind is filed under "Utility" there and under "Tools" here.
    const Case cases[] = {{"YZestraComp", "Dynamics"},     {"YSaturator", "Distortion"},
                          {"YSaturatorMB", "Distortion"},  {"YRatio", "Building blocks"},
                          {"YRatioMB", "Building blocks"}, {"YUtility", "Tools"}};
    YModuleCatalogue catalogue;
    for (int32_t i = 0; i < catalogue.Count(); ++i) {
        const YModuleFactoryRecord& record = catalogue[i];
        // The caller owns what a factory returns, and a null description is accepted.
        std::unique_ptr<YAudioPlugin> module(record.Factory(nullptr));
        ASSERT_NE(module, nullptr) << i;
        EXPECT_TRUE(module->GetOptions().kindFlags1 & YPluginOptions::Kind1::kModule) << i;
        // The bus counts in the record have to agree with those of the module that its factory
        // makes.
        EXPECT_EQ(module->GetConfiguration().inputBusCount, record.InputCount) << i;
        EXPECT_EQ(module->GetConfiguration().outputBusCount, record.OutputCount) << i;
        const YPluginNames& names = module->GetNames();
        for (const YString* text : {&names.moduleId, &names.descriptionName, &names.descriptionId,
                                    &names.displayName, &names.modulePathName})
            EXPECT_EQ(*text, cases[i].id) << i;
        EXPECT_EQ(names.category, cases[i].category) << i;
    }
}

// Instances share one catalogue until a factory changes; the next one then
// sees the new factory while a catalogue held already keeps its records.
TEST(YModuleCatalogueTests, SharedCatalogueIsRemadeOnlyWhenAFactoryChanges) {
    const std::shared_ptr<const YModuleCatalogue> first = SharedModuleCatalogue();
    EXPECT_EQ(SharedModuleCatalogue(), first);
    const YModuleFactory original = first->FindFactoryRecord(Text("Utility"))->Factory;
    // Setting the factory that is already in place is no change, so the same catalogue object is
    // handed out again.
    SetModuleFactory("Utility", original);
    EXPECT_EQ(SharedModuleCatalogue(), first);

    // A lambda without captures converts to a plain function pointer, which is what lets the
    // checks below compare factories with ==.
    const YModuleFactory none = [](const YModuleDescription*) -> YAudioPlugin* { return nullptr; };
    SetModuleFactory("Utility", none);
    const std::shared_ptr<const YModuleCatalogue> changed = SharedModuleCatalogue();
    EXPECT_NE(changed, first);
    EXPECT_EQ(changed->FindFactoryRecord(Text("Utility"))->Factory, none);
    // The older catalogue is kept alive by the pointer held here and still has the factory it was
    // made with.
    EXPECT_EQ(first->FindFactoryRecord(Text("Utility"))->Factory, original);

    SetModuleFactory("Utility", original == &YModuleStandIn::CreateUtility ? nullptr : original);
    EXPECT_EQ(SharedModuleCatalogue()->FindFactoryRecord(Text("Utility"))->Factory, original);
}

TEST(YModuleCatalogueTests, FindModuleMatchesFullNamesOnly) {
    struct Processor {
        YString fullName;
        YString moduleId;
    };
    // The second and third names are equal once case and accents are ignored, so a search for
    // either matches both.
    std::vector<Processor> processors{{Text("Saturator 1"), Text("YSaturator")},
                                      {Wide(u"Zéstra 2"), Text("YZestraComp")},
                                      {Text("zestra 2"), Text("YZestraComp")}};
    // The search reads names through this function, which lets it work on a local type. It must
    // return a reference to the element's own string.
    const auto fullName = [](const Processor& p) -> const YString& { return p.fullName; };
    EXPECT_EQ(&FindModuleByFullName(processors, Text("SATURATOR 1"), fullName), &processors[0]);
    // The third entry differs from the text in case alone, yet the accented second one wins: the
    // search takes the first match, not the closest.
    EXPECT_EQ(&FindModuleByFullName(processors, Text("Zestra 2"), fullName), &processors[1])
        << "the first in list order";
    // The text is the first entry's module id, which does not count as a full name. The next call
    // shows that the beginning of a full name does not count either.
    ExpectThrows([&] { FindModuleByFullName(processors, Text("YSaturator"), fullName); },
                 "Module with id YSaturator has not been found.", 0);
    ExpectThrows([&] { FindModuleByFullName(processors, Text("Saturator"), fullName); },
                 "Module with id Saturator has not been found.", 0);
}
