/*
 * Checks the modular plug-in from the outside: placing processors in its grid, the routing plan
 * built from them, the host's parameter table, and each processor's routing and banks. Tests of
 * plain bookkeeping use a bare plug-in, while those that need set-up, locks or undo first start it
 * under a test host. Work that waits for the UI tick sits in one global event queue, so a test
 * runs ExecuteAll before it looks at the result. A placement without the user-action argument
 * leaves the plan stale, so several tests end their placements with one that passes true.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/YException.h"
#include "io/xml/YXMLItem.h"
#include "plugin/modular/tests/YModularTestPlugins.h"
#include "testing/YExpectThrows.h"

namespace YAudioPluginModularTestsDetail {

using YModularTestPlugins::Modular;
using YModularTestPlugins::TestKinds;
using Processor = YAudioPluginModular::Processor;

// Turns bus numbers into a routing mask, bit b for bus b: buses 0, 2 and 5 give 1 + 4 + 32 = 37.
// The order of the buses doesn't matter and a repeated bus changes nothing.
uint64_t Bits(std::initializer_list<int32_t> buses) {
    uint64_t mask = 0;
    for (int32_t b : buses) mask |= uint64_t(1) << b;
    return mask;
}

// Lists the names in entry order, which is the order of the member list and not that of the grid
// cells.
std::vector<std::string> Names(YAudioPluginModular& modular) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < modular.GetEntryCount(); ++i) names.push_back(modular.GetEntry(i).name.ToUtf8());
    return names;
}

// Records the structural-change events of a plug-in in order.
struct ChangeLog : YEventReceiver {
    // The record is ignored, since the tests compare just the order and number of the calls.
    void OnBefore(YPluginEventRecord*) { log.push_back("before"); }
    void OnAfter(YPluginEventRecord*) { log.push_back("after"); }
    std::vector<std::string> log;
};

} // namespace YAudioPluginModularTestsDetail

using namespace YAudioPluginModularTestsDetail;

// Without a host and without a set-up, the grid must already answer for each of its 6 * 16 cells,
// and all six buses must count as outputs.
TEST(YAudioPluginModularTests, StartsWithAnEmptySixBusGridOfSixteenLevels) {
    Modular modular;
    EXPECT_EQ(modular.GetBusCount(), 6);
    EXPECT_EQ(modular.GetLevelCount(), 16);
    EXPECT_EQ(modular.GetProcessorCount(), 0);
    EXPECT_EQ(modular.GetProcessingLatency(), 0);
    EXPECT_EQ(modular.GetCatalogue().Count(), 6);
    for (int32_t bus = 0; bus < 6; ++bus) {
        EXPECT_TRUE(modular.Outputs().IsOutputBus(bus)) << bus;
        for (int32_t level = 0; level < 16; ++level) EXPECT_EQ(modular.GetCell(bus, level), nullptr);
    }
}

TEST(YAudioPluginModularTests, NewProcessorsTakeTheLowestFreeNumberAfterTheDisplayName) {
    Modular modular;
    const YModuleFactoryRecord* saturator =
        modular.GetCatalogue().FindFactoryRecord(YString::ConstructAnsi("Saturator"));
    ASSERT_NE(saturator, nullptr);
    modular.Place(0, 0, *saturator);
    modular.Place(1, 0, *saturator);
    EXPECT_EQ(Names(modular), (std::vector<std::string>{"Saturator 1", "Saturator 2"}));

    // The occupied cell's processor goes, and its number is free again.
    modular.GetCell(0, 0)->SetMuted(true);
    // Placing on an occupied cell removes the old processor before the new one picks its number,
    // so 1 is free again although 2 is still in use.
    Processor& replacement = modular.Place(0, 0, *saturator);
    // The old processor was muted above, so an unmuted one shows that the state of the cell's
    // former owner isn't carried over.
    EXPECT_FALSE(replacement.IsMuted());
    EXPECT_EQ(modular.GetCell(0, 0), &replacement);
    // The replacement joins the end of the list instead of taking over its predecessor's place,
    // hence 2 before 1.
    EXPECT_EQ(Names(modular), (std::vector<std::string>{"Saturator 2", "Saturator 1"}));
    // The lookup ignores case but needs the whole instance name, number included. The bare display
    // name in the next check therefore finds nothing, even though two processors of that kind
    // exist.
    EXPECT_EQ(&modular.FindModule(YString::ConstructAnsi("saturator 1")), &replacement);
    ExpectThrows([&] { modular.FindModule(YString::ConstructAnsi("Saturator")); },
                 "Module with id Saturator has not been found.");
}

TEST(YAudioPluginModularTests, RefusesCellsOutsideTheGrid) {
    Modular modular;
    // Each pair lies one step beyond a single limit of the grid, with the other coordinate valid,
    // so every one of the four bounds is checked by itself.
    for (auto [bus, level] : {std::pair{-1, 0}, std::pair{6, 0}, std::pair{0, -1}, std::pair{0, 16}}) {
        ExpectThrows([&] { modular.Place(bus, level, TestKinds().single); },
                     "The cell lies outside the grid.");
        // The refusal must come before anything is added; an entry without a cell would stay in
        // the list.
        EXPECT_EQ(modular.GetEntryCount(), 0) << bus << "," << level;
    }
}

TEST(YAudioPluginModularTests, AUserActionRecordsUndoFiresItsEventsAndRebuildsThePlan) {
    YTestHostAdapter host;
    auto* modular = new Modular;
    ASSERT_TRUE(host.Start(modular, 48000, 2, 2, 64));
    ChangeLog changes;
    modular->GetMembership().beforeChange.ConnectHandler(&changes, &ChangeLog::OnBefore);
    modular->GetMembership().afterChange.ConnectHandler(&changes, &ChangeLog::OnAfter);
    // Both counters are read after the start, so whatever the start itself recorded or rebuilt is
    // left out of the comparison.
    const int32_t undoSteps = modular->GetAutomation().GetUndo().GetHistory().GetCount();
    const int32_t plans = modular->GetPlanCounter();

    // A load places without a user action: nothing fires and the plan waits.
    modular->Place(0, 0, TestKinds().single);
    EXPECT_TRUE(changes.log.empty());
    // This count is that of the plan and not of the entries: the processor already sits in its
    // cell, but the plan doesn't know it yet.
    EXPECT_EQ(modular->GetProcessorCount(), 0);
    EXPECT_EQ(modular->GetPlanCounter(), plans);

    // The last argument marks a user action. Its rebuild covers the whole grid, so it also picks
    // up the processor placed silently before, and the plan goes from 0 to 2 processors.
    modular->Place(1, 2, TestKinds().dual, true);
    EXPECT_EQ(changes.log, (std::vector<std::string>{"before", "after"}));
    // One placement is one undo step, however many changes it makes inside.
    EXPECT_EQ(modular->GetAutomation().GetUndo().GetHistory().GetCount(), undoSteps + 1);
    // The busy count is raised and lowered in pairs; a value left above 0 would mean that the
    // change never ended.
    EXPECT_EQ(modular->GetMembership().GetBusy(), 0);
    EXPECT_GT(modular->GetPlanCounter(), plans);
    // Level by level: the processor of level 0 runs first.
    ASSERT_EQ(modular->GetProcessorCount(), 2);
    EXPECT_EQ(modular->GetProcessor(0), modular->GetCell(0, 0));
    EXPECT_EQ(modular->GetProcessor(1), modular->GetCell(1, 2));
    // An index just past the end gives null instead of reading beyond the plan.
    EXPECT_EQ(modular->GetProcessor(2), nullptr);
    // The new module was set up with the owner's processing.
    EXPECT_EQ(modular->GetCell(1, 2)->plugin->GetConfiguration().processingSampleRate, 48000);
}

TEST(YAudioPluginModularTests, AFailedConstructionLeavesTheCellEmptyAndReleasesEverything) {
    YTestHostAdapter host;
    auto* modular = new Modular;
    ASSERT_TRUE(host.Start(modular, 48000, 2, 2, 64));
    modular->Place(0, 0, TestKinds().single);
    // The factory returns null, which Place must turn into an exception. The record is a local
    // that outlives the call, as Place takes it by reference.
    const YModuleFactoryRecord broken = YModularTestPlugins::MakeRecord(
        "Broken", [](const YModuleDescription*) -> YAudioPlugin* { return nullptr; }, 1, 1);
    try {
        modular->Place(0, 0, broken, true);
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.GetMessage().ToUtf8(), "The module could not be created.");
    }
    // The processor that held the cell went before the factory was called and isn't brought back,
    // so both the cell and the entry list end up empty.
    EXPECT_EQ(modular->GetCell(0, 0), nullptr);
    EXPECT_EQ(modular->GetEntryCount(), 0);
    EXPECT_EQ(modular->GetMembership().GetBusy(), 0);
    // Undo suppression must be back at 0 on the exception path too, or later edits would go
    // unrecorded.
    EXPECT_EQ(modular->GetAutomation().GetUndo().GetSuppression(), 0);
    // The locks were given back: a rebuild that does not wait succeeds.
    EXPECT_TRUE(modular->TryRebuildRouting());
}

TEST(YAudioPluginModularTests, TheHostTableFollowsAReplacedProcessor) {
    YTestHostAdapter host;
    auto* modular = new Modular;
    ASSERT_TRUE(host.Start(modular, 48000, 2, 2, 64));
    modular->Place(0, 0, TestKinds().single, true);
    modular->RebuildParameterList(true);
    // The row count is taken once the table holds the first processor. Replacing it by one of the
    // same kind must leave the count as it is, with the old rows gone and the new ones in.
    const int32_t rows = modular->GetHostTable().GetTableSize();
    ASSERT_GT(rows, 0);
    Processor& replacement = modular->Place(0, 0, TestKinds().single, true);
    EXPECT_EQ(modular->GetHostTable().GetTableSize(), rows);
    // An index of 0 or more means that the table holds this very parameter object, so the rows
    // point to the replacement and not to the processor it displaced.
    EXPECT_GE(modular->GetHostTable().GetParameterIndex(&replacement.enabled), 0);
    EXPECT_GE(modular->GetHostTable().GetParameterIndex(&replacement.Banks().Selector()), 0);
    // Every row still names a live parameter.
    for (int32_t i = 0; i < rows; ++i)
        EXPECT_FALSE(modular->GetHostTable().GetParameterName(i, false).IsEmpty());
}

// A disabled processor keeps its cell and entry but drops out of the plan. The switch may be moved
// where a rebuild isn't allowed, so the change is only queued there and the rebuild follows on the
// UI tick.
TEST(YAudioPluginModularTests, TheEnabledSwitchRebuildsThePlanOnTheUITick) {
    YTestHostAdapter host;
    auto* modular = new Modular;
    ASSERT_TRUE(host.Start(modular, 48000, 2, 2, 64));
    Processor& processor = modular->Place(2, 0, TestKinds().single, true);
    ASSERT_EQ(modular->GetProcessorCount(), 1);

    processor.enabled.SetNormalizedChecked(0.0);
    EXPECT_EQ(modular->GetProcessorCount(), 1) << "no rebuild where the value changed";
    // Stands in for the UI tick: it runs the queued rebuild on the test's own thread.
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(modular->GetProcessorCount(), 0);
    EXPECT_FALSE(processor.IsActive());

    // Switching on takes the same queued way, and the same processor returns to the plan without
    // being placed again.
    processor.enabled.SetNormalizedChecked(1.0);
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(modular->GetProcessorCount(), 1);
}

TEST(YAudioPluginModularTests, ShutdownDeletesEveryProcessorAndEmptiesTheGrid) {
    YTestHostAdapter host;
    auto* modular = new Modular;
    ASSERT_TRUE(host.Start(modular, 48000, 2, 2, 64));
    modular->Place(0, 0, TestKinds().single);
    // The last cell of the grid, so the sweep after the shutdown covers both corners. Being a user
    // action, it also brings the silently placed processor into the plan.
    modular->Place(5, 15, TestKinds().dual, true);
    ASSERT_EQ(modular->GetProcessorCount(), 2);
    // Shutdown has to clear the plan, the entries and the cells together, as a pointer left in any
    // of them would lead to a deleted processor.
    modular->Shutdown();
    EXPECT_EQ(modular->GetProcessorCount(), 0);
    EXPECT_EQ(modular->GetEntryCount(), 0);
    for (int32_t bus = 0; bus < 6; ++bus)
        for (int32_t level = 0; level < 16; ++level) EXPECT_EQ(modular->GetCell(bus, level), nullptr);
}

// Each bus channel has two buffers, one per phase, sized from the host's largest block but never
// below 1024 samples.
TEST(YAudioPluginModularTests, SetupSizesBothBuffersOfEveryBusChannel) {
    YTestHostAdapter host;
    auto* modular = new Modular;
    ASSERT_TRUE(host.Start(modular, 48000, 2, 2, 2048));
    for (int32_t bus = 0; bus < 6; ++bus) {
        for (int32_t ch = 0; ch < modular->GetConfiguration().channelStride; ++ch) {
            const YAudioPluginModular::BusChannel* channel = modular->GetBusChannel(bus, ch);
            ASSERT_NE(channel, nullptr);
            // The host runs two channels, so only channels 0 and 1 get samples. The other slots of
            // the stride exist with empty buffers, which is why the pointer is checked for every
            // slot.
            const size_t expected = ch < 2 ? 2048 : 0;
            EXPECT_EQ(channel->phase[0].size(), expected) << bus << "," << ch;
            EXPECT_EQ(channel->phase[1].size(), expected) << bus << "," << ch;
        }
    }
    // Blocks smaller than 1024 still get 1024 samples.
    modular->GetConfiguration().hostMaxBlockSize = 64;
    // The smaller block size takes effect only through a new set-up: 64 is raised to 1024.
    modular->Setup();
    EXPECT_EQ(modular->GetBusChannel(3, 1)->phase[1].size(), 1024u);
    // Bus 6 is the first one outside the grid and gives null.
    EXPECT_EQ(modular->GetBusChannel(6, 0), nullptr);

    // Every set-up starts the feedback channels empty.
    YFeedbackChannels& feedback = *modular->Context().feedback;
    // Fills in values as if a block had written feedback, so that the zeros after the next set-up
    // can only come from the reset.
    feedback[15].writtenLength = 64;
    feedback[15].channelCount = 2;
    modular->Setup();
    EXPECT_EQ(feedback[15].writtenLength, 0);
    EXPECT_EQ(feedback[15].channelCount, 0);
}

TEST(YAudioPluginModularTests, AModulesLatencyReportArmsTheOwnersLatencyUpdate) {
    YTestHostAdapter host;
    auto* modular = new Modular;
    ASSERT_TRUE(host.Start(modular, 44100, 2, 2, 64));
    Processor& processor = modular->Place(0, 0, TestKinds().single, true);
    // Puts the countdown at -1 first, so the value read below must come from the module's report.
    modular->GetBlockRoad().latencyTracker.SetCountdown(-1);
    modular->ModuleOf(processor).SetLatency(32);
    // The report arrives inside SetLatency, so no queued event has to run first. The countdown
    // starts at a quarter of the sample rate: 44100 / 4 = 11025.
    EXPECT_EQ(modular->GetBlockRoad().latencyTracker.GetCountdown(), 11025);
}

// --- Construction and routing of processors ---

TEST(YAudioPluginModularProcessorTests, StartsFromTheCatalogueRecord) {
    Modular modular;
    Processor& generator = modular.Place(0, 0, TestKinds().generator);
    EXPECT_EQ(generator.plugin->GetConfiguration().inputBusCount, 0) << "a kind without inputs";
    EXPECT_TRUE(generator.Selection().enableMIDIInput);
    EXPECT_EQ(generator.kindId.ToUtf8(), "Generator");
    // The module must share its processor's trigger object, so the pointers are compared and not
    // the contents.
    EXPECT_EQ(generator.plugin->GetMembership().GetTriggers(), &generator.Triggers());

    Processor& variable = modular.Place(1, 0, TestKinds().variable);
    // The negative count from the record stays until UpdateRouting counts the bits of the mask,
    // while the fixed output count is taken over at once.
    EXPECT_EQ(variable.Routing().inputCount, -1);
    EXPECT_EQ(variable.Routing().outputCount, 2);
    EXPECT_FALSE(variable.Selection().enableMIDIInput);
    EXPECT_EQ(variable.Routing().maskIn, 0u);
    EXPECT_EQ(variable.Routing().maskOut, 0u);
    // The lists have one place per bus of the grid, six here, however many inputs the kind uses.
    EXPECT_EQ(variable.Routing().inputIndex, std::vector<int32_t>(6, -1));
    EXPECT_EQ(variable.Routing().inputSteal, std::vector<uint8_t>(6, 0));
    EXPECT_EQ(variable.Routing().outputIndex, std::vector<int32_t>(6, -1));
    EXPECT_EQ(variable.Banks().GetCount(), 1);
    // A new processor counts one bank but has no stored one yet; the list is filled by Sync.
    EXPECT_EQ(variable.Banks().GetListSize(), 0);
    // The selector's range is 0 to 1 even with a single bank, so its maximum never falls to its
    // minimum.
    EXPECT_EQ(variable.Banks().Selector().Member().GetMax(), 1);
    EXPECT_TRUE(variable.enabled.IsOn());
}

TEST(YAudioPluginModularProcessorTests, RoutingDerivesMasksFromListsOrListsFromMasks) {
    struct Case {
        const char* name;
        bool variable;
        int32_t column;
        std::vector<int32_t> inputIndex;
        std::vector<uint8_t> inputSteal;
        uint64_t maskIn, maskInSteal;
        uint64_t expectedMaskIn, expectedSteal, expectedMaskOut;
        std::vector<int32_t> expectedInputs, expectedOutputs;
        int32_t expectedInputCount;
    };
    // For fixed kinds the index lists decide. A first input of -1 reads the processor's own
    // column, a second one of -1 reads the same bus as the first, and -2 reads the column again:
    // column 4 with {1, -2} reads buses 1 and 4. For variable kinds the masks decide and the lists
    // are filled from them in rising bus order. Outputs take the column and the one after it,
    // wrapping at six, so column 5 writes to buses 5 and 0.
    const std::vector<Case> cases = {
        {"both inputs on the column",
         false,
         3,
         {-1, -1},
         {0, 0},
         0,
         0,
         Bits({3}),
         0,
         Bits({3, 4}),
         {-1, -1},
         {3, 4},
         2},
        {"outputs wrap", false, 5, {-1, -1}, {0, 0}, 0, 0, Bits({5}), 0, Bits({0, 5}), {-1, -1}, {5, 0}, 2},
        {"second input follows the first",
         false,
         0,
         {1, -1},
         {0, 1},
         0,
         0,
         Bits({1}),
         Bits({1}),
         Bits({0, 1}),
         {1, -1},
         {0, 1},
         2},
        {"-2 takes the column",
         false,
         4,
         {1, -2},
         {1, 0},
         0,
         0,
         Bits({1, 4}),
         Bits({1}),
         Bits({4, 5}),
         {1, -2},
         {4, 5},
         2},
        {"masks decide",
         true,
         2,
         {},
         {},
         Bits({0, 2, 5}),
         Bits({2}),
         Bits({0, 2, 5}),
         Bits({2}),
         Bits({2, 3}),
         {0, 2, 5},
         {2, 3},
         3},
        {"no bus read", true, 1, {}, {}, 0, 0, 0, 0, Bits({1, 2}), {}, {1, 2}, 0},
    };
    for (const Case& c : cases) {
        Modular modular;
        Processor& p = modular.Place(c.column, 0, c.variable ? TestKinds().variable : TestKinds().dual);
        // Variable kinds have empty lists in the table, so this loop leaves their lists as they
        // were made.
        for (size_t i = 0; i < c.inputIndex.size(); ++i) {
            p.Routing().inputIndex[i] = c.inputIndex[i];
            p.Routing().inputSteal[i] = c.inputSteal[i];
        }
        p.Routing().maskIn = c.maskIn;
        p.Routing().maskInSteal = c.maskInSteal;
        // A stale output index that UpdateRouting must overwrite with the column, whatever was
        // there before.
        p.Routing().outputIndex[0] = 4;
        p.UpdateRouting(c.column);
        EXPECT_EQ(p.Routing().maskIn, c.expectedMaskIn) << c.name;
        // A steal bit belongs to the bus and not to the input. When both inputs read bus 1 and
        // only the second steals, bit 1 is set all the same.
        EXPECT_EQ(p.Routing().maskInSteal, c.expectedSteal) << c.name;
        EXPECT_EQ(p.Routing().maskOut, c.expectedMaskOut) << c.name;
        EXPECT_EQ(p.Routing().inputCount, c.expectedInputCount) << c.name;
        // Only the leading entries are compared, since the lists keep their full length and the
        // places beyond the inputs in use aren't part of the result.
        EXPECT_EQ(std::vector<int32_t>(p.Routing().inputIndex.begin(),
                                       p.Routing().inputIndex.begin() + c.expectedInputs.size()),
                  c.expectedInputs)
            << c.name;
        EXPECT_EQ(std::vector<int32_t>(p.Routing().outputIndex.begin(), p.Routing().outputIndex.begin() + 2),
                  c.expectedOutputs)
            << c.name;
        const YProcessingConfiguration& module = p.plugin->GetConfiguration();
        // The module's own configuration must follow the routing, or it would process another
        // number of buses than it is given.
        EXPECT_EQ(module.inputBusCount, c.expectedInputCount) << c.name;
        EXPECT_EQ(module.outputBusCount, 2) << c.name;
        if (c.variable) {
            const std::vector<uint8_t> steal(p.Routing().inputSteal.begin(),
                                             p.Routing().inputSteal.begin() + c.expectedInputCount);
            // Buses 0, 2 and 5 are read and bus 2 is stolen, so the flag lands on the second list
            // place: {0, 1, 0}. With no bus read there are no flags to compare.
            const std::vector<uint8_t> expected =
                c.expectedInputCount == 3 ? std::vector<uint8_t>{0, 1, 0} : std::vector<uint8_t>{};
            EXPECT_EQ(steal, expected) << c.name;
        }
    }
}

// The count is held to 1 to 64, the current bank to the banks that exist, and the selector's
// maximum to count - 1 but at least 1. A count of 70 thus gives 64 banks and a maximum of 63, and
// -5 gives one bank with a maximum of 1.
TEST(YAudioPluginModularProcessorTests, BankCountDecidesTheSelectorRangeTheCurrentBankAndTheList) {
    struct Case {
        int32_t listBefore, count, current;
        bool trim;
        int32_t maximum, expectedCurrent, list;
    };
    for (const Case& c :
         {Case{0, 1, 0, true, 1, 0, 1}, Case{0, 2, 1, true, 1, 1, 2}, Case{0, 4, 3, true, 3, 3, 4},
          Case{5, 2, 4, true, 1, 1, 2}, Case{5, 2, 4, false, 1, 1, 5}, Case{0, 70, 70, true, 63, 63, 64},
          Case{0, -5, -2, true, 1, 0, 1}}) {
        Modular modular;
        Processor& p = modular.Place(0, 0, TestKinds().single);
        // Grows the list first, so that the lower count has surplus banks to deal with: five banks
        // and a count of 2 leave two when trimmed and five when kept.
        if (c.listBefore > 0) {
            p.Banks().SetCount(c.listBefore);
            p.Banks().Sync(true);
        }
        p.Banks().SetCount(c.count);
        p.Banks().SetCurrent(c.current);
        // Neither setter limits its value in a way the test relies on; the checks look at the
        // state after Sync, which brings count, current bank, selector and list into line.
        p.Banks().Sync(c.trim);
        const std::string name = std::to_string(c.count) + (c.trim ? " trimmed" : " kept");
        EXPECT_EQ(p.Banks().Selector().Member().GetMax(), c.maximum) << name;
        EXPECT_EQ(p.Banks().GetCurrent(), c.expectedCurrent) << name;
        EXPECT_EQ(p.Banks().GetListSize(), c.list) << name;
    }
}

TEST(YAudioPluginModularProcessorTests, SelectingAnotherBankRecallsItOnce) {
    YTestHostAdapter host;
    auto* modular = new Modular;
    ASSERT_TRUE(host.Start(modular, 48000, 2, 2, 64));
    Processor& p = modular->Place(0, 0, TestKinds().single, true);
    YModuleStandIn& module = modular->ModuleOf(p);

    // Bank count 1: the selector moves to 1 but nothing is recalled.
    p.Banks().Sync(true);
    // The gain runs from 0 to 2, so a normalized 0.25 is a gain of 0.5. It must survive the
    // selector move below.
    module.gain.SetNormalizedChecked(0.25);
    p.Banks().Selector().SetNormalizedChecked(1.0);
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(p.Banks().GetCurrent(), 0);
    EXPECT_DOUBLE_EQ(module.gain.GetValue(), 0.5);

    // Bank 2 of four holds the module at gain 1.5.
    p.Banks().SetCount(4);
    p.Banks().Sync(true);
    module.gain.SetNormalizedChecked(0.75);
    // Writes the module's present state, gain 1.5, straight into the third bank, without going
    // through a recall.
    YXMLStore keep{YXMLStore::kWriting, &p.Banks().Get(2)};
    ASSERT_TRUE(module.GetStateStore().StoreChildState(keep));
    // Moves the live gain to 1.0, so that 1.5 after the recall can only come from the bank.
    module.gain.SetNormalizedChecked(0.5);
    // With four banks the selector runs from 0 to 3, so 2/3 picks bank 2.
    p.Banks().Selector().SetNormalizedChecked(2.0 / 3.0);
    EXPECT_EQ(p.Banks().GetCurrent(), 0) << "the recall waits for the UI tick";
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(p.Banks().GetCurrent(), 2);
    EXPECT_DOUBLE_EQ(module.gain.GetValue(), 1.5);

    // An empty bank loads the module's defaults.
    p.Banks().Selector().SetNormalizedChecked(1.0);
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(p.Banks().GetCurrent(), 3);
    EXPECT_DOUBLE_EQ(module.gain.GetValue(), 1.0);
}

TEST(YAudioPluginModularProcessorTests, ARecallAppliesTheNamedMultiparametersInListOrder) {
    struct Case {
        const char* list;
        int32_t count;
        std::vector<int32_t> reapplied;
    };
    // The list counts from 1 and the calls from 0, so "2" reapplies index 1. Empty, negative and
    // too large numbers are skipped, repeats are applied again in their place, and "1x" is read as
    // 1 by its leading digits.
    for (const Case& c : {Case{"2,,5,-1,99", 8, {1, 4}}, Case{"", 8, {}}, Case{"8,1,8", 8, {7, 0, 7}},
                          Case{"3", 2, {}}, Case{"1x,2", 4, {0, 1}}}) {
        YTestHostAdapter host;
        auto* modular = new Modular;
        ASSERT_TRUE(host.Start(modular, 48000, 2, 2, 64));
        Processor& p = modular->Place(0, 0, TestKinds().single);
        // The count is the upper limit for the list: with 2 multiparameters, number 3 is left out.
        modular->multiParameterCount = c.count;
        p.Banks().SetUpdateMP(YString::ConstructAnsi(c.list));
        p.Banks().SetUpdateLevel(2147483647);
        // Called directly, so the outcome is there at once and no queued event has to run.
        p.RecallBank();
        EXPECT_EQ(modular->reapplied, c.reapplied) << c.list;
    }
}
