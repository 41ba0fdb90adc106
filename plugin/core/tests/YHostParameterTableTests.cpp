/*
 * Checks the table in which a plug-in lists its parameters for the host: row order, names,
 * lookups, host indexes and the events tied to its entries. Parameters register with their owner
 * when they are set up, and RebuildParameterList turns them into rows. The rows then stay as they
 * are until ClearParameters, or the reinitialised event, empties the table for another rebuild.
 * Declaration order in a test is therefore part of its input.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "io/module/YWarningBox.h"
#include "parameters/YParameter.h"
#include "parameters/YParameterKinds.h"
#include "plugin/core/YAudioPluginBase.h"

namespace YHostParameterTableTestsDetail {

// The smallest complete plug-in base.
struct Plugin : YAudioPluginBase {
    void SendAllAutomationToHost() override {}
    void ApplyPendingEditorSize() override {}
    // Has to be called before the rebuild, because the order of the rows depends on it.
    void MakeChild() { treeFlags |= TreeFlags::kChild; }
    // Keeps the index and value instead of passing them to a host, so a test can see what an entry
    // sent.
    void AutomateParameter(int32_t index, double value) override { automated.push_back({index, value}); }
    std::vector<std::pair<int32_t, double>> automated;
};

struct Host : YPluginHost {
    void GenerateMIDIEvent(int32_t, const uint8_t*) override {}
    void ReportLatency(int32_t) override {}
    // Only counted: the digest test uses the number to tell whether the host was notified.
    void UpdateParameterNames() override { ++nameUpdates; }
    int nameUpdates = 0;
};

// A ranged parameter of the plug-in, automatable or not.
struct Real : YRangedParameter {
    // The one name serves as both name strings of the setup. The automatable option must be in
    // place before the rebuild, which sorts by it.
    Real(YParameterOwner* owner, const char* name, bool automatable)
        : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
        SetOption(YParameterFlags::kAutomatable, automatable);
    }
};

std::vector<std::string> RowNames(const YAudioPluginBase& plugin) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < plugin.GetHostTable().GetTableSize(); ++i)
        names.push_back(plugin.GetHostTable().GetParameterRowName(i).ToUtf8());
    return names;
}

// RecordWarning is a free function with no object to hold state, so its list is global, and a test
// must clear it before counting.
std::vector<std::string> gWarnings;
void RecordWarning(const YString& text) {
    gWarnings.push_back(text.ToUtf8());
}

TEST(YHostParameterTableTests, AutomatableEntriesComeFirstExceptInAChild) {
    for (bool child : {false, true}) {
        Plugin plugin;
        if (child) plugin.MakeChild();
        // Registered as N1, A1, N2, A2. A top-level table puts the automatable A1 and A2 in front
        // in that order and the others behind them in reverse, N2 then N1. A child keeps the
        // registration order.
        Real n1(&plugin, "N1", false), a1(&plugin, "A1", true), n2(&plugin, "N2", false),
            a2(&plugin, "A2", true);
        plugin.RebuildParameterList(false);
        if (child)
            EXPECT_EQ(RowNames(plugin), (std::vector<std::string>{"N1", "A1", "N2", "A2"}));
        else
            EXPECT_EQ(RowNames(plugin), (std::vector<std::string>{"A1", "A2", "N2", "N1"}));
        // Only automatable rows count here, 2 of 4. In a child this is no bound for the host
        // index, since A2 sits at index 3.
        EXPECT_EQ(plugin.GetHostTable().GetHostParameterCount(), 2);
        EXPECT_EQ(a2.GetHostIndex(), child ? 3 : 1);
        EXPECT_TRUE(n1.HasOption(YParameterFlags::kInHostTable));
    }
}

TEST(YHostParameterTableTests, ARebuildOnlyFollowsAClear) {
    Plugin plugin;
    Real a(&plugin, "A", true);
    plugin.RebuildParameterList(false);
    // B registers with the plug-in, but the table is already built, so the rebuild that follows
    // leaves it with A alone.
    Real b(&plugin, "B", true);
    plugin.RebuildParameterList(false);
    EXPECT_EQ(RowNames(plugin), (std::vector<std::string>{"A"}));
    // Empties the rows but not the registrations, which is why the next rebuild finds both A and
    // B.
    plugin.ClearParameters();
    EXPECT_EQ(plugin.GetHostTable().GetTableSize(), 0);
    EXPECT_EQ(plugin.GetHostTable().GetHostParameterCount(), 0);
    plugin.RebuildParameterList(false);
    EXPECT_EQ(RowNames(plugin), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(plugin.GetHostTable().GetParameterIndex(&b), 1);
    EXPECT_EQ(plugin.GetHostTable().GetParameterIndex(nullptr), -1);
}

TEST(YHostParameterTableTests, SectionsPrefixTheIdNameAndHostsSeeTheSectionInParentheses) {
    Plugin plugin;
    YSectionParameter band, inner, end;
    YParameter::SetupSection(band, &plugin, "Band 1", "band1", "", 0);
    // True starts a new outermost group, while false, as for "Shape" below, nests the section in
    // the open one. Knee thus lies in "Band 1 - Shape".
    band.SetOption2(YParameter::kGroupStart, true);
    Real gain(&plugin, "Gain", true);
    YParameter::SetupSection(inner, &plugin, "Shape", "shape", "", 0);
    inner.SetOption2(YParameter::kGroupStart, false);
    Real knee(&plugin, "Knee", true);
    YParameter::SetupSection(end, &plugin, "End", "end", "", 0);
    end.SetOption2(YParameter::kGroupStart, true);
    // The section end closes the open groups, so Out gets no prefix. The flag is added to the
    // present ones to keep kGroupStart.
    end.SetFlags2(uint8_t(end.GetFlags2() | YSectionParameter::kSectionEnd));
    Real out(&plugin, "Out", true);
    plugin.RebuildParameterList(false);

    EXPECT_EQ(RowNames(plugin), (std::vector<std::string>{"Band 1 - Gain", "Band 1 - Shape - Knee", "Out"}));
    struct Case {
        int32_t index;
        bool forId;
        const char* name;
    };
    // The id name keeps the row form with the sections in front, while the host name moves them
    // behind: "Knee (Band 1 - Shape)". Index 7 lies past the three rows and gives an empty name.
    for (const Case& c : {Case{0, false, "Gain (Band 1)"}, Case{0, true, "Band 1 - Gain"},
                          Case{1, false, "Knee (Band 1 - Shape)"}, Case{2, false, "Out"}, Case{7, false, ""}})
        EXPECT_EQ(plugin.GetHostTable().GetParameterName(c.index, c.forId).ToUtf8(), c.name) << c.index;
}

TEST(YHostParameterTableTests, FindParameterWarnsAndTriesTheFirstBand) {
    // The hook outlives the test, so the previous one is kept and put back at the end.
    const YWarningBoxHook previous = SetWarningBoxHook(&RecordWarning);
    gWarnings.clear();
    Plugin plugin;
    YSectionParameter band;
    YParameter::SetupSection(band, &plugin, "Band 1", "band1", "", 0);
    band.SetOption2(YParameter::kGroupStart, true);
    Real mix(&plugin, "Mix", true);
    YSectionParameter end;
    YParameter::SetupSection(end, &plugin, "End", "end", "", 0);
    end.SetOption2(YParameter::kGroupStart, true);
    end.SetFlags2(uint8_t(end.GetFlags2() | YSectionParameter::kSectionEnd));
    Real bandGain(&plugin, "Band 1 Gain", true);
    plugin.RebuildParameterList(false);

    // An empty name yields row 0 without a warning, so a result of 0 does not prove that a name
    // matched.
    EXPECT_EQ(plugin.GetHostTable().FindParameter(YString()), 0);
    EXPECT_EQ(plugin.GetHostTable().FindParameter(YString::ConstructAnsi("Band 1 - Mix")), 0);
    EXPECT_TRUE(gWarnings.empty());
    // No row is called "Gain", so the search goes on to "Band 1 Gain" in row 1 and warns about the
    // inexact match. A name that is found nowhere gives -1 and also warns.
    EXPECT_EQ(plugin.GetHostTable().FindParameter(YString::ConstructAnsi("Gain")), 1);
    ASSERT_EQ(gWarnings.size(), 1u);
    EXPECT_NE(gWarnings[0].find("parameter 'Gain'"), std::string::npos);
    EXPECT_EQ(plugin.GetHostTable().FindParameter(YString::ConstructAnsi("Nothing")), -1);
    EXPECT_EQ(gWarnings.size(), 2u);
    // The exact lookup: letter case counts.
    EXPECT_EQ(plugin.GetHostTable().LookupParameterName(YString::ConstructAnsi("band 1 - mix")), -1);
    // After a load lets the lookup go, the next one makes it again.
    plugin.GetHostTable().ReleaseNameLookups();
    EXPECT_EQ(plugin.GetHostTable().LookupParameterName(YString::ConstructAnsi("Band 1 - Mix")), 0);
    plugin.GetHostTable().ReleaseNameLookups();
    EXPECT_EQ(plugin.GetHostTable().FindParameter(YString::ConstructAnsi("Band 1 - Mix")), 0);
    SetWarningBoxHook(previous);
}

TEST(YHostParameterTableTests, AddedParametersGetAnOwnerButOnlyTheOwnerSetsTheHostIndex) {
    Plugin plugin, other;
    YRangedParameter loose;
    YParameter::SetupReal(loose, nullptr, "Loose", "Loose", "");
    // Already owned by another plug-in: adding it to this table must leave both its owner and its
    // index 42 alone, while the ownerless parameter is adopted.
    Real foreign(&other, "Foreign", true);
    foreign.SetHostIndex(42);
    struct Set : YHostParameterTable::ParameterSet {
        YAutomatable* first;
        YAutomatable* second;
        void AddParameters(YHostParameterTable& target) override {
            target.AddParameter(first, YString::ConstructAnsi("Mod"));
            // The 7 becomes the parameter's version, even though the parameter belongs to another
            // plug-in. With an empty group name the row has no prefix, unlike "Mod - Loose".
            target.RegisterParameter(second, YString(), 7, 1, true);
        }
    } set;
    set.first = &loose;
    set.second = &foreign;
    plugin.GetHostTable().AddParameterSet(&set, false);
    plugin.RebuildParameterList(false);
    EXPECT_EQ(loose.GetOwner(), &plugin);
    EXPECT_EQ(foreign.GetOwner(), &other);
    EXPECT_EQ(foreign.GetHostIndex(), 42);
    EXPECT_EQ(foreign.GetVersion(), 7);
    EXPECT_EQ(RowNames(plugin), (std::vector<std::string>{"Mod - Loose", "Foreign"}));
}

TEST(YHostParameterTableTests, TheEntriesTurnAutomateEventsIntoAutomation) {
    Plugin plugin;
    Real a(&plugin, "A", true), b(&plugin, "B", true);
    plugin.RebuildParameterList(false);
    b.SetNormalizedChecked(0.25);
    // Goes through the table entry, which adds the row index 1 and passes on the normalized value
    // 0.25.
    b.Automate();
    ASSERT_EQ(plugin.automated.size(), 1u);
    EXPECT_EQ(plugin.automated[0].first, 1);
    EXPECT_DOUBLE_EQ(plugin.automated[0].second, 0.25);
    // The entries are what turn the event into automation, so once they are gone the same call
    // records nothing and the count stays at 1.
    plugin.ClearParameters();
    b.Automate();
    EXPECT_EQ(plugin.automated.size(), 1u);
}

TEST(YHostParameterTableTests, TheHostHearsOfChangedNamesOnly) {
    Plugin plugin;
    Host host;
    plugin.SetHostInterface(&host);
    Real a(&plugin, "A", true);
    plugin.Initialize();
    plugin.GetHostTable().UpdateParameterNamesDigest(false);
    EXPECT_EQ(host.nameUpdates, 0);
    // Without the clear the rebuild would change nothing, and the names, and so their digest,
    // would stay the same.
    plugin.ClearParameters();
    Real b(&plugin, "B", true);
    plugin.RebuildParameterList(false);
    plugin.GetHostTable().UpdateParameterNamesDigest(false);
    EXPECT_EQ(host.nameUpdates, 1);
    plugin.GetHostTable().UpdateParameterNamesDigest(false);
    EXPECT_EQ(host.nameUpdates, 1);
    // True notifies the host even though the names have not changed since the last call.
    plugin.GetHostTable().UpdateParameterNamesDigest(true);
    EXPECT_EQ(host.nameUpdates, 2);
    EXPECT_EQ(plugin.GetHostTable().ComputeParameterNamesDigest().Length(), 32);
}

TEST(YHostParameterTableTests, BorrowedEntriesShowTheirSectionsAsWordsBeforeTheHostName) {
    // A parameter kind with a host name of its own.
    struct Named : Real {
        using Real::Real;
        bool HasHostName() const override { return true; }
        // The name for an id differs from the shown one, so the checks below can tell which of the
        // two was asked for.
        YString GetHostName(bool forId) const override {
            return YString::ConstructAnsi(forId ? "G" : "Gain dB");
        }
    };
    Plugin child, parent;
    child.MakeChild();
    YSectionParameter section;
    YParameter::SetupSection(section, &child, "Comp", "comp", "", 0);
    Named gain(&child, "Gain", true);
    Real plain(&child, "Mix", true);
    // The child's table must be filled before the parent's, because Borrow walks the child's rows.
    child.RebuildParameterList(false);
    ASSERT_EQ(RowNames(child), (std::vector<std::string>{"Comp - Gain", "Comp - Mix"}));

    struct Borrow : YHostParameterTable::ParameterSet {
        YAudioPluginBase* from;
        void AddParameters(YHostParameterTable& target) override {
            for (int32_t i = 0; i < from->GetHostTable().GetTableSize(); ++i)
                target.AddChildParameter(*from->GetHostTable().GetEntry(i), YString::ConstructAnsi("Band 1"));
        }
    } borrow;
    borrow.from = &child;
    parent.GetHostTable().AddParameterSet(&borrow, true);
    parent.RebuildParameterList(false);
    EXPECT_EQ(RowNames(parent), (std::vector<std::string>{"Band 1 - Comp - Gain", "Band 1 - Comp - Mix"}));
    EXPECT_TRUE(parent.GetHostTable().GetEntry(0)->borrowed);
    // A borrowed parameter with its own host name gets the sections in front as plain words. Mix
    // has none, so it keeps the form with parentheses, "Mix (Band 1 - Comp)". The child's own
    // table shows just "Gain dB".
    EXPECT_EQ(parent.GetHostTable().GetParameterName(0, false).ToUtf8(), "Band 1 Comp Gain dB");
    EXPECT_EQ(parent.GetHostTable().GetParameterName(0, true).ToUtf8(), "G");
    EXPECT_EQ(parent.GetHostTable().GetParameterName(1, false).ToUtf8(), "Mix (Band 1 - Comp)");
    EXPECT_EQ(child.GetHostTable().GetParameterName(0, false).ToUtf8(), "Gain dB");
    // The child keeps the host index its own table gave.
    EXPECT_EQ(gain.GetHostIndex(), 0);
    EXPECT_EQ(plain.GetHostIndex(), 1);
}

TEST(YHostParameterTableTests, TheReinitialisedEventEmptiesTheTable) {
    Plugin plugin;
    Real a(&plugin, "A", true);
    plugin.RebuildParameterList(false);
    YAudioPluginBase::EventRecord record;
    // The event empties the table as ClearParameters does, and that lets the parametersChanged
    // event below fill it again from the parameter that is still registered.
    plugin.Events().reinitialised.ExecuteImmediately(record);
    EXPECT_EQ(plugin.GetHostTable().GetTableSize(), 0);
    plugin.Events().parametersChanged.ExecuteImmediately(record);
    EXPECT_EQ(RowNames(plugin), (std::vector<std::string>{"A"}));
}

} // namespace YHostParameterTableTestsDetail
