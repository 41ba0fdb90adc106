#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "parameters/YLinkParameter.h"
#include "parameters/YParameterKinds.h"
#include "plugin/core/YParamLock.h"

namespace YParamLockTestsDetail {

// A host table of ranged parameters that counts the changes each one reports.
struct Table : YHostParameterLookup {
    struct Counter : YEventReceiver {
        int count = 0;
        void On(YParameterEventRecord*) { ++count; }
    };

    explicit Table(int32_t count) {
        for (int32_t i = 0; i < count; i++) {
            auto parameter = std::make_unique<YRangedParameter>(YValueCell<double>(0), 0, 1, "{0.2}");
            YParameter::SetupReal(*parameter, nullptr, "Gain", "", "");
            counters.push_back(std::make_unique<Counter>());
            parameter->changed.ConnectMethod(counters.back().get(), &Counter::On);
            parameters.push_back(std::move(parameter));
        }
    }
    ~Table() override {
        // Receivers leave their events before the parameters go.
        counters.clear();
    }

    int32_t GetParameterCount() const override { return int32_t(parameters.size()); }
    YAutomatable* GetParameter(int32_t index) const override { return parameters[size_t(index)].get(); }

    // A load setting a value as a state would.
    void Load(int32_t index, double value) {
        if (parameters[size_t(index)]->SetNormalizedChecked(value))
            parameters[size_t(index)]->SetNormalized(value);
    }
    double Value(int32_t index) const { return parameters[size_t(index)]->GetValueNormalized(); }
    int Changes(int32_t index) const { return counters[size_t(index)]->count; }
    void ResetCounts() {
        for (auto& counter : counters) counter->count = 0;
    }

    std::vector<std::unique_ptr<YRangedParameter>> parameters;
    std::vector<std::unique_ptr<Counter>> counters;
};

YParamLock::Target Locked(int32_t index, double minimum = 0, double maximum = 1, bool locked = true) {
    YParamLock::Target target;
    target.hostIndex = index;
    target.minimum = minimum;
    target.maximum = maximum;
    target.locked = locked;
    return target;
}

TEST(YParamLockTests, LockedParametersKeepTheirValuesThroughALoad) {
    Table table(4);
    YParamLock lock(table);
    lock.SetEnabled(true);
    lock.AddTarget(Locked(0));
    lock.AddTarget(Locked(1, 0, 1, false));
    // A range given upside down still holds the value.
    lock.AddTarget(Locked(2, 0.6, 0.2));
    lock.AddTarget(Locked(3));
    lock.AddTarget(Locked(7));
    lock.AddTarget(Locked(-1));
    for (auto [index, value] : {std::pair{0, 0.25}, {1, 0.5}, {2, 0.9}, {3, 0.75}}) table.Load(index, value);
    table.ResetCounts();

    lock.BeginStateLoad();
    for (int32_t i = 0; i < 3; i++) table.Load(i, 0.1 * (i + 1));
    lock.EndStateLoad();

    struct Expected {
        int32_t index;
        double value;
        int changes;
    };
    // P0 and P2 were changed by the load and come back (two changes each);
    // P1 is not locked; P3 was left alone by the load, so the host hears nothing.
    for (const Expected& e :
         {Expected{0, 0.25, 2}, Expected{1, 0.2, 1}, Expected{2, 0.6, 2}, Expected{3, 0.75, 0}}) {
        EXPECT_DOUBLE_EQ(table.Value(e.index), e.value) << e.index;
        EXPECT_EQ(table.Changes(e.index), e.changes) << e.index;
    }
    // Targets without a parameter remember 0.
    EXPECT_EQ(lock.GetTarget(4).value, 0);
    EXPECT_TRUE(lock.GetTarget(5).valueSet);
    EXPECT_EQ(lock.GetLoadNesting(), 0);
}

TEST(YParamLockTests, NestedLoadsRememberOnceAndRestoreOnce) {
    Table table(1);
    YParamLock lock(table);
    lock.SetEnabled(true);
    lock.AddTarget(Locked(0));
    table.Load(0, 0.25);

    lock.BeginStateLoad();
    table.Load(0, 0.5);
    // A processor's bank recall inside the state load.
    lock.BeginStateLoad();
    table.Load(0, 0.75);
    lock.EndStateLoad();
    EXPECT_EQ(table.Value(0), 0.75);
    lock.EndStateLoad();
    EXPECT_EQ(table.Value(0), 0.25);
    EXPECT_EQ(lock.GetLoadNesting(), 0);
}

TEST(YParamLockTests, TheOutermostLoadDecidesEvenWhenTheListIsSwitched) {
    struct Case {
        const char* label;
        bool onAtStart;
        bool onInside;
        double expected;
    };
    for (const Case& c : {Case{"switched off by the load", true, false, 0.25},
                          Case{"switched on by the load", false, true, 0.5}}) {
        SCOPED_TRACE(c.label);
        Table table(1);
        YParamLock lock(table);
        lock.AddTarget(Locked(0));
        table.Load(0, 0.25);
        lock.SetEnabled(c.onAtStart);
        lock.BeginStateLoad();
        table.Load(0, 0.5);
        lock.SetEnabled(c.onInside);
        lock.BeginStateLoad();
        lock.EndStateLoad();
        lock.EndStateLoad();
        EXPECT_EQ(table.Value(0), c.expected);
        EXPECT_EQ(lock.GetLoadNesting(), 0);

        // An unbalanced end changes nothing, and the next load works as usual.
        lock.EndStateLoad();
        EXPECT_EQ(lock.GetLoadNesting(), 0);
        lock.SetEnabled(true);
        lock.BeginStateLoad();
        const double before = table.Value(0);
        table.Load(0, 0.9);
        lock.EndStateLoad();
        EXPECT_EQ(table.Value(0), before);
    }
}

} // namespace YParamLockTestsDetail
