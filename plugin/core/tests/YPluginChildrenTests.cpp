/*
 * Checks what a plug-in shares with the parent it is attached to, how its parameters show up in
 * the parent's host table, and how values, MIDI, tap and meter signals pass between the two. The
 * fixture types record calls and expose protected state; a test adopts children into a parent,
 * then either initializes the parent directly or hands it to a host adapter that records what the
 * host hears. Tests that look for child rows adopt before they initialize, because the rows are
 * added while names are refreshed. Other cases cover multiparameters, links found by name and the
 * phase records modulators share.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "plugin/core/YTargetLinkOwner.h"
#include "testing/YTestHostAdapter.h"

namespace YPluginChildrenTestsDetail {

// Links or a controller target addressing rows by name.
struct LinkOwner : YTargetLinkOwner {
    explicit LinkOwner(Kind ownerKind) : kind(ownerKind) {}
    Kind GetLinkOwnerKind() const override { return kind; }
    YLock* GetLinkLock() override { return &lock; }
    int32_t GetLinkCount() const override { return int32_t(links.size()); }
    // Hands out a reference into the vector, which a later Add could invalidate. The tests
    // therefore add their links before the owner is put into a plug-in's list.
    Link& GetLink(int32_t index) override { return links[size_t(index)]; }
    // Appends a link that is already on, with the index the caller gives. The test passes indices
    // that do not fit the names, such as "Gain" with 3 although its row is 0, so a right index
    // afterwards can only come from the lookup.
    void Add(const char* name, int32_t index) {
        Link link;
        link.targetName = YString::ConstructAnsi(name);
        link.targetIndex = index;
        link.inUse = true;
        links.push_back(link);
    }
    Kind kind;
    YCriticalSection lock;
    std::vector<Link> links;
};

// A gain plug-in that can be a parent: it adds its children's parameters
// under "Band n" and counts its set-ups.
struct Plugin : YTestGainPlugin {
    // The base call comes first, so the plug-in's own names are refreshed before the child rows
    // are added. Numbers start at 1: the child at position 0 gets "Band 1", and its "Gain" becomes
    // the row "Band 1 - Gain".
    void RefreshNames() override {
        YAudioPlugin::RefreshNames();
        for (size_t i = 0; i < children.size(); ++i)
            GetChildren().AddChildParameters(
                *children[i], YString::ConstructAnsi(("Band " + std::to_string(i + 1)).c_str()),
                hideChildren);
    }
    // Counts the call before passing it on. Tests compare the count with one saved earlier, since
    // attaching and starting may set up as well.
    void Setup() override {
        ++setups;
        YAudioPlugin::Setup();
    }
    // The link owners and multiparameters come straight from the vectors below, so a test changes
    // what the plug-in reports by filling them, which it does before Initialize.
    int32_t GetLinkOwnerCount() override { return int32_t(owners.size()); }
    YTargetLinkOwner* GetLinkOwner(int32_t index) override { return owners[size_t(index)]; }
    int32_t GetMultiParameterValueCount() override { return int32_t(multi.size()); }
    YAutomatable* GetMultiParameterValue(int32_t index) override { return multi[size_t(index)]; }

    void OnMIDIReceiversChanged() override { ++midiReceiverChanges; }
    int32_t midiReceiverChanges = 0;

    // The child joins the vector after AttachChild returns, so a name refresh that ran during the
    // attachment would not yet see it. Its rows appear with the next refresh. The pointer is not
    // owned: the child has to outlive the parent's use of it.
    void Adopt(Plugin& child) {
        AttachChild(&child, false);
        children.push_back(&child);
    }
    // Has to be set before Adopt where the child is expected to take the flag over from its
    // parent.
    void MakeModular() { treeFlags |= TreeFlags::kModular; }
    bool IsModular() const { return (treeFlags & TreeFlags::kModular) != 0; }
    int32_t ChannelMode() const { return configuration.channelMode; }
    // Lists row names in table order, reading the automatable flag from the parameter itself.
    // Callers compare against an exact vector, so an extra row or a changed order fails as well as
    // a missing one.
    std::vector<std::string> AutomatableRows() const {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < GetHostTable().GetTableSize(); ++i)
            if (GetHostTable().GetEntry(i)->parameter->HasOption(YParameterFlags::kAutomatable))
                rows.push_back(GetHostTable().GetParameterRowName(i).ToUtf8());
        return rows;
    }
    // Searches the table to its end, including rows that are not automatable, and compares the
    // complete name with its "Band n" prefix.
    bool HasRow(const char* name) const {
        for (int32_t i = 0; i < GetHostTable().GetTableSize(); ++i)
            if (GetHostTable().GetParameterRowName(i).ToUtf8() == name) return true;
        return false;
    }

    // These three vectors hold plain pointers to objects that belong to the test.
    std::vector<Plugin*> children;
    std::vector<YTargetLinkOwner*> owners;
    std::vector<YAutomatable*> multi;
    // Handed on to AddChildParameters. When true the child rows still enter the table but are not
    // automatable.
    bool hideChildren = false;
    int32_t setups = 0;
};

// A parameter with range 0 to 1 that starts at 0. That start value is what a host row still shows
// as its last value when nothing was sent for it.
struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
    }
};

} // namespace YPluginChildrenTestsDetail

// Sharing is checked by comparing addresses: an equal copy of a context or lock would fail,
// because parent and children must work on the same object.
TEST(YPluginChildrenTests, AChildSharesContextLocksAndMIDIAndRecordsNoUndo) {
    using namespace YPluginChildrenTestsDetail;
    Plugin parent;
    // Comes before Adopt, so that the flag is there for the children to take over.
    parent.MakeModular();
    parent.Initialize();
    Plugin first, second;
    parent.Adopt(first);
    parent.Adopt(second);

    EXPECT_TRUE(first.IsChild());
    EXPECT_EQ(first.GetParent(), &parent);
    EXPECT_EQ(&first.GetTopLevel(), &parent);
    EXPECT_TRUE(first.IsModular());
    EXPECT_EQ(first.ChannelMode(), YPluginChildren::kChildChannelMode);
    EXPECT_EQ(&first.Context(), &parent.Context());
    EXPECT_EQ(&first.FirstContext(), &parent.FirstContext());
    EXPECT_EQ(&first.Locks().GetProcessingLock(), &parent.Locks().GetProcessingLock());
    EXPECT_EQ(&first.Locks().GetRampLock(), &parent.Locks().GetRampLock());
    // The attachment alone must raise the child's undo suppression to one; the test does nothing
    // else to it.
    EXPECT_EQ(first.GetAutomation().GetUndo().GetSuppression(), 1);
    // Only the parent records: only it keeps the queue of the audio thread's changes.
    EXPECT_FALSE(first.GetAutomation().GetUndo().HasChangeQueue());
    EXPECT_TRUE(parent.GetAutomation().GetUndo().HasChangeQueue());
    // Nothing here calls Initialize on the child. The parent was already initialized when it
    // adopted the child, so the attachment has to bring the child to the same state.
    EXPECT_NE(first.GetOptions().kindFlags2 & YPluginOptions::Kind2::kInitialized, 0);

    // The list keeps the order of attachment, and each Adopt caused one notification, hence 2
    // after two children.
    EXPECT_EQ(parent.GetChildren().GetMIDIReceivers(), (std::vector<YAudioPlugin*>{&first, &second}));
    EXPECT_EQ(parent.midiReceiverChanges, 2) << "the parent hears of each";
    // Shutting a child down takes exactly its own MIDI part off the list.
    first.Shutdown();
    EXPECT_EQ(parent.GetChildren().GetMIDIReceivers(), std::vector<YAudioPlugin*>{&second});
    EXPECT_EQ(parent.midiReceiverChanges, 3);
    first.Shutdown();
    EXPECT_EQ(parent.midiReceiverChanges, 3) << "a child already off the list changes nothing";
    second.Shutdown();
    parent.Shutdown();

    Plugin quiet;
    // The operator ~ widens the flag to int, so the cast brings the mask back to the width of the
    // option byte. With the bit cleared, adopting a child leaves the MIDI list empty.
    quiet.GetOptions().childOptions &= uint8_t(~YPluginOptions::Children::kReceiveMIDI);
    Plugin child;
    quiet.Adopt(child);
    EXPECT_TRUE(quiet.GetChildren().GetMIDIReceivers().empty());
    // The counterpart of the modular case above: this parent never had the flag, so its child must
    // not get it.
    EXPECT_FALSE(child.IsModular());
}

// The child arrives with two input buses. Attaching cuts them to one unless the parent's option
// allows the side input.
TEST(YPluginChildrenTests, ASideChainChildKeepsItsSecondInputOnlyWhereTheParentAllows) {
    using namespace YPluginChildrenTestsDetail;
    struct Case {
        bool parentKeeps;
        int32_t buses;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 2}}) {
        Plugin parent;
        // Both branches write the option bit, so the outcome does not depend on its default.
        if (c.parentKeeps)
            parent.GetOptions().childOptions |= YPluginOptions::Children::kKeepSideInput;
        else
            parent.GetOptions().childOptions &= uint8_t(~YPluginOptions::Children::kKeepSideInput);
        Plugin child;
        // Set before Adopt, because it is the attachment that adjusts the bus count.
        child.GetConfiguration().inputBusCount = 2;
        parent.Adopt(child);
        EXPECT_EQ(child.GetConfiguration().inputBusCount, c.buses) << c.parentKeeps;
    }
}

// Runs once with visible and once with hidden children. Hiding may only take away the automatable
// flag: the rows themselves must exist in both runs.
TEST(YPluginChildrenTests, ChildParametersJoinTheParentsTableAndFollowItsRebuilds) {
    using namespace YPluginChildrenTestsDetail;
    struct Case {
        bool hide;
        std::vector<std::string> automatable;
    };
    for (const Case& c : {Case{false, {"Gain", "Band 1 - Gain"}}, Case{true, {"Gain"}}}) {
        Plugin parent;
        parent.hideChildren = c.hide;
        Plugin child;
        parent.Adopt(child);
        parent.Initialize();
        EXPECT_TRUE(parent.HasRow("Band 1 - Gain")) << c.hide;
        EXPECT_TRUE(parent.HasRow("Band 1 - Bypass")) << c.hide;
        // "Band 1 - Bypass" is in the table yet missing from both expected lists, since a row's
        // presence and its being automatable are separate things.
        EXPECT_EQ(parent.AutomatableRows(), c.automatable) << c.hide;
        const int32_t row =
            parent.GetHostTable().LookupParameterName(YString::ConstructAnsi("Band 1 - Gain"));
        // Keeps a failed lookup from being used as an index; the missing row has already been
        // reported by the HasRow check. A borrowed entry is one whose parameter belongs to the
        // child.
        if (row >= 0) {
            EXPECT_TRUE(parent.GetHostTable().GetEntry(row)->borrowed);
        }

        // A parameter the child gains reaches the parent's table through the
        // child's table events.
        Real extra(&child, "Extra");
        // Only the child is asked to update. The parent's new row must follow without a call on
        // the parent.
        EXPECT_EQ(child.UpdateParameterTable(), 0);
        EXPECT_TRUE(child.HasRow("Extra")) << c.hide;
        EXPECT_TRUE(parent.HasRow("Band 1 - Extra")) << c.hide;
        // The rebuild must leave the echo counter balanced. A count left above zero would keep the
        // children's later values from reaching the host.
        EXPECT_EQ(parent.GetAutomation().EchoCounter().load(), 0);
        child.Shutdown();
        parent.Shutdown();
    }
}

// A host value for a child's parameter ramps in the child's store, which
// the top-level plug-in sizes for the host rows the child owns: all of them
// ramp in one block.
TEST(YPluginChildrenTests, TheHostRowsOfAChildRampTogetherInTheChild) {
    using namespace YPluginChildrenTestsDetail;
    // Declared before the children, so it is destroyed after them. The children are shut down at
    // the end while the adapter still exists.
    YTestHostAdapter adapter;
    auto* parent = new Plugin;
    Plugin first, second;
    Real a(&first, "A"), b(&first, "B"), c(&second, "C");
    parent->Adopt(first);
    parent->Adopt(second);
    ASSERT_TRUE(adapter.Start(parent, 48000.0, 2, 2, 256));
    std::vector<float> left(256, 0.5f), right(256, 0.5f), outLeft(256), outRight(256);
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    for (Plugin* child : {&first, &second}) {
        // The adapter starts only the parent. The children get their block limit and a copy of the
        // parent's processing setup by hand, before their first block.
        child->GetConfiguration().hostMaxBlockSize = parent->GetProcessingBlockLimit();
        parent->CopyProcessingSetup(*child, true);
        // Host values ramp only once a block ran.
        YAudioPlugin::ProcessBlock(child, inputs, outputs, 256, YTransportInfo());
    }
    const YHostParameterTable& table = parent->GetHostTable();
    int32_t childRows = 0;
    for (int32_t row = 0; row < table.GetHostParameterCount(); ++row) {
        YAutomatable* parameter = table.GetParameter(row);
        // The new value is at least 0.25 away from the present one: 0 goes to 0.75, and 0.6 goes
        // to 0.25. Each row thus gets a real change. Position 32 lies inside the 256-sample block.
        parent->SetParameterFromHost(32, row, parameter->GetValueNormalized() < 0.5 ? 0.75 : 0.25);
        auto* owner = static_cast<Plugin*>(parameter->GetOwner()->GetPlugin());
        // The parent's own rows receive a value too, but only rows owned by a child are looked for
        // in a child's ramps.
        if (owner == parent) continue;
        ++childRows;
        // The ramp store is addressed by the index in the owner's own table, which can differ from
        // the row in the parent's table.
        const int32_t index = owner->GetHostTable().GetParameterIndex(parameter);
        EXPECT_NE(owner->Ramps().GetStore().Find(index), nullptr) << table.GetParameterRowName(row).ToUtf8();
    }
    // The first child has its gain, A and B, the second its gain and C: 3 + 2 = 5.
    EXPECT_EQ(childRows, 5);
    first.Shutdown();
    second.Shutdown();
}

// The option and the list of multiparameters are in place before Initialize builds the table. The
// host must then see these four in list order, and the plug-in's gain is no longer automatable.
TEST(YPluginChildrenTests, HostsCanBeShownTheMultiparametersOnly) {
    using namespace YPluginChildrenTestsDetail;
    Plugin plugin;
    std::vector<std::unique_ptr<Real>> multi;
    for (const char* name : {"Multi 1", "Multi 2", "Multi 3", "Multi 4"}) {
        multi.push_back(std::make_unique<Real>(&plugin, name));
        plugin.multi.push_back(multi.back().get());
    }
    plugin.GetOptions().optionFlagsH |= YPluginOptions::H::kHostSeesMultiParameters;
    plugin.Initialize();
    EXPECT_EQ(plugin.GetHostTable().GetHostParameterCount(), 4);
    EXPECT_EQ(plugin.AutomatableRows(),
              (std::vector<std::string>{"Multi 1", "Multi 2", "Multi 3", "Multi 4"}));
    // Compares pointers, so the host rows must refer to the multiparameters themselves and not
    // merely carry their names.
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(plugin.GetHostTable().GetParameter(i), multi[size_t(i)].get());
    plugin.Shutdown();
}

// First the refusal: with a parent that was never initialized, the call must not even run a
// set-up. Then the full effect on a started plug-in: one set-up, one value sent and one forced
// latency report.
TEST(YPluginChildrenTests, SendAllAutomationToHostWaitsForAnInitializedTopLevel) {
    using namespace YPluginChildrenTestsDetail;
    Plugin parent;
    Plugin child;
    parent.Adopt(child);
    const int32_t setups = child.setups;
    child.SendAllAutomationToHost();
    EXPECT_EQ(child.setups, setups);

    YTestHostAdapter adapter;
    auto* plugin = new Plugin;
    ASSERT_TRUE(adapter.Start(plugin, 48000.0, 2, 2, 256));
    adapter.automation.Clear();
    // Runs the timer before the baselines are taken, so work still waiting from the start is not
    // counted as an effect of the call.
    adapter.RunTimer(100);
    const int32_t reports = adapter.latencyReports.Count();
    const int32_t setupsAtStart = plugin->setups;
    plugin->gain.SetNormalizedChecked(0.8);
    plugin->SendAllAutomationToHost();
    EXPECT_EQ(plugin->setups, setupsAtStart + 1);
    // At this point the latency check is only requested. The report itself is counted after the
    // next timer run.
    EXPECT_EQ(adapter.GetLatencyCheckRequest(), YAudioPluginInterface::kLatencyForce);
    // Must stop the test on failure, since the next line reads the first entry.
    ASSERT_EQ(adapter.automation.Count(), 1);
    EXPECT_EQ(adapter.automation[0].value, 0.8);
    // Row 0 is the gain. Its entry has to remember the value just sent to the host.
    EXPECT_EQ(plugin->GetHostTable().GetEntry(0)->lastValue.load(), plugin->gain.GetNormalized());
    adapter.RunTimer(100);
    EXPECT_EQ(adapter.latencyReports.Count(), reports + 1);
}

TEST(YPluginChildrenTests, AChildsValuesReachTheHostThroughItsParentUnlessTheParentEchoes) {
    using namespace YPluginChildrenTestsDetail;
    // A child without a host sends its values as undo points that only the
    // parent's rows turn into automation; while the parent echoes (a state
    // load) they must stay silent, otherwise the host hears the child.
    const struct {
        bool parentEchoes;
        int32_t heard;
    } cases[] = {{false, 1}, {true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parentEchoes);
        YTestHostAdapter adapter;
        auto* parent = new Plugin;
        Plugin child;
        Real a(&child, "A");
        parent->Adopt(child);
        ASSERT_TRUE(adapter.Start(parent, 48000.0, 2, 2, 256));
        // The row in the parent's table, which is the index the host uses for the child's
        // parameter.
        const int32_t row = parent->GetHostTable().GetParameterIndex(&a);
        ASSERT_GE(row, 0);
        a.SetNormalizedChecked(0.75);
        // Cleared after the value was set, so only what SendAllAutomationToHost sends is counted.
        adapter.automation.Clear();
        std::atomic<int32_t>& echo = parent->GetAutomation().EchoCounter();
        // The counter is raised and lowered around this one call. Both changes depend on the same
        // flag, so it ends where it began.
        if (c.parentEchoes) echo.fetch_add(1);
        child.SendAllAutomationToHost();
        if (c.parentEchoes) echo.fetch_sub(1);
        int32_t heard = 0;
        for (int32_t i = 0; i < adapter.automation.Count(); ++i)
            if (adapter.automation[i].kind == YTestHostAdapter::Automation::kValue &&
                adapter.automation[i].index == row && adapter.automation[i].value == 0.75)
                ++heard;
        EXPECT_EQ(heard, c.heard);
        // The entry follows what the host was told, not the parameter: with the echo on it stays
        // at 0.0 although the parameter is already 0.75.
        EXPECT_EQ(parent->GetHostTable().GetEntry(row)->lastValue.load(), c.heard ? 0.75 : 0.0);
        child.Shutdown();
    }
}

// The two kinds of owner treat an empty name differently. A controller's target becomes -1, while
// a link is switched off and its index set to 0. A name without a row gives -1 in both, and leaves
// the link on.
TEST(YPluginChildrenTests, LinkTargetsAreLookedUpAgainByName) {
    using namespace YPluginChildrenTestsDetail;
    Plugin plugin;
    LinkOwner controller(YTargetLinkOwner::kController);
    controller.Add("Gain", 3);
    controller.Add("", 3);
    LinkOwner links(YTargetLinkOwner::kLinks);
    links.Add("Bypass", 0);
    links.Add("", 2);
    links.Add("No such row", 2);
    plugin.owners = {&controller, &links};
    plugin.Initialize();

    // Initialize rebuilt the table, which resolves every name.
    EXPECT_EQ(controller.links[0].targetIndex, 0);
    EXPECT_EQ(controller.links[1].targetIndex, -1);
    EXPECT_EQ(links.links[0].targetIndex,
              plugin.GetHostTable().LookupParameterName(YString::ConstructAnsi("Bypass")));
    EXPECT_TRUE(links.links[0].inUse);
    EXPECT_EQ(links.links[1].targetIndex, 0);
    EXPECT_FALSE(links.links[1].inUse);
    EXPECT_EQ(links.links[2].targetIndex, -1);
    EXPECT_TRUE(links.links[2].inUse) << "a missing row leaves the link on, waiting for it";

    // The gain is a target through the controller and the bypass through the first link. Nothing
    // addresses the third parameter.
    EXPECT_EQ(plugin.IsModulationTarget(&plugin.gain), 1);
    EXPECT_EQ(plugin.IsModulationTarget(&plugin.GetBuiltIns().bypass), 1);
    EXPECT_EQ(plugin.IsModulationTarget(&plugin.GetBuiltIns().hqOversampling), 0);
    // A target whose name no longer resolves is no target.
    controller.links[0].targetName = YString::ConstructAnsi("Renamed away");
    // Changing a name has no effect by itself; UpdateChildren runs the lookup again.
    plugin.UpdateChildren();
    EXPECT_EQ(controller.links[0].targetIndex, -1);
    // The switched-off link still holds index 0, which is the gain's row. It must not count, so a
    // link has to be on as well as point to the row.
    EXPECT_EQ(plugin.IsModulationTarget(&plugin.gain), 0);
    // A link whose row went away targets it again once it is back, and a
    // name found under a former form takes the row's.
    links.links[0].targetName = YString::ConstructAnsi("Gone");
    plugin.UpdateChildren();
    EXPECT_EQ(links.links[0].targetIndex, -1);
    EXPECT_EQ(plugin.IsModulationTarget(&plugin.GetBuiltIns().bypass), 0);
    // This plug-in has no children and so no such row. The lookup finds "Bypass" instead, and the
    // link's stored name is replaced by that one.
    links.links[0].targetName = YString::ConstructAnsi("Band 1 - Bypass");
    plugin.UpdateChildren();
    EXPECT_TRUE(links.links[0].inUse);
    EXPECT_EQ(links.links[0].targetName, YString::ConstructAnsi("Bypass"));
    EXPECT_EQ(plugin.IsModulationTarget(&plugin.GetBuiltIns().bypass), 1);
    // The locked-parameter list counts too.
    YParamLock::Target locked;
    // Row 0 is the gain, which no link addresses any more, so the 1 below comes from this entry
    // alone.
    locked.hostIndex = 0;
    plugin.GetHostTable().GetParamLock().AddTarget(locked);
    EXPECT_EQ(plugin.IsModulationTarget(&plugin.gain), 1);
    plugin.Shutdown();
}

// Each piece starts with a reset. The first caller's phase and rate then stand for the group and
// are written over those of later callers. The result tells whether the caller's rate was changed:
// the call with 0.9 and 0.01 gets the phase 0.25 but returns false, because its rate already
// matched.
TEST(YPluginChildrenTests, ModulatorsOfAPhaseGroupFollowTheFirstCallerOfEachPiece) {
    using namespace YPluginChildrenTestsDetail;
    YPluginContext context;
    struct Call {
        double phase, rate;
        bool result;
        double phaseAfter, rateAfter;
    };
    struct Piece {
        std::vector<Call> calls;
    };
    // frac(50 * 0.01 + 0.25) = 0.75 is the shared phase the first chunk leaves.
    const std::vector<Piece> pieces = {
        {{{0.25, 0.01, false, 0.25, 0.01}, {0.7, 0.02, true, 0.25, 0.01}, {0.9, 0.01, false, 0.25, 0.01}}},
        {{{0.1, 0.03, false, 0.1, 0.03}, {0.6, 0.01, true, 0.1, 0.03}}},
    };
    int32_t pieceNumber = 0;
    for (const Piece& piece : pieces) {
        context.ResetPhaseRecords();
        int32_t callNumber = 0;
        for (const Call& c : piece.calls) {
            // Copies, because the call writes the shared phase and rate back through its
            // arguments.
            double phase = c.phase, rate = c.rate;
            EXPECT_EQ(context.SyncModulatorPhase(1, phase, rate, 50), c.result)
                << pieceNumber << "/" << callNumber;
            EXPECT_DOUBLE_EQ(phase, c.phaseAfter) << pieceNumber << "/" << callNumber;
            EXPECT_DOUBLE_EQ(rate, c.rateAfter) << pieceNumber << "/" << callNumber;
            ++callNumber;
        }
        // Looked at only after the first piece, while its records are still there; the next reset
        // starts a new piece.
        if (pieceNumber == 0) {
            EXPECT_DOUBLE_EQ(context.phases[1].fractionalPhase, 0.75);
        }
        ++pieceNumber;
    }
    context.ResetPhaseRecords();
    // The last piece leaves frac(50 * 0.03 + 0.1) = frac(1.6) = 0.6. The reset carries this over
    // as the phase and clears the call counter and the rate.
    EXPECT_DOUBLE_EQ(context.phases[1].phase, 0.6);
    EXPECT_EQ(context.phases[1].callCounter, 0);
    EXPECT_EQ(context.phases[1].rate, 0);
    // Other groups are untouched; an index outside the four records is refused.
    EXPECT_EQ(context.phases[0].rate, 0);
    // Four records have the indices 0 to 3, so 4 is the first one outside.
    double phase = 0.5, rate = 0.1;
    EXPECT_FALSE(context.SyncModulatorPhase(4, phase, rate, 10));
}

namespace YPluginChildrenTestsDetail {

// A parent that keeps every tap signal its children hand it.
struct TapParent : YTestGainPlugin {
    struct Handed {
        int32_t sampleCount, channelCount;
        std::vector<float> left;
    };
    void AcceptTapSignal(YAudioPlugin*, const float* const* buffers, int32_t sampleCount,
                         int32_t channelCount) override {
        // Copies the samples of the first channel, so they can still be compared after the block.
        // The two pointers form a range for the vector; at least one channel is required.
        handed.push_back({sampleCount, channelCount, {buffers[0], buffers[0] + sampleCount}});
    }
    std::vector<Handed> handed;
};

// A gain plug-in whose outputs are its meter signals as well; it counts
// its sub-blocks.
struct MeteringChild : YTestGainPlugin {
    // The base call fills the outputs first, since they are then handed on as the meter signals.
    // The length n is that of one sub-block, so a cut block comes through here several times.
    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) override {
        YTestGainPlugin::ProcessBasicPlugin(inputs, outputs, n);
        GetBlockRoad().SetMeterSignals(outputs, n, 2);
        ++subBlocks;
    }
    int32_t subBlocks = 0;
};

} // namespace YPluginChildrenTestsDetail

// However the child's block is cut (host values, MIDI) and whatever its
// oversampling, the parent gets its tap signal (the child's outputs) and
// its meter signals once, after the whole block, at the parent's processing
// rate; the child keeps its whole block of meter signals at its own rate.
TEST(YPluginChildrenTests, AChildHandsItsTapAndMeterSignalsOncePerBlockAtTheParentsRate) {
    using namespace YPluginChildrenTestsDetail;
    struct Case {
        const char* name;
        int32_t factor;         // oversampling, 1 to 8
        int32_t rampAt, midiAt; // -1: none
    };
    const Case cases[] = {{"whole", 1, -1, -1},
                          {"cut by a host value", 1, 100, -1},
                          {"cut by MIDI", 1, -1, 37},
                          {"oversampled", 2, -1, -1},
                          {"oversampled and cut", 4, 200, 61}};
    constexpr int32_t kBlock = 256;
    for (const Case& c : cases) {
        YTestHostAdapter adapter;
        auto* parent = new TapParent;
        // Unlike in the tests above, the parent is already started when the child is attached.
        ASSERT_TRUE(adapter.Start(parent, 48000.0, 2, 2, kBlock));
        MeteringChild child;
        child.GetTapSignal().SetPassed(true);
        parent->AttachChild(&child, true);
        // Turns the factor into the parameter's normalized value: 1 gives 0, 2 gives 1/14 and 4
        // gives 3/14. It is set before the processing setup is copied, and the factor in force is
        // checked after the block.
        child.GetBuiltIns().oversamplingNormal.SetNormalizedChecked((c.factor - 1) / 14.0);
        child.GetConfiguration().hostMaxBlockSize = parent->GetProcessingBlockLimit();
        parent->CopyProcessingSetup(child, true);

        std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
        // Neighbouring samples of the sine differ, so a signal that is shifted or picked at the
        // wrong position does not pass unnoticed.
        for (int32_t i = 0; i < kBlock; ++i) left[size_t(i)] = right[size_t(i)] = float(std::sin(0.05 * i));
        float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        // Host values ramp only once a block ran.
        YAudioPlugin::ProcessBlock(&child, inputs, outputs, kBlock, YTransportInfo());
        // Drops what the first block left, so the counts below belong to the second block alone.
        parent->handed.clear();
        child.subBlocks = 0;
        // A MIDI note-on for key 60 with velocity 100.
        const uint8_t note[4] = {0x90, 60, 100, 0};
        if (c.midiAt >= 0) child.ScheduleMIDIEvent(c.midiAt, note);
        if (c.rampAt >= 0)
            child.SetParameterFromHost(c.rampAt, child.GetHostTable().GetParameterIndex(&child.gain), 0.25);
        YAudioPlugin::ProcessBlock(&child, inputs, outputs, kBlock, YTransportInfo());

        EXPECT_EQ(child.GetOptions().oversamplingFactor, c.factor) << c.name;
        // Makes sure the block really was cut; otherwise a single hand-over would prove nothing in
        // these cases.
        if (c.rampAt >= 0 || c.midiAt >= 0) {
            EXPECT_GT(child.subBlocks, 1) << c.name;
        }
        EXPECT_EQ(parent->handed.size(), 1u) << c.name;
        // Ends the test before the first entry is read if the parent received nothing.
        ASSERT_FALSE(parent->handed.empty()) << c.name;
        EXPECT_EQ(parent->handed[0].sampleCount, kBlock) << c.name;
        EXPECT_EQ(parent->handed[0].channelCount, 2) << c.name;
        EXPECT_EQ(parent->handed[0].left, outLeft) << c.name;

        const YMeterSignals& own = child.GetMeterSignals();
        const YMeterSignals& handedOn = parent->GetMeterSignals();
        // With factor 4 the child keeps 4 * 256 = 1024 values, while the parent gets 256.
        ASSERT_EQ(own.GetLength(), c.factor * kBlock) << c.name;
        ASSERT_EQ(handedOn.GetLength(), kBlock) << c.name;
        for (int32_t i = 0; i < kBlock; ++i) {
            // One value per host sample: the last of its oversampled ones.
            const float expected =
                c.factor == 1 ? outLeft[size_t(i)] : own.Get(0)[i * c.factor + c.factor - 1];
            ASSERT_EQ(handedOn.Get(0)[i], expected) << c.name << " " << i;
        }
        // The child is destroyed before the adapter, so it first leaves the parent's MIDI list.
        child.GetChildren().DetachMIDIFromParent();
    }
}
