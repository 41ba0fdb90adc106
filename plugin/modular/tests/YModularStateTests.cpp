/*
 * Saves, encodes and loads the state of a started modular plug-in, then compares the resulting
 * grid, output buses, error report and warning boxes with what is expected. A Host starts the
 * plug-in through the adapter, diverts warning boxes into a list and gives shortcuts to place
 * processors, save and load. The chunks loaded are either saved ones, mostly encoded anew from
 * their tree, or settings text written out in the test. The list of warnings is shared by all
 * Hosts and emptied whenever one is made, so a count covers what was shown since the latest Host.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/module/YWarningBox.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YBX.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "plugin/modular/tests/YModularTestPlugins.h"

namespace YModularStateTestsDetail {

using YModularTestPlugins::Modular;
using Processor = YAudioPluginModular::Processor;

// A started modular plug-in with the catalogue's kinds, and the warning
// boxes it shows.
struct Host {
    // The hook is set in the initializer list, ahead of Start, so a box shown during start-up
    // would be recorded too. The checks here and in Save are EXPECT because a fatal gtest
    // assertion does not work in a constructor or in a function that returns a value.
    Host() : previousHook(SetWarningBoxHook(&Capture)) {
        Warnings().clear();
        modular = new Modular;
        EXPECT_TRUE(adapter.Start(modular, 48000, 2, 2, 128));
    }
    // Runs before the members are destroyed, so boxes shown while the adapter goes down reach the
    // earlier hook. Where two Hosts overlap, the inner one puts Capture back for the outer one,
    // which holds only if they go in reverse order of making.
    ~Host() { SetWarningBoxHook(previousHook); }

    // Static because the hook is called without a Host to refer to; Capture needs a place it can
    // reach on its own.
    static std::vector<std::string>& Warnings() {
        static std::vector<std::string> warnings;
        return warnings;
    }
    static void Capture(const YString& text) { Warnings().push_back(text.ToUtf8()); }

    // The result of the lookup is dereferenced at once, so name must be one that the catalogue
    // finds.
    const YModuleFactoryRecord& Kind(const char* name) {
        return *modular->GetCatalogue().FindFactoryRecord(YString::ConstructAnsi(name));
    }
    Processor& Place(int32_t bus, int32_t level, const char* kind) {
        return modular->Place(bus, level, Kind(kind), true);
    }
    std::vector<uint8_t> Save() {
        std::vector<uint8_t> chunk;
        EXPECT_TRUE(adapter.SaveChunk(chunk));
        return chunk;
    }
    bool Load(const std::vector<uint8_t>& chunk) {
        return adapter.LoadSettingsChunk(chunk.data(), int64_t(chunk.size()));
    }
    // Passes the bare characters: size() leaves out the terminating zero.
    bool Load(const std::string& text) {
        return adapter.LoadSettingsChunk(text.data(), int64_t(text.size()));
    }
    std::string Report() { return modular->GetStateStore().GetErrorReport().ToUtf8(); }
    // "kind@bus,level" for every occupied cell, level by level.
    std::string Grid() {
        // Each cell ends in a space, so expected strings do as well, and an empty grid gives an
        // empty string. Levels are the outer loop: Saturator@2,0 comes before Utility@1,3 although
        // its bus is higher. The kind is the Id of the record, so a processor loaded under an
        // alias shows its real kind.
        std::string cells;
        for (int32_t level = 0; level < modular->GetLevelCount(); ++level)
            for (int32_t bus = 0; bus < modular->GetBusCount(); ++bus)
                if (Processor* p = modular->GetCell(bus, level))
                    cells += p->GetRecord().Id.ToUtf8() + "@" + std::to_string(bus) + "," +
                             std::to_string(level) + " ";
        return cells;
    }

    YTestHostAdapter adapter;
    Modular* modular = nullptr;
    YWarningBoxHook previousHook;
};

// The two flags are independent and give four forms of the same tree. YBX is switched off for text
// and on for the binary forms, whatever the setting was before.
std::vector<uint8_t> Encode(const YXMLItem& tree, bool compress, bool text) {
    const bool before = GetDisableYBX();
    SetDisableYBX(text);
    YMemoryStream stream;
    YXMLDocument::Save(tree, stream, compress);
    // The switch is global, so it goes back at once; otherwise a later save in the same test would
    // be written in the form chosen here.
    SetDisableYBX(before);
    // Copied out because the stream's memory ends with this function.
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

// A grid of three processors away from their defaults, with bus 4 kept
// from the outputs.
void BuildGrid(Host& host) {
    Processor& comp = host.Place(0, 0, "ZestraComp");
    comp.Banks().SetCount(2);
    comp.Banks().Sync(true);
    comp.SetFeedbackChannel(3);
    Processor& saturator = host.Place(2, 0, "Saturator");
    // Muted but still enabled. The round trip counts two planned processors, this one and the
    // compressor, so muting must not take a processor out of the plan.
    saturator.SetMuted(true);
    host.modular->ModuleOf(saturator).gain.SetNormalizedChecked(0.25);
    Processor& utility = host.Place(1, 3, "Utility");
    utility.name = YString::ConstructAnsi("Last one");
    // A disabled processor keeps its cell: three entries, but only two planned.
    utility.enabled.SetOn(false);
    host.modular->Outputs().SetOutputBus(4, false);
}

std::string Settings(const char* body) {
    return std::string("<settings>") + body + "</settings>";
}

} // namespace YModularStateTestsDetail

using namespace YModularStateTestsDetail;

TEST(YModularStateTests, AGridRoundTripsExactlyInEveryChunkForm) {
    Host source;
    BuildGrid(source);
    // The saved chunk is taken apart into a tree first, so that all four forms below carry the
    // same content and differ only in encoding.
    const std::vector<uint8_t> chunk = source.Save();
    YXMLItem tree;
    ReadChunkTree(chunk, tree);
    struct Form {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Form forms[] = {{"compressed YBX", Encode(tree, true, false)},
                          {"plain YBX", Encode(tree, false, false)},
                          {"compressed XML text", Encode(tree, true, true)},
                          {"XML text", Encode(tree, false, true)}};
    for (const Form& form : forms) {
        Host target;
        // Whatever the target held before goes.
        target.Place(5, 15, "RatioMB");
        ASSERT_TRUE(target.Load(form.bytes)) << form.name;
        // The RatioMB placed at 5,15 must be missing here: a load replaces the grid and does not
        // merge into it.
        EXPECT_EQ(target.Grid(), "ZestraComp@0,0 Saturator@2,0 Utility@1,3 ") << form.name;
        EXPECT_EQ(target.modular->GetEntryCount(), 3) << form.name;
        EXPECT_FALSE(target.modular->Outputs().IsOutputBus(4)) << form.name;
        EXPECT_TRUE(target.modular->Outputs().IsOutputBus(3)) << form.name;
        Processor& saturator = *target.modular->GetCell(2, 0);
        EXPECT_TRUE(saturator.IsMuted()) << form.name;
        EXPECT_DOUBLE_EQ(target.modular->ModuleOf(saturator).gain.GetValueNormalized(), 0.25) << form.name;
        EXPECT_EQ(target.modular->GetCell(1, 3)->name.ToUtf8(), "Last one") << form.name;
        // Only the two enabled processors are planned.
        EXPECT_EQ(target.modular->GetProcessorCount(), 2) << form.name;
        // The compressor's bank count, bank sync and feedback channel have no check of their own;
        // comparing the two saved states is what could reveal a difference in them.
        EXPECT_TRUE(SameChunkTree(target.Save(), chunk)) << form.name;
        EXPECT_TRUE(target.Report().empty()) << form.name;
        EXPECT_TRUE(Host::Warnings().empty()) << form.name;
    }
}

TEST(YModularStateTests, OutputElementsAppearOnlyForBusesKeptFromTheOutputs) {
    Host source;
    source.Place(0, 0, "Utility");
    YXMLItem tree;
    ReadChunkTree(source.Save(), tree);
    for (int32_t bus = 0; bus < 6; ++bus)
        EXPECT_EQ(tree.FindSubItem(YString::ConstructAnsi(("Output" + std::to_string(bus)).c_str())),
                  nullptr);

    Host target;
    // Every bus is turned off first, so the load has to turn them on again. Were a missing element
    // taken as "leave as it is", the checks after the load would fail.
    for (int32_t bus = 0; bus < 6; ++bus) target.modular->Outputs().SetOutputBus(bus, false);
    ASSERT_TRUE(target.Load(Encode(tree, false, true)));
    for (int32_t bus = 0; bus < 6; ++bus) EXPECT_TRUE(target.modular->Outputs().IsOutputBus(bus)) << bus;
    // Only 0 keeps a bus from the outputs here; 7 is expected to count as enabled. The empty
    // Plugins element supplies a grid without processors.
    ASSERT_TRUE(target.Load(Settings("<Output2 Enabled=\"0\"/><Output5 Enabled=\"7\"/><Plugins/>")));
    EXPECT_FALSE(target.modular->Outputs().IsOutputBus(2));
    EXPECT_TRUE(target.modular->Outputs().IsOutputBus(5));
}

TEST(YModularStateTests, AGridInsideTheFirstBandLoadsLikeOneAtTheTop) {
    const char* plugin = "<Plugin X=\"3\" Y=\"2\" Name=\"Saturator\" FullName=\"Grit\"/>";
    // Settings copies the body before the temporary strings behind c_str() end, and the braced
    // list lives as long as the loop, so the reference to each text stays valid.
    for (const std::string& text :
         {Settings(("<Plugins>" + std::string(plugin) + "</Plugins>").c_str()),
          Settings(("<band0><Plugins>" + std::string(plugin) + "</Plugins></band0>").c_str())}) {
        Host host;
        ASSERT_TRUE(host.Load(text)) << text;
        EXPECT_EQ(host.Grid(), "Saturator@3,2 ") << text;
        EXPECT_EQ(host.modular->GetCell(3, 2)->name.ToUtf8(), "Grit") << text;
        EXPECT_TRUE(host.Report().empty()) << text;
    }
}

TEST(YModularStateTests, AFaultyPluginElementLosesOnlyItselfAndIsReportedAfterTheLoad) {
    struct Case {
        const char* element;
        const char* report;
    };
    // X 6 and Y 16 are the first values past the end, as bus 5 and level 15 are used elsewhere.
    // 4294967296 is 2 to the power of 32: cut to 32 bits it would become 0 and hit the Utility at
    // 0,0, so the range has to be checked on the wide value, which the report also shows in full.
    const Case cases[] = {
        {"<Plugin Y=\"1\" Name=\"Saturator\"/>", "Could not find required attribute (X)."},
        {"<Plugin X=\"1\" Name=\"Saturator\"/>", "Could not find required attribute (Y)."},
        {"<Plugin X=\"1\" Y=\"1\"/>", "Could not find required attribute (Name)."},
        {"<Plugin X=\"6\" Y=\"1\" Name=\"Saturator\"/>",
         "Module Saturator lies outside the grid (X 6, Y 1) and was not loaded."},
        {"<Plugin X=\"1\" Y=\"16\" Name=\"Saturator\"/>",
         "Module Saturator lies outside the grid (X 1, Y 16) and was not loaded."},
        {"<Plugin X=\"-1\" Y=\"0\" Name=\"Saturator\"/>",
         "Module Saturator lies outside the grid (X -1, Y 0) and was not loaded."},
        {"<Plugin X=\"4294967296\" Y=\"0\" Name=\"Saturator\"/>",
         "Module Saturator lies outside the grid (X 4294967296, Y 0) and was not loaded."},
        {"<Plugin X=\"1\" Y=\"1\" Name=\"NoSuchThing\"/>", "Module not found: NoSuchThing"},
    };
    for (const Case& c : cases) {
        Host host;
        // The faulty element stands between two good ones, so the result shows both that earlier
        // work is kept and that loading goes on afterwards.
        const std::string text =
            Settings((std::string("<Plugins><Plugin X=\"0\" Y=\"0\" Name=\"Utility\"/>") + c.element +
                      "<Plugin X=\"2\" Y=\"5\" Name=\"Ratio\"/></Plugins>")
                         .c_str());
        ASSERT_TRUE(host.Load(text)) << c.element;
        EXPECT_EQ(host.Grid(), "Utility@0,0 Ratio@2,5 ") << c.element;
        EXPECT_EQ(host.modular->GetProcessorCount(), 2) << c.element;
        EXPECT_EQ(host.Report(), c.report) << c.element;
        // One box, after the load, with the report.
        ASSERT_EQ(Host::Warnings().size(), 1u) << c.element;
        // The fatal check on the size protects this index. The text is searched, not compared
        // whole, so the box may show more than the report.
        EXPECT_NE(Host::Warnings()[0].find(c.report), std::string::npos) << c.element;
    }
}

TEST(YModularStateTests, ProblemsOfOneLoadCollectInOneReport) {
    Host host;
    ASSERT_TRUE(host.Load(Settings("<Plugins><Plugin X=\"0\" Y=\"0\" Name=\"Gone\"/>"
                                   "<Plugin X=\"9\" Y=\"0\" Name=\"Utility\"/></Plugins>")));
    // Problems appear in the order of their elements, parted by an empty line, and share one box.
    EXPECT_EQ(host.Report(),
              "Module not found: Gone\n\nModule Utility lies outside the grid (X 9, Y 0) and was "
              "not loaded.");
    EXPECT_EQ(Host::Warnings().size(), 1u);
    // The next load starts a new report.
    ASSERT_TRUE(host.Load(host.Save()));
    EXPECT_TRUE(host.Report().empty());
    // Still 1 because the list was not cleared in between: the second load added no box.
    EXPECT_EQ(Host::Warnings().size(), 1u);
}

// A module that its factory cannot make loses only its element, and the
// report is titled with the plug-in's name, not with the code that failed.
TEST(YModularStateTests, AModuleThatCannotBeMadeIsReportedUnderThePluginsName) {
    // The replacement factory is not tied to a Host, so it is set before the Host exists and taken
    // back after the inner block has destroyed it. Other tests load Saturators and need the usual
    // factory.
    SetModuleFactory("Saturator", [](const YModuleDescription*) -> YAudioPlugin* { return nullptr; });
    {
        Host host;
        host.modular->SetNames(YString::ConstructAnsi("Chain"), YString());
        ASSERT_TRUE(host.Load(Settings("<Plugins><Plugin X=\"0\" Y=\"0\" Name=\"Utility\"/>"
                                       "<Plugin X=\"1\" Y=\"0\" Name=\"Saturator\"/></Plugins>")));
        EXPECT_EQ(host.Grid(), "Utility@0,0 ");
        EXPECT_EQ(host.Report(), "The module could not be created.");
        EXPECT_EQ(host.modular->GetStateStore().GetErrorReportTitle().ToUtf8(), "Chain");
    }
    SetModuleFactory("Saturator", nullptr);
}

TEST(YModularStateTests, ALaterElementForTheSameCellReplacesTheEarlierAndNamesStayUnique) {
    Host host;
    // The Utility "Other" takes cell 1,1 from the Saturator, which frees the name "Same" for the
    // Ratio. The last element asks for "same", which differs only in case and still counts as
    // taken, so it gets its kind's name and a number, "Utility 1". Four elements leave three
    // entries.
    ASSERT_TRUE(host.Load(Settings("<Plugins>"
                                   "<Plugin X=\"1\" Y=\"1\" Name=\"Saturator\" FullName=\"Same\"/>"
                                   "<Plugin X=\"1\" Y=\"1\" Name=\"Utility\" FullName=\"Other\"/>"
                                   "<Plugin X=\"0\" Y=\"2\" Name=\"Ratio\" FullName=\"Same\"/>"
                                   "<Plugin X=\"3\" Y=\"2\" Name=\"Utility\" FullName=\"same\"/>"
                                   "</Plugins>")));
    EXPECT_EQ(host.Grid(), "Utility@1,1 Ratio@0,2 Utility@3,2 ");
    EXPECT_EQ(host.modular->GetEntryCount(), 3);
    EXPECT_EQ(host.modular->GetCell(0, 2)->name.ToUtf8(), "Same");
    EXPECT_EQ(host.modular->GetCell(3, 2)->name.ToUtf8(), "Utility 1");
    EXPECT_EQ(host.modular->GetCell(1, 1)->name.ToUtf8(), "Other");
}

TEST(YModularStateTests, SettingsWithoutAGridImportTheStandAlonePluginTheRootNames) {
    struct Case {
        const char* root;
        const char* grid;
    };
    // An import lands on bus 0, level 1. The leading Y may be absent and the ending may be in
    // capitals, as UtilitySETTINGS shows.
    const Case cases[] = {
        // "Limiter" is an import alias of the saturator.
        {"YLimitersettings", "Saturator@0,1 "},
        {"YRatioMBsettings", "Ratio@0,1 "},
        {"YRatioMultiBandsettings", "Ratio@0,1 "},
        {"UtilitySETTINGS", "Utility@0,1 "},
        {"YUnknownsettings", ""},
        // What the drum strip wrote for another plug-in holds no grid of ours.
        {"YDrumStripsettings", ""},
    };
    for (const Case& c : cases) {
        Host host;
        // Leftovers that must go even when nothing can be imported: the expected grids never hold
        // 4,4, and bus 1 must be an output again.
        host.Place(4, 4, "Utility");
        host.modular->Outputs().SetOutputBus(1, false);
        const std::string root = c.root;
        // Only the drum strip root gets a Plugins element. Its content would be valid under a
        // settings root, so the empty grid shows that the root name decides.
        const std::string text =
            root == "YDrumStripsettings"
                ? "<" + root + "><Plugins><Plugin X=\"2\" Y=\"2\" Name=\"Saturator\"/></Plugins></" + root +
                      ">"
                : "<" + root + "/>";
        // The load succeeds even for an unknown root; the report and its one box tell of the
        // problem, and they are the same whether or not a plug-in was imported.
        ASSERT_TRUE(host.Load(text)) << c.root;
        EXPECT_EQ(host.Grid(), c.grid) << c.root;
        EXPECT_TRUE(host.modular->Outputs().IsOutputBus(1)) << c.root;
        EXPECT_EQ(host.Report(), "Modular with incorrect settings.") << c.root;
        EXPECT_EQ(Host::Warnings().size(), 1u) << c.root;
    }
}

TEST(YModularStateTests, AnImportedTwoInputKindListensToTheLastBusOnItsSideChain) {
    Host host;
    ASSERT_TRUE(host.Load(std::string("<YRatioMBsettings/>")));
    Processor* ratio = host.modular->GetCell(0, 1);
    ASSERT_NE(ratio, nullptr);
    ASSERT_GE(ratio->Routing().inputIndex.size(), 2u);
    // The buses run from 0 to 5, so 5 is the last. Index 1 is the second input, whose presence the
    // fatal check above makes sure of before it is read.
    EXPECT_EQ(ratio->Routing().inputIndex[1], 5);
}
