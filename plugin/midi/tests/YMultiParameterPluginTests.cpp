/*
 * Runs plug-ins with multiparameters in a test host and follows a value from a multiparameter
 * through its links to the targets. The usual path is to add a link, give it a parameter name,
 * resolve the name to a target, move the multiparameter and then process blocks, because a glide
 * advances with the samples. Other tests cover the saved state, the rows and version tags shown to
 * the host, and the range parameters of the links, which a table rebuild drops when nothing
 * controls them. Row indices can change in such a rebuild, so targets are found again by name.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "io/xml/YXMLItem.h"
#include "plugin/midi/YMultiParameterPlugin.h"
#include "testing/YTestHostAdapter.h"

namespace YMultiParameterPluginTestsDetail {

struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
        SetOption(YParameterFlags::kImmediate, true);
    }
};

// Three multiparameters and two targets.
struct Plugin : YMultiParameterPlugin {
    Plugin() {
        options.defaultChannelCount = 2;
        // Set in the constructor, so that the count is in place before the host starts the plug-in
        // and the multiparameters are looked up.
        options.multiParameterCount = 3;
    }
    // Counts from 0 while the host names count from 1, so Multi(1) is "Param 2". The index must be
    // in range, since the result is dereferenced unchecked.
    YMultiParameter& Multi(int32_t index) { return *GetMultiParameters().Get(index); }
    Real a{this, "A"};
    Real b{this, "B"};
};

} // namespace YMultiParameterPluginTestsDetail

TEST(YMultiParameterPluginTests, BlocksGlideTheLinksAndTheStateCarriesThem) {
    using namespace YMultiParameterPluginTestsDetail;
    // The adapters own their plug-ins.
    YTestHostAdapter host;
    Plugin& source = *new Plugin;
    ASSERT_TRUE(host.Start(&source, 48000, 2, 2, 256));
    // A signal keeps the plug-in awake.
    std::fill(host.Input(0).begin(), host.Input(0).end(), 0.5f);
    ASSERT_EQ(source.GetMultiParameters().GetCount(), 3);
    ASSERT_EQ(source.GetMultiParameterValueCount(), 3);
    YMultiParameter& multi = source.Multi(0);
    YParameterLink& link = multi.AddLink();
    // The link holds only a name so far. ResolveLinkTargets() looks it up and sets the target, so
    // it has to run after the name is given.
    link.SetParameterName(YString("A"));
    source.GetChildren().ResolveLinkTargets(multi);
    ASSERT_EQ(link.GetTarget(), &source.a);
    multi.Controls().GetSpeedParameter().Member().SetValue(0.01);
    // Speed was written straight into its cell, so the list is told to work out its activity
    // again. A later test sets Speed the way a host does and needs no such call.
    source.GetMultiParameters().UpdateActivity();
    multi.GetValueParameter().SetNormalizedChecked(1.0);
    multi.GetValueParameter().SetNormalized(1.0);
    EXPECT_NEAR(source.a.GetValue(), 0.5, 1e-12) << "the glide starts where it was";
    // A full glide takes 480 samples here.
    host.Process(120);
    // 0.01 s at 48000 Hz is 480 samples for the whole way from 0 to 1. After 120 of them the value
    // has gone 0.25, from 0.5 to 0.75.
    EXPECT_NEAR(source.a.GetValue(), 0.75, 1e-9);
    // The remaining 0.25 takes 120 samples, so the glide ends inside this block and A is exactly
    // 1.
    host.Process(256);
    EXPECT_EQ(source.a.GetValue(), 1.0);

    YXMLItem state(YString("Plugin"));
    YXMLStore write{YXMLStore::kWriting, &state};
    ASSERT_TRUE(source.GetStateStore().StoreLock(write));

    YTestHostAdapter other;
    Plugin& target = *new Plugin;
    ASSERT_TRUE(other.Start(&target, 48000, 2, 2, 256));
    // The same StoreLock() call reads here and wrote above; the flags of the store decide which.
    YXMLStore read{0, &state};
    YString error;
    ASSERT_TRUE(target.GetStateStore().StoreLock(read, &error)) << error.ToUtf8();
    YMultiParameter& back = target.Multi(0);
    ASSERT_EQ(back.GetLinkCount(), 1);
    // The loaded link must point at the new plug-in's own A, which shows that it was saved by name
    // and resolved again.
    EXPECT_EQ(back.GetParameterLink(0)->GetTarget(), &target.a);
    EXPECT_EQ(back.GetValueParameter().GetValue(), 1.0);
    EXPECT_EQ(back.Controls().GetSpeedParameter().GetValue(), 0.01);
    EXPECT_TRUE(target.GetLoadReport().IsEmpty());
}

TEST(YMultiParameterPluginTests, ASleepingPluginStillMovesItsMultiParameters) {
    using namespace YMultiParameterPluginTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YMultiParameter& multi = plugin.Multi(1);
    YParameterLink& link = multi.AddLink();
    link.SetParameterName(YString("B"));
    plugin.GetChildren().ResolveLinkTargets(multi);
    multi.Controls().GetSpeedParameter().Member().SetValue(0.01);
    plugin.GetMultiParameters().UpdateActivity();
    // The input has no signal this time, so a silent block is enough to put the plug-in to sleep.
    host.Process(128);
    ASSERT_TRUE(plugin.GetSleepTracker().IsAsleep());
    multi.GetValueParameter().SetNormalizedChecked(0.0);
    multi.GetValueParameter().SetNormalized(0.0);
    host.Process(120);
    EXPECT_TRUE(plugin.GetSleepTracker().IsAsleep());
    // A quarter of the 480 samples takes the value from 0.5 down to 0.25, though the plug-in is
    // still asleep.
    EXPECT_NEAR(plugin.b.GetValue(), 0.25, 1e-9);
}

namespace YMultiParameterPluginTestsDetail {

// Eight multiparameters whose table is rebuilt with the given host options.
struct RowsPlugin : YMultiParameterPlugin {
    RowsPlugin() {
        options.defaultChannelCount = 2;
        options.multiParameterCount = 8;
    }
    // The options go in first, so that both steps after them work with the new ones.
    void Rebuild(const YMultiParameterHostOptions& rows) {
        GetHostOptions() = rows;
        ReinitializeParameters();
        RebuildParameterList(true);
    }
    // The version tag of the row, or -100 when there is none.
    int32_t Tag(const char* name) {
        for (const auto& entry : GetHostTable().GetEntries())
            if (entry->idName == YString::ConstructAnsi(name)) return entry->parameter->GetVersion();
        // No row below is expected to have -100 as its tag, so it cannot be mistaken for one.
        return -100;
    }
    Real a{this, "A"};
};

} // namespace YMultiParameterPluginTestsDetail

TEST(YMultiParameterPluginTests, HostRowsAndTheirTagsFollowTheHostOptions) {
    using namespace YMultiParameterPluginTestsDetail;
    YTestHostAdapter host;
    RowsPlugin& plugin = *new RowsPlugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    struct Case {
        int32_t publicCount, lateVersion, lateFrom;
        bool raised, details;
        const char* name;
        int32_t tag;
    };
    // publicCount and lateFrom are compared with an index from 0. "Param 3" has index 2, so a
    // publicCount of 2 no longer covers it and its tag is 0, not -2; with lateFrom 3, "Param 4" is
    // the first late one. A late row takes lateVersion unless its own tag is higher: Speed goes
    // from 80501 to 90000, but Enabled stays at 100500. Without details, Enabled and Visible keep
    // their rows while Speed and the link ranges have none.
    const Case cases[] = {
        {100, 0, 0, false, true, "Param 3", -2},
        {2, 0, 0, false, true, "Param 3", 0},
        {0, 90000, 3, false, true, "Param 3", 0},
        {0, 90000, 3, false, true, "MultiParameters - Param 3 - Switch time", 3},
        {0, 90000, 3, false, true, "MultiParameters - Param 3 - Speed", 80501},
        {0, 90000, 3, false, true, "MultiParameters - Param 3 - Step count", 100400},
        {0, 90000, 3, false, true, "Param 4", 90000},
        {0, 90000, 3, false, true, "MultiParameters - Param 4 - Switch time", 90000},
        {0, 90000, 3, false, true, "MultiParameters - Param 4 - Speed", 90000},
        {0, 90000, 3, false, true, "MultiParameters - Param 4 - Enabled", 100500},
        {0, 0, 0, false, true, "MultiParameters - Param 2 - Parameter 2 Range", 71},
        {0, 0, 0, false, true, "MultiParameters - Param 2 - Parameter 5 MaxValue", 120000},
        {0, 0, 0, false, false, "MultiParameters - Param 2 - Enabled", 100500},
        {0, 0, 0, false, false, "MultiParameters - Param 2 - Visible", 0},
        {0, 0, 0, false, false, "MultiParameters - Param 2 - Speed", -100},
        {0, 0, 0, false, false, "MultiParameters - Param 2 - Parameter 1 Value", -100},
        // Registration only raises the tags of the details.
        {2, 0, 0, true, true, "Param 3", 30},
        {0, 0, 0, true, true, "MultiParameters - Param 2 - Parameter 1 Value", 30},
        {0, 0, 0, false, true, "MultiParameters - Param 2 - Parameter 1 Value", 30},
    };
    // One plug-in serves all the cases, so their order matters: the last one finds the 30 left by
    // the case before it, although its own options no longer raise the tags.
    for (const Case& c : cases) {
        YMultiParameterHostOptions rows;
        rows.publicCount = c.publicCount;
        rows.lateVersion = c.lateVersion;
        rows.lateFrom = c.lateFrom;
        rows.raisedTags = c.raised;
        rows.details = c.details;
        plugin.Rebuild(rows);
        EXPECT_EQ(plugin.Tag(c.name), c.tag)
            << c.name << " public " << c.publicCount << " late " << c.lateVersion << " raised " << c.raised
            << " details " << c.details;
    }
    // A module's public multiparameters are -1.
    YHostParameterTable& table = plugin.GetHostTable();
    // Empties the table so that the first multiparameter can be registered by itself as if it sat
    // in a module. hasParent makes the difference between -1 here and -2 in the first case.
    table.Clear();
    YMultiParameterHostOptions module;
    module.publicCount = 100;
    module.hasParent = true;
    plugin.GetMultiParameters().Get(0)->AddHostParameters(table, module);
    EXPECT_EQ(plugin.GetMultiParameters().Get(0)->GetValueParameter().GetVersion(), -1);
    // Fills the table again, which now holds the rows of a single multiparameter.
    plugin.Rebuild(YMultiParameterHostOptions());
}

TEST(YMultiParameterPluginTests, LinksReachRangeParametersByNameAndRangeChangesApplyTheLinks) {
    using namespace YMultiParameterPluginTestsDetail;
    YTestHostAdapter host;
    RowsPlugin& plugin = *new RowsPlugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YMultiParameter& inner = *plugin.GetMultiParameters().Get(5);
    YParameterLink& innerLink = inner.AddLink();
    innerLink.SetParameterName(YString("A"));
    YMultiParameter& outer = *plugin.GetMultiParameters().Get(0);
    YParameterLink& outerLink = outer.AddLink();
    // Names count from 1: this is MaxValue of link 0 in multiparameter 5, the range end of the
    // inner link made above. A link can thus control the range of another link.
    outerLink.SetParameterName(YString("MultiParameters - Param 6 - Parameter 1 MaxValue"));
    plugin.GetChildren().ResolveLinkTargets(inner);
    plugin.GetChildren().ResolveLinkTargets(outer);
    ASSERT_EQ(innerLink.GetTarget(), &plugin.a);
    ASSERT_EQ(outerLink.GetTarget(), inner.GetRangeParameter(0, YLinkTargetProxy::kMaxValue));
    inner.GetValueParameter().SetNormalized(1.0);
    EXPECT_EQ(plugin.a.GetValue(), 1.0);
    // The outer multiparameter narrows the inner link's top, which applies
    // the inner links again.
    outer.GetValueParameter().SetNormalized(0.25);
    // The inner multiparameter still stands at 1, the top of its link's range. When that top moves
    // from 1 to 0.25, A has to follow without the inner value being touched.
    EXPECT_NEAR(innerLink.GetMaxValueParameter().GetValue(), 0.25, 1e-12);
    EXPECT_NEAR(plugin.a.GetValue(), 0.25, 1e-12);
}

TEST(YMultiParameterPluginTests, RangeParametersComeAndGoWithTheirSwitch) {
    using namespace YMultiParameterPluginTestsDetail;
    // No host takes part here, so the plug-in can live on the stack, and SetupChannels() is called
    // directly to build the multiparameters.
    RowsPlugin plugin;
    plugin.SetupChannels();
    YMultiParameter& multi = *plugin.GetMultiParameters().Get(2);
    ASSERT_TRUE(multi.HasRangeParameters());
    // Initialize() returns true only if it created or removed range parameters. A second call with
    // the switch unchanged therefore gives false.
    EXPECT_FALSE(multi.Initialize());
    multi.parameterRangesEnabled = false;
    EXPECT_TRUE(multi.Initialize());
    EXPECT_FALSE(multi.HasRangeParameters());
    EXPECT_FALSE(multi.Initialize());
    multi.parameterRangesEnabled = true;
    EXPECT_TRUE(multi.Initialize());
    ASSERT_NE(multi.GetRangeParameter(7, YLinkTargetProxy::kRange), nullptr);
    // The ranges of the later links exist but are not automatable: link 7 is not, while link 3
    // below is.
    EXPECT_FALSE(
        multi.GetRangeParameter(7, YLinkTargetProxy::kRange)->HasOption(YParameterFlags::kAutomatable));
    EXPECT_TRUE(
        multi.GetRangeParameter(3, YLinkTargetProxy::kRange)->HasOption(YParameterFlags::kAutomatable));
}

TEST(YMultiParameterPluginTests, ATableRebuildKeepsOnlyTheRangeParametersThatSomethingControls) {
    using namespace YMultiParameterPluginTestsDetail;
    YTestHostAdapter host;
    RowsPlugin& plugin = *new RowsPlugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YMultiParameterList& list = plugin.GetMultiParameters();
    // Multiparameter 1 targets link 5's MaxValue of multiparameter 6; 3 has
    // its switch off already; nothing targets the others' ranges.
    YParameterLink& link = list.Get(0)->AddLink();
    link.SetParameterName(YString("MultiParameters - Param 6 - Parameter 5 MaxValue"));
    plugin.GetChildren().ResolveLinkTargets(*list.Get(0));
    ASSERT_EQ(link.GetTarget(), list.Get(5)->GetRangeParameter(4, YLinkTargetProxy::kMaxValue));
    // A MIDI controller moves multiparameter 5's first link value.
    YMIDIController& controller = *plugin.GetMIDI().GetController(0);
    // Name and index are both set: the index is what the controller uses to find its target, and
    // the name can still find the row after a rebuild has moved it.
    controller.parameterName = YString("MultiParameters - Param 5 - Parameter 1 Value");
    controller.targetIndex = plugin.GetHostTable().LookupParameterName(controller.parameterName);
    ASSERT_GE(controller.targetIndex, 0);
    list.Get(2)->parameterRangesEnabled = false;
    list.Get(2)->Initialize();
    ASSERT_FALSE(list.Get(2)->HasRangeParameters());
    // Taken before the rebuild but after multiparameter 3 lost its ranges, so six multiparameters
    // account for the difference of 6 * 24 = 144 rows and not five.
    const int32_t rows = plugin.GetHostTable().GetParameterCount();
    plugin.UpdateParameterTable();
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        // Index 4 is kept because the controller targets one of its ranges, and index 5 because
        // the link does. For the others the rebuild also turns the switch off.
        const bool kept = i == 4 || i == 5;
        EXPECT_EQ(list.Get(i)->HasRangeParameters(), kept) << i;
        EXPECT_EQ(list.Get(i)->parameterRangesEnabled, kept) << i;
    }
    // The table still listed multiparameter 3's ranges before the rebuild.
    EXPECT_EQ(plugin.GetHostTable().GetParameterCount(), rows - 6 * 24);
    EXPECT_EQ(link.GetTarget(), list.Get(5)->GetRangeParameter(4, YLinkTargetProxy::kMaxValue))
        << "the link found its row again";
    // Checked before the lookup below, as a controller that lost its row would have no valid index
    // to look up.
    ASSERT_GE(controller.targetIndex, 0);
    EXPECT_EQ(plugin.GetHostTable().GetParameter(controller.targetIndex),
              list.Get(4)->GetRangeParameter(0, YLinkTargetProxy::kValue))
        << "so did the controller, though the rows before it went";
    // Without range parameters a switched-on owner stays as it is.
    list.Get(2)->parameterRangesEnabled = true;
    list.Get(2)->Shutdown();
    EXPECT_TRUE(list.Get(2)->parameterRangesEnabled);
}

TEST(YMultiParameterPluginTests, ASweepAnswersWhatTheTargetQuestionAnswersAndSeesLaterLinks) {
    using namespace YMultiParameterPluginTestsDetail;
    YTestHostAdapter host;
    RowsPlugin& plugin = *new RowsPlugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YMultiParameterList& list = plugin.GetMultiParameters();
    YHostParameterTable& table = plugin.GetHostTable();
    // A link, a controller and a locked row each target one parameter.
    YParameterLink& link = list.Get(0)->AddLink();
    link.SetParameterName(YString("MultiParameters - Param 6 - Parameter 5 MaxValue"));
    plugin.GetChildren().ResolveLinkTargets(*list.Get(0));
    YMIDIController& controller = *plugin.GetMIDI().GetController(0);
    controller.targetIndex =
        table.LookupParameterName(YString("MultiParameters - Param 5 - Parameter 1 Value"));
    YParamLock::Target locked;
    locked.hostIndex = table.LookupParameterName(YString("A"));
    table.GetParamLock().AddTarget(locked);
    ASSERT_GE(controller.targetIndex, 0);
    ASSERT_GE(locked.hostIndex, 0);
    // Asks the question for every row of the table, so that two lists of answers can be compared
    // row by row.
    auto answers = [&] {
        std::vector<bool> linked;
        for (int32_t row = 0; row < table.GetTableSize(); ++row)
            linked.push_back(plugin.GetChildren().IsLinkTarget(table.GetParameter(row)));
        return linked;
    };
    const std::vector<bool> outside = answers();
    // The three are the targets of the link, the controller and the locked row.
    EXPECT_EQ(std::count(outside.begin(), outside.end(), true), 3);
    for (int32_t row = 0; row < table.GetTableSize(); ++row)
        EXPECT_EQ(outside[size_t(row)], plugin.IsModulationTarget(table.GetParameter(row)) != 0) << row;
    {
        // The sweep is in force as long as this object lives. It must change no answer, and the
        // braces end it before a new link is made.
        YPluginChildren::ModulationTargetSweep sweep(plugin);
        EXPECT_EQ(answers(), outside);
        EXPECT_FALSE(plugin.GetChildren().IsLinkTarget(nullptr));
    }
    // A link made after one sweep counts in the next.
    const YString laterName("MultiParameters - Param 7 - Parameter 3 Range");
    const int32_t laterRow = table.LookupParameterName(laterName);
    ASSERT_GE(laterRow, 0);
    YParameterLink& later = list.Get(1)->AddLink();
    later.SetParameterName(laterName);
    plugin.GetChildren().ResolveLinkTargets(*list.Get(1));
    // This sweep starts only after the link was resolved, so it has to find the new target rather
    // than repeat what the first one knew.
    YPluginChildren::ModulationTargetSweep sweep(plugin);
    EXPECT_TRUE(plugin.GetChildren().IsLinkTarget(table.GetParameter(laterRow)));
}

TEST(YMultiParameterPluginTests, SpeedAndSwitchTimeSetWhileBlocksRunMoveTheLinksFromTheNextBlock) {
    using namespace YMultiParameterPluginTestsDetail;
    struct Case {
        const char* what;
        int32_t mode;
        bool speed;
        double quarter;
    };
    // 0.01 s is 480 samples here: a glide from 0.5 and a switch from 0 are
    // a quarter of the way after 120.
    for (const Case& c : {Case{"Speed", YMultiParameter::kNormal, true, 0.75},
                          Case{"Switch time", YMultiParameter::kSwitch, false, 0.25}}) {
        YTestHostAdapter host;
        Plugin& plugin = *new Plugin;
        ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
        std::fill(host.Input(0).begin(), host.Input(0).end(), 0.5f);
        YMultiParameter& multi = plugin.Multi(0);
        multi.SetMode(c.mode);
        YParameterLink& link = multi.AddLink();
        link.SetParameterName(YString("A"));
        plugin.GetChildren().ResolveLinkTargets(multi);
        // Gives the switch a known start at 0, so that a quarter of the way is 0.25; the glide in
        // the other case starts from 0.5 and reaches 0.75.
        if (c.mode == YMultiParameter::kSwitch) multi.Controls().AssignValue(0.0);
        multi.PrepareForProcessing();
        host.Process(64);
        // With no Speed or Switch time set there is nothing to move over time, so the list is
        // inactive. This is the state the change below has to end.
        ASSERT_FALSE(plugin.GetMultiParameters().IsActive()) << c.what;
        YRangedParameter& time =
            c.speed ? multi.Controls().GetSpeedParameter() : multi.Controls().GetSwitchTimeParameter();
        // As the host's value arrives: the value, then the ramp's position.
        const double position = time.Member().ValueToNormalized(0.01);
        // The position is worked out from 0.01 because the time parameter's normalized scale need
        // not match its value.
        time.SetNormalizedChecked(position);
        time.SetNormalized(position);
        // Setting the parameter alone has to wake the list, as neither UpdateActivity() nor
        // PrepareForProcessing() is called after the change.
        EXPECT_TRUE(plugin.GetMultiParameters().IsActive()) << c.what;
        multi.GetValueParameter().SetNormalizedChecked(1.0);
        multi.GetValueParameter().SetNormalized(1.0);
        host.Process(120);
        EXPECT_NEAR(plugin.a.GetValue(), c.quarter, 1e-9) << c.what;
        // The switch still has 480 - 120 = 360 samples to go, more than one block of 256, hence
        // the two blocks.
        host.Process(256);
        host.Process(256);
        EXPECT_EQ(plugin.a.GetValue(), 1.0) << c.what;
        // Back at position 0 the time no longer asks for any movement, and the list has to become
        // inactive again.
        time.SetNormalizedChecked(0.0);
        time.SetNormalized(0.0);
        EXPECT_FALSE(plugin.GetMultiParameters().IsActive()) << c.what;
    }
}

TEST(YMultiParameterPluginTests, AReappliedMultiParameterTellsTheHostItsValueAgain) {
    using namespace YMultiParameterPluginTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YMultiParameter& multi = plugin.Multi(1);
    YParameterLink& link = multi.AddLink();
    link.SetParameterName(YString("B"));
    plugin.GetChildren().ResolveLinkTargets(multi);
    multi.GetValueParameter().SetNormalizedChecked(0.25);
    multi.GetValueParameter().SetNormalized(0.25);
    const int32_t row = plugin.GetHostTable().LookupParameterName(YString("Param 2"));
    ASSERT_GE(row, 0);
    // The value and its target are as they were: only the host hears of it.
    plugin.b.SetNormalized(0.0);
    // Drops the records made while setting up, so that whatever is found below comes from the
    // reapply.
    host.automation.Clear();
    plugin.ReapplyMultiParameter(1);
    // B was pushed away to 0 on its own, so 0.25 shows that the link was applied again too.
    EXPECT_EQ(plugin.b.GetValue(), 0.25);
    bool told = false;
    // A later record overwrites the result of an earlier one, so the last value told to the host
    // for this row has to be 0.25.
    for (int32_t i = 0; i < host.automation.Count(); ++i)
        if (host.automation[i].kind == YTestHostAdapter::Automation::kValue &&
            host.automation[i].index == row)
            told = host.automation[i].value == 0.25;
    EXPECT_TRUE(told);
}
