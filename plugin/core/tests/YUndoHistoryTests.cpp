/*
 * Drives a plug-in's undo through a fake client whose parameters, clock and locks the tests
 * control. An edit changes a parameter, updates its last value and reports the old one through
 * UndoStore; edits close in time join one step, while a bulk change is preceded by a settings
 * snapshot. Undo and Redo give values or a snapshot back to the client, whose state, last values
 * and buttons are then compared. Changes from a marked audio thread wait in a bounded queue until
 * ProcessPendingChanges runs. The last tests use the bare history, without a client.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YStore.h"
#include "plugin/core/YParameterLookup.h"
#include "plugin/core/YUndoHistory.h"

namespace YUndoHistoryTestsDetail {

// A plug-in as far as undo sees it: a host table of ranged parameters with
// their last values, a Store over them, the two locks and a hand-set clock.
class TestClient : public YUndoClient {
public:
    explicit TestClient(int32_t count) {
        // parameters and lastValues grow together, so an index valid for one is valid for the
        // other. Every parameter starts at 0, and so does its last value.
        for (int32_t i = 0; i < count; i++) {
            auto parameter = std::make_unique<YRangedParameter>(YValueCell<double>(0), 0, 1, "{0.2}");
            YString name("P");
            name.Append(YString::FromInteger(i));
            YParameter::SetupReal(*parameter, nullptr, name, name, "");
            parameters.push_back(std::move(parameter));
            lastValues.push_back(0);
        }
    }

    int32_t GetUndoEntryCount() const override { return int32_t(parameters.size()); }
    // Gives null for an index outside the table, whereas the last-value accessors throw there, so
    // a caller has to check the parameter before it touches the last value.
    YAutomatable* GetUndoParameter(int32_t index) const override {
        return index >= 0 && index < GetUndoEntryCount() ? parameters[size_t(index)].get() : nullptr;
    }
    double GetUndoLastValue(int32_t index) const override { return lastValues.at(size_t(index)); }
    void SetUndoLastValue(int32_t index, double value) override { lastValues.at(size_t(index)) = value; }
    void SendUndoAutomation(int32_t index, double value) override {
        sentCount++;
        // Lets a test run code in the middle of an undo, while the record is still being applied.
        if (onSend) onSend(index, value);
    }
    void StoreUndoSettings(YXMLStore& store) override {
        // Writing takes a snapshot and reading restores one. Only a read notes whether the store
        // is partial and whether both locks are held exclusively, as that can be seen only from
        // inside the call. The forced failure comes before any parameter has been read.
        if (!store.IsWriting()) {
            readWasPartial = IsPresetStore(store);
            readHeldLocks = processing.ExclusiveCount() > 0 && ramp.ExclusiveCount() > 0;
            if (failReading) throw std::runtime_error("store failed");
        }
        // The flag is set on a copy, so the caller's store keeps its own flags.
        YXMLStore keyed = store;
        keyed.flags |= YXMLStore::kShortKeys;
        for (auto& parameter : parameters) parameter->StoreSettings(keyed, false);
    }
    YLock& GetUndoProcessingLock() override { return processing; }
    YLock& GetUndoRampLock() override { return ramp; }
    void ApplyPendingEditorSize() override { editorSizeApplied++; }
    void SetUndoButtonsEnabled(bool undo, bool redo) override {
        undoEnabled = undo;
        redoEnabled = redo;
    }
    // Atomic because a test advances the clock from its audio thread.
    uint32_t GetUndoClock() const override { return clock.load(); }

    // A user edit reported the way the automation handler does: the value
    // before the change, then the entry's last value follows.
    void Edit(YPluginUndo& undo, int32_t index, double value) {
        const double previous = lastValues[size_t(index)];
        Set(index, value);
        lastValues[size_t(index)] = value;
        undo.UndoStore(index, previous);
    }
    // Changes the parameter alone: neither lastValues nor the undo hears of it. Tests that imitate
    // a bulk change must therefore bring lastValues up to date themselves, or a later Edit would
    // report a stale previous value.
    void Set(int32_t index, double value) {
        YAutomatable& parameter = *parameters[size_t(index)];
        if (parameter.SetNormalizedChecked(value)) parameter.SetNormalized(value);
    }
    double Value(int32_t index) const { return parameters[size_t(index)]->GetValueNormalized(); }
    std::vector<double> Values() const {
        std::vector<double> values;
        for (int32_t i = 0; i < GetUndoEntryCount(); i++) values.push_back(Value(i));
        return values;
    }
    void Advance(uint32_t milliseconds) { clock.fetch_add(milliseconds); }

    std::vector<std::unique_ptr<YRangedParameter>> parameters;
    std::vector<double> lastValues;
    YRWLock processing;
    YRWLock ramp;
    std::atomic<uint32_t> clock{100000};
    std::function<void(int32_t, double)> onSend;
    int32_t sentCount = 0;
    int32_t editorSizeApplied = 0;
    bool undoEnabled = false;
    bool redoEnabled = false;
    bool readWasPartial = false;
    bool readHeldLocks = false;
    bool failReading = false;
};

// A plug-in's undo as Initialize leaves a top-level plug-in: recording.
struct Plugin {
    explicit Plugin(int32_t count, int32_t queueCapacity = YPluginUndo::kQueueCapacity)
        : client(count), undo(client, queueCapacity) {
        // A new YPluginUndo starts out suppressed; without this call no edit or snapshot would be
        // recorded.
        undo.SetSuppression(0);
    }
    // Declared before undo, which is constructed with a reference to it: members are built in this
    // order and destroyed in reverse, so the client outlives the undo.
    TestClient client;
    YPluginUndo undo;
};

// The attribute name is the whole content, so two snapshots made with the same name compare equal
// and two with different names do not.
YUndoRecord* Snapshot(const char* attribute) {
    auto* record = new YUndoRecord(YUndoRecord::kSettingsSnapshot);
    record->Settings().SetAttribute(YHashedString(attribute), YVariant());
    return record;
}

YUndoRecord* Values(double value) {
    auto* record = new YUndoRecord(YUndoRecord::kParameterValues);
    record->AddEntry(0, value);
    return record;
}

// Returns an empty text when nothing was thrown. Only YException is caught; an exception of
// another kind passes through to the test.
std::string ExceptionMessage(const std::function<void()>& body) {
    try {
        body();
    } catch (const YException& e) {
        return e.GetMessage().ToUtf8();
    }
    return "";
}

TEST(YUndoHistoryTests, QuickChangesJoinOneStep) {
    // After a change of P0, a second change: does it join P0's step?
    struct Case {
        const char* label;
        uint32_t start;
        int32_t index;
        uint32_t delay;
        bool gestureEnds;
        int32_t expectedSteps;
    };
    // Both limits are exclusive: another parameter joins below 200 ms, the same one below 2000 ms.
    // In the last case the clock goes from 0xffffff80, 128 below the wrap, to 22. The unsigned
    // difference is still 150, so the change joins.
    for (const Case& c :
         {Case{"other within 200 ms", 1000, 1, 199, false, 1},
          Case{"other at 200 ms", 1000, 1, 200, false, 2},
          Case{"same within 2000 ms", 1000, 0, 1999, false, 1},
          Case{"same at 2000 ms", 1000, 0, 2000, false, 2},
          Case{"other within 200 ms after a gesture end", 1000, 1, 10, true, 2},
          Case{"other within 200 ms across the clock's wrap", 0xffffff80u, 1, 150, false, 1}}) {
        SCOPED_TRACE(c.label);
        Plugin plugin(3);
        plugin.client.clock = c.start;
        plugin.client.Edit(plugin.undo, 0, 0.5);
        // Ends the step whatever the time, so a change only 10 ms later starts a new one.
        if (c.gestureEnds) plugin.undo.OnParameterReleased();
        plugin.client.Advance(c.delay);
        plugin.client.Edit(plugin.undo, c.index, 0.75);
        EXPECT_EQ(plugin.undo.GetHistory().GetCount(), c.expectedSteps);

        // Undo goes back over joined changes at once.
        plugin.undo.Undo();
        // A joined step takes P0 back to 0, where it was before the first edit. With two steps
        // only the second is undone and P0 stays at, or returns to, 0.5.
        EXPECT_EQ(plugin.client.Value(0), c.expectedSteps == 1 ? 0 : 0.5);
        EXPECT_EQ(plugin.client.Value(1), 0);
    }
}

TEST(YUndoHistoryTests, UndoAndRedoWalkTheStepsAndSetTheButtons) {
    Plugin plugin(2);
    TestClient& client = plugin.client;
    EXPECT_FALSE(plugin.undo.GetHistory().CanUndo());

    client.Edit(plugin.undo, 0, 0.25);
    EXPECT_TRUE(client.undoEnabled);
    EXPECT_FALSE(client.redoEnabled);
    // 3000 ms is beyond both joining limits, so the three edits make three steps.
    client.Advance(3000);
    client.Edit(plugin.undo, 1, 0.5);
    client.Advance(3000);
    client.Edit(plugin.undo, 0, 0.75);

    struct Step {
        bool redo;
        double p0, p1;
        bool undoEnabled, redoEnabled;
    };
    // The states in order are (0, 0), (0.25, 0), (0.25, 0.5) and (0.75, 0.5). The table walks down
    // to the first, up to the last and one down again, so undo is off only at the bottom and redo
    // only at the top.
    for (const Step& s :
         {Step{false, 0.25, 0.5, true, true}, Step{false, 0.25, 0, true, true},
          Step{false, 0, 0, false, true}, Step{true, 0.25, 0, true, true}, Step{true, 0.25, 0.5, true, true},
          Step{true, 0.75, 0.5, true, false}, Step{false, 0.25, 0.5, true, true}}) {
        if (s.redo)
            plugin.undo.Redo();
        else
            plugin.undo.Undo();
        SCOPED_TRACE(testing::Message() << plugin.undo.GetHistory().GetPosition());
        EXPECT_EQ(client.Value(0), s.p0);
        EXPECT_EQ(client.Value(1), s.p1);
        // The last values have to follow an undo, because the next edit reports them as the value
        // to go back to.
        EXPECT_EQ(client.lastValues, client.Values());
        EXPECT_EQ(client.undoEnabled, s.undoEnabled);
        EXPECT_EQ(client.redoEnabled, s.redoEnabled);
    }
    // Undoing past the first step stops there.
    plugin.undo.Undo();
    plugin.undo.Undo();
    // Only two steps were left after the table, so this third call finds none and must change
    // nothing.
    plugin.undo.Undo();
    EXPECT_EQ(client.Values(), (std::vector<double>{0, 0}));
}

// Random edits, gestures, bulk changes, undos and redos against a model in
// which every step is a state: undo and redo must walk exactly those states.
TEST(YUndoHistoryTests, RandomSessionsWalkTheStatesOfTheirSteps) {
    constexpr int32_t kParameters = 4;
    for (uint32_t seed = 1; seed <= 400; seed++) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        // Uses the remainder rather than a standard distribution, whose results differ between
        // libraries. The generator's sequence is fixed by the standard, so a failing seed can be
        // replayed anywhere.
        auto pick = [&](int32_t n) { return int32_t(random() % uint32_t(n)); };
        Plugin plugin(kParameters);
        TestClient& client = plugin.client;

        // states[0] is the start and states[current] what the client should show now; whatever
        // lies behind current can be redone.
        std::vector<std::vector<double>> states{client.Values()};
        size_t current = 0;
        bool joinable = false;
        uint32_t lastChange = 0;
        // HasFailure stays true for the rest of the test, so after the first mismatch this session
        // ends and later seeds perform no operations. The traces then point at a single seed and
        // operation.
        for (int32_t op = 0; op < 20 && !HasFailure(); op++) {
            // One delay for each joining rule: 50 is below 200, 500 lies between the limits and
            // 2500 is above both.
            const uint32_t delay = std::vector<uint32_t>{50, 500, 2500}[size_t(pick(3))];
            client.Advance(delay);
            // Half of the operations are edits (0 to 4); 5 ends a gesture, 6 is a bulk change, 7
            // and 8 undo, 9 redoes.
            const int32_t kind = pick(10);
            if (kind < 5) {
                const int32_t index = pick(kParameters);
                double value = 0.05 * pick(21);
                // An edit must really change the value, so an equal one moves by half the range
                // and stays within 0 to 1: 0.3 becomes 0.8.
                if (value == client.Value(index)) value = value < 0.5 ? value + 0.5 : value - 0.5;
                // Counted from the last edit, not the last operation: an undo that finds no step
                // leaves the step open, and its delay adds to the time.
                const uint32_t elapsed = client.clock - lastChange;
                // The step holds its changed parameters and those it took
                // over from the step before it.
                const YUndoRecord* step = plugin.undo.GetMergeRecord();
                // Has to be found before Edit, which may start a new step and so change the
                // answer.
                const bool inStep = step != nullptr && step->HasIndex(index);
                client.Edit(plugin.undo, index, value);
                // An edit that does not join drops the states that could be redone and opens a new
                // one. One that joins only overwrites the current state below.
                if (!(joinable && (elapsed < 200 || (elapsed < 2000 && inStep)))) {
                    states.resize(current + 1);
                    current++;
                    states.emplace_back();
                }
                states[current] = client.Values();
                joinable = true;
                lastChange = client.clock;
            } else if (kind == 5) {
                plugin.undo.OnParameterReleased();
                joinable = false;
            } else if (kind == 6) {
                // A bulk change (a preset load): snapshot first, then values
                // that are not recorded one by one.
                plugin.undo.UndoStoreSettings(false);
                plugin.undo.RaiseSuppression();
                for (int32_t index : {pick(kParameters), pick(kParameters)}) {
                    client.Set(index, client.Value(index) < 0.5 ? 0.9 : 0.1);
                    // Set does not touch the last value, so it is updated here, as a real load
                    // would leave it.
                    client.lastValues[size_t(index)] = client.Value(index);
                }
                plugin.undo.LowerSuppression();
                // The bulk change is a step of its own: it discards the redo states, and joinable
                // is cleared so that the next edit cannot merge into it.
                states.resize(current + 1);
                states.push_back(client.Values());
                current++;
                joinable = false;
            } else if (kind < 9) {
                // A step that is not there changes nothing, not even joining.
                plugin.undo.Undo();
                if (current > 0) {
                    current--;
                    joinable = false;
                }
            } else {
                plugin.undo.Redo();
                if (current + 1 < states.size()) {
                    current++;
                    joinable = false;
                }
            }
            SCOPED_TRACE(testing::Message() << "operation " << op << " kind " << kind);
            // Checked after every operation, so a wrong state shows up at the operation that
            // caused it and not at a later undo.
            EXPECT_EQ(client.Values(), states[current]);
            EXPECT_EQ(client.lastValues, client.Values());
            EXPECT_EQ(client.undoEnabled, current > 0);
            EXPECT_EQ(client.redoEnabled, current + 1 < states.size());
        }
    }
}

TEST(YUndoHistoryTests, SnapshotsRestoreAsPartialStatesUnderBothLocks) {
    Plugin plugin(3);
    TestClient& client = plugin.client;
    client.Set(2, 0.3);
    client.lastValues[2] = 0.3;
    plugin.undo.UndoStoreSettings(false);
    // An equal snapshot is not kept twice unless asked for.
    plugin.undo.UndoStoreSettings(false);
    EXPECT_EQ(plugin.undo.GetHistory().GetCount(), 1);
    plugin.undo.UndoStoreSettings(true);
    EXPECT_EQ(plugin.undo.GetHistory().GetCount(), 2);
    // Resetting must also switch the buttons off, not just empty the records.
    plugin.undo.ResetHistory();
    EXPECT_EQ(plugin.undo.GetHistory().GetCount(), 0);
    EXPECT_FALSE(client.undoEnabled);

    plugin.undo.UndoStoreSettings(false);
    plugin.undo.RaiseSuppression();
    client.Set(0, 0.8);
    client.Set(2, 0.6);
    // Suppression kept the two changes out of the history, so the last values are set by hand
    // before the undo compares or replaces them.
    client.lastValues = client.Values();
    plugin.undo.LowerSuppression();
    client.sentCount = 0;

    plugin.undo.Undo();
    EXPECT_EQ(client.Values(), (std::vector<double>{0, 0, 0.3}));
    EXPECT_TRUE(client.readWasPartial);
    EXPECT_TRUE(client.readHeldLocks);
    // The counts are back at 0, so the locks seen during the read were released again.
    EXPECT_EQ(client.processing.ExclusiveCount(), 0);
    EXPECT_EQ(client.ramp.ExclusiveCount(), 0);
    EXPECT_EQ(client.editorSizeApplied, 1);
    // The two restored values reach the host and the entries' last values.
    EXPECT_EQ(client.sentCount, 2);
    EXPECT_EQ(client.lastValues, client.Values());

    // An edit after the snapshot records the value the snapshot restored.
    client.Advance(5000);
    client.Edit(plugin.undo, 2, 0.9);
    plugin.undo.Undo();
    EXPECT_EQ(client.Value(2), 0.3);
    // The edit took the place of the undone snapshot step and is now the only step. This second
    // undo therefore finds nothing, and neither does the second redo below.
    plugin.undo.Undo();
    EXPECT_EQ(client.Values(), (std::vector<double>{0, 0, 0.3}));
    plugin.undo.Redo();
    plugin.undo.Redo();
    EXPECT_EQ(client.Values(), (std::vector<double>{0, 0, 0.9}));
}

TEST(YUndoHistoryTests, NothingIsRecordedWhileSuppressed) {
    TestClient client(2);
    // Built without the Plugin helper, which would lift the initial suppression.
    YPluginUndo undo(client);
    // A plug-in records nothing until Initialize finds it has no parent.
    client.Edit(undo, 0, 0.5);
    undo.UndoStoreSettings(false);
    EXPECT_EQ(undo.GetHistory().GetCount(), 0);
    undo.SetSuppression(0);
    client.Edit(undo, 0, 0.25);
    EXPECT_EQ(undo.GetHistory().GetCount(), 1);

    // While one plug-in applies a record no plug-in of the process records.
    Plugin other(2);
    client.onSend = [&](int32_t, double) {
        EXPECT_GT(YPluginStatics::UndoSuspensionCounter().load(), 0);
        // The other plug-in's own suppression is 0, so only the counter shared by the process can
        // keep this edit out of its history.
        other.client.Edit(other.undo, 1, 0.75);
    };
    undo.Undo();
    // The edit made while suppressed did change the value, so 0.5 is what the recorded edit to
    // 0.25 goes back to.
    EXPECT_EQ(client.Value(0), 0.5);
    EXPECT_EQ(other.undo.GetHistory().GetCount(), 0);
    EXPECT_EQ(YPluginStatics::UndoSuspensionCounter().load(), 0);
    EXPECT_EQ(undo.GetSuppression(), 0);

    // Undo and redo themselves do nothing while suppressed.
    undo.RaiseSuppression();
    undo.Redo();
    EXPECT_EQ(client.Value(0), 0.5);
    // The position stays where the undo left it. A redo that ran would have brought back 0.25.
    EXPECT_EQ(undo.GetHistory().GetPosition(), 1);
}

TEST(YUndoHistoryTests, AFailingSnapshotLoadLeavesNothingSuppressedOrLocked) {
    Plugin plugin(1);
    plugin.undo.UndoStoreSettings(false);
    plugin.client.failReading = true;
    // The client throws during the read and nothing here catches it, so Undo has to contain the
    // exception and still release its locks and counters.
    plugin.undo.Undo();
    EXPECT_EQ(YPluginStatics::UndoSuspensionCounter().load(), 0);
    EXPECT_EQ(plugin.undo.GetSuppression(), 0);
    EXPECT_EQ(plugin.client.processing.ExclusiveCount(), 0);
    EXPECT_EQ(plugin.client.ramp.ExclusiveCount(), 0);
    plugin.client.Edit(plugin.undo, 0, 0.5);
    // Recording works again after the failure. The count is 1, not 2, because the edit takes the
    // place of the step just undone.
    EXPECT_EQ(plugin.undo.GetHistory().GetCount(), 1);
}

TEST(YUndoHistoryTests, RecordsSkipIndicesOutsideTheTable) {
    Plugin plugin(2);
    YUndoRecord record(YUndoRecord::kParameterValues);
    record.AddEntry(-1, 0.5);
    // One past the end of a table of two, the nearest index that must be skipped.
    record.AddEntry(2, 0.5);
    record.AddEntry(1, 0.25);
    plugin.undo.ApplyUndoRecord(record);
    EXPECT_EQ(plugin.client.Values(), (std::vector<double>{0, 0.25}));
    EXPECT_EQ(plugin.client.lastValues, plugin.client.Values());
    // Only the entry for index 1 is sent to the host; the skipped ones are not reported either.
    EXPECT_EQ(plugin.client.sentCount, 1);
}

TEST(YUndoHistoryTests, AudioThreadChangesWaitForTheUiTick) {
    Plugin plugin(4, 4);
    TestClient& client = plugin.client;
    std::thread audio([&] {
        // Marks the calling thread, so its UndoStore calls go into the queue and leave the history
        // to the UI thread.
        plugin.undo.MarkAudioThread();
        // Six changes into a ring of four: the last two are dropped.
        for (int32_t i = 0; i < 6; i++) {
            plugin.undo.UndoStore(i % 4, 0.1 * i);
            client.Advance(50);
        }
    });
    audio.join();
    EXPECT_EQ(plugin.undo.GetHistory().GetCount(), 0);
    // A full queue refuses the newest changes and counts them: those for i = 4 and 5 are lost,
    // while the first four stay.
    EXPECT_EQ(plugin.undo.GetDroppedChangeCount(), 2u);

    plugin.undo.ProcessPendingChanges();
    // 50 ms apart: one step with the four previous values in order.
    ASSERT_EQ(plugin.undo.GetHistory().GetCount(), 1);
    const YUndoRecord& step = *plugin.undo.GetHistory().GetLast();
    ASSERT_EQ(step.GetEntries().Count(), 4);
    for (int32_t i = 0; i < 4; i++) {
        EXPECT_EQ(step.GetEntries()[i].index, i);
        EXPECT_DOUBLE_EQ(step.GetEntries()[i].value, 0.1 * i);
    }
    EXPECT_TRUE(client.undoEnabled);

    // A host state load drops what is still queued.
    std::thread late([&] {
        plugin.undo.MarkAudioThread();
        plugin.undo.UndoStore(0, 0.5);
    });
    // Joined before the reset, so the change is certainly in the queue when ResetHistory runs.
    late.join();
    plugin.undo.ResetHistory();
    plugin.undo.ProcessPendingChanges();
    EXPECT_EQ(plugin.undo.GetHistory().GetCount(), 0);
}

TEST(YUndoHistoryTests, TheQueueHandsOverWhileBothThreadsRun) {
    constexpr int32_t kChanges = 20000;
    // A ring of 64 against 20000 changes lets the audio thread run ahead and fill it, so drops may
    // occur.
    Plugin plugin(1, 64);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        plugin.undo.MarkAudioThread();
        // Distinct indices within one joining window: each kept change adds
        // one entry to the same step.
        for (int32_t i = 0; i < kChanges; i++) plugin.undo.UndoStore(i, 0);
        // Set after the last change, so the loop below ends only when no more will come.
        done = true;
    });
    while (!done) plugin.undo.ProcessPendingChanges();
    audio.join();
    // The loop may see done just after a pass that missed the latest changes, so one more pass is
    // needed to empty the queue.
    plugin.undo.ProcessPendingChanges();
    ASSERT_EQ(plugin.undo.GetHistory().GetCount(), 1);
    // How many changes are dropped depends on timing, but each one is either an entry or a counted
    // drop, so the sum is fixed.
    EXPECT_EQ(plugin.undo.GetHistory().GetLast()->GetEntries().Count() +
                  int64_t(plugin.undo.GetDroppedChangeCount()),
              kChanges);
}

TEST(YUndoHistoryTests, HistoryOperationsKeepTheirBounds) {
    YUndoHistory history;
    EXPECT_EQ(ExceptionMessage([&] { history.StepBack(); }), "Undo is not available.");
    EXPECT_EQ(ExceptionMessage([&] { history.StepForward(); }), "Redo is not available.");
    history.AddRecord(Values(0.1), false, 32);
    // One record and nothing captured yet: there is no earlier record to return.
    EXPECT_TRUE(history.CanUndo());
    EXPECT_EQ(ExceptionMessage([&] { history.StepBack(); }), "Undo is not available.");
    EXPECT_EQ(history.GetPosition(), 1);

    for (int32_t i = 2; i <= 5; i++) history.AddRecord(Values(0.1 * i), false, 32);
    const int32_t capacity = history.GetCapacity();
    // -1 and 5 lie just outside the five records. The call must throw before it changes anything,
    // so count and capacity stay the same.
    for (int32_t index : {-1, 5}) {
        EXPECT_EQ(ExceptionMessage([&] { history.RemoveAt(index, false, true); }), "Index out of range.");
        EXPECT_EQ(history.GetCount(), 5);
        EXPECT_EQ(history.GetCapacity(), capacity);
    }

    struct Case {
        int32_t index, count, capacity;
    };
    // The cases run in turn on the same history. Cutting from 7 is past the end and changes
    // nothing, 3 and 2 keep that many records, and a negative index removes all. The capacity
    // shrinks along: 4, 2, then 0.
    for (const Case& c : {Case{7, 5, capacity}, Case{3, 3, 4}, Case{2, 2, 2}, Case{-4, 0, 0}}) {
        history.TruncateFrom(c.index, false);
        EXPECT_EQ(history.GetCount(), c.count) << c.index;
        EXPECT_EQ(history.GetCapacity(), c.capacity) << c.index;
    }
}

TEST(YUndoHistoryTests, AddingKeepsTheLimitAndDropsEqualSnapshots) {
    YUndoHistory history;
    YUndoRecord* first = nullptr;
    for (int32_t i = 0; i < 40; i++) {
        YUndoRecord* record = Values(i);
        // With 40 records and a limit of 32 the eight oldest, 0 to 7, are dropped, so record 8
        // ends up first. The pointer is kept only to compare identity.
        if (i == 8) first = record;
        history.AddRecord(record, false, 32);
    }
    EXPECT_EQ(history.GetCount(), 32);
    EXPECT_EQ(history.GetPosition(), 32);
    EXPECT_EQ(history.GetRecord(0), first);

    history.Clear(false, true);
    history.Reset();
    EXPECT_TRUE(history.AddRecord(Snapshot("a"), true, 32));
    // The second argument asks for an equal snapshot to be dropped, and the result tells whether
    // the record was added. With false, as in the next line, the same snapshot is kept.
    EXPECT_FALSE(history.AddRecord(Snapshot("a"), true, 32));
    EXPECT_TRUE(history.AddRecord(Snapshot("a"), false, 32));
    EXPECT_TRUE(history.AddRecord(Snapshot("b"), true, 32));
    EXPECT_EQ(history.GetCount(), 3);

    // Back one step, then a new record: the redo steps and the state the
    // undo applied go.
    history.StepBack();
    EXPECT_EQ(history.GetPosition(), 2);
    history.AddRecord(Values(1), false, 32);
    // Of three records at position 2, those at index 1 and 2 are removed and the new one is added
    // behind the first, which gives 2.
    EXPECT_EQ(history.GetCount(), 2);
    EXPECT_EQ(history.GetPosition(), 2);
    EXPECT_FALSE(history.CanRedo());
}

} // namespace YUndoHistoryTestsDetail
