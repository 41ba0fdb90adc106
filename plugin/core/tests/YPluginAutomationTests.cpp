/*
 * Runs a gain plug-in inside a test host adapter and checks what a parameter change sets off:
 * values and gestures sent to the host, undo steps, ramps and events. Host builds the pair and
 * brings it to a running state, and its Edit follows the path of a control edit. The adapter keeps
 * a list of the automation calls it receives, which tests clear before the step they want to
 * count. An echo counter in the plug-in is raised while a value is being sent, and changes
 * reported while it is raised are ignored. Time comes from the adapter's own clock, which tests
 * advance by hand.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/YException.h"
#include "plugin/core/YPluginAutomation.h"
#include "runtime/YLock.h"
#include "testing/YTestHostAdapter.h"

namespace YPluginAutomationTestsDetail {

constexpr double kRate = 48000.0;
// Upper limit announced at start; the blocks run here, 64 and 32 samples, stay below it.
constexpr int32_t kMaxBlock = 256;
// Row 0 is the gain (the only host-visible row); row 1 the bypass switch.
constexpr int32_t kGain = 0;
constexpr int32_t kBypass = 1;

// An adapter that can hold its touch lock and that records the plug-in's
// echo counter whenever a value reaches the host; with failOnValue its host
// call fails.
struct Adapter : YTestHostAdapter {
    YCriticalSection& TouchLock() { return GetTouchList().GetLock(); }
    // The call is recorded first, so a value the host refuses is still counted as received. The
    // echo counter has to be sampled in here because it is back at 0 once the send is over.
    void SetParameterAutomated(int32_t index, double value) override {
        YTestHostAdapter::SetParameterAutomated(index, value);
        echoWhileSending.push_back(GetPlugin()->GetAutomation().EchoCounter().load());
        if (failOnValue) ThrowYException("The host refused the value.");
    }
    std::vector<int32_t> echoWhileSending;
    bool failOnValue = false;
};

// The gain plug-in with a parameter menu that counts its openings.
struct Plugin : YTestGainPlugin {
    // Returning true reports the menu as shown, and the gesture that asked for it then ends up
    // marked as handled.
    bool ShowParameterMenu(int32_t index) override {
        menuRows.push_back(index);
        return true;
    }
    std::vector<int32_t> menuRows;
};

// A stereo gain plug-in on a stereo host, awake after one block with signal.
// Blocks run on a thread of their own, as the host's audio thread: changes
// reported there are queued for the UI thread's undo.
struct Host {
    Host() {
        // A constructor can't use the fatal ASSERT macros, which return from the enclosing
        // function, so a failed start is only recorded here.
        EXPECT_TRUE(adapter.Start(plugin, kRate, 2, 2, kMaxBlock));
        std::fill(adapter.Input(0).begin(), adapter.Input(0).end(), 0.5f);
        std::thread audio([&] { adapter.Process(64); });
        // The block must be finished before the list is cleared, otherwise calls made by the audio
        // thread could land in it afterwards.
        audio.join();
        // Drops whatever starting up has reported, so each test counts from zero.
        adapter.automation.Clear();
    }
    // The automate path of a control edit: value and current value, then the report.
    void Edit(int32_t index, double value) {
        // Both the edited value and the current value are set before the report, so whatever
        // AutomateParameter triggers already sees the parameter at its new value.
        YAutomatable* parameter = plugin->GetHostTable().GetParameter(index);
        parameter->SetNormalizedChecked(value);
        parameter->SetNormalized(value);
        plugin->AutomateParameter(index, value);
    }
    // Counts one kind of automation call since the list was last cleared, for all rows together.
    int32_t Count(YTestHostAdapter::Automation::Kind kind) const {
        int32_t n = 0;
        for (int32_t i = 0; i < adapter.automation.Count(); ++i)
            if (adapter.automation[i].kind == kind) ++n;
        return n;
    }
    Adapter adapter;
    // The member initializer runs before the constructor body, so the plug-in exists by the time
    // Start receives it.
    Plugin* plugin = new Plugin;
};

// Passes the caller's own gesture by address, so a change of its kind made while it is handled can
// be read afterwards.
void Touch(YAutomatable& parameter, const YTouchGesture& gesture) {
    parameter.Touch(&gesture);
}

struct UndoPointCounter : YEventReceiver {
    // The same event carries other kinds of records, which are left out of the count.
    void OnUndoPoint(YParameterHostRecord* record) {
        if (record->kind == YParameterHostRecord::kUndoPoint) ++count;
    }
    int32_t count = 0;
};

} // namespace YPluginAutomationTestsDetail

// Sending and recording are decided separately. The bypass row is unknown to the host, so its
// change is recorded for undo but not sent, while a tiny move or a raised echo counter stops both.
// In the "changed" case the gain goes from 0.5 to 0.6, and the step keeps the 0.5.
TEST(YPluginAutomationTests, ChangedValuesReachTheHostOnceAndBecomeUndoSteps) {
    using namespace YPluginAutomationTestsDetail;
    struct Case {
        const char* name;
        int32_t index;
        double delta;
        int32_t echo;
        bool sent, recorded;
    };
    for (const Case& c :
         {Case{"tiny move", kGain, 0.5e-8, 0, false, false}, Case{"echo raised", kGain, 0.1, 1, false, false},
          Case{"changed", kGain, 0.1, 0, true, true},
          Case{"not host-visible", kBypass, 1.0, 0, false, true}}) {
        Host host;
        YHostParameterTable::Parameter& entry = *host.plugin->GetHostTable().GetEntry(c.index);
        // Read before the change, since it is both the base for the delta and the value the undo
        // step must hold.
        const double before = entry.lastValue.load();
        host.plugin->GetAutomation().EchoCounter().store(c.echo);
        host.plugin->AutomateParameter(c.index, before + c.delta);
        host.plugin->GetAutomation().EchoCounter().store(0);
        EXPECT_EQ(host.Count(YTestHostAdapter::Automation::kValue), c.sent ? 1 : 0) << c.name;
        // No gesture is open here, so sending the value also has to begin one.
        EXPECT_EQ(host.Count(YTestHostAdapter::Automation::kBegin), c.sent ? 1 : 0) << c.name;
        EXPECT_EQ(host.plugin->GetAutomation().GetUndo().GetHistory().GetCount(), c.recorded ? 1 : 0)
            << c.name;
        // An ignored change must leave the remembered value alone, or a later real change would be
        // measured from the wrong base.
        EXPECT_EQ(entry.lastValue.load(), c.recorded ? before + c.delta : before) << c.name;
        if (c.recorded) {
            EXPECT_EQ(host.plugin->GetAutomation().GetUndo().GetHistory().GetLast()->GetEntries()[0].value,
                      before)
                << c.name;
        }
    }
}

TEST(YPluginAutomationTests, EchoCounterIsRaisedOnlyWhileSendingAndNeverStaysNegative) {
    using namespace YPluginAutomationTestsDetail;
    Host host;
    host.Edit(kGain, 0.7);
    // The second edit makes the host call throw. The counter must come down again on that path as
    // well, because a counter left at 1 would have all later changes ignored as echoes.
    host.adapter.failOnValue = true;
    host.Edit(kGain, 0.2);
    ASSERT_EQ(host.adapter.echoWhileSending.size(), 2u);
    EXPECT_EQ(host.adapter.echoWhileSending[0], 1);
    EXPECT_EQ(host.adapter.echoWhileSending[1], 1);
    EXPECT_EQ(host.plugin->GetAutomation().EchoCounter().load(), 0);
    host.adapter.failOnValue = false;
    // Starts from an impossible negative count. Simply adding and removing one would end at -3
    // again, but the expected result is 0.
    host.plugin->GetAutomation().EchoCounter().store(-3);
    host.adapter.SendAutomation(kGain, 0.4);
    EXPECT_EQ(host.plugin->GetAutomation().EchoCounter().load(), 0);
    // Rows the host does not see are never sent.
    host.adapter.SendAutomation(kBypass, 1.0);
    // Two edits and one direct send make three; the bypass row added nothing.
    EXPECT_EQ(host.adapter.echoWhileSending.size(), 3u);
}

TEST(YPluginAutomationTests, EditedValuesGoThroughTheRampsOnlyWhileBlocksRun) {
    using namespace YPluginAutomationTestsDetail;
    struct Case {
        uint32_t sinceBlock;
        bool ramped;
    };
    // The limit is inclusive: 1024 clock units after the last block still count as running, 1025
    // don't.
    for (const Case& c : {Case{0, true}, Case{1024, true}, Case{1025, false}}) {
        Host host;
        YRangedParameter& gain = host.plugin->gain;
        // A pending point from an earlier edit.
        host.plugin->Ramps().SetParameterEdited(host.plugin->Ramps().GetEditRampLength(), kGain, 0.9);
        ASSERT_NE(host.plugin->Ramps().GetStore().Find(kGain), nullptr);
        YTestHostAdapter::Time().fetch_add(c.sinceBlock);
        gain.SetNormalizedChecked(0.25);
        gain.ApplyEdit();
        if (c.ramped) {
            EXPECT_NE(host.plugin->Ramps().GetStore().Find(kGain), nullptr) << c.sinceBlock;
            // The edit went into the ramp, and no block has run since to move the current value
            // away from 0.5.
            EXPECT_EQ(gain.GetNormalized(), 0.5) << c.sinceBlock;
        } else {
            // With no blocks to work through it, the old ramp has to go. Left in place, it would
            // pull the value towards 0.9 once processing resumed.
            EXPECT_EQ(host.plugin->Ramps().GetStore().Find(kGain), nullptr) << c.sinceBlock;
            EXPECT_EQ(gain.GetNormalized(), 0.25) << c.sinceBlock;
        }
    }
}

TEST(YPluginAutomationTests, GesturesReachTheHostTheTouchEventAndTheMenu) {
    using namespace YPluginAutomationTestsDetail;
    Host host;
    YRangedParameter& gain = host.plugin->gain;
    std::vector<double> touched;
    struct Listener : YEventReceiver {
        void OnTouched(YPluginTouchRecord* record) { values->push_back(record->value); }
        std::vector<double>* values = nullptr;
    } listener;
    listener.values = &touched;
    host.plugin->Events().parameterTouched.ConnectMethod(&listener, &Listener::OnTouched);

    // A gesture begins by default; the other kinds are set explicitly below.
    YTouchGesture begin;
    Touch(gain, begin);
    EXPECT_EQ(host.Count(YTestHostAdapter::Automation::kBegin), 1);
    EXPECT_EQ(touched, std::vector<double>{0.5});
    YTouchGesture end;
    end.kind = YTouchGesture::kEnd;
    Touch(gain, end);
    EXPECT_EQ(host.Count(YTestHostAdapter::Automation::kEnd), 1);
    EXPECT_EQ(host.adapter.GetTouchList().GetCount(), 0);

    struct Case {
        uint8_t modifiers;
        bool opens;
    };
    // Any one of the three modifiers keeps the menu closed, and the request then stays unhandled
    // instead of being marked as done.
    for (const Case& c : {Case{0, true}, Case{YTouchGesture::kControl, false},
                          Case{YTouchGesture::kAlt, false}, Case{YTouchGesture::kShift, false}}) {
        host.plugin->menuRows.clear();
        YTouchGesture menu;
        menu.kind = YTouchGesture::kMenuRequest;
        menu.modifiers = c.modifiers;
        Touch(gain, menu);
        EXPECT_EQ(host.plugin->menuRows.size(), c.opens ? 1u : 0u) << int(c.modifiers);
        EXPECT_EQ(menu.kind, c.opens ? YTouchGesture::kHandled : YTouchGesture::kMenuRequest)
            << int(c.modifiers);
    }
}

TEST(YPluginAutomationTests, SendAllAutomationSendsChangedValuesAndEndsEveryGesture) {
    using namespace YPluginAutomationTestsDetail;
    Host host;
    host.adapter.BeginTouch(kGain);
    // A second open gesture on a row whose value doesn't change, so the two ends counted below
    // show that gestures are closed independently of the values sent.
    host.adapter.BeginTouch(5);
    // Changes the value without reporting it, which leaves the difference for SendAllAutomation to
    // find.
    host.plugin->gain.SetNormalizedChecked(0.75);
    YAudioPluginInterface::SendAllAutomation(*host.plugin);
    EXPECT_EQ(host.Count(YTestHostAdapter::Automation::kValue), 1);
    EXPECT_EQ(host.Count(YTestHostAdapter::Automation::kEnd), 2);
    EXPECT_EQ(host.adapter.GetTouchList().GetCount(), 0);
    EXPECT_EQ(host.adapter.echoWhileSending, std::vector<int32_t>{1});
    EXPECT_EQ(host.plugin->GetAutomation().EchoCounter().load(), 0);

    // Nothing changed and nothing open: nothing to send or end.
    host.adapter.automation.Clear();
    // The first call also updated the remembered value, so the same 0.75 no longer counts as a
    // change.
    YAudioPluginInterface::SendAllAutomation(*host.plugin);
    EXPECT_EQ(host.adapter.automation.Count(), 0);
    // An open gesture is ended even when no value changed.
    host.adapter.BeginTouch(kGain);
    YAudioPluginInterface::SendAllAutomation(*host.plugin);
    EXPECT_EQ(host.Count(YTestHostAdapter::Automation::kEnd), 1);
}

TEST(YPluginAutomationTests, WithoutAHostSendAllAutomationFiresEachUndoPointOnce) {
    using namespace YPluginAutomationTestsDetail;
    YTestGainPlugin plugin;
    // No adapter drives this plug-in, so the test itself calls Initialize and the matching
    // Shutdown.
    plugin.Initialize();
    UndoPointCounter counter;
    plugin.gain.host.ConnectMethod(&counter, &UndoPointCounter::OnUndoPoint);
    UndoPointCounter hidden;
    plugin.GetBuiltIns().bypass.host.ConnectMethod(&hidden, &UndoPointCounter::OnUndoPoint);
    plugin.gain.SetNormalizedChecked(0.75);
    YAudioPluginInterface::SendAllAutomation(plugin);
    EXPECT_EQ(counter.count, 1);
    // The bypass switch kept its value and must not fire an undo point along with the gain.
    EXPECT_EQ(hidden.count, 0);
    EXPECT_EQ(plugin.GetAutomation().EchoCounter().load(), 0);
    plugin.Shutdown();
}

TEST(YPluginAutomationTests, UndoAndRedoRestoreValuesAndTellTheHost) {
    using namespace YPluginAutomationTestsDetail;
    Host host;
    host.Edit(kGain, 0.75);
    EXPECT_TRUE(host.plugin->GetAutomation().IsUndoEnabled());
    EXPECT_FALSE(host.plugin->GetAutomation().IsRedoEnabled());
    // Removes the calls made by the edit, so the single value counted below is the one sent by
    // Undo.
    host.adapter.automation.Clear();
    host.plugin->GetAutomation().GetUndo().Undo();
    EXPECT_EQ(host.plugin->gain.GetValueNormalized(), 0.5);
    // Undo has to restore the edited value and the current value alike, otherwise the control and
    // the sound would disagree.
    EXPECT_EQ(host.plugin->gain.GetNormalized(), 0.5);
    ASSERT_EQ(host.Count(YTestHostAdapter::Automation::kValue), 1);
    EXPECT_FALSE(host.plugin->GetAutomation().IsUndoEnabled());
    EXPECT_TRUE(host.plugin->GetAutomation().IsRedoEnabled());
    // Applying records no new step.
    const int32_t count = host.plugin->GetAutomation().GetUndo().GetHistory().GetCount();
    host.plugin->GetAutomation().GetUndo().Redo();
    EXPECT_EQ(host.plugin->gain.GetValueNormalized(), 0.75);
    EXPECT_EQ(host.plugin->GetAutomation().GetUndo().GetHistory().GetCount(), count);
    // The remembered value follows the redo, so the next change is compared with 0.75 and not with
    // the undone 0.5.
    EXPECT_EQ(host.plugin->GetHostTable().GetEntry(kGain)->lastValue.load(), 0.75);
}

// The two edits touch different parameters and still share a step when they are 150 units apart,
// but not at 500. Releasing the gain closes its step, so even a gap of 50 then starts a new one.
TEST(YPluginAutomationTests, QuickChangesJoinOneStepByTheAdaptersClock) {
    using namespace YPluginAutomationTestsDetail;
    struct Case {
        uint32_t gap;
        bool gestureEnds;
        int32_t steps;
    };
    for (const Case& c : {Case{150, false, 1}, Case{500, false, 2}, Case{50, true, 2}}) {
        Host host;
        host.Edit(kGain, 0.75);
        if (c.gestureEnds) host.plugin->OnParameterReleased(kGain);
        // Has to lie between the two edits, because the gap is what decides whether they join.
        YTestHostAdapter::Time().fetch_add(c.gap);
        host.Edit(kBypass, 1.0);
        EXPECT_EQ(host.plugin->GetAutomation().GetUndo().GetHistory().GetCount(), c.steps) << c.gap;
    }
}

TEST(YPluginAutomationTests, AudioThreadChangesJoinTheHistoryAtTheNextTick) {
    using namespace YPluginAutomationTestsDetail;
    Host host;
    std::thread audio([&] {
        host.adapter.Process(32);
        // Reported from the thread that has just processed a block, so the change is only queued
        // there.
        host.plugin->AutomateParameter(kGain, 0.8);
    });
    audio.join();
    // Joining the thread first makes this check reliable: the change has certainly been reported,
    // and it is still not in the history.
    EXPECT_EQ(host.plugin->GetAutomation().GetUndo().GetHistory().GetCount(), 0);
    // The timer runs on the test's own thread, in the role of the UI thread, and moves the queued
    // change into the history as one step.
    host.adapter.RunTimer(100);
    EXPECT_EQ(host.plugin->GetAutomation().GetUndo().GetHistory().GetCount(), 1);
    EXPECT_TRUE(host.plugin->GetAutomation().IsUndoEnabled());
}
