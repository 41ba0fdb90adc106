/*
 * Exercises a proxy parameter that hands its calls to a target parameter, and the link proxies
 * built on it. The proxy asks GetTarget() for its target, and the tests swap the target or
 * blocking mode between calls. Without a target, on re-entry, or when a non-blocking call finds it
 * busy, a read gives 0.0, so the targets return other values and a refused call shows up. The
 * threaded tests order their steps with latches and read plain results after join. The last two
 * tests cover finding a target by link index and kind, and building and clearing a whole set of
 * such proxies.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "parameters/YLinkParameter.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YParameterProxy.h"
#include "parameters/YUnitValue.h"
#include "runtime/YLock.h"

namespace YParameterProxyTestsDetail {

// A proxy with a target and a blocking mode chosen by the test.
struct TestProxy : YParameterProxy {
    // Not owned: the test keeps the target alive for as long as the proxy may be called.
    YAutomatable* target = nullptr;
    bool nonBlocking = false;
    YAutomatable* GetTarget() const override { return target; }
    bool IsNonBlocking() const override { return nonBlocking; }
};

// Counts the events it receives in a plain int, so the events must fire on the thread that reads
// the count.
struct Listener : YEventReceiver {
    int count = 0;
    void On(YParameterEventRecord*) { ++count; }
};

// A target whose value reads count the callers inside at once; with
// holdNext the next caller waits at the gate until the test opens it.
struct GatedTarget : YAutomatable {
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};
    std::atomic<int> calls{0};
    std::atomic<int> spin{0};
    std::atomic<bool> holdNext{false};
    std::latch* entered = nullptr;
    std::latch* gate = nullptr;
    // Const in the interface, so the counters are reached through a cast. Their atomics let
    // several threads enter at once and still be counted.
    double GetValueNormalized() const override {
        auto* self = const_cast<GatedTarget*>(this);
        const int now = ++self->inside;
        int most = self->mostInside.load();
        // Raises the maximum without losing a larger one from another thread. A failed exchange
        // reloads most, so the loop ends once the stored value is at least now. With now 2 and
        // most 1 it stores 2.
        while (now > most && !self->mostInside.compare_exchange_weak(most, now)) {
        }
        ++self->calls;
        for (int i = 0; i < 200; ++i) // widens the window in which another caller could enter
            self->spin.fetch_add(1, std::memory_order_relaxed);
        // The exchange lets exactly one caller take the hold, and later callers run straight
        // through. Both latch pointers must be set before holdNext, because they are used here
        // without a null test.
        if (self->holdNext.exchange(false)) {
            entered->count_down();
            gate->wait();
        }
        // Comes after the gate, so a held caller still counts as inside and an overlapping one
        // would raise mostInside to 2.
        --self->inside;
        return 0.25;
    }
};

// A target whose value read throws.
struct ThrowingTarget : YAutomatable {
    double GetValueNormalized() const override { ThrowYException("Index out of range."); }
};

// A link owner over a list of links; a null entry is an empty slot.
struct Owner : YLinkOwnerHook {
    std::vector<YParameterLinkBase*> links;
    int32_t GetLinkCount() const override { return int32_t(links.size()); }
    // Does no range check, so the caller must compare the index with GetLinkCount() first. An
    // index of -1 would otherwise read outside the vector.
    YParameterLinkBase* GetLink(int32_t index) const override { return links[size_t(index)]; }
};

TEST(YParameterProxyTests, ForwardsValueAndTextOperationsToTheTarget) {
    YFrequencyParameter target(YValueCell<double>(1000), 20, 20000);
    TestProxy proxy;
    proxy.target = &target;
    proxy.SetDisplayText("Parameter 1 Value");

    EXPECT_TRUE(proxy.SetNormalizedChecked(0.5));
    // Halfway through 20 to 20000: 20 + 0.5 * 19980 = 10010.
    EXPECT_DOUBLE_EQ(target.GetValue(), 10010);
    EXPECT_FALSE(proxy.SetNormalizedChecked(0.5)) << "no change the second time";
    EXPECT_DOUBLE_EQ(proxy.GetValueNormalized(), 0.5);
    // The checked setter is tested through GetValue(); the current value is compared only after
    // this forwarded sync.
    proxy.SyncCurrentValue();
    EXPECT_DOUBLE_EQ(target.GetCurrentValue(), 10010);
    EXPECT_DOUBLE_EQ(proxy.GetNormalized(), target.GetNormalized());
    EXPECT_DOUBLE_EQ(proxy.GetDefaultNormalized(), target.GetDefaultNormalized());

    EXPECT_EQ(proxy.GetText(), target.GetText());
    EXPECT_EQ(proxy.NormalizedToText(0.25), target.NormalizedToText(0.25));
    EXPECT_DOUBLE_EQ(proxy.TextToNormalized("5010 Hz"), target.TextToNormalized("5010 Hz"));
    // The name is the proxy's own display text, whereas the value texts above come from the
    // target.
    EXPECT_EQ(proxy.GetNameText(false), "Parameter 1 Value");
    EXPECT_EQ(proxy.GetKind(), YParameterFlags::kKindReal);
    EXPECT_EQ(proxy.GetStepCount(), 0);
    EXPECT_EQ(proxy.GetValueMember(), nullptr);
}

TEST(YParameterProxyTests, WithoutTargetGivesNeutralResultsAndStillFiresItsOwnEvents) {
    TestProxy proxy;
    Listener listener;
    proxy.changed.ConnectMethod(&listener, &Listener::On);

    EXPECT_EQ(proxy.GetNormalized(), 0.0);
    EXPECT_EQ(proxy.GetValueNormalized(), 0.0);
    EXPECT_EQ(proxy.GetDefaultNormalized(), 0.0);
    EXPECT_EQ(proxy.GetText(), "");
    EXPECT_EQ(proxy.NormalizedToText(0.5), "");
    EXPECT_EQ(proxy.TextToNormalized("0.5"), 0.0);
    EXPECT_FALSE(proxy.SetNormalizedChecked(0.5));
    EXPECT_FALSE(proxy.ApplyGainFactor(2));
    proxy.SetNormalized(0.5);
    // The count covers every call since the connection, so the reads and the refused setters above
    // fired nothing.
    EXPECT_EQ(listener.count, 1);
}

TEST(YParameterProxyTests, SetNormalizedMovesTheTargetAndFiresBothEvents) {
    YRangedParameter target(YValueCell<double>(0), 0, 10);
    TestProxy proxy;
    proxy.target = &target;
    Listener ofProxy, ofTarget;
    proxy.changed.ConnectMethod(&ofProxy, &Listener::On);
    target.changed.ConnectMethod(&ofTarget, &Listener::On);

    proxy.SetNormalized(0.3);
    // 0.3 of the range 0 to 10 is 3, and here the current value follows without a separate sync.
    EXPECT_DOUBLE_EQ(target.GetCurrentValue(), 3);
    EXPECT_EQ(ofProxy.count, 1);
    EXPECT_EQ(ofTarget.count, 1);
}

TEST(YParameterProxyTests, ReachingItselfThroughItsTargetDoesNothingTheSecondTime) {
    TestProxy proxy;
    // The proxy is its own target, so without a re-entry guard each forwarded call would recurse
    // without end.
    proxy.target = &proxy;
    Listener listener;
    proxy.changed.ConnectMethod(&listener, &Listener::On);

    proxy.SetNormalized(0.5); // the inner call is refused, the outer fires once
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(proxy.GetValueNormalized(), 0.0);
    EXPECT_EQ(proxy.GetText(), "");
}

TEST(YParameterProxyTests, TwoThreadsAreSerialisedAndBothGetTheValue) {
    GatedTarget target;
    TestProxy proxy;
    proxy.target = &target;
    constexpr int kCalls = 20000;
    std::atomic<int> wrong{0};
    // Releases both readers together so that their loops overlap.
    std::latch start(2);
    auto reader = [&] {
        start.arrive_and_wait();
        for (int i = 0; i < kCalls; ++i)
            if (proxy.GetValueNormalized() != 0.25) ++wrong;
    };
    std::thread first(reader), second(reader);
    first.join();
    second.join();

    EXPECT_EQ(wrong.load(), 0) << "a concurrent call was refused";
    // Each read must reach the target exactly once, 40000 in all; a refused call would be missing
    // here and counted in wrong.
    EXPECT_EQ(target.calls.load(), 2 * kCalls);
    EXPECT_EQ(target.mostInside.load(), 1) << "two threads were inside the target at once";
}

TEST(YParameterProxyTests, SecondThreadWaitsForTheFirstOrGivesUpWhenNonBlocking) {
    GatedTarget target;
    std::latch entered(1), gate(1);
    target.entered = &entered;
    target.gate = &gate;
    target.holdNext = true;
    TestProxy proxy;
    proxy.target = &target;

    double firstResult = -1;
    std::thread first([&] { firstResult = proxy.GetValueNormalized(); });
    entered.wait(); // the first thread is inside the target now

    proxy.nonBlocking = true;
    // This thread also opens the gate further down, so a call that waited here would never return.
    EXPECT_EQ(proxy.GetValueNormalized(), 0.0) << "a non-blocking proxy does not wait";
    proxy.nonBlocking = false;

    double secondResult = -1;
    std::latch starting(1);
    std::thread second([&] {
        starting.count_down();
        secondResult = proxy.GetValueNormalized();
    });
    // Shows only that the second thread is running, not that it has reached the proxy.
    starting.wait();
    // Lets the second thread reach the proxy while the first is still inside;
    // the result does not depend on how long this takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gate.count_down();
    first.join();
    second.join();
    EXPECT_EQ(firstResult, 0.25);
    EXPECT_EQ(secondResult, 0.25);
    EXPECT_EQ(target.mostInside.load(), 1);
}

TEST(YParameterProxyTests, BusyLockIsOnlyTriedWhenNonBlocking) {
    YRangedParameter target(YValueCell<double>(4), 0, 10);
    YCriticalSection lock;
    TestProxy proxy;
    proxy.target = &target;
    proxy.SetLock(&lock);
    proxy.nonBlocking = true;

    std::latch held(1), done(1);
    std::thread holder([&] {
        lock.Acquire(true, 1, false);
        held.count_down();
        done.wait();
        lock.Release(1);
    });
    // The lock must be held by another thread before the proxy tries it, or the calls below could
    // succeed.
    held.wait();
    EXPECT_EQ(proxy.GetValueNormalized(), 0.0);
    EXPECT_FALSE(proxy.SetNormalizedChecked(1));
    // Read directly from the target, which shows that the refused setter left it at 4.
    EXPECT_DOUBLE_EQ(target.GetValue(), 4);
    done.count_down();
    holder.join();

    EXPECT_DOUBLE_EQ(proxy.GetValueNormalized(), 0.4);
    EXPECT_TRUE(lock.Acquire(false, 1, false)) << "the proxy released the lock";
    lock.Release(1);
}

TEST(YParameterProxyTests, ExceptionFromTheTargetReleasesGuardAndLock) {
    ThrowingTarget throwing;
    YRangedParameter good(YValueCell<double>(5), 0, 10);
    YCriticalSection lock;
    TestProxy proxy;
    proxy.SetLock(&lock);
    proxy.target = &throwing;
    EXPECT_THROW(proxy.GetValueNormalized(), YException);

    proxy.target = &good;
    // The same proxy is used again: a guard left set by the exception would refuse this call and
    // give 0.0 instead of 5 / 10 = 0.5.
    EXPECT_DOUBLE_EQ(proxy.GetValueNormalized(), 0.5);
    // Tried from a second thread, since a lock that admits its owner again would accept this
    // thread even while still held.
    std::thread other([&] {
        EXPECT_TRUE(lock.Acquire(false, 1, false));
        lock.Release(1);
    });
    other.join();
}

TEST(YParameterProxyTests, GainFactorIsForwarded) {
    YGainParameter target(YValueCell<double>(0.25), 0, 1);
    TestProxy proxy;
    proxy.target = &target;
    EXPECT_TRUE(proxy.ApplyGainFactor(2));
    EXPECT_DOUBLE_EQ(target.GetValue(), 0.5);
    // A negative factor is refused and the target keeps 0.25 * 2 = 0.5.
    EXPECT_FALSE(proxy.ApplyGainFactor(-1));
    EXPECT_DOUBLE_EQ(target.GetValue(), 0.5);
}

TEST(YParameterProxyTests, LinkTargetProxyResolvesTheLinkParameterOfItsKind) {
    YParameterLinkBase first(nullptr), second(nullptr);
    Owner owner;
    owner.links = {&first, nullptr, &second};
    struct Case {
        int32_t index, kind;
        YAutomatable* target;
    };
    // Kinds 0, 1 and 2 select the value, maximum and range parameters. The null cases are an empty
    // slot (1), an index past the end (3), a negative index and an unknown kind (3).
    for (const Case& c : {Case{0, 0, &first.GetValueParameter()}, Case{0, 1, &first.GetMaxValueParameter()},
                          Case{2, 2, &second.GetRangeParameter()}, Case{1, 0, nullptr}, Case{3, 0, nullptr},
                          Case{-1, 0, nullptr}, Case{0, 3, nullptr}})
        EXPECT_EQ(YLinkTargetProxy(&owner, c.index, c.kind).GetTarget(), c.target)
            << c.index << " " << c.kind;
    EXPECT_EQ(YLinkTargetProxy(nullptr, 0, 0).GetTarget(), nullptr);

    YLinkTargetProxy proxy(&owner, 0, YLinkTargetProxy::kMaxValue);
    proxy.SetNormalizedChecked(0.25);
    EXPECT_DOUBLE_EQ(first.GetMaxValueParameter().GetValue(), 0.25);
}

TEST(YParameterProxyTests, ProxySetMakesEightGroupsAndHidesTheLastFour) {
    Owner owner;
    YCriticalSection lock;
    YLinkTargetProxySet set;
    // Update returns whether it changed anything: clearing an empty set gives false, the first
    // build true and a repeat false.
    EXPECT_FALSE(set.Update(false, &owner, &lock));
    EXPECT_TRUE(set.Update(true, &owner, &lock));
    EXPECT_FALSE(set.Update(true, &owner, &lock)) << "proxies that exist stay";

    EXPECT_EQ(set.Get(0, 0)->GetNameText(false), "Parameter 1 Value");
    // Slots count from 0 but names from 1, so slot 3 with kind 1 is "Parameter 4 MaxValue".
    EXPECT_EQ(set.Get(3, 1)->GetNameText(false), "Parameter 4 MaxValue");
    EXPECT_EQ(set.Get(7, 2)->GetNameText(false), "Parameter 8 Range");
    for (int32_t slot = 0; slot < YLinkTargetProxySet::kSlots; ++slot) {
        for (int32_t kind = 0; kind < YLinkTargetProxySet::kKinds; ++kind) {
            YLinkTargetProxy* proxy = set.Get(slot, kind);
            ASSERT_NE(proxy, nullptr);
            EXPECT_EQ(proxy->GetLinkIndex(), slot);
            EXPECT_EQ(proxy->GetTargetKind(), kind);
            EXPECT_EQ(proxy->GetLock(), &lock);
            EXPECT_EQ(proxy->GetTarget(), nullptr) << "the owner has no links";
            // Slots 0 to 3 are automatable with version 0; slots 4 to 7 exist too, but without
            // that option and with version 120000.
            const bool hidden = slot >= 4;
            EXPECT_EQ(proxy->HasOption(YParameterFlags::kAutomatable), !hidden) << slot;
            EXPECT_EQ(proxy->GetVersion(), hidden ? 120000 : 0) << slot;
        }
    }
    // One past the last slot gives null.
    EXPECT_EQ(set.Get(8, 0), nullptr);

    EXPECT_TRUE(set.Update(false, &owner, &lock));
    EXPECT_TRUE(set.IsEmpty());
}

} // namespace YParameterProxyTestsDetail
