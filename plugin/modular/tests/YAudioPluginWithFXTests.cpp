/*
 * Checks how a Chain, a plugin that owns a list of member plugins, passes calls on to its members
 * and merges what they answer. Members write the calls they receive into a shared CallLog, which a
 * test clears just before the calls it wants to see. Name, on/off switch, meters and stored state
 * are reached through the chain's entries, while gain, idle state, silence tail and sleep request
 * sit on the member itself. Tests of numbering, block sizes and audio first start the chain
 * through a YTestHostAdapter; the others work on a bare Chain that has never been started.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "io/xml/YXMLItem.h"
#include "plugin/modular/tests/YFXTestPlugins.h"

namespace YAudioPluginWithFXTestsDetail {

using YFXTestPlugins::CallLog;
using YFXTestPlugins::Chain;
using YFXTestPlugins::Member;
using Strings = std::vector<std::string>;

} // namespace YAudioPluginWithFXTestsDetail

using namespace YAudioPluginWithFXTestsDetail;

TEST(YAudioPluginWithFXTests, ForwardsEachOperationToEveryMemberInListOrder) {
    struct Case {
        const char* name;
        std::function<void(Chain&)> call;
        // The exact log expected, so a wrong order, a skipped member and a doubled call all fail
        // the comparison.
        Strings log;
        // When set, only the log entries that end with it count.
        const char* only = nullptr;
    };
    const std::vector<Case> cases = {
        {"automation",
         [](Chain& c) { c.SendAllAutomationToHost(); },
         {"Kind 1:automation", "Kind 2:automation"}},
        {"flush", [](Chain& c) { c.FlushLatencyReport(); }, {"Kind 1:flush", "Kind 2:flush"}},
        {"update", [](Chain& c) { c.ProcessUpdate(); }, {"Kind 1:update", "Kind 2:update"}},
        {"arpeggiator", [](Chain& c) { c.ResetArpeggiator(); }, {"Kind 1:arpeggiator", "Kind 2:arpeggiator"}},
        {"reinitialize",
         [](Chain& c) { c.ReinitializeParameters(); },
         {"Kind 1:reinitialize", "Kind 2:reinitialize"}},
        {"cancel", [](Chain& c) { c.StopLatencyCountdown(); }, {"Kind 1:cancel", "Kind 2:cancel"}},
        {"broadcast",
         [](Chain& c) { c.BroadcastToMembers(7); },
         {"Kind 1:broadcast 7", "Kind 2:broadcast 7"}},
        {"notify", [](Chain& c) { c.NotifyMembers(); }, {"Kind 1:notify", "Kind 2:notify"}},
        {"sum", [](Chain& c) { c.SumOverMembers(2, 3); }, {"Kind 1:sum", "Kind 2:sum"}},
        // Each member's table first, then the chain's own, which reinitialises the members again.
        {"table",
         [](Chain& c) { c.UpdateParameterTable(); },
         {"Kind 1:reinitialize", "Kind 2:reinitialize", "Kind 1:reinitialize", "Kind 2:reinitialize"},
         ":reinitialize"},
    };
    for (const Case& c : cases) {
        Chain chain;
        // Both members are added as "Kind" and told apart by the number the chain appends; the
        // expected logs rely on "Kind 1" being the first one added.
        chain.Add("Kind");
        // An embedded member is inactive, but still receives every forwarded operation.
        chain.Add("Kind").GetMembership().SetOption(YPluginMembership::Options::kEmbedded, true);
        // The log outlives each chain, so entries left from the previous case or from building
        // this one must go before the call under test.
        CallLog().clear();
        c.call(chain);
        Strings log;
        // With a suffix set, as in the "table" case, other entries the call may log are left out
        // and only the order of the matching ones is compared.
        for (const std::string& entry : CallLog())
            if (!c.only || entry.ends_with(c.only)) log.push_back(entry);
        EXPECT_EQ(log, c.log) << c.name;
    }
}

TEST(YAudioPluginWithFXTests, AnOwnerWithoutEntriesAnswersLikeThePluginCore) {
    Chain chain;
    EXPECT_EQ(chain.GetSilenceTail(), 0);
    EXPECT_TRUE(chain.IsIdle());
    EXPECT_EQ(chain.SumOverMembers(4, 5), 0);
    EXPECT_FALSE(chain.ReinitializeParameters());
    // The collected list starts with the chain itself, so even without members it holds one
    // plugin.
    std::vector<YAudioPlugin*> plugins;
    chain.CollectPlugins(plugins);
    EXPECT_EQ(plugins, std::vector<YAudioPlugin*>{&chain});
}

TEST(YAudioPluginWithFXTests, CombinesTheMembersAnswers) {
    Chain chain;
    Member& first = chain.Add("A");
    Member& second = chain.Add("B");
    first.sumOffset = 1;
    // The two answers add up to 2147483653, past the int32_t maximum of 2147483647, and wrap to
    // -2147483643. The expected value is added as uint32_t because signed overflow would be
    // undefined behaviour in the test itself.
    second.sumOffset = 2147483640;
    // 7 + 2147483646 wraps as a 32-bit sum.
    EXPECT_EQ(chain.SumOverMembers(2, 3), int32_t(uint32_t(7) + uint32_t(2147483646)));

    EXPECT_FALSE(chain.ReinitializeParameters());
    // One member answering true is enough: the second still answers false here, yet the chain
    // reports true.
    first.reinitializeResult = true;
    EXPECT_TRUE(chain.ReinitializeParameters());

    // A parameter that belongs to neither the chain nor its members, so a hit can only come from a
    // member's link to it.
    YBoolParameter foreign;
    EXPECT_EQ(chain.IsModulationTarget(&foreign), 0);
    // Linking only the second member makes the first one answer no, which shows that the search
    // goes on past it.
    second.linkedParameter = &foreign;
    CallLog().clear();
    EXPECT_EQ(chain.IsModulationTarget(&foreign), 1);
    EXPECT_EQ(CallLog(), (Strings{"A 1:linked", "B 1:linked"}));
    first.linkedParameter = &foreign;
    CallLog().clear();
    EXPECT_EQ(chain.IsModulationTarget(&foreign), 1);
    EXPECT_EQ(CallLog(), (Strings{"A 1:linked"})) << "stops at the first member that answers";

    std::vector<YAudioPlugin*> plugins;
    chain.CollectPlugins(plugins);
    EXPECT_EQ(plugins, (std::vector<YAudioPlugin*>{&chain, &first, &second}));
}

// A name blocks a number only if the whole of it matches apart from case. "KIND 1" and "Kind 3"
// leave the gap 2, while "Kind 1x" and a bare "Kind" block nothing, so 1 stays free.
TEST(YAudioPluginWithFXTests, MakeUniqueNameTakesTheSmallestFreeNumberIgnoringCase) {
    struct Case {
        Strings names;
        const char* expected;
    };
    for (const Case& c :
         {Case{{}, "Kind 1"}, Case{{"Kind 1", "kind 2"}, "Kind 3"}, Case{{"Kind 2"}, "Kind 1"},
          Case{{"KIND 1", "Kind 3"}, "Kind 2"}, Case{{"Kind 1x", "Kind"}, "Kind 1"}}) {
        Chain chain;
        for (const std::string& name : c.names) {
            chain.Add("X");
            // Add gives the member a numbered name of its own, so the name under test is written
            // straight into the entry just added, the last in the list.
            chain.GetEntry(chain.GetEntryCount() - 1).name = YString::ConstructAnsi(name.c_str());
        }
        EXPECT_EQ(chain.MakeUniqueName(YString::ConstructAnsi("Kind")).ToUtf8(), c.expected)
            << testing::PrintToString(c.names);
    }
}

TEST(YAudioPluginWithFXTests, SleepFollowsTheActiveRunningMembers) {
    // One member besides an always idle, sleeping one; how it is set decides.
    struct Case {
        const char* name;
        bool embedded, enabled, bypassed, idle, sleepRequested;
        int32_t tail;
        bool expectIdle;
        int32_t expectTail;
        bool expectSleepAllowed;
    };
    // The tail is the longest among members that are not embedded: max(50, 300) = 300 when busy,
    // max(50, 10) = 50 in the second case. Switching off or bypassing a busy member makes the
    // chain idle but keeps its tail of 300. An embedded member counts for nothing, so its tail,
    // its busy state and its refusal to sleep are all ignored.
    for (const Case& c : {
             Case{"running and busy", false, true, false, false, true, 300, false, 300, true},
             Case{"refuses sleep", false, true, false, true, false, 10, true, 50, false},
             Case{"switched off", false, false, false, false, true, 300, true, 300, true},
             Case{"bypassed", false, true, true, false, true, 300, true, 300, true},
             Case{"embedded", true, true, false, false, false, 300, true, 50, true},
         }) {
        Chain chain;
        Member& quiet = chain.Add("Quiet");
        quiet.silenceTail = 50;
        Member& member = chain.Add("M");
        member.GetMembership().SetOption(YPluginMembership::Options::kEmbedded, c.embedded);
        // Entry 1 is "M", since "Quiet" was added first. The on/off switch belongs to the entry,
        // whereas bypass is one of the member's own built-in parameters.
        chain.GetEntry(1).enabled.SetOn(c.enabled);
        member.GetBuiltIns().bypass.SetOn(c.bypassed);
        member.idle = c.idle;
        member.silenceTail = c.tail;
        member.SetSleepRequested(c.sleepRequested);
        // Gathers the sleep requests into the permission read below, so it has to run after the
        // member is set up.
        chain.UpdateSleepPermission();
        EXPECT_EQ(chain.IsIdle(), c.expectIdle) << c.name;
        EXPECT_EQ(chain.GetSilenceTail(), c.expectTail) << c.name;
        EXPECT_EQ(chain.SleepAllowed(), c.expectSleepAllowed) << c.name;
    }
}

TEST(YAudioPluginWithFXTests, OwnSleepRefusalIsNotOverruledByMembers) {
    Chain chain;
    chain.Add("M");
    // The chain's own request counts along with those of its members; a refusal here must survive
    // the update that gathers theirs.
    chain.SetSleepRequested(false);
    chain.UpdateSleepPermission();
    EXPECT_FALSE(chain.SleepAllowed());
}

TEST(YAudioPluginWithFXTests, SetupNumbersMembersAndHandsThemTheOwnersProcessing) {
    YTestHostAdapter host;
    auto* chain = new Chain;
    chain->Add("A");
    chain->Add("B");
    ASSERT_TRUE(host.Start(chain, 96000, 2, 2, 256));
    for (int32_t i = 0; i < 2; ++i) {
        Member& member = chain->MemberAt(i);
        EXPECT_EQ(member.GetMembership().GetFxIndex(), i);
        EXPECT_EQ(member.GetConfiguration().processingSampleRate, 96000);
        EXPECT_EQ(member.GetConfiguration().hostMaxBlockSize, 256);
    }

    // A member inserted at the front is numbered by the next set-up; until
    // then its own and the others' meters still reach the right entries.
    Member& front = chain->Insert("C", 0);
    EXPECT_EQ(front.GetMembership().GetFxIndex(), -1);
    // Position 1 now holds "A", which still carries index 0 from the first set-up. A lookup by
    // that stale index would give the entry of "C", so the entry has to be found by the member
    // itself.
    EXPECT_EQ(chain->FindEntry(&chain->MemberAt(1)), &chain->GetEntry(1));
    EXPECT_EQ(chain->FindEntry(&front), &chain->GetEntry(0));
    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    const float* gains[2] = {half, half};
    // Gain reduction is published without processing a block, so the test attaches a reader and
    // lets the entries follow it by hand; 4 is the sample count published next.
    chain->GetChildren().AttachMeterReader();
    chain->FollowEntryMeterReaders(4);
    chain->PublishGainReduction(&chain->MemberAt(1), gains, 4, 2);
    // A gain of 0.5 is 20 * log10(0.5) = -6.0206 dB, and it may show up only on the entry of the
    // member that published it.
    EXPECT_NEAR(chain->GetEntry(1).meterGainReduction.GetValue(), -6.0206, 1e-3);
    EXPECT_EQ(chain->GetEntry(0).meterGainReduction.GetValue(), 0);
    EXPECT_EQ(chain->GetEntry(2).meterGainReduction.GetValue(), 0);

    // Set-up numbers by list position, so "C" becomes 0 and the older members move up to 1 and 2.
    chain->Setup();
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(chain->MemberAt(i).GetMembership().GetFxIndex(), i);
}

TEST(YAudioPluginWithFXTests, SubBlocksFollowTheSmallestMemberBlock) {
    YTestHostAdapter host;
    auto* chain = new Chain;
    chain->Add("A");
    Member& small = chain->Add("B");
    ASSERT_TRUE(host.Start(chain, 48000, 2, 2, 512));
    EXPECT_EQ(chain->GetConfiguration().internalMaxBlockSize, 512);
    // Changing a member's block size has no effect on the chain until UpdateMaxBlockSize takes the
    // minimum again: min(512, 100) = 100.
    small.GetConfiguration().hostMaxBlockSize = 100;
    chain->UpdateMaxBlockSize();
    EXPECT_EQ(chain->GetConfiguration().internalMaxBlockSize, 100);
    // The result has a floor of 1, so a member reporting 0 does not lead to sub-blocks of no
    // length.
    small.GetConfiguration().hostMaxBlockSize = 0;
    chain->UpdateMaxBlockSize();
    EXPECT_EQ(chain->GetConfiguration().internalMaxBlockSize, 1);
}

TEST(YAudioPluginWithFXTests, MembersProcessInSeriesInsideTheOwnersBlock) {
    YTestHostAdapter host;
    auto* chain = new Chain;
    Member& first = chain->Add("A");
    Member& second = chain->Add("B");
    ASSERT_TRUE(host.Start(chain, 48000, 2, 2, 64));
    first.gain.SetCurrentValue(0.5);
    second.gain.SetCurrentValue(1.5);
    for (int32_t c = 0; c < 2; ++c) std::fill(host.Input(c).begin(), host.Input(c).end(), 0.4f);
    host.Process(64);
    // 0.4 * 0.5 = 0.2 from the first member, then 0.2 * 1.5 = 0.3 from the second. Members fed in
    // parallel from the same input would give other values.
    for (int32_t c = 0; c < 2; ++c) EXPECT_FLOAT_EQ(host.Output(c)[63], 0.3f) << c;
    // Each member sees the 64 samples exactly once, however the block is divided.
    EXPECT_EQ(first.processedSamples.load(), 64);
    EXPECT_EQ(second.processedSamples.load(), 64);
}

TEST(YAudioPluginWithFXTests, NameChangeMarksTheEntryUntilAStateSaysOtherwise) {
    Chain chain;
    Member& member = chain.Add("A");
    Chain::FX& entry = chain.GetEntry(0);
    EXPECT_FALSE(entry.nameChanged);
    member.GetMembership().ReportNameChanged(member);
    EXPECT_TRUE(entry.nameChanged);
    // A second report must leave the mark set; it is not a toggle.
    member.GetMembership().ReportNameChanged(member);
    EXPECT_TRUE(entry.nameChanged);

    YXMLItem written(YString::ConstructAnsi("Processor"));
    YXMLStore write{YXMLStore::kWriting, &written};
    entry.Store(write);
    EXPECT_TRUE(written.FindAttribute(YHashedString("Renamed")));

    // Reading an item without "Renamed" clears the mark; with it, sets it again.
    YXMLItem plain(YString::ConstructAnsi("Processor"));
    // Flags without kWriting mean reading, so the same Store call now takes the entry's state from
    // the item.
    YXMLStore readPlain{0, &plain};
    entry.Store(readPlain);
    EXPECT_FALSE(entry.nameChanged);
    YXMLStore readWritten{0, &written};
    entry.Store(readWritten);
    EXPECT_TRUE(entry.nameChanged);
}

TEST(YAudioPluginWithFXTests, StoreKeepsTheMembersStateAndDropsAnEmptyOne) {
    // A member whose store writes nothing while its gain is at the default.
    struct Quiet : Member {
        // Writing skips the default gain of 1.0, and reading takes a missing attribute as 1.0. The
        // two must agree, or a default state would not survive a round trip.
        void Store(YXMLStore& store) override {
            if (store.IsWriting()) {
                if (gain.GetValue() != 1.0) {
                    YVariant value;
                    value.SetDouble(gain.GetValue());
                    store.item->SetAttribute(YHashedString("G"), value);
                }
                return;
            }
            const YXMLAttribute* value = store.item->FindAttribute(YHashedString("G"));
            gain.Member().SetValue(value ? value->GetValue().GetDouble() : 1.0);
        }
        static YAudioPlugin* Make(const YModuleDescription*) { return new Quiet; }
    };
    Chain chain;
    auto* entry = new Chain::FX(chain, YString::ConstructAnsi("Q"), YString::ConstructAnsi("Q 1"),
                                YString::ConstructAnsi("Q"), &Quiet::Make, true);
    const YString settingsName = YString::ConstructAnsi("PluginSettings");

    YXMLItem empty(YString::ConstructAnsi("Processor"));
    YXMLStore writeEmpty{YXMLStore::kWriting, &empty};
    // When the member writes nothing, Store returns false and leaves the item untouched, without
    // an empty "PluginSettings" sub-item.
    EXPECT_FALSE(entry->Store(writeEmpty));
    EXPECT_EQ(empty.GetAttributeCount(), 0);
    EXPECT_EQ(empty.GetSubItemCount(), 0);

    // The cast holds because Quiet::Make created this entry's plugin.
    static_cast<Quiet&>(*entry->plugin).gain.Member().SetValue(1.5);
    YXMLItem full(YString::ConstructAnsi("Processor"));
    YXMLStore writeFull{YXMLStore::kWriting, &full};
    EXPECT_TRUE(entry->Store(writeFull));
    ASSERT_TRUE(full.FindSubItem(settingsName));

    // Moves the gain away from the stored 1.5, so finding 1.5 afterwards proves it was read back
    // and not just left over.
    static_cast<Quiet&>(*entry->plugin).gain.Member().SetValue(0.25);
    YXMLStore readFull{0, &full};
    EXPECT_TRUE(entry->Store(readFull));
    EXPECT_EQ(static_cast<Quiet&>(*entry->plugin).gain.GetValue(), 1.5);
}

TEST(YAudioPluginWithFXTests, AMemberMadeAgainReplacesTheOldOne) {
    Chain chain;
    chain.Add("A");
    Chain::FX& entry = chain.GetEntry(0);
    const YAudioPlugin* before = entry.plugin.get();
    // Create on an entry that already has a member swaps the member in place: the entry keeps its
    // position, takes the new name and gives the new plugin the chain as its parent.
    entry.Create(chain, YString::ConstructAnsi("B"), YString::ConstructAnsi("B 1"),
                 YString::ConstructAnsi("B"), &Member::Make, true);
    EXPECT_NE(entry.plugin.get(), before);
    EXPECT_EQ(chain.GetEntryCount(), 1) << "an entry already listed is not listed twice";
    EXPECT_EQ(entry.plugin->GetParent(), &chain);
    EXPECT_EQ(entry.name.ToUtf8(), "B 1");

    // A factory that fails leaves the entry's member as it was.
    const YAudioPlugin* kept = entry.plugin.get();
    // A null from the factory makes Create throw. The old member must still be there afterwards,
    // so it may be given up only once the new one exists.
    EXPECT_ANY_THROW(entry.Create(
        chain, YString::ConstructAnsi("C"), YString::ConstructAnsi("C 1"), YString::ConstructAnsi("C"),
        [](const YModuleDescription*) -> YAudioPlugin* { return nullptr; }, true));
    EXPECT_EQ(entry.plugin.get(), kept);
}

TEST(YAudioPluginWithFXTests, EmbeddedFlagPassesToMembers) {
    Chain chain;
    // Embedding comes before Add because the member takes over the flag as it joins. Its entry
    // then counts as inactive although it was never switched off.
    chain.Embed();
    Member& member = chain.Add("A");
    EXPECT_TRUE(member.GetMembership().IsEmbedded());
    EXPECT_FALSE(chain.GetEntry(0).IsActive());
}
